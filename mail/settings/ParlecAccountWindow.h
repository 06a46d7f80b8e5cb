// The accounts window: the mail accounts as rows of a list with a Default
// radio and Active, Get and Put check boxes per row, the buttons that add,
// modify, delete and reorder them, and the relay through which every check,
// send and news request of the client (the periodic check included) reaches
// the connections looper.
//
// The application makes the window once at start-up, hidden, and keeps it
// in `fenetre_account`; the main window's 'acco' shows it. Closing it
// hides it; it goes only when the application quits. Every change made in
// the window or its editors (an account added, modified, deleted or moved,
// a default or a box changed) writes its list's file at once, so that a
// program killed with the window open keeps it. The account editors change
// the lists themselves and call `mise_a_jour`, which rebuilds every row
// and posts 'upac'.
#ifndef PARLEC_ACCOUNT_WINDOW_H
#define PARLEC_ACCOUNT_WINDOW_H

#include <functional>
#include <string>
#include <vector>

#include "ParlecService.h"
#include "ParlecWindow.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVRadioItem.h"

class BLooper;
class BMenu;
class ParlecButton;
class ParlecCheckBox;
class ParlecMailAccountData;
class ParlecNewsAccountData;
class QVTabGroup;

// The Default radio of a row: no name, no code, left aligned, with the
// list's background pen.
class ParlecRadioItemAccount : public QVRadioItem {
public:
  explicit ParlecRadioItemAccount(const char* label);
  // The message (copied) and the target are set when not null.
  ParlecRadioItemAccount(const char* label, BMessage* message, BLooper* target);
  void RenderSetup(bool refresh) override;
};

// A row: it draws the account name in the name column; its radio and check
// boxes are gadgets of the list view placed over it. The row does not own
// its record.
class ParlecListItemAccount : public QVListItem {
public:
  ParlecListItemAccount();
  explicit ParlecListItemAccount(ParlecMailAccountData* record);
  explicit ParlecListItemAccount(ParlecNewsAccountData* record);

  // Only the primary button alone selects (and invokes on a double click);
  // other buttons do nothing (the answer false keeps the list from
  // selecting), so a row offers no menu.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Height: the text height of "Test" plus 8.
  void RenderSetup(QVControl* target) override;

  ParlecMailAccountData* mail = nullptr;
  ParlecNewsAccountData* news = nullptr;
  ParlecRadioItemAccount* radio = nullptr;
  ParlecCheckBox* active = nullptr;
  ParlecCheckBox* get = nullptr;
  ParlecCheckBox* put = nullptr;
  int32 ascent = 0;
  // The height shared with the row's gadgets, 0 until they are placed.
  int32 pitch = 0;
};

// The list of accounts: five fixed columns (Default, Account Name, Active,
// Get, Put), single selection. It tells its target of every selection
// change ('clam'/'clan' with "Value") and of Delete and Backspace
// ('deam'/'dean').
class ParlecAccountList : public QVListView {
public:
  // `kind` is 'clam' for mail accounts, 'clan' for news accounts.
  explicit ParlecAccountList(uint32 kind);
  ~ParlecAccountList() override;

  // Append a row and build and place its four gadgets. The first row ever
  // added measures the check box into the caller's cache (`known`, `size`),
  // later rows reuse it.
  void AddItemQuorMail(ParlecListItemAccount* row, bool* known, QVPoint<int32>* size);
  void AddItemQuorNews(ParlecListItemAccount* row, bool* known, QVPoint<int32>* size);
  // Destroys every row and its gadgets; the records stay.
  void effacer_tout();
  // Removes one row with its gadgets (the row is deleted).
  QVListItem* RemoveItem(int32 index, bool redraw) override;
  using QVListView::RemoveItem;

  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  void SelectionChanged() override;

  ParlecListItemAccount* Row(int32 index) { return static_cast<ParlecListItemAccount*>(ItemAt(index)); }

  uint32 kind;

private:
  void AddRow(ParlecListItemAccount* row, bool* known, QVPoint<int32>* size, bool news);
  void Detach(ParlecListItemAccount* row);

  QVListColumn* fOwnColumns[4] = {};
};

class ParlecAccountWindow : public ParlecWindow {
public:
  // The two pages of the tab group.
  enum { kMailPage, kNewsPage };

  // Builds the window hidden, makes the account lists when the start-up has
  // not yet made them, starts the thread and joins the application's
  // window list.
  ParlecAccountWindow();
  ~ParlecAccountWindow() override;

  void MessageReceived(BMessage* message) override;
  // Writes the mail and news accounts files; hides and answers false
  // unless the application quits.
  bool QuitRequested() override;
  // "Page Setup…" and "Print…" only when the current page's list has rows.
  void MenusBeginning() override;
  // Rebuilds the rows, shows the window and gives the list the focus.
  void Show() override;
  using ParlecWindow::Show;

  // Rebuilds every row from the account lists under the window's lock,
  // then posts 'upac' (nothing when the lock fails).
  void mise_a_jour();
  // Adds an account made from the platform's mail settings.
  void init_from_BeOSMail();

  // Where the relayed requests go; the connections looper unless a test
  // says otherwise.
  static BLooper* (*relay_target)();

  // The mail page: its list and buttons.
  ParlecAccountList* liste;
  ParlecButton *add, *remove, *modify, *up, *down;
  // The news page, which does for the news accounts what the mail page
  // does for the mail accounts.
  ParlecAccountList* news_liste;
  ParlecButton *news_add, *news_remove, *news_modify, *news_up, *news_down;
  BMenu* file_menu;
  QVTabGroup* tabs;
  int32 last_mail_row;
  int32 last_news_row;
  bool size_known;
  QVPoint<int32> check_size;

private:
  // The list, buttons and remembered row of one page.
  struct Page {
    ParlecAccountList* list;
    ParlecButton *remove, *modify, *up, *down;
    int32* last_row;
    bool news;
  };
  Page MailPage();
  Page NewsPage();
  void Modify(const Page& page);
  void Delete(const Page& page);
  void Move(const Page& page, int32 delta);
  void Selection(const Page& page, BMessage* message);
  void SetFlag(const Page& page, BMessage* message);
  void SetDefault(const Page& page);
  // Writes the file of the page's list.
  void Store(const Page& page);
  // Rebuilds one page's rows; answers the row counts before and after.
  void Rebuild(const Page& page, int32* before, int32* after);
  void Relay(BMessage* message);
};

// The printing of the accounts, which the program installs from the
// printer at its start: the page setup of a job, and each page's list.
struct ParlecAccountPrinting {
  ParlecService<void(const char* job)> page_setup{"accounts page setup"};
  ParlecService<void()> print_mail_accounts{"print mail accounts"};
  ParlecService<void()> print_news_accounts{"print news accounts"};
};
ParlecAccountPrinting& account_printing();

// Gives the start-up its accounts window, makes the connections looper's
// forwarded requests reach it, and lets a news server's settings open its
// account's editor.
void install_account_window();

#endif
