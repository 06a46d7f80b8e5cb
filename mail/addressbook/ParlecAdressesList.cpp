/*
 * Shows the contacts and groups of one book, narrowed by a search text, and applies changes to
 * them. Contact rows hold bare pointers into the index liste_adresse, so code that drops records
 * from the index first clears those pointers or deletes the rows, and index work is done under the
 * address book lock. mise_a_jour() rebuilds everything; its overloads and enlever() patch single
 * rows or a batch and keep the count label in step. Dragging packs the selected rows into a 'daus'
 * message, and deposer() takes such a message from another book, moves the files, re-indexes them
 * and rebuilds.
 */
#include "ParlecAdressesList.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "AddressBookLock.h"
#include "AdressesList.h"
#include "Application.h"
#include "Bitmap.h"
#include "ParlecBitmap.h"
#include "Directory.h"
#include "Path.h"
#include "Message.h"
#include "ParlecAdressBookList.h"
#include "ParlecAddress.h"
#include "ParlecAddressMoves.h"
#include "ParlecGlobals.h"
#include "ParlecGroupeList.h"
#include "ParlecWrappers.h"
#include "QVLocale.h"
#include "QVStatusText.h"

namespace {

struct ColumnTitle {
  uint32 id;
  const char* title;
};

// The order matters: a title's place in this table becomes its column's ID, which selects the
// comparator and is reported with the layout. A title inserted in the middle would shift the
// meaning of every ID after it.
const ColumnTitle kTitles[ParlecAdressesList::kColumns] = {
    {407, "Nickname"},   {408, "Name"},       {409, "Email Address"}, {410, "Comments"},
    {411, "Company"},    {412, "Address"},    {413, "City"},          {414, "State"},
    {415, "Zip Code"},   {416, "Country"},    {417, "Home Phone"},    {418, "Work Phone"},
    {419, "Fax"},        {420, "URL"},        {421, "Cellular Phone"}, {422, "Company Title"},
    {423, "Pager"},      {424, "Birthday"},   {425, "PGP Key"},       {426, "ICQ"}};

// A null text holds nothing, so a field that was never set simply does not match.
bool Holds(const char* text, const char* needle)
{
  return text != nullptr && cistrstr(text, needle) != nullptr;
}

void Off(ParlecQVToolBarIcon* button)
{
  if (button != nullptr)
    button->active(false);
}

}  // namespace

// An empty or null search text lets every contact through, a null contact never passes. One
// matching field is enough.
bool parlec_contact_passes(const Adresse* contact, const char* text)
{
  if (contact == nullptr)
    return false;
  if (text == nullptr || text[0] == 0)
    return true;
  if (Holds(contact->nickname.Text(), text))
    return true;
  // A contact without an address is judged by its nickname and comments
  // alone: it no longer passes every search text.
  const char* email = contact->email(-1);
  if (email != nullptr && Holds(email, text))
    return true;
  return Holds(contact->comments.Text(), text);
}

ParlecAdressesList::ParlecAdressesList()
    : QVListView(nullptr, 0),
      texte_recherche(""),
      nom_carnet(""),
      label_nb_items(nullptr),
      liste_carnets(nullptr),
      bouton_ajouter_contact(nullptr),
      bouton_ajouter_groupe(nullptr),
      bouton_editer(nullptr),
      bouton_effacer(nullptr),
      bouton_ecrire(nullptr),
      columns{}
{
  SetMessage('sead');
  // Several contacts are chosen at once (Shift, Ctrl, Select All) to be
  // dragged, deleted or written to together.
  SetListMode(1);
  // The ID is the loop index, not the locale number: "Email Address" has string 409 but ID 2. The
  // ID belongs to the column itself, so code that meets a column at some position asks for ID()
  // and does not rely on the position.
  for (int32 i = 0; i < kColumns; i++) {
    auto* column = new ParlecAdressesListColumn();
    column->SetLabel(qv_locale_string(kTitles[i].id, kTitles[i].title));
    column->SetID(uint32(i));
    if (i == 2)
      column->SetBitmapPosition(1);
    columns[i] = column;
    AddColumn(column, -1);
  }
}

// Rows go before columns, and each column is taken out of the view before it is deleted, so the
// view never holds a deleted one.
ParlecAdressesList::~ParlecAdressesList()
{
  RemoveAllRows();
  for (ParlecAdressesListColumn*& column : columns) {
    RemoveColumn(column);
    delete column;
    column = nullptr;
  }
}

// Cuts every row loose from its record while the rows stay in the list. Call it before records
// leave the index; code that reads a row afterwards has to accept a null adresse.
void ParlecAdressesList::detacher()
{
  for (int32 i = 0; i < CountItems(); i++)
    if (ParlecListItemAddress* row = Row(i))
      row->adresse = nullptr;
}

void ParlecAdressesList::RemoveAllRows()
{
  detacher();
  delete MakeEmpty(false);
}

// Makes a row for the index entry, or returns null when the entry is missing, filtered out by the
// search or in another book. The caller owns the new row. mise_a_jour() already holds the lock
// when it calls this, so the lock must allow the same thread to enter twice.
ParlecListItemAddress* ParlecAdressesList::ajouter(int32 index)
{
  if (liste_adresse == nullptr)
    return nullptr;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  Adresse* contact = liste_adresse->retourne(index);
  if (contact == nullptr || !parlec_contact_passes(contact, texte_recherche.Text()))
    return nullptr;
  if (!(contact->addressbook == nom_carnet))
    return nullptr;
  return new ParlecListItemAddress(contact);
}

void ParlecAdressesList::ajouter(int32 index, int32 position)
{
  if (ParlecListItemAddress* row = ajouter(index))
    AddItem(row, position < 0 ? -1 : position, true);
  affiche_nb_items();
}

// Binary search for the place after the last row that sorts equal or before. With keys 1 3 3 5 and
// a new 3, low/high go 0/4, 3/4, 3/3 and the answer is 3. The rows must already be in the order of
// the selected column. -1 means no sorted column or no comparator, and the callers then pass it to
// AddItem to append.
int32 ParlecAdressesList::position_triee(const QVListItem* row)
{
  const int32 sorted = SelectedColumn();
  auto* column = sorted >= 0 ? static_cast<ParlecAdressesListColumn*>(ColumnAt(sorted)) : nullptr;
  parlec_contact_compare compare = column != nullptr ? parlec_contact_comparator(column->ID(), column->alternatif)
                                                     : nullptr;
  if (compare == nullptr)
    return -1;
  const bool order = column->SortOrder();
  int32 low = 0, high = CountItems();
  while (low < high) {
    const int32 middle = low + (high - low) / 2;
    if (compare(ItemAt(middle), row, order) <= 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

void ParlecAdressesList::mise_a_jour()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  // The rows forget their records first: the index may have dropped some,
  // and deselecting draws the rows.
  detacher();
  DeselectAll(true);
  RemoveAllRows();
  // Nothing is selected after the rebuild, so the buttons for editing, deleting and writing go
  // off.
  Off(bouton_editer);
  Off(bouton_effacer);
  Off(bouton_ecrire);

  QVList<QVListItem*> rows(nullptr);
  int32 count = liste_adresse != nullptr ? liste_adresse->CountItems() : 0;
  for (int32 i = 0; i < count; i++)
    if (ParlecListItemAddress* row = ajouter(i))
      rows.AddItem(row);
  if (rows.CountItems() > 0)
    AddList(&rows, -1, false);

  // Groups are not in the index; they are read for this book and matched against the search text
  // by name alone.
  ParlecGroupeList groups(nom_carnet.Text());
  QVList<QVListItem*> group_rows(nullptr);
  const char* search = texte_recherche.Text();
  for (int32 i = 0; i < groups.CountItems(); i++) {
    const char* name = groups.retourne(i);
    if (search != nullptr && search[0] != 0 && !Holds(name, search))
      continue;
    group_rows.AddItem(new ParlecListItemAddress(name));
  }
  if (group_rows.CountItems() > 0)
    AddList(&group_rows, -1, false);

  // Sorting waits until contacts and groups are both in, so that they are ordered together. With
  // no sorted column the contacts keep index order and the groups follow.
  int32 sorted = SelectedColumn();
  if (sorted >= 0 && CountItems() > 0) {
    auto* column = static_cast<ParlecAdressesListColumn*>(ColumnAt(sorted));
    // Raised for this one Sort and lowered straight after, so later sorts find it clear.
    column->alternatif_bloque = true;
    Sort(-1);
    column->alternatif_bloque = false;
  } else {
    RedrawSelf();
  }
  affiche_nb_items();
}

// Updates one group row: etat 1 adds nouveau_nom, -1 removes nom, 0 renames nom to nouveau_nom.
// Only a removal returns the row's former index; the other cases, and a name not found, return -1.
int32 ParlecAdressesList::mise_a_jour(const char* nom, const char* nouveau_nom, int32 etat)
{
  int32 answer = -1;
  if (etat == 1) {
    // A new group takes its place in the list's order.
    auto* row = new ParlecListItemAddress(nouveau_nom);
    AddItem(row, position_triee(row), true);
  } else if (etat == -1 || etat == 0) {
    for (int32 i = 0; i < CountItems(); i++) {
      ParlecListItemAddress* row = Row(i);
      // Type 1 marks a group row. A null nom is compared as the empty name.
      if (row == nullptr || row->type != 1 || !(row->nom == (nom != nullptr ? nom : "")))
        continue;
      if (etat == -1) {
        RemoveItem(row, true);
        delete row;
        answer = i;
      } else {
        row->nom = nouveau_nom != nullptr ? nouveau_nom : "";
        DrawItem(i);
      }
      break;
    }
  }
  affiche_nb_items();
  return answer;
}

// The same etat codes for a contact file. For etat 1 the file must already be in the index, since
// the row is built from its record; a contact that fails the search or belongs to another book
// gets no row.
int32 ParlecAdressesList::mise_a_jour(entry_ref* ref, int32 etat)
{
  if (ref == nullptr || liste_adresse == nullptr)
    return -1;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (etat == 1) {
    // A new contact takes its place in the list's order.
    int32 index = liste_adresse->recherche(ref);
    if (ParlecListItemAddress* row = index >= 0 ? ajouter(index) : nullptr)
      AddItem(row, position_triee(row), true);
    affiche_nb_items();
    return -1;
  }
  if (etat != -1 && etat != 0)
    return -1;
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecListItemAddress* row = Row(i);
    if (row == nullptr || row->adresse == nullptr || row->adresse->ref == nullptr ||
        !(*row->adresse->ref == *ref))
      continue;
    if (etat == -1) {
      // The pointer is cleared before RemoveItem, which may draw, and the record leaves the index
      // only once the row is gone.
      row->adresse = nullptr;
      RemoveItem(row, true);
      delete row;
      liste_adresse->enlever(ref);
      affiche_nb_items();
      return i;
    }
    int32 index = liste_adresse->recherche(ref);
    if (index >= 0)
      liste_adresse->retourne(index)->reload();
    DrawItem(i);
    affiche_nb_items();
    return -1;
  }
  affiche_nb_items();
  return -1;
}

// Removes many contacts in one pass and returns where the row after the last removed one now
// stands, or -1 if no row matched. From A B C D without B and C the answer is 1, D's new place;
// without B and D it is 2, equal to the new row count.
int32 ParlecAdressesList::enlever(const std::vector<entry_ref>& refs)
{
  if (liste_adresse == nullptr)
    return -1;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  // Keys in a hash set let each row be tested once, without comparing it to every ref.
  std::unordered_set<std::string> gone;
  for (const entry_ref& ref : refs)
    gone.insert(parlec_ref_key(ref));
  // The rows are walked along their chain: reaching each by its index
  // would walk the chain again for every row.
  QVList<QVListItem*> kept(nullptr);
  std::vector<ParlecListItemAddress*> removed;
  int32 last = -1;
  for (QVListItem* item = ItemAt(0); item != nullptr; item = item->NextItem()) {
    auto* row = static_cast<ParlecListItemAddress*>(item);
    if (row->adresse != nullptr && row->adresse->ref != nullptr &&
        gone.count(parlec_ref_key(*row->adresse->ref)) > 0) {
      removed.push_back(row);
      last = kept.CountItems();
    } else {
      kept.AddItem(row);
    }
  }
  if (!removed.empty()) {
    // The list is emptied and the kept rows are put back in one go. Unlike in RemoveAllRows(), the
    // result of MakeEmpty is not deleted, because these rows are still needed.
    DeselectAll(false);
    MakeEmpty(false);
    for (ParlecListItemAddress* row : removed) {
      row->adresse = nullptr;
      // The removed rows still link to their old neighbours, some of them kept, so the links are
      // cut before the rows are deleted.
      row->SetNextItem(nullptr);
      row->SetPreviousItem(nullptr);
    }
    if (kept.CountItems() > 0)
      AddListFast(&kept, false);
    for (ParlecListItemAddress* row : removed)
      delete row;
    RedrawSelf();
  }
  // Done even when no row matched, so contacts hidden by the search or in other books leave the
  // index too.
  liste_adresse->enlever(refs);
  affiche_nb_items();
  return last;
}

void ParlecAdressesList::affiche_nb_items()
{
  if (label_nb_items == nullptr)
    return;
  int32 count = CountItems();
  const char* word = count == 0   ? qv_locale_string(403, "Contacts")
                     : count == 1 ? qv_locale_string(404, "Contact")
                                  : qv_locale_string(405, "Contacts");
  char text[128];
  std::snprintf(text, sizeof text, "%ld %s", long(count), word);
  label_nb_items->SetLabel(text, true);
}

void ParlecAdressesList::effacer_tout()
{
  DeselectAll(false);
  RemoveAllRows();
  RedrawSelf();
  Off(bouton_editer);
  Off(bouton_effacer);
  Off(bouton_ecrire);
}

// Leaves info untouched when there is no column at that position, so the caller must have set it
// beforehand.
void ParlecAdressesList::recuperer_info_colonne(int32 position, ParlecColonneInfo* info)
{
  QVListColumn* column = ColumnAt(position);
  if (column == nullptr || info == nullptr)
    return;
  info->largeur = int16(column->Width());
  info->cacher = column->IsHidden() ? 1 : 0;
  info->id = int8(column->ID());
}

void ParlecAdressesList::SelectionChanged()
{
  BMessage message('clad');
  message.AddInt32("Value", CurrentSelection());
  Invoke(&message);
}

// 127 is Delete and 8 is Backspace. The key only sends 'duse'; nothing is removed here.
bool ParlecAdressesList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && (bytes[0] == 127 || bytes[0] == 8) && CurrentSelection() >= 0) {
    BMessage message('duse');
    Invoke(&message);
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

// Clears the flag that DraggingRequested sets; left on, it would make the next drag be refused.
void ParlecAdressesList::MouseUp(QVPoint<int32> point)
{
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
}

bool ParlecAdressesList::MouseMoved(QVPoint<int32>, int32, const BMessage*)
{
  return false;
}

// "type" gets one entry per selected row, while "refs" and "group" get entries only for rows that
// have them, so their indexes do not run parallel. A group counts twice: one contact gives 1 and
// the person icon, a lone group gives 2 and the group icon.
int32 ParlecAdressesList::remplir_drag(BMessage* message)
{
  message->what = 'daus';
  message->AddString("addressbook", nom_carnet.Text() != nullptr ? nom_carnet.Text() : "");
  int32 count = 0;
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecListItemAddress* row = Row(i);
    if (row == nullptr || !IsItemSelected(i))
      continue;
    count++;
    if (row->adresse != nullptr && row->adresse->ref != nullptr)
      message->AddRef("refs", row->adresse->ref);
    message->AddInt32("type", row->type);
    if (row->type == 1) {
      message->AddString("group", row->nom.Text() != nullptr ? row->nom.Text() : "");
      count++;
    }
  }
  return count;
}

void ParlecAdressesList::DraggingRequested(QVPoint<int32>, BMessage* message)
{
  if (message == nullptr || DragIsRunning())
    return;
  SetDragIsRunning(true);
  int32 count = remplir_drag(message);
  if (count <= 0)
    return;
  // The drag gets its own copy of the bitmap, so the shared icons are never handed over.
  const BBitmap* icon = count == 1 ? icone_person : icone_group;
  // The picture rides beside the pointer, not under it: a display that
  // shows it as a window of its own must not get the release on it.
  if (icon != nullptr)
    DragMessage(message, new BBitmap(icon), QVPoint<int32>(-8, 8), be_app);
  else
    DragMessage(message, QVRect<int32>(0, 0, 15, 15), be_app);
  if (liste_carnets != nullptr)
    liste_carnets->SetMarkingOffset(0);
}

// Accepts only a 'daus' message from a different book. True means the drop was taken by this list,
// even if no file qualified.
bool ParlecAdressesList::deposer(BMessage* message)
{
  const char* source = nullptr;
  if (message == nullptr || message->what != 'daus' ||
      message->FindString("addressbook", &source) != B_OK)
    return false;
  if (nom_carnet == source)
    return false;
  BDirectory target;
  if (parlec_book_folder(nom_carnet.Text(), &target) != B_OK)
    return false;
  // The records of the moved contacts go from the index: no row keeps one.
  detacher();
  bool moved = false;
  int32 type = 0;
  int32 next_ref = 0;
  BEntry root_entry;
  BPath root_path;
  dossier_adresses.GetEntry(&root_entry);
  root_entry.GetPath(&root_path);
  std::string root = root_path.Path() != nullptr ? root_path.Path() : "";
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    // next_ref advances only for contacts, because groups have no ref: types 0, 1, 0 read refs 0
    // and 1.
    for (int32 i = 0; message->FindInt32("type", i, &type) == B_OK; i++) {
      if (type != 0)
        continue;
      entry_ref ref;
      if (message->FindRef("refs", next_ref++, &ref) != B_OK)
        continue;
      // Only person files below the people folder are moved.
      BEntry entry(&ref);
      BPath path;
      // The added slash keeps out sibling folders: with root /a/people, /a/people2/x fails the
      // test. An empty root, when the folder's path could not be read, rejects every file.
      if (entry.GetPath(&path) != B_OK || root.empty() ||
          std::strncmp(path.Path(), (root + "/").c_str(), root.size() + 1) != 0)
        continue;
      {
        // The inner block ends the life of this file object before the file is moved.
        ParlecAddress file(&ref);
        if (!file.Exists())
          continue;
      }
      moved = true;
      // The index finds a record by its ref, and a move changes the ref, so the old one is removed
      // first and the contact is added again under the new ref and this book's name.
      liste_adresse->enlever(&ref);
      entry_ref moved_ref;
      if (deplace_adresse_unique(&entry, &target, &moved_ref))
        ref = moved_ref;
      liste_adresse->ajouter(&ref, nom_carnet.Text());
    }
  }
  // Runs after the lock's block has closed and gives the list fresh rows with live records in
  // place of the detached ones.
  if (moved)
    mise_a_jour();
  return true;
}

bool ParlecAdressesList::MessageDropped(BMessage* message, QVPoint<int32>)
{
  return deposer(message);
}
