// The enclosure list and its rows in a hidden window on the headless
// display, over message files of a scratch virtual root: rows and their
// order, path lists, labels and sizes, and the commands that change the
// message file or the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "Application.h"
#include "EventInjector.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Messenger.h"
#include "NodeInfo.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVWindow.h"
#include "Roster.h"
#include "ParlecEnclosuresList.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMenu.h"
#include "ParlecMimeTypesList.h"
#include "ParlecTempFiles.h"
#include "Path.h"
#include "ShellTest.h"

namespace {

// Records the 'modi' notices the list posts to its window.
class RecordingWindow : public QVWindow {
public:
  RecordingWindow()
      : QVWindow(QVRect<int32>(50, 50, 550, 350), "Enclosures", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, 0)
  {
  }
  void MessageReceived(BMessage* message) override
  {
    // The notice is counted and goes no further; other messages keep the window's normal handling.
    if (message->what == 'modi')
      modified++;
    else
      QVWindow::MessageReceived(message);
  }
  // Atomic because the window's thread increments it while the test's thread reads it without the
  // window lock.
  std::atomic<int32> modified{0};
};

// A message with a text part and three attached parts a, b and c.
const char kThreeParts[] =
    "Subject: parts\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nQUFB\r\n"
    "--b\r\nContent-Type: text/plain; name=\"b.txt\"\r\n"
    "Content-Disposition: attachment; filename=\"b.txt\"\r\n\r\nBBBB\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"c.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nQ0NDQ0M=\r\n"
    "--b--\r\n";

// A drop target in the file manager's place: it answers 'PGET' for "Path"
// with its folder, or keeps the request and never answers.
class DropTarget : public BHandler {
public:
  // A null folder is stored as an empty string, which MessageReceived takes as the mode that keeps
  // the request unanswered.
  explicit DropTarget(const char* folder) : BHandler("drop target"), fFolder(folder != nullptr ? folder : "") {}
  void MessageReceived(BMessage* message) override
  {
    if (message->what != 'PGET') {
      BHandler::MessageReceived(message);
      return;
    }
    if (fFolder.empty()) {
      // Detaching takes the message from the looper, which would otherwise delete it after this
      // call. Deleting a message whose sender waits for an answer can itself send a reply, so
      // keeping it makes the sender run into its timeout.
      fKept.reset(Looper()->DetachCurrentMessage());
      return;
    }
    BMessage reply(B_REPLY);
    entry_ref folder;
    BEntry(fFolder.c_str()).GetRef(&folder);
    reply.AddRef("result", &folder);
    message->SendReply(&reply);
  }

private:
  std::string fFolder;
  std::unique_ptr<BMessage> fKept;
};

}  // namespace

// Each test starts with a mail folder and a files folder under the scratch root and a window that
// is not running yet. A test prepares its files and message first, then attaches the list and runs
// the window, mostly through Make. From then on it reaches the list through Locked, or through
// Send for commands that should arrive as messages.
class EnclosuresListTest : public ShellTest {
protected:
  static constexpr const char* kIn = "/boot/home/mail/in";
  static constexpr const char* kFiles = "/boot/home/files";

  void SetUp() override
  {
    ShellTest::SetUp();
    std::filesystem::create_directories(Real(kIn));
    std::filesystem::create_directories(Real(kFiles));
    fWindow = new RecordingWindow();
    fRoot = new QVControl(nullptr, 0);
    fContainer = new QVContainer(QVRect<int32>(0, 0, 500, 300), "view");
    fContainer->SetContent(fRoot);
    fWindow->AddChild(fContainer);
  }

  void TearDown() override
  {
    // Quit needs the lock and destroys the window together with its views, so there is no Unlock
    // afterwards and fList must not be used again.
    if (fWindow->Lock())
      fWindow->Quit();
    // This global outlives the fixture, and one test points it at a folder of its scratch root, so
    // it is reset for the tests that follow.
    dossier_enclosures = BDirectory();
    ShellTest::TearDown();
  }

  // Builds the list in the window and runs the window.
  void Make(int32 load_mode, bool writer, const entry_ref* message)
  {
    // The list is attached before Run starts the window's thread, so no lock is needed here. Files
    // and messages the list should find are best written before this call.
    fList = new ParlecEnclosuresList(load_mode, writer, message, nullptr);
    fRoot->AddChild(fList, nullptr);
    fWindow->Run();
  }

  // Runs `work` in the window's thread with the window locked.
  template <class Work>
  void Locked(Work work)
  {
    // The work is called directly by the test, and the lock keeps the window's thread away from
    // the list meanwhile. A failing ASSERT inside the work returns from that lambda alone, so
    // Unlock still runs and the test goes on after this call.
    ASSERT_TRUE(fWindow->Lock());
    work();
    fWindow->Unlock();
  }

  // Call this outside Locked: while the test holds the window's lock, the window's thread cannot
  // dispatch the message to the list.
  void Send(BMessage message)
  {
    ASSERT_EQ(B_OK, BMessenger(fList).SendMessage(&message));
    // Twice: what the command posts to the window comes after the first.
    ASSERT_TRUE(SyncLooper(fWindow));
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  // Writes through the real path but returns the virtual one, which is what the list and the Be
  // classes work with. A null type leaves the file without a type set here.
  static std::string WriteFile(const std::string& name, const std::string& bytes, const char* type = nullptr)
  {
    std::string path = std::string(kFiles) + "/" + name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before its type is set or its size is read.
    std::ofstream(Real(path), std::ios::binary) << bytes;
    if (type != nullptr) {
      BNode node(path.c_str());
      BNodeInfo(&node).SetType(type);
    }
    return path;
  }

  // The file itself need not exist as long as its folder does; the tests use this to get a
  // reference to a file that is not there.
  static entry_ref RefOf(const std::string& path)
  {
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // Files the message as the mail looper does: parts are read once.
  static entry_ref PutMessage(const std::string& name, const std::string& bytes)
  {
    std::string path = std::string(kIn) + "/" + name;
    std::ofstream(Real(path), std::ios::binary) << bytes;
    entry_ref ref = RefOf(path);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    return ref;
  }

  // File rows give their full virtual path and message parts their bare name, so expected lists
  // mix both forms. Call it with the window locked.
  std::vector<std::string> Names()
  {
    std::vector<std::string> names;
    for (int32 i = 0; i < fList->CountItems(); i++)
      names.push_back(fList->RowAt(i)->name.Text());
    return names;
  }

  RecordingWindow* fWindow = nullptr;
  QVControl* fRoot = nullptr;
  QVContainer* fContainer = nullptr;
  ParlecEnclosuresList* fList = nullptr;
};

TEST(EnclosureSizeText, Ranges)
{
  // Whole KB values run up to 999 * 1024 = 1022976. One byte more switches to MB, where 1022977 /
  // 1048576 is about 0.98 and is shown as 1.0. The number in MB is padded to four characters,
  // hence the leading space that 150.0 does not have. A negative size stays in bytes.
  const struct {
    int64 size;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},           {-3, "-3 bytes"},        {1023, "1023 bytes"},
      {1024, "1 KB"},           {1022976, "999 KB"},     {1022977, " 1.0 MB"},
      {1048576, " 1.0 MB"},     {157286400, "150.0 MB"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(c.text, parlec_enclosure_size_text(c.size).Text()) << c.size;
}

TEST_F(EnclosuresListTest, RowsFollowFilesThenPartsAndPartsKeepTheirOwnIndex)
{
  std::string one = WriteFile("one.txt", "1", "text/plain");
  std::string two = WriteFile("two.png", std::string(2048, 'x'), "image/png");
  entry_ref message = PutMessage("m", kThreeParts);
  {
    ParlecMail mail(&message);
    // Each path is escaped on its own before the joining star is added, so the star between them
    // can be told from one inside a name.
    mail.set_enclosures((ParlecMail::escape_enclosure_path(one.c_str()) + "*" +
                         ParlecMail::escape_enclosure_path(two.c_str()).Text())
                            .Text(),
                        false);
    // The count is stored apart from the path list and has to agree with it: two paths, so 2.
    mail.set_nb_enclosures(2);
  }
  Make(4, false, &message);
  Locked([&] {
    // With load mode 4, a null argument makes the list read the message given to its constructor.
    fList->reload(nullptr);
    ASSERT_EQ(5, fList->CountItems());
    EXPECT_EQ((std::vector<std::string>{one, two, "a.bin", "b.txt", "c.bin"}), Names());
    const int32 kinds[] = {ENCLOSURE_FILE, ENCLOSURE_FILE, ENCLOSURE_MAIL, ENCLOSURE_MAIL, ENCLOSURE_MAIL};
    for (int32 i = 0; i < 5; i++)
      EXPECT_EQ(kinds[i], fList->RowAt(i)->kind) << i;
    EXPECT_STREQ("image/png", fList->RowAt(1)->type.Text());
    EXPECT_STREQ("2 KB", fList->RowAt(1)->size_text.Text());
    // QUFB is the four-character base64 form of the three bytes AAA, and the row gives the encoded
    // length.
    EXPECT_STREQ("4 bytes", fList->RowAt(2)->size_text.Text());  // as encoded
    // Rows of files keep their position; parts count among parts only,
    // whatever is selected.
    fList->Select(3, false);
    // Entry i + 1 belongs to row i, so the first -1 is the answer for row -1. Rows 0 and 1 are
    // files and keep 0 and 1; rows 2 to 4 are parts and start again at 0.
    const int32 expected[] = {-1, 0, 1, 0, 1, 2};
    for (int32 i = -1; i < 5; i++)
      EXPECT_EQ(expected[i + 1], fList->enclosure_index(i)) << i;
    EXPECT_STREQ("5 enclosures", fList->Label());
    EXPECT_EQ(2, fList->compte_file());
    EXPECT_EQ(0, fList->compte_forward());
    // A viewer list: "Encoded Size", and Delete… in its menu.
    EXPECT_STREQ("Encoded Size", fList->FindColumnByID(2)->Label());
    EXPECT_EQ(3, fList->PopUp()->CountItems());
    EXPECT_EQ(18, fList->RowAt(0)->Height());
  });
}

// A secondary click on a row opens the row's menu under the pointer, also
// on a row below the first one and in a window away from the screen's
// corner.
TEST_F(EnclosuresListTest, TheRowMenuOpensUnderThePointer)
{
  entry_ref message = PutMessage("m", kThreeParts);
  Make(4, false, &message);
  // Shown and laid out, as a user sees it.
  fWindow->Show();
  ASSERT_TRUE(SyncLooper(fWindow));
  BPoint click;
  Locked([&] {
    fList->reload(nullptr);
    // The list needs room and a finished layout before a row's rectangle is asked for, otherwise
    // the click would be computed from stale positions.
    fList->SetUserMinSize(QVPoint<int32>(400, 200));
    fContainer->ResetLayout(nullptr, true);
    ASSERT_EQ(3, fList->CountItems());
    // Row 2 is used because a menu placed relative to the list's top rather than to the pointer
    // would still look nearly right on row 0.
    QVRect<int32> row = fList->ItemRect(2);
    QVPoint<int32> at = fList->ConvertToListView(QVPoint<int32>(row.left + 30, row.top + 5));
    click = BPoint(at.x, at.y);
  });
  // The click is in window coordinates and the menu's frame in screen coordinates. With the window
  // at (50, 50), a click at (40, 25) should open the menu at (90, 75).
  BPoint expected = click + fWindow->Frame().LeftTop();


  EventInjector input(fWindow);
  ASSERT_EQ(B_OK, input.MouseDown(click, B_SECONDARY_MOUSE_BUTTON));
  BWindow* menu = nullptr;
  // The menu is a window of its own that opens on another thread some time after the press, so the
  // test polls for its title.
  ASSERT_TRUE(WaitForCondition([&] {
    menu = FindWindowOf<BWindow>([](BWindow* window) { return std::string(window->Title()) == "popup"; });
    return menu != nullptr;
  }));
  // The menu stays open until it is told to close.
  BPoint opened(-1, -1);
  // If the lock fails, the point keeps its initial (-1, -1) and the comparison below reports it.
  if (menu->Lock()) {
    opened = menu->Frame().LeftTop();
    menu->Unlock();
  }
  EventInjector(menu).PressKey(std::string(1, B_ESCAPE));
  input.MouseUp(click);
  EXPECT_EQ(expected, opened) << "clicked at " << expected.x << "," << expected.y << ", opened at " << opened.x
                              << "," << opened.y;
  ASSERT_TRUE(SyncLooper(fWindow));
  // The secondary press also selects the row it hits, here row 2.
  Locked([&] { EXPECT_EQ(2, fList->CurrentSelection()); });
}

TEST_F(EnclosuresListTest, ComposerListNeverReadsTheMessageAndCountsItsRows)
{
  entry_ref message = PutMessage("m", kThreeParts);
  QVControl* pane = new QVControl("pane", 0);
  fRoot->AddChild(pane, nullptr);
  // Built by hand instead of through Make, which passes no pane. The list repeats its label on the
  // pane given here.
  fList = new ParlecEnclosuresList(0, true, &message, pane);
  fRoot->AddChild(fList, nullptr);
  fWindow->Run();
  Locked([&] {
    // The message has three attached parts, yet a composer list in load mode 0 takes none of them,
    // even when the message is passed to reload.
    fList->reload(&message);
    EXPECT_EQ(0, fList->CountItems());
    EXPECT_STREQ("No enclosure", fList->Label());
    EXPECT_STREQ("No enclosure", pane->Label());
    EXPECT_STREQ("Size", fList->FindColumnByID(2)->Label());
    EXPECT_EQ(2, fList->PopUp()->CountItems());
    entry_ref a = RefOf(WriteFile("a", "a"));
    fList->AddRef(&a, ENCLOSURE_FILE, true);
    EXPECT_STREQ("1 enclosure", pane->Label());
    // The same file may be attached twice: AddRef does not look for an existing row, unlike the
    // add-on case tested further down.
    fList->AddRef(&a, ENCLOSURE_FILE, true);
    EXPECT_STREQ("2 enclosures", fList->Label());
    // The reference can be made because the folder exists, but AddRef adds no row for a file that
    // is not there, so the count stays at 2.
    entry_ref missing = RefOf(std::string(kFiles) + "/missing");
    fList->AddRef(&missing, ENCLOSURE_FILE, true);
    EXPECT_EQ(2, fList->CountItems());
  });
}

TEST_F(EnclosuresListTest, PathListsSurviveStarsAndBackslashesInNames)
{
  std::string plain = WriteFile("plain", "p");
  std::string star = WriteFile("a*b", "s");
  // The name on disk is back\slash\, ending in a backslash. Unescaped, that last character would
  // seem to belong to a separator following it.
  std::string slash = WriteFile("back\\slash\\", "b");
  std::string forward = WriteFile("fwd*", "f");
  entry_ref message = PutMessage("draft", "Subject: draft\r\n\r\nbody\r\n");
  Make(4, true, &message);
  Locked([&] {
    for (const std::string& path : {plain, star, slash}) {
      entry_ref ref = RefOf(path);
      fList->AddRef(&ref, ENCLOSURE_FILE, true);
    }
    entry_ref ref = RefOf(forward);
    fList->AddRef(&ref, ENCLOSURE_FORWARD, true);
    EXPECT_EQ(3, fList->compte_file());
    EXPECT_EQ(1, fList->compte_forward());
    EXPECT_EQ(0, fList->compte_redirect());
    EXPECT_EQ(0, fList->compte_addon());
    String files, forwards, redirects;
    fList->chaine_file(&files);
    fList->chaine_forward(&forwards);
    fList->chaine_redirect(&redirects);
    // In the joined list a star within a name becomes \* and a backslash becomes \\, while a bare
    // star separates two paths. The first path has neither and stays as it is.
    EXPECT_EQ(plain + "*" + std::string(kFiles) + "/a\\*b*" + std::string(kFiles) + "/back\\\\slash\\\\",
              files.Text());
    EXPECT_EQ(std::string(kFiles) + "/fwd\\*", forwards.Text());
    EXPECT_STREQ("", redirects.Text());
    String one;
    // The form with an index takes a row number and gives that row's path without escapes. Row 3
    // is the forward; row 0 is a plain file, so asking for it as a forward yields an empty string.
    fList->chaine_forward(3, &one);
    EXPECT_EQ(forward, one.Text());
    fList->chaine_forward(0, &one);
    EXPECT_STREQ("", one.Text());

    // Stored with the draft and read back: the same rows.
    {
      // The stored lists must come with matching counts, three files and one forward. Reading them
      // back restores both the names and the order, with files before forwards.
      ParlecMail mail(&message);
      mail.set_enclosures(files.Text(), false);
      mail.set_nb_enclosures(3);
      mail.set_forward_enclosures(forwards.Text(), false);
      mail.set_nb_forward_enclosures(1);
    }
    std::vector<std::string> before = Names();
    fList->load_mode = 4;
    fList->reload(nullptr);
    EXPECT_EQ(before, Names());
  });

  // A list written before paths were escaped reads as it did.
  String entry;
  EXPECT_EQ(6, ParlecMail::recherche_enclosures(String("/a\\b/c*/d"), 0, &entry));
  EXPECT_STREQ("/a\\b/c", entry.Text());
}

TEST_F(EnclosuresListTest, FileRowsShowWhatTheFileGives)
{
  std::string gone = WriteFile("gone.png", "x", "image/png");
  // The name has 26 characters: 10 for report.txt, 12 spaces and 4 more. The forward row shows the
  // first 11 of them, which is why the expected text ends in one space.
  std::string forwarded = WriteFile("report.txt" + std::string(16 - 4, ' ') + "5f3e", "x");
  std::string short_name = WriteFile("short", "x");
  Make(0, true, nullptr);
  Locked([&] {
    entry_ref ref = RefOf(gone);
    std::filesystem::remove(Real(gone));
    // The row is constructed directly because AddRef would not add one for a file already removed.
    // Its size then reads as a dash and its type falls back to the general binary type, although
    // the file had been marked as a PNG.
    fList->AddItem(new ParlecEnclosureStringItem(fList->PopUp(), &ref, ENCLOSURE_FILE, true), -1, false);
    EXPECT_STREQ("-", fList->RowAt(0)->size_text.Text());
    EXPECT_STREQ("application/octet-stream", fList->RowAt(0)->type.Text());
    entry_ref f = RefOf(forwarded);
    entry_ref s = RefOf(short_name);
    fList->AddRef(&f, ENCLOSURE_FORWARD, true);
    fList->AddRef(&s, ENCLOSURE_REDIRECT, true);
    EXPECT_STREQ("report.txt ", fList->RowAt(1)->NameText().Text());
    // Five characters are too few to hold such a suffix, so the name is shown whole.
    EXPECT_STREQ("short", fList->RowAt(2)->NameText().Text());
    // Shortening affects the displayed text alone; the row still holds the full path.
    EXPECT_EQ(short_name, fList->RowAt(2)->name.Text());
  });
}

TEST_F(EnclosuresListTest, AddOnDataSavedTwiceKeepsOneRow)
{
  std::string data = WriteFile("addon.dat", "d");
  std::string file = WriteFile("f", "f");
  Make(0, true, nullptr);
  Locked([&] {
    entry_ref a = RefOf(data), f = RefOf(file);
    fList->AddRefAddOn(&a, ENCLOSURE_ADDON, true);
    fList->AddRef(&f, ENCLOSURE_FILE, true);
    // Adding the same add-on file again leaves one row for it, now at the end: the order changes
    // from add-on, file to file, add-on.
    fList->AddRefAddOn(&a, ENCLOSURE_ADDON, true);
    EXPECT_EQ(2, fList->CountItems());
    EXPECT_EQ(1, fList->compte_addon());
    EXPECT_EQ(ENCLOSURE_ADDON, fList->RowAt(1)->kind);
  });
}

TEST_F(EnclosuresListTest, DeletingPartsRemovesTheChosenOnesFromTheMessage)
{
  entry_ref message = PutMessage("m", kThreeParts);
  Make(4, false, &message);
  Locked([&] { fList->reload(nullptr); });
  AlertScript alerts;
  // Button 0 declines the question and button 1 confirms it, so the first round must leave the
  // three parts in place. The answer is scripted before the command is sent, because the list asks
  // while handling it.
  alerts.Expect("Are you sure", 0);
  Locked([&] { fList->Select(1, false); });
  Send(BMessage('dele'));
  Locked([&] { EXPECT_EQ((std::vector<std::string>{"a.bin", "b.txt", "c.bin"}), Names()); });

  // The first and the last at once: each removal renumbers those after it.
  alerts.Expect("Are you sure", 1);
  Locked([&] {
    fList->Select(0, false);
    // Select replaces the selection, so the second row is marked through its own flag. That gives
    // a selection with a gap, and the assertions make sure row 1 is outside it.
    fList->RowAt(2)->SetSelect(true);
    ASSERT_TRUE(fList->IsItemSelected(0));
    ASSERT_TRUE(fList->IsItemSelected(2));
    ASSERT_FALSE(fList->IsItemSelected(1));
  });
  Send(BMessage('dele'));
  Locked([&] {
    // After a.bin at index 0 is removed, c.bin moves from index 2 to index 1. Still using 2 would
    // miss it, and the list would not end up with b.txt alone.
    EXPECT_EQ((std::vector<std::string>{"b.txt"}), Names());
    EXPECT_STREQ("1 enclosure", fList->Label());
  });
  // The message is opened again to show that the parts left the file itself, not just the rows.
  ParlecMail mail(&message);
  EXPECT_EQ(1, mail.compte_mail_enclosures());
}

TEST_F(EnclosuresListTest, RemovingRowsDropsThemAndOnlyAddOnFilesOfTheEnclosuresFolder)
{
  std::filesystem::create_directories(Real("/boot/home/config/settings/Vandoral/Parlec/enclosures"));
  // This global names the folder whose add-on files are deleted along with their rows. It must be
  // set before the command runs; TearDown resets it.
  dossier_enclosures.SetTo("/boot/home/config/settings/Vandoral/Parlec/enclosures");
  std::string inside = "/boot/home/config/settings/Vandoral/Parlec/enclosures/data";
  std::ofstream(Real(inside)) << "d";
  std::string outside = WriteFile("elsewhere", "e");
  std::string plain = WriteFile("plain", "p");
  entry_ref message = PutMessage("draft", "Subject: draft\r\n\r\nbody\r\n");
  Make(0, true, &message);
  Locked([&] {
    for (const std::string& path : {inside, outside}) {
      entry_ref ref = RefOf(path);
      fList->AddRef(&ref, ENCLOSURE_ADDON, true);
    }
    entry_ref ref = RefOf(plain);
    fList->AddRef(&ref, ENCLOSURE_FILE, true);
    // Selects the range from row 0 to row 1, the two add-on rows, and leaves the plain file
    // unselected.
    fList->Select(0, 1, false);
  });
  Send(BMessage('reme'));
  Locked([&] { EXPECT_EQ((std::vector<std::string>{plain}), Names()); });
  // Both removed rows were add-ons, but only the file in the enclosures folder is deleted. The one
  // elsewhere survives, as its row's kind alone is not enough.
  EXPECT_FALSE(std::filesystem::exists(Real(inside)));
  EXPECT_TRUE(std::filesystem::exists(Real(outside)));
  EXPECT_TRUE(std::filesystem::exists(Real(plain)));
  // Removing two rows in one command posts a single notice, not one for each row.
  EXPECT_EQ(1, fWindow->modified.load());
  ParlecMail mail(&message);
  EXPECT_EQ(0, mail.compte_addon_enclosures());
}

TEST_F(EnclosuresListTest, DropsAddFilesOnlyToComposerLists)
{
  std::string a = WriteFile("a", "a"), b = WriteFile("b", "b");
  BMessage drop('DATA');
  {
    entry_ref ref = RefOf(a);
    drop.AddRef("refs", &ref);
  }
  {
    // A folder sits between the two files, so the test also shows that refusing it does not end
    // the handling of the drop.
    entry_ref ref = RefOf(kFiles);
    drop.AddRef("refs", &ref);
  }
  {
    entry_ref ref = RefOf(b);
    drop.AddRef("refs", &ref);
  }
  Make(0, true, nullptr);
  {
    AlertScript alerts;
    alerts.Expect("Only File !!!", 0);
    Send(drop);
    EXPECT_EQ(1u, alerts.Shown().size());
  }
  Locked([&] {
    EXPECT_EQ((std::vector<std::string>{a, b}), Names());
    // The selection moves to the last file added, b in row 1.
    EXPECT_EQ(1, fList->CurrentSelection());
  });
  // Each accepted file posts one notice and the refused folder posts none: three references, two
  // notices.
  EXPECT_EQ(2, fWindow->modified.load());
}

TEST_F(EnclosuresListTest, ViewerListTakesNoDrop)
{
  std::string a = WriteFile("a", "a");
  BMessage drop('DATA');
  {
    entry_ref ref = RefOf(a);
    drop.AddRef("refs", &ref);
  }
  Make(4, false, nullptr);
  Send(drop);
  Locked([&] { EXPECT_EQ(0, fList->CountItems()); });
  EXPECT_EQ(0, fWindow->modified.load());
}

TEST_F(EnclosuresListTest, ReferencesAddRowsByKindAndRemoteForwardsAreIgnored)
{
  std::string a = WriteFile("a", "a"), f = WriteFile("f", "f");
  Make(0, true, nullptr);
  BMessage plain('ader');
  {
    entry_ref ref = RefOf(a);
    plain.AddRef("refs", &ref);
  }
  Send(plain);
  BMessage forward('inse');
  {
    entry_ref ref = RefOf(f);
    forward.AddRef("refs", &ref);
  }
  forward.AddBool("forward", false);  // its presence decides
  // The two commands differ in their code and in the forward field, whose false value still gives
  // a forward row.
  Send(forward);
  Locked([&] {
    ASSERT_EQ(2, fList->CountItems());
    EXPECT_EQ(ENCLOSURE_FILE, fList->RowAt(0)->kind);
    EXPECT_EQ(ENCLOSURE_FORWARD, fList->RowAt(1)->kind);
    // Adding files also records the folder they came from. The pointer is checked first because
    // the next line dereferences it.
    ASSERT_NE(nullptr, fList->add_folder);
    EXPECT_EQ(RefOf(kFiles), *fList->add_folder);
  });
  EXPECT_EQ(2, fWindow->modified.load());
}

TEST_F(EnclosuresListTest, ComposerDeleteKeyRemovesTheRowButNotTheFile)
{
  std::string a = WriteFile("a", "a"), b = WriteFile("b", "b");
  Make(0, true, nullptr);
  Locked([&] {
    for (const std::string& path : {a, b}) {
      entry_ref ref = RefOf(path);
      fList->AddRef(&ref, ENCLOSURE_FILE, true);
    }
    fList->Select(1, false);
    // With Command held the key is not the list's.
    EXPECT_FALSE(fList->KeyDown("\x08", B_COMMAND_KEY, 0));
    EXPECT_EQ(2, fList->CountItems());
    // The delete character removes the selected row. As row 1 was the last one, the selection
    // falls back to row 0.
    fList->KeyDown("\x7f", 0, 0);
    EXPECT_EQ((std::vector<std::string>{a}), Names());
    EXPECT_EQ(0, fList->CurrentSelection());
  });
  // The row was removed while the test held the lock, so the window's thread can count the posted
  // notice only afterwards. Without this wait the count below could still be 0.
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_TRUE(std::filesystem::exists(Real(b)));
  EXPECT_EQ(1, fWindow->modified.load());
}

TEST_F(EnclosuresListTest, OpenedPartsLiveUntilTheNextReloadAndHostileNamesStayInside)
{
  // One part name climbs out of its folder, one contains a slash and one has 300 characters, more
  // than the 255 bytes that common file systems allow for a file name.
  const std::string hostile =
      "Subject: names\r\nMime-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"../../x\"\r\n\r\nX\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"a/b\"\r\n\r\nY\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"" + std::string(300, 'n') + "\"\r\n\r\nZ\r\n"
      "--b--\r\n";
  entry_ref message = PutMessage("m", hostile);
  Make(4, false, &message);
  Locked([&] {
    fList->reload(nullptr);
    ASSERT_EQ(3, fList->CountItems());
    fList->Select(0, 2, false);
  });
  Send(BMessage('slen'));
  std::vector<std::string> opened;
  Locked([&] {
    // The references are turned into paths under the lock and kept in the test's own vector, which
    // stays usable after the list forgets them at the reload.
    for (const entry_ref& ref : fList->OpenedParts()) {
      BPath path;
      BEntry(&ref).GetPath(&path);
      opened.push_back(path.Path());
    }
  });
  ASSERT_EQ(3u, opened.size());
  std::string folder;
  ASSERT_TRUE(parlec_private_temp_folder(&folder));
  // Each path must begin with the private folder and a slash, and have no further slash after
  // that. The search starts at size + 1 to skip the separator itself, so a file in a subfolder
  // would fail too.
  for (const std::string& path : opened) {
    EXPECT_EQ(folder + "/", path.substr(0, folder.size() + 1)) << path;
    EXPECT_EQ(std::string::npos, path.find('/', folder.size() + 1)) << path;
    EXPECT_TRUE(std::filesystem::exists(Real(path))) << path;
  }
  // Reloading removes the copies made for opening, so the paths collected above must no longer
  // exist.
  Locked([&] { fList->reload(nullptr); });
  for (const std::string& path : opened)
    EXPECT_FALSE(std::filesystem::exists(Real(path))) << path;
}

// A received message's HTML part is offered beside its attachments: it
// opens in the browser through the platform's launcher and is saved as a
// page; a composer offers none.
TEST_F(EnclosuresListTest, TheHtmlPartIsOfferedAndOpensInTheBrowser)
{
  // The HTML sits in an alternative group nested in the mixed message and has no name of its own.
  // Its row is therefore called message.html and comes after the PDF attachment.
  const std::string alternative =
      "Subject: news\r\nMime-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
      "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
      "--a\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
      "--a\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>the <b>page</b></p>\r\n"
      "--a--\r\n"
      "--m\r\nContent-Type: application/pdf; name=\"r.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "JVBERi0=\r\n--m--\r\n";
  entry_ref message = PutMessage("m", alternative);
  Make(4, false, &message);
  Locked([&] {
    fList->reload(nullptr);
    EXPECT_EQ((std::vector<std::string>{"r.pdf", "message.html"}), Names());
    ASSERT_EQ(2, fList->CountItems());
    EXPECT_EQ(ENCLOSURE_HTML, fList->RowAt(1)->kind);
    EXPECT_STREQ("text/html", fList->RowAt(1)->type.Text());
    // The attachment keeps its own index among the parts.
    EXPECT_EQ(0, fList->enclosure_index(0));
    fList->Select(1, false);
  });
  // Recording has to start before the command is handled, otherwise the launch request would not
  // be among those read back.
  roster_start_recording();
  Send(BMessage('slen'));
  std::vector<roster_request> requests = roster_recorded_requests();
  roster_stop_recording();
  ASSERT_EQ(1u, requests.size());
  ASSERT_EQ(1u, requests[0].args.size());
  // The launcher gets a file URL with the real path, so once the prefix is cut off the page can be
  // opened directly, without Real.
  const std::string page = requests[0].args[0].substr(strlen("file://"));
  EXPECT_EQ(".html", page.substr(page.size() - 5));
  std::ifstream in(page);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("<p>the <b>page</b></p>")) << text;

  // Saved as a page where the user says.
  BMessage save('rexm');
  entry_ref files;
  BEntry(kFiles).GetRef(&files);
  save.AddRef("directory", &files);
  save.AddString("name", "saved.html");
  // An index of -1 names no part; the html field is what selects the page.
  save.AddInt32("index", -1);
  save.AddInt32("html", 1);
  Send(save);
  std::ifstream saved(Real(std::string(kFiles) + "/saved.html"));
  std::string kept((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, kept.find("<p>the <b>page</b></p>")) << kept;
}

TEST_F(EnclosuresListTest, DraggedPartsAreSavedWhereTheTargetSaysAndNowhereElse)
{
  entry_ref message = PutMessage("m", kThreeParts);
  std::string a = WriteFile("attached", "f");
  {
    // The path is stored without escaping, which works here because it contains neither a star nor
    // a backslash.
    ParlecMail mail(&message);
    mail.set_enclosures(a.c_str(), false);
    mail.set_nb_enclosures(1);
  }
  Make(4, false, &message);
  Locked([&] {
    fList->reload(nullptr);
    ASSERT_EQ(4, fList->CountItems());
    // Rows 0, 1 and 3 are selected: the attached file, a.bin and c.bin. Leaving out b.txt shows
    // that a drop saves the chosen parts and not the whole message.
    fList->Select(0, false);  // the file row: not extracted
    fList->RowAt(1)->SetSelect(true);
    fList->RowAt(3)->SetSelect(true);
  });
  // The value is in microseconds, so the silent target costs the test 0.3 seconds. The setting is
  // static and outlives the list, hence the return to 5 seconds below.
  ParlecEnclosuresList::reply_timeout = 300000;
  const std::string drop = "/boot/home/drop";
  std::filesystem::create_directories(Real(drop));
  // The targets need a looper with its own thread, since the list waits for the answer to its
  // request while the window's thread is handling the drop.
  BLooper* looper = new BLooper("targets");
  DropTarget folder(drop.c_str()), root("/"), silent(nullptr);
  looper->AddHandler(&folder);
  looper->AddHandler(&root);
  looper->AddHandler(&silent);
  looper->Run();

  // The target with a usable folder comes last, so the list must still work properly after a
  // refused answer and after a timeout.
  for (BHandler* target : std::initializer_list<BHandler*>{&root, &silent, &folder}) {
    BMessage reply('RPLY');
    reply.AddMessenger("result", BMessenger(target));
    Send(reply);
  }
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(Real(drop)))
    written.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no fixed order, so the names are sorted before
  // comparing.
  std::sort(written.begin(), written.end());
  EXPECT_EQ((std::vector<std::string>{"a.bin", "c.bin"}), written);
  // The saved file holds the decoded bytes: QUFB in the message becomes AAA.
  EXPECT_EQ("AAA", std::string(std::istreambuf_iterator<char>(std::ifstream(Real(drop + "/a.bin")).rdbuf()), {}));
  EXPECT_FALSE(std::filesystem::exists(Real("/boot/home/config/settings/a.bin")));
  ParlecEnclosuresList::reply_timeout = 5000000;

  ASSERT_TRUE(looper->Lock());
  // The handlers are local variables, while a looper deletes the handlers it still has when it
  // goes. They are taken out under the lock before Quit destroys the looper.
  looper->RemoveHandler(&folder);
  looper->RemoveHandler(&root);
  looper->RemoveHandler(&silent);
  looper->Quit();
}

TEST_F(EnclosuresListTest, AProgramPartIsNeverOpenedWithoutAsking)
{
  // The part claims to be plain text by both type and name, but its first line is a shell's. The
  // question must therefore come from the content.
  const std::string script =
      "Subject: run me\r\nMime-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
      "--b\r\nContent-Type: text/plain; name=\"run.txt\"\r\n\r\n#!/bin/sh\necho hi\r\n"
      "--b--\r\n";
  entry_ref message = PutMessage("m", script);
  Make(4, false, &message);
  Locked([&] {
    fList->reload(nullptr);
    ASSERT_EQ(1, fList->CountItems());
    fList->Select(0, false);
  });
  roster_start_recording();
  {
    AlertScript alerts;
    // Declining with button 0 must launch nothing at all, which the empty recording below
    // confirms.
    alerts.Expect("program", 0);
    Send(BMessage('slen'));
  }
  EXPECT_TRUE(roster_recorded_requests().empty());
  {
    AlertScript alerts;
    alerts.Expect("program", 1);
    Send(BMessage('slen'));
  }
  std::vector<roster_request> requests = roster_recorded_requests();
  roster_stop_recording();
  // The recording covers both rounds, so exactly one request means that the declined round added
  // none and the accepted one did a single thing.
  ASSERT_EQ(1u, requests.size());
  std::string folder;
  ASSERT_TRUE(parlec_private_temp_folder(&folder));
  // The folder is shown, through the desktop's opener.
  EXPECT_EQ("open", requests[0].kind);
  ASSERT_EQ(1u, requests[0].args.size());
  EXPECT_EQ("file://" + Real(folder), requests[0].args[0]);
}

TEST_F(EnclosuresListTest, OpenSubmenuOffersTheSupportingApplicationsAndOpensWithTheChosenOne)
{
  const std::string home = fFolder + "/xdg";
  std::filesystem::create_directories(home + "/applications");
  std::ofstream(home + "/applications/viewer.desktop")
      << "[Desktop Entry]\nType=Application\nExec=viewer %f\nMimeType=image/png;\n";
  std::ofstream(home + "/applications/painter.desktop")
      << "[Desktop Entry]\nType=Application\nExec=painter %f\nMimeType=image/png;text/plain;\n";
  // The data home holds the two entries written above and the other search path names a folder
  // that does not exist. Applications installed on the machine running the test therefore cannot
  // appear in the menu.
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_DATA_DIRS", (home + "/none").c_str(), 1);
  liste_mime = new ParlecMimeTypesList;

  const std::string picture =
      "Subject: picture\r\nMime-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
      "--b\r\nContent-Type: image/png; name=\"p.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "iVBORw0KGgo=\r\n--b--\r\n";
  entry_ref message = PutMessage("m", picture);
  std::string file = WriteFile("notes.txt", "n", "text/plain");
  {
    ParlecMail mail(&message);
    mail.set_enclosures(file.c_str(), false);
    mail.set_nb_enclosures(1);
  }
  Make(4, false, &message);
  std::vector<std::string> apps;
  // Both flags start as the opposite of what is expected, so a block that ends early at its
  // assertion cannot pass the checks below.
  bool save_for_file = true, save_for_part = false;
  Locked([&] {
    fList->reload(nullptr);
    ASSERT_EQ(2, fList->CountItems());
    // The rows share one menu, which PrepareMenu adapts to its row. The state for the file row is
    // read before the part's row is prepared.
    fList->RowAt(0)->PrepareMenu();
    save_for_file = fList->PopUp()->ItemAt(1)->IsEnabled();
    fList->RowAt(1)->PrepareMenu();
    save_for_part = fList->PopUp()->ItemAt(1)->IsEnabled();
    BMenu* open = fList->PopUp()->SubmenuAt(0);
    for (int32 i = 0; i < open->CountItems(); i++)
      apps.push_back(open->ItemAt(i)->Label());
  });
  EXPECT_FALSE(save_for_file);
  EXPECT_TRUE(save_for_part);
  // Both applications declare image/png, so both are offered, sorted by name. That puts
  // painter.desktop at index 0 and viewer.desktop at index 1.
  EXPECT_EQ((std::vector<std::string>{"painter.desktop", "viewer.desktop"}), apps);

  roster_start_recording();
  BMessage beyond('slep');
  // Two applications give the indexes 0 and 1, so 7 is out of range. Nothing is launched, although
  // the preferred application named below is one of the two.
  beyond.AddInt32("index", 7);
  beyond.AddBool("mail", true);
  beyond.AddInt32("index_enclosure", 1);
  beyond.AddString("preferred_app", "viewer.desktop");
  Send(beyond);
  EXPECT_TRUE(roster_recorded_requests().empty());

  BMessage chosen(beyond);
  // The copied request differs only in its index, now that of viewer.desktop, so the launch must
  // come from this change.
  chosen.ReplaceInt32("index", 1);
  Send(chosen);
  std::vector<roster_request> requests = roster_recorded_requests();
  roster_stop_recording();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("viewer.desktop", requests[0].type);
  // The copy opened with a chosen application stays after a reload.
  entry_ref opened;
  ASSERT_EQ(B_OK, requests[0].message.FindRef("refs", &opened));
  BPath path(&opened);
  Locked([&] {
    // The copy is not among the opened parts, whose files a reload deletes, so it must survive the
    // reload that follows.
    EXPECT_TRUE(fList->OpenedParts().empty());
    fList->reload(nullptr);
  });
  EXPECT_TRUE(std::filesystem::exists(Real(path.Path())));

  // The type list and the environment variables belong to the whole process, so they are put back
  // for later tests.
  delete liste_mime;
  liste_mime = nullptr;
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
}
