// The main window's folder tree, its message list with the rows the
// loaders make and the preview pane, in the form the store's loopers drive
// them: plain objects that keep their state and record, in order, every
// operation asked of them. The folder loader works against them headless; the drawn views of
// the main window take their place. The calls to the shared progress
// display go to the display the shell installs.
#ifndef PARLEC_FOLDER_VIEWS_H
#define PARLEC_FOLDER_VIEWS_H

#include <mutex>
#include <string>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "Locker.h"
#include "ParlecService.h"
#include "QVList.h"
#include "QVListItem.h"
#include "SupportDefs.h"

class BMessage;
class FolderData;
class ParlecDataCache;
class ParlecMail;
class QVControl;
class QVWindow;

// The order of operations asked of a view, one text per operation
// ("lock", "AddList 3", "Select 2", ...).
class ParlecViewLog {
public:
  void Add(const std::string& operation);
  std::vector<std::string> Operations() const;
  void Clear();
  // Whether the operations appear in this order, others between them allowed.
  bool InOrder(const std::vector<std::string>& wanted) const;

private:
  mutable std::mutex fLock;
  std::vector<std::string> fOperations;
};

// One message row as the loaders make it: points to its summary record
// (owned by the folder's summary list, never by the row) and owns its copy
// of the file reference. The message list shows the record in a row of its
// own (ParlecMultiListItem of the views layer).
class ParlecLoaderRow : public QVListItem {
public:
  ParlecLoaderRow() = default;
  ~ParlecLoaderRow() override { delete ref; }

  ParlecLoaderRow(const ParlecLoaderRow&) = delete;
  ParlecLoaderRow& operator=(const ParlecLoaderRow&) = delete;

  // Fills the record from the message and refreshes the cells.
  void mise_a_jour(ParlecMail* mail);
  // Refreshes the cells from the record.
  void mise_a_jour_cache();

  ParlecDataCache* cache = nullptr;
  entry_ref* ref = nullptr;
  // What the row shows: the subject cell.
  String sujet;
  // The message's number in the selected IMAP mailbox (1 for the first),
  // 0 for other rows.
  int32 imap_number = 0;
};

class ParlecStringItemArchiveFile : public ParlecLoaderRow {
public:
  // An empty row without a record.
  ParlecStringItemArchiveFile() = default;
  // A row with a new summary record filled from the message; the caller
  // hands the record to a summary list or deletes it.
  ParlecStringItemArchiveFile(const entry_ref* ref, ParlecMail* mail);
};

typedef QVList<QVListItem*> ParlecRowList;

// The text of the preview pane: the preview text view of the views layer
// shows the message, the article notice or nothing.
class ParlecPreviewShown {
public:
  virtual ~ParlecPreviewShown() = default;
  virtual void reload(const entry_ref* message, uint32 charset, int8 full_header) = 0;
  virtual void reload_error() = 0;
  virtual void clear() = 0;
};

// The preview pane shown with the message list. This form records what it
// is asked and passes it on to its text when it has one (not owned); the
// windows layer's enclosure tab group, made through
// parlec_make_preview_pane, is the one the program shows.
class ParlecPreviewPane {
public:
  explicit ParlecPreviewPane(ParlecViewLog* log, ParlecPreviewShown* text = nullptr)
      : fLog(log), fText(text)
  {
  }
  virtual ~ParlecPreviewPane() = default;
  // Empties the pane, then shows the message in its text (with `error`,
  // the notice that the article is gone); charset -1 keeps each part's own.
  virtual void reload(const entry_ref* message, uint32 charset, bool error);
  virtual void clear(bool);
  ParlecPreviewShown* text() const { return fText; }
  // The gadget the window places in the text gadget's stead (the text
  // gadget is then inside it); null when the text gadget stands alone.
  virtual QVControl* gadget() { return nullptr; }
  // The user selected tab `index` of the pane.
  virtual void tab_selected(int32 /*index*/) {}

protected:
  ParlecViewLog* fLog;
  ParlecPreviewShown* fText;
};

// Makes the preview pane of the main window and of the search results
// around its text, the gadget holding the text and the page that shows it
// (the "Text Body" tab: the text gadget with its small buttons; the text
// gadget itself when null): the enclosure tab group, which the viewer's
// layer installs. A gadget pane is owned by the gadget tree once placed,
// any other by the caller. Unset, it says it is missing and answers null;
// the window then shows the text alone in the plain form
// (parlec_preview_pane_for).
extern ParlecService<ParlecPreviewPane*(ParlecPreviewShown* text, QVControl* text_gadget, QVControl* page)>
    parlec_make_preview_pane;
// The pane made through parlec_make_preview_pane, or the plain form around
// the text when that hook is missing.
ParlecPreviewPane* parlec_preview_pane_for(ParlecPreviewShown* text, QVControl* text_gadget, QVControl* page);

class ParlecLoaderFolderList;

// The message list as the folder loader sees it (the main window's
// ParlecArchivesList reaches it through a bridge). Lock and Unlock stand for the window's lock (it may be
// taken again by the same thread); every other operation takes it itself.
// This form records what it is asked; the main window's drawn list
// overrides the operations the folder loader uses.
class ParlecLoaderArchivesList {
public:
  explicit ParlecLoaderArchivesList(ParlecLoaderFolderList* folders);
  virtual ~ParlecLoaderArchivesList();

  virtual bool Lock();
  virtual void Unlock();

  virtual void FullDeselectAll(bool redraw);
  // Removes and deletes every row (never their records).
  virtual void effacer_tout(bool);
  // Takes the rows (not the row list object); index -1 appends.
  virtual void AddList(ParlecRowList* rows, int32 index, bool);
  // Puts rows not yet shown in the order of the list's sort column, without
  // the window's lock; false when it leaves them as they are (the list is
  // then sorted once they are in). This form leaves them.
  virtual bool SortRows(ParlecRowList* rows);
  virtual void Sort(int32 column);
  virtual void RedrawSelf();
  virtual void Select(int32 index, bool);
  virtual void JumpToSelected();
  virtual int32 CountItems() const;
  virtual ParlecLoaderRow* ItemAt(int32 index) const;
  virtual int32 CurrentSelection() const { return fSelection; }
  // Recounts the unread rows; when the folder at the visible index counts
  // otherwise, it takes the new count, is marked changed and its row redrawn.
  virtual void mise_a_jour_dossier(int32 index);

  ParlecPreviewPane* preview() { return fPreview; }
  // Shows the list without its preview pane (null) or with one.
  void set_preview(bool shown);

  ParlecViewLog log;

private:
  mutable BLocker fWindowLock{"message list window"};
  ParlecLoaderFolderList* fFolders;
  ParlecPreviewPane* fPreview = nullptr;
  std::vector<ParlecLoaderRow*> fRows;
  int32 fSelection = -1;
};

// The folder tree as the folder loader sees it (the main window's
// ParlecFolderList reaches it through a bridge), in a recording form the
// drawn tree overrides: one row per visible folder of liste_hierarchique (a
// folder is visible when every folder above it is open), with the
// selection, the rolled-over row of a drag and the insertion mark.
class ParlecLoaderFolderList {
public:
  ParlecLoaderFolderList();
  virtual ~ParlecLoaderFolderList() = default;

  // Rebuilds the rows from liste_hierarchique.
  virtual void init();
  virtual int32 CountItems() const;
  // The folder record of a visible row, or null.
  virtual FolderData* FolderAt(int32 index) const;
  // The position of a visible row among all rows.
  virtual int32 IndexReel(int32 index) const;

  virtual int32 CurrentSelection() const;
  virtual void Select(int32 index, bool);
  virtual void DeselectAll(bool);
  virtual void JumpToSelected();
  virtual int32 RolledOverItem() const;
  virtual void RollOverItem(int32 index, void*);
  virtual int32 MarkedItem() const;
  virtual void MarkItem(int32 index, void*);
  virtual void RedrawSelf();
  // Redraws the rows whose folder is marked changed and clears the marks.
  virtual void RedrawSelectif();

  ParlecViewLog log;

private:
  mutable std::mutex fLock;
  std::vector<FolderData*> fRows;
  std::vector<int32> fReal;
  int32 fSelection = -1;
  int32 fRollOver = -1;
  int32 fMark = -1;
};

// The shared progress display. The five calls go to the display installed
// with set_progress_display (the shell's, once the main window has made
// it); while none is installed they go to a recorder that keeps what it
// was told, which the folder loader's tests read and through which they
// press Stop from the nth question on.
class ParlecProgressDisplay {
public:
  virtual ~ParlecProgressDisplay() = default;
  virtual void Init(const char* title, int32 maximum, bool stop, bool force_show) = 0;
  virtual void Update(int32 value) = 0;
  virtual void Close() = 0;
  virtual bool EnableStop(bool enabled) = 0;
  virtual bool CheckStop() = 0;
};

// Installs `display` (not owned); null goes back to the recorder.
void set_progress_display(ParlecProgressDisplay* display);

void init_progress(const char* title, int32 maximum, bool stop, bool force_show);
void update_progress(int32 value);
void close_progress();
bool enable_stop(bool enabled);
bool check_stop_progress();

// What the recorder was told.
struct ParlecProgressState {
  std::string title;
  int32 maximum = 0;
  bool stop = false;
  bool open = false;
  int32 opened = 0;
  int32 closed = 0;
  std::vector<int32> values;
  // check_stop_progress answers true from this question on (counted from
  // 1 after each init_progress); 0 never.
  int32 stop_at = 0;
  int32 questions = 0;
};

// A copy of the recorder's state, and a fresh state (tests).
ParlecProgressState progress_state();
void reset_progress(int32 stop_at = 0);

// The main window, parent of the folder loader's alerts; null shows them
// centred on the screen.
extern QVWindow* fenetre_Parlec;
// The report of a batch of moved or copied messages to the main window and
// the search result windows; the program installs it at its start (unset,
// it is a missing service).
extern ParlecService<void(BMessage* report)> maj_fenetre_mail_rapport;
// Repoints the filters that file into a folder that moved; the filters
// install it as they start (unset, it is a missing service).
extern ParlecService<void(const char* old_path, const char* new_path, bool)> check_filters_fileto;

#endif
