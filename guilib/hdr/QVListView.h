// QVListView: the toolkit's multi-column hierarchical list. It holds a tree
// of QVListItems under a hidden root, shows the visible rows (children of
// collapsed items skipped) in columns under a column bar, with two scroll
// bars, and keeps a current row and, in multiple mode, selected flags.
//
// Locking: every public operation that reads or changes the tree, the
// columns or the selection tries the window lock and then does its work
// under the item lock in a twin named ...Real. The order is always window
// lock, then item lock. A public operation that cannot get the window lock
// (another thread holds it) still does its item work, but draws nothing on
// that thread: it marks the list for a full redraw, which the window's own
// thread makes.
#ifndef QVLISTVIEW_H
#define QVLISTVIEW_H

#include <atomic>

#include "Locker.h"
#include "Message.h"
#include "QVArrowSlider.h"
#include "QVControl.h"
#include "QVList.h"
#include "QVListViewCache.h"

class QVColumnBar;
class QVListColumn;
class QVListItem;
class QVRaster;

// Answers negative when a goes before b, 0 when equal, positive when after;
// the flag is handed through (the columns pass their sort order).
typedef int32 (*qv_list_compare)(const QVListItem* a, const QVListItem* b, bool flag);

class QVListView : public QVControl {
public:
  QVListView(const char* name, uint32 flags);
  ~QVListView() override;

  // Item operations.
  virtual bool AddItem(QVListItem* item, int32 index, bool redraw);
  virtual bool AddItemSorted(QVListItem* item, qv_list_compare compare, bool flag, bool redraw);
  virtual bool AddList(QVList<QVListItem*>* list, int32 index, bool redraw);
  virtual bool AddListFast(QVList<QVListItem*>* list, bool redraw);
  virtual bool RemoveItem(QVListItem* item, bool redraw);
  virtual QVListItem* RemoveItem(int32 index, bool redraw);
  virtual bool RemoveItems(int32 from, int32 to, bool redraw);
  virtual void ExchangeItems(QVListItem* a, QVListItem* b, bool redraw);
  virtual void SortItems(qv_list_compare compare, bool flag, bool recursive, bool redraw);
  virtual void SortChildItems(QVListItem* parent, qv_list_compare compare, bool flag,
                              bool recursive, bool redraw);
  virtual void Sort(int32 column);
  virtual bool AddListUnder(QVListItem* parent, QVList<QVListItem*>* list, int32 index,
                            bool redraw);
  virtual bool AddItemUnder(QVListItem* parent, QVListItem* item, int32 index, bool redraw);
  virtual bool AddItemUnderSorted(QVListItem* parent, QVListItem* item, qv_list_compare compare,
                                  bool flag, bool redraw);
  virtual bool InsertItemUnder(QVListItem* parent, QVListItem* item, bool redraw);
  virtual bool RemoveItemFrom(QVListItem* parent, QVListItem* item, bool redraw);
  virtual QVListItem* RemoveItemFrom(QVListItem* parent, int32 index, bool redraw);
  virtual void Collapse(QVListItem* item, bool collapse, bool redraw);
  virtual bool FullIsItemSelected(int32 index);
  // Dragging rows out belongs to the drag support; the base takes the
  // message over and drops it.
  virtual void DraggingRequested(QVPoint<int32> where, BMessage* message);
  virtual QVListItem* MakeEmpty(bool redraw);

  // Selection.
  virtual void Select(int32 index, bool notify);
  virtual void Select(int32 from, int32 to, bool notify);
  virtual void SelectAll(bool notify);
  virtual bool IsItemSelected(int32 index);
  virtual void DeselectAll(bool notify);
  virtual void DeselectExcept(int32 from, int32 to, bool notify);
  virtual void Deselect(int32 index, bool notify);
  virtual void SelectionChanged();
  virtual void JumpToSelected();
  virtual void SetListMode(int32 mode);
  virtual void SetListDeleteMode(int32 mode);
  virtual void SetSelectionMessage(BMessage* message);
  virtual void SetSelectionMessage(uint32 what);

  // Columns and display switches.
  virtual void HideColumnSorting(bool hide, bool redraw);
  virtual void HideColumnBar(bool hide, bool redraw);
  virtual void HideHideButton(bool hide, bool redraw);
  virtual void AddColumn(QVListColumn* column, int32 index);
  virtual bool RemoveColumn(QVListColumn* column);
  virtual void MoveColumnByID(int32 position, uint32 id);
  virtual void ResizeColumnByID(int32 width, uint32 id);
  virtual void ExchangeColumns(int32 a, int32 b);
  virtual void DeselectAllColumns();

  // Drawing and scrolling.
  virtual void ScrollTo(QVPoint<int32> position);
  virtual void UpdateScrollBars(bool redraw);
  virtual void DrawItem(int32 index);
  virtual int32 IndexOfItem(int32 y, bool halfway);
  virtual QVRect<int32> ItemRect(int32 index);
  virtual QVRect<int32> ItemRect(QVListItem* item);
  virtual QVPoint<int32> ConvertToList(QVPoint<int32> p);
  virtual QVPoint<int32> ConvertToListView(QVPoint<int32> p);
  virtual QVPoint<int32> ConvertToItem(int32 index, QVPoint<int32> p);

  // Inherited operations.
  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  // Presses: a header cell sorts by its column, a row becomes the current
  // one unless its item takes the press (its sign, its menu).
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  const char* GadgetType() override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  QVRect<int32> VirtualClip() override;
  void RedrawSelf() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 what) override;

  // Queries (item lock only).
  QVListItem* ItemAt(int32 index);
  QVListItem* FullItemAt(int32 index);
  int32 IndexOfItem(QVListItem* item);
  int32 FullIndexOf(QVListItem* item);
  QVListItem* FirstItem();
  QVListItem* LastItem();
  bool HasItem(QVListItem* item);
  int32 CountItems();
  int32 FullCountItems();
  bool HasDepth() const { return fHasDepth; }
  bool HasLevel() const { return fHasDepth; }
  int32 MaxDepth();
  int32 LevelOf(int32 index);
  bool IsEmpty();
  int32 ContentsWidth();
  bool LockItems() { return fItemLock.Lock(); }
  void UnlockItems() { fItemLock.Unlock(); }
  void ClearFrame();
  QVColumnBar* ColumnBar() const { return fColumnBar; }
  QVArrowSlider* ArrowSliderRight() { return &fRightScrollBar; }
  QVArrowSlider* ArrowSliderBottom() { return &fBottomScrollBar; }
  // Told when a column's settings change; does nothing.
  void ColumnChanged(QVListColumn* column);
  QVListItem* RootItem() const { return fRootItem; }
  int32 ListDeleteMode() const { return fDeleteMode; }
  QVPoint<int32> ScrollPosition() const { return fScrollPosition; }
  QVRaster* HiderIcon() const { return fHiderIcon; }
  QVPoint<int32> HiderIconSize() const { return fHiderIconSize; }
  // The items area: the frame less its insets, the shown bars and the
  // column bar.
  QVRect<int32> ItemsArea();
  void InsertRemoveRedraw(QVRect<int32> rect, int32 index, bool removed);
  void PrepareItem(QVListItem* item);
  // How long a public operation waits for the window lock before it works
  // without it (30 seconds unless set).
  void SetWindowLockTimeout(bigtime_t timeout) { fWindowLockTimeout = timeout; }

  // Selection (plain).
  int32 CurrentSelection();
  int32 CountSelectedItems();
  void FullSelect(int32 index, bool notify);
  void FullDeselectAll(bool redraw);
  int32 FullCurrentSelection();
  int32 FullCountSelectedItems();
  void PushSelection();
  void PopSelection(bool redraw);
  int32 ListMode() const { return fListMode; }
  BMessage* SelectionMessage() { return &fSelectionMessage; }
  void DisableEvents() { fEventsEnabled = false; }
  void EnableEvents() { fEventsEnabled = true; }
  bool EventsEnabled() const { return fEventsEnabled; }

  // Columns (plain).
  int32 CountColumns();
  QVListColumn* ColumnAt(int32 index);
  int32 SelectedColumn();
  int32 PreviousSelectedColumn();
  QVListColumn* FindColumnByID(uint32 id);
  bool ColumnSortingHidden() const { return fColumnSortingHidden; }
  bool ColumnBarHidden() const { return fColumnBarHidden; }
  void SetPersonalMode(int32 mode) { fPersonalMode = mode; }
  int32 PersonalMode() const { return fPersonalMode; }

  // Sorting (internal steps, open to subclasses' tests).
  QVListItem* SortPrivateRecursiveSortChilds(QVListItem* first, qv_list_compare compare,
                                             bool recursive, bool flag);
  QVListItem* SortPrivateRecursiveRealSort(QVListItem* first, qv_list_compare compare, bool flag);

  // The message code of the scroll bars and of the deferred full redraw.
  static constexpr uint32 kRightBar = 'RSCR';
  static constexpr uint32 kBottomBar = 'BSCR';
  static constexpr uint32 kDeferredRedraw = 'LVrd';

protected:
  // The twins that do the work under the item lock.
  bool AddItemReal(QVListItem* item, int32 index, bool redraw);
  bool AddItemSortedReal(QVListItem* item, qv_list_compare compare, bool flag, bool redraw);
  bool AddListReal(QVList<QVListItem*>* list, int32 index, bool redraw);
  bool AddListFastReal(QVList<QVListItem*>* list, bool redraw);
  bool RemoveItemReal(QVListItem* item, bool redraw);
  QVListItem* RemoveItemReal(int32 index, bool redraw);
  void ExchangeItemsReal(QVListItem* a, QVListItem* b, bool redraw);
  void SortItemsReal(qv_list_compare compare, bool flag, bool recursive, bool redraw);
  void SortChildItemsReal(QVListItem* parent, qv_list_compare compare, bool flag, bool recursive,
                          bool redraw);
  bool AddListUnderReal(QVListItem* parent, QVList<QVListItem*>* list, int32 index, bool redraw);
  bool AddItemUnderReal(QVListItem* parent, QVListItem* item, int32 index, bool redraw);
  bool AddItemUnderSortedReal(QVListItem* parent, QVListItem* item, qv_list_compare compare,
                              bool flag, bool redraw);
  bool InsertItemUnderReal(QVListItem* parent, QVListItem* item, bool redraw);
  bool RemoveItemFromReal(QVListItem* parent, QVListItem* item, bool redraw);
  QVListItem* RemoveItemFromReal(QVListItem* parent, int32 index, bool redraw);
  void CollapseReal(QVListItem* item, bool collapse, bool redraw, QVListItem* selected);
  QVListItem* MakeEmptyReal(bool redraw);
  void SelectReal(int32 index, bool notify);
  void SelectReal(int32 from, int32 to, bool notify);
  void SelectAllReal(bool notify);
  void DeselectAllReal(bool notify);
  void DeselectExceptReal(int32 from, int32 to, bool notify);
  void DeselectReal(int32 index, bool notify);
  void FullSelectReal(int32 index, bool notify);
  void FullDeselectAllReal(bool redraw);
  void AddColumnReal(QVListColumn* column, int32 index);
  bool RemoveColumnReal(QVListColumn* column);
  void ExchangeColumnsReal(int32 a, int32 b);
  void MoveColumnByIDReal(int32 position, uint32 id);

private:
  class WindowTry;
  class ItemsGuard;
  friend class WindowTry;

  // True on a thread that runs a public operation without the window lock:
  // it must not draw.
  static bool DrawingBlocked();
  // Asks the window's thread for a full redraw.
  void RequestFullRedraw();
  bool AttachedToContainer() const { return Container() != nullptr; }
  QVRect<int32> ItemsAreaFor(QVRect<int32> frame);
  int32 ColumnBarHeight() const;
  QVPoint<int32> ColumnBarMinSize();
  bool BarShown(QVArrowSlider* bar);
  // Copies pixels of the container view from `from` to `to` (same size).
  void MoveArea(QVRect<int32> from, QVRect<int32> to);
  // Draws the cells of one row; answers the right edge of its last cell.
  int32 DrawRowCells(QVListItem* item, int32 index, QVRect<int32> row, QVRect<int32> limit);
  int32 RowFlags(QVListItem* item, int32 index) const;
  void ExcludeOtherChildren(QVRect<int32> area);
  void DrawOtherChildren(QVRect<int32> area);
  void PlaceOtherChildren(QVRect<int32> area);
  void ScrollAxis(bool vertical, int32 to);
  // The shared part of adding at the top level: links `item` into the top
  // chain (by position, or sorted by `compare` when given).
  void UnlinkTopLevel(QVListItem* item, int32 position);
  void SortChain(QVListItem* parent, qv_list_compare compare, bool flag, bool recursive);
  void ReselectAfterSort(QVListItem* current);
  bool IsTopLevel(QVListItem* item, int32* position);
  QVListItem* TopTail();
  // Links `item` before `before`'s position or after `after` in the top
  // chain; both none makes it the only top-level item.
  void LinkTopLevel(QVListItem* item, QVListItem* after);
  void ExpandLevels(QVListItem* item);

  QVArrowSlider fRightScrollBar;
  QVArrowSlider fBottomScrollBar;
  QVColumnBar* fColumnBar = nullptr;
  // The column the list makes for itself; it owns it.
  QVListColumn* fDefaultColumn = nullptr;
  int32 fSelectionIndex = -1;
  int32 fListMode = 1;
  int32 fDeleteMode = 0;
  int32 fPressIndex = 0;
  int32 fPressTarget = 0;
  bool fHasDepth = false;
  bool fColumnSortingHidden = false;
  QVListItem* fPressItem = nullptr;
  QVRaster* fHiderIcon = nullptr;
  QVPoint<int32> fHiderIconSize;
  QVListItem* fRootItem = nullptr;
  QVPoint<int32> fScrollPosition;
  BLocker fItemLock;
  QVList<QVListColumn*> fColumns;
  bool fSkipNextItemsDraw = false;
  QVPoint<int32> fLastScrollPosition;
  QVRect<int32> fLastItemsArea;
  QVListViewCache fCache;
  BMessage fSelectionMessage;
  bool fColumnBarHidden = false;
  int32 fPersonalMode = 0;
  QVListItem* fPushedItem = nullptr;
  int32 fPushedIndex = -1;
  bool fEventsEnabled = true;
  bigtime_t fWindowLockTimeout = 30000000;
  std::atomic<bool> fRedrawPending{false};
  // The last top-level item, when known: appending one by one then takes no
  // walk. Cleared by every operation that may unlink it.
  QVListItem* fTopTail = nullptr;
};

#endif
