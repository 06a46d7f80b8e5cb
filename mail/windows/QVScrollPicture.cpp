/*
 * Shows a picture through an area whose visible part follows two sliders. SetBitmap replaces the
 * picture held by the area and resets the area's layout. RenderSetup and FrameModified both run
 * update_scrollbars, which works out each slider's range and visible share from the picture and
 * the area's frame, then has update_bitmap set the offsets. A slider's message skips the range
 * step and goes straight to update_bitmap. Draw turns the stored offsets into the source
 * rectangle, so the offsets must be set before the redraw is asked for.
 */
#include "QVScrollPicture.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "Bitmap.h"
#include "Message.h"
#include "QVSlider.h"
#include "TranslationUtils.h"

QVScrollPictureBitmap::QVScrollPictureBitmap(const char* label, uint32 flags) : QVControl(label, flags)
{
  SetFrameType(0);
  SetBorder(QVRect<int32>(0, 0, 0, 0));
  SetSpace(0);
}

QVScrollPictureBitmap::~QVScrollPictureBitmap() { delete bitmap; }

QVPoint<int32> QVScrollPictureBitmap::MaxSize()
{
  // The layout takes one less than the size answered as the maximum.
  return QVPoint<int32>(65536, 65536);
}

void QVScrollPictureBitmap::_copy_bitmap(BBitmap* source)
{
  // Cleared before the null check, because SetBitmap has just deleted the old bitmap and a null
  // source must not leave the pointer to it behind.
  bitmap = nullptr;
  if (source == nullptr)
    return;
  bitmap = new BBitmap(source->Bounds(), source->ColorSpace());
  // The two buffers may differ in length, so the shorter one bounds the copy for both reading and
  // writing.
  int32 length = std::min(bitmap->BitsLength(), source->BitsLength());
  if (length > 0)
    memcpy(bitmap->Bits(), source->Bits(), (size_t)length);
}

void QVScrollPictureBitmap::SetBitmap(BBitmap* source)
{
  delete bitmap;
  _copy_bitmap(source);
  ResetLayout(true, false);
}

void QVScrollPictureBitmap::SetBitmap(const char* path)
{
  delete bitmap;
  bitmap = path != nullptr ? BTranslationUtils::GetBitmap(path) : nullptr;
  ResetLayout(true, false);
}

void QVScrollPictureBitmap::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  if (bitmap == nullptr)
    return;
  QVRect<int32> frame = Frame();
  QVRect<int32> inner = CutFrame(frame);
  // The offsets are negated to get the picture's coordinates: with x_offset -30 and an inner width
  // of 100, the columns from 30 to 130 are drawn.
  QVRect<int32> source(-x_offset, -y_offset, inner.right - inner.left - x_offset,
                       inner.bottom - inner.top - y_offset);
  DrawBitmap(bitmap, source, frame);
}

QVScrollPicture::QVScrollPicture(const char* label, uint32 flags) : QVControl(label, flags)
{
  SetBorder(QVRect<int32>(0, 0, 0, 0));
  SetOrientation(1);
  SetColumns(2);
  // Both bars report to this control and differ only in the message code, which MessageReceived
  // handles.
  auto bar = [this](uint32 what) {
    QVArrowSlider* slider = new QVArrowSlider(nullptr, 0);
    slider->SetTarget(this, nullptr);
    slider->SetMessage(what);
    slider->SetFrameType(0);
    slider->SetBorder(QVRect<int32>(0, 0, 0, 0));
    slider->SetSpace(0);
    return slider;
  };
  h_scroll = bar('SCRH');
  v_scroll = bar('SCRV');
  picture_area = new QVScrollPictureBitmap(nullptr, 0);
  AddChild(picture_area, nullptr);
  AddChild(v_scroll, nullptr);
  v_scroll->SetOrientation(1);
  AddChild(h_scroll, nullptr);
  AddChild(new QVControl(nullptr, 0), nullptr);
}

void QVScrollPicture::SetBitmap(BBitmap* source) { picture_area->SetBitmap(source); }
void QVScrollPicture::SetBitmap(const char* path) { picture_area->SetBitmap(path); }

void QVScrollPicture::update_scrollbars()
{
  if (picture_area == nullptr)
    return;
  h_scroll->Slider()->SetMinValue(0, false);
  v_scroll->Slider()->SetMinValue(0, false);
  BBitmap* picture = picture_area->Bitmap();
  QVRect<int32> frame = picture_area->Frame();
  // Lets one loop serve both directions. Entry 0 is vertical and entry 1 horizontal, which the
  // height and width assignments below rely on.
  struct Axis {
    QVArrowSlider* bar;
    float view;
    float whole;
  } axes[] = {
      {v_scroll, (float)(frame.bottom - frame.top), 0},
      {h_scroll, (float)(frame.right - frame.left), 0},
  };
  if (picture != nullptr) {
    axes[0].whole = floorf(picture->Bounds().bottom - picture->Bounds().top);
    axes[1].whole = floorf(picture->Bounds().right - picture->Bounds().left);
  }
  for (Axis& axis : axes) {
    QVSlider* slider = axis.bar->Slider();
    if (picture == nullptr || axis.whole <= 0) {
      // Nothing to scroll: the bar stands still.
      slider->SetMaxValue(0, false);
      slider->SetViewValue(1, false);
      slider->SetCurrentValue(0, false);
      continue;
    }
    // A picture 500 long in a view of 200 gets a maximum of 300 and a view value of 0.4. One of
    // 150 gets 0 and 1, which disables its bar below.
    slider->SetMaxValue(floorf(std::max(0.0f, axis.whole - axis.view)), false);
    slider->SetViewValue(std::min(1.0f, axis.view / axis.whole), false);
    // A larger view or a smaller picture can leave the old value past the new maximum, so it is
    // pulled back before update_bitmap divides by that maximum.
    if (slider->CurrentValue() > slider->MaxValue())
      slider->SetCurrentValue(slider->MaxValue(), false);
  }
  if (picture != nullptr)
    update_bitmap();
  else
    picture_area->x_offset = picture_area->y_offset = 0;
  for (Axis& axis : axes)
    axis.bar->SetEnabled(axis.bar->Slider()->ViewValue() != 1.0f, true);
  v_scroll->RedrawSelf();
  h_scroll->RedrawSelf();
}

void QVScrollPicture::update_bitmap()
{
  BBitmap* picture = picture_area->Bitmap();
  QVRect<int32> frame = picture_area->Frame();
  QVSlider* h = h_scroll->Slider();
  QVSlider* v = v_scroll->Slider();
  picture_area->x_offset = 0;
  picture_area->y_offset = 0;
  if (picture != nullptr && h->MaxValue() > 0) {
    float width = picture->Bounds().right - picture->Bounds().left;
    // The value's share of the maximum scales the overflow: view 200, picture 500 and value 150 of
    // 300 give (200 - 500) * 150 / 300 = -150. A maximum of 0 is skipped above, which also avoids
    // dividing by zero.
    picture_area->x_offset = (int32)(((float)(frame.right - frame.left) - width) * h->CurrentValue() / h->MaxValue());
  }
  if (picture != nullptr && v->MaxValue() > 0) {
    float height = picture->Bounds().bottom - picture->Bounds().top;
    picture_area->y_offset = (int32)(((float)(frame.bottom - frame.top) - height) * v->CurrentValue() / v->MaxValue());
  }
  picture_area->RedrawSelf();
}

void QVScrollPicture::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'SCRH':
    // One handler serves both codes because update_bitmap reads both sliders afresh.
    case 'SCRV':
      update_bitmap();
      break;
    default:
      BHandler::MessageReceived(message);
      break;
  }
}

void QVScrollPicture::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  update_scrollbars();
}

void QVScrollPicture::FrameModified(QVRect<int32> frame, bool refresh)
{
  // The base class handles the new frame first, since update_scrollbars measures the picture
  // area's frame.
  QVGroup::FrameModified(frame, refresh);
  update_scrollbars();
}
