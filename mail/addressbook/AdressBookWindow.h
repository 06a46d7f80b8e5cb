// The contact manager: the one window that shows the whole address book,
// the tree of books on the left, the contacts and groups of the selected
// book on the right with their count and the search field below. The
// application makes it once, hidden, at start-up; closing it only hides it.
#ifndef PARLEC_ADRESS_BOOK_WINDOW_H
#define PARLEC_ADRESS_BOOK_WINDOW_H

#include <functional>

#include "ParlecMailWindow.h"

class BMenu;
class ParlecAdressBookList;
class ParlecAdressesList;
class ParlecGroup;
class ParlecLabeledString;
class ParlecQVToolBarIcon;

// Which menu items need a selection: the positions of the "Edit" and
// "Address Books" items and whether they are on, for `contacts_selected`
// rows of the contact list and the tree's selected row `book_row`.
struct ParlecAddressBookMenuState {
  bool edit[8];
  bool books[7];
};
ParlecAddressBookMenuState parlec_addressbook_menu_state(int32 contacts_selected, int32 book_row);

// The layout weights stored for the two panes, as applied: false when
// either is (-1, -1) and the default layout stays.
bool parlec_addressbook_weights(BPoint left, BPoint right, QVPoint<int32>* tree, QVPoint<int32>* column);

class AdressBookWindow : public ParlecMailWindow {
public:
  explicit AdressBookWindow(QVRect<int32> frame);
  ~AdressBookWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void MenusBeginning() override;
  void Show() override;

  ParlecAdressesList* vue_contacts;
  ParlecAdressBookList* vue_carnets;
  ParlecGroup* colonne_droite;
  BMenu* menu_fichier;
  BMenu* menu_edition;
  BMenu* menu_carnets_adresses;
  ParlecLabeledString* saisie_recherche;
  ParlecQVToolBarIcon* boutons[9];

  // The commands whose handling comes with the contact editors, the group
  // editor, import, export and printing: until then each is handed here.
  static std::function<void(BMessage*)> commande_en_attente;
};

// Makes the contact manager (hidden) for the application's start-up.
BWindow* parlec_make_addressbook_window();
// Sets the start-up's hook so that it makes this window.
void install_addressbook_window();

#endif
