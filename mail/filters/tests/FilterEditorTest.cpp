// The filter editor and the parameter windows of its automatic actions on
// the headless display: a new rule's defaults, the controls both ways, OK
// with its name checks, Cancel, rules built from mail, the companions of
// the action boxes, the parameter windows' controls and what they write,
// and a rule stored while the engine filters.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "AlertScript.h"
#include "Autolock.h"
#include "FilterWindowsTest.h"
#include "Looper.h"
#include "ParlecAutoParametersWindows.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVPopFile.h"

namespace {

// The archive of a rule as bytes, for comparing rules whole.
std::string Archive(const FilterDescription& rule)
{
  // Rules are compared through the message that sauve fills, so one comparison covers each field
  // sauve archives. A field it leaves out takes no part in the result.
  BMessage archive;
  rule.sauve(&archive);
  ssize_t size = archive.FlattenedSize();
  std::string bytes((size_t)size, '\0');
  archive.Flatten(&bytes[0], size);
  return bytes;
}

// Keeps a messenger for each editor a test opens. An editor deletes itself once OK or Cancel goes
// through, so its pointer can't be asked whether it still lives, while the messenger can.
class FilterEditorTest : public FilterWindowsTest {
protected:
  // Editors a test left open are closed and waited for before the base class runs, because its
  // TearDown deletes the stationery and signature lists. For an editor already gone the messenger
  // is invalid and the wait ends at once.
  void TearDown() override
  {
    for (auto& open : fOpen) {
      open.second.SendMessage(B_QUIT_REQUESTED);
      WaitForCondition([&] { return !open.second.IsValid(); });
    }
    FilterWindowsTest::TearDown();
  }

  // With new_rule true the window starts on a default rule; with false the test hands it one
  // through edit() or a 'mkfi' message. The messenger is taken here, while the window surely
  // exists. Assigning it also replaces a dead entry when a later window gets the address of a
  // deleted one, so Closed() looks at the right window.
  ParlecSaisieFilterWindow* Open(bool new_rule)
  {
    auto* window = new ParlecSaisieFilterWindow(new_rule);
    fOpen[window] = BMessenger(window);
    SyncLooper(window);
    return window;
  }

  // Runs `step` with the window locked.
  static void Locked(BWindow* window, const std::function<void()>& step)
  {
    // An ASSERT that fails inside `step` returns from the lambda alone, so Unlock still runs and
    // the window isn't left locked. A failed Lock ends this helper but not the test that called
    // it.
    ASSERT_TRUE(window->Lock());
    step();
    window->Unlock();
  }

  // The code is handled in the window's own thread, and SyncLooper waits for that, so the caller
  // can check the outcome on the next line. Call it without holding the window's lock: the looper
  // needs the lock to handle the message, and the wait would stall.
  static void Post(BWindow* window, uint32 code)
  {
    window->PostMessage(code);
    SyncLooper(window);
  }

  // Whether an editor the test opened has closed (it deletes itself).
  bool Closed(BWindow* window)
  {
    // The window pointer serves as the map key and is not followed, since the window may be
    // deleted by now. The messenger is copied so that the wait needs no further look in the map.
    BMessenger alive = fOpen[window];
    return WaitForCondition([&] { return !alive.IsValid(); });
  }

  // The name doubles as the text its one condition looks for in the subject: Named("News") matches
  // subjects containing "News".
  static FilterDescription Named(const char* name)
  {
    FilterDescription rule(name);
    rule.add_filter(Filter(kFilterSubject, kTestContains, 0, name));
    return rule;
  }

  // Ticks a check box as a click does: its value, then its message.
  static void Tick(BWindow* window, ParlecCheckBox* box, bool on)
  {
    // The code is read under the lock but posted after its release, because Post waits for the
    // window's thread. A box that has no message posts code 0.
    uint32 code = 0;
    Locked(window, [&] {
      box->SetValue(on);
      code = box->Message() != nullptr ? box->Message()->what : 0;
    });
    Post(window, code);
  }

  std::map<BWindow*, BMessenger> fOpen;
};

// Pins what the editor shows when no stored rule stands behind it. A changed default in the rule
// or in a control shows up here first.
TEST_F(FilterEditorTest, ANewRuleStartsFromTheDefaults)
{
  LoadBook();
  ParlecSaisieFilterWindow* window = Open(true);
  Locked(window, [&] {
    EXPECT_STREQ("New Filter", window->name_field->Text());
    ASSERT_NE(nullptr, window->rule());
    EXPECT_FALSE(window->editing());
    EXPECT_EQ(1, window->expert->liste->CountItems());
    EXPECT_TRUE(window->stop_box->Value());
    EXPECT_TRUE(window->incoming_box->Value());
    EXPECT_TRUE(window->manual_box->Value());
    EXPECT_FALSE(window->outgoing_box->Value());
    EXPECT_FALSE(window->unread_box->Value());
    // The priority menu already rests on its third entry, although the priority box is off and the
    // menu disabled. Ticking the box therefore starts from entry 2 and not from entry 0.
    EXPECT_EQ(2, window->priority_menu->CurrentSelection());
    String folder;
    window->archiver_folder->current_folder(&folder);
    EXPECT_STREQ("in", folder.Text());
    window->copier_folder->current_folder(&folder);
    EXPECT_STREQ("in", folder.Text());
    // The log box is ticked but disabled: its value is a default of its own, while its enabled
    // state follows the "File to" box, which is off.
    EXPECT_TRUE(window->archiver_log->Value());
    EXPECT_FALSE(window->archiver_log->IsEnabled());
    for (ParlecCheckBox* box :
         {window->archiver_box, window->copier_box, window->status_box, window->priority_box,
          window->label_box, window->signature_box, window->account_box, window->subject_box,
          window->reply_box, window->forward_box, window->redirect_box, window->picture_box,
          window->sound_box, window->text_box, window->text_log_box, window->execute_box,
          window->print_box, window->open_box, window->server_box, window->add_sender_box,
          window->remove_sender_box, window->deskbar_box, window->save_box})
      EXPECT_FALSE(box->Value()) << box->Label();
    // All these companions belong to boxes found unticked above, so they must start disabled;
    // otherwise the user could fill in a value for an action that is off.
    for (QVControl* companion :
         std::vector<QVControl*>{window->archiver_folder, window->copier_folder,
                                 window->status_menu, window->priority_menu, window->label_menu,
                                 window->signature_menu, window->account_menu,
                                 window->subject_text, window->reply_details,
                                 window->forward_details, window->redirect_details,
                                 window->picture_file, window->sound_file, window->alert_text,
                                 window->alert_log_text, window->execute_file,
                                 window->server_menu, window->book_menu, window->save_folder})
      EXPECT_FALSE(companion->IsEnabled());
  });
}

// A folder made while the editor is open is offered when the user next
// presses the folder picker; the folder chosen before stays in its place.
TEST_F(FilterEditorTest, TheFolderPickersOfferFoldersMadeWhileTheEditorIsOpen)
{
  ParlecSaisieFilterWindow* window = Open(true);
  Tick(window, window->archiver_box, true);
  Locked(window, [&] {
    // "Work" is chosen before the new folder exists, so the later checks can tell whether
    // refilling the picker keeps the choice by name. A negative FindLabel means the label is
    // absent.
    window->archiver_folder->mark("Work");
    EXPECT_LT(window->archiver_folder->FindLabel("Projects"), 0);
  });
  {
    // The folder list is shared with the window's thread, so it is changed under its own lock. The
    // block ends before the window is locked again, so the test never holds both locks at once
    // here.
    BAutolock hold(liste_hierarchique->Locker());
    liste_hierarchique->ajouter("Projects", 0);
  }
  // A click on the picker's sign steps to the next folder.
  Locked(window, [&] {
    ParlecFilterFolderMenu* picker = window->archiver_folder;
    // The press lands 3 units inside the picker's left edge, halfway down. With a frame from top
    // 10 to bottom 30 the y would be (10 + 30) / 2 = 20.
    const QVRect<int32> frame = picker->Frame();
    const QVPoint<int32> sign(frame.left + 3, (frame.top + frame.bottom) / 2);
    picker->MouseDown(sign, B_PRIMARY_MOUSE_BUTTON, 1);
    // The checks between press and release separate two steps. The press refills the picker, so
    // "Projects" is there and "Work" is still selected, perhaps at another index. The release then
    // moves the selection one entry on, which is why both sides look up the index afresh.
    EXPECT_GE(picker->FindLabel("Projects"), 0);
    EXPECT_EQ(picker->FindLabel("Work"), picker->CurrentSelection());
    picker->MouseUp(sign);
    EXPECT_EQ(picker->FindLabel("Work") + 1, picker->CurrentSelection());
  });
}

// Sends one rule through the whole editor: edit() fills the controls, OK reads them back into the
// list, and the archives before and after must be equal. A control that misses its field in either
// direction changes the bytes.
TEST_F(FilterEditorTest, EveryControlCarriesItsFieldBothWays)
{
  LoadBook();
  liste_signatures->AddItem(new SignatureData("Plain", "--", 0, 0));
  // The rule uses this second signature, so a menu that merely stayed on its first entry would
  // store "Plain" and fail the comparison.
  liste_signatures->AddItem(new SignatureData("Work", "-- work", 0, 0));
  FilterDescription rule("Everything");
  rule.add_filter(Filter(kFilterFrom, kTestContains, 1, "ann"));
  rule.add_filter(Filter(kFilterSize, kTestGreater, 0, "40"));
  // These five flags are the opposite of what a new rule shows: stop, incoming and manual are on
  // there, outgoing and unread off. A box that ignored the rule would write back its default and
  // be noticed.
  rule.stop = 0;
  rule.incoming = 0;
  rule.outgoing = 1;
  rule.manual = 0;
  rule.unread = 1;
  FilterAction& a = rule.actions;
  a.archiver = 1;
  // The log flag is off while filing is on. A new rule has it on, so the box must show this value
  // and still be enabled, as checked below.
  a.archiver_l = 0;
  a.archiver_d = "Work";
  a.copier = 1;
  a.copier_d = "Sent Mail";
  a.status = 1;
  a.status_v = 2;
  a.priority = 1;
  a.priority_v = 4;
  a.label = 1;
  a.label_v = 3;
  a.signature = 1;
  a.signature_v = "Work";
  a.subject = 1;
  a.subject_v = "[list] ";
  a.al_pict = 1;
  a.al_pict_v = "/boot/home/picture.png";
  a.al_snd = 1;
  a.al_snd_v = "/boot/home/ring.wav";
  a.al_txt = 1;
  a.al_txt_v = "Mail from Ann";
  a.al_txt_log = 1;
  a.al_txt_log_v = "Logged";
  a.autoreply = 1;
  a.autoforward = 1;
  a.autoredirect = 1;
  a.print = 1;
  a.open = 1;
  a.delete_server = 1;
  a.delete_server_value = 3;
  a.executer = 1;
  a.executer_v = "/boot/home/run.sh";
  a.save_enclosures = 1;
  a.save_enclosures_v = "/boot/home/saved";
  a.add_sender_addressbook = 1;
  a.add_sender_addressbook_v = "Main Address Book";
  a.remove_sender_addressbook = 1;
  a.disallow_opened_deskbar = 1;
  liste_filtres->AddItem(rule);

  ParlecSaisieFilterWindow* window = Open(false);
  // edit() gets the rule together with its position in the list. The controls are filled by the
  // time SyncLooper returns, so the checks below see the rule and not the window's first state.
  window->edit(liste_filtres->ItemAt(0), 0);
  SyncLooper(window);
  Locked(window, [&] {
    EXPECT_TRUE(window->editing());
    EXPECT_STREQ("Edit Filter", window->Title());
    // The stored status is the menu's index: status_v 2 selects entry 2, whose text is "Replied".
    // Reordering the menu would change what stored rules mean.
    EXPECT_EQ(2, window->status_menu->CurrentSelection());
    EXPECT_EQ("Replied", cycle_text(window->status_menu));
    EXPECT_EQ("Work", cycle_text(window->signature_menu));
    EXPECT_TRUE(window->reply_details->IsEnabled());
    EXPECT_FALSE(window->archiver_log->Value());
    EXPECT_TRUE(window->archiver_log->IsEnabled());
  });
  Post(window, 'okad');
  ASSERT_TRUE(Closed(window));
  ASSERT_EQ(1, liste_filtres->CountItems());
  EXPECT_EQ(Archive(rule), Archive(*liste_filtres->ItemAt(0)));
}

// Walks OK through its refusals and its successes in one list of four rules. A refused OK must
// leave both the list and the window as they were, so the same editor is used for the next
// attempt.
TEST_F(FilterEditorTest, OkChecksTheNameAgainstTheOtherRules)
{
  for (const char* name : {"Invoices", "Lists", "News", "Family"})
    liste_filtres->AddItem(Named(name));
  AlertScript alerts;

  // No name: refused, the window stays.
  ParlecSaisieFilterWindow* window = Open(true);
  Locked(window, [&] { window->name_field->SetText(""); });
  // Each expected alert is announced before the message that raises it, since the alert comes up
  // while the window handles 'okad' and needs its answer then.
  alerts.Expect("The filter has no name", 0);
  Post(window, 'okad');
  EXPECT_TRUE(fOpen[window].IsValid());
  // Another rule's name, byte for byte: refused.
  Locked(window, [&] { window->name_field->SetText("Invoices"); });
  alerts.Expect("The filter already exists", 0);
  Post(window, 'okad');
  // Still four rules: neither the empty name nor the taken one added or replaced anything.
  EXPECT_EQ(4, liste_filtres->CountItems());
  // The same letters in another case: a new rule at the end.
  Locked(window, [&] { window->name_field->SetText("invoices"); });
  // "invoices" differs from "Invoices" in its first byte, so it counts as free. The rule is
  // appended at index 4, behind the four made at the start.
  Post(window, 'okad');
  ASSERT_TRUE(Closed(window));
  ASSERT_EQ(5, liste_filtres->CountItems());
  EXPECT_STREQ("invoices", liste_filtres->ItemAt(4)->nom.Text());

  // The rule at position 3 keeps its own name; the name of rule 0 is
  // refused.
  ParlecSaisieFilterWindow* edit = Open(false);
  // Position 3 is "Family". The name check has to leave out the rule being edited, or pressing OK
  // without renaming would be refused as a duplicate of itself.
  edit->edit(liste_filtres->ItemAt(3), 3);
  SyncLooper(edit);
  Locked(edit, [&] { window = edit; edit->name_field->SetText("Invoices"); });
  alerts.Expect("The filter already exists", 0);
  Post(edit, 'okad');
  Locked(edit, [&] { edit->name_field->SetText("Family"); });
  Post(edit, 'okad');
  ASSERT_TRUE(Closed(edit));
  // The count stays at 5, because OK on an existing rule replaces it in its place. A sixth entry
  // would mean it had been added as new.
  EXPECT_EQ(5, liste_filtres->CountItems());
  EXPECT_STREQ("Family", liste_filtres->ItemAt(3)->nom.Text());
}

// Follows one list through changes made while an editor is open. Each section starts from the list
// the one before it left, so moving or removing a section shifts the indexes used after it.
TEST_F(FilterEditorTest, OkFindsTheRuleWhereverItWentAndCancelDropsEverything)
{
  for (const char* name : {"A", "B", "C"})
    liste_filtres->AddItem(Named(name));
  ParlecSaisieFilterWindow* window = Open(false);
  // The editor is told position 1, and the move below turns A, B, C into A, C, B. Storing at the
  // remembered position would overwrite C; the rule must be found again at index 2.
  window->edit(liste_filtres->ItemAt(1), 1);
  SyncLooper(window);
  // The rule moves to the end while the editor is open; the window stores
  // it there.
  ASSERT_TRUE(liste_filtres->Move(1, 2));
  Locked(window, [&] { window->name_field->SetText("B2"); });
  Post(window, 'okad');
  ASSERT_TRUE(Closed(window));
  ASSERT_EQ(3, liste_filtres->CountItems());
  EXPECT_STREQ("A", liste_filtres->ItemAt(0)->nom.Text());
  EXPECT_STREQ("C", liste_filtres->ItemAt(1)->nom.Text());
  EXPECT_STREQ("B2", liste_filtres->ItemAt(2)->nom.Text());

  // A rule deleted meanwhile comes back as a new one: nothing typed is lost.
  window = Open(false);
  window->edit(liste_filtres->ItemAt(0), 0);
  SyncLooper(window);
  FilterRule held = liste_filtres->ItemAt(0);
  // Removing A leaves C and B2. OK finds no rule to replace and appends, which gives C, B2, A:
  // three rules again, with A at index 2.
  ASSERT_TRUE(liste_filtres->RemoveItem(0));
  Post(window, 'okad');
  ASSERT_TRUE(Closed(window));
  ASSERT_EQ(3, liste_filtres->CountItems());
  EXPECT_STREQ("A", liste_filtres->ItemAt(2)->nom.Text());

  // Cancel on an existing rule, after a parameter window's OK: unchanged.
  const std::string before = Archive(*liste_filtres->ItemAt(0));
  window = Open(false);
  window->edit(liste_filtres->ItemAt(0), 0);
  SyncLooper(window);
  Tick(window, window->forward_box, true);
  Post(window, 'paaf');
  // The cast is unchecked, so the index has to fit the type: parameters(1) is the forward window
  // and parameters(2), used further down, the redirect window.
  auto* forward = static_cast<ParlecAutoForwardParametersWindow*>(window->parameters(1));
  ASSERT_NE(nullptr, forward);
  Locked(forward, [&] { forward->to->SetText("boss@example.org", true); });
  Post(forward, 'okad');
  // The parameter window's OK reaches the editor as a message. Without this wait the check could
  // read the editor's rule before the address has arrived there.
  SyncLooper(window);
  Locked(window, [&] {
    // The address is in the editor's working rule at this point. The rule in the list gets it only
    // with the editor's own OK, so Cancel can still drop it.
    EXPECT_STREQ("boss@example.org", window->rule()->actions.autoforward_to.Text());
  });
  Post(window, 'caad');
  ASSERT_TRUE(Closed(window));
  EXPECT_EQ(before, Archive(*liste_filtres->ItemAt(0)));
  // Cancel on a new rule: the list is as it was.
  window = Open(true);
  Post(window, 'caad');
  ASSERT_TRUE(Closed(window));
  EXPECT_EQ(3, liste_filtres->CountItems());

  // OK keeps what a parameter window wrote.
  window = Open(false);
  window->edit(liste_filtres->ItemAt(0), 0);
  SyncLooper(window);
  Tick(window, window->redirect_box, true);
  // The same route as for forwarding, but ending in OK: the ticked box and the address typed in
  // the parameter window must both reach the stored rule.
  Post(window, 'paad');
  auto* redirect = static_cast<ParlecAutoRedirectParametersWindow*>(window->parameters(2));
  Locked(redirect, [&] { redirect->cc->SetText("team@example.org", true); });
  Post(redirect, 'okad');
  SyncLooper(window);
  Post(window, 'okad');
  ASSERT_TRUE(Closed(window));
  EXPECT_EQ(1, liste_filtres->ItemAt(0)->actions.autoredirect);
  EXPECT_STREQ("team@example.org", liste_filtres->ItemAt(0)->actions.autoredirect_cc.Text());
}

// Hands the editor the mail fields as repeated strings in a 'mkfi' message and reads back the
// conditions it makes. Values that repeat yield one condition each, and differing subjects yield
// none.
TEST_F(FilterEditorTest, MailGivesTheConditionsItsMessagesShare)
{
  ParlecSaisieFilterWindow* window = Open(false);
  BMessage mail('mkfi');
  // Three messages: one sender, two subjects, recipients repeated.
  for (const char* subject : {"Invoice 1", "Invoice 2", "Invoice 1"})
    mail.AddString("subject", subject);
  for (int i = 0; i < 3; i++)
    mail.AddString("from", "ann@example.org");
  for (const char* to : {"bob@example.org", "carl@example.org", "bob@example.org"})
    mail.AddString("to", to);
  mail.AddString("cc", "dana@example.org");
  mail.AddString("account", "Home");
  mail.AddInt32("nb", 3);
  window->PostMessage(&mail);
  SyncLooper(window);
  Locked(window, [&] {
    EXPECT_STREQ("Filter from mail list", window->Title());
    EXPECT_STREQ("New Filter", window->name_field->Text());
    EXPECT_FALSE(window->editing());
    FilterDescription shown("shown");
    window->expert->get_filter(&shown);
    std::vector<std::string> lines;
    for (const Filter& condition : shown.conditions)
      lines.push_back(Line(condition));
    // Each line reads field/test/operator/text. Three equal senders give one line for field 0,
    // bob, carl, bob give two for field 1, and the copy recipient gives one for field 2. The
    // subjects "Invoice 1" and "Invoice 2" differ, so no line for field 4 appears, and the account
    // adds none either.
    EXPECT_EQ((std::vector<std::string>{"0/2/0/ann@example.org", "1/2/0/bob@example.org",
                                        "1/2/0/carl@example.org", "2/2/0/dana@example.org"}),
              lines);
  });
  Locked(window, [&] { window->name_field->SetText("From Ann"); });
  Post(window, 'okad');
  ASSERT_TRUE(Closed(window));
  ASSERT_EQ(1, liste_filtres->CountItems());
  EXPECT_EQ(4, liste_filtres->ItemAt(0)->CountItems());
  EXPECT_EQ(1, liste_filtres->ItemAt(0)->active);

  // One message: its subject too.
  window = Open(false);
  // This message has neither recipients nor an "nb" field, and the editor must still take it as a
  // single mail. The subject then comes first, as field 4, ahead of the sender.
  BMessage one('mkfi');
  one.AddString("subject", "Hello");
  one.AddString("from", "eve@example.org");
  window->PostMessage(&one);
  SyncLooper(window);
  Locked(window, [&] {
    FilterDescription shown("shown");
    window->expert->get_filter(&shown);
    // ASSERT and not EXPECT, because the next line reads conditions[0], which must exist.
    ASSERT_EQ(2, shown.CountItems());
    EXPECT_EQ("4/2/0/Hello", Line(shown.conditions[0]));
  });
}

// Boxes are ticked, filled, unticked and partly ticked again. Text fields lose their content on
// unticking, so ticking the picture box once more shows an empty field and not the old path.
TEST_F(FilterEditorTest, UncheckingAnActionEmptiesItsText)
{
  ParlecSaisieFilterWindow* window = Open(true);
  Tick(window, window->picture_box, true);
  Tick(window, window->text_box, true);
  Tick(window, window->server_box, true);
  Locked(window, [&] {
    EXPECT_TRUE(window->picture_file->IsEnabled());
    window->picture_file->SetText("/boot/home/p.png", true);
    window->alert_text->SetText("Look", true);
    // Entry 2 is chosen so that a menu reset to its first entry could be told from one that keeps
    // its choice.
    window->server_menu->SetCurrentSelection(2);
  });
  Tick(window, window->picture_box, false);
  Tick(window, window->text_box, false);
  Tick(window, window->server_box, false);
  Tick(window, window->picture_box, true);
  Locked(window, [&] {
    EXPECT_STREQ("", window->picture_file->Text());
    EXPECT_STREQ("", window->alert_text->Text());
    EXPECT_FALSE(window->alert_text->IsEnabled());
    // Pop-ups keep their choice.
    EXPECT_EQ(2, window->server_menu->CurrentSelection());
    EXPECT_FALSE(window->server_menu->IsEnabled());
  });
  // "File to" takes "Display File to Log" along.
  Tick(window, window->archiver_box, true);
  Locked(window, [&] { EXPECT_TRUE(window->archiver_log->IsEnabled()); });
  Tick(window, window->archiver_box, false);
  Locked(window, [&] {
    EXPECT_FALSE(window->archiver_log->IsEnabled());
    EXPECT_FALSE(window->archiver_folder->IsEnabled());
  });
}

// The signature and the label are changed after the window was built, so its menus can know them
// only by reading the lists again when 'upsi' and 'upla' arrive.
TEST_F(FilterEditorTest, LabelsAccountsAndSignaturesFollowTheirBroadcasts)
{
  ParlecSaisieFilterWindow* window = Open(true);
  liste_signatures->AddItem(new SignatureData("Late", "--", 0, 0));
  preferences->color_label[0] = "Urgent";
  preferences->color[0] = rgb_color{255, 0, 16, 255};
  Post(window, 'upsi');
  Post(window, 'upla');
  Locked(window, [&] {
    EXPECT_EQ("Late", cycle_text(window->signature_menu));
    // The label's colour is written into the entry's text: red 255, green 0 and blue 16 become
    // ff0010 behind the leading FF, followed by the label's name.
    EXPECT_EQ("<COLOR=FFff0010>Urgent", cycle_text(window->label_menu, 0));
    EXPECT_EQ(0, window->label_menu->CurrentSelection());
  });
}

// Lets the engine and the editor use the same rule from two threads. How their steps interleave
// differs from run to run, so the test checks just what holds in any order: the engine finishes,
// one rule remains and it bears the last name stored.
TEST_F(FilterEditorTest, ARuleStoredWhileTheEngineFiltersABatch)
{
  std::vector<entry_ref> refs;
  for (int i = 0; i < 40; i++)
    refs.push_back(Message("in", "m" + std::to_string(i),
                           "From: ann@example.org\r\nSubject: invoice " + std::to_string(i) +
                               "\r\n\r\nbody\r\n"));
  // All forty messages have "invoice" in their subject, so the rule applies to each and the engine
  // has work to do while the editors store.
  FilterDescription rule("Mark");
  rule.add_filter(Filter(kFilterSubject, kTestContains, 0, "invoice"));
  rule.actions.priority = 1;
  rule.actions.priority_v = 1;
  liste_filtres->AddItem(rule);
  auto* engine = new ParlecFiltersLooper();
  BMessage batch('mare');
  for (const entry_ref& ref : refs)
    batch.AddRef("ref", &ref);
  batch.AddInt32("affiche", 0);
  batch.AddInt32("manual", 1);
  // Sending returns without waiting for the filtering, so the loop below can run alongside the
  // batch.
  BMessenger(engine).SendMessage(&batch);
  // Meanwhile editors store the rule again and again.
  for (int i = 0; i < 5; i++) {
    ParlecSaisieFilterWindow* window = Open(false);
    // The rule is fetched from the list anew in each round, as the round before has stored its own
    // version. Waiting for each editor to close keeps the stores in order, which makes "Mark 4"
    // the final name.
    window->edit(liste_filtres->ItemAt(0), 0);
    SyncLooper(window);
    Locked(window, [&] { window->name_field->SetText(("Mark " + std::to_string(i)).c_str()); });
    Post(window, 'okad');
    ASSERT_TRUE(Closed(window));
  }
  // The longer limit gives the engine time for the forty messages. It is asked to quit only after
  // it has worked through its queue, so the batch isn't cut off.
  ASSERT_TRUE(SyncLooper(engine, 60000000));
  engine->safe_quit();
  ASSERT_EQ(1, liste_filtres->CountItems());
  EXPECT_STREQ("Mark 4", liste_filtres->ItemAt(0)->nom.Text());
}

// --- Parameter windows ------------------------------------------------------

class ParametersTest : public FilterWindowsTest {
protected:
  // A plain looper with a catching handler takes the editor's place, so these tests see exactly
  // what a parameter window sends. The handler is added before the looper runs and is in place for
  // the first message.
  void SetUp() override
  {
    FilterWindowsTest::SetUp();
    fLooper = new BLooper("editor");
    fLooper->AddHandler(&fCatcher);
    fLooper->Run();
  }
  void TearDown() override
  {
    // The windows go first, since they hold a messenger to the catcher. Quit needs the lock and
    // ends the window with it, so no Unlock follows.
    for (BWindow* window : fOpen)
      if (window->Lock())
        window->Quit();
    if (fLooper->Lock()) {
      // The catcher is a member of the fixture and outlives the looper, so it is detached before
      // the looper quits.
      fLooper->RemoveHandler(&fCatcher);
      fLooper->Quit();
    }
    FilterWindowsTest::TearDown();
  }

  template <class Window>
  Window* Make()
  {
    // The window is made but not shown, so a test can change controls or send messages before
    // ShowWith gives it a rule.
    auto* window = new Window();
    fOpen.push_back(window);
    return window;
  }

  void ShowWith(ParlecAutoParametersWindow* window, const FilterDescription* rule)
  {
    // The rule is set before the window is shown, and again at each later showing. A null rule is
    // allowed and leaves the window on its defaults.
    window->set_rule(rule, BMessenger(&fCatcher, fLooper));
    window->Show();
    SyncLooper(window);
  }

  // What the editor was sent, as the archived actions of the last message.
  bool Written(FilterAction* into)
  {
    // Waiting here covers the catcher's looper alone. Callers first sync the parameter window, so
    // that its message is already on the way. Messages pile up over a test and the last one
    // counts; with none, `into` is left as it was.
    SyncLooper(fLooper);
    std::vector<BMessage> sent = fCatcher.Messages();
    if (sent.empty())
      return false;
    into->charge(&sent.back());
    return true;
  }

  static void Locked(BWindow* window, const std::function<void()>& step)
  {
    ASSERT_TRUE(window->Lock());
    step();
    window->Unlock();
  }

  BLooper* fLooper = nullptr;
  MessageCatcher fCatcher;
  // In these tests OK, Cancel and closing hide a window but don't delete it, so the pointers are
  // still valid in TearDown.
  std::vector<BWindow*> fOpen;
};

TEST_F(ParametersTest, WithoutARuleTheWindowsShowTheirDefaults)
{
  auto* forward = Make<ParlecAutoForwardParametersWindow>();
  auto* reply = Make<ParlecAutoReplyParametersWindow>();
  ShowWith(forward, nullptr);
  ShowWith(reply, nullptr);
  Locked(forward, [&] {
    EXPECT_FALSE(forward->use_stationery->Value());
    // The stationery list is empty here, and the menu then shows this one entry in place of a
    // name.
    EXPECT_EQ("nothing…", cycle_text(forward->stationery_menu));
    EXPECT_FALSE(forward->stationery_menu->IsEnabled());
    EXPECT_TRUE(forward->include_enclosures->Value());
    EXPECT_FALSE(forward->quote_message->Value());
    EXPECT_STREQ("", forward->to->Text());
  });
  Locked(reply, [&] {
    EXPECT_EQ(1, reply->reply_mode->CurrentSelection());
    EXPECT_TRUE(reply->include_original->Value());
    EXPECT_TRUE(reply->quote_text->Value());
    EXPECT_TRUE(reply->quote_text->IsEnabled());
  });
  // OK without a rule only hides.
  forward->PostMessage('okad');
  SyncLooper(forward);
  FilterAction none;
  EXPECT_FALSE(Written(&none));
  Locked(forward, [&] { EXPECT_TRUE(forward->IsHidden()); });
}

TEST_F(ParametersTest, OkStoresTheStationeryNameByTheMenusEntries)
{
  // With an empty list, the stored name "Old" is written back unchanged. With a list, a name found
  // in it is kept, as "Memo" is, and one not found gives way to the first entry: both "Old" and
  // "Gone" become "Letter".
  struct Case {
    std::vector<const char*> stationery;
    const char* stored;
    const char* written;
  } cases[] = {{{}, "Old", "Old"},
               {{"Letter"}, "Old", "Letter"},
               {{"Letter", "Memo"}, "Memo", "Memo"},
               {{"Letter", "Memo"}, "Gone", "Letter"}};
  for (const Case& one : cases) {
    // The list is rebuilt before the window is made, so each case starts from its own menu and not
    // from the previous case's entries.
    liste_stationery->MakeEmpty(true);
    for (const char* name : one.stationery)
      AddStationery(name);
    auto* window = Make<ParlecAutoReplyParametersWindow>();
    FilterDescription rule("r");
    rule.actions.autoreply_stationery = one.stored;
    rule.actions.autoreply_use_stationery = 1;
    ShowWith(window, &rule);
    Locked(window, [&] {
      // An empty list disables the box, yet the stored 1 still shows it ticked and the menu
      // enabled.
      EXPECT_EQ(!one.stationery.empty(), window->use_stationery->IsEnabled());
      EXPECT_TRUE(window->use_stationery->Value());
      EXPECT_TRUE(window->stationery_menu->IsEnabled());
    });
    window->PostMessage('okad');
    SyncLooper(window);
    FilterAction written;
    ASSERT_TRUE(Written(&written));
    EXPECT_STREQ(one.written, written.autoreply_stationery.Text()) << one.stored;
  }
}

TEST_F(ParametersTest, StoredValuesShowAsTheirWindowsReadThem)
{
  FilterDescription rule("r");
  FilterAction& a = rule.actions;
  // The same odd values go to all three windows, because they don't read them alike. The checks
  // below fix how each one shows them.
  a.autoreply_mode = 2;
  a.autoreply_include = 0;
  a.autoreply_quote = 1;
  a.autoreply_delete_reply = 2;
  a.autoforward_delete_reply = 2;
  a.autoforward_to = "ann@example.org";
  a.autoforward_include_enclosures = 0;
  a.autoredirect_delete_reply = 2;
  a.autoredirect_bcc = "Team";
  auto* reply = Make<ParlecAutoReplyParametersWindow>();
  auto* forward = Make<ParlecAutoForwardParametersWindow>();
  auto* redirect = Make<ParlecAutoRedirectParametersWindow>();
  // Entry 0 is selected beforehand to show that the stored mode 2 doesn't move the menu: after
  // showing, the selection is still 0, and OK writes that 0.
  Locked(reply, [&] { reply->reply_mode->SetCurrentSelection(0); });
  ShowWith(reply, &rule);
  ShowWith(forward, &rule);
  ShowWith(redirect, &rule);
  Locked(reply, [&] {
    EXPECT_EQ(0, reply->reply_mode->CurrentSelection());
    // A delete_reply of 2 leaves the reply window's box unticked, while the forward and redirect
    // windows show their own 2 as ticked. OK in the reply window then writes 0.
    EXPECT_FALSE(reply->delete_reply->Value());
    EXPECT_FALSE(reply->include_original->Value());
    EXPECT_TRUE(reply->quote_text->Value());
    // Quoting is ticked from the stored 1 but disabled, because including the original is off.
    // Value and enabled state come from different fields.
    EXPECT_FALSE(reply->quote_text->IsEnabled());
  });
  Locked(forward, [&] {
    EXPECT_TRUE(forward->delete_reply->Value());
    EXPECT_STREQ("ann@example.org", forward->to->Text());
    EXPECT_FALSE(forward->include_enclosures->Value());
  });
  Locked(redirect, [&] {
    EXPECT_TRUE(redirect->delete_reply->Value());
    EXPECT_STREQ("Team", redirect->bcc->Text());
  });
  // The reply mode OK stores is the menu's entry.
  reply->PostMessage('okad');
  SyncLooper(reply);
  FilterAction written;
  ASSERT_TRUE(Written(&written));
  EXPECT_EQ(0, written.autoreply_mode);
  EXPECT_EQ(0, written.autoreply_delete_reply);
  // "Include Original Message" enables "Quote text".
  Locked(reply, [&] { reply->include_original->SetValue(true); });
  reply->PostMessage('inor');
  SyncLooper(reply);
  Locked(reply, [&] { EXPECT_TRUE(reply->quote_text->IsEnabled()); });
}

TEST_F(ParametersTest, CancelWritesNothingAndAddressesAreAppended)
{
  FilterDescription rule("r");
  rule.actions.autoforward_cc = "ann@example.org";
  auto* forward = Make<ParlecAutoForwardParametersWindow>();
  ShowWith(forward, &rule);
  Locked(forward, [&] { forward->to->SetText("typed@example.org", true); });
  forward->PostMessage('caad');
  SyncLooper(forward);
  FilterAction none;
  EXPECT_FALSE(Written(&none));
  // Showing the window again reads the rule afresh, so the address typed before Cancel is gone and
  // the stored copy address is back.
  ShowWith(forward, &rule);
  Locked(forward, [&] { EXPECT_STREQ("", forward->to->Text()); });

  // The address selector's choices.
  BMessage person('iads');
  // "field" picks the line: 0 is "to" and 1 is "cc". A person brings "email", a group its "nom".
  // The copy line already holds the same address, and the result has it twice, so duplicates are
  // not filtered.
  person.AddInt8("field", 1);
  person.AddString("email", "ann@example.org");
  BMessage group('igps');
  group.AddInt8("field", 0);
  group.AddString("nom", "Friends");
  BMessage wrong('ifas');
  // Field 3 names no line and the last message has no field at all; both must be dropped. Had the
  // missing field been taken as 0, the address would have followed "Friends" in the "to" line.
  wrong.AddInt8("field", 3);
  wrong.AddString("email", "x@example.org");
  BMessage bare('ifas');
  bare.AddString("email", "y@example.org");
  for (BMessage* message : {&person, &group, &wrong, &bare})
    forward->PostMessage(message);
  SyncLooper(forward);
  Locked(forward, [&] {
    EXPECT_STREQ("ann@example.org,ann@example.org", forward->cc->Text());
    EXPECT_STREQ("Friends", forward->to->Text());
    EXPECT_STREQ("", forward->bcc->Text());
  });
}

TEST_F(ParametersTest, TheStationeryListIsReadAgainWhileHidden)
{
  // The window is built before any stationery exists and isn't shown, so the two names can reach
  // its menu only through 'upst'.
  auto* redirect = Make<ParlecAutoRedirectParametersWindow>();
  AddStationery("Letter");
  AddStationery("Memo");
  redirect->PostMessage('upst');
  SyncLooper(redirect);
  Locked(redirect, [&] {
    EXPECT_TRUE(redirect->IsHidden());
    EXPECT_EQ(2, redirect->stationery_menu->CountLabels());
    EXPECT_EQ("Memo", cycle_text(redirect->stationery_menu, 1));
  });
  // Closing hides unless the application quits.
  ShowWith(redirect, nullptr);
  Locked(redirect, [&] {
    EXPECT_FALSE(redirect->QuitRequested());
    EXPECT_TRUE(redirect->IsHidden());
    // QuitRequested is called directly, so even the true answer doesn't end the window. The flag
    // is global and is put back at once, since later code would otherwise take the application to
    // be quitting.
    on_quitte = true;
    EXPECT_TRUE(redirect->QuitRequested());
    on_quitte = false;
  });
}

}  // namespace
