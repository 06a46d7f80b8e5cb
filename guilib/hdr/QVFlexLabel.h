// QVFlexLabel: a line of text in the gadget's font that stretches as wide
// as its row allows and places its text by its alignment: 0 centred,
// 1 left, 2 right; any other value shows no text.
#ifndef QVFLEXLABEL_H
#define QVFLEXLABEL_H

#include "QVControl.h"

class QVFlexLabel : public QVControl {
public:
  QVFlexLabel(const char* name, uint32 flags);
  ~QVFlexLabel() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  // Stores and measures the text at once (when the label is in a
  // container) without a new layout; `redraw` redraws the label.
  void SetLabel(const char* text, bool redraw) override;

private:
  // Measures Label() in the gadget's font.
  void Measure();

  int32 fTextWidth = 0;
  int32 fTextHeight = 0;
  int32 fAscent = 0;
};

#endif
