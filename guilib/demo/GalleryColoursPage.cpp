// The gallery's "Colours" page: colour fields that open the shared colour
// picker on a double click, a scratch pad, the colour wheel, the RGB and
// alpha pickers and the channel selector.
#include "GalleryPages.h"

#include "QVAlphaPicker.h"
#include "QVColorField.h"
#include "QVColorScratchPad.h"
#include "QVHSVView.h"
#include "QVLabel.h"
#include "QVRGBPicker.h"
#include "QVTitleGroup.h"
#include "RGBASelector.h"

namespace {

QVTitleGroup* Titled(const char* title, int32 orientation)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(orientation);
  group->SetSpace(6);
  return group;
}

QVControl* Fields()
{
  QVTitleGroup* group = Titled("Colour fields", 0);
  const qv_color colors[] = {qv_color(255, 128, 0, 255), qv_color(40, 90, 200, 255),
                             qv_color(20, 160, 60, 128)};
  for (const qv_color& color : colors) {
    auto* field = new QVColorField(nullptr, 0);
    field->SetColor(color, false, false);
    group->AddChild(field, nullptr);
  }
  auto* hint = new QVLabel(nullptr, 0);
  hint->SetLabel("Double-click to edit.", false);
  group->AddChild(hint, nullptr);
  return group;
}

QVControl* Pickers()
{
  QVTitleGroup* group = Titled("Channel pickers", 1);
  auto* rgb = new QVRGBPicker(nullptr, 0);
  rgb->SetColor(qv_color(255, 128, 0, 200));
  group->AddChild(rgb, nullptr);
  auto* alpha = new QVAlphaPicker(nullptr, 0);
  alpha->SetColor(qv_color(255, 128, 0, 200));
  group->AddChild(alpha, nullptr);
  auto* selector = new RGBASelector();
  selector->SetRGBA(true, false, true, true);
  group->AddChild(selector, nullptr);
  return group;
}

}  // namespace

QVControl* MakeColoursPage()
{
  // One row, so the page is no taller than the gallery's other pages.
  auto* page = new QVControl(nullptr, 0);
  page->SetSpace(8);
  auto* left = new QVControl(nullptr, 0);
  left->SetOrientation(1);
  left->SetSpace(8);
  left->AddChild(Fields(), nullptr);
  QVTitleGroup* pad = Titled("Scratch pad", 0);
  pad->AddChild(new QVColorScratchPad(nullptr, 0), nullptr);
  left->AddChild(pad, nullptr);
  page->AddChild(left, nullptr);
  QVTitleGroup* wheel = Titled("Wheel", 0);
  auto* view = new QVHSVView(nullptr, 0);
  view->SetColor(qv_color(40, 90, 200, 255));
  wheel->AddChild(view, nullptr);
  page->AddChild(wheel, nullptr);
  page->AddChild(Pickers(), nullptr);
  return page;
}
