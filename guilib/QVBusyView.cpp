// The busy indicator: a stripe tile painted once, drawn side by side across
// the gadget at a phase that the pulser thread advances.
#include "QVBusyView.h"

#include <algorithm>
#include <cstdlib>

#include "Bitmap.h"
#include "View.h"

namespace {
constexpr bigtime_t kFramePeriod = 50000;
constexpr bigtime_t kFirstFrameDelay = 500000;
// A pulse that cannot have the window within this time skips its frame, so a
// busy window (or one stopping the indicator) never waits for it.
constexpr bigtime_t kPulseLockTimeout = 30000;
constexpr int32 kPhaseStep = 2;
}  // namespace

QVBusyView::QVBusyView(const char* name, uint32 flags) : QVControl(name, flags)
{
  MakeTile();
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
}

QVBusyView::~QVBusyView()
{
  // The pulser draws with the tile: it ends before the tile goes.
  StopPulser();
  delete fTile;  // deletes the attached drawing view with it
}

void QVBusyView::MakeTile()
{
  fTile = new BBitmap(BRect(0, 0, kTileWidth - 1, kTileHeight - 1), B_RGB32, true);
  auto* view = new BView(fTile->Bounds(), "BusyView", 0, 0);
  fTile->AddChild(view);
  if (!fTile->Lock()) return;
  view->SetHighColor(rgb_color{128, 128, 128, 255});
  view->FillRect(fTile->Bounds());
  view->SetHighColor(rgb_color{128, 0, 0, 255});
  const BPoint stripe[] = {BPoint(10, 0), BPoint(20, 0), BPoint(10, 10), BPoint(0, 10)};
  view->FillPolygon(stripe, 4);
  view->Sync();
  // Each row is shaded so that the band looks round: brightest in the middle.
  auto* bits = static_cast<uint8*>(fTile->Bits());
  for (int32 row = 0; row < kTileHeight; row++) {
    const double factor = (7 - std::abs(row - 5)) * 0.33;
    uint8* byte = bits + size_t(row) * fTile->BytesPerRow();
    for (int32 i = 0; i < kTileWidth * 4; i++)
      byte[i] = uint8(std::min(255, int32(byte[i] * factor)));
  }
  fTile->Unlock();
}

void QVBusyView::Start()
{
  if (!Lock()) return;
  StartPulser(kFramePeriod, kFirstFrameDelay);
  Unlock();
}

void QVBusyView::Stop()
{
  if (!Lock()) {
    // Out of a window there is nothing to draw, but a pulser still ends.
    StopPulser();
    return;
  }
  bool wasRunning = PulserRunning();
  StopPulser();
  // The band goes plain again: stripes left standing would say it works.
  if (wasRunning) RedrawSelf();
  Unlock();
}

void QVBusyView::SelfRemoved()
{
  Stop();
  QVControl::SelfRemoved();
}

void QVBusyView::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

void QVBusyView::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  // Stripes only while it runs; a stopped indicator is a plain band.
  if (PulserRunning()) {
    DrawBusyState();
  } else {
    SetHighPen(QV_PEN_BG_READ);
    FillRect(CutFrame(Frame()));
  }
}

void QVBusyView::DrawBusyState()
{
  QVRect<int32> inner = CutFrame(Frame());
  ClipPush(false);
  ClipInclude(inner);
  ClipUpdate();
  const int32 n = (inner.right - inner.left) / kTileWidth;
  for (int32 i = 0; i <= n + 1; i++)
    DrawBitmap(fTile, QVPoint<int32>(inner.left + fPhase + kTileWidth * i - kTileWidth, inner.top));
  ClipPop();
}

void QVBusyView::Pulser()
{
  if (!LockWithTimeout(kPulseLockTimeout)) return;
  if (IsEnabled() && !IsHidden() && !IsFolded()) {
    DrawBusyState();
    Sync();
    fPhase += kPhaseStep;
    if (fPhase > 19) fPhase = 0;
  }
  Unlock();
}

bool QVBusyView::MouseDown(QVPoint<int32>, uint32, int32)
{
  Invoke(nullptr);
  return true;
}

const char* QVBusyView::GadgetType()
{
  return "Custom";
}

QVPoint<int32> QVBusyView::MinSize()
{
  QVRect<int32> insets = FrameRect();
  return QVPoint<int32>(insets.left + insets.right + kTileWidth,
                        insets.top + insets.bottom + kTileHeight);
}

QVPoint<int32> QVBusyView::MaxSize()
{
  QVRect<int32> insets = FrameRect();
  return QVPoint<int32>(kMaxExtent, insets.top + insets.bottom + kTileHeight);
}
