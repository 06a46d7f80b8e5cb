// ParlecMultiList: the list of the messages of one folder (a local folder,
// an IMAP folder or a newsgroup), with its ten columns, the threaded view,
// the counts line, the delayed selection and mark-as-read messages,
// navigation, counting, confirmation of commands on many rows, the Delete
// key and the commands on the listed messages (MessageReceived). The main
// window's list and the search results list derive from it.
#ifndef PARLEC_MULTI_LIST_H
#define PARLEC_MULTI_LIST_H

#include <functional>
#include <string>
#include <vector>

#include "Entry.h"
#include "QVListView.h"
#include "SupportDefs.h"

class BFilePanel;
class BMenuItem;
class BPopUpMenu;
class BTimer;
class ParlecPreviewPane;
class ParlecMail;
class ParlecPreviewTextView;
class TextAddOnItem;
class ParlecMultiListItem;
class ParlecMultiListColumn;
class ParlecMultiListThread;
class ParlecNewsLooper;
class ParlecQVToolBarIcon;
class ParlecThreadList;
class QVGroupExpander;
class QVStatusText;
struct ParlecColonneInfo;

// The families of the list's command codes.
enum class ParlecListFamily {
  kNavigation,  // moving through the list and selecting
  kPreview,     // preview, opening, marking as read
  kCompose,     // composing from the list
  kBatch,       // batch changes, filing and deletion
  kSave,        // saving as text, printing, making a filter, text add-ons
  kBase,        // not the list's: the toolkit list view's
};

// The family of a command code.
ParlecListFamily parlec_list_family(uint32 code);

class ParlecMultiList : public QVListView {
public:
  // The toolbar buttons, in the order of `boutons`.
  enum {
    kView, kCompose, kReply, kForward, kRedirect, kFile, kSave, kDelete, kTextAddOn,
    kHeaderFormat, kButtons
  };

  ParlecMultiList();
  ~ParlecMultiList() override;

  void MessageReceived(BMessage* message) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* message) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool AddList(QVList<QVListItem*>* rows, int32 index, bool redraw) override;
  bool AddListFast(QVList<QVListItem*>* rows, bool redraw) override;
  // The toolkit's other ways of adding and removing rows; each has the
  // unread rows counted again when next asked.
  bool AddItemSorted(QVListItem* row, qv_list_compare compare, bool flag, bool redraw) override;
  // Adds to the unread count the unread rows it links (the row and its
  // replies) while the count is known.
  bool AddItemAfter(QVListItem* row, QVListItem* after, bool redraw) override;
  bool AddItemUnder(QVListItem* parent, QVListItem* row, int32 index, bool redraw) override;
  bool AddItemUnderSorted(QVListItem* parent, QVListItem* row, qv_list_compare compare, bool flag,
                          bool redraw) override;
  bool InsertItemUnder(QVListItem* parent, QVListItem* row, bool redraw) override;
  bool RemoveItemFrom(QVListItem* parent, QVListItem* row, bool redraw) override;
  QVListItem* RemoveItemFrom(QVListItem* parent, int32 index, bool redraw) override;
  bool RemoveItem(QVListItem* row, bool redraw) override;
  QVListItem* RemoveItem(int32 index, bool redraw) override;
  bool RemoveItems(int32 from, int32 to, bool redraw) override;
  QVListItem* MakeEmpty(bool redraw) override;
  void SelectionChanged() override;
  void RenderSetup(bool refresh) override;

  virtual bool AddItem(ParlecMultiListItem* row, bool redraw);
  virtual bool AddItem(ParlecMultiListItem* row, int32 index, bool redraw);
  virtual QVListItem* RemoveItem(int32 index);
  virtual bool RemoveItem(ParlecMultiListItem* row);
  using QVListView::AddItem;
  using QVListView::RemoveItem;

  // 1 local folder, 2 IMAP folder, 3 newsgroup: also the invocation message.
  void set_type_liste(int8 kind);
  int8 type_liste() const { return type; }
  void recuperer_info_colonne(int32 position, ParlecColonneInfo* info);

  // Thread-aware indexing: null and 0 with no sort column; the whole tree
  // (collapsed replies included) while "Threading" is the sort column; the
  // visible rows otherwise.
  ParlecMultiListItem* ItemAt(int32 index);
  ParlecMultiListItem* FullItemAt(int32 index);
  int32 CountItems();
  int32 FullCountItems();
  bool threaded();

  // The index of the first row of that message file, or -1.
  int32 recherche_ref(entry_ref ref);
  int32 compte_non_lu();
  int32 compte_mail_status(int32 status, bool selected_only);
  int32 compte_mail_sens(int32 direction, bool selected_only);
  bool is_selection_threaded();

  // Empties the list; its rows are deleted, their records stay.
  void effacer_tout(bool redraw);
  // Redraws the folder list and shows the counts.
  void affiche_nb_items();
  // The counts text for n rows of which u unread.
  static std::string counts_text(int32 n, int32 u);

  // Navigation: selects the found row and answers its message (owned by
  // the row), or null.
  entry_ref* next_mail(entry_ref* current, bool wrap, bool unread_only, bool any_direction);
  entry_ref* next_thread(entry_ref* current, bool wrap, bool unread_only, bool any_direction);
  entry_ref* previous_mail(entry_ref* current, bool unread_only, bool any_direction);
  entry_ref* previous_thread(entry_ref* current, bool unread_only, bool any_direction);

  bool ask_confirmation();
  void ajuste_selection(int32* start, int32* end);

  // The conversation trees (the "Threading" sort column).
  void thread_liste();
  void init_thread(ParlecThreadList* threads, ParlecMultiListItem* parent, int32* index);
  // What a column's Sort does: flattens the trees when the sort column
  // changes to or from "Threading", then sorts or threads.
  void sort_by_column(ParlecMultiListColumn* column);
  // The sort key of column `id` (0 to 9), ordering the rows as the
  // column's comparison does; for the text columns it first gives each row
  // the rank of its text. Null for another identifier.
  qv_list_key sort_key(uint32 id);

  // The message files a batch works on: the selected rows, or the current
  // row alone, in list order.
  std::vector<entry_ref> batch_refs();
  // Enables "Mark thread as Read" of a pop-up's status submenu when a
  // selected row is in a thread.
  void enable_thread_item(BPopUpMenu* popup);
  // Activates or deactivates the nine selection buttons.
  void boutons_selection(bool on);

  // Where a folder list beside this list is redrawn (affiche_nb_items);
  // the main window's list redraws its folder tree.
  virtual void RedrawFolderList() {}
  // The commands of the preview, composing and saving families; the list
  // consumes them until their handlers come.
  virtual void MessagePreview(BMessage* message);
  virtual void MessageCompose(BMessage* message);
  virtual void MessageSave(BMessage* message);
  // Selects the whole preview text ('sela') or none of it ('dela'); the
  // preview text view does it once it exists.
  virtual void SelectPreviewText(bool all);
  // The number of header characters the preview shows above the body.
  virtual int32 PreviewHeaderLength();
  // The pane's text, or null without a pane.
  ParlecPreviewTextView* PreviewText();
  // Whether the preview expander is there and open.
  bool PreviewOpen();
  // The row of the current selection: the whole-tree index with the
  // thread-aware ItemAt, or null.
  ParlecMultiListItem* CurrentRow();

  // Chooses the destination of 'fiai' from the folders pop-up at the
  // pointer: its "texte", or empty when nothing was chosen. Tests replace
  // it.
  static std::string (*choose_folder)(ParlecMultiList* list);
  // Chooses in the header-format pop-up at the pointer ('chhf'); tests
  // replace it.
  static BMenuItem* (*choose_header_format)(ParlecMultiList* list);
  // Chooses in the text add-ons' pop-up at the pointer ('adte'); tests
  // replace it.
  static BMenuItem* (*choose_text_addon)(ParlecMultiList* list);

  BFilePanel* save_panel = nullptr;
  ParlecQVToolBarIcon* boutons[kButtons] = {};
  BTimer* timer_selection = nullptr;
  BTimer* timer_mark = nullptr;
  QVStatusText* compteur = nullptr;
  QVGroupExpander* expander = nullptr;
  ParlecPreviewPane* preview = nullptr;
  ParlecMultiListThread* batch = nullptr;
  int32 index_preview = -1;
  int8 type = 1;
  // Fetches whole news articles for this list; it answers the looper set as
  // its target (the main window at construction) and ends itself when the
  // list goes.
  ParlecNewsLooper* news_looper = nullptr;
  // The article the news looper is fetching for this list (until its
  // answer), so that it is asked for once, and whether a viewer waits for
  // it (a double click while its body was not here).
  entry_ref news_fetching;
  bool news_fetch_running = false;
  bool open_when_fetched = false;
  BPopUpMenu* popup_header_format = nullptr;

  // The height and baseline of a row in the list font, measured by the
  // first row set up (-1 until then).
  int32 row_height = -1;
  int32 row_baseline = 0;

private:
  void BatchCommand(BMessage* message);
  void MarkThreadsRead();
  void NavigationCommand(BMessage* message);
  // The message of the current row, or null.
  entry_ref* CurrentRef();
  bool Matches(ParlecMultiListItem* row, bool unread_only, bool any_direction);
  entry_ref* SelectRow(int32 index);
  void ClearPreviewWhenEmpty();
  // The unread rows of a row and its replies.
  static int32 UnreadIn(QVListItem* row);
  // Preview commands.
  void PreviewCurrent(uint32 code);
  void NoSelection();
  void ArticleAnswer(BMessage* message);
  void OpenRow(ParlecMultiListItem* row, int8 kind);
  void MarkAsRead(ParlecMail* mail, entry_ref* ref);
  bool FetchIMAPBody(ParlecMultiListItem* row, ParlecMail* mail);
  bool ContentLoaded(ParlecMultiListItem* row);
  bool PreviewShows(const entry_ref* ref);
  void UpdatePreviewScrollBar();
  // Composing commands.
  void QuotedRange(int32* start, int32* end);
  std::vector<ParlecMultiListItem*> SelectedRows();
  void Resend(ParlecMultiListItem* row);
  // Saving and add-on commands.
  void SaveSelected(BMessage* message);
  void RunTextAddOn(TextAddOnItem* item, ParlecMultiListItem* row);
  // The unread rows, kept as rows come and go; -1 when it must be counted.
  int32 fUnread = 0;
  bool fUnreadValid = true;

public:
  // Called by rows whose status may have changed.
  void unread_changed() { fUnreadValid = false; }
  // A listed message changed in place (read, marked, relabelled): the kept
  // unread count is counted again at the next display and the row, when
  // shown, is drawn again.
  void RowChanged(QVListItem* row);
};

#endif
