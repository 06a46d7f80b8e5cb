// The list view in a window, driven by injected mouse and keys: selection in
// both list types, the selection and invocation messages, keyboard moves that
// scroll the selection into sight, and what a selected row looks like.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "EventInjector.h"
#include "ListItem.h"
#include "ListView.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "ShownWindowTest.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "Window.h"

namespace {

const uint32 kSelected = 'lsel';
const uint32 kInvoked = 'linv';

class ListViewInputTest : public ShownWindowTest {
protected:
  void Open(list_view_type type) {
    fWindow = new BWindow(BRect(0, 0, 219, 219), "List", B_TITLED_WINDOW, 0);
    fList = new BListView(BRect(0, 0, 149, 99), "list", type);
    for (int i = 0; i < 50; i++) {
      fItems.push_back(std::make_unique<BStringItem>(("item " + std::to_string(i)).c_str()));
      fList->AddItem(fItems.back().get());
    }
    fScroll = new BScrollView("scroll", fList, B_FOLLOW_ALL, 0, false, true);
    fWindow->AddChild(fScroll);
    fList->SetSelectionMessage(new BMessage(kSelected));
    fList->SetInvocationMessage(new BMessage(kInvoked));
    fWindow->AddHandler(&fCatcher);
    fList->SetTarget(&fCatcher);
    ASSERT_TRUE(ShowWindow());
  }


  // The middle of a row in window coordinates.
  BPoint RowPoint(int32 index) {
    fWindow->Lock();
    BRect frame = fList->ItemFrame(index);
    BPoint point = fList->ConvertToParent(BPoint(20, (frame.top + frame.bottom) / 2));
    point = fScroll->ConvertToParent(point);
    fWindow->Unlock();
    return point;
  }

  std::vector<int32> Selection() {
    fWindow->Lock();
    std::vector<int32> rows;
    for (int32 i = 0, index; (index = fList->CurrentSelection(i)) >= 0; i++) rows.push_back(index);
    fWindow->Unlock();
    return rows;
  }

  // The "index" fields of the last message of that code the target got.
  std::vector<int32> LastIndexes(uint32 what) {
    std::vector<int32> rows;
    std::vector<BMessage> messages = fCatcher.Messages();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      if (it->what != what) continue;
      int32 index;
      for (int32 i = 0; it->FindInt32("index", i, &index) == B_OK; i++) rows.push_back(index);
      break;
    }
    return rows;
  }

  size_t Count(uint32 what) {
    size_t count = 0;
    for (uint32 code : fCatcher.Whats()) count += code == what;
    return count;
  }

  void Key(char code, uint32 modifierBits = 0) {
    fInput->PressKey(std::string(1, code), modifierBits);
    ASSERT_TRUE(fInput->Sync());
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  void Click(int32 row, uint32 modifierBits = 0, int32 clicks = 1) {
    fInput->Click(RowPoint(row), B_PRIMARY_MOUSE_BUTTON, clicks, modifierBits);
    ASSERT_TRUE(fInput->Sync());
    // The list's messages were posted while the click was handled.
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  // Whether a row lies wholly within the visible part of the list.
  bool Visible(int32 index) {
    fWindow->Lock();
    bool visible = fList->Bounds().Contains(fList->ItemFrame(index));
    fWindow->Unlock();
    return visible;
  }

  std::vector<std::unique_ptr<BStringItem>> fItems;
  BListView* fList = nullptr;
  BScrollView* fScroll = nullptr;
};

TEST_F(ListViewInputTest, SingleSelectionFollowsClicksAndKeys) {
  Open(B_SINGLE_SELECTION_LIST);
  Click(3);
  EXPECT_EQ(Selection(), std::vector<int32>{3});
  EXPECT_EQ(LastIndexes(kSelected), std::vector<int32>{3});
  // A shift click does not extend a single-selection list.
  Click(5, B_SHIFT_KEY);
  EXPECT_EQ(Selection(), std::vector<int32>{5});

  Key(B_DOWN_ARROW);
  EXPECT_EQ(Selection(), std::vector<int32>{6});
  Key(B_UP_ARROW);
  Key(B_UP_ARROW);
  EXPECT_EQ(Selection(), std::vector<int32>{4});

  Key(B_END);
  EXPECT_EQ(Selection(), std::vector<int32>{49});
  EXPECT_TRUE(Visible(49));
  EXPECT_FALSE(Visible(0));
  Key(B_DOWN_ARROW);  // stays on the last row
  EXPECT_EQ(Selection(), std::vector<int32>{49});

  Key(B_HOME);
  EXPECT_EQ(Selection(), std::vector<int32>{0});
  EXPECT_TRUE(Visible(0));

  // A page moves by the rows that fit in the view.
  fWindow->Lock();
  int32 page = static_cast<int32>((fList->Bounds().Height() + 1) / fList->ItemAt(0)->Height());
  fWindow->Unlock();
  Key(B_PAGE_DOWN);
  EXPECT_EQ(Selection(), std::vector<int32>{page});
  EXPECT_TRUE(Visible(page));
  Key(B_PAGE_UP);
  EXPECT_EQ(Selection(), std::vector<int32>{0});

  EXPECT_EQ(Count(kInvoked), 0u);
  Key(B_ENTER);
  EXPECT_EQ(Count(kInvoked), 1u);
  EXPECT_EQ(LastIndexes(kInvoked), std::vector<int32>{0});
}

TEST_F(ListViewInputTest, MultipleSelectionExtendsAndToggles) {
  Open(B_MULTIPLE_SELECTION_LIST);
  Click(2);
  Click(5, B_SHIFT_KEY);
  EXPECT_EQ(Selection(), (std::vector<int32>{2, 3, 4, 5}));
  EXPECT_EQ(LastIndexes(kSelected), (std::vector<int32>{2, 3, 4, 5}));
  Click(3, B_COMMAND_KEY);
  EXPECT_EQ(Selection(), (std::vector<int32>{2, 4, 5}));
  Click(0, B_COMMAND_KEY);
  EXPECT_EQ(Selection(), (std::vector<int32>{0, 2, 4, 5}));

  // Shift with the keys extends from the last anchor.
  Click(1);
  Key(B_DOWN_ARROW, B_SHIFT_KEY);
  Key(B_DOWN_ARROW, B_SHIFT_KEY);
  EXPECT_EQ(Selection(), (std::vector<int32>{1, 2, 3}));
  Key(B_UP_ARROW, B_SHIFT_KEY);
  EXPECT_EQ(Selection(), (std::vector<int32>{1, 2}));
  Key(B_DOWN_ARROW);
  EXPECT_EQ(Selection(), std::vector<int32>{3});

  fWindow->PostMessage(B_SELECT_ALL, fList);
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(Selection().size(), 50u);
  fWindow->Lock();
  fList->DeselectAll();
  fWindow->Unlock();
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_TRUE(Selection().empty());
  EXPECT_TRUE(LastIndexes(kSelected).empty());
}

TEST_F(ListViewInputTest, DoubleClickInvokesAndMessagesOnlyOnChange) {
  Open(B_SINGLE_SELECTION_LIST);
  Click(1);
  size_t selections = Count(kSelected);
  Click(1);  // selecting the selected row again changes nothing
  EXPECT_EQ(Count(kSelected), selections);
  EXPECT_EQ(Count(kInvoked), 0u);
  Click(1, 0, 2);
  EXPECT_EQ(Count(kInvoked), 1u);
  EXPECT_EQ(LastIndexes(kInvoked), std::vector<int32>{1});
  // A double click that lands on another row first selects it.
  Click(4, 0, 2);
  EXPECT_EQ(Count(kInvoked), 1u);
  EXPECT_EQ(Selection(), std::vector<int32>{4});
}

TEST_F(ListViewInputTest, SelectedRowsDrawOnTheSelectionShade) {
  Open(B_MULTIPLE_SELECTION_LIST);
  Click(1);
  BPoint selected = RowPoint(1);
  BPoint plain = RowPoint(2);
  // Far right of the rows, clear of the text.
  rgb_color on = PixelProbe::WindowPixel(fWindow, 140, static_cast<int32>(selected.y));
  rgb_color off = PixelProbe::WindowPixel(fWindow, 140, static_cast<int32>(plain.y));
  EXPECT_TRUE(PixelProbe::SameColor(off, rgb_color{255, 255, 255, 255}));
  EXPECT_FALSE(PixelProbe::SameColor(on, off));
  EXPECT_LT(on.red, 230);

  fWindow->Lock();
  fList->Deselect(1);
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());
  on = PixelProbe::WindowPixel(fWindow, 140, static_cast<int32>(selected.y));
  EXPECT_TRUE(PixelProbe::SameColor(on, off));
}

TEST_F(ListViewInputTest, ScrollBarFollowsTheRows) {
  Open(B_SINGLE_SELECTION_LIST);
  fWindow->Lock();
  BScrollBar* bar = fScroll->ScrollBar(B_VERTICAL);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(fList->ScrollBar(B_VERTICAL), bar);
  float min, max;
  bar->GetRange(&min, &max);
  float total = fList->ItemsHeight();
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, total - (fList->Bounds().Height() + 1));
  EXPECT_NEAR(bar->Proportion(), (fList->Bounds().Height() + 1) / total, 1e-4);

  fList->Select(40);
  fList->ScrollToSelection();
  EXPECT_TRUE(fList->Bounds().Contains(fList->ItemFrame(40)));
  EXPECT_EQ(bar->Value(), fList->Bounds().top);

  bar->SetValue(0);
  EXPECT_EQ(fList->Bounds().top, 0);
  // Emptying the list takes the range away and scrolls back to the top.
  fList->MakeEmpty();
  bar->GetRange(&min, &max);
  EXPECT_EQ(max, 0);
  fWindow->Unlock();
}

}  // namespace
