// Helpers of the colour gadgets' tests: gadgets that count their
// invocations, placing a gadget as a layout pass does (frame set, then told
// of it), and reading raster and bitmap pixels as colours.
#ifndef TESSALINE_TESTS_COLOUR_TEST_HELPERS_H
#define TESSALINE_TESTS_COLOUR_TEST_HELPERS_H

#include "Bitmap.h"
#include "QVColor.h"
#include "QVControl.h"
#include "QVRaster.h"

template <class Base>
class InvokeCounter : public Base {
public:
  template <class... Args>
  explicit InvokeCounter(Args... args) : Base(args...)
  {
  }
  status_t Invoke(BMessage* message) override
  {
    fInvokes++;
    return Base::Invoke(message);
  }
  int fInvokes = 0;
};

// Sets the frame and tells the gadget, as the layout's last pass does.
inline void SetFrameLaidOut(QVControl* gadget, QVRect<int32> frame)
{
  gadget->SetFrame(frame);
  gadget->SetClipRect(frame);
  gadget->FrameModified(frame, false);
}

// The 32-bit word at (x, y): alpha << 24 | red << 16 | green << 8 | blue.
inline uint32 WordAt(const void* bits, int32 bytesPerRow, int32 x, int32 y)
{
  return static_cast<const uint32*>(bits)[y * (bytesPerRow / 4) + x];
}
inline uint32 RasterWord(const QVRaster* raster, int32 x, int32 y)
{
  return WordAt(raster->Bits(), raster->BytesPerRow(), x, y);
}
inline uint32 BitmapWord(const BBitmap* bitmap, int32 x, int32 y)
{
  return WordAt(bitmap->Bits(), bitmap->BytesPerRow(), x, y);
}
inline uint32 RGBOf(uint32 word) { return word & 0xFFFFFF; }

#endif
