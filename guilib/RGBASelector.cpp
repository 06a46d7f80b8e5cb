// The channel selector: its strip painted once per change into a bitmap,
// with a dimmed copy for the disabled look.
#include "RGBASelector.h"

#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "QVView.h"
#include "private/QVScreenPictures.h"

namespace {
constexpr int32 kWidth = 52;
constexpr int32 kHeight = 16;
constexpr int32 kMarkSide = 32;
// The grey, three quarters opaque, on every other pixel of the disabled look.
constexpr uint32 kDimmed = 0xCCCCCCCC;

// The check mark, 11 x 12 pixels: K black (index 0), W white (63), a and b
// shades (23 and 17) of the system palette; dots are transparent.
const char* const kMarkRows[12] = {
    "......KKKKK", "......KWWWK", ".....KKWaaK", ".....KWaaKK", "KKKKKKWabK.", "KWWWKWabKK.",
    "KWaaKWabK..", "KKaaWabKK..", ".KaaaabK...", ".KKbabKK...", "..KbbbK....", "..KKKKK....",
};

uint8 MarkIndex(char c)
{
  switch (c) {
    case 'K': return 0;
    case 'W': return 63;
    case 'a': return 23;
    case 'b': return 17;
    default: return B_TRANSPARENT_8_BIT;
  }
}
}  // namespace

RGBASelector::RGBASelector()
    : QVControl(nullptr, 0),
      fCheckMark(new BBitmap(BRect(0, 0, kMarkSide - 1, kMarkSide - 1), B_CMAP8)),
      fBitmap(new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true)),
      fDisabledBitmap(new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true)),
      fView(new QVView(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "blah", 0)),
      fRedRect(0, 0, 12, 15),
      fGreenRect(13, 0, 25, 15),
      fBlueRect(26, 0, 38, 15),
      fAlphaRect(39, 0, 52, 15)
{
  uint8* mark = static_cast<uint8*>(fCheckMark->Bits());
  std::memset(mark, B_TRANSPARENT_8_BIT, size_t(fCheckMark->BitsLength()));
  for (int32 y = 0; y < 12; y++)
    for (int32 x = 0; x < 11; x++)
      mark[y * fCheckMark->BytesPerRow() + x] = MarkIndex(kMarkRows[y][x]);
  // On a high-density screen the mark is drawn with its slants at the
  // screen's pixels.
  if (BBitmap* screenMark =
          tessaline_detail::PixelArtForScreen(fCheckMark, tessaline_detail::ScreenScale())) {
    delete fCheckMark;
    fCheckMark = screenMark;
  }
  fBitmap->AddChild(fView);
  // Drawn over: the mark's transparent pixels leave the cell colour.
  if (fBitmap->Lock()) {
    fView->SetDrawingMode(B_OP_OVER);
    fBitmap->Unlock();
  }
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
  UpdateBitmap();
}

RGBASelector::~RGBASelector()
{
  delete fBitmap;
  delete fDisabledBitmap;
  delete fCheckMark;
}

void RGBASelector::RenderSetup(bool refresh) { QVControl::RenderSetup(refresh); }

const char* RGBASelector::GadgetType() { return "Custom"; }

QVPoint<int32> RGBASelector::MinSize()
{
  const QVRect<int32> insets = FrameRect();
  return QVPoint<int32>(kWidth + insets.left + insets.right, kHeight + insets.top + insets.bottom);
}

QVPoint<int32> RGBASelector::MaxSize() { return MinSize(); }

void RGBASelector::SetRGBA(bool red, bool green, bool blue, bool alpha)
{
  fRed = red;
  fGreen = green;
  fBlue = blue;
  fAlpha = alpha;
  UpdateBitmap();
  RedrawSelf();
}

void RGBASelector::GetRGBA(bool& red, bool& green, bool& blue, bool& alpha)
{
  red = fRed;
  green = fGreen;
  blue = fBlue;
  alpha = fAlpha;
}

void RGBASelector::UpdateBitmap()
{
  if (!fBitmap->Lock()) return;
  struct Cell {
    const QVRect<int32>& rect;
    bool on;
    rgb_color color;
  };
  const Cell cells[4] = {{fRedRect, fRed, {191, 64, 64, 255}},
                         {fGreenRect, fGreen, {64, 191, 64, 255}},
                         {fBlueRect, fBlue, {64, 64, 191, 255}},
                         {fAlphaRect, fAlpha, {191, 191, 191, 255}}};
  for (const Cell& cell : cells) {
    fView->SetHighColor(cell.color);
    fView->FillRect(BRect(cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom),
                    B_SOLID_HIGH);
    if (cell.on) fView->DrawBitmap(fCheckMark, BPoint(cell.rect.left + 1, 2));
  }
  fView->Sync();
  std::memcpy(fDisabledBitmap->Bits(), fBitmap->Bits(), size_t(fBitmap->BitsLength()));
  tessaline_detail::Checker(fDisabledBitmap, 1, kDimmed);
  // The disabled look of what a high-density screen shows, dimmed in
  // squares of the strip's pixels.
  const int32 scale = tessaline_detail::ScreenScale();
  std::unique_ptr<BBitmap> larger(scale > 1 ? tessaline_detail::ShownAtScale(fBitmap, scale)
                                            : nullptr);
  if (larger != nullptr) {
    tessaline_detail::Checker(larger.get(), scale, kDimmed);
    fDisabledBitmap->SetLargerPicture(larger.get());
  }
  fBitmap->Unlock();
}

void RGBASelector::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  DrawBitmap(IsEnabled() ? fBitmap : fDisabledBitmap, QVPoint<int32>(inner.left, inner.top));
}

bool RGBASelector::MouseDown(QVPoint<int32> point, uint32, int32)
{
  if (!IsEnabled()) return false;
  const QVRect<int32> inner = CutFrame(Frame());
  const QVPoint<int32> p(point.x - inner.left, point.y - inner.top);
  if (fRedRect.Contains(p)) fRed = !fRed;
  if (fGreenRect.Contains(p)) fGreen = !fGreen;
  if (fBlueRect.Contains(p)) fBlue = !fBlue;
  if (fAlphaRect.Contains(p)) fAlpha = !fAlpha;
  UpdateBitmap();
  RedrawSelf();
  Invoke(nullptr);
  return true;
}
