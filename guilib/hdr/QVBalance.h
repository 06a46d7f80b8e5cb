// QVBalance: a thin bar between two gadgets of a layout group; dragging it
// moves the boundary between them. It works as the middle child of a group
// of exactly three: a vertical bar in a horizontal group, a horizontal bar
// in a vertical one. It changes the neighbours' layout weights, so the
// division keeps its proportion when the window is resized later.
#ifndef QVBALANCE_H
#define QVBALANCE_H

#include "Cursor.h"
#include "QVControl.h"

class QVBalance : public QVControl {
public:
  QVBalance(const char* name, uint32 mode);
  ~QVBalance() override;

  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  bool IsDragging() const { return fDragging; }

  // The resize cursors: a bar with arrows up and down, and one with arrows
  // left and right.
  static const uint8 kUpDownCursor[B_CURSOR_DATA_SIZE];
  static const uint8 kLeftRightCursor[B_CURSOR_DATA_SIZE];

private:
  // True when the bar sits between two neighbours it can move.
  bool IsMiddleOfThree();
  QVControl* ParentControl();
  void SetResizeCursor();

  int32 fGrabOffset = 0;
  bool fDragging = false;
};

#endif
