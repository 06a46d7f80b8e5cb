// The pop-up lists of Parlec's filter editor and preferences, used as a
// person uses them: a click opens a list, which stays open once the click
// is over, and a click on a label chooses it; Escape closes the filter
// editor as its Cancel button does.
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
};

}  // namespace

TEST_F(PopUpJourneyTest, TheFilterEditorsFieldListChoosesAndEscapeCancels)
{
  Journey& user = *fJourney;
  auto* filters = OpenWindow<ParlecFilterWindow>(MainWindow(), {"Window", "Filters\xE2\x80\xA6"},
                                                 "the Filters window");
  ASSERT_NE(nullptr, filters);
  ASSERT_TRUE(ClickGadget(filters->add_button));
  auto* editor = WaitForWindow<ParlecSaisieFilterWindow>("the filter editor");
  ASSERT_NE(nullptr, editor);
  ParlecFilterGenericView* condition = user.Read(editor, [&]() -> ParlecFilterGenericView* {
    ParlecListItemExpert* row = editor->expert->liste->Row(0);
    return row != nullptr ? row->editor : nullptr;
  });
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
