// QVComboString: a text field with a pop-up button at its right ("String").
// The button opens a pop-up window below the field with a list of strings;
// choosing one writes it into the field. Any other text may be typed too.
#ifndef QVCOMBOSTRING_H
#define QVCOMBOSTRING_H

#include "QVComboPopUp.h"
#include "QVString.h"

class QVComboString;
class QVStringItem;

class QVComboStringWindow : public QVComboPopUpWindow {
public:
  explicit QVComboStringWindow(QVComboString* owner);
  ~QVComboStringWindow() override;
};

class QVComboStringList : public QVComboPopUpList {
public:
  explicit QVComboStringList(QVComboString* owner);
  ~QVComboStringList() override;
};

// The combo's field: page keys step through the list, up and down arrows
// open or close the pop-up, and the focus shows on the combo's frame.
class QVComboStringString : public QVString {
public:
  explicit QVComboStringString(QVComboString* owner);
  ~QVComboStringString() override;

  void FocusChanged(bool focused) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;

private:
  QVComboString* fOwner;
};

class QVComboString : public QVComboPopUp {
public:
  QVComboString(const char* name, uint32 mode);
  ~QVComboString() override;

  void MessageReceived(BMessage* message) override;

  QVComboStringString* String() const { return fString; }
  // The pop-up's list; programs fill it with QVStringItems.
  QVComboStringList* ListView() const { return fStringList; }
  // The item last chosen; typing leaves it as it was.
  QVStringItem* StringItem() const { return fChosen; }
  // Empties the field and forgets the chosen item; the list's selection
  // stays.
  void ClearCurrentSelection();

  // The field's command code.
  static constexpr uint32 kString = 'STRG';

protected:
  void TakeChoice(int32 index) override;
  void ItemsRemoved() override;
  void ForgetItems() override { fChosen = nullptr; }

private:
  QVComboStringString* fString = nullptr;
  QVComboStringList* fStringList = nullptr;
  QVStringItem* fChosen = nullptr;
};

#endif
