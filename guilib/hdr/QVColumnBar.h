// QVColumnBar: the header strip of a list view: one cell per shown column,
// drawn by the columns, and the hide-columns button at its right end.
#ifndef QVCOLUMNBAR_H
#define QVCOLUMNBAR_H

#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVListView;

class QVColumnBar {
public:
  explicit QVColumnBar(QVListView* view);

  // Draws the header cells inside `update` and the button. The window must
  // be locked.
  void Draw(QVRect<int32> update);

  QVPoint<int32> MinSize() const { return fMinSize; }
  void SetMinSize(QVPoint<int32> size) { fMinSize = size; }
  QVRect<int32> Frame() const { return fFrame; }
  void SetFrame(QVRect<int32> frame) { fFrame = frame; }
  bool HideButtonHidden() const { return fHideButtonHidden; }
  void SetHideButtonHidden(bool hidden) { fHideButtonHidden = hidden; }
  QVListView* ListView() const { return fListView; }

  // The strip the header cells use: the list view's inside, less the
  // button's room while the button is shown.
  QVRect<int32> CellArea() const;
  // The part of the bar that holds the headers: CellArea as tall as the
  // bar's minimum height.
  QVRect<int32> ColumnStrip() const;

  // The state of a press in the bar: 0 resize, 1 move, 3 click on a column
  // that does not move; the column's index; where in the column it was
  // grabbed; the last pointer x of a move; whether a press is under way; the
  // outline of a moved column; and the press point.
  int32 DragMode() const { return fDragMode; }
  void SetDragMode(int32 mode) { fDragMode = mode; }
  int32 DragColumn() const { return fDragColumn; }
  void SetDragColumn(int32 index) { fDragColumn = index; }
  int32 GrabOffset() const { return fGrabOffset; }
  void SetGrabOffset(int32 offset) { fGrabOffset = offset; }
  int32 LastX() const { return fLastX; }
  void SetLastX(int32 x) { fLastX = x; }
  bool Pressed() const { return fPressed; }
  void SetPressed(bool pressed) { fPressed = pressed; }
  QVRect<int32> RubberBand() const { return fRubberBand; }
  void SetRubberBand(QVRect<int32> band) { fRubberBand = band; }
  QVPoint<int32> PressPoint() const { return fPressPoint; }
  void SetPressPoint(QVPoint<int32> point) { fPressPoint = point; }

private:
  int32 fDragMode = 0;
  int32 fDragColumn = 0;
  int32 fGrabOffset = 0;
  int32 fLastX = 0;
  bool fPressed = false;
  QVRect<int32> fRubberBand{1, 1, -1, -1};
  QVPoint<int32> fPressPoint;
  bool fHideButtonHidden = false;
  QVPoint<int32> fMinSize;
  QVRect<int32> fFrame;
  QVListView* fListView;
};

#endif
