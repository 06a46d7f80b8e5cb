#include "ParlecMainLists.h"

#include <strings.h>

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
#include "QVListColumn.h"
#include "QVLocale.h"
#include "ParlecWrappers.h"
#include "QVStringItem.h"
#include "ParlecShellServices.h"

int32 parlec_message_column_width(int32 id)
{
  switch (id) {
    case 0: case 1: case 2: case 3: case 10: return 30;
    case 4: case 5: case 6: case 7: return 190;
    case 8: return 100;
    default: return -1;
  }
}

void parlec_normalize_column(ParlecColonneInfo* info, int32 position)
{
  if (info->cacher == -1)
    info->cacher = 0;
  if (info->id == -1)
    info->id = int8(position);
  if (info->id == 9)
    info->id = 10;
  if (info->largeur < 0) {
    int32 width = parlec_message_column_width(info->id);
    if (width > 0)
      info->largeur = int16(width);
  }
  if (info->largeur > 500)
    info->largeur = 500;
}

// --- Message rows ---------------------------------------------------------------

void ParlecMessageRow::RenderSetup(QVControl* target)
{
  // Every row of a list has the height of the list font: it is measured
  // once per setting-up of the list, not once per row.
  auto* list = dynamic_cast<ParlecArchivesList*>(target);
  if (list != nullptr && list->row_height > 0) {
    baseline = list->row_baseline;
    SetHeight(list->row_height);
    return;
  }
  int32 ascent = 0;
  QVPoint<int32> size = target->StringSize("Test", &ascent, nullptr, -1, 0, false);
  baseline = ascent;
  SetHeight(parlec_folder_row_height(size.y));
  if (list != nullptr) {
    list->row_height = parlec_folder_row_height(size.y);
    list->row_baseline = ascent;
  }
}

void ParlecArchivesList::RenderSetup(bool refresh)
{
  // The font may have changed: the rows are measured again.
  row_height = -1;
  QVListView::RenderSetup(refresh);
}

void ParlecMessageRow::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  if (record == nullptr || column == nullptr)
    return;
  const int32 room = cell.right - cell.left - 8;
  if (room <= 0)
    return;
  std::string text;
  switch (column->ID()) {
    case 0:
      // New mail is marked with a dot, mail being written with a pen.
      if (record->status == 1)
        text = "\xe2\x97\x8f";
      else if (record->status == 3)
        text = "\xe2\x9c\x8e";
      break;
    case 1:
      if (record->enclosures > 0)
        text = "+";
      break;
    case 4: text = record->sujet.Text() != nullptr ? record->sujet.Text() : ""; break;
    case 5: {
      const String& address = record->sens == 1 ? record->adresse_to : record->adresse_from;
      text = address.Text() != nullptr ? address.Text() : "";
      break;
    }
    case 6: {
      time_t when = time_t(record->date);
      struct tm parts;
      char buffer[64] = "";
      if (when != 0 && localtime_r(&when, &parts) != nullptr)
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &parts);
      text = buffer;
      break;
    }
    case 7: text = record->account.Text() != nullptr ? record->account.Text() : ""; break;
    case 8: {
      char buffer[32];
      if (record->size < 1024)
        std::snprintf(buffer, sizeof buffer, "%lld B", (long long)record->size);
      else
        std::snprintf(buffer, sizeof buffer, "%lld KB", (long long)((record->size + 1023) / 1024));
      text = buffer;
      break;
    }
    default: break;
  }
  if (text.empty())
    return;
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  BFont font(target->Font());
  if (record->status == 1 && preferences != nullptr)
    font = preferences->font_liste_bold;
  QVPoint<int32> at(cell.left + 5, cell.top + baseline + 2);
  target->DrawStringFast(text.c_str(), at, &font, &color, room);
}

bool ParlecMessageRow::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  QVListView* list = ListView();
  if (buttons == B_PRIMARY_MOUSE_BUTTON && list != nullptr && record != nullptr &&
      (record->status == 1 || record->status == 2)) {
    int32 left = 0;
    for (int32 i = 0; i < list->CountColumns(); i++) {
      QVListColumn* column = list->ColumnAt(i);
      if (column == nullptr || column->IsHidden())
        continue;
      if (column->ID() == 0) {
        if (where.x > left && where.x < left + column->Width()) {
          record->status = record->status == 1 ? 2 : 1;
          if (record->ref != nullptr) {
            ParlecMail mail(record->ref);
            if (mail.erreur() == B_OK)
              mail.set_status(record->status);
          }
          int32 index = list->IndexOfItem(this);
          if (index >= 0)
            list->DrawItem(index);
          if (auto* messages = dynamic_cast<ParlecArchivesList*>(list)) {
            messages->mise_a_jour_dossier();
            messages->affiche_nb_items();
          }
          return false;
        }
        break;
      }
      left += column->Width();
    }
  }
  return QVListItem::MouseDown(where, buttons, clicks);
}

// --- Row comparisons -------------------------------------------------------------

namespace {

const ParlecDataCache* RecordOf(const QVListItem* item)
{
  auto* row = dynamic_cast<const ParlecMessageRow*>(item);
  return row != nullptr ? row->record : nullptr;
}

template <typename T>
int32 Order(T a, T b, bool ascending)
{
  int32 c = a < b ? -1 : (a > b ? 1 : 0);
  return ascending ? c : -c;
}

int32 TextOrder(const char* a, const char* b, bool ascending)
{
  int32 c = strcasecmp(a != nullptr ? a : "", b != nullptr ? b : "");
  c = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return ascending ? c : -c;
}

// Compares two rows by one key of their records; a row without a record
// comes first.
template <typename Key>
int32 ByRecord(const QVListItem* a, const QVListItem* b, bool ascending, Key key)
{
  const ParlecDataCache* ra = RecordOf(a);
  const ParlecDataCache* rb = RecordOf(b);
  if (ra == nullptr || rb == nullptr)
    return Order(ra != nullptr, rb != nullptr, ascending);
  return key(*ra, *rb, ascending);
}

const char* AddressOf(const ParlecDataCache& record)
{
  return (record.sens == 1 ? record.adresse_to : record.adresse_from).Text();
}

// The subject without one leading reply prefix when the preference asks.
std::string SortSubject(const String& subject)
{
  std::string text = subject.Text() != nullptr ? subject.Text() : "";
  if (preferences != nullptr && preferences->smart_sort != 0 &&
      (text.compare(0, 4, "Re: ") == 0 || text.compare(0, 4, "RE: ") == 0))
    text.erase(0, 4);
  return text;
}

}  // namespace

int32 compare_mail_status(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return Order(x.status, y.status, up);
  });
}

int32 compare_mail_enclosure(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return Order(x.enclosures, y.enclosures, up);
  });
}

int32 compare_mail_priorite(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return Order(x.priority, y.priority, up);
  });
}

int32 compare_mail_sens(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return Order(x.sens, y.sens, up);
  });
}

int32 compare_mail_sujet(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return TextOrder(SortSubject(x.sujet).c_str(), SortSubject(y.sujet).c_str(), up);
  });
}

int32 compare_mail_adresse(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return TextOrder(AddressOf(x), AddressOf(y), up);
  });
}

int32 compare_mail_when(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return Order(int32(x.date), int32(y.date), up);
  });
}

int32 compare_mail_account(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return TextOrder(x.account.Text(), y.account.Text(), up);
  });
}

int32 compare_mail_size(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y, bool up) {
    return Order(int64(x.size), int64(y.size), up);
  });
}

qv_list_compare parlec_message_compare(int32 id)
{
  switch (id) {
    case 0: return compare_mail_status;
    case 1: return compare_mail_enclosure;
    case 2: return compare_mail_priorite;
    case 3: return compare_mail_sens;
    case 4: return compare_mail_sujet;
    case 5: return compare_mail_adresse;
    case 6: return compare_mail_when;
    case 7: return compare_mail_account;
    case 8: return compare_mail_size;
    default: return nullptr;
  }
}

void ParlecMessageColumn::Sort()
{
  qv_list_compare compare = parlec_message_compare(int32(ID()));
  if (ListView() != nullptr && compare != nullptr)
    ListView()->SortItems(compare, SortOrder(), false, true);
}

// --- Message list ---------------------------------------------------------------

namespace {

struct ColumnSpec {
  int32 id;
  uint32 label_id;
  const char* label;
  bool threading;
};

const ColumnSpec kMessageColumns[] = {
    {0, 1901, "Status", false},    {1, 1903, "Enclosures", false}, {2, 1905, "Priority", false},
    {3, 1907, "Direction", false}, {4, 1908, "Subject", false},    {5, 1909, "Address", false},
    {6, 1910, "When", false},      {7, 1911, "Account", false},    {8, 1912, "Size", false},
    {10, 0, "Threading", true},
};

void DeleteColumns(QVListView* list)
{
  // The list does not own the columns it was given.
  while (QVListColumn* column = list->ColumnAt(0)) {
    list->RemoveColumn(column);
    delete column;
  }
}

}  // namespace

ParlecArchivesList::ParlecArchivesList() : QVListView("liste_archives", 0)
{
  SetListMode(1);
  for (const ColumnSpec& spec : kMessageColumns) {
    auto* column = new ParlecMessageColumn();
    column->SetID(uint32(spec.id));
    int32 width = parlec_message_column_width(spec.id);
    if (spec.id <= 3 || spec.threading) {
      // The narrow icon columns show their name in the pop-up only.
      column->SetLabel("");
      column->SetPopUpLabel(spec.label_id != 0 ? qv_locale_string(spec.label_id, spec.label)
                                               : spec.label);
      column->SetMinWidth(30);
      column->SetMaxWidth(30);
    } else {
      column->SetLabel(qv_locale_string(spec.label_id, spec.label));
      column->SetMinWidth(50);
      column->SetMaxWidth(500);
    }
    column->SetWidth(width);
    if (spec.threading)
      column->Hideable(false);
    AddColumn(column, -1);
  }
}

ParlecArchivesList::~ParlecArchivesList()
{
  effacer_tout();
  DeleteColumns(this);
}

void ParlecArchivesList::effacer_tout()
{
  // The first detached row deletes the rows linked after it.
  delete MakeEmpty(false);
  shown = nullptr;
}

void ParlecArchivesList::vider()
{
  delete MakeEmpty(false);
}

void ParlecArchivesList::montre_dossier(FolderData* folder)
{
  DisableEvents();
  delete MakeEmpty(false);
  shown = folder;
  if (folder != nullptr) {
    BAutolock hold(folder->Locker());
    QVList<QVListItem*> rows(nullptr);
    for (int32 i = 0; i < folder->CountItems(); i++)
      rows.AddItem(new ParlecMessageRow(folder->Record(i)));
    AddList(&rows, -1, false);
  }
  EnableEvents();
  RedrawSelf();
  mise_a_jour_dossier();
  affiche_nb_items();
}

bool ParlecArchivesList::prepare_drag(BMessage* message, std::string* label)
{
  if (message == nullptr || DragIsRunning())
    return false;
  SetDragIsRunning(true);
  message->what = kParlecDropMessages;
  message->RemoveName("mod_option");
  message->AddBool("mod_option", (modifiers() & B_OPTION_KEY) != 0);
  int32 count = 0;
  const int32 current = FullCurrentSelection();
  for (int32 i = 0; i < FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
    if (row == nullptr || (!row->IsSelected() && i != current))
      continue;
    if (row->record == nullptr || row->record->ref == nullptr)
      continue;
    message->AddRef("refs", row->record->ref);
    if (count == 0)
      *label = row->record->sujet.Text() != nullptr ? row->record->sujet.Text() : "";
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
    QVRect<int32> outline(row.left - point.x, row.top - point.y, row.right - point.x,
                          row.bottom - point.y);
    outline.OffsetBy(mouse.x, mouse.y);
    DragMessage(message, outline, be_app);
  }
  if (liste_dossiers != nullptr)
    liste_dossiers->SetMarkingOffset(0);
}

void ParlecArchivesList::MouseUp(QVPoint<int32> point)
{
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
}

void ParlecArchivesList::affiche_nb_items(int32 unread)
{
  if (compteur == nullptr)
    return;
  if (unread < 0)
    unread = compte_non_lu();
  char text[96];
  std::snprintf(text, sizeof text, "%ld %s, %ld %s", long(CountItems()),
                qv_locale_string(1170, "messages"), long(unread),
                qv_locale_string(1171, "unread"));
  compteur->SetLabel(text);
}

void ParlecArchivesList::mise_a_jour_dossier(int32 unread)
{
  if (shown == nullptr)
    return;
  if (unread < 0)
    unread = compte_non_lu();
  int32 total = CountItems();
  if (shown->non_lu == unread && shown->total == total)
    return;
  shown->non_lu = unread;
  shown->total = total;
  shown->modifie = true;
  if (liste_hierarchique != nullptr) {
    int32 index = liste_hierarchique->IndexOf(shown);
    if (index >= 0)
      liste_hierarchique->mise_a_jour_dossier(index);
  }
  if (liste_dossiers != nullptr)
    liste_dossiers->RedrawSelf();
}

int32 ParlecArchivesList::recherche_ref(const entry_ref* ref)
{
  if (ref == nullptr)
    return -1;
  for (int32 i = 0; i < FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
    if (row != nullptr && row->record != nullptr && row->record->ref != nullptr &&
        *row->record->ref == *ref)
      return i;
  }
  return -1;
}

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

bool ParlecArchivesList::ajouter_trier(const entry_ref* ref)
{
  QVListColumn* column = ColumnAt(SelectedColumn());
  if (column == nullptr) {
    Refresh(ref);
    return false;
  }
  return ajouter_trier(ref, column->ID());
}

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

int32 ParlecArchivesList::prediction(const entry_ref* ref, QVListItem** related)
{
  *related = nullptr;
  ParlecDataCache* record = shown != nullptr ? shown->recherche_cache(ref) : nullptr;
  if (record == nullptr)
    return -1;
  ParlecThreadList threads;
  for (int32 i = 0; i < FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
    if (row != nullptr && row->record != nullptr && row->record != record)
      threads.ajouter(nullptr, row->record, 0, 0, -1);
  }
  ParlecThreadListItem item(nullptr, record, 0, -1);
  ParlecThreadListItem* found = nullptr;
  int32 answer = threads.thread_liste_prediction(&threads, &item, &found);
  if (answer == 1 || answer == 2) {
    for (int32 i = 0; found != nullptr && i < FullCountItems(); i++) {
      auto* row = dynamic_cast<ParlecMessageRow*>(FullItemAt(i));
      if (row != nullptr && row->record == found->cache)
        *related = row;
    }
    if (*related == nullptr)
      answer = -1;
  }
  threads.nettoyage();
  return answer;
}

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
      SetListDeleteMode(1);
      bool removed = row->SuperItem() != nullptr ? RemoveItemFrom(row->SuperItem(), row, true)
                                                 : RemoveItem(row, true);
      SetListDeleteMode(0);
      if (removed)
        delete row;
      return index;
    }
    case 1: {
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
      return recherche_ref(ref);
    }
    default: {
      int32 index = recherche_ref(ref);
      if (index >= 0)
        Refresh(ref);
      return index;
    }
  }
}

void ParlecArchivesList::recuperer_info_colonne(int32 position, ParlecColonneInfo* info)
{
  QVListColumn* column = ColumnAt(position);
  if (column == nullptr)
    return;
  info->largeur = int16(column->Width());
  info->cacher = column->IsHidden() ? 1 : 0;
  info->id = int8(column->ID());
}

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
  if (sort_column >= 0 && ColumnAt(sort_column) != nullptr) {
    DeselectAllColumns();
    ColumnAt(sort_column)->SetSelected(true);
    ColumnAt(sort_column)->SetSortOrder(reverse != 0);
  }
}

int32 ParlecArchivesList::compte_non_lu()
{
  int32 count = 0;
  // One walk along the shown rows: a large folder is counted while the
  // window is locked.
  for (QVListItem* item = FirstItem(); item != nullptr; item = item->CollapsedTraverse(false)) {
    auto* row = dynamic_cast<ParlecMessageRow*>(item);
    if (row != nullptr && row->record != nullptr && row->record->status == 1)
      count++;
  }
  return count;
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
    column->SetMinWidth(i == 0 ? 50 : 35);
    column->Sortable(false);
    column->Moveable(false);
    if (i == 0)
      column->Hideable(false);
    int32 width = i == 0 ? 120 : 45;
    if (preferences != nullptr) {
      int32 stored = i == 0 ? preferences->folders_largeur_dossiers
                            : (i == 1 ? preferences->folders_largeur_unread
                                      : preferences->folders_largeur_total);
      if (stored > 0)
        width = stored;
      if (i == 1 && preferences->folders_cacher_unread != 0)
        column->Hide(true);
      if (i == 2 && preferences->folders_cacher_total != 0)
        column->Hide(true);
    }
    column->SetWidth(width);
    AddColumn(column, -1);
  }
}

int64 ParlecFolderList::selection_delay = 300000;

ParlecFolderList::~ParlecFolderList()
{
  arrete_chargeur();
  delete fMenuLocal;
  delete fMenuImapServer;
  delete fMenuImapFolder;
  delete fMenuNewsServer;
  delete fMenuNewsFolder;
  delete fSelectionTimer;
  fSelectionTimer = nullptr;
  effacer_tout();
  DeleteColumns(this);
}

void ParlecFolderList::init()
{
  effacer_tout();
  DisableEvents();
  if (liste_hierarchique != nullptr) {
    liste_hierarchique->trier_arbre();
    int32 tops = liste_hierarchique->compte_level(0);
    int32 index = 0;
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

void ParlecFolderList::sauve_parametres(int32 row)
{
  if (row < 0 || liste_archives == nullptr)
    return;
  auto* item = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(row));
  if (item == nullptr) {
    std::printf("ParlecFolderList::sauve_parametres : item_local_folder == NULL\n");
    return;
  }
  ParlecNode node;
  if (!FolderNode(item->folder, &node)) {
    std::printf("ParlecFolderList::sauve_parametres : node.InitCheck() = 0x%lx\n",
                (unsigned long)node.InitCheck());
    return;
  }
  for (int32 i = 0; i < liste_archives->CountColumns(); i++) {
    ParlecColonneInfo info;
    liste_archives->recuperer_info_colonne(i, &info);
    ecrire_info_dossier(&node, i, info);
  }
  FolderData* folder = item->folder;
  folder->tri = int8(liste_archives->SelectedColumn());
  folder->tri_reverse = false;
  folder->selection = liste_archives->CurrentSelection();
  if (folder->tri >= 0 && liste_archives->ColumnAt(folder->tri) != nullptr)
    folder->tri_reverse = liste_archives->ColumnAt(folder->tri)->SortOrder();
}

void ParlecFolderList::charge_parametres(int32 row)
{
  if (row < 0 || liste_archives == nullptr)
    return;
  auto* item = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(row));
  if (item == nullptr) {
    std::printf("ParlecFolderList::charge_parametres : item_local_folder == NULL\n");
    return;
  }
  ParlecNode node;
  if (!FolderNode(item->folder, &node)) {
    std::printf("ParlecFolderList::charge_parametres : the folder cannot be opened\n");
    return;
  }
  ParlecColonneInfo infos[10];
  for (int32 i = 0; i < 10; i++)
    lire_info_dossier(&node, i, &infos[i]);
  liste_archives->charge_parametres(infos, item->folder->tri, item->folder->tri_reverse ? 1 : 0);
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

void (*ParlecFolderList::later_command)(BMessage* message) = [](BMessage* message) {
  shell_services_note("folder_command " + parlec_code_text(message->what));
};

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
  fLooper->safe_quit();
  fLooper = nullptr;
  delete fTreeBridge;
  delete fListBridge;
  fTreeBridge = nullptr;
  fListBridge = nullptr;
}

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

void ParlecFolderList::PostRowLoad(uint32 code, bool get_next)
{
  if (chargeur() == nullptr)
    return;
  BMessage load(code);
  load.AddInt32("index", CurrentSelection());
  load.AddInt32("index_reel", FullCurrentSelection());
  // An IMAP folder names its account entry and server folder.
  if (auto* imap_row = dynamic_cast<ParlecStringItemIMAPFolder*>(ItemAt(CurrentSelection()))) {
    load.AddPointer("account", imap_row->account);
    load.AddPointer("folder", imap_row->folder);
    load.AddString("nom", imap_row->folder != nullptr ? imap_row->folder->nom.Text() : "");
  }
  if (get_next)
    load.AddBool("get_next", true);
  fLooper->PostMessage(&load);
}

void ParlecFolderList::Collapse(QVListItem* item, bool collapse, bool redraw)
{
  QVListView::Collapse(item, collapse, redraw);
  if (auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(item))
    row->folder->ouvert = row->Collapsed() ? 0 : 1;
}

namespace {

void OpenMenuAsynchronously(BPopUpMenu* menu, QVPoint<int32> where)
{
  BPoint at(float(where.x), float(where.y));
  BRect area(at.x, at.y + 4, at.x + 16, at.y + 14);
  menu->Go(at, true, true, area, true);
}

ParlecStringItemLocalFolderFile* LocalRow(QVListView* list, int32 index)
{
  return index >= 0 ? dynamic_cast<ParlecStringItemLocalFolderFile*>(list->ItemAt(index)) : nullptr;
}

}  // namespace

void (*ParlecFolderList::open_menu)(BPopUpMenu*, QVPoint<int32>) = OpenMenuAsynchronously;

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
  for (int32 i = 4; i <= 7; i++)
    menu->ItemAt(i)->SetEnabled(selection >= 0);
}

bool ParlecFolderList::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (buttons == B_PRIMARY_MOUSE_BUTTON)
    return QVListView::MouseDown(point, B_PRIMARY_MOUSE_BUTTON, clicks);
  if ((buttons & B_SECONDARY_MOUSE_BUTTON) == 0)
    return true;
  // The right edge holds the scroll bar.
  if (point.x > Frame().right - 16)
    return true;
  bool local_before = LocalRow(this, CurrentSelection()) != nullptr;
  // The IMAP and news rows open their own menus.
  bool server_before = !local_before && ItemAt(CurrentSelection()) != nullptr;
  if (!local_before && !server_before)
    DisableEvents();
  bool result = QVListView::MouseDown(point, B_PRIMARY_MOUSE_BUTTON, clicks);
  if (!local_before && !server_before) {
    EnableEvents();
    // With nothing selected before, the click only selects.
    return true;
  }
  BPopUpMenu* menu = menu_serveur(ItemAt(CurrentSelection()));
  if (menu == nullptr) {
    if (!local_before || LocalRow(this, CurrentSelection()) == nullptr)
      return result;
    menu = menu_local();
    enable_menu_local(CurrentSelection());
  }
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
}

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

void ParlecFolderList::RollOverItem(int32 index, const BMessage* message)
{
  bool local = LocalRow(this, index) != nullptr;
  if (message != nullptr && local && message->what == kParlecDropMessages) {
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

bool ParlecFolderList::MessageDropped(BMessage* message, QVPoint<int32>)
{
  int32 rolled = RollOveredItem();
  bool on_row = rolled >= 0 && rolled < CountItems();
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
  if (imap_command(message))
    return;
  switch (message->what) {
    case 'clfo': {
      int32 index = CurrentSelection();
      FolderData* folder = SelectedFolder();
      if (folder == nullptr || liste_archives == nullptr)
        return;
      liste_archives->set_type_liste(1);
      bool force = false;
      message->FindBool("force", &force);
      // The four standard folders head the tree: they take no sub-folder
      // and cannot be deleted.
      boutons_dossier(index > 3);
      if (!force && index == shown_index)
        return;
      // The folder left keeps its summary file and its layout.
      if (shown_index >= 0 && liste_archives->shown != nullptr) {
        liste_archives->shown->sauve_cache(false);
        sauve_parametres(shown_index);
      }
      shown_index = index;
      liste_archives->FullDeselectAll(false);
      liste_archives->vider();
      liste_archives->shown = folder;
      charge_parametres(index);
      PostLoad(index, false);
      return;
    }
    case 'cifo': {
      auto* row = dynamic_cast<ParlecStringItemIMAPFolder*>(ItemAt(CurrentSelection()));
      if (row == nullptr || liste_archives == nullptr)
        return;
      sauve_parametres(shown_index);
      liste_archives->set_type_liste(2);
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
      if (liste_archives == nullptr || (message->what == 'cnse' ? !server : !group))
        return;
      // The newsgroup keeps the list's column layout in its record, which
      // comes with the newsgroup records.
      liste_archives->set_type_liste(3);
      liste_archives->FullDeselectAll(false);
      liste_archives->effacer_tout();
      shown_index = -1;
      if (message->what != 'cnse')
        PostRowLoad(kParlecLoadNewsFolder, message->what == 'gxng');
      return;
    }
    case 'wolf':
      // News offline: every news server drops its connection. The news
      // servers come with the news transport; none is connected before.
      return;
    case 'usng': return;
    case 'aifo': case 'aima': case 'alfo': case 'asif': case 'aslf': case 'csfo': case 'dfif':
    case 'dflf': case 'icos': case 'ides': case 'inng': case 'isng': case 'mfar': case 'pofo':
    case 'refl': case 'reif': case 'seng': case 'sifo': case 'song': case 'sufo': case 'sung':
    case 'upnl': case 'usfo':
      // The folder, IMAP and news commands with windows of their own.
      later_command(message);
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
