// The contact list: the right-hand pane of the contact manager. It shows
// the contacts and the groups of the one book chosen in the tree of books,
// filtered by the search text, sorted by the selected column; it keeps the
// count label below it current, tells the window of selection changes and
// of the Delete key, drags contacts and groups out ('daus') and moves
// contacts dropped from another book into its own.
#ifndef PARLEC_ADRESSES_LIST_VIEW_H
#define PARLEC_ADRESSES_LIST_VIEW_H

#include <vector>

#include "CString.h"
#include "Entry.h"
#include "ParlecAdressesRows.h"
#include "QVListView.h"

class ParlecAdressBookList;
class ParlecQVToolBarIcon;
class QVStatusText;

// The layout of one column position, as a book's folder stores it.
struct ParlecColonneInfo {
  int16 largeur;
  int8 cacher;
  int8 id;
};

// Whether a contact passes the search text: its nickname, its default
// address or its comments hold the text (ASCII case ignored); a contact
// without an address passes through its nickname or comments alone.
bool parlec_contact_passes(const Adresse* contact, const char* text);

class ParlecAdressesList : public QVListView {
public:
  static constexpr int32 kColumns = 20;

  ParlecAdressesList();
  ~ParlecAdressesList() override;

  // A new row for the contact at `index` of the index when it passes the
  // search and belongs to the shown book; null otherwise.
  ParlecListItemAddress* ajouter(int32 index);
  // The same, inserted at `position` (appended when negative); the count
  // label follows either way.
  void ajouter(int32 index, int32 position);
  // Where a row goes among the shown rows in the order of the sorting
  // column (after the rows equal to it); -1 (the end) when none sorts.
  int32 position_triee(const QVListItem* row);
  // Rebuilds every row of the shown book under the search text.
  void mise_a_jour();
  // A group removed (-1), renamed (0) or added (1); the removed row's index
  // or -1.
  int32 mise_a_jour(const char* nom, const char* nouveau_nom, int32 etat);
  // A contact file removed (-1), changed (0) or added (1); the removed
  // row's index or -1.
  int32 mise_a_jour(entry_ref* ref, int32 etat);
  // Contact files removed, many at a time: their rows go in one pass and
  // their records leave the index in one pass. The index the last removed
  // row had when the rows before it were gone (the row now after it), or
  // -1 when no row was removed.
  int32 enlever(const std::vector<entry_ref>& refs);
  void affiche_nb_items();
  void effacer_tout();
  // Every row forgets its contact record (before the index drops records).
  void detacher();
  void recuperer_info_colonne(int32 position, ParlecColonneInfo* info);

  // Fills `message` with the selected rows ('daus'); the number of rows.
  int32 remplir_drag(BMessage* message);
  // Moves the contacts of a 'daus' from another book into the shown one;
  // true when the message was taken.
  bool deposer(BMessage* message);

  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  void DraggingRequested(QVPoint<int32> where, BMessage* message) override;
  void SelectionChanged() override;

  ParlecListItemAddress* Row(int32 index) { return static_cast<ParlecListItemAddress*>(ItemAt(index)); }
  ParlecAdressesListColumn* Column(uint32 id) const { return columns[id]; }

  String texte_recherche;
  String nom_carnet;
  QVStatusText* label_nb_items;
  ParlecAdressBookList* liste_carnets;
  ParlecQVToolBarIcon* bouton_ajouter_contact;
  ParlecQVToolBarIcon* bouton_ajouter_groupe;
  ParlecQVToolBarIcon* bouton_editer;
  ParlecQVToolBarIcon* bouton_effacer;
  ParlecQVToolBarIcon* bouton_ecrire;

private:
  void RemoveAllRows();
  ParlecAdressesListColumn* columns[kColumns];
};

#endif
