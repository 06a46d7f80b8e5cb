// Reads the desktop's word on the screen's density into a whole-number
// drawing scale, and enlarges the pointer to it.
#include "DisplayScale.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A whole number 1 to kMaxDisplayScale, with nothing but blanks around it;
// 0 otherwise.
int32 WholeScale(const char* text) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text) return 0;
  while (std::isspace(static_cast<unsigned char>(*end))) end++;
  if (*end != '\0' || value < 1 || value > kMaxDisplayScale) return 0;
  return static_cast<int32>(value);
}

// A density in dots per inch as a whole scale, 96 dpi being scale 1: the
// nearest one, or with `whole` only the scales the density fully reaches;
// 0 for no usable density.
int32 DpiScale(double dpi, bool whole = false) {
  if (!std::isfinite(dpi) || dpi <= 0.0) return 0;
  long scale = whole ? static_cast<long>(dpi / 96.0) : std::lround(dpi / 96.0);
  if (scale < 1) scale = 1;
  if (scale > kMaxDisplayScale) scale = kMaxDisplayScale;
  return static_cast<int32>(scale);
}

// The scale the Xft.dpi line of X resources asks for; 0 without one. The
// resources are lines of "name:\tvalue".
int32 ResourceScale(const char* resources) {
  if (resources == nullptr) return 0;
  static const char kName[] = "Xft.dpi:";
  const size_t nameLength = sizeof(kName) - 1;
  for (const char* line = resources; *line != '\0';) {
    const char* next = std::strchr(line, '\n');
    if (std::strncmp(line, kName, nameLength) == 0) {
      const char* value = line + nameLength;
      char* end = nullptr;
      double dpi = std::strtod(value, &end);
      if (end != value) {
        if (int32 scale = DpiScale(dpi)) return scale;
      }
    }
    if (next == nullptr) break;
    line = next + 1;
  }
  return 0;
}

}  // namespace

int32 ChooseDisplayScale(const char* chosen, const char* gdkScale, const char* resources,
                         float screenDpi) {
  if (int32 scale = WholeScale(chosen)) return scale;
  if (int32 scale = WholeScale(gdkScale)) return scale;
  if (int32 scale = ResourceScale(resources)) return scale;
  // A density the desktop did not ask for counts only from twice 96 dpi:
  // a laptop's screen of 150 to 190 dpi keeps scale 1, as it does on
  // desktops, rather than being left half its size in logical pixels.
  if (int32 scale = DpiScale(screenDpi, true)) return scale;
  return 1;
}

std::vector<uint8> EnlargedPointerBits(const uint8* bits, int32 scale) {
  const int32 side = 16 * scale;
  const int32 rowBytes = side / 8;
  std::vector<uint8> enlarged(static_cast<size_t>(rowBytes) * side, 0);
  for (int32 y = 0; y < side; y++) {
    const uint8* source = bits + (y / scale) * 2;
    for (int32 x = 0; x < side; x++) {
      const int32 from = x / scale;
      if ((source[from / 8] & (0x80 >> (from % 8))) != 0)
        enlarged[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8>(0x80 >> (x % 8));
    }
  }
  return enlarged;
}
