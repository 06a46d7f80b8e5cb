// QVFrame: a drawing context with a frame type and a frame state, which
// decide the band drawn around the gadget, and the pointer-inside state bit
// kept as the pointer enters and leaves the gadget.
//
// This declaration holds the types, the state and the pointer tracking that
// the controls use; the insets, the standard drawing of a gadget and the
// frame drawing itself come with the full frame class.
#ifndef QVFRAME_H
#define QVFRAME_H

#include "QVToolKit.h"

typedef int32 qv_frame_type;
typedef uint32 qv_frame_state;

enum {
  QV_FRAME_NONE = 0,
  QV_FRAME_GROOVE = 1,
  QV_FRAME_BUTTON = 2,
  QV_FRAME_FIELD = 3,
  QV_FRAME_BLANK = 4,
  QV_FRAME_THIN_SUNKEN = 5,
  QV_FRAME_OUTLINED = 6,
  QV_FRAME_THIN_RAISED = 7,
  QV_FRAME_LIST = 8,
  QV_FRAME_FOCUS = 9,
  QV_FRAME_PAINT = 10,
  QV_FRAME_CUSTOM = 11,
  QV_FRAME_FLAT = 12,
  QV_FRAME_HEADER = 13,
  QV_FRAME_FIELD_BUTTON = 14
};

enum {
  QV_STATE_LEVEL_MASK = 0x0F,
  QV_STATE_UP = 0x00,
  QV_STATE_DOWN = 0x01,
  QV_STATE_INSIDE = 0x10,
  QV_STATE_FOCUSED = 0x20,
  QV_STATE_ON = 0x40,
  QV_STATE_DISABLED = 0x80,
  QV_STATE_DEFAULT = 0x100
};

class QVFrame : public QVToolKit {
public:
  QVFrame(const char* name, uint32 flags);
  QVFrame(QVControl* model, QVView* view, const char* name, uint32 flags);
  ~QVFrame() override;

  virtual void DrawFrame(QVRect<int32> r);
  virtual void DrawFrame(QVRect<int32> r, qv_frame_type type, qv_frame_state state);
  virtual void RenderPass5();

  void RenderSetup(bool refresh) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  const char* GadgetType() override;

  void SetFrameType(qv_frame_type type) { fFrameType = type; }
  qv_frame_type FrameType() const { return fFrameType; }
  void SetFrameState(qv_frame_state state) { fFrameState = state; }
  qv_frame_state FrameState() const { return fFrameState; }

private:
  qv_frame_type fFrameType;
  qv_frame_state fFrameState;
};

#endif
