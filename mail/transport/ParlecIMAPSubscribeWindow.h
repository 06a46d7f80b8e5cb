// The IMAP subscription window of one account: the account's folders (the
// subscribed ones, or all of them with the subscribed leaves in bold) and
// the buttons that subscribe and unsubscribe the selected leaf on the
// server. The window has its own IMAP session and a looper that loads the
// list in the background; closing it only hides it.
#ifndef PARLEC_IMAP_SUBSCRIBE_WINDOW_H
#define PARLEC_IMAP_SUBSCRIBE_WINDOW_H

#include "Looper.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecWindow.h"
#include "QVListItem.h"
#include "QVListView.h"

class QVListColumn;

class ParlecButton;
class ParlecCheckBox;
class ParlecIMAP;
class ParlecIMAPListItem;
class ParlecIMAPSubscribeWindow;
class ParlecStatusText;
class QVProgressBarSmall;

class ParlecIMAPSubscribeListItem : public QVListItem {
public:
  explicit ParlecIMAPSubscribeListItem(ParlecIMAPFoldersListItem* folder) : folder(folder) {}

  QVListItem* ChildItem() override { return QVListItem::ChildItem(); }
  // Only the primary button reaches the row.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;
  void ajouter_dessous(ParlecIMAPSubscribeListItem* child);
  // A leaf: not a folder and without child rows.
  bool IsLeaf();

  ParlecIMAPFoldersListItem* folder;
  int32 baseline = 0;
};

class ParlecIMAPSubscribeList : public QVListView {
public:
  ParlecIMAPSubscribeList();
  ~ParlecIMAPSubscribeList() override;

  void init(ParlecIMAPFoldersList* tree);
  void init(ParlecIMAPFoldersList* tree, ParlecIMAPSubscribeListItem* parent, int32* index);
  void effacer_tout();
  void MouseMoved(QVPoint<int32>, uint32, const BMessage*) {}
  void SelectionChanged() override;

  QVProgressBarSmall* progress = nullptr;

private:
  // The list does not own its column.
  QVListColumn* fColumn;
};

class ParlecIMAPSubscribeLooper : public BLooper {
public:
  explicit ParlecIMAPSubscribeLooper(ParlecIMAPSubscribeWindow* window);
  void MessageReceived(BMessage* message) override;
  void safe_quit();

private:
  ParlecIMAPSubscribeWindow* fWindow;
};

class ParlecIMAPSubscribeWindow : public ParlecWindow {
public:
  ParlecIMAPSubscribeWindow(const char* account, bool subscribed_only);
  ~ParlecIMAPSubscribeWindow() override;

  void MessageReceived(BMessage* message) override;
  // Hides the window; it stays until its account entry goes.
  bool QuitRequested() override;

  // The looper's load: LSUB, or LIST with the subscribed marks from LSUB.
  void refresh_list(bool all);
  // The same in the window's thread.
  void charge_dossiers(bool all);
  // Enables the two buttons for the selected row.
  void update_buttons();
  // Ends the window for good (the account entry goes).
  void Close();

  ParlecIMAPSubscribeList* list;
  ParlecButton* subscribe;
  ParlecButton* unsubscribe;
  ParlecCheckBox* subscribed_only;
  ParlecStatusText* status;
  QVProgressBarSmall* progress;
  ParlecIMAPFoldersList tree;
  ParlecIMAP* imap;
  ParlecIMAPSubscribeLooper* looper;

private:
  void SetStatus(const char* text);
  void Subscribe(bool on);
  bool fClosing = false;
};

// Shows an entry's subscription window, made on first use.
void parlec_imap_show_subscribe(ParlecIMAPListItem* entry);
// Closes an entry's subscription window for good.
void parlec_imap_close_subscribe(ParlecIMAPListItem* entry);

#endif
