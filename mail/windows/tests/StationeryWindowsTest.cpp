// The stationery manager and the name entry: rows and buttons, rename
// through the entry (unchanged, free, taken), deletion, opening composers,
// the entry's answers and the shared menus filled from the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "Application.h"
#include "CloseComposers.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecApp.h"
#include "ParlecFiltersList.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecSignaturesWindow.h"
#include "ParlecStartThreads.h"
#include "ParlecStationeryWindow.h"
#include "ParlecWrappers.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "PlatformTest.h"
#include "ShellTest.h"

namespace {

// Exercises the stationery manager, the name entry and the composers on real mail files in one
// folder of the test's file system. Put() writes the files, Build() opens the manager on them, and
// the tests post message codes and answer the entry from the test's own thread. Results are read
// from the rows, the files, the list of open composers and the recorded filter calls. As the
// windows run on threads of their own, a test waits for a looper or a condition before it reads.
constexpr const char* kStationery = "/boot/home/config/settings/Vandoral/Parlec/ParlecBox/Stationery";

// Files are put into the folder before Build(), which shows them as rows. Tests that open no
// manager create liste_stationery themselves.
class StationeryWindowsTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    // The folder has to exist before the global directory object is set to it.
    std::filesystem::create_directories(Real(kStationery));
    dossier_stationery.SetTo(kStationery);
    install_writer_window();
    install_signature_windows();
    filters.clear();
    // Replaces the filter update with a recorder: a rename is noted as "old>new renamed", a
    // deletion as "old> off". The function captures this fixture, so TearDown() has to put the
    // real one back.
    parlec_stationery_filters() = [this](const char* old_name, const char* new_name, bool renamed) {
      filters.push_back(std::string(old_name) + ">" + new_name + (renamed ? " renamed" : " off"));
    };
  }

  void TearDown() override
  {
    // Waits for the entries to go first, then closes the composers and the manager, and deletes
    // the list they use last.
    EntryGone();
    CloseComposers();
    if (window != nullptr) {
      // A global flag, raised for this quit alone so that it does not reach the next test.
      on_quitte = true;
      if (window->Lock())
        window->Quit();
      on_quitte = false;
    }
    fenetre_stationery = nullptr;
    make_signatures_window = nullptr;
    make_stationery_window = nullptr;
    parlec_writer_stationery_saved() = nullptr;
    parlec_stationery_filters() = check_filters_stationery;
    delete liste_stationery;
    liste_stationery = nullptr;
    dossier_stationery = BDirectory();
    ShellTest::TearDown();
  }

  void Build()
  {
    window = static_cast<ParlecStationeryWindow*>(make_stationery_window());
    // The global is set here because a composer that saves a stationery tells the manager through
    // it.
    fenetre_stationery = window;
    window->Show();
    ASSERT_TRUE(SyncLooper(window));
  }

  static entry_ref Put(const std::string& file, const char* name)
  {
    std::string path = std::string(kStationery) + "/" + file;
    // Binary mode keeps the CRLF line ends as written. The empty line ends the headers.
    std::ofstream(Real(path), std::ios::binary) << "Subject: s\r\n\r\nbody\r\n";
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    // The shown name is separate from the file name: file "a" can bear the name "Thanks".
    mail.set_name(name);
    return ref;
  }

  static std::string DisplayName(const entry_ref& ref)
  {
    ParlecMail mail(&ref);
    String name;
    mail.get_name(&name);
    // An unset name has a null text, which must not reach std::string.
    return name.Text() != nullptr ? name.Text() : "";
  }

  void Locked(BWindow* w, const std::function<void()>& action)
  {
    ASSERT_TRUE(w->Lock());
    action();
    w->Unlock();
  }

  std::vector<std::string> Rows()
  {
    std::vector<std::string> rows;
    Locked(window, [&] {
      for (int32 i = 0; i < window->liste->CountItems(); i++)
        rows.push_back(window->liste->Row(i)->name);
    });
    return rows;
  }

  // Selects the row of that name.
  void Select(const std::string& name)
  {
    Locked(window, [&] {
      for (int32 i = 0; i < window->liste->CountItems(); i++)
        if (window->liste->Row(i)->name == name)
          window->liste->Select(i, true);
    });
    ASSERT_TRUE(SyncLooper(window));
  }

  static ParlecSaisieStationeryWindow* Entry()
  {
    ParlecSaisieStationeryWindow* found = nullptr;
    WaitForCondition([&] {
      // Entries that are still hidden are passed over. If none is shown in time the result is
      // null, which callers check.
      found = FindWindowOf<ParlecSaisieStationeryWindow>(
          [](ParlecSaisieStationeryWindow* entry) { return !entry->IsHidden(); });
      return found != nullptr;
    });
    return found;
  }

  // Types a name into the shown entry and presses OK.
  static void Answer(const char* name, uint32 code = 'okad')
  {
    ParlecSaisieStationeryWindow* entry = Entry();
    ASSERT_NE(nullptr, entry);
    ASSERT_TRUE(entry->Lock());
    entry->entry->SetText(name, false);
    entry->Unlock();
    // Not waited for here, since an accepted answer ends the entry's window. Callers wait with
    // EntryGone(), or synchronise with an entry that stays open.
    entry->PostMessage(code);
  }

  static bool EntryGone()
  {
    // Hidden entries count as well, so true means that no entry window is left.
    return WaitForCondition([] { return WindowsOf<ParlecSaisieStationeryWindow>().empty(); });
  }

  ParlecStationeryWindow* window = nullptr;
  std::vector<std::string> filters;
};

TEST_F(StationeryWindowsTest, RowsFollowTheFolderAndSelectionGovernsTheButtons)
{
  Put("a", "Thanks");
  Put("b", "Invitation");
  Build();
  std::vector<std::string> rows = Rows();
  // Sorted because the order in which the folder lists its files is not fixed.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ((std::vector<std::string>{"Invitation", "Thanks"}), rows);
  Locked(window, [&] {
    for (ParlecButton* button : {window->remove, window->modify, window->rename})
      EXPECT_FALSE(button->IsEnabled());
  });
  Select("Thanks");
  Locked(window, [&] {
    for (ParlecButton* button : {window->remove, window->modify, window->rename})
      EXPECT_TRUE(button->IsEnabled());
  });
  // Nothing selected: the commands do nothing.
  Locked(window, [&] { window->liste->DeselectAll(true); });
  for (uint32 code : {'dsta', 'msta', 'rest', 'ssta'})
    window->PostMessage(code);
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(2, count_stationery());
  // Some of these codes open a composer when a row is selected, so the list of composers is
  // checked too.
  EXPECT_EQ(0, liste_fenetres_writer.CountItems());

  // A stationery saved by a composer shows on 'rlta'.
  Put("c", "Later");
  // The test reloads the list itself; the message then brings the manager's rows up to date.
  liste_stationery->charge_liste();
  window->PostMessage('rlta');
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(3u, Rows().size());
}

TEST_F(StationeryWindowsTest, AStationerySavedByAComposerShowsInTheManager)
{
  Put("a", "Thanks");
  Build();
  ASSERT_EQ(std::vector<std::string>{"Thanks"}, Rows());
  auto* composer = new ParlecWriter_Window(0, true);
  Locked(composer, [&] {
    composer->subject_field->SetText("Greetings", false);
    // Saves directly under the composer's lock, with the stationery's name given, so no entry
    // opens.
    EXPECT_TRUE(composer->sauve_message(false, false, "Holiday", nullptr, nullptr));
  });
  // The manager is told by message, not by the composer's thread.
  EXPECT_TRUE(WaitForCondition([this] { return Rows().size() == 2; }));
  std::vector<std::string> rows = Rows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ((std::vector<std::string>{"Holiday", "Thanks"}), rows);

  // Without a manager the composer's save still succeeds.
  on_quitte = true;
  if (window->Lock())
    window->Quit();
  on_quitte = false;
  // The window is gone, and TearDown() must not quit it a second time.
  window = nullptr;
  // The test does not clear this global; quitting the manager does.
  EXPECT_EQ(nullptr, fenetre_stationery);
  auto* second = new ParlecWriter_Window(0, true);
  Locked(second, [&] {
    second->subject_field->SetText("Again", false);
    EXPECT_TRUE(second->sauve_message(false, false, "Second", nullptr, nullptr));
  });
  // "Thanks", "Holiday" and "Second": the last save reached the shared list with no manager open.
  EXPECT_EQ(3, count_stationery());
}

TEST_F(StationeryWindowsTest, RenameKeepsAnUnchangedNameAndFollowsAFreeOne)
{
  entry_ref thanks = Put("a", "Thanks");
  Put("b", "Invitation");
  Build();
  AlertScript alerts;

  Select("Thanks");
  window->PostMessage('rest');
  Answer("Thanks");
  ASSERT_TRUE(EntryGone());
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ("Thanks", DisplayName(thanks));
  // An unchanged name is no rename, so the filters are not told.
  EXPECT_TRUE(filters.empty());

  // The row is still selected after the first answer, so the command works without another
  // Select().
  window->PostMessage('rest');
  Answer("Thank you \xc3\xa9");
  ASSERT_TRUE(EntryGone());
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ("Thank you \xc3\xa9", DisplayName(thanks));
  // The search gives an index, or -1 for a name that is not in the list.
  EXPECT_EQ(-1, recherche_stationery("Thanks"));
  EXPECT_GE(recherche_stationery("Thank you \xc3\xa9"), 0);
  std::vector<std::string> rows = Rows();
  EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "Thank you \xc3\xa9"));
  EXPECT_EQ((std::vector<std::string>{"Thanks>Thank you \xc3\xa9 renamed"}), filters);

  // The name of another stationery: Cancel in the alert keeps the entry
  // open, Replace accepts; both files then bear the name.
  window->PostMessage('rest');
  // Button 1 is Cancel. The refused entry stays open and takes the next answer.
  alerts.Expect("This stationery already exists!", 1);
  Answer("Invitation");
  ParlecSaisieStationeryWindow* still = Entry();
  ASSERT_NE(nullptr, still);
  // Entry() may find the window before it has handled the answer. Waiting here makes sure the
  // first alert is over before the second is scripted.
  ASSERT_TRUE(SyncLooper(still));
  alerts.Expect("This stationery already exists!", 0);
  Answer("Invitation");
  ASSERT_TRUE(EntryGone());
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ("Invitation", DisplayName(thanks));
  // Replacing in a rename does not remove the other file, so two stationeries now share one name.
  EXPECT_EQ(2, count_stationery());
}

TEST_F(StationeryWindowsTest, DeleteRemovesTheFileAndSwitchesFilterUsesOff)
{
  entry_ref thanks = Put("a", "Thanks");
  Put("b", "Invitation");
  Build();
  Select("Thanks");
  window->PostMessage('dsta');
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_FALSE(BEntry(&thanks).Exists());
  EXPECT_EQ((std::vector<std::string>{"Invitation"}), Rows());
  EXPECT_EQ(1, count_stationery());
  // A deletion passes an empty new name and false for renamed, hence nothing after the ">".
  EXPECT_EQ((std::vector<std::string>{"Thanks> off"}), filters);
}

TEST_F(StationeryWindowsTest, ADoubleClickOpensOrActivatesItsComposer)
{
  entry_ref thanks = Put("a", "Thanks");
  Build();
  Select("Thanks");
  window->PostMessage('ssta');
  ASSERT_TRUE(SyncLooper(window));
  // The composer is waited for separately, as the manager having handled the message does not
  // prove that it is listed yet.
  ASSERT_TRUE(WaitForCondition([] { return liste_fenetres_writer.CountItems() == 1; }));
  Locked(window, [&] { EXPECT_LT(window->liste->CurrentSelection(), 0); });
  EXPECT_NE(nullptr, ParlecApp::FindWindowWriter(&thanks));

  // Opening cleared the selection, so the row has to be chosen again.
  Select("Thanks");
  window->PostMessage('msta');
  ASSERT_TRUE(SyncLooper(window));
  // The file already has a composer, which is found by its entry_ref, so the count stays at 1.
  EXPECT_EQ(1, liste_fenetres_writer.CountItems());

  window->PostMessage('adst');
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_TRUE(WaitForCondition([] { return liste_fenetres_writer.CountItems() == 2; }));
}

TEST_F(StationeryWindowsTest, TheEntryAnswersAndAlwaysHandsBackTheText)
{
  liste_stationery = new StationeryList;
  Put("a", "Thanks");
  liste_stationery->charge_liste();
  // The answer is 0 if the name was cancelled or left as it was, 1 for a free name and 2 for a
  // taken one that the user agreed to replace.
  struct Case {
    const char* initial;
    const char* typed;
    uint32 code;
    int32 answer;
  } cases[] = {
      {nullptr, "Fresh", 'okad', 1},     {"Old", "Old", 'okad', 0},  {"Old", "Typed", 'caad', 0},
      {nullptr, "Thanks", 'okad', 2},    {"", "", 'okad', 0},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.typed);
    AlertScript alerts;
    if (one.answer == 2)
      alerts.Expect("This stationery already exists!", 0);
    auto* entry = new ParlecSaisieStationeryWindow(one.initial, one.initial != nullptr);
    String typed;
    // Go() blocks until the entry is answered, so it runs on another thread while this one types.
    auto answer = std::async(std::launch::async, [&] { return entry->Go(&typed); });
    Answer(one.typed, one.code);
    EXPECT_EQ(one.answer, answer.get());
    // The text comes back whatever the answer is, even "Typed" after 'caad'.
    EXPECT_STREQ(one.typed, typed.Text());
    ASSERT_TRUE(EntryGone());
  }

  // Into a small buffer the name is cut on a character boundary.
  auto* entry = new ParlecSaisieStationeryWindow(nullptr, false);
  // "abcd" and the two bytes of the last letter need seven bytes with the terminating zero. Five
  // would fit, but the fifth is half a letter, so the cut falls after "abcd".
  char buffer[6];
  auto answer = std::async(std::launch::async, [&] { return entry->Go(buffer, sizeof(buffer)); });
  Answer("abcd\xc3\xa9");
  EXPECT_EQ(1, answer.get());
  EXPECT_STREQ("abcd", buffer);
  ASSERT_TRUE(EntryGone());
}

TEST_F(StationeryWindowsTest, SharedMenusAreFilledFromTheList)
{
  Put("a", "Thanks");
  Put("b", "Invitation");
  Build();
  ParlecShellServices& services = shell_services();
  EXPECT_EQ(2, services.count_stationery());
  BMenu menu("stationery");
  // An item from an earlier filling; the count of 2 below shows that the menu is emptied first.
  menu.AddItem(new BMenuItem("stale", new BMessage('xxxx')));
  services.stationery_menu(&menu, 'nmwi');
  ASSERT_EQ(2, menu.CountItems());
  for (int32 i = 0; i < 2; i++) {
    // The items stand in the order of the list, and each carries the code that was asked for.
    EXPECT_STREQ(get_stationery(i)->name, menu.ItemAt(i)->Label());
    EXPECT_EQ(uint32('nmwi'), menu.ItemAt(i)->Message()->what);
  }
}

}  // namespace

// A composer's Save as Stationery asks in the name entry: a free name
// saves a new stationery and closes, the name of an existing one saves
// after Replace (the old file goes), Cancel saves nothing and keeps the
// composer. Closing a changed stationery with "Save as Stationery" offers
// its subject, which counts as typed.
TEST_F(StationeryWindowsTest, SaveAsStationeryFromAComposerNamesItInTheEntry)
{
  entry_ref old = Put("old", "Old");
  liste_stationery = new StationeryList;
  liste_stationery->charge_liste();
  // Reads the names from the files on disk, not from the list, so it shows what was really saved.
  auto names = [] {
    std::vector<std::string> found;
    for (const auto& file : std::filesystem::directory_iterator(Real(kStationery))) {
      entry_ref ref;
      BEntry((std::string(kStationery) + "/" + file.path().filename().string()).c_str()).GetRef(&ref);
      found.push_back(DisplayName(ref));
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  auto gone = [] { return WaitForCondition([] { return liste_fenetres_writer.CountItems() == 0; }); };
  // The rounds build on one another: the folder left by one is where the next begins.
  struct Case {
    const char* typed;
    uint32 code;
    bool replace;
    std::vector<std::string> after;
    bool closes;
  } cases[] = {
      {"Never", 'caad', false, {"Old"}, false},
      {"Fresh", 'okad', false, {"Fresh", "Old"}, true},
      {"Old", 'okad', true, {"Fresh", "Old"}, true},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.typed);
    AlertScript alerts;
    if (one.replace)
      alerts.Expect("This stationery already exists!", 0);
    auto* composer = new ParlecWriter_Window(0, true);
    Locked(composer, [&] { composer->subject_field->SetText("subject", false); });
    composer->PostMessage('sast');
    ParlecSaisieStationeryWindow* entry = Entry();
    ASSERT_NE(nullptr, entry);
    // The composer's subject is not offered on this path; the entry starts empty.
    Locked(entry, [&] { EXPECT_STREQ("", entry->entry->Text()); });
    Answer(one.typed, one.code);
    ASSERT_TRUE(EntryGone());
    if (one.closes) {
      EXPECT_TRUE(gone());
    } else {
      ASSERT_TRUE(SyncLooper(composer));
      EXPECT_EQ(1, liste_fenetres_writer.CountItems());
      // Cancel left this composer open. It is quit directly, without a request that could ask
      // something, so that the next round starts with none.
      if (composer->Lock())
        composer->Quit();
      gone();
    }
    EXPECT_EQ(one.after, names());
  }
  // The names are the same before and after the replacement, so this is what shows that the old
  // file went.
  EXPECT_FALSE(BEntry(&old).Exists());

  preferences->deletion = 1;
  AlertScript alerts;
  // Button 2 is "Save as Stationery", which leads on to the name entry.
  alerts.Expect("Do you want to cancel this message?", 2);
  auto* composer = new ParlecWriter_Window(0, true);
  Locked(composer, [&] {
    composer->subject_field->SetText("Monday", false);
    // Set by hand, so that the close request treats the message as changed.
    composer->modified = true;
  });
  composer->PostMessage(B_QUIT_REQUESTED);
  ParlecSaisieStationeryWindow* entry = Entry();
  ASSERT_NE(nullptr, entry);
  std::string offered;
  Locked(entry, [&] { offered = entry->entry->Text() != nullptr ? entry->entry->Text() : ""; });
  EXPECT_EQ("Monday", offered);
  // Accepted without typing: the offered "Monday" is saved, whereas a rename answered with its
  // unchanged name does nothing.
  entry->PostMessage('okad');
  ASSERT_TRUE(EntryGone());
  EXPECT_TRUE(gone());
  EXPECT_EQ((std::vector<std::string>{"Fresh", "Monday", "Old"}), names());
}
