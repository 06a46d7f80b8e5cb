// BMenuBar: a menu laid out in a row along the top of a window. A click on
// one of its items opens that item's menu below it; while a menu is open the
// pointer and the left and right arrow keys move along the bar. The window
// runs the shortcuts of the bar's items.
#ifndef PLATFORM_MENU_BAR_H
#define PLATFORM_MENU_BAR_H

#include "Menu.h"

class BMenuBar : public BMenu {
public:
  BMenuBar(BRect frame, const char* name,
           uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
           menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
  ~BMenuBar() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MessageReceived(BMessage* message) override;

private:
  bool fResizeToFit;
  int32 fPressedPlain;  // a plain item of the bar under a press
};

#endif
