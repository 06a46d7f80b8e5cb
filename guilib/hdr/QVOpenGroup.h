// QVOpenGroup: a group whose size along its orientation's axis does not
// depend on its children: it can be made smaller than they need, and clips
// them to its inner area.
#ifndef QVOPENGROUP_H
#define QVOPENGROUP_H

#include "QVControl.h"

class QVOpenGroup : public QVControl {
public:
  QVOpenGroup(const char* name, uint32 flags);
  ~QVOpenGroup() override;

  void Draw(QVRect<int32> update) override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  void RenderPass1(bool refresh) override;
  void RenderPass2(bool refresh) override;
};

#endif
