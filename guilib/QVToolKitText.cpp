// Tagged text: measuring and drawing UTF-8 text with inline style tags.
#include "QVToolKit.h"

QVPoint<int32> QVToolKit::StringSize(const char* text, int32* ascent, qv_text_style* style,
                                     int32 width, qv_truncate trunc, bool tags)
{
  if (text == nullptr) return QVPoint<int32>(0, 0);
  return StringSize(text, -1, ascent, style, width, trunc, tags);
}

QVPoint<int32> QVToolKit::StringSize(const char*, int32, int32* ascent, qv_text_style*, int32,
                                     qv_truncate, bool)
{
  if (ascent != nullptr) *ascent = 0;
  return QVPoint<int32>(0, 0);
}

void QVToolKit::DrawString(const char* text, QVPoint<int32> at, qv_text_style* style,
                           int32 width, qv_truncate trunc, bool tags)
{
  if (text == nullptr) return;
  DrawString(text, -1, at, style, width, trunc, tags);
}

void QVToolKit::DrawString(const char*, int32, QVPoint<int32>, qv_text_style*, int32,
                           qv_truncate, bool)
{
}

QVPoint<int32> QVToolKit::CharSize(const char*, qv_font, qv_text_style*)
{
  return QVPoint<int32>(0, 0);
}

void QVToolKit::DrawStringFast(const char*, QVPoint<int32>&, BFont*, qv_color*, int32) {}
