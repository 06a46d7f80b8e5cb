// QVFrame: a drawing context with a frame type and a frame state, which
// decide the band drawn around the gadget, and the pointer-inside state bit
// kept as the pointer enters and leaves the gadget.
//
// It also knows the insets of each frame type, and draws a gadget the
// standard way: its children, its background around them and its frame.
#ifndef QVFRAME_H
#define QVFRAME_H

#include <vector>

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
  void Draw(QVRect<int32> update) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  const char* GadgetType() override;

  void SetFrameType(qv_frame_type type) { fFrameType = type; }
  qv_frame_type FrameType() const { return fFrameType; }
  void SetFrameState(qv_frame_state state) { fFrameState = state; }
  qv_frame_state FrameState() const { return fFrameState; }

  // `r` grown or shrunk by the insets of a frame type (the gadget's own by
  // default); FrameRect gives the insets themselves as a rectangle.
  QVRect<int32> AddFrame(QVRect<int32> r, qv_frame_type type);
  QVRect<int32> AddFrame(QVRect<int32> r) { return AddFrame(r, fFrameType); }
  QVRect<int32> CutFrame(QVRect<int32> r, qv_frame_type type);
  QVRect<int32> CutFrame(QVRect<int32> r) { return CutFrame(r, fFrameType); }
  QVRect<int32> FrameRect(qv_frame_type type);
  QVRect<int32> FrameRect() { return FrameRect(fFrameType); }
  void SetCustomFrame(QVRect<int32> insets);
  // `r` shrunk by the gadget's layout border.
  QVRect<int32> CutBorder(QVRect<int32> r);

  // Fills `outer` minus `inner` with the current high pen.
  void FillAround(QVRect<int32>& inner, QVRect<int32>& outer);

private:
  // Sets the high pen (or colour) from the gadget's background.
  void UseBackgroundPen();
  // Fills `cell` around `child` with the high pen, in four strips.
  void StripFill(const QVRect<int32>& cell, const QVRect<int32>& child);
  bool HasVisibleChild();
  void ClippedFill(QVRect<int32> update);
  void CellFill(QVRect<int32> update);
  // Frame drawing helpers.
  void Bevel(const QVRect<int32>& q, qv_pen a, qv_pen b);
  void Outline(const QVRect<int32>& q, qv_pen pen);
  void Erase(const QVRect<int32>& q, QVToolKit* owner);
  // Whether the frame leaves its insets undrawn in its present state.
  bool DrawsNothing();
  // Fills the insets of `r` with the parent's background.
  void EraseInsets(QVRect<int32> r);

  qv_frame_type fFrameType;
  qv_frame_state fFrameState;
  QVRect<int32> fCustomInsets;
  // The children that were neither hidden nor folded at the last Draw; it
  // only grows, so redraws allocate nothing.
  std::vector<QVControl*> fVisible;
};

#endif
