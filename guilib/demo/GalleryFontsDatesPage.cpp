// The gallery's "Fonts and dates" page: two font fields opening the font
// picker, a string slider, a number entry with a pop-up slider, a rotary
// knob, two panes with a splitter bar between them, a month calendar and a
// date selector.
#include "GalleryPages.h"

#include "GalleryFontFields.h"
#include "QVBalance.h"
#include "QVBox.h"
#include "QVCalendar.h"
#include "QVDateSelector.h"
#include "QVLabel.h"
#include "QVPopSliderString.h"
#include "QVRoundLevel.h"
#include "QVStringSlider.h"
#include "QVTitleGroup.h"

namespace {

QVTitleGroup* Titled(const char* title, int32 orientation)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(orientation);
  group->SetSpace(6);
  return group;
}

QVControl* Numbers()
{
  QVTitleGroup* group = Titled("Numbers", 0);
  auto* slider = new QVStringSlider(nullptr, 0);
  slider->SetValue(30, true);
  group->AddChild(slider, nullptr);
  auto* pop = new QVPopSliderString(nullptr, 0);
  pop->SetMaxValue(256);
  pop->SetModulaValue(1);
  pop->SetValue(128);
  group->AddChild(pop, nullptr);
  auto* knob = new QVRoundLevel(nullptr, 0);
  knob->SetCurrentValue(40);
  group->AddChild(knob, nullptr);
  return group;
}

// A pane of the split area: a sunken box with a line of text that may grow
// in both directions, so the splitter has room to share.
class Pane : public QVBox {
public:
  explicit Pane(const char* text) : QVBox(nullptr, 0)
  {
    SetFrameType(QV_FRAME_THIN_SUNKEN);
    SetBackgroundPen(QV_PEN_BG_EDIT);
    SetBorder(QVRect<int32>(4, 4, 4, 4));
    auto* label = new QVLabel(nullptr, 0);
    label->SetLabel(text, false);
    AddChild(label, nullptr);
  }
  QVPoint<int32> MaxSize() override { return QVPoint<int32>(kMaxExtent, kMaxExtent); }
};

QVControl* Panes()
{
  QVTitleGroup* group = Titled("Splitter", 1);
  auto* split = new QVControl(nullptr, 0);
  split->AddChild(new Pane("Left pane"), nullptr);
  split->AddChild(new QVBalance(nullptr, 0), nullptr);
  split->AddChild(new Pane("Right pane"), nullptr);
  group->AddChild(split, nullptr);
  return group;
}

QVControl* Dates()
{
  QVTitleGroup* group = Titled("Dates", 0);
  group->AddChild(new QVCalendar(nullptr, 0), nullptr);
  auto* selector = new QVDateSelector(nullptr, 0);
  selector->SetDate(8, 10, 1998);
  group->AddChild(selector, nullptr);
  return group;
}

}  // namespace

QVControl* MakeFontsDatesPage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetOrientation(1);
  page->SetSpace(6);
  page->SetBorder(QVRect<int32>(6, 6, 6, 6));
  page->AddChild(MakeFontFields(), nullptr);
  page->AddChild(Numbers(), nullptr);
  page->AddChild(Panes(), nullptr);
  page->AddChild(Dates(), nullptr);
  return page;
}
