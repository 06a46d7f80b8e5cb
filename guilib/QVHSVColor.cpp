// Hue, saturation and brightness conversions, in single precision as the
// gadgets that show the results round them.
#include "QVHSVColor.h"

#include <algorithm>
#include <cmath>

void HSVToRGB(float h, float s, float v, float* r, float* g, float* b)
{
  if (s == 0) {
    *r = *g = *b = v;
    return;
  }
  if (h >= 1 || h < 0 || std::isnan(h)) h = 0;
  const float h6 = float(double(h) * 6.0);
  int i = int(std::floor(h6));
  // A hue just below 1 can round to 6 sectors exactly: it stays in the
  // sixth sector, at its end, which is red.
  if (i >= 6) i = 5;
  if (i < 0) i = 0;
  const float f = h6 - float(i);
  const float p = v * (1 - s);
  const float q = v * (1 - s * f);
  const float u = v * (1 - s * (1 - f));
  switch (i) {
    case 0: *r = v; *g = u; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = u; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = u; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
  }
}

void RGBToHSV(float r, float g, float b, float* h, float* s, float* v)
{
  const float max = std::max(r, std::max(g, b));
  const float min = std::min(r, std::min(g, b));
  const float delta = max - min;
  *v = max;
  *s = max != 0 ? delta / max : 0;
  if (*s == 0) {
    *h = 0;
    return;
  }
  float hue;
  if (r == max)
    hue = (g - b) / delta;
  else if (g == max)
    hue = 2 + (b - r) / delta;
  else
    hue = 4 + (r - g) / delta;
  hue = hue / 6;
  if (hue < 0) hue = hue + 1;
  *h = hue;
}
