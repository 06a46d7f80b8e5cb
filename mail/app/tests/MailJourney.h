// The mail client run in the test's process with a journey through its
// windows: a fresh virtual root, the first start's "no account" alert
// answered, and the steps a user takes on the toolkit's gadgets (a click on
// a field, a tab, a row, a cycle; text typed over a field's text; an item
// of a pop-up menu) on top of the journey's own.
#ifndef MAIL_APP_TESTS_MAIL_JOURNEY_H
#define MAIL_APP_TESTS_MAIL_JOURNEY_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Journey.h"
#include "PixelProbe.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecAccountWindow.h"
#include "ParlecAddressBookStart.h"
#include "ParlecApp.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecDataCache.h"
#include "ParlecFiltersLooper.h"
#include "ParlecFiltersRecorder.h"
#include "ParlecFolderRows.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ParlecShellServices.h"
#include "ShellServicesRecorder.h"
#include "ToolWindowStandIns.h"
#include "ParlecTransportServices.h"
#include "ParlecView_file.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "PopUpMenu.h"
#include "QVArrowSlider.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVCycle.h"
#include "QVListItem.h"
#include "QVTabGroup.h"
#include "TextView.h"

class MailJourney : public PlatformTest {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/parlec-journey-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    PrepareRoot();
    InstallServices();
    fJourney = std::make_unique<Journey>();
    PlatformTest::SetUp();
  }

  // The services of the program's later layers: the test's stand-ins for
  // the layers it does not link, and the real ones it does.
  virtual void InstallServices()
  {
    // The shell's services of parts this program does not link (the
    // address book's favourites, the stationery) are recording stand-ins;
    // the start installs its own (folder menus, add-ons, search windows)
    // over them.
    install_recording_shell_services();
    // The tool windows of layers this program does not link.
    fToolWindows = std::make_unique<ToolWindowStandIns>();
    // The address book model, as the program has it.
    parlec_addressbook_model.start = parlec_addressbook_start;
    parlec_addressbook_model.stop = parlec_addressbook_stop;
    parlec_addressbook_model.add = parlec_addressbook_add;
    // The real accounts window, as the program puts it in at its start.
    fMakeAccountWindow = make_account_window;
    fAccountsRelay = transport_services().accounts_relay;
    install_account_window();
    // The filters engine takes the fetched mail in, as in the program.
    make_filters_looper = parlec_filters_start;
  }

  void TearDown() override
  {
    Quit();
    PlatformTest::TearDown();
    make_filters_looper = nullptr;
    parlec_filters_stop();
    make_account_window = fMakeAccountWindow;
    parlec_addressbook_model = ParlecAddressBookModel();
    fToolWindows.reset();
    transport_services().accounts_relay = fAccountsRelay;
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  // What the root holds before the program starts.
  virtual void PrepareRoot() {}

  BApplication* CreateApplication() override { return new ParlecApp(); }

  // Quits the program as its main window's quit does (the lists saved).
  void Quit()
  {
    fJourney.reset();
    RequestQuit();
    on_quitte = false;
    dont_call_timer = false;
  }

  // The main window after the first start's alert, with the first folder
  // shown (a timer of the tree's own, which no looper holds meanwhile).
  ParlecMailsWindow* MainWindow(bool firstStart = true)
  {
    Journey& user = *fJourney;
    if (firstStart) {
      // A start without a mail account says so; Enter answers.
      if (user.ModalWindow() == nullptr || !user.Press(B_ENTER))
        return nullptr;
    }
    auto* mails = dynamic_cast<ParlecMailsWindow*>(user.Window("Vandoral Parlec 3.0"));
    if (mails == nullptr)
      return nullptr;
    ParlecFolderList* folders = mails->view->liste_dossiers;
    if (!user.WaitFor([&] { return user.Read(mails, [&] { return folders->shown_index == 0; }); },
                      "the first folder shown"))
      return nullptr;
    return mails;
  }

  // A click on a gadget of the toolkit at `dx` from its left edge (its
  // middle for a negative `dx`), half-way down.
  ::testing::AssertionResult ClickGadget(QVControl* gadget, int32 dx = -1,
                                         uint32 button = B_PRIMARY_MOUSE_BUTTON)
  {
    QVContainer* container = nullptr;
    BPoint at;
    BWindow* window = nullptr;
    {
      // The gadget's window, found through its container, locked to read.
      QVContainer* owner = gadget->Container();
      window = owner != nullptr ? owner->Window() : nullptr;
    }
    if (window == nullptr)
      return ::testing::AssertionFailure() << "the gadget is in no window";
    fJourney->Read(window, [&] {
      const QVRect<int32> frame = gadget->Frame();
      container = gadget->Container();
      at = BPoint(dx < 0 ? (frame.left + frame.right) / 2 : frame.left + dx,
                  (frame.top + frame.bottom) / 2);
      return true;
    });
    return fJourney->Click(container, at, 0, button);
  }

  // How many dark pixels (text, the cursor) the screen shows inside a
  // toolkit gadget of a window, its frame left out; -1 when nothing of the
  // window is shown.
  int32 InkInGadget(BWindow* window, QVControl* gadget)
  {
    BRect inside;
    fJourney->Read(window, [&] {
      const QVRect<int32> frame = gadget->Frame();
      QVContainer* container = gadget->Container();
      inside = window->ConvertFromScreen(container->ConvertToScreen(
          BRect(frame.left + 3, frame.top + 3, frame.right - 3, frame.bottom - 3)));
      return true;
    });
    std::unique_ptr<BBitmap> shown = fJourney->Shown(window);
    if (!shown)
      return -1;
    // Only what the window shows: outside it the probe answers black.
    inside = inside & shown->Bounds();
    int32 ink = 0;
    for (int32 y = int32(inside.top); y <= int32(inside.bottom); y++) {
      for (int32 x = int32(inside.left); x <= int32(inside.right); x++) {
        const rgb_color pixel = PixelProbe::BitmapPixel(shown.get(), x, y);
        if (pixel.red < 100 && pixel.green < 100 && pixel.blue < 100)
          ink++;
      }
    }
    return ink;
  }

  // A cycle's pop-up list opened by a click on the cycle's right end, as a
  // user opens it, and the label `index` clicked in it: the list must stay
  // open once the click is over, and close with the choice.
  ::testing::AssertionResult ChooseInList(QVCycle* cycle, int32 index)
  {
    Journey& user = *fJourney;
    BWindow* window = cycle->Container() != nullptr ? cycle->Container()->Window() : nullptr;
    int32 width = 0;
    int32 count = 0;
    user.Read(window, [&] {
      width = cycle->Frame().Width();
      count = cycle->CountLabels();
      return true;
    });
    if (index < 0 || index >= count)
      return ::testing::AssertionFailure() << "no label " << index << " among " << count;
    ::testing::AssertionResult done = ClickGadget(cycle, width - 8);
    if (!done)
      return done;
    BWindow* list = user.Window("QVCycle_CycleWindow");
    if (list == nullptr || !(done = user.Settle()))
      return list == nullptr ? ::testing::AssertionFailure() << "no pop-up list" : done;
    if (!user.Read(window, [&] { return cycle->PopUpOpen(); }))
      return ::testing::AssertionFailure() << "the pop-up list closed as the click ended";
    const BRect frame = user.ScreenFrame(list);
    const float row = (frame.Height() - 2) / count;
    if (!(done = user.ClickAt(BPoint(frame.left + 10, frame.top + 1 + row * (index + 0.5f)))))
      return done;
    if (!(done = user.WindowGone("QVCycle_CycleWindow")))
      return done;
    const int32 chosen = user.Read(window, [&] { return cycle->CurrentSelection(); });
    if (chosen != index)
      return ::testing::AssertionFailure() << "label " << chosen << " chosen instead of " << index;
    return ::testing::AssertionSuccess();
  }

  // A click on the tab of page `index` of a tab group.
  ::testing::AssertionResult ClickTab(QVTabGroup* tabs, int32 index)
  {
    BWindow* window = tabs->Container() != nullptr ? tabs->Container()->Window() : nullptr;
    BPoint at;
    fJourney->Read(window, [&] {
      const QVRect<int32> frame = tabs->Frame();
      float left = frame.left;
      for (int32 i = 0; i <= index; i++) {
        float width = 0;
        QVPoint<int32> size(6, 0);
        if (!tabs->Labels()->FindFloat("RealWidth", i, &width)) {
          tabs->Labels()->FindPoint("LabelsSize", i, &size);
          width = size.x + 6;
        }
        if (tabs->ChildAt(i)->IsHidden())
          continue;
        if (i == index)
          at = BPoint(left + width / 2, frame.top + 6);
        left += width;
      }
      return true;
    });
    return fJourney->Click(tabs->Container(), at);
  }

  // Text typed over a text field's own (a click at its right end, the old
  // text erased key by key).
  ::testing::AssertionResult TypeOver(QVControl* field, const std::string& text)
  {
    int32 width = 0;
    BWindow* window = field->Container() != nullptr ? field->Container()->Window() : nullptr;
    fJourney->Read(window, [&] {
      width = field->Frame().Width();
      return true;
    });
    ::testing::AssertionResult done = ClickGadget(field, width > 4 ? width - 3 : 0);
    if (!done)
      return done;
    if (!(done = fJourney->Press(B_END)))
      return done;
    for (int i = 0; i < 12 && done; i++)
      done = fJourney->Press(B_BACKSPACE);
    return done ? fJourney->Type(text) : done;
  }

  // The index of the first shown row of a list for which `is` holds, -1
  // for none.
  int32 RowWhere(BWindow* window, QVListView* list, const std::function<bool(QVListItem*)>& is)
  {
    return fJourney->Read(window, [&] {
      for (int32 i = 0; i < list->CountItems(); i++) {
        if (is(list->ItemAt(i)))
          return i;
      }
      return int32(-1);
    });
  }

  // Where a row is, in its container: near the right end of the row, in
  // its last (widest) column, as the small columns at the left take clicks
  // of their own (a message's marks).
  BPoint RowPoint(BWindow* window, QVListView* list, int32 index)
  {
    return fJourney->Read(window, [&] {
      const QVRect<int32> row = list->ItemRect(index);
      const QVPoint<int32> at = list->ConvertToListView(QVPoint<int32>(0, (row.top + row.bottom) / 2));
      return BPoint(list->ItemsArea().right - 20, at.y);
    });
  }

  // Clicks the list's scroll bar arrows until the row shows whole, as a
  // user scrolls to a row out of sight (the toolkit's lists take no wheel).
  ::testing::AssertionResult ShowRow(BWindow* window, QVListView* list, int32 index)
  {
    for (int clicks = 0; clicks < 100; clicks++) {
      bool above = false;
      BPoint arrow;
      const bool shown = fJourney->Read(window, [&] {
        const QVRect<int32> row = list->ItemRect(index);
        const QVPoint<int32> top = list->ConvertToListView(QVPoint<int32>(0, row.top));
        const QVPoint<int32> bottom = list->ConvertToListView(QVPoint<int32>(0, row.bottom));
        const QVRect<int32> area = list->ItemsArea();
        above = top.y < area.top;
        const QVRect<int32> bar = list->ArrowSliderRight()->Frame();
        arrow = BPoint((bar.left + bar.right) / 2, above ? bar.top + 4 : bar.bottom - 4);
        return top.y >= area.top && bottom.y <= area.bottom;
      });
      if (shown)
        return ::testing::AssertionSuccess();
      ::testing::AssertionResult scrolled = fJourney->Click(list->Container(), arrow);
      if (!scrolled)
        return scrolled;
    }
    return ::testing::AssertionFailure() << "row " << index << " never came into sight";
  }

  // A click on a row brought into sight, with the modifier keys `held`
  // down (Journey::kShift, kCtrl).
  ::testing::AssertionResult ClickRow(BWindow* window, QVListView* list, int32 index,
                                      uint32 button = B_PRIMARY_MOUSE_BUTTON, uint32 held = 0)
  {
    if (index < 0)
      return ::testing::AssertionFailure() << "no such row";
    ::testing::AssertionResult shown = ShowRow(window, list, index);
    if (!shown)
      return shown;
    return fJourney->Click(list->Container(), RowPoint(window, list, index), held, button);
  }

  // A screen point of a point of a view.
  BPoint ScreenPoint(BView* view, BPoint where)
  {
    BWindow* window = view->Window();
    return fJourney->Read(window, [&] {
      return view->ConvertToScreen(where) - window->Frame().LeftTop() +
             fJourney->ScreenFrame(window).LeftTop();
    });
  }

  // Waits for a pop-up menu to open and clicks its item of that label.
  ::testing::AssertionResult ChoosePopUp(BMenu* menu, const std::string& label)
  {
    Journey& user = *fJourney;
    ::testing::AssertionResult opened =
        user.WaitFor([&] { return menu->Window() != nullptr; }, "the pop-up menu open");
    if (!opened)
      return opened;
    BWindow* shown = menu->Window();
    BPoint at;
    bool found = user.Read(shown, [&] {
      for (int32 i = 0; i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        if (item->Label() != nullptr && label == item->Label()) {
          BRect frame = item->Frame();
          at = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
          return true;
        }
      }
      return false;
    });
    if (!found)
      return ::testing::AssertionFailure() << "no item \"" << label << "\" in the pop-up menu";
    return user.ClickAt(ScreenPoint(menu, at));
  }

  // The first gadget of a window's container (in the order of the tree)
  // that `match` takes, NULL for none.
  QVControl* FindGadget(BWindow* window, const std::function<bool(QVControl*)>& match)
  {
    std::function<QVControl*(QVControl*)> find = [&](QVControl* gadget) -> QVControl* {
      if (gadget == nullptr)
        return nullptr;
      if (match(gadget))
        return gadget;
      for (int32 i = 0; i < gadget->CountChilds(); i++) {
        if (QVControl* found = find(gadget->ChildAt(i)))
          return found;
      }
      return nullptr;
    };
    return fJourney->Read(window, [&]() -> QVControl* {
      auto* container = dynamic_cast<QVContainer*>(window->ChildAt(0));
      return container != nullptr ? find(container->Content()) : nullptr;
    });
  }

  // The gadget of a window's container that sends `command` (a button),
  // NULL for none.
  QVControl* Sending(BWindow* window, uint32 command)
  {
    return FindGadget(window, [&](QVControl* gadget) { return gadget->Command() == command; });
  }

  // The subject of a message row of a message list ("" for another row).
  static std::string Subject(QVListItem* row)
  {
    auto* message = dynamic_cast<ParlecMultiListItem*>(row);
    return message != nullptr && message->cache != nullptr ? message->cache->sujet.Text() : "";
  }

  // Waits until the preview shows `text`.
  ::testing::AssertionResult PreviewShows(ParlecMailsWindow* mails, const std::string& text)
  {
    Journey& user = *fJourney;
    return user.WaitFor(
        [&] {
          return user.Read(mails, [&] {
            const char* shown = mails->view->preview_text->Text();
            return shown != nullptr && std::string(shown).find(text) != std::string::npos;
          });
        },
        "\"" + text + "\" in the preview");
  }

  // The subjects of a message list's rows.
  std::multiset<std::string> ShownSubjects(BWindow* window, QVListView* list)
  {
    return fJourney->Read(window, [&] {
      std::multiset<std::string> subjects;
      for (int32 i = 0; i < list->CountItems(); i++)
        subjects.insert(Subject(list->ItemAt(i)));
      return subjects;
    });
  }

  // The labels of a submenu, read while a user holds it open ("|" between
  // them), or why it did not open.
  std::string SubmenuLabels(BWindow* window, const std::vector<std::string>& path)
  {
    Journey& user = *fJourney;
    ::testing::AssertionResult opened = user.OpenMenu(window, path);
    if (!opened)
      return std::string("<not opened: ") + opened.message() + ">";
    BMenuItem* opener = user.MenuItem(window, path);
    std::string text = user.Read(window, [&] {
      std::string labels;
      BMenu* menu = opener != nullptr ? opener->Submenu() : nullptr;
      for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++)
        labels += std::string(i > 0 ? "|" : "") + (menu->ItemAt(i)->Label() != nullptr ? menu->ItemAt(i)->Label() : "");
      return labels;
    });
    // Closed, and the window idle again before the next menu opens.
    EXPECT_TRUE(user.CloseMenus());
    EXPECT_TRUE(user.Settle());
    return text;
  }

  // The program quit as a user quits it and started again on the same
  // root, with a new journey.
  void Restart()
  {
    Quit();
    PlatformTest::TearDown();
    fJourney = std::make_unique<Journey>();
    PlatformTest::SetUp();
  }

  std::string Real(const std::string& path) const { return PathMapping::ToReal(path.c_str()); }

  std::string fFolder;
  std::unique_ptr<Journey> fJourney;
  BWindow* (*fMakeAccountWindow)() = nullptr;
  decltype(transport_services().accounts_relay) fAccountsRelay{"accounts_relay"};
  std::unique_ptr<ToolWindowStandIns> fToolWindows;
};

#endif
