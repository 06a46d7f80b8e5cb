// The thin progress bar: the shared progress drawing without a text.
#include "QVProgressBarSmall.h"

#include "Message.h"
#include "private/QVProgressDrawing.h"

using namespace tessaline_detail;

// Shows a value as a thin bar without a text. The setters and received data events pass the value
// and bounds to the shared progress functions, which work directly on this object's fields, and
// Draw hands those fields to DrawProgress. The look stays the default one until SetBarColor has
// stored its three colours.
QVProgressBarSmall::QVProgressBarSmall(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_THIN_SUNKEN);
  SetBackgroundPen(QV_PEN_NONE);
}

QVProgressBarSmall::~QVProgressBarSmall() = default;

void QVProgressBarSmall::SetValue(float value)
{
  SetProgressValue(this, &fValue, value);
}

void QVProgressBarSmall::SetMinValue(float value)
{
  SetProgressBound(this, &fMinimum, "MinValue", value);
}

void QVProgressBarSmall::SetMaxValue(float value)
{
  SetProgressBound(this, &fMaximum, "MaxValue", value);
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
  ReceiveProgressValue(this, touched);
  ReceiveProgressRange(this, touched);
}

void QVProgressBarSmall::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

// The final false selects the rounding for a bar without text, which also keeps one row filled
// when a vertical bar stands at its minimum.
void QVProgressBarSmall::Draw(QVRect<int32>)
{
  DrawProgress(this, fValue, fMinimum, fMaximum,
               ProgressLook{fDefaultLook, fBarColor, fLightColor, fDarkColor}, false);
}

// The same string as QVProgressBar returns, so code that compares gadget types can't tell the two
// apart.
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
