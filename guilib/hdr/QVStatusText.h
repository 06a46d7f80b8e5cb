// QVStatusText: one line of text in a thin sunken frame, as status bars
// show it. Its height is fixed by the text it had at the last layout; a
// later, longer text is cut at the frame's inner edge. The text is shown
// as written: tag sequences in it are plain characters.
#ifndef QVSTATUSTEXT_H
#define QVSTATUSTEXT_H

#include "QVControl.h"

class QVStatusText : public QVControl {
public:
  QVStatusText(const char* name, uint32 flags);
  ~QVStatusText() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  // Stores the text; `redraw` redraws. Neither measures nor lays out.
  void SetLabel(const char* text, bool redraw) override;

private:
  int32 fMaxWidth = 0;
  int32 fHeight = 0;
  int32 fAscent = 0;
};

#endif
