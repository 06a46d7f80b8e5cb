/*
 * Edits a rule's conditions as a list of numbered rows, each pairing a list item with a separate
 * editor control. The editors are children of the list, not drawn by the rows, so their frames,
 * and the index and count they are given, must be brought up to date whenever rows change. Buttons
 * and list keys send the same codes to the view, which does the adding and removing and keeps both
 * buttons in step. Rules are loaded by copying their conditions into fresh rows and stored by
 * rebuilding the condition list from the rows.
 */
#include "ParlecViewExpertMode.h"

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Application.h"
#include "Message.h"
#include "ParlecFilterGenericView.h"
#include "ParlecWrappers.h"
#include "QVListColumn.h"
#include "QVLocale.h"

// --- Row -------------------------------------------------------------------

ParlecListItemExpert::ParlecListItemExpert() : editor(nullptr), ascent(0), text_height(0) {}

// While the editor has a parent, the view tree owns it and the row leaves it alone. It must
// therefore be detached from the list before the row is deleted.
ParlecListItemExpert::~ParlecListItemExpert()
{
  if (editor != nullptr && editor->Parent() == nullptr)
    delete editor;
}

bool ParlecListItemExpert::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  // Other button combinations are reported as handled without reaching the base class.
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

void ParlecListItemExpert::RenderSetup(QVControl* target)
{
  // DrawItem relies on these two measurements to place the number, so they must be taken before
  // the row is drawn.
  int32 top = 0;
  QVPoint<int32> size = target->StringSize("Test", &top, nullptr, -1, 0, true);
  ascent = top;
  text_height = size.y;
}

void ParlecListItemExpert::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                    QVListColumn*, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  QVListView* list = ListView();
  if (list == nullptr)
    return;
  // The number comes from the row's current index at each drawing, so nothing stored in the row
  // goes stale when an earlier one is removed.
  const std::string number = std::to_string(list->IndexOfItem(this) + 1);
  const int32 digits = target->StringSize("99", nullptr, nullptr, -1, 0, true).x;
  const int32 width = target->StringSize(number.c_str(), nullptr, nullptr, -1, 0, true).x;
  target->SetHighPen(QV_PEN_TEXT);
  // Right-aligns the number within the width of "99". If each digit is 8 wide, "3" starts at left
  // + 16 - 8 + 4 = left + 12, and "10" at left + 4.
  const int32 x = cell.left + digits - width + 4;
  // Centres the text, then steps down to its baseline: with height 30, text height 12 and ascent
  // 9, y is top + 9 + 9.
  const int32 y = cell.top + (Height() - text_height) / 2 + ascent;
  target->DrawString(number.c_str(), QVPoint<int32>(x, y), nullptr, -1, 0, true);
}

// --- List ------------------------------------------------------------------

ParlecFilterListExpert::ParlecFilterListExpert()
    : QVListView(nullptr, 0), add_button(nullptr), remove_button(nullptr), batching(false)
{
  SetUserMinSize(QVPoint<int32>(400, 0));
  SetMessage('cfex');
  HideColumnBar(true, true);
  HideHideButton(true, true);
  SetListMode(0);
  if (QVListColumn* column = ColumnAt(0)) {
    column->SetWidth(0);
    column->SetMinWidth(400);
    column->SetID(0);
  }
}

ParlecFilterListExpert::~ParlecFilterListExpert() { effacer_tout(); }

ParlecListItemExpert* ParlecFilterListExpert::Row(int32 index)
{
  return static_cast<ParlecListItemExpert*>(ItemAt(index));
}

int32 ParlecFilterListExpert::NumberWidth()
{
  return StringSize("99", nullptr, nullptr, -1, 0, true).x;
}

// Each editor is given its index and the total, so adding or removing one row concerns all of
// them, not just its neighbours.
void ParlecFilterListExpert::Renumber()
{
  const int32 count = CountItems();
  for (int32 r = 0; r < count; r++)
    if (ParlecListItemExpert* row = Row(r))
      if (row->editor != nullptr)
        row->editor->gestion_operateur(r, count);
}

// Stacks the frames from 0 by row height, with inclusive edges: two rows 30 high span 0 to 29 and
// 30 to 59. With a number width of 16, an editor minimum of 380 and an area from 0 to 499, the
// editor runs from x = 26 to max(446, 498) = 498.
void ParlecFilterListExpert::Place()
{
  const int32 d = NumberWidth();
  const QVRect<int32> area = ItemsArea();
  int32 top = 0;
  for (int32 r = 0; r < CountItems(); r++) {
    ParlecListItemExpert* row = Row(r);
    if (row == nullptr || row->editor == nullptr)
      continue;
    const QVPoint<int32> size = row->editor->CurrentMinSize();
    // The editor takes the row's width, and at least its own.
    const int32 right = std::max(size.x + d + 50, area.right - area.left - 1);
    QVRect<int32> frame(d + 10, top, right, top + row->Height() - 1);
    row->editor->SetFrame(frame);
    row->editor->SetClipRect(frame);
    row->editor->CalcFullLayout(frame, false);
    top += row->Height();
  }
}

void ParlecFilterListExpert::FrameModified(QVRect<int32> frame, bool refresh)
{
  QVListView::FrameModified(frame, refresh);
  Place();
}

ParlecFilterGenericView* ParlecFilterListExpert::MakeEditor(int32 position)
{
  return new ParlecFilterGenericView(position);
}

void ParlecFilterListExpert::AddItemZov(ParlecListItemExpert* row)
{
  // Taken before the insertion, the count equals the new row's zero-based index.
  const int32 n = CountItems();
  ParlecFilterGenericView* editor = MakeEditor(n);
  row->editor = editor;
  AddItem(row, -1, false);
  AddChild(editor, nullptr);
  editor->RenderSetup(false);
  editor->CalcMinSizes(false);
  const QVPoint<int32> size = editor->CurrentMinSize();
  if (QVListColumn* column = ColumnAt(0))
    column->SetWidth(size.x);
  // Place stacks the editors by row height, so this must be set before it runs.
  row->SetHeight(size.y + 2);
  editor->gestion_menu_field(0);
  if (batching)
    return;
  Place();
  Renumber();
  ResetLayout(true, false);
  RedrawSelf();
}

// Detaching the editor first lets the row's destructor free it later. An index without a row gives
// null and changes nothing.
QVListItem* ParlecFilterListExpert::RemoveItem(int32 index, bool)
{
  ParlecListItemExpert* removed = Row(index);
  if (removed == nullptr)
    return nullptr;
  if (removed->editor != nullptr)
    RemoveChild(removed->editor);
  QVListView::RemoveItem(index, true);
  // The editors below move up by the removed row's height.
  Place();
  Renumber();
  RedrawSelf();
  return removed;
}

// Editors still attached would not be freed by their rows, so all are detached before the rows are
// deleted.
void ParlecFilterListExpert::effacer_tout()
{
  for (int32 r = 0; r < CountItems(); r++)
    if (ParlecListItemExpert* row = Row(r))
      if (row->editor != nullptr && row->editor->Parent() != nullptr)
        RemoveChild(row->editor);
  // The first row takes the others with it; each frees its editor.
  delete MakeEmpty(false);
}

void ParlecFilterListExpert::SelectionChanged()
{
  BMessage message('cfex');
  // A negative index stands for no selection; the view then disables the remove button.
  message.AddInt32("Value", CurrentSelection());
  Invoke(&message);
}

bool ParlecFilterListExpert::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (QVListView::KeyDown(bytes, modifiers, key))
    return true;
  if (bytes == nullptr)
    return false;
  // These codes match the buttons' codes, so keyboard edits pass through the same limit and
  // selection checks in the view.
  if (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE) {
    BMessage message('deli');
    Invoke(&message);
  } else if (bytes[0] == B_INSERT) {
    BMessage message('adli');
    Invoke(&message);
  }
  return false;
}

void ParlecFilterListExpert::MouseUp(QVPoint<int32> point)
{
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
}

void ParlecFilterListExpert::DraggingRequested(QVPoint<int32>, BMessage* message)
{
  // The running flag blocks a second drag until MouseUp clears it.
  if (message == nullptr || DragIsRunning())
    return;
  ParlecListItemExpert* row = Row(CurrentSelection());
  if (row == nullptr || row->editor == nullptr)
    return;
  message->what = 'drcr';
  row->editor->generate_filter(message);
  // Lets the receiving list recognise and ignore its own rows; the pointer is only compared there,
  // never followed.
  message->AddPointer("pt_source", this);
  SetDragIsRunning(true);
  DragMessage(message, QVRect<int32>(0, 0, 50, row->Height()), be_app);
}

bool ParlecFilterListExpert::MessageDropped(BMessage* message, QVPoint<int32>)
{
  // Foreign messages, a full list and incomplete data are all answered with true and add no row.
  if (message == nullptr || message->what != 'drcr' || CountItems() >= kExpertRows)
    return true;
  const void* source = nullptr;
  int32 field = 0, test = 0, op = 0;
  const char* text = nullptr;
  if (message->FindPointer("pt_source", const_cast<void**>(&source)) != B_OK ||
      message->FindInt32("field", &field) != B_OK || message->FindInt32("test", &test) != B_OK ||
      message->FindInt32("operateur", &op) != B_OK ||
      message->FindString("comparaison", &text) != B_OK || source == this)
    return true;
  Filter condition((int8)field, (int8)test, (int8)op, text);
  auto* row = new ParlecListItemExpert();
  AddItemZov(row);
  row->editor->set_value(&condition);
  // AddItemZov numbered the rows before the condition was loaded, so the pass is repeated after
  // set_value.
  Renumber();
  if (add_button != nullptr)
    add_button->SetEnabled(CountItems() < kExpertRows, true);
  if (remove_button != nullptr)
    remove_button->SetEnabled(CurrentSelection() >= 0, true);
  return true;
}

// --- View ------------------------------------------------------------------

ParlecViewExpertMode::ParlecViewExpertMode() : QVControl(nullptr, 0)
{
  SetOrientation(1);
  liste = new ParlecFilterListExpert();
  AddChild(liste, nullptr);
  auto* row = new QVControl(nullptr, 0);
  row->SetOrientation(0);
  AddChild(row, nullptr);
  row->AddChild(new QVControl(nullptr, 0), nullptr);
  row->AddChild(new QVControl(nullptr, 0), nullptr);
  liste->add_button = new ParlecButton(qv_locale_string(3000, "Add Line"), 'adli', this, true, true);
  liste->remove_button =
      new ParlecButton(qv_locale_string(3001, "Remove Line"), 'deli', this, true, true);
  row->AddChild(liste->add_button, nullptr);
  row->AddChild(liste->remove_button, nullptr);
  liste->remove_button->SetEnabled(false, true);
  // Sends the list's selection and key messages to this view's MessageReceived.
  liste->SetTarget(this, nullptr);
}

ParlecViewExpertMode::~ParlecViewExpertMode() { liste->effacer_tout(); }

void ParlecViewExpertMode::initialize()
{
  liste->effacer_tout();
  liste->add_button->SetEnabled(true, true);
}

// A null rule leaves the list empty. The row limit is not applied here: 12 conditions give 12
// rows, and the add button is then disabled.
void ParlecViewExpertMode::set_filter(const FilterDescription* rule)
{
  liste->effacer_tout();
  if (rule != nullptr) {
    // The rows are laid out once, when all are there.
    liste->batching = true;
    for (const Filter& condition : rule->conditions) {
      auto* row = new ParlecListItemExpert();
      liste->AddItemZov(row);
      row->editor->set_value(&condition);
    }
    liste->batching = false;
    liste->Place();
    const int32 count = liste->CountItems();
    // Waits until the loop is done because each editor needs the final count.
    for (int32 r = 0; r < count; r++)
      liste->Row(r)->editor->gestion_operateur(r, count);
    liste->ResetLayout(true, false);
    liste->RedrawSelf();
  }
  liste->add_button->SetEnabled(liste->CountItems() < kExpertRows, true);
  liste->remove_button->SetEnabled(liste->CurrentSelection() >= 0, true);
}

void ParlecViewExpertMode::get_filter(FilterDescription* rule)
{
  if (rule == nullptr)
    return;
  // Emptied first, so conditions whose rows were removed do not survive in the rule.
  rule->conditions.clear();
  for (int32 r = 0; r < liste->CountItems(); r++)
    if (ParlecListItemExpert* row = liste->Row(r))
      if (row->editor != nullptr)
        rule->add_filter(row->editor->generate_filter());
}

void ParlecViewExpertMode::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'cfex': {
      int32 value = 0;
      if (message->FindInt32("Value", &value) == B_OK)
        liste->remove_button->SetEnabled(value >= 0, true);
      break;
    }
    case 'adli': {
      // Checked again here because the Insert key can send this code while the button is disabled.
      if (liste->CountItems() >= kExpertRows) {
        liste->add_button->SetEnabled(false, true);
        break;
      }
      liste->AddItemZov(new ParlecListItemExpert());
      liste->Select(liste->CountItems() - 1, true);
      liste->JumpToSelected();
      liste->add_button->SetEnabled(liste->CountItems() < kExpertRows, true);
      break;
    }
    case 'deli': {
      const int32 selected = liste->CurrentSelection();
      if (selected >= 0) {
        // RemoveItem hands over the row with its editor detached, so this delete frees both.
        delete liste->RemoveItem(selected, true);
        liste->add_button->SetEnabled(liste->CountItems() < kExpertRows, true);
        const int32 count = liste->CountItems();
        if (count > 0) {
          // Keeps the selection in place, or moves it to the new last row. Of four rows, removing
          // index 1 selects the row that moved up to 1; removing index 3 selects 2.
          liste->Select(selected < count ? selected : count - 1, true);
          liste->JumpToSelected();
        }
      }
      liste->remove_button->SetEnabled(liste->CountItems() > 0, true);
      break;
    }
    default: BHandler::MessageReceived(message); break;
  }
}
