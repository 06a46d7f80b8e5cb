// QVSeparator: a thin raised line across its row (orientation 0) or down
// its column (orientation 1), as thick as its frame.
#ifndef QVSEPARATOR_H
#define QVSEPARATOR_H

#include "QVControl.h"

class QVSeparator : public QVControl {
public:
  QVSeparator(const char* name, uint32 flags);
  ~QVSeparator() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

private:
  // The frame's insets summed: (left + right, top + bottom).
  QVPoint<int32> Thickness();
};

#endif
