// The styles file of the font picker, one named font a line:
// "name;family;style;size;shear;rotation". Separators in runs count as
// one, so empty fields vanish; a line needs six fields and further ones are
// ignored. Only family, style, size, shear and rotation are kept.
#ifndef TESSALINE_PRIVATE_QVFONTSTYLES_H
#define TESSALINE_PRIVATE_QVFONTSTYLES_H

#include <string>
#include <vector>

#include "Font.h"

namespace tessaline_detail {

// The longest family or style name and generated style name, in bytes.
constexpr size_t kFontNameBytes = B_FONT_FAMILY_LENGTH;
constexpr size_t kStyleNameBytes = 127;

struct FontStyleLine {
  std::string name;
  std::string family;
  std::string style;
  double size = 0;
  double shear = 0;
  double rotation = 0;
};

// At most `limit` bytes of `text`, never ending inside a UTF-8 character.
std::string CutUTF8(const char* text, size_t limit);

// The line of a style, its newline included.
std::string FormatStyleLine(const char* name, const BFont& font);

// Reads one line (without its newline); false for a line of fewer than six
// fields. Family and style are cut to 63 bytes; a number that cannot be
// read is 0.
bool ParseStyleLine(const std::string& line, FontStyleLine* style);

// Every line of a file's contents, each whole whatever its length.
std::vector<std::string> SplitLines(const std::string& contents);

// The font a line describes: a default font with the line's size, shear
// and rotation, and its family and style when they are installed.
BFont FontOfStyleLine(const FontStyleLine& style);

// "%s %s %g" of family, style and size, cut to 127 bytes.
std::string GeneratedStyleName(const BFont& font);

// A size as the picker's lists show it: "%g" without trailing zeros.
std::string SizeText(float size);

}  // namespace tessaline_detail

#endif
