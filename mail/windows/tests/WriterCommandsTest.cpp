// The composer's editing commands (quoting, the clipboard reaching the
// focused gadget, signatures, text add-ons, services, links) and its field,
// option and notice commands (rows, tool bars, account, priority, charset,
// recipients sent or dropped, moved files, broadcasts).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Clipboard.h"
#include "CloseComposers.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAccounts.h"
#include "ParlecAddressSelectorIcon.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddOnTextView.h"
#include "ParlecCharsets.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGlobals.h"
#include "ParlecSignatures.h"
#include "ParlecMessageOpeners.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "PopUpScript.h"
#include "Preferences.h"
#include "QVOpenGroup.h"
#include "Roster.h"
#include "ShellTest.h"
#include "TestEnclosureAddOn.h"

namespace {

// Upper-cases the selection, or the whole text when nothing is selected.
class UpperAddOn : public ParlecTextAddOn {
public:
  const char* Label() override { return "Upper"; }
  const char* Name() override { return "Upper"; }
  uint32 Context() override { return 3; }
  int32 Status() override { return 0; }
  BLooper* Process(ParlecAddOnTextView* text, BMessage*) override
  {
    runs++;
    std::string all = text->Text();
    for (char& c : all)
      c = char(toupper(c));
    text->Delete(0, text->TextLength());
    text->Insert(0, all.c_str(), int32(all.size()));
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
};

class WriterCommandsTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    std::filesystem::create_directories(Real("/boot/home/mail/in"));
    std::filesystem::create_directories(Real("/boot/home/people"));
    install_writer_window();
    liste_signatures = new SignaturesList;
    preferences->line_length = 72;
    preferences->quote_empty_lines = 0;
  }

  void TearDown() override
  {
    CloseComposers();
    delete liste_signatures;
    liste_signatures = nullptr;
    delete liste_text_addons;
    liste_text_addons = nullptr;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    SetClipboard(nullptr);
    ShellTest::TearDown();
  }

  ParlecWriter_Window* Open(signed char kind = 0)
  {
    fWindow = new ParlecWriter_Window(kind, false);
    return fWindow;
  }

  void Locked(const std::function<void()>& step)
  {
    ASSERT_TRUE(fWindow->Lock());
    step();
    fWindow->Unlock();
  }

  // Runs a command in the window's thread as a menu would send it, and
  // waits until the window (and what it posted on) has taken it.
  void Command(const BMessage& message)
  {
    fWindow->PostMessage(const_cast<BMessage*>(&message));
    Settle();
  }
  void Command(uint32 code) { Command(BMessage(code)); }

  void Settle()
  {
    // Two round trips: the command, then what it posted to the text view.
    for (int i = 0; i < 2; i++) {
      BMessenger messenger(fWindow);
      BMessage reply;
      BMessage ping('zzzz');
      messenger.SendMessage(&ping, &reply, 2000000, 2000000);
    }
  }

  static void SetClipboard(const char* text)
  {
    ASSERT_TRUE(be_clipboard->Lock());
    be_clipboard->Clear();
    if (text != nullptr)
      be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, ssize_t(strlen(text)));
    be_clipboard->Commit();
    be_clipboard->Unlock();
  }

  static std::string Clipboard()
  {
    std::string text;
    if (be_clipboard->Lock()) {
      const void* data = nullptr;
      ssize_t size = 0;
      if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
        text.assign(static_cast<const char*>(data), size_t(size));
      be_clipboard->Unlock();
    }
    return text;
  }

  void SetBody(const char* text, int32 start, int32 end)
  {
    Locked([&] {
      fWindow->text_view->SetText(text);
      fWindow->text_view->MakeFocus(true);
      fWindow->text_view->Select(start, end);
      fWindow->modified = false;
    });
  }

  std::string Body()
  {
    std::string text;
    Locked([&] { text = fWindow->text_view->Text(); });
    return text;
  }

  std::pair<int32, int32> Selection()
  {
    int32 start = 0, end = 0;
    Locked([&] { fWindow->text_view->GetSelection(&start, &end); });
    return {start, end};
  }

  static entry_ref Person(const std::string& name, const std::string& email, const char* type)
  {
    std::string path = "/boot/home/people/" + name;
    { std::ofstream(Real(path)) << "x"; }
    BNode node(path.c_str());
    node.WriteAttr("META:email", B_STRING_TYPE, 0, email.c_str(), email.size() + 1);
    BNodeInfo(&node).SetType(type);
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  static std::vector<std::string> Labels(ParlecCycle* cycle)
  {
    std::vector<std::string> labels;
    for (int32 i = 0; i < cycle->CountLabels(); i++) {
      char label[256];
      cycle->GetLabel(i, label);
      labels.push_back(label);
    }
    return labels;
  }

  ParlecWriter_Window* fWindow = nullptr;
};

TEST_F(WriterCommandsTest, QuoteAndUnquoteTheSelectedLines)
{
  struct Case {
    const char* text;
    int32 start, end;
    uint32 code;
    int8 empty_lines;
    const char* expected;
    int32 selected_end;  // the selection runs from `start` to here
    bool modified;
  };
  const Case cases[] = {
      {"a\nb", 0, 3, 'doqo', 0, ">a\n>b", 5, true},
      {">a\n>b", 0, 5, 'udoq', 0, "a\nb", 3, true},
      {"a\n\nb", 0, 4, 'doqo', 0, ">a\n\n>b", 6, true},
      {"a\n\nb", 0, 4, 'doqo', 1, ">a\n>\n>b", 7, true},
      // A selection that ends with a line end keeps it: the next line
      // stays a line of its own.
      {"a\nb\nc", 0, 4, 'doqo', 0, ">a\n>b\nc", 6, true},
      // Inside the text, from a line's start.
      {"x\nab\ny", 2, 4, 'doqo', 0, "x\n>ab\ny", 5, true},
      // Lines without '>' stay as they are.
      {"a\nb", 0, 3, 'udoq', 0, "a\nb", 3, true},
      {">>a\nb", 0, 5, 'udoq', 0, ">a\nb", 4, true},
      // No selection: nothing at all.
      {"a\nb", 1, 1, 'doqo', 0, "a\nb", 1, false},
  };
  Open();
  for (const Case& c : cases) {
    preferences->quote_empty_lines = c.empty_lines;
    SetBody(c.text, c.start, c.end);
    Command(c.code);
    std::string name = std::string(c.text) + (c.code == 'doqo' ? " quoted" : " unquoted");
    EXPECT_EQ(c.expected, Body()) << name;
    EXPECT_EQ(std::make_pair(c.start, c.selected_end), Selection()) << name;
    Locked([&] { EXPECT_EQ(c.modified, fWindow->modified) << name; });
  }
  // Long lines are wrapped at the line length before they are quoted.
  preferences->line_length = 10;
  SetBody("aaaa bbbb cccc dddd\n", 0, 20);
  Command('doqo');
  EXPECT_EQ(">aaaa bbbb \n>cccc dddd\n", Body());
  EXPECT_EQ(std::make_pair(0, 23), Selection());
}

TEST_F(WriterCommandsTest, ClipboardCommandsReachTheFocusedGadgetAndMarkTheMessage)
{
  Open();
  // Copy in the body keeps the message unmodified; Cut marks it.
  SetBody("hello world", 0, 5);
  Command('COPY');
  EXPECT_EQ("hello", Clipboard());
  Locked([&] { EXPECT_FALSE(fWindow->modified); });
  Command('CCUT');
  EXPECT_EQ(" world", Body());
  Locked([&] { EXPECT_TRUE(fWindow->modified); });

  // An empty clipboard pastes nothing but marks the message all the same.
  SetClipboard(nullptr);
  SetBody("abc", 3, 3);
  Command('PSTE');
  EXPECT_EQ("abc", Body());
  Locked([&] { EXPECT_TRUE(fWindow->modified); });

  // Paste Quoted quotes in the body, pastes plain text in the subject.
  SetClipboard("hi");
  SetBody("", 0, 0);
  Command('paqu');
  EXPECT_EQ(">hi", Body());
  Locked([&] { fWindow->subject_field->MakeFocus(true); });
  Command('paqu');
  Locked([&] { EXPECT_STREQ("hi", fWindow->subject_field->Text()); });

  // Select All, Cut and Copy reach the address fields.
  Locked([&] {
    fWindow->cc_field->SetText("ann@a.org", false);
    fWindow->cc_field->MakeFocus(true);
  });
  Command('sela');
  Command('COPY');
  EXPECT_EQ("ann@a.org", Clipboard());
  Command('sela');
  Command('CCUT');
  Locked([&] { EXPECT_STREQ("", fWindow->cc_field->Text()); });
  Locked([&] { fWindow->to_field->MakeFocus(true); });
  Command('PSTE');
  Locked([&] { EXPECT_STREQ("ann@a.org", fWindow->to_field->Text()); });
  // Deselect All leaves the text and drops the selection.
  Command('sela');
  Command('dela');
  Locked([&] {
    EXPECT_STREQ("ann@a.org", fWindow->to_field->Text());
    EXPECT_EQ(fWindow->to_field->SelectionStart(), fWindow->to_field->SelectionEnd());
  });
}

TEST_F(WriterCommandsTest, SignaturesArePastedStampedAndFollowTheList)
{
  liste_signatures->AddItem(new SignatureData("work", "Ann, Example Ltd", 0, 1));
  liste_signatures->AddItem(new SignatureData("home", "-- Ann", 0, 1));
  Open();
  Locked([&] {
    EXPECT_EQ((std::vector<std::string>{"None", "Random", "--", "work", "home"}), Labels(fWindow->signature_cycle));
    ASSERT_EQ(2, fWindow->paste_signature_menu->CountItems());
    EXPECT_STREQ("home", fWindow->paste_signature_menu->ItemAt(1)->Label());
    EXPECT_TRUE(fWindow->stamp_signature_button->IsEnabled());
  });

  // Paste puts a line end before the signature; Stamp does not.
  SetBody("Hi", 2, 2);
  BMessage paste('pasi');
  paste.AddString("name", "work");
  Command(paste);
  EXPECT_EQ("Hi\nAnn, Example Ltd", Body());
  Locked([&] { EXPECT_TRUE(fWindow->modified); });
  BMessage unknown('pasi');
  unknown.AddString("name", "nobody");
  SetBody("Hi", 2, 2);
  Command(unknown);
  EXPECT_EQ("Hi", Body());
  {
    PopUpScript script;
    script.Choose("home");
    script.Dismiss();
    Command('stsi');
    EXPECT_EQ("Hi-- Ann", Body());
    EXPECT_EQ("Random||work|home", script.Shown().at(0));
    // A dismissed pop-up changes nothing.
    Command('stsi');
    EXPECT_EQ("Hi-- Ann", Body());
  }

  // A list change keeps the chosen signature while it exists.
  Locked([&] { fWindow->signature_cycle->SetCurrentSelection("home"); });
  liste_signatures->AddItem(new SignatureData("club", "Ann from the club", 0, 1));
  Command('upsi');
  Locked([&] {
    EXPECT_EQ((std::vector<std::string>{"None", "Random", "--", "work", "home", "club"}),
              Labels(fWindow->signature_cycle));
    EXPECT_EQ(4, fWindow->signature_cycle->CurrentSelection());
    EXPECT_EQ(3, fWindow->paste_signature_menu->CountItems());
  });
  delete static_cast<SignatureData*>(liste_signatures->RemoveItem(int32(1)));
  Command('upsi');
  Locked([&] {
    EXPECT_EQ((std::vector<std::string>{"None", "Random", "--", "work", "club"}), Labels(fWindow->signature_cycle));
    EXPECT_EQ(0, fWindow->signature_cycle->CurrentSelection());
  });

  // "Random" with one signature inserts that one.
  while (liste_signatures->CountItems() > 1)
    delete static_cast<SignatureData*>(liste_signatures->RemoveItem(int32(1)));
  Command('upsi');
  SetBody("", 0, 0);
  {
    PopUpScript script;
    script.Choose("Random");
    Command('stsi');
  }
  EXPECT_EQ("Ann, Example Ltd", Body());
  // Without signatures Stamp is off and opens nothing.
  delete static_cast<SignatureData*>(liste_signatures->RemoveItem(int32(0)));
  Command('upsi');
  Locked([&] { EXPECT_FALSE(fWindow->stamp_signature_button->IsEnabled()); });
  Command('stsi');
}

TEST_F(WriterCommandsTest, RandomSignaturesAreDrawnFromAllOfThem)
{
  EXPECT_EQ(-1, parlec_random_signature_index(0));
  EXPECT_EQ(0, parlec_random_signature_index(1));
  int counts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 10000; i++) {
    int32 index = parlec_random_signature_index(4);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 4);
    counts[index]++;
  }
  // Each of four near a quarter (the bounds are far beyond chance).
  for (int count : counts) {
    EXPECT_GT(count, 2200);
    EXPECT_LT(count, 2800);
  }
}

TEST_F(WriterCommandsTest, TextAddOnsFromTheStripKeepTheSelectionFromTheMenuDoNot)
{
  liste_text_addons = new TextAddOnList;
  auto* addon = new UpperAddOn;
  liste_text_addons->ajouter(addon);
  Open();
  SetBody("abc def", 1, 3);
  {
    PopUpScript script;
    script.Choose("Upper");
    Command('adte');
  }
  EXPECT_EQ("ABC DEF", Body());
  EXPECT_EQ(std::make_pair(1, 3), Selection());
  Locked([&] { EXPECT_TRUE(fWindow->modified); });

  SetBody("xyz", 1, 2);
  BMessage run('sead');
  run.AddString("name", "Upper");
  Command(run);
  EXPECT_EQ("XYZ", Body());
  EXPECT_EQ(std::make_pair(0, 0), Selection());
  Locked([&] { EXPECT_FALSE(fWindow->modified); });
  BMessage unknown('sead');
  unknown.AddString("name", "Lower");
  Command(unknown);
  EXPECT_EQ(2, addon->runs);
}

TEST_F(WriterCommandsTest, ServicesPopUpListsTheInstalledServices)
{
  std::filesystem::create_directories(Real("/boot/home/services"));
  std::ofstream(Real("/boot/home/services/speller")) << "server";
  BNode node("/boot/home/services/speller");
  int32 one = 1;
  node.WriteAttr("WordServicesServer", B_INT32_TYPE, 0, &one, sizeof(one));
  node.WriteAttr("Menu String Count", B_INT32_TYPE, 0, &one, sizeof(one));
  node.WriteAttr("Menu String 0", B_STRING_TYPE, 0, "Check Spelling", 15);
  Open();
  PopUpScript script;
  script.Dismiss();
  Command('pows');
  ASSERT_EQ(1u, script.Shown().size());
  EXPECT_EQ("Check Spelling", script.Shown()[0]);
}

TEST_F(WriterCommandsTest, LinksOpenOnlyForWebAddressesAsOneArgument)
{
  Open();
  roster_start_recording();
  for (const char* url : {"https://example.org/a b", "file:///etc/passwd", "/bin/sh", "javascript:alert(1)"}) {
    BMessage open('oURL');
    open.AddString("URL", url);
    Command(open);
  }
  Command('oURL');
  std::vector<roster_request> requests = roster_recorded_requests();
  roster_stop_recording();
  // A web address goes whole as one argument; a file or a program never.
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(std::vector<std::string>{"https://example.org/a b"}, requests[0].args);
}

TEST_F(WriterCommandsTest, RowsToolBarsPriorityAndCharset)
{
  preferences->fielddisplayedbccmail = 0;
  Open();
  Command('chdb');
  Locked([&] { EXPECT_FALSE(fWindow->bcc_field->IsHidden()); });
  Command('chdb');
  Locked([&] {
    EXPECT_TRUE(fWindow->bcc_field->IsHidden());
    EXPECT_TRUE(fWindow->bcc_icon->IsHidden());
  });
  EXPECT_EQ(0, preferences->fielddisplayedbccmail);

  // The tool bar's state is remembered by the next composer.
  Command('shtb');
  Locked([&] { EXPECT_TRUE(fWindow->toolbar->IsHidden()); });
  EXPECT_EQ(1, preferences->toolbar_hide_writer);
  ParlecWriter_Window* first = fWindow;
  Open();
  Locked([&] { EXPECT_TRUE(fWindow->toolbar->IsHidden()); });
  Command('shtb');
  EXPECT_EQ(0, preferences->toolbar_hide_writer);
  fWindow = first;

  // Priority: set, and steps that stop at the bounds.
  struct Step {
    uint32 code;
    int32 expected;
  };
  const Step steps[] = {{'pri4', 4}, {'prim', 4}, {'prip', 3}, {'pri0', 0}, {'prip', 0}, {'prim', 1}};
  for (const Step& step : steps) {
    Command(step.code);
    Locked([&] { EXPECT_EQ(step.expected, fWindow->priority_cycle->CurrentSelection()); });
  }
  Locked([&] { fWindow->modified = false; });
  Command('pri1');
  Locked([&] { EXPECT_FALSE(fWindow->modified); });

  BMessage charset('chen');
  charset.AddInt32("index", 3);
  Command(charset);
  Locked([&] { EXPECT_EQ(text_charset_v2(3), fWindow->text_view->charset); });
}

TEST_F(WriterCommandsTest, AccountChoiceSetsTheDomainAndListChangesKeepIt)
{
  liste_mail_accounts = new ParlecMailAccountsList;
  auto add = [](const char* label, const char* domain, int8 active, int8 is_default) {
    auto* account = new ParlecMailAccountData;
    account->account_name = label;
    account->SMTP_domain = domain;
    account->active = active;
    account->par_default = is_default;
    liste_mail_accounts->AddItem(account);
  };
  add("home", "home.org", 1, 1);
  add("work", "work.com", 1, 0);
  add("old", "old.net", 0, 0);
  Open();
  Locked([&] { EXPECT_EQ((std::vector<std::string>{"home", "work"}), Labels(fWindow->mail_account_cycle)); });
  BMessage work('chac');
  work.AddString("account", "work");
  Command(work);
  Locked([&] {
    EXPECT_EQ(1, fWindow->mail_account_cycle->CurrentSelection());
    EXPECT_STREQ("work.com", fWindow->to_field->domain.Text());
    EXPECT_STREQ("work.com", fWindow->reply_to_field->domain.Text());
  });
  // Not a mail account: the choice stays, the domain is cleared.
  BMessage unknown('chac');
  unknown.AddString("account", "nobody");
  Command(unknown);
  Locked([&] {
    EXPECT_EQ(1, fWindow->mail_account_cycle->CurrentSelection());
    EXPECT_STREQ("", fWindow->cc_field->domain.Text());
  });
  Command(work);

  // A new account listed first: "work" stays chosen.
  liste_mail_accounts->AddItem(liste_mail_accounts->RemoveItem(int32(1)), 0);
  Command('upac');
  Locked([&] {
    EXPECT_EQ((std::vector<std::string>{"work", "home"}), Labels(fWindow->mail_account_cycle));
    EXPECT_EQ(0, fWindow->mail_account_cycle->CurrentSelection());
    EXPECT_STREQ("work.com", fWindow->to_field->domain.Text());
  });
  // "work" gone: the default account is chosen, with its domain.
  delete static_cast<ParlecMailAccountData*>(liste_mail_accounts->RemoveItem(int32(0)));
  Command('upac');
  Locked([&] {
    EXPECT_EQ((std::vector<std::string>{"home"}), Labels(fWindow->mail_account_cycle));
    EXPECT_EQ(0, fWindow->mail_account_cycle->CurrentSelection());
    EXPECT_STREQ("home.org", fWindow->to_field->domain.Text());
  });

  // A news composer's choice leaves its address fields' domain alone.
  Open(1);
  Locked([&] { fWindow->to_field->SetDomainString("kept.org"); });
  Command(work);
  Locked([&] { EXPECT_STREQ("kept.org", fWindow->to_field->domain.Text()); });
}

TEST_F(WriterCommandsTest, RecipientsSentDroppedOrDraggedGoToTheFieldOfTheModifiers)
{
  Open();
  // 'ajod' with Shift held goes to Cc.
  Locked([&] {
    BMessage add('ajod');
    add.AddString("email", "ann@a.org");
    fWindow->shift_held = true;
    fWindow->run_command(&add);
    fWindow->shift_held = false;
    EXPECT_STREQ("ann@a.org", fWindow->cc_field->Text());
    EXPECT_STREQ("", fWindow->to_field->Text());
  });
  // A person file dropped adds the address once to To; another file is
  // attached.
  entry_ref person = Person("bob", "bob@b.org", "application/x-person");
  entry_ref other = Person("notes", "x@x.org", "text/plain");
  BMessage drop('DATA');
  drop.AddRef("refs", &person);
  drop.AddRef("refs", &person);
  Command(drop);
  Locked([&] { EXPECT_STREQ("bob@b.org", fWindow->to_field->Text()); });
  BMessage file('DATA');
  file.AddRef("refs", &other);
  Command(file);
  Locked([&] {
    EXPECT_STREQ("bob@b.org", fWindow->to_field->Text());
    EXPECT_EQ(1, fWindow->enclosures_view->enclosures_list->CountItems());
  });
  // Dragged people, then groups, with Control to Bcc.
  Locked([&] {
    BMessage drag('daus');
    drag.AddRef("refs", &person);
    drag.AddString("group", "friends");
    fWindow->modified = false;
    fWindow->control_held = true;
    fWindow->run_command(&drag);
    fWindow->control_held = false;
    EXPECT_STREQ("bob@b.org,friends", fWindow->bcc_field->Text());
    EXPECT_TRUE(fWindow->modified);
  });
}

TEST_F(WriterCommandsTest, MovedFilesFollowTheDraftAndTheAnsweredMessage)
{
  auto put = [](const char* name) {
    std::string path = std::string("/boot/home/mail/in/") + name;
    std::ofstream(Real(path)) << "Subject: s\r\n\r\nbody\r\n";
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  };
  entry_ref draft = put("draft"), moved = put("moved"), other = put("other");
  fWindow = new ParlecWriter_Window(0, draft, false);
  auto moved_message = [&](const entry_ref& from, const entry_ref& to) {
    BMessage message('upma');
    message.AddRef("ref_ancienne", &from);
    message.AddRef("ref_nouvelle", &to);
    message.AddInt8("status", 0);
    return message;
  };
  Command(moved_message(other, moved));
  Locked([&] { EXPECT_EQ(draft, *fWindow->File()); });
  Command(moved_message(draft, moved));
  Locked([&] { EXPECT_EQ(moved, *fWindow->File()); });

  fWindow = new ParlecWriter_Window(0, other, -1, -1, 1, 0, nullptr);
  Command(moved_message(other, draft));
  Locked([&] {
    EXPECT_EQ(draft, *fWindow->source_ref);
    // A reply's own file reference is not a draft's: it stays.
    EXPECT_EQ(other, *fWindow->message_ref);
  });
}

}  // namespace

// The composer fills its signature menus holding the list's lock: a list
// held elsewhere (the manager storing an edit) holds the refill back.
TEST_F(WriterCommandsTest, SignatureMenusAreFilledUnderTheListLock)
{
  liste_signatures->AddItem(new SignatureData("work", "Ann", 0, 1));
  Open();
  Settle();
  liste_signatures->Lock();
  liste_signatures->AddItem(new SignatureData("home", "-- Ann", 0, 1));
  fWindow->PostMessage('upsi');
  BMessenger messenger(fWindow);
  BMessage ping('zzzz');
  BMessage reply;
  EXPECT_NE(B_OK, messenger.SendMessage(&ping, &reply, 2000000, 300000));
  liste_signatures->Unlock();
  Settle();
  Locked([&] {
    EXPECT_EQ((std::vector<std::string>{"None", "Random", "--", "work", "home"}), Labels(fWindow->signature_cycle));
  });
}

// Add-on tabs of the enclosures pane: added by name (their work area
// built), the add-on of the tab left told on a tab change, removed by
// their place among the add-on tabs; unknown names and places do nothing.
TEST_F(WriterCommandsTest, EnclosureTabsAreAddedSwitchedAndRemoved)
{
  liste_enclosures_addons = new EnclosureAddOnList;
  auto* sketch = new TestAddOn("sketch", 3, 1);
  auto* drawing = new TestAddOn("drawing", 3, 1);
  liste_enclosures_addons->ajouter(sketch);
  liste_enclosures_addons->ajouter(drawing);
  Open();
  ParlecEnclosuresTabGroup* tabs = fWindow->enclosures_tabs;
  int32 base = 0;
  Locked([&] { base = tabs->CountTabs(); });
  for (const char* name : {"sketch", "nothing", "drawing"}) {
    BMessage add('adet');
    add.AddString("name", name);
    add.AddInt32("index", 0);
    Command(add);
  }
  auto addon_at = [&](int32 index) {
    auto* tab = dynamic_cast<ParlecEnclosuresOnlineGroup*>(tabs->ChildAt(index));
    return tab != nullptr ? tab->addon : nullptr;
  };
  Locked([&] {
    ASSERT_EQ(base + 2, tabs->CountTabs());
    EXPECT_EQ(sketch, addon_at(base));
    EXPECT_EQ(drawing, addon_at(base + 1));
  });
  EXPECT_EQ((std::vector<std::string>{"<work area>"}), sketch->shown);
  EXPECT_EQ((std::vector<std::string>{"<work area>"}), drawing->shown);

  // Leaving the drawing tab for the sketch tab tells the drawing add-on.
  Locked([&] {
    tabs->Select(base + 1);
    tabs->Select(base);
  });
  BMessage select('seta');
  select.AddInt32("index", base);
  Command(select);
  EXPECT_EQ(1, drawing->changed);
  EXPECT_EQ(0, sketch->changed);

  for (int32 place : {5, -1, 0}) {
    BMessage remove('reet');
    remove.AddInt32("index", place);
    Command(remove);
  }
  Locked([&] {
    ASSERT_EQ(base + 1, tabs->CountTabs());
    EXPECT_EQ(drawing, addon_at(base));
  });
  if (fWindow->Lock())
    fWindow->Quit();
  WaitFor([] { return liste_fenetres_writer.CountItems() == 0; });
  delete liste_enclosures_addons;
  liste_enclosures_addons = nullptr;
}
