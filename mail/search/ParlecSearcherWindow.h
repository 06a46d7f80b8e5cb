// The search window: the criteria list (one criterion editor per row, "Add"
// and "Delete", at most 10 rows added by the user), the folder tree with a
// check mark per folder ("Select All", "Deselect All"), and "Search", which
// hands the search message to a new engine and closes the window. Opened
// from a result window ('edsp'), it shows that search and its next search
// refills that window (unless the window said it closed, 'espc').
#ifndef PARLEC_SEARCHER_WINDOW_H
#define PARLEC_SEARCHER_WINDOW_H

#include <string>

#include "Messenger.h"
#include "ParlecFilterGenericView.h"
#include "ParlecSearcher.h"
#include "ParlecViewExpertMode.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVWindow.h"

class FolderData;
class ParlecButton;
class QVTabGroup;

// The criterion editor: the filter condition editor, showing and making
// search criteria, with texts of its own in the catalog (the age unit stays
// "Days") and a value text that takes drops as any text field does.
class ParlecSearcherGenericView : public ParlecFilterGenericView {
public:
  explicit ParlecSearcherGenericView(int32 position);
  void set_value(const ParlecSearcher* criterion);
  // A new criterion; the caller owns it.
  ParlecSearcher* generate_searcher();
};

using ParlecSearcherCriteriaListItem = ParlecListItemExpert;

class ParlecSearcherCriteriaList : public ParlecFilterListExpert {
public:
  ParlecSearcherCriteriaList();

  ParlecFilterGenericView* MakeEditor(int32 position) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage*, QVPoint<int32>) override { return true; }
  void DraggingRequested(QVPoint<int32>, BMessage*) override {}
  void SelectionChanged() override;

  ParlecSearcherGenericView* Editor(int32 row);
  void get_parameters(BMessage* m);
  void set_parameters(BMessage* m);
};

// A row of the folder list: a mail folder of the folder tree, or a news
// server or one of its subscribed newsgroups, which have their folders in
// the news folder (outside the mail folder, so named by their whole path).
class ParlecSearcherFolderListItem : public QVListItem {
public:
  ParlecSearcherFolderListItem(FolderData* folder, int8 checked);
  // A news server's row (`group` null) or a newsgroup's: the name shown and
  // the folder's whole virtual path.
  ParlecSearcherFolderListItem(const char* name, const std::string& news_path, int8 checked);

  void ajouter_dessous(ParlecSearcherFolderListItem* child);
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* ctl, QVRect<int32> cell, QVPoint<int32> where, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* ctl) override;

  // The folder's text in the search message: a mail folder's path in the
  // folder tree, a news row's whole path.
  String SearchPath() const;

  int8 checked;
  // The mail folder; null for a news row.
  FolderData* folder;
  // A news row's name and path.
  String news_name;
  std::string news_path;
  int32 ascent = 0;
};

class ParlecSearcherFolderList : public QVListView {
public:
  ParlecSearcherFolderList();
  ~ParlecSearcherFolderList() override;

  // Every mail folder, then every news server with its subscribed
  // newsgroups below it.
  void init(int8 checked);
  void init(ParlecSearcherFolderListItem* parent, int32* index, int8 checked);
  void init_news(int8 checked);
  void effacer_tout();
  // The row of a folder path over all rows (collapsed ones too), or -1.
  int32 recherche(const char* path);
  ParlecSearcherFolderListItem* Row(int32 full_index);
  void get_parameters(BMessage* m);
  void set_parameters(BMessage* m);
  void check_all(int8 checked);
  void SelectionChanged() override;
  bool MouseMoved(QVPoint<int32>, int32, const BMessage*) override { return false; }
};

class ParlecSearcherWindow : public QVWindow {
public:
  explicit ParlecSearcherWindow(bool reopened);
  ~ParlecSearcherWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override { return true; }

  QVTabGroup* tabs;
  ParlecSearcherFolderList* folders;
  ParlecSearcherCriteriaList* criteria;
  ParlecButton* add_button;
  ParlecButton* delete_button;
  // The result window the next search refills; invalid for a new one.
  BMessenger result_window;
};

#endif
