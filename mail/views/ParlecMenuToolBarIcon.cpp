/*
 * A toolbar icon that opens a colour menu when pressed. Both constructors call init, which builds
 * the popup once with the icon's command code in every item; MouseDown aims the items at the
 * icon's current target and shows the menu at the pointer. The chosen item's message carries its
 * colour in the fields that ParlecColoredMenuItem adds.
 */
#include "ParlecMenuToolBarIcon.h"

#include "Font.h"
#include "Message.h"
#include "ParlecIconMenuItem.h"
#include "ParlecMenu.h"
#include "QVContainer.h"

namespace {

struct NamedColour {
  const char* label;
  rgb_color colour;
};

const NamedColour kColours[] = {
    {"Black", {0, 0, 0, 0}},       {"Red", {255, 0, 0, 0}},       {"Green", {0, 255, 0, 0}},
    {"Blue", {0, 0, 255, 0}},      {"Cyan", {0, 255, 255, 0}},    {"Magenta", {255, 0, 255, 0}},
    {"Yellow", {255, 255, 100, 0}}, {"White", {255, 255, 255, 0}},
};

}  // namespace

void parlec_popup_at_pointer(BPopUpMenu* popup, QVContainer* container)
{
  if (popup == nullptr || container == nullptr)
    return;
  BPoint point;
  uint32 pressed = 0;
  // The position comes in the container's coordinates, but Go expects screen ones.
  container->GetMouse(&point, &pressed, true);
  point = container->ConvertToScreen(point);
  // Releasing the button inside this area leaves the menu open. For a pointer at (100, 200) it
  // spans 100 to 116 across and 204 to 214 down.
  BRect area(0, 4, 16, 14);
  area.OffsetBy(point);
  // The last argument makes the call asynchronous, so it returns while the menu is still open.
  popup->Go(point, true, true, area, true);
}

ParlecMenuToolBarIcon::ParlecMenuToolBarIcon(const char* name, QVRect<int32> frame, long id,
                                             long disabled_id, uint32 what, BHandler* target,
                                             bool active, bool navigable)
    : ParlecQVToolBarIcon(name, frame, id, disabled_id, what, target, active, navigable,
                          qv_toolbaricon_mode(0))
{
  init(what);
}

ParlecMenuToolBarIcon::ParlecMenuToolBarIcon(const char* name, QVRect<int32> frame, long id,
                                             uint32 what, BHandler* target, bool active,
                                             bool navigable)
    : ParlecQVToolBarIcon(name, frame, id, what, target, active, navigable, qv_toolbaricon_mode(0))
{
  init(what);
}

ParlecMenuToolBarIcon::~ParlecMenuToolBarIcon() { delete popup; }

void ParlecMenuToolBarIcon::init(uint32 what)
{
  delete popup;
  popup = new ParlecPopUpMenu("");
  BFont font;
  popup->GetFont(&font);
  // Each item needs a message of its own, as a menu item owns and deletes the one it is given.
  for (const NamedColour& named : kColours)
    popup->AddItem(new ParlecColoredMenuItem(named.label, named.colour, &font, new BMessage(what)));
  popup->AddSeparatorItem();
  auto* other = new BMessage(what);
  // This item carries black like the first one, so the flag is what tells the two apart.
  other->AddBool("color:other", true);
  popup->AddItem(new ParlecColoredMenuItem("Other…", rgb_color{0, 0, 0, 0}, &font, other));
}

bool ParlecMenuToolBarIcon::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  BLooper* looper = nullptr;
  BHandler* target = Target(&looper);
  // Set at each press, so the items follow a target changed since the menu was built.
  popup->SetTargetForItems(target);
  parlec_popup_at_pointer(popup, Container());
  return ParlecQVToolBarIcon::MouseDown(where, buttons, clicks);
}
