// The display without a screen: windows exist only as their backing stores,
// which tests read back; events reach them only by injection.
#ifndef PLATFORM_HEADLESS_DISPLAY_H
#define PLATFORM_HEADLESS_DISPLAY_H

#include "Display.h"

class HeadlessDisplay : public Display {
public:
  bool IsHeadless() const override { return true; }
  BRect ScreenFrame() const override;
  DisplayWindow* CreateWindow(BWindow* window, const DisplayWindowSpec& spec) override;
  DisplayDragImage* ShowDragImage(const BBitmap& image, BPoint topLeft) override;
  void SetCursor(const uint8* cursor) override;
};

#endif
