// The thin progress bar: the shared progress drawing without a text.
#include "QVProgressBarSmall.h"

#include "Message.h"
#include "private/QVBoundValues.h"
#include "private/QVProgressDrawing.h"

using namespace tessaline_detail;

QVProgressBarSmall::QVProgressBarSmall(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_THIN_SUNKEN);
  SetBackgroundPen(QV_PEN_NONE);
}

QVProgressBarSmall::~QVProgressBarSmall() = default;

void QVProgressBarSmall::SetValue(float value)
{
  if (value == fValue) return;
  fValue = value;
  PublishValue(this, value);
  RedrawSelf();
}

void QVProgressBarSmall::SetMinValue(float value)
{
  fMinimum = value;
  PublishBound(this, "MinValue", value);
  RedrawSelf();
}

void QVProgressBarSmall::SetMaxValue(float value)
{
  fMaximum = value;
  PublishBound(this, "MaxValue", value);
  RedrawSelf();
}

void QVProgressBarSmall::SetBarColor(qv_color color)
{
  ProgressLook look;
  DeriveProgressLook(color, &look);
  fDefaultLook = false;
  fBarColor = look.bar;
  fLightColor = look.light;
  fDarkColor = look.dark;
}

void QVProgressBarSmall::DS_EventReceived(uint32 touched)
{
  if (touched & DS_FLOAT_DATA) SetValue(float(DS_FloatData()));
  if (touched & DS_INTEGER_DATA) SetValue(float(DS_IntegerData()));
  if (touched & DS_MESSAGE_DATA) {
    BMessage message;
    if (DS_MessageData(&message) == 0) {
      float bound;
      if (message.FindFloat("MinValue", &bound) == B_OK) SetMinValue(bound);
      if (message.FindFloat("MaxValue", &bound) == B_OK) SetMaxValue(bound);
    }
  }
}

void QVProgressBarSmall::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

void QVProgressBarSmall::Draw(QVRect<int32>)
{
  DrawProgress(this, fValue, fMinimum, fMaximum,
               ProgressLook{fDefaultLook, fBarColor, fLightColor, fDarkColor}, false);
}

const char* QVProgressBarSmall::GadgetType()
{
  return "ProgressBar";
}

QVPoint<int32> QVProgressBarSmall::MinSize()
{
  return Orientation() == 1 ? QVPoint<int32>(8, 16) : QVPoint<int32>(16, 8);
}

QVPoint<int32> QVProgressBarSmall::MaxSize()
{
  return Orientation() == 1 ? QVPoint<int32>(8, kMaxExtent) : QVPoint<int32>(kMaxExtent, 8);
}
