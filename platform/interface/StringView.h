// BStringView: one line of text drawn in the view's high colour on its view
// colour, aligned left, centred or right.
#ifndef PLATFORM_STRING_VIEW_H
#define PLATFORM_STRING_VIEW_H

#include <string>

#include "View.h"

class BStringView : public BView {
public:
  BStringView(BRect frame, const char* name, const char* text,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
  ~BStringView() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;

  void SetText(const char* text);
  const char* Text() const;
  void SetAlignment(alignment flag);
  alignment Alignment() const;

  virtual void GetPreferredSize(float* width, float* height);
  virtual void ResizeToPreferred();

private:
  std::string fText;
  alignment fAlignment;
};

#endif
