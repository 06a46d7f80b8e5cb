/*
 * Turns user actions on a one-column list into messages whose codes are given at construction, and
 * frees the list's rows itself. PlaceIn makes the manager window the target of those messages
 * while it builds the layout, so it belongs before the window is put to use.
 */
#include "ParlecManagerList.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "ParlecWrappers.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "Window.h"

ParlecManagerList::ParlecManagerList(uint32 invoke, uint32 remove, uint32 changed, const char* label)
    : QVListView(nullptr, 0), fRemove(remove), fChanged(changed)
{
  HideColumnBar(true, false);
  HideHideButton(true, false);
  SetListMode(0);
  SetMessage(invoke);
  QVListColumn* column = ColumnAt(0);
  column->SetLabel(label);
  column->SetID(0);
  column->SetMinWidth(0);
  column->SetMaxWidth(50);
  column->Hideable(false);
}

ParlecManagerList::~ParlecManagerList() { effacer_tout(); }

void ParlecManagerList::effacer_tout()
{
  // Each row is freed on its own, cut from the chain first: a row's
  // destructor frees its followers only in some states of the view.
  QVListItem* row = MakeEmpty(false);
  // The follower is read before the row is cut loose, because the cut clears the link and the
  // delete frees the row that held it.
  while (row != nullptr) {
    QVListItem* next = row->NextItem();
    row->SetNextItem(nullptr);
    row->SetPreviousItem(nullptr);
    row->SetListView(nullptr);
    delete row;
    row = next;
  }
}

void ParlecManagerList::PlaceIn(BWindow* window, QVControl* group, std::initializer_list<ParlecButton*> buttons)
{
  group->SetBorder(QVRect<int32>(4, 4, 4, 4));
  SetTarget(window, nullptr);
  group->AddChild(this, nullptr);
  auto* row = new QVControl(nullptr, 0);
  for (ParlecButton* button : buttons)
    row->AddChild(button, nullptr);
  group->AddChild(row, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 200), "view");
  container->SetContent(group);
  window->AddChild(container);
}

bool ParlecManagerList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

bool ParlecManagerList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // Both keys are taken only with a row selected, so the remove message is not sent for an empty
  // selection; other presses go on to QVListView.
  if (bytes != nullptr && (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE) && CurrentSelection() >= 0) {
    BMessage message(fRemove);
    Invoke(&message);
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

void ParlecManagerList::SelectionChanged()
{
  BMessage message(fChanged);
  message.AddInt32("Value", CurrentSelection());
  Invoke(&message);
}
