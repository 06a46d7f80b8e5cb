// The combo string: its field, the choice of a string from its pop-up list,
// and the keys of the field.
#include "QVComboString.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVStringItem.h"
#include "QVSymbol.h"
#include "private/QVCompoundField.h"

QVComboStringWindow::QVComboStringWindow(QVComboString* owner)
    : QVComboPopUpWindow("QVComboStringWindow", owner)
{
}

QVComboStringWindow::~QVComboStringWindow() = default;

QVComboStringList::QVComboStringList(QVComboString* owner) : QVComboPopUpList(owner) {}

QVComboStringList::~QVComboStringList() = default;

// ---------------------------------------------------------------- field

QVComboStringString::QVComboStringString(QVComboString* owner) : QVString(nullptr, 0), fOwner(owner)
{
}

QVComboStringString::~QVComboStringString() = default;

void QVComboStringString::FocusChanged(bool focused)
{
  // Leaving the field always commits it, changed or not.
  qv_detail::InnerFieldFocus(this, fOwner, focused, true);
}

bool QVComboStringString::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (IsEnabled() && fOwner->FieldKey(bytes)) return true;
  return QVString::KeyDown(bytes, modifiers, key);
}

// ---------------------------------------------------------------- combo

QVComboString::QVComboString(const char* name, uint32 mode) : QVComboPopUp(name, mode)
{
  fString = new QVComboStringString(this);
  fStringList = new QVComboStringList(this);
  BuildCombo(fString, kString, fStringList, new QVComboStringWindow(this));
}

QVComboString::~QVComboString()
{
  ClosePopUp();
}

void QVComboString::MessageReceived(BMessage* message)
{
  if (message->what == kString) {
    Invoke(nullptr);
    return;
  }
  QVComboPopUp::MessageReceived(message);
}

void QVComboString::TakeChoice(int32 index)
{
  if (index < 0) return;
  auto* item = dynamic_cast<QVStringItem*>(fStringList->ItemAt(index));
  if (item == nullptr) return;
  fString->SetText(item->String() != nullptr ? item->String() : "", true);
  fChosen = item;
  fString->SelectAll();
  fString->RedrawSelf();
  Invoke(nullptr);
}

void QVComboString::ClearCurrentSelection()
{
  fString->SetText("", true);
  fString->SetSelection(0, 0, 0);
  fChosen = nullptr;
  RedrawSelf();
}

void QVComboString::ItemsRemoved()
{
  // The chosen item belongs to the list: once it has left it, it may be
  // gone.
  if (fChosen != nullptr && fStringList->FullIndexOf(fChosen) < 0) fChosen = nullptr;
}
