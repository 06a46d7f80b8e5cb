// QVListItem: one row of a list view. Items are linked into sibling chains
// (next, previous, parent, first child) under the list view's hidden root;
// an item knows its depth, its row height and a few flags, draws its row's
// background, tree lines and expand/collapse sign, takes presses on its sign
// and offers the collapse menu. Applications derive their rows from it.
#ifndef QVLISTITEM_H
#define QVLISTITEM_H

#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVControl;
class QVListColumn;
class QVListView;
class QVRaster;

class QVListItem {
public:
  QVListItem();
  // An item of a list view follows the list view's delete rules; an item of
  // no list view destroys its own children.
  virtual ~QVListItem();

  virtual QVListItem* ChildItem();
  virtual int32 GetLeftOffset();
  virtual bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks);
  virtual void MouseHold(QVPoint<int32> where, uint32 buttons);
  virtual void MouseUp(QVPoint<int32> where);
  virtual bool AddChildItem(QVListItem* item, int32 index);
  virtual bool InsertChildItem(QVListItem* item);
  virtual bool RemoveChildItem(QVListItem* item);
  virtual QVListItem* RemoveChildItem(int32 index);
  virtual void DrawBackground(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                              int32 flags);
  virtual void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                        QVListColumn* column, int32 flags);
  virtual void RenderSetup(QVControl* target);
  virtual const char* GadgetType();
  virtual QVRaster* ExpandedSign();
  virtual QVRaster* CollapsedSign();
  virtual QVPoint<int32> SignSize();

  int32 IndentWidth() const { return fIndentWidth; }
  void SetIndentWidth(int32 width) { fIndentWidth = width; }
  int32 Height() const { return fHeight; }
  void SetHeight(int32 height) { fHeight = height; }
  bool IsSelected() const { return fSelected; }
  // Setting the flag tells the item's list view that a shown row may be
  // flagged.
  void SetSelect(bool selected);
  bool IsEnabled() const { return fEnabled; }
  void SetEnabled(bool enabled) { fEnabled = enabled; }
  bool Selectable() const { return fSelectable; }
  void SetSelectable(bool selectable) { fSelectable = selectable; }
  bool Collapsable() const { return fCollapsable; }
  void SetCollapsable(bool collapsable);
  bool Collapsed() const { return fCollapsed; }
  void SetCollapsed(bool collapsed);
  bool Prepared() const { return fPrepared; }
  void SetPrepared(bool prepared) { fPrepared = prepared; }
  bool ChildrenRequested() const { return fChildrenRequested; }
  // Drawn in the rolled-over look (a drag points at it).
  bool RollOvered() const { return fRollOvered; }
  void SetRollOvered(bool rolled) { fRollOvered = rolled; }

  QVListView* ListView() const { return fListView; }
  QVListItem* SuperItem() const { return fSuperItem; }
  QVListItem* NextItem() const { return fNext; }
  QVListItem* PreviousItem() const { return fPrevious; }
  int32 Level() const { return fLevel; }
  QVPoint<int32> ClickPoint() const { return fClickPoint; }
  void SetNextItem(QVListItem* item) { fNext = item; }
  void SetPreviousItem(QVListItem* item) { fPrevious = item; }
  void SetSuperItem(QVListItem* item) { fSuperItem = item; }
  void SetChildItem(QVListItem* item) { fFirstChild = item; }
  void SetLevel(int32 level) { fLevel = level; }
  void SetListView(QVListView* view) { fListView = view; }
  bool ChildItemPresent() const { return fFirstChild != nullptr; }

  // Traversal steps in depth-first order. `full` false skips the children of
  // collapsed items (the visible order); true visits the whole tree.
  QVListItem* CollapsedTraverse(bool full);
  QVListItem* CollapsedTraverse(int32& depth, bool full);
  QVListItem* CollapsedTraverse(bool backward, bool full);
  QVListItem* CollapsedTraverseSet(QVListView* view, int32& depth, bool full);

  // Gives the members of the chain starting at `first` the level `level`
  // and every descendant the level below its parent's.
  static void RelevelChain(QVListItem* first, int32 level);

protected:
  QVRaster* SignImage() const { return fSignImage; }

private:
  // Whether a step from this item goes down to its children.
  bool Descends(bool full) const { return fCollapsable && (!fCollapsed || full); }
  // Destroys the chain starting at `first`, one item after the other.
  static void DestroyChain(QVListItem* first);
  void OpenMenu();
  // Collapses (or expands) the item and every item below it.
  void CollapseSubtree(QVListItem* item, bool collapse);

  bool fPrepared = false;
  bool fChildrenRequested = false;
  QVListItem* fNext = nullptr;
  QVListItem* fPrevious = nullptr;
  QVListItem* fSuperItem = nullptr;
  QVListItem* fFirstChild = nullptr;
  QVRaster* fSignImage = nullptr;
  QVListView* fListView = nullptr;
  QVPoint<int32> fClickPoint;
  int32 fLevel = 0;
  int32 fHeight = 18;
  int32 fIndentWidth = 15;
  bool fCollapsable = false;
  bool fCollapsed = true;
  bool fSelected = false;
  bool fEnabled = true;
  bool fSelectable = true;
  bool fRollOvered = false;
};

#endif
