// Menu fields: a label and a box opening a menu.
#include "MenuField.h"

#include <cmath>

#include "ListMenuLook.h"
#include "MenuItem.h"
#include "MenuPrivate.h"
#include "Message.h"
#include "Window.h"

using namespace interface_private;

// The field keeps its menu through fMenuItem, an item in no menu whose label is the text in the
// box. A press in the box or an opening key leads to _OpenMenu, which starts a menu session naming
// this view as the one to notify. When the session's end is reported, the marked item's label is
// copied to the box if the menu labels from its marked item.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BMenuField(frame, name, label, menu, false, resizingMode, flags) {}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       bool fixedSize, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW),
      fLabel(label != nullptr ? label : ""),
      fMenu(menu),
      fMenuItem(new BMenuItem(menu)),
      fDivider(0),
      fEnabled(true),
      fFixedSize(fixedSize) {
  SetViewColor(kPanelColor);
  SetLowColor(kPanelColor);
  // The box starts after the label: a label 40.5 wide puts the divider at 48. Without a label it
  // stays 0.
  if (!fLabel.empty()) fDivider = std::floor(StringWidth(fLabel.c_str()) + 8);
  _LabelFromMarked();
}

// The item owns the menu, so the menu goes with it and must not be deleted separately.
BMenuField::~BMenuField() { delete fMenuItem; }

BMenu* BMenuField::Menu() const { return fMenu; }
BMenuItem* BMenuField::MenuItem() const { return fMenuItem; }

void BMenuField::SetLabel(const char* label) {
  fLabel = label != nullptr ? label : "";
  Invalidate();
}

const char* BMenuField::Label() const { return fLabel.c_str(); }

void BMenuField::SetEnabled(bool enabled) {
  fEnabled = enabled;
  // The menu's sub-menus follow, since BMenu::IsEnabled asks the menus above.
  if (fMenu != nullptr) fMenu->SetEnabled(enabled);
  Invalidate();
}

bool BMenuField::IsEnabled() const { return fEnabled; }

void BMenuField::SetDivider(float divider) {
  fDivider = divider;
  Invalidate();
}

float BMenuField::Divider() const { return fDivider; }

// The box is both drawn and hit tested from here. In bounds 200 by 30 with the divider at 48 and
// ascent and descent of 10 and 3, it runs from 49 to 199 and from 1 to 20. If not of fixed size, a
// label 60 wide draws the right edge in to 49 + 94 = 143.
BRect BMenuField::_MenuBox() const {
  BRect bounds = Bounds();
  font_height fh;
  GetFontHeight(&fh);
  float height = std::ceil(fh.ascent) + std::ceil(fh.descent) + 7;
  BRect box(bounds.left + fDivider + 1, bounds.top + 1, bounds.right - 1,
            std::min(bounds.bottom - 1, bounds.top + height));
  if (fFixedSize) return box;
  // A field that is not of fixed size hugs its label.
  float width = StringWidth(fMenuItem->Label()) + 34;
  if (box.left + width < box.right) box.right = box.left + width;
  return box;
}

void BMenuField::AttachedToWindow() {
  BView::AttachedToWindow();
  // Marks may have changed since the constructor copied the label, so it is copied again.
  _LabelFromMarked();
}

void BMenuField::_LabelFromMarked() {
  if (fMenu != nullptr && fMenu->IsLabelFromMarked())
    if (BMenuItem* marked = fMenu->FindMarked()) fMenuItem->SetLabel(marked->Label());
}

void BMenuField::Draw(BRect) {
  font_height fh;
  GetFontHeight(&fh);
  BRect box = _MenuBox();
  // The field's label and the text in the box share this baseline.
  float baseline = box.top + 3 + std::ceil(fh.ascent);
  SetHighColor(fEnabled ? kTextColor : kDisabledTextColor);
  if (!fLabel.empty()) DrawString(fLabel.c_str(), BPoint(Bounds().left + 2, baseline));
  SetHighColor(kPanelColor);
  FillRect(box);
  SetHighColor(IsFocus() ? kNavigationColor : kBevelDark);
  StrokeRect(box);
  DrawBevel(this, box.InsetByCopy(1, 1), true);
  SetHighColor(fEnabled ? kTextColor : kDisabledTextColor);
  DrawString(fMenuItem->Label(), BPoint(box.left + 6, baseline));
  BRect arrow(box.right - 16, box.top + 2, box.right - 3, box.bottom - 2);
  DrawArrow(this, arrow, 3, fEnabled ? kTextColor : kDisabledTextColor);
}

void BMenuField::_OpenMenu() {
  if (!fEnabled || fMenu == nullptr) return;
  MenuTrackOptions options;
  options.notify = BMessenger(this);
  options.owner = BMessenger(Window());
  // The box's label follows a choice once the field hears the menu closed,
  // in this window's thread: the choice is made in the menu's window.
  options.labelItem = fMenuItem;
  BRect box = _MenuBox();
  // The menu opens one pixel below the box; the session takes screen coordinates.
  StartMenuSession(fMenu, ConvertToScreen(box.LeftBottom() + BPoint(0, 1)), options);
}

void BMenuField::MouseDown(BPoint where) {
  if (!fEnabled) return;
  // A press on the label takes the focus too, but only one in the box opens the menu.
  if (!IsFocus() && (Flags() & B_NAVIGABLE) != 0) MakeFocus(true);
  if (_MenuBox().Contains(where)) _OpenMenu();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes) {
  if (bytes != nullptr && numBytes > 0 &&
      (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW)) {
    _OpenMenu();
    return;
  }
  BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus) {
  // Without a change of focus there is nothing to redraw.
  if (focus == IsFocus()) return;
  BView::MakeFocus(focus);
  Invalidate();
}

void BMenuField::MessageReceived(BMessage* message) {
  if (message->what == kMenuSessionEnded) {
    // The box shows the item the user marked.
    _LabelFromMarked();
    Invalidate();
    return;
  }
  BView::MessageReceived(message);
}
