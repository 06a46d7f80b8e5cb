// The list of the signature and stationery managers: one column without a
// bar, single selection, its rows invoked with `invoke`; Delete and
// Backspace with a row selected send `remove`, every selection change sends
// `changed` with "Value" (the selected index, -1 for none). The rows go in
// one step; what they show is not theirs. Also the managers' shared row
// handling and layout.
#ifndef PARLEC_MANAGER_LIST_H
#define PARLEC_MANAGER_LIST_H

#include <initializer_list>

#include "QVListItem.h"
#include "QVListView.h"

class BWindow;
class ParlecButton;
class QVControl;

class ParlecManagerList : public QVListView {
public:
  ParlecManagerList(uint32 invoke, uint32 remove, uint32 changed, const char* label);
  ~ParlecManagerList() override;

  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  void SelectionChanged() override;

  void effacer_tout();

  // Lays a manager window out: `group`, 4 pixels in from its edges, holds
  // this list over a row of `buttons`, in a 200 by 200 container that
  // fills `window`; the list's messages go to `window`.
  void PlaceIn(BWindow* window, QVControl* group, std::initializer_list<ParlecButton*> buttons);

private:
  uint32 fRemove;
  uint32 fChanged;
};

// A row of a manager list: only the primary button goes on to the standard
// handling of a press, and holding a button does nothing.
template <class Row>
class ParlecManagerRow : public Row {
public:
  using Row::Row;

  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override
  {
    if (buttons != 1)
      return false;
    return QVListItem::MouseDown(where, buttons, clicks);
  }
  void MouseHold(QVPoint<int32>, uint32) override {}
};

#endif
