// Frame type and state of a gadget, and the pointer-inside state bit.
#include "QVFrame.h"

QVFrame::QVFrame(const char* name, uint32 flags)
    : QVToolKit(name, flags), fFrameType(QV_FRAME_NONE), fFrameState(0)
{
}

QVFrame::QVFrame(QVControl* model, QVView* view, const char* name, uint32 flags)
    : QVToolKit(model, view, name, 0), fFrameType(QV_FRAME_NONE), fFrameState(0)
{
  (void)flags;
}

QVFrame::~QVFrame() = default;

void QVFrame::DrawFrame(QVRect<int32> r)
{
  DrawFrame(r, fFrameType, fFrameState);
}

void QVFrame::DrawFrame(QVRect<int32>, qv_frame_type, qv_frame_state) {}

void QVFrame::RenderPass5() {}

void QVFrame::RenderSetup(bool refresh)
{
  QVToolKit::RenderSetup(refresh);
}

bool QVFrame::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (transit == 0 || transit == 2) {
    if (Lock()) {
      if (transit == 0)
        fFrameState |= QV_STATE_INSIDE;
      else
        fFrameState &= ~static_cast<qv_frame_state>(QV_STATE_INSIDE);
      DrawFrame(Frame());
      Unlock();
    }
  }
  return QVBase::MouseMoved(point, transit, drag);
}

const char* QVFrame::GadgetType()
{
  return "ThisWillCrash";
}
