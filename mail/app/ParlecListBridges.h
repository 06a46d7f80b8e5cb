// The main window's drawn folder tree and message list seen through the
// interface the folder-loading looper works against: the looper runs in a
// thread of its own and reaches the lists with the window locked. A bridge
// that is closed stops taking the window's lock, so that the window can
// stop the looper while it holds its own lock.
#ifndef PARLEC_LIST_BRIDGES_H
#define PARLEC_LIST_BRIDGES_H

#include <atomic>

#include "ParlecFolderViews.h"

class ParlecFolderList;
class ParlecArchivesList;

class ParlecMessageListBridge : public ParlecLoaderArchivesList {
public:
  explicit ParlecMessageListBridge(ParlecArchivesList* view);

  // From now on Lock fails and nothing waits for the window.
  void close() { fClosed = true; }

  bool Lock() override;
  void Unlock() override;
  void FullDeselectAll(bool redraw) override;
  // Takes out the rows; the folder shown stays the list's.
  void effacer_tout(bool) override;
  // Shows the rows' summary records as drawn rows; the rows given are
  // deleted, never their records.
  void AddList(ParlecRowList* rows, int32 index, bool redraw) override;
  // Orders the rows by the list's sort column as Sort would, with the
  // window locked only to read the column.
  bool SortRows(ParlecRowList* rows) override;
  void Sort(int32 column) override;
  void RedrawSelf() override;
  void Select(int32 index, bool redraw) override;
  void JumpToSelected() override;
  int32 CountItems() const override;
  // The drawn rows are not of the recording kind.
  ParlecLoaderRow* ItemAt(int32) const override { return nullptr; }
  int32 CurrentSelection() const override;
  // Gives the folder shown the list's counts and shows them.
  void mise_a_jour_dossier(int32 index) override;

private:
  ParlecArchivesList* fView;
  std::atomic<bool> fClosed{false};
};

class ParlecFolderTreeBridge : public ParlecLoaderFolderList {
public:
  explicit ParlecFolderTreeBridge(ParlecFolderList* view);

  void close() { fClosed = true; }

  void init() override;
  int32 CountItems() const override;
  // The local folder of a visible row, or null.
  FolderData* FolderAt(int32 index) const override;
  int32 IndexReel(int32 index) const override;
  int32 CurrentSelection() const override;
  void Select(int32 index, bool redraw) override;
  void DeselectAll(bool redraw) override;
  void JumpToSelected() override;
  int32 RolledOverItem() const override;
  void RollOverItem(int32 index, void*) override;
  int32 MarkedItem() const override;
  void MarkItem(int32 index, void*) override;
  void RedrawSelf() override;
  void RedrawSelectif() override;

private:
  // Takes the window's lock for one operation; false when closed or the
  // window is gone.
  bool Hold() const;
  void Release() const;

  ParlecFolderList* fView;
  std::atomic<bool> fClosed{false};
};

#endif
