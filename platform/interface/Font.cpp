// BFont over fontconfig and FreeType 2. The catalog lists every scalable
// family fontconfig knows plus the three family names of the original
// platform, which stand for the DejaVu families. Widths come from the fonts'
// unhinted advances in font units, so they do not depend on hinting or on
// the FreeType build; B_BITMAP_SPACING rounds each advance to whole pixels.
// FreeType faces are not thread-safe: one lock guards them and the caches.
#include "Font.h"

#include "Point.h"
#include "Shape.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <fontconfig/fontconfig.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "FontEngine.h"
#include "String.h"

using interface_private::GlyphImage;
using interface_private::PlacedGlyph;

namespace {

const char kEllipsis[] = "\xe2\x80\xa6";  // U+2026
// This must be the code point of the bytes in kEllipsis: Truncate measures this code but appends
// those bytes, so changing one alone would make cut strings wider or narrower than reckoned.
const uint32 kEllipsisCode = 0x2026;

// A named style and where its outlines are: `index` picks the face inside a file that holds
// several. `face` is worked out from the style's name, not read from the font. An alias style
// copies the file and index of the style it stands for.
struct StyleEntry {
  std::string name;
  std::string file;
  int index;
  uint16 face;
};

struct FamilyEntry {
  std::string name;
  uint32 flags;
  std::vector<StyleEntry> styles;
};

struct FaceData {
  // The FreeType face carries its current size and transform with it, so whoever changes either
  // must leave it as the next user expects.
  FT_Face face = nullptr;
  int32 unitsPerEm = 2048;
  // The size (26.6) last set on `face`, -1 before the first. Render and GetGlyphShapes both set
  // sizes and must record them here; otherwise the other would skip its own call and load glyphs
  // at a stale size.
  FT_F26Dot6 renderSize = -1;
  // Code point to glyph index and advance in font units.
  std::unordered_map<uint32, std::pair<uint32, int32>> chars;
};

// How a glyph is slanted and turned: the font's shear and rotation in
// degrees, 90 and 0 for upright glyphs.
struct GlyphSlant {
  float shear = 90.0f;
  float rotation = 0.0f;
  bool Upright() const { return shear == 90.0f && rotation == 0.0f; }
};

// Folds the rotation into one turn, so that equal directions share a cache entry: -90 becomes 270,
// and 720 becomes 0, which counts as upright and needs no transform.
GlyphSlant SlantOf(const BFont& font) {
  float rotation = std::fmod(font.Rotation(), 360.0f);
  if (rotation < 0.0f) rotation += 360.0f;
  return GlyphSlant{font.Shear(), rotation};
}

// Identifies a cached image by what changes its pixels. The face is compared by address, which
// works because a FaceData stays in the catalog once made, so its address is not reused for
// another font.
struct GlyphKey {
  const FaceData* face;
  uint32 glyph;
  int32 size;  // 26.6
  bool mono;
  float shear;
  float rotation;
  bool operator<(const GlyphKey& o) const {
    if (face != o.face) return face < o.face;
    if (glyph != o.glyph) return glyph < o.glyph;
    if (size != o.size) return size < o.size;
    if (mono != o.mono) return mono < o.mono;
    if (shear != o.shear) return shear < o.shear;
    return rotation < o.rotation;
  }
};

// The platform's family names and the DejaVu styles that stand for them.
struct Alias {
  const char* family;
  const char* target;
  // A platform style whose DejaVu partner is not installed is left out of the alias when Scan
  // builds it.
  const char* styles[4][2];  // platform style, DejaVu style
};

const Alias kAliases[] = {
    {"Swis721 BT",
     "DejaVu Sans",
     {{"Roman", "Book"}, {"Bold", "Bold"}, {"Italic", "Oblique"}, {"Bold Italic", "Bold Oblique"}}},
    {"Courier10 BT",
     "DejaVu Sans Mono",
     {{"Roman", "Book"}, {"Bold", "Bold"}, {"Italic", "Oblique"}, {"Bold Italic", "Bold Oblique"}}},
    {"Dutch801 Rm BT",
     "DejaVu Serif",
     {{"Roman", "Book"}, {"Bold", "Bold"}, {"Italic", "Italic"}, {"Bold Italic", "Bold Italic"}}},
    // The mail client's default font for message text of every character set.
    {"Haru Tohaba",
     "DejaVu Sans",
     {{"Regular", "Book"}, {"Bold", "Bold"}, {"Italic", "Oblique"}, {"Bold Italic", "Bold Oblique"}}},
};

// Looks for the words anywhere in the name, with case: "Bold Oblique" gives both bits, "SemiBold"
// counts as bold, and "Book" or "Roman" has neither word and becomes regular.
uint16 FaceForStyleName(const char* style) {
  uint16 face = 0;
  if (strstr(style, "Bold") != nullptr) face |= B_BOLD_FACE;
  if (strstr(style, "Italic") != nullptr || strstr(style, "Oblique") != nullptr)
    face |= B_ITALIC_FACE;
  return face != 0 ? face : static_cast<uint16>(B_REGULAR_FACE);
}

// Decodes one UTF-8 character at `text` (at most `length` bytes); answers its
// byte count, at least 1, with U+FFFD for a malformed sequence.
int32 DecodeUTF8(const char* text, int32 length, uint32* code) {
  // Reads the first byte before looking at `length`, so callers must have at least one byte left.
  const uint8* s = reinterpret_cast<const uint8*>(text);
  uint8 c = s[0];
  // The high bits of the lead byte give the count: 0xe2 gives 3. A continuation byte standing
  // alone, or a byte from 0xf8 up, gives 0.
  int32 count = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
  // A sequence cut off by the end of the text counts as malformed. Taking one byte still moves the
  // caller's loop forward, and never past the end.
  if (count == 0 || count > length) {
    *code = 0xfffd;
    return 1;
  }
  if (count == 1) {
    *code = c;
    return 1;
  }
  // Strips the length marker from the lead byte, then adds six bits per following byte. For e2 80
  // a6 the mask is 0x0f, and the value goes 0x2, 0x80, 0x2026.
  uint32 value = c & (0x7f >> count);
  for (int32 i = 1; i < count; i++) {
    // Only the lead byte is given up here, so decoding resumes at the very next byte and a good
    // character right after a broken one is still read.
    if ((s[i] & 0xc0) != 0x80) {
      *code = 0xfffd;
      return 1;
    }
    value = (value << 6) | (s[i] & 0x3f);
  }
  *code = value;
  return count;
}

// The process-wide store of families, opened faces and rendered glyphs. Its methods do not lock:
// the caller takes `lock` first and keeps it while using what they return.
class Catalog {
public:
  // The catalog lives as long as the process: a window's thread may still
  // be drawing text while the program exits, and the faces destroyed under
  // it by the exit's destructors made it crash.
  static Catalog& Get() {
    // The first call scans the installed fonts, so it is slow; the language makes other threads
    // wait until that has finished.
    static Catalog* catalog = new Catalog;
    return *catalog;
  }

  // Not recursive. Code that holds it may call plain getters such as BFont::Size or
  // GetFamilyAndStyle, but not methods like StringWidth, SetFace or GetHeight, which take it
  // themselves and would hang.
  std::mutex lock;
  // Sorted by name, filled by Scan and unchanged afterwards, so pointers into it stay good. The
  // positions also serve as family numbers in FamilyAndStyle and get_font_family.
  std::vector<FamilyEntry> families;

  const FamilyEntry* FindFamily(const char* name) const {
    for (const FamilyEntry& f : families)
      if (f.name == name) return &f;
    return nullptr;
  }

  static const StyleEntry* FindStyle(const FamilyEntry& family, const char* name) {
    for (const StyleEntry& s : family.styles)
      if (s.name == name) return &s;
    return nullptr;
  }

  // The style of the family with the face's bold and italic bits; among
  // several, the one with the shortest name (the plain one).
  static const StyleEntry* StyleForFace(const FamilyEntry& family, uint16 face) {
    // Bits other than bold and italic play no part in the choice; with neither set, the regular
    // style is wanted. Of "Book" and "Condensed", both regular, the shorter "Book" wins, and
    // between equal lengths the earlier one stays.
    uint16 want = face & (B_BOLD_FACE | B_ITALIC_FACE);
    if (want == 0) want = B_REGULAR_FACE;
    const StyleEntry* best = nullptr;
    for (const StyleEntry& s : family.styles)
      if (s.face == want && (best == nullptr || s.name.size() < best->name.size())) best = &s;
    return best;
  }

  // The style a font draws with: its own, or the first family's first
  // style when its own cannot be found. Null without any font. Lock held.
  const StyleEntry* StyleFor(const BFont& font) {
    font_family familyName;
    font_style styleName;
    font.GetFamilyAndStyle(&familyName, &styleName);
    const StyleEntry* style = nullptr;
    if (const FamilyEntry* family = FindFamily(familyName)) style = FindStyle(*family, styleName);
    if (style == nullptr) {
      // The fallback changes only what is drawn: the font keeps its own family and style names.
      if (families.empty() || families[0].styles.empty()) return nullptr;
      style = &families[0].styles[0];
    }
    return style;
  }

  // The face of the style a font draws with; null without any font or
  // when the face cannot be opened. Lock held.
  FaceData* FaceFor(const BFont& font) {
    const StyleEntry* style = StyleFor(font);
    if (style == nullptr) return nullptr;
    // Keyed by file and index rather than by name, so that an alias and the family it stands for
    // share one opened face and one table of advances.
    std::string key = style->file + "#" + std::to_string(style->index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();
    auto data = std::make_unique<FaceData>();
    if (library == nullptr ||
        FT_New_Face(library, style->file.c_str(), style->index, &data->face) != 0) {
      // The null entry remembers the failure, so a file that cannot be opened is not tried again
      // for each string drawn with it.
      faces[key] = nullptr;
      return nullptr;
    }
    FT_Select_Charmap(data->face, FT_ENCODING_UNICODE);
    // Advances and heights are divided by this value, so it must not be zero.
    data->unitsPerEm = data->face->units_per_EM > 0 ? data->face->units_per_EM : 2048;
    FaceData* result = data.get();
    faces[key] = std::move(data);
    return result;
  }

  // Glyph index and advance in font units of a character. Lock held.
  std::pair<uint32, int32> CharInfo(FaceData* face, uint32 code) {
    auto it = face->chars.find(code);
    if (it != face->chars.end()) return it->second;
    // A character the font lacks gets glyph 0, the font's "missing" glyph, and is measured and
    // drawn with that glyph.
    uint32 glyph = FT_Get_Char_Index(face->face, code);
    FT_Fixed advance = 0;
    // Unscaled loading gives the advance in font units, whatever size the face is set to, so one
    // cached value serves every font size.
    if (FT_Get_Advance(face->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    auto info = std::make_pair(glyph, static_cast<int32>(advance));
    face->chars[code] = info;
    return info;
  }

  // The coverage of a glyph at a size (26.6). Lock held.
  std::shared_ptr<const GlyphImage> Render(FaceData* face, uint32 glyph, int32 size, bool mono,
                                           GlyphSlant slant = GlyphSlant()) {
    // The size in the key already includes the screen's scale, so images for a normal and a
    // high-density screen live side by side.
    GlyphKey key{face, glyph, size, mono, slant.shear, slant.rotation};
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    // Empties the whole cache once it has passed 8192 images. Whoever still holds a shared pointer
    // from an earlier call keeps that image.
    if (glyphs.size() > 8192) glyphs.clear();
    auto image = std::make_shared<GlyphImage>();
    if (face->renderSize != size) {
      // At 72 dots per inch a point is a pixel, so 640 means 10 pixels. If the call fails,
      // renderSize keeps its old value and the check before loading notices.
      if (FT_Set_Char_Size(face->face, 0, size, 72, 72) == 0) face->renderSize = size;
    }
    FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER;
    if (mono) flags |= FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    const bool transformed = !slant.Upright();
    if (transformed) {
      // Slant first (tops to the right above 90 degrees), then turn
      // counter-clockwise; FreeType's y grows upwards.
      const double slope = std::tan((slant.shear - 90.0) * M_PI / 180.0);
      const double angle = slant.rotation * M_PI / 180.0;
      const double c = std::cos(angle), s = std::sin(angle);
      FT_Matrix matrix;
      // The matrix is the rotation applied to the sheared point, in 16.16 fixed point. With shear
      // 135 and no rotation the slope is 1: xx, xy and yy are 65536 and yx is 0, so a point 10
      // units up moves 10 to the right.
      matrix.xx = static_cast<FT_Fixed>(std::lround(c * 65536.0));
      matrix.xy = static_cast<FT_Fixed>(std::lround((c * slope - s) * 65536.0));
      matrix.yx = static_cast<FT_Fixed>(std::lround(s * 65536.0));
      matrix.yy = static_cast<FT_Fixed>(std::lround((s * slope + c) * 65536.0));
      FT_Set_Transform(face->face, &matrix, nullptr);
    }
    // If the size could not be set, the glyph is not loaded at all, since the face would deliver
    // it at the previous size.
    const bool loaded = face->renderSize == size && FT_Load_Glyph(face->face, glyph, flags) == 0;
    // Outlines for shapes are taken from the untransformed face.
    if (transformed) FT_Set_Transform(face->face, nullptr, nullptr);
    if (loaded) {
      FT_GlyphSlot slot = face->face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      image->left = slot->bitmap_left;
      image->top = slot->bitmap_top;
      image->width = static_cast<int32>(bitmap.width);
      image->rows = static_cast<int32>(bitmap.rows);
      // The pixels are copied because the slot belongs to the face and the next glyph loaded
      // overwrites it.
      image->coverage.assign(static_cast<size_t>(image->width) * image->rows, 0);
      for (int32 y = 0; y < image->rows; y++) {
        // Rows are stepped by the pitch, which can differ from the width: a one-bit bitmap packs
        // eight pixels in a byte. There, pixel 10 is bit 0x20 of byte 1.
        const uint8* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8* out = image->coverage.data() + static_cast<size_t>(y) * image->width;
        for (int32 x = 0; x < image->width; x++) {
          if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
            out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          else
            out[x] = row[x];
        }
      }
    }
    // A glyph that failed to load is stored too, without coverage, and is not tried again until
    // the cache is emptied.
    glyphs[key] = image;
    return image;
  }

private:
  Catalog() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    Scan();
  }
  ~Catalog() {
    glyphs.clear();
    for (auto& entry : faces)
      if (entry.second && entry.second->face) FT_Done_Face(entry.second->face);
    faces.clear();
    if (library) FT_Done_FreeType(library);
  }

  // Builds `families` in three steps: collect and sort what fontconfig lists, group the rows into
  // families, then add the aliases. The aliases come last because they copy styles from families
  // already found.
  void Scan() {
    std::map<std::string, FamilyEntry> found;
    // A configuration of our own, released after the scan, so that the
    // catalog holds no fontconfig state and leaves the global one alone.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
      FcPattern* pattern = FcPatternCreate();
      // Restricts the list to outline fonts, as Render and GetGlyphShapes work from outlines.
      FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
      FcObjectSet* objects =
          FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_SPACING, nullptr);
      FcFontSet* set = FcFontList(config, pattern, objects);
      struct Row {
        std::string family, style, file;
        int index;
        bool mono;
      };
      std::vector<Row> rows;
      for (int i = 0; set != nullptr && i < set->nfont; i++) {
        FcChar8 *family = nullptr, *style = nullptr, *file = nullptr;
        // These values stand when the pattern has no index or spacing: the first face of the file,
        // not fixed-width.
        int index = 0, spacing = FC_PROPORTIONAL;
        // Entry 0 is the first of possibly several names for a font, so a font is listed under
        // that name alone. One without a family, style or file is passed over.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) != FcResultMatch ||
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
          continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
        // Row copies the strings, because the pointers belong to the font set, which is destroyed
        // before the rows are used.
        rows.push_back(Row{reinterpret_cast<const char*>(family),
                           reinterpret_cast<const char*>(style),
                           reinterpret_cast<const char*>(file), index, spacing == FC_MONO});
      }
      if (set) FcFontSetDestroy(set);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(pattern);
      FcConfigDestroy(config);
      // Sorted, so that the first of two files claiming one style is always
      // the same one.
      std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.family != b.family) return a.family < b.family;
        if (a.style != b.style) return a.style < b.style;
        return a.file < b.file;
      });
      for (const Row& row : rows) {
        // CopyName would cut a longer name, and the cut name would then not be found by FindFamily
        // or FindStyle, so such a font is not offered.
        if (row.family.size() > B_FONT_FAMILY_LENGTH || row.style.size() > B_FONT_STYLE_LENGTH)
          continue;
        // A family seen for the first time is created here with its flags zeroed, so the `|=`
        // below starts from nothing.
        FamilyEntry& family = found[row.family];
        family.name = row.family;
        // One fixed-width row marks the whole family as fixed. This comes before the duplicate
        // check, so a row whose style is already taken still counts.
        if (row.mono) family.flags |= B_IS_FIXED;
        if (FindStyle(family, row.style.c_str()) != nullptr) continue;
        family.styles.push_back(
            StyleEntry{row.style, row.file, row.index, FaceForStyleName(row.style.c_str())});
      }
    }
    // An alias exists only where its DejaVu family is installed, and it replaces an installed
    // family of the same name. Its styles get their face bits from the platform's names, so
    // "Roman" and "Regular" are both regular.
    for (const Alias& alias : kAliases) {
      auto target = found.find(alias.target);
      if (target == found.end()) continue;
      FamilyEntry family{alias.family, target->second.flags, {}};
      for (const auto& pair : alias.styles) {
        const StyleEntry* style = FindStyle(target->second, pair[1]);
        if (style != nullptr)
          family.styles.push_back(StyleEntry{pair[0], style->file, style->index,
                                             FaceForStyleName(pair[0])});
      }
      found[alias.family] = family;
    }
    // The map hands the families over in name order, so their numbers are the same for as long as
    // the set of fonts is.
    for (auto& entry : found) families.push_back(std::move(entry.second));
  }

  FT_Library library = nullptr;
  // Opened faces by file and index; a null entry is a face that could not be opened.
  std::map<std::string, std::unique_ptr<FaceData>> faces;
  std::map<GlyphKey, std::shared_ptr<const GlyphImage>> glyphs;
};

// Expects room for B_FONT_FAMILY_LENGTH + 1 bytes, for style names as well. The last byte is set
// by hand because strncpy leaves a name that fills the buffer unterminated.
void CopyName(char* target, const char* source) {
  strncpy(target, source, B_FONT_FAMILY_LENGTH);
  target[B_FONT_FAMILY_LENGTH] = '\0';
}

// The advance in pixels of a character, in the font's spacing mode.
float Advance(const BFont& font, const FaceData* face, int32 units) {
  float advance = static_cast<float>(units) * font.Size() / static_cast<float>(face->unitsPerEm);
  if (font.Spacing() == B_BITMAP_SPACING) advance = std::floor(advance + 0.5f);
  return advance;
}

// Per-character advances in pixels and byte offsets of a string (with one
// more offset at its end). Lock held.
void Measure(const BFont& font, const char* text, int32 length, std::vector<float>* advances,
             std::vector<int32>* offsets) {
  // Appends to both vectors without clearing them, so callers pass empty ones. It stops at
  // `length` bytes or at a zero byte, whichever comes first. Without a face the advances are 0,
  // but there is still one per character.
  Catalog& catalog = Catalog::Get();
  FaceData* face = catalog.FaceFor(font);
  int32 at = 0;
  while (at < length && text[at] != '\0') {
    uint32 code;
    int32 count = DecodeUTF8(text + at, length - at, &code);
    if (offsets) offsets->push_back(at);
    advances->push_back(face ? Advance(font, face, catalog.CharInfo(face, code).second) : 0.0f);
    at += count;
  }
  if (offsets) offsets->push_back(at);
}

// Whether `text` reads as a number: digits first (after an optional sign),
// then only digits and the separators numbers are written with, and at the
// end an optional short unit ("84 B", "1,234.5 kB/s", "42%", "00:12:33").
// Such a text loses its meaning when cut in the middle.
bool IsNumberText(const char* text) {
  // "1,234.5 kB/s" passes: the digits and separators run up to the space, and the unit has 4
  // characters. "12 monkeys" fails, its word having 7, and "84 B (2)" fails because the bracket is
  // left over.
  const char* p = text;
  while (*p == ' ') p++;
  if (*p == '-' || *p == '+') p++;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  // A space belongs to the number only when a digit follows, so "1 234 B" is read as "1 234" and
  // the unit "B".
  while (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == ',' || *p == '\'' ||
         *p == ':' || (*p == ' ' && std::isdigit(static_cast<unsigned char>(p[1]))))
    p++;
  while (*p == ' ') p++;
  int unit = 0;
  while (*p != '\0' && (std::isalpha(static_cast<unsigned char>(*p)) || *p == '/' || *p == '%')) {
    p++;
    unit++;
  }
  while (*p == ' ') p++;
  return *p == '\0' && unit <= 6;
}

// Cuts one string to `width`; see GetTruncatedStrings. A number is always
// cut at its end, whatever the mode: "11429…" is plainly cut short, where
// "114…84 B" reads as a wrong number.
std::string Truncate(const BFont& font, const char* text, uint32 mode, float width) {
  if (mode != B_TRUNCATE_END && IsNumberText(text)) mode = B_TRUNCATE_END;
  int32 length = static_cast<int32>(strlen(text));
  std::vector<float> advances;
  std::vector<int32> offsets;
  float ellipsis = 0.0f;
  {
    // The lock covers just the measuring; the cutting below works on the copied advances and
    // offsets.
    Catalog& catalog = Catalog::Get();
    std::lock_guard<std::mutex> guard(catalog.lock);
    Measure(font, text, length, &advances, &offsets);
    FaceData* face = catalog.FaceFor(font);
    if (face) ellipsis = Advance(font, face, catalog.CharInfo(face, kEllipsisCode).second);
  }
  float total = 0.0f;
  for (float a : advances) total += a;
  // Without any usable face every advance is 0, so for a width of 0 or more the text comes back
  // whole.
  if (total <= width) return std::string(text);
  // Not even the ellipsis fits, so nothing is shown rather than something too wide.
  if (ellipsis > width) return std::string();
  size_t n = advances.size();
  // Ten characters 6 wide, an ellipsis of 10 and a width of 40 leave room for 30. Cutting at the
  // end or the beginning keeps 5 characters; cutting in the middle keeps 3 at the start and 2 at
  // the end.
  float room = width - ellipsis;
  size_t head = 0, tail = 0;  // characters kept at the start and the end
  float used = 0.0f;
  switch (mode) {
    case B_TRUNCATE_BEGINNING:
      while (tail < n && used + advances[n - 1 - tail] <= room) used += advances[n - 1 - tail++];
      break;
    case B_TRUNCATE_MIDDLE:
    case B_TRUNCATE_SMART: {
      // Keep characters from both ends in turn, the start first.
      bool grew = true;
      // When the next character on one side is too wide, the other side may still grow; the loop
      // ends once neither does.
      while (grew && head + tail < n) {
        grew = false;
        if (head + tail < n && used + advances[head] <= room) {
          used += advances[head++];
          grew = true;
        }
        // The start may just have taken the last free character, so the count is checked again;
        // otherwise that character would be kept twice.
        if (head + tail < n && used + advances[n - 1 - tail] <= room) {
          used += advances[n - 1 - tail++];
          grew = true;
        }
      }
      break;
    }
    case B_TRUNCATE_END:
    default:
      while (head < n && used + advances[head] <= room) used += advances[head++];
      break;
  }
  std::string result(text, static_cast<size_t>(offsets[head]));
  result += kEllipsis;
  // With no tail kept, offsets[n] is the end of the text and nothing is appended. Cutting at these
  // offsets keeps multi-byte characters whole.
  result.append(text + offsets[n - tail], static_cast<size_t>(length - offsets[n - tail]));
  return result;
}

// Building these fonts only stores names and numbers and does not touch the catalog, so program
// start does not scan fonts. Whether the family exists shows when a font is first measured or
// drawn.
const BFont sPlainFont = BFontAccess::Make("Swis721 BT", "Roman", B_REGULAR_FACE, 10.0f);
const BFont sBoldFont = BFontAccess::Make("Swis721 BT", "Bold", B_BOLD_FACE, 12.0f);
const BFont sFixedFont = BFontAccess::Make("Courier10 BT", "Roman", B_REGULAR_FACE, 12.0f);

}  // namespace

// The addresses are constants, so these pointers are set before any constructor runs, even while
// the fonts they point to are not yet built.
const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

// Takes the values as given: the names are not looked up and the size is not limited as in
// SetSize.
BFont::BFont(const char* family, const char* style, uint16 face, float size)
    : fSize(size),
      fShear(90.0f),
      fRotation(0.0f),
      fSpacing(B_BITMAP_SPACING),
      fEncoding(B_UNICODE_UTF8),
      fFace(face),
      fFlags(0) {
  CopyName(fFamily, family);
  CopyName(fStyle, style);
}

// The same values as be_plain_font, without reading it, so that fonts built
// while other files' statics start up do not depend on their order.
BFont::BFont() : BFont("Swis721 BT", "Roman", B_REGULAR_FACE, 10.0f) {}

BFont::BFont(const BFont& font) = default;
BFont::BFont(const BFont* font) : BFont() {
  if (font != nullptr) *this = *font;
}
BFont& BFont::operator=(const BFont& font) = default;

// Compares the stored settings exactly, not the look: rotations of 0 and 360 differ here, and so
// do an alias and its DejaVu family, though they draw alike.
bool BFont::operator==(const BFont& font) const {
  return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0 &&
         fSize == font.fSize && fShear == font.fShear && fRotation == font.fRotation &&
         fSpacing == font.fSpacing && fEncoding == font.fEncoding && fFace == font.fFace &&
         fFlags == font.fFlags;
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style) {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  // A null family means the font's present one. The fields are written only after both lookups
  // succeed, so a failed call leaves the font as it was.
  const FamilyEntry* entry = catalog.FindFamily(family != nullptr ? family : fFamily);
  if (entry == nullptr) return B_NAME_NOT_FOUND;
  const StyleEntry* styleEntry = style != nullptr ? Catalog::FindStyle(*entry, style)
                                                  : Catalog::StyleForFace(*entry, B_REGULAR_FACE);
  // Only for a null style: a family without a regular style gives its first one. A style asked for
  // by name must exist.
  if (styleEntry == nullptr && style == nullptr && !entry->styles.empty())
    styleEntry = &entry->styles[0];
  if (styleEntry == nullptr) return B_NAME_NOT_FOUND;
  CopyName(fFamily, entry->name.c_str());
  CopyName(fStyle, styleEntry->name.c_str());
  fFace = styleEntry->face;
  return B_OK;
}

status_t BFont::SetFamilyAndFace(const font_family family, uint16 face) {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  const FamilyEntry* entry = catalog.FindFamily(family != nullptr ? family : fFamily);
  if (entry == nullptr) return B_NAME_NOT_FOUND;
  // Unlike SetFamilyAndStyle there is no substitute: if no style has these bold and italic bits
  // the call fails and the font is unchanged.
  const StyleEntry* styleEntry = Catalog::StyleForFace(*entry, face);
  if (styleEntry == nullptr) return B_NAME_NOT_FOUND;
  CopyName(fFamily, entry->name.c_str());
  CopyName(fStyle, styleEntry->name.c_str());
  // Keeps the face as requested, including bits that played no part in choosing the style.
  fFace = face;
  return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const {
  if (family != nullptr) CopyName(*family, fFamily);
  if (style != nullptr) CopyName(*style, fStyle);
}

void BFont::SetSize(float size) {
  // An unusable size leaves the old one in place. The upper limit also keeps the 26.6 size small:
  // 10000 pixels is 640000.
  if (std::isfinite(size) && size > 0.0f) fSize = std::min(size, 10000.0f);
}
float BFont::Size() const { return fSize; }
void BFont::SetShear(float shear) {
  // Within 45 to 135 degrees the tangent used for slanting stays between -1 and 1; near 0 or 180
  // it would grow without bound.
  if (std::isfinite(shear)) fShear = std::max(45.0f, std::min(135.0f, shear));
}
float BFont::Shear() const { return fShear; }
void BFont::SetRotation(float rotation) {
  // Stored as given, not folded into one turn, so Rotation() returns what was set.
  if (std::isfinite(rotation)) fRotation = rotation;
}
float BFont::Rotation() const { return fRotation; }
void BFont::SetSpacing(uint8 spacing) {
  if (spacing <= B_FIXED_SPACING) fSpacing = spacing;
}
uint8 BFont::Spacing() const { return fSpacing; }
void BFont::SetEncoding(uint8 encoding) { fEncoding = encoding; }
uint8 BFont::Encoding() const { return fEncoding; }

void BFont::SetFace(uint16 face) {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  // When the family or a matching style is missing, the style name stays as it was, but the new
  // face is stored all the same.
  if (const FamilyEntry* entry = catalog.FindFamily(fFamily)) {
    if (const StyleEntry* style = Catalog::StyleForFace(*entry, face))
      CopyName(fStyle, style->name.c_str());
  }
  fFace = face;
}
uint16 BFont::Face() const { return fFace; }
void BFont::SetFlags(uint32 flags) { fFlags = flags; }
uint32 BFont::Flags() const { return fFlags; }

float BFont::StringWidth(const char* string) const {
  if (string == nullptr) return 0.0f;
  return StringWidth(string, static_cast<int32>(strlen(string)));
}

// `length` counts bytes, not characters, and a zero byte ends the text sooner. The sum uses the
// same advances as LayoutText, so without extra spacing it equals the pen's final position.
float BFont::StringWidth(const char* string, int32 length) const {
  if (string == nullptr || length <= 0) return 0.0f;
  std::vector<float> advances;
  {
    Catalog& catalog = Catalog::Get();
    std::lock_guard<std::mutex> guard(catalog.lock);
    Measure(*this, string, length, &advances, nullptr);
  }
  float width = 0.0f;
  for (float a : advances) width += a;
  return width;
}

void BFont::GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
                            float widths[]) const {
  if (strings == nullptr || lengths == nullptr || widths == nullptr) return;
  for (int32 i = 0; i < count; i++) widths[i] = StringWidth(strings[i], lengths[i]);
}

void BFont::GetHeight(font_height* height) const {
  if (height == nullptr) return;
  *height = font_height{0.0f, 0.0f, 0.0f};
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  FaceData* face = catalog.FaceFor(*this);
  if (face == nullptr) return;
  // With an em of 2048, ascender 1900, descender -500 and height 2500, size 10 gives an ascent of
  // 9.28, a descent of 2.44 and a leading of 0.49. FreeType's descender is negative below the
  // baseline, hence the sign change.
  float scale = fSize / static_cast<float>(face->unitsPerEm);
  float ascent = static_cast<float>(face->face->ascender);
  float descent = -static_cast<float>(face->face->descender);
  float leading = static_cast<float>(face->face->height) - ascent - descent;
  height->ascent = ascent * scale;
  height->descent = descent * scale;
  // A font's line height can be less than its ascent and descent together; the leading is then 0.
  height->leading = std::max(0.0f, leading * scale);
}

void BFont::GetEscapements(const char chars[], int32 numChars, float escapements[]) const {
  GetEscapements(chars, numChars, nullptr, escapements);
}

void BFont::GetEscapements(const char chars[], int32 numChars, escapement_delta* delta,
                           float escapements[]) const {
  // `numChars` counts characters, while `chars` must end with a zero byte because its length is
  // taken with strlen.
  if (chars == nullptr || escapements == nullptr || numChars <= 0) return;
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  FaceData* face = catalog.FaceFor(*this);
  int32 at = 0;
  int32 length = static_cast<int32>(strlen(chars));
  for (int32 i = 0; i < numChars; i++) {
    if (at >= length) {
      // Entries beyond the end of the text are set to 0, so the caller's array is filled for all
      // `numChars`.
      escapements[i] = 0.0f;
      continue;
    }
    uint32 code;
    at += DecodeUTF8(chars + at, length - at, &code);
    // Escapements are fractions of the font size and are not rounded, even with B_BITMAP_SPACING.
    // 600 units in an em of 1000 give 0.6.
    float advance = face ? static_cast<float>(catalog.CharInfo(face, code).second) /
                               static_cast<float>(face->unitsPerEm)
                         : 0.0f;
    if (delta != nullptr && fSize > 0.0f)
      advance += (code == ' ' ? delta->space : delta->nonspace) / fSize;
    escapements[i] = advance;
  }
}

namespace {

// The font's shear and rotation as a transform of a point in pixels, y
// growing downwards: the shear slants the tops right for values above 90
// degrees, the rotation turns counter-clockwise on screen.
struct ShapeTransform {
  double slant;
  double c;
  double s;
  BPoint operator()(double x, double y) const {
    // Above the baseline y is negative, so subtracting moves tops to the right: with slant 1, (0,
    // -10) goes to (10, -10). The shear comes before the rotation, the same order as in
    // Catalog::Render.
    x -= y * slant;
    return BPoint(static_cast<float>(x * c + y * s), static_cast<float>(y * c - x * s));
  }
};

ShapeTransform TransformOf(const BFont& font) {
  const double shear = (font.Shear() - 90.0) * M_PI / 180.0;
  const double rotation = font.Rotation() * M_PI / 180.0;
  return ShapeTransform{std::tan(shear), std::cos(rotation), std::sin(rotation)};
}

// What the outline callbacks share while FreeType walks one glyph. `last` is the previous point in
// FreeType's own coordinates, before the transform, because the conic callback computes its
// control points there; `open` tells that a contour has begun.
struct ShapeBuilder {
  BShape* shape;
  ShapeTransform transform;
  FT_Vector last;
  bool open;
  BPoint Map(const FT_Vector* v) const {
    // Turns 26.6 units into pixels and flips y, since the transform expects y growing downwards.
    return transform(v->x / 64.0, -v->y / 64.0);
  }
};

int MoveToCallback(const FT_Vector* to, void* user) {
  ShapeBuilder* b = static_cast<ShapeBuilder*>(user);
  // Each contour closes where it began.
  if (b->open) b->shape->Close();
  b->open = true;
  b->shape->MoveTo(b->Map(to));
  b->last = *to;
  // A result of 0 tells FreeType to go on; any other value would end the walk.
  return 0;
}

int LineToCallback(const FT_Vector* to, void* user) {
  ShapeBuilder* b = static_cast<ShapeBuilder*>(user);
  b->shape->LineTo(b->Map(to));
  b->last = *to;
  return 0;
}

int ConicToCallback(const FT_Vector* control, const FT_Vector* to, void* user) {
  // Both cubic control points lie two thirds of the way from an end point to the quadratic's
  // control point: from 0 to 60 with control 30 they are 20 and 40.
  ShapeBuilder* b = static_cast<ShapeBuilder*>(user);
  // A quadratic curve as the cubic that draws it.
  FT_Vector c1{b->last.x + 2 * (control->x - b->last.x) / 3,
               b->last.y + 2 * (control->y - b->last.y) / 3};
  FT_Vector c2{to->x + 2 * (control->x - to->x) / 3, to->y + 2 * (control->y - to->y) / 3};
  b->shape->BezierTo(b->Map(&c1), b->Map(&c2), b->Map(to));
  b->last = *to;
  return 0;
}

int CubicToCallback(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  ShapeBuilder* b = static_cast<ShapeBuilder*>(user);
  b->shape->BezierTo(b->Map(c1), b->Map(c2), b->Map(to));
  b->last = *to;
  return 0;
}

}  // namespace

void BFont::GetEscapements(const char chars[], int32 numChars, escapement_delta* delta,
                           BPoint escapements[], BPoint offsets[]) const {
  if (chars == nullptr || escapements == nullptr || numChars <= 0) return;
  std::vector<float> advances(static_cast<size_t>(numChars), 0.0f);
  // Called before any lock is taken here, since this overload takes the catalog's lock itself.
  GetEscapements(chars, numChars, delta, advances.data());
  const double rotation = fRotation * M_PI / 180.0;
  for (int32 i = 0; i < numChars; i++) {
    // Lays the advance along the turned baseline. y grows downwards, so turning counter-clockwise
    // makes it negative: 0.6 at 90 degrees becomes (0, -0.6).
    escapements[i] = BPoint(static_cast<float>(advances[i] * std::cos(rotation)),
                            static_cast<float>(-advances[i] * std::sin(rotation)));
    if (offsets != nullptr) offsets[i] = BPoint(0.0f, 0.0f);
  }
}

void BFont::GetGlyphShapes(const char chars[], int32 numChars, BShape* glyphShapeArray[]) const {
  if (chars == nullptr || glyphShapeArray == nullptr || numChars <= 0) return;
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  FaceData* face = catalog.FaceFor(*this);
  const ShapeTransform transform = TransformOf(*this);
  // The two zeros are FreeType's shift and delta, so the callbacks get the coordinates unscaled.
  FT_Outline_Funcs funcs{MoveToCallback, LineToCallback, ConicToCallback, CubicToCallback, 0, 0};
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(fSize * 64.0f));
  int32 at = 0;
  const int32 length = static_cast<int32>(strlen(chars));
  for (int32 i = 0; i < numChars; i++) {
    BShape* shape = glyphShapeArray[i];
    if (shape == nullptr) continue;
    // Clears whatever the caller's shape held, so a character that has no outline or cannot be
    // loaded leaves an empty shape.
    shape->Clear();
    if (at >= length || face == nullptr || size <= 0) continue;
    uint32 code;
    at += DecodeUTF8(chars + at, length - at, &code);
    uint32 glyph = catalog.CharInfo(face, code).first;
    if (face->renderSize != size) {
      // Glyph images of another size are cached by size; only the face's
      // current size changes here.
      if (FT_Set_Char_Size(face->face, 0, size, 72, 72) != 0) continue;
      face->renderSize = size;
    }
    // Loaded without rendering, because rendering would replace the outline with a bitmap. The
    // shear and rotation are applied by the callbacks, not by FreeType.
    if (FT_Load_Glyph(face->face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      continue;
    ShapeBuilder builder{shape, transform, FT_Vector{0, 0}, false};
    FT_Outline_Decompose(&face->face->glyph->outline, &funcs, &builder);
    // MoveToCallback closes a contour when the next one starts, so the last one is closed here. A
    // space has none and stays empty.
    if (builder.open) shape->Close();
  }
}

void BFont::GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode,
                                float width, char* resultArray[]) const {
  if (stringArray == nullptr || resultArray == nullptr) return;
  for (int32 i = 0; i < numStrings; i++) {
    // A null result buffer is skipped, while a null string gives an empty result.
    if (resultArray[i] == nullptr) continue;
    if (stringArray[i] == nullptr) {
      resultArray[i][0] = '\0';
      continue;
    }
    std::string result = Truncate(*this, stringArray[i], mode, width);
    // The buffer's size is not known here, so the caller must provide enough. The result is at
    // most the string plus the ellipsis's 3 bytes and the closing zero: strlen + 4 bytes are
    // enough.
    memcpy(resultArray[i], result.c_str(), result.size() + 1);
  }
}

void BFont::TruncateString(BString* inOut, uint32 mode, float width) const {
  if (inOut == nullptr) return;
  std::string result = Truncate(*this, inOut->String(), mode, width);
  inOut->SetTo(result.c_str());
}

BFont BFontAccess::Make(const char* family, const char* style, uint16 face, float size) {
  return BFont(family, style, face, size);
}

namespace {

// Lays the text out; with `render`, each placed glyph carries its image.
float LayoutText(const BFont& font, const char* text, int32 length,
                 std::vector<PlacedGlyph>* glyphs, const escapement_delta* delta, bool render,
                 int32 scale) {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  FaceData* face = catalog.FaceFor(font);
  if (face == nullptr || text == nullptr) return 0.0f;
  // The scale enlarges the images only; pen positions stay in logical pixels. Size 12 at scale 2
  // renders at 1536 in 26.6, which is 24 pixels.
  int32 size = BFontAccess::RenderSize(font) * std::max<int32>(scale, 1);
  bool mono = (font.Flags() & B_DISABLE_ANTIALIASING) != 0;
  const GlyphSlant slant = SlantOf(font);
  const double angle = slant.rotation * M_PI / 180.0;
  // The pen runs along the baseline, and these factors turn its distance into x and y; y is
  // negated below because it grows downwards on screen.
  const float along = static_cast<float>(std::cos(angle));
  const float up = static_cast<float>(std::sin(angle));
  float pen = 0.0f;
  int32 at = 0;
  while (at < length && text[at] != '\0') {
    uint32 code;
    at += DecodeUTF8(text + at, length - at, &code);
    std::pair<uint32, int32> info = catalog.CharInfo(face, code);
    // A space moves the pen but places no glyph. With `glyphs` null the text is only measured.
    if (glyphs != nullptr && code != ' ') {
      glyphs->push_back(PlacedGlyph{
          pen * along, render ? catalog.Render(face, info.first, size, mono, slant) : nullptr,
          -pen * up, info.first});
    }
    pen += Advance(font, face, info.second);
    // The extra spacing is added in pixels after each character, the last included, so it is part
    // of the returned length.
    if (delta != nullptr) pen += code == ' ' ? delta->space : delta->nonspace;
  }
  // This is the length along the baseline, which for turned text is not its horizontal extent.
  return pen;
}

}  // namespace

float BFontAccess::Layout(const BFont& font, const char* text, int32 length,
                          std::vector<PlacedGlyph>* glyphs, const escapement_delta* delta,
                          int32 scale) {
  return LayoutText(font, text, length, glyphs, delta, true, scale);
}

float BFontAccess::LayoutIndices(const BFont& font, const char* text, int32 length,
                                 std::vector<PlacedGlyph>* glyphs, const escapement_delta* delta) {
  // Positions and glyph numbers without images, so nothing is rendered and the scale does not
  // matter.
  return LayoutText(font, text, length, glyphs, delta, false, 1);
}

int32 BFontAccess::RenderSize(const BFont& font) {
  // Pixels to 26.6 units: 10.5 becomes 672. Sizes that round to the same 1/64 pixel share their
  // cached images.
  return static_cast<int32>(std::lround(font.Size() * 64.0f));
}

bool BFontAccess::Source(const BFont& font, interface_private::FaceSource* source) {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  const StyleEntry* style = catalog.StyleFor(font);
  // Also opens the face, so that the file named is one FreeType can load. With a null `source` the
  // call just tells whether there is such a face.
  if (style == nullptr || catalog.FaceFor(font) == nullptr) return false;
  if (source != nullptr) {
    source->file = style->file;
    source->index = style->index;
  }
  return true;
}

uint32 BFont::FamilyAndStyle() const {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  // The limits keep both positions within 16 bits. Family 3 with style 2 gives 0x00030002. The
  // number depends on the fonts installed, so it should not be stored in place of the names.
  for (size_t f = 0; f < catalog.families.size() && f <= 0xffff; f++) {
    const FamilyEntry& family = catalog.families[f];
    if (family.name != fFamily) continue;
    for (size_t s = 0; s < family.styles.size() && s <= 0xffff; s++)
      if (family.styles[s].name == fStyle) return static_cast<uint32>(f << 16 | s);
    break;
  }
  return 0xffffffff;
}

status_t BFont::SetFamilyAndStyle(uint32 code) {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  // Undoes the packing of FamilyAndStyle. Positions outside the catalog are refused before the
  // font is touched; size, shear and the other settings stay as they are.
  const size_t f = code >> 16, s = code & 0xffff;
  if (f >= catalog.families.size() || s >= catalog.families[f].styles.size())
    return B_BAD_VALUE;
  const StyleEntry& style = catalog.families[f].styles[s];
  CopyName(fFamily, catalog.families[f].name.c_str());
  CopyName(fStyle, style.name.c_str());
  fFace = style.face;
  return B_OK;
}

int32 count_font_families() {
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  return static_cast<int32>(catalog.families.size());
}

status_t get_font_family(int32 index, font_family* name, uint32* flags) {
  if (name == nullptr) return B_BAD_VALUE;
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  // Positions run from 0 in name order, so a caller can also count up until the answer is no
  // longer B_OK.
  if (index < 0 || index >= static_cast<int32>(catalog.families.size())) return B_BAD_VALUE;
  CopyName(*name, catalog.families[index].name.c_str());
  if (flags != nullptr) *flags = catalog.families[index].flags;
  return B_OK;
}

int32 count_font_styles(font_family family) {
  if (family == nullptr) return B_BAD_VALUE;
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  const FamilyEntry* entry = catalog.FindFamily(family);
  // Errors come back in place of the count, here and for a null family, so callers should check
  // for them before looping.
  return entry ? static_cast<int32>(entry->styles.size()) : B_NAME_NOT_FOUND;
}

status_t get_font_style(font_family family, int32 index, font_style* name, uint16* face,
                        uint32* flags) {
  if (family == nullptr || name == nullptr) return B_BAD_VALUE;
  Catalog& catalog = Catalog::Get();
  std::lock_guard<std::mutex> guard(catalog.lock);
  const FamilyEntry* entry = catalog.FindFamily(family);
  if (entry == nullptr) return B_NAME_NOT_FOUND;
  if (index < 0 || index >= static_cast<int32>(entry->styles.size())) return B_BAD_VALUE;
  CopyName(*name, entry->styles[index].name.c_str());
  if (face != nullptr) *face = entry->styles[index].face;
  // The flags belong to the family, so they are the same for each of its styles.
  if (flags != nullptr) *flags = entry->flags;
  return B_OK;
}

status_t get_font_style(font_family family, int32 index, font_style* name, uint32* flags) {
  return get_font_style(family, index, name, nullptr, flags);
}
