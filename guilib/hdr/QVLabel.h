// QVLabel: a line of text in a style of its own, exactly as large as its
// text plus one pixel of margin on each side. A click on an enabled label
// invokes it, so a label can stand for the control beside it.
#ifndef QVLABEL_H
#define QVLABEL_H

#include "QVControl.h"

class QVLabel : public QVControl {
public:
  QVLabel(const char* name, uint32 flags);
  ~QVLabel() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  // Stores the text and asks the container for a new layout, since the
  // label's size follows its text; `redraw` is not needed for that.
  void SetLabel(const char* text, bool redraw) override;

  // The style the label is measured and drawn with. Callers may change its
  // font, face or font object; its pen is set at every drawing from the
  // enabled state, so its colour is not used.
  qv_text_style* TextStyle() { return &fStyle; }

private:
  int32 fTextWidth = 0;
  int32 fTextHeight = 0;
  int32 fAscent = 0;
  qv_text_style fStyle;
};

#endif
