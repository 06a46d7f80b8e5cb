// The colour field: swatch painting, drags and drops of colours, the bound
// raw value, and the link to the program's colour picker.
#include "QVColorField.h"

#include <mutex>

#include "Looper.h"
#include "Message.h"
#include "OS.h"
#include "QVColorPicker.h"
#include "QVDataRegistry.h"
#include "QVDataSubscriber.h"
#include "QVRaster.h"
#include "private/QVColorDrag.h"
#include "private/QVPlacement.h"

using namespace tessaline_detail;

namespace {
// Shows a colour as a swatch and exchanges it by drag and drop, through a bound raw value and with
// a shared picker. fColor is the value and fSwatch its painted copy, so a change to the first
// needs FillBitmap before the next redraw. The field's own bound value arrives in
// DS_EventReceived, while the picker's colour comes through the separate subscriber fLink as a
// kPickerChanged message. Colours from the picker or a drop end in an Invoke; those given to
// SetColor do not.
constexpr int32 kSwatch = 18;
constexpr uint32 kPickerChanged = 'cPAN';
constexpr uint32 kModifierMask = 0x7;

// Reads an 8-byte colour from a subscriber's raw value; a value of another
// size is not a colour and is left alone.
bool ReadSharedColor(QVDataSubscriber* subscriber, qv_color* color)
{
  if (subscriber->DS_RAWDataSize() != int32(sizeof(qv_color))) return false;
  return subscriber->DS_RAWData(color, sizeof(qv_color)) == 0;
}
}  // namespace

const char QVColorField::kPickerAttribute[] = "QVColorField color";

QVColorField::QVColorField(const char* name, uint32 flags)
    : QVControl(name, flags),
      fColor(255, 255, 255, 255),
      fSwatch(new QVRaster(QVRect<int32>(0, 0, kSwatch - 1, kSwatch - 1), "",
                           QV_RGBA_COLOR_SPACE, true)),
      fLink(new QVDataSubscriber(nullptr, 0))
{
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
  SetNavigable(true);
  // The swatch shows the starting colour until another is applied.
  FillBitmap(fSwatch);
}

QVColorField::~QVColorField()
{
  // The picker is not freed here, since the fields of the program share it.
  delete fSwatch;
  delete fLink;
}

const char* QVColorField::GadgetType() { return "ColorField"; }

void QVColorField::RenderSetup(bool refresh) { QVControl::RenderSetup(refresh); }

QVPoint<int32> QVColorField::MinSize()
{
  const QVRect<int32> insets = FrameRect();
  return QVPoint<int32>(kSwatch + insets.left + insets.right, kSwatch + insets.top + insets.bottom);
}

QVPoint<int32> QVColorField::MaxSize() { return MinSize(); }

void QVColorField::SetColor(qv_color color, bool redraw, bool link)
{
  fColor = color;
  if (fSwatch != nullptr) FillBitmap(fSwatch);
  if (redraw) RedrawSelf();
  if (link) LinkToPicker();
}

void QVColorField::DisableColorPanel(bool disable) { fPanelDisabled = disable; }

void QVColorField::FillBitmap(QVRaster* raster)
{
  if (raster == nullptr || raster->Bits() == nullptr) return;
  const uint32 a = fColor.A();
  // The colour is weighted by its alpha to lie over a checkerboard. The shift divides by 256, so a
  // full 255 at alpha 255 becomes 254.
  const uint32 r = (fColor.R() * a) >> 8;
  const uint32 g = (fColor.G() * a) >> 8;
  const uint32 b = (fColor.B() * a) >> 8;
  const uint32 w = ((255 - a) * 255) >> 8;
  const uint32 dark = a << 24 | r << 16 | g << 8 | b;
  // Light squares add the white showing through. With red 200 and alpha 128, r is 100 and w is
  // 126, so red is 226 on light squares and 100 on dark ones. The sum stays at 254 or less, so no
  // channel spills into the next.
  const uint32 light = a << 24 | (r + w) << 16 | (g + w) << 8 | (b + w);
  const QVRect<int32> bounds = raster->Bounds();
  // Limits the loops to the raster's real size if it is smaller than the swatch.
  const int32 width = std::min(kSwatch, bounds.PixelWidth());
  const int32 height = std::min(kSwatch, bounds.PixelHeight());
  uint8* bits = static_cast<uint8*>(raster->Bits());
  for (int32 y = 0; y < height; y++) {
    uint32* row = reinterpret_cast<uint32*>(bits + y * raster->BytesPerRow());
    // Squares are 6 pixels wide, so 18 pixels hold three each way, starting with a light one in
    // the corner.
    for (int32 x = 0; x < width; x++) row[x] = (x / 6 + y / 6) % 2 == 0 ? light : dark;
  }
}

void QVColorField::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  if (fSwatch != nullptr) DrawRaster(fSwatch, QVPoint<int32>(inner.left, inner.top));
}

void QVColorField::FocusChanged(bool focused)
{
  qv_frame_state state = FrameState();
  SetFrameState(focused ? state | QV_STATE_FOCUSED : state & ~qv_frame_state(QV_STATE_FOCUSED));
  RedrawSelf();
}

void QVColorField::FillDataMessage(BMessage* message)
{
  if (message != nullptr) message->AddPointer("Source", this);
  DS_SetRAWData(&fColor, sizeof(fColor), true);
}

void QVColorField::DS_EventReceived(uint32 what)
{
  if ((what & DS_RAW_DATA) == 0) return;
  qv_color color;
  // The last argument is false so that a change made by a peer does not take over the picker.
  if (ReadSharedColor(this, &color)) SetColor(color, true, false);
}

void QVColorField::MessageReceived(BMessage* message)
{
  qv_color color;
  switch (message->what) {
    case kPickerChanged:
      // Reads from fLink, not from the field's own binding; without a readable colour the field
      // keeps its old one.
      if (!ReadSharedColor(fLink, &color)) return;
      break;
    case kColorDragCode:
      if (!FindValueColor(message, &color)) return;
      break;
    default:
      QVControl::MessageReceived(message);
      return;
  }
  fColor = color;
  FillBitmap(fSwatch);
  RedrawSelf();
  Invoke(nullptr);
}

bool QVColorField::MouseDown(QVPoint<int32> point, uint32, int32 clicks)
{
  if (!IsEnabled()) return false;
  // Remembered so that MouseMoved can turn this press into a drag.
  fTracking = true;
  fPressPoint = point;
  // Only a double click goes on to the picker, and only while the panel is allowed.
  if (clicks != 2 || fPanelDisabled) return false;
  const QVRect<int32> beside = ScreenFrame();
  ShowColorPicker(&beside);
  Invoke(nullptr);
  return LinkToPicker();
}

void QVColorField::MouseUp(QVPoint<int32>) { fTracking = false; }

bool QVColorField::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  // A move reported at the press point itself does not start a drag.
  if (!fTracking || !IsEnabled() || point == fPressPoint) return false;
  StartColorDrag(this, fColor);
  // Ends the tracking so that one press starts at most one drag.
  fTracking = false;
  return true;
}

bool QVColorField::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && bytes[0] == ' ' && (modifiers & kModifierMask) == 0 && IsEnabled()) {
    // With the panel disabled the key is still consumed, not passed to the base class.
    if (fPanelDisabled) return true;
    const QVRect<int32> beside = ScreenFrame();
    ShowColorPicker(&beside);
    LinkToPicker();
    return true;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

bool QVColorField::MessageDropped(BMessage* message, QVPoint<int32>)
{
  qv_color color;
  if (FindDroppedColor(message, &color)) {
    fColor = color;
    FillBitmap(fSwatch);
    RedrawSelf();
    Invoke(nullptr);
    return true;
  }
  // A drop that carries no colour links the field to the picker instead.
  return LinkToPicker();
}

bool QVColorField::LinkToPicker()
{
  // Without the registry or its lock nothing is linked, and MouseDown and MessageDropped pass the
  // false on to their callers.
  if (qv_registry == nullptr || !qv_registry->DR_Lock()) return false;
  // Earlier followers of the picker are dropped before this field subscribes, so the picker stops
  // changing the field it was linked to before.
  qv_registry->DR_UnSubscribeAllExceptServer(kPickerAttribute);
  qv_registry->DR_Unlock();
  fLink->DS_SetAttributeName(kPickerAttribute);
  fLink->DS_SetEventTarget(this);
  fLink->DS_SetEventMessage(kPickerChanged);
  fLink->DS_Subscribe(0, true);
  // Sent after subscribing, this puts the field's colour on the shared attribute, so that the
  // picker and the field start from the same value.
  fLink->DS_SetRAWData(&fColor, sizeof(fColor), true);
  // The press that opened the picker must not turn into a drag on the next move.
  fTracking = false;
  return true;
}

QVColorPicker* QVColorField::ColorPicker()
{
  // Fields of several windows may ask at once; one picker is made.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (qv_color_picker == nullptr)
    qv_color_picker = new QVColorPicker(kPickerAttribute, QV_COLOR_PICKER_SERVER);
  return qv_color_picker;
}

void QVColorField::ShowColorPicker(const QVRect<int32>* beside)
{
  QVColorPicker* picker = ColorPicker();
  // Opened by a gadget, from the thread of the gadget's window.
  BWindow* opener = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
  if (!picker->Lock()) return;
  picker->OpenedFrom(opener);
  // A picker already on screen keeps its place; a hidden one is placed before Show, so it does not
  // appear elsewhere and jump.
  if (picker->IsHidden()) {
    if (beside != nullptr) qv_place_beside(picker, *beside);
    picker->Show();
  }
  // The picker takes the keys, so that Escape closes it at once.
  picker->Activate(true);
  picker->Unlock();
}

QVRect<int32> QVColorField::ScreenFrame()
{
  const QVRect<int32> frame = Frame();
  // Just the corner is converted and the extent is carried over: a frame from 10 to 27 whose left
  // edge lies at 110 on screen becomes 110 to 127.
  const QVPoint<int32> topLeft = ConvertToScreen(QVPoint<int32>(frame.left, frame.top));
  return QVRect<int32>(topLeft.x, topLeft.y, topLeft.x + (frame.right - frame.left),
                       topLeft.y + (frame.bottom - frame.top));
}
