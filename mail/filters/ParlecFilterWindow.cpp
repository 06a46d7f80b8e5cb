/*
 * Shows the filter rules as list rows and turns clicks, keys, buttons and drops into changes of
 * the shared liste_filtres. Controls and the list post four-letter messages to the window, whose
 * MessageReceived picks the action; drops are handled inside the list by deplacer. A change goes
 * to liste_filtres first, and mise_a_jour then fits the rows to a fresh snapshot, so a row's index
 * is also its rule's place. That refit drops the selection, so code that wants one selects again
 * afterwards. Selection changes come back as 'cfil' and set the buttons.
 */
#include "ParlecFilterWindow.h"

#include <stdio.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Application.h"
#include "FilterWindowParts.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecShellServices.h"
#include "ParlecWrappers.h"
#include "QVAlert.h"
#include "QVBView.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

// AddItemZov places the check boxes by these widths without asking the columns, so the columns are
// pinned to them with equal minimum and maximum widths.
const int32 kNameWidth = 170;
const int32 kActiveWidth = 50;

}  // namespace

// --- Row -------------------------------------------------------------------

ParlecListItemFilter::ParlecListItemFilter(FilterRule shown)
    : rule(std::move(shown)), box(nullptr), baseline(0), row_height(0)
{
}

// Only the first button on its own reaches the base class; any other mask, such as 2 or 1 + 2 = 3,
// ends here.
bool ParlecListItemFilter::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

// row_height is 0 until AddItemZov has measured the check box; from then on it keeps a later setup
// from shrinking the row below the box. With a text height of 14 and a row_height of 22 the row
// gets max(20, 22) = 22.
void ParlecListItemFilter::RenderSetup(QVControl* target)
{
  int32 ascent = 0;
  QVPoint<int32> size = target->StringSize("Test", &ascent, nullptr, -1, 0, true);
  baseline = ascent;
  SetHeight(std::max(size.y + 6, row_height));
}

// Draws text for column 0 only, because the other column is covered by the row's check box, a
// child view of the list. The 3 added to the baseline is half of the 6 spare pixels from
// RenderSetup.
void ParlecListItemFilter::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                    QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(QV_PEN_TEXT);
  if (column != nullptr && column->ID() == 0 && rule != nullptr)
    target->DrawString(rule->nom.Text() != nullptr ? rule->nom.Text() : "",
                       QVPoint<int32>(cell.left + 10, cell.top + baseline + 3), nullptr, -1, 0,
                       true);
}

// --- List ------------------------------------------------------------------

ParlecFilterList::ParlecFilterList()
    : QVListView(nullptr, 0), window_target(nullptr), active_column(nullptr)
{
  HideHideButton(true, false);
  SetMessage('sfil');
  SetListMode(0);
  EnableMarking(true);
  struct Column {
    uint32 id;
    const char* label;
    int32 width;
  } columns[] = {{0, S(7, "Name"), kNameWidth}, {1, S(1206, "Active"), kActiveWidth}};
  for (const Column& one : columns) {
    // Column 0 already exists in the list view and is only configured; the second is made here and
    // remembered so that the destructor can free it.
    QVListColumn* column = one.id == 0 ? ColumnAt(0) : new QVListColumn();
    column->SetID(one.id);
    column->SetLabel(one.label);
    column->SetWidth(one.width);
    column->SetMinWidth(one.width);
    column->SetMaxWidth(one.width);
    // Rows must stay in rule order, since Exchange hands row indices straight to Swap. Moving or
    // hiding a column would also leave the check boxes behind, as their left edge is fixed.
    column->Sortable(false);
    column->Hideable(false);
    column->Moveable(false);
    if (one.id != 0) {
      AddColumn(column, -1);
      active_column = column;
    }
  }
}

ParlecFilterList::~ParlecFilterList()
{
  effacer_tout();
  // The column is taken out before it is deleted, so that the base destructor, which runs later,
  // does not meet a dangling pointer.
  RemoveColumn(active_column);
  delete active_column;
}

// The cast holds because the rows added here are all ParlecListItemFilter. Callers may pass -1 for
// "nothing selected" and test the result for null.
ParlecListItemFilter* ParlecFilterList::Row(int32 index)
{
  return static_cast<ParlecListItemFilter*>(ItemAt(index));
}

// A row does not free its check box, so each box is detached from the list and deleted before the
// rows themselves go.
void ParlecFilterList::effacer_tout()
{
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecListItemFilter* row = Row(i);
    if (row != nullptr && row->box != nullptr) {
      RemoveChild(row->box);
      delete row->box;
      row->box = nullptr;
    }
  }
  delete MakeEmpty(false);
}

void ParlecFilterList::AddItemZov(ParlecListItemFilter* row, bool active)
{
  // Taken before AddItem, so the count is the index the new row will get; the 'acfi' message
  // carries it to the window.
  const int32 index = CountItems();
  auto* box = new ParlecCheckBox("", 0, nullptr);
  BMessage message('acfi');
  message.AddInt32("index", index);
  box->SetMessage(&message);
  box->SetTarget(window_target, nullptr);
  box->SetValue(active);
  row->box = box;
  AddItem(row, -1, false);
  AddChild(box, nullptr);
  // The minimum size is read only after these two calls have worked it out.
  box->RenderSetup(false);
  box->CalcMinSizes(false);
  const QVPoint<int32> size = box->CurrentMinSize();
  // Rows are as high as the name's line and the check box need.
  const int32 height = std::max(StringSize("Test", nullptr, nullptr, -1, 0, true).y + 6, size.y + 2);
  row->row_height = height;
  // Centres the box in its column and row. A 16 by 20 box in row 2, with a height of 22, gets left
  // = 170 + 17 = 187 and top = 2 * 22 + 1 = 45. The top is right only while all rows share one
  // height.
  const int32 left = (int32)(kNameWidth + (kActiveWidth - size.x) * 0.5);
  const int32 top = index * height + (height - size.y) / 2;
  QVRect<int32> frame(left, top, left + size.x, top + size.y - 1);
  box->SetFrame(frame);
  box->SetClipRect(frame);
  box->CalcFullLayout(frame, false);
  row->SetHeight(height);
}

void ParlecFilterList::mise_a_jour()
{
  DeselectAll(false);
  std::vector<FilterRule> rules;
  if (liste_filtres != nullptr)
    rules = liste_filtres->Snapshot();
  // Compared before the loops below, which make the two counts equal.
  const bool resized = CountItems() != (int32)rules.size();
  // Rows past the rules go with their check boxes; the others show their
  // rule, keeping their place and check box, so that a move or a switch
  // costs no gadget.
  while (CountItems() > (int32)rules.size()) {
    // Rows go from the end, so those that stay keep their index, their box's position and the
    // index in its message. With 5 rows and 3 rules, rows 4 and 3 go.
    ParlecListItemFilter* row = Row(CountItems() - 1);
    if (row->box != nullptr) {
      RemoveChild(row->box);
      delete row->box;
    }
    delete QVListView::RemoveItem(CountItems() - 1, false);
  }
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecListItemFilter* row = Row(i);
    row->rule = rules[(size_t)i];
    if (row->box != nullptr)
      row->box->SetValue(row->rule->active != 0);
  }
  // The start value is read once, before AddItemZov makes the count grow. With 3 rows and 5 rules,
  // rules 3 and 4 get new rows.
  for (size_t i = (size_t)CountItems(); i < rules.size(); i++)
    AddItemZov(new ParlecListItemFilter(rules[i]), rules[i]->active != 0);
  // Only rows coming or going change the list's extent.
  if (resized)
    ResetLayout(true, false);
  RedrawSelf();
}

void ParlecFilterList::recalcul()
{
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecListItemFilter* row = Row(i);
    if (row == nullptr || row->box == nullptr)
      continue;
    // The window finds the row to switch by this index, so a stale one would switch another rule.
    BMessage message('acfi');
    message.AddInt32("index", i);
    row->box->SetMessage(&message);
  }
}

void ParlecFilterList::SelectionChanged()
{
  BMessage message('cfil');
  message.AddInt32("Value", CurrentSelection());
  // Nothing is posted before the window has set window_target, which is null while the list is
  // being constructed.
  if (window_target != nullptr && window_target->Looper() != nullptr)
    window_target->Looper()->PostMessage(&message, window_target);
}

bool ParlecFilterList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // Takes the same path as the "Delete" button, question included. Without a selection the key
  // goes to the base class.
  if (bytes != nullptr && (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE) &&
      CurrentSelection() >= 0) {
    if (window_target != nullptr && window_target->Looper() != nullptr)
      window_target->Looper()->PostMessage('dfil', window_target);
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

void ParlecFilterList::MouseUp(QVPoint<int32> point)
{
  // DraggingRequested refuses to start while this flag is set, so a drag that ended outside the
  // list must clear it here too.
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
}

bool ParlecFilterList::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (drag == nullptr || drag->what != 'drfi')
    return false;
  return QVListView::MouseMoved(point, transit, drag);
}

void ParlecFilterList::MarkItem(int32 index, const BMessage* message)
{
  // A negative index clears the mark and always passes; a real position is refused only for a
  // foreign drag.
  if (index < 0 || (message != nullptr && message->what == 'drfi'))
    QVListView::MarkItem(index, message);
}

void ParlecFilterList::DraggingRequested(QVPoint<int32>, BMessage* message)
{
  if (message == nullptr || DragIsRunning())
    return;
  ParlecListItemFilter* row = Row(CurrentSelection());
  if (row == nullptr || row->rule == nullptr)
    return;
  SetDragIsRunning(true);
  SetMarkingOffset(3);
  // No row index is added: MessageDropped takes the source row from the selection, which must
  // therefore last until the drop.
  message->what = 'drfi';
  const char* name = row->rule->nom.Text() != nullptr ? row->rule->nom.Text() : "";
  const int32 width = StringSize(name, nullptr, nullptr, -1, 0, true).x + 20;
  DragMessage(message, QVRect<int32>(0, 0, width, row->Height()), be_app);
}

void ParlecFilterList::deplacer(int32 from, int32 to)
{
  const int32 count = CountItems();
  ParlecListItemFilter* row = Row(from);
  if (row == nullptr || from == to || to < 0 || to > count || liste_filtres == nullptr)
    return;
  // `to` is a gap between rows, while Move needs the final index; taking the row out shifts later
  // gaps down by one. With 5 rows, from 1 to gap 4 gives 3, from 3 to gap 1 gives 1, and gap 5
  // gives 4.
  int32 target;
  if (to == 0)
    target = 0;
  else if (to == count)
    target = count - 1;
  else if (to > from)
    target = to - 1;
  else
    target = to;
  // The rule is looked up by identity because the list may have changed since the rows were
  // filled; a rule that is gone moves nothing.
  const int32 now = liste_filtres->IndexOf(row->rule->identity);
  if (now < 0 || !liste_filtres->Move(now, target))
    return;
  mise_a_jour();
  Select(target, true);
  JumpToSelected();
}

bool ParlecFilterList::MessageDropped(BMessage* message, QVPoint<int32>)
{
  // Read before MarkItem(-1) below clears the mark.
  const int32 to = MarkedItem();
  if (message == nullptr || message->what != 'drfi' || to < 0)
    return true;
  const int32 from = CurrentSelection();
  MarkItem(-1, nullptr);
  RollOverItem(-1, nullptr);
  SetDragIsRunning(false);
  if (from < 0 || from == to)
    return false;
  deplacer(from, to);
  return false;
}

// --- Window ----------------------------------------------------------------

ParlecFilterWindow::ParlecFilterWindow()
    : ParlecWindow(QVRect<int32>(150, 150, 450, 350), S(1200, "Filters"), B_TITLED_WINDOW_LOOK,
                   B_NOT_ZOOMABLE)
{
  auto* root = new ParlecGroup(1);
  auto* bar = new QVMenuBar(nullptr, 0);
  root->AddChild(bar, nullptr);
  auto* menu = new BMenu(S(1201, "File"));
  page_setup_item = new BMenuItem(S(1202, "Page Setup…"), new BMessage('prse'), 'P', B_SHIFT_KEY);
  print_item = new BMenuItem(S(1203, "Print…"), new BMessage('prin'), 'P');
  menu->AddItem(page_setup_item);
  menu->AddItem(print_item);
  bar->MenuBar()->AddItem(menu);

  auto* inner = new ParlecGroup(1);
  inner->SetBorder(QVRect<int32>(4, 4, 4, 4));
  root->AddChild(inner, nullptr);
  liste = new ParlecFilterList();
  liste->window_target = this;
  liste->SetTarget(this, nullptr);
  inner->AddChild(liste, nullptr);
  auto* buttons = new ParlecGroup(0);
  inner->AddChild(buttons, nullptr);
  add_button = new ParlecButton(S(60, "Add"), 'afil', this, true, true);
  delete_button = new ParlecButton(S(61, "Delete"), 'dfil', this, false, true);
  modify_button = new ParlecButton(S(62, "Modify"), 'mfil', this, false, true);
  up_button = new ParlecButton(S(1204, "Up"), 'upfi', this, false, true);
  down_button = new ParlecButton(S(1205, "Down"), 'dofi', this, false, true);
  for (ParlecButton* button : {add_button, delete_button, modify_button, up_button, down_button})
    buttons->AddChild(button, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 300, 200), "view");
  container->SetContent(root);
  AddChild(container);

  // The list is in place before Run starts the window's message loop, whose handlers use it. The
  // rows are filled later, by Show or mise_a_jour.
  if (liste_filtres == nullptr) {
    liste_filtres = new ParlecFiltersList;
    liste_filtres->verifier_filtres();
  }
  Run();
  if (!liste_fenetres.HasItem(this))
    liste_fenetres.AddItem(this);
}

ParlecFilterWindow::~ParlecFilterWindow()
{
  // Repeats until nothing is removed, so that no second entry can keep pointing to the destroyed
  // window.
  while (liste_fenetres.RemoveItem(this)) {
  }
}

void ParlecFilterWindow::mise_a_jour()
{
  if (!Lock())
    return;
  liste->mise_a_jour();
  boutons(liste->CurrentSelection());
  Unlock();
}

void ParlecFilterWindow::Show()
{
  // The rows are refreshed before the window appears, and the lock is released before the base
  // class shows it. Focus follows once it is shown.
  if (Lock()) {
    liste->mise_a_jour();
    boutons(liste->CurrentSelection());
    Unlock();
  }
  ParlecWindow::Show();
  if (Lock()) {
    liste->MakeFocus(true);
    Unlock();
  }
}

bool ParlecFilterWindow::QuitRequested()
{
  // Unless on_quitte is set, closing saves the list, hides the window and answers false, so the
  // same object can be shown again. With on_quitte set nothing is saved here and the window really
  // closes.
  if (!on_quitte && liste_filtres != nullptr)
    liste_filtres->sauve_liste();
  parlec_hand_cursor();
  if (on_quitte)
    return true;
  Hide();
  return false;
}

void ParlecFilterWindow::MenusBeginning()
{
  ParlecWindow::MenusBeginning();
  const bool rows = liste->CountItems() > 0;
  page_setup_item->SetEnabled(rows);
  print_item->SetEnabled(rows);
}

// In a list of 4, row 0 allows only "Down" of the two moves and row 3 only "Up"; a single row
// allows neither.
void ParlecFilterWindow::boutons(int32 selected)
{
  const bool chosen = selected >= 0;
  delete_button->SetEnabled(chosen, true);
  modify_button->SetEnabled(chosen, true);
  up_button->SetEnabled(chosen && selected > 0, true);
  down_button->SetEnabled(chosen && selected < liste->CountItems() - 1, true);
}

void ParlecFilterWindow::Open(int32 index)
{
  ParlecListItemFilter* row = liste->Row(index);
  if (row == nullptr || row->rule == nullptr)
    return;
  auto* editor = new ParlecSaisieFilterWindow(false);
  editor->edit(row->rule, index);
}

void ParlecFilterWindow::Delete()
{
  ParlecListItemFilter* row = liste->Row(liste->CurrentSelection());
  if (row == nullptr || row->rule == nullptr)
    return;
  // This copy shares ownership, so the rule and its identity stay valid whatever happens to the
  // row while the alert is open.
  FilterRule rule = row->rule;
  std::string question = std::string(S(2020, "Are you sure you want to delete this filter?")) +
                         " " + (rule->nom.Text() != nullptr ? rule->nom.Text() : "") + " ?";
  auto* alert = new QVAlert(question.c_str(), S(4, "No"), S(3, "Yes"), nullptr, nullptr, this);
  // The result is the button's index: 1 is "Yes", and anything else leaves the rule alone.
  if (alert->Go() != 1)
    return;
  if (liste_filtres == nullptr || !liste_filtres->RemoveRule(rule->identity))
    return;
  liste->mise_a_jour();
  boutons(liste->CurrentSelection());
  liste_filtres->sauve_liste();
}

void ParlecFilterWindow::Exchange(int32 delta)
{
  const int32 selected = liste->CurrentSelection();
  const int32 other = selected + delta;
  // With 4 rows and row 3 selected, +1 gives 4 and is refused; so is -1 from row 0.
  if (selected < 0 || other < 0 || other >= liste->CountItems() || liste_filtres == nullptr)
    return;
  if (!liste_filtres->Swap(selected, other))
    return;
  liste->mise_a_jour();
  // The selection follows the moved rule, so pressing the button again carries it further.
  liste->Select(other, true);
  liste->JumpToSelected();
}

void ParlecFilterWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'afil': new ParlecSaisieFilterWindow(true); break;
    case 'mfil': Open(liste->CurrentSelection()); break;
    case 'sfil': {
      // Kept in a local because the selection is dropped below, after the editor has been given
      // the row.
      const int32 selected = liste->CurrentSelection();
      if (selected < 0)
        break;
      delete_button->SetEnabled(false, true);
      modify_button->SetEnabled(false, true);
      Open(selected);
      liste->DeselectAll(true);
      boutons(-1);
      break;
    }
    case 'dfil': Delete(); break;
    case 'upfi': Exchange(-1); break;
    case 'dofi': Exchange(1); break;
    case 'acfi': {
      int32 index = -1;
      ParlecListItemFilter* row =
          message->FindInt32("index", &index) == B_OK ? liste->Row(index) : nullptr;
      if (row == nullptr || row->rule == nullptr || liste_filtres == nullptr)
        break;
      const uint64 identity = row->rule->identity;
      // The new state is the opposite of the rule's own, not the value of the check box.
      liste_filtres->Change(identity,
                            [](FilterDescription* rule) { rule->active = rule->active ? 0 : 1; });
      // Change may put a new object in the list, so the row fetches the current one by identity.
      // The check box is then set from the rule and agrees with it even if the change did not
      // happen.
      if (FilterRule now = liste_filtres->ItemAt(liste_filtres->IndexOf(identity)))
        row->rule = now;
      if (row->box != nullptr)
        row->box->SetValue(row->rule->active != 0);
      break;
    }
    case 'cfil': {
      // Stays -1, meaning no selection, when the message has no "Value".
      int32 value = -1;
      message->FindInt32("Value", &value);
      boutons(value);
      break;
    }
    case 'prin': filter_printing().print_filters(); break;
    case 'prse': filter_printing().page_setup("filters"); break;
    default: ParlecWindow::MessageReceived(message); break;
  }
}

void install_filters_window()
{
  // Only stores the maker; the window is constructed when make_filters_window is called.
  make_filters_window = []() -> BWindow* { return new ParlecFilterWindow(); };
}
