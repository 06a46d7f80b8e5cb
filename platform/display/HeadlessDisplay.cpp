// The headless display: a fixed 1024 x 768 screen and windows that keep
// nothing beyond what their BWindow already holds.
#include "HeadlessDisplay.h"

#include <atomic>

#include "DisplayWindow.h"

namespace {

class HeadlessWindow : public DisplayWindow {
public:
  void SetTitle(const char*) override {}
  void SetFrame(BRect) override {}
  void SetSizeLimits(float, float, float, float) override {}
  void Show() override {}
  void Hide() override {}
  void Activate() override {}
  void Flush(const BBitmap&, BRect) override { fFlushes++; }
  int64 FlushCount() const override { return fFlushes.load(); }

private:
  std::atomic<int64> fFlushes{0};
};

}  // namespace

BRect HeadlessDisplay::ScreenFrame() const { return BRect(0, 0, 1023, 767); }

DisplayWindow* HeadlessDisplay::CreateWindow(BWindow*, const DisplayWindowSpec&) {
  return new HeadlessWindow();
}

void HeadlessDisplay::SetCursor(const uint8*) {}
