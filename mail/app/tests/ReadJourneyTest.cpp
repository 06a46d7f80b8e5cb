// The mail client used as a person uses it: in the main window a click on a
// folder of the tree shows its messages, a click on a message shows its text
// in the preview.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FolderData.h"
#include "DrawnTexts.h"
#include "Journey.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecApp.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFiltersRecorder.h"
#include "ParlecShellServices.h"
#include "ParlecMessageOpeners.h"
#include "StandInWindows.h"
#include "ParlecFolderRows.h"
#include "ParlecFolderViews.h"
#include "ParlecGeneral.h"
#include "ParlecGlobals.h"
#include "ParlecMenu.h"
#include "ParlecWrappers.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
#include "ParlecMultiList.h"
#include "ParlecView_file.h"
#include "PathMapping.h"
#include "ParlecAddressBookStart.h"
#include "ShellServicesRecorder.h"
#include "ToolWindowStandIns.h"
#include "TransportServicesRecorder.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVListItem.h"
#include "TextView.h"
#include "XSession.h"

namespace {

const char kBody[] = "Hello from the far side of the folder tree.";

class ReadJourneyTest : public PlatformTest {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/parlec-journey-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    // A folder of the user's own with one message in it.
    const std::string work = PathMapping::ToReal("/boot/home/mail/Work");
    std::filesystem::create_directories(work);
    std::ofstream(work + "/greeting") << "From: Ada <ada@example.org>\n"
                                      << "Subject: Greetings\n\n"
                                      << kBody << "\n";
    AddMail();
    // The shell's services of parts this program does not link (the
    // address book's favourites, the stationery) are recording stand-ins;
    // the start installs its own (folder menus, add-ons, search windows)
    // over them.
    install_recording_shell_services();
    // No accounts window of its own: the check and send requests reach the
    // connections looper through the recording relay.
    install_recording_transport_services();
    // The tool windows of layers this program does not link.
    fToolWindows = std::make_unique<ToolWindowStandIns>();
    // The address book model, as the program has it.
    parlec_addressbook_model.start = parlec_addressbook_start;
    parlec_addressbook_model.stop = parlec_addressbook_stop;
    parlec_addressbook_model.add = parlec_addressbook_add;
    // No viewer either: a message opened shows a hidden stand-in.
    parlec_start_viewer = [](const entry_ref& ref) { new ParlecViewerStandIn(&ref); };
    make_filters_looper = parlec_filters_recorder_start;
    make_account_window = parlec_accounts_stand_in;
    fJourney = std::make_unique<Journey>();
    PlatformTest::SetUp();
  }

  void TearDown() override
  {
    fJourney.reset();
    RequestQuit();
    PlatformTest::TearDown();
    make_filters_looper = nullptr;
    make_account_window = nullptr;
    parlec_start_viewer = fMissingViewer;
    parlec_addressbook_model = ParlecAddressBookModel();
    fToolWindows.reset();
    on_quitte = false;
    dont_call_timer = false;
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  BApplication* CreateApplication() override { return new ParlecApp(); }

  // Clicks a row of a list of the toolkit (`twice`: a double click).
  ::testing::AssertionResult ClickRow(BWindow* window, QVListView* list, int32 index,
                                      uint32 button = B_PRIMARY_MOUSE_BUTTON, bool twice = false)
  {
    QVContainer* container = nullptr;
    BPoint middle;
    fJourney->Read(window, [&] {
      const QVRect<int32> row = list->ItemRect(index);
      // Near the right end of the row, in its last (widest) column: the
      // small columns at the left take clicks of their own (a message's
      // marks).
      const QVPoint<int32> at = list->ConvertToListView(QVPoint<int32>(0, (row.top + row.bottom) / 2));
      container = list->Container();
      middle = BPoint(list->ItemsArea().right - 20, at.y);
      return row.bottom >= row.top;
    });
    if (container == nullptr) return ::testing::AssertionFailure() << "the list is in no window";
    if (twice)
      return fJourney->DoubleClick(container, middle);
    return fJourney->Click(container, middle, 0, button);
  }

  // The index of the row whose label is `name`, -1 for none.
  int32 RowNamed(BWindow* window, ParlecFolderList* list, const char* name)
  {
    return fJourney->Read(window, [&] {
      for (int32 i = 0; i < list->CountItems(); i++) {
        auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(list->ItemAt(i));
        const char* label = row != nullptr && row->folder != nullptr ? row->folder->nom.Text()
                                                                        : nullptr;
        if (label != nullptr && std::string(label) == name) return i;
      }
      return int32(-1);
    });
  }

  // More of the user's mail, written before the program starts.
  virtual void AddMail() {}

  // The main window once the first start's question is answered and the
  // tree shows its first folder.
  ParlecMailsWindow* MainWindow()
  {
    Journey& user = *fJourney;
    if (user.ModalWindow() == nullptr || !user.Press(B_ENTER)) return nullptr;
    auto* mails = dynamic_cast<ParlecMailsWindow*>(user.Window("Vandoral Parlec 3.0"));
    if (mails == nullptr) return nullptr;
    ParlecFolderList* folders = mails->view->liste_dossiers;
    if (!user.WaitFor(
            [&] { return user.Read(mails, [&] { return folders->shown_index == 0; }); },
            "the first folder shown"))
      return nullptr;
    return mails;
  }

  // A click on the folder of the tree named `name`, then its `count`
  // messages in the list, loaded in the folder loader's time.
  ::testing::AssertionResult ShowFolder(ParlecMailsWindow* window, const char* name, int32 count)
  {
    const int32 row = RowNamed(window, window->view->liste_dossiers, name);
    if (row < 0) return ::testing::AssertionFailure() << "no folder " << name;
    ::testing::AssertionResult clicked = ClickRow(window, window->view->liste_dossiers, row);
    if (!clicked) return clicked;
    ParlecMultiList* messages = window->view->liste_archives;
    return fJourney->WaitFor(
        [&] { return fJourney->Read(window, [&] { return messages->CountItems() == count; }); },
        "the folder's messages in the list");
  }

  DrawnTexts fDrawn;
  std::string fFolder;
  std::unique_ptr<Journey> fJourney;
  std::unique_ptr<ToolWindowStandIns> fToolWindows;
  void (*fMissingViewer)(const entry_ref&) = parlec_start_viewer;
};

// The alert's centre on the screen is the window's, within two pixels.
void ExpectAlertCentredOn(Journey& user, BWindow* alert, BWindow* window)
{
  const auto centre = [](BRect frame) {
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  };
  const BPoint want = centre(user.ScreenFrame(window));
  const BPoint got = centre(user.ScreenFrame(alert));
  EXPECT_NEAR(want.x, got.x, 2);
  EXPECT_NEAR(want.y, got.y, 2);
}

// The viewers the message list opened, counted by a stand-in opener.
std::atomic<int32> sViewersOpened{0};

void CountedViewer(const entry_ref& ref)
{
  sViewersOpened++;
  new ParlecViewerStandIn(&ref);
}

}  // namespace

TEST_F(ReadJourneyTest, AMessageClickedInAFolderShowsItsTextInThePreview)
{
  Journey& user = *fJourney;
  // A first start without a mail account says so; Enter answers.
  ASSERT_NE(nullptr, user.ModalWindow());
  ASSERT_TRUE(user.Press(B_ENTER));
  BWindow* window = user.Window("Vandoral Parlec 3.0");
  ASSERT_NE(nullptr, window);
  auto* mails = dynamic_cast<ParlecMailsWindow*>(window);
  ASSERT_NE(nullptr, mails);
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;

  // The start shows the first folder, after a short delay of the tree's
  // own (a timer, which no looper holds meanwhile): a click made before
  // would be undone by it, for a user as here.
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(window, [&] { return folders->shown_index == 0; }); },
      "the first folder shown"));
  const int32 work = RowNamed(window, folders, "Work");
  ASSERT_GE(work, 0);
  ASSERT_TRUE(ClickRow(window, folders, work));
  // The folder's messages come in the folder loader's time.
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(window, [&] { return messages->CountItems() == 1; }); },
      "the folder's one message in the list"));

  ASSERT_TRUE(ClickRow(window, messages, 0));
  ASSERT_TRUE(user.WaitFor(
      [&] {
        return user.Read(window, [&] {
          const char* text = mails->view->preview_text->Text();
          return text != nullptr && std::string(text).find(kBody) != std::string::npos;
        });
      },
      "the message's text in the preview"));
  EXPECT_TRUE(user.Read(window, [&] { return messages->CurrentSelection() == 0; }));
}

// The Mail menu's File and Copy submenus, opened as a user opens them with
// a message selected, offer the folders of the tree; filing through one
// moves the message into the folder chosen.
TEST_F(ReadJourneyTest, TheMailMenusFileAndCopySubmenusOfferTheFolders)
{
  Journey& user = *fJourney;
  ASSERT_NE(nullptr, user.ModalWindow());
  ASSERT_TRUE(user.Press(B_ENTER));
  BWindow* window = user.Window("Vandoral Parlec 3.0");
  ASSERT_NE(nullptr, window);
  auto* mails = dynamic_cast<ParlecMailsWindow*>(window);
  ASSERT_NE(nullptr, mails);
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(window, [&] { return folders->shown_index == 0; }); },
      "the first folder shown"));
  const int32 work = RowNamed(window, folders, "Work");
  ASSERT_GE(work, 0);
  ASSERT_TRUE(ClickRow(window, folders, work));
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(window, [&] { return messages->CountItems() == 1; }); },
      "the folder's one message in the list"));
  ASSERT_TRUE(ClickRow(window, messages, 0));

  // The labels of a submenu of Mail, read while it is open.
  auto labels = [&](const char* submenu) {
    std::string text;
    if (!user.OpenMenu(window, {"Mail", submenu}))
      return std::string("<not opened>");
    BMenuItem* opener = user.MenuItem(window, {"Mail", submenu});
    user.Read(window, [&] {
      BMenu* menu = opener != nullptr ? opener->Submenu() : nullptr;
      for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++)
        text += std::string(i > 0 ? "|" : "") + menu->ItemAt(i)->Label();
      return true;
    });
    EXPECT_TRUE(user.CloseMenus());
    return text;
  };
  for (const char* submenu : {"File", "Copy"}) {
    const std::string shown = labels(submenu);
    for (const char* folder : {"Work", "Sent Mail", "Deleted Mail"})
      EXPECT_NE(std::string::npos, shown.find(folder)) << submenu << ": " << shown;
  }

  // Mail ▸ File ▸ Deleted Mail moves the message there.
  ASSERT_TRUE(user.ChooseMenu(window, {"Mail", "File", "Deleted Mail"}));
  const std::string moved = PathMapping::ToReal("/boot/home/mail/Deleted Mail/greeting");
  ASSERT_TRUE(user.WaitFor([&] { return std::filesystem::exists(moved); },
                           "the message filed in Deleted Mail"));
  EXPECT_FALSE(std::filesystem::exists(PathMapping::ToReal("/boot/home/mail/Work/greeting")));
}

// Folders ▸ Delete Folder on a folder holding mail asks first, in an alert
// made with no parent by the main window's thread: it comes up centred on
// that window, and No keeps the folder.
TEST_F(ReadJourneyTest, TheDeleteFolderQuestionIsCentredOnTheMainWindow)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  ASSERT_TRUE(ShowFolder(mails, "Work", 1));
  ASSERT_TRUE(user.ChooseMenu(mails, {"Folders", "Delete Folder"}));
  BWindow* alert = user.ModalWindow();
  ASSERT_NE(nullptr, alert);
  ExpectAlertCentredOn(user, alert, mails);
  // Its first button, No, answers to the key 1.
  const std::string title = user.Read(alert, [&] { return std::string(alert->Title()); });
  ASSERT_TRUE(user.Press('1'));
  ASSERT_TRUE(user.WindowGone(title));
  EXPECT_TRUE(std::filesystem::exists(PathMapping::ToReal("/boot/home/mail/Work/greeting")));
}

// The message pop-up menu, opened with the secondary button on a message,
// offers the folders of the tree in its File and Copy submenus.
TEST_F(ReadJourneyTest, TheMessagePopUpsFileAndCopySubmenusOfferTheFolders)
{
  Journey& user = *fJourney;
  ASSERT_NE(nullptr, user.ModalWindow());
  ASSERT_TRUE(user.Press(B_ENTER));
  auto* mails = dynamic_cast<ParlecMailsWindow*>(user.Window("Vandoral Parlec 3.0"));
  ASSERT_NE(nullptr, mails);
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(mails, [&] { return folders->shown_index == 0; }); },
      "the first folder shown"));
  ASSERT_TRUE(ClickRow(mails, folders, RowNamed(mails, folders, "Work")));
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(mails, [&] { return messages->CountItems() == 1; }); },
      "the folder's one message in the list"));
  ASSERT_TRUE(ClickRow(mails, messages, 0));
  ASSERT_NE(nullptr, general);
  BMenu* popup = general->popup;
  ASSERT_TRUE(ClickRow(mails, messages, 0, B_SECONDARY_MOUSE_BUTTON));
  ASSERT_TRUE(user.WaitFor([&] { return popup->Window() != nullptr; }, "the message pop-up open"));
  for (const char* submenu : {"File", "Copy"}) {
    std::string shown;
    user.Read(popup->Window(), [&] {
      for (int32 i = 0; i < popup->CountItems(); i++) {
        BMenuItem* item = popup->ItemAt(i);
        if (item->Label() == nullptr || std::string(item->Label()) != submenu || item->Submenu() == nullptr)
          continue;
        for (int32 j = 0; j < item->Submenu()->CountItems(); j++)
          shown += std::string("|") + item->Submenu()->ItemAt(j)->Label();
      }
      return true;
    });
    for (const char* folder : {"Work", "Sent Mail", "Deleted Mail"})
      EXPECT_NE(std::string::npos, shown.find(folder)) << submenu << ": " << shown;
  }
  ASSERT_TRUE(user.CloseMenus());
}

// A right click just after a left click on the same message is a click of
// its own: it opens the message pop-up menu and no viewer. Both presses
// used to count as one double click, which opened a viewer over the menu.
// Two clicks of the primary button still open the viewer.
TEST_F(ReadJourneyTest, ARightClickAfterALeftClickOpensThePopUpAndNoViewer)
{
  parlec_start_viewer = CountedViewer;
  sViewersOpened = 0;
  Journey& user = *fJourney;
  ASSERT_NE(nullptr, user.ModalWindow());
  ASSERT_TRUE(user.Press(B_ENTER));
  auto* mails = dynamic_cast<ParlecMailsWindow*>(user.Window("Vandoral Parlec 3.0"));
  ASSERT_NE(nullptr, mails);
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(mails, [&] { return folders->shown_index == 0; }); },
      "the first folder shown"));
  ASSERT_TRUE(ClickRow(mails, folders, RowNamed(mails, folders, "Work")));
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(mails, [&] { return messages->CountItems() == 1; }); },
      "the folder's one message in the list"));
  ASSERT_NE(nullptr, general);
  BMenu* popup = general->popup;

  ASSERT_TRUE(ClickRow(mails, messages, 0));
  ASSERT_TRUE(ClickRow(mails, messages, 0, B_SECONDARY_MOUSE_BUTTON));
  ASSERT_TRUE(user.WaitFor([&] { return popup->Window() != nullptr; }, "the message pop-up open"));
  EXPECT_EQ(0, sViewersOpened.load());
  EXPECT_TRUE(user.Read(mails, [&] { return messages->CurrentSelection() == 0; }));
  ASSERT_TRUE(user.CloseMenus());

  // A double click of the primary button opens the viewer.
  ASSERT_TRUE(ClickRow(mails, messages, 0, B_PRIMARY_MOUSE_BUTTON, true));
  ASSERT_TRUE(user.WaitFor([&] { return sViewersOpened.load() == 1; }, "a viewer opened"));
}

// The folder tree's column titles and folder names at the default font,
// read from the drawn window: the tree's default columns fit its pane.
TEST_F(ReadJourneyTest, TheFolderTreeShowsItsColumnTitlesWhole)
{
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(DrawnTexts::Redraw(window));
  for (const char* title : {"Folders", "Unread", "Total", "Deleted Mail", "Sent Mail"})
    EXPECT_TRUE(fDrawn.ShownWhole("Vandoral Parlec 3.0", title));
}

namespace {

// A user with many folders and a folder of many long messages.
class WheelJourneyTest : public ReadJourneyTest {
protected:
  void AddMail() override
  {
    for (int32 i = 0; i < 40; i++)
      std::filesystem::create_directories(
          PathMapping::ToReal("/boot/home/mail/Folder " + std::to_string(100 + i)));
    const std::string many = PathMapping::ToReal("/boot/home/mail/Archive");
    std::filesystem::create_directories(many);
    for (int32 i = 0; i < 80; i++) {
      std::ofstream message(many + "/message" + std::to_string(i));
      message << "From: Ada <ada@example.org>\nSubject: Message " << i << "\n\n";
      // Each longer than the preview shows.
      for (int32 line = 0; line < 200; line++)
        message << "Line " << line << " of message " << i << ".\n";
    }
  }

  // The wheel turned `down` notches over the middle of a list of the
  // toolkit, `held` keys down.
  ::testing::AssertionResult WheelOver(BWindow* window, QVListView* list, float down,
                                       uint32 held = 0)
  {
    QVContainer* container = nullptr;
    BPoint middle = fJourney->Read(window, [&] {
      container = list->Container();
      const QVRect<int32> area = list->ItemsArea();
      return BPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    });
    if (container == nullptr) return ::testing::AssertionFailure() << "the list is in no window";
    return fJourney->Wheel(container, middle, down, held);
  }

  static QVPoint<int32> Scrolled(QVListView* list) { return list->ScrollPosition(); }
};

}  // namespace

// The wheel scrolls the view under the pointer, and only that one: the
// folder tree, the message list and the preview of the main window.
TEST_F(WheelJourneyTest, TheWheelScrollsTheViewUnderThePointer)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ParlecFolderList* folders = window->view->liste_dossiers;
  ParlecMultiList* messages = window->view->liste_archives;
  BTextView* preview = window->view->preview_text;

  // The folder tree, over 40 folders.
  ASSERT_TRUE(WheelOver(window, folders, 3));
  const int32 treeDown = user.Read(window, [&] { return Scrolled(folders).y; });
  EXPECT_GT(treeDown, 0) << "the wheel did not scroll the folder tree";
  EXPECT_EQ(0, user.Read(window, [&] { return Scrolled(messages).y; }));
  ASSERT_TRUE(WheelOver(window, folders, -50));
  EXPECT_EQ(0, user.Read(window, [&] { return Scrolled(folders).y; }));

  // The message list of the folder of 80 messages.
  ASSERT_TRUE(ShowFolder(window, "Archive", 80));
  ASSERT_TRUE(WheelOver(window, messages, 3));
  EXPECT_GT(user.Read(window, [&] { return Scrolled(messages).y; }), 0)
      << "the wheel did not scroll the message list";
  EXPECT_EQ(0, user.Read(window, [&] { return Scrolled(folders).y; }));

  // The preview of a message longer than the pane, its row scrolled back
  // into sight first.
  ASSERT_TRUE(WheelOver(window, messages, -50));
  ASSERT_EQ(0, user.Read(window, [&] { return Scrolled(messages).y; }));
  ASSERT_TRUE(ClickRow(window, messages, 0));
  ASSERT_TRUE(user.WaitFor(
      [&] {
        return user.Read(window, [&] {
          const char* text = preview->Text();
          return text != nullptr && std::string(text).find("Line 150 of message") != std::string::npos;
        });
      },
      "the message's text in the preview"));
  const float top = user.Read(window, [&] { return preview->Bounds().top; });
  BRect bounds = user.Read(window, [&] { return preview->Bounds(); });
  ASSERT_TRUE(user.Wheel(preview, BPoint((bounds.left + bounds.right) / 2, bounds.top + 20), 3));
  EXPECT_GT(user.Read(window, [&] { return preview->Bounds().top; }), top)
      << "the wheel did not scroll the preview";
}

namespace {

// The main window through a real X server, whose pointer may leave every
// window of the program.
class BubbleOnXTest : public OnXSession<ReadJourneyTest> {};

}  // namespace

// The tool bar's Reply button shows its bubble help after the wait; the
// bubble goes as soon as the pointer leaves the button, whether for another
// place of the window or for the desktop beside it.
TEST_F(BubbleOnXTest, TheReplyBubbleGoesWhenThePointerLeaves)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ParlecMultiList* messages = window->view->liste_archives;
  ASSERT_TRUE(ShowFolder(window, "Work", 1));
  ASSERT_TRUE(ClickRow(window, messages, 0));

  QVContainer* container = nullptr;
  const BPoint reply = user.Read(window, [&] {
    QVControl* button = messages->boutons[ParlecMultiList::kReply];
    container = button->Container();
    const QVRect<int32> frame = button->Frame();
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  });
  ASSERT_NE(nullptr, container);
  const BRect screen = user.ScreenFrame(window);

  // Away inside the window: over the message list.
  ASSERT_TRUE(user.MoveTo(container, reply));
  ASSERT_NE(nullptr, user.Window("BubbleHelp"));
  ASSERT_TRUE(user.MoveTo(container, reply + BPoint(0, 150)));
  EXPECT_TRUE(user.WindowGone("BubbleHelp"));

  // Away out of the window, to the desktop below it.
  ASSERT_TRUE(user.MoveTo(container, reply));
  ASSERT_NE(nullptr, user.Window("BubbleHelp"));
  ASSERT_TRUE(user.MoveToAt(BPoint(screen.left + 40, screen.bottom + 60)));
  EXPECT_TRUE(user.WindowGone("BubbleHelp"));
}

namespace {

// The first start through a real X server, whose window manager places the
// windows.
class FirstStartOnXTest : public OnXSession<ReadJourneyTest> {};

}  // namespace

// With no account yet the first start asks for one in an alert, which is
// centred on the main window the user is about to use, as every alert of
// the suite is centred on its window, not on the screen.
TEST_F(FirstStartOnXTest, TheAccountAlertIsCentredOnTheMainWindow)
{
  Journey& user = *fJourney;
  BWindow* alert = user.ModalWindow();
  ASSERT_NE(nullptr, alert);
  BWindow* mails = user.Window("Vandoral Parlec 3.0");
  ASSERT_NE(nullptr, mails);
  ExpectAlertCentredOn(user, alert, mails);
  ASSERT_TRUE(user.Press(B_ENTER));
  EXPECT_TRUE(user.WindowGone("Parlec"));
}
