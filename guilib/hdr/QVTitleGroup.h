// QVTitleGroup: a group framed by an etched line, with its label set into
// the top edge of the frame in the title font.
#ifndef QVTITLEGROUP_H
#define QVTITLEGROUP_H

#include "QVControl.h"

class QVTitleGroup : public QVControl {
public:
  QVTitleGroup(const char* name, uint32 flags);
  ~QVTitleGroup() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  void RenderPass1(bool refresh) override;

private:
  int32 fLabelWidth = 0;
  int32 fLabelHeight = 0;
  int32 fLabelAscent = 0;
  qv_text_style fTitleStyle;
};

#endif
