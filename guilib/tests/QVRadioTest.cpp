// Check boxes, radio items and radio areas in a shown window: presses and
// keys, which items are switched off and invoked, the area's numbering and
// its message, and values that follow a bound attribute.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "QVCheckBox.h"
#include "QVFlexLabel.h"
#include "QVRadioArea.h"
#include "QVRadioItem.h"
#include "QVSymbol.h"
#include "WindowFixture.h"

namespace {

// Builds small trees of check boxes and radio gadgets, drives them with injected pointer and key
// events and checks both their values and the messages they send. Add prepares a gadget and aims
// it at the catcher; Open then shows the tree and creates the injector, so Centre, Move and Sent
// work only after it. Sent waits for the events to pass through window and looper and returns the
// codes caught since the test began, which is why later expectations repeat earlier ones. Gadgets
// in the open window are read and changed inside InWindow.
class QVRadioTest : public WindowFixture {
protected:
  QVRadioTest() : WindowFixture("radios", "radio-catcher") {}

  void Open(QVControl* root)
  {
    root->AddChild(new QVControl(nullptr, 0), nullptr);
    OpenWindow(QVRect<int32>(0, 0, 299, 199), "radios", root);
    fInput = std::make_unique<EventInjector>(fWindow);
  }

  template <class Gadget>
  Gadget* Add(QVControl* parent, Gadget* gadget, const char* label, uint32 what)
  {
    gadget->SetLabel(label, false);
    gadget->SetMessage(what);
    gadget->SetTarget(&fCatcher, fLooper);
    parent->AddChild(gadget, nullptr);
    return gadget;
  }

  QVControl* Column()
  {
    auto* root = new QVControl(nullptr, 0);
    root->SetOrientation(1);
    return root;
  }

  BPoint Centre(QVControl* gadget)
  {
    QVRect<int32> frame;
    InWindow([&] { frame = gadget->Frame(); });
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  }

  std::vector<uint32> Sent()
  {
    // The order follows an event's way: input reaches the window, whose gadgets send to the looper
    // of the catcher. Syncing the looper first could miss a message that the window has yet to
    // send.
    EXPECT_TRUE(fInput->Sync());
    EXPECT_TRUE(SyncLooper(fWindow));
    EXPECT_TRUE(SyncLooper(fLooper));
    return fCatcher.Whats();
  }

  // Moves the pointer and waits until the window has seen it: the
  // container reads where the pointer is now, so a later move must not be
  // posted before it has handled this one.
  void Move(BPoint where, uint32 buttons = 0)
  {
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_EQ(B_OK, fInput->MouseMoved(where, buttons));
    ASSERT_TRUE(fInput->Sync());
  }

  std::unique_ptr<EventInjector> fInput;
};

using Codes = std::vector<uint32>;

TEST_F(QVRadioTest, CheckBoxFlipsOnAClickAndKeepsItsValueWhenDraggedOff)
{
  QVControl* root = Column();
  auto* box = Add(root, new QVCheckBox(nullptr, 0), "Wrap lines", 'chk1');
  Open(root);
  BPoint centre = Centre(box);
  BPoint outside(centre.x, 190);
  ASSERT_NO_FATAL_FAILURE(Move(centre));
  ASSERT_EQ(B_OK, fInput->MouseDown(centre));
  ASSERT_NO_FATAL_FAILURE(Move(outside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_EQ(B_OK, fInput->MouseUp(outside));
  EXPECT_EQ(Codes(), Sent());
  InWindow([&] { EXPECT_FALSE(box->Value()); });

  ASSERT_NO_FATAL_FAILURE(Move(centre));
  ASSERT_EQ(B_OK, fInput->MouseDown(centre));
  ASSERT_NO_FATAL_FAILURE(Move(outside, B_PRIMARY_MOUSE_BUTTON));
  // Only the place of the release counts: the pointer left the box in between but is back when the
  // button goes up, so the box flips once.
  ASSERT_NO_FATAL_FAILURE(Move(centre, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_EQ(B_OK, fInput->MouseUp(centre));
  EXPECT_EQ(Codes({'chk1'}), Sent());
  InWindow([&] {
    EXPECT_TRUE(box->Value());
    box->MakeFocus(true);
  });
  // Space acts on the focused box and flips it back to false; the second chk1 in the list is this
  // press, the first is the click above.
  ASSERT_EQ(B_OK, fInput->PressKey(" "));
  EXPECT_EQ(Codes({'chk1', 'chk1'}), Sent());
  InWindow([&] { EXPECT_FALSE(box->Value()); });
}

TEST_F(QVRadioTest, DisabledCheckBoxTakesThePressAndDoesNothing)
{
  QVControl* root = Column();
  auto* box = Add(root, new QVCheckBox(nullptr, 0), "Off", 'chk1');
  Open(root);
  InWindow([&] { box->SetEnabled(false, true); });
  ASSERT_EQ(B_OK, fInput->Click(Centre(box)));
  EXPECT_EQ(Codes(), Sent());
  InWindow([&] { EXPECT_FALSE(box->Value()); });
}

TEST_F(QVRadioTest, CheckBoxWithAnEmptyLabelShowsOnlyItsMark)
{
  QVControl* root = Column();
  auto* box = Add(root, new QVCheckBox(nullptr, 0), "", 'chk1');
  auto* labelled = Add(root, new QVCheckBox(nullptr, 0), "Shown", 'chk2');
  Open(root);
  InWindow([&] {
    EXPECT_TRUE(box->LabelGadget()->IsHidden());
    EXPECT_FALSE(labelled->LabelGadget()->IsHidden());
    // The mark (16 wide) inside the one-pixel focus frame, nothing more.
    EXPECT_LE(box->CurrentMinSize().x, 18);
  });
}

TEST_F(QVRadioTest, BoundCheckBoxesFollowEachOtherWithoutInvoking)
{
  QVControl* root = Column();
  auto* a = Add(root, new QVCheckBox("RadioTest check", 0), "A", 'chkA');
  auto* b = Add(root, new QVCheckBox("RadioTest check", 0), "B", 'chkB');
  Open(root);
  ASSERT_EQ(B_OK, fInput->Click(Centre(a)));
  // Both boxes share the attribute name, so b takes over the new value, but only the clicked box
  // sends its message.
  EXPECT_EQ(Codes({'chkA'}), Sent());
  InWindow([&] {
    EXPECT_TRUE(a->Value());
    EXPECT_TRUE(b->Value());
  });
}

TEST_F(QVRadioTest, SwitchingAnItemOnInvokesTheOneThatWasOnFirstUnlessQuiet)
{
  // Two groups of two items each: the second group's B is quiet.
  QVControl* root = Column();
  QVRadioItem* a[2];
  QVRadioItem* b[2];
  for (int g = 0; g < 2; g++) {
    auto* group = new QVControl(nullptr, 0);
    root->AddChild(group, nullptr);
    // The codes overlap: a[1] gets 'radA' + 1, which equals 'radB', the code of b[0], and b[1]
    // gets 'radB' + 1.
    a[g] = Add(group, new QVRadioItem(nullptr, 0), "A", uint32('radA' + g));
    b[g] = Add(group, new QVRadioItem(nullptr, 0), "B", uint32('radB' + g));
  }
  Open(root);
  InWindow([&] {
    a[0]->SetValue(true);
    a[1]->SetValue(true);
    b[1]->SetQuietMode(true);
  });
  ASSERT_EQ(B_OK, fInput->Click(Centre(b[0])));
  EXPECT_EQ(Codes({'radA', 'radB'}), Sent());
  ASSERT_EQ(B_OK, fInput->Click(Centre(b[1])));
  // The quiet b[1] sends only its own code. Had a[1] been invoked when it went off, a second
  // 'radB' would stand before the last entry.
  EXPECT_EQ(Codes({'radA', 'radB', 'radB' + 1}), Sent());
  InWindow([&] {
    for (int g = 0; g < 2; g++) {
      EXPECT_FALSE(a[g]->Value());
      EXPECT_TRUE(b[g]->Value());
    }
    b[0]->MakeFocus(true);
  });
  // Clicking the item that is on, or Enter or Space on it, changes nothing.
  ASSERT_EQ(B_OK, fInput->Click(Centre(b[0])));
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_ENTER)));
  ASSERT_EQ(B_OK, fInput->PressKey(" "));
  EXPECT_EQ(3u, Sent().size());
}

TEST_F(QVRadioTest, AreaReportsTheIndexOfTheItemThatIsOn)
{
  QVControl* root = Column();
  auto* area = Add(root, new QVRadioArea(nullptr, 0), "area", 'area');
  QVRadioItem* items[3];
  const char* labels[] = {"Small", "Medium", "Large"};
  for (int i = 0; i < 3; i++) {
    // These items get no message or target of their own, so the codes caught below come from the
    // area.
    items[i] = new QVRadioItem(nullptr, 0);
    items[i]->SetLabel(labels[i], false);
    area->AddChild(items[i], nullptr);
  }
  Open(root);
  // A new area starts with its first item on.
  InWindow([&] { EXPECT_EQ(0, area->Value(nullptr)); });
  ASSERT_EQ(B_OK, fInput->Click(Centre(items[2])));
  std::vector<BMessage> messages;
  ASSERT_TRUE(WaitForCondition([&] {
    EXPECT_TRUE(SyncLooper(fWindow));
    EXPECT_TRUE(SyncLooper(fLooper));
    return fCatcher.Messages().size() >= 2;
  }));
  // One for the item switched off, one for the item clicked.
  EXPECT_EQ(Codes({'area', 'area'}), Sent());
  InWindow([&] {
    QVRadioItem* on = nullptr;
    EXPECT_EQ(2, area->Value(&on));
    EXPECT_EQ(items[2], on);
    // SetValue invokes only the items that were on.
    area->SetValue(1);
    EXPECT_TRUE(items[1]->Value());
    EXPECT_FALSE(items[2]->Value());
    // There is no item 7, so none stays on and the area reports -1.
    area->SetValue(7);
    EXPECT_EQ(-1, area->Value(nullptr));
  });
}

TEST_F(QVRadioTest, LayoutKeepsAnItemTheProgramSwitchedOn)
{
  QVControl* root = Column();
  auto* area = Add(root, new QVRadioArea(nullptr, 0), "area", 'area');
  QVRadioItem* items[3];
  for (auto*& item : items) {
    item = new QVRadioItem(nullptr, 0);
    item->SetLabel("item", false);
    area->AddChild(item, nullptr);
  }
  Open(root);
  InWindow([&] {
    // Open left item 0 on, as a new area does. The layout requested next must not apply that
    // starting choice again over item 1.
    items[1]->SetValue(true);
    EXPECT_FALSE(items[0]->Value());
    root->ResetLayout(true, false);
  });
  // Lets the window work through anything the reset has queued before the values are checked.
  ASSERT_TRUE(SyncLooper(fWindow));
  InWindow([&] {
    EXPECT_TRUE(items[1]->Value());
    EXPECT_FALSE(items[0]->Value());
    EXPECT_EQ(1, area->Value(nullptr));
  });
}

TEST_F(QVRadioTest, ScanDepthOneDoesNotReachItemsBesideTheArea)
{
  QVControl* root = Column();
  auto* group = new QVControl(nullptr, 0);
  root->AddChild(group, nullptr);
  auto* area = new QVRadioArea(nullptr, 0);
  group->AddChild(area, nullptr);
  auto* inside = new QVRadioItem(nullptr, 0);
  area->AddChild(inside, nullptr);
  auto* beside = Add(group, new QVRadioItem(nullptr, 0), "beside", 'besd');
  Open(root);
  InWindow([&] {
    // The outer item goes on first: if the area's item reached the level above, switching it on
    // would turn this one off. Items added straight to one group, as in the quiet mode test, do
    // exclude each other.
    beside->SetValue(true);
    area->SetValue(0);
    EXPECT_TRUE(inside->Value());
    EXPECT_TRUE(beside->Value());
  });
}

}  // namespace
