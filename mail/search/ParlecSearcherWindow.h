// The search window: the criteria list (one criterion editor per row, "Add"
// and "Delete", at most 10 rows added by the user), the folder tree with a
// check mark per folder ("Select All", "Deselect All"), and "Search", which
// hands the search message to a new engine and closes the window. Opened
// from a result window ('edsp'), it shows that search and its next search
// refills that window (unless the window said it closed, 'espc').
#ifndef PARLEC_SEARCHER_WINDOW_H
#define PARLEC_SEARCHER_WINDOW_H

#include "Messenger.h"
#include "ParlecFilterGenericView.h"
#include "ParlecSearcher.h"
#include "ParlecViewExpertMode.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVWindow.h"

class FolderData;
class ParlecButton;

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

class ParlecSearcherFolderListItem : public QVListItem {
public:
  ParlecSearcherFolderListItem(FolderData* folder, int8 checked);

  void ajouter_dessous(ParlecSearcherFolderListItem* child);
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* ctl, QVRect<int32> cell, QVPoint<int32> where, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* ctl) override;

  int8 checked;
  FolderData* folder;
  int32 ascent = 0;
};

class ParlecSearcherFolderList : public QVListView {
public:
  ParlecSearcherFolderList();
  ~ParlecSearcherFolderList() override;

  void init(int8 checked);
  void init(ParlecSearcherFolderListItem* parent, int32* index, int8 checked);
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

  ParlecSearcherFolderList* folders;
  ParlecSearcherCriteriaList* criteria;
  ParlecButton* add_button;
  ParlecButton* delete_button;
  // The result window the next search refills; invalid for a new one.
  BMessenger result_window;
};

#endif
