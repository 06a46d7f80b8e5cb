// The font row: a family with its styles as children, drawn in the face it
// names, with a small built-in picture.
#include "QVFontItem.h"

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "QVControl.h"
#include "QVStringItem.h"
#include "private/QVScreenPictures.h"

namespace {

// A 16 x 16 letter on a page, one byte a pixel in the 8-bit colour map (0
// black, 63 white, 255 transparent).
const uint8 kFontIconBits[256] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   255, 255,
    255, 0,   63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  0,   255, 255,
    255, 0,   63,  63,  63,  63,  63,  0,   63,  63,  63,  63,  63,  0,   255, 255,
    255, 0,   63,  63,  63,  63,  0,   0,   0,   63,  63,  63,  63,  0,   255, 255,
    255, 0,   63,  63,  63,  63,  0,   63,  0,   63,  63,  63,  63,  0,   255, 255,
    255, 0,   63,  63,  63,  0,   0,   63,  0,   0,   63,  63,  63,  0,   255, 255,
    255, 0,   63,  63,  63,  0,   63,  63,  63,  0,   63,  63,  63,  0,   255, 255,
    255, 0,   63,  63,  0,   0,   0,   0,   0,   0,   0,   63,  63,  0,   255, 255,
    255, 0,   63,  63,  0,   63,  63,  63,  63,  63,  0,   63,  63,  0,   255, 255,
    255, 0,   63,  0,   0,   63,  63,  63,  63,  63,  0,   0,   63,  0,   255, 255,
    255, 0,   63,  0,   63,  63,  63,  63,  63,  63,  63,  0,   63,  0,   255, 255,
    255, 0,   63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  0,   255, 255,
    255, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

}  // namespace

// Makes a list row for a font family and, beneath it, one row for each style the system can name.
// The constructor calls itself with `styleItem` set for the children, which then get their style
// through SetFontStyle. RenderSetup measures the face and fixes the row height, and DrawItem uses
// that measure to place the text, so RenderSetup has to come first.
QVFontItem::QVFontItem(const char* family, bool styleItem)
{
  fIcon = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
  fIcon->SetBits(kFontIconBits, sizeof(kFontIconBits), 0, B_CMAP8);
  // On a high-density screen the letter's slants step by the screen's pixels.
  if (BBitmap* screenIcon =
          tessaline_detail::PixelArtForScreen(fIcon, tessaline_detail::ScreenScale())) {
    // The scaled picture replaces the plain one; the row owns whichever is left and deletes it at
    // the end.
    delete fIcon;
    fIcon = screenIcon;
  }
  snprintf(fFamily, sizeof(fFamily), "%s", family != nullptr ? family : "");
  fDisplayName = fFamily;
  // Style rows stop here, which ends the recursion after one level.
  if (styleItem) return;
  font_family name;
  snprintf(name, sizeof(name), "%s", fFamily);
  int32 count = count_font_styles(name);
  for (int32 i = 0; i < count; i++) {
    font_style style;
    if (get_font_style(name, i, &style) != B_OK) continue;
    // The family row borrows its first style, so it has a complete face to be drawn in, and it can
    // be collapsed since it has children.
    if (i == 0) {
      SetCollapsable(true);
      snprintf(fStyle, sizeof(fStyle), "%s", style);
    }
    QVFontItem* child = new QVFontItem(fFamily, true);
    child->SetFontStyle(style);
    AddChildItem(child, -1);
  }
}

QVFontItem::~QVFontItem() { delete fIcon; }

// From here on the row shows its style as its text instead of the family. A null style becomes an
// empty text.
void QVFontItem::SetFontStyle(const char* style)
{
  snprintf(fStyle, sizeof(fStyle), "%s", style != nullptr ? style : "");
  fDisplayName = fStyle;
}

QVListItem* QVFontItem::ChildItem() { return QVListItem::ChildItem(); }

void QVFontItem::MouseHold(QVPoint<int32>, uint32) {}

void QVFontItem::RenderSetup(QVControl* /*target*/)
{
  BFont font;
  // Family, style and size must match those in DrawItem, otherwise the baseline would be worked
  // out for another face.
  font.SetFamilyAndStyle(fFamily, fStyle);
  font.SetSize(13);
  font.GetHeight(&fFontHeight);
  // The icon is drawn one pixel down and is 16 high, which makes 17.
  SetHeight(17);
}

void QVFontItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                          QVListColumn* column, int32 flags)
{
  if (target->Container() == nullptr) return;
  BFont font;
  font.SetFamilyAndStyle(fFamily, fStyle);
  font.SetSize(13);
  // Holds a pointer to the local font, so it must not outlive this call.
  qv_text_style style = {QV_FONT_NORMAL, 0, QV_PEN_TEXT, qv_color(), &font};
  // The ascent is cut to whole pixels after adding 2: 11.4 gives 13.
  const int32 y = cell.top + int32(fFontHeight.ascent + 2.0f);
  const int32 width = cell.right - cell.left - 8;
  const int32 a = (16 - IndentWidth()) / 2;
  // Comes before the text and the icon so that the base drawing cannot cover them.
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(QVStringItem::TextPen(flags));
  style.pen = QVStringItem::TextPen(flags);
  if (column != nullptr) {
    target->DrawString(fDisplayName, QVPoint<int32>(cell.left + GetLeftOffset() + 20, y), &style,
                       width, 0, true);
    target->DrawBitmap(fIcon, QVPoint<int32>(cell.left + GetLeftOffset() + a, cell.top + 1));
  } else {
    char both[130];
    // Without a column the row stands alone, so family and style share one line and the tree
    // indent is left out. Text too long for the buffer is cut.
    snprintf(both, sizeof(both), "%s %s", fFamily, fStyle);
    target->DrawString(both, QVPoint<int32>(cell.left + 24, y), &style, width, 0, true);
    target->DrawBitmap(fIcon, QVPoint<int32>(cell.left + a + 4, cell.top + 1));
  }
}
