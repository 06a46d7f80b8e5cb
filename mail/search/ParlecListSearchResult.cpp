// The search result list, its rows and the busy picture.
#include "ParlecListSearchResult.h"

#include <cstdio>
#include <cstring>

#include "ParlecBitmap.h"
#include "ParlecDataCache.h"
#include "ParlecMultiListColumn.h"
#include "ParlecSearchLooper.h"
#include "Path.h"
#include "ParlecGlobals.h"
#include "Preferences.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "Window.h"

// Device 3, directory 120 and name "a" give "3/120/a". A file name cannot contain a slash, so two
// different files do not share a key. A null name counts as empty.
std::string search_ref_key(const entry_ref& ref)
{
  return std::to_string(ref.device) + "/" + std::to_string(ref.directory) + "/" +
         (ref.name != nullptr ? ref.name : "");
}

// --- Row ---------------------------------------------------------------------

ParlecStringItemSearchResult::ParlecStringItemSearchResult(entry_ref* message)
    : ParlecMultiListItem(message)
{
  mise_a_jour();
}

ParlecStringItemSearchResult::~ParlecStringItemSearchResult()
{
  // The row made its own record; no folder list holds it.
  delete cache;
  cache = nullptr;
}

// The base class refreshes the mail columns first, since the ref in the cache record is preferred
// over the row's own. The folder shown is the name of the directory holding the file, for example
// "in" for a message in mail/in, and is empty when the file is gone.
void ParlecStringItemSearchResult::mise_a_jour()
{
  ParlecMultiListItem::mise_a_jour(nullptr, -1);
  const entry_ref* file = cache != nullptr && cache->ref != nullptr ? cache->ref : ref;
  BEntry entry(file, false);
  BEntry parent;
  char name[B_FILE_NAME_LENGTH] = "";
  if (entry.Exists() && entry.GetParent(&parent) == B_OK && parent.GetName(name) == B_OK)
    update(name);
  else
    update("");
}

void ParlecStringItemSearchResult::update(const char* folder)
{
  // At most 255 bytes of the name are taken, and a null folder gives an empty text.
  dossier.Set(folder != nullptr ? folder : "", folder != nullptr ? (uint32)strnlen(folder, 255) : 0);
}

void ParlecStringItemSearchResult::DrawItem(QVControl* ctl, QVRect<int32> rect, QVPoint<int32> where,
                                            QVListColumn* column, int32 flags)
{
  // Column 9 is the folder column this list adds; the base class draws the others.
  if (column == nullptr || column->ID() != 9) {
    ParlecMultiListItem::DrawItem(ctl, rect, where, column, flags);
    return;
  }
  DrawBackground(ctl, rect, where, flags);
  // The text starts 5 pixels in and may use 8 less than the column, so 100 pixels leave 92 for it
  // and 3 free on the right. A column too narrow for that shows its background alone.
  const int32 width = rect.right - rect.left - 8;
  if (width <= 0)
    return;
  BFont font;
  if (preferences != nullptr)
    font = cache != nullptr && cache->status == 1 ? preferences->font_liste_bold
                                                   : preferences->font_liste;
  qv_color color = couleur;
  QVPoint<int32> at(rect.left + 5, rect.top + baseline + 2);
  ctl->DrawStringFast(dossier.Text(), at, &font, &color, width);
}

// --- List --------------------------------------------------------------------

namespace {

// Every row comes after the rows already listed.
int32 AfterAll(const QVListItem*, const QVListItem*, bool)
{
  return 1;
}

}  // namespace

ParlecListSearchResult::ParlecListSearchResult()
{
  auto* folder = new ParlecMultiListColumn();
  folder->SetLabel(qv_locale_string(7102, "Folder"));
  folder->SetWidth(100);
  folder->SetMinWidth(50);
  folder->SetMaxWidth(500);
  folder->SetID(9);
  AddColumn(folder, -1);
  if (preferences == nullptr)
    return;
  // search_id[i] names the column saved at position i. Filling the positions from left to right
  // keeps those already set in place, as the next column comes from further right.
  for (int32 i = 0; i < 10; i++) {
    const uint32 id = (uint32)preferences->search_id[i];
    MoveColumnByID(i, id);
    if (QVListColumn* column = FindColumnByID(id)) {
      // Column 10 stays visible even when the preferences mark it hidden.
      column->Hide(preferences->search_cacher[i] != 0 && id != 10);
      column->SetPreviousSelected(false);
    }
  }
  for (int32 i = 0; i < 10; i++)
    ResizeColumnByID(preferences->search_largeur[i], (uint32)preferences->search_id[i]);
  // The saved sort column is a position, not an id, so it can be looked up only after the columns
  // have been moved.
  const int32 sort = preferences->search_tri;
  if (sort >= 0 && ColumnAt(sort) != nullptr) {
    DeselectAllColumns();
    ColumnAt(sort)->SetSelected(true);
    // A column's sort order is true when ascending; "Search:reverse" is
    // true for descending.
    ColumnAt(sort)->SetSortOrder(!preferences->search_reverse);
  }
}

ParlecListSearchResult::~ParlecListSearchResult()
{
  // The indexes hold plain pointers and do not own the rows, so clearing them frees none.
  fRows.clear();
  fByMessageId.clear();
}

bool ParlecListSearchResult::SortColumn(uint32* id, bool* descending)
{
  // The sort column is the column at the selected position; its comparator
  // follows its id, wherever the column stands.
  const int32 selected = SelectedColumn();
  QVListColumn* column = selected >= 0 ? ColumnAt(selected) : nullptr;
  // On false neither result is written, which is why callers that go on regardless preset the
  // direction to false, meaning ascending.
  if (column == nullptr)
    return false;
  *id = column->ID();
  *descending = !column->SortOrder();
  return true;
}

ParlecStringItemSearchResult* ParlecListSearchResult::Find(const entry_ref& ref)
{
  auto found = fRows.find(search_ref_key(ref));
  return found != fRows.end() ? found->second : nullptr;
}

// Rows that compare equal are separated by their order number: with the same date, number 4 stands
// before number 5. Without this tie-break the set would take them for duplicates and drop one.
bool ParlecListSearchResult::OrderLess::operator()(const ParlecStringItemSearchResult* a,
                                                   const ParlecStringItemSearchResult* b) const
{
  const int32 order = compare(a, b, flag);
  if (order != 0)
    return order < 0;
  return a->order < b->order;
}

void ParlecListSearchResult::Refresh(ParlecStringItemSearchResult* row)
{
  row->mise_a_jour();
  // Its sort key may have changed in place.
  if (row->Level() == 0)
    ForgetOrder();
}

// Clearing the set compares no rows, so it works even after a row's sort key has changed.
void ParlecListSearchResult::ForgetOrder()
{
  fOrder.clear();
  fOrderValid = false;
}

void ParlecListSearchResult::OrderBy(qv_list_compare compare, bool flag)
{
  // The index is reused as long as comparator and direction stay the same, so a run of hits costs
  // one search in the set each and not a walk through the list.
  if (fOrderValid && fOrder.key_comp().compare == compare && fOrder.key_comp().flag == flag)
    return;
  OrderLess less;
  less.compare = compare;
  less.flag = flag;
  fOrder = std::set<ParlecStringItemSearchResult*, OrderLess>(less);
  // Walks the top-level rows in list order and numbers them afresh, so rows with equal keys keep
  // the order they have on screen.
  for (QVListItem* at = FirstItem(); at != nullptr; at = at->NextItem()) {
    auto* row = dynamic_cast<ParlecStringItemSearchResult*>(at);
    if (row == nullptr)
      continue;
    row->order = fNextOrder++;
    fOrder.insert(row);
  }
  fOrderValid = true;
}

bool ParlecListSearchResult::AddInOrder(ParlecStringItemSearchResult* row, qv_list_compare compare,
                                        bool flag)
{
  OrderBy(compare, flag);
  row->order = fNextOrder++;
  auto placed = fOrder.insert(row).first;
  // The row before the new one in the set is where the list must insert: between keys 10 and 30, a
  // 20 goes after the row of 10. Null means that it sorts first.
  ParlecStringItemSearchResult* after = placed == fOrder.begin() ? nullptr : *std::prev(placed);
  if (!AddItemAfter(row, after, true)) {
    // The list refused the row, so it must not stay in the index; the caller still owns it and
    // deletes it.
    fOrder.erase(placed);
    return false;
  }
  return true;
}

// The row is registered for lookup before it stands in the list. If adding it fails, the caller
// has to call Forget before deleting it, or the maps keep a dangling pointer.
ParlecStringItemSearchResult* ParlecListSearchResult::NewRow(entry_ref* message)
{
  auto* row = new ParlecStringItemSearchResult(message);
  fRows[search_ref_key(*message)] = row;
  if (row->cache != nullptr && row->cache->message_id.Length() > 0)
    fByMessageId[row->cache->message_id.Text()] = row;
  return row;
}

void ParlecListSearchResult::Forget(QVListItem* item)
{
  auto* row = dynamic_cast<ParlecStringItemSearchResult*>(item);
  if (row == nullptr || row->ref == nullptr)
    return;
  auto found = fRows.find(search_ref_key(*row->ref));
  // The entry is erased only if it still points to this row, because a later row with the same key
  // or message id may have taken it over.
  if (found != fRows.end() && found->second == row)
    fRows.erase(found);
  // A top-level row leaves: the order index is made again when next needed
  // (the row's key may have changed since it was placed, so it is not
  // looked up by key).
  if (row->Level() == 0)
    ForgetOrder();
  if (row->cache != nullptr) {
    auto id = fByMessageId.find(row->cache->message_id.Text());
    if (id != fByMessageId.end() && id->second == row)
      fByMessageId.erase(id);
  }
  // Its replies go with it.
  for (QVListItem* child = row->ChildItem(); child != nullptr; child = child->NextItem())
    Forget(child);
}

QVListItem* ParlecListSearchResult::RemoveItem(int32 index, bool redraw)
{
  // The base class takes the row out and hands it back without freeing it. A null result is
  // accepted by Forget, whose cast then gives null.
  QVListItem* row = ParlecMultiList::RemoveItem(index, redraw);
  Forget(row);
  return row;
}

bool ParlecListSearchResult::RemoveItem(QVListItem* row, bool redraw)
{
  bool removed = ParlecMultiList::RemoveItem(row, redraw);
  if (removed)
    Forget(row);
  return removed;
}

QVListItem* ParlecListSearchResult::MakeEmpty(bool redraw)
{
  ForgetOrder();
  fRows.clear();
  fByMessageId.clear();
  return ParlecMultiList::MakeEmpty(redraw);
}

void ParlecListSearchResult::Clear()
{
  effacer_tout(true);
  // The indexes are emptied without touching the rows they point to, so this may follow the
  // removal of the rows.
  ForgetOrder();
  fRows.clear();
  fByMessageId.clear();
}

void ParlecListSearchResult::ajouter_trier(entry_ref* message)
{
  uint32 id;
  bool descending;
  if (!SortColumn(&id, &descending)) {
    // No sort column: hits are appended as they come.
    if (ParlecStringItemSearchResult* row = Find(*message)) {
      Refresh(row);
      return;
    }
    ParlecStringItemSearchResult* row = NewRow(message);
    if (!AddItemSorted(row, AfterAll, true, true)) {
      Forget(row);
      delete row;
    }
    return;
  }
  // A sort on column 10 uses the comparator of column 6, the same column
  // ajouter_trier_dessous_date falls back to.
  ajouter_trier(message, id == 10 ? 6 : id);
}

void ParlecListSearchResult::ajouter_trier(entry_ref* message, uint32 column)
{
  if (ParlecStringItemSearchResult* row = Find(*message)) {
    Refresh(row);
    return;
  }
  uint32 id;
  bool descending = false;
  SortColumn(&id, &descending);
  qv_list_compare compare = parlec_multi_list_compare((int32)column);
  ParlecStringItemSearchResult* row = NewRow(message);
  // A column without a comparator, or a refused insertion, puts the row at the end of the list; if
  // that fails too, the row is unregistered and deleted.
  if (compare == nullptr || !AddInOrder(row, compare, !descending)) {
    if (!ParlecMultiList::AddItem(row, -1, true)) {
      Forget(row);
      delete row;
    }
  }
}

void ParlecListSearchResult::ajouter_trier_dessous_date(entry_ref* message,
                                                        ParlecStringItemSearchResult* parent)
{
  if (ParlecStringItemSearchResult* row = Find(*message)) {
    Refresh(row);
    return;
  }
  uint32 id;
  bool descending = false;
  SortColumn(&id, &descending);
  ParlecStringItemSearchResult* row = NewRow(message);
  if (parent == nullptr || !AddItemUnderSorted(parent, row, compare_mail_when, !descending, true)) {
    // The row must leave the maps before it is deleted, since ajouter_trier looks the message up
    // again and would otherwise find the dead row. It then makes a new one at the top level.
    Forget(row);
    delete row;
    ajouter_trier(message, 6);
  }
}

// State -1 removes the row, 0 refreshes a listed one, and 1 adds the message or refreshes it if
// listed; other values are ignored. Only the flat list moves the selection after a removal.
void ParlecListSearchResult::mise_a_jour(entry_ref* message, int32 etat)
{
  if (message == nullptr)
    return;
  const bool is_threaded = threaded();
  if (etat == -1 || etat == 0) {
    ParlecStringItemSearchResult* row = Find(*message);
    if (row == nullptr)
      return;
    if (etat == -1) {
      int32 index = IndexOfItem(row);
      if (!is_threaded && index >= 0) {
        delete RemoveItem(index, true);
        // After the removal the index points to the row that moved up. If the last of five went,
        // index 4 becomes 3; if none is left it becomes -1 and nothing is selected.
        if (index >= CountItems())
          index = CountItems() - 1;
        if (index >= 0)
          Select(index, true);
      } else if (RemoveItem(row, true)) {
        delete row;
      }
      affiche_nb_items();
      return;
    }
    row->mise_a_jour();
    // The refreshed row may sort differently now, so the index is dropped before the flat list is
    // sorted again. A threaded list keeps its arrangement.
    ForgetOrder();
    RowChanged(row);
    uint32 id;
    bool descending;
    if (!is_threaded && SortColumn(&id, &descending))
      Sort(-1);
    affiche_nb_items();
    return;
  }
  if (etat != 1)
    return;
  if (!is_threaded) {
    ajouter_trier(message);
  } else if (Find(*message) != nullptr) {
    Refresh(Find(*message));
  } else {
    // A reply goes below the listed message it answers, by date; any other
    // hit starts a thread at the top level, by date. The row is read once.
    uint32 id;
    bool descending = false;
    SortColumn(&id, &descending);
    ParlecStringItemSearchResult* row = NewRow(message);
    ParlecStringItemSearchResult* parent = nullptr;
    if (row->cache != nullptr && row->cache->in_reply_to.Length() > 0) {
      auto found = fByMessageId.find(row->cache->in_reply_to.Text());
      // NewRow has already registered this row's own message id, so a message that names itself in
      // in_reply_to would find itself and must not become its own parent.
      if (found != fByMessageId.end() && found->second != row)
        parent = found->second;
    }
    bool added = parent != nullptr &&
                 AddItemUnderSorted(parent, row, compare_mail_when, !descending, true);
    // Used both when no parent is listed and when the list refused to put the row below it.
    if (!added)
      added = AddInOrder(row, compare_mail_when, !descending);
    if (!added) {
      Forget(row);
      delete row;
    }
  }
  affiche_nb_items();
}

// --- Busy picture ------------------------------------------------------------

ParlecSearchResultViewAnim::ParlecSearchResultViewAnim() : QVControl(nullptr, 0)
{
  picture = new ParlecBitmap(BRect(0, 0, 32, 127), 6, B_RGB32, true);
  SetBubbleHelp(qv_locale_string(7101, "Stop search process"));
  Start();
}

ParlecSearchResultViewAnim::~ParlecSearchResultViewAnim()
{
  Stop();
  delete picture;
}

void ParlecSearchResultViewAnim::Start()
{
  if (running)
    return;
  // Set before the thread starts, because UpdateBitmap ends as soon as it sees the flag false.
  running = true;
  updater = spawn_thread(UpdateCaller, "UpdateBitmap", 10, this);
  resume_thread(updater);
}

void ParlecSearchResultViewAnim::Stop()
{
  if (!running && updater == 0)
    return;
  running = false;
  // Waits until the thread has left UpdateBitmap, so that the destructor can free the picture and
  // the object. A negative id means that no thread was spawned, and there is nothing to wait for.
  if (updater > 0) {
    status_t ignored;
    wait_for_thread(updater, &ignored);
  }
  updater = 0;
}

int32 ParlecSearchResultViewAnim::UpdateCaller(void* self)
{
  static_cast<ParlecSearchResultViewAnim*>(self)->UpdateBitmap();
  return 0;
}

void ParlecSearchResultViewAnim::UpdateBitmap()
{
  while (running) {
    // The timeout lets the thread give up after 50 ms if the thread in Stop holds the lock while
    // waiting for it; a plain lock would block both forever.
    if (LockWithTimeout(50000)) {
      // The picture holds four images of 32 rows below each other, so the offset runs 0, 32, 64,
      // 96 and then 0 again, because 128 is past 96.
      int32 next = offset + 32;
      offset = next > 96 ? 0 : next;
      RedrawSelf();
      Unlock();
    }
    snooze(100000);
  }
}

void ParlecSearchResultViewAnim::Draw(QVRect<int32> rect)
{
  QVControl::Draw(rect);
  if (picture == nullptr)
    return;
  QVRect<int32> frame = Frame();
  // Draws the image that starts at the current offset into the control's whole frame.
  DrawBitmap(picture, QVRect<int32>(0, offset, 31, offset + 31), frame);
}

bool ParlecSearchResultViewAnim::MouseDown(QVPoint<int32>, uint32, int32)
{
  // A click asks the search to stop through the token's flag and then lets go of the token without
  // deleting it. Later clicks find null and just post 'fini' again.
  if (token != nullptr)
    token->running = false;
  token = nullptr;
  if (Window() != nullptr)
    Window()->PostMessage('fini');
  return true;
}
