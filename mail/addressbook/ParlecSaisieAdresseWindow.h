// The contact editor: the dialog in which one contact is made or changed.
// Four pages of fields (name, postal address, phone numbers, the rest) with
// the list of the contact's e-mail addresses, a pop-up choosing the book of
// a new contact, Cancel and OK. It is made hidden, then handed exactly one
// of 'nuse' (a new contact), 'nusa' (a new contact from a person's data),
// 'nufm' (a new contact from an address) or 'maad' (a contact's person
// file), which fills it and shows it. OK checks the addresses, writes the
// person file, keeps the contact index in step, tells the contact manager
// ('maad') and closes; the close box and Cancel drop the edits.
#ifndef PARLEC_SAISIE_ADRESSE_WINDOW_H
#define PARLEC_SAISIE_ADRESSE_WINDOW_H

#include <string>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "ParlecWindow.h"
#include "ParlecWidgets.h"
#include "QVListItem.h"
#include "QVListView.h"

class ParlecButton;
class ParlecCheckBox;
class ParlecLabeledString;
class QVString;
class QVTabGroup;

// One e-mail address of the list; the default one shows a check mark.
class ParlecSaisieAdresseListItem : public QVListItem {
public:
  ParlecSaisieAdresseListItem(const char* adresse, int8 defaut);
  ~ParlecSaisieAdresseListItem() override = default;

  // The primary button alone selects; others are taken without effect.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  // Rows are never dragged.
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Row height: the list font's text height + 6, at least 17.
  void RenderSetup(QVControl* target) override;

  String adresse;
  int8 defaut;
  int32 decalage_texte;
};

// The e-mail list: the default mark and the address; a change of the
// selection goes to the editor as 'SLCL' with "index".
class ParlecSaisieAdresseListView : public QVListView {
public:
  ParlecSaisieAdresseListView();
  ~ParlecSaisieAdresseListView() override;

  void MessageReceived(BMessage* message) override;
  void SelectionChanged() override;
  // Removes and frees every row.
  void effacer_tout();
  ParlecSaisieAdresseListItem* Row(int32 index) { return static_cast<ParlecSaisieAdresseListItem*>(ItemAt(index)); }
};

// The address book pop-up of the editor: the paths of the book tree.
class ParlecCarnetPopUp : public ParlecCycle {
public:
  ParlecCarnetPopUp();
  // Fills it again from the book tree, keeping the chosen book when it is
  // still there.
  void init();
  // Chooses the book of that path; nothing changes when no book has it.
  void mark(const char* path);
  // The chosen book's path, empty when none.
  void current_addressbook(String* path);

  std::vector<std::string> chemins;  // the full path of each label
};

// Whether an address may be stored in "META:email": every byte printable
// ASCII and none of < > ( ) \ , ; : and the double quote (an empty address
// passes).
bool parlec_test_email(const char* address);

// The address that "Open" hands to the web browser for the URL field's
// text: the text with "http://" put before it when it names no scheme;
// empty (refused) for any other scheme than http and https, a text
// starting with "-" and one holding control characters.
std::string parlec_url_a_ouvrir(const char* text);

class ParlecSaisieAdresseWindow : public ParlecWindow {
public:
  explicit ParlecSaisieAdresseWindow(const char* book);
  ~ParlecSaisieAdresseWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  void nettoyer_interface();
  // Closes the inline editor, keeping what was typed in its row.
  void sauver_field();
  // True when every row's address passes parlec_test_email.
  bool test_email();

  // The text fields, in the order of kChamps (ParlecSaisieAdresseWindow.cpp).
  enum Champ {
    kNickname, kName, kTitle, kCompany, kAddress, kCity, kState, kZip, kCountry, kURL,
    kHomePhone, kWorkPhone, kFax, kCellPhone, kPager, kBirthday, kComments, kPGPKey, kICQ, kChamps
  };

  String nom_carnet;
  entry_ref fiche;
  int32 edition;
  int32 ligne_editee;
  QVString* editeur;

  QVTabGroup* onglets;
  ParlecLabeledString* champs[kChamps];
  ParlecSaisieAdresseListView* liste_email;
  ParlecButton* bouton_ajouter;
  ParlecButton* bouton_supprimer;
  ParlecButton* bouton_defaut;
  ParlecButton* bouton_ouvrir;
  ParlecCheckBox* case_html;
  ParlecCheckBox* case_favori;
  ParlecCarnetPopUp* menu_carnets;

private:
  void ouvrir_editeur(int32 row, bool vide);
  void montrer(const char* titre, bool carnet_actif);
  void charger(const entry_ref& ref);
  // Writes the person file; false (with the alert shown) when it could
  // not be created or written.
  bool enregistrer();
  void ouvrir_url();
};

#endif
