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

private:
  bool fHideButtonHidden = false;
  QVPoint<int32> fMinSize;
  QVRect<int32> fFrame;
  QVListView* fListView;
};

#endif
