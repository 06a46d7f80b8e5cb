// ParlecFoldersListLooper: the background worker of the main window's folder
// tree. It fills the message list with one row per message of the folder
// the user selected, from the folder's summary records when they can be
// trusted and else by opening every message file again, with a progress
// display; and it carries out the drops that end on the folder tree: messages
// filed (or, with Option, copied) into a folder, and a folder moved onto or
// between other folders.
#ifndef PARLEC_FOLDERS_LIST_LOOPER_H
#define PARLEC_FOLDERS_LIST_LOOPER_H

#include "Looper.h"
#include "SupportDefs.h"

class ParlecLoaderArchivesList;
class ParlecLoaderFolderList;
class ParlecNewsGroupListItem;
class ParlecNewsListItem;
template <class T>
class QVList;
class QVListItem;

// Requests: load a local folder, an IMAP folder, a newsgroup; messages
// dropped on a folder; a folder dropped on or between folders.
const uint32 kParlecLoadLocalFolder = 'lolf';
const uint32 kParlecLoadImapFolder = 'loif';
const uint32 kParlecLoadNewsFolder = 'lonf';
const uint32 kParlecDropMessages = 'dama';
const uint32 kParlecDropFolder = 'dmaf';
// The report of filed messages to the windows.
const uint32 kParlecMailReport = 'marc';

class ParlecFoldersListLooper : public BLooper {
public:
  // Creates and starts the looper; the views are not owned.
  ParlecFoldersListLooper(ParlecLoaderFolderList* folders, ParlecLoaderArchivesList* messages);

  void MessageReceived(BMessage* message) override;
  void safe_quit();

  // Loads a local folder: index is its visible row in the folder tree,
  // index_reel its place in liste_hierarchique. The Control key or force
  // rebuild the summary records from the message files.
  void mise_a_jour_local_folder(int32 index, int32 index_reel, const char* nom, bool sort, bool force);
  // Rows from the folder's summary records: 1 when done, 0 when the folder
  // must be scanned (no summary file, or one found out of date).
  int32 charge_cache_local_folder(int32 index, int32 index_reel, const char* nom);

  // Newsgroups ('lonf', with "next" for the next gap of missing articles).
  // The news transport, above this layer, defines these three and installs
  // the loader that calls them (parlec_set_news_folder_loader); until it
  // does, 'lonf' only empties nothing and returns.
  void mise_a_jour_news_folder(int32 index, int32 index_reel);
  void mise_a_jour_news_folder_next(int32 index, int32 index_reel);
  int32 charge_cache_news_folder(QVList<QVListItem*>* rows, ParlecNewsListItem* server,
                                 ParlecNewsGroupListItem* group);

  // IMAP folders ('loif'): the IMAP transport, above this layer, defines it
  // and installs the loader that calls it (parlec_set_imap_folder_loader);
  // until it does, 'loif' does nothing.
  void mise_a_jour_imap_folder(int32 index, int32 index_reel, const char* nom, bool sort, bool force);

  ParlecLoaderArchivesList* MessageList() const { return message_list; }

private:
  void DropMessages(BMessage* message);
  void DropFolder(BMessage* message);
  // Shows the refusal of a folder move over the main window and waits.
  void FolderMoveAlert(uint32 id, const char* text);
  // Sorts the rows when asked and the list can, then hands them to the list
  // in chunks; false when the list could not be locked (the rows are then
  // deleted).
  bool ajoute_lignes(QVList<QVListItem*>* rows);

  // Whether the rows of the folder being loaded are to be sorted, and
  // whether they went in already sorted.
  bool fSortRows = true;
  bool fRowsInOrder = false;

  ParlecLoaderFolderList* folder_list;
  ParlecLoaderArchivesList* message_list;
};

// What 'lonf' calls: the news transport's loader.
typedef void (*ParlecNewsFolderLoader)(ParlecFoldersListLooper* looper, BMessage* request);
void parlec_set_news_folder_loader(ParlecNewsFolderLoader loader);

// What 'loif' calls: the IMAP transport's loader.
typedef void (*ParlecImapFolderLoader)(ParlecFoldersListLooper* looper, BMessage* request);
void parlec_set_imap_folder_loader(ParlecImapFolderLoader loader);

#endif
