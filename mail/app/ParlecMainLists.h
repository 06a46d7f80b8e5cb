// The two lists of the main window: the folder tree (folder name, unread
// and total counts, rows of ParlecFolderRows.h, filled from the folder
// hierarchy) and the message list of the folder shown, with its ten
// columns and one row per summary record. They are the drawn form of the
// folder tree and message list whose recording stand-ins the folder loader
// works against; both keep the interface the later message-list work
// replaces.
#ifndef PARLEC_MAIN_LISTS_H
#define PARLEC_MAIN_LISTS_H

#include "Entry.h"
#include "QVListItem.h"
#include "QVListView.h"

class BTimer;
class FolderData;
class ParlecDataCache;
class ParlecMessageListView;
class ParlecStringItemLocalFolderFile;
class ParlecFolderTreeView;
class ParlecStatusText;

// The message list columns' default width by identifier (0 to 8 and 10).
int32 parlec_message_column_width(int32 id);

struct ParlecColonneInfo;

// A stored column setting made usable at its position: a hidden flag never
// stored is 0, an identifier never stored is the position, 9 is shown as
// the threading column 10, a width never stored takes its identifier's
// default and a width above 500 is 500.
void parlec_normalize_column(ParlecColonneInfo* info, int32 position);

// One message of the list: points at its summary record, which the
// folder's summary list owns.
class ParlecMessageRow : public QVListItem {
public:
  explicit ParlecMessageRow(ParlecDataCache* record) : record(record) {}

  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;

  ParlecDataCache* record;
  int32 baseline = 0;
};

class ParlecMessageListView : public QVListView {
public:
  ParlecMessageListView();
  ~ParlecMessageListView() override;

  // Removes every row (the records stay their folder's).
  void effacer_tout();
  // Shows the messages of a folder from its summary records.
  void montre_dossier(FolderData* folder);
  // The number of unread rows.
  int32 compte_non_lu();
  // Applies a change to a message file of the folder shown: 1 arrived (a
  // row for its summary record, once), 0 changed (its row redrawn), -1
  // removed (its row taken out). Answers the row's index, or -1.
  int32 mise_a_jour(const entry_ref* ref, int32 etat);
  // The row of a message file, or -1.
  int32 recherche_ref(const entry_ref* ref);
  // The width, hidden flag and identifier of the column at a position.
  void recuperer_info_colonne(int32 position, ParlecColonneInfo* info);
  // Applies ten column settings (normalised first), the sort column
  // position (-1 none) and its order.
  void charge_parametres(ParlecColonneInfo* infos, int8 sort_column, int8 reverse);
  // Shows the message and unread counts in the count display.
  void affiche_nb_items();
  // Gives the folder shown the unread and total counts of the list and
  // redraws its row in the folder tree when they changed.
  void mise_a_jour_dossier();

  FolderData* shown = nullptr;
  ParlecStatusText* compteur = nullptr;
  ParlecFolderTreeView* liste_dossiers = nullptr;
};

class ParlecFolderTreeView : public QVListView {
public:
  ParlecFolderTreeView();
  ~ParlecFolderTreeView() override;

  // Rebuilds every row from liste_hierarchique.
  void init();
  // Adds the folder at *index with its sub-tree below `parent` (top level
  // for null) and moves *index past the sub-tree.
  void init(ParlecStringItemLocalFolderFile* parent, int32* index);

  // Stores the message list's layout on the directory of the local
  // folder at a visible row, and its sort and selection in the folder's
  // record; applies them back. A negative row or another kind of row does
  // nothing.
  void sauve_parametres(int32 row);
  void charge_parametres(int32 row);

  void SelectionChanged() override;
  void MessageReceived(BMessage* message) override;

  // The local folder of the selected row, or null.
  FolderData* SelectedFolder();

  // How long a selection must stay before it is reported ('clfo'), in
  // microseconds: 300 ms.
  static int64 selection_delay;

  ParlecMessageListView* liste_archives = nullptr;
  int32 shown_index = -1;

private:
  BTimer* fSelectionTimer = nullptr;
};

#endif
