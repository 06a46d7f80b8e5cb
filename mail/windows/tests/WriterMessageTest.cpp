// The composer's commands on the whole message (draft, delete, save to a
// file, stationery names) and its close request: when it asks, what each
// answer saves, keeps or removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "Directory.h"
#include "Entry.h"
#include "Window.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAccounts.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecGlobals.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecSignatures.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "TransportTest.h"
#include "WriterTestSupport.h"

namespace {

// Drives whole composers without a user: the support classes make and close the windows, a test
// fills fields and calls run_command or QuitRequested under the window's lock, AlertScript answers
// the questions, and the result is read from the window's origin and from the files in the
// folders. The name dialog and the stationery manager are replaced by hooks.
class WriterMessageTest : public TransportTest, public WriterTestSupport {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    SetUpWriters(this);
    // The stationery manager is not open: it is told of the stationery saved.
    parlec_writer_stationery_saved() = [this] { fStationerySaved++; };
    AddMailAccount("home", "Alice", "alice@example.org", "smtp.example.org");
    for (const char* folder : {"/boot/home/config/settings/Vandoral/Parlec/enclosures",
                               "/boot/home/config/settings/Vandoral/Parlec/redirect"})
      std::filesystem::create_directories(PathMapping::ToReal(folder));
    // SetTo fails on a folder that does not exist, so this one and the redirect folder are made
    // first.
    dossier_enclosures.SetTo("/boot/home/config/settings/Vandoral/Parlec/enclosures");
    dossier_redirect.SetTo("/boot/home/config/settings/Vandoral/Parlec/redirect");
    dossier_stationery.SetTo("/boot/home/config/settings/Vandoral/Parlec/Stationery");
  }

  void TearDown() override
  {
    // Both hooks are globals that outlive the test, and the second one holds this fixture's
    // pointer, so they are cleared before the fixture goes.
    parlec_writer_stationery_name() = nullptr;
    parlec_writer_stationery_saved() = nullptr;
    TearDownWriters();
    dossier_enclosures = BDirectory();
    dossier_redirect = BDirectory();
    dossier_stationery = BDirectory();
    TransportTest::TearDown();
  }

  BApplication* CreateApplication() override { return new RecordingApp; }
  bool WantsLoopers() const override { return false; }

  static std::string Put(const std::string& path, const char* text = "Subject: s\r\n\r\nbody\r\n")
  {
    std::ofstream(PathMapping::ToReal(path)) << text;
    return path;
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(PathMapping::ToReal(path)); }
  static std::vector<std::string> OutFiles()
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathMapping::ToReal(kOut)))
      names.push_back(entry.path().filename().string());
    return names;
  }
  static bool Closing(ParlecWriter_Window* window)
  {
    bool done = false;
    Locked(window, [&] { done = window->origin == PARLEC_ORIGIN_DONE; });
    return done;
  }

  // How often the stationery manager was told of a saved stationery (the
  // composer's thread tells it).
  std::atomic<int32> fStationerySaved{0};
};

TEST_F(WriterMessageTest, CloseAsksOnlyForUnsavedChangesAndDoesWhatTheAnswerSays)
{
  struct Case {
    const char* name;
    bool modified;
    int8 deletion;
    int8 origin;
    int32 answer;  // -1: no question
    bool closes;
    size_t drafts;
  };
  // The question comes only when the message is modified, the deletion preference is on and the
  // origin is not DONE; the first three rows break one condition each. Answer 0 closes and saves
  // nothing, 1 keeps the window, and 2 stores one draft in the outbox and closes.
  const Case cases[] = {
      {"untouched", false, 1, PARLEC_ORIGIN_NEW, -1, true, 0},
      {"not asked", true, 0, PARLEC_ORIGIN_NEW, -1, true, 0},
      {"done", true, 1, PARLEC_ORIGIN_DONE, -1, true, 0},
      {"yes", true, 1, PARLEC_ORIGIN_NEW, 0, true, 0},
      {"no", true, 1, PARLEC_ORIGIN_NEW, 1, false, 0},
      {"draft", true, 1, PARLEC_ORIGIN_NEW, 2, true, 1},
  };
  for (const Case& c : cases) {
    preferences->deletion = c.deletion;
    ParlecWriter_Window* window = Composer(0);
    AlertScript alerts;
    if (c.answer >= 0)
      alerts.Expect("Do you want to cancel this message?", c.answer);
    bool closes = false;
    Locked(window, [&] {
      window->subject_field->SetText("Kept", false);
      window->modified = c.modified;
      window->origin = c.origin;
      // QuitRequested is called directly, so a true result does not by itself close the window;
      // that is why rows with no draft still go through Close below.
      closes = window->QuitRequested();
    });
    EXPECT_EQ(c.closes, closes) << c.name;
    EXPECT_EQ(c.drafts, OutFiles().size()) << c.name;
    // A composer saved as a draft closes itself (the save posts its quit),
    // and its thread may have deleted it already: only one that stays
    // open is closed here, and the list of composers says when it went.
    if (c.drafts == 0)
      Close(window);
    // The next row's composer must not start while the old one is still listed. The drafts are
    // removed after this wait, so that the count in each row starts from zero.
    EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; })) << c.name;
    for (const std::string& name : OutFiles())
      std::filesystem::remove(PathMapping::ToReal(std::string(kOut) + "/" + name));
  }
}

TEST_F(WriterMessageTest, AFailedSaveOrACancelledStationeryNameKeepsTheWindow)
{
  preferences->deletion = 1;
  ParlecWriter_Window* window = Composer(0);
  // An unset folder makes the draft save fail. The close question is answered with 2, save as
  // draft, so a second alert reports the failure; QuitRequested then returns false and the
  // modified flag stays set, so a later close will ask again.
  dossier_outbox = BDirectory();
  {
    AlertScript alerts;
    alerts.Expect("Do you want to cancel this message?", 2);
    alerts.Expect("could not be saved", 0);
    Locked(window, [&] {
      window->modified = true;
      EXPECT_FALSE(window->QuitRequested());
      EXPECT_TRUE(window->modified);
    });
  }
  dossier_outbox.SetTo(kOut);

  // A new stationery whose name is not given stays open.
  auto* stationery = new ParlecWriter_Window(0, true);
  // Stands in for the name dialog: 0 means cancelled, 1 means that the name in the last argument
  // is taken. A cancelled name cancels the close as well.
  parlec_writer_stationery_name() = [](BWindow*, const char*, std::string*) { return int32(0); };
  {
    AlertScript alerts;
    alerts.Expect("Do you want to cancel this message?", 2);
    Locked(stationery, [&] {
      stationery->modified = true;
      EXPECT_FALSE(stationery->QuitRequested());
    });
  }
  // With a name it is saved in the stationery folder and the window goes.
  parlec_writer_stationery_name() = [](BWindow*, const char*, std::string* name) {
    *name = "Greetings";
    return int32(1);
  };
  {
    AlertScript alerts;
    alerts.Expect("Do you want to cancel this message?", 2);
    // The modified flag is not set again: it survived the refused close, which is why the question
    // is asked a second time.
    Locked(stationery, [&] { EXPECT_TRUE(stationery->QuitRequested()); });
  }
  // The file is named after the subject; the stationery name is stored.
  const std::string folder = "/boot/home/config/settings/Vandoral/Parlec/Stationery";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PathMapping::ToReal(folder)))
    names.push_back(entry.path().filename().string());
  ASSERT_EQ(1u, names.size());
  Opened saved(folder + "/" + names[0]);
  EXPECT_EQ("Greetings", Get(&ParlecMail::get_name, saved.mail));
  EXPECT_EQ(1, fStationerySaved.load());
}

TEST_F(WriterMessageTest, ClosingAForwardRemovesOnlyItsOwnCopies)
{
  // With the preference off, QuitRequested asks nothing and goes straight on to removing the
  // copies.
  preferences->deletion = 0;
  const std::string copy = Put("/boot/home/config/settings/Vandoral/Parlec/enclosures/forwarded");
  const std::string elsewhere = Put("/boot/home/mail/in/precious");
  entry_ref answered = PutIn("answered");
  ParlecWriter_Window* window = Filled(new ParlecWriter_Window(0, answered, -1, -1, 2, -1, nullptr));
  Locked(window, [&] {
    BMessage add('inse');
    entry_ref a = Ref(elsewhere), b = Ref(copy);
    add.AddRef("refs", &a);
    add.AddRef("refs", &b);
    // Both files carry the forward flag and both are counted, so the flag does not decide what is
    // removed: the copy in the enclosures folder goes, the file in the mail folder stays.
    add.AddBool("forward", true);
    window->run_command(&add);
    EXPECT_EQ(2, window->enclosures_view->enclosures_list->compte_forward());
    EXPECT_TRUE(window->QuitRequested());
  });
  EXPECT_FALSE(Exists(copy));
  EXPECT_TRUE(Exists(elsewhere));
}

TEST_F(WriterMessageTest, DeleteGivesUpAskingFirstAndRemovesWhatWasStored)
{
  preferences->deletion = 1;
  // A new message: "No" keeps it, "Yes" gives it up without the close
  // question.
  ParlecWriter_Window* fresh = Composer(0);
  {
    AlertScript alerts;
    // The answers are numbered the other way round from the close question: here 0 is No and 1 is
    // Yes, while there 0 closes the window.
    alerts.Expect("Do you want to delete this message?", 0);
    alerts.Expect("Do you want to delete this message?", 1);
    Locked(fresh, [&] {
      fresh->modified = true;
      BMessage remove('dmai');
      fresh->run_command(&remove);
      EXPECT_EQ(PARLEC_ORIGIN_NEW, fresh->origin);
      fresh->run_command(&remove);
      // DONE also keeps the close question away, since QuitRequested does not ask for a finished
      // message.
      EXPECT_EQ(PARLEC_ORIGIN_DONE, fresh->origin);
    });
  }
  // A redirect gives up its message and its redirected copy.
  preferences->deletion = 0;
  const std::string copy = Put("/boot/home/config/settings/Vandoral/Parlec/redirect/redirected");
  entry_ref answered = PutIn("answered");
  ParlecWriter_Window* redirect = Filled(new ParlecWriter_Window(0, answered, -1, -1, 3, -1, nullptr));
  Locked(redirect, [&] {
    BMessage add('inse');
    entry_ref ref = Ref(copy);
    add.AddRef("refs", &ref);
    // The flag marks the file as a redirected copy, so deleting the message removes it from the
    // redirect folder. The check after the lock needs no wait, because run_command has already
    // done the removal.
    add.AddBool("redirect", true);
    redirect->run_command(&add);
    BMessage remove('dmai');
    redirect->run_command(&remove);
    EXPECT_EQ(PARLEC_ORIGIN_DONE, redirect->origin);
  });
  EXPECT_FALSE(Exists(copy));
  // A stationery being edited: its file goes at once.
  const std::string stationery = Put("/boot/home/config/settings/Vandoral/Parlec/Stationery/Old");
  // The last argument says that the file is a stationery to edit; with false, as in the save test
  // below, the constructor opens a stored message.
  auto* edited = new ParlecWriter_Window(0, Ref(stationery), true);
  Locked(edited, [&] {
    BMessage remove('dmai');
    edited->run_command(&remove);
  });
  EXPECT_FALSE(Exists(stationery));
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
}

TEST_F(WriterMessageTest, SaveToAFileWritesTheTextOrTheStoredMessage)
{
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/saved"));
  entry_ref folder = Ref("/boot/home/saved");
  ParlecWriter_Window* fresh = Composer(0);
  Locked(fresh, [&] {
    SetBody(fresh, "plain words\n");
    // This is the save panel's answer: the folder as a reference and the file name as a string. A
    // fresh message writes its bare text with no header, typed as text/plain.
    BMessage answer('rsma');
    answer.AddRef("directory", &folder);
    answer.AddString("name", "words.txt");
    fresh->run_command(&answer);
  });
  EXPECT_EQ("plain words\n", ReadReal("/boot/home/saved/words.txt"));
  char type[B_MIME_TYPE_LENGTH] = {0};
  BNode node("/boot/home/saved/words.txt");
  BNodeInfo(&node).GetType(type);
  EXPECT_STREQ("text/plain", type);

  const std::string stored = Put("/boot/home/mail/in/stored", "Subject: kept\r\n\r\nstored body\r\n");
  auto* reopened = new ParlecWriter_Window(0, Ref(stored), false);
  Locked(reopened, [&] {
    BMessage answer('rsma');
    answer.AddRef("directory", &folder);
    answer.AddString("name", "copy");
    reopened->run_command(&answer);
    // An answer without a name only closes the panel.
    BMessage partial('rsma');
    partial.AddRef("directory", &folder);
    reopened->run_command(&partial);
  });
  // The stored message's text, not the text the window shows.
  EXPECT_NE(std::string::npos, ReadReal("/boot/home/saved/copy").find("stored body"));
}

int gNameAsked = 0;
int32 gNameAnswer = 0;
const char* gNameGiven = "";

// Called inside run_command on the test's own thread, so plain globals are enough. The return
// value picks the outcome: 0 cancels, 1 saves under a new name, 2 replaces the stationery that has
// the name.
int32 ScriptedName(BWindow*, const char*, std::string* name)
{
  gNameAsked++;
  *name = gNameGiven;
  return gNameAnswer;
}

TEST_F(WriterMessageTest, SaveAsStationeryAsksForANameReplacesAfterSavingOrCancels)
{
  const std::string folder = "/boot/home/config/settings/Vandoral/Parlec/Stationery";
  liste_stationery = new StationeryList;
  parlec_writer_stationery_name() = ScriptedName;
  // Reads the names back from the files, not from the list, and sorts them because a directory is
  // walked in no fixed order.
  auto stationery_names = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathMapping::ToReal(folder))) {
      Opened opened(folder + "/" + entry.path().filename().string());
      names.push_back(Get(&ParlecMail::get_name, opened.mail));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  struct Case {
    const char* name;
    int32 answer;
    const char* given;
    std::vector<std::string> after;
    bool closes;
  };
  // An old stationery named "Old" is there from the start.
  const std::string old_file = Put(folder + "/old file", "Subject: old\r\n\r\nold\r\n");
  {
    entry_ref old_ref = Ref(old_file);
    ParlecMail old(&old_ref);
    old.set_name("Old");
  }
  // The list is loaded after the name has been written, so it holds the old stationery as "Old".
  liste_stationery->charge_liste();
  // The rows build on each other and must keep this order: the cancelled one leaves "Old" alone,
  // the second adds "Fresh", and the third swaps the file behind "Old", so two names remain.
  const Case cases[] = {
      {"cancel", 0, "", {"Old"}, false},
      {"new name", 1, "Fresh", {"Fresh", "Old"}, true},
      {"replace", 2, "Old", {"Fresh", "Old"}, true},
  };
  for (const Case& c : cases) {
    gNameAsked = 0;
    gNameAnswer = c.answer;
    gNameGiven = c.given;
    ParlecWriter_Window* window = Composer(0);
    Locked(window, [&] {
      // The file takes its name from the subject, so the replacement is stored as "replace" and
      // not over "old file"; that is what lets the check after the loop tell the two apart.
      window->subject_field->SetText(c.name, false);
      BMessage save('sast');
      window->run_command(&save);
      EXPECT_EQ(c.closes, window->origin == PARLEC_ORIGIN_DONE) << c.name;
    });
    EXPECT_EQ(1, gNameAsked) << c.name;
    EXPECT_EQ(c.after, stationery_names()) << c.name;
    // A composer saved as stationery closes itself, and its thread may
    // have deleted it already: only one kept open is closed here.
    if (!c.closes)
      Close(window);
    WaitFor([] { return liste_fenetres_writer.CountItems() == 0; });
  }
  // The replaced file is gone, its replacement kept.
  EXPECT_FALSE(Exists(old_file));

  // A reply whose answered message has no stored name asks for one.
  gNameAsked = 0;
  gNameAnswer = 0;
  ParlecWriter_Window* reply = Reply(PutIn("answered"), 1);
  Locked(reply, [&] {
    BMessage save('sast');
    reply->run_command(&save);
    EXPECT_EQ(PARLEC_ORIGIN_REPLY, reply->origin);
  });
  EXPECT_EQ(1, gNameAsked);
  delete liste_stationery;
  liste_stationery = nullptr;
}

// A filter editor's stand-in: keeps the message it is sent.
class FilterEditorStandIn : public BWindow {
public:
  FilterEditorStandIn() : BWindow(BRect(0, 0, 10, 10), "filter", B_TITLED_WINDOW, 0) {}
  // Runs on the editor's thread. The message is copied under the mutex and received is set last,
  // so the test, which polls under the same mutex, reads the fields only when they are complete.
  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'mkfi') {
      std::lock_guard<std::mutex> hold(lock);
      fields = *message;
      received = true;
      return;
    }
    BWindow::MessageReceived(message);
  }
  std::mutex lock;
  BMessage fields;
  bool received = false;
};

TEST_F(WriterMessageTest, CreateFilterFillsTheEditorFromTheFields)
{
  liste_mail_accounts->Lock();
  static_cast<ParlecMailAccountData*>(liste_mail_accounts->ItemAt(0))->par_default = 1;
  liste_mail_accounts->Unlock();
  auto* editor = new FilterEditorStandIn;
  editor->Run();
  auto saved = parlec_list_openers.open_filter_editor;
  parlec_list_openers.open_filter_editor = [editor]() -> BWindow* { return editor; };
  ParlecWriter_Window* window = Composer(0);
  Locked(window, [&] {
    window->subject_field->SetText("Invoices", false);
    // The blank entry between the two commas is dropped: two addresses go into the filter's "to"
    // field, in their order.
    window->to_field->SetText("ann@a.org, ,bob@b.org", false);
    BMessage make('mkfi');
    window->run_command(&make);
  });
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> hold(editor->lock);
    return editor->received;
  }));
  {
    std::lock_guard<std::mutex> hold(editor->lock);
    const char* subject = nullptr;
    const char* from = nullptr;
    editor->fields.FindString("subject", &subject);
    editor->fields.FindString("from", &from);
    EXPECT_STREQ("Invoices", subject);
    EXPECT_STREQ("alice@example.org", from);
    const char* to = nullptr;
    std::vector<std::string> addresses;
    for (int32 i = 0; editor->fields.FindString("to", i, &to) == B_OK; i++)
      addresses.push_back(to);
    EXPECT_EQ((std::vector<std::string>{"ann@a.org", "bob@b.org"}), addresses);
  }
  // The hook is put back before the editor is deleted, so that no later call can return a dead
  // window.
  parlec_list_openers.open_filter_editor = saved;
  if (editor->Lock())
    editor->Quit();
}

TEST_F(WriterMessageTest, SaveAsDraftStoresItAndCloses)
{
  ParlecWriter_Window* window = Composer(0);
  // Posted, so the save runs on the composer's own thread. From here on the window may be deleted
  // at any moment, and the test looks only at the list of composers and the outbox.
  window->PostMessage('sadr');
  EXPECT_TRUE(WaitFor([&] { return liste_fenetres_writer.CountItems() == 0; }));
  ASSERT_EQ(1u, OutFiles().size());
  Opened opened(std::string(kOut) + "/" + OutFiles()[0]);
  int32 status = 0;
  opened.mail.get_status(&status);
  // Status 7 marks a draft; a message saved for sending has 3 instead.
  EXPECT_EQ(7, status);
}

}  // namespace
