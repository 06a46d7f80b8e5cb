// The three news windows a news server entry opens and waits for: the
// server's information (its greeting and HELP text, read over a connection
// of the window's own), a newsgroup's information (the files of its
// folder, removing bodies or articles, its synchronisation) and the
// subscription window (the server's newsgroups, filtered and searched,
// subscribed and unsubscribed, loaded again with LIST). Each Go blocks its
// caller until the window is closed (a calling window keeps redrawing);
// a window made to quit another way answers as Cancel.
#ifndef PARLEC_NEWS_WINDOWS_H
#define PARLEC_NEWS_WINDOWS_H

#include <atomic>
#include <functional>
#include <vector>

#include "List.h"
#include "Looper.h"
#include "OS.h"
#include "ParlecNewsGroupList.h"
#include "ParlecService.h"
#include "ParlecWindow.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "TextView.h"

class ParlecButton;
class ParlecLabel;
class ParlecLabeledString;
class ParlecNNTP;
class ParlecNewsListItem;
class ParlecStatusText;
class QVBusyView;
class QVProgressBarSmall;
class QVRadioArea;
class QVTabGroup;

// --- Server information -----------------------------------------------------------------

class ParlecNewsServerInfoTextView : public BTextView {
public:
  explicit ParlecNewsServerInfoTextView(BRect frame);
  // Wraps the text to the new width.
  void FrameResized(float width, float height) override;
};

class ParlecNewsServerInfoWindow : public ParlecWindow {
public:
  explicit ParlecNewsServerInfoWindow(ParlecNewsListItem* server);
  ~ParlecNewsServerInfoWindow() override;

  bool Go();
  void MessageReceived(BMessage* message) override;
  // Closed another way while the help thread still reads: the socket is
  // closed, which ends the read, and the thread is waited for.
  bool QuitRequested() override;

  static int32 help_thread(void* window);

  ParlecButton* ok;
  ParlecNewsServerInfoTextView* texte;
  ParlecNNTP* connection;
  ParlecNewsListItem* server;

private:
  void Release();
  void StopThread();
  sem_id fSemaphore = -1;
  thread_id fThread = -1;
  std::atomic<bool> fStop{false};
};

// --- Newsgroup information --------------------------------------------------------------

// The entries of a newsgroup's folder, in the directory's order (owned
// copies).
class ParlecNewsQuery : public BList {
public:
  ParlecNewsQuery(ParlecNewsListItem* server, ParlecNewsGroupListItem* group);
  ~ParlecNewsQuery();
  entry_ref* Ref(int32 index) const { return static_cast<entry_ref*>(ItemAt(index)); }
};

class ParlecNewsGroupInfoWindow;

class ParlecNewsGroupInfoLooper : public BLooper {
public:
  explicit ParlecNewsGroupInfoLooper(ParlecNewsGroupInfoWindow* window);
  void MessageReceived(BMessage* message) override;

  ParlecNewsGroupInfoWindow* window;
};

class ParlecNewsGroupInfoWindow : public ParlecWindow {
public:
  ParlecNewsGroupInfoWindow(ParlecNewsListItem* server, ParlecNewsGroupListItem* group);
  ~ParlecNewsGroupInfoWindow() override;

  // *changed: all the group's articles were removed. True.
  bool Go(bool* changed);
  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  // "%ld items" and the size in bytes, KB or MB (rounded down).
  static void Texts(int32 count, int64 size, std::string* count_text, std::string* size_text);
  // Asks whether to go on with a removal (tests replace it): true for Yes.
  static bool (*confirm)(BWindow* parent, const char* question);

  ParlecLabel* label_nb;
  ParlecLabel* label_size;
  ParlecButton* bouton_body;
  ParlecButton* bouton_all;
  ParlecButton* bouton_init;
  QVBusyView* busy;
  ParlecNewsGroupListItem* group;
  ParlecNewsListItem* server;
  std::atomic<bool> changed{false};
  QVRadioArea* synchro;
  ParlecNewsGroupInfoLooper* looper;

private:
  void Release();
  void StopLooper();
  sem_id fSemaphore = -1;
};

// --- Subscription -----------------------------------------------------------------------

class ParlecNewsSubscribeListItem : public QVListItem {
public:
  explicit ParlecNewsSubscribeListItem(ParlecNewsGroupListItem* group) : group(group) {}
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;

  ParlecNewsGroupListItem* group;
  int32 baseline = 0;
};

class ParlecNewsSubscribeListColumn : public QVListColumn {
public:
  // The rows keep the order of the newsgroup list.
  void Sort() override {}
};

class ParlecNewsSubscribeList : public QVListView {
public:
  ParlecNewsSubscribeList(QVProgressBarSmall* progress, ParlecStatusText* count_line);
  ~ParlecNewsSubscribeList() override;

  // Rebuilds the rows from the list's own newsgroup list; the rows shown
  // before are given the new groups, so a filter keystroke over a long
  // list makes and frees no row.
  void init(bool unused);
  void effacer_tout();
  void affiche_nb_newsgroup();
  void SelectionChanged() override;
  bool MouseMoved(QVPoint<int32>, int32, const BMessage*) override { return false; }
  void RenderSetup(bool refresh) override;

  QVProgressBarSmall* progress;
  ParlecStatusText* count_line;
  // Records shared with the server's list, never owned.
  ParlecNewsGroupList groups;
  // The height and baseline of a row in the list font, measured by the
  // first row set up (-1 until then, and again after a font change).
  int32 row_height = -1;
  int32 row_baseline = 0;

private:
  // Rows not shown, kept for the next init.
  std::vector<ParlecNewsSubscribeListItem*> fSpare;
};

class ParlecNewsSubscribeWindow;

class ParlecNewsSubscribeLooper : public BLooper {
public:
  explicit ParlecNewsSubscribeLooper(ParlecNewsSubscribeWindow* window);
  void MessageReceived(BMessage* message) override;

  void refresh_list(bool from_memory);
  static int32 thread_update_count(void* looper);
  // Stops the count thread, then quits.
  void safe_quit();
  void StopCount();

  ParlecNewsSubscribeWindow* window;
  thread_id count_thread = -1;
  std::atomic<bool> stop{false};
  // Set by safe_quit: a load in progress gives up its waits for the window.
  std::atomic<bool> quitting{false};
};

extern ParlecNewsSubscribeLooper* looper_subscribe;

class ParlecNewsSubscribeWindow : public ParlecWindow {
public:
  explicit ParlecNewsSubscribeWindow(ParlecNewsListItem* server);
  ~ParlecNewsSubscribeWindow() override;

  // Answers 1.
  int32 Go();
  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  // Asks whether to read the list from the server (tests replace it).
  static bool (*ask_retrieve)(BWindow* parent);

  // The list of the page shown.
  ParlecNewsSubscribeList* ListShown();
  void SetButtons();
  void SetStatus(const char* text);

  ParlecNewsSubscribeList* liste_full;
  ParlecNewsSubscribeList* liste_search;
  ParlecButton* bouton_subscribe;
  ParlecButton* bouton_unsubscribe;
  ParlecButton* bouton_refresh;
  ParlecLabeledString* champ_filter;
  ParlecLabeledString* champ_search;
  ParlecStatusText* status;
  ParlecStatusText* search_count;
  QVProgressBarSmall* progress;
  ParlecNNTP* connection;
  ParlecNewsListItem* server;
  QVBusyView* busy;
  QVTabGroup* tabs;

private:
  void Release();
  sem_id fSemaphore = -1;
};

// Opens the news account editor on an account (a news server's "Server
// Settings…"): the accounts layer installs it with its window.
extern ParlecService<void(const char* account)> parlec_news_account_editor;

#endif
