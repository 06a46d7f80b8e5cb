// Private parts of BTextView shared by its source files: the style run and
// line records, the undo record, cached character advances per font, and
// the UTF-8 helpers that keep the text well formed.
#ifndef PLATFORM_TEXT_VIEW_PRIVATE_H
#define PLATFORM_TEXT_VIEW_PRIVATE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ControlLook.h"
#include "Font.h"
#include "TextView.h"

namespace interface_private {

inline bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The code point at `text` (at most `length` bytes) and its size in bytes;
// a malformed sequence reads as U+FFFD of one byte.
uint32 DecodeUtf8(const char* text, int32 length, int32* size);
// The text with every malformed sequence replaced by U+FFFD and NUL bytes
// left out.
std::string CleanUtf8(const char* text, int32 length);
// The UTF-8 bytes of a code point.
std::string EncodeUtf8(uint32 character);

inline bool SameRgb(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The B_FONT_* bits in which two fonts agree.
uint32 SameFontProperties(const BFont& a, const BFont& b);
// `into` takes the properties of `from` that `mode` names.
void MergeFont(BFont* into, const BFont& from, uint32 mode);

// The advances of one font, ASCII in a table, the rest as they come.
struct FontMetrics {
  BFont font;
  float ascii[128];
  float ascent, descent, leading;
  mutable std::unordered_map<uint32, float> other;

  explicit FontMetrics(const BFont& f);
  float Advance(uint32 character) const {
    if (character < 128) return ascii[character];
    auto it = other.find(character);
    if (it != other.end()) return it->second;
    return Measure(character);
  }
  float Measure(uint32 character) const;
};

class FontMetricsCache {
public:
  const FontMetrics& For(const BFont& font);

private:
  std::vector<std::unique_ptr<FontMetrics>> fFonts;
  size_t fLast = 0;
};

}  // namespace interface_private

struct BTextView::Style {
  int32 offset = 0;
  BFont font;
  rgb_color color = {0, 0, 0, 255};

  bool SameAs(const Style& other) const {
    return font == other.font && interface_private::SameRgb(color, other.color);
  }
  void Merge(const BFont* from, uint32 mode, const rgb_color* newColor) {
    if (from != nullptr) interface_private::MergeFont(&font, *from, mode);
    if (newColor != nullptr) color = *newColor;
  }
};

struct BTextView::Line {
  int32 offset;  // where the line starts
  float top;     // from the top of the text rectangle
  float ascent;
  float height;
  float width;   // of its characters, without the final newline
};

// The last edit, to be undone (or, undone, redone): the bytes `inserted`
// at `offset` replaced the bytes `removed` (with their styles).
struct BTextView::UndoRecord {
  undo_state kind = B_UNDO_UNAVAILABLE;
  int32 offset = 0;
  std::string removed;
  std::vector<Style> removedStyles;
  std::string inserted;
  bool redo = false;
};

class BTextView::Metrics : public interface_private::FontMetricsCache {};

#endif
