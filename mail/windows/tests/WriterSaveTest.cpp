// The composer's save and send: message files written from what the window
// shows (golden texts with the fixed clock, attributes, names, the answered
// message's status), a save that fails, and the checks before sending.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "AlertScript.h"
#include "FileSizeLimit.h"
#include "Node.h"
#include "ParlecAccounts.h"
#include "ParlecCharsets.h"
#include "ParlecDataCache.h"
#include "ParlecDestString.h"
#include "NodeInfo.h"
#include "ParlecAddOnLists.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGlobals.h"
#include "ParlecMimeTypesList.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecSignatures.h"
#include "ParlecTempFiles.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "TestEnclosureAddOn.h"
#include "TransportTest.h"
#include "WriterTestSupport.h"

namespace {

// Fills a composer's fields under its lock, calls the save, send or check method directly on the
// test's thread, then opens the written file again and compares it with what the window held.
// Because the calls are direct, their results can be checked at once; a window that closes itself
// has to be waited for.
class WriterSaveTest : public TransportTest, public WriterTestSupport {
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
  bool WantsLoopers() const override { return false; }
};

TEST_F(WriterSaveTest, ANewMailIsSavedAsItsGoldenText)
{
  AddMailAccount("home", "Alice Smith", "alice@example.org", "smtp.example.org");
  ParlecWriter_Window* window = Composer(0);
  bool mail = false, news = false;
  Locked(window, [&] {
    window->to_field->SetText("bob@example.net, Carol <carol@example.net>", true);
    window->cc_field->SetText("dave@example.net", true);
    window->subject_field->SetText("Hello / there", false);
    SetBody(window, "Hi Bob,\n.a line with a dot\nbye\n");
    window->priority_cycle->SetCurrentSelection(int32(1));
    // The arguments are: save as a draft, mark the answered message, the stationery's name or
    // null, and two results that tell whether the message goes out by mail and by news. Either
    // result pointer may be null.
    EXPECT_TRUE(window->sauve_message(false, true, nullptr, &mail, &news));
  });
  EXPECT_TRUE(mail);
  EXPECT_FALSE(news);
  // The slash of the subject cannot stand in a file name and becomes an underscore; a colon does
  // too, as in "Re_ one" further down.
  ASSERT_EQ(std::vector<std::string>{"Hello _ there"}, Files(kOut));
  const std::string path = std::string(kOut) + "/Hello _ there";
  EXPECT_EQ(Golden("writer-new.eml"), ReadReal(path));
  Opened opened(path);
  ParlecMail& saved = opened.mail;
  // The part after the @ is the account's server, not the domain of the sender's address; the part
  // before it can be compared because the test's clock is fixed.
  EXPECT_EQ("<0005e0d1c0ffee00_parlec@smtp.example.org>", Get(&ParlecMail::get_message_id, saved));
  EXPECT_EQ("Alice Smith <alice@example.org>", Get(&ParlecMail::get_from, saved, false));
  EXPECT_EQ("home", Get(&ParlecMail::get_account, saved));
  int32 status = 0;
  saved.get_status(&status);
  EXPECT_EQ(3, status);
  EXPECT_EQ(0, saved.get_location());
  // The window now edits the new file; its summary counts three recipients.
  Locked(window, [&] {
    ASSERT_NE(nullptr, window->message_ref);
    EXPECT_STREQ("Hello _ there", window->message_ref->name);
    // The origin stays NEW although the window has a file now, so another save would make a second
    // file and not write over this one.
    EXPECT_EQ(PARLEC_ORIGIN_NEW, window->origin);
  });
  ParlecDataCache* record = OutRecord("Hello _ there");
  ASSERT_NE(nullptr, record);
  // Two recipients come from To and one from Cc.
  EXPECT_EQ(3, record->comptage_dest);
}

TEST_F(WriterSaveTest, ANewsArticleTakesItsNewsAccountsFields)
{
  AddNewsAccount("news", "Alice", "alice@example.org", "news.example.org", 119);
  ParlecWriter_Window* window = Composer(1);
  bool mail = false, news = false;
  Locked(window, [&] {
    window->newsgroups_field->SetText("local.post", true);
    // A hidden follow-up field is not read.
    window->followup_field->SetText("alt.hidden", true);
    window->followup_field->Hide(true);
    window->subject_field->SetText("Article", false);
    SetBody(window, "news body\n");
    EXPECT_TRUE(window->sauve_message(false, false, nullptr, &mail, &news));
  });
  EXPECT_FALSE(mail);
  EXPECT_TRUE(news);
  const std::string path = std::string(kOut) + "/Article";
  EXPECT_EQ(Golden("writer-news.eml"), ReadReal(path));
  Opened opened(path);
  ParlecMail& saved = opened.mail;
  EXPECT_EQ(2, saved.get_location());
  EXPECT_EQ("<0005e0d1c0ffee00_fornaxil@news.example.org>", Get(&ParlecMail::get_message_id, saved));
  EXPECT_EQ("", Get(&ParlecMail::get_followup, saved));
}

TEST_F(WriterSaveTest, EmptySubjectsAreNumberedAndBodiesTakeTheirStyle)
{
  AddMailAccount("home", "", "alice@example.org", "smtp.example.org");
  struct Case {
    const char* text;
    bool styled;
    int8 format;
    const char* type;
    const char* file;
  } const cases[] = {
      {"plain words\n", false, 0, "text/plain", "no subject"},
      // Styled text meant as HTML is written without markup: a plain part,
      // read back with its lines.
      {"bold words\nsecond line\n", true, 0, "text/plain", "no subject_2"},
      {"bold words\n", true, 1, "text/enriched", "no subject_3"},
  };
  // The files stay in the folder, so each row meets the earlier names and gets the next free one:
  // "no subject", "no subject_2", "no subject_3". A changed order of rows changes the expected
  // names.
  for (const Case& c : cases) {
    preferences->formatting_format = c.format;
    ParlecWriter_Window* window = Composer(0);
    Locked(window, [&] {
      window->to_field->SetText("bob@example.net", true);
      SetBody(window, c.text);
      if (c.styled) {
        const rgb_color red = {200, 0, 0, 255};
        // Colouring the first four characters is enough to make the text styled; format 0 then
        // drops the colour, while format 1 writes text/enriched.
        window->text_view->SetFontAndColor(0, 4, nullptr, B_FONT_ALL, &red);
      }
      EXPECT_TRUE(window->sauve_message(false, false, nullptr, nullptr, nullptr));
    });
    const std::string text = ReadReal(std::string(kOut) + "/" + c.file);
    EXPECT_NE(std::string::npos, text.find(std::string("Content-Type: ") + c.type)) << c.file << "\n" << text;
    Opened opened(std::string(kOut) + "/" + c.file);
  ParlecMail& saved = opened.mail;
    // The name "no subject" is given to the file and is not stored as the message's subject.
    EXPECT_EQ("", Get(&ParlecMail::get_subject, saved));
    // The bare address: the account has no name.
    EXPECT_EQ("alice@example.org", Get(&ParlecMail::get_from, saved, false));
    // The enriched row is left out, since its text carries markup. For "plain words" and its line
    // end, 12 characters, the first 11 are expected back.
    if (c.format == 0) {
      saved.re_parse(true);
      String body;
      uint32 charset = 0xFFFFFFFFu;
      ASSERT_TRUE(saved.get_content_bloc(0, &body, &charset, false)) << c.file;
      // Read back without its last line end.
      EXPECT_EQ(std::string(c.text, strlen(c.text) - 1), body.Text()) << c.file;
    }
  }
}

TEST_F(WriterSaveTest, AnAnswerJoinsItsReferencesAndMarksTheAnsweredMessageWhenNotifying)
{
  AddMailAccount("home", "Alice", "alice@example.org", "smtp.example.org");
  struct Case {
    signed char mode;  // reply, forward, redirect
    bool notify;
    const char* subject;
    const char* file;
    // The status the answered message should have afterwards: 11 for a reply, 12 for a forward, 13
    // for a redirect, and 0 when notifying is off.
    int32 answered_status;
  } const cases[] = {
      {1, true, "Re: one", "Re_ one", 11},   {1, false, "Re: two", "Re_ two", 0},
      {2, true, "Fwd: three", "Fwd_ three", 12}, {3, true, "four", "four", 13},
  };
  for (const Case& c : cases) {
    entry_ref answered = PutIn(c.file);
    ParlecWriter_Window* window = Reply(answered, c.mode);
    Locked(window, [&] {
      window->to_field->SetText("bob@example.net", true);
      window->subject_field->SetText(c.subject, false);
      // The line end is stripped before the two are joined with one space: the saved references
      // read first, then orig, so the answered message comes last in the chain.
      window->in_reply_to = "<orig@example.net>\r\n";
      window->references = "<first@example.net>";
      // A draft: the window closes after it.
      EXPECT_TRUE(window->sauve_message(true, c.notify, nullptr, nullptr, nullptr));
      EXPECT_EQ(PARLEC_ORIGIN_DONE, window->origin);
      EXPECT_FALSE(window->modified);
    });
    Opened opened(std::string(kOut) + "/" + c.file);
    ParlecMail& saved = opened.mail;
    ASSERT_EQ(B_OK, saved.erreur()) << c.file;
    EXPECT_EQ("<first@example.net> <orig@example.net>", Get(&ParlecMail::get_references, saved));
    EXPECT_EQ("<orig@example.net>", Get(&ParlecMail::get_in_reply_to, saved));
    int32 status = 0;
    saved.get_status(&status);
    EXPECT_EQ(7, status);
    ParlecMail source(&answered);
    // Set back to 0, so that a source without a status is not credited with the draft's 7.
    status = 0;
    source.get_status(&status);
    EXPECT_EQ(c.answered_status, status) << c.file;
  }
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
}

TEST_F(WriterSaveTest, AStationeryIsSavedInItsFolderAndListed)
{
  int calls = 0;
  static int* counter = nullptr;
  // The hook's lambda captures nothing and reaches the count through the static pointer. The hook
  // is cleared below because the count is a local of this test.
  counter = &calls;
  parlec_writer_stationery_saved() = [] { ++*counter; };
  liste_stationery = new StationeryList;
  auto* window = new ParlecWriter_Window(0, true);
  Locked(window, [&] {
    window->subject_field->SetText("Greetings", false);
    SetBody(window, "Dear %N,\n");
    // The name given here becomes the stationery's name, while the file is named after the
    // subject: the list entry shows "Holiday" and points to the file "Greetings".
    EXPECT_TRUE(window->sauve_message(false, false, "Holiday", nullptr, nullptr));
  });
  parlec_writer_stationery_saved() = nullptr;
  EXPECT_EQ(1, calls);
  EXPECT_TRUE(Files(kOut).empty());
  const std::string path = std::string(kStationery) + "/Greetings";
  Opened opened(path);
  ASSERT_EQ(B_OK, opened.mail.erreur());
  EXPECT_EQ("Holiday", Get(&ParlecMail::get_name, opened.mail));
  ASSERT_EQ(1, liste_stationery->CountItems());
  auto* entry = static_cast<StationeryData*>(liste_stationery->ItemAt(0));
  EXPECT_STREQ("Holiday", entry->name);
  EXPECT_STREQ("Greetings", entry->reference->name);
  delete liste_stationery;
  liste_stationery = nullptr;
}

TEST_F(WriterSaveTest, InlineTabsAddOnsWriteTheirFilesOnceAtEachSave)
{
  AddMailAccount("home", "Alice", "alice@example.org", "smtp.example.org");
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/enclosures"));
  dossier_enclosures.SetTo("/boot/home/enclosures");
  liste_enclosures_addons = new EnclosureAddOnList;
  liste_mime = new ParlecMimeTypesList;
  auto* writer = new TestAddOn("writer", 3, 0);
  // Only this add-on has a file to write. The other one's generated count still rises, since it
  // counts the calls and not the files.
  writer->generates = "a-notes";
  auto* silent = new TestAddOn("silent", 3, 0);
  liste_enclosures_addons->ajouter(writer);
  liste_enclosures_addons->ajouter(silent);
  ParlecWriter_Window* window = Composer(0);
  std::string last;
  Locked(window, [&] {
    window->to_field->SetText("bob@example.net", true);
    window->subject_field->SetText("With notes", false);
    SetBody(window, "see the notes\n");
    for (auto [name, type, addon] : {std::tuple{"a.png", "image/png", "writer"}, {"b.gif", "image/gif", "silent"}}) {
      liste_mime->ajouter(type);
      // An enclosure gets its tab through the record of its type, which names the add-on to show
      // it. So the type is entered in the list first, and the file gets its type before the
      // enclosure is added.
      ParlecMimeTypesListItem* record = liste_mime->Record(liste_mime->recherche_type(type));
      record->display_mode = 1;
      record->display_addon = addon;
      const std::string path = std::string("/boot/home/") + name;
      std::ofstream(PathMapping::ToReal(path)) << "data";
      BNode node(path.c_str());
      BNodeInfo(&node).SetType(type);
      entry_ref ref;
      BEntry(path.c_str()).GetRef(&ref);
      BMessage inse('inse');
      inse.AddRef("refs", &ref);
      inse.AddInt8("select", 0);
      window->enclosures_view->MessageReceived(&inse);
    }
    window->reload();
    // The two enclosures have the tabs at index 2 and 3, which are loaded below; the first two
    // tabs are not theirs.
    ASSERT_EQ(4, window->enclosures_tabs->CountChilds());
    // Only a tab whose add-on has shown its content can write it.
    EXPECT_TRUE(window->sauve_message(false, false, nullptr, nullptr, nullptr));
    // No tab is loaded yet, so this save asks neither add-on; the two later saves ask both of
    // them, which gives the counts of 2.
    EXPECT_EQ(0, writer->generated + silent->generated);
    ASSERT_TRUE(window->enclosures_tabs->load_data(2));
    ASSERT_TRUE(window->enclosures_tabs->load_data(3));
    EXPECT_TRUE(window->sauve_message(false, false, nullptr, nullptr, nullptr));
    EXPECT_TRUE(window->sauve_message(false, false, nullptr, nullptr, nullptr));
    EXPECT_EQ(2, writer->generated);
    EXPECT_EQ(2, silent->generated);
    // The file was written twice but is listed once: a repeated save must not add it again.
    EXPECT_EQ(1, window->enclosures_view->enclosures_list->compte_addon());
    last = window->message_ref->name;
  });
  // A new mail makes a file at each save; the last one lists the add-on's.
  Opened opened(std::string(kOut) + "/" + last);
  ASSERT_EQ(B_OK, opened.mail.erreur());
  EXPECT_EQ(1, opened.mail.compte_addon_enclosures());
  String path, type;
  ASSERT_TRUE(opened.mail.get_addon_enclosures(&path, &type, 0));
  EXPECT_EQ("/boot/home/enclosures/a-notes", std::string(path.Text()));
  char mime[256] = "";
  BNode written(path.Text());
  BNodeInfo(&written).GetType(mime);
  EXPECT_STREQ("application/x-test-notes", mime);
  EXPECT_EQ("notes", ReadReal(path.Text()));
  // The composer goes first, since its tabs were built from the add-ons and types whose lists are
  // deleted next.
  window->Lock();
  window->Quit();
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
  delete liste_mime;
  liste_mime = nullptr;
  delete liste_enclosures_addons;
  liste_enclosures_addons = nullptr;
  dossier_enclosures = BDirectory();
}

TEST_F(WriterSaveTest, AFailedSaveIsReportedAndKeepsTheWindowAsItWas)
{
  AddMailAccount("home", "Alice", "alice@example.org", "smtp.example.org");
  ParlecWriter_Window* window = Composer(0);
  std::string body;
  // 200 lines of 37 to 39 bytes make about 7,700 bytes, far more than the larger limit of 1024, so
  // the second round fails inside the body.
  for (int i = 0; i < 200; i++)
    body += "a line of a body that does not fit " + std::to_string(i) + "\n";
  // A full disk, at the file's first byte or within its text (the header
  // written, the body cut short).
  for (rlim_t room : {rlim_t(1), rlim_t(1024)}) {
    SCOPED_TRACE(room);
    AlertScript alerts;
    // Two alerts, because both the save and the send below try to write the file and each reports
    // its own failure.
    alerts.Expect("The message could not be saved", 0);
    alerts.Expect("The message could not be saved", 0);
    Locked(window, [&] {
      window->to_field->SetText("bob@example.net", true);
      window->subject_field->SetText("Lost", false);
      SetBody(window, body.c_str());
      window->modified = true;
      bool saved = true, sent = true;
      {
        // The limit lasts until the end of this block, so it is lifted before the checks run.
        FileSizeLimit full(room);
        // A draft and a sent message would both close the window once saved; after a failure the
        // origin, the modified flag and the null reference must show that the window is as it was.
        saved = window->sauve_message(true, true, nullptr, nullptr, nullptr);
        sent = window->envoi_message(true);
      }
      EXPECT_FALSE(saved);
      EXPECT_FALSE(sent);
      EXPECT_EQ(PARLEC_ORIGIN_NEW, window->origin);
      EXPECT_TRUE(window->modified);
      EXPECT_EQ(nullptr, window->message_ref);
    });
    EXPECT_EQ(2u, alerts.Shown().size());
    // What was written in the second round must not stay behind; the save after the loop relies on
    // this too, as it expects the plain name "Lost" without a number.
    EXPECT_TRUE(Files(kOut).empty());
    EXPECT_TRUE(AppCodes().empty());
  }
  // The window is still there and saves once the disk has room.
  Locked(window, [&] { EXPECT_TRUE(window->sauve_message(false, false, nullptr, nullptr, nullptr)); });
  EXPECT_EQ(std::vector<std::string>{"Lost"}, Files(kOut));

  // Opened again from its file and saved with another subject and
  // recipient and a longer text that does not fit: the file keeps the text
  // and the fields it had, and reads as before.
  const std::string path = std::string(kOut) + "/Lost";
  const std::string before = ReadReal(path);
  // Reads the file's attributes into a map by name, with type and value, so that a single
  // comparison finds one that was changed, added or lost.
  auto fields = [&] {
    std::vector<BNode::Attribute> read;
    EXPECT_EQ(B_OK, BNode(path.c_str()).ReadAttrs(&read));
    std::map<std::string, std::pair<type_code, std::string>> named;
    for (BNode::Attribute& field : read)
      named[field.name] = {field.type, field.value};
    return named;
  };
  ParlecWriter_Window* again = Filled(new ParlecWriter_Window(0, Ref(path), false));
  // As the file is once the window has read it (its parse cache written).
  const auto fields_before = fields();
  // Guards the comparison further down: two empty maps would be equal too.
  ASSERT_EQ(1u, fields_before.count("MAIL:subject"));
  AlertScript alerts;
  alerts.Expect("The message could not be saved", 0);
  Locked(again, [&] {
    ASSERT_EQ(PARLEC_ORIGIN_FILE, again->origin);
    again->subject_field->SetText("Found", false);
    again->to_field->SetText("carol@example.net", true);
    SetBody(again, (body + body + body).c_str());
    again->modified = true;
    bool saved = true;
    {
      // Room for the old text and 64 bytes more. The new body is three times as long, so the write
      // fails after it has passed the old size; a save that wrote straight over the file would
      // have spoiled it by then.
      FileSizeLimit full(before.size() + 64);
      saved = again->sauve_message(false, false, nullptr, nullptr, nullptr);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(again->modified);
  });
  Close(again);
  EXPECT_EQ(1u, alerts.Shown().size());
  EXPECT_EQ(before, ReadReal(path));
  EXPECT_EQ(fields_before, fields());
  Opened opened(path);
  opened.mail.re_parse(true);
  String text;
  uint32 charset = 0xFFFFFFFFu;
  ASSERT_TRUE(opened.mail.get_content_bloc(0, &text, &charset, false));
  // Read back without its last line end.
  EXPECT_EQ(body.substr(0, body.size() - 1), std::string(text.Text()));
}

TEST_F(WriterSaveTest, SendLaterSavesPendingWithoutHandingOver)
{
  AddMailAccount("home", "Alice", "alice@example.org", "smtp.example.org");
  ParlecWriter_Window* window = Composer(0);
  Locked(window, [&] {
    window->to_field->SetText("bob@example.net", true);
    window->subject_field->SetText("Later", false);
    SetBody(window, "body\n");
    // False means later: the message gets status 3 like a normal save, the window closes, and the
    // application is told nothing.
    EXPECT_TRUE(window->envoi_message(false));
  });
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
  EXPECT_TRUE(AppCodes().empty());
  Opened opened(std::string(kOut) + "/Later");
  ParlecMail& saved = opened.mail;
  int32 status = 0;
  saved.get_status(&status);
  EXPECT_EQ(3, status);
}

TEST_F(WriterSaveTest, TheCharacterSetCheck)
{
  ParlecWriter_Window* window = Composer(0);
  struct Case {
    const char* text;
    uint32 code;
    int32 wrong_encoding;  // the preference
    int32 answer;          // -1: no question
    bool result;
    uint32 code_after;
  } const cases[] = {
      {"plain ascii", 'iso2', 1, -1, true, 'iso2'},
      {"\xc3\xa9t\xc3\xa9", 'utf8', 1, -1, true, 'utf8'},
      {"\xe2\x82\xac 5", 'is15', 1, -1, true, 'is15'},
      {"\xe6\x97\xa5\xe6\x9c\xac", 'sjis', 1, -1, true, 'sjis'},
      {"\xe2\x82\xac 5", 'sjis', 1, 1, true, 'sjis'},
      {"\xce\xa9", 'is15', 0, -1, true, 'iso7'},
      {"\xce\xa9", 'is15', 1, 2, true, 'iso7'},
      {"\xce\xa9", 'is15', 1, 0, false, 'is15'},
  };
  // Text that fits the chosen set passes silently. Otherwise the preference decides: at 0 the set
  // is changed without a question, as from 'is15' to 'iso7'; at 1 the user is asked, and answer 1
  // keeps the set, 2 changes it, and 0 makes the check fail and leaves the set alone.
  for (const Case& c : cases) {
    preferences->wrong_encoding = c.wrong_encoding;
    AlertScript alerts;
    if (c.answer >= 0)
      alerts.Expect("characters not matching", c.answer);
    Locked(window, [&] {
      SetBody(window, c.text);
      window->text_view->charset = c.code;
      EXPECT_EQ(c.result, window->test_encoding_message(true)) << c.text << " " << text_charset(c.code);
      EXPECT_EQ(c.code_after, window->text_view->charset) << c.text;
    });
    EXPECT_EQ(c.answer >= 0 ? 1u : 0u, alerts.Shown().size()) << c.text;
  }
}

TEST_F(WriterSaveTest, TheValidityChecks)
{
  AddMailAccount("home", "Alice", "alice@example.org", "smtp.example.org");
  AddNewsAccount("news", "Alice", "alice@example.org", "news.example.org", 119);
  preferences->no_body = 1;
  preferences->no_subject = 1;
  entry_ref answered = PutIn("answered");
  struct Case {
    const char* name;
    // A maker and not a window, so that each composer is built at its row's turn and closed before
    // the next one.
    std::function<ParlecWriter_Window*()> make;
    const char* to;
    const char* groups;
    const char* body;
    const char* alert;  // null: none
    int32 answer;
    bool result;
  } const cases[] = {
      {"no recipient", [&] { return Composer(0); }, "", "", "b", "No recipients specified", 0, false},
      {"news with To only", [&] { return Composer(1); }, "bob@example.net", "", "b", "No recipients specified",
       0, false},
      {"news", [&] { return Composer(1); }, "", "local.post", "b", nullptr, 0, true},
      {"empty body, send", [&] { return Composer(0); }, "bob@example.net", "", "", "The body is empty", 1, true},
      {"empty body, cancel", [&] { return Composer(0); }, "bob@example.net", "", "", "The body is empty", 0,
       false},
      {"unchanged reply", [&] { return Reply(answered, 1); }, "bob@example.net", "", "b",
       "This message has not been modified", 1, true},
      {"unchanged reply, empty body", [&] { return Reply(answered, 1); }, "bob@example.net", "", "",
       "The body is empty", 1, true},
      {"unchanged forward", [&] { return Reply(answered, 2); }, "bob@example.net", "", "b", nullptr, 0, true},
  };
  // An empty body and an unmodified reply each have a question, but a reply that is both gets the
  // body's alone. A forward may go out unchanged. In a news composer, To does not count as a
  // recipient.
  for (const Case& c : cases) {
    ParlecWriter_Window* window = c.make();
    AlertScript alerts;
    if (c.alert != nullptr)
      alerts.Expect(c.alert, c.answer);
    Locked(window, [&] {
      window->to_field->SetText(c.to, true);
      window->newsgroups_field->SetText(c.groups, true);
      // A subject is given in each row, so the no_subject preference set above plays no part in
      // the results.
      window->subject_field->SetText("s", false);
      SetBody(window, c.body);
      // Comes after the fields and the body, since filling them may set the flag, and the
      // unchanged reply rows need it off.
      window->modified = false;
      EXPECT_EQ(c.result, window->test_validite_message()) << c.name;
    });
    EXPECT_EQ(c.alert != nullptr ? 1u : 0u, alerts.Shown().size()) << c.name;
    Close(window);
  }
}

TEST_F(WriterSaveTest, AccountsAreCheckedByTheComposersKind)
{
  // Only a news account: a news composer passes, a mail composer has none.
  AddNewsAccount("news", "Alice", "alice@example.org", "news.example.org", 119);
  ParlecWriter_Window* news = Composer(1);
  ParlecWriter_Window* mail = Composer(0);
  AlertScript alerts;
  // One alert is scripted for two checks: the news composer has to pass without a question, and
  // the mail composer, whose recipient is filled in, fails for want of an account.
  alerts.Expect("No account specified", 0);
  Locked(news, [&] {
    news->newsgroups_field->SetText("local.post", true);
    news->subject_field->SetText("s", false);
    SetBody(news, "b");
    EXPECT_TRUE(news->test_validite_message());
  });
  Locked(mail, [&] {
    mail->to_field->SetText("bob@example.net", true);
    EXPECT_FALSE(mail->test_validite_message());
  });
}

TEST_F(WriterSaveTest, TheChosenAccountGivesItsDomainAndSignature)
{
  ParlecMailAccountData* home = AddMailAccount("home", "Alice", "alice@example.org", "smtp.example.org");
  home->SMTP_domain = "example.org";
  home->signature = "Work";
  ParlecMailAccountData* other = AddMailAccount("other", "Alice", "alice@other.example", "smtp.example.org");
  other->signature = "Deleted";
  ParlecWriter_Window* window = Composer(0);
  Locked(window, [&] {
    // The label has to be there before the account is selected. It lands at index 3; "Deleted" is
    // never added, so the other account falls back to index 0.
    window->signature_cycle->AddLabel("Work");
    window->mail_account_cycle->SetCurrentSelection("home");
    window->select_account();
    EXPECT_EQ(3, window->signature_cycle->CurrentSelection());
    window->to_field->SetText("bob", true);
    window->to_field->auto_complete(false);
    // The bare name is completed with the account's SMTP_domain. The second account is given none,
    // so "carol" stays as typed.
    EXPECT_STREQ("bob@example.org", window->to_field->Text());
    window->mail_account_cycle->SetCurrentSelection("other");
    window->select_account();
    EXPECT_EQ(0, window->signature_cycle->CurrentSelection());
    window->cc_field->SetText("carol", true);
    window->cc_field->auto_complete(false);
    EXPECT_STREQ("carol", window->cc_field->Text());
  });
}

}  // namespace
