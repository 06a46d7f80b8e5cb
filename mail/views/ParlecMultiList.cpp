// The message list view: columns, counts, selection messages, indexing,
// navigation and confirmation. Its commands are in
// ParlecMultiList_Commands.cpp, its trees in ParlecMultiList_Threads.cpp.
#include "ParlecMultiList.h"

#include <stdio.h>

#include <algorithm>

#include "BTimer.h"
#include "MenuItem.h"
#include "ParlecArchive.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecMultiListColumn.h"
#include "ParlecMultiListItem.h"
#include "ParlecMultiListThread.h"
#include "ParlecNewsLooper.h"
#include "ParlecWrappers.h"
#include "PopUpMenu.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVGroupExpander.h"
#include "QVLocale.h"
#include "QVStatusText.h"

namespace {

const bigtime_t kSelectionDelay = 300000;

bigtime_t MarkDelay()
{
  return bigtime_t(preferences != nullptr ? preferences->mark_mail_as_read_v : 0) * 1000000;
}

struct ColumnSpec {
  int32 id;
  uint32 catalog;
  const char* text;
  bool picture;
};

const ColumnSpec kColumns[] = {
    {0, 1901, "Status", true},     {1, 1903, "Enclosures", true}, {2, 1905, "Priority", true},
    {3, 1907, "Direction", true},  {4, 1908, "Subject", false},   {5, 1909, "Address", false},
    {6, 1910, "When", false},      {7, 1911, "Account", false},   {8, 1912, "Size", false},
    {10, 0, "Threading", true},
};

ParlecBitmap* ColumnPicture(int32 id)
{
  switch (id) {
    case 0: return icones_barre_status;
    case 1: return icones_barre_enclosures;
    case 2: return icones_barre_priorite;
    case 3: return icones_barre_direction;
    case 10: return icones_barre_thread;
    default: return nullptr;
  }
}

}  // namespace

ParlecMultiList::ParlecMultiList() : QVListView(nullptr, 0)
{
  SetListDeleteMode(1);
  for (const ColumnSpec& spec : kColumns) {
    auto* column = new ParlecMultiListColumn();
    const char* label = spec.catalog != 0 ? qv_locale_string(spec.catalog, spec.text) : spec.text;
    if (spec.picture) {
      column->SetPopUpLabel(label);
      column->SetWidth(30);
      column->SetMinWidth(30);
      column->SetMaxWidth(30);
      column->SetID(uint32(spec.id));
      column->SetBitmap(ColumnPicture(spec.id));
      column->SetLabel("");
    } else {
      column->SetLabel(label);
      column->SetMinWidth(50);
      column->SetMaxWidth(500);
      column->SetID(uint32(spec.id));
      if (spec.id == 4)
        column->Threaded(true);
    }
    if (spec.id == 10)
      column->Hideable(false);
    AddColumn(column, -1);
  }
  affiche_nb_items();
  timer_selection = new BTimer("selection_archive_delay", kSelectionDelay, nullptr, 'sead');
  timer_mark = new BTimer("mark_as_read_delay", MarkDelay(), nullptr, 'mard');
  news_looper = new ParlecNewsLooper(fenetre_Parlec);
  batch = new ParlecMultiListThread(this);
  popup_header_format = new BPopUpMenu("popup_header_format", true, true);
  popup_header_format->AddItem(
      new BMenuItem(qv_locale_string(10104, "Normal"), new BMessage('hfnl')));
  popup_header_format->AddItem(new BMenuItem(qv_locale_string(10103, "All"), new BMessage('hfal')));
  popup_header_format->SetRadioMode(true);
}

ParlecMultiList::~ParlecMultiList()
{
  // The batch object cancels what is queued, stops the running batch
  // before its next message and joins its thread.
  delete batch;
  batch = nullptr;
  delete timer_selection;
  delete timer_mark;
  // The looper ends and deletes itself once it has finished the article it
  // may be fetching.
  if (news_looper != nullptr)
    news_looper->safe_quit();
  news_looper = nullptr;
  delete popup_header_format;
  // The rows go first, then the columns, which the toolkit does not own.
  SetListDeleteMode(0);
  delete MakeEmpty(false);
  while (QVListColumn* column = ColumnAt(0)) {
    RemoveColumn(column);
    delete column;
  }
}

ParlecListFamily parlec_list_family(uint32 code)
{
  switch (code) {
    case 'fime': case 'lame': case 'nxme': case 'nxum': case 'nxth': case 'nxut':
    case 'prme': case 'prum': case 'prth': case 'prut': case 'sela': case 'dela':
    case 'rema': case 'netr': case 'prtr':
      return ParlecListFamily::kNavigation;
    case 'carc': case 'iclk': case 'nclk': case 'mard': case 'sfar': case 'isel': case 'nsel':
    case 'vmai': case 'nler': case 'nlcr': case 'expp': case 'chen': case 'chhf': case 'COPY':
      return ParlecListFamily::kPreview;
    case 'amai': case 'nmwi': case 'nmto': case 'rmai': case 'rmaa': case 'rmaw': case 'rmwa':
    case 'fmai': case 'fmat': case 'fmaw': case 'rdma': case 'rdmt': case 'rdmw': case 'smaa':
      return ParlecListFamily::kCompose;
    case 'sta=': case 'prim': case 'prip': case 'chac': case 'coai': case 'fiai': case 'dmai':
      return ParlecListFamily::kBatch;
    case 'savm': case 'ravm': case 'prse': case 'prin': case 'mkfi': case 'adte': case 'sead':
      return ParlecListFamily::kSave;
    default: break;
  }
  if (ParlecMultiListThread::function_name(code) != nullptr)
    return ParlecListFamily::kBatch;
  return ParlecListFamily::kBase;
}

void ParlecMultiList::set_type_liste(int8 kind)
{
  type = kind;
  switch (kind) {
    case 1: SetMessage('sfar'); break;
    case 2: SetMessage('isel'); break;
    case 3: SetMessage('nsel'); break;
    default: break;
  }
}

void ParlecMultiList::recuperer_info_colonne(int32 position, ParlecColonneInfo* info)
{
  QVListColumn* column = ColumnAt(position);
  if (column == nullptr || info == nullptr)
    return;
  info->largeur = int16(column->Width());
  info->cacher = column->IsHidden() ? 1 : 0;
  info->id = int8(column->ID());
}

// --- Indexing ------------------------------------------------------------------

bool ParlecMultiList::threaded()
{
  int32 selected = SelectedColumn();
  QVListColumn* column = selected >= 0 ? ColumnAt(selected) : nullptr;
  return column != nullptr && column->ID() == 10;
}

ParlecMultiListItem* ParlecMultiList::ItemAt(int32 index)
{
  int32 selected = SelectedColumn();
  QVListColumn* column = selected >= 0 ? ColumnAt(selected) : nullptr;
  if (column == nullptr)
    return nullptr;
  QVListItem* row = column->ID() == 10 ? QVListView::FullItemAt(index) : QVListView::ItemAt(index);
  return static_cast<ParlecMultiListItem*>(row);
}

ParlecMultiListItem* ParlecMultiList::FullItemAt(int32 index) { return ItemAt(index); }

int32 ParlecMultiList::CountItems()
{
  int32 selected = SelectedColumn();
  QVListColumn* column = selected >= 0 ? ColumnAt(selected) : nullptr;
  if (column == nullptr)
    return 0;
  return column->ID() == 10 ? QVListView::FullCountItems() : QVListView::CountItems();
}

int32 ParlecMultiList::FullCountItems() { return CountItems(); }

int32 ParlecMultiList::recherche_ref(entry_ref ref)
{
  const int32 count = CountItems();
  for (int32 i = 0; i < count; i++) {
    // The row's own copy of its file counts too: a message moved away takes
    // its record, and the record's reference, to its new folder.
    ParlecMultiListItem* row = ItemAt(i);
    if (row != nullptr && ((row->ref != nullptr && *row->ref == ref) ||
                           (row->cache != nullptr && row->cache->ref != nullptr &&
                            *row->cache->ref == ref)))
      return i;
  }
  return -1;
}

int32 ParlecMultiList::compte_non_lu()
{
  if (!fUnreadValid) {
    // Every row of the tree counts, collapsed replies included.
    // One walk over the rows (asking for each by index walks from the first).
    int32 unread = 0;
    for (QVListItem* at = FirstItem(); at != nullptr; at = at->CollapsedTraverse(true)) {
      auto* row = dynamic_cast<ParlecMultiListItem*>(at);
      if (row != nullptr && row->cache != nullptr && row->cache->status == 1)
        unread++;
    }
    fUnread = unread;
    fUnreadValid = true;
  }
  return fUnread;
}

int32 ParlecMultiList::compte_mail_status(int32 status, bool selected_only)
{
  int32 found = 0;
  const int32 count = CountItems();
  for (int32 i = 0; i < count; i++) {
    ParlecMultiListItem* row = ItemAt(i);
    if (row == nullptr || row->cache == nullptr || row->cache->status != status)
      continue;
    if (!selected_only || FullIsItemSelected(i))
      found++;
  }
  return found;
}

int32 ParlecMultiList::compte_mail_sens(int32 direction, bool selected_only)
{
  int32 found = 0;
  const int32 count = CountItems();
  for (int32 i = 0; i < count; i++) {
    ParlecMultiListItem* row = ItemAt(i);
    if (row == nullptr || row->cache == nullptr || row->cache->sens != direction)
      continue;
    if (!selected_only || FullIsItemSelected(i))
      found++;
  }
  return found;
}

bool ParlecMultiList::is_selection_threaded()
{
  const int32 count = QVListView::FullCountItems();
  for (int32 i = 0; i < count; i++) {
    QVListItem* row = QVListView::FullItemAt(i);
    if (row == nullptr || !FullIsItemSelected(i))
      continue;
    if (row->Level() >= 1 || row->ChildItemPresent())
      return true;
  }
  return false;
}

// --- Rows ----------------------------------------------------------------------

bool ParlecMultiList::AddItem(ParlecMultiListItem* row, bool redraw) { return AddItem(row, -1, redraw); }

bool ParlecMultiList::AddItem(ParlecMultiListItem* row, int32 index, bool redraw)
{
  const bool valid = fUnreadValid;
  bool added = QVListView::AddItem(row, index, redraw);
  if (added && valid && fUnreadValid && row != nullptr && row->cache != nullptr &&
      row->cache->status == 1)
    fUnread++;
  else if (!added)
    fUnreadValid = valid && fUnreadValid;
  affiche_nb_items();
  return added;
}

bool ParlecMultiList::AddList(QVList<QVListItem*>* rows, int32 index, bool redraw)
{
  int32 unread = 0;
  if (rows != nullptr) {
    for (int32 i = 0; i < rows->CountItems(); i++) {
      auto* row = static_cast<ParlecMultiListItem*>(rows->ItemAt(i));
      if (row != nullptr && row->cache != nullptr && row->cache->status == 1)
        unread++;
    }
  }
  const bool valid = fUnreadValid;
  bool added = QVListView::AddList(rows, index, redraw);
  if (added && valid && fUnreadValid)
    fUnread += unread;
  else
    fUnreadValid = false;
  affiche_nb_items();
  return added;
}

bool ParlecMultiList::AddListFast(QVList<QVListItem*>* rows, bool redraw)
{
  bool added = QVListView::AddListFast(rows, redraw);
  fUnreadValid = false;
  affiche_nb_items();
  return added;
}

bool ParlecMultiList::AddItemSorted(QVListItem* row, qv_list_compare compare, bool flag, bool redraw)
{
  fUnreadValid = false;
  return QVListView::AddItemSorted(row, compare, flag, redraw);
}

int32 ParlecMultiList::UnreadIn(QVListItem* item)
{
  int32 unread = 0;
  auto* row = dynamic_cast<ParlecMultiListItem*>(item);
  if (row != nullptr && row->cache != nullptr && row->cache->status == 1)
    unread++;
  for (QVListItem* child = item != nullptr ? item->ChildItem() : nullptr; child != nullptr;
       child = child->NextItem())
    unread += UnreadIn(child);
  return unread;
}

bool ParlecMultiList::AddItemAfter(QVListItem* row, QVListItem* after, bool redraw)
{
  const bool valid = fUnreadValid;
  const bool added = QVListView::AddItemAfter(row, after, redraw);
  if (added && valid && fUnreadValid)
    fUnread += UnreadIn(row);
  return added;
}

bool ParlecMultiList::AddItemUnder(QVListItem* parent, QVListItem* row, int32 index, bool redraw)
{
  fUnreadValid = false;
  return QVListView::AddItemUnder(parent, row, index, redraw);
}

bool ParlecMultiList::AddItemUnderSorted(QVListItem* parent, QVListItem* row,
                                         qv_list_compare compare, bool flag, bool redraw)
{
  fUnreadValid = false;
  return QVListView::AddItemUnderSorted(parent, row, compare, flag, redraw);
}

bool ParlecMultiList::InsertItemUnder(QVListItem* parent, QVListItem* row, bool redraw)
{
  fUnreadValid = false;
  return QVListView::InsertItemUnder(parent, row, redraw);
}

bool ParlecMultiList::RemoveItemFrom(QVListItem* parent, QVListItem* row, bool redraw)
{
  fUnreadValid = false;
  return QVListView::RemoveItemFrom(parent, row, redraw);
}

QVListItem* ParlecMultiList::RemoveItemFrom(QVListItem* parent, int32 index, bool redraw)
{
  fUnreadValid = false;
  return QVListView::RemoveItemFrom(parent, index, redraw);
}

bool ParlecMultiList::RemoveItem(QVListItem* row, bool redraw)
{
  fUnreadValid = false;
  return QVListView::RemoveItem(row, redraw);
}

QVListItem* ParlecMultiList::RemoveItem(int32 index, bool redraw)
{
  fUnreadValid = false;
  return QVListView::RemoveItem(index, redraw);
}

bool ParlecMultiList::RemoveItems(int32 from, int32 to, bool redraw)
{
  fUnreadValid = false;
  return QVListView::RemoveItems(from, to, redraw);
}

QVListItem* ParlecMultiList::MakeEmpty(bool redraw)
{
  QVListItem* rows = QVListView::MakeEmpty(redraw);
  fUnread = 0;
  fUnreadValid = true;
  return rows;
}

bool ParlecMultiList::RemoveItem(ParlecMultiListItem* row)
{
  if (row == nullptr)
    return false;
  bool removed = row->SuperItem() != nullptr ? RemoveItemFrom(row->SuperItem(), row, false)
                                             : QVListView::RemoveItem(row, false);
  // Removing a parent may keep or take its replies: the count is made again.
  fUnreadValid = false;
  ClearPreviewWhenEmpty();
  return removed;
}

QVListItem* ParlecMultiList::RemoveItem(int32 index)
{
  QVListItem* removed = QVListView::RemoveItem(index, false);
  fUnreadValid = false;
  ClearPreviewWhenEmpty();
  return removed;
}

void ParlecMultiList::ClearPreviewWhenEmpty()
{
  if (preview != nullptr && CountItems() == 0)
    preview->clear(true);
}

void ParlecMultiList::effacer_tout(bool redraw)
{
  DisableEvents();
  // Replies go with their thread: the toolkit frees children of a removed
  // row only in delete mode 0.
  SetListDeleteMode(0);
  delete MakeEmpty(redraw);
  SetListDeleteMode(1);
  fUnread = 0;
  fUnreadValid = true;
  affiche_nb_items();
  if (preview != nullptr) {
    BWindow* window = Window();
    if (window == nullptr || window->Lock()) {
      preview->clear(true);
      if (window != nullptr)
        window->Unlock();
    }
  }
  for (int32 i = 0; i < kButtons; i++)
    if (i != kCompose && boutons[i] != nullptr)
      boutons[i]->active(false);
  EnableEvents();
}

void ParlecMultiList::RenderSetup(bool refresh)
{
  // The fonts may have changed: the rows are measured again.
  row_height = -1;
  QVListView::RenderSetup(refresh);
}

// --- Counts and selection --------------------------------------------------------

std::string ParlecMultiList::counts_text(int32 n, int32 u)
{
  const char* word = n == 0   ? qv_locale_string(6000, "messages")
                     : n == 1 ? qv_locale_string(6001, "message")
                              : qv_locale_string(6002, "messages");
  const char* unread = u == 0   ? qv_locale_string(6003, "unread messages")
                       : u == 1 ? qv_locale_string(6004, "unread message")
                                : qv_locale_string(6005, "unread messages");
  char buffer[512];
  snprintf(buffer, sizeof buffer, "%ld %s - %ld %s", long(n), word, long(u), unread);
  return buffer;
}

void ParlecMultiList::RowChanged(QVListItem* row)
{
  unread_changed();
  const int32 visible = row != nullptr ? IndexOfItem(row) : -1;
  if (visible >= 0)
    DrawItem(visible);
}

void ParlecMultiList::affiche_nb_items()
{
  RedrawFolderList();
  if (compteur == nullptr)
    return;
  std::string text = counts_text(CountItems(), compte_non_lu());
  compteur->SetLabel(text.c_str(), true);
}

void ParlecMultiList::SelectionChanged()
{
  timer_selection->Stop(true);
  timer_mark->Stop(true);
  BHandler* target = Target();
  if (target == nullptr)
    target = Window();
  if (CurrentSelection() == -1) {
    BMessage message('carc');
    message.AddInt32("index", -1);
    Invoke(&message);
    return;
  }
  uint32 code = 0;
  switch (type) {
    case 1: code = 'carc'; break;
    case 2: code = 'iclk'; break;
    case 3: code = 'nclk'; break;
    default: break;
  }
  if (!EventsEnabled())
    return;
  BMessage message(code);
  message.AddInt32("index", CurrentSelection());
  timer_selection->SetMessage(&message);
  timer_selection->SetTarget(target);
  timer_selection->SetDuration(kSelectionDelay);
  timer_selection->Start();
  if (preferences != nullptr && preferences->mark_mail_as_read != 0 && preview != nullptr &&
      expander != nullptr && expander->Value()) {
    timer_mark->SetMessage('mard');
    timer_mark->SetTarget(target);
    timer_mark->SetDuration(MarkDelay());
    timer_mark->Start();
  }
}

bool ParlecMultiList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && (bytes[0] == 127 || bytes[0] == 8) && CurrentSelection() >= 0 &&
      type != 3) {
    BMessage message('dmai');
    Invoke(&message);
    return true;
  }
  if ((modifiers & 0x2) != 0)
    return false;
  return QVListView::KeyDown(bytes, modifiers, key);
}

bool ParlecMultiList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

// --- Navigation ------------------------------------------------------------------

bool ParlecMultiList::Matches(ParlecMultiListItem* row, bool unread_only, bool any_direction)
{
  if (row == nullptr || row->cache == nullptr)
    return false;
  if (unread_only && row->cache->status != 1)
    return false;
  if (!any_direction && row->cache->sens != 1)
    return false;
  return true;
}

entry_ref* ParlecMultiList::SelectRow(int32 index)
{
  ParlecMultiListItem* row = ItemAt(index);
  if (row == nullptr || row->cache == nullptr)
    return nullptr;
  FullSelect(index, true);
  JumpToSelected();
  return row->cache->ref;
}

namespace {

bool SameRef(const entry_ref* a, const entry_ref* b)
{
  return a != nullptr && b != nullptr && *a == *b;
}

}  // namespace

entry_ref* ParlecMultiList::next_mail(entry_ref* current, bool wrap, bool unread_only,
                                      bool any_direction)
{
  if (current == nullptr)
    return CountItems() > 0 ? SelectRow(0) : nullptr;
  const int32 i = recherche_ref(*current);
  ParlecMultiListItem* here = i >= 0 ? ItemAt(i) : nullptr;
  if (here == nullptr)
    return nullptr;
  const int32 count = CountItems();
  for (int32 j = i + 1; j < count; j++) {
    ParlecMultiListItem* row = ItemAt(j);
    if (Matches(row, unread_only, any_direction) && !SameRef(row->cache->ref, current))
      return SelectRow(j);
  }
  if (wrap) {
    for (int32 j = 0; j < count; j++) {
      ParlecMultiListItem* row = ItemAt(j);
      if (Matches(row, unread_only, any_direction) && !SameRef(row->cache->ref, current))
        return SelectRow(j);
    }
    return nullptr;
  }
  // Without wrap the row above is selected and the current message
  // answered, as callers that delete the current message rely on.
  if (!any_direction && (here->cache == nullptr || here->cache->sens != 1))
    return nullptr;
  SelectRow(i - 1);
  return here->cache != nullptr ? here->cache->ref : nullptr;
}

entry_ref* ParlecMultiList::next_thread(entry_ref* current, bool wrap, bool unread_only,
                                        bool any_direction)
{
  if (current == nullptr)
    return CountItems() > 0 ? SelectRow(0) : nullptr;
  const int32 i = recherche_ref(*current);
  ParlecMultiListItem* here = i >= 0 ? ItemAt(i) : nullptr;
  if (here == nullptr)
    return nullptr;
  const int32 count = CountItems();
  bool passed_start = false;
  for (int32 j = i + 1; j < count; j++) {
    ParlecMultiListItem* row = ItemAt(j);
    if (row != nullptr && row->Level() == 0)
      passed_start = true;
    if (passed_start && Matches(row, unread_only, any_direction) &&
        !SameRef(row->cache->ref, current))
      return SelectRow(j);
  }
  if (wrap) {
    for (int32 j = 0; j < count; j++) {
      ParlecMultiListItem* row = ItemAt(j);
      if (Matches(row, unread_only, any_direction) && !SameRef(row->cache->ref, current))
        return SelectRow(j);
    }
    return nullptr;
  }
  if (!any_direction && (here->cache == nullptr || here->cache->sens != 1))
    return nullptr;
  SelectRow(i - 1);
  return here->cache != nullptr ? here->cache->ref : nullptr;
}

entry_ref* ParlecMultiList::previous_mail(entry_ref* current, bool unread_only, bool any_direction)
{
  if (current == nullptr)
    return CountItems() > 0 ? SelectRow(0) : nullptr;
  const int32 i = recherche_ref(*current);
  if (i < 0 || ItemAt(i) == nullptr)
    return nullptr;
  for (int32 j = i - 1; j >= 0; j--)
    if (Matches(ItemAt(j), unread_only, any_direction))
      return SelectRow(j);
  for (int32 j = CountItems() - 1; j >= 0; j--)
    if (Matches(ItemAt(j), unread_only, any_direction))
      return SelectRow(j);
  return nullptr;
}

entry_ref* ParlecMultiList::previous_thread(entry_ref* current, bool unread_only,
                                            bool any_direction)
{
  if (current == nullptr)
    return CountItems() > 0 ? SelectRow(0) : nullptr;
  const int32 i = recherche_ref(*current);
  if (i < 0 || ItemAt(i) == nullptr)
    return nullptr;
  bool met_start = false;
  for (int32 j = i - 1; j >= 0; j--) {
    ParlecMultiListItem* row = ItemAt(j);
    if (row != nullptr && row->Level() == 0)
      met_start = true;
    if (met_start && Matches(row, unread_only, any_direction))
      return SelectRow(j);
  }
  for (int32 j = CountItems() - 1; j >= 0; j--)
    if (Matches(ItemAt(j), unread_only, any_direction))
      return SelectRow(j);
  return nullptr;
}

// --- Confirmation and the preview selection ----------------------------------------

bool ParlecMultiList::ask_confirmation()
{
  if (preferences == nullptr || preferences->ask_confirmation_processing == 0)
    return true;
  const int32 n = CountSelectedItems();
  if (n <= preferences->ask_confirmation_processing_v)
    return true;
  char text[512];
  snprintf(text, sizeof text, "%s%ld%s", qv_locale_string(1915, "You have selected "), long(n),
           qv_locale_string(1916, " mail, do you want to process all of them?"));
  QVAlert* alert = new QVAlert(text, qv_locale_string(4, "No"), qv_locale_string(3, "Yes"),
                               nullptr, nullptr, nullptr);
  return alert->Go() != 0;
}

void ParlecMultiList::ajuste_selection(int32* start, int32* end)
{
  const int32 header = PreviewHeaderLength();
  *start -= header;
  *end -= header;
  if (*start < 0) {
    if (*end < 0) {
      *start = -1;
      *end = -1;
      return;
    }
    *start = 0;
  }
  if (*end < 0)
    *end = 0;
}

void ParlecMultiList::boutons_selection(bool on)
{
  for (int32 i = 0; i < kButtons; i++)
    if (i != kCompose && boutons[i] != nullptr)
      boutons[i]->active(on);
}

std::vector<entry_ref> ParlecMultiList::batch_refs()
{
  std::vector<entry_ref> refs;
  const int32 count = CountItems();
  const int32 current = FullCurrentSelection();
  for (int32 i = 0; i < count; i++) {
    ParlecMultiListItem* row = ItemAt(i);
    if (row == nullptr || (!row->IsSelected() && i != current))
      continue;
    if (row->cache != nullptr && row->cache->ref != nullptr)
      refs.push_back(*row->cache->ref);
  }
  return refs;
}
