/*
 * Lets a thread other than the window's work on the drawn message list and folder tree. An
 * operation takes the window's lock, does its piece of work on the view and gives the lock back.
 * The lock is asked for in short tries with the closed mark read between them, so a waiting thread
 * gives up soon after close(). Without the lock a change is dropped and a query answers 0, -1,
 * null or false, which the caller can't tell from an empty list or no selection. Building rows,
 * sorting them and the first count of unread records run outside the window's lock, to hold it
 * briefly.
 */
#include "ParlecListBridges.h"

#include <memory>
#include <vector>

#include "Autolock.h"
#include "FolderData.h"
#include "ParlecFolderRows.h"
#include "ParlecHierarchieList.h"
#include "ParlecGlobals.h"
#include "ParlecMainLists.h"

namespace {

// How long one try for the window's lock lasts before the closed mark is
// looked at again.
const bigtime_t kLockTry = 50000;

// Each try lasts 50,000 microseconds, a twentieth of a second. B_TIMED_OUT only means that another
// thread still holds the window, so the loop goes on; another error means that no lock will come,
// and ends it. After true the caller owns one lock and must release it once.
bool LockWindow(QVListView* view, const std::atomic<bool>& closed)
{
  // The mark is read only between tries, so a close() during a try is noticed when that try ends,
  // and a lock may still be granted just after it.
  while (!closed) {
    status_t status = view->LockLooperWithTimeout(kLockTry);
    if (status == B_OK)
      return true;
    if (status != B_TIMED_OUT)
      return false;
  }
  return false;
}

// A row compared as the list's rows are, knowing its place among the rows
// being sorted.
class OrderedRow : public ParlecMessageRow {
public:
  explicit OrderedRow(ParlecDataCache* record) : ParlecMessageRow(record) {}
  int32 order = 0;
};

}  // namespace

// --- Message list ------------------------------------------------------------------

ParlecMessageListBridge::ParlecMessageListBridge(ParlecArchivesList* view)
    : ParlecLoaderArchivesList(nullptr), fView(view)
{
}

bool ParlecMessageListBridge::Lock()
{
  return LockWindow(fView, fClosed);
}

void ParlecMessageListBridge::Unlock()
{
  fView->UnlockLooper();
}

void ParlecMessageListBridge::FullDeselectAll(bool redraw)
{
  if (!Lock())
    return;
  fView->FullDeselectAll(redraw);
  Unlock();
}

void ParlecMessageListBridge::effacer_tout(bool)
{
  if (!Lock())
    return;
  fView->vider();
  Unlock();
}

// The drawn rows are built before the lock is asked for, so the window is held only while they are
// linked into the list.
void ParlecMessageListBridge::AddList(ParlecRowList* rows, int32 index, bool redraw)
{
  QVList<QVListItem*> drawn(nullptr);
  for (int32 i = 0; i < rows->CountItems(); i++) {
    auto* row = dynamic_cast<ParlecLoaderRow*>(rows->ItemAt(i));
    if (row != nullptr && row->cache != nullptr) {
      auto* shown = new ParlecMessageRow(row->cache);
      // An IMAP message's body is fetched later by its number in the
      // selected mailbox (0 for other rows).
      shown->number = row->imap_number;
      drawn.AddItem(shown);
    }
    // The given row is deleted even when no drawn row was made for it, as for one without a
    // record. Such a row simply doesn't appear.
    delete rows->ItemAt(i);
  }
  // The pointers left in the list are now dead, so it is emptied before anything else can read it.
  rows->MakeEmpty();
  if (!Lock()) {
    // The view never took these rows, so they are deleted here. The given rows are gone as well: a
    // caller can't try again with the same list.
    for (int32 i = 0; i < drawn.CountItems(); i++)
      delete drawn.ItemAt(i);
    return;
  }
  // Rows for an empty list are linked in one pass.
  if (index == -1 && fView->IsEmpty())
    fView->AddListFast(&drawn, redraw);
  else
    fView->AddList(&drawn, index, redraw);
  Unlock();
}

// False means that the rows were left as they came, because the window couldn't be locked or its
// selected column has no comparison. True means that they are in order, which also holds for none
// or one.
bool ParlecMessageListBridge::SortRows(ParlecRowList* rows)
{
  if (!Lock())
    return false;
  QVListColumn* column = fView->ColumnAt(fView->SelectedColumn());
  qv_list_compare compare = column != nullptr ? parlec_message_compare(int32(column->ID())) : nullptr;
  bool order = column != nullptr && column->SortOrder();
  Unlock();
  if (compare == nullptr)
    return false;
  const int32 count = rows->CountItems();
  if (count < 2)
    return true;
  // The rows are compared as the list's own rows, chained as the list
  // chains them, so that they come out in the order its sort gives.
  std::vector<std::unique_ptr<OrderedRow>> drawn;
  drawn.reserve(count);
  // Keeps the given rows by their first place, since the list itself is emptied before it is
  // filled again.
  std::vector<QVListItem*> original(count);
  for (int32 i = 0; i < count; i++) {
    original[i] = rows->ItemAt(i);
    auto* row = dynamic_cast<ParlecLoaderRow*>(original[i]);
    // A temporary row is made for every item, even one without a record, so that drawn[i] and
    // original[i] stay a pair.
    drawn.emplace_back(new OrderedRow(row != nullptr ? row->cache : nullptr));
    drawn[i]->order = i;
    drawn[i]->SetPreviousItem(i > 0 ? drawn[i - 1].get() : nullptr);
    if (i > 0)
      drawn[i - 1]->SetNextItem(drawn[i].get());
  }
  drawn[count - 1]->SetNextItem(nullptr);
  // The sort relinks the chain, so the first row may no longer be drawn[0] and the walk must start
  // from the answer. If rows A, B, C (order 0, 1, 2) come out chained as 2, 0, 1, the list is
  // filled again as C, A, B.
  QVListItem* head = fView->SortPrivateRecursiveRealSort(drawn[0].get(), compare, order);
  rows->MakeEmpty();
  for (QVListItem* at = head; at != nullptr; at = at->NextItem())
    rows->AddItem(original[static_cast<OrderedRow*>(at)->order]);
  return true;
}

void ParlecMessageListBridge::Sort(int32 column)
{
  if (!Lock())
    return;
  fView->Sort(column);
  Unlock();
}

void ParlecMessageListBridge::RedrawSelf()
{
  if (!Lock())
    return;
  fView->RedrawSelf();
  Unlock();
}

void ParlecMessageListBridge::Select(int32 index, bool redraw)
{
  if (!Lock())
    return;
  fView->Select(index, redraw);
  Unlock();
}

void ParlecMessageListBridge::JumpToSelected()
{
  if (!Lock())
    return;
  fView->JumpToSelected();
  Unlock();
}

// Lock() is not const, so the const queries call LockWindow themselves.
int32 ParlecMessageListBridge::CountItems() const
{
  if (!LockWindow(fView, fClosed))
    return 0;
  int32 count = fView->CountItems();
  fView->UnlockLooper();
  return count;
}

int32 ParlecMessageListBridge::CurrentSelection() const
{
  if (!LockWindow(fView, fClosed))
    return -1;
  int32 selection = fView->CurrentSelection();
  fView->UnlockLooper();
  return selection;
}

// Works in three steps: notes the folder and row count under the window's lock, counts under the
// folder's lock, then takes the window's lock again to show the result. The two locks are never
// held together here. The index is not used.
void ParlecMessageListBridge::mise_a_jour_dossier(int32)
{
  if (!Lock())
    return;
  FolderData* folder = fView->shown;
  int32 rows = fView->CountItems();
  Unlock();
  // When the list shows every record of its folder, the unread ones are
  // counted on the records with the folder's lock rather than the window's.
  int32 unread = -1;
  if (folder != nullptr) {
    BAutolock hold(folder->Locker());
    // Equal counts are taken to mean that the whole folder is shown. With 40 rows of a 500-record
    // folder, unread stays -1 and the rows are counted below.
    if (folder->CountItems() == rows) {
      unread = 0;
      for (int32 i = 0; i < rows; i++) {
        ParlecDataCache* record = folder->Record(i);
        if (record != nullptr && record->status == 1)
          unread++;
      }
    }
  }
  if (!Lock())
    return;
  // The list may have changed while the window was unlocked. If 500 rows were noted and 501 are
  // there now, the count is thrown away and made again.
  if (fView->shown != folder || fView->CountItems() != rows)
    unread = -1;
  // The rows are counted once for both.
  if (unread < 0)
    unread = fView->compte_non_lu();
  fView->mise_a_jour_dossier(unread);
  fView->affiche_nb_items(unread);
  Unlock();
}

// --- Folder tree -------------------------------------------------------------------

ParlecFolderTreeBridge::ParlecFolderTreeBridge(ParlecFolderList* view) : fView(view) {}

// Const so that the queries can use it too. Each true answer needs one Release, on every way out.
bool ParlecFolderTreeBridge::Hold() const
{
  return LockWindow(fView, fClosed);
}

void ParlecFolderTreeBridge::Release() const
{
  fView->UnlockLooper();
}

void ParlecFolderTreeBridge::init()
{
  if (!Hold())
    return;
  fView->init();
  Release();
}

int32 ParlecFolderTreeBridge::CountItems() const
{
  if (!Hold())
    return 0;
  int32 count = fView->CountItems();
  Release();
  return count;
}

FolderData* ParlecFolderTreeBridge::FolderAt(int32 index) const
{
  if (!Hold())
    return nullptr;
  auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(fView->ItemAt(index));
  FolderData* folder = row != nullptr ? row->folder : nullptr;
  Release();
  return folder;
}

// Turns a place among the visible rows into one in liste_hierarchique, going through the folder
// because the two may differ: if visible row 2 holds the sixth folder of that list, the answer is
// 5. A row without a local folder gives -1.
int32 ParlecFolderTreeBridge::IndexReel(int32 index) const
{
  FolderData* folder = FolderAt(index);
  return folder != nullptr && liste_hierarchique != nullptr ? liste_hierarchique->IndexOf(folder) : -1;
}

int32 ParlecFolderTreeBridge::CurrentSelection() const
{
  if (!Hold())
    return -1;
  int32 selection = fView->CurrentSelection();
  Release();
  return selection;
}

void ParlecFolderTreeBridge::Select(int32 index, bool redraw)
{
  if (!Hold())
    return;
  fView->Select(index, redraw);
  Release();
}

void ParlecFolderTreeBridge::DeselectAll(bool redraw)
{
  if (!Hold())
    return;
  fView->DeselectAll(redraw);
  Release();
}

void ParlecFolderTreeBridge::JumpToSelected()
{
  if (!Hold())
    return;
  fView->JumpToSelected();
  Release();
}

int32 ParlecFolderTreeBridge::RolledOverItem() const
{
  if (!Hold())
    return -1;
  int32 index = fView->RollOveredItem();
  Release();
  return index;
}

// The second argument is dropped: the view gets null whatever the caller passes. MarkItem does the
// same.
void ParlecFolderTreeBridge::RollOverItem(int32 index, void*)
{
  if (!Hold())
    return;
  fView->RollOverItem(index, nullptr);
  Release();
}

int32 ParlecFolderTreeBridge::MarkedItem() const
{
  if (!Hold())
    return -1;
  int32 index = fView->MarkedItem();
  Release();
  return index;
}

void ParlecFolderTreeBridge::MarkItem(int32 index, void*)
{
  if (!Hold())
    return;
  fView->MarkItem(index, nullptr);
  Release();
}

void ParlecFolderTreeBridge::RedrawSelf()
{
  if (!Hold())
    return;
  fView->RedrawSelf();
  Release();
}

void ParlecFolderTreeBridge::RedrawSelectif()
{
  if (!Hold())
    return;
  fView->RedrawSelectif();
  Release();
}
