// The combo list item: the display of the shown item, the choice of an
// item from the pop-up list, and keeping the display from ever drawing an
// item that has left the list.
#include "QVComboListItem.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVListItem.h"
#include "QVSymbol.h"
#include "private/QVCompoundField.h"

// Joins a display gadget, a pop-up list and its window into one combo. A release on the display
// toggles the pop-up; a row chosen there reaches TakeChoice, which shows the item and invokes the
// display. That sends kItem to the combo, which then invokes itself. The display only borrows its
// item from the list, so removals and the closing of the list must clear it.
QVComboListItemWindow::QVComboListItemWindow(QVComboListItem* owner)
    : QVComboPopUpWindow("QVComboListItemWindow", owner)
{
}

QVComboListItemWindow::~QVComboListItemWindow() = default;

QVComboListItemList::QVComboListItemList(QVComboListItem* owner) : QVComboPopUpList(owner) {}

QVComboListItemList::~QVComboListItemList() = default;

// ---------------------------------------------------------------- display

QVComboListItemItem::QVComboListItemItem(QVComboListItem* owner)
    : QVControl(nullptr, 0), fOwner(owner)
{
}

QVComboListItemItem::~QVComboListItemItem() = default;

void QVComboListItemItem::SetListItem(QVListItem* item)
{
  fListItem = item;
  // Clearing the item keeps the last height, so an emptied combo does not change its layout.
  if (item != nullptr && fHeight != float(item->Height())) {
    fHeight = float(item->Height());
    ResetLayout(true, false);
  }
}

void QVComboListItemItem::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
  QVRect<int32> content = CutFrame(Frame());
  // Read once, so that the null test and the drawing use the same item.
  QVListItem* item = fListItem.load();
  if (item == nullptr) {
    SetHighPen(QV_PEN_BG_LIST);
    FillRect(content);
    return;
  }
  QVRect<int32> clip = content & ClipRect();
  ClipPush(false);
  ClipInclude(clip);
  ClipUpdate();
  QVRect<int32> cell(content.left, content.top, content.right, content.top + int32(fHeight));
  item->DrawItem(this, cell, QVPoint<int32>(content.left, content.top), nullptr, 0);
  ClipPop();
}

void QVComboListItemItem::FocusChanged(bool focused)
{
  // The display has no frame of its own, so the focus shows on the combo's frame.
  qv_detail::ShowFocusOn(fOwner, focused);
}

bool QVComboListItemItem::MouseDown(QVPoint<int32>, uint32, int32)
{
  return IsEnabled();
}

void QVComboListItemItem::MouseUp(QVPoint<int32>)
{
  fOwner->OpenPopUp();
}

bool QVComboListItemItem::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (IsEnabled() && fOwner->FieldKey(bytes)) return true;
  return QVControl::KeyDown(bytes, modifiers, key);
}

QVPoint<int32> QVComboListItemItem::MinSize()
{
  // The same height as in MaxSize: the item fixes the height, and only the width can stretch.
  return QVPoint<int32>(8, int32(fHeight));
}

QVPoint<int32> QVComboListItemItem::MaxSize()
{
  return QVPoint<int32>(65536, int32(fHeight));
}

// ---------------------------------------------------------------- combo

QVComboListItem::QVComboListItem(const char* name, uint32 mode) : QVComboPopUp(name, mode)
{
  fDisplay = new QVComboListItemItem(this);
  fItemList = new QVComboListItemList(this);
  BuildCombo(fDisplay, kItem, fItemList, new QVComboListItemWindow(this));
}

QVComboListItem::~QVComboListItem()
{
  // Called here, while ForgetItems still reaches this class and the display exists; the base
  // destructor's own call then finds no window and returns.
  ClosePopUp();
}

void QVComboListItem::SetListItem(QVListItem* item)
{
  // Unlike TakeChoice, this changes the display without invoking anything.
  fDisplay->SetListItem(item);
  fDisplay->RedrawSelf();
}

QVListItem* QVComboListItem::ListItem() const
{
  return fDisplay->ListItem();
}

void QVComboListItem::MessageReceived(BMessage* message)
{
  if (message->what == kItem) {
    Invoke(nullptr);
    return;
  }
  QVComboPopUp::MessageReceived(message);
}

void QVComboListItem::TakeChoice(int32 index)
{
  if (index < 0) return;
  QVListItem* item = fItemList->ItemAt(index);
  if (item != nullptr) fDisplay->SetListItem(item);
  fDisplay->RedrawSelf();
  fDisplay->Invoke(nullptr);
}

void QVComboListItem::ItemsRemoved()
{
  // The shown item belongs to the list: once it has left it, it may be
  // freed, so the display lets go of it.
  QVListItem* shown = fDisplay->ListItem();
  // The list calls this after the removal, so a negative index means the item has left; the
  // pointer is only looked up here.
  if (shown != nullptr && fItemList->FullIndexOf(shown) < 0) SetListItem(nullptr);
}

void QVComboListItem::ForgetItems()
{
  // The list's destructor also comes here, so the list must not be asked for anything.
  fDisplay->ForgetItem();
}
