// The tree of address books: the left pane of the contact manager, one row
// per book folder nested as the folders are, "Main Address Book" first. A
// change of the selected row stores the contact list's layout (column
// order, widths, hidden columns, sort column and order, selected contact)
// on the folder of the book that was shown, loads the layout stored for the
// new book and lets the contact list fill itself with that book.
#ifndef PARLEC_ADRESS_BOOK_LIST_H
#define PARLEC_ADRESS_BOOK_LIST_H

#include <functional>

#include "CString.h"
#include "QVListItem.h"
#include "QVListView.h"

class AddressBook;
class BMessage;
class BPopUpMenu;
class ParlecAdressesList;
class ParlecQVToolBarIcon;

class ParlecAdressBookListItem : public QVListItem {
public:
  explicit ParlecAdressBookListItem(AddressBook* book);

  void ajouter_dessous(ParlecAdressBookListItem* child);
  QVListItem* ChildItem() override;
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  // Main Address Book and a row without node are never dragged.
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Row height: the list font's text height + 6, at least 17.
  void RenderSetup(QVControl* target) override;

  AddressBook* carnet;  // the model's node, not owned
  int32 hauteur_texte;
};

// Whether a typed or pasted name can name one book folder: not empty, not
// "." or "..", no "/".
bool parlec_book_name_ok(const char* name);
// After the folder of book `old_book` became that of `new_book` (renamed or
// moved), the index's references to the files below it follow.
void parlec_suivre_dossier(const char* old_book, const char* new_book);
// The layout clamp of a stored column width: 100..500.
int32 parlec_clamp_column_width(int32 width);
// Moves the contacts of a 'daus' message into `book` (the people folder for
// "Main Address Book"), with Option held copying them instead; only person
// files below the people folder are taken. The number of files moved or
// copied.
int32 parlec_deposer_contacts(BMessage* message, const char* book, bool copy);

// Copies dropped person files (B_REFS_RECEIVED "refs") into `book`: only
// regular files typed as person files, read without being retyped. The
// number of files copied.
int32 parlec_copier_fiches(BMessage* message, const char* book);

class ParlecAdressBookList : public QVListView {
public:
  ParlecAdressBookList();
  ~ParlecAdressBookList() override;

  // Drops every row and builds them again from the model, every book
  // expanded.
  void init();
  void init(ParlecAdressBookListItem* parent, int32* index);
  void effacer_tout();
  // Applies the layout stored for the book of `row` to the contact list;
  // `selection` gets the stored contact selection.
  void charge_parametres(int32 row, int32* selection);
  void sauve_parametres(int32 row);
  // The same on the folder of the book `path`.
  bool charge_parametres(const char* path, int32* selection);
  bool sauve_parametres(const char* path);
  // The path of the book of a visible row; false for no row.
  bool chemin(int32 row, String* path);
  // Selects the row of the book of that path (the first row when there is
  // none) and shows its contacts in the book's layout.
  void selectionne_carnet(const char* path);

  void MessageReceived(BMessage* message) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  void DraggingRequested(QVPoint<int32> where, BMessage* message) override;
  // Fills a book drag ('daab') for the selected book; false when there is
  // none to drag (no selection, Main Address Book).
  bool remplir_drag(BMessage* message);
  // Moves the dragged book of a 'daab' onto the book of row `on_row`, or,
  // with `on_row` negative, beside the book of the marked row `mark` (the
  // row count for below the last row).
  void deposer_carnet(BMessage* message, int32 on_row, int32 mark);
  void SelectionChanged() override;
  void RollOverItem(int32 index, const BMessage* message) override;
  void MarkItem(int32 index, const BMessage* message) override;

  // The pop-up menu with its items enabled for the selected row `row`.
  BPopUpMenu* menu(int32 row);
  // Opens the pop-up menu at a screen point, without waiting (tests set
  // another opener).
  static void (*ouvrir_menu)(BPopUpMenu* menu, QVPoint<int32> where);

  // 'mdab': the selected book becomes the default one.
  void faire_defaut();
  // 'casa': the contact list's layout goes to every other book's folder
  // (each keeps its own domain-order choice).
  void copier_parametres();

  // 'adst', 'adss': a new book at the top or below the selected one.
  void ajouter_carnet(bool sous_carnet);
  // 'rest', 'seab': the selected book gets a new name.
  void renommer_carnet();

  // 'dsta': the selected book (never Main Address Book) goes, its
  // contacts deleted or moved into Main Address Book as the user says.
  void supprimer_carnet();

  // Commands of other parts that reach the tree: handed here.
  static std::function<void(BMessage*)> commande_en_attente;
  // Asks what to do with a deleted book's entries: 0 Cancel, 1 move them to
  // Main Address Book, 2 delete them (a toolkit alert unless a test sets
  // another answer).
  static std::function<int32(const char* texte)> question_suppression;
  // Asks for a book name (the name prompt unless a test sets another
  // answer): false when cancelled; `nom` holds the current name for a
  // rename and the answer after.
  static std::function<bool(char* nom, size_t taille, bool renommer)> demander_nom;
  // Shows an alert (a toolkit alert unless a test sets another).
  static std::function<void(const char* texte, const char* bouton)> alerte;
  // Points the filters that name the book `ancien` at `nouveau` (renaming)
  // or at "Main Address Book"; the filters come later, until then the calls
  // are handed here.
  static std::function<void(const char* ancien, const char* nouveau, bool renommer)>
      check_filters_addressbook;

  int32 index_courant;
  // The book whose layout the contact list holds, by path: a fold above it
  // between two selections never saves its layout on another folder.
  String chemin_courant;
  ParlecAdressesList* liste_contacts;
  ParlecQVToolBarIcon* bouton_ajouter;
  ParlecQVToolBarIcon* bouton_sous_carnet;
  ParlecQVToolBarIcon* bouton_defaut;
  ParlecQVToolBarIcon* bouton_supprimer;

private:
  void Selected();
  QVListColumn* fColumn;
  BPopUpMenu* menu_carnets;
};

#endif
