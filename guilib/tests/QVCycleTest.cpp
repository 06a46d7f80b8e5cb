// The cycle gadget: stepping past disabled labels, selection by index and
// by text, what it publishes and follows through its attribute, the icon
// press and key handling, and its pop-up list chosen with real input in a
// window, also when the gadget goes away while the list is open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Application.h"
#include "EventInjector.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "PlatformTest.h"
#include "QVCycle.h"
#include "QVIconManager.h"
#include "WindowFixture.h"

namespace {

// The pop-up tests attach this code to the gadget and give it to the catcher, so a choice made in
// the list shows up as one caught message.
constexpr uint32 kChosen = 'cho!';

// Counts the calls of Invoke and still passes them to the base class. The count tells a step made
// by the user, which invokes, from a selection set by code or by a peer, which must not.
class CountingCycle : public QVCycle {
public:
  explicit CountingCycle(const char* attribute = nullptr) : QVCycle(attribute, 0) {}
  status_t Invoke(BMessage* message) override
  {
    fInvokes++;
    return QVCycle::Invoke(message);
  }
  int fInvokes = 0;
};

class QVCycleTest : public OffscreenGadgetFixture {
protected:
  // Labels 0, 1 and 2 with selection 0 to start from. The frame is fixed because some tests use
  // points worked out from it by hand.
  CountingCycle* ThreeLabels(const char* attribute = nullptr)
  {
    auto* cycle = Place(new CountingCycle(attribute), QVRect<int32>(10, 10, 130, 32));
    cycle->AddLabel("one");
    cycle->AddLabel("two");
    cycle->AddLabel("three");
    return cycle;
  }

  // A press and release on the icon part.
  static void ClickIcon(QVCycle* cycle)
  {
    // Taken from the gadget's own frame, so it fits wherever the gadget is placed. For the frame
    // of ThreeLabels it is (14, 15). The point has to lie on the icon: a press on the label part
    // opens the list instead of stepping.
    const QVPoint<int32> icon(cycle->Frame().left + 4, cycle->Frame().top + 5);
    EXPECT_TRUE(cycle->MouseDown(icon, B_PRIMARY_MOUSE_BUTTON, 1));
    cycle->MouseUp(icon);
  }
};

TEST_F(QVCycleTest, StepsSkipDisabledLabelsAndWrap)
{
  CountingCycle* cycle = ThreeLabels("cycle steps");
  // Gadget and peer meet through the attribute's name alone. Each test that publishes uses a name
  // of its own, which keeps its values apart from those of other tests.
  QVDataSubscriber peer("cycle steps", 0);
  // With label 1 out of the way the steps run 0 to 2, then past the end to 0, then to 2 again.
  // That makes three invocations, the last of them by the space bar.
  cycle->DisableLabel(1, true);
  ClickIcon(cycle);
  EXPECT_EQ(2, cycle->CurrentSelection());
  EXPECT_EQ(2, peer.DS_IntegerData());
  char text[256];
  // The length passed is one less than the buffer, which leaves a byte for the terminator.
  ASSERT_EQ(0, peer.DS_StringData(text, 255));
  EXPECT_STREQ("three", text);
  ClickIcon(cycle);
  EXPECT_EQ(0, cycle->CurrentSelection());
  EXPECT_EQ(2, cycle->fInvokes);
  const char space[] = " ";
  EXPECT_TRUE(cycle->KeyDown(space, 0, 0));
  EXPECT_EQ(2, cycle->CurrentSelection());
  EXPECT_EQ(3, cycle->fInvokes);
  // Shift held: no step; the key goes to the base handling.
  EXPECT_FALSE(cycle->KeyDown(space, 0x1, 0));
  EXPECT_EQ(2, cycle->CurrentSelection());
}

TEST_F(QVCycleTest, StepsWithNoEnabledLabelOrNoLabelKeepTheSelection)
{
  CountingCycle* cycle = ThreeLabels();
  cycle->SetCurrentSelection(1);
  // With no enabled label the search for the next one has to end after a round and leave selection
  // 1 alone. The key still counts as handled, so KeyDown returns true.
  for (int32 i = 0; i < 3; i++) cycle->DisableLabel(i, true);
  const char space[] = " ";
  EXPECT_TRUE(cycle->KeyDown(space, 0, 0));
  ClickIcon(cycle);
  EXPECT_EQ(1, cycle->CurrentSelection());

  // Placed below the first gadget, whose frame ends at 32, so the two do not overlap.
  auto* empty = Place(new CountingCycle(), QVRect<int32>(10, 40, 130, 62));
  EXPECT_TRUE(empty->KeyDown(space, 0, 0));
  ClickIcon(empty);
  // Without labels there is no count to wrap the index by, so 5 must lead to 0 and not to a
  // division by zero.
  empty->SetCurrentSelection(5);
  EXPECT_EQ(0, empty->CurrentSelection());
  EXPECT_EQ(0, empty->fInvokes);
  // A press on the label part of an empty gadget opens nothing.
  EXPECT_TRUE(empty->MouseDown(QVPoint<int32>(100, 50), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_FALSE(empty->PopUpOpen());
}

TEST_F(QVCycleTest, SelectionByIndexAndByTextPublishesWithoutInvoking)
{
  CountingCycle* cycle = ThreeLabels("cycle select");
  EventLog peer("cycle select");
  char text[256];
  // An index is reduced to its remainder by the three labels, with the sign C++ gives it: 4
  // becomes 1, 5 becomes 2, -4 becomes -1, and -1 stays. A negative result means that no label is
  // selected, and the text published with it is empty.
  struct Case {
    int32 index;
    int32 expected;
    const char* label;
  } cases[] = {{4, 1, "two"}, {-1, -1, ""}, {5, 2, "three"}, {-4, -1, ""}};
  for (const Case& c : cases) {
    cycle->SetCurrentSelection(c.index);
    EXPECT_EQ(c.expected, cycle->CurrentSelection()) << c.index;
    EXPECT_EQ(c.expected, peer.DS_IntegerData()) << c.index;
    ASSERT_EQ(0, peer.DS_StringData(text, 255));
    EXPECT_STREQ(c.label, text) << c.index;
  }
  Draw(cycle);  // an out-of-range selection draws no label
  // The last case left -1 selected. A valid selection is needed here, so that the failed lookup
  // below has something to keep.
  cycle->SetCurrentSelection(0);
  // Counted after index 0 was published. A text that matches no label must leave the selection
  // alone and also tell the peers nothing.
  const size_t events = peer.fEvents.size();
  EXPECT_FALSE(cycle->SetCurrentSelection("x"));
  EXPECT_EQ(0, cycle->CurrentSelection());
  EXPECT_EQ(events, peer.fEvents.size());
  EXPECT_TRUE(cycle->SetCurrentSelection("three"));
  EXPECT_EQ(2, cycle->CurrentSelection());
  EXPECT_EQ(0, cycle->fInvokes);
}

TEST_F(QVCycleTest, FollowsItsPeersTextAndIndex)
{
  CountingCycle* cycle = ThreeLabels("cycle follow");
  QVDataSubscriber peer("cycle follow", 0);
  // A text from the peer is looked up among the labels; one that is not found leaves the selection
  // at 2.
  peer.DS_SetStringData("three");
  EXPECT_EQ(2, cycle->CurrentSelection());
  peer.DS_SetStringData("nothing like it");
  EXPECT_EQ(2, cycle->CurrentSelection());
  // Indexes from a peer wrap like those set by code: 7 with three labels is 1.
  peer.DS_SetIntegerData(7);
  EXPECT_EQ(1, cycle->CurrentSelection());
  // Following a peer does not invoke, so a gadget sends no message for a change that was made
  // elsewhere.
  EXPECT_EQ(0, cycle->fInvokes);
}

TEST_F(QVCycleTest, LabelsAreCutCopiedAndLookedUp)
{
  CountingCycle* cycle = ThreeLabels();
  char buffer[256];
  // Old contents show that a failed GetLabel still writes an empty string, so a caller that
  // ignores the result does not read stale text.
  std::strcpy(buffer, "stale");
  EXPECT_FALSE(cycle->GetLabel(7, buffer));
  EXPECT_STREQ("", buffer);
  EXPECT_FALSE(cycle->GetLabel(0, nullptr));
  EXPECT_TRUE(cycle->GetLabel(1, buffer));
  EXPECT_STREQ("two", buffer);
  EXPECT_EQ(2, cycle->FindLabel("three"));
  EXPECT_EQ(-1, cycle->FindLabel(nullptr));
  EXPECT_FALSE(cycle->LabelDisabled(-1));
  // The 300 characters are cut to 255, which with the terminator fills a 256-byte buffer. The null
  // label after it is kept as an empty one and takes index 4, although looking up a null text
  // finds nothing.
  cycle->AddLabel(std::string(300, 'z').c_str());
  cycle->AddLabel(nullptr);
  EXPECT_TRUE(cycle->GetLabel(3, buffer));
  EXPECT_EQ(255u, std::strlen(buffer));
  EXPECT_TRUE(cycle->GetLabel(4, buffer));
  EXPECT_STREQ("", buffer);
  // Measured at once inside a container.
  EXPECT_GT(cycle->Labels().ItemAt(3)->width, 0);

  // Starting from 2 shows that clearing resets the selection and does not leave an index past the
  // end. The next label added is then the current one at once.
  cycle->SetCurrentSelection(2);
  cycle->ClearLabels();
  EXPECT_EQ(0, cycle->CountLabels());
  EXPECT_EQ(0, cycle->CurrentSelection());
  cycle->AddLabel("a");
  EXPECT_EQ(0, cycle->CurrentSelection());
  EXPECT_STREQ("Cycle", cycle->GadgetType());
}

TEST_F(QVCycleTest, PressOnTheIconThenAwayAndBackDecidesTheStep)
{
  CountingCycle* cycle = ThreeLabels();
  // The same point that ClickIcon works out for this frame: 10 + 4 and 10 + 5.
  const QVPoint<int32> icon(14, 15);
  ASSERT_TRUE(cycle->MouseDown(icon, B_PRIMARY_MOUSE_BUTTON, 1));
  // The mask keeps the level bits only, so other bits of the frame state cannot upset the
  // comparison.
  EXPECT_EQ(uint32(QV_STATE_DOWN), cycle->FrameState() & QV_STATE_LEVEL_MASK);
  // No window drives this gadget, so the test itself has to say that the button is held before it
  // reports moves.
  cycle->SetMouseIsDown(true);
  cycle->MouseMoved(QVPoint<int32>(200, 100), B_EXITED_VIEW, nullptr);
  EXPECT_EQ(0u, cycle->FrameState() & QV_STATE_LEVEL_MASK);
  cycle->SetMouseIsDown(false);
  // Released while away from the gadget: the press is dropped, with neither a step nor an
  // invocation.
  cycle->MouseUp(QVPoint<int32>(200, 100));
  EXPECT_EQ(0, cycle->CurrentSelection());
  EXPECT_EQ(0, cycle->fInvokes);

  ASSERT_TRUE(cycle->MouseDown(icon, B_PRIMARY_MOUSE_BUTTON, 1));
  cycle->SetMouseIsDown(true);
  cycle->MouseMoved(QVPoint<int32>(200, 100), B_EXITED_VIEW, nullptr);
  // Coming back with the button still held presses the icon again, so the release over it steps
  // from 0 to 1.
  cycle->MouseMoved(icon, B_ENTERED_VIEW, nullptr);
  cycle->SetMouseIsDown(false);
  cycle->MouseUp(icon);
  EXPECT_EQ(1, cycle->CurrentSelection());
  EXPECT_EQ(1, cycle->fInvokes);
  EXPECT_EQ(0u, cycle->FrameState() & QV_STATE_LEVEL_MASK);

  // A disabled gadget returns false for presses and keys, leaving them unhandled.
  cycle->SetEnabled(false, false);
  EXPECT_FALSE(cycle->MouseDown(icon, B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_FALSE(cycle->KeyDown(" ", 0, 0));
}

TEST_F(QVCycleTest, SizesHoldTheWidestLabelBesideTheIcon)
{
  CountingCycle* cycle = ThreeLabels();
  cycle->RenderSetup(false);
  const QVPoint<int32> icon = QVIconManager::Size("Cycle", QV_ICON_NORMAL);
  const QVPoint<int32> three = cycle->StringSize("three", nullptr, nullptr, -1, 0, true);
  const QVPoint<int32> min = cycle->MinSize();
  // The width is the icon, the widest label, here "three", and 30 fixed pixels. An icon 20 wide
  // with a label 30 wide would give 80.
  EXPECT_EQ(icon.x + three.x + 4 + 26, min.x);
  EXPECT_EQ(65536, cycle->MaxSize().x);
  // Only a lower bound, unlike the exact width above.
  EXPECT_GE(min.y, icon.y + 6);
}

// The pop-up list in a real window with real input.
class QVCyclePopUpTest : public WindowFixture {
protected:
  // The base fixture supplies the catcher and its looper. Input goes through fInput to the
  // gadget's window, while a test that moves over the list makes a second injector for the list's
  // own window.
  QVCyclePopUpTest() : WindowFixture("cycle", "catcher", kChosen) {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function only. Without this check the
    // code below would go on with a fixture that is half made.
    if (HasFatalFailure()) return;
    auto* root = new QVControl(nullptr, 0);
    fCycle = new CountingCycle("cycle popup");
    fCycle->SetMessage(kChosen);
    fCycle->SetTarget(&fCatcher, fLooper);
    for (const char* label : {"alpha", "beta", "gamma", "delta"}) fCycle->AddLabel(label);
    root->AddChild(fCycle, nullptr);
    OpenWindow(QVRect<int32>(100, 200, 299, 259), "cycle", root);
    // The gadget has its final frame only once the window is open, and it belongs to the window,
    // so it is read through InWindow.
    InWindow([&] {
      fFrame = fCycle->Frame();
      // The height of one list item, derived from the gadget's inner frame: an inner frame from 3
      // to 20 gives 19. ItemPoint depends on this matching the list's real rows.
      fItemHeight = fCycle->CutFrame(fFrame).bottom - fCycle->CutFrame(fFrame).top + 2;
    });
    fInput = std::make_unique<EventInjector>(fWindow);
  }

  // Near the right edge, on the label part and away from the icon, so a press here opens the list.
  QVPoint<int32> LabelPoint() const { return QVPoint<int32>(fFrame.right - 10, fFrame.top + 6); }

  static BWindow* FindPopUp()
  {
    // The list is a window of its own and is found by its title. The string has to match the title
    // the gadget gives it.
    return FindWindowOf<BWindow>(
        [](BWindow* window) { return std::string(window->Title()) == "QVCycle_CycleWindow"; });
  }

  static bool AnyPopUp() { return FindPopUp() != nullptr; }

  // Waits for the pop-up window to appear; null when it does not.
  BWindow* PopUp()
  {
    // The condition stores what it finds, so the result of the last try is what gets returned.
    BWindow* found = nullptr;
    WaitForCondition([&] { return (found = FindPopUp()) != nullptr; });
    return found;
  }

  bool PopUpOpen()
  {
    // Starts as true, so that a check which never ran cannot pass for a closed list. A gadget that
    // was deleted, with fCycle null, counts as closed.
    bool open = true;
    InWindow([&] { open = fCycle != nullptr && fCycle->PopUpOpen(); });
    return open;
  }

  int32 Selection()
  {
    // Neither an index nor the -1 of an empty selection, so a read that did not happen stands out.
    int32 selection = -2;
    InWindow([&] { selection = fCycle->CurrentSelection(); });
    return selection;
  }

  // A point of the pop-up in the gadget window's coordinates, where the
  // release that the gadget's window receives happens.
  BPoint InGadgetWindow(BWindow* popUp, BPoint where)
  {
    BPoint screen;
    // The two windows are locked one after the other and not together, since holding one while
    // waiting for the other could deadlock with their own threads. The screen position carries the
    // point across.
    if (popUp->Lock()) {
      screen = popUp->ConvertToScreen(where);
      popUp->Unlock();
    }
    BPoint local;
    InWindow([&] { local = fWindow->ConvertFromScreen(screen); });
    return local;
  }

  // The middle of an item, with the rows stacked from y = 1. For a height of 19, item 2 gives 1 +
  // 38 + 9 = 48.
  BPoint ItemPoint(int32 index) const { return BPoint(10, 1 + index * fItemHeight + fItemHeight / 2); }

  CountingCycle* fCycle = nullptr;  // owned by the window's tree
  QVRect<int32> fFrame;
  int32 fItemHeight = 0;
  std::unique_ptr<EventInjector> fInput;
};

TEST_F(QVCyclePopUpTest, DraggingToAnItemAndReleasingChoosesIt)
{
  const QVPoint<int32> press = LabelPoint();
  // A press without a release: the list opens under a held button, and the release decides.
  ASSERT_EQ(B_OK, fInput->MouseDown(BPoint(press.x, press.y)));
  BWindow* popUp = PopUp();
  ASSERT_NE(nullptr, popUp);
  // The current label's item lies over the gadget's label.
  BPoint gadget;
  InWindow([&] {
    QVPoint<int32> s = fCycle->ConvertToScreen(QVPoint<int32>(fFrame.left, fFrame.top));
    gadget = BPoint(s.x, s.y);
  });
  ASSERT_TRUE(popUp->Lock());
  const BRect frame = popUp->Frame();
  popUp->Unlock();
  // Selection 0 is the first item, so the list's top should be one pixel above the gadget's top,
  // give or take 2.
  EXPECT_NEAR(gadget.y + 2 - 1 - 2, frame.top, 2);
  EXPECT_GT(frame.left, gadget.x);

  EventInjector list(popUp);
  ASSERT_EQ(B_OK, list.MouseMoved(ItemPoint(2), B_PRIMARY_MOUSE_BUTTON));
  // The list must have handled the move before the button goes up, or the release could find
  // another item under the pointer.
  ASSERT_TRUE(list.Sync());
  // The gadget's window took the press, so it also gets the release, at the same spot in its own
  // coordinates.
  ASSERT_EQ(B_OK, fInput->MouseUp(InGadgetWindow(popUp, ItemPoint(2))));
  ASSERT_TRUE(WaitForCondition([&] { return fCatcher.Messages().size() == 1; }));
  EXPECT_EQ(2, Selection());
  EXPECT_TRUE(WaitForCondition([&] { return !PopUpOpen(); }));
  // Subscribed only after the choice, which shows that the attribute keeps the value for peers
  // that come late.
  QVDataSubscriber peer("cycle popup", 0);
  EXPECT_EQ(2, peer.DS_IntegerData());
}

TEST_F(QVCyclePopUpTest, ReleasingOverADisabledItemOrOutsideChoosesNothing)
{
  InWindow([&] { fCycle->DisableLabel(3, true); });
  const QVPoint<int32> press = LabelPoint();
  for (BPoint where : {ItemPoint(3), BPoint(-20, -20)}) {
    ASSERT_EQ(B_OK, fInput->MouseDown(BPoint(press.x, press.y)));
    BWindow* popUp = PopUp();
    ASSERT_NE(nullptr, popUp);
    EventInjector list(popUp);
    ASSERT_EQ(B_OK, list.MouseMoved(where, B_PRIMARY_MOUSE_BUTTON));
    ASSERT_TRUE(list.Sync());
    ASSERT_EQ(B_OK, fInput->MouseUp(InGadgetWindow(popUp, where)));
    EXPECT_TRUE(WaitForCondition([&] { return !PopUpOpen(); }));
    // The window itself must be gone too before the next round, or PopUp could find the old list
    // and take it for the new one.
    EXPECT_TRUE(WaitForCondition([&] { return !AnyPopUp(); }));
    ASSERT_TRUE(SyncLooper(fWindow));
    EXPECT_EQ(0, Selection());
  }
  // Lets the looper handle what was sent before the catcher is checked; otherwise a late message
  // would go unnoticed.
  SyncLooper(fLooper);
  EXPECT_TRUE(fCatcher.Messages().empty());
}

// A click on the label opens the list, which stays open: a click on one of
// its labels chooses it; a second click on the gadget's label, a press
// elsewhere (here the gadget's icon, which then steps as it always does),
// Escape or the window losing the keys close it without a choice.
TEST_F(QVCyclePopUpTest, AClickOpensTheListUntilAChoiceOrAPressElsewhere)
{
  InWindow([&] { fCycle->SetCurrentSelection(1); });
  const QVPoint<int32> press = LabelPoint();
  const BPoint label(press.x, press.y);
  // Gives null when one of its steps fails, so a caller needs a single check. The Sync lets the
  // release be handled as well, and only then is it known that the list stayed open.
  auto clickOpen = [&]() -> BWindow* {
    if (fInput->Click(label) != B_OK || !fInput->Sync()) return nullptr;
    BWindow* popUp = PopUp();
    if (popUp == nullptr || !PopUpOpen()) return nullptr;
    return popUp;
  };

  BWindow* popUp = clickOpen();
  ASSERT_NE(nullptr, popUp);
  SyncLooper(fLooper);
  EXPECT_TRUE(fCatcher.Messages().empty());
  EventInjector list(popUp);
  // No button is held here: the pointer moves over the list and then clicks in it, unlike the drag
  // tests.
  ASSERT_EQ(B_OK, list.MouseMoved(ItemPoint(3)));
  ASSERT_EQ(B_OK, list.Click(ItemPoint(3)));
  ASSERT_TRUE(WaitForCondition([&] { return fCatcher.Messages().size() == 1; }));
  EXPECT_EQ(3, Selection());
  EXPECT_TRUE(WaitForCondition([&] { return !AnyPopUp(); }));

  const struct {
    const char* what;
    std::function<void()> close;
  } closes[] = {
      {"the label again", [&] { ASSERT_EQ(B_OK, fInput->Click(label)); }},
      {"a press on the icon", [&] {
         ASSERT_EQ(B_OK, fInput->Click(BPoint(fFrame.left + 4, fFrame.top + 6)));
       }},
      {"Escape", [&] { ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, char(B_ESCAPE)))); }},
      {"the keys gone", [&] {
         // Posting the message stands in for the loss of the keys, without a second window to take
         // them.
         BMessage deactivated(B_WINDOW_ACTIVATED);
         deactivated.AddBool("active", false);
         ASSERT_EQ(B_OK, fWindow->PostMessage(&deactivated));
       }},
  };
  for (const auto& close : closes) {
    SCOPED_TRACE(close.what);
    ASSERT_NE(nullptr, clickOpen());
    close.close();
    ASSERT_TRUE(fInput->Sync());
    EXPECT_TRUE(WaitForCondition([&] { return !AnyPopUp(); }));
    EXPECT_FALSE(PopUpOpen());
    // Gives the window the keys back, since the next round may depend on them.
    if (fWindow->Lock()) {
      fWindow->Activate(true);
      fWindow->Unlock();
    }
  }
  // The choice and the icon's step, from 3 round to 0.
  SyncLooper(fLooper);
  EXPECT_EQ(2u, fCatcher.Messages().size());
  EXPECT_EQ(0, Selection());
}

TEST_F(QVCyclePopUpTest, AGadgetDestroyedWhileItsListIsOpenClosesTheList)
{
  const QVPoint<int32> press = LabelPoint();
  ASSERT_EQ(B_OK, fInput->MouseDown(BPoint(press.x, press.y)));
  BWindow* popUp = PopUp();
  ASSERT_NE(nullptr, popUp);
  // The messenger can tell that the window has gone, while the raw pointer must not be used once
  // the gadget is deleted.
  BMessenger list(nullptr, popUp);
  EventInjector input(popUp);
  ASSERT_EQ(B_OK, input.MouseMoved(ItemPoint(2), B_PRIMARY_MOUSE_BUTTON));
  ASSERT_TRUE(input.Sync());
  // Taken out of its parent before it is deleted, so the window's tree does not delete it a second
  // time, and done in the window so that no event is being handled meanwhile. The null pointer is
  // what PopUpOpen checks.
  InWindow([&] {
    fCycle->RemoveSelf();
    delete fCycle;
    fCycle = nullptr;
  });
  EXPECT_TRUE(WaitForCondition([&] { return !list.IsValid(); }));
  // The button goes up with its gadget already gone; the window has to cope, and nothing may be
  // sent.
  ASSERT_EQ(B_OK, fInput->MouseUp(BPoint(press.x, press.y)));
  ASSERT_TRUE(SyncLooper(fWindow));
  SyncLooper(fLooper);
  EXPECT_TRUE(fCatcher.Messages().empty());
}

}  // namespace
