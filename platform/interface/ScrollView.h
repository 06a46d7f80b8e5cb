// BScrollView: a frame around a target view with scroll bars beside it. The
// scroll view is built around the target's frame: it grows by its border
// and its bars, takes the target as a child and the bars target it.
#ifndef PLATFORM_SCROLL_VIEW_H
#define PLATFORM_SCROLL_VIEW_H

#include "InterfaceDefs.h"
#include "View.h"

class BScrollBar;

class BScrollView : public BView {
public:
  BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = 0, bool horizontal = false, bool vertical = false,
              border_style border = B_FANCY_BORDER);
  ~BScrollView() override;

  void Draw(BRect updateRect) override;
  void FrameResized(float newWidth, float newHeight) override;
  void MessageReceived(BMessage* message) override;

  BScrollBar* ScrollBar(orientation direction) const;
  BView* Target() const;
  void SetBorder(border_style border);
  border_style Border() const;

private:
  static BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border);
  static float BorderSize(border_style border);

  BView* fTarget;
  BScrollBar* fHorizontal;
  BScrollBar* fVertical;
  border_style fBorder;
};

#endif
