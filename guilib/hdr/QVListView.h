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
#include <functional>
#include <vector>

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
// An item's sort key: items sort by it as a compare of the keys would sort
// them (equal keys compare equal).
typedef int64 (*qv_list_key)(const QVListItem* item);

class QVListView : public QVControl {
public:
  QVListView(const char* name, uint32 flags);
  ~QVListView() override;

  // Item operations.
  virtual bool AddItem(QVListItem* item, int32 index, bool redraw);
  virtual bool AddItemSorted(QVListItem* item, qv_list_compare compare, bool flag, bool redraw);
  // Links `item` at the top level right after `after` (first when `after`
  // is null), which must be a top-level item of this list: no search, so a
  // caller that keeps its own order index inserts without walking the rows.
  virtual bool AddItemAfter(QVListItem* item, QVListItem* after, bool redraw);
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
  // Sorts as SortItems does with a compare of the items' keys, ascending
  // when `flag` is true; each key is read once, so a long list sorts without
  // reaching every item at each comparison.
  void SortItemsByKey(qv_list_key key, bool flag, bool recursive, bool redraw);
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
  // Starts a drag of the current and the selected rows, once per press.
  // The message stays its caller's: the platform drags a copy.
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
  virtual void SetDragIsRunning(bool running);

  // Drawing and scrolling.
  virtual void ScrollTo(QVPoint<int32> position);
  virtual void UpdateScrollBars(bool redraw);
  virtual void DrawItem(int32 index);
  // The insertion position for a list y within the marking offset of a
  // boundary between rows (CountItems() below the last row), else -1.
  virtual int32 IndexOfItemMarking(int32 y);
  virtual int32 IndexOfItem(int32 y, bool halfway);
  virtual QVRect<int32> ItemRect(int32 index);
  virtual QVRect<int32> ItemRect(QVListItem* item);
  virtual QVPoint<int32> ConvertToList(QVPoint<int32> p);
  virtual QVPoint<int32> ConvertToListView(QVPoint<int32> p);
  virtual QVPoint<int32> ConvertToItem(int32 index, QVPoint<int32> p);
  // Accept the row a drag points at, or the insertion position between
  // rows; -1 clears. Overrides call these to accept.
  virtual void RollOverItem(int32 index, const BMessage* message);
  virtual void MarkItem(int32 index, const BMessage* message);

  // Inherited operations.
  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool KeyUp(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  // One auto-scroll step while a drag hovers near the top or bottom edge.
  void Pulser() override;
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

  // Told when a row may have got its selected flag: added rows, expanded
  // rows and flags set. Until then, a list whose walk found no flagged row
  // counts and clears the flags without walking again.
  void NoteFlagged() { fFlagsMaybeSet.store(true, std::memory_order_relaxed); }

  // Drag feedback and state.
  int32 RollOveredItem() const { return fRolledOver; }
  int32 MarkedItem() const { return fMarked; }
  void EnableRollover(bool enabled) { fRollOverEnabled = enabled; }
  void EnableMarking(bool enabled) { fMarkingEnabled = enabled; }
  void SetMarkingOffset(int32 offset) { fMarkingOffset = offset; }
  bool DragIsRunning() const { return fDragIsRunning; }
  // The list view a dropped message names as its "Source", when that is a
  // list view of this program that still exists; otherwise NULL, and the
  // message's "item" pointers must not be used.
  static QVListView* DropSource(const BMessage* message);
  // One auto-scroll step for the pointer at `p` (view coordinates).
  void AutoScrollStep(QVPoint<int32> p);

  // The pointer over column borders, and whether any list's column bar has
  // had the pointer.
  static const uint8 kResizeCursor[68];
  static bool CursorSet();

  // Sorting (internal steps, open to subclasses' tests).
  QVListItem* SortPrivateRecursiveSortChilds(QVListItem* first, qv_list_compare compare,
                                             bool recursive, bool flag);
  QVListItem* SortPrivateRecursiveRealSort(QVListItem* first, qv_list_compare compare, bool flag);

  // The message code of the scroll bars and of the deferred full redraw.
  static constexpr uint32 kRightBar = 'RSCR';
  static constexpr uint32 kBottomBar = 'BSCR';
  static constexpr uint32 kDeferredRedraw = 'LVrd';
  static constexpr uint32 kStopAutoScroll = 'LVas';
  static constexpr bigtime_t kAutoScrollPeriod = 30000;

protected:
  // The twins that do the work under the item lock.
  bool AddItemReal(QVListItem* item, int32 index, bool redraw);
  bool AddItemSortedReal(QVListItem* item, qv_list_compare compare, bool flag, bool redraw);
  bool AddItemAfterReal(QVListItem* item, QVListItem* after, bool redraw);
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
  // Sorts the top chain with `sortTree` (which answers its new head) under
  // the item lock, keeping the current row.
  void SortRootReal(const std::function<QVListItem*(QVListItem*)>& sortTree, bool redraw);
  void ReselectAfterSort(QVListItem* current);
  bool IsTopLevel(QVListItem* item, int32* position);
  QVListItem* TopTail();
  // Links `item` before `before`'s position or after `after` in the top
  // chain; both none makes it the only top-level item.
  void LinkTopLevel(QVListItem* item, QVListItem* after);
  void ExpandLevels(QVListItem* item);

  // Keys and mouse.
  bool ListKey(char c, uint32 modifiers);
  bool ItemsMouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks);
  bool ColumnBarMouseDown(QVPoint<int32> point);
  void HideColumnsMenu(QVPoint<int32> point);
  void ResizeStep(int32 x);
  void MoveStep(int32 x);
  bool InColumnBar(QVPoint<int32> point);
  // x in column coordinates: from the first column's left edge.
  int32 ColumnX(int32 x);
  // The sum of the widths of the shown columns before `index`.
  int32 ColumnStart(int32 index);
  // The shown column whose right border is within 4 pixels of x, or -1.
  int32 ColumnBorderAt(int32 x);
  static void SetResizeCursor();
  static void SetStandardCursor();

  // Drag and drop.
  void RegisterLive(bool live);
  void StartRowDrag(QVPoint<int32> point, BMessage* message);
  void TrackDrag(QVPoint<int32> point, int32 transit, const BMessage* drag);
  void DragFeedback(QVPoint<int32> point, const BMessage* drag);
  // The two pixel rows about the boundary before `position`, in view
  // coordinates, within the items area.
  QVRect<int32> MarkBand(int32 position);
  void DrawMark(QVRect<int32> limit);
  // The visible indexes of the rows at the top and the bottom edge of the
  // items area (the last row when the rows end above the bottom edge).
  int32 FirstShownRow();
  int32 LastShownRow();
  // After selected flags changed: draws the former current row and the
  // shown rows listed, or asks for a full redraw where drawing is not
  // possible.
  void RedrawRows(int32 former, const std::vector<int32>& rows);
  // Whether a subclass answers IsItemSelected itself.
  bool SelectionOverridden();
  typedef bool (*AskSelected)(QVListView*, int32);
  static AskSelected sOwnIsItemSelected;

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
  // False only while no shown row has its selected flag set.
  std::atomic<bool> fFlagsMaybeSet{false};
  int32 fRolledOver = -1;
  int32 fMarked = -1;
  int32 fMarkingOffset = 0;
  bool fRollOverEnabled = false;
  bool fMarkingEnabled = false;
  bool fDragIsRunning = false;
  // A row drag has started since the last press.
  bool fRowDragStarted = false;
};

#endif
