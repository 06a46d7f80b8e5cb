// BBox: an etched (B_FANCY_BORDER) or plain frame around a group of views,
// with a label, or a label view, set into its top edge.
#ifndef PLATFORM_BOX_H
#define PLATFORM_BOX_H

#include <string>

#include "View.h"

class BBox : public BView {
public:
  BBox(BRect frame, const char* name = NULL, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
       uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
       border_style border = B_FANCY_BORDER);
  ~BBox() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void FrameResized(float width, float height) override;

  void SetBorder(border_style border);
  border_style Border() const;
  void SetLabel(const char* label);
  // A view (a check box, say) as the label; the box takes it as a child.
  status_t SetLabel(BView* viewLabel);
  const char* Label() const;
  BView* LabelView() const;
  // The area inside the frame and below the label.
  BRect InnerFrame() const;

private:
  float TopEdge() const;

  std::string fLabel;
  BView* fLabelView;
  border_style fBorder;
};

#endif
