// QVSeparatorItem: a thin two-line row between groups of rows; it cannot be
// selected and never starts a drag.
#ifndef QVSEPARATORITEM_H
#define QVSEPARATORITEM_H

#include "QVListItem.h"

class QVSeparatorItem : public QVListItem {
public:
  QVSeparatorItem();
  ~QVSeparatorItem() override;

  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                QVListColumn* column, int32 flags) override;
  void RenderSetup(QVControl* target) override;
};

#endif
