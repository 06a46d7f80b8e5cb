// ParlecFilterWindow: the filter rules in the order the engine tries them,
// each with its "Active" check box; "Add", "Delete", "Modify", "Up" and
// "Down", reordering by drag ('drfi'), and printing from its "File" menu.
// The application makes it once at start-up, hidden (its constructor makes
// the rule list when there is none yet); closing it saves the list and
// hides it.
//
// Rows hold the rules they show by shared pointer and name them to the
// list by identity, so a rule the engine or an editor replaced meanwhile
// is still the row's rule.
#ifndef PARLEC_FILTER_WINDOW_H
#define PARLEC_FILTER_WINDOW_H

#include "ParlecFiltersList.h"
#include "ParlecWindow.h"
#include "QVListItem.h"
#include "QVListView.h"

class BMenuItem;
class ParlecButton;
class ParlecCheckBox;

class ParlecListItemFilter : public QVListItem {
public:
  explicit ParlecListItemFilter(FilterRule rule);

  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;

  FilterRule rule;
  ParlecCheckBox* box;
  int32 baseline;
  int32 row_height;
};

class ParlecFilterList : public QVListView {
public:
  ParlecFilterList();
  ~ParlecFilterList() override;

  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> where) override;
  void DraggingRequested(QVPoint<int32> where, BMessage* message) override;
  void SelectionChanged() override;
  void MarkItem(int32 index, const BMessage* message) override;

  // Rebuilds every row from the rule list.
  void mise_a_jour();
  void AddItemZov(ParlecListItemFilter* row, bool active);
  // Gives each check box its row's index again.
  void recalcul();
  // Removes every row with its check box.
  void effacer_tout();
  ParlecListItemFilter* Row(int32 index);
  // Moves the rule of row `from` to the drop position `to` (a boundary
  // between rows, CountItems() below the last) and selects it.
  void deplacer(int32 from, int32 to);

  BHandler* window_target;
  // The "Active" column (the list keeps only its first column itself).
  QVListColumn* active_column;
};

class ParlecFilterWindow : public ParlecWindow {
public:
  ParlecFilterWindow();
  ~ParlecFilterWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void MenusBeginning() override;
  void Show() override;
  using ParlecWindow::Show;

  // Rebuilds the rows under the window's lock.
  void mise_a_jour();
  // Sets the buttons for a selected row (-1 for none).
  void boutons(int32 selected);

  ParlecFilterList* liste;
  ParlecButton *add_button, *delete_button, *modify_button, *up_button, *down_button;
  BMenuItem *page_setup_item, *print_item;

private:
  void Open(int32 index);
  void Delete();
  void Exchange(int32 delta);
};

// Puts the filters window in place of the start-up's hidden stand-in.
void install_filters_window();

#endif
