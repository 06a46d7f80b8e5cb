// BStringView: a label of one line.
#include "StringView.h"

#include <cmath>

#include "ControlLook.h"

// A null text is stored as an empty one, so Text() gives a valid string.
BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags),
      fText(text != nullptr ? text : ""),
      fAlignment(B_ALIGN_LEFT) {
  // On the panel unless the program says otherwise.
  SetViewColor(ui_panel_color());
  SetLowColor(ui_panel_color());
}

BStringView::~BStringView() = default;

// The view colour may have been changed since the constructor ran; the low colour, the background
// the text is drawn against, has to match it.
void BStringView::AttachedToWindow() {
  BView::AttachedToWindow();
  SetLowColor(ViewColor());
}

void BStringView::Draw(BRect) {
  if (fText.empty()) return;
  BRect bounds = Bounds();
  float width = StringWidth(fText.c_str());
  float x = bounds.left;
  // Rounded down so the text starts on a whole pixel: 41 wide in bounds of width 100 gives 29, not
  // 29.5.
  if (fAlignment == B_ALIGN_CENTER) x = std::floor(bounds.left + (bounds.Width() - width) / 2);
  if (fAlignment == B_ALIGN_RIGHT) x = bounds.right - width;
  DrawString(fText.c_str(), BPoint(x, interface_private::CenteredBaseline(this, bounds)));
}

// Null means empty here too. Setting the same text again causes no redraw.
void BStringView::SetText(const char* text) {
  std::string value = text != nullptr ? text : "";
  if (value == fText) return;
  fText = value;
  Invalidate();
}

const char* BStringView::Text() const { return fText.c_str(); }

void BStringView::SetAlignment(alignment flag) {
  if (flag == fAlignment) return;
  fAlignment = flag;
  Invalidate();
}

alignment BStringView::Alignment() const { return fAlignment; }

// Either pointer may be null. Both sizes are rounded up so that a fraction of a pixel does not cut
// the text.
void BStringView::GetPreferredSize(float* width, float* height) {
  font_height fh;
  GetFontHeight(&fh);
  if (width != nullptr) *width = std::ceil(StringWidth(fText.c_str()));
  if (height != nullptr) *height = std::ceil(fh.ascent + fh.descent + fh.leading);
}

void BStringView::ResizeToPreferred() {
  float width = 0, height = 0;
  GetPreferredSize(&width, &height);
  ResizeTo(width, height);
}
