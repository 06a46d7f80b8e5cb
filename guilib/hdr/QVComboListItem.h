// QVComboListItem: the drop-down picker ("String"). It shows one list item,
// drawn by the item itself, with a pop-up button at its right; the button
// opens a pop-up window with a list view of items to choose from.
#ifndef QVCOMBOLISTITEM_H
#define QVCOMBOLISTITEM_H

#include <atomic>

#include "QVComboPopUp.h"

class QVComboListItem;
class QVListItem;

class QVComboListItemWindow : public QVComboPopUpWindow {
public:
  explicit QVComboListItemWindow(QVComboListItem* owner);
  ~QVComboListItemWindow() override;
};

class QVComboListItemList : public QVComboPopUpList {
public:
  explicit QVComboListItemList(QVComboListItem* owner);
  ~QVComboListItemList() override;
};

// The gadget that draws the shown item; exactly one item high.
class QVComboListItemItem : public QVControl {
public:
  explicit QVComboListItemItem(QVComboListItem* owner);
  ~QVComboListItemItem() override;

  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  QVListItem* ListItem() const { return fListItem.load(); }
  // Shows `item` (not owned); its height becomes the display's height, and
  // a new layout is asked for when that changes. NULL shows nothing.
  void SetListItem(QVListItem* item);
  float ItemHeight() const { return fHeight; }
  // Lets go of the shown item without drawing.
  void ForgetItem() { fListItem = nullptr; }

private:
  QVComboListItem* fOwner;
  // Cleared from the pop-up's thread when the list goes with its window.
  std::atomic<QVListItem*> fListItem{nullptr};
  float fHeight = 18;
};

class QVComboListItem : public QVComboPopUp {
public:
  QVComboListItem(const char* name, uint32 mode);
  ~QVComboListItem() override;

  void MessageReceived(BMessage* message) override;

  // Shows `item` without choosing it: the list's selection stays and
  // nothing is invoked. NULL clears the display.
  virtual void SetListItem(QVListItem* item);
  QVListItem* ListItem() const;
  QVComboListItemList* ListView() const { return fItemList; }
  QVComboListItemItem* Display() const { return fDisplay; }

  // The display's command code.
  static constexpr uint32 kItem = 'ITEM';

protected:
  void TakeChoice(int32 index) override;
  void ItemsRemoved() override;
  void ForgetItems() override;

private:
  QVComboListItemItem* fDisplay = nullptr;
  QVComboListItemList* fItemList = nullptr;
};

#endif
