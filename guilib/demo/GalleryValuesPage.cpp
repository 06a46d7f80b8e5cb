// The gallery's "Values" page: sliders, scroll bars, progress bars that
// follow one slider through a shared value, and a busy indicator that a
// cycle gadget starts and stops.
#include "GalleryPages.h"

#include "QVArrowSlider.h"
#include "QVBusyView.h"
#include "QVCycle.h"
#include "QVProgressBar.h"
#include "QVProgressBarSmall.h"
#include "QVSlider.h"
#include "QVTextSlider.h"
#include "QVTitleGroup.h"

namespace {

// The shared values the page's gadgets meet in.
const char kProgress[] = "Gallery progress";
// The cycle gadget and the indicator are linked by this name alone, so both must be built with it.
const char kBusy[] = "Gallery busy";

// A busy indicator that runs while the shared value "Gallery busy" is 1.
class GalleryBusy : public QVBusyView {
public:
  GalleryBusy() : QVBusyView(kBusy, 0) {}
  // Reacts to changes of the integer value and ignores other events. A value of 1 starts the
  // indicator, and a different one stops it.
  void DS_EventReceived(uint32 touched) override
  {
    if ((touched & DS_INTEGER_DATA) == 0) return;
    if (DS_IntegerData() == 1)
      Start();
    else
      Stop();
  }
};

QVTitleGroup* Titled(const char* title, int32 orientation)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(orientation);
  group->SetSpace(6);
  return group;
}

// Two sliders are stacked in a column, with an upright one next to them.
QVControl* Sliders()
{
  QVTitleGroup* group = Titled("Sliders", 0);
  auto* column = new QVControl(nullptr, 0);
  column->SetOrientation(1);
  column->SetSpace(6);
  auto* plain = new QVSlider(nullptr, 0);
  plain->SetCurrentValue(64, false);
  column->AddChild(plain, nullptr);
  auto* text = new QVTextSlider(nullptr, 0);
  // The maximum is set before the current value so that 42.5 is judged against 100 and not the
  // default range. It also falls on a small step: 85 * 0.5.
  text->SetMaxValue(100, false);
  text->SetLargeStep(10);
  text->SetSmallStep(0.5f);
  text->SetCurrentValue(42.5f, false);
  column->AddChild(text, nullptr);
  group->AddChild(column, nullptr);
  auto* upright = new QVSlider(nullptr, 0);
  upright->SetOrientation(1);
  upright->SetViewValue(0.2f, false);
  upright->SetCurrentValue(128, false);
  group->AddChild(upright, nullptr);
  return group;
}

// Across, the range of 900 is nine large steps of 100 or ninety small ones of 10, and the bar
// starts three large steps in. The upright bar keeps its default start value.
QVControl* ScrollBars()
{
  QVTitleGroup* group = Titled("Scroll bars", 0);
  auto* across = new QVArrowSlider(nullptr, 0);
  across->SetMaxValue(900, false);
  across->SetViewValue(0.1f, false);
  across->SetSmallStep(10);
  across->SetLargeStep(100);
  across->SetCurrentValue(300, false);
  group->AddChild(across, nullptr);
  auto* down = new QVArrowSlider(nullptr, 0);
  down->SetOrientation(1);
  down->SetMaxValue(100, false);
  down->SetViewValue(0.5f, false);
  group->AddChild(down, nullptr);
  return group;
}

// The slider and both bars are built with the same name and hold no pointers to one another; the
// shared value carries the slider's position to the bars.
QVControl* Progress()
{
  QVTitleGroup* group = Titled("Progress (follows the slider)", 1);
  auto* driver = new QVTextSlider(kProgress, 0);
  driver->SetMaxValue(100, false);
  driver->SetLargeStep(10);
  driver->SetSmallStep(1);
  driver->SetModulaValue(1);
  group->AddChild(driver, nullptr);
  group->AddChild(new QVProgressBar(kProgress, 0), nullptr);
  auto* small = new QVProgressBarSmall(kProgress, 0);
  small->SetBarColor(qv_color(60, 140, 220, 255));
  group->AddChild(small, nullptr);
  // Set last, once both bars exist and are in the group, so that they are there when the value
  // becomes 35.
  driver->SetCurrentValue(35, false);
  return group;
}

QVControl* Busy()
{
  QVTitleGroup* group = Titled("Busy indicator", 0);
  auto* switcher = new QVCycle(kBusy, 0);
  // The order of the labels matters: "Running" is second, at index 1 counting from 0, and 1 is the
  // value GalleryBusy starts on. Swapping them would reverse the switch.
  switcher->AddLabel("Stopped");
  switcher->AddLabel("Running");
  group->AddChild(switcher, nullptr);
  group->AddChild(new GalleryBusy(), nullptr);
  return group;
}

}  // namespace

// The groups are stacked from top to bottom in the order they are added here.
QVControl* MakeValuesPage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetOrientation(1);
  page->SetSpace(6);
  page->SetBorder(QVRect<int32>(6, 6, 6, 6));
  page->AddChild(Sliders(), nullptr);
  page->AddChild(ScrollBars(), nullptr);
  page->AddChild(Progress(), nullptr);
  page->AddChild(Busy(), nullptr);
  return page;
}
