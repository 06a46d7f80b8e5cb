// Tagged text: measuring and drawing UTF-8 text with inline style tags, and
// the plain one-line drawing of list cells.
//
// Measuring and drawing walk the text the same way (one walker, two run
// handlers), so a gadget that sizes itself from StringSize finds its text
// fitting when DrawString draws it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Font.h"
#include "QVContainer.h"
#include "QVToolKit.h"
#include "View.h"

namespace {

QVPreferences& Settings()
{
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  return *qv_preferences;
}

// The pen a NULL style measures with; the pen does not change a size.
constexpr int32 kMeasurePen = QV_PEN_TEXT;

// Number of bytes of the UTF-8 character at `p`, or 0 where the text ends:
// a zero byte, a continuation byte where a character should start, or a
// character whose continuation bytes are missing. The bytes are checked one
// by one, so a cut sequence never reads past the zero byte behind it.
int32 CharBytes(const char* p)
{
  auto lead = static_cast<unsigned char>(*p);
  int32 n;
  if (lead == 0)
    return 0;
  else if (lead < 0x80)
    return 1;
  else if (lead < 0xC0)
    return 0;
  else if (lead < 0xE0)
    n = 2;
  else if (lead < 0xF0)
    n = 3;
  else
    n = 4;
  for (int32 i = 1; i < n; i++)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 0;
  return n;
}

// The end of the line that starts at `p`: its newline (`*newline` true) or
// the end of the text. Every byte before it belongs to a whole character.
const char* LineEnd(const char* p, bool* newline)
{
  *newline = false;
  for (;;) {
    if (*p == '\n') {
      *newline = true;
      return p;
    }
    int32 n = CharBytes(p);
    if (n == 0) return p;
    p += n;
  }
}

enum class TagKind { PushFace, PopFace, PushFont, PopFont, PushPen, PopPen, PushColor, PopColor };

struct Tag {
  char prefix[5];
  int32 length;  // in characters, from the "<"
  TagKind kind;
  int32 face;    // the face flag a face push sets
};

const Tag kTags[] = {
    {"<BOL", 6, TagKind::PushFace, QV_FACE_BOLD},
    {"</BO", 7, TagKind::PopFace, 0},
    {"<ITA", 8, TagKind::PushFace, QV_FACE_ITALIC},
    {"</IT", 9, TagKind::PopFace, 0},
    {"<UND", 11, TagKind::PushFace, QV_FACE_UNDERLINE},
    {"</UN", 12, TagKind::PopFace, 0},
    {"<STR", 11, TagKind::PushFace, QV_FACE_STRIKEOUT},
    {"</ST", 12, TagKind::PopFace, 0},
    {"<FON", 8, TagKind::PushFont, 0},
    {"</FO", 7, TagKind::PopFont, 0},
    {"<PEN", 8, TagKind::PushPen, 0},
    {"</PE", 6, TagKind::PopPen, 0},
    {"<COL", 16, TagKind::PushColor, 0},
    {"</CO", 8, TagKind::PopColor, 0},
};
constexpr int32 kLongestTag = 16;

const Tag* FindTag(const char* p)
{
  for (const Tag& tag : kTags)
    if (memcmp(p, tag.prefix, 4) == 0) return &tag;
  return nullptr;
}

int32 HexValue(const char* p)
{
  char c = *p;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number formed by the hexadecimal digits at the tag positions `first`
// on, at most `count` of them, stopping at the first other character; 0 when
// there is none.
uint32 HexDigits(const char* const* positions, int32 first, int32 count)
{
  uint32 value = 0;
  for (int32 i = first; i < first + count; i++) {
    int32 digit = HexValue(positions[i]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint32>(digit);
  }
  return value;
}

// The style values of one line: the four tag stacks over the style's
// values. The stacks grow with the text (a line holds at most one push per
// six bytes), so no run of tags can overflow them.
class TextState {
public:
  explicit TextState(const qv_text_style& style) : fStyle(style) {}

  int32 Face() const { return fFace.empty() ? fStyle.face : fFace.back(); }
  int32 FontNumber() const { return fFont.empty() ? fStyle.font : fFont.back(); }
  int32 Pen() const { return fPen.empty() ? fStyle.pen : fPen.back(); }
  qv_color Color() const { return fColor.empty() ? fStyle.color : fColor.back(); }
  BFont* FontObject() const { return fStyle.fontObject; }

  // Applies a tag whose characters start at `positions` (one per character).
  void Apply(const Tag& tag, const char* const* positions)
  {
    switch (tag.kind) {
      case TagKind::PushFace:
        fFace.push_back(static_cast<int16>(Face() | tag.face));
        break;
      case TagKind::PopFace:
        Pop(fFace);
        break;
      case TagKind::PushFont:
        // Any value outside 0 to 4 selects font 0 when the font is taken.
        fFont.push_back(static_cast<int16>(static_cast<unsigned char>(*positions[6]) - '0'));
        break;
      case TagKind::PopFont:
        Pop(fFont);
        break;
      case TagKind::PushPen:
        fPen.push_back(static_cast<int16>(HexDigits(positions, 5, 2)));
        break;
      case TagKind::PopPen:
        Pop(fPen);
        break;
      case TagKind::PushColor:
        fColor.push_back(qv_color(HexDigits(positions, 7, 8)));
        fPen.push_back(-1);
        break;
      case TagKind::PopColor:
        Pop(fColor);
        Pop(fPen);
        break;
    }
  }

private:
  template <typename T>
  static void Pop(std::vector<T>& stack)
  {
    if (!stack.empty()) stack.pop_back();
  }

  const qv_text_style& fStyle;
  std::vector<int16> fFace;
  std::vector<int16> fFont;
  std::vector<int16> fPen;
  std::vector<qv_color> fColor;
};

// The font of a run: the style's font object or the numbered font, with
// bold and italic from the face flags and whole-pixel advances.
BFont RunFont(const TextState& state)
{
  BFont font(state.FontObject() != nullptr ? *state.FontObject()
                                           : Settings().Font(state.FontNumber()));
  uint16 face = font.Face() & ~static_cast<uint16>(B_REGULAR_FACE);
  if ((state.Face() & QV_FACE_ITALIC) != 0) face |= B_ITALIC_FACE;
  if ((state.Face() & QV_FACE_BOLD) != 0) face |= B_BOLD_FACE;
  font.SetFace(face);
  font.SetSpacing(B_BITMAP_SPACING);
  return font;
}

// `bytes` bytes of `text` cut to `width` pixels with `mode`.
std::string Truncated(const BFont& font, const char* text, int32 bytes, qv_truncate mode,
                      float width)
{
  // The platform's result needs the text's length plus room for the
  // ellipsis and the terminator.
  std::vector<char> source(static_cast<size_t>(bytes) + 7, '\0');
  std::vector<char> result(static_cast<size_t>(bytes) + 7, '\0');
  memcpy(source.data(), text, static_cast<size_t>(bytes));
  const char* sources[1] = {source.data()};
  char* results[1] = {result.data()};
  font.GetTruncatedStrings(sources, 1, static_cast<uint32>(mode), width, results);
  return std::string(result.data());
}

// Walks the line [p, end) for at most `maxChars` characters (negative: no
// limit), handing each stretch of one style to `run(text, bytes, state)`,
// the last one even when it is empty. Answers the characters counted (tags
// do not count).
template <typename RunFn>
int32 WalkLine(const char* p, const char* end, int32 maxChars, bool tags, TextState& state,
               RunFn&& run)
{
  const char* runStart = p;
  int32 count = 0;
  while ((maxChars < 0 || count < maxChars) && p < end) {
    const Tag* tag = tags && end - p >= 4 ? FindTag(p) : nullptr;
    if (tag == nullptr) {
      p += CharBytes(p);
      count++;
      continue;
    }
    const char* positions[kLongestTag];
    const char* q = p;
    int32 i = 0;
    for (; i < tag->length && q < end; i++) {
      positions[i] = q;
      q += CharBytes(q);
    }
    if (i < tag->length) break;  // a tag cut by the line's end ends the line before it
    run(runStart, static_cast<int32>(p - runStart), state);
    state.Apply(*tag, positions);
    p = q;
    runStart = p;
  }
  run(runStart, static_cast<int32>(p - runStart), state);
  return count;
}

// Walks `text` line by line, at most `len` characters (negative: all),
// calling `line(start, end, maxChars)`, which answers the characters it
// counted. A line ends at its newline, so its text never runs into the next.
template <typename LineFn>
void WalkLines(const char* text, int32 len, LineFn&& line)
{
  if (len == 0) return;
  const char* p = text;
  for (;;) {
    bool newline = false;
    const char* end = LineEnd(p, &newline);
    int32 counted = line(p, end, len);
    if (!newline) return;
    if (len >= 0) {
      len -= counted + 1;
      if (len <= 0) return;
    }
    p = end + 1;
  }
}

qv_text_style DefaultStyle(qv_font font, qv_pen pen)
{
  return qv_text_style{font, 0, pen, qv_color(), nullptr};
}

}  // namespace

QVPoint<int32> QVToolKit::StringSize(const char* text, int32* ascent, qv_text_style* style,
                                     int32 width, qv_truncate trunc, bool tags)
{
  if (text == nullptr) return QVPoint<int32>(0, 0);
  return StringSize(text, -1, ascent, style, width, trunc, tags);
}

QVPoint<int32> QVToolKit::StringSize(const char* text, int32 len, int32* ascent,
                                     qv_text_style* style, int32 width, qv_truncate trunc,
                                     bool tags)
{
  QVPoint<int32> size(0, 0);
  int32 lastAscent = 0;
  if (text != nullptr) {
    const qv_text_style base = style != nullptr ? *style : DefaultStyle(fFont, kMeasurePen);
    WalkLines(text, len, [&](const char* start, const char* end, int32 maxChars) {
      TextState state(base);
      QVPoint<int32> line(0, 0);
      int32 lineAscent = 0;
      float x = 0.0f;
      int32 counted = WalkLine(start, end, maxChars, tags, state,
                               [&](const char* run, int32 bytes, const TextState& s) {
        BFont font = RunFont(s);
        float runWidth = 0.0f;
        if (width < 0) {
          runWidth = font.StringWidth(run, bytes);
        } else if (x < width) {
          runWidth = font.StringWidth(Truncated(font, run, bytes, trunc, width - x).c_str());
          x += runWidth;
        }
        line.x += static_cast<int32>(runWidth);
        line.y = std::max(line.y, static_cast<int32>(font.Size()));
        font_height height;
        font.GetHeight(&height);
        lineAscent = std::max(lineAscent, static_cast<int32>(0.9f * height.ascent));
      });
      size.x = std::max(size.x, line.x);
      size.y += line.y;
      lastAscent = lineAscent;
      return counted;
    });
  }
  if (ascent != nullptr) *ascent = lastAscent;
  return size;
}

void QVToolKit::DrawString(const char* text, QVPoint<int32> at, qv_text_style* style,
                           int32 width, qv_truncate trunc, bool tags)
{
  if (text == nullptr) return;
  DrawString(text, -1, at, style, width, trunc, tags);
}

void QVToolKit::DrawString(const char* text, int32 len, QVPoint<int32> at,
                           qv_text_style* style, int32 width, qv_truncate trunc, bool tags)
{
  BView* view = View();
  if (text == nullptr || view == nullptr) return;
  const qv_text_style base = style != nullptr ? *style : DefaultStyle(fFont, fHighPen);
  QVPoint<int32> position = at;
  int32 lineHeight = 0;  // the tallest run so far in this call
  WalkLines(text, len, [&](const char* start, const char* end, int32 maxChars) {
    if (start != text) position = QVPoint<int32>(at.x, position.y + lineHeight);
    TextState state(base);
    float x = 0.0f;
    return WalkLine(start, end, maxChars, tags, state,
                    [&](const char* run, int32 bytes, const TextState& s) {
      if (s.Pen() >= 0)
        SetHighPen(s.Pen());
      else
        SetHighColor(s.Color());
      BFont font = RunFont(s);
      view->SetFont(&font, B_FONT_ALL);
      lineHeight = std::max(lineHeight, static_cast<int32>(font.Size()));

      const BPoint from(position.x, position.y);
      bool drawn = false;
      if (width < 0) {
        view->DrawString(run, bytes, from);
        drawn = bytes > 0;
      } else if (x < width) {
        std::string cut = Truncated(font, run, bytes, trunc, width - x);
        view->DrawString(cut.c_str(), static_cast<int32>(cut.size()), from);
        drawn = !cut.empty();
        if (drawn) x += view->PenLocation().x - from.x;
      }
      // An empty run leaves the pen where it is and draws no lines either.
      if (!drawn) return;
      const int32 penX = static_cast<int32>(view->PenLocation().x);
      if ((s.Face() & QV_FACE_UNDERLINE) != 0)
        view->StrokeLine(BPoint(position.x, position.y + 1), BPoint(penX - 1, position.y + 1));
      if ((s.Face() & QV_FACE_STRIKEOUT) != 0) {
        font_height height;
        font.GetHeight(&height);
        const int32 y = position.y - static_cast<int32>(0.5f * height.ascent);
        view->StrokeLine(BPoint(position.x, y), BPoint(penX - 1, y));
      }
      // The lines moved the platform pen; it goes back to the end of the text.
      position = QVPoint<int32>(penX, position.y);
      view->MovePenTo(BPoint(penX, position.y));
    });
  });
}

QVPoint<int32> QVToolKit::CharSize(const char* text, qv_font font, qv_text_style*)
{
  const BFont& f = Settings().Font(font);
  const float width = text != nullptr ? f.StringWidth(text) : 0.0f;
  return QVPoint<int32>(static_cast<int32>(width), static_cast<int32>(f.Size()));
}

void QVToolKit::DrawStringFast(const char* text, QVPoint<int32>& at, BFont* font,
                               qv_color* color, int32 width)
{
  BView* view = View();
  if (text == nullptr || font == nullptr || view == nullptr) return;

  // The cut text goes into the container's buffer (or one of the same size
  // here). The platform's cut needs the text's length plus 3 bytes, so a
  // longer text is first bounded at a character boundary; such a text is far
  // wider than any cell, and when its first part would fit all the same it is
  // still cut so that the ellipsis shows that text is missing.
  constexpr int32 kBufferSize = QVContainer::kCharBufferSize;
  constexpr int32 kLongestSource = kBufferSize - 4;
  char local[kBufferSize];
  char* buffer = Container() != nullptr ? Container()->CharBuffer() : local;
  char head[kBufferSize];
  const char* source = text;
  float room = static_cast<float>(width);
  const size_t length = strnlen(text, static_cast<size_t>(kLongestSource) + 1);
  if (length > static_cast<size_t>(kLongestSource)) {
    int32 cut = kLongestSource;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    memcpy(head, text, static_cast<size_t>(cut));
    head[cut] = '\0';
    source = head;
    room = std::min(room, font->StringWidth(head) - 1.0f);
  }
  char* results[1] = {buffer};
  font->GetTruncatedStrings(&source, 1, B_TRUNCATE_END, room, results);

  view->SetHighColor(color != nullptr ? color->RGBColor() : rgb_color{0, 0, 0, 255});
  view->SetFont(font, B_FONT_ALL);
  const BPoint where(at.x, at.y);
  if ((font->Flags() & B_DISABLE_ANTIALIASING) != 0) {
    view->SetDrawingMode(B_OP_COPY);
    view->DrawString(buffer, where);
    view->SetDrawingMode(B_OP_OVER);
  } else {
    view->DrawString(buffer, where);
  }
}
