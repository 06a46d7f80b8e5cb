// The two lists of the main window: the folder tree (folder name, unread
// and total counts, rows of ParlecFolderRows.h, filled from the folder
// hierarchy) and the message list of the folder shown, with its ten
// columns and one row per summary record. They are the drawn form of the
// folder tree and message list whose recording stand-ins the folder loader
// works against; both keep the interface the later message-list work
// replaces.
#ifndef PARLEC_MAIN_LISTS_H
#define PARLEC_MAIN_LISTS_H

#include <string>

#include "Entry.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"

class BPopUpMenu;
class BTimer;
class FolderData;
class ParlecFolderTreeBridge;
class ParlecFoldersListLooper;
class ParlecMessageListBridge;
class ParlecDataCache;
class ParlecArchivesList;
class ParlecStringItemLocalFolderFile;
class ParlecFolderList;
class ParlecStatusText;

class ParlecQVToolBarIcon;
class ParlecIMAPFoldersList;
class ParlecIMAPListItem;
class ParlecNewsGroupListItem;
class ParlecStringItemIMAPFolder;
class ParlecStringItemIMAPServer;
class ParlecStringItemNewsServer;
class ParlecStringListItem;

// The code a settled selection of this row reports: 'clfo' a local
// folder, 'cise' an IMAP server, 'cifo' an IMAP folder, 'cnfo' a
// newsgroup, 'cnse' a news server, 'clri' anything else or no row.
uint32 parlec_selection_code(const QVListItem* row);

// The message list columns' default width by identifier (0 to 8 and 10).
int32 parlec_message_column_width(int32 id);

struct ParlecColonneInfo;

// A stored column setting made usable at its position: a hidden flag never
// stored is 0, an identifier never stored is the position, 9 is shown as
// the threading column 10, a width never stored takes its identifier's
// default and a width above 500 is 500.
void parlec_normalize_column(ParlecColonneInfo* info, int32 position);

// One message of the list, on its summary record (which the folder's
// summary list owns): a message row whose primary click inside the
// "Status" cell of a new or read message turns it read or new, in its
// summary and its file, and is not passed on (the row is not selected by
// it).
class ParlecMessageRow : public ParlecMultiListItem {
public:
  explicit ParlecMessageRow(ParlecDataCache* record);

  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
};

// The comparison of a column identifier (0 to 8), or null.
qv_list_compare parlec_message_compare(int32 id);

// The main window's message list: the shared message list with the
// folder shown, arrivals and departures of its files, drags and the column
// layout the folder keeps.
class ParlecArchivesList : public ParlecMultiList {
public:
  ParlecArchivesList();
  ~ParlecArchivesList() override;

  // Removes every row (the records stay their folder's).
  void effacer_tout();
  // The same, keeping the folder shown.
  void vider();
  // Shows the messages of a folder from its summary records.
  void montre_dossier(FolderData* folder);
  // Applies a change to a message file of the folder shown: 1 arrived (a
  // row for its summary record, once), 0 changed (its row redrawn), -1
  // removed (its row taken out). Answers the row's index, or -1.
  int32 mise_a_jour(const entry_ref* ref, int32 etat);
  // The row of a message file among every row, thread children included
  // (an index for FullItemAt), or -1.
  int32 recherche_ref(const entry_ref* ref);
  using ParlecMultiList::recherche_ref;

  // Adds the file's row in the order of the column with this identifier
  // (0 to 8; others add nothing), in the sort direction of the list's
  // selected column. A file that already has a row, or no folder shown,
  // only refreshes the row. True when a row was inserted.
  bool ajouter_trier(const entry_ref* ref, uint32 column);
  // The same by the list's selected column.
  bool ajouter_trier(const entry_ref* ref);
  // Adds the file's row below a thread row, the children in date order
  // opposite to the list's direction.
  bool ajouter_trier_dessous_date(const entry_ref* ref, QVListItem* parent);
  // Adds the file's row as the first child of a row.
  bool ajouter_insertion(const entry_ref* ref, QVListItem* parent);
  // Adds the file's row at an index (-1 appends).
  bool ajouter(const entry_ref* ref, int32 index);
  // Where a new file goes when the list is threaded: 0 a thread of its
  // own (date order), 1 below *related, 2 above *related (which becomes its
  // child), -1 not known from this list alone. *related is a row.
  int32 prediction(const entry_ref* ref, QVListItem** related);
  // Applies ten column settings (normalised first), the sort column
  // position (-1 none) and its order.
  void charge_parametres(ParlecColonneInfo* infos, int8 sort_column, int8 reverse);
  // Shows the message and unread counts in the count display.
  void affiche_nb_items(int32 unread = -1);
  // Redraws the folder tree's changed rows (the counts follow the list).
  void RedrawFolderList() override;

  // Drags the selected messages to folders and other programs ('dama'
  // with their files as "refs" and "mod_option" for a copy).
  void DraggingRequested(QVPoint<int32> point, BMessage* message) override;
  // Fills a message drag and marks a drag as running; the label is the
  // first subject, with "…" for more than one message. False when a drag
  // runs already or no message is selected.
  bool prepare_drag(BMessage* message, std::string* label);
  void MouseUp(QVPoint<int32> point) override;
  // Gives the folder shown the unread and total counts of the list and
  // redraws its row in the folder tree when they changed (the unread rows
  // counted when not given).
  void mise_a_jour_dossier(int32 unread = -1);

  FolderData* shown = nullptr;
  ParlecFolderList* liste_dossiers = nullptr;

private:
  // The shown folder's summary record of a file that has no row yet, or
  // null (the row refreshed instead when it has one).
  ParlecDataCache* NewRecord(const entry_ref* ref);
  // Re-draws the file's row when it has one.
  void Refresh(const entry_ref* ref);
  // The direction of the selected column (ascending when none).
  bool Ascending();
};

class ParlecFolderList : public QVListView {
public:
  ParlecFolderList();
  ~ParlecFolderList() override;

  // Rebuilds every row from liste_hierarchique.
  void init();
  // Removes every row.
  void effacer_tout();
  // Adds the folder at *index with its sub-tree below `parent` (top level
  // for null) and moves *index past the sub-tree.
  void init(ParlecStringItemLocalFolderFile* parent, int32* index);

  // Stores the message list's layout on the directory of the local
  // folder at a visible row, and its sort and selection in the folder's
  // record; applies them back. A negative row or another kind of row does
  // nothing.
  void sauve_parametres(int32 row);
  void charge_parametres(int32 row);

  // Reports a settled selection to the tree after selection_delay with the
  // code of its row's kind ('clfo', 'cise', 'cifo', 'cnfo', 'cnse', else
  // 'clri'); a cleared selection reports 'clri' at once.
  void SelectionChanged() override;
  // Shows folders, moves through the tree and reloads: 'clfo', 'clri',
  // 'relo', 'rifo', 'tofo', 'bofo', 'prfo', 'nxfo', 'cofo', 'exfo', 'upac'.
  void MessageReceived(BMessage* message) override;
  // Records in a local folder whether its row is open.
  void Collapse(QVListItem* item, bool collapse, bool redraw) override;

  // A secondary click selects the row under the pointer and opens the
  // folder's pop-up menu, except within 16 pixels of the right edge.
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  // The folder names' column reaches the right edge of the header, so that
  // a tree wider than its columns shows no empty header cell after the
  // counts; narrowed again, the column goes back to its own width.
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  // The folder names' own width: what the preferences or the user gave the
  // column, without what it takes to fill the tree.
  int32 largeur_dossiers();
  // Drags the selected local folder ('dmaf' with its path), never an
  // internal one.
  void DraggingRequested(QVPoint<int32> point, BMessage* message) override;
  // Fills a folder drag: false when the selected row may not be dragged.
  bool prepare_drag(BMessage* message);
  // Local folder rows take mail drags and folder drags; folder drags may
  // also mark a place between non-internal folders.
  void RollOverItem(int32 index, const BMessage* message) override;
  void MarkItem(int32 index, const BMessage* message) override;
  // Mail dropped on a row and folders dropped on a row or a mark go to the
  // looper; any other drop is refused.
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;

  // The local folder pop-up menu, its entries enabled for a selected row.
  BPopUpMenu* menu_local();
  void enable_menu_local(int32 selection);
  // Opens a pop-up menu at a screen point, its messages going to their
  // targets; tests replace it.
  static void (*open_menu)(BPopUpMenu* menu, QVPoint<int32> where);

  // Redraws the local folder rows whose folder is marked changed and
  // clears the marks.
  void RedrawSelectif();

  // The local folder of the selected row, or null.
  FolderData* SelectedFolder();

  // The looper that fills the message list and carries out drops, made
  // with the tree's first use of it (the message list must be set).
  ParlecFoldersListLooper* chargeur();
  // Stops the looper; the lists may go after this.
  void arrete_chargeur();

  // How long a selection must stay before it is reported ('clfo'), in
  // microseconds: 300 ms.
  static int64 selection_delay;

  // --- The local folder commands (ParlecFolderCommands.cpp) ---
  // 'alfo', 'aslf', 'sifo' on a local row, 'dflf', 'pofo', 'csfo' and
  // 'mfar'; false for another code.
  bool local_command(BMessage* message);
  // Whether a visible row may not be renamed, deleted or take a sub-folder:
  // the four standard folders, internal records and rows of other kinds.
  bool folder_refused(int32 row);
  // Rebuilds the rows, redraws them and selects a row (none below 0).
  void rebuild(int32 select, bool jump);
  // Empties the message list when it shows this folder or one below it.
  void forget_shown(FolderData* going);
  void supprimer_dossier();
  void copie_parametres();
  void marque_lus();

  // --- The news commands (ParlecFolderCommands_News.cpp) ---
  // 'sung', 'upnl', 'seng', 'isng', 'inng', 'song'; false for another code.
  bool news_command(BMessage* message);
  // Rebuilds the newsgroup rows of a server row from its subscribed groups.
  void remplit_news(ParlecStringItemNewsServer* server);

  // --- The IMAP and news rows (ParlecFolderTreeServers.cpp) ---
  // After the local rows: one row per IMAP account entry, with its folder
  // rows when it is connected, and one per news server with its
  // subscribed newsgroups.
  void init_serveurs();
  // Adds the folder at *index of `folders` with its sub-tree below a row;
  // moves *index past the sub-tree. Folder rows start expanded.
  void init_imap(ParlecIMAPFoldersList* folders, ParlecStringItemIMAPServer* server, int32* index);
  void init_imap(ParlecIMAPFoldersList* folders, ParlecStringItemIMAPFolder* parent, int32* index);
  // Takes out (and frees) every folder row of a server row.
  void vide_imap(ParlecStringItemIMAPServer* server);
  // Adds a server row's folder rows from its account's folder list.
  void remplit_imap(ParlecStringItemIMAPServer* server);
  // The server row of an account entry, or null.
  ParlecStringItemIMAPServer* ligne_serveur(ParlecIMAPListItem* account);
  // The row of the IMAP folder whose messages the message list shows: the
  // selected row when it is an IMAP folder's, else the row of the folder
  // the list was last filled from, since a click on the account's row (or
  // its menu opened) leaves the list showing that folder. Null when the
  // list shows no IMAP folder or that folder's row has gone.
  ParlecStringItemIMAPFolder* ligne_imap_montree();
  // Records the IMAP folder row the message list is filled from; null when
  // the list turns to another kind of folder.
  void montre_imap(ParlecStringItemIMAPFolder* row);
  // The four pop-up menus of these rows and their enabling for a row.
  BPopUpMenu* menu_imap_server();
  BPopUpMenu* menu_imap_folder();
  BPopUpMenu* menu_news_server();
  BPopUpMenu* menu_news_folder();
  // The menu of a server-kind row, its entries enabled for it; null for
  // other rows.
  BPopUpMenu* menu_serveur(QVListItem* row);
  // The IMAP commands of the tree ('icos', 'ides', 'refl', 'sufo', 'usfo',
  // 'aifo', 'aima', 'asif', 'sifo' and 'reif' on an IMAP folder, 'dfif');
  // false for another code or row.
  bool imap_command(BMessage* message);
  // A newsgroup keeps the message list's layout in its record.
  void sauve_parametres(ParlecNewsGroupListItem* group);
  void charge_parametres(ParlecNewsGroupListItem* group);

  ParlecArchivesList* liste_archives = nullptr;
  int32 shown_index = -1;
  // The account entry and the server's name of the IMAP folder the
  // message list was last filled from (see ligne_imap_montree); the entry
  // is only compared with the rows' own, never followed.
  ParlecIMAPListItem* shown_imap_account = nullptr;
  std::string shown_imap_name;
  // The view's "Add Sub-Folder" and "Delete Folder" buttons, active only
  // for a folder that is not one of the four standard ones.
  ParlecQVToolBarIcon* bouton_sous_dossier = nullptr;
  ParlecQVToolBarIcon* bouton_effacer = nullptr;
  void boutons_dossier(bool on);

private:
  // Gives the names' column the tree's free width (never less than its own
  // width); whether its width changed.
  bool FillWidth();
  // Asks the looper to load the local folder of a visible row.
  void PostLoad(int32 index, bool force);
  // A folder row of an account with its sub-tree below a row.
  void AddImapBranch(ParlecIMAPFoldersList* folders, ParlecStringListItem* parent, ParlecIMAPListItem* account,
                     int32* index);
  // Asks the looper to load the selected IMAP folder or newsgroup.
  void PostRowLoad(uint32 code, bool get_next);

  BTimer* fSelectionTimer = nullptr;
  BPopUpMenu* fMenuLocal = nullptr;
  BPopUpMenu* fMenuImapServer = nullptr;
  BPopUpMenu* fMenuImapFolder = nullptr;
  BPopUpMenu* fMenuNewsServer = nullptr;
  BPopUpMenu* fMenuNewsFolder = nullptr;
  ParlecFoldersListLooper* fLooper = nullptr;
  ParlecFolderTreeBridge* fTreeBridge = nullptr;
  ParlecMessageListBridge* fListBridge = nullptr;
  // The names' column: its own width, and the width FillWidth last gave it
  // (a different width was set by someone else and becomes its own).
  int32 fNamesWidth = -1;
  int32 fNamesShown = -1;
};

#endif
