// The colour picker window's own gadgets: its swatch, its palette with the
// page controls, and the picture of its "Picker" page.
#include "QVColorPickerParts.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Application.h"
#include "Cursor.h"
#include "Entry.h"
#include "Message.h"
#include "Path.h"
#include "QVColorPicker.h"
#include "QVHSVColor.h"
#include "QVNumeric.h"
#include "QVView.h"
#include "TranslationUtils.h"
#include "private/QVColorBytes.h"
#include "private/QVColorDrag.h"
#include "private/QVColorSet.h"

using namespace tessaline_detail;

namespace {
constexpr int32 kSwatch = 36;
constexpr int32 kRows = 4;
// A page has 4 * 16 = 64 cells, so the 16 pages make 1024. FillColors indexes fColors by these
// numbers, so the array must hold at least that many.
constexpr int32 kPageCells = kRows * 16;
constexpr int32 kPages = 16;
constexpr int32 kPictureWidth = 160;
constexpr int32 kPictureHeight = 128;
enum : char { kEnter = 10, kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31 };

// The eyedropper: its tip, the hot spot, at row 13, column 2.
const uint16 kDropperBits[16] = {0x0000, 0x000e, 0x003e, 0x003e, 0x00fc, 0x011c, 0x0210, 0x0510,
                                 0x0a20, 0x1440, 0x1080, 0x3100, 0x4e00, 0x4800, 0x3000, 0x0000};
const uint16 kDropperMask[16] = {0x0000, 0x000e, 0x003e, 0x003e, 0x00fc, 0x01fc, 0x03f0, 0x07f0,
                                 0x0fe0, 0x1fc0, 0x1f80, 0x3f00, 0x7e00, 0x7800, 0x3000, 0x0000};

// Builds the cursor in the system's layout: four header bytes (size, depth, hot spot row and
// column), 32 bytes of image from offset 4 and 32 bytes of mask from offset 36. Each row is two
// bytes, the high one first, so row 3 fills bytes 10 and 11 and mask bytes 42 and 43. The array is
// static, so the returned pointer stays valid.
const uint8* DropperCursor()
{
  static uint8 data[B_CURSOR_DATA_SIZE] = {16, 1, 13, 2};
  for (int32 row = 0; row < 16; row++) {
    data[4 + row * 2] = uint8(kDropperBits[row] >> 8);
    data[5 + row * 2] = uint8(kDropperBits[row]);
    data[36 + row * 2] = uint8(kDropperMask[row] >> 8);
    data[37 + row * 2] = uint8(kDropperMask[row]);
  }
  return data;
}

// Changes the focus bit alone, so that the other state bits of the frame, such as its level,
// survive a change of focus.
void SetFocusBit(QVControl* gadget, bool focused)
{
  const qv_frame_state state = gadget->FrameState();
  gadget->SetFrameState(focused ? state | QV_STATE_FOCUSED
                                : state & ~qv_frame_state(QV_STATE_FOCUSED));
  gadget->RedrawSelf();
}

// FrameRect is used here as the thickness of each side, not as a position. A 36-pixel swatch with
// sides of 2 asks for 36 + 2 + 2 = 40.
QVPoint<int32> FixedSize(QVControl* gadget, int32 width, int32 height)
{
  const QVRect<int32> insets = gadget->FrameRect();
  return QVPoint<int32>(width + insets.left + insets.right, height + insets.top + insets.bottom);
}
}  // namespace

// --- colour field -------------------------------------------------------------

QVColorPickerColorField::QVColorPickerColorField(const char* name, uint32 flags)
    : QVControl(name, flags),
      color(0, 0, 0, 255),
      bitmap(new BBitmap(BRect(0, 0, kSwatch - 1, kSwatch - 1), B_RGB32))
{
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
  FillBitmap(bitmap);
}

QVColorPickerColorField::~QVColorPickerColorField() { delete bitmap; }

const char* QVColorPickerColorField::GadgetType() { return "ColorField"; }

QVPoint<int32> QVColorPickerColorField::MinSize() { return FixedSize(this, kSwatch, kSwatch); }
QVPoint<int32> QVColorPickerColorField::MaxSize() { return MinSize(); }

// Splits the swatch along its diagonal. The upper left half shows the exact colour without alpha;
// the lower right half shows the colour the picker hands out, web safe if asked for, blended over
// a chequerboard so that its transparency can be seen.
void QVColorPickerColorField::FillBitmap(BBitmap* target)
{
  qv_color blend = color;
  if (owner != nullptr && owner->WebSafe()) blend.WebSafe();
  const uint32 a = blend.A();
  uint8* bits = static_cast<uint8*>(target->Bits());
  for (int32 y = 0; y < kSwatch; y++) {
    uint32* row = reinterpret_cast<uint32*>(bits + y * target->BytesPerRow());
    for (int32 x = 0; x < kSwatch; x++) {
      // The diagonal is where x + y equals kSwatch - 1, which is 35. The 34 and 35 here are
      // written out, so they must change along with kSwatch.
      if (x + y <= 34) {
        row[x] = uint32(color.R()) << 16 | uint32(color.G()) << 8 | color.B();
      } else if (x + y == 35) {
        row[x] = 0;
      } else {
        const uint32 v = (x / 6 + y / 6) % 2 == 0 ? 255 : 0;
        // Mixes one channel with the chequer square beneath it. With alpha 128, a channel of 200
        // gives 200 * 128 / 255 = 100 over black, and a channel of 0 gives 127 over white. At
        // alpha 255 the square vanishes.
        auto over = [a, v](uint32 c) { return v * (255 - a) / 255 + c * a / 255; };
        row[x] = a << 24 | over(blend.R()) << 16 | over(blend.G()) << 8 | over(blend.B());
      }
    }
  }
}

void QVColorPickerColorField::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  DrawBitmap(bitmap, QVPoint<int32>(inner.left, inner.top));
}

bool QVColorPickerColorField::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  // A press only arms the drag. The first movement after it starts the drag, and a release without
  // movement disarms it again.
  fTracking = true;
  return true;
}

void QVColorPickerColorField::MouseUp(QVPoint<int32>) { fTracking = false; }

bool QVColorPickerColorField::MouseMoved(QVPoint<int32> point, int32 transit,
                                         const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  if (!fTracking || !IsEnabled()) return false;
  StartColorDrag(this, color);
  // Cleared at once, so that one press starts a single drag however far the pointer moves.
  fTracking = false;
  return true;
}

bool QVColorPickerColorField::MessageDropped(BMessage* message, QVPoint<int32>)
{
  qv_color dropped;
  if (!FindDroppedColor(message, &dropped)) return false;
  // The colour must be stored before Invoke, because the picker answers COL0 by reading it back
  // from this field.
  color = dropped;
  FillBitmap(bitmap);
  RedrawSelf();
  Invoke(nullptr);
  return true;
}

// --- scratch pad --------------------------------------------------------------

QVColorPickerScratchPad::QVColorPickerScratchPad(const char* name, uint32 flags)
    : QVControl(name, flags)
{
  // The bitmap accepts views, and fView is the one its cells are painted through. The view belongs
  // to the bitmap once added, which is why the destructor deletes only fBitmap. The palette has to
  // be filled in before FillColors reads it.
  fBitmap = new BBitmap(BRect(0, 0, 160, 40), B_RGB32, true);
  fView = new QVView(QVRect<int32>(0, 0, 160, 40), "colors_view", B_WILL_DRAW);
  fBitmap->AddChild(fView);
  fCellArea = QVRect<int32>(0, 0, 160, 40);
  DefaultPalette(fColors);
  FillColors(0);
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
  SetNavigable(true);
}

QVColorPickerScratchPad::~QVColorPickerScratchPad() { delete fBitmap; }

const char* QVColorPickerScratchPad::GadgetType() { return "Custom"; }

QVPoint<int32> QVColorPickerScratchPad::MinSize()
{
  return FixedSize(this, fCellArea.PixelWidth(), fCellArea.PixelHeight());
}

QVPoint<int32> QVColorPickerScratchPad::MaxSize() { return MinSize(); }

// Stores the colours only. The selected cell and the page on view are not part of a saved set.
status_t QVColorPickerScratchPad::Archive(BMessage* archive, bool) const
{
  AddColorSet(archive, "reservoir", fColors);
  return 0;
}

void QVColorPickerScratchPad::SetColor(qv_color color)
{
  fColors[fCurrent] = color;
  // The page on view is repainted, which need not be the page that holds the selected cell.
  FillColors(fPage);
  RedrawSelf();
}

// The caller must supply kSetColors entries. Nothing is repainted here; call FillColors and
// RedrawSelf afterwards, as LoadSet does.
void QVColorPickerScratchPad::SetColors(const qv_color* colors)
{
  std::copy(colors, colors + kSetColors, fColors);
}

void QVColorPickerScratchPad::FillColors(uint32 page)
{
  // The selection is marked only on its own page. If fCurrent is 70, page 1 marks cell 70 % 64 =
  // 6, while any other page gets -1 for no mark.
  const int32 current = fCurrent / kPageCells == page ? int32(fCurrent % kPageCells) : -1;
  PaintCells(fBitmap, fView, fColors + (page % kPages) * kPageCells, kRows, current);
}

void QVColorPickerScratchPad::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  DrawBitmap(fBitmap, QVPoint<int32>(inner.left, inner.top));
}

void QVColorPickerScratchPad::FocusChanged(bool focused) { SetFocusBit(this, focused); }

void QVColorPickerScratchPad::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'LOAD':
    case 'SAVE': {
      // The request goes out under its own code instead of the pad's usual SCPD, so the picker
      // opens a file panel and does not take a colour.
      BMessage request(message->what);
      Invoke(&request);
      break;
    }
    case 'SCUP':
    case 'SCDN': {
      // Pages wrap round at both ends: up from page 0 gives (0 + 15) % 16 = 15, and down from 15
      // gives 0. fPage has to change before NPAG is sent, since the picker asks for CurrentPage
      // when it gets it. The selected cell stays where it was.
      fPage = (fPage + (message->what == 'SCUP' ? kPages - 1 : 1)) % kPages;
      BMessage changed('NPAG');
      Invoke(&changed);
      FillColors(fPage);
      RedrawSelf();
      break;
    }
    default:
      break;
  }
}

bool QVColorPickerScratchPad::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (buttons & B_PRIMARY_MOUSE_BUTTON) {
    // MouseHold measures the pointer's travel from this point, so a click that hardly moves is not
    // taken for a drag.
    fPressPoint = point;
    fDragging = false;
    MakeFocus(true);
    const QVRect<int32> inner = CutFrame(Frame());
    const int32 cell = CellAt(point.x - inner.left, point.y - inner.top, kRows);
    if (cell < 0) return false;
    // Cells are numbered through the whole set, so cell 5 of page 2 is 2 * 64 + 5 = 133.
    fCurrent = fPage * kPageCells + uint32(cell);
    FillColors(fPage);
    RedrawSelf();
    // A double click takes the colour; a single click only selects.
    if (clicks % 2 == 0) Invoke(nullptr);
    return true;
  }
  RunSetMenu(this, point);
  return true;
}

void QVColorPickerScratchPad::MouseHold(QVPoint<int32> point, uint32)
{
  DragAfterMove(this, point, fPressPoint, CurrentColor(), &fDragging);
}

bool QVColorPickerScratchPad::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && bytes[0] == kEnter) {
    Invoke(nullptr);
    return true;
  }
  if (bytes != nullptr && IsEnabled()) {
    int32 step = 0;
    switch (bytes[0]) {
      case kLeftArrow: step = -1; break;
      case kRightArrow: step = 1; break;
      case kUpArrow: step = -16; break;
      case kDownArrow: step = 16; break;
      default: break;
    }
    if (step != 0) {
      // The set's size is added before the remainder is taken, so a step back from the start wraps
      // to the end: up from cell 3 lands 13 cells before the end of the set. The page follows the
      // selection, as when left goes from cell 64 to 63 and so to page 0. Moving does not invoke
      // the target; Enter does.
      fCurrent = uint32(int32(fCurrent) + step + kSetColors) % kSetColors;
      fPage = fCurrent / kPageCells;
      FillColors(fPage);
      RedrawSelf();
      return true;
    }
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

bool QVColorPickerScratchPad::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  qv_color color;
  const int32 cell = DroppedCell(this, message, point, kRows, &color);
  if (cell < 0) return false;
  // SetColor writes to the selected cell, so the cell under the drop has to be selected first.
  // Nothing is invoked: a drop changes the palette and not the picker's colour.
  fCurrent = fPage * kPageCells + uint32(cell);
  SetColor(color);
  return true;
}

// --- page number and buttons --------------------------------------------------

QVColorPickerPageNumber::QVColorPickerPageNumber(const char* name, uint32 flags)
    : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_NONE);
}

const char* QVColorPickerPageNumber::GadgetType() { return "Label"; }

void QVColorPickerPageNumber::RenderSetup(bool refresh)
{
  // The label is sized for a fixed two-digit text and not for its present number, so its size does
  // not change between pages 9 and 10. MinSize and Draw rely on the values measured here.
  const QVPoint<int32> size = StringSize("44", &fAscent, nullptr, -1, 0, false);
  fTextWidth = size.x;
  fTextHeight = size.y;
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
}

QVPoint<int32> QVColorPickerPageNumber::MinSize()
{
  return QVPoint<int32>(fTextWidth + 2, fTextHeight + 2);
}

QVPoint<int32> QVColorPickerPageNumber::MaxSize() { return MinSize(); }

void QVColorPickerPageNumber::Draw(QVRect<int32> update)
{
  char text[8];
  std::snprintf(text, sizeof(text), "%d", int(pageNumber));
  QVFrame::Draw(update);
  SetHighPen(QV_PEN_TEXT);
  const QVRect<int32> frame = Frame();
  const int32 width = StringSize(text, nullptr, nullptr, -1, 0, false).x;
  DrawString(text,
             QVPoint<int32>(frame.left + (frame.right - frame.left - width + 1) / 2,
                            frame.top + fAscent + 1),
             nullptr, -1, 0, false);
  Sync();
}

namespace {
// The triangle's offsets inside a page button's frame; one more while the
// button is pressed.
QVPoint<int32> TriangleOrigin(QVButton* button)
{
  const QVRect<int32> frame = button->Frame();
  const bool pressed = (button->FrameState() & QV_STATE_LEVEL_MASK) == QV_STATE_DOWN;
  // The triangle is 7 pixels wide and 6 high. In a button 14 wide the edges are 13 apart, so it
  // starts at (13 - 7) / 2 = 3, or at 4 while pressed.
  const int32 dx = (frame.right - frame.left - 7) / 2 + (pressed ? 1 : 0);
  const int32 dy = (frame.bottom - frame.top - 6) / 2 + (pressed ? 1 : 0);
  return QVPoint<int32>(frame.left + dx, frame.top + dy);
}
}  // namespace

QVColorPickerUpButton::QVColorPickerUpButton(const char* name, uint32 flags)
    : QVButton(name, flags)
{
}

QVPoint<int32> QVColorPickerUpButton::MinSize() { return QVPoint<int32>(14, 12); }
QVPoint<int32> QVColorPickerUpButton::MaxSize() { return QVPoint<int32>(14, 32); }

void QVColorPickerUpButton::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  SetHighPen(QV_PEN_DARK);
  const QVPoint<int32> o = TriangleOrigin(this);
  FillTriangle(QVPoint<int32>(o.x + 3, o.y), QVPoint<int32>(o.x, o.y + 5),
               QVPoint<int32>(o.x + 6, o.y + 5));
}

QVColorPickerDownButton::QVColorPickerDownButton(const char* name, uint32 flags)
    : QVButton(name, flags)
{
}

QVPoint<int32> QVColorPickerDownButton::MinSize() { return QVPoint<int32>(14, 12); }
QVPoint<int32> QVColorPickerDownButton::MaxSize() { return QVPoint<int32>(14, 32); }

void QVColorPickerDownButton::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  SetHighPen(QV_PEN_DARK);
  const QVPoint<int32> o = TriangleOrigin(this);
  FillTriangle(QVPoint<int32>(o.x, o.y), QVPoint<int32>(o.x + 6, o.y),
               QVPoint<int32>(o.x + 3, o.y + 5));
}

// --- picture ------------------------------------------------------------------

QVColorPickerPicture::QVColorPickerPicture()
    : QVControl(nullptr, 0),
      picture(BRect(0, 0, kPictureWidth - 1, kPictureHeight - 1), B_RGB32),
      color(0, 0, 0, 0)
{
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
  PaintSpectrum();
}

// Hue runs from left to right and brightness from top to bottom, at full saturation. Dividing y by
// 127 makes the last row exactly 0, which is black. Dividing x by 160 stops just short of 1, where
// the hue of the first column would come round again.
void QVColorPickerPicture::PaintSpectrum()
{
  uint8* bits = static_cast<uint8*>(picture.Bits());
  for (int32 y = 0; y < kPictureHeight; y++) {
    uint32* row = reinterpret_cast<uint32*>(bits + y * picture.BytesPerRow());
    const float value = 1.0f - float(y) / (kPictureHeight - 1);
    for (int32 x = 0; x < kPictureWidth; x++) {
      float r, g, b;
      HSVToRGB(float(x) / kPictureWidth, 1, value, &r, &g, &b);
      row[x] = OpaqueWord(LevelByte(r), LevelByte(g), LevelByte(b));
    }
  }
}

QVPoint<int32> QVColorPickerPicture::MinSize()
{
  return FixedSize(this, kPictureWidth, kPictureHeight);
}

QVPoint<int32> QVColorPickerPicture::MaxSize() { return MinSize(); }

void QVColorPickerPicture::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  DrawBitmap(&picture, QVPoint<int32>(inner.left, inner.top));
}

// The press itself takes no colour; the sampling is done in MouseHold.
bool QVColorPickerPicture::MouseDown(QVPoint<int32>, uint32, int32) { return true; }

void QVColorPickerPicture::MouseHold(QVPoint<int32> point, uint32)
{
  const QVRect<int32> inner = CutFrame(Frame());
  // A pointer dragged off the picture samples its nearest edge pixel.
  const int32 x = std::min(std::max(point.x - inner.left, int32(0)), kPictureWidth - 1);
  const int32 y = std::min(std::max(point.y - inner.top, int32(0)), kPictureHeight - 1);
  const uint8* bits = static_cast<const uint8*>(picture.Bits());
  // Pixels are four bytes each, with red in bits 16 to 23. A word of 0xff336699 gives 51, 102 and
  // 153. The top byte is ignored and alpha is set to 255, so the unused byte of a dropped image
  // cannot make a sample transparent.
  const uint32 word = *reinterpret_cast<const uint32*>(bits + y * picture.BytesPerRow() + 4 * x);
  color.SetRGBA(uint8(word >> 16), uint8(word >> 8), uint8(word), 255);
  Invoke(nullptr);
}

bool QVColorPickerPicture::MouseMoved(QVPoint<int32>, int32 transit, const BMessage*)
{
  // Without an application object there is no cursor to set, but the result is the same as it
  // would be with one.
  if (be_app == nullptr) return transit == B_ENTERED_VIEW || transit == B_EXITED_VIEW;
  if (transit == B_ENTERED_VIEW) {
    be_app->SetCursor(DropperCursor());
    return true;
  }
  if (transit == B_EXITED_VIEW) {
    be_app->SetCursor(B_HAND_CURSOR);
    return true;
  }
  return false;
}

// Puts a dropped image file in place of the spectrum. Each failure returns before the picture is
// written, so the old one stays. The colour is left alone until the user samples the new picture.
bool QVColorPickerPicture::MessageDropped(BMessage* message, QVPoint<int32>)
{
  entry_ref ref;
  if (message->FindRef("refs", &ref) != B_OK) return false;
  BEntry entry(&ref, false);
  BPath path;
  if (entry.InitCheck() != B_OK || entry.GetPath(&path) != B_OK) return false;
  std::unique_ptr<BBitmap> loaded(BTranslationUtils::GetBitmap(path.Path()));
  if (loaded == nullptr || loaded->InitCheck() != B_OK) return false;
  // The scaler reads 32-bit words: an image of another layout is converted
  // first, never read as words it does not hold.
  if (loaded->ColorSpace() != B_RGB32 && loaded->ColorSpace() != B_RGBA32) {
    auto converted = std::make_unique<BBitmap>(loaded->Bounds(), B_RGB32);
    if (converted->ImportBits(loaded.get()) != B_OK) return false;
    loaded = std::move(converted);
  }
  // The scaler is not told the length of a row in bytes, so the width passed has to be the number
  // of 32-bit words per row, including any padding.
  const int32 width = loaded->BytesPerRow() / 4;
  // IntegerHeight is the distance between the first and last rows, so an image of 128 rows reports
  // 127.
  const int32 height = loaded->Bounds().IntegerHeight() + 1;
  if (width <= 0 || height <= 0) return false;
  std::vector<uint32> scaled(size_t(kPictureWidth) * kPictureHeight);
  // The image is stretched to 160 by 128 whatever its proportions. The result goes to a buffer
  // without gaps between rows and is copied over row by row, because the rows of the bitmap start
  // BytesPerRow apart.
  QV_ResizeInterpolate(static_cast<const uint32*>(loaded->Bits()), uint32(width), uint32(height),
                       scaled.data(), kPictureWidth, kPictureHeight);
  uint8* bits = static_cast<uint8*>(picture.Bits());
  for (int32 y = 0; y < kPictureHeight; y++)
    std::copy(scaled.begin() + y * kPictureWidth, scaled.begin() + (y + 1) * kPictureWidth,
              reinterpret_cast<uint32*>(bits + y * picture.BytesPerRow()));
  RedrawSelf();
  return true;
}
