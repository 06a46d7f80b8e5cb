// The contact manager: the one window that shows the whole address book,
// the tree of books on the left, the contacts and groups of the selected
// book on the right with their count and the search field below. The
// application makes it once, hidden, at start-up; closing it only hides it.
#ifndef PARLEC_ADRESS_BOOK_WINDOW_H
#define PARLEC_ADRESS_BOOK_WINDOW_H

#include <functional>
#include <vector>

#include "Entry.h"
#include "ParlecMailWindow.h"
#include "ParlecService.h"

class AddressBookFilePanel;
class BMenu;
class ParlecImportExportAddressLooper;
class ParlecListItemAddress;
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

  // The panel of the last import or export command until its answer
  // comes; the folders the next panels start in; the import and export
  // looper, made at the first answer and stopped with the window.
  AddressBookFilePanel* panneau_fichier;
  entry_ref* dossier_import;
  entry_ref* dossier_export;
  ParlecImportExportAddressLooper* looper_import_export;

  // Page setup under a settings name, and printing of one book (every
  // contact when null): the program installs the printer at its start.
  static ParlecService<void(const char* nom)> mise_en_page;
  static ParlecService<void(const char* carnet)> impression;

private:
  // The selected rows of the contact list, in list order.
  std::vector<ParlecListItemAddress*> selection() const;
  // 'duse': deletes the selected contacts and groups after the question.
  void supprimer_selection();
  // 'maad': a contact or group notice.
  void notice(BMessage* message);
  // The path of the book shown ("Main Address Book" or below it).
  const char* carnet_courant() const;
  bool carnet_choisi() const;
  void editer_courant(bool invocation);
  void boutons_contacts(bool editer, bool effacer, bool ecrire);
};

// Makes the contact manager (hidden) for the application's start-up.
BWindow* parlec_make_addressbook_window();
// Sets the start-up's hook so that it makes this window.
void install_addressbook_window();

#endif
