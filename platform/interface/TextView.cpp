// BTextView: the text and its style runs, line layout, drawing and the
// programming interface. Editing by mouse and keys, the clipboard, undo,
// input methods and drag and drop are in TextView_Editing.cpp.
#include "TextView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "Region.h"
#include "ScrollBar.h"
#include "TextViewPrivate.h"
#include "Window.h"

using namespace interface_private;

// ---- construction ----

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags) {
  Init(textRect, nullptr, nullptr);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
                     const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags) {
  Init(textRect, initialFont, initialColor);
}

// Sets every default before the first layout. The metrics must exist before LayoutAll measures
// text, and fStyles must hold one run at offset 0, because much of the code reads a run without
// checking for an empty list. Subclass settings such as one-line mode are applied after this.
void BTextView::Init(BRect textRect, const BFont* font, const rgb_color* color) {
  fMetrics = std::make_unique<Metrics>();
  fTextRect = textRect;
  fInsetLeft = fInsetTop = fInsetRight = fInsetBottom = 0;
  fUsesInsets = false;
  fSelStart = fSelEnd = fAnchor = 0;
  fCaretX = -1;
  fEditable = fSelectable = fWordWrap = fDoesUndo = true;
  fStylable = fAutoindent = fResizable = fOneLine = false;
  fAlignment = B_ALIGN_LEFT;
  fTabWidth = 28.0f;
  // The largest int32 stands for no limit.
  fMaxBytes = INT32_MAX;
  fResizeView = nullptr;
  fTracking = false;
  fClickCount = 0;
  fClickStart = fClickEnd = 0;
  fMayDrag = false;
  fComposeStart = fComposeLength = 0;
  fComposing = false;
  fActive = false;
  Style style;
  style.offset = 0;
  style.font = font != nullptr ? *font : *be_plain_font;
  style.color = color != nullptr ? *color : rgb_color{0, 0, 0, 255};
  fStyles.push_back(style);
  // The view's own font is kept equal to the first style's.
  SetFont(&style.font);
  LayoutAll();
}

BTextView::~BTextView() = default;

void BTextView::AttachedToWindow() {
  BView::AttachedToWindow();
  BWindow* window = Window();
  fActive = window != nullptr && window->IsActive();
  // Laid out once more because scroll bars and redrawing are skipped while there is no window.
  LayoutAll();
}

// A mouse drag cannot go on without the window.
void BTextView::DetachedFromWindow() {
  fTracking = false;
  BView::DetachedFromWindow();
}

void BTextView::FrameResized(float width, float height) {
  // Insets are measured from the bounds, so a new size gives a new text rectangle and perhaps new
  // line breaks. A rectangle set by SetTextRect stays as it is, and only the scroll bars need the
  // new size.
  if (fUsesInsets) SetInsets(fInsetLeft, fInsetTop, fInsetRight, fInsetBottom);
  UpdateScrollBars();
  BView::FrameResized(width, height);
}

// ---- text and style runs ----

int32 BTextView::Clamp(int32 offset) const {
  // Every offset from a caller passes through here or an equivalent check, so that edits do not
  // split a character. In "aé", where é takes bytes 1 and 2, offset 2 becomes 1 and offset 3, the
  // end, stays.
  int32 length = TextLength();
  if (offset < 0) return 0;
  if (offset >= length) return length;
  // Back to the start of the character the offset falls in.
  while (offset > 0 && IsContinuationByte(fText[offset])) offset--;
  return offset;
}

// Steps back over a whole UTF-8 character: from 3 in "aé" to 1. At the start it stays at 0.
int32 BTextView::PreviousChar(int32 offset) const {
  offset = Clamp(offset);
  if (offset == 0) return 0;
  offset--;
  while (offset > 0 && IsContinuationByte(fText[offset])) offset--;
  return offset;
}

// From 1 in "aé" this skips the continuation byte at 2 and returns 3. At the end it stays there.
int32 BTextView::NextChar(int32 offset) const {
  int32 length = TextLength();
  offset = Clamp(offset);
  if (offset >= length) return length;
  offset++;
  while (offset < length && IsContinuationByte(fText[offset])) offset++;
  return offset;
}

// The run in effect at an offset is the last one starting at or before it. With runs at 0, 5 and
// 9, offset 4 gives run 0, offset 5 run 1 and offset 20 run 2.
int32 BTextView::RunIndexAt(int32 offset) const {
  auto it = std::upper_bound(fStyles.begin(), fStyles.end(), offset,
                             [](int32 value, const Style& s) { return value < s.offset; });
  return it == fStyles.begin() ? 0 : static_cast<int32>(it - fStyles.begin()) - 1;
}

// A copy of the runs that touch the range, with offsets counted from its start. With runs at 0, 5
// and 9, the range 3 to 9 gives offsets 0 and 2; the run at 9 starts at the excluded end.
// ApplyStyles takes its styles in the same form.
std::vector<BTextView::Style> BTextView::StylesIn(int32 from, int32 to) const {
  std::vector<Style> result;
  if (to <= from) return result;
  for (int32 i = RunIndexAt(from); i < static_cast<int32>(fStyles.size()); i++) {
    if (fStyles[i].offset >= to) break;
    Style style = fStyles[i];
    style.offset = std::max(0, style.offset - from);
    result.push_back(style);
  }
  return result;
}

// `styles` (offsets relative to `offset`) cover `length` bytes from `offset`;
// the text after the range keeps the style it had. Only the runs of the
// range and their neighbours change: an edit in a long text with many runs
// costs no pass over all of them.
void BTextView::ApplyStyles(int32 offset, int32 length, const std::vector<Style>& styles) {
  if (length <= 0 || styles.empty()) return;
  int32 end = offset + length;
  // Copied before any run changes. With A at 0 and B at 10, placing X on 3 to 7 must give A 0, X
  // 3, A 7, B 10; the A at 7 comes from this copy.
  Style after = fStyles[RunIndexAt(end)];
  auto byOffset = [](const Style& a, const Style& b) { return a.offset < b.offset; };
  // The runs starting inside offset..end (both included) give way.
  Style key;
  key.offset = offset;
  auto first = std::lower_bound(fStyles.begin(), fStyles.end(), key, byOffset);
  key.offset = end;
  // Includes a run starting exactly at the end, since the copy placed there takes over its style.
  // Without that, two runs would share one offset.
  auto last = std::upper_bound(first, fStyles.end(), key, byOffset);
  std::vector<Style> placed;
  placed.reserve(styles.size() + 1);
  for (const Style& s : styles) {
    if (s.offset >= length) continue;
    placed.push_back(s);
    placed.back().offset = offset + std::max(0, s.offset);
  }
  std::stable_sort(placed.begin(), placed.end(), byOffset);
  after.offset = end;
  // When the range reaches the end of the text, this run covers nothing and NormalizeRuns drops
  // it.
  placed.push_back(after);
  int32 at = static_cast<int32>(first - fStyles.begin());
  int32 removed = static_cast<int32>(last - first);
  int32 added = static_cast<int32>(placed.size());
  // Old places are reused and the tail of the list moves once, by the difference. Inserting
  // invalidates the iterators, which is why the position is also held as an index.
  if (added <= removed) {
    std::move(placed.begin(), placed.end(), first);
    fStyles.erase(first + added, last);
  } else {
    std::move(placed.begin(), placed.begin() + removed, first);
    fStyles.insert(fStyles.begin() + at + removed, placed.begin() + removed, placed.end());
  }
  NormalizeRuns(at, at + added);
}

void BTextView::ApplyRunArray(int32 offset, int32 length, const text_run_array* runs) {
  // A view that is not stylable ignores runs and keeps its single style.
  if (runs == nullptr || runs->count <= 0 || !fStylable) return;
  std::vector<Style> styles;
  for (int32 i = 0; i < runs->count; i++) {
    Style s;
    s.offset = runs->runs[i].offset;
    s.font = runs->runs[i].font;
    s.color = runs->runs[i].color;
    styles.push_back(s);
  }
  // The caller's runs may come in any order, but the first must cover the start of the range, so
  // after sorting it is pulled back to 0.
  std::stable_sort(styles.begin(), styles.end(),
                   [](const Style& a, const Style& b) { return a.offset < b.offset; });
  if (!styles.empty()) styles.front().offset = 0;
  ApplyStyles(offset, length, styles);
}

// Keeps the runs sorted, starting at 0, inside the text, one per offset and
// never two alike in a row.
void BTextView::NormalizeRuns() { NormalizeRuns(0, static_cast<int32>(fStyles.size())); }

// The same for the runs first..last (indexes, last excluded) when the runs
// before and after them already keep those rules: the runs just outside are
// looked at too, since a changed run may now match one of them.
void BTextView::NormalizeRuns(int32 first, int32 last) {
  int32 length = TextLength();
  int32 count = static_cast<int32>(fStyles.size());
  // One more run on each side, as the neighbours may have become equal to a changed run. For
  // example A 0, B 5, B 9, C 12 becomes A 0, B 5, C 12.
  first = std::max<int32>(0, first - 1);
  last = std::min<int32>(count, last + 1);
  if (first >= last) return;
  std::vector<Style> kept;
  kept.reserve(static_cast<size_t>(last - first));
  // The run before the window: never changed, only compared with.
  const Style* before = first > 0 ? &fStyles[first - 1] : nullptr;
  auto previous = [&]() -> const Style* { return kept.empty() ? before : &kept.back(); };
  bool cut = false;  // a run past the end of the text: all after it go
  for (int32 i = first; i < last; i++) {
    Style run = fStyles[i];
    const Style* prior = previous();
    if (prior != nullptr && run.offset >= length && length > 0) {
      cut = true;
      break;
    }
    // The very first run covers the start of the text whatever its offset was.
    if (prior == nullptr) run.offset = 0;
    // Of two runs at one offset the later wins, so a style placed last replaces the earlier one.
    if (!kept.empty() && kept.back().offset == run.offset) {
      kept.back() = run;
    } else if (prior != nullptr && prior->SameAs(run)) {
      continue;
    } else {
      kept.push_back(run);
    }
    // A run replaced at an offset may now match the one before it.
    if (kept.size() >= 2 && kept[kept.size() - 2].SameAs(kept.back()))
      kept.pop_back();
    else if (kept.size() == 1 && before != nullptr && before->SameAs(kept.back()))
      kept.pop_back();
  }
  // The runs are sorted, so once one starts at or past the end of the text all later ones do too,
  // and the removal extends to the end of the list.
  int32 end = cut ? count : last;
  // At least one run must remain for RunIndexAt and its callers.
  if (first == 0 && kept.empty()) kept.push_back(fStyles.front());
  // The run just after the window may equal the last one kept, or the one before the window if
  // none was kept. It then goes as well.
  if (!cut && end < count && !kept.empty() && fStyles[end].SameAs(kept.back())) end++;
  if (!cut && end < count && kept.empty() && before != nullptr && fStyles[end].SameAs(*before)) end++;
  int32 kept_count = static_cast<int32>(kept.size());
  if (kept_count <= end - first) {
    std::move(kept.begin(), kept.end(), fStyles.begin() + first);
    fStyles.erase(fStyles.begin() + first + kept_count, fStyles.begin() + end);
  } else {
    std::move(kept.begin(), kept.begin() + (end - first), fStyles.begin() + first);
    fStyles.insert(fStyles.begin() + end, kept.begin() + (end - first), kept.end());
  }
  // An empty text keeps one run, which holds the style for the next insertion.
  if (length == 0) fStyles.resize(1);
}

std::string BTextView::CleanText(const char* text, int32 length) const {
  std::string clean = CleanUtf8(text, length);
  // Each newline becomes one blank, so this step does not change the length.
  if (fOneLine)
    std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return clean;
}

// How many bytes of `text` fit under the byte limit when `replacedBytes`
// of the text go, cut back to a character boundary.
int32 BTextView::FitToMax(const std::string& text, int32 replacedBytes) const {
  // In 64 bits, so that the largest limit cannot overflow. With a limit of 10 and 8 bytes present,
  // two bytes of "aé" would fit; the second is the first half of é, so the result is 1.
  int64 room = static_cast<int64>(fMaxBytes) - (TextLength() - replacedBytes);
  if (room <= 0) return 0;
  if (room >= static_cast<int64>(text.size())) return static_cast<int32>(text.size());
  int32 fit = static_cast<int32>(room);
  while (fit > 0 && IsContinuationByte(text[fit])) fit--;
  return fit;
}

// The order matters: clean and cut the text, pick its style from the old runs, insert the bytes,
// move the later runs, style the new range, move the marks, then lay out. Layout comes last
// because it measures with the final runs. If nothing is left after cleaning and cutting, nothing
// changes.
void BTextView::InsertText(const char* text, int32 length, int32 offset,
                           const text_run_array* runs) {
  if (text == nullptr || length <= 0) return;
  offset = Clamp(offset);
  std::string clean = CleanText(text, length);
  clean.resize(FitToMax(clean, 0));
  int32 count = static_cast<int32>(clean.size());
  if (count == 0) return;
  // The new text takes the style of the text it follows (or the one waiting
  // for typed text); the text after it keeps its own.
  Style inserted = fTypingStyle ? *fTypingStyle : fStyles[RunIndexAt(offset > 0 ? offset - 1 : 0)];
  fText.insert(static_cast<size_t>(offset), clean);
  int32 moved = RunIndexAt(offset);
  // A run that starts before the insertion point contains it and stays, and the run at 0 has to
  // stay too. A run starting exactly at the point moves: with B at 5, inserting 3 bytes at 5 puts
  // B at 8 and leaves the new bytes to the run before.
  if (fStyles[moved].offset < offset || fStyles[moved].offset == 0) moved++;
  for (size_t i = static_cast<size_t>(moved); i < fStyles.size(); i++) fStyles[i].offset += count;
  if (fStylable) {
    inserted.offset = 0;
    // The inherited style goes on first, then the caller's runs over it, so missing or empty runs
    // leave the inherited one. Without stylable text the single run already covers the new bytes.
    ApplyStyles(offset, count, {inserted});
    ApplyRunArray(offset, count, runs);
  }
  int32 around = RunIndexAt(offset);
  NormalizeRuns(around, around + 2);
  // A mark exactly at the insertion point stays in front of the new text. A caller that wants the
  // caret behind it must set the selection, as Insert does.
  auto shift = [offset, count](int32& mark) {
    if (mark > offset) mark += count;
  };
  shift(fSelStart);
  shift(fSelEnd);
  shift(fAnchor);
  // Nothing was replaced, so the old range is empty and the new one is count bytes long.
  Relayout(offset, offset, offset + count);
}

// Takes the ends in either order. With A at 0, B at 4 and C at 8, deleting 2 to 6 leaves A 0, B 2,
// C 4: the run inside goes, C moves back by 4, and B starts again at 2 for the bytes that were 6
// and 7.
void BTextView::DeleteText(int32 fromOffset, int32 toOffset) {
  int32 from = Clamp(std::min(fromOffset, toOffset));
  int32 to = Clamp(std::max(fromOffset, toOffset));
  if (to <= from) return;
  int32 count = to - from;
  // The style in effect at `to` starts again at `from` (even at the start
  // of the text: the bytes left keep their style). With nothing after the
  // range, the text left empty keeps the style it started with.
  const int32 length = TextLength();
  Style atTo = fStyles[RunIndexAt(to < length ? to : from)];
  fText.erase(static_cast<size_t>(from), static_cast<size_t>(count));
  // Only the runs from `from` on change: those inside the range go, those
  // after it move back.
  auto byOffset = [](const Style& a, int32 value) { return a.offset < value; };
  auto first = std::lower_bound(fStyles.begin(), fStyles.end(), from, byOffset);
  auto last = std::lower_bound(first, fStyles.end(), to, byOffset);
  int32 at = static_cast<int32>(first - fStyles.begin());
  first = fStyles.erase(first, last);
  for (auto it = first; it != fStyles.end(); ++it) it->offset -= count;
  // If a run starting at the end of the range has just moved to from, it already sets the style
  // there, and a second run would duplicate the offset.
  if (first == fStyles.end() || first->offset != from) {
    atTo.offset = from;
    fStyles.insert(first, atTo);
  }
  NormalizeRuns(at, at + 1);
  // Marks behind the range move back by its length and marks inside it fall to its start. After
  // deleting 2 to 6, a mark at 9 becomes 5 and one at 5 becomes 2.
  auto shift = [from, to, count](int32& mark) {
    if (mark >= to)
      mark -= count;
    else if (mark > from)
      mark = from;
  };
  shift(fSelStart);
  shift(fSelEnd);
  shift(fAnchor);
  Relayout(from, to, from);
}

void BTextView::SetText(const char* text, const text_run_array* runs) {
  SetText(text, text != nullptr ? static_cast<int32>(strlen(text)) : 0, runs);
}

// Replaces the text directly rather than through InsertText and DeleteText, so overrides of those
// hooks are not called. The first run's style is kept for the new text, while undo, composition
// and selection, which refer to the old text, are dropped.
void BTextView::SetText(const char* text, int32 length, const text_run_array* runs) {
  fUndo.reset();
  fComposing = false;
  Style first = fStyles.front();
  fText.clear();
  fStyles.assign(1, first);
  fSelStart = fSelEnd = fAnchor = 0;
  std::string clean = CleanText(text != nullptr ? text : "", std::max<int32>(0, length));
  // fText is empty at this point, so the whole byte limit is available.
  clean.resize(FitToMax(clean, 0));
  fText.swap(clean);
  if (fStylable) ApplyRunArray(0, TextLength(), runs);
  NormalizeRuns();
  LayoutAll();
  if (Window() != nullptr) ScrollTo(0, 0);
  Invalidate();
}

void BTextView::Insert(const char* text, const text_run_array* runs) {
  Insert(text, text != nullptr ? static_cast<int32>(strlen(text)) : 0, runs);
}

// Replaces the selection, if there is one, and leaves the caret after the new text.
void BTextView::Insert(const char* text, int32 length, const text_run_array* runs) {
  if (text == nullptr || length <= 0) return;
  fUndo.reset();
  int32 from = fSelStart, to = fSelEnd;
  if (to > from) DeleteText(from, to);
  int32 before = TextLength();
  InsertText(text, length, from, runs);
  // Measured by how much the text grew, since cleaning and the byte limit can make the insertion
  // shorter than length.
  int32 end = from + (TextLength() - before);
  SetSelection(end, end, false);
}

// Leaves the selection on the same characters: InsertText moves its marks if they lie behind the
// offset.
void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs) {
  if (text == nullptr || length <= 0) return;
  fUndo.reset();
  InsertText(text, length, Clamp(offset), runs);
}

void BTextView::Delete() {
  if (fSelEnd <= fSelStart) return;
  fUndo.reset();
  DeleteText(fSelStart, fSelEnd);
}

void BTextView::Delete(int32 startOffset, int32 endOffset) {
  fUndo.reset();
  DeleteText(startOffset, endOffset);
}

const char* BTextView::Text() const { return fText.c_str(); }
int32 BTextView::TextLength() const { return static_cast<int32>(fText.size()); }

// The buffer needs room for length + 1 bytes, because a zero follows the copied text. Offsets are
// limited to the text but not moved to character boundaries, so a range may cut a character.
void BTextView::GetText(int32 offset, int32 length, char* buffer) const {
  if (buffer == nullptr) return;
  buffer[0] = '\0';
  if (length <= 0) return;
  int32 from = std::clamp<int32>(offset, 0, TextLength());
  int32 count = std::min<int32>(length, TextLength() - from);
  memcpy(buffer, fText.data() + from, static_cast<size_t>(count));
  buffer[count] = '\0';
}

char BTextView::ByteAt(int32 offset) const {
  if (offset < 0 || offset >= TextLength()) return 0;
  return fText[offset];
}

// ---- layout ----

float BTextView::WrapWidth() const {
  // Without wrapping, a width no text reaches, so BreakLine stops at newlines alone.
  return fWordWrap && !fOneLine ? std::max(1.0f, fTextRect.Width()) : 1e30f;
}

// Only a tab depends on x, which counts from the left of the line. With stops every 28 pixels, a
// tab at 30 ends at 56 and advances 26; one standing on a stop goes to the next. BreakLine
// measures tabs the same way, and the two must agree or the caret drifts from the text.
float BTextView::AdvanceOf(uint32 character, int32 runIndex, float x) const {
  if (character == '\t') {
    float tab = fTabWidth > 0 ? fTabWidth : 28.0f;
    float next = (std::floor(x / tab) + 1) * tab;
    return std::max(next - x, 1.0f);
  }
  if (character < 0x20) return 0;
  return fMetrics->For(fStyles[runIndex].font).Advance(character);
}

// Finds where the line starting at `start` ends (the start of the next):
// after a newline, after the last blank that fits, or inside a word too
// wide for the line. Blanks at a break hang past the edge.
int32 BTextView::BreakLine(int32 start, float* width, float* ascent, float* descent) const {
  const int32 length = TextLength();
  const float wrap = WrapWidth();
  const char* text = fText.data();
  int32 run = RunIndexAt(start);
  int32 nextRun = run + 1 < static_cast<int32>(fStyles.size()) ? fStyles[run + 1].offset : INT32_MAX;
  const FontMetrics* metrics = &fMetrics->For(fStyles[run].font);
  // Leading counts as part of the descent, here and wherever a run changes, so it adds to the
  // line's height below the baseline.
  float asc = metrics->ascent, desc = metrics->descent + metrics->leading;
  float x = 0, widthAtBreak = 0;
  float inked = 0;  // the width up to the last character that is not blank
  int32 lastBreak = -1;
  int32 i = start;
  int32 end = length;
  while (i < length) {
    // A line is as tall as its tallest run. Each run is counted when its first byte is reached,
    // which includes one whose word then moves to the next line.
    while (i >= nextRun) {
      run++;
      nextRun = run + 1 < static_cast<int32>(fStyles.size()) ? fStyles[run + 1].offset : INT32_MAX;
      metrics = &fMetrics->For(fStyles[run].font);
      asc = std::max(asc, metrics->ascent);
      desc = std::max(desc, metrics->descent + metrics->leading);
    }
    unsigned char byte = static_cast<unsigned char>(text[i]);
    // The newline belongs to the line it ends; the next line starts after it.
    if (byte == '\n') {
      end = i + 1;
      break;
    }
    int32 size = 1;
    uint32 c = byte < 0x80 ? byte : DecodeUtf8(text + i, length - i, &size);
    float w;
    if (c == '\t') {
      float tab = fTabWidth > 0 ? fTabWidth : 28.0f;
      w = std::max((std::floor(x / tab) + 1) * tab - x, 1.0f);
    } else {
      w = c < 0x20 ? 0 : metrics->Advance(c);
    }
    // A blank does not cause a break, even past the edge; it only marks a place where one may
    // happen.
    if (c == ' ' || c == '\t') {
      widthAtBreak = x;
      x += w;
      lastBreak = i + size;
      i += size;
      continue;
    }
    // With characters 10 wide and room for 45, "ab cdef" overflows at d. The line then ends at
    // offset 3, after the blank, with a width of 20, and the next starts at c. Requiring i > start
    // puts at least one character on each line, without which a very narrow view would loop
    // forever.
    if (x + w > wrap && i > start) {
      if (lastBreak > start) {
        end = lastBreak;
        inked = std::min(inked, widthAtBreak);
      } else {
        // No blank to break at, so the word is split in front of the character that does not fit.
        end = i;
        inked = x;
      }
      break;
    }
    x += w;
    inked = x;
    i += size;
  }
  if (width != nullptr) *width = inked;
  if (ascent != nullptr) *ascent = asc;
  if (descent != nullptr) *descent = desc;
  return end;
}

// With no old lines to join, Relayout runs to the end of the text.
void BTextView::LayoutAll() {
  fLines.clear();
  Relayout(0, 0, TextLength());
}

// Lays out again the lines around a change that replaced the old bytes
// from..oldTo with from..newTo. Lines are broken anew from the line before
// the change until a line starts where an old line (moved by the change)
// started; the old lines from there on are kept, moved.
void BTextView::Relayout(int32 from, int32 oldTo, int32 newTo) {
  // Example without wrapping: lines start at 0, 10, 20 and 30 and one byte is inserted at 12.
  // Breaking restarts at 10 and reaches 21, which is the old 20 moved by one. The last two lines
  // are kept and become 21 and 31.
  const int32 delta = newTo - oldTo;
  const int32 length = TextLength();
  int32 first = 0;
  if (!fLines.empty()) {
    auto it = std::upper_bound(fLines.begin(), fLines.end(), from,
                               [](int32 value, const Line& l) { return value < l.offset; });
    first = std::max<int32>(0, static_cast<int32>(it - fLines.begin()) - 1);
    // A shorter word may now fit on the line before.
    if (first > 0 && fWordWrap) first--;
  }
  int32 start = fLines.empty() ? 0 : fLines[first].offset;
  float top = fLines.empty() ? 0 : fLines[first].top;
  std::vector<Line> fresh;
  int32 resume = -1;  // the old line the fresh lines join
  int32 oldCount = static_cast<int32>(fLines.size());
  while (true) {
    // Only a line that starts inside the text can be an old line moved:
    // the end of the text is no break of its own.
    if (start >= newTo && start > from && start < length && !fLines.empty()) {
      // Lines after the change break as before once one starts at the same character, since a
      // break depends only on the text from the line's start. The old starts are sorted, so a
      // binary search finds the match.
      int32 oldOffset = start - delta;
      auto it = std::lower_bound(fLines.begin() + first, fLines.end(), oldOffset,
                                 [](const Line& l, int32 value) { return l.offset < value; });
      if (it != fLines.end() && it->offset == oldOffset && oldOffset >= oldTo) {
        resume = static_cast<int32>(it - fLines.begin());
        break;
      }
    }
    if (start >= length) {
      // A text that ends in a newline needs a line of no width after it, so that the caret has
      // somewhere to stand. An empty text gets one for the same reason.
      if (start == 0 || fText[length - 1] == '\n' || fresh.empty()) {
        // The empty line after a final newline (or of an empty text).
        const FontMetrics& m = fMetrics->For(fStyles[RunIndexAt(length)].font);
        Line line{length, top, m.ascent, std::ceil(m.ascent + m.descent + m.leading), 0};
        fresh.push_back(line);
      }
      break;
    }
    Line line;
    float asc, desc;
    int32 end = BreakLine(start, &line.width, &asc, &desc);
    line.offset = start;
    line.top = top;
    line.ascent = asc;
    // Heights are whole pixels, so the tops, which add them up, are too.
    line.height = std::ceil(asc + desc);
    fresh.push_back(line);
    top += line.height;
    start = end;
  }
  float oldEndTop = 0;
  // Read before the erase below, because resume is an index into the old list.
  if (resume >= 0) oldEndTop = fLines[resume].top;
  int32 replaceEnd = resume >= 0 ? resume : oldCount;
  fLines.erase(fLines.begin() + std::min(first, oldCount), fLines.begin() + replaceEnd);
  fLines.insert(fLines.begin() + std::min(first, static_cast<int32>(fLines.size())), fresh.begin(),
                fresh.end());
  if (resume >= 0) {
    // The kept lines move down or up by the change in height above them, and their offsets by the
    // change in length.
    float dy = top - oldEndTop;
    for (size_t i = first + fresh.size(); i < fLines.size(); i++) {
      fLines[i].offset += delta;
      fLines[i].top += dy;
    }
  }
  // Keeps one line at least, as functions such as GoToLine read a line after clamping its number.
  if (fLines.empty()) fLines.push_back(Line{0, 0, 0, 0, 0});
  UpdateScrollBars();
  if (Window() != nullptr) {
    // If as many lines came out as went in and nothing below moved, repainting the new lines is
    // enough. Otherwise everything from the first of them down is repainted.
    if (resume >= 0 && fresh.size() == static_cast<size_t>(replaceEnd - first) &&
        std::abs(top - oldEndTop) < 0.001f)
      InvalidateLines(first, first + static_cast<int32>(fresh.size()) - 1);
    else
      InvalidateFrom(first);
  }
  // Last, since it needs the widths of all lines and may resize the view.
  UpdateResize();
}

// Scroll bars targeting the view span the text: the vertical one its
// height, the horizontal one (without word wrap) its widest line.
void BTextView::UpdateScrollBars() {
  if (Window() == nullptr || fLines.empty()) return;
  BRect bounds = Bounds();
  if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
    // The top margin is counted again below the text. With a margin of 5, text 300 high and bounds
    // of height 99, which is 100 rows, the total is 310, the range ends at 210 and the proportion
    // is about 0.32.
    float total = fTextRect.top + TextHeight(0, CountLines() - 1) + fTextRect.top;
    float extent = std::max(0.0f, total - bounds.Height() - 1);
    bar->SetRange(0, extent);
    bar->SetProportion(total > 0 ? std::min(1.0f, (bounds.Height() + 1) / total) : 1.0f);
    float line = fLines.front().height > 0 ? fLines.front().height : 12;
    // A page is one line less than the view, so a line of the old page stays in sight.
    bar->SetSteps(line, std::max(line, bounds.Height() - line));
  }
  if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
    float widest = 0;
    // With wrapping, widest stays 0 and the text rectangle alone sets the width, which saves a
    // pass over the lines.
    if (!fWordWrap || fOneLine)
      for (const Line& l : fLines) widest = std::max(widest, l.width);
    float total = std::max(fTextRect.right, fTextRect.left + widest) + fTextRect.left;
    bar->SetRange(0, std::max(0.0f, total - bounds.Width() - 1));
    bar->SetProportion(total > 0 ? std::min(1.0f, (bounds.Width() + 1) / total) : 1.0f);
    bar->SetSteps(8, std::max(8.0f, bounds.Width() - 8));
  }
}

void BTextView::UpdateResize() {
  if (!fResizable || fLines.empty()) return;
  float widest = 0;
  for (const Line& line : fLines) widest = std::max(widest, line.width);
  float width = std::ceil(widest) + fTextRect.left * 2 + 3;
  // Resizing can lead back here through FrameResized, SetInsets and LayoutAll. The one-pixel test
  // ends that round once the width fits.
  if (std::abs(width - Bounds().Width()) >= 1) {
    ResizeTo(width, Bounds().Height());
    if (fResizeView != nullptr) fResizeView->ResizeTo(width + 4, fResizeView->Bounds().Height());
  }
}

float BTextView::LineLeft(int32 line) const {
  if (fAlignment == B_ALIGN_LEFT || line < 0 || line >= CountLines()) return 0;
  float room = fTextRect.Width() - fLines[line].width;
  if (room <= 0) return 0;
  return fAlignment == B_ALIGN_CENTER ? std::floor(room / 2) : room;
}

// The x of `offset` within its line, from the line's left.
float BTextView::XAt(int32 line, int32 offset) const {
  // Adds up advances from the start of the line, as BreakLine does, so the cost grows with the
  // line's length. Unlike the line's stored width, the result includes blanks hanging at the end.
  if (line < 0 || line >= CountLines()) return 0;
  int32 i = fLines[line].offset;
  offset = std::min(offset, TextLength());
  int32 run = RunIndexAt(i);
  float x = 0;
  while (i < offset) {
    while (run + 1 < static_cast<int32>(fStyles.size()) && fStyles[run + 1].offset <= i) run++;
    int32 size = 1;
    uint32 c = DecodeUtf8(fText.data() + i, TextLength() - i, &size);
    if (c == '\n') break;
    x += AdvanceOf(c, run, x);
    i += size;
  }
  return x;
}

int32 BTextView::CountLines() const { return static_cast<int32>(fLines.size()); }

int32 BTextView::CurrentLine() const { return LineAt(fSelStart); }

void BTextView::GoToLine(int32 lineNumber) {
  int32 line = std::clamp<int32>(lineNumber, 0, CountLines() - 1);
  Select(fLines[line].offset, fLines[line].offset);
}

int32 BTextView::LineAt(int32 offset) const {
  offset = std::clamp<int32>(offset, 0, TextLength());
  auto it = std::upper_bound(fLines.begin(), fLines.end(), offset,
                             [](int32 value, const Line& l) { return value < l.offset; });
  int32 line = std::max<int32>(0, static_cast<int32>(it - fLines.begin()) - 1);
  return std::min(line, CountLines() - 1);
}

// A point above the text gives the first line and one below it the last, so Draw may pass any
// rectangle.
int32 BTextView::LineAt(BPoint point) const {
  float y = point.y - fTextRect.top;
  auto it = std::upper_bound(fLines.begin(), fLines.end(), y,
                             [](float value, const Line& l) { return value < l.top; });
  int32 line = std::max<int32>(0, static_cast<int32>(it - fLines.begin()) - 1);
  return std::min(line, CountLines() - 1);
}

// Up to three rectangles: the first line from the start to the right edge, the full lines between,
// and the last line up to the end. A range within one line needs a single one. Right and bottom
// edges are inclusive, hence the -1.
void BTextView::GetTextRegion(int32 startOffset, int32 endOffset, BRegion* outRegion) const {
  if (outRegion == nullptr) return;
  outRegion->MakeEmpty();
  int32 from = Clamp(std::min(startOffset, endOffset));
  int32 to = Clamp(std::max(startOffset, endOffset));
  if (from == to) return;
  float fromHeight = 0, toHeight = 0;
  BPoint first = PointAt(from, &fromHeight);
  BPoint last = PointAt(to, &toHeight);
  if (LineAt(from) == LineAt(to)) {
    outRegion->Include(BRect(first.x, first.y, last.x - 1, first.y + fromHeight - 1));
    return;
  }
  outRegion->Include(BRect(first.x, first.y, fTextRect.right, first.y + fromHeight - 1));
  if (last.y > first.y + fromHeight)
    outRegion->Include(BRect(fTextRect.left, first.y + fromHeight, fTextRect.right, last.y - 1));
  if (last.x > fTextRect.left)
    outRegion->Include(BRect(fTextRect.left, last.y, last.x - 1, last.y + toHeight - 1));
}

// The top left of the character in view coordinates, with the line's full height rather than the
// character's own.
BPoint BTextView::PointAt(int32 offset, float* height) const {
  offset = Clamp(offset);
  int32 line = LineAt(offset);
  if (height != nullptr) *height = fLines[line].height;
  return BPoint(fTextRect.left + LineLeft(line) + XAt(line, offset),
                fTextRect.top + fLines[line].top);
}

int32 BTextView::OffsetAt(BPoint point) const {
  int32 line = LineAt(point);
  if (point.y < fTextRect.top) line = 0;
  float target = point.x - fTextRect.left - LineLeft(line);
  int32 i = fLines[line].offset;
  int32 end = line + 1 < CountLines() ? fLines[line + 1].offset : TextLength();
  // The caret never goes after the newline or the blank that ends a line.
  if (end > i && (fText[end - 1] == '\n' || (end < TextLength() && fText[end - 1] == ' ')))
    end--;
  int32 run = RunIndexAt(i);
  float x = 0;
  while (i < end) {
    while (run + 1 < static_cast<int32>(fStyles.size()) && fStyles[run + 1].offset <= i) run++;
    int32 size = 1;
    uint32 c = DecodeUtf8(fText.data() + i, TextLength() - i, &size);
    float w = AdvanceOf(c, run, x);
    // A click on the left half of a character goes before it, on the right half after it. For a
    // character 10 wide at 0, x 4 gives its own offset and x 5 the next one.
    if (target < x + w / 2) return i;
    x += w;
    i += size;
  }
  return std::min(end, TextLength());
}

// A line number past the last gives the end of the text, so OffsetAt(line + 1) also marks where
// the last line ends.
int32 BTextView::OffsetAt(int32 line) const {
  if (line < 0) return 0;
  if (line >= CountLines()) return TextLength();
  return fLines[line].offset;
}

float BTextView::LineWidth(int32 lineNumber) const {
  if (lineNumber < 0 || lineNumber >= CountLines()) return 0;
  return fLines[lineNumber].width;
}

float BTextView::LineHeight(int32 lineNumber) const {
  if (lineNumber < 0 || lineNumber >= CountLines()) return 0;
  return fLines[lineNumber].height;
}

// From the top of the first line to the bottom of the last, both included. Line numbers are
// clamped, and a reversed pair gives 0.
float BTextView::TextHeight(int32 startLine, int32 endLine) const {
  int32 first = std::clamp<int32>(startLine, 0, CountLines() - 1);
  int32 last = std::clamp<int32>(endLine, 0, CountLines() - 1);
  if (last < first) return 0;
  return fLines[last].top + fLines[last].height - fLines[first].top;
}

// ---- drawing ----

void BTextView::InvalidateLines(int32 fromLine, int32 toLine) {
  // Covers the full width of the view, because what was painted there before may have been wider
  // than the new text.
  if (Window() == nullptr || CountLines() == 0) return;
  int32 a = std::clamp<int32>(std::min(fromLine, toLine), 0, CountLines() - 1);
  int32 b = std::clamp<int32>(std::max(fromLine, toLine), 0, CountLines() - 1);
  BRect bounds = Bounds();
  float top = fTextRect.top + fLines[a].top;
  float bottom = fTextRect.top + fLines[b].top + fLines[b].height;
  Invalidate(BRect(bounds.left, top - 1, bounds.right, bottom));
}

// From the line down to the bottom of the view, to clear away rows that the text no longer
// reaches.
void BTextView::InvalidateFrom(int32 line) {
  if (Window() == nullptr || CountLines() == 0) return;
  BRect bounds = Bounds();
  int32 a = std::clamp<int32>(line, 0, CountLines() - 1);
  float top = fTextRect.top + fLines[a].top - 1;
  Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
}

// A selection replaces the caret, and a view that is read-only, without focus or in an inactive
// window shows none.
bool BTextView::ShowsCaret() const {
  return IsFocus() && fEditable && fActive && fSelStart == fSelEnd;
}

// Left and right are the same, so the caret is one pixel wide. It is at least one pixel high even
// on a line without height.
BRect BTextView::CaretRect() const {
  float height = 0;
  BPoint where = PointAt(fSelStart, &height);
  return BRect(where.x, where.y, where.x, where.y + std::max(height, 1.0f) - 1);
}

void BTextView::Draw(BRect updateRect) {
  if (CountLines() == 0) return;
  SetLowColor(ViewColor());
  // Only the lines that the update rectangle touches are drawn.
  int32 first = LineAt(BPoint(0, updateRect.top));
  int32 last = LineAt(BPoint(0, updateRect.bottom));
  for (int32 line = first; line <= last; line++) DrawLine(line, updateRect);
  // Drawn after the lines, so that neither text nor selection covers it.
  if (ShowsCaret()) {
    SetHighColor(0, 0, 0);
    BRect caret = CaretRect();
    StrokeLine(caret.LeftTop(), caret.LeftBottom());
  }
}

void BTextView::DrawLine(int32 line, BRect clip) {
  const Line& l = fLines[line];
  int32 start = l.offset;
  int32 end = line + 1 < CountLines() ? fLines[line + 1].offset : TextLength();
  float left = fTextRect.left + LineLeft(line);
  float top = fTextRect.top + l.top;
  float baseline = top + l.ascent;
  // The selection behind the text; a selection going on past the line's end
  // reaches the right of the text rectangle.
  if (fSelStart < fSelEnd && fSelStart <= end && fSelEnd >= start && fSelectable) {
    // The part of the selection on this line. Both ends are measured with XAt, so they match the
    // caret positions.
    int32 a = std::max(fSelStart, start), b = std::min(fSelEnd, end);
    float x0 = left + XAt(line, a);
    float x1 = left + XAt(line, b);
    if (fSelEnd >= end && end > start && fText[end - 1] == '\n') x1 = std::max(x1, fTextRect.right);
    // Past the line's end the mark is drawn even without width, so an empty line inside a
    // selection stays visible.
    if (x1 > x0 || fSelEnd > end) {
      rgb_color mark = IsFocus() && fActive ? rgb_color{168, 196, 236, 255}
                                             : Shade(ViewColor(), -40);
      SetHighColor(mark);
      FillRect(BRect(x0, top, std::max(x0, x1 - 1), top + l.height - 1));
    }
  }
  // The text in pieces of one style without tabs or control characters.
  int32 run = RunIndexAt(start);
  float x = 0;
  int32 i = start;
  while (i < end) {
    while (run + 1 < static_cast<int32>(fStyles.size()) && fStyles[run + 1].offset <= i) run++;
    // A piece ends where the style changes or at the end of the line, whichever comes first.
    int32 runEnd = run + 1 < static_cast<int32>(fStyles.size()) ? std::min(end, fStyles[run + 1].offset)
                                                                : end;
    int32 pieceStart = i;
    float pieceX = x;
    while (i < runEnd) {
      unsigned char byte = static_cast<unsigned char>(fText[i]);
      if (byte < 0x20) break;
      int32 size = 1;
      uint32 c = byte < 0x80 ? byte : DecodeUtf8(fText.data() + i, TextLength() - i, &size);
      x += AdvanceOf(c, run, x);
      i += size;
    }
    // A piece outside the clip is measured but not drawn: x must still advance for the pieces
    // after it.
    if (i > pieceStart && left + pieceX <= clip.right && left + x >= clip.left) {
      SetFont(&fStyles[run].font);
      SetHighColor(fStyles[run].color);
      DrawString(fText.data() + pieceStart, i - pieceStart, BPoint(left + pieceX, baseline));
    }
    // Stopping before runEnd means a control character stands here. Stepping over its one byte
    // keeps the loop moving, and a tab leaves its gap.
    if (i < runEnd) {
      // A tab or a control character.
      x += AdvanceOf(static_cast<unsigned char>(fText[i]), run, x);
      i++;
    }
  }
  // Underlines the part of the text still being composed that falls on this line.
  if (fComposing && fComposeLength > 0) {
    int32 a = std::max(fComposeStart, start), b = std::min(fComposeStart + fComposeLength, end);
    if (b > a) {
      SetHighColor(0, 0, 0);
      float y = baseline + 2;
      StrokeLine(BPoint(left + XAt(line, a), y), BPoint(left + XAt(line, b) - 1, y));
    }
  }
}

// ---- styles ----

void BTextView::SetStylable(bool stylable) {
  fStylable = stylable;
  // All text takes on the style of the first run. Later code relies on a view that is not stylable
  // having exactly one.
  if (!stylable) {
    fStyles.resize(1);
    fStyles.front().offset = 0;
    LayoutAll();
    Invalidate();
  }
}

bool BTextView::IsStylable() const { return fStylable; }

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color) {
  if (fStylable && fSelStart == fSelEnd) {
    // Nothing selected: the style waits for the text typed next.
    Style style = fTypingStyle ? *fTypingStyle : fStyles[RunIndexAt(fSelStart > 0 ? fSelStart - 1 : 0)];
    // Starts from the waiting style if there is one, so setting a font and then a colour keeps
    // both. InsertText picks up the result.
    style.Merge(font, mode, color);
    fTypingStyle = std::make_unique<Style>(style);
    return;
  }
  SetFontAndColor(fSelStart, fSelEnd, font, mode, color);
}

void BTextView::SetFontAndColor(int32 startOffset, int32 endOffset, const BFont* font,
                                uint32 mode, const rgb_color* color) {
  int32 from = Clamp(std::min(startOffset, endOffset));
  int32 to = Clamp(std::max(startOffset, endOffset));
  if (!fStylable) {
    // One style for the whole text.
    fStyles.resize(1);
    fStyles.front().Merge(font, mode, color);
    fStyles.front().offset = 0;
    // Keeps the view's own font equal to the one style, as Init does.
    if (font != nullptr && (mode & B_FONT_ALL) != 0) SetFont(&fStyles.front().font);
    LayoutAll();
    Invalidate();
    return;
  }
  if (to <= from) return;
  // The runs are copied out, changed and put back, so a property that mode leaves out stays
  // different from run to run.
  std::vector<Style> styles = StylesIn(from, to);
  for (Style& s : styles) s.Merge(font, mode, color);
  ApplyStyles(from, to - from, styles);
  // A change of colour alone moves no line; a change of font lays out
  // again the lines from the range on, until they meet the old ones.
  if (font != nullptr && mode != 0) Relayout(from, to, to);
  Invalidate();
}

void BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const {
  const Style& style = fStyles[RunIndexAt(Clamp(offset))];
  if (font != nullptr) *font = style.font;
  if (color != nullptr) *color = style.color;
}

void BTextView::GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color,
                                bool* sameColor) const {
  // With nothing selected, the range is widened by one byte so that the run at the caret is found.
  // A style waiting for typed text takes precedence over it.
  std::vector<Style> styles = StylesIn(fSelStart, std::max(fSelEnd, fSelStart + 1));
  if (styles.empty()) styles.push_back(fStyles[RunIndexAt(fSelStart)]);
  if (fSelStart == fSelEnd && fTypingStyle) styles.assign(1, *fTypingStyle);
  const Style& first = styles.front();
  if (font != nullptr) *font = first.font;
  if (color != nullptr) *color = first.color;
  uint32 same = B_FONT_ALL;
  bool colors = true;
  for (const Style& s : styles) {
    // Each run can only remove properties from the mask, so what remains is shared by the whole
    // selection.
    same &= SameFontProperties(first.font, s.font);
    colors = colors && SameRgb(first.color, s.color);
  }
  if (sameProperties != nullptr) *sameProperties = same;
  if (sameColor != nullptr) *sameColor = colors;
}

void BTextView::SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs) {
  int32 from = Clamp(std::min(startOffset, endOffset));
  int32 to = Clamp(std::max(startOffset, endOffset));
  if (!fStylable) {
    if (runs != nullptr && runs->count > 0) {
      // With one style for the whole text, the first run sets it and the range and the other runs
      // are ignored.
      const text_run& run = runs->runs[0];
      SetFontAndColor(0, TextLength(), &run.font, B_FONT_ALL, &run.color);
    }
    return;
  }
  // Runs that keep the one font of the range change colours only: the
  // lines stay where they are.
  auto oneFont = [](const std::vector<Style>& styles, const BFont& font) {
    for (const Style& style : styles)
      if (style.font != font) return false;
    return true;
  };
  // Taken before the runs change, to tell afterwards whether the font differs. If the range held
  // one font and still holds the same one, the layout is kept and a redraw is enough.
  std::vector<Style> before = StylesIn(from, to);
  ApplyRunArray(from, to - from, runs);
  std::vector<Style> after = StylesIn(from, to);
  bool moved = before.empty() || after.empty() || !oneFont(before, before.front().font) ||
               !oneFont(after, before.front().font);
  if (moved) Relayout(from, to, to);
  Invalidate();
}

// The caller owns the array and gives it back to FreeRunArray. An empty range gives one run with
// the style at that point. Offsets count from the start of the range, the form SetRunArray
// expects. Null is returned if there is no memory.
text_run_array* BTextView::RunArray(int32 startOffset, int32 endOffset, int32* length) const {
  int32 from = Clamp(std::min(startOffset, endOffset));
  int32 to = Clamp(std::max(startOffset, endOffset));
  std::vector<Style> styles = StylesIn(from, to);
  if (styles.empty()) styles.push_back(fStyles[RunIndexAt(from)]);
  int32 size = 0;
  text_run_array* array = AllocRunArray(static_cast<int32>(styles.size()), &size);
  if (array == nullptr) return nullptr;
  for (size_t i = 0; i < styles.size(); i++) {
    array->runs[i].offset = i == 0 ? 0 : styles[i].offset;
    array->runs[i].font = styles[i].font;
    array->runs[i].color = styles[i].color;
  }
  if (length != nullptr) *length = size;
  return array;
}

text_run_array* BTextView::AllocRunArray(int32 entryCount, int32* outSize) {
  if (entryCount <= 0 || entryCount > (1 << 24)) return nullptr;
  // text_run_array already contains one run, so the memory added is for entryCount - 1 more.
  size_t size = sizeof(text_run_array) + sizeof(text_run) * static_cast<size_t>(entryCount - 1);
  void* memory = std::malloc(size);
  if (memory == nullptr) return nullptr;
  auto* array = static_cast<text_run_array*>(memory);
  array->count = entryCount;
  // malloc gives raw memory, so each run has to be constructed in place before its font can be
  // assigned.
  for (int32 i = 0; i < entryCount; i++) new (&array->runs[i]) text_run{0, BFont(), {0, 0, 0, 255}};
  if (outSize != nullptr) *outSize = static_cast<int32>(size);
  return array;
}

// The counterpart of AllocRunArray: destroys the runs one by one, then releases the block. A plain
// free would skip the fonts' destructors. The count must be the one the array was allocated with.
void BTextView::FreeRunArray(text_run_array* array) {
  if (array == nullptr) return;
  for (int32 i = 0; i < array->count; i++) array->runs[i].~text_run();
  std::free(array);
}

// ---- settings ----

void BTextView::SetTextRect(BRect rect) {
  // Ends inset mode even if the rectangle is the same, so later resizes leave it alone.
  fUsesInsets = false;
  if (rect == fTextRect) return;
  fTextRect = rect;
  LayoutAll();
  Invalidate();
}

// The bottom grows with the text; the stored rectangle stays as it was set.
BRect BTextView::TextRect() const {
  BRect rect = fTextRect;
  if (!fLines.empty()) rect.bottom = std::max(rect.bottom, rect.top + TextHeight(0, CountLines() - 1));
  return rect;
}

void BTextView::SetInsets(float left, float top, float right, float bottom) {
  fInsetLeft = left;
  fInsetTop = top;
  fInsetRight = right;
  fInsetBottom = bottom;
  BRect bounds = Bounds();
  BRect rect(left, top, bounds.Width() - right, bounds.Height() - bottom);
  // The height has no part in line breaking, so a change of height alone needs no new layout. The
  // new rectangle is stored either way.
  bool changed = rect.Width() != fTextRect.Width() || rect.LeftTop() != fTextRect.LeftTop();
  fTextRect = rect;
  fUsesInsets = true;
  if (changed) {
    LayoutAll();
    Invalidate();
  }
}

// Computed from the text rectangle, so the values are meaningful after SetTextRect as well.
void BTextView::GetInsets(float* left, float* top, float* right, float* bottom) const {
  if (left != nullptr) *left = fTextRect.left;
  if (top != nullptr) *top = fTextRect.top;
  if (right != nullptr) *right = Bounds().Width() - fTextRect.right;
  if (bottom != nullptr) *bottom = Bounds().Height() - fTextRect.bottom;
}

void BTextView::SetWordWrap(bool wrap) {
  if (wrap == fWordWrap) return;
  fWordWrap = wrap;
  LayoutAll();
  Invalidate();
}

bool BTextView::DoesWordWrap() const { return fWordWrap; }

void BTextView::SetAlignment(alignment flag) {
  if (flag == fAlignment) return;
  fAlignment = flag;
  Invalidate();
}

alignment BTextView::Alignment() const { return fAlignment; }

void BTextView::SetTabWidth(float width) {
  // Written this way round so that a NaN is refused along with zero and negative widths.
  if (!(width > 0) || width == fTabWidth) return;
  fTabWidth = width;
  LayoutAll();
  Invalidate();
}

float BTextView::TabWidth() const { return fTabWidth; }
void BTextView::SetAutoindent(bool state) { fAutoindent = state; }
bool BTextView::DoesAutoindent() const { return fAutoindent; }

void BTextView::SetMaxBytes(int32 max) {
  fMaxBytes = std::max<int32>(0, max);
  if (TextLength() > fMaxBytes) {
    // Cut back to the start of a character. The rest goes through DeleteText, so selection, runs
    // and layout follow, and an override hears of the change.
    int32 cut = fMaxBytes;
    while (cut > 0 && IsContinuationByte(fText[cut])) cut--;
    DeleteText(cut, TextLength());
  }
}

int32 BTextView::MaxBytes() const { return fMaxBytes; }

void BTextView::MakeEditable(bool editable) {
  if (editable == fEditable) return;
  fEditable = editable;
  // The caret is what changes on screen, and it shows only with the focus.
  if (IsFocus()) Invalidate();
}

bool BTextView::IsEditable() const { return fEditable; }

void BTextView::MakeSelectable(bool selectable) {
  if (selectable == fSelectable) return;
  fSelectable = selectable;
  Invalidate();
}

bool BTextView::IsSelectable() const { return fSelectable; }

void BTextView::DisallowChar(uint32 character) {
  if (std::find(fDisallowed.begin(), fDisallowed.end(), character) == fDisallowed.end())
    fDisallowed.push_back(character);
}

void BTextView::AllowChar(uint32 character) {
  fDisallowed.erase(std::remove(fDisallowed.begin(), fDisallowed.end(), character),
                    fDisallowed.end());
}

void BTextView::MakeResizable(bool resize, BView* resizeView) {
  fResizable = resize;
  fResizeView = resizeView;
  // Fits the width at once instead of at the next change of text.
  UpdateResize();
}

bool BTextView::IsResizable() const { return fResizable; }

void BTextView::_SetOneLine(bool oneLine) {
  fOneLine = oneLine;
  if (oneLine) {
    // Newlines already in the text become blanks. The layout below is needed even if the text
    // stays the same, because one-line mode also turns wrapping off in WrapWidth.
    std::string clean = CleanText(fText.data(), TextLength());
    if (clean != fText) {
      fText.swap(clean);
      NormalizeRuns();
    }
  }
  LayoutAll();
  Invalidate();
}
