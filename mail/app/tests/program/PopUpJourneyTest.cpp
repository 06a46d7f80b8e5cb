// The pop-up lists of Parlec's filter editor and preferences, used as a
// person uses them: a click opens a list, which stays open once the click
// is over, and a click on a label chooses it; a click outside closes it and
// a press held on it chooses at its release, leaving no list behind;
// Escape closes the filter editor as its Cancel button does.
#include <gtest/gtest.h>

#include <string>

#include "ParlecFilterGenericView.h"
#include "ParlecFilterWindow.h"
#include "ParlecPrefsWindow.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecViewExpertMode.h"
#include "ParlecWidgets.h"
#include "ProgramJourney.h"
#include "QVGroup.h"
#include "XSession.h"

namespace {

class PopUpJourneyTest : public ProgramJourney {
protected:
  // The first cycle of the window that is shown and enabled, NULL for none.
  QVCycle* FirstShownCycle(BWindow* window)
  {
    return static_cast<QVCycle*>(FindGadget(window, [](QVControl* gadget) {
      auto* cycle = dynamic_cast<QVCycle*>(gadget);
      if (cycle == nullptr || !cycle->IsEnabled() || cycle->CountLabels() < 2)
        return false;
      for (QVBase* above = cycle; above != nullptr; above = above->Parent()) {
        auto* group = dynamic_cast<QVGroup*>(above);
        if (group != nullptr && group->IsHidden())
          return false;
      }
      return true;
    }));
  }

  // The filter editor of a new filter, opened from the Filters window, and
  // the condition of its first row; NULL, and a failure, where a step fails.
  ParlecFilterGenericView* NewFilterCondition(ParlecSaisieFilterWindow** editor)
  {
    auto* filters = OpenWindow<ParlecFilterWindow>(MainWindow(), {"Window", "Filters\xE2\x80\xA6"},
                                                   "the Filters window");
    if (filters == nullptr || !ClickGadget(filters->add_button))
      return nullptr;
    *editor = WaitForWindow<ParlecSaisieFilterWindow>("the filter editor");
    if (*editor == nullptr)
      return nullptr;
    ParlecSaisieFilterWindow* shown = *editor;
    ParlecFilterGenericView* condition = fJourney->Read(shown, [&]() -> ParlecFilterGenericView* {
      ParlecListItemExpert* row = shown->expert->liste->Row(0);
      return row != nullptr ? row->editor : nullptr;
    });
    if (condition == nullptr)
      ADD_FAILURE() << "no condition in the first row";
    return condition;
  }

  // Where on the screen the cycle's label part is, `dx` from its right end.
  BPoint LabelPoint(QVCycle* cycle, int32 dx)
  {
    BWindow* window = cycle->Container()->Window();
    const QVRect<int32> frame = fJourney->Read(window, [&] { return cycle->Frame(); });
    BPoint at(frame.right - dx, (frame.top + frame.bottom) / 2);
    return fJourney->Read(window, [&] { return cycle->Container()->ConvertToScreen(at); });
  }

  // Whether no pop-up list of the cycle is left open or shown.
  ::testing::AssertionResult NoListLeft(QVCycle* cycle)
  {
    Journey& user = *fJourney;
    ::testing::AssertionResult gone = user.WindowGone("QVCycle_CycleWindow");
    if (!gone)
      return gone;
    if (user.Read(cycle->Container()->Window(), [&] { return cycle->PopUpOpen(); }))
      return ::testing::AssertionFailure() << "the list's window went, but the gadget believes it open";
    return ::testing::AssertionSuccess();
  }
  // The field list of a condition row of the filter editor's tree: a quick
  // click (press and release at once) opens it and it stays open; a click
  // outside it, in the condition's text, closes it with the field unchanged;
  // a press held on the list's gadget, moved onto a label and released there
  // chooses that label. After each, no list is left on screen and the next
  // click, on the test's cycling mark, steps that gadget.
  void QuickClickHoldAndClickOutside()
  {
    Journey& user = *fJourney;
    ParlecSaisieFilterWindow* editor = nullptr;
    ParlecFilterGenericView* condition = NewFilterCondition(&editor);
    ASSERT_NE(nullptr, condition);
    QVCycle* field = condition->field_menu;
    auto selection = [&](QVCycle* cycle) { return user.Read(editor, [&] { return cycle->CurrentSelection(); }); };
    const int32 before = selection(field);
    const int32 count = user.Read(editor, [&] { return field->CountLabels(); });
    ASSERT_GE(count, 5);

    // A quick click: the list opens and stays open once the program is idle.
    ASSERT_TRUE(user.ClickAt(LabelPoint(field, 8)));
    ASSERT_NE(nullptr, user.Window("QVCycle_CycleWindow"));
    ASSERT_TRUE(user.Settle());
    ASSERT_TRUE(user.Read(editor, [&] { return field->PopUpOpen(); })) << "the quick click left no list open";
    // A click outside it closes it and chooses nothing.
    const int32 width = user.Read(editor, [&] { return condition->value_text->Frame().Width(); });
    ASSERT_TRUE(ClickGadget(condition->value_text, width / 2));
    EXPECT_TRUE(NoListLeft(field));
    EXPECT_EQ(before, selection(field));
    const int32 test = selection(condition->test_menu);
    ASSERT_TRUE(ClickGadget(condition->test_menu, 4));
    EXPECT_NE(test, selection(condition->test_menu)) << "the click after the list closed did nothing";

    // Pressed and held: the list opens under the held button; the release on
    // the fifth label chooses it.
    ASSERT_TRUE(user.ButtonDownAt(LabelPoint(field, 8)));
    BWindow* list = user.Window("QVCycle_CycleWindow");
    ASSERT_NE(nullptr, list);
    const BRect frame = user.ScreenFrame(list);
    const float row = (frame.Height() - 2) / count;
    const BPoint fifth(frame.left + 10, frame.top + 1 + row * 4.5f);
    ASSERT_TRUE(user.MoveToAt(fifth));
    ASSERT_TRUE(user.ButtonUpAt(fifth));
    EXPECT_TRUE(NoListLeft(field));
    EXPECT_EQ(4, selection(field));
    // A press held and released where it began leaves the list open, as a
    // click does; a click on a label then chooses it.
    ASSERT_TRUE(user.ButtonDownAt(LabelPoint(field, 8)));
    list = user.Window("QVCycle_CycleWindow");
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(user.ButtonUpAt(LabelPoint(field, 8)));
    ASSERT_TRUE(user.Settle());
    ASSERT_TRUE(user.Read(editor, [&] { return field->PopUpOpen(); })) << "the release closed the list";
    const BRect again = user.ScreenFrame(list);
    ASSERT_TRUE(user.ClickAt(BPoint(again.left + 10, again.top + 1 + row * 0.5f)));
    EXPECT_TRUE(NoListLeft(field));
    EXPECT_EQ(0, selection(field));
    const int32 stepped = selection(condition->test_menu);
    ASSERT_TRUE(ClickGadget(condition->test_menu, 4));
    EXPECT_NE(stepped, selection(condition->test_menu)) << "the click after the choice did nothing";
  }
};

// The same through a real X server and its window manager, where the
// release of a quick click can reach the program after the list's window
// has come up.
class PopUpOnXTest : public OnXSession<PopUpJourneyTest> {};

}  // namespace

TEST_F(PopUpJourneyTest, TheFilterEditorsFieldListChoosesAndEscapeCancels)
{
  Journey& user = *fJourney;
  ParlecSaisieFilterWindow* editor = nullptr;
  ParlecFilterGenericView* condition = NewFilterCondition(&editor);
  ASSERT_NE(nullptr, condition);
  // The condition's field: Subject, the fifth label, and back to the first.
  ASSERT_TRUE(ChooseInList(condition->field_menu, 4));
  ASSERT_TRUE(ChooseInList(condition->field_menu, 0));

  ASSERT_TRUE(user.WaitFor([&] { return user.Focused() == editor; }, "the filter editor with the keys"));
  ASSERT_TRUE(user.Press(B_ESCAPE));
  EXPECT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecSaisieFilterWindow>() == nullptr; },
                           "the filter editor closed"))
      << "Escape left the filter editor open";
  EXPECT_NE(nullptr, ShownWindow<ParlecFilterWindow>());
}

TEST_F(PopUpJourneyTest, ThePreferencesListsChooseOnAClick)
{
  Journey& user = *fJourney;
  auto* preferences = OpenWindow<ParlecPrefsWindow>(MainWindow(), {"Window", "Preferences\xE2\x80\xA6"},
                                                    "the preferences");
  ASSERT_NE(nullptr, preferences);
  QVCycle* choice = FirstShownCycle(preferences);
  ASSERT_NE(nullptr, choice) << "no choice on the first page";
  const int32 before = user.Read(preferences, [&] { return choice->CurrentSelection(); });
  const int32 count = user.Read(preferences, [&] { return choice->CountLabels(); });
  ASSERT_TRUE(ChooseInList(choice, (before + 1) % count));
  ASSERT_TRUE(ChooseInList(choice, before));
}

TEST_F(PopUpJourneyTest, AFilterRowsFieldListOpensOnAQuickClickAndNothingStaysStuck)
{
  QuickClickHoldAndClickOutside();
}

TEST_F(PopUpOnXTest, AFilterRowsFieldListOpensOnAQuickClickAndNothingStaysStuck)
{
  QuickClickHoldAndClickOutside();
}
