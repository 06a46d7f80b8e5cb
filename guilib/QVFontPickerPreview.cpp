// The sample card of the font picker: the font's family and style written
// in the font on a white card, centred, with grey guides on the baseline
// when the sample leaves room for them.
#include <algorithm>
#include <cstdio>

#include "Bitmap.h"
#include "QVFontPicker.h"
#include "QVView.h"

namespace {
constexpr int32 kMargin = 4;
// Samples at least this wide start at the margin and get no guides.
constexpr float kGuidedWidth = 308.0f;
}  // namespace

QVFontPickerPreview::QVFontPickerPreview()
    : QVControl(nullptr, 0),
      fBitmap(new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true)),
      fView(new QVView(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "", 0))
{
  fBitmap->AddChild(fView);
  DisplayFont(be_plain_font);
  SetBackgroundPen(QV_PEN_NONE);
}

QVFontPickerPreview::~QVFontPickerPreview() { delete fBitmap; }

QVPoint<int32> QVFontPickerPreview::MinSize() { return QVPoint<int32>(kWidth, kHeight); }

QVPoint<int32> QVFontPickerPreview::MaxSize() { return QVPoint<int32>(kWidth, kHeight); }

void QVFontPickerPreview::Draw(QVRect<int32>)
{
  const QVRect<int32> frame = Frame();
  DrawBitmap(fBitmap, QVPoint<int32>(frame.left, frame.top));
}

QVFontSampleLayout QVFontPickerPreview::LayoutSample(float width, float size, float ascent)
{
  QVFontSampleLayout layout;
  const float centred = (kWidth - width) * 0.5f;
  layout.guides = width < kGuidedWidth;
  // Samples too wide for guides start at the margin and run off the right.
  layout.x = layout.guides ? int32(std::max(float(kMargin), centred)) : kMargin;
  layout.y = int32((kHeight - size) * 0.5f + ascent);
  layout.leftGuideEnd = int32(centred - kMargin);
  layout.rightGuideStart = int32(centred + width + 3);
  return layout;
}

void QVFontPickerPreview::DisplayFont(const BFont* font)
{
  if (font == nullptr) return;
  font_family family;
  font_style style;
  font->GetFamilyAndStyle(&family, &style);
  char sample[sizeof family + sizeof style + 1];
  std::snprintf(sample, sizeof sample, "%s %s", family, style);
  font_height height;
  font->GetHeight(&height);
  const float width = font->StringWidth(sample);
  if (fBitmap->Lock()) {
    fView->SetHighColor(255, 255, 255, 255);
    fView->FillRect(fBitmap->Bounds());
    fView->SetHighColor(0, 0, 0, 255);
    fView->SetFont(font, B_FONT_ALL);
    const QVFontSampleLayout layout = LayoutSample(width, font->Size(), height.ascent);
    fView->DrawString(sample, BPoint(layout.x, layout.y));
    fView->StrokeRect(fBitmap->Bounds());
    if (layout.guides) {
      fView->SetHighColor(127, 127, 127, 255);
      fView->StrokeLine(BPoint(kMargin, layout.y), BPoint(layout.leftGuideEnd, layout.y));
      fView->StrokeLine(BPoint(layout.rightGuideStart, layout.y),
                        BPoint(kWidth - 1 - kMargin, layout.y));
    }
    fView->Sync();
    fBitmap->Unlock();
  }
  RedrawSelf();
}
