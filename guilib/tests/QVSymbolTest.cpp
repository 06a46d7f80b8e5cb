// Symbol buttons and switch buttons in a shown window: what each kind of
// symbol does with presses, holds and keys, their sizes, and the switch
// that keeps its old value when a press is dragged off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "QVSwitchButton.h"
#include "QVSymbol.h"
#include "WindowFixture.h"

class QVContainerTestAccess {
public:
  static int32 HoldCycles(QVContainer* container) { return container->fHoldCycles.load(); }
};

namespace {

// A symbol that notes the hold cycle of every MouseHold that reaches it.
class SpySymbol : public QVSymbol {
public:
  SpySymbol() : QVSymbol(nullptr, 0) {}
  void MouseHold(QVPoint<int32> point, uint32 buttons) override
  {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fCycles.push_back(QVContainerTestAccess::HoldCycles(Container()));
    }
    QVSymbol::MouseHold(point, buttons);
  }
  std::vector<int32> Cycles()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fCycles;
  }

private:
  std::mutex fLock;
  std::vector<int32> fCycles;
};

const uint32 kSymbol = 'symb';
const uint32 kSwitch = 'swch';

class QVSymbolTest : public WindowFixture {
protected:
  QVSymbolTest() : WindowFixture("symbols", "symbol-catcher") {}

  // A row with the gadget at its left and a filler to its right, so that
  // there is room outside the gadget for the pointer.
  template <class Gadget>
  Gadget* Open(Gadget* gadget, uint32 what)
  {
    auto* root = new QVControl(nullptr, 0);
    gadget->SetMessage(what);
    gadget->SetTarget(&fCatcher, fLooper);
    root->AddChild(gadget, nullptr);
    root->AddChild(new QVControl(nullptr, 0), nullptr);
    OpenWindow(QVRect<int32>(0, 0, 199, 79), "symbols", root);
    fInput = std::make_unique<EventInjector>(fWindow);
    InWindow([&] { fFrame = gadget->Frame(); });
    fCentre = BPoint((fFrame.left + fFrame.right) / 2, (fFrame.top + fFrame.bottom) / 2);
    // Below the gadget when there is room, else to its right.
    fOutside = fFrame.bottom + 5 < 79 ? BPoint(fCentre.x, fFrame.bottom + 5)
                                      : BPoint(fFrame.right + 5, fCentre.y);
    return gadget;
  }

  size_t Sent()
  {
    EXPECT_TRUE(fInput->Sync());
    EXPECT_TRUE(SyncLooper(fLooper));
    return fCatcher.Whats().size();
  }

  // Presses at the centre after the pointer came over the gadget.
  void Press()
  {
    ASSERT_NO_FATAL_FAILURE(Move(fCentre));
    ASSERT_EQ(B_OK, fInput->MouseDown(fCentre));
  }

  // Moves the pointer and waits until the window has seen it: the
  // container reads where the pointer is now, so a later move must not be
  // posted before it has handled this one.
  void Move(BPoint where, uint32 buttons = 0)
  {
    ASSERT_EQ(B_OK, fInput->MouseMoved(where, buttons));
    ASSERT_TRUE(fInput->Sync());
  }

  std::unique_ptr<EventInjector> fInput;
  QVRect<int32> fFrame;
  BPoint fCentre;
  BPoint fOutside;
};

TEST_F(QVSymbolTest, NewSymbolIsAnUnnavigableLeftArrow)
{
  QVSymbol symbol(nullptr, 0);
  EXPECT_EQ(QV_SYMBOL_ARROW_LEFT, symbol.Symbol());
  EXPECT_FALSE(symbol.Navigable());
  EXPECT_STREQ("Button", symbol.GadgetType());
  EXPECT_EQ(QVPoint<int32>(17, 17), symbol.MinSize());
  EXPECT_EQ(symbol.MinSize(), symbol.MaxSize());
}

TEST_F(QVSymbolTest, SizesFollowThePictureOrTheSpinArrowRange)
{
  struct Case {
    int32 id;
    QVPoint<int32> min;
    QVPoint<int32> max;
  } cases[] = {
      {QV_SYMBOL_CHECKMARK, {16, 16}, {16, 16}},
      {QV_SYMBOL_RADIO, {13, 13}, {13, 13}},
      {QV_SYMBOL_EXPAND_LEFT, {15, 15}, {15, 15}},
      // 12 x 5 to 12 x 64 plus the field-button frame (2 + 1, 1 + 1).
      {QV_SYMBOL_SPIN_UP, {15, 7}, {15, 66}},
      {QV_SYMBOL_SPIN_DOWN, {15, 7}, {15, 66}},
      {QV_SYMBOL_TOGGLE, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    QVSymbol symbol(nullptr, 0);
    symbol.SetSymbol(c.id);
    EXPECT_EQ(c.min, symbol.MinSize()) << c.id;
    EXPECT_EQ(c.max, symbol.MaxSize()) << c.id;
  }
}

TEST_F(QVSymbolTest, SpinArrowInvokesOnceOnAClickAndRepeatsFromThe26thPoll)
{
  auto* spin = new SpySymbol();
  spin->SetSymbol(QV_SYMBOL_SPIN_UP);
  Open(spin, kSymbol);
  ASSERT_NO_FATAL_FAILURE(Press());
  ASSERT_EQ(B_OK, fInput->MouseUp(fCentre));
  EXPECT_EQ(1u, Sent());

  int32 base = QVContainerTestAccess::HoldCycles(fContainer);
  ASSERT_EQ(B_OK, fInput->MouseDown(fCentre));
  ASSERT_TRUE(WaitForCondition([&] { return spin->Cycles().size() >= 2; }));
  ASSERT_EQ(B_OK, fInput->MouseUp(fCentre));
  // The hold goes on until the window has taken the release: the holds are
  // counted once it has.
  ASSERT_TRUE(fInput->Sync());
  std::vector<int32> cycles = spin->Cycles();
  EXPECT_EQ(base + 26, cycles[0]);
  EXPECT_EQ(base + 32, cycles[1]);
  // One invocation per hold, one for the release over the arrow.
  EXPECT_EQ(1u + cycles.size() + 1u, Sent());
}

TEST_F(QVSymbolTest, HeldArrowRepeatsOutsideAndAddsNothingWhenReleasedThere)
{
  auto* arrow = new SpySymbol();
  arrow->SetSymbol(QV_SYMBOL_ARROW_RIGHT);
  Open(arrow, kSymbol);
  ASSERT_NO_FATAL_FAILURE(Press());
  ASSERT_NO_FATAL_FAILURE(Move(fOutside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_TRUE(fInput->Sync());
  size_t before = arrow->Cycles().size();
  ASSERT_TRUE(WaitForCondition([&] { return arrow->Cycles().size() >= before + 2; }));
  ASSERT_EQ(B_OK, fInput->MouseUp(fOutside));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(arrow->Cycles().size(), Sent());
}

TEST_F(QVSymbolTest, MediaSymbolReleasedOutsideInvokesNothing)
{
  auto* play = new QVSymbol(nullptr, 0);
  play->SetSymbol(QV_SYMBOL_POP_LIST);
  Open(play, kSymbol);
  ASSERT_NO_FATAL_FAILURE(Press());
  ASSERT_NO_FATAL_FAILURE(Move(fOutside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_EQ(B_OK, fInput->MouseUp(fOutside));
  EXPECT_EQ(0u, Sent());
  ASSERT_NO_FATAL_FAILURE(Press());
  ASSERT_EQ(B_OK, fInput->MouseUp(fCentre));
  EXPECT_EQ(1u, Sent());
}

TEST_F(QVSymbolTest, MarksFlipOrSetAndARadioMarkThatIsOnIgnoresPresses)
{
  auto* radio = new QVSymbol(nullptr, 0);
  radio->SetSymbol(QV_SYMBOL_RADIO);
  Open(radio, kSymbol);
  ASSERT_EQ(B_OK, fInput->Click(fCentre));
  EXPECT_EQ(1u, Sent());
  InWindow([&] { EXPECT_TRUE(radio->Value()); });
  ASSERT_EQ(B_OK, fInput->Click(fCentre));
  EXPECT_EQ(1u, Sent());
  InWindow([&] {
    EXPECT_TRUE(radio->Value());
    radio->SetSymbol(QV_SYMBOL_CHECKMARK);
  });
  ASSERT_EQ(B_OK, fInput->Click(fCentre));
  EXPECT_EQ(2u, Sent());
  InWindow([&] { EXPECT_FALSE(radio->Value()); });
}

TEST_F(QVSymbolTest, EnterAndSpaceInvokeOnlyKeyedSymbolsAtKeyUp)
{
  auto* symbol = new QVSymbol(nullptr, 0);
  symbol->SetSymbol(QV_SYMBOL_STOP_SMALL);
  Open(symbol, kSymbol);
  InWindow([&] { symbol->MakeFocus(true); });
  const std::string enter(1, B_ENTER);
  ASSERT_EQ(B_OK, fInput->KeyDown(enter));
  EXPECT_EQ(0u, Sent());
  ASSERT_EQ(B_OK, fInput->KeyUp(enter));
  EXPECT_EQ(1u, Sent());
  ASSERT_EQ(B_OK, fInput->PressKey(" "));
  EXPECT_EQ(2u, Sent());
  // With a modifier, or on a symbol without keys, nothing.
  ASSERT_EQ(B_OK, fInput->PressKey(" ", B_SHIFT_KEY));
  InWindow([&] { symbol->SetSymbol(QV_SYMBOL_POP_LIST); });
  ASSERT_EQ(B_OK, fInput->PressKey(enter));
  EXPECT_EQ(2u, Sent());
}

TEST_F(QVSymbolTest, ToggleFollowsThePointerWhileHeldAndInvokesOnChange)
{
  auto* toggle = new QVSymbol(nullptr, 0);
  toggle->SetSymbol(QV_SYMBOL_TOGGLE);
  // A toggle has no picture: give it room to be pressed.
  toggle->SetUserMinSize(QVPoint<int32>(20, 20));
  Open(toggle, kSymbol);
  ASSERT_NO_FATAL_FAILURE(Press());
  ASSERT_TRUE(fInput->Sync());
  InWindow([&] { EXPECT_TRUE(toggle->Value()); });
  ASSERT_NO_FATAL_FAILURE(Move(fOutside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_TRUE(WaitForCondition([&] {
    bool value = true;
    InWindow([&] { value = toggle->Value(); });
    return !value;
  }));
  ASSERT_EQ(B_OK, fInput->MouseUp(fOutside));
  EXPECT_EQ(0u, Sent());
  ASSERT_EQ(B_OK, fInput->Click(fCentre));
  EXPECT_EQ(1u, Sent());
  InWindow([&] { EXPECT_TRUE(toggle->Value()); });
}

TEST_F(QVSymbolTest, SwitchKeepsItsValueWhenDraggedOffAndFlipsOnAClick)
{
  auto* button = new QVSwitchButton(nullptr, 0);
  button->SetLabel("Bold", false);
  Open(button, kSwitch);
  InWindow([&] { button->MakeFocus(true); });
  ASSERT_NO_FATAL_FAILURE(Press());
  ASSERT_NO_FATAL_FAILURE(Move(fOutside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_TRUE(fInput->Sync());
  InWindow([&] {
    EXPECT_FALSE(button->Value());
    EXPECT_NE(0u, button->FrameState() & QV_STATE_FOCUSED);
  });
  ASSERT_EQ(B_OK, fInput->MouseUp(fOutside));
  EXPECT_EQ(0u, Sent());
  InWindow([&] { EXPECT_FALSE(button->Value()); });

  ASSERT_NO_FATAL_FAILURE(Press());
  ASSERT_EQ(B_OK, fInput->MouseUp(fCentre));
  EXPECT_EQ(1u, Sent());
  InWindow([&] { EXPECT_TRUE(button->Value()); });
  ASSERT_EQ(B_OK, fInput->PressKey(" "));
  EXPECT_EQ(2u, Sent());
  InWindow([&] {
    EXPECT_FALSE(button->Value());
    EXPECT_STREQ("SwitchButton", button->GadgetType());
  });
}

}  // namespace
