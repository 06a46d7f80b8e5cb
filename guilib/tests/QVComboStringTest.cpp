// Combo strings in a shown window: the pop-up window they open below
// themselves and keep on the screen, its watcher that closes it on a fresh
// press outside, the choice of a string by hover and click, by the page
// keys and by the keys passed on to the list, and the messages sent.
#include <gtest/gtest.h>

#include <string>

#include "ComboFixture.h"
#include "InterfaceDefs.h"
#include "QVComboString.h"
#include "QVStringItem.h"
#include "QVSymbol.h"

namespace {

const uint32 kComboChosen = 'cmbo';
const char* const kNames[] = {"Amber", "Beige", "Coral", "Denim", "Ebony", "Fawn",
                              "Gold",  "Hazel", "Ivory", "Jade",  "Khaki", "Lilac"};

class QVComboStringTest : public ComboFixture {
protected:
  QVComboStringTest() : ComboFixture("combo-strings", "combo-catcher", kComboChosen) {}

  void Open(int32 rows = 12, QVRect<int32> frame = QVRect<int32>(40, 40, 279, 99))
  {
    fString = new QVComboString(nullptr, 0);
    for (int32 i = 0; i < rows; i++) fString->ListView()->AddItem(new QVStringItem(kNames[i]), -1, false);
    ComboFixture::Open(fString, kComboChosen, frame);
  }

  std::string Text()
  {
    std::string text;
    InWindow([&] { text = fString->String()->Text(); });
    return text;
  }

  int32 ChosenRow()
  {
    int32 row = -2;
    InWindow([&] { row = fString->ListView()->IndexOfItem(fString->StringItem()); });
    return row;
  }

  void Key(char byte)
  {
    ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, byte)));
  }

  QVComboString* fString = nullptr;
};

TEST_F(QVComboStringTest, IsBuiltWithAHiddenBorderlessPopUp)
{
  Open();
  InWindow([&] {
    EXPECT_STREQ("String", fString->GadgetType());
    EXPECT_EQ(fString->String(), fString->ChildAt(0));
    EXPECT_EQ(fString->Button(), fString->ChildAt(1));
    EXPECT_EQ(QV_SYMBOL_POP_STRING, fString->Button()->Symbol());
    EXPECT_TRUE(fString->Navigable());
    EXPECT_EQ(nullptr, fString->StringItem());
  });
  ASSERT_TRUE(fPopUp->Lock());
  EXPECT_TRUE(fPopUp->IsHidden());
  EXPECT_STREQ("QVComboStringWindow", fPopUp->Title());
  EXPECT_EQ(20, int32(fPopUp->Look()));
  EXPECT_EQ(4, int32(fPopUp->Feel()));
  EXPECT_EQ(0x22000u, fPopUp->Flags());
  EXPECT_TRUE(fString->ListView()->ColumnBarHidden());
  EXPECT_EQ(0, fPopUp->Watcher());
  fPopUp->Unlock();
}

TEST_F(QVComboStringTest, PopUpHangsBelowTheComboAndStaysOnTheScreen)
{
  Open();
  // The headless screen is 1024 x 768.
  struct Case {
    const char* edge;
    float windowX, windowY;
  } cases[] = {{"middle", 300, 300}, {"right", 900, 300}, {"bottom", 300, 720},
               {"left", -60, 300},   {"top", 300, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    ASSERT_TRUE(fWindow->Lock());
    fWindow->MoveTo(c.windowX, c.windowY);
    fWindow->Unlock();
    QVRect<int32> combo = FrameOf(fString);
    BPoint corner;
    ASSERT_TRUE(fWindow->Lock());
    corner = fWindow->ConvertToScreen(BPoint(combo.left, combo.bottom));
    fWindow->Unlock();
    const int32 width = combo.right - combo.left;
    int32 x = std::min(std::max(0, int32(corner.x) + 2), 1023 - width - 4);
    int32 y = std::min(std::max(0, int32(corner.y)), 767 - 128);

    InWindow([&] { fString->OpenPopUp(); });
    ASSERT_TRUE(WaitShown(true));
    BRect frame = PopUpFrame();
    EXPECT_EQ(x, int32(frame.left));
    EXPECT_EQ(y, int32(frame.top));
    EXPECT_EQ(width - 4, int32(frame.Width()));
    EXPECT_EQ(128, int32(frame.Height()));
    // The same call closes it.
    InWindow([&] { fString->OpenPopUp(); });
    ASSERT_TRUE(WaitShown(false));
  }
  ASSERT_TRUE(fWindow->Lock());
  fWindow->MoveTo(40, 40);
  fWindow->Unlock();
}

TEST_F(QVComboStringTest, ButtonTogglesThePopUpAndTheWatcherLeavesTheComboAlone)
{
  Open();
  BPoint button = Centre(FrameOf(fString->Button()));
  ASSERT_EQ(B_OK, fInput->Click(button));
  ASSERT_TRUE(WaitShown(true));
  // The watcher sees the press over the combo and leaves it to the button.
  ASSERT_EQ(B_OK, fInput->MouseDown(button));
  ASSERT_TRUE(WatcherLooked());
  ASSERT_EQ(B_OK, fInput->MouseUp(button));
  ASSERT_TRUE(WaitShown(false));
  EXPECT_EQ(0u, Sent());
}

TEST_F(QVComboStringTest, HoverAndClickChooseARowOnce)
{
  Open();
  InWindow([&] { fString->OpenPopUp(); });
  ASSERT_TRUE(WaitShown(true));
  BPoint row = RowPoint(3);
  ASSERT_EQ(B_OK, fPopUpInput->MouseMoved(row));
  ASSERT_TRUE(fPopUpInput->Sync());
  ASSERT_TRUE(fPopUp->Lock());
  EXPECT_EQ(3, fString->ListView()->CurrentSelection());
  fPopUp->Unlock();
  ASSERT_EQ(B_OK, fPopUpInput->Click(row));
  ASSERT_EQ(1u, Sent());
  EXPECT_TRUE(WaitShown(false));
  EXPECT_EQ("Denim", Text());
  EXPECT_EQ(3, ChosenRow());
  InWindow([&] {
    EXPECT_EQ(2, fString->String()->SelectionMode());
    EXPECT_EQ(5, fString->String()->SelectionEnd());
  });
  void* source = nullptr;
  EXPECT_EQ(B_OK, fCatcher.Messages().back().FindPointer("Source", &source));
  EXPECT_EQ(static_cast<void*>(fString), source);
}

TEST_F(QVComboStringTest, PressInsideThenReleaseOutsideKeepsItOpenUntilAPressOutside)
{
  Open();
  InWindow([&] { fString->OpenPopUp(); });
  ASSERT_TRUE(WaitShown(true));
  // A press on the pop-up's empty area below the rows, dragged out of the
  // pop-up and released there.
  BRect popUp = PopUpFrame();
  BPoint inside(popUp.Width() / 2, popUp.Height() - 2);
  BPoint outside(popUp.Width() + 40, popUp.Height() + 40);
  ASSERT_EQ(B_OK, fPopUpInput->MouseDown(inside));
  ASSERT_TRUE(WatcherLooked());
  ASSERT_EQ(B_OK, fPopUpInput->MouseMoved(outside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_TRUE(WatcherLooked());
  ASSERT_EQ(B_OK, fPopUpInput->MouseUp(outside));
  ASSERT_TRUE(WatcherLooked());
  EXPECT_TRUE(Shown());
  // A fresh press elsewhere in the program's window closes it, and the
  // watcher ends with it.
  ASSERT_EQ(B_OK, fInput->MouseDown(Centre(FrameOf(fFiller))));
  ASSERT_TRUE(WaitShown(false));
  ASSERT_EQ(B_OK, fInput->MouseUp(Centre(FrameOf(fFiller))));
  EXPECT_TRUE(WaitForCondition([&] {
    if (!fPopUp->Lock()) return false;
    thread_id watcher = fPopUp->Watcher();
    fPopUp->Unlock();
    return watcher == 0;
  }));
  EXPECT_EQ(0u, Sent());
}

TEST_F(QVComboStringTest, PageKeysWrapAndChooseOnePerKey)
{
  Open(3);
  InWindow([&] { fString->String()->MakeFocus(true); });
  struct Step {
    char key;
    const char* text;
  } steps[] = {
      // With no selection page down takes the first string.
      {B_PAGE_DOWN, "Amber"}, {B_PAGE_DOWN, "Beige"}, {B_PAGE_DOWN, "Coral"},
      // At the last, page down wraps to the first, and page up back.
      {B_PAGE_DOWN, "Amber"}, {B_PAGE_UP, "Coral"}, {B_PAGE_UP, "Beige"},
  };
  size_t sent = 0;
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_EQ(++sent, Sent());
    EXPECT_EQ(step.text, Text());
  }
  EXPECT_FALSE(Shown());
}

TEST_F(QVComboStringTest, PageUpWithoutSelectionTakesTheLast)
{
  Open(3);
  InWindow([&] { fString->String()->MakeFocus(true); });
  Key(B_PAGE_UP);
  EXPECT_EQ(1u, Sent());
  EXPECT_EQ("Coral", Text());
}

TEST_F(QVComboStringTest, PageKeysOnAnEmptyComboDoNothing)
{
  Open(0);
  InWindow([&] {
    fString->String()->MakeFocus(true);
    fString->String()->SetText("typed", true);
  });
  Key(B_PAGE_DOWN);
  Key(B_PAGE_UP);
  InWindow([&] {
    fString->SelectNext();
    fString->SelectPrev();
  });
  EXPECT_EQ(0u, Sent());
  EXPECT_EQ("typed", Text());
}

TEST_F(QVComboStringTest, ArrowKeysOpenAndCloseSpaceOpensEscapeCloses)
{
  Open();
  InWindow([&] { fString->String()->MakeFocus(true); });
  Key(B_DOWN_ARROW);
  ASSERT_TRUE(WaitShown(true));
  Key(B_UP_ARROW);
  ASSERT_TRUE(WaitShown(false));

  EXPECT_EQ(0u, Sent());

  // At the combo itself: Space opens, Escape (passed to the list) closes.
  // The field loses the focus to the combo and so invokes once.
  InWindow([&] { fString->MakeFocus(true); });
  EXPECT_EQ(1u, Sent());
  Key(B_SPACE);
  ASSERT_TRUE(WaitShown(true));
  Key(B_ESCAPE);
  ASSERT_TRUE(WaitShown(false));
  EXPECT_EQ(1u, Sent());
}

TEST_F(QVComboStringTest, LeavingTheFieldInvokesAndTypingKeepsTheChosenItem)
{
  Open();
  InWindow([&] {
    fString->String()->MakeFocus(true);
    EXPECT_TRUE(fString->FrameState() & QV_STATE_FOCUSED);
    fString->String()->MakeFocus(false);
    EXPECT_FALSE(fString->FrameState() & QV_STATE_FOCUSED);
  });
  EXPECT_EQ(1u, Sent());

  InWindow([&] { fString->String()->MakeFocus(true); });
  Key(B_PAGE_DOWN);
  EXPECT_EQ(2u, Sent());
  ASSERT_EQ(B_OK, fInput->Type("Zinc"));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(0, ChosenRow());

  InWindow([&] { fString->ClearCurrentSelection(); });
  EXPECT_EQ("", Text());
  InWindow([&] { EXPECT_EQ(nullptr, fString->StringItem()); });
}

TEST_F(QVComboStringTest, RemovingTheChosenItemForgetsIt)
{
  Open(3);
  InWindow([&] { fString->SelectNext(); });
  Sent();
  ASSERT_EQ(0, ChosenRow());
  InWindow([&] {
    QVListItem* first = fString->ListView()->RemoveItem(int32(0), true);
    delete first;
    EXPECT_EQ(nullptr, fString->StringItem());
  });
}

TEST_F(QVComboStringTest, ClosingTheWindowStopsAndJoinsTheWatcher)
{
  Open();
  InWindow([&] { fString->OpenPopUp(); });
  ASSERT_TRUE(WaitShown(true));
  thread_id watcher = 0;
  ASSERT_TRUE(fPopUp->Lock());
  watcher = fPopUp->Watcher();
  fPopUp->Unlock();
  ASSERT_GT(watcher, 0);
  BMessenger popUp(nullptr, fPopUp);
  QuitWindowAndWait(fWindow);
  fWindow = nullptr;
  EXPECT_FALSE(popUp.IsValid());
  thread_info info;
  EXPECT_NE(B_OK, get_thread_info(watcher, &info));
}

// A program may take a combo out of its window while the pop-up is shown
// (the Inspector swaps a tool page out, or takes its pages down at quit).
// The watcher then may be waiting for the window's lock to look at the
// combo; once it gets it, it must give it back, or the window thread waits
// for its own lock for ever.
TEST_F(QVComboStringTest, TakingTheComboOutWhileTheWatcherWaitsForTheWindowLeavesItsLockFree)
{
  Open();
  InWindow([&] { fString->OpenPopUp(); });
  ASSERT_TRUE(WaitShown(true));
  QVBase* root = fString->Parent();
  ASSERT_NE(nullptr, root);
  for (int32 round = 0; round < 20; round++) {
    SCOPED_TRACE(round);
    // Held for three polls, the lock has the watcher waiting for it (or
    // about to) when the combo leaves.
    InWindow([&] {
      snooze(3 * QVComboPopUpWindow::kPollInterval);
      root->RemoveChild(fString);
    });
    const int32 polls = fPopUp->WatcherPolls();
    ASSERT_TRUE(WaitForCondition([&] { return fPopUp->WatcherPolls() >= polls + 2; }));
    ASSERT_EQ(B_OK, fWindow->LockWithTimeout(5000000)) << "the watcher kept the window's lock";
    fWindow->Unlock();
    InWindow([&] { root->AddChild(fString, nullptr); });
  }
}

}  // namespace
