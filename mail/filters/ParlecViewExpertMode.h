// The condition list of the filter editor: one condition editor per
// numbered row, "Add Line" and "Remove Line" below, Insert, Delete and
// Backspace in the list, and conditions dragged ('drcr') from another
// editor's list appended as copies. The user adds rows up to 10; a rule
// given with more shows them all.
#ifndef PARLEC_VIEW_EXPERT_MODE_H
#define PARLEC_VIEW_EXPERT_MODE_H

#include "FilterDescription.h"
#include "QVControl.h"
#include "QVListItem.h"
#include "QVListView.h"

class ParlecButton;
class ParlecFilterGenericView;

// The most rows the user can make.
const int32 kExpertRows = 10;

class ParlecListItemExpert : public QVListItem {
public:
  ParlecListItemExpert();
  // Frees the row's editor once the list has let it go.
  ~ParlecListItemExpert() override;

  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;

  ParlecFilterGenericView* editor;
  int32 ascent;
  int32 text_height;
};

class ParlecFilterListExpert : public QVListView {
public:
  ParlecFilterListExpert();
  ~ParlecFilterListExpert() override;

  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> where) override;
  // Takes the row and its editor out of the list, moving the editors below
  // it up; the caller owns the row, whose destructor frees the editor.
  QVListItem* RemoveItem(int32 index, bool shift) override;
  using QVListView::RemoveItem;
  void DraggingRequested(QVPoint<int32> where, BMessage* message) override;
  void SelectionChanged() override;
  void MouseUp(QVPoint<int32> point) override;
  // Lays the editors out again across the rows' new width.
  void FrameModified(QVRect<int32> frame, bool refresh) override;

  // Appends the row with a new condition editor.
  void AddItemZov(ParlecListItemExpert* row);
  // The editor of a new row at `position` (the search window's list makes
  // its criterion editors).
  virtual ParlecFilterGenericView* MakeEditor(int32 position);
  // Removes and frees every row with its editor.
  void effacer_tout();
  ParlecListItemExpert* Row(int32 index);
  // The width of "99", the margin of the row numbers.
  int32 NumberWidth();

  // Puts each row's editor over its row, as wide as the rows are.
  void Place();

  ParlecButton* add_button;
  ParlecButton* remove_button;
  // While set, AddItemZov leaves the layout to its caller.
  bool batching;

private:
  void Renumber();
};

class ParlecViewExpertMode : public QVControl {
public:
  ParlecViewExpertMode();
  ~ParlecViewExpertMode() override;

  void MessageReceived(BMessage* message) override;

  void initialize();
  // Shows copies of the rule's conditions.
  void set_filter(const FilterDescription* rule);
  // Replaces the rule's conditions by the rows' conditions, in order.
  void get_filter(FilterDescription* rule);

  ParlecFilterListExpert* liste;
};

#endif
