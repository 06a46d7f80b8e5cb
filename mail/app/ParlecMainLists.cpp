/*
 * Drives the folder tree and the message list of the mail window. A selection in the tree starts a
 * timer, whose message comes back to the tree's MessageReceived; for a local folder this saves the
 * layout of the folder being left, empties the message list, restores the new folder's columns and
 * posts a load to a looper. That looper is given the two lists as bridges, which must be closed
 * before it quits and deleted after. Message rows point at records of the folder and write changed
 * counts back to it, and the tree redraws from there. The lists find each other through globals
 * that may be null, so these are tested before use.
 */
#include "ParlecMainLists.h"
#include "ParlecMultiListColumn.h"

#include <strings.h>

#include <algorithm>

#include <cstdio>
#include <ctime>

#include "Autolock.h"
#include "BTimer.h"
#include "Font.h"
#include "FolderData.h"
#include "Message.h"
#include "ParlecArchive.h"
#include "ParlecDataCache.h"
#include "ParlecMail.h"
#include "ParlecNode.h"
#include "ParlecFolderRows.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPMessages.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "Application.h"
#include "MenuItem.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecMenu.h"
#include "PopUpMenu.h"
#include "ParlecListBridges.h"
#include "ParlecThreadList.h"
#include "Preferences.h"
#include "QVColumnBar.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "ParlecWrappers.h"
#include "QVStringItem.h"
#include "ParlecShellServices.h"

// Keyed by column id, not by position. An id outside the table, 9 among them, gives -1, which the
// callers here take as "leave the width alone".
int32 parlec_message_column_width(int32 id)
{
  switch (id) {
    case 0: case 1: case 2: case 3: case 10: return 30;
    case 4: case 5: case 6: case 7: return 190;
    case 8: return 100;
    default: return -1;
  }
}

// Repairs one stored column entry in place, with -1 standing for a value that was not set. The id
// is settled before the width because the default width depends on it. With position 9 and all
// three fields at -1, the column is shown, its id becomes 9 and then 10, and its width becomes 30.
void parlec_normalize_column(ParlecColonneInfo* info, int32 position)
{
  if (info->cacher == -1)
    info->cacher = 0;
  if (info->id == -1)
    info->id = int8(position);
  // There is no column 9 in the width table: a stored 9, or the fallback id of the last position,
  // means column 10.
  if (info->id == 9)
    info->id = 10;
  if (info->largeur < 0) {
    int32 width = parlec_message_column_width(info->id);
    if (width > 0)
      info->largeur = int16(width);
  }
  // Stored widths are capped as well as default ones: 700 becomes 500.
  if (info->largeur > 500)
    info->largeur = 500;
}

// --- Message rows ---------------------------------------------------------------

ParlecMessageRow::ParlecMessageRow(ParlecDataCache* record)
{
  // The record is only pointed to, while its file reference is copied: recherche_ref relies on the
  // row's own copy when the record's reference has changed. A null record leaves the row without a
  // reference.
  cache = record;
  if (record != nullptr && record->ref != nullptr)
    ref = new entry_ref(*record->ref);
  mise_a_jour_cache();
}

// A primary click inside column 0 switches the message between status 1 and 2 and stops there,
// without going through the base class. Clicks elsewhere, and messages with another status, are
// handled as ordinary row clicks.
bool ParlecMessageRow::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  QVListView* list = ListView();
  ParlecDataCache* record = cache;
  if (buttons == B_PRIMARY_MOUSE_BUTTON && list != nullptr && record != nullptr &&
      (record->status == 1 || record->status == 2)) {
    // Columns can be moved, so the left edge of column 0 is found by adding up the widths before
    // it. With one visible column of 30 in front and a width of 30, x from 31 to 59 hits it; the
    // borders do not count.
    int32 left = 0;
    for (int32 i = 0; i < list->CountColumns(); i++) {
      QVListColumn* column = list->ColumnAt(i);
      // Hidden columns take no room, so they must not move the running left edge.
      if (column == nullptr || column->IsHidden())
        continue;
      if (column->ID() == 0) {
        if (where.x > left && where.x < left + column->Width()) {
          record->status = record->status == 1 ? 2 : 1;
          if (record->ref != nullptr) {
            // The new status is also written to the message file when that opens without error.
            // The record keeps the new status either way.
            ParlecMail mail(record->ref);
            if (mail.erreur() == B_OK)
              mail.set_status(record->status);
          }
          mise_a_jour_cache();
          int32 index = list->IndexOfItem(this);
          if (index >= 0)
            list->DrawItem(index);
          if (auto* messages = dynamic_cast<ParlecArchivesList*>(list)) {
            // The unread count is declared changed first, because mise_a_jour_dossier then asks
            // for it through compte_non_lu.
            messages->unread_changed();
            messages->mise_a_jour_dossier();
            messages->affiche_nb_items();
          }
          return false;
        }
        // Column 0 was found but the click lies outside it, so no later column can match.
        break;
      }
      left += column->Width();
    }
  }
  return ParlecMultiListItem::MouseDown(where, buttons, clicks);
}

// Column 10, the thread order, has no comparison and gives null like any id outside 0 to 8;
// ajouter_trier then refuses to add.
qv_list_compare parlec_message_compare(int32 id)
{
  return id >= 0 && id <= 8 ? parlec_multi_list_compare(id) : nullptr;
}

// --- Message list ---------------------------------------------------------------

namespace {

void DeleteColumns(QVListView* list)
{
  // The list does not own the columns it was given.
  while (QVListColumn* column = list->ColumnAt(0)) {
    // Taken out before it is deleted, so that the list does not point at a freed column. The next
    // column then moves to position 0, and the loop ends when there is none left.
    list->RemoveColumn(column);
    delete column;
  }
}

}  // namespace

ParlecArchivesList::ParlecArchivesList()
{
  SetListMode(1);
  // The text columns start at their default widths; the folder's stored
  // layout replaces them.
  for (int32 i = 0; i < CountColumns(); i++) {
    int32 width = parlec_message_column_width(int32(ColumnAt(i)->ID()));
    if (width > 0)
      ColumnAt(i)->SetWidth(width);
  }
  // The shared list counts no row without a sort column: the list starts
  // sorted by When until the folder's stored layout says otherwise.
  if (QVListColumn* when = FindColumnByID(6))
    when->SetSelected(true);
}

ParlecArchivesList::~ParlecArchivesList()
{
  shown = nullptr;
}

// Forgets the folder along with the rows, so that a later mise_a_jour_dossier does not write the
// counts of an empty list into it.
void ParlecArchivesList::effacer_tout()
{
  ParlecMultiList::effacer_tout(false);
  shown = nullptr;
}

// Keeps `shown`, unlike effacer_tout; the caller is expected to set the next folder itself, as the
// 'clfo' branch does.
void ParlecArchivesList::vider()
{
  ParlecMultiList::effacer_tout(false);
}

// Fills the list directly from the folder's records, without the looper. Events stay off while the
// rows are exchanged, and a null folder just leaves the list empty.
void ParlecArchivesList::montre_dossier(FolderData* folder)
{
  DisableEvents();
  SetListDeleteMode(0);
  delete MakeEmpty(false);
  SetListDeleteMode(1);
  unread_changed();
  shown = folder;
  if (folder != nullptr) {
    // Held while the rows are made, since the count and the records are read by index and must not
    // shift in between.
    BAutolock hold(folder->Locker());
    QVList<QVListItem*> rows(nullptr);
    for (int32 i = 0; i < folder->CountItems(); i++)
      rows.AddItem(new ParlecMessageRow(folder->Record(i)));
    AddList(&rows, -1, false);
  }
  EnableEvents();
  RedrawSelf();
  // Comes after the rows are in, because the folder's total is taken from the list.
  mise_a_jour_dossier();
  affiche_nb_items();
}

// Puts the references of the selected rows and of the current row into the message. The label is
// the subject of the first one, with an ellipsis from two messages on: "Hello" alone, "Hello…"
// with a second. Returns false when a drag already runs or no row has a file; the running flag set
// here stays on until MouseUp.
bool ParlecArchivesList::prepare_drag(BMessage* message, std::string* label)
{
  if (message == nullptr || DragIsRunning())
    return false;
  SetDragIsRunning(true);
  message->what = kParlecDropMessages;
  // AddBool appends to a name that already exists, and a plain FindBool reads the first value, so
  // an older one has to go first.
  message->RemoveName("mod_option");
  message->AddBool("mod_option", (modifiers() & B_OPTION_KEY) != 0);
  int32 count = 0;
  // A full index, to be compared with `i`, which also runs over the full list.
  const int32 current = FullCurrentSelection();
  for (int32 i = 0; i < FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
    if (row == nullptr || (!row->IsSelected() && i != current))
      continue;
    if (row->cache == nullptr || row->cache->ref == nullptr)
      continue;
    message->AddRef("refs", row->cache->ref);
    if (count == 0)
      *label = row->cache->sujet.Text() != nullptr ? row->cache->sujet.Text() : "";
    count++;
  }
  if (count >= 2)
    *label += "\xE2\x80\xA6";
  return count > 0;
}

void ParlecArchivesList::DraggingRequested(QVPoint<int32> point, BMessage* message)
{
  std::string label;
  if (!DragIsRunning() && prepare_drag(message, &label)) {
    QVPoint<int32> mouse;
    uint32 buttons = 0;
    GetMouse(&mouse, &buttons);
    QVRect<int32> row = ItemRect(CurrentSelection());
    // Shifts the row's rectangle so that it keeps its place under the pointer. A row (0, 40, 300,
    // 58) pressed at (20, 45) gives (-20, -5, 280, 13); with the mouse now at (24, 50) the outline
    // is (4, 45, 304, 63).
    QVRect<int32> outline(row.left - point.x, row.top - point.y, row.right - point.x,
                          row.bottom - point.y);
    outline.OffsetBy(mouse.x, mouse.y);
    DragMessage(message, outline, be_app);
  }
  // Messages are dropped on a folder row, not between two rows, hence offset 0 where a folder drag
  // uses 3.
  if (liste_dossiers != nullptr)
    liste_dossiers->SetMarkingOffset(0);
}

void ParlecArchivesList::MouseUp(QVPoint<int32> point)
{
  // prepare_drag refuses while this flag is set, so without clearing it no second drag could
  // start.
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
}

void ParlecArchivesList::affiche_nb_items(int32)
{
  ParlecMultiList::affiche_nb_items();
}

void ParlecArchivesList::RedrawFolderList()
{
  if (liste_dossiers != nullptr)
    liste_dossiers->RedrawSelectif();
}

// Copies the unread count and the total into the shown folder and has the tree follow. A negative
// `unread` means that the rows are to be counted here.
void ParlecArchivesList::mise_a_jour_dossier(int32 unread)
{
  if (shown == nullptr)
    return;
  if (unread < 0)
    unread = compte_non_lu();
  int32 total = CountItems();
  // Nothing changed: the folder is not marked and the tree is not drawn again.
  if (shown->non_lu == unread && shown->total == total)
    return;
  shown->non_lu = unread;
  shown->total = total;
  // Marks the folder for RedrawSelectif, which draws its row and clears the mark.
  shown->modifie = true;
  if (liste_hierarchique != nullptr) {
    int32 index = liste_hierarchique->IndexOf(shown);
    if (index >= 0)
      liste_hierarchique->mise_a_jour_dossier(index);
  }
  if (liste_dossiers != nullptr)
    liste_dossiers->RedrawSelf();
}

// Returns a full index, which must go through FullItemAt and not ItemAt. References are compared
// by value; a null or unknown one gives -1.
int32 ParlecArchivesList::recherche_ref(const entry_ref* ref)
{
  if (ref == nullptr)
    return -1;
  for (int32 i = 0; i < FullCountItems(); i++) {
    // The row's own copy of its file first: a message moved away takes its
    // record, and the record's reference, to its new folder.
    auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
    if (row != nullptr && ((row->ref != nullptr && *row->ref == *ref) ||
                           (row->cache != nullptr && row->cache->ref != nullptr &&
                            *row->cache->ref == *ref)))
      return i;
  }
  return -1;
}

// The gate in front of the adding methods: a message that already has a row gives null, so it is
// not shown twice. Null also comes back without a reference or without a shown folder.
ParlecDataCache* ParlecArchivesList::NewRecord(const entry_ref* ref)
{
  if (ref == nullptr || shown == nullptr || recherche_ref(ref) >= 0)
    return nullptr;
  return shown->recherche_cache(ref);
}

void ParlecArchivesList::Refresh(const entry_ref* ref)
{
  int32 index = recherche_ref(ref);
  if (index < 0)
    return;
  // DrawItem takes a visible index while recherche_ref gives a full one. A row without a visible
  // index is not drawn.
  int32 visible = IndexOfItem(FullItemAt(index));
  if (visible >= 0)
    DrawItem(visible);
}

bool ParlecArchivesList::Ascending()
{
  QVListColumn* column = ColumnAt(SelectedColumn());
  // The selected column's order is the folder's: it is what the folder
  // keeps when it is left, and it follows header clicks made meanwhile.
  return column != nullptr ? column->SortOrder() : true;
}

// The row belongs to the list once AddItemSorted accepts it, and is deleted here otherwise. When
// nothing is added, a row that already shows this message is redrawn instead, and the result is
// false.
bool ParlecArchivesList::ajouter_trier(const entry_ref* ref, uint32 column)
{
  ParlecDataCache* record = NewRecord(ref);
  qv_list_compare compare = parlec_message_compare(int32(column));
  if (record == nullptr || compare == nullptr) {
    Refresh(ref);
    return false;
  }
  auto* row = new ParlecMessageRow(record);
  if (AddItemSorted(row, compare, Ascending(), true))
    return true;
  delete row;
  Refresh(ref);
  return false;
}

// Sorts by the column the list is currently sorted by; without one there is no place to choose,
// and only an existing row is redrawn.
bool ParlecArchivesList::ajouter_trier(const entry_ref* ref)
{
  QVListColumn* column = ColumnAt(SelectedColumn());
  if (column == nullptr) {
    Refresh(ref);
    return false;
  }
  return ajouter_trier(ref, column->ID());
}

// Adds the message as a reply below `parent`, for prediction's answer 1. In an ascending list the
// replies are placed in descending date order, and the other way round. A refused row is deleted
// here.
bool ParlecArchivesList::ajouter_trier_dessous_date(const entry_ref* ref, QVListItem* parent)
{
  ParlecDataCache* record = NewRecord(ref);
  if (record == nullptr || parent == nullptr) {
    Refresh(ref);
    return false;
  }
  auto* row = new ParlecMessageRow(record);
  // A thread's replies run in date order opposite to the list's.
  if (AddItemUnderSorted(parent, row, compare_mail_when, !Ascending(), true))
    return true;
  delete row;
  Refresh(ref);
  return false;
}

// Serves prediction's answer 2: the row goes in through InsertItemUnder, without a comparison.
// Ownership is as in the sorted methods.
bool ParlecArchivesList::ajouter_insertion(const entry_ref* ref, QVListItem* parent)
{
  ParlecDataCache* record = NewRecord(ref);
  if (record == nullptr || parent == nullptr) {
    Refresh(ref);
    return false;
  }
  auto* row = new ParlecMessageRow(record);
  if (InsertItemUnder(parent, row, true))
    return true;
  delete row;
  Refresh(ref);
  return false;
}

// A negative index adds the row at the end, another one at that position.
bool ParlecArchivesList::ajouter(const entry_ref* ref, int32 index)
{
  ParlecDataCache* record = NewRecord(ref);
  if (record == nullptr) {
    Refresh(ref);
    return false;
  }
  auto* row = new ParlecMessageRow(record);
  bool added = index < 0 ? AddItem(row, -1, true) : AddItem(row, index, true);
  if (!added) {
    delete row;
    Refresh(ref);
  }
  return added;
}

// Finds the message's place among the threads: the records of the other rows go into a temporary
// thread list, which is asked about this one. Answer 1 means a reply below `related`, 2 an
// insertion at `related`; for other answers `related` stays null. If the record found has no row
// here, the answer becomes -1.
int32 ParlecArchivesList::prediction(const entry_ref* ref, QVListItem** related)
{
  *related = nullptr;
  ParlecDataCache* record = shown != nullptr ? shown->recherche_cache(ref) : nullptr;
  if (record == nullptr)
    return -1;
  ParlecThreadList threads;
  for (int32 i = 0; i < FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
    // The message's own record is left out, so that it cannot be matched with itself.
    if (row != nullptr && row->cache != nullptr && row->cache != record)
      threads.ajouter(nullptr, row->cache, 0, 0, -1);
  }
  ParlecThreadListItem item(nullptr, record, 0, -1);
  ParlecThreadListItem* found = nullptr;
  int32 answer = threads.thread_liste_prediction(&threads, &item, &found);
  if (answer == 1 || answer == 2) {
    for (int32 i = 0; found != nullptr && i < FullCountItems(); i++) {
      auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
      if (row != nullptr && row->cache == found->cache)
        *related = row;
    }
    if (*related == nullptr)
      answer = -1;
  }
  // `found` was handed out by this thread list, so it is read above, before the cleanup.
  threads.nettoyage();
  return answer;
}

// Brings the list in line with one message: -1 removes its row, 1 adds it, 0 reports the row as
// changed. The result is a full index: the former place after a removal, the present one
// otherwise, and -1 when there is no row or `etat` is out of range.
int32 ParlecArchivesList::mise_a_jour(const entry_ref* ref, int32 etat)
{
  if (etat < -1 || etat > 1)
    return -1;
  QVListColumn* column = ColumnAt(SelectedColumn());
  switch (etat) {
    case -1: {
      int32 index = recherche_ref(ref);
      if (index < 0)
        return -1;
      // Taken out wherever it is, a thread's child included; its own
      // replies take its place rather than going with it.
      QVListItem* row = FullItemAt(index);
      // A reply has to be removed through its parent, a top row through the list. The row is
      // deleted only if this worked, since the list would otherwise still hold it.
      bool removed = row->SuperItem() != nullptr ? RemoveItemFrom(row->SuperItem(), row, true)
                                                 : QVListView::RemoveItem(row, true);
      unread_changed();
      if (removed)
        delete row;
      return index;
    }
    case 1: {
      // Only a test here: the adding methods look the record up again themselves. A message
      // already in the list is redrawn and keeps its place.
      if (NewRecord(ref) == nullptr) {
        Refresh(ref);
        return recherche_ref(ref);
      }
      if (column == nullptr) {
        // An unsorted list shows arrivals at its end.
        ajouter(ref, -1);
      } else if (column->ID() != 10) {
        ajouter_trier(ref);
      } else {
        // Column 10 has no comparison, so the place comes from the threads instead.
        QVListItem* related = nullptr;
        switch (prediction(ref, &related)) {
          case 1: ajouter_trier_dessous_date(ref, related); break;
          case 2: ajouter_insertion(ref, related); break;
          default:
            // A thread of its own, or a place this list alone cannot tell:
            // in date order at the top, so that it is not lost until the
            // list is threaded again.
            ajouter_trier(ref, 6);
            break;
        }
      }
      // Searched again, because the adding methods report success but not the position.
      return recherche_ref(ref);
    }
    default: {
      int32 index = recherche_ref(ref);
      if (index >= 0)
        RowChanged(FullItemAt(index));
      return index;
    }
  }
}

// Expects ten entries and repairs them in place before use. Columns are placed from left to right,
// so that with distinct ids a later move does not shift one already placed; widths follow by id.
void ParlecArchivesList::charge_parametres(ParlecColonneInfo* infos, int8 sort_column,
                                              int8 reverse)
{
  for (int32 i = 0; i < 10; i++) {
    parlec_normalize_column(&infos[i], i);
    MoveColumnByID(i, uint32(infos[i].id));
    if (QVListColumn* column = FindColumnByID(uint32(infos[i].id))) {
      column->Hide(infos[i].cacher != 0);
      column->SetPreviousSelected(false);
    }
  }
  for (int32 i = 0; i < 10; i++)
    ResizeColumnByID(infos[i].largeur, uint32(infos[i].id));
  // The sort column is a position, not an id, so it is read after the moves. With sort_column 3
  // and id 6 in infos[3], the column When is selected. A negative value or a position without a
  // column keeps the present sorting.
  if (sort_column >= 0 && ColumnAt(sort_column) != nullptr) {
    DeselectAllColumns();
    ColumnAt(sort_column)->SetSelected(true);
    ColumnAt(sort_column)->SetSortOrder(reverse != 0);
  }
}

// --- Folder tree ------------------------------------------------------------------

ParlecFolderList::ParlecFolderList() : QVListView("liste_dossiers", 0)
{
  SetListMode(0);
  // Drags show the row they would land on, folder drags also a place
  // between rows.
  EnableRollover(true);
  EnableMarking(true);
  const struct {
    uint32 label_id;
    const char* label;
  } labels[] = {{13, "Folders"}, {14, "Unread"}, {15, "Total"}};
  for (int32 i = 0; i < 3; i++) {
    auto* column = new QVListColumn();
    column->SetID(uint32(i));
    column->SetLabel(qv_locale_string(labels[i].label_id, labels[i].label));
    // The counts keep room for six digits: a narrower column would cut them.
    const int32 count_width = parlec_folder_count_width();
    column->SetMinWidth(i == 0 ? 50 : count_width);
    column->Sortable(false);
    column->Moveable(false);
    if (i == 0)
      column->Hideable(false);
    int32 width = i == 0 ? 120 : count_width;
    if (preferences != nullptr) {
      int32 stored = i == 0 ? preferences->folders_largeur_dossiers
                            : (i == 1 ? preferences->folders_largeur_unread
                                      : preferences->folders_largeur_total);
      // A stored width of 0 or less counts as not set. For the counts a stored value cannot go
      // below the room for their digits: with a count width of 48, a stored 20 becomes 48.
      if (stored > 0)
        width = i == 0 ? stored : std::max(stored, count_width);
      if (i == 1 && preferences->folders_cacher_unread != 0)
        column->Hide(true);
      if (i == 2 && preferences->folders_cacher_total != 0)
        column->Hide(true);
    }
    column->SetWidth(width);
    AddColumn(column, -1);
  }
}

// Read again at every selection, so a new value applies from the next one on.
int64 ParlecFolderList::selection_delay = 300000;

ParlecFolderList::~ParlecFolderList()
{
  // First, because the looper's bridges were made from this tree and the message list, and the
  // tree's rows are about to go.
  arrete_chargeur();
  delete fMenuLocal;
  delete fMenuImapServer;
  delete fMenuImapFolder;
  delete fMenuNewsServer;
  delete fMenuNewsFolder;
  delete fSelectionTimer;
  // Emptying the list below may report a selection change, which must not reach the freed timer.
  fSelectionTimer = nullptr;
  effacer_tout();
  DeleteColumns(this);
}

// Rebuilds the whole tree: the local folders first, then the server rows. The hierarchy is sorted
// beforehand because the rows are made in its order.
void ParlecFolderList::init()
{
  effacer_tout();
  DisableEvents();
  if (liste_hierarchique != nullptr) {
    liste_hierarchique->trier_arbre();
    int32 tops = liste_hierarchique->compte_level(0);
    int32 index = 0;
    // The recursive call moves `index` past a top folder and everything below it, so each pass
    // starts at the next top folder.
    for (int32 i = 0; i < tops && index < liste_hierarchique->CountItems(); i++)
      init(nullptr, &index);
    liste_hierarchique->contruit_popup_menu(nullptr, 'fiai');
    for (int32 i = 0; i < liste_hierarchique->CountItems(); i++)
      liste_hierarchique->mise_a_jour_dossier(i);
  }
  init_serveurs();
  EnableEvents();
  RedrawSelf();
}

// Makes the row of the folder at `*index` and, recursively, those below it. The hierarchy is a
// flat list in which a folder's descendants follow it with higher levels. For levels 0, 1, 2, 1, 0
// the first folder counts two direct children, stops at the last 0 and leaves `*index` at 4. The
// index must be valid on entry.
void ParlecFolderList::init(ParlecStringItemLocalFolderFile* parent, int32* index)
{
  FolderData* folder = liste_hierarchique->Folder(*index);
  auto* row = new ParlecStringItemLocalFolderFile(folder);
  if (parent != nullptr)
    parent->ajouter_dessous(row);
  else
    AddItem(row, -1, false);
  int32 level = folder->level;
  int32 children = 0;
  for (int32 i = *index + 1; i < liste_hierarchique->CountItems(); i++) {
    int32 other = liste_hierarchique->Folder(i)->level;
    if (other < level + 1)
      break;
    if (other == level + 1)
      children++;
  }
  (*index)++;
  if (children > 0) {
    for (int32 i = 0; i < children; i++)
      init(row, index);
    row->SetCollapsable(true);
    // Collapse keeps `ouvert` up to date, so a rebuilt tree shows the same folders open as before.
    row->SetCollapsed(folder->ouvert != 1);
  }
}

namespace {

// The directory of a local folder below the mail folder, as a node.
bool FolderNode(FolderData* folder, ParlecNode* node)
{
  if (folder == nullptr || liste_hierarchique == nullptr)
    return false;
  String path;
  liste_hierarchique->chemin_inverse(folder, &path);
  return node->SetTo(&dossier_files, path.Text()) == B_OK;
}

}  // namespace

// Writes the message list's column layout to the folder's directory, and the sorting and the
// selection to its record. All of it is read from the live list, so this must run before that list
// is emptied or given another folder's columns. Rows other than local folders are ignored.
void ParlecFolderList::sauve_parametres(int32 row)
{
  if (row < 0 || liste_archives == nullptr)
    return;
  auto* item = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(row));
  if (item == nullptr) {
    return;
  }
  ParlecNode node;
  if (!FolderNode(item->folder, &node)) {
    return;
  }
  for (int32 i = 0; i < liste_archives->CountColumns(); i++) {
    ParlecColonneInfo info;
    liste_archives->recuperer_info_colonne(i, &info);
    ecrire_info_dossier(&node, i, info);
  }
  FolderData* folder = item->folder;
  // A column position, which the message list's charge_parametres expects back as such.
  folder->tri = int8(liste_archives->SelectedColumn());
  folder->tri_reverse = false;
  folder->selection = liste_archives->CurrentSelection();
  if (folder->tri >= 0 && liste_archives->ColumnAt(folder->tri) != nullptr)
    folder->tri_reverse = liste_archives->ColumnAt(folder->tri)->SortOrder();
}

// The counterpart of sauve_parametres: reads the ten column entries from the folder's directory
// and hands them to the message list with the sorting kept in the folder record. If the directory
// cannot be opened, the list keeps its present columns.
void ParlecFolderList::charge_parametres(int32 row)
{
  if (row < 0 || liste_archives == nullptr)
    return;
  auto* item = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(row));
  if (item == nullptr) {
    return;
  }
  ParlecNode node;
  if (!FolderNode(item->folder, &node)) {
    return;
  }
  ParlecColonneInfo infos[10];
  for (int32 i = 0; i < 10; i++)
    lire_info_dossier(&node, i, &infos[i]);
  liste_archives->charge_parametres(infos, item->folder->tri, item->folder->tri_reverse ? 1 : 0);
  // An empty list has nothing to sort, but its columns have changed and must be drawn.
  if (liste_archives->CountItems() == 0)
    liste_archives->RedrawSelf();
  else
    liste_archives->Sort(-1);
}

FolderData* ParlecFolderList::SelectedFolder()
{
  auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(CurrentSelection()));
  return row != nullptr ? row->folder : nullptr;
}

// The codes are those that MessageReceived acts on when the selection timer's message arrives. A
// missing row, or one of another kind, gives 'clri', which empties the message list.
uint32 parlec_selection_code(const QVListItem* row)
{
  if (row == nullptr)
    return 'clri';
  if (dynamic_cast<const ParlecStringItemLocalFolderFile*>(row) != nullptr)
    return 'clfo';
  if (dynamic_cast<const ParlecStringItemIMAPServer*>(row) != nullptr)
    return 'cise';
  if (dynamic_cast<const ParlecStringItemIMAPFolder*>(row) != nullptr)
    return 'cifo';
  if (dynamic_cast<const ParlecStringItemNewsGroup*>(row) != nullptr)
    return 'cnfo';
  if (dynamic_cast<const ParlecStringItemNewsServer*>(row) != nullptr)
    return 'cnse';
  return 'clri';
}

void ParlecFolderList::SelectionChanged()
{
  QVListView::SelectionChanged();
  if (fSelectionTimer == nullptr)
    fSelectionTimer = new BTimer("selection_folders_delay", selection_delay, this, 'sefd');
  // Drops the notice still pending for the row selected before.
  fSelectionTimer->Stop();
  int32 index = CurrentSelection();
  if (index < 0) {
    // A cleared selection empties the message list at once.
    BMessage cleared('clri');
    cleared.AddInt32("index", -1);
    if (Looper() != nullptr)
      Looper()->PostMessage(&cleared, this);
    return;
  }
  // With events off no load is announced, though the pending notice is already gone; a cleared
  // selection, above, is posted regardless.
  if (!EventsEnabled())
    return;
  // A selection is reported once it has stayed, with the code of its row's
  // kind: moving through the tree with the keys loads only the folder the
  // moves end on.
  BMessage notice(parlec_selection_code(ItemAt(index)));
  notice.AddInt32("index", index);
  fSelectionTimer->SetMessage(&notice);
  fSelectionTimer->SetTarget(this);
  fSelectionTimer->SetDuration(selection_delay);
  fSelectionTimer->Start();
}

void ParlecFolderList::boutons_dossier(bool on)
{
  for (ParlecQVToolBarIcon* button : {bouton_sous_dossier, bouton_effacer})
    if (button != nullptr)
      button->active(on);
}

void ParlecFolderList::effacer_tout()
{
  DisableEvents();
  delete MakeEmpty(false);
  RedrawSelf();
  EnableEvents();
}

// Makes the looper and its two bridges at the first use, and gives null as long as there is no
// message list, so callers must test the result.
ParlecFoldersListLooper* ParlecFolderList::chargeur()
{
  if (fLooper == nullptr && liste_archives != nullptr) {
    fTreeBridge = new ParlecFolderTreeBridge(this);
    fListBridge = new ParlecMessageListBridge(liste_archives);
    fLooper = new ParlecFoldersListLooper(fTreeBridge, fListBridge);
  }
  return fLooper;
}

void ParlecFolderList::arrete_chargeur()
{
  if (fLooper == nullptr)
    return;
  // A load waiting for the window gives up rather than wait for this
  // thread, which holds it.
  fTreeBridge->close();
  fListBridge->close();
  // The looper holds pointers to both bridges, so it has to quit before they are deleted. The
  // fields are then null, which makes a second call harmless and lets chargeur build a new set.
  fLooper->safe_quit();
  fLooper = nullptr;
  delete fTreeBridge;
  delete fListBridge;
  fTreeBridge = nullptr;
  fListBridge = nullptr;
}

// Asks the looper to load a local folder; the rows arrive later. Other kinds of row are ignored,
// so callers need not check.
void ParlecFolderList::PostLoad(int32 index, bool force)
{
  auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(index));
  if (row == nullptr || liste_hierarchique == nullptr || chargeur() == nullptr)
    return;
  BMessage load(kParlecLoadLocalFolder);
  load.AddString("nom", row->folder->nom.Text() != nullptr ? row->folder->nom.Text() : "");
  load.AddInt32("index", index);
  // The folder's place in the hierarchy, which the looper reads it from.
  load.AddInt32("index_reel", liste_hierarchique->IndexOf(row->folder));
  if (force)
    load.AddBool("force", true);
  fLooper->PostMessage(&load);
}

// Asks for a load of the selected row, whatever its kind. Here "index_reel" is the row's full
// index in the tree, whereas in PostLoad it is the folder's place in the hierarchy.
void ParlecFolderList::PostRowLoad(uint32 code, bool get_next)
{
  if (chargeur() == nullptr)
    return;
  BMessage load(code);
  load.AddInt32("index", CurrentSelection());
  load.AddInt32("index_reel", FullCurrentSelection());
  // An IMAP folder names its account entry and server folder.
  if (auto* imap_row = dynamic_cast<ParlecStringItemIMAPFolder*>(ItemAt(CurrentSelection()))) {
    // Just the addresses travel in the message, so the account and folder records must still exist
    // when the looper reads them.
    load.AddPointer("account", imap_row->account);
    load.AddPointer("folder", imap_row->folder);
    load.AddString("nom", imap_row->folder != nullptr ? imap_row->folder->nom.Text() : "");
  }
  // A newsgroup names its server and group records, and the news loader
  // reads "next" for the next batch of articles.
  if (auto* news_row = dynamic_cast<ParlecStringItemNewsGroup*>(ItemAt(CurrentSelection()))) {
    load.AddPointer("server", news_row->server);
    load.AddPointer("group", news_row->group);
    if (get_next)
      load.AddBool("next", true);
  }
  if (get_next)
    load.AddBool("get_next", true);
  fLooper->PostMessage(&load);
}

void ParlecFolderList::Collapse(QVListItem* item, bool collapse, bool redraw)
{
  QVListView::Collapse(item, collapse, redraw);
  // Taken from the row after the base class has acted, not from `collapse`, so that the folder
  // records the state the row really has.
  if (auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(item))
    row->folder->ouvert = row->Collapsed() ? 0 : 1;
}

namespace {

void OpenMenuAsynchronously(BPopUpMenu* menu, QVPoint<int32> where)
{
  BPoint at(float(where.x), float(where.y));
  // The area in which a release counts as the opening click and keeps the menu up. For (100, 200)
  // it is (100, 204, 116, 214). The last argument of Go makes it return at once, so the window's
  // thread does not wait for the choice.
  BRect area(at.x, at.y + 4, at.x + 16, at.y + 14);
  menu->Go(at, true, true, area, true);
}

ParlecStringItemLocalFolderFile* LocalRow(QVListView* list, int32 index)
{
  return index >= 0 ? dynamic_cast<ParlecStringItemLocalFolderFile*>(list->ItemAt(index)) : nullptr;
}

}  // namespace

void (*ParlecFolderList::open_menu)(BPopUpMenu*, QVPoint<int32>) = OpenMenuAsynchronously;

// Built at the first use and then kept. enable_menu_local addresses the items by position, the
// separator being 3, so a new entry in the table means changing the positions there too.
BPopUpMenu* ParlecFolderList::menu_local()
{
  if (fMenuLocal == nullptr) {
    const struct {
      uint32 id;
      const char* label;
      uint32 code;
    } entries[] = {{1026, "Add Folder\xE2\x80\xA6", 'alfo'},
                   {1027, "Add Sub-Folder\xE2\x80\xA6", 'aslf'},
                   {1028, "Delete Folder", 'dflf'},
                   {0, nullptr, 0},
                   {1029, "Recreate Cache", 'rifo'},
                   {1030, "Copy settings to all folders", 'csfo'},
                   {1031, "Mark folder as read", 'mfar'},
                   {1032, "Properties\xE2\x80\xA6", 'pofo'}};
    auto* menu = new ParlecPopUpMenu("popup_local_folder");
    for (const auto& entry : entries) {
      if (entry.label == nullptr)
        menu->AddSeparatorItem();
      else
        menu->AddItem(new BMenuItem(qv_locale_string(entry.id, entry.label), new BMessage(entry.code)));
    }
    fMenuLocal = menu;
  }
  return fMenuLocal;
}

void ParlecFolderList::enable_menu_local(int32 selection)
{
  BPopUpMenu* menu = menu_local();
  // The four standard folders head the tree: they get no sub-folder and
  // cannot be deleted.
  for (int32 i : {1, 2})
    menu->ItemAt(i)->SetEnabled(selection > 3);
  // Needs some selected row. "Add Folder", at position 0, stays enabled even without one.
  for (int32 i = 4; i <= 7; i++)
    menu->ItemAt(i)->SetEnabled(selection >= 0);
}

// Stretches the names column over the room the visible counts leave, but not below its own width.
// With an area of 400, two counts of 50 and an own width of 120 it becomes 300; with an area of
// 200 it goes back to 120. True means the width changed and the caller must redraw.
bool ParlecFolderList::FillWidth()
{
  QVListColumn* names = FindColumnByID(0);
  if (names == nullptr || names->IsHidden() || ColumnBar() == nullptr)
    return false;
  // A width other than the one set here last was set from outside, by the user for instance, and
  // becomes the column's own width.
  if (names->Width() != fNamesShown)
    fNamesWidth = names->Width();
  // The header draws an empty cell after the last column unless the
  // columns reach the right edge of its area.
  const QVRect<int32> area = ColumnBar()->CellArea();
  int32 free = area.right - area.left;
  for (int32 i = 0; i < CountColumns(); i++) {
    QVListColumn* column = ColumnAt(i);
    if (column != names && !column->IsHidden() && column->Width() > 0)
      free -= column->Width();
  }
  const int32 width = std::max(fNamesWidth, free);
  fNamesShown = width;
  if (width == names->Width())
    return false;
  // The limit is raised first, so that it does not stand in the way of the new width.
  if (width > names->MaxWidth())
    names->SetMaxWidth(width);
  names->SetWidth(width);
  return true;
}

// The names column's own width, without the stretching. Own 120 shown as 300 gives 120; once the
// user has dragged it to 250 the answer is 250, even before FillWidth has run again.
int32 ParlecFolderList::largeur_dossiers()
{
  QVListColumn* names = FindColumnByID(0);
  if (names == nullptr)
    return 0;
  return names->Width() == fNamesShown && fNamesWidth > 0 ? fNamesWidth : names->Width();
}

void ParlecFolderList::FrameModified(QVRect<int32> frame, bool refresh)
{
  const bool widened = FillWidth();
  QVListView::FrameModified(frame, refresh);
  // The counts moved: every row and the header are drawn again.
  if (widened)
    RedrawSelf();
}

// A secondary click first selects the row as a primary click would, then opens the menu of that
// row's kind. Other buttons are swallowed.
bool ParlecFolderList::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (buttons == B_PRIMARY_MOUSE_BUTTON) {
    bool result = QVListView::MouseDown(point, B_PRIMARY_MOUSE_BUTTON, clicks);
    // The hide button's menu may have shown or hidden a count.
    if (FillWidth())
      RedrawSelf();
    return result;
  }
  if ((buttons & B_SECONDARY_MOUSE_BUTTON) == 0)
    return true;
  // The right edge holds the scroll bar.
  if (point.x > Frame().right - 16)
    return true;
  // Noted before the click, which moves the selection.
  bool local_before = LocalRow(this, CurrentSelection()) != nullptr;
  // The IMAP and news rows open their own menus.
  bool server_before = !local_before && ItemAt(CurrentSelection()) != nullptr;
  // SelectionChanged starts no load while events are off.
  if (!local_before && !server_before)
    DisableEvents();
  bool result = QVListView::MouseDown(point, B_PRIMARY_MOUSE_BUTTON, clicks);
  if (!local_before && !server_before) {
    EnableEvents();
    // With nothing selected before, the click only selects.
    return true;
  }
  // Asked for the row selected after the click. The local menu, by contrast, needs a local folder
  // both before and after: going from a server row to a local one opens nothing.
  BPopUpMenu* menu = menu_serveur(ItemAt(CurrentSelection()));
  if (menu == nullptr) {
    if (!local_before || LocalRow(this, CurrentSelection()) == nullptr)
      return result;
    menu = menu_local();
    enable_menu_local(CurrentSelection());
  }
  // The chosen command goes to the window, not to this list.
  if (Window() != nullptr)
    menu->SetTargetForItems(Window());
  QVPoint<int32> mouse;
  uint32 pressed = 0;
  GetMouse(&mouse, &pressed);
  open_menu(menu, ConvertToScreen(mouse));
  return result;
}

void ParlecFolderList::MouseHold(QVPoint<int32> point, uint32 buttons)
{
  if (buttons == B_PRIMARY_MOUSE_BUTTON)
    QVListView::MouseHold(point, buttons);
}

void ParlecFolderList::MouseUp(QVPoint<int32> point)
{
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
  // A column resized by its border.
  if (FillWidth())
    RedrawSelf();
}

// Fills the message with the path of the selected folder. Server rows and folders marked `interne`
// cannot be dragged. The running flag is left to DraggingRequested, unlike in the message list.
bool ParlecFolderList::prepare_drag(BMessage* message)
{
  if (message == nullptr || DragIsRunning() || liste_hierarchique == nullptr)
    return false;
  ParlecStringItemLocalFolderFile* row = LocalRow(this, CurrentSelection());
  if (row == nullptr || row->folder->interne)
    return false;
  String path;
  liste_hierarchique->chemin_inverse(row->folder, &path);
  message->what = kParlecDropFolder;
  message->RemoveName("folder");
  message->AddString("folder", path.Text() != nullptr ? path.Text() : "");
  return true;
}

void ParlecFolderList::DraggingRequested(QVPoint<int32> point, BMessage* message)
{
  if (!prepare_drag(message))
    return;
  SetDragIsRunning(true);
  // The outline of the dragged row, grabbed where it was pressed.
  QVPoint<int32> mouse;
  uint32 buttons = 0;
  GetMouse(&mouse, &buttons);
  QVRect<int32> row = ItemRect(CurrentSelection());
  QVRect<int32> outline(row.left - point.x, row.top - point.y, row.right - point.x,
                        row.bottom - point.y);
  outline.OffsetBy(mouse.x, mouse.y);
  DragMessage(message, outline, be_app);
  SetMarkingOffset(3);
}

// Passes the highlight on only where the drop could be taken: messages over a local folder, or
// over an IMAP folder while the message list has type 2, and folders over local rows. Over other
// rows the base class is not called.
void ParlecFolderList::RollOverItem(int32 index, const BMessage* message)
{
  bool local = LocalRow(this, index) != nullptr;
  // Messages of an IMAP folder may also go to another folder of the server.
  const bool imap_target = index >= 0 && dynamic_cast<ParlecStringItemIMAPFolder*>(ItemAt(index)) != nullptr &&
                           liste_archives != nullptr && liste_archives->type_liste() == 2;
  if (message != nullptr && (local || imap_target) && message->what == kParlecDropMessages) {
    SetMarkingOffset(0);
    QVListView::RollOverItem(index, message);
  } else if (message != nullptr && local && message->what == kParlecDropFolder) {
    SetMarkingOffset(3);
    QVListView::RollOverItem(index, message);
  } else if (ItemAt(index) == nullptr) {
    // Off the rows (or the end of a drag): the highlight goes.
    QVListView::RollOverItem(index, message);
  }
}

// A negative index takes the mark away and is always passed on. Otherwise a mark is set for
// dragged folders only, next to a local row that is not `interne`.
void ParlecFolderList::MarkItem(int32 index, const BMessage* message)
{
  if (index < 0) {
    QVListView::MarkItem(index, message);
    return;
  }
  ParlecStringItemLocalFolderFile* row = LocalRow(this, index);
  if (message != nullptr && message->what == kParlecDropFolder && row != nullptr &&
      !row->folder->interne)
    QVListView::MarkItem(index, message);
}

// Takes the target from the highlighted or marked row, not from the drop point. Messages coming
// from an IMAP list are dealt with at once; other accepted drops go to the looper, which does the
// work. False means the drop was not taken.
bool ParlecFolderList::MessageDropped(BMessage* message, QVPoint<int32>)
{
  int32 rolled = RollOveredItem();
  bool on_row = rolled >= 0 && rolled < CountItems();
  // Messages of an IMAP folder are moved and copied on the server, and to
  // a local folder as whole messages; only local folders take local
  // messages.
  if (message != nullptr && message->what == kParlecDropMessages && on_row && liste_archives != nullptr) {
    auto* imap_target = dynamic_cast<ParlecStringItemIMAPFolder*>(ItemAt(rolled));
    ParlecStringItemLocalFolderFile* local_target = LocalRow(this, rolled);
    const bool from_imap = liste_archives->type_liste() == 2;
    // Also entered for local messages dropped on a row that is no local folder: neither branch
    // below applies, so nothing is moved and the highlight just goes.
    if (from_imap || local_target == nullptr) {
      RollOverItem(-1, nullptr);
      bool copy = false;
      message->FindBool("mod_option", &copy);
      if (from_imap && imap_target != nullptr) {
        parlec_imap_drop(liste_archives, imap_target, copy);
      } else if (from_imap && local_target != nullptr && liste_hierarchique != nullptr) {
        String path;
        liste_hierarchique->chemin_inverse(local_target->folder, &path);
        // The Option key held when the drag began selects copying, 'coai', instead of 'fiai'.
        parlec_imap_messages(liste_archives, copy ? 'coai' : 'fiai', path.Text());
      }
      RedrawSelf();
      return true;
    }
  }
  bool taken = false;
  if (message != nullptr && message->what == kParlecDropMessages)
    taken = on_row;
  else if (message != nullptr && message->what == kParlecDropFolder)
    taken = MarkedItem() > -1 || on_row;
  if (taken && chargeur() != nullptr) {
    fLooper->PostMessage(message);
    return true;
  }
  RollOverItem(-1, nullptr);
  return false;
}

// Draws the rows whose folder is marked as changed and clears the marks. A folder without a
// visible row keeps its mark until it has one.
void ParlecFolderList::RedrawSelectif()
{
  for (int32 i = 0; i < CountItems(); i++) {
    auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(i));
    if (row != nullptr && row->folder->modifie) {
      DrawItem(i);
      row->folder->modifie = false;
    }
  }
}

void ParlecFolderList::MessageReceived(BMessage* message)
{
  // The three helpers see the message first; one that returns true has dealt with it.
  if (imap_command(message) || local_command(message) || news_command(message))
    return;
  switch (message->what) {
    case 'clfo': {
      // The selection is read afresh instead of the message's "index", as it may have moved since
      // the message was sent.
      int32 index = CurrentSelection();
      FolderData* folder = SelectedFolder();
      if (folder == nullptr || liste_archives == nullptr)
        return;
      liste_archives->set_type_liste(1);
      montre_imap(nullptr);
      bool force = false;
      message->FindBool("force", &force);
      // The four standard folders head the tree: they take no sub-folder
      // and cannot be deleted.
      boutons_dossier(index > 3);
      // The folder is already shown; "force" loads it all the same.
      if (!force && index == shown_index)
        return;
      // The folder left keeps its summary file and its layout.
      if (shown_index >= 0 && liste_archives->shown != nullptr) {
        liste_archives->shown->sauve_cache(false);
        sauve_parametres(shown_index);
      }
      shown_index = index;
      // Comes after the saving above, which reads the selection and the columns from this list.
      liste_archives->FullDeselectAll(false);
      liste_archives->vider();
      liste_archives->shown = folder;
      // The columns are restored before the load is posted, so that the rows arrive in a list
      // already laid out and sorted for this folder.
      charge_parametres(index);
      PostLoad(index, false);
      return;
    }
    case 'cifo': {
      auto* row = dynamic_cast<ParlecStringItemIMAPFolder*>(ItemAt(CurrentSelection()));
      if (row == nullptr || liste_archives == nullptr)
        return;
      // Before the list changes type and is emptied; with shown_index at -1 it does nothing.
      sauve_parametres(shown_index);
      liste_archives->set_type_liste(2);
      montre_imap(row);
      liste_archives->FullDeselectAll(false);
      liste_archives->effacer_tout();
      // The server folder's name joins the request with the IMAP folder
      // records.
      PostRowLoad(kParlecLoadImapFolder, false);
      return;
    }
    case 'cise': return;
    case 'cnfo':
    case 'rfng':
    case 'gxng':
    case 'cnse': {
      QVListItem* row = ItemAt(CurrentSelection());
      bool group = dynamic_cast<ParlecStringItemNewsGroup*>(row) != nullptr;
      bool server = dynamic_cast<ParlecStringItemNewsServer*>(row) != nullptr;
      // The code has to fit the row selected now, which may not be the one it was sent for: 'cnse'
      // needs a server row, the others a newsgroup.
      if (liste_archives == nullptr || (message->what == 'cnse' ? !server : !group))
        return;
      // The newsgroup keeps the list's column layout in its record, which
      // comes with the newsgroup records.
      liste_archives->set_type_liste(3);
      montre_imap(nullptr);
      liste_archives->FullDeselectAll(false);
      liste_archives->effacer_tout();
      // No local folder is shown any more, so selecting the same local row again loads it instead
      // of returning early.
      shown_index = -1;
      // A server row just leaves the list empty. For a newsgroup, 'gxng' asks for the next batch
      // of articles.
      if (message->what != 'cnse')
        PostRowLoad(kParlecLoadNewsFolder, message->what == 'gxng');
      return;
    }
    case 'wolf':
      // News offline: every news server drops its connection. The news
      // servers come with the news transport; none is connected before.
      return;
    case 'clri':
      shown_index = -1;
      boutons_dossier(false);
      if (liste_archives != nullptr) {
        liste_archives->FullDeselectAll(true);
        liste_archives->effacer_tout();
        liste_archives->affiche_nb_items();
      }
      return;
    case 'relo':
    case 'rifo':
      if (CurrentSelection() >= 0)
        PostLoad(CurrentSelection(), message->what == 'rifo');
      return;
    case 'tofo':
    case 'bofo':
    case 'prfo':
    case 'nxfo': {
      const char key = message->what == 'tofo' ? B_HOME
                       : message->what == 'bofo' ? B_END
                       : message->what == 'prfo' ? B_UP_ARROW
                                                 : B_DOWN_ARROW;
      const char bytes[2] = {key, 0};
      // Sent through KeyDown as a one-character string, so that the command moves the selection
      // just as the key would: 'prfo' acts as the up arrow.
      KeyDown(bytes, 0, 0);
      return;
    }
    case 'cofo':
    case 'exfo': {
      auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(CurrentSelection()));
      if (row != nullptr)
        Collapse(row, message->what == 'cofo', true);
      return;
    }
    case 'upac': {
      int8 news = 0;
      int8 mail = 0;
      message->FindInt8("status_mail", &mail);
      // Neither status given, or no news status and a mail status of 0: nothing to do. A mail
      // status of 1 rebuilds the tree, while 2 only redraws it.
      if (message->FindInt8("status_news", &news) != B_OK && mail == 0)
        return;
      // Accounts came or went: the IMAP and news server rows follow.
      if (news == 1 || news == -1 || mail == 1 || mail == -1)
        init();
      RedrawSelf();
      return;
    }
    default: QVListView::MessageReceived(message); return;
  }
}
