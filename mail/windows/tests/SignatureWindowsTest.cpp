// The signature manager and editor: rows and buttons, Add and Modify with
// their refusals, closing an edited editor, deletion, import from a file,
// and composers reading the signatures while an editor stores them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlertScript.h"
#include "Application.h"
#include "Bitmap.h"
#include "File.h"
#include "FilePanel.h"
#include "ParlecGlobals.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecSignaturesWindow.h"
#include "ParlecWrappers.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "ShellTest.h"
#include "TypeConstants.h"

namespace {

// Drives the signature manager and its editors as live windows, by posting them message codes and
// then reading their views and the shared liste_signatures. The manager's codes open an editor,
// delete the selected row or import a file; 'okad' sent to an editor stores its fields in the
// list, or is refused with an alert. Windows work on their own threads, so views are touched under
// the window's lock and results are read after the looper has been synchronised. A stored editor
// hides but stays alive, which is why the tests tell hidden editors from closed ones. Teardown
// removes the editors first, then the manager, then the list.
class SignatureWindowsTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    // Has to come before the next line: make_signatures_window is a pointer that TearDown() sets
    // back to null.
    install_signature_windows();
    window = static_cast<ParlecSignaturesWindow*>(make_signatures_window());
    fenetre_signatures = window;
  }

  void TearDown() override
  {
    // Editors go while the list still exists, since an editor keeps a pointer to the signature it
    // edits.
    for (Parlec_saisie_signature_Window* editor : WindowsOf<Parlec_saisie_signature_Window>())
      QuitWindow(editor);
    // The flag is global, so it is raised just for this quit and lowered again before the next
    // test.
    on_quitte = true;
    if (window->Lock())
      window->Quit();
    on_quitte = false;
    fenetre_signatures = nullptr;
    make_signatures_window = nullptr;
    make_stationery_window = nullptr;
    // Deleted once no window of the test can reach it, and before the base class takes the test's
    // surroundings down.
    delete liste_signatures;
    liste_signatures = nullptr;
    ShellTest::TearDown();
  }

  void Locked(BWindow* w, const std::function<void()>& action)
  {
    // A failed ASSERT returns from this helper alone: the action is skipped and the calling test
    // goes on. An ASSERT inside the action likewise leaves just the action, so the window is still
    // unlocked.
    ASSERT_TRUE(w->Lock());
    action();
    w->Unlock();
  }

  void Send(BLooper* looper, BMessage message)
  {
    looper->PostMessage(&message);
    ASSERT_TRUE(SyncLooper(looper));
    // The first wait covers the message itself, the second whatever its handling posted to the
    // same looper.
    ASSERT_TRUE(SyncLooper(looper));
  }

  void ShowWindow()
  {
    window->Show();
    ASSERT_TRUE(SyncLooper(window));
  }

  std::vector<std::string> Rows()
  {
    std::vector<std::string> rows;
    // The strings are copied under the lock, so the caller can compare them while the window goes
    // on working.
    Locked(window, [&] {
      for (int32 i = 0; i < window->liste->CountItems(); i++)
        rows.push_back(window->liste->Row(i)->String());
    });
    return rows;
  }

  void Select(int32 row)
  {
    Locked(window, [&] { window->liste->Select(row, true); });
    // The buttons follow when the window handles the selection, so a test may read them after this
    // wait.
    ASSERT_TRUE(SyncLooper(window));
  }

  bool Enabled(ParlecButton* button)
  {
    bool on = false;
    Locked(window, [&] { on = button->IsEnabled(); });
    return on;
  }

  std::vector<Parlec_saisie_signature_Window*> Editors()
  {
    return WindowsOf<Parlec_saisie_signature_Window>();
  }

  // The editor that a manager command opened, once it has taken its
  // message.
  Parlec_saisie_signature_Window* OpenedBy(uint32 code)
  {
    // Hidden editors count as well, so the new one is recognised by the number growing, not by
    // being the sole editor. If none appears before the wait runs out the result is null, which
    // callers have to check.
    size_t before = Editors().size();
    Send(window, BMessage(code));
    Parlec_saisie_signature_Window* editor = nullptr;
    WaitForCondition([&] {
      std::vector<Parlec_saisie_signature_Window*> all = Editors();
      if (all.size() > before)
        editor = all.back();
      return editor != nullptr;
    });
    if (editor != nullptr)
      SyncLooper(editor);
    return editor;
  }

  void Type(Parlec_saisie_signature_Window* editor, const char* name, const char* text)
  {
    // A null argument leaves its field as it is, while an empty string clears it.
    Locked(editor, [&] {
      if (name != nullptr)
        editor->name_field->SetText(name);
      if (text != nullptr)
        editor->text_view->SetText(text);
    });
  }

  static bool Hidden(BWindow* w)
  {
    bool hidden = false;
    // A window that cannot be locked is reported as not hidden.
    if (w->Lock()) {
      hidden = w->IsHidden();
      w->Unlock();
    }
    return hidden;
  }

  ParlecSignaturesWindow* window = nullptr;
};

TEST_F(SignatureWindowsTest, RowsFollowTheListAndSelectionGovernsTheButtons)
{
  // The last two arguments are fortune and include_random, in that order.
  liste_signatures->ajouter(new SignatureData("work", "W", 0, 1));
  liste_signatures->ajouter(new SignatureData("home", "H", 0, 1));
  ShowWindow();
  EXPECT_EQ((std::vector<std::string>{"work", "home"}), Rows());
  Select(1);
  EXPECT_TRUE(Enabled(window->remove));
  EXPECT_TRUE(Enabled(window->modify));
  Locked(window, [&] { window->liste->DeselectAll(true); });
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_FALSE(Enabled(window->remove));
  EXPECT_FALSE(Enabled(window->modify));

  // Without a selection Delete and Modify do nothing.
  Send(window, BMessage('dsig'));
  Send(window, BMessage('msig'));
  EXPECT_EQ(2, count_signatures());
  EXPECT_TRUE(Editors().empty());

  // Delete takes the signature out of the list only: the file keeps it
  // until the manager is closed.
  liste_signatures->sauve_liste();
  Select(0);
  Send(window, BMessage('dsig'));
  EXPECT_EQ((std::vector<std::string>{"home"}), Rows());
  {
    // A new list loads the stored file, so its count is that of the file: still 2, although the
    // manager shows one row.
    SignaturesList onDisk;
    EXPECT_EQ(2, onDisk.CountItems());
    onDisk.MakeEmpty(true);
  }
  // Closing hides the manager and writes the list. The window object lives on until TearDown()
  // quits it.
  window->PostMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_TRUE(Hidden(window));
  SignaturesList onDisk;
  EXPECT_EQ(1, onDisk.CountItems());
  onDisk.MakeEmpty(true);  // the destructor would write the file again
}

// Pixels that differ between two copies of the window above a given line.
int32 DifferencesAbove(const BBitmap* a, const BBitmap* b, int32 limit)
{
  int32 count = 0;
  // Compares the 200 leftmost columns of rows 0 to limit - 1; both copies have to be at least that
  // large.
  for (int32 y = 0; y < limit; y++)
    for (int32 x = 0; x < 200; x++)
      if (!PixelProbe::SameColor(PixelProbe::BitmapPixel(a, x, y), PixelProbe::BitmapPixel(b, x, y)))
        count++;
  return count;
}

// The selected row is drawn highlighted across its width, and deselecting
// gives back the list's pixels as it opened. The window opens without a
// selection, so Delete and Modify start disabled.
TEST_F(SignatureWindowsTest, TheSelectedRowIsHighlighted)
{
  liste_signatures->ajouter(new SignatureData("work", "W", 0, 1));
  liste_signatures->ajouter(new SignatureData("home", "H", 0, 1));
  ShowWindow();
  EXPECT_FALSE(Enabled(window->remove));
  EXPECT_FALSE(Enabled(window->modify));
  // The list ends above the buttons, which lie in the window's last 30
  // pixels (the window opens 200 pixels high).
  constexpr int32 kListBottom = 165;
  std::unique_ptr<BBitmap> plain = PixelProbe::CopyWindow(window);
  ASSERT_NE(nullptr, plain);
  Select(1);
  std::unique_ptr<BBitmap> selected = PixelProbe::CopyWindow(window);
  // A highlight over 200 columns passes this bound with its sixth line: 6 x 200 = 1200 pixels.
  EXPECT_GT(DifferencesAbove(plain.get(), selected.get(), kListBottom), 1000);
  Locked(window, [&] { window->liste->DeselectAll(true); });
  ASSERT_TRUE(SyncLooper(window));
  std::unique_ptr<BBitmap> cleared = PixelProbe::CopyWindow(window);
  // No tolerance here: a single pixel left over from the highlight fails the test.
  EXPECT_EQ(0, DifferencesAbove(plain.get(), cleared.get(), kListBottom));
}

TEST_F(SignatureWindowsTest, NewSignaturesStartWithDefaultsAndRefuseEmptyAndDuplicateNames)
{
  ShowWindow();
  AlertScript alerts;
  Parlec_saisie_signature_Window* first = OpenedBy('adsi');
  ASSERT_NE(nullptr, first);
  Locked(first, [&] {
    EXPECT_STREQ("a_signature", first->name_field->Text());
    EXPECT_STREQ("", first->text_view->Text());
    EXPECT_FALSE(first->fortune_box->Value());
    EXPECT_TRUE(first->random_box->Value());
    EXPECT_STREQ("New Signature", first->Title());
  });
  // Stores the untouched defaults, so the name, fortune and include_random checked below are those
  // of a new signature.
  Send(first, BMessage('okad'));
  EXPECT_TRUE(Hidden(first));
  ASSERT_EQ(1, count_signatures());
  EXPECT_STREQ("a_signature", get_signature(0)->nom.Text());
  EXPECT_EQ(0, get_signature(0)->fortune);
  EXPECT_EQ(1, get_signature(0)->include_random);
  EXPECT_EQ((std::vector<std::string>{"a_signature"}), Rows());

  // This editor proposes "a_signature" again, which the first one has just stored, so sending it
  // unchanged is already a clash.
  Parlec_saisie_signature_Window* second = OpenedBy('adsi');
  ASSERT_NE(nullptr, second);
  // The alert is answered from the script with the button of that index. The answer has to be in
  // place before the message that raises the alert.
  alerts.Expect("The signature already exists", 0);
  Send(second, BMessage('okad'));
  // A refusal keeps the editor open, and the following attempts go on in the same window.
  EXPECT_FALSE(Hidden(second));
  alerts.Expect("The signature has no name", 0);
  Type(second, "", "x");
  Send(second, BMessage('okad'));
  EXPECT_EQ(1, count_signatures());

  // A name of any length is kept whole.
  std::string long_name(5000, 'n');
  Type(second, long_name.c_str(), "Ann\nExample");
  Locked(second, [&] { second->fortune_box->SetValue(true); });
  Send(second, BMessage('okad'));
  EXPECT_TRUE(Hidden(second));
  ASSERT_EQ(2, count_signatures());
  EXPECT_EQ(long_name, get_signature(1)->nom.Text());
  EXPECT_STREQ("Ann\nExample", get_signature(1)->signature.Text());
  EXPECT_EQ(1, get_signature(1)->fortune);
}

TEST_F(SignatureWindowsTest, ModifyEditsInPlaceAndItsOwnNameDoesNotClash)
{
  // Fortune on and random off are the reverse of a new signature's defaults, so the boxes checked
  // below must have been filled from this signature.
  liste_signatures->ajouter(new SignatureData("work", "W", 1, 0));
  liste_signatures->ajouter(new SignatureData("home", "H", 0, 1));
  ShowWindow();
  AlertScript alerts;
  Select(0);
  Parlec_saisie_signature_Window* editor = OpenedBy('msig');
  ASSERT_NE(nullptr, editor);
  Locked(editor, [&] {
    EXPECT_STREQ("work", editor->name_field->Text());
    EXPECT_STREQ("W", editor->text_view->Text());
    EXPECT_TRUE(editor->fortune_box->Value());
    EXPECT_FALSE(editor->random_box->Value());
    EXPECT_STREQ("Edit Signature", editor->Title());
    EXPECT_TRUE(editor->editing);
  });
  alerts.Expect("The signature already exists", 0);
  // Changes the name alone, to that of the other row. The text stays "W".
  Type(editor, "home", nullptr);
  Send(editor, BMessage('okad'));
  EXPECT_FALSE(Hidden(editor));
  // "work" is in the list already, but as the signature being edited, so no alert is scripted for
  // this store.
  Type(editor, "work", "W2");
  Send(editor, BMessage('okad'));
  EXPECT_TRUE(Hidden(editor));
  // The count stays at 2: the store wrote into the listed signature instead of adding another.
  ASSERT_EQ(2, count_signatures());
  EXPECT_STREQ("W2", get_signature(0)->signature.Text());

  // A double click opens the editor and leaves no row selected.
  Select(1);
  Parlec_saisie_signature_Window* invoked = OpenedBy('ssig');
  ASSERT_NE(nullptr, invoked);
  Locked(window, [&] { EXPECT_LT(window->liste->CurrentSelection(), 0); });
  Locked(invoked, [&] { EXPECT_STREQ("home", invoked->name_field->Text()); });
}

TEST_F(SignatureWindowsTest, ClosingAfterAKeyAsksWhatToDo)
{
  ShowWindow();
  AlertScript alerts;
  // Unchanged: the editor goes without a question.
  Parlec_saisie_signature_Window* quiet = OpenedBy('adsi');
  ASSERT_NE(nullptr, quiet);
  quiet->PostMessage(B_QUIT_REQUESTED);
  // An unchanged editor really goes instead of hiding, so the test waits for the window list to
  // empty rather than for the looper.
  ASSERT_TRUE(WaitForCondition([&] { return Editors().empty(); }));

  Parlec_saisie_signature_Window* editor = OpenedBy('adsi');
  ASSERT_NE(nullptr, editor);
  // Typing goes through KeyDown() because the question depends on a key having been pressed, not
  // on the text differing: "x" and a backspace leave it as it was.
  auto key = [&] {
    Locked(editor, [&] {
      editor->text_view->MakeFocus(true);
      editor->text_view->KeyDown("x", 1);
      editor->text_view->KeyDown("\b", 1);  // the text ends up unchanged
    });
    ASSERT_TRUE(SyncLooper(editor));
  };
  // Button 0 keeps the editor open, 1 hides it without storing, 2 stores and hides it. The stored
  // field is the number of signatures in the list after the round.
  struct Case {
    int32 button;
    bool hidden;
    int32 stored;
  } cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 1}};
  for (const Case& one : cases) {
    SCOPED_TRACE(one.button);
    // The rounds share one editor, and button 1 hides it, so it is shown again before the next
    // key.
    Locked(editor, [&] { editor->Show(); });
    key();
    alerts.Expect("Do you want to save the changes in", one.button);
    editor->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(SyncLooper(editor));
    EXPECT_EQ(one.hidden, Hidden(editor));
    EXPECT_EQ(one.stored, count_signatures());
    // The editor is still there after each answer, even when hidden.
    EXPECT_EQ(1u, Editors().size());
  }
}

TEST_F(SignatureWindowsTest, ImportTakesTheAttributeOrTheFileName)
{
  ShowWindow();
  std::filesystem::create_directories(Real(ParlecSignaturesWindow::kImportFolder));
  const std::string folder = ParlecSignaturesWindow::kImportFolder;
  std::ofstream(Real(folder + "/plain")) << "Ann\nExample Ltd\n";
  std::ofstream(Real(folder + "/named")) << "Named text";
  std::string long_name(6000, 'z');
  {
    BFile file((folder + "/named").c_str(), B_READ_WRITE);
    // The size takes in the terminating zero. The attribute is longer than usual names, to show
    // that an import does not cut it.
    file.WriteAttr("_signature", B_STRING_TYPE, 0, long_name.c_str(), long_name.size() + 1);
  }
  std::ofstream(Real(folder + "/empty")) << "E";
  {
    BFile file((folder + "/empty").c_str(), B_READ_WRITE);
    // The attribute holds just a terminating zero. Such an empty name counts as none, so the file
    // name "empty" is used.
    file.WriteAttr("_signature", B_STRING_TYPE, 0, "", 1);
  }

  // The panel starts in the platform mail program's folder.
  Send(window, BMessage('isig'));
  BFilePanel* panel = nullptr;
  // The window's thread owns the panel pointer, so it is read under the lock.
  Locked(window, [&] { panel = window->panel; });
  ASSERT_NE(nullptr, panel);
  entry_ref start;
  panel->GetPanelDirectory(&start);
  BEntry expected(folder.c_str());
  entry_ref expected_ref;
  expected.GetRef(&expected_ref);
  EXPECT_EQ(expected_ref, start);

  // "plain" comes twice: unlike the editor, the import accepts a name that is already listed,
  // which makes four rows.
  for (const char* name : {"plain", "named", "empty", "plain"}) {
    // Plays the panel's answer, an 'isir' message with the chosen file under "refs".
    BMessage reply('isir');
    entry_ref ref;
    BEntry((folder + "/" + name).c_str()).GetRef(&ref);
    reply.AddRef("refs", &ref);
    Send(window, reply);
  }
  Send(window, BMessage('isir'));  // no refs: only the panel goes
  Locked(window, [&] { EXPECT_EQ(nullptr, window->panel); });
  ASSERT_EQ(4, count_signatures());
  EXPECT_EQ((std::vector<std::string>{"plain", long_name, "empty", "plain"}), Rows());
  EXPECT_STREQ("Ann\nExample Ltd\n", get_signature(0)->signature.Text());
  EXPECT_STREQ("Named text", get_signature(1)->signature.Text());
  // Imported signatures get the same settings as new ones: fortune off, random on.
  EXPECT_EQ(0, get_signature(1)->fortune);
  EXPECT_EQ(1, get_signature(1)->include_random);
}

TEST_F(SignatureWindowsTest, ComposersReadWhileEditorsStoreAndDelete)
{
  liste_signatures->ajouter(new SignatureData("work", "W", 0, 1));
  ShowWindow();
  Select(0);
  Parlec_saisie_signature_Window* editor = OpenedBy('msig');
  ASSERT_NE(nullptr, editor);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::thread composer([&] {
    while (!stop) {
      // The lock is held from the lookup to the last use of the data, so that a store or a
      // deletion cannot come between them.
      std::lock_guard<SignaturesList> hold(*liste_signatures);
      // Null once the signature has been deleted, which happens while this thread is still
      // running.
      if (SignatureData* data = retourne_signature("work"))
        EXPECT_FALSE(std::string(data->signature.Text()).empty());
      if (SignatureData* data = random_signature())
        EXPECT_NE(nullptr, data->nom.Text());
      reads++;
    }
  });
  for (int i = 0; i < 30; i++) {
    Type(editor, "work", ("text " + std::to_string(i)).c_str());
    Send(editor, BMessage('okad'));
    // The store has hidden the editor, so it is shown again for the next round.
    Locked(editor, [&] { editor->Show(); });
  }
  // The signature goes while the editor holds it; a store then changes an
  // object no longer listed.
  Select(0);
  Send(window, BMessage('dsig'));
  Type(editor, "work", "after");
  Send(editor, BMessage('okad'));
  stop = true;
  // The thread uses locals of this test by reference, so it has to end before they do.
  composer.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(0, count_signatures());
  // The editor's pointer outlives the deletion: the text went into the removed signature while the
  // list stays empty.
  Locked(editor, [&] { EXPECT_STREQ("after", editor->edited->signature.Text()); });
}

}  // namespace
