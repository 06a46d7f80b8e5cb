// Menus: the items they own, their layout in a column or a row, their
// drawing, and the input of a menu open for the user (passed on to the
// tracking session, see Menu_Tracking.cpp).
#include "Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "Font.h"
#include "InterfaceDefs.h"
#include "ListMenuLook.h"
#include "MenuPrivate.h"
#include "Window.h"

using namespace interface_private;

// The items stand in order in fItems and each one's fSuper points back to the menu; AddItem and
// RemoveItem keep both sides, and the highlighted index fSelected, in step. A change to the list
// only clears fLayoutValid, and _LayoutItems places the items again when drawing, hit testing or
// measuring next needs their frames. The mouse hooks turn a point into an item through _ItemAt and
// pass it to the menu session, which also gets the keys. Marks go through ItemMarked, which
// enforces radio mode and relabels the item opening the menu.
BMenu::BMenu(const char* name, menu_layout layout)
    : BMenu(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE,
            layout, true) {}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
             bool)
    : BView(frame, name, resizingMode, flags),
      fLayout(layout),
      fRadioMode(false),
      fLabelFromMarked(false),
      fEnabled(true),
      fLayoutValid(false),
      fSelected(-1),
      fSuper(nullptr) {
  SetViewColor(kPanelColor);
  SetLowColor(kPanelColor);
  SetFont(be_plain_font);
}

BMenu::~BMenu() {
  // A menu open for the user when its owner deletes it (its window closed)
  // leaves the menu window showing it first.
  MenuDeleted(this);
  for (BMenuItem* item : fItems) {
    // The back link is cut first, so the item's destructor sees an item that is in no menu.
    item->fSuper = nullptr;
    delete item;
  }
  fItems.clear();
}

// ---- items ----

bool BMenu::AddItem(BMenuItem* item) { return AddItem(item, CountItems()); }

bool BMenu::AddItem(BMenuItem* item, int32 index) {
  // An index equal to the count is allowed and appends.
  if (item == nullptr || item->fSuper != nullptr || index < 0 || index > CountItems())
    return false;
  fItems.insert(fItems.begin() + index, item);
  item->fSuper = this;
  // The highlight stays on its item: with item 2 highlighted, an insertion at 1 makes fSelected 3,
  // while one at 4 leaves it. With nothing highlighted, -1 is below any valid index and stays.
  if (fSelected >= index) fSelected++;
  // An item may arrive already marked; in radio mode this unmarks the one marked before it.
  if (item->fMarked) ItemMarked(item);
  InvalidateLayout();
  return true;
}

bool BMenu::AddItem(BMenu* submenu) { return AddItem(submenu, CountItems()); }

bool BMenu::AddItem(BMenu* submenu, int32 index) {
  if (submenu == nullptr || submenu->fSuper != nullptr) return false;
  auto* item = new BMenuItem(submenu);
  if (!AddItem(item, index)) {
    // A refused sub-menu stays with the caller, so both links between it and the item are cut
    // before the item that would own it is deleted.
    item->fSubmenu = nullptr;
    submenu->fSuper = nullptr;
    delete item;
    return false;
  }
  return true;
}

bool BMenu::AddSeparatorItem() { return AddItem(new BSeparatorItem()); }

BMenuItem* BMenu::RemoveItem(int32 index) {
  if (index < 0 || index >= CountItems()) return nullptr;
  BMenuItem* item = fItems[index];
  fItems.erase(fItems.begin() + index);
  item->fSuper = nullptr;
  item->fSelected = false;
  // Removing the highlighted item leaves no highlight; removing one before it shifts the index, so
  // 3 becomes 2 when item 1 goes.
  if (fSelected == index)
    fSelected = -1;
  else if (fSelected > index)
    fSelected--;
  InvalidateLayout();
  return item;
}

// An item that is not in this menu has index -1, which the other RemoveItem turns down.
bool BMenu::RemoveItem(BMenuItem* item) { return RemoveItem(IndexOf(item)) != nullptr; }

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems) {
  if (index < 0 || count < 0 || index + count > CountItems()) return false;
  for (int32 i = 0; i < count; i++) {
    // The index stays the same because the later items move up: RemoveItems(1, 2) takes what were
    // items 1 and 2. Without deleteItems they belong to the caller, who needs pointers of its own,
    // as none are returned.
    BMenuItem* item = RemoveItem(index);
    if (deleteItems) delete item;
  }
  return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const {
  if (index < 0 || index >= CountItems()) return nullptr;
  return fItems[index];
}

BMenu* BMenu::SubmenuAt(int32 index) const {
  BMenuItem* item = ItemAt(index);
  return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const { return static_cast<int32>(fItems.size()); }

int32 BMenu::IndexOf(const BMenuItem* item) const {
  auto it = std::find(fItems.begin(), fItems.end(), item);
  return it == fItems.end() ? -1 : static_cast<int32>(it - fItems.begin());
}

int32 BMenu::IndexOf(const BMenu* submenu) const {
  for (int32 i = 0; i < CountItems(); i++)
    if (submenu != nullptr && fItems[i]->Submenu() == submenu) return i;
  return -1;
}

// Depth first: an item's sub-menu is searched before the item after it, so a match deep in the
// first sub-menu wins over a later item of this menu. Separators never match, whatever their
// label.
BMenuItem* BMenu::FindItem(const char* label) const {
  if (label == nullptr) return nullptr;
  for (BMenuItem* item : fItems) {
    if (std::strcmp(item->Label(), label) == 0 && dynamic_cast<BSeparatorItem*>(item) == nullptr)
      return item;
    if (item->Submenu() != nullptr)
      if (BMenuItem* found = item->Submenu()->FindItem(label)) return found;
  }
  return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const {
  for (BMenuItem* item : fItems) {
    // Items without a message are passed over, whatever Command() answers for them.
    if (item->Message() != nullptr && item->Command() == command) return item;
    if (item->Submenu() != nullptr)
      if (BMenuItem* found = item->Submenu()->FindItem(command)) return found;
  }
  return nullptr;
}

BMenuItem* BMenu::FindMarked() const {
  int32 index = FindMarkedIndex();
  return index >= 0 ? fItems[index] : nullptr;
}

int32 BMenu::FindMarkedIndex() const {
  for (int32 i = 0; i < CountItems(); i++)
    if (fItems[i]->IsMarked()) return i;
  return -1;
}

status_t BMenu::SetTargetForItems(BHandler* target) { return SetTargetForItems(BMessenger(target)); }

status_t BMenu::SetTargetForItems(BMessenger messenger) {
  for (BMenuItem* item : fItems) {
    status_t status = item->SetTarget(messenger);
    // The first failure ends the loop; the items before it keep the new target.
    if (status != B_OK) return status;
  }
  return B_OK;
}

void BMenu::SetEnabled(bool enabled) {
  fEnabled = enabled;
  Invalidate();
}

// A menu counts as enabled only when it and the menus above it are. The walk ends at a menu whose
// opening item is in no menu.
bool BMenu::IsEnabled() const {
  if (!fEnabled) return false;
  return fSuper == nullptr || fSuper->Menu() == nullptr || fSuper->Menu()->IsEnabled();
}

void BMenu::SetRadioMode(bool on) {
  fRadioMode = on;
  // A label taken from the marked item needs a single mark, so the two settings are tied: radio
  // mode off turns labelling off, and labelling on turns radio mode on. Neither of those calls
  // leads back to the other, so there is no endless recursion.
  if (!on) SetLabelFromMarked(false);
}
bool BMenu::IsRadioMode() const { return fRadioMode; }

void BMenu::SetLabelFromMarked(bool on) {
  fLabelFromMarked = on;
  if (on) SetRadioMode(true);
}
bool BMenu::IsLabelFromMarked() const { return fLabelFromMarked; }

BMenuItem* BMenu::Superitem() const { return fSuper; }
BMenu* BMenu::Supermenu() const { return fSuper != nullptr ? fSuper->Menu() : nullptr; }
menu_layout BMenu::Layout() const { return fLayout; }

void BMenu::ItemMarked(BMenuItem* item, bool relabel) {
  if (fRadioMode) {
    for (BMenuItem* other : fItems) {
      if (other != item && other->fMarked) {
        // The flag is cleared directly, so unmarking the others cannot relabel the opening item.
        other->fMarked = false;
        Invalidate(other->fFrame);
      }
    }
  }
  if (relabel && fLabelFromMarked && fSuper != nullptr) fSuper->SetLabel(item->Label());
}

void BMenu::_MarkKeepingLabel(BMenuItem* item) {
  if (item == nullptr || item->fSuper != this) return;
  item->fMarked = true;
  ItemMarked(item, false);
  Invalidate(item->fFrame);
}

// ---- layout ----

void BMenu::InvalidateLayout() {
  fLayoutValid = false;
  Invalidate();
}

// Places the items only when the layout is stale, so callers may call it freely. A matrix is laid
// out as a column.
void BMenu::_LayoutItems() {
  if (fLayoutValid) return;
  bool column = fLayout != B_ITEMS_IN_ROW;
  float widest = 0;
  float y = 2;
  float x = 2;
  font_height fh;
  GetFontHeight(&fh);
  // The least height of a row: an ascent of 9.2 and a descent of 2.5 give 10 + 3 + 6 = 19.
  float line = std::ceil(fh.ascent) + std::ceil(fh.descent) + 6;
  for (BMenuItem* item : fItems) {
    float width = 0, height = 0;
    item->GetContentSize(&width, &height);
    float itemWidth = MenuItemWidth(item, width, column);
    bool separator = dynamic_cast<BSeparatorItem*>(item) != nullptr;
    float itemHeight = separator ? 8 : std::max(line, height + 6);
    if (column) {
      // Frames include their last pixel, hence the -1: a first row 19 high runs from 2 to 20 and
      // the next starts at 21.
      item->fFrame = BRect(2, y, 2 + itemWidth - 1, y + itemHeight - 1);
      y += itemHeight;
      widest = std::max(widest, itemWidth);
    } else {
      item->fFrame = BRect(x, 1, x + itemWidth - 1, line);
      x += itemWidth;
    }
  }
  if (column) {
    // Every row of a column is as wide as the widest.
    for (BMenuItem* item : fItems) item->fFrame.right = 2 + std::max(widest, 60.0f) - 1;
  }
  fLayoutValid = true;
}

void BMenu::GetPreferredSize(float* width, float* height) {
  _LayoutItems();
  float w = 0, h = 0;
  if (fLayout != B_ITEMS_IN_ROW) {
    // The last item's right edge serves for the whole column, since _LayoutItems gave all rows the
    // same one.
    w = fItems.empty() ? 60 : fItems.back()->fFrame.right + 2;
    h = fItems.empty() ? 8 : fItems.back()->fFrame.bottom + 2;
  } else {
    font_height fh;
    GetFontHeight(&fh);
    // One more than the bottom of the frames in a row: ascent and descent of 10 and 3 put that at
    // 19 and the height at 20.
    h = std::ceil(fh.ascent) + std::ceil(fh.descent) + 7;
    w = fItems.empty() ? 20 : fItems.back()->fFrame.right + 2;
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

void BMenu::ResizeToPreferred() {
  float width, height;
  GetPreferredSize(&width, &height);
  ResizeTo(width, height);
}

// The item found may be a separator or disabled; callers check for that.
BMenuItem* BMenu::_ItemAt(BPoint where) {
  _LayoutItems();
  for (BMenuItem* item : fItems)
    if (item->fFrame.Contains(where)) return item;
  return nullptr;
}

void BMenu::_Select(int32 index) {
  if (index == fSelected) return;
  if (BMenuItem* old = ItemAt(fSelected)) old->Highlight(false);
  // An index out of range ends as -1, and ItemAt answers NULL for it, so no item is highlighted
  // then.
  fSelected = index >= 0 && index < CountItems() ? index : -1;
  if (BMenuItem* item = ItemAt(fSelected)) item->Highlight(true);
}

// ---- the view ----

void BMenu::AttachedToWindow() {
  BView::AttachedToWindow();
  // Frames measured before the view was in a window are dropped and measured again there.
  InvalidateLayout();
}

void BMenu::Draw(BRect updateRect) {
  _LayoutItems();
  BRect bounds = Bounds();
  for (BMenuItem* item : fItems)
    if (item->fFrame.Intersects(updateRect)) item->Draw();
  if (fLayout != B_ITEMS_IN_ROW) DrawBevel(this, bounds, true);
  if (fLayout != B_ITEMS_IN_ROW) {
    SetHighColor(kBevelDark);
    StrokeLine(bounds.RightTop(), bounds.RightBottom());
    StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
  }
}

void BMenu::MouseDown(BPoint where) { MouseMoved(where, B_INSIDE_VIEW, nullptr); }

void BMenu::MouseMoved(BPoint where, uint32, const BMessage*) {
  BMenuItem* item = _ItemAt(where);
  // Over no item the session is not told, so the pointer leaving the items does not change the
  // highlight here.
  if (item == nullptr) return;
  MenuSessionHover(this, IndexOf(item));
}

void BMenu::MouseUp(BPoint where) {
  BMenuItem* item = _ItemAt(where);
  if (item == nullptr || dynamic_cast<BSeparatorItem*>(item) != nullptr) {
    MenuSessionReleaseOutsideItems();
    return;
  }
  // A release on a disabled item or one with a sub-menu chooses nothing and leaves the session
  // open.
  if (item->Submenu() != nullptr || !item->IsEnabled()) return;
  EndMenuSession(item);
}

void BMenu::KeyDown(const char* bytes, int32 numBytes) {
  if (bytes == nullptr || numBytes < 1) return;
  MenuSessionKey(this, bytes);
}

// ---- test answers ----

namespace {

std::mutex sAnswererLock;
std::shared_ptr<BMenu::Answerer> sAnswerer;

}  // namespace

void BMenu::SetAnswerer(Answerer answerer) {
  std::lock_guard<std::mutex> lock(sAnswererLock);
  if (answerer)
    sAnswerer = std::make_shared<Answerer>(std::move(answerer));
  else
    sAnswerer.reset();
}

namespace interface_private {

std::shared_ptr<BMenu::Answerer> CurrentMenuAnswerer() {
  // The lock covers only the copying of the pointer. The caller's share keeps the function alive
  // while it runs, even if SetAnswerer replaces it meanwhile.
  std::lock_guard<std::mutex> lock(sAnswererLock);
  return sAnswerer;
}

}  // namespace interface_private
