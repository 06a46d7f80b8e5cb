// The composer's scripting fills, the address selector choices, and the
// batch spell check through the test text-services server started as its
// own program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Node.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "Roster.h"
#include "TransportTest.h"
#include "WriterTestSupport.h"

namespace {

// Drives the composer window directly, through its scripting, popup and spell check methods, with
// real messages. A check started by StartBatchCheck is followed through spell_client: it is set
// while a check runs and null when none was started or the check has ended.
class WriterSpellTest : public TransportTest, public WriterTestSupport {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    SetUpWriters(this);
  }

  void TearDown() override
  {
    TearDownWriters();
    TransportTest::TearDown();
  }

  BApplication* CreateApplication() override { return new RecordingApp; }
  // Nothing is sent or fetched in these tests, so they do without the transport fixture's loopers.
  bool WantsLoopers() const override { return false; }

  // A file that the text services query finds.
  static entry_ref ServerFile(const std::string& path, const std::string& content_from)
  {
    // The parent folder may not exist yet. An empty content_from gives a text file with the
    // attributes of a server; otherwise the file is a copy of a real program.
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    if (content_from.empty())
      std::ofstream(Real(path)) << "not a program\n";
    else
      std::filesystem::copy_file(content_from, Real(path));
    BNode node(path.c_str());
    int32 one = 1;
    node.WriteAttr("WordServicesServer", B_INT32_TYPE, 0, &one, sizeof(one));
    node.WriteAttr("Menu String Count", B_INT32_TYPE, 0, &one, sizeof(one));
    // The size counts the closing zero: nine characters and one more. The sizeof below includes it
    // too. "Menu String 0" is the single entry announced by the count of 1.
    node.WriteAttr("Menu String 0", B_STRING_TYPE, 0, "Fix Words", 10);
    const char signature[] = "application/x-vnd.Vandoral-ParlecWordServicesTestServer";
    node.WriteAttr("BEOS:APP_SIG", B_MIME_STRING_TYPE, 0, signature, sizeof(signature));
    return Ref(path);
  }

  // Builds the request for one server. Index 0 matches the one menu string that ServerFile writes.
  static BMessage Chosen(const entry_ref& server)
  {
    BMessage request('WsBC');
    request.AddRef("Server", &server);
    request.AddInt32("Index", 0);
    return request;
  }
};

TEST_F(WriterSpellTest, ScriptingFillsTheFieldsAndPicksThePriorityByItsWords)
{
  ParlecWriter_Window* window = Composer(0);
  std::ofstream(Real("/boot/home/notes.txt")) << "notes";
  entry_ref notes = Ref("/boot/home/notes.txt");
  BMessage request('scrp');
  request.AddString("Parlec:subject", "Scripted");
  request.AddString("Parlec:priority", "High");
  // The same name is added twice, so the message holds two values, and the field must show both,
  // joined by a comma.
  request.AddString("Parlec:to", "bob@example.net");
  request.AddString("Parlec:to", "carol@example.net");
  request.AddString("Parlec:cc", "dave@example.net");
  request.AddString("Parlec:bcc", "erin@example.net");
  request.AddString("Parlec:text", "inserted ");
  request.AddRef("Parlec:enclosure", &notes);
  Locked(window, [&] {
    // The body is there first, so the result "inserted body" shows that scripted text goes in
    // front of it and does not replace it.
    SetBody(window, "body");
    window->scripting(&request);
    EXPECT_STREQ("Scripted", window->subject_field->Text());
    EXPECT_STREQ("Scripted", window->Title());
    EXPECT_EQ(1, window->priority_cycle->CurrentSelection());
    EXPECT_STREQ("bob@example.net,carol@example.net", window->to_field->Text());
    EXPECT_STREQ("dave@example.net", window->cc_field->Text());
    EXPECT_STREQ("erin@example.net", window->bcc_field->Text());
    EXPECT_STREQ("inserted body", window->text_view->Text());
    EXPECT_EQ(1, window->enclosures_view->enclosures_list->compte_file());
  });
  // "Highest" contains "High" and "Lowest" contains "Low", so the longer words must win. A word is
  // also found inside other text, and an empty or unknown one gives 2, the same as "Normal".
  struct Case {
    const char* text;
    int32 index;
  } const priorities[] = {{"Highest", 0}, {"High", 1}, {"Normal", 2}, {"Lowest", 4},
                          {"Low", 3},     {"", 2},     {"urgent", 2}, {"very Highest please", 0}};
  for (const Case& c : priorities) {
    BMessage priority('scrp');
    priority.AddString("Parlec:priority", c.text);
    Locked(window, [&] {
      // Each case starts from 4, so an expected index other than 4, the fallback 2 included, must
      // have been set by the call.
      window->priority_cycle->SetCurrentSelection(int32(4));
      window->scripting(&priority);
      EXPECT_EQ(c.index, window->priority_cycle->CurrentSelection()) << c.text;
    });
  }
}

TEST_F(WriterSpellTest, AddressSelectorChoicesGoToTheirField)
{
  ParlecWriter_Window* window = Composer(0);
  // Fields 0, 1, 2 and 4 are to, cc, bcc and newsgroups. The other four cases must change nothing:
  // a group for field 5, field 6, no field at all, and an address stored under "nom" where 'iads'
  // needs "email".
  struct Case {
    uint32 code;
    int32 field;  // -1: no field
    const char* name;
    const char* value;
  } const cases[] = {
      {'iads', 0, "email", "bob@example.net"}, {'ifas', 2, "email", "erin@example.net"},
      {'igps', 1, "nom", "friends"},           {'iads', 4, "email", "comp.lang.c"},
      {'igps', 5, "nom", "friends"},           {'iads', 6, "email", "outside@example.net"},
      {'iads', -1, "email", "nofield@example.net"}, {'iads', 3, "nom", "wrong@example.net"},
  };
  Locked(window, [&] {
    for (const Case& c : cases) {
      BMessage choice(c.code);
      // A negative number leaves the item out of the message, which tests a missing field and not
      // a field of -1.
      if (c.field >= 0)
        choice.AddInt8("field", int8(c.field));
      choice.AddString(c.name, c.value);
      window->traitement_popup(&choice);
    }
    // Checked after all the choices, so a value that went to the wrong field shows up here as
    // changed text.
    EXPECT_STREQ("bob@example.net", window->to_field->Text());
    EXPECT_STREQ("friends", window->cc_field->Text());
    EXPECT_STREQ("erin@example.net", window->bcc_field->Text());
    EXPECT_STREQ("", window->reply_to_field->Text());
    EXPECT_STREQ("comp.lang.c", window->newsgroups_field->Text());
    EXPECT_STREQ("", window->followup_field->Text());
  });
}

TEST_F(WriterSpellTest, OnlyAProgramOfTheServicesQueryIsLaunched)
{
  ParlecWriter_Window* window = Composer(0);
  // A plain file that claims to be a server, and a program the query does
  // not list.
  entry_ref plain = ServerFile("/boot/apps/Plain", "");
  // A real executable, but copied without the server attributes, so the query has nothing to find
  // it by.
  std::filesystem::copy_file("/bin/true", Real("/boot/apps/NotListed"));
  entry_ref unlisted = Ref("/boot/apps/NotListed");
  for (const entry_ref& server : {plain, unlisted}) {
    BMessage request = Chosen(server);
    Locked(window, [&] {
      window->StartBatchCheck(&request);
      // Null means that no check was begun for the refused file.
      EXPECT_EQ(nullptr, window->spell_client);
    });
  }
  // One recorded launch is enough to fail, and the message says what was launched.
  for (const roster_request& launch : roster_recorded_requests())
    ADD_FAILURE() << launch.kind << " " << launch.type;
}

#ifdef WS_TEST_SERVER
TEST_F(WriterSpellTest, ABatchCheckCorrectsTheTextAndActivationAbortsItOnce)
{
  entry_ref server = ServerFile("/boot/apps/WordServer", WS_TEST_SERVER);
  const std::string log = fFolder + "/services.log";
  // The server is a separate process and inherits the environment, so both variables must be set
  // before the check launches it.
  setenv("PARLEC_WS_TEST_LOG", log.c_str(), 1);
  // The libraries are looked for beside the program's own folder: /build/bin/server gives
  // /build/lib. The program runs from a copy elsewhere, so the loader has to be told.
  const std::string libraries = std::filesystem::path(WS_TEST_SERVER).parent_path().parent_path() / "lib";
  const char* old_libraries = getenv("LD_LIBRARY_PATH");
  // A copy, because the pointer from getenv may no longer be valid after setenv.
  const std::string kept = old_libraries != nullptr ? old_libraries : "";
  // The colon is added only with an old value, since the loader takes an empty entry as the
  // current folder.
  setenv("LD_LIBRARY_PATH", (libraries + (kept.empty() ? "" : ":" + kept)).c_str(), 1);
  // From here the launch has to be real; recording is turned on again once the server has gone.
  roster_stop_recording();
  // Reads the log afresh on each call, because the server writes to it while the test waits. Only
  // whole lines count, and a log not yet created gives 0.
  auto count = [&](const std::string& wanted) {
    std::ifstream in(log);
    std::string line;
    int found = 0;
    while (std::getline(in, line))
      found += line == wanted ? 1 : 0;
    return found;
  };

  ParlecWriter_Window* window = Composer(0);
  BMessage request = Chosen(server);
  Locked(window, [&] {
    SetBody(window, "helo wrld");
    window->StartBatchCheck(&request);
    EXPECT_NE(nullptr, window->spell_client);
  });
  // Holds the lock just for the copy, so that the window's thread can apply corrections between
  // two polls.
  auto text = [&] {
    window->Lock();
    std::string now = window->text_view->Text();
    window->Unlock();
    return now;
  };
  EXPECT_TRUE(WaitFor([&] { return text() == "hello world"; }, 300)) << text();
  EXPECT_TRUE(WaitFor([&] { return count("outside " + std::to_string(B_BAD_VALUE)) == 1; }, 300));
  Locked(window, [&] {
    // Ends the first check and clears spell_client, which the second check then sets again.
    window->HandleCheckTermination();
    EXPECT_EQ(nullptr, window->spell_client);
    // A second check, aborted when the window is activated: 'WSAb' once.
    window->StartBatchCheck(&request);
    // Inside a lambda a failed ASSERT leaves only the lambda; the steps that stop the server and
    // restore the environment still run.
    ASSERT_NE(nullptr, window->spell_client);
    window->WindowActivated(true);
    EXPECT_EQ(nullptr, window->spell_client);
    // With no check left, this activation must not send a second abort.
    window->WindowActivated(true);
  });
  EXPECT_TRUE(WaitFor([&] { return count("WSAb") == 1; }, 300));
  // The wait ends at the first matching line, so the count is taken again to notice a second one
  // logged by then.
  EXPECT_EQ(1, count("WSAb"));

  BMessenger("application/x-vnd.Vandoral-ParlecWordServicesTestServer").SendMessage(B_QUIT_REQUESTED);
  // Waits for the process to end before the recording and the environment are put back.
  EXPECT_TRUE(WaitFor([&] { return !be_roster->IsRunning(&server); }, 300));
  roster_start_recording();
  unsetenv("PARLEC_WS_TEST_LOG");
  if (kept.empty())
    unsetenv("LD_LIBRARY_PATH");
  else
    setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
}
#endif

}  // namespace
