// Menu items: their state, their size and their drawing in the menu.
#include "MenuItem.h"

#include <cctype>
#include <cmath>

#include "AppDefs.h"
#include "ListMenuLook.h"
#include "Menu.h"
#include "Message.h"
#include "OS.h"

using namespace interface_private;

namespace {

// The shortcut as the user types it: the platform's command key is Ctrl
// (Alt works too), and the control key that goes with it is Ctrl and Alt
// held together.
// Keys that type no sign are named, as their keycaps read.
std::string ShortcutText(char shortcut, uint32 modifierBits) {
  // These codes need names because they stand for no printable sign: the fallback at the end would
  // put the raw control character into the text.
  static const struct {
    char key;
    const char* name;
  } kNamedKeys[] = {{B_UP_ARROW, "Up"},        {B_DOWN_ARROW, "Down"},   {B_LEFT_ARROW, "Left"},
                    {B_RIGHT_ARROW, "Right"},  {B_HOME, "Home"},         {B_END, "End"},
                    {B_PAGE_UP, "Page Up"},    {B_PAGE_DOWN, "Page Down"}, {B_INSERT, "Insert"},
                    {B_DELETE, "Delete"},      {B_BACKSPACE, "Backspace"}, {B_TAB, "Tab"},
                    {B_ENTER, "Enter"},        {B_ESCAPE, "Esc"},        {B_SPACE, "Space"}};
  // Command is implied, so its bit is not tested here: 's' with Shift gives "Ctrl+Shift+S".
  std::string text = "Ctrl+";
  if (modifierBits & B_CONTROL_KEY) text += "Alt+";
  if (modifierBits & B_OPTION_KEY) text += "Opt+";
  if (modifierBits & B_SHIFT_KEY) text += "Shift+";
  for (const auto& named : kNamedKeys)
    if (named.key == shortcut) return text + named.name;
  // The cast keeps a char with its high bit set from reaching toupper as a negative number, which
  // is undefined.
  text += static_cast<char>(std::toupper(static_cast<unsigned char>(shortcut)));
  return text;
}

// Space kept left of the labels for the mark, and around the rest.
const float kMarkSpace = 18;
const float kArrowSpace = 14;
const float kRowPadding = 8;

}  // namespace

// A null label is stored as an empty string. Until a menu takes the item, fSuper is null and the
// frame is invalid (right and bottom are -1), so methods that reach for the menu test fSuper
// first.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr),
      fLabel(label != nullptr ? label : ""),
      fSubmenu(nullptr),
      fShortcut(shortcut),
      fModifiers(modifiers),
      fMarked(false),
      fEnabled(true),
      fSelected(false),
      fSuper(nullptr),
      fFrame(0, 0, -1, -1) {}

// The label is a copy of the menu's name at this moment; renaming the menu later does not change
// it.
BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BMenuItem(submenu != nullptr ? submenu->Name() : "", message) {
  fSubmenu = submenu;
  if (submenu != nullptr) submenu->fSuper = this;
}

// The submenu goes with its item, so a caller must not delete it or keep using it afterwards.
BMenuItem::~BMenuItem() { delete fSubmenu; }

const char* BMenuItem::Label() const { return fLabel.c_str(); }

void BMenuItem::SetLabel(const char* label) {
  fLabel = label != nullptr ? label : "";
  if (fSuper != nullptr) fSuper->InvalidateLayout();
}

char BMenuItem::Shortcut(uint32* modifiers) const {
  if (modifiers != nullptr) *modifiers = fModifiers;
  return fShortcut;
}

// The shortcut's text counts towards the item's width in MenuItemWidth, so a change needs a new
// layout and not just a redraw.
void BMenuItem::SetShortcut(char shortcut, uint32 modifiers) {
  fShortcut = shortcut;
  fModifiers = modifiers;
  if (fSuper != nullptr) fSuper->InvalidateLayout();
}

// The flag is set before the menu is told, and the menu is told only of marking, not of unmarking.
// No new layout is needed, as a column keeps room for the mark in every item.
void BMenuItem::SetMarked(bool marked) {
  fMarked = marked;
  if (marked && fSuper != nullptr) fSuper->ItemMarked(this);
  if (fSuper != nullptr) fSuper->Invalidate(fFrame);
}

bool BMenuItem::IsMarked() const { return fMarked; }

void BMenuItem::SetEnabled(bool enabled) {
  fEnabled = enabled;
  if (fSubmenu != nullptr) fSubmenu->SetEnabled(enabled);
  if (fSuper != nullptr) fSuper->Invalidate(fFrame);
}

bool BMenuItem::IsEnabled() const {
  if (!fEnabled) return false;
  return fSuper == nullptr || fSuper->IsEnabled();
}

BMenu* BMenuItem::Submenu() const { return fSubmenu; }
BMenu* BMenuItem::Menu() const { return fSuper; }
BRect BMenuItem::Frame() const { return fFrame; }
bool BMenuItem::IsSelected() const { return fSelected; }

// A message passed in goes before the item's own; with neither, nothing is sent. The fields go
// into a copy, as adding them to the stored message would pile up another value under each name at
// every call. The index is -1 for an item in no menu.
status_t BMenuItem::Invoke(BMessage* message) {
  if (message == nullptr) message = Message();
  if (message == nullptr) return B_BAD_VALUE;
  BMessage copy(*message);
  copy.AddInt64("when", system_time());
  copy.AddPointer("source", this);
  copy.AddInt32("index", fSuper != nullptr ? fSuper->IndexOf(this) : -1);
  return BInvoker::Invoke(&copy);
}

// Either pointer may be null. Ascent and descent are rounded up separately, so 9.2 and 2.4 give 10
// + 3 = 13. Without a menu there is no font to measure with, and fixed metrics give the same
// height of 13 and no width.
void BMenuItem::GetContentSize(float* width, float* height) {
  font_height fh;
  if (fSuper != nullptr) {
    fSuper->GetFontHeight(&fh);
    if (width != nullptr) *width = fSuper->StringWidth(fLabel.c_str());
  } else {
    fh = font_height{10, 3, 0};
    if (width != nullptr) *width = 0;
  }
  if (height != nullptr) *height = std::ceil(fh.ascent) + std::ceil(fh.descent);
}

// An item in no menu counts as being in a column. With its frame at (0, 20), the content starts at
// (18, 23) in a column and at (8, 23) in a row.
BPoint BMenuItem::ContentLocation() const {
  bool column = fSuper == nullptr || fSuper->Layout() != B_ITEMS_IN_ROW;
  return BPoint(fFrame.left + (column ? kMarkSpace : kRowPadding), fFrame.top + 3);
}

void BMenuItem::DrawContent() {
  BMenu* menu = fSuper;
  font_height fh;
  menu->GetFontHeight(&fh);
  BPoint at = ContentLocation();
  // DrawString takes the baseline, not the top, hence the added ascent.
  menu->DrawString(fLabel.c_str(), BPoint(at.x, at.y + std::ceil(fh.ascent)));
}

void BMenuItem::Highlight(bool on) {
  fSelected = on;
  if (fSuper != nullptr) fSuper->Invalidate(fFrame);
}

void BMenuItem::Draw() {
  BMenu* menu = fSuper;
  if (menu == nullptr) return;
  bool enabled = IsEnabled();
  // A disabled item can be selected but is not shown highlighted.
  rgb_color background = fSelected && enabled ? kMenuSelection : kPanelColor;
  menu->SetHighColor(background);
  menu->FillRect(fFrame);
  menu->SetLowColor(background);
  menu->SetHighColor(enabled ? kTextColor : kDisabledTextColor);
  DrawContent();
  // Set again because an overridden DrawContent may have left another colour.
  menu->SetHighColor(enabled ? kTextColor : kDisabledTextColor);
  bool column = menu->Layout() != B_ITEMS_IN_ROW;
  font_height fh;
  menu->GetFontHeight(&fh);
  float baseline = fFrame.top + 3 + std::ceil(fh.ascent);
  if (fMarked && column) {
    // A check mark in the space left of the label.
    float x = fFrame.left + 5;
    // In a frame 16 high at (0, 0) the mark runs (5, 8), (8, 11), (14, 4), inside the 18 kept left
    // of the label.
    float y = fFrame.top + (fFrame.Height()) / 2;
    menu->SetPenSize(2);
    menu->StrokeLine(BPoint(x, y), BPoint(x + 3, y + 3));
    menu->StrokeLine(BPoint(x + 3, y + 3), BPoint(x + 9, y - 4));
    // The pen belongs to the menu, so a width left at 2 would thicken the lines of items drawn
    // later.
    menu->SetPenSize(1);
  }
  // The arrow wins over a shortcut, the same choice MenuItemWidth makes when it reserves the
  // space.
  if (fSubmenu != nullptr && column) {
    BRect arrow(fFrame.right - kArrowSpace, fFrame.top, fFrame.right - 2, fFrame.bottom);
    DrawArrow(menu, arrow, 1, enabled ? kTextColor : kDisabledTextColor);
  } else if (fShortcut != 0 && column) {
    std::string text = ShortcutText(fShortcut, fModifiers);
    float width = menu->StringWidth(text.c_str());
    menu->DrawString(text.c_str(), BPoint(fFrame.right - kRowPadding - width, baseline));
  }
}

// ---- separators ----

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr) { BMenuItem::SetEnabled(false); }
BSeparatorItem::~BSeparatorItem() = default;
// Does nothing, so the disabled state set in the constructor, through the base class's version,
// stays.
void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::GetContentSize(float* width, float* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 2;
}

void BSeparatorItem::Draw() {
  BMenu* menu = Menu();
  if (menu == nullptr) return;
  BRect frame = Frame();
  menu->SetHighColor(kPanelColor);
  menu->FillRect(frame);
  // A dark line with a light one below it makes the groove; for a top of 10 and a bottom of 15
  // they lie at 12 and 13.
  float y = std::floor((frame.top + frame.bottom) / 2);
  menu->SetHighColor(kBevelShadow);
  menu->StrokeLine(BPoint(frame.left + 1, y), BPoint(frame.right - 1, y));
  menu->SetHighColor(kBevelLight);
  menu->StrokeLine(BPoint(frame.left + 1, y + 1), BPoint(frame.right - 1, y + 1));
}

namespace interface_private {

std::string MenuShortcutText(char shortcut, uint32 modifierBits) {
  return ShortcutText(shortcut, modifierBits);
}

// Must reserve what Draw uses. Content 60 wide takes 76 in a row; in a column it takes 86, or 108
// with a submenu, or 142 with a shortcut text 40 wide. The shortcut is left out for an item in no
// menu, which has no font to measure it.
float MenuItemWidth(BMenuItem* item, float contentWidth, bool column) {
  if (!column) return contentWidth + 2 * kRowPadding;
  uint32 modifierBits = 0;
  char shortcut = item->Shortcut(&modifierBits);
  float extra = kMarkSpace + kRowPadding;
  if (item->Submenu() != nullptr)
    extra += kArrowSpace + kRowPadding;
  else if (shortcut != 0 && item->Menu() != nullptr)
    extra += 2 * kRowPadding + item->Menu()->StringWidth(ShortcutText(shortcut, modifierBits).c_str());
  return contentWidth + extra;
}

}  // namespace interface_private
