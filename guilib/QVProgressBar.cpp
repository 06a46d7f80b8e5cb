// The progress bar with a text: sizes from the text of the full value, the
// bar drawn by the shared progress drawing, the text centred over it.
#include "QVProgressBar.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Message.h"
#include "private/QVProgressDrawing.h"

using namespace tessaline_detail;

// Shows a value as a bar with a formatted percentage centred over it. Setters and received data
// events change the value, bounds, colours or format. Draw has DrawProgress paint the bar first,
// then has StringHook build the text in fText and puts it on top. MinSize and MaxSize write the
// full value's text into the same buffer, so its content lasts only until the next of these calls.
QVProgressBar::QVProgressBar(const char* name, uint32 flags) : QVControl(name, flags)
{
  fText[0] = '\0';
  std::strcpy(fFormat, "%.1f%%");
  SetFrameType(QV_FRAME_THIN_SUNKEN);
  SetBackgroundPen(QV_PEN_NONE);
}

QVProgressBar::~QVProgressBar() = default;

// Accepts only a format that takes exactly one floating-point argument, as StringHook passes one
// double. "%.1f%%" passes, with "%%" counting as no conversion; "%d", "%*f" and plain text are
// refused.
bool QVProgressBar::IsValueFormat(const char* format)
{
  if (format == nullptr) return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0'; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) p++;
    while (std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (*p == '.') {
      p++;
      while (std::isdigit(static_cast<unsigned char>(*p))) p++;
    }
    // The end is tested apart because strchr also finds the terminating zero of its set, so a lone
    // "%" at the end would pass as a conversion.
    if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr) return false;
    conversions++;
  }
  return conversions == 1;
}

// A format refused at the first check leaves the old one in use; one spoiled by the cut is
// replaced by the default. A cut format that is still valid is kept.
bool QVProgressBar::SetFormat(const char* format)
{
  if (!IsValueFormat(format)) return false;
  std::snprintf(fFormat, sizeof fFormat, "%s", format);
  // A format cut short may have lost its conversion or split a "%%".
  if (!IsValueFormat(fFormat)) {
    std::strcpy(fFormat, "%.1f%%");
    return false;
  }
  return true;
}

void QVProgressBar::StringHook(char* buffer, float value, int32 size)
{
  if (buffer == nullptr || size < 1) return;
  // The format is checked to take exactly one double; the write is bounded.
  std::snprintf(buffer, size_t(size), fFormat, double(value * 100 / fMaximum));
}

void QVProgressBar::SetValue(float value)
{
  SetProgressValue(this, &fValue, value);
}

void QVProgressBar::SetMinValue(float value)
{
  SetProgressBound(this, &fMinimum, "MinValue", value);
}

void QVProgressBar::SetMaxValue(float value)
{
  SetProgressBound(this, &fMaximum, "MaxValue", value);
}

// Nothing is redrawn here: the new colours show at the next Draw.
void QVProgressBar::SetBarColor(qv_color color)
{
  ProgressLook look;
  DeriveProgressLook(color, &look);
  fDefaultLook = false;
  fBarColor = look.bar;
  fLightColor = look.light;
  fDarkColor = look.dark;
}

void QVProgressBar::DS_EventReceived(uint32 touched)
{
  ReceiveProgressValue(this, touched);
  if (touched & DS_STRING_DATA) {
    char format[kTextSize];
    if (DS_StringData(format, kTextSize - 1) == 0) SetFormat(format);
  }
  ReceiveProgressRange(this, touched);
}

void QVProgressBar::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

void QVProgressBar::Draw(QVRect<int32>)
{
  DrawProgress(this, fValue, fMinimum, fMaximum,
               ProgressLook{fDefaultLook, fBarColor, fLightColor, fDarkColor}, true);
  StringHook(fText, fValue, kTextSize);
  fText[kTextSize - 1] = '\0';
  SetHighPen(QV_PEN_TEXT);
  int32 ascent = 0;
  QVPoint<int32> size =
      StringSize(fText, &ascent, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
  QVRect<int32> frame = Frame();
  // The right and bottom edges belong to the frame, hence the + 1: a text 30 wide in a frame from
  // 0 to 99 starts at (99 - 30 + 1) / 2 = 35. The ascent moves y from the text's top to its
  // baseline.
  QVPoint<int32> at(frame.left + (frame.right - frame.left - size.x + 1) / 2,
                    frame.top + (frame.bottom - frame.top - size.y + 1) / 2 + ascent);
  DrawString(fText, at, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
}

const char* QVProgressBar::GadgetType()
{
  return "ProgressBar";
}

// Orientation 1 is vertical, so the 16 spare pixels go along the bar and the 4 across it: a 40 by
// 12 text needs 56 by 16 lying, 44 by 28 standing.
QVPoint<int32> QVProgressBar::MinSize()
{
  StringHook(fText, fMaximum, kTextSize);
  fText[kTextSize - 1] = '\0';
  QVPoint<int32> size = StringSize(fText, nullptr, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
  if (Orientation() == 1) return QVPoint<int32>(size.x + 4, size.y + 16);
  return QVPoint<int32>(size.x + 16, size.y + 4);
}

QVPoint<int32> QVProgressBar::MaxSize()
{
  StringHook(fText, fMaximum, kTextSize);
  fText[kTextSize - 1] = '\0';
  QVPoint<int32> size = StringSize(fText, nullptr, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, false);
  if (Orientation() == 1) return QVPoint<int32>(size.x + 8, kMaxExtent);
  return QVPoint<int32>(kMaxExtent, size.y + 8);
}
