/*
 * Shows the tree of address books as list rows and carries out the commands on them: adding,
 * renaming, deleting, moving by drag and choosing the default. The rows point at the AddressBook
 * objects of the global tree, so a change to the tree's shape is followed by init(), which builds
 * the rows anew. A new selection travels as 'clab' to Selected(), which writes the column layout
 * of the book being left into its folder's attributes and loads that of the new one. A changed
 * book path is also carried into the contact index, the shown path and the filters.
 */
#include "ParlecAdressBookList.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "AdressesList.h"
#include "Bitmap.h"
#include "ParlecBitmap.h"
#include "AppDefs.h"
#include "Entry.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "ParlecAddress.h"
#include "ParlecAddressMoves.h"
#include "ParlecAdressesList.h"
#include "ParlecBroadcasts.h"
#include "ParlecGlobals.h"
#include "ParlecNode.h"
#include "ParlecWrappers.h"
#include "Path.h"
#include "Preferences.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVStringItem.h"
#include "QVAlert.h"
#include "ParlecSaisieNomAddressBookWindow.h"
#include "Screen.h"
#include "Application.h"
#include "Node.h"
#include "NodeInfo.h"
#include "MimeType.h"
#include "MenuItem.h"
#include "ParlecMenu.h"
#include "PopUpMenu.h"

namespace {

// Opens the folder of a book as a node.
bool OpenBook(const char* path, ParlecNode* node)
{
  BDirectory folder;
  if (parlec_book_folder(path, &folder) != B_OK)
    return false;
  BEntry entry;
  if (folder.GetEntry(&entry) != B_OK)
    return false;
  node->SetTo(&entry);
  return node->InitCheck() == B_OK;
}

void Enable(ParlecQVToolBarIcon* button, bool on)
{
  // The constructor sets the button pointers to null, so a view that was given no buttons works
  // too.
  if (button != nullptr)
    button->active(on);
}

// Whether `ref` names a regular file below the people folder.
bool BelowPeople(const entry_ref& ref)
{
  BEntry root_entry;
  BPath root;
  if (dossier_adresses.GetEntry(&root_entry) != B_OK || root_entry.GetPath(&root) != B_OK)
    return false;
  BEntry entry(&ref);
  BPath path;
  if (!entry.IsFile() || entry.IsSymLink() || entry.GetPath(&path) != B_OK)
    return false;
  // The closing slash keeps out a neighbour with the same beginning: with the root /a/people, the
  // path /a/people2/Anna does not match /a/people/.
  std::string prefix = std::string(root.Path()) + "/";
  return std::strncmp(path.Path(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

// Rewrites the folder part of the indexed references at or below a renamed or moved book, since
// their files now lie elsewhere on disk. With Work becoming Office, root/Work/Sub turns into
// root/Office/Sub, while root/Workshop stays because a slash must follow the old prefix.
void parlec_suivre_dossier(const char* old_book, const char* new_book)
{
  if (liste_adresse == nullptr || old_book == nullptr || new_book == nullptr)
    return;
  const std::string root = dossier_adresses.VirtualPath();
  const std::string from = root + "/" + old_book;
  const std::string to = root + "/" + new_book;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < liste_adresse->CountItems(); i++) {
    entry_ref* ref = liste_adresse->Item(i)->ref;
    if (ref == nullptr)
      continue;
    const std::string& folder = ref->folder;
    if (folder == from || (folder.size() > from.size() && folder.compare(0, from.size(), from) == 0 &&
                           folder[from.size()] == '/'))
      ref->folder = to + folder.substr(from.size());
  }
}

// Selects the row of the book `path`, if it has one.
static void SelectBook(ParlecAdressBookList* tree, const char* path)
{
  for (int32 i = 0; i < tree->CountItems(); i++) {
    String at;
    if (tree->chemin(i, &at) && at == path) {
      tree->Select(i, true);
      break;
    }
  }
}

// Keeps a width within 100 to 500, whatever the attribute held: 40 gives 100, 620 gives 500 and
// 150 stays.
int32 parlec_clamp_column_width(int32 width)
{
  if (width > 500)
    return 500;
  if (width < 100)
    return 100;
  return width;
}

// Copies or moves the contacts of a 'daus' message into `book` and answers how many succeeded. A
// move takes the old reference out of the index, moves the file and then adds the new reference;
// the lock spans the loop, so that no other holder of it meets a contact between these steps.
int32 parlec_deposer_contacts(BMessage* message, const char* book, bool copy)
{
  if (message == nullptr || message->what != 'daus' || liste_adresse == nullptr)
    return 0;
  BDirectory target;
  if (parlec_book_folder(book, &target) != B_OK)
    return 0;
  int32 done = 0;
  int32 type = 0;
  // Counts the references separately from the types, because it advances for entries of type 0
  // alone: for the types 0, 1, 0 the first entry takes reference 0 and the third takes reference
  // 1.
  int32 next_ref = 0;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; message->FindInt32("type", i, &type) == B_OK; i++) {
    if (type != 0)
      continue;
    entry_ref ref;
    if (message->FindRef("refs", next_ref++, &ref) != B_OK || !BelowPeople(ref))
      continue;
    if (copy) {
      ParlecAddress source(&ref);
      if (!source.Exists())
        continue;
      String name;
      source.get_name(&name);
      ParlecAddress made(name.Text(), book);
      if (!made.Exists())
        continue;
      made.duplicate(&source);
      entry_ref new_ref = made.GetRef();
      liste_adresse->ajouter(&new_ref, book);
      done++;
      continue;
    }
    {
      // The object lives in its own block, so it is destroyed before the file it was made on is
      // moved.
      ParlecAddress file(&ref);
      if (!file.Exists())
        continue;
    }
    BEntry entry(&ref);
    entry_ref moved;
    liste_adresse->enlever(&ref);
    if (deplace_adresse_unique(&entry, &target, &moved)) {
      liste_adresse->ajouter(&moved, book);
      done++;
    } else {
      // The file stayed where it was: it goes back into the index there.
      const char* old_book = kMainAddressBook;
      message->FindString("addressbook", &old_book);
      liste_adresse->ajouter(&ref, old_book);
    }
  }
  return done;
}

std::function<void(BMessage*)> ParlecAdressBookList::commande_en_attente;

std::function<bool(char*, size_t, bool)> ParlecAdressBookList::demander_nom =
    [](char* nom, size_t taille, bool renommer) {
      auto* prompt = new ParlecSaisieNomAddressBookWindow(nom, renommer);
      // The window is moved under its own lock, and centred: on a screen 1023 wide, a prompt 223
      // wide gets x = 400.
      if (prompt->Lock()) {
        BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
        BRect bounds = prompt->Bounds();
        prompt->MoveTo(BPoint(int32((screen.Width() - bounds.Width()) * 0.5),
                              int32((screen.Height() - bounds.Height()) * 0.5)));
        prompt->Unlock();
      }
      // The prompt's initial text is the caller's buffer: copied before the
      // answer overwrites it.
      return prompt->Go(nom, taille);
    };

std::function<void(const char*, const char*)> ParlecAdressBookList::alerte = [](const char* texte,
                                                                               const char* bouton) {
  (new QVAlert(texte, bouton, nullptr, nullptr, nullptr, nullptr))->Go();
};

// Told about changed book paths: old path, new path and true after a rename or a move; the path,
// an empty string and false for a deletion. It has no default, so callers test it first.
std::function<void(const char*, const char*, bool)> ParlecAdressBookList::check_filters_addressbook;

// The order of the buttons matters: supprimer_carnet takes answer 1 as moving the contacts and 2
// as deleting them, and treats other answers as a cancel.
std::function<int32(const char*)> ParlecAdressBookList::question_suppression = [](const char* texte) {
  return (new QVAlert(texte, qv_locale_string(2, "Cancel"),
                      qv_locale_string(478, "Move them to the Main Address Book"),
                      qv_locale_string(479, "Delete them"), nullptr, nullptr))
      ->Go();
};

namespace {

void OpenMenuAsynchronously(BPopUpMenu* menu, QVPoint<int32> where)
{
  BPoint at(float(where.x), float(where.y));
  // Released within this area, the menu stays open.
  BRect area(at.x, at.y, at.x + 16, at.y + 10);
  // The last argument makes Go return while the menu is still open, so the menu has to outlive
  // this call; the view keeps it until its destructor.
  menu->Go(at, true, true, area, true);
}

}  // namespace

void (*ParlecAdressBookList::ouvrir_menu)(BPopUpMenu*, QVPoint<int32>) = OpenMenuAsynchronously;

// Whether a typed or pasted name can name one book folder.
bool parlec_book_name_ok(const char* name)
{
  // A slash would turn the name into a path, and "." or ".." would stand for a folder that already
  // exists.
  if (name == nullptr || name[0] == 0 || std::strchr(name, '/') != nullptr)
    return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// --- Rows -----------------------------------------------------------------------

ParlecAdressBookListItem::ParlecAdressBookListItem(AddressBook* book) : carnet(book), hauteur_texte(0) {}

// The row must already stand in a list, or the child is not added; that is why init adds a row
// before it walks that row's children.
void ParlecAdressBookListItem::ajouter_dessous(ParlecAdressBookListItem* child)
{
  if (ListView() != nullptr)
    ListView()->AddItemUnder(this, child, -1, false);
}

QVListItem* ParlecAdressBookListItem::ChildItem()
{
  return QVListItem::ChildItem();
}

bool ParlecAdressBookListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

void ParlecAdressBookListItem::MouseHold(QVPoint<int32> where, uint32 buttons)
{
  // The row at index 0 ignores a hold, in step with remplir_drag, which refuses to drag it.
  if (carnet == nullptr || ListView() == nullptr || ListView()->IndexOfItem(this) == 0)
    return;
  QVListItem::MouseHold(where, buttons);
}

// Measures a sample text in the list font, or in the target's own when there are no preferences.
// The ascent is kept for DrawItem, and the row gets 6 more than the text height but at least 17: a
// text height of 9 gives 17, one of 14 gives 20.
void ParlecAdressBookListItem::RenderSetup(QVControl* target)
{
  int32 ascent = 0;
  qv_text_style style{};
  style.pen = QV_PEN_TEXT;
  style.fontObject = preferences != nullptr ? &preferences->font_liste : nullptr;
  QVPoint<int32> size =
      target->StringSize("Test", &ascent, style.fontObject != nullptr ? &style : nullptr, -1, 0, false);
  hauteur_texte = ascent;
  int32 height = size.y + 6;
  SetHeight(height < 17 ? 17 : height);
}

void ParlecAdressBookListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                        QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  QVListItem::DrawItem(target, cell, origin, column, flags);
  if (carnet == nullptr)
    return;
  // Centres a 16 wide icon on the indent: with the cell at 0, a left offset of 20 and an indent of
  // 10, the icon starts at 23 and the name at 43.
  const int32 x0 = cell.left + GetLeftOffset() + (16 - IndentWidth()) / 2;
  BFont font;
  // The bold font is what marks the default book, so a change of default needs a redraw.
  if (preferences != nullptr)
    font = carnet->is_default ? preferences->font_liste_bold : preferences->font_liste;
  else
    font = BFont(target->Font());
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  // Relies on the ascent stored by RenderSetup; the 3 is half of the 6 that RenderSetup adds to
  // the text height.
  QVPoint<int32> at(x0 + 20, cell.top + hauteur_texte + 3);
  const char* name = carnet->nom.Text() != nullptr ? carnet->nom.Text() : "";
  target->DrawStringFast(name, at, &font, &color, 1000);
  const BBitmap* icon = RollOvered() ? icone_petit_adressbook_fonce : icone_petit_adressbook;
  if (icon != nullptr) {
    // Bounds().Height() is one less than the number of pixel rows, so 15 stands in for a 16 pixel
    // icon; a row of 21 then puts the picture 3 below its top.
    int32 h = 15;
    if (icone_petit_dossier_bleu != nullptr)
      h = int32(icone_petit_dossier_bleu->Bounds().Height());
    target->DrawBitmap(icon, QVPoint<int32>(x0, cell.top + int32((Height() - h) * 0.5)));
  }
}

// --- The view -------------------------------------------------------------------

ParlecAdressBookList::ParlecAdressBookList()
    : QVListView(nullptr, 0),
      index_courant(-1),
      chemin_courant(""),
      liste_contacts(nullptr),
      bouton_ajouter(nullptr),
      bouton_sous_carnet(nullptr),
      bouton_defaut(nullptr),
      bouton_supprimer(nullptr),
      fColumn(nullptr),
      menu_carnets(nullptr)
{
  SetListMode(0);
  // MessageReceived answers this message like the menu's rename command.
  SetMessage('seab');
  HideHideButton(true, true);
  EnableRollover(true);
  EnableMarking(true);
  fColumn = new QVListColumn();
  fColumn->SetLabel(qv_locale_string(7, "Name"));
  fColumn->SetMinWidth(50);
  fColumn->SetWidth(150);
  fColumn->SetID(0);
  fColumn->Hideable(false);
  fColumn->Sortable(false);
  AddColumn(fColumn, -1);

  auto* popup = new ParlecPopUpMenu("Address Books");
  // menu() reaches these items by position, so their order is fixed: 0 adds a book, 1 to 3 need a
  // row other than the first, 4 is the separator, and 5 and 6 need a selected row.
  const struct {
    uint32 id;
    const char* label;
    uint32 code;
  } entries[] = {{395, "Add Address Book…", 'adst'},
                 {396, "Add Sub-Address Book…", 'adss'},
                 {398, "Rename Address Book…", 'rest'},
                 {399, "Delete Address Book", 'dsta'},
                 {0, nullptr, 0},
                 {397, "Make Default", 'mdab'},
                 {1030, "Copy settings to all folders", 'casa'}};
  for (const auto& entry : entries) {
    if (entry.label == nullptr)
      popup->AddSeparatorItem();
    else
      popup->AddItem(new BMenuItem(qv_locale_string(entry.id, entry.label), new BMessage(entry.code)));
  }
  menu_carnets = popup;
}

BPopUpMenu* ParlecAdressBookList::menu(int32 row)
{
  // Row 0 can become the default and hand out its settings, but it cannot be renamed, deleted or
  // given a sub-book. With no row selected, adding a book is the one command left.
  for (int32 i : {1, 2, 3})
    menu_carnets->ItemAt(i)->SetEnabled(row > 0);
  for (int32 i : {5, 6})
    menu_carnets->ItemAt(i)->SetEnabled(row >= 0);
  menu_carnets->ItemAt(0)->SetEnabled(true);
  return menu_carnets;
}

ParlecAdressBookList::~ParlecAdressBookList()
{
  // The layout is read from liste_contacts, so that list has to be alive here, or the pointer
  // null.
  if (chemin_courant.Length() > 0)
    sauve_parametres(chemin_courant.Text());
  DeselectAll(false);
  delete MakeEmpty(false);
  // Taken out of the view before it is deleted, because the base class destructor runs after this
  // one and would otherwise still hold the column.
  RemoveColumn(fColumn);
  delete fColumn;
  delete menu_carnets;
}

void ParlecAdressBookList::effacer_tout()
{
  DeselectAll(false);
  delete MakeEmpty(false);
  RedrawSelf();
}

// Builds the rows anew from the tree, which is a flat list where the books of a branch follow
// their parent and carry a level. The old rows go first, since they point at books. One index is
// shared by all the calls: for Main (level 0), Work (0) and Sub (1) the loop runs twice, and its
// second pass takes both Work and Sub.
void ParlecAdressBookList::init()
{
  effacer_tout();
  if (liste_addressbook == nullptr)
    return;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  liste_addressbook->trier_arbre();
  int32 top = liste_addressbook->compte_level(0);
  int32 index = 0;
  for (int32 i = 0; i < top; i++)
    init(nullptr, &index);
  RedrawSelf();
}

void ParlecAdressBookList::init(ParlecAdressBookListItem* parent, int32* index)
{
  AddressBook* book = liste_addressbook->Book(*index);
  // A missing book still moves the index on, so that the next call looks at the following position
  // and not at this one again.
  if (book == nullptr) {
    (*index)++;
    return;
  }
  auto* row = new ParlecAdressBookListItem(book);
  if (parent == nullptr)
    AddItem(row, -1, false);
  else
    parent->ajouter_dessous(row);
  // Counts the direct children, from the position after this book; it has to be asked before the
  // index moves on. Deeper books are counted by the calls for their own parents.
  int32 children = liste_addressbook->meme_level(book->level + 1, *index + 1, false);
  (*index)++;
  if (children == 0)
    return;
  for (int32 i = 0; i < children; i++)
    init(row, index);
  // Reached for a row with children only, so a book without any is not made collapsable. A rebuilt
  // branch is shown open.
  row->SetCollapsable(true);
  row->SetCollapsed(false);
}

void ParlecAdressBookList::selectionne_carnet(const char* path)
{
  // The first row is the fallback for a null path or one that no row shows; with an empty list
  // nothing is selected.
  int32 found = CountItems() > 0 ? 0 : -1;
  for (int32 row = 0; row < CountItems() && path != nullptr; row++) {
    String shown;
    if (chemin(row, &shown) && shown == path) {
      found = row;
      break;
    }
  }
  if (found < 0)
    return;
  // Selected() is called directly so that the book is loaded on return. A later 'clab' for the
  // same row and path finds nothing to do.
  Select(found, false);
  Selected();
}

// Fills `path` with the full path of the row's book. On false `path` is left as it was, so a
// caller's empty string stays empty; a negative row, meaning no selection, is one such case.
bool ParlecAdressBookList::chemin(int32 row, String* path)
{
  auto* item = static_cast<ParlecAdressBookListItem*>(row >= 0 ? ItemAt(row) : nullptr);
  if (item == nullptr || item->carnet == nullptr || liste_addressbook == nullptr)
    return false;
  *path = "";
  liste_addressbook->chemin_inverse(item->carnet, path);
  return true;
}

// Applies the layout kept in the attributes of the book's folder to the contact list. All the
// column attributes are read before a column is touched; then the columns are placed, hidden or
// shown, and sized, and the sort column is set last. `selection` may be null when the caller does
// not want it.
bool ParlecAdressBookList::charge_parametres(const char* path, int32* selection)
{
  if (liste_contacts == nullptr)
    return false;
  ParlecNode node;
  if (!OpenBook(path, &node)) {
    return false;
  }
  const int32 count = liste_contacts->CountColumns();
  std::vector<int32> widths(count), hidden(count), ids(count);
  for (int32 n = 0; n < count; n++) {
    char name[64];
    // These presets serve a book whose folder lacks the attributes: width 100, visible, and each
    // column at its own place.
    int16 width = 100;
    int8 hide = 0;
    int8 id = int8(n);
    std::snprintf(name, sizeof name, "largeur_colonne_%ld", long(n));
    node.lire_attr(name, &width);
    std::snprintf(name, sizeof name, "cacher_colonne_%ld", long(n));
    node.lire_attr(name, &hide);
    std::snprintf(name, sizeof name, "id_colonne_%ld", long(n));
    node.lire_attr(name, &id);
    widths[n] = parlec_clamp_column_width(width);
    hidden[n] = hide;
    // An id outside the columns falls back to the position: with 6 columns, a stored 9 at position
    // 2 becomes 2.
    ids[n] = (id >= 0 && id < count) ? id : n;
  }
  // ids[n] names the column that belongs at position n. Going upwards from 0, a later step takes
  // its column from the right of those already placed and so leaves them where they are.
  for (int32 n = 0; n < count; n++) {
    liste_contacts->MoveColumnByID(n, uint32(ids[n]));
    if (ParlecAdressesListColumn* column = liste_contacts->Column(uint32(ids[n]))) {
      column->Hide(hidden[n] != 0);
      column->SetPreviousSelected(false);
    }
  }
  for (int32 n = 0; n < count; n++)
    liste_contacts->ResizeColumnByID(widths[n], uint32(ids[n]));
  // "reverse" holds the sorting column's order flag as the list keeps it
  // (true: A to Z); a book without it sorts from A to Z.
  int32 sort = 0;
  bool reverse = true;
  bool alternatif = false;
  node.lire_attr("sort", &sort);
  node.lire_attr("reverse", &reverse);
  if (selection != nullptr)
    node.lire_attr("selection", selection);
  node.lire_attr("alternatif", &alternatif);
  // sauve_parametres writes -1 when no column sorts; the sorting column is then left as it stands.
  if (sort >= 0) {
    liste_contacts->DeselectAllColumns();
    // The stored value is a position and not an id, so it can be looked up only after the columns
    // have been put in their stored order.
    QVListColumn* column = liste_contacts->ColumnAt(sort);
    if (column != nullptr) {
      column->SetBitmap(nullptr);
      column->SetSelected(true);
      column->SetSortOrder(reverse);
      // The alternative order belongs to the column with id 2, and its bitmap is the visible sign
      // of it. The bitmap was cleared just above, so that a sign left by the book shown before
      // does not stay.
      if (column->ID() == 2) {
        auto* email = static_cast<ParlecAdressesListColumn*>(column);
        email->alternatif = alternatif;
        if (alternatif)
          column->SetBitmap(icones_barre_tri_domaine);
      }
    }
  }
  return true;
}

// Writes the contact list's present layout under the attribute names that charge_parametres reads,
// so a name or a value type changed in one has to change in the other. Books are told apart by the
// folder the attributes sit on.
bool ParlecAdressBookList::sauve_parametres(const char* path)
{
  if (liste_contacts == nullptr || path == nullptr)
    return false;
  ParlecNode node;
  if (!OpenBook(path, &node)) {
    return false;
  }
  const int32 count = liste_contacts->CountColumns();
  for (int32 n = 0; n < count; n++) {
    // Preset with the same defaults as the loading side, for a column that recuperer_info_colonne
    // does not fill in.
    ParlecColonneInfo info{100, 0, int8(n)};
    liste_contacts->recuperer_info_colonne(n, &info);
    char name[64];
    std::snprintf(name, sizeof name, "largeur_colonne_%ld", long(n));
    node.ecrire_attr(name, info.largeur);
    std::snprintf(name, sizeof name, "cacher_colonne_%ld", long(n));
    node.ecrire_attr(name, info.cacher);
    std::snprintf(name, sizeof name, "id_colonne_%ld", long(n));
    node.ecrire_attr(name, info.id);
  }
  int32 sort = liste_contacts->SelectedColumn();
  QVListColumn* column = sort >= 0 ? liste_contacts->ColumnAt(sort) : nullptr;
  bool reverse = column != nullptr && column->SortOrder();
  bool alternatif =
      column != nullptr && column->ID() == 2 && static_cast<ParlecAdressesListColumn*>(column)->alternatif;
  node.ecrire_attr("sort", column != nullptr ? sort : int32(-1));
  node.ecrire_attr("reverse", reverse);
  node.ecrire_attr("alternatif", alternatif);
  node.ecrire_attr("selection", liste_contacts->CurrentSelection());
  return true;
}

void ParlecAdressBookList::charge_parametres(int32 row, int32* selection)
{
  String path;
  if (chemin(row, &path))
    charge_parametres(path.Text(), selection);
}

void ParlecAdressBookList::sauve_parametres(int32 row)
{
  if (row < 0)
    return;
  String path;
  if (!chemin(row, &path)) {
    return;
  }
  sauve_parametres(path.Text());
}

// The work is left to Selected(), reached through the 'clab' message. Selected() asks for the
// current selection itself and does not read the index sent here, so several waiting messages end
// on the latest row.
void ParlecAdressBookList::SelectionChanged()
{
  BMessage message('clab');
  message.AddInt32("index", CurrentSelection());
  Invoke(&message);
}

void ParlecAdressBookList::Selected()
{
  const int32 row = CurrentSelection();
  String path;
  bool has_path = chemin(row, &path);
  // Both the row and the path have to match, because a rebuilt tree can show another book at the
  // same row. supprimer_carnet resets both so that the next call loads again.
  if (index_courant == row && ((has_path && path == chemin_courant) || (!has_path && chemin_courant.Length() == 0)))
    return;
  Enable(bouton_sous_carnet, row > 0);
  Enable(bouton_supprimer, row > 0);
  Enable(bouton_defaut, row >= 0);
  // Has to come before chemin_courant changes and before the new layout is loaded: the columns on
  // screen still belong to the book being left.
  if (chemin_courant.Length() > 0)
    sauve_parametres(chemin_courant.Text());
  index_courant = row;
  chemin_courant = has_path ? path.Text() : "";
  if (liste_contacts == nullptr)
    return;
  liste_contacts->effacer_tout();
  if (has_path) {
    int32 selection = -1;
    // The layout is in place before mise_a_jour fills the list for the new path.
    charge_parametres(path.Text(), &selection);
    liste_contacts->nom_carnet = path.Text();
    liste_contacts->mise_a_jour();
    // The stored row may lie past the end by now, as contacts can have left the book since it was
    // written.
    if (selection >= 0 && selection < liste_contacts->CountItems()) {
      liste_contacts->Select(selection, false);
      liste_contacts->JumpToSelected();
    }
  } else {
    liste_contacts->texte_recherche = "";
    liste_contacts->affiche_nb_items();
  }
}

void ParlecAdressBookList::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'clab': Selected(); return;
    case 'prab': {
      int32 row = CurrentSelection();
      if (row > 0)
        Select(row - 1, true);
      return;
    }
    case 'nxab': {
      int32 row = CurrentSelection();
      // With nothing selected the current row is -1, so this command selects row 0; 'prab' does
      // nothing in that case.
      if (row + 1 < CountItems())
        Select(row + 1, true);
      return;
    }
    case 'toab':
      if (CountItems() > 0)
        Select(0, true);
      return;
    case 'boab':
      if (CountItems() > 0)
        Select(CountItems() - 1, true);
      return;
    case 'exab':
    case 'coab':
      if (QVListItem* item = ItemAt(CurrentSelection()))
        if (item->Collapsable())
          Collapse(item, message->what == 'coab', true);
      return;
    case 'mdab': faire_defaut(); return;
    case 'casa': copier_parametres(); return;
    case 'adst': ajouter_carnet(false); return;
    case 'adss': ajouter_carnet(true); return;
    case 'rest':
    case 'seab': renommer_carnet(); return;
    case 'dsta': supprimer_carnet(); return;
    default: QVListView::MessageReceived(message); return;
  }
}

void ParlecAdressBookList::ajouter_carnet(bool sous_carnet)
{
  const int32 selected = CurrentSelection();
  String parent;
  // A sub-book needs a selected row other than the first, the same rule by which menu() enables
  // the command.
  if (sous_carnet && (selected <= 0 || !chemin(selected, &parent)))
    return;
  char name[4096] = "";
  if (!demander_nom || !demander_nom(name, sizeof name, false))
    return;
  bool made = false;
  if (!parlec_book_name_ok(name)) {
    made = false;
  } else if (sous_carnet) {
    // The search wants the whole path: parent Work and name Sub give Work/Sub, so an equal name
    // under another parent does not count as taken.
    String full = parent;
    full += "/";
    full += name;
    int32 existing = -1;
    {
      // The lock covers just the search and is free again before the alert, which waits for the
      // user.
      ParlecAddressBookLocker hold(parlec_addressbook_lock());
      existing = liste_addressbook->recherche_full(full.Text());
    }
    if (existing != -1) {
      char text[4200];
      std::snprintf(text, sizeof text, "%s %s %s", qv_locale_string(427, "The sub-address book"), name,
                    qv_locale_string(428, "already exists!!!"));
      if (alerte)
        alerte(text, qv_locale_string(1, "OK"));
      return;
    }
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    made = liste_addressbook->ajouter(name, parent.Text());
  } else {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    made = liste_addressbook->ajouter(name, 0, 0, -1, true);
  }
  if (!made) {
    if (alerte)
      alerte(qv_locale_string(472, "Error when creating this addressbook"), qv_locale_string(1, "OK"));
    return;
  }
  DeselectAll(true);
  init();
  Select(selected, true);
  JumpToSelected();
  update_addressbooks(0);
}

void ParlecAdressBookList::renommer_carnet()
{
  const int32 selected = CurrentSelection();
  auto* row = static_cast<ParlecAdressBookListItem*>(selected > 0 ? ItemAt(selected) : nullptr);
  if (row == nullptr || row->carnet == nullptr || liste_addressbook == nullptr)
    return;
  char name[4096];
  // The prompt starts from this buffer and writes its answer into the same one.
  std::snprintf(name, sizeof name, "%s", row->carnet->nom.Text() != nullptr ? row->carnet->nom.Text() : "");
  if (!demander_nom || !demander_nom(name, sizeof name, true))
    return;
  String old_path;
  chemin(selected, &old_path);
  // The paths of the book and of every book below it, taken before the
  // change: the filters naming any of them follow.
  std::vector<std::string> old_paths;
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    int32 at = liste_addressbook->recherche_full(old_path.Text());
    // A branch ends at the first book that is not deeper than its root: for levels 1, 2, 2, 1
    // starting at the first, three books are taken. When the path is not found, `at` is -1 and the
    // loop does not run.
    for (int32 i = at; at >= 0 && i < liste_addressbook->CountItems(); i++) {
      if (i > at && liste_addressbook->Book(i)->level <= liste_addressbook->Book(at)->level)
        break;
      old_paths.push_back(liste_addressbook->Path(i).Text());
    }
  }
  BDirectory folder;
  BEntry entry;
  // The chain stops at the first failure, so the name is checked before the disk is touched.
  // Rename with false refuses a name already in use. The tree, the index and the filters change
  // only after the folder has its new name, so a failure leaves them as they were.
  bool renamed = parlec_book_name_ok(name) && parlec_book_folder(old_path.Text(), &folder) == B_OK &&
                 folder.GetEntry(&entry) == B_OK && entry.Rename(name, false) == B_OK;
  if (!renamed) {
    if (alerte)
      alerte(qv_locale_string(471, "Error renaming this addressbook"), qv_locale_string(3, "Yes"));
    return;
  }
  String new_path;
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    // The name is set first, because chemin builds new_path from the names in the tree.
    row->carnet->nom = name;
    chemin(selected, &new_path);
    if (liste_adresse != nullptr)
      liste_adresse->renommer_addressbook(old_path.Text(), new_path.Text());
    parlec_suivre_dossier(old_path.Text(), new_path.Text());
  }
  // The shown book's layout goes with it.
  if (chemin_courant == old_path)
    chemin_courant = new_path.Text();
  if (liste_contacts != nullptr && liste_contacts->nom_carnet == old_path)
    liste_contacts->nom_carnet = new_path.Text();
  // The sub-books' filters follow as well: when Work becomes Office, a filter on Work/Sub is
  // pointed at Office/Sub.
  for (const std::string& path : old_paths) {
    String moved = path.c_str();
    parlec_rename_book_path(&moved, old_path.Text(), new_path.Text());
    if (check_filters_addressbook)
      check_filters_addressbook(path.c_str(), moved.Text(), true);
  }
  init();
  // The sorted tree may put the renamed book elsewhere: it stays selected.
  SelectBook(this, new_path.Text());
  JumpToSelected();
  update_addressbooks(0);
}

// Deletes the selected book with the books below it. The contacts are dealt with first, then the
// filters, then the tree, and last the folder itself; the paths are collected beforehand, because
// later steps need them after the books have left the tree.
void ParlecAdressBookList::supprimer_carnet()
{
  const int32 selected = CurrentSelection();
  auto* row = static_cast<ParlecAdressBookListItem*>(selected > 0 ? ItemAt(selected) : nullptr);
  String path;
  if (row == nullptr || row->carnet == nullptr || liste_addressbook == nullptr || !chemin(selected, &path))
    return;
  // The book and every book below it, by path, taken before the change.
  std::vector<std::string> paths;
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    int32 at = liste_addressbook->recherche_full(path.Text());
    for (int32 i = at; at >= 0 && i < liste_addressbook->CountItems(); i++) {
      if (i > at && liste_addressbook->Book(i)->level <= liste_addressbook->Book(at)->level)
        break;
      paths.push_back(liste_addressbook->Path(i).Text());
    }
  }
  BDirectory folder;
  bool readable = parlec_book_folder(path.Text(), &folder) == B_OK;
  // A folder that cannot be opened counts as holding nothing, so no question is asked.
  int32 entries = readable ? folder.CountEntries() : 0;
  // The shown rows forget their records: the contacts may leave the index.
  if (liste_contacts != nullptr)
    liste_contacts->detacher();
  if (entries > 0) {
    char text[512];
    std::snprintf(text, sizeof text, "%s %ld %s. %s", qv_locale_string(475, "This addressbook contains"),
                  long(entries), qv_locale_string(476, "entries"),
                  qv_locale_string(477, "What do you want to do with them?"));
    int32 answer = question_suppression ? question_suppression(text) : 0;
    // Covers the cancel button as well as the 0 used when no question hook is set. The rows were
    // detached above, so they have to be built again before leaving.
    if (answer != 1 && answer != 2) {
      if (liste_contacts != nullptr)
        liste_contacts->mise_a_jour();
      return;
    }
    // Taken after the question has been answered, so the lock is not held while the user thinks.
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    if (answer == 1)
      deplace_efface_adresse_unique_recursif_main(folder, &dossier_adresses);
    else
      efface_adresse_unique_recursif(folder);
  }
  for (const std::string& book : paths)
    if (check_filters_addressbook)
      check_filters_addressbook(book.c_str(), "", false);
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    // Looked up before supprimer, since the marks go with the books. The default may sit on a
    // sub-book, which is why all the collected paths are checked.
    bool was_default = false;
    for (const std::string& book : paths) {
      int32 at = liste_addressbook->recherche_full(book.c_str());
      if (at >= 0 && liste_addressbook->Book(at)->is_default)
        was_default = true;
    }
    // The second argument is the number of books below the deleted one: Work, Work/A and Work/B
    // give 2.
    liste_addressbook->supprimer(path.Text(), int32(paths.size()) - 1);
    if (was_default && liste_addressbook->CountItems() > 0) {
      liste_addressbook->Book(0)->is_default = true;
      liste_addressbook->ecrire_defaut();
    }
  }
  BEntry entry;
  // Remove refuses a folder that still holds something, so links and other entries that the walk
  // left behind keep the folder on disk.
  if (readable && folder.GetEntry(&entry) == B_OK)
    entry.Remove();
  // The deleted book's layout is never written.
  chemin_courant = "";
  index_courant = -1;
  init();
  RedrawSelf();
  // The book that moves up takes the selection. When the deleted branch was the last one, the row
  // above is used: deleting row 4 of 5 leaves 4 rows and selects row 3. Row 0 cannot be deleted,
  // so the result is not negative.
  int32 next = selected >= CountItems() ? selected - 1 : selected;
  Select(next, true);
  JumpToSelected();
  if (liste_contacts != nullptr)
    liste_contacts->mise_a_jour();
  update_addressbooks(0);
}

void ParlecAdressBookList::faire_defaut()
{
  if (liste_addressbook == nullptr)
    return;
  auto* selected = static_cast<ParlecAdressBookListItem*>(ItemAt(CurrentSelection()));
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    // All marks are cleared before one is set, which keeps the number of default books at one or
    // fewer.
    for (int32 i = 0; i < liste_addressbook->CountItems(); i++)
      liste_addressbook->Book(i)->is_default = false;
    if (selected != nullptr && selected->carnet != nullptr)
      selected->carnet->is_default = true;
    // Written at once (and again at the end of the run), so that a crash
    // does not lose the choice.
    liste_addressbook->ecrire_defaut();
  }
  RedrawSelf();
  update_addressbooks(0);
}

// Writes the layout now on screen to the folders of the other books. The values are read once from
// the live contact list; the selected book is passed over, since its own layout is written when
// Selected() leaves it.
void ParlecAdressBookList::copier_parametres()
{
  String selected;
  if (liste_contacts == nullptr || liste_addressbook == nullptr || !chemin(CurrentSelection(), &selected))
    return;
  const int32 count = liste_contacts->CountColumns();
  std::vector<ParlecColonneInfo> infos(count);
  for (int32 n = 0; n < count; n++) {
    infos[n] = ParlecColonneInfo{100, 0, int8(n)};
    liste_contacts->recuperer_info_colonne(n, &infos[n]);
  }
  int32 sort = liste_contacts->SelectedColumn();
  QVListColumn* column = sort >= 0 ? liste_contacts->ColumnAt(sort) : nullptr;
  bool reverse = column != nullptr && column->SortOrder();
  int32 selection = liste_contacts->CurrentSelection();
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < liste_addressbook->CountItems(); i++) {
    String path = liste_addressbook->Path(i);
    if (path == selected)
      continue;
    ParlecNode node;
    // A book whose folder cannot be opened is passed over and the rest still get the layout.
    if (!OpenBook(path.Text(), &node))
      continue;
    for (int32 n = 0; n < count; n++) {
      char name[64];
      std::snprintf(name, sizeof name, "largeur_colonne_%ld", long(n));
      node.ecrire_attr(name, infos[n].largeur);
      std::snprintf(name, sizeof name, "cacher_colonne_%ld", long(n));
      node.ecrire_attr(name, infos[n].cacher);
      std::snprintf(name, sizeof name, "id_colonne_%ld", long(n));
      node.ecrire_attr(name, infos[n].id);
    }
    node.ecrire_attr("sort", column != nullptr ? sort : int32(-1));
    node.ecrire_attr("reverse", reverse);
    node.ecrire_attr("selection", selection);
  }
}

bool ParlecAdressBookList::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (buttons == 1)
    return QVListView::MouseDown(point, buttons, clicks);
  if (buttons != 2)
    return false;
  // The row under the pointer is selected as a click selects it.
  bool result = QVListView::MouseDown(point, 1, clicks);
  // The right edge holds the scroll bar.
  if (point.x > Frame().right - 16)
    return result;
  // Asked for after the click has selected its row, so the items are enabled for the book under
  // the pointer and not for the one selected before.
  BPopUpMenu* popup = menu(CurrentSelection());
  if (Window() != nullptr)
    popup->SetTargetForItems(Window());
  QVPoint<int32> mouse;
  uint32 pressed = 0;
  GetMouse(&mouse, &pressed);
  if (ouvrir_menu)
    ouvrir_menu(popup, ConvertToScreen(mouse));
  return result;
}

// Copies the person files of a message into `book` and answers how many were copied. Unlike
// parlec_deposer_contacts it accepts files outside the people folder, and it has no move: the
// originals stay and the copies are added to the index. Other kinds of file are passed over
// without ending the loop.
int32 parlec_copier_fiches(BMessage* message, const char* book)
{
  if (message == nullptr || liste_adresse == nullptr)
    return 0;
  BDirectory target;
  if (parlec_book_folder(book, &target) != B_OK)
    return 0;
  int32 copied = 0;
  entry_ref ref;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
    // Only person files: a regular file (not a link) of the person type.
    BEntry entry(&ref);
    if (!entry.IsFile() || entry.IsSymLink())
      continue;
    {
      // The block closes the node before the file is opened again as an address below.
      BNode node(&ref);
      BNodeInfo info(&node);
      char type[B_MIME_TYPE_LENGTH] = "";
      if (node.InitCheck() != B_OK || info.GetType(type) != B_OK || std::strcmp(type, kPersonType) != 0)
        continue;
    }
    // Read in one pass, leaving the file's type as it is.
    ParlecAddress source(&ref, true);
    if (!source.Exists())
      continue;
    String name;
    // The new file is named after the nickname, failing that the name, and failing that the
    // address.
    if (!source.get_nickname(&name) && !source.get_name(&name))
      source.get_email(&name);
    ParlecAddress made(name.Text(), book);
    if (!made.Exists())
      continue;
    made.duplicate(&source);
    entry_ref new_ref = made.GetRef();
    liste_adresse->ajouter(&new_ref, book);
    copied++;
  }
  return copied;
}

void ParlecAdressBookList::MouseUp(QVPoint<int32> point)
{
  // DraggingRequested refuses to begin while this flag is set, so without the reset no second drag
  // could start.
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
}

bool ParlecAdressBookList::remplir_drag(BMessage* message)
{
  String path;
  const int32 selected = CurrentSelection();
  // Row 0 cannot be dragged, and neither can an empty selection, which gives -1.
  if (selected <= 0 || !chemin(selected, &path))
    return false;
  message->what = 'daab';
  // Removing the old entry first leaves one path in the message even when it is used again;
  // deposer_carnet reads the first one and compares it with the selected row.
  message->RemoveName("addressbook");
  message->AddString("addressbook", path.Text());
  return true;
}

void ParlecAdressBookList::DraggingRequested(QVPoint<int32>, BMessage* message)
{
  if (message == nullptr || DragIsRunning() || !remplir_drag(message))
    return;
  SetDragIsRunning(true);
  // Beside the pointer, as the contacts' picture rides.
  if (icone_petit_adressbook != nullptr)
    DragMessage(message, new BBitmap(icone_petit_adressbook), QVPoint<int32>(-8, 8), be_app);
  else
    DragMessage(message, QVRect<int32>(0, 0, 15, 15), be_app);
  SetMarkingOffset(3);
}

// Moves the dragged book under the book at `on_row`, or, when that is negative, beside the book at
// `mark`. The folder is moved on disk first; after that the tree, the index, the folder
// references, the shown paths and the filters follow, so that a refused move changes none of them.
void ParlecAdressBookList::deposer_carnet(BMessage* message, int32 on_row, int32 mark)
{
  const char* dragged = nullptr;
  if (message == nullptr || message->FindString("addressbook", &dragged) != B_OK || liste_addressbook == nullptr)
    return;
  const int32 selected = CurrentSelection();
  String source;
  auto* moved_row = static_cast<ParlecAdressBookListItem*>(selected >= 0 ? ItemAt(selected) : nullptr);
  // The message names a path, but the move works on the selected row: unless both mean the same
  // book, nothing happens.
  if (moved_row == nullptr || moved_row->carnet == nullptr || !chemin(selected, &source) || !(source == dragged))
    return;
  const char* name = moved_row->carnet->nom.Text();
  String target;
  bool between = on_row < 0;
  if (!between) {
    if (on_row == selected || !chemin(on_row, &target))
      return;
  } else {
    if (mark < 0)
      return;
    // A mark past the last row is read as the first row, which places the book at the top level.
    if (mark >= CountItems())
      mark = 0;
    auto* marked = static_cast<ParlecAdressBookListItem*>(ItemAt(mark));
    if (mark == selected || marked == nullptr || marked->carnet == nullptr)
      return;
    // The dragged book becomes a sibling of the marked one.
    if (auto* parent = static_cast<ParlecAdressBookListItem*>(marked->SuperItem()))
      if (parent->carnet != nullptr && ItemAt(0) != parent)
        liste_addressbook->chemin_inverse(parent->carnet, &target);
  }
  // Main Address Book as a target is the people folder itself.
  const bool top = target.Length() == 0 || target == kMainAddressBook;
  // An empty path stands for the top level, reached by a drop on the main book or beside a book
  // with no parent other than row 0. The name alone is then the full path: Work/Sub dropped on
  // Friends becomes Friends/Sub, and dropped on the main book it becomes Sub.
  String destination_path = top ? String("") : target;
  String full = top ? String(name) : destination_path + "/" + name;
  // The book already lies there, for instance when it is dropped on its present parent.
  if (full == dragged)
    return;
  BDirectory destination;
  if (parlec_book_folder(top ? kMainAddressBook : destination_path.Text(), &destination) != B_OK)
    return;
  BEntry clash;
  // Checked ahead of the move so that a taken name gets its own message; the general one below
  // covers other failures.
  if (destination.FindEntry(name, &clash) == B_OK) {
    if (alerte)
      alerte(qv_locale_string(473, "Impossible to move this addressbook, an item with the same name already exists"),
             qv_locale_string(3, "Yes"));
    return;
  }
  BDirectory folder;
  BEntry entry;
  status_t status = parlec_book_folder(source.Text(), &folder);
  if (status == B_OK)
    status = folder.GetEntry(&entry);
  // The null name keeps the folder's own. The file system refuses to put a folder inside itself or
  // a folder below it, and such a drop ends in the alert.
  if (status == B_OK)
    status = entry.MoveTo(&destination, nullptr, false);
  if (status != B_OK) {
    if (alerte)
      alerte(between ? qv_locale_string(474, "Impossible to move this addressbook")
                     : qv_locale_string(474, "Impossible to move this address-book"),
             qv_locale_string(3, "Yes"));
    return;
  }
  // The books below the moved one, by path, before the change.
  std::vector<std::string> old_paths;
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    int32 at = liste_addressbook->recherche_full(source.Text());
    for (int32 i = at; at >= 0 && i < liste_addressbook->CountItems(); i++) {
      if (i > at && liste_addressbook->Book(i)->level <= liste_addressbook->Book(at)->level)
        break;
      old_paths.push_back(liste_addressbook->Path(i).Text());
    }
    // The branch goes directly behind its new parent: a parent at position 4 gives 5, and the top
    // level gives 0. init() sorts the tree again afterwards.
    int32 dest = top ? 0 : liste_addressbook->recherche_full(destination_path.Text()) + 1;
    liste_addressbook->deplacer_sous_branche(at, dest, true, top);
    if (liste_adresse != nullptr)
      liste_adresse->renommer_addressbook(source.Text(), full.Text());
    parlec_suivre_dossier(source.Text(), full.Text());
  }
  // The shown book may be the moved one or lie below it. The path is changed in a copy and taken
  // over when parlec_rename_book_path reports a change.
  if (chemin_courant.Length() > 0) {
    String shown = chemin_courant;
    if (parlec_rename_book_path(&shown, source.Text(), full.Text()))
      chemin_courant = shown.Text();
  }
  if (liste_contacts != nullptr) {
    String shown = liste_contacts->nom_carnet;
    if (parlec_rename_book_path(&shown, source.Text(), full.Text()))
      liste_contacts->nom_carnet = shown.Text();
  }
  for (const std::string& path : old_paths) {
    String moved = path.c_str();
    parlec_rename_book_path(&moved, source.Text(), full.Text());
    if (check_filters_addressbook)
      check_filters_addressbook(path.c_str(), moved.Text(), true);
  }
  DeselectAll(true);
  init();
  RedrawSelf();
  // The moved book stays selected where it now stands.
  SelectBook(this, full.Text());
  JumpToSelected();
  update_addressbooks(0);
}

// Takes three kinds of drop: a book ('daab'), files from elsewhere (B_REFS_RECEIVED) and contacts
// ('daus'). The answer says whether the drop was used here; for files and contacts that means at
// least one was copied or moved.
bool ParlecAdressBookList::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  if (message != nullptr && message->what == 'daab') {
    const char* dragged = nullptr;
    if (message->FindString("addressbook", &dragged) != B_OK)
      return false;
    int32 row = RollOveredItem();
    int32 mark = MarkedItem();
    RollOverItem(-1, nullptr);
    MarkItem(-1, nullptr);
    // A row outside the list is passed as -1, which deposer_carnet reads as a drop between two
    // rows, where the mark decides.
    deposer_carnet(message, row >= 0 && row < CountItems() ? row : -1, mark);
    return true;
  }
  if (message != nullptr && message->what == B_REFS_RECEIVED) {
    int32 row = RollOveredItem();
    // Without a highlighted row, the one at the height of the drop is taken.
    if (row < 0)
      row = IndexOfItem(point.y, false);
    RollOverItem(-1, nullptr);
    String path;
    entry_ref first;
    if (!chemin(row, &path) || message->FindRef("refs", 0, &first) != B_OK)
      return false;
    int32 copied = parlec_copier_fiches(message, path.Text());
    // Copied files are this drop's: handled, and the shown book shows them.
    if (copied > 0 && liste_contacts != nullptr && liste_contacts->nom_carnet == path)
      liste_contacts->mise_a_jour();
    return copied > 0;
  }
  if (message == nullptr || message->what != 'daus')
    return false;
  // The row the drag points at, as the list highlights it.
  int32 row = RollOveredItem();
  if (row < 0)
    row = IndexOfItem(point.y, false);
  RollOverItem(-1, nullptr);
  String path;
  if (!chemin(row, &path))
    return false;
  const char* source = nullptr;
  // Onto their own book: nothing to do, and the drop is left to others.
  if (message->FindString("addressbook", &source) == B_OK && path == source)
    return false;
  // Holding Option copies the contacts; otherwise they are moved.
  bool copy = (modifiers() & B_OPTION_KEY) != 0;
  // Moved contacts leave the index: the shown rows forget their records
  // and are built again.
  if (!copy && liste_contacts != nullptr)
    liste_contacts->detacher();
  int32 done = parlec_deposer_contacts(message, path.Text(), copy);
  // A move detached the rows beforehand, so they are built again even when no contact was moved; a
  // copy needs it only if something was added.
  if (liste_contacts != nullptr && (done > 0 || !copy))
    liste_contacts->mise_a_jour();
  return done > 0;
}

void ParlecAdressBookList::RollOverItem(int32 index, const BMessage* message)
{
  if (message == nullptr)
    return;
  if (message->what == 'daus' || message->what == B_REFS_RECEIVED) {
    SetMarkingOffset(0);
    QVListView::RollOverItem(index, message);
  } else if (message->what == 'daab') {
    SetMarkingOffset(3);
    // A dragged book does not highlight row 0: the index is turned into -1, so a drop there is
    // judged by the insertion mark.
    QVListView::RollOverItem(index == 0 ? -1 : index, message);
  }
}

void ParlecAdressBookList::MarkItem(int32 index, const BMessage* message)
{
  // The insertion mark is for dragged books alone, as contacts and files are dropped on a row and
  // not between two.
  if (message != nullptr && message->what == 'daab')
    QVListView::MarkItem(index, message);
}
