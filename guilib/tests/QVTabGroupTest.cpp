// The tab group in a real window on the headless display: page selection by
// clicks, arrows and function keys, the invocation and the shared data
// value, the minimum size, the background pen by depth, tearing a page off
// into a window of its own and putting it back, destroying the group while a
// page is torn off, and the drawing of the page outline and the tab corners.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Display.h"
#include "DrawingFixture.h"
#include "EventInjector.h"
#include "HeadlessDisplay.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVDataSubscriber.h"
#include "QVPreferences.h"
#include "QVTabGroup.h"
#include "QVWindow.h"
#include "ToolkitTestRoot.h"
#include "WindowFixture.h"

namespace {

constexpr uint32 kInvoked = 'tInv';
constexpr int32 kWidth = 300;
constexpr int32 kHeight = 200;
const BPoint kWindowAt(100, 100);

int32 Int(const BMessage& message, const char* name)
{
  int32 value = -1;
  message.FindInt32(name, &value);
  return value;
}

// A page of a given minimum size.
QVControl* MakePage(const char* label, int32 width = 20, int32 height = 20)
{
  auto* page = new QVControl(nullptr, 0);
  page->SetLabel(label, false);
  page->SetUserMinSize(QVPoint<int32>(width, height));
  return page;
}

class QVTabGroupTest : public WindowFixture {
protected:
  QVTabGroupTest() : WindowFixture("tabs", "catcher", kInvoked) {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    fRoot = new QVControl("root", 0);
    OpenWindow(QVRect<int32>(int32(kWindowAt.x), int32(kWindowAt.y),
                             int32(kWindowAt.x) + kWidth - 1, int32(kWindowAt.y) + kHeight - 1),
               "tabs", fRoot);
  }

  // A tab group under `parent` (the root by default) with pages labelled by
  // `labels`, sending its invocations to the catcher.
  QVTabGroup* AddGroup(const std::vector<const char*>& labels, QVBase* parent = nullptr)
  {
    QVTabGroup* group = nullptr;
    InWindow([&] {
      group = new QVTabGroup("tab test", 0);
      group->SetMessage(kInvoked);
      group->SetTarget(&fCatcher, fLooper);
      for (const char* label : labels) group->AddChild(MakePage(label), nullptr);
      (parent != nullptr ? parent : fRoot)->AddChild(group, nullptr);
    });
    Layout();
    return group;
  }

  // A full layout of the window's content.
  void Layout()
  {
    InWindow([&] { fContainer->ResetLayout(nullptr, false); });
  }

  // The middle of tab `index` in container coordinates, from the group's
  // own measures (hidden pages have no tab).
  QVPoint<int32> TabPoint(QVTabGroup* group, int32 index)
  {
    QVPoint<int32> point(0, 0);
    InWindow([&] {
      QVRect<int32> frame = group->Frame();
      int32 left = frame.left;
      for (int32 i = 0; i < index; i++) {
        if (group->ChildAt(i)->IsHidden()) continue;
        float width = 0;
        group->Labels()->FindFloat("RealWidth", i, &width);
        left += int32(width);
      }
      float width = 0;
      group->Labels()->FindFloat("RealWidth", index, &width);
      point = QVPoint<int32>(left + int32(width) / 2, frame.top + 3);
    });
    return point;
  }

  // A press on `point`; answers whether the group took it.
  bool Press(QVTabGroup* group, QVPoint<int32> point)
  {
    bool taken = false;
    InWindow([&] { taken = group->MouseDown(point, B_PRIMARY_MOUSE_BUTTON, 1); });
    return taken;
  }

  void Click(QVTabGroup* group, QVPoint<int32> point)
  {
    Press(group, point);
    InWindow([&] { group->MouseUp(point); });
  }

  bool Key(QVTabGroup* group, const char* bytes, uint32 key = 0, uint32 modifiers = 0)
  {
    bool taken = false;
    InWindow([&] { taken = group->KeyDown(bytes, modifiers, key); });
    return taken;
  }

  int32 Selection(QVTabGroup* group)
  {
    int32 selection = -2;
    InWindow([&] { selection = group->CurrentSelection(); });
    return selection;
  }

  int32 Tabs(QVTabGroup* group)
  {
    int32 count = -1;
    InWindow([&] { count = group->CountTabs(); });
    return count;
  }

  // The page that the layout shows: the one child not folded.
  int32 ShownPage(QVTabGroup* group)
  {
    int32 shown = -1;
    InWindow([&] {
      for (int32 i = 0; i < group->CountChilds(); i++) {
        if (group->ChildAt(i)->IsFolded()) continue;
        shown = shown == -1 ? i : -2;
      }
    });
    return shown;
  }

  size_t Invocations()
  {
    SyncLooper(fLooper);
    return fCatcher.Messages().size();
  }

  // Presses on tab `index`, holds the button at `index`'s point moved by
  // (dx, dy), and releases there; answers the window the page went to.
  QVTabGroupWindow* TearOff(QVTabGroup* group, int32 index, int32 dx, int32 dy,
                            QVPoint<int32>* screen = nullptr)
  {
    QVPoint<int32> down = TabPoint(group, index);
    QVPoint<int32> held(down.x + dx, down.y + dy);
    Press(group, down);
    Layout();
    QVControl* page = nullptr;
    QVTabGroupWindow* window = nullptr;
    InWindow([&] {
      page = group->ChildAt(group->CurrentSelection());
      group->MouseHold(held, B_PRIMARY_MOUSE_BUTTON);
      if (screen != nullptr) *screen = group->ConvertToScreen(held);
      group->MouseUp(held);
      if (page->Parent() == nullptr && page->Container() != nullptr)
        window = dynamic_cast<QVTabGroupWindow*>(page->Container()->Window());
    });
    Layout();
    return window;
  }

  QVControl* fRoot = nullptr;  // owned by the container
};

TEST_F(QVTabGroupTest, ClickingATabShowsItsPageAndPublishesTheSelection)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  QVDataSubscriber peer("tab test", 0);
  EXPECT_EQ(0, Selection(group));
  EXPECT_EQ(0, ShownPage(group));

  EXPECT_TRUE(Press(group, TabPoint(group, 2)));
  Layout();
  EXPECT_EQ(2, Selection(group));
  EXPECT_EQ(2, ShownPage(group));
  Invocations();
  std::vector<BMessage> sent = fCatcher.Messages();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(2, Int(sent[0], "index"));
  EXPECT_EQ(0, Int(sent[0], "oldindex"));
  void* source = nullptr;
  EXPECT_EQ(B_OK, sent[0].FindPointer("Source", &source));
  EXPECT_EQ(group, source);
  EXPECT_EQ(2, peer.DS_IntegerData());

  // The tab already shown: taken, nothing sent again.
  EXPECT_TRUE(Press(group, TabPoint(group, 2)));
  EXPECT_EQ(1u, Invocations());

  // Below the strip the click goes to the page, not to a tab.
  QVPoint<int32> inside(0, 0);
  InWindow([&] {
    QVRect<int32> frame = group->Frame();
    inside = QVPoint<int32>(frame.left + 12, frame.bottom - 12);
  });
  Press(group, inside);
  EXPECT_EQ(2, Selection(group));
  EXPECT_EQ(1u, Invocations());
}

TEST_F(QVTabGroupTest, APeerBoundToTheSameNameSwitchesThePage)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  QVDataSubscriber peer("tab test", 0);
  InWindow([&] { peer.DS_SetIntegerData(1); });
  Layout();
  EXPECT_EQ(1, Selection(group));
  EXPECT_EQ(1, ShownPage(group));
  EXPECT_EQ(0u, Invocations());
}

TEST_F(QVTabGroupTest, ArrowsWrapAroundAndDoNothingWithoutTabs)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  const char left[] = {char(B_LEFT_ARROW), 0};
  const char right[] = {char(B_RIGHT_ARROW), 0};

  EXPECT_TRUE(Key(group, left));
  EXPECT_EQ(2, Selection(group));
  EXPECT_TRUE(Key(group, right));
  EXPECT_EQ(0, Selection(group));
  EXPECT_TRUE(Key(group, right));
  EXPECT_EQ(1, Selection(group));
  Invocations();
  std::vector<BMessage> sent = fCatcher.Messages();
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(1, Int(sent[2], "index"));
  EXPECT_EQ(0, Int(sent[2], "oldindex"));

  // With a modifier held the key is not the group's.
  EXPECT_FALSE(Key(group, right, 0, B_SHIFT_KEY));
  EXPECT_EQ(1, Selection(group));

  QVTabGroup* empty = AddGroup({});
  int32 before = Selection(empty);
  EXPECT_FALSE(Key(empty, left));
  EXPECT_FALSE(Key(empty, right));
  EXPECT_EQ(before, Selection(empty));
  EXPECT_EQ(3u, Invocations());
}

TEST_F(QVTabGroupTest, FunctionKeysPickExistingVisibleTabs)
{
  const char function[] = {char(B_FUNCTION_KEY), 0};
  const uint32 f1 = 0x02, f3 = 0x04, f13 = 0x0e;

  QVTabGroup* two = AddGroup({"One", "Two"});
  EXPECT_TRUE(Key(two, function, f3));
  EXPECT_EQ(0, Selection(two));
  EXPECT_TRUE(Key(two, function, f13));
  EXPECT_EQ(0, Selection(two));
  EXPECT_EQ(0u, Invocations());

  QVTabGroup* three = AddGroup({"One", "Two", "Three"});
  EXPECT_TRUE(Key(three, function, f3));
  EXPECT_EQ(2, Selection(three));
  Layout();
  EXPECT_EQ(2, ShownPage(three));
  // Choosing the tab already shown still counts as a choice.
  EXPECT_TRUE(Key(three, function, f3));
  EXPECT_EQ(2u, Invocations());
  std::vector<BMessage> sent = fCatcher.Messages();
  EXPECT_EQ(2, Int(sent[1], "oldindex"));

  // A hidden tab cannot be picked.
  InWindow([&] { three->ChildAt(0)->Hide(true); });
  EXPECT_TRUE(Key(three, function, f1));
  EXPECT_EQ(2, Selection(three));
  EXPECT_EQ(2u, Invocations());
}

TEST_F(QVTabGroupTest, TabOntoTheStripShowsTheFocusMarkOnTheScreenAtOnce)
{
  QVControl* before = nullptr;
  InWindow([&] {
    before = new QVControl("before", 0);
    before->SetNavigable(true);
    before->SetUserMinSize(QVPoint<int32>(20, 10));
    fRoot->AddChild(before, nullptr);
  });
  QVTabGroup* group = AddGroup({"One", "Two"});
  InWindow([&] { before->MakeFocus(true); });
  ASSERT_TRUE(SyncLooper(fWindow));
  std::unique_ptr<BBitmap> unfocused = PixelProbe::CopyWindow(fWindow);

  EventInjector events(fWindow);
  events.PressKey("\t");
  ASSERT_TRUE(events.Sync());
  InWindow([&] { EXPECT_TRUE(group->IsFocus()); });
  // The mark is drawn, and what is drawn reached the screen.
  std::unique_ptr<BBitmap> focused = PixelProbe::CopyWindow(fWindow);
  std::unique_ptr<BBitmap> shown = PixelProbe::CopyShown(fWindow);
  EXPECT_GT(PixelProbe::CountDifferences(unfocused.get(), focused.get()), 0);
  EXPECT_EQ(PixelProbe::CountDifferences(shown.get(), focused.get()), 0);

  // Leaving the strip takes the mark away on the screen too.
  events.PressKey("\t", B_SHIFT_KEY);
  ASSERT_TRUE(events.Sync());
  InWindow([&] { EXPECT_FALSE(group->IsFocus()); });
  shown = PixelProbe::CopyShown(fWindow);
  std::unique_ptr<BBitmap> left = PixelProbe::CopyWindow(fWindow);
  EXPECT_EQ(PixelProbe::CountDifferences(shown.get(), left.get()), 0);
  EXPECT_EQ(PixelProbe::CountDifferences(unfocused.get(), left.get()), 0);
}

TEST_F(QVTabGroupTest, AClickOnATabTakesTheFocusSoThatFunctionKeysSwitchPages)
{
  QVControl* before = nullptr;
  InWindow([&] {
    before = new QVControl("before", 0);
    before->SetNavigable(true);
    before->SetUserMinSize(QVPoint<int32>(20, 10));
    fRoot->AddChild(before, nullptr);
  });
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  InWindow([&] { before->MakeFocus(true); });
  EventInjector events(fWindow);

  // A click on the tab already shown changes no page but takes the focus.
  QVPoint<int32> first = TabPoint(group, 0);
  events.Click(BPoint(first.x, first.y));
  ASSERT_TRUE(events.Sync());
  InWindow([&] { EXPECT_TRUE(group->IsFocus()); });
  EXPECT_EQ(0, Selection(group));
  EXPECT_EQ(0u, Invocations());

  const char function[] = {char(B_FUNCTION_KEY), 0};
  events.PressKey(function, 0, 0x03);
  ASSERT_TRUE(events.Sync());
  EXPECT_EQ(1, Selection(group));
  EXPECT_EQ(1, ShownPage(group));
  EXPECT_EQ(1u, Invocations());

  // A group that is not navigable leaves the focus where it is.
  InWindow([&] {
    before->MakeFocus(true);
    group->SetNavigable(false);
  });
  QVPoint<int32> third = TabPoint(group, 2);
  events.Click(BPoint(third.x, third.y));
  ASSERT_TRUE(events.Sync());
  EXPECT_EQ(2, Selection(group));
  InWindow([&] { EXPECT_TRUE(before->IsFocus()); });
}

TEST_F(QVTabGroupTest, AHiddenPageHasNoTabAndNoShareOfTheMinimumWidth)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  // Pages of no size: the tabs alone make the minimum width.
  InWindow([&] {
    for (int32 i = 0; i < 3; i++) group->ChildAt(i)->SetUserMinSize(QVPoint<int32>(0, 0));
    group->ChildAt(1)->Hide(true);
  });
  Layout();
  int32 minWidth = 0;
  int32 tabs = 0;
  InWindow([&] {
    minWidth = group->CurrentMinSize().x;
    for (int32 i : {0, 2}) {
      QVPoint<int32> size(0, 0);
      ASSERT_TRUE(group->Labels()->FindPoint("LabelsSize", i, &size));
      tabs += size.x + 6;
    }
  });
  EXPECT_EQ(tabs, minWidth);

  // The second tab drawn is the third page's.
  EXPECT_TRUE(Press(group, TabPoint(group, 2)));
  EXPECT_EQ(2, Selection(group));
}

TEST_F(QVTabGroupTest, SelectChangesThePageWithoutAMessage)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  QVDataSubscriber peer("tab test", 0);
  InWindow([&] { group->Select(0); });
  EXPECT_EQ(0, Selection(group));
  EXPECT_EQ(0, peer.DS_IntegerData());

  InWindow([&] { group->Select(1); });
  Layout();
  EXPECT_EQ(1, Selection(group));
  EXPECT_EQ(1, ShownPage(group));
  int32 old = -1;
  InWindow([&] { old = group->OldSelection(); });
  EXPECT_EQ(0, old);
  EXPECT_EQ(1, peer.DS_IntegerData());
  EXPECT_EQ(0u, Invocations());
}

TEST_F(QVTabGroupTest, ForcedSameMinimumSizeKeepsTheLargestPage)
{
  QVTabGroup* group = AddGroup({"Small", "Large"});
  InWindow([&] {
    group->ChildAt(0)->SetUserMinSize(QVPoint<int32>(10, 10));
    group->ChildAt(1)->SetUserMinSize(QVPoint<int32>(150, 120));
  });
  auto minimum = [&] {
    Layout();
    QVPoint<int32> size(0, 0);
    InWindow([&] { size = group->CurrentMinSize(); });
    return size;
  };

  // Without it the minimum follows the page shown.
  QVPoint<int32> small = minimum();
  InWindow([&] { group->Select(1); });
  QVPoint<int32> large = minimum();
  EXPECT_LT(small.y, large.y);

  InWindow([&] {
    group->ForceSameMinSize(true);
    group->Select(0);
  });
  QVPoint<int32> forcedSmall = minimum();
  InWindow([&] { group->Select(1); });
  QVPoint<int32> forcedLarge = minimum();
  EXPECT_EQ(forcedSmall.x, forcedLarge.x);
  EXPECT_EQ(forcedSmall.y, forcedLarge.y);
  EXPECT_EQ(large.y, forcedSmall.y);
  EXPECT_EQ(1, ShownPage(group));
}

TEST_F(QVTabGroupTest, BackgroundDependsOnTheDepth)
{
  QVControl* middle = nullptr;
  InWindow([&] {
    middle = new QVControl(nullptr, 0);
    fRoot->AddChild(middle, nullptr);
  });
  QVTabGroup* shallow = AddGroup({"One"});
  QVTabGroup* deep = AddGroup({"One"}, middle);
  InWindow([&] {
    EXPECT_EQ(QV_PEN_BG_MED, shallow->BackgroundPen());
    EXPECT_EQ(QV_PEN_BG_HIGH, deep->BackgroundPen());
  });
}

// A group that lets drags switch to its second tab, as a program may.
class RollOverGroup : public QVTabGroup {
public:
  RollOverGroup() : QVTabGroup("tab test", 0) {}
  bool RollOverTab(int32 index, const BMessage* drag) override
  {
    fAsked.push_back(index);
    return index == 1 && drag != nullptr && drag->what == 'DATA';
  }
  std::vector<int32> fAsked;
};

TEST_F(QVTabGroupTest, DragsOverTheStripAskEachTabOnce)
{
  RollOverGroup* group = nullptr;
  InWindow([&] {
    group = new RollOverGroup();
    group->SetMessage(kInvoked);
    group->SetTarget(&fCatcher, fLooper);
    for (const char* label : {"One", "Two", "Three"}) group->AddChild(MakePage(label), nullptr);
    fRoot->AddChild(group, nullptr);
  });
  Layout();
  BMessage data('DATA');
  BMessage other('TEXT');
  const QVPoint<int32> tab0 = TabPoint(group, 0);
  const QVPoint<int32> tab1 = TabPoint(group, 1);
  const QVPoint<int32> tab2 = TabPoint(group, 2);
  InWindow([&] {
    // Without a drag nothing is asked.
    group->MouseMoved(tab1, B_INSIDE_VIEW, nullptr);
    EXPECT_TRUE(group->fAsked.empty());
    // Refused: the page stays.
    group->MouseMoved(tab2, B_ENTERED_VIEW, &other);
    group->MouseMoved(QVPoint<int32>(tab2.x + 1, tab2.y), B_INSIDE_VIEW, &other);
    EXPECT_EQ(std::vector<int32>({2}), group->fAsked);
    EXPECT_EQ(0, group->CurrentSelection());
    // Accepted: the tab under the pointer is shown.
    group->MouseMoved(tab1, B_INSIDE_VIEW, &data);
    EXPECT_EQ(1, group->CurrentSelection());
    group->MouseMoved(tab0, B_INSIDE_VIEW, &data);
    EXPECT_EQ(std::vector<int32>({2, 1, 0}), group->fAsked);
    EXPECT_EQ(1, group->CurrentSelection());
  });
  Layout();
  EXPECT_EQ(1, ShownPage(group));
  Invocations();
  std::vector<BMessage> sent = fCatcher.Messages();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(1, Int(sent[0], "index"));

  // The plain group refuses every drag.
  QVTabGroup* plain = AddGroup({"One", "Two"});
  const QVPoint<int32> plain1 = TabPoint(plain, 1);
  InWindow([&] { plain->MouseMoved(plain1, B_ENTERED_VIEW, &data); });
  EXPECT_EQ(0, Selection(plain));
}

TEST_F(QVTabGroupTest, APageTornOffNearTheScreensEdgeOpensWhereItFits)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  InWindow([&] { group->EnableTabDragging(true); });
  // Released far beyond the (1024 x 768) screen's lower right corner.
  QVTabGroupWindow* window = TearOff(group, 1, 3000, 2000);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(window->Lock());
  const BRect frame = window->Frame();
  window->Unlock();
  // Whole on the screen, with room for the window manager's frame.
  EXPECT_GE(frame.left, 4);
  EXPECT_GE(frame.top, 24);
  EXPECT_EQ(1023 - 4, frame.right);
  EXPECT_EQ(767 - 4, frame.bottom);
  BMessenger(window).SendMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(WaitForCondition([&] { return Tabs(group) == 3; }));
}

TEST_F(QVTabGroupTest, ATornOffPageOpensAtTheReleaseAndComesBackAsTheLastTab)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  InWindow([&] { group->EnableTabDragging(true); });
  QVControl* third = nullptr;
  InWindow([&] { third = group->ChildAt(2); });

  // Eight pixels on both axes is still a click.
  EXPECT_EQ(nullptr, TearOff(group, 2, 8, -8));
  EXPECT_EQ(3, Tabs(group));
  EXPECT_EQ(1, App()->CountWindows());

  QVPoint<int32> screen(0, 0);
  QVTabGroupWindow* window = TearOff(group, 2, 9, 0, &screen);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(2, App()->CountWindows());
  InWindow([&] {
    EXPECT_EQ(2, group->CountTabs());
    EXPECT_EQ(-1, group->IndexOf(third));
    // The last page went: the one before it is shown.
    EXPECT_EQ(1, group->CurrentSelection());
  });
  EXPECT_EQ(1, ShownPage(group));
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(BPoint(screen.x, screen.y), window->Frame().LeftTop());
  EXPECT_STREQ("Three", window->Title());
  EXPECT_EQ(group, window->Group());
  EXPECT_EQ(third, window->Page());
  window->Unlock();

  // The first page too; each comes back at the end, in the order the
  // windows close.
  QVTabGroupWindow* first = TearOff(group, 0, 0, 20);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1, Tabs(group));
  BMessenger(first).SendMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(WaitForCondition([&] { return Tabs(group) == 2; }));
  BMessenger(window).SendMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(WaitForCondition([&] { return Tabs(group) == 3; }));
  ASSERT_TRUE(WaitForCondition([&] { return App()->CountWindows() == 1; }));
  InWindow([&] {
    EXPECT_STREQ("Two", group->ChildAt(0)->Label());
    EXPECT_STREQ("One", group->ChildAt(1)->Label());
    EXPECT_EQ(third, group->ChildAt(2));
    EXPECT_TRUE(group->ChildAt(2)->Border() == QVRect<int32>(0, 0, 0, 0));
  });
  Layout();
  EXPECT_EQ(0, ShownPage(group));
}

TEST_F(QVTabGroupTest, ClickAndTearOffThroughTheWindowsEvents)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  InWindow([&] { group->EnableTabDragging(true); });
  EventInjector events(fWindow);

  QVPoint<int32> third = TabPoint(group, 2);
  events.Click(BPoint(third.x, third.y));
  ASSERT_TRUE(events.Sync());
  EXPECT_EQ(2, Selection(group));
  EXPECT_EQ(2, ShownPage(group));
  EXPECT_EQ(1u, Invocations());

  // Press on the second tab, move the held button away; the hold thread
  // starts the drag, and the release tears the page off there.
  QVPoint<int32> second = TabPoint(group, 1);
  BPoint down(second.x, second.y);
  BPoint release(down.x + 15, down.y + 30);
  events.MouseDown(down);
  events.MouseMoved(release, B_PRIMARY_MOUSE_BUTTON);
  ASSERT_TRUE(events.Sync());
  ASSERT_TRUE(WaitForCondition([&] {
    if (!fWindow->Lock()) return false;
    bool dragging = fWindow->_DragMessage() != nullptr;
    fWindow->Unlock();
    return dragging;
  }));
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_EQ(QVTabGroup::kTearOffDrag, fWindow->_DragMessage()->what);
  const BPoint screen = fWindow->ConvertToScreen(release);
  fWindow->Unlock();
  events.MouseUp(release);
  ASSERT_TRUE(events.Sync());
  ASSERT_TRUE(WaitForCondition([&] { return App()->CountWindows() == 2; }));
  InWindow([&] {
    ASSERT_EQ(2, group->CountTabs());
    EXPECT_STREQ("One", group->ChildAt(0)->Label());
    EXPECT_STREQ("Three", group->ChildAt(1)->Label());
  });
  QVTabGroupWindow* window = FindWindowOf<QVTabGroupWindow>();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(window->Lock());
  EXPECT_STREQ("Two", window->Title());
  EXPECT_EQ(screen, window->Frame().LeftTop());
  window->Unlock();
}

TEST_F(QVTabGroupTest, NoTearOffWithOneTabOrWithDraggingOff)
{
  QVTabGroup* off = AddGroup({"One", "Two"});
  EXPECT_EQ(nullptr, TearOff(off, 1, 30, 30));
  EXPECT_EQ(2, Tabs(off));

  QVTabGroup* single = AddGroup({"One"});
  InWindow([&] { single->EnableTabDragging(true); });
  EXPECT_EQ(nullptr, TearOff(single, 0, 30, 30));
  EXPECT_EQ(1, Tabs(single));

  // A hold that did not start on a tab tears nothing off either.
  QVTabGroup* group = AddGroup({"One", "Two"});
  InWindow([&] {
    group->EnableTabDragging(true);
    QVRect<int32> frame = group->Frame();
    QVPoint<int32> down(frame.left + 12, frame.bottom - 12);
    group->MouseDown(down, B_PRIMARY_MOUSE_BUTTON, 1);
    group->MouseHold(QVPoint<int32>(down.x + 30, down.y), B_PRIMARY_MOUSE_BUTTON);
    group->MouseUp(QVPoint<int32>(down.x + 30, down.y));
  });
  EXPECT_EQ(2, Tabs(group));
  EXPECT_EQ(1, App()->CountWindows());
}

TEST_F(QVTabGroupTest, DestroyingTheGroupClosesTornOffWindowsSafely)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  InWindow([&] { group->EnableTabDragging(true); });
  QVTabGroupWindow* window = TearOff(group, 1, 0, 40);
  ASSERT_NE(nullptr, window);
  InWindow([&] {
    fRoot->RemoveChild(group);
    delete group;
  });
  // The window quits by itself and frees the page (AddressSanitizer
  // reports any use of the dead group and any page left behind).
  ASSERT_TRUE(WaitForCondition([&] { return App()->CountWindows() == 1; }));
}

TEST_F(QVTabGroupTest, GroupDestroyedWhileItsTornOffWindowIsClosing)
{
  QVTabGroup* group = AddGroup({"One", "Two", "Three"});
  InWindow([&] { group->EnableTabDragging(true); });
  QVTabGroupWindow* window = TearOff(group, 2, 0, 40);
  ASSERT_NE(nullptr, window);
  thread_id windowThread = window->Thread();

  // The closing window waits for the group's window, which is held here
  // while the group goes; neither side may wait for the other.
  ASSERT_TRUE(fWindow->Lock());
  BMessenger(window).SendMessage(B_QUIT_REQUESTED);
  WaitForCondition([&] { return window->LockingThread() == windowThread; }, 2000000);
  fRoot->RemoveChild(group);
  delete group;
  fWindow->Unlock();
  ASSERT_TRUE(WaitForCondition([&] { return App()->CountWindows() == 1; }));
}

// --- Drawing ------------------------------------------------------------------

class QVTabGroupDrawingTest : public ::testing::Test {
protected:
  static constexpr int kW = 160;
  static constexpr int kH = 120;

  void SetUp() override
  {
    ASSERT_TRUE(fScratch.IsValid());
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    ASSERT_NO_FATAL_FAILURE(AttachContainer(kW, kH, &fBitmap, &fContainer));
    fRoot = new QVControl("root", 0);
    fContainer->SetContent(fRoot);
  }

  void TearDown() override
  {
    fBitmap.reset();
    delete qv_preferences;
    qv_preferences = nullptr;
  }

  void LayoutAndDraw()
  {
    fRoot->QVBase::RenderSetup(false);
    fRoot->RenderPass1(false);
    fRoot->RenderPass2(false);
    fRoot->SetFrame(QVRect<int32>(0, 0, kW - 1, kH - 1));
    fRoot->RenderPass3(false);
    fRoot->RenderPass4(QVPoint<int32>(0, 0), false);
    fBitmap->Lock();
    fContainer->SetDrawingMode(B_OP_OVER);
    fRoot->Draw(QVRect<int32>(0, 0, kW - 1, kH - 1));
    fContainer->Sync();
    fBitmap->Unlock();
  }

  // A group of two pages, "One" shown, laid out and drawn.
  QVTabGroup* DrawTwoPages()
  {
    auto* group = new QVTabGroup(nullptr, 0);
    group->AddChild(MakePage("One", 60, 40), nullptr);
    group->AddChild(MakePage("Two", 60, 40), nullptr);
    fRoot->AddChild(group, nullptr);
    LayoutAndDraw();
    return group;
  }

  // Colours as 0xRRGGBB words, so that failures print them.
  static uint32 Word(rgb_color c)
  {
    return (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
  }

  uint32 Pixel(int x, int y) const { return Word(PixelProbe::BitmapPixel(fBitmap.get(), x, y)); }

  static uint32 Pen(qv_pen pen) { return Word(qv_preferences->Color(pen).RGBColor()); }

  ScratchRoot fScratch{"tabs"};
  std::unique_ptr<BBitmap> fBitmap;
  QVContainer* fContainer = nullptr;
  QVControl* fRoot = nullptr;
};

TEST_F(QVTabGroupDrawingTest, PageOutlineAndRoundedTabCorners)
{
  QVTabGroup* group = DrawTwoPages();

  const QVRect<int32> f = group->Frame();
  const int32 tabHeight = group->Border().top - 8;
  ASSERT_GE(tabHeight, 6);
  const int32 pageTop = f.top + tabHeight;
  // The page outline: light on the left, dark and half dark on the bottom
  // and the right.
  EXPECT_EQ(Pen(QV_PEN_SHINE), Pixel(f.left, f.bottom - 4));
  EXPECT_EQ(Pen(QV_PEN_DARK), Pixel(f.left + 20, f.bottom));
  EXPECT_EQ(Pen(QV_PEN_HALFDARK), Pixel(f.left + 20, f.bottom - 1));
  EXPECT_EQ(Pen(QV_PEN_DARK), Pixel(f.right, f.bottom - 4));
  EXPECT_EQ(Pen(QV_PEN_HALFDARK), Pixel(f.right - 1, f.bottom - 4));
  // The strip beside the tabs: the parent's background with a light line
  // along the page's top.
  EXPECT_EQ(Pen(QV_PEN_BG_LOW), Pixel(f.right - 3, f.top + 1));
  EXPECT_EQ(Pen(QV_PEN_SHINE), Pixel(f.right - 3, pageTop));
  // The shown tab's top-left corner is rounded: outside the curve lies the
  // parent's background, inside it the group's own.
  EXPECT_EQ(Pen(QV_PEN_BG_LOW), Pixel(f.left, f.top));
  EXPECT_EQ(Pen(QV_PEN_BG_MED), Pixel(f.left + 5, f.top + 5));
  EXPECT_NE(Pen(QV_PEN_BG_LOW), Pen(QV_PEN_BG_MED));
}


// The same drawing on a screen of scale 2, which the bitmap keeps beside
// its own pixels.
class QVTabGroupScaledDrawingTest : public QVTabGroupDrawingTest {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Display::UseHeadless());
    fDisplay = static_cast<HeadlessDisplay*>(Display::Current());
    fDisplay->SetScale(2);
    QVTabGroupDrawingTest::SetUp();
  }
  void TearDown() override
  {
    QVTabGroupDrawingTest::TearDown();
    fDisplay->SetScale(1);
  }

  HeadlessDisplay* fDisplay = nullptr;
};

TEST_F(QVTabGroupScaledDrawingTest, RoundedTabCornersAreFilledAtTheScreensPixels)
{
  QVTabGroup* group = DrawTwoPages();
  std::unique_ptr<BBitmap> larger(fBitmap->LargerPicture(2));
  ASSERT_NE(nullptr, larger);

  // Along each screen row of the shown tab's rounded top-left corner, the
  // parent's background reaches up to the light outline arc: the tab's
  // own background never shows outside it, as it would were the corner
  // filled in squares of logical pixels under an arc drawn at the
  // screen's pixels.
  const QVRect<int32> f = group->Frame();
  const uint32 parent = Pen(QV_PEN_BG_LOW), shine = Pen(QV_PEN_SHINE);
  int32 rowsWithArc = 0;
  for (int32 y = 2 * f.top; y < 2 * (f.top + 8); y++) {
    SCOPED_TRACE("screen row " + std::to_string(y));
    int32 x = 2 * f.left;
    while (x < 2 * (f.left + 9) && Word(PixelProbe::BitmapPixel(larger.get(), x, y)) == parent) x++;
    if (x == 2 * (f.left + 9)) continue;
    rowsWithArc++;
    EXPECT_EQ(shine, Word(PixelProbe::BitmapPixel(larger.get(), x, y))) << "at " << x;
  }
  EXPECT_GE(rowsWithArc, 12);
}

}  // namespace
