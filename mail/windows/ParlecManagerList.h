// The list of the signature and stationery managers: one column without a
// bar, single selection, its rows invoked with `invoke`; Delete and
// Backspace with a row selected send `remove`, every selection change sends
// `changed` with "Value" (the selected index, -1 for none). The rows go in
// one step; what they show is not theirs.
#ifndef PARLEC_MANAGER_LIST_H
#define PARLEC_MANAGER_LIST_H

#include "QVListView.h"

class ParlecManagerList : public QVListView {
public:
  ParlecManagerList(uint32 invoke, uint32 remove, uint32 changed, const char* label);
  ~ParlecManagerList() override;

  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  void SelectionChanged() override;

  void effacer_tout();

private:
  uint32 fRemove;
  uint32 fChanged;
};

#endif
