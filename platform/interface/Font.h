// BFont: a font as views use it, a family and style at a size with spacing,
// face and flags. Families come from fontconfig and glyphs from FreeType 2;
// the family names the programs were written for ("Swis721 BT",
// "Courier10 BT", "Dutch801 Rm BT") stand for DejaVu Sans, DejaVu Sans Mono
// and DejaVu Serif, so that metrics are the same on every machine; the mail
// client's "Haru Tohaba" stands for DejaVu Sans as well.
#ifndef PLATFORM_FONT_H
#define PLATFORM_FONT_H

#include "InterfaceDefs.h"
#include "SupportDefs.h"

class BPoint;
class BShape;
class BString;

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Spacing modes: B_BITMAP_SPACING rounds each character's advance to whole
// pixels (what is drawn); the others keep the exact advances.
enum {
  B_CHAR_SPACING = 0,
  B_STRING_SPACING = 1,
  B_BITMAP_SPACING = 2,
  B_FIXED_SPACING = 3
};

// Which attributes a view's SetFont takes from the font it is given.
enum {
  B_FONT_FAMILY_AND_STYLE = 0x00000001,
  B_FONT_SIZE = 0x00000002,
  B_FONT_SHEAR = 0x00000004,
  B_FONT_ROTATION = 0x00000008,
  B_FONT_SPACING = 0x00000010,
  B_FONT_ENCODING = 0x00000020,
  B_FONT_FACE = 0x00000040,
  B_FONT_FLAGS = 0x00000080,
  B_FONT_ALL = 0x000000ff
};

// Face bits.
enum {
  B_ITALIC_FACE = 0x0001,
  B_UNDERSCORE_FACE = 0x0002,
  B_NEGATIVE_FACE = 0x0004,
  B_OUTLINED_FACE = 0x0008,
  B_STRIKEOUT_FACE = 0x0010,
  B_BOLD_FACE = 0x0020,
  B_REGULAR_FACE = 0x0040
};

// Font flags.
enum {
  B_DISABLE_ANTIALIASING = 0x00000001,
  B_FORCE_ANTIALIASING = 0x00000002
};

// Family flags of get_font_family.
enum {
  B_IS_FIXED = 0x00000001,
  B_HAS_TUNED_FONT = 0x00000002
};

enum { B_UNICODE_UTF8 = 0 };

struct font_height {
  float ascent;
  float descent;
  float leading;
};

struct escapement_delta {
  float nonspace;
  float space;
};

class BFont {
public:
  // A copy of be_plain_font.
  BFont();
  BFont(const BFont& font);
  BFont(const BFont* font);
  BFont& operator=(const BFont& font);
  bool operator==(const BFont& font) const;
  bool operator!=(const BFont& font) const { return !(*this == font); }

  // B_NAME_NOT_FOUND for an unknown family or style, leaving the font as it
  // was. A null family keeps the family; a null style takes the family's
  // regular style. The face follows the style.
  status_t SetFamilyAndStyle(const font_family family, const font_style style);
  // Picks the family's style that has the face's bold and italic bits.
  status_t SetFamilyAndFace(const font_family family, uint16 face);
  void GetFamilyAndStyle(font_family* family, font_style* style) const;
  // The family and style as one code, stable while the program runs: the
  // family's place in the font list in the high 16 bits and the style's
  // place in the family in the low 16 bits. 0xffffffff for a font whose
  // family or style is not installed.
  uint32 FamilyAndStyle() const;
  // Takes the family and style of such a code; B_BAD_VALUE, leaving the
  // font as it was, for a code that names none.
  status_t SetFamilyAndStyle(uint32 code);

  void SetSize(float size);
  float Size() const;
  void SetShear(float shear);
  float Shear() const;
  void SetRotation(float rotation);
  float Rotation() const;
  void SetSpacing(uint8 spacing);
  uint8 Spacing() const;
  void SetEncoding(uint8 encoding);
  uint8 Encoding() const;
  // Selects the style of the family with the face's bold and italic bits
  // (regular when neither); the other bits are kept for the caller.
  void SetFace(uint16 face);
  uint16 Face() const;
  void SetFlags(uint32 flags);
  uint32 Flags() const;

  // Widths in pixels of UTF-8 text: the sum of the characters' advances.
  float StringWidth(const char* string) const;
  float StringWidth(const char* string, int32 length) const;
  void GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
                       float widths[]) const;
  void GetHeight(font_height* height) const;
  // Advances of `numChars` characters in units of the font size.
  void GetEscapements(const char chars[], int32 numChars, float escapements[]) const;
  void GetEscapements(const char chars[], int32 numChars, escapement_delta* delta,
                      float escapements[]) const;
  // Escapements as vectors in units of the font size, turned by the font's
  // rotation, and the glyphs' offsets from the pen (always 0, 0).
  void GetEscapements(const char chars[], int32 numChars, escapement_delta* delta,
                      BPoint escapements[], BPoint offsets[]) const;
  // The outline of each character at the font's size in pixels, relative to
  // its pen position, y growing downwards, sheared and turned as the font.
  void GetGlyphShapes(const char chars[], int32 numChars, BShape* glyphShapeArray[]) const;

  // Cuts each string to fit `width` pixels, marking the cut with an
  // ellipsis. Each result buffer must hold the string's length plus 3 bytes.
  // B_TRUNCATE_SMART cuts in the middle as B_TRUNCATE_MIDDLE does.
  void GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode,
                           float width, char* resultArray[]) const;
  void TruncateString(BString* inOut, uint32 mode, float width) const;

private:
  friend class BFontAccess;
  BFont(const char* family, const char* style, uint16 face, float size);

  font_family fFamily;
  font_style fStyle;
  float fSize;
  float fShear;
  float fRotation;
  uint8 fSpacing;
  uint8 fEncoding;
  uint16 fFace;
  uint32 fFlags;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

int32 count_font_families();
status_t get_font_family(int32 index, font_family* name, uint32* flags = nullptr);
int32 count_font_styles(font_family family);
status_t get_font_style(font_family family, int32 index, font_style* name,
                        uint32* flags = nullptr);
status_t get_font_style(font_family family, int32 index, font_style* name, uint16* face,
                        uint32* flags = nullptr);

#endif
