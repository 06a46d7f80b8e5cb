// The headless display: a fixed 1024 x 768 screen and windows that keep a
// copy of what was flushed to them, which is what a screen would show.
#include "HeadlessDisplay.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "DisplayWindow.h"

namespace {

// The stacking of every headless window: each show, activation or raise
// puts a window in front of all others.
std::atomic<int64> gStackCount{0};

class HeadlessWindow : public DisplayWindow {
public:
  HeadlessWindow(int32 look, int32 feel) : fLook(look), fFeel(feel) {}
  void SetTitle(const char*) override {}
  void SetFrame(BRect) override {}
  void SetSizeLimits(float, float, float, float) override {}
  void Show() override { fStack = ++gStackCount; }
  void Hide() override {}
  void Activate() override { fStack = ++gStackCount; }
  void Raise() override { fStack = ++gStackCount; }
  int64 StackOrder() const override { return fStack.load(); }
  void Minimize(bool minimize) override { fMinimized = minimize; }
  bool Minimized() const override { return fMinimized.load(); }
  void SetFeel(int32 feel) override { fFeel = feel; }
  int32 Feel() const override { return fFeel.load(); }
  void SetLook(int32 look) override { fLook = look; }
  int32 Look() const override { return fLook.load(); }
  void Flush(const BBitmap& backing, BRect dirty) override {
    fFlushes++;
    BRect bounds = backing.Bounds();
    if (!fShown || fShown->Bounds() != bounds) {
      fShown = std::make_unique<BBitmap>(&backing);
      return;
    }
    BRect area = dirty & bounds;
    if (!area.IsValid()) return;
    const int32 left = static_cast<int32>(area.left);
    const size_t bytes = static_cast<size_t>(area.IntegerWidth() + 1) * 4;
    for (int32 y = static_cast<int32>(area.top); y <= static_cast<int32>(area.bottom); y++) {
      const size_t offset = static_cast<size_t>(y) * backing.BytesPerRow() + left * 4;
      std::memcpy(static_cast<uint8*>(fShown->Bits()) + offset,
                  static_cast<const uint8*>(backing.Bits()) + offset, bytes);
    }
  }
  int64 FlushCount() const override { return fFlushes.load(); }
  const BBitmap* ShownPixels() const override { return fShown.get(); }

private:
  std::atomic<int64> fFlushes{0};
  std::atomic<int64> fStack{0};
  std::atomic<int32> fLook;
  std::atomic<int32> fFeel;
  std::atomic<bool> fMinimized{false};
  std::unique_ptr<BBitmap> fShown;
};

// A drag image without a screen: where it is and a copy of its pixels.
class HeadlessDragImage : public DisplayDragImage {
public:
  HeadlessDragImage(const BBitmap& image, BPoint topLeft)
      : fPixels(std::make_unique<BBitmap>(&image)),
        fFrame(image.Bounds().OffsetToCopy(topLeft.x, topLeft.y)) {}
  void MoveTo(BPoint topLeft) override { fFrame.OffsetTo(topLeft); }
  BRect Frame() const override { return fFrame; }
  const BBitmap* ShownPixels() const override { return fPixels.get(); }

private:
  std::unique_ptr<BBitmap> fPixels;
  BRect fFrame;
};

}  // namespace

DisplayDragImage* HeadlessDisplay::ShowDragImage(const BBitmap& image, BPoint topLeft) {
  return new HeadlessDragImage(image, topLeft);
}

BRect HeadlessDisplay::ScreenFrame() const { return BRect(0, 0, 1023, 767); }

DisplayWindow* HeadlessDisplay::CreateWindow(BWindow*, const DisplayWindowSpec& spec) {
  return new HeadlessWindow(spec.look, spec.feel);
}

void HeadlessDisplay::SetCursor(const uint8*) {}
