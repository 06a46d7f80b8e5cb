// The preview text view (header lines, full header, article notice,
// clearing, return receipts) and the message list's preview, opening,
// composing, saving, filter and add-on commands against message files of a
// scratch virtual root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlertScript.h"
#include "Clipboard.h"
#include "Directory.h"
#include "File.h"
#include "Message.h"
#include "MenuItem.h"
#include "MailServers.h"
#include "MessageQueue.h"
#include "NodeInfo.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddOnTextView.h"
#include "ParlecArchive.h"
#include "ParlecGlobals.h"
#include "ParlecIMAP.h"
#include "ParlecListOpeners.h"
#include "PageSetupScript.h"
#include "ParlecPreviewTextView.h"
#include "ParlecPrint.h"
#include "PdfPages.h"
#include "PopUpMenu.h"
#include "PopUpScript.h"
#include "PrintPanelScript.h"
#include "Preferences.h"
#include "QVGroupExpander.h"
#include "ViewsTest.h"
#include "Window.h"

namespace {

class PaneWindow : public BWindow {
public:
  PaneWindow() : BWindow(BRect(0, 0, 399, 299), "pane", B_TITLED_WINDOW, 0) {}
};

}  // namespace

class Preview : public ViewsTest {
protected:
  void SetUp() override
  {
    ViewsTest::SetUp();
    std::filesystem::create_directories(Real(std::string(kMail) + "/out"));
    // The receipt, resend and redirect commands write into these two folders, so each must exist
    // before the global directory is set to it.
    dossier_outbox.SetTo((std::string(kMail) + "/out").c_str());
    std::filesystem::create_directories(Real(std::string(kMail) + "/redirect"));
    dossier_redirect.SetTo((std::string(kMail) + "/redirect").c_str());
    fWindow = new PaneWindow;
    fText = new ParlecPreviewTextView('nxum');
    fWindow->AddChild(fText);
    // The window runs its own thread from here on. Any later use of the text view needs the
    // window's lock.
    fWindow->Run();
    fPane = new ParlecPreviewPane(&fLog, fText);
    fExpander = new QVGroupExpander("preview", 0);
    fExpander->SetValue(true);
    fList->preview = fPane;
    fList->expander = fExpander;
    preferences->mark_mail_as_read = 0;
    preferences->return_receipt_receiving_message = 0;
    // The global hooks hold a pointer to this fixture, so TearDown has to empty them before the
    // fixture goes.
    maj_fenetre_mail = [this](const entry_ref& ref, int32 etat) {
      fNotices.emplace_back(ref.name, etat);
    };
    parlec_list_openers = ParlecListOpeners();
    // Records the request and answers that no window was opened, so a command can be checked by
    // its arguments without a composer on the screen.
    parlec_list_openers.open_writer = [this](const ParlecComposerRequest& request) {
      fRequests.push_back(request);
      return static_cast<BWindow*>(nullptr);
    };
    parlec_list_openers.start_viewer = [this](const entry_ref& ref, ParlecMultiList*) {
      fViewed.push_back(ref.name);
    };
  }

  // The list lets go of the pane and the expander before they are deleted. The window goes after
  // the pane, which uses a text view the window owns, and the base fixture is torn down last.
  void TearDown() override
  {
    fList->preview = nullptr;
    fList->expander = nullptr;
    delete fPane;
    delete fExpander;
    // Quit needs the lock, and it deletes the window together with the text view in it.
    if (fWindow->Lock())
      fWindow->Quit();
    parlec_list_openers = ParlecListOpeners();
    maj_fenetre_mail = nullptr;
    dossier_outbox = BDirectory();
    dossier_redirect = BDirectory();
    ViewsTest::TearDown();
  }

  // Sends a command to the list with the pane's window locked, as the
  // main window's thread does.
  void Send(BMessage message)
  {
    fWindow->Lock();
    fList->MessageReceived(&message);
    fWindow->Unlock();
  }

  static std::string ReadFile(const std::string& real)
  {
    // Reads in binary, so line ends are compared exactly as stored. A file that cannot be opened
    // gives an empty string.
    std::ifstream in(real, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string Text()
  {
    // The text is copied under the lock, because the window's thread may change it as soon as the
    // lock is released.
    fWindow->Lock();
    std::string text = fText->Text();
    fWindow->Unlock();
    return text;
  }

  int32 Reloads()
  {
    int32 n = 0;
    // Counts only the log entries that begin with "reload ", so other operations on the pane, such
    // as clearing, do not matter.
    for (const std::string& operation : fLog.Operations())
      n += operation.rfind("reload ", 0) == 0 ? 1 : 0;
    return n;
  }

  static int32 Status(ParlecMultiListItem* row)
  {
    // Goes to the message file rather than the row's record, so the tests see what was really
    // stored.
    ParlecMail mail(row->cache->ref);
    int32 status = 0;
    mail.get_status(&status);
    return status;
  }

  PaneWindow* fWindow = nullptr;
  ParlecPreviewTextView* fText = nullptr;
  ParlecViewLog fLog;
  ParlecPreviewPane* fPane = nullptr;
  QVGroupExpander* fExpander = nullptr;
  std::vector<std::pair<std::string, int32>> fNotices;
  std::vector<ParlecComposerRequest> fRequests;
  std::vector<std::string> fViewed;
};

// Two recipients on one line check that the preview gives each its own line, and the Bcc address
// checks that it stays out of the short header.
const char kHeaders[] =
    "Subject: Lunch\r\nFrom: Ann Lee <ann@example.org>\r\nTo: bob@example.org, carl@example.net\r\n"
    "Bcc: hidden@example.org\r\nDate: Tue, 15 Dec 2026 10:00:00 +0000\r\n";
const char kSeparator[] = "__________________________________________\n\n";

TEST_F(Preview, HeaderLinesFullHeaderNoticeAndClear)
{
  ParlecMultiListItem* row = Message("in", "lunch", kHeaders, 2);
  fWindow->Lock();
  // The second argument -1 reads each part in its own character set. The third picks the header: 0
  // for the short aligned lines, 1 for the raw header.
  fText->reload(row->cache->ref, uint32(-1), 0);
  std::string text = fText->Text();
  const int32 header = fText->displayed_header_length;
  const int32 addresses = fText->CountAddressLinks();
  fWindow->Unlock();

  // Labels are padded to 12 characters and followed by a colon and a blank, so a second recipient
  // is indented by 14.
  const std::string head =
      "Subject     : Lunch\nFrom        : Ann Lee <ann@example.org>\nTo          : bob@example.org\n"
      "              carl@example.net\nDate        : ";
  ASSERT_EQ(head, text.substr(0, head.size()));
  const size_t separator = text.find(kSeparator);
  ASSERT_NE(std::string::npos, separator);
  EXPECT_GT(separator, head.size() + 1);  // a date is shown
  // The header length includes the separator and its blank line, so text.substr(header) starts
  // exactly at the body. The quoting in the composing tests relies on this offset.
  EXPECT_EQ(int32(separator + strlen(kSeparator)), header);
  EXPECT_EQ("body\n", text.substr(header, 5));
  EXPECT_EQ(std::string::npos, text.find("hidden"));  // blind copies never
  // At least the sender and the two recipients become links.
  EXPECT_GE(addresses, 3);
  ASSERT_NE(nullptr, fText->ref());
  EXPECT_EQ(*row->cache->ref, *fText->ref());

  // The raw header, without carriage returns, counts as no header.
  fWindow->Lock();
  fText->reload(row->cache->ref, uint32(-1), 1);
  text = fText->Text();
  // A raw header is shown as part of the text, so positions in the pane are not shifted and the
  // length must go back to 0.
  EXPECT_EQ(0, fText->displayed_header_length);
  fWindow->Unlock();
  EXPECT_EQ(0u, text.rfind("Subject: Lunch\nFrom: Ann Lee", 0));
  EXPECT_EQ(std::string::npos, text.find('\r'));

  fWindow->Lock();
  fText->reload_error();
  EXPECT_STREQ("This article seems to be removed from the server (article expired ?)", fText->Text());
  // After the notice the pane shows no file, so the old reference and its address links must be
  // gone as well.
  EXPECT_EQ(nullptr, fText->ref());
  EXPECT_EQ(0, fText->CountAddressLinks());
  fText->reload(row->cache->ref, uint32(-1), 0);
  fText->clear();
  EXPECT_STREQ("", fText->Text());
  EXPECT_EQ(nullptr, fText->ref());
  fWindow->Unlock();

  // Select All in the preview takes the whole text.
  fWindow->Lock();
  // clear() left the pane empty; without a message in it, 'sela' would select 0 to 0 and prove
  // nothing.
  fText->reload(row->cache->ref, uint32(-1), 0);
  fWindow->Unlock();
  fList->AddItem(row, false);
  Send(BMessage('sela'));
  int32 from = -1;
  int32 to = -1;
  fWindow->Lock();
  fText->GetSelection(&from, &to);
  EXPECT_EQ(0, from);
  EXPECT_EQ(fText->TextLength(), to);
  fWindow->Unlock();
}

TEST_F(Preview, ReturnReceipts)
{
  struct Case {
    int32 preference;
    int32 answer;  // -1 no question
    bool made;
    bool cleared;
  };
  // Preference 0 ignores the request and leaves it in the file. 1 asks: a refusal sends no receipt
  // but still clears the request, so the question does not return. 2 sends one without asking.
  const Case cases[] = {{0, -1, false, false}, {1, 0, false, true}, {1, 1, true, true},
                        {2, -1, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string name = "asks" + std::to_string(n++);
    ParlecMultiListItem* row = Message("in", name, kHeaders, 1);
    fList->AddItem(row, false);
    {
      ParlecMail mail(row->cache->ref);
      mail.set_return_receipt(1);
    }
    // The out folder starts empty for each case, so a file found in it can only come from this
    // one.
    std::filesystem::remove_all(Real(std::string(kMail) + "/out"));
    std::filesystem::create_directories(Real(std::string(kMail) + "/out"));
    preferences->return_receipt_receiving_message = c.preference;
    {
      AlertScript alerts;
      if (c.answer >= 0)
        alerts.Expect("receipt to be returned", c.answer);
      fWindow->Lock();
      fText->reload(row->cache->ref, uint32(-1), 0);
      fWindow->Unlock();
    }
    const bool made = !std::filesystem::is_empty(Real(std::string(kMail) + "/out"));
    EXPECT_EQ(c.made, made);
    ParlecMail mail(row->cache->ref);
    int8 asked = 0;
    mail.get_return_receipt(&asked);
    EXPECT_EQ(c.cleared ? 0 : 1, asked);
  }

  // An out folder that cannot be written keeps the request for next time.
  ParlecMultiListItem* row = Message("in", "blocked", kHeaders, 1);
  fList->AddItem(row, false);
  {
    ParlecMail mail(row->cache->ref);
    mail.set_return_receipt(1);
  }
  // With the folder gone, the receipt cannot be written, even though preference 2 asks for no
  // confirmation.
  std::filesystem::remove_all(Real(std::string(kMail) + "/out"));
  preferences->return_receipt_receiving_message = 2;
  fWindow->Lock();
  fText->reload(row->cache->ref, uint32(-1), 0);
  fWindow->Unlock();
  ParlecMail mail(row->cache->ref);
  int8 asked = 0;
  mail.get_return_receipt(&asked);
  // The request may be cleared only after the receipt is stored, or the sender would never get
  // one.
  EXPECT_EQ(1, asked);
}

TEST_F(Preview, PreviewMarksReadAndReloadsOnlyAnotherMessage)
{
  ParlecMultiListItem* first = Message("in", "first", kHeaders, 1);
  ParlecMultiListItem* second = Message("in", "second", kHeaders, 1);
  fList->AddItem(first, false);
  fList->AddItem(second, false);
  // The list may place rows by its sort order, so the row's index is looked up from its file.
  const int32 index = fList->recherche_ref(*first->cache->ref);
  fList->Select(index, false);
  Send(BMessage('carc'));
  EXPECT_EQ(1, Reloads());
  EXPECT_EQ(2, Status(first));  // read at once with the preference at 0
  ASSERT_EQ(1u, fNotices.size());
  EXPECT_EQ("first", fNotices[0].first);
  // The open windows are told about the message once, with 0 as the state.
  EXPECT_EQ(0, fNotices[0].second);
  EXPECT_NE(std::string::npos, Text().find("Lunch"));
  // The same message again: nothing reloaded.
  Send(BMessage('carc'));
  EXPECT_EQ(1, Reloads());

  // With the timed rule the message stays new until 'mard'.
  preferences->mark_mail_as_read = 1;
  fList->Select(fList->recherche_ref(*second->cache->ref), false);
  Send(BMessage('carc'));
  // The pane shows the second message, but its status stays at 1. Only the 'mard' sent below
  // changes it to 2, as the timer would.
  EXPECT_EQ(2, Reloads());
  EXPECT_EQ(1, Status(second));
  Send(BMessage('mard'));
  EXPECT_EQ(2, Status(second));

  // With the preview closed, nothing is shown or marked.
  ParlecMultiListItem* third = Message("in", "third", kHeaders, 1);
  fList->AddItem(third, false);
  preferences->mark_mail_as_read = 0;
  fExpander->SetValue(false);
  fList->Select(fList->recherche_ref(*third->cache->ref), false);
  Send(BMessage('carc'));
  // The count stays at 2 from the messages before, although a third row is selected.
  EXPECT_EQ(2, Reloads());
  EXPECT_EQ(1, Status(third));

  // No selection empties the pane.
  fExpander->SetValue(true);
  // Opened again first: with the pane closed, the empty selection could not be told from a command
  // that does nothing.
  fList->DeselectAll(false);
  Send(BMessage('carc'));
  EXPECT_EQ(-1, fList->index_preview);
  EXPECT_EQ("clear preview", fLog.Operations().back());
}

TEST_F(Preview, OpeningReceivedAndSentMessages)
{
  ParlecMultiListItem* received = Message("in", "received", kHeaders, 2);
  ParlecMultiListItem* sent = Message("in", "sent", kHeaders, 4);
  fList->AddItem(received, false);
  fList->AddItem(sent, false);
  fList->Select(fList->recherche_ref(*received->cache->ref), false);
  Send(BMessage('sfar'));
  ASSERT_EQ(1u, fViewed.size());
  EXPECT_EQ("received", fViewed[0]);
  EXPECT_TRUE(fRequests.empty());

  // No composer is open on the sent message: one is opened on it.
  parlec_list_openers.find_writer = [](const entry_ref&) { return static_cast<BWindow*>(nullptr); };
  fList->Select(fList->recherche_ref(*sent->cache->ref), false);
  Send(BMessage('sfar'));
  ASSERT_EQ(1u, fRequests.size());
  // The request is for an existing message, so the composer works on that file and not on a new
  // one.
  EXPECT_TRUE(fRequests[0].existing);
  EXPECT_EQ(0, fRequests[0].type);

  // An open composer on the file comes to the front instead.
  PaneWindow* composer = new PaneWindow;
  composer->Run();
  parlec_list_openers.find_writer = [composer](const entry_ref&) {
    return static_cast<BWindow*>(composer);
  };
  // The sent message is still selected. The number of requests stays at 1, since the composer that
  // was found is used.
  Send(BMessage('sfar'));
  EXPECT_EQ(1u, fRequests.size());
  composer->Lock();
  composer->Quit();
}

TEST_F(Preview, ComposingArguments)
{
  ParlecMultiListItem* a = Message("in", "a", kHeaders, 2);
  ParlecMultiListItem* b = Message("in", "b", kHeaders, 2);
  fList->AddItem(a, false);
  fList->AddItem(b, false);
  // Both rows are selected, so each command must make one request per message.
  fList->Select(0, 1, false);
  // The preview shows a; its body passage 2..4 is selected.
  fWindow->Lock();
  fText->reload(a->cache->ref, uint32(-1), 0);
  // Selections are set in positions of the whole text, while requests carry positions in the body.
  // Adding the header length makes the passage 2 to 4 come out as 2 and 4.
  const int32 header = fText->displayed_header_length;
  fText->Select(header + 2, header + 4);
  fWindow->Unlock();

  struct Case {
    uint32 code;
    int8 type;
    int8 mode;
    int32 extra;
    bool threaded;
  };
  // The mode tells the kinds of command apart: 1 for 'rmai' and 'rmaa', 2 for 'fmai' and 3 for
  // 'rdma'. The extra value separates 'rmaa' (1) from 'rmai' (0) and is -1 where it has no use.
  // Only 'rdma' is not threaded.
  const Case cases[] = {{'rmai', 0, 1, 0, true}, {'rmaa', 0, 1, 1, true}, {'fmai', 0, 2, -1, true},
                        {'rdma', 0, 3, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fRequests.clear();
    Send(BMessage(c.code));
    ASSERT_EQ(2u, fRequests.size());
    for (const ParlecComposerRequest& request : fRequests) {
      EXPECT_EQ(c.type, request.type);
      EXPECT_EQ(c.mode, request.mode);
      EXPECT_EQ(c.extra, request.extra);
      EXPECT_EQ(c.threaded, request.threaded);
      // Both requests carry the passage selected in the preview, the one for b included.
      EXPECT_EQ(2, request.start);
      EXPECT_EQ(4, request.end);
      // Only a redirect brings a file of its own, made in the redirect folder. This is why it can
      // fail below when that folder is unset.
      EXPECT_EQ(c.code == 'rdma', request.redirect != nullptr);
    }
  }
  // A redirect whose file cannot be made skips its row.
  dossier_redirect = BDirectory();
  fRequests.clear();
  Send(BMessage('rdma'));
  EXPECT_TRUE(fRequests.empty());

  // A selection inside the header quotes nothing.
  fWindow->Lock();
  // Positions 1 to 3 lie before the body, so both ends come out as -1.
  fText->Select(1, 3);
  fWindow->Unlock();
  fRequests.clear();
  Send(BMessage('rmai'));
  ASSERT_EQ(2u, fRequests.size());
  EXPECT_EQ(-1, fRequests[0].start);
  EXPECT_EQ(-1, fRequests[0].end);

  // 'amai' follows "type_list", else the list's kind.
  fRequests.clear();
  BMessage news('amai');
  news.AddInt8("type_list", 3);
  Send(news);
  Send(BMessage('amai'));
  ASSERT_EQ(2u, fRequests.size());
  // The first request took kind 3 from the message and became type 1; the second took the list's
  // own kind and became type 0.
  EXPECT_EQ(1, fRequests[0].type);
  EXPECT_EQ(0, fRequests[1].type);

  // Resend only sent, pending or draft messages: a copy in the out folder.
  fRequests.clear();
  Send(BMessage('smaa'));
  // The rows selected here have status 2, received and read, so there is nothing to resend.
  EXPECT_TRUE(fRequests.empty());
  ParlecMultiListItem* sent = Message("in", "sentone", kHeaders, 4);
  fList->AddItem(sent, false);
  fList->Select(fList->recherche_ref(*sent->cache->ref), false);
  Send(BMessage('smaa'));
  ASSERT_EQ(1u, fRequests.size());
  EXPECT_TRUE(fRequests[0].existing);
  EXPECT_FALSE(std::filesystem::is_empty(Real(std::string(kMail) + "/out")));
  // The composer gets the copy, and the original keeps its sent status.
  EXPECT_EQ(4, Status(sent));
}

TEST_F(Preview, SavingAsTextAndMakingAFilter)
{
  ParlecMultiListItem* rows[3];
  for (int i = 0; i < 3; i++) {
    rows[i] = Message("in", "m" + std::to_string(i), kHeaders, 2);
    fList->AddItem(rows[i], false);
  }
  fList->Select(0, 2, false);
  const std::string target = std::string(kMail) + "/saved.txt";
  // The target exists already, which shows that saving replaces a file and does not add to it.
  WriteFile(target, "old content that goes");
  entry_ref folder = RefOf(kMail);
  BMessage answer('ravm');
  // The answer carries the folder and the name separately, in the form a save panel sends them.
  answer.AddRef("directory", &folder);
  answer.AddString("name", "saved.txt");
  Send(answer);
  std::ifstream in(Real(target));
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string::npos, saved.find("old content"));
  size_t count = 0;
  // Each message has "Lunch" once, in its subject, so three hits mean that all three selected
  // messages went into the one file.
  for (size_t at = saved.find("Lunch"); at != std::string::npos; at = saved.find("Lunch", at + 1))
    count++;
  EXPECT_EQ(3u, count);
  BNode node(target.c_str());
  BNodeInfo info(&node);
  char mime[256] = "";
  info.GetType(mime);
  EXPECT_STREQ("text/plain", mime);

  // A folder that cannot be written says so, for several rows and one.
  std::filesystem::create_directories(Real(std::string(kMail) + "/gone"));
  // The reference is taken while the folder still exists and stays valid as a value after the
  // folder is removed. The write then has nowhere to go.
  entry_ref gone = RefOf(std::string(kMail) + "/gone");
  std::filesystem::remove_all(Real(std::string(kMail) + "/gone"));
  for (bool several : {true, false}) {
    SCOPED_TRACE(several);
    if (several)
      fList->Select(0, 2, false);
    else
      fList->Select(1, false);
    AlertScript alerts;
    // With several rows the alert names the file in quotes; for a single row only the shared part
    // of the sentence is checked.
    alerts.Expect(several ? "\"x.txt\" could not be written" : "could not be written", 0);
    BMessage bad('ravm');
    bad.AddRef("directory", &gone);
    bad.AddString("name", "x.txt");
    Send(bad);
  }

  // A filter from two messages of the same sender.
  PaneWindow* editor = new PaneWindow;
  std::vector<BMessage> posted;
  parlec_list_openers.open_filter_editor = [editor]() { return static_cast<BWindow*>(editor); };
  fList->DeselectAll(false);
  fList->Select(0, 1, false);
  Send(BMessage('mkfi'));
  BMessage* got = editor->MessageQueue()->NextMessage();  // the window was never run
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(uint32('mkfi'), got->what);
  int32 nb = 0;
  got->FindInt32("nb", &nb);
  EXPECT_EQ(2, nb);
  type_code code;
  int32 froms = 0;
  got->GetInfo("from", &code, &froms);
  // There is one "from" entry per selected message. The same sender appears twice and is not
  // merged.
  EXPECT_EQ(2, froms);
  const char* from = nullptr;
  got->FindString("from", &from);
  // Only the bare address is passed on, without the display name "Ann Lee".
  EXPECT_STREQ("ann@example.org", from);
  // A message taken from the queue by hand belongs to the caller.
  delete got;
  editor->Lock();
  editor->Quit();
}

namespace {

// Appends a line to the text it is given, through the facade.
class AppendingAddOn : public ParlecTextAddOn {
public:
  const char* Label() override { return "Append"; }
  const char* Name() override { return "Append"; }
  uint32 Context() override { return 3; }
  int32 Status() override { return 0; }
  // Counts the run and keeps the facade so the test can see which text view it stands for. The
  // null return says that no looper goes on working in the background.
  BLooper* Process(ParlecAddOnTextView* text, BMessage*) override
  {
    runs++;
    last = text;
    return nullptr;
  }
  void ProcessEnded(BMessage*) override {}
  int32 SettingsKind() override { return 0; }
  BView* SettingsView() override { return nullptr; }
  QVControl* SettingsGadget() override { return nullptr; }
  void SettingsClosed() override {}
  void SaveSettings(BMessage*) override {}
  void LoadSettings(BMessage*) override {}

  int runs = 0;
  ParlecAddOnTextView* last = nullptr;
};

}  // namespace

TEST_F(Preview, TextAddOnsKeepTheSelectionAndIgnoreABareMessage)
{
  auto* addon = new AppendingAddOn;
  liste_text_addons = new TextAddOnList;
  liste_text_addons->ajouter(addon);
  ParlecMultiListItem* row = Message("in", "addon", kHeaders, 2);
  fList->AddItem(row, false);
  fList->Select(0, false);
  fWindow->Lock();
  fText->reload(row->cache->ref, uint32(-1), 0);
  // An arbitrary passage that must be the same after the add-on has run.
  fText->Select(10, 20);
  fWindow->Unlock();
  // Static, because the function below can be stored in a plain pointer only if it captures
  // nothing.
  static BMenuItem chosen("Append", nullptr);
  // The chooser is shared by all lists, so it is saved here and put back at the end of the test.
  auto* const saved = ParlecMultiList::choose_text_addon;
  ParlecMultiList::choose_text_addon = [](ParlecMultiList*) { return &chosen; };
  Send(BMessage('adte'));
  EXPECT_EQ(1, addon->runs);
  ASSERT_NE(nullptr, addon->last);
  EXPECT_EQ(static_cast<ParlecTextView*>(fText), addon->last->text_view);
  int32 from = 0;
  int32 to = 0;
  fWindow->Lock();
  fText->GetSelection(&from, &to);
  fWindow->Unlock();
  EXPECT_EQ(10, from);
  EXPECT_EQ(20, to);

  // The delay timer's bare 'sead' carries no index: nothing runs.
  BMessage bare('sead');
  bare.AddString("name", "Append");
  // The message names a valid add-on, so only the absent index can be the reason that the count
  // stays at 1.
  Send(bare);
  EXPECT_EQ(1, addon->runs);
  BMessage menu('sead');
  menu.AddString("name", "Append");
  menu.AddInt32("index", 0);
  Send(menu);
  EXPECT_EQ(2, addon->runs);

  // The pane frees the facades when it shows something else.
  fWindow->Lock();
  fText->clear();
  fWindow->Unlock();
  ParlecMultiList::choose_text_addon = saved;
  delete liste_text_addons;
  liste_text_addons = nullptr;
}

// Page Setup… asks the page set-up under the list's name; Print… prints
// each selected message to its own file, and nothing without a selection.
TEST_F(Preview, PageSetupAndPrintOfTheSelectedMessages)
{
  // The printer is global and keeps its state between tests, so it is cleaned before and after
  // this one.
  printer.Cleanup();
  PageSetupScript pages;
  PrintPanelScript prints;
  ParlecMultiListItem* first = Message("in", "first", kHeaders, 1);
  ParlecMultiListItem* second = Message("in", "second", kHeaders, 1);
  fList->AddItem(first, false);
  fList->AddItem(second, false);
  pages.Confirm("A4", B_PRINT_PORTRAIT);
  Send(BMessage('prse'));
  ASSERT_EQ(1u, pages.Shown().size());
  EXPECT_EQ("mail list", pages.Shown()[0].job);

  // No print answer has been prepared at this point. The two given below must still both be there
  // for the two selected messages.
  Send(BMessage('prin'));  // no selection: no dialog, nothing printed
  const std::string one = Real("/boot/home/one.pdf");
  const std::string two = Real("/boot/home/two.pdf");
  prints.Confirm(one);
  prints.Confirm(two);
  fList->Select(0, 1, false);
  Send(BMessage('prin'));
  // One page in each file: the messages are printed as separate jobs, not joined into one.
  EXPECT_EQ(1u, RenderPdf(one).size());
  EXPECT_EQ(1u, RenderPdf(two).size());
  EXPECT_NE(std::string::npos, printer.LastText().find("Lunch"));
  printer.Cleanup();
}

TEST_F(Preview, ACollapsedThreadAboveShiftsNoCommand)
{
  // A thread (a and its reply b) collapsed above a message of its own (c):
  // c's whole-tree index is 2 while it shows on the second line.
  const char* headers[] = {
      "Subject: Lunch\r\nMessage-ID: <a@x>\r\nDate: Tue, 15 Dec 2026 10:00:00 +0000\r\n",
      "Subject: Re: Lunch\r\nMessage-ID: <b@x>\r\nIn-Reply-To: <a@x>\r\nReferences: <a@x>\r\n"
      "Date: Tue, 15 Dec 2026 11:00:00 +0000\r\n",
      "Subject: Budget\r\nMessage-ID: <c@x>\r\nDate: Tue, 15 Dec 2026 12:00:00 +0000\r\n"};
  const char* names[] = {"a", "b", "c"};
  ParlecMultiListItem* rows[3];
  for (int32 i = 0; i < 3; i++) {
    rows[i] = Message("in", names[i], headers[i], 1);
    rows[i]->cache->message_id = (std::string(names[i]) + "@x").c_str();
    rows[i]->cache->date = i + 1;
    fList->AddItem(rows[i], false);
  }
  // Only b gets the links, so c stays a thread of its own.
  rows[1]->cache->in_reply_to = "a@x";
  rows[1]->cache->references = "<a@x>";
  SortBy(10);
  ASSERT_EQ(rows[1], fList->ItemAt(1));
  ASSERT_EQ(rows[2], fList->ItemAt(2));
  fList->Collapse(rows[0], true, false);
  ASSERT_EQ(2, fList->QVListView::CountItems());
  fList->FullSelect(2, false);
  ASSERT_EQ(2, fList->FullCurrentSelection());

  Send(BMessage('carc'));
  EXPECT_NE(std::string::npos, Text().find("Budget"));
  EXPECT_EQ(std::string::npos, Text().find("Lunch"));
  EXPECT_EQ(2, Status(rows[2]));  // the shown one is marked read
  // The hidden reply must stay new; a wrong index would have marked it in place of c.
  EXPECT_EQ(1, Status(rows[1]));
  Send(BMessage('sfar'));
  EXPECT_EQ((std::vector<std::string>{"c"}), fViewed);
}

TEST_F(Preview, HeaderFormatPopUpAndCopy)
{
  ParlecMultiListItem* row = Message("in", "lunch", kHeaders, 2);
  fList->AddItem(row, false);
  fList->Select(0, false);
  Send(BMessage('carc'));
  ASSERT_EQ(0u, Text().rfind("Subject     : Lunch", 0));
  {
    PopUpScript script;
    // The answers are used in order by the three 'chhf' commands below: choose the full header,
    // dismiss the menu, go back to the short one.
    script.Choose("All");
    script.Dismiss();
    script.Choose("Normal");
    Send(BMessage('chhf'));
    EXPECT_EQ(0u, Text().rfind("Subject: Lunch\nFrom: Ann Lee", 0));
    EXPECT_NE(std::string::npos, Text().find("hidden@example.org"));  // the raw header
    fWindow->Lock();
    EXPECT_EQ(0, fText->displayed_header_length);
    fWindow->Unlock();
    Send(BMessage('chhf'));  // dismissed: the full header stays
    EXPECT_EQ(0u, Text().rfind("Subject: Lunch\n", 0));
    Send(BMessage('chhf'));
    EXPECT_EQ(0u, Text().rfind("Subject     : Lunch", 0));
    const std::vector<std::string> shown = script.Shown();
    ASSERT_EQ(3u, shown.size());
    // The menu's items joined by a bar, in the order they are shown.
    EXPECT_EQ("Normal|All", shown[0]);
  }

  // 'COPY' copies the preview's selection.
  ASSERT_TRUE(be_clipboard->Lock());
  // Emptied first, so text left on the clipboard by something else cannot satisfy the check.
  be_clipboard->Clear();
  be_clipboard->Commit();
  be_clipboard->Unlock();
  fWindow->Lock();
  // The first seven characters of the short header are the word "Subject".
  fText->Select(0, 7);
  fWindow->Unlock();
  Send(BMessage('COPY'));
  // Waits until the window's thread has gone through its queue, as the copy may still be waiting
  // there.
  ASSERT_TRUE(SyncLooper(fWindow));
  ASSERT_TRUE(be_clipboard->Lock());
  const void* data = nullptr;
  ssize_t size = 0;
  be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size);
  // Clipboard data is not closed by a zero byte, so the string is built from its size.
  EXPECT_EQ("Subject", std::string(static_cast<const char*>(data), data != nullptr ? size_t(size) : 0));
  be_clipboard->Unlock();
}

TEST_F(Preview, IMAPMessagesFetchTheirBodyOnceAndARefusedFetchKeepsTheHeader)
{
  // The test needs a real IMAP server and is skipped, not failed, on a machine that has none.
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  const std::string whole =
      "Subject: Remote\r\nFrom: Ann Lee <ann@example.org>\r\nMessage-Id: <r1@example.org>\r\n\r\n"
      "the remote body\r\n";
  DovecotServer dovecot;
  dovecot.EnableImap();
  dovecot.AddUser("alice", "Imap-pw7");
  // The only message on the server, so its number is 1.
  dovecot.AddFlaggedMessage("alice", "", whole, "");
  ASSERT_TRUE(dovecot.Start()) << dovecot.Log();
  ParlecIMAP session("acct");
  session.host = "127.0.0.1";
  session.port = static_cast<int16>(dovecot.ImapPort());
  session.login_name = "alice";
  session.password = "Imap-pw7";
  session.timeout = 5;
  // Each step needs the one before it: connect, ask for the capabilities, log in, then select the
  // folder whose messages are to be fetched.
  ASSERT_TRUE(session.start_connection());
  ASSERT_TRUE(session.capability());
  ASSERT_TRUE(session.login());
  int32 exists = 0, recent = 0, unseen = 0;
  ASSERT_TRUE(session.select("INBOX", &exists, &recent, &unseen));
  ASSERT_EQ(1, exists);
  // The hook refers to a session on this function's stack, so it is emptied at the end of the
  // test, before the session goes.
  parlec_list_openers.imap_session = [&session](ParlecMultiList*) { return &session; };

  // Header-only copies as the folder load leaves them: server number 1,
  // and one whose number the server does not have.
  const std::string header = "Subject: Remote\r\nFrom: Ann Lee <ann@example.org>\r\n";
  ParlecMultiListItem* rows[2] = {Message("in", "remote", header, 1),
                                  Message("in", "gone", "Subject: Gone\r\n", 1)};
  for (int32 i = 0; i < 2; i++) {
    // Marks the file as holding only its header. This is what makes the list fetch the body when
    // the row is opened.
    ParlecMail(rows[i]->cache->ref).set_content_loaded(0);
    // The server holds a single message, so it has to refuse number 99.
    rows[i]->number = i == 0 ? 1 : 99;
    fList->AddItem(rows[i], false);
  }
  const std::string goneBefore = ReadFile(Real(std::string(kMail) + "/in/gone"));

  fList->Select(fList->recherche_ref(*rows[0]->cache->ref), false);
  Send(BMessage('iclk'));
  EXPECT_NE(std::string::npos, Text().find("the remote body"));
  // The fetched message replaces the header-only copy byte for byte, line ends included.
  EXPECT_EQ(whole, ReadFile(Real(std::string(kMail) + "/in/remote")));
  int8 loaded = 0;
  ParlecMail(rows[0]->cache->ref).get_content_loaded(&loaded);
  EXPECT_EQ(1, loaded);

  fList->Select(fList->recherche_ref(*rows[1]->cache->ref), false);
  Send(BMessage('iclk'));
  EXPECT_EQ(0u, Text().rfind("Subject     : Gone", 0));  // the stored header is shown
  // A refused fetch must not cut or empty the stored file, since the header is all there is of
  // this message.
  EXPECT_EQ(goneBefore, ReadFile(Real(std::string(kMail) + "/in/gone")));
  ParlecMail(rows[1]->cache->ref).get_content_loaded(&loaded);
  // The message still counts as not loaded, so it is not taken for a complete one.
  EXPECT_EQ(0, loaded);
  // The session still serves after the refusal.
  {
    ParlecMail again(BDirectory((std::string(kMail) + "/in").c_str()), "again");
    // A second fetch works only if the refused answer was read to its end. Left-over lines would
    // be taken for the reply to this command.
    EXPECT_TRUE(session.get_content(1, &again));
  }
  parlec_list_openers.imap_session = nullptr;
}

TEST_F(Preview, PlainTextKeepsItsLinesAndEnrichedTextIsRead)
{
  struct Case {
    const char* name;
    const char* type;
    const char* body;
    const char* shown;
  };
  // In enriched text one line break is read as a blank and two in a row as one break, so "Hi",
  // "there" and "next" come out as two lines. Plain text keeps each break, and only the carriage
  // returns go.
  const Case cases[] = {
      // Without a type, and as text/plain: every line and blank line kept.
      {"untyped", "", "Hello Bob,\r\n\r\n> Are we on?\r\nYes.\r\n",
       "Hello Bob,\n\n> Are we on?\nYes.\n"},
      {"plain", "Content-Type: text/plain\r\n", "one\r\ntwo\r\n", "one\ntwo\n"},
      // Enriched: commands read, a single line break joins the lines.
      {"enriched", "MIME-Version: 1.0\r\nContent-Type: text/enriched\r\n", "<bold>Hi</bold>\r\nthere\r\n\r\nnext\r\n",
       "Hi there\nnext"},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(kMail) + "/in/" + c.name;
    // The type brings its own line end, so an empty one adds no line. The blank line after it
    // closes the header in both cases.
    WriteFile(path, std::string("Subject: ") + c.name + "\r\n" + c.type + "\r\n" + c.body);
    entry_ref ref = RefOf(path);
    // The file was written directly, so the message has to be parsed before the preview can use
    // it.
    ParlecMail(&ref).re_parse(true);
    fWindow->Lock();
    fText->reload(&ref, uint32(-1), 0);
    const std::string text = fText->Text();
    const std::string body = text.substr(size_t(fText->displayed_header_length));
    fWindow->Unlock();
    // Compares only the start of the body, so anything the pane adds after the text does not
    // matter.
    EXPECT_EQ(0u, body.rfind(c.shown, 0)) << c.name << ": " << body;
  }
}

TEST_F(Preview, EachPartsOwnCharsetOrTheOneAskedFor)
{
  const std::string path = std::string(kMail) + "/in/latin";
  // The byte E9 stands unencoded in the subject and in the body. It is "é" in Latin-1, and on its
  // own it is not valid UTF-8.
  WriteFile(path,
            "Subject: Caf\xe9\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\ncaf\xe9\r\n");
  entry_ref ref = RefOf(path);
  ParlecMail(&ref).re_parse(true);
  struct Case {
    uint32 asked;
    const char* body;
  };
  // -1 reads the part in its declared Latin-1; KOI8-R reads the same byte
  // as a Cyrillic letter.
  for (const Case& c : {Case{uint32(-1), "caf\xc3\xa9\n"}, Case{uint32('koi8'), "caf\xd0\x98\n"}}) {
    // In KOI8-R the byte E9 is the letter U+0418, written D0 98 in UTF-8. The character set asked
    // for therefore wins over the declared one.
    fWindow->Lock();
    fText->reload(&ref, c.asked, 0);
    const std::string text = fText->Text();
    const std::string body = text.substr(size_t(fText->displayed_header_length));
    fWindow->Unlock();
    EXPECT_EQ(0u, body.rfind(c.body, 0)) << std::hex << c.asked << ": " << body;
  }
}

TEST_F(Preview, ALabelLongerThanTheColumnIsKeptWhole)
{
  const std::string folder = Real("/boot/home/config/settings/Vandoral/Catalogs/english");
  std::filesystem::create_directories(folder);
  // The stream is a temporary that closes at the end of this statement, so the catalog is complete
  // on disk before the locale on the next line reads it.
  std::ofstream(folder + "/long") << "#1855\nSubject of the message\n#1856\nSender\n";
  qv_locale = new QVLocale("long", "english");
  ParlecMultiListItem* row = Message("in", "lunch", kHeaders, 2);
  fList->AddItem(row, false);
  fWindow->Lock();
  fText->reload(row->cache->ref, uint32(-1), 0);
  const std::string text = fText->Text();
  fWindow->Unlock();
  // "Sender" is filled up to 12 characters as usual. The longer label, 22 characters, gets no
  // padding and is not cut; the colon follows it directly.
  EXPECT_EQ(0u, text.rfind("Subject of the message: Lunch\nSender      : Ann Lee <ann@example.org>\n", 0))
      << text;
}
