// BTextView editing: the selection, the mouse and the keys, the clipboard,
// undo, input-method composition and drag and drop of text; with the UTF-8
// and font helpers of the text view.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "Clipboard.h"
#include "Message.h"
#include "TextViewPrivate.h"
#include "Window.h"

using namespace interface_private;

namespace {

// Copy and StartDrag store the text under this type, and Paste, HandleDrop and the two Accepts
// checks look for it, so both sides have to agree on it.
const char* const kTextType = "text/plain";
// Set on the messages of drags that start in a text view, so that a drop
// back on the same view moves the text instead of copying it.
const char* const kDragSource = "be:text_view_source";

// Counting everything from 0x80 up as a word character keeps accented letters inside their words,
// but it also joins non-ASCII punctuation: a dash such as U+2014 between two words makes them one
// word here.
bool IsWordCharacter(uint32 c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c >= 0x80;
}

}  // namespace

namespace interface_private {

// The size is set to 1 before anything can return, so a loop that steps by it moves on even over
// malformed bytes. A caller tells a malformed byte from a real U+FFFD by the size: 1 for the
// first, 3 for the second.
uint32 DecodeUtf8(const char* text, int32 length, int32* size) {
  *size = 1;
  // Nothing to read gives 0 and still a size of 1, so callers have to test for the end of the text
  // themselves.
  if (length <= 0) return 0;
  auto byte = [text](int32 i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(0);
  if (b0 < 0x80) return b0;
  int32 count;
  uint32 c, min;
  // The lead byte gives the length, the first bits of the code point and the smallest value that
  // length may encode. For the bytes C3 A9, 0xc3 & 0x1f is 3, and the loop below makes (3 << 6) |
  // 0x29 = 0xe9.
  if ((b0 & 0xe0) == 0xc0) {
    count = 2;
    c = b0 & 0x1f;
    min = 0x80;
  } else if ((b0 & 0xf0) == 0xe0) {
    count = 3;
    c = b0 & 0x0f;
    min = 0x800;
  } else if ((b0 & 0xf8) == 0xf0) {
    count = 4;
    c = b0 & 0x07;
    min = 0x10000;
  } else {
    // A continuation byte with no lead byte before it ends up here, as does a lead byte of 0xf8 or
    // more.
    return 0xfffd;
  }
  // A character cut off at the end of the buffer counts as malformed; without this test the loop
  // would read past `length`.
  if (length < count) return 0xfffd;
  for (int32 i = 1; i < count; i++) {
    if ((byte(i) & 0xc0) != 0x80) return 0xfffd;
    c = (c << 6) | (byte(i) & 0x3f);
  }
  // Refuses overlong forms (C0 80 would decode to 0, below its minimum of 0x80), values beyond
  // Unicode's range and the surrogates, none of which are valid UTF-8.
  if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0xfffd;
  *size = count;
  return c;
}

// Picks the shortest form that holds the value, for example U+20AC becomes E2 82 AC. The code
// point is not checked, so a surrogate would be encoded like any other value.
std::string EncodeUtf8(uint32 c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
  return out;
}

// The result can be longer than the input, because one malformed byte turns into the three bytes
// of U+FFFD. Callers therefore have to go on with the size of the result, not with `length`.
std::string CleanUtf8(const char* text, int32 length) {
  std::string out;
  if (text == nullptr || length <= 0) return out;
  out.reserve(static_cast<size_t>(length));
  int32 i = 0;
  while (i < length) {
    // Runs of plain ASCII go across at once.
    int32 run = i;
    while (run < length && static_cast<unsigned char>(text[run]) < 0x80 && text[run] != '\0') run++;
    if (run > i) {
      out.append(text + i, static_cast<size_t>(run - i));
      i = run;
      continue;
    }
    if (text[i] == '\0') {
      i++;
      continue;
    }
    int32 size = 1;
    uint32 c = DecodeUtf8(text + i, length - i, &size);
    // Testing the size as well lets a U+FFFD that was properly encoded in the input go across
    // unchanged. A broken sequence is replaced byte by byte: E2 82 at the end of the text gives
    // two replacement characters.
    if (c == 0xfffd && size == 1)
      out += "\xef\xbf\xbd";
    else
      out.append(text + i, static_cast<size_t>(size));
    i += size;
  }
  return out;
}

// Family and style share one bit, so fonts of the same family with different styles do not agree
// in it. Sizes and the other numbers are compared exactly, without tolerance.
uint32 SameFontProperties(const BFont& a, const BFont& b) {
  uint32 same = 0;
  font_family fa, fb;
  font_style sa, sb;
  a.GetFamilyAndStyle(&fa, &sa);
  b.GetFamilyAndStyle(&fb, &sb);
  if (strcmp(fa, fb) == 0 && strcmp(sa, sb) == 0) same |= B_FONT_FAMILY_AND_STYLE;
  if (a.Size() == b.Size()) same |= B_FONT_SIZE;
  if (a.Shear() == b.Shear()) same |= B_FONT_SHEAR;
  if (a.Rotation() == b.Rotation()) same |= B_FONT_ROTATION;
  if (a.Spacing() == b.Spacing()) same |= B_FONT_SPACING;
  if (a.Encoding() == b.Encoding()) same |= B_FONT_ENCODING;
  if (a.Face() == b.Face()) same |= B_FONT_FACE;
  if (a.Flags() == b.Flags()) same |= B_FONT_FLAGS;
  return same;
}

void MergeFont(BFont* into, const BFont& from, uint32 mode) {
  // A mode with every property bit set copies the whole font; any smaller set goes through the
  // setters below.
  if ((mode & B_FONT_ALL) == B_FONT_ALL) {
    *into = from;
    return;
  }
  // Family and style go in first, so a face or flags named in the same mode are applied on top of
  // them.
  if (mode & B_FONT_FAMILY_AND_STYLE) {
    font_family family;
    font_style style;
    from.GetFamilyAndStyle(&family, &style);
    into->SetFamilyAndStyle(family, style);
  }
  if (mode & B_FONT_SIZE) into->SetSize(from.Size());
  if (mode & B_FONT_SHEAR) into->SetShear(from.Shear());
  if (mode & B_FONT_ROTATION) into->SetRotation(from.Rotation());
  if (mode & B_FONT_SPACING) into->SetSpacing(from.Spacing());
  if (mode & B_FONT_ENCODING) into->SetEncoding(from.Encoding());
  if (mode & B_FONT_FACE) into->SetFace(from.Face());
  if (mode & B_FONT_FLAGS) into->SetFlags(from.Flags());
}

// Measures the ASCII characters once, up front, so that Advance is a table lookup for them. The
// heights are rounded up to whole units.
FontMetrics::FontMetrics(const BFont& f) : font(f) {
  font_height height;
  font.GetHeight(&height);
  ascent = std::ceil(height.ascent);
  descent = std::ceil(height.descent);
  leading = std::ceil(height.leading);
  char one[2] = {0, 0};
  for (int c = 0; c < 128; c++) {
    one[0] = static_cast<char>(c);
    // Control characters get no width, so the width of a tab cannot come from this table.
    ascii[c] = c < 0x20 ? 0 : font.StringWidth(one, 1);
  }
}

// Advance calls this when a character is not yet in `other`; the width is stored there so the font
// is asked once per character. `other` is mutable because this happens behind a const interface.
float FontMetrics::Measure(uint32 character) const {
  std::string bytes = EncodeUtf8(character);
  float width = font.StringWidth(bytes.data(), static_cast<int32>(bytes.size()));
  other.emplace(character, width);
  return width;
}

// Tries the font of the last call first, since neighbouring characters tend to share one, and then
// searches the list. The entries are held by pointer and none is dropped here, so a returned
// reference stays good when the list grows.
const FontMetrics& FontMetricsCache::For(const BFont& font) {
  if (fLast < fFonts.size() && fFonts[fLast]->font == font) return *fFonts[fLast];
  for (size_t i = 0; i < fFonts.size(); i++) {
    if (fFonts[i]->font == font) {
      fLast = i;
      return *fFonts[i];
    }
  }
  fFonts.push_back(std::make_unique<FontMetrics>(font));
  fLast = fFonts.size() - 1;
  return *fFonts.back();
}

}  // namespace interface_private

// ---- edits with undo ----

// Replaces from..to with `text` as the user's edit of kind `record`
// (B_UNDO_UNAVAILABLE records nothing), leaving the caret after the new
// text. Returns where it ends.
int32 BTextView::Replace(int32 from, int32 to, const std::string& text,
                         const std::vector<Style>* styles, undo_state record) {
  // A reversed range becomes an empty one at `from`: 5 and 3 turn into 5 and 5, a plain insertion.
  from = Clamp(from);
  to = Clamp(std::max(from, to));
  // The bytes and their styles have to be saved before DeleteText, after which neither can be read
  // from the view.
  std::string removed = fText.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  std::vector<Style> removedStyles = StylesIn(from, to);
  if (to > from) DeleteText(from, to);
  // Taken after the deletion, so that the growth from here on is exactly what InsertText put in.
  // InsertText is virtual, and an override may insert something other than what it was given.
  int32 before = TextLength();
  if (!text.empty()) {
    InsertText(text.data(), static_cast<int32>(text.size()), from, nullptr);
    // InsertText gets no runs, so the styles are laid over the new text afterwards. A different
    // font changes widths and heights, hence the second layout and the full redraw.
    if (styles != nullptr && fStylable) {
      ApplyStyles(from, TextLength() - before, *styles);
      LayoutAll();
      Invalidate();
    }
  }
  int32 end = from + (TextLength() - before);
  // Read back from the text rather than taken from `text`, so the undo record matches what is
  // really there.
  std::string inserted = fText.substr(static_cast<size_t>(from), static_cast<size_t>(end - from));
  if (record != B_UNDO_UNAVAILABLE && fDoesUndo) {
    bool merged = false;
    // Typing joins the last record when the edit's range ends exactly where the typed text ends.
    // With "abc" typed at 10, a "d" at 13..13 extends it to "abcd"; a caret moved elsewhere fails
    // the test and starts a new record. An undone record is not extended either.
    if (record == B_UNDO_TYPING && fUndo && fUndo->kind == B_UNDO_TYPING && !fUndo->redo &&
        from <= fUndo->offset + static_cast<int32>(fUndo->inserted.size()) &&
        to == fUndo->offset + static_cast<int32>(fUndo->inserted.size())) {
      // Typing goes on where it stopped (backspacing first, perhaps).
      int32 typedEnd = fUndo->offset + static_cast<int32>(fUndo->inserted.size());
      int32 erase = to - from;
      // Erased bytes come off the end of the typed text first. With "abc" recorded at 10, a
      // backspace over 12..13 erases 1 byte and leaves "ab"; what reaches back before 10 was there
      // earlier and counts as removed text.
      int32 fromTyped = std::min<int32>(erase, static_cast<int32>(fUndo->inserted.size()));
      fUndo->inserted.resize(fUndo->inserted.size() - fromTyped);
      if (erase > fromTyped) {
        fUndo->removed = removed.substr(0, erase - fromTyped) + fUndo->removed;
        fUndo->offset = from;
      }
      (void)typedEnd;
      fUndo->inserted += inserted;
      merged = true;
    }
    if (!merged) {
      // There is one record, so an edit that does not merge discards the one before it.
      fUndo = std::make_unique<UndoRecord>();
      fUndo->kind = record;
      fUndo->offset = from;
      fUndo->removed = removed;
      fUndo->removedStyles = removedStyles;
      fUndo->inserted = inserted;
    }
  }
  // Comes last because the offsets refer to the finished text. It also sets the anchor to the
  // caret, so a later Shift+arrow extends from here.
  SetSelection(end, end, false);
  return end;
}

// Swaps the two halves of the record, so a second call redoes what the first undid. If "abc"
// replaced "x" at 10, undoing deletes 10..13 and inserts "x"; the record then holds "x" as
// inserted and "abc" as removed. It works on DeleteText and InsertText directly, because Replace
// would record the undo as a new edit.
void BTextView::Undo(BClipboard*) {
  if (!fUndo || fUndo->kind == B_UNDO_UNAVAILABLE) return;
  UndoRecord record = *fUndo;
  int32 from = record.offset;
  int32 to = from + static_cast<int32>(record.inserted.size());
  // The styles of the text about to go are saved for the redo, before the deletion loses them.
  std::vector<Style> insertedStyles = StylesIn(from, to);
  if (to > from) DeleteText(from, to);
  int32 before = TextLength();
  if (!record.removed.empty()) {
    InsertText(record.removed.data(), static_cast<int32>(record.removed.size()), from, nullptr);
    if (fStylable && !record.removedStyles.empty()) {
      ApplyStyles(from, TextLength() - before, record.removedStyles);
      LayoutAll();
      Invalidate();
    }
  }
  int32 end = from + (TextLength() - before);
  fUndo->removed = record.inserted;
  fUndo->removedStyles = insertedStyles;
  fUndo->inserted = fText.substr(static_cast<size_t>(from), static_cast<size_t>(end - from));
  fUndo->redo = !record.redo;
  // Text that came back is left selected; if none did, the caret goes to where the text was taken
  // out.
  if (end > from)
    SetSelection(from, end, false);
  else
    SetSelection(from, from, false);
  ScrollToSelection();
}

// `isRedo` may be null. It is true after an Undo, when the next Undo would put the edit back.
undo_state BTextView::UndoState(bool* isRedo) const {
  if (isRedo != nullptr) *isRedo = fUndo && fUndo->redo;
  return fUndo ? fUndo->kind : B_UNDO_UNAVAILABLE;
}

void BTextView::SetDoesUndo(bool undo) {
  fDoesUndo = undo;
  // Dropping the record matters: edits made while undo is off are not recorded, so its offset
  // could no longer be trusted once undo is switched on again.
  if (!undo) fUndo.reset();
}

bool BTextView::DoesUndo() const { return fDoesUndo; }

// Typed text passes three filters: CleanText, then the control and disallowed characters, then the
// byte limit. Pasted and dropped text skips the second one, so DisallowChar affects typing alone.
void BTextView::TypeText(const char* text, int32 length) {
  if (!fEditable || length <= 0) return;
  std::string clean = CleanText(text, length);
  std::string kept;
  int32 i = 0;
  while (i < static_cast<int32>(clean.size())) {
    int32 size = 1;
    uint32 c = DecodeUtf8(clean.data() + i, static_cast<int32>(clean.size()) - i, &size);
    bool control = c < 0x20 && c != '\t' && c != '\n';
    if (!control && std::find(fDisallowed.begin(), fDisallowed.end(), c) == fDisallowed.end())
      kept.append(clean, static_cast<size_t>(i), static_cast<size_t>(size));
    i += size;
  }
  if (kept.empty()) return;
  // The selected bytes are passed along because the typed text takes their place and they no
  // longer count towards the limit.
  if (FitToMax(kept, fSelEnd - fSelStart) < static_cast<int32>(kept.size())) {
    kept.resize(FitToMax(kept, fSelEnd - fSelStart));
    if (kept.empty()) return;
  }
  // The typing style is copied first because the SetSelection at the end of Replace discards
  // fTypingStyle when the caret moves.
  std::vector<Style> typing;
  if (fTypingStyle) typing.push_back(*fTypingStyle);
  Replace(fSelStart, fSelEnd, kept, typing.empty() ? nullptr : &typing, B_UNDO_TYPING);
  ScrollToSelection();
}

// ---- the selection ----

void BTextView::SetSelection(int32 start, int32 end, bool keepAnchor) {
  // Sets the range in order, whichever way it was given. Which end is the caret is not stored:
  // other methods take the end that is not fAnchor.
  start = Clamp(start);
  end = Clamp(end);
  if (start > end) std::swap(start, end);
  // The anchor is set before the early return below, since it can change while the range does not.
  // After extending back from 8 to 3 the anchor is 8; selecting 3..8 afresh has to make it 3.
  if (!keepAnchor) fAnchor = start;
  if (start == fSelStart && end == fSelEnd) return;
  int32 oldStart = fSelStart, oldEnd = fSelEnd;
  // An empty selection is a caret. If one appears or disappears, both the old and the new place
  // need drawing, so the shortcut for changed ends below does not apply.
  bool caretMoved = oldStart == oldEnd || start == end;
  fSelStart = start;
  fSelEnd = end;
  // A style chosen for the text typed next belongs to one caret position and is forgotten when the
  // selection changes.
  fTypingStyle.reset();
  // The selection can be set before the view is in a window or laid out; there is nothing to
  // redraw then and no line to look up.
  if (Window() == nullptr || CountLines() == 0) return;
  if (caretMoved) {
    InvalidateLines(LineAt(oldStart), LineAt(oldEnd));
    InvalidateLines(LineAt(start), LineAt(end));
    return;
  }
  // Only the lines where the selection changed are drawn again.
  if (oldStart != start) InvalidateLines(LineAt(std::min(oldStart, start)), LineAt(std::max(oldStart, start)));
  // Growing a selection from 10..20 to 10..30 redraws the lines from 20 to 30 and leaves the rest
  // alone.
  if (oldEnd != end) InvalidateLines(LineAt(std::min(oldEnd, end)), LineAt(std::max(oldEnd, end)));
}

void BTextView::Select(int32 startOffset, int32 endOffset) {
  // Two negative offsets mean no selection: the caret is left where the selection started.
  if (startOffset < 0 && endOffset < 0) {
    SetSelection(fSelStart, fSelStart, false);
    return;
  }
  SetSelection(startOffset, endOffset, false);
  // The caret was placed anew, so the next up or down arrow aims from its own x and not from a
  // remembered column.
  fCaretX = -1;
}

void BTextView::SelectAll() { Select(0, TextLength()); }

void BTextView::GetSelection(int32* start, int32* end) const {
  if (start != nullptr) *start = fSelStart;
  if (end != nullptr) *end = fSelEnd;
}

// Takes its ends in either order. It asks for these lines to be drawn again and leaves the
// selection as it is.
void BTextView::Highlight(int32 startOffset, int32 endOffset) {
  int32 from = Clamp(std::min(startOffset, endOffset));
  int32 to = Clamp(std::max(startOffset, endOffset));
  InvalidateLines(LineAt(from), LineAt(to));
}

void BTextView::ScrollToOffset(int32 offset) {
  if (Window() == nullptr) return;
  float height = 0;
  BPoint where = PointAt(offset, &height);
  BRect bounds = Bounds();
  // Starts from the current position and changes a coordinate when the caret's line lies outside
  // the view. With a view height of 99, a line at 120 that is 15 high has its last row at 134, so
  // y becomes 35 and that row becomes the bottom one.
  float x = bounds.left, y = bounds.top;
  if (where.y < bounds.top)
    y = where.y - fTextRect.top < 1 ? 0 : where.y;
  else if (where.y + height - 1 > bounds.bottom)
    y = where.y + height - 1 - bounds.Height();
  // Wrapped text is not scrolled sideways. Elsewhere the margin, 20 or a quarter of a narrow view,
  // leaves some text visible beyond the caret.
  if (!fWordWrap || fOneLine) {
    float margin = std::min(20.0f, bounds.Width() / 4);
    if (where.x < bounds.left + fTextRect.left)
      x = std::max(0.0f, where.x - margin - fTextRect.left);
    else if (where.x > bounds.right - 2)
      x = where.x - bounds.Width() + margin;
  }
  if (x != bounds.left || y != bounds.top) ScrollTo(std::max(0.0f, x), std::max(0.0f, y));
}

void BTextView::ScrollToSelection() {
  // Scrolls to the moving end of the selection, the one away from the anchor, so extending
  // backwards follows the start.
  ScrollToOffset(fSelStart == fAnchor ? fSelEnd : fSelStart);
}

void BTextView::FindWord(int32 offset, int32* fromOffset, int32* toOffset) {
  offset = Clamp(offset);
  int32 from = offset, to = offset;
  auto charAt = [this](int32 at) {
    int32 size = 1;
    return DecodeUtf8(fText.data() + at, TextLength() - at, &size);
  };
  bool word = offset < TextLength() && IsWordCharacter(charAt(offset));
  // An offset right behind a word still belongs to it: in "ab cd", offset 2 is the space but gives
  // 0..2.
  if (!word && offset > 0 && IsWordCharacter(charAt(PreviousChar(offset)))) word = true;
  if (word) {
    while (from > 0 && IsWordCharacter(charAt(PreviousChar(from)))) from = PreviousChar(from);
    while (to < TextLength() && IsWordCharacter(charAt(to))) to = NextChar(to);
  } else if (offset < TextLength() && charAt(offset) != '\n') {
    // Between words the result is the single character at the offset, so a double click on a space
    // takes just that space. At a newline or the end of the text the range stays empty.
    to = NextChar(offset);
  }
  if (fromOffset != nullptr) *fromOffset = from;
  if (toOffset != nullptr) *toOffset = to;
}

// Skips what lies between words first and then one word, so forward stops at the end of a word and
// backward at its start. In "ab cd", forward from 2 gives 5 and backward from 3 gives 0.
int32 BTextView::WordBoundary(int32 offset, bool forward) const {
  auto charAt = [this](int32 at) {
    int32 size = 1;
    return DecodeUtf8(fText.data() + at, TextLength() - at, &size);
  };
  if (forward) {
    while (offset < TextLength() && !IsWordCharacter(charAt(offset))) offset = NextChar(offset);
    while (offset < TextLength() && IsWordCharacter(charAt(offset))) offset = NextChar(offset);
  } else {
    while (offset > 0 && !IsWordCharacter(charAt(PreviousChar(offset)))) offset = PreviousChar(offset);
    while (offset > 0 && IsWordCharacter(charAt(PreviousChar(offset)))) offset = PreviousChar(offset);
  }
  return offset;
}

// Lines here are those of the layout, so in wrapped text this is the start of the visible row, not
// of the paragraph. It needs at least one line in fLines.
int32 BTextView::LineStartOf(int32 offset) const { return fLines[LineAt(offset)].offset; }

int32 BTextView::LineEndOf(int32 offset) const {
  int32 line = LineAt(offset);
  if (line + 1 >= CountLines()) return TextLength();
  int32 end = fLines[line + 1].offset;
  // The offset behind a newline or a wrapping space is already the start of the next line, so End
  // has to stop before it: in "ab\ncd" the first line ends at 2, not 3.
  if (end > fLines[line].offset && (fText[end - 1] == '\n' || fText[end - 1] == ' ')) end--;
  return end;
}

// The caret goes to `offset`; extending keeps the anchor where the
// selection started.
void BTextView::MoveCaret(int32 offset, bool extend) {
  offset = Clamp(offset);
  if (extend)
    SetSelection(fAnchor, offset, true);
  else
    SetSelection(offset, offset, false);
  ScrollToOffset(offset);
}

// ---- focus and activation ----

void BTextView::MakeFocus(bool focus) {
  if (focus == IsFocus()) return;
  BView::MakeFocus(focus);
  // Without focus a selection in progress is given up, and MouseMoved and MouseUp then ignore the
  // rest of the press.
  if (!focus) fTracking = false;
  InvalidateLines(LineAt(fSelStart), LineAt(fSelEnd));
}

void BTextView::WindowActivated(bool active) {
  fActive = active;
  if (IsFocus()) InvalidateLines(LineAt(fSelStart), LineAt(fSelEnd));
  BView::WindowActivated(active);
}

// ---- the mouse ----

void BTextView::MouseDown(BPoint where) {
  if (!fSelectable && !fEditable) return;
  if (!IsFocus()) MakeFocus(true);
  BWindow* window = Window();
  if (window != nullptr) fActive = window->IsActive() || fActive;
  int32 clicks = EventClicks(this);
  bool extend = (EventModifiers(this) & B_SHIFT_KEY) != 0;
  int32 offset = OffsetAt(where);
  fClickPoint = where;
  fMayDrag = false;
  fTracking = true;
  fCaretX = -1;
  // Text that can be edited but not selected takes a press as placing the caret; Shift and the
  // click count are ignored.
  if (!fSelectable) {
    SetSelection(offset, offset, false);
    fClickCount = 1;
    fClickStart = fClickEnd = offset;
    return;
  }
  fClickCount = std::min<int32>(clicks, 3);
  // The selection is left as it is for now: MouseMoved starts the drag once the pointer has gone
  // far enough, and MouseUp sets the caret if it has not. The end is excluded, so a press right
  // behind the selection places the caret at once.
  if (fClickCount == 1 && !extend && fSelStart < fSelEnd && offset >= fSelStart && offset < fSelEnd) {
    // A press in the selection may start dragging it.
    fMayDrag = true;
    fClickStart = fClickEnd = offset;
    return;
  }
  // fClickStart and fClickEnd hold the unit that was pressed: a word, a line or a bare position.
  // TrackTo keeps this unit selected while the pointer moves.
  if (fClickCount == 2) {
    FindWord(offset, &fClickStart, &fClickEnd);
  } else if (fClickCount == 3) {
    int32 line = LineAt(offset);
    fClickStart = fLines[line].offset;
    // Reaches to the start of the next line, so a triple click includes the newline.
    fClickEnd = line + 1 < CountLines() ? fLines[line + 1].offset : TextLength();
  } else {
    fClickStart = fClickEnd = offset;
  }
  if (extend)
    SetSelection(fAnchor, offset >= fAnchor ? fClickEnd : fClickStart, true);
  else {
    SetSelection(fClickStart, fClickEnd, false);
  }
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage* dragMessage) {
  if (!fTracking) return;
  uint32 buttons = 0;
  // The hook is not told which buttons are down, so they are read from the message being handled.
  // Without a window or that field they count as released and the move is ignored.
  BMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
  int32 held = 0;
  if (current != nullptr && current->FindInt32("buttons", &held) == B_OK)
    buttons = static_cast<uint32>(held);
  if (buttons == 0 || dragMessage != nullptr) return;
  if (fMayDrag) {
    // A move of up to 3 units either way still counts as a click, so a slightly unsteady hand does
    // not start a drag.
    if (std::abs(where.x - fClickPoint.x) > 3 || std::abs(where.y - fClickPoint.y) > 3) {
      fMayDrag = false;
      // Tracking stops before the drag begins, so the moves that follow do not change the
      // selection being dragged.
      fTracking = false;
      StartDrag(where);
    }
    return;
  }
  TrackTo(where);
}

void BTextView::TrackTo(BPoint where) {
  int32 offset = OffsetAt(where);
  int32 start = offset, end = offset;
  if (fClickCount == 2) {
    FindWord(offset, &start, &end);
  } else if (fClickCount == 3) {
    int32 line = LineAt(offset);
    start = fLines[line].offset;
    end = line + 1 < CountLines() ? fLines[line + 1].offset : TextLength();
  }
  // The pressed unit stays selected in both directions. In "one two six", a double click on "two"
  // gives 4..7 with the anchor at 4. Dragging back to offset 1 finds 0..3 and selects 0..7;
  // dragging on to offset 9 finds 8..11 and selects 4..11.
  if (offset < fAnchor || start < fClickStart)
    SetSelection(std::max(fClickEnd, fAnchor), start, true);
  else
    SetSelection(std::min(fClickStart, fAnchor), end, true);
  ScrollToOffset(offset);
}

void BTextView::MouseUp(BPoint where) {
  if (!fTracking) return;
  fTracking = false;
  if (fMayDrag) {
    // A click in the selection that did not drag places the caret.
    fMayDrag = false;
    int32 offset = OffsetAt(where);
    SetSelection(offset, offset, false);
  }
}

// ---- the keys ----

void BTextView::KeyDown(const char* bytes, int32 numBytes) {
  if (bytes == nullptr || numBytes <= 0) return;
  uint32 mods = EventModifiers(this);
  bool shift = (mods & B_SHIFT_KEY) != 0;
  // Control does the same as Command throughout this method, both for the shortcuts and for moving
  // by words.
  bool command = (mods & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0;
  unsigned char key = static_cast<unsigned char>(bytes[0]);

  // The arrow and paging keys have codes below 0x20, so with Command they pass this block and
  // reach the switch below.
  if (command && numBytes == 1 && key >= 0x20) {
    // The editing shortcuts go through MessageReceived, where views that
    // refuse the clipboard can turn them away.
    uint32 what = 0;
    // Setting bit 0x20 folds capitals to small letters ('X', 0x58, becomes 'x', 0x78), so Shift or
    // Caps Lock does not disable a shortcut.
    switch (key | 0x20) {
      case 'x': what = B_CUT; break;
      case 'c': what = B_COPY; break;
      case 'v': what = B_PASTE; break;
      case 'a': what = B_SELECT_ALL; break;
      case 'z': what = B_UNDO; break;
      default: break;
    }
    if (what != 0) {
      BMessage message(what);
      MessageReceived(&message);
    }
    // Command with any other printable key ends here, so it inserts no text.
    return;
  }

  // The arrows move the end away from the anchor, which is what makes Shift+arrow shrink a
  // selection as well as extend it.
  int32 caret = fSelStart == fAnchor ? fSelEnd : fSelStart;
  if (numBytes == 1) {
    switch (key) {
      case B_LEFT_ARROW:
        fCaretX = -1;
        // Without Shift or Command, an arrow first collapses the selection to its own side instead
        // of moving on by a character.
        if (!shift && fSelStart < fSelEnd && !command)
          MoveCaret(fSelStart, false);
        else
          MoveCaret(command ? WordBoundary(caret, false) : PreviousChar(caret), shift);
        return;
      case B_RIGHT_ARROW:
        fCaretX = -1;
        if (!shift && fSelStart < fSelEnd && !command)
          MoveCaret(fSelEnd, false);
        else
          MoveCaret(command ? WordBoundary(caret, true) : NextChar(caret), shift);
        return;
      case B_UP_ARROW:
      case B_DOWN_ARROW:
      case B_PAGE_UP:
      case B_PAGE_DOWN: {
        if (fOneLine && (key == B_UP_ARROW || key == B_DOWN_ARROW)) return;
        float height = 0;
        BPoint point = PointAt(caret, &height);
        // The column is remembered on the first vertical move. Passing through a short line would
        // otherwise pull the caret left for good.
        if (fCaretX < 0) fCaretX = point.x;
        float step = height;
        // A page is the view's height less one line, so a line stays in sight for orientation, but
        // at least one line.
        if (key == B_PAGE_UP || key == B_PAGE_DOWN)
          step = std::max(height, Bounds().Height() - height);
        bool up = key == B_UP_ARROW || key == B_PAGE_UP;
        // Gives the top of the target line; the 1 added further down puts the point inside it.
        // With the caret's line at 30 and 15 high, Down looks at 46 and Up at 16.
        float y = up ? point.y - step : point.y + height + (step - height);
        int32 target;
        // There is no line to move to above the first or below the last, so the caret goes to the
        // start or the end of the text.
        if (up && point.y - fTextRect.top < 1)
          target = 0;
        else if (!up && LineAt(caret) == CountLines() - 1)
          target = TextLength();
        else
          target = OffsetAt(BPoint(fCaretX, y + 1));
        float keep = fCaretX;
        MoveCaret(target, shift);
        fCaretX = keep;
        if (key == B_PAGE_UP || key == B_PAGE_DOWN) ScrollBy(0, up ? -step : step);
        return;
      }
      case B_HOME:
        fCaretX = -1;
        MoveCaret(command ? 0 : LineStartOf(caret), shift);
        return;
      case B_END:
        fCaretX = -1;
        MoveCaret(command ? TextLength() : LineEndOf(caret), shift);
        return;
      case B_BACKSPACE:
        if (!fEditable) return;
        fCaretX = -1;
        // Recorded as typing, so backspacing over freshly typed text shortens that record instead
        // of starting a new one. At the start of the text there is nothing to remove.
        if (fSelStart < fSelEnd)
          Replace(fSelStart, fSelEnd, std::string(), nullptr, B_UNDO_TYPING);
        else if (fSelStart > 0)
          Replace(PreviousChar(fSelStart), fSelStart, std::string(), nullptr, B_UNDO_TYPING);
        ScrollToSelection();
        return;
      case B_DELETE:
        if (!fEditable) return;
        fCaretX = -1;
        // Recorded as a clear, which does not merge: every press makes a record of its own, and
        // Undo brings back what the last press removed.
        if (fSelStart < fSelEnd)
          Replace(fSelStart, fSelEnd, std::string(), nullptr, B_UNDO_CLEAR);
        else if (fSelStart < TextLength())
          Replace(fSelStart, NextChar(fSelStart), std::string(), nullptr, B_UNDO_CLEAR);
        ScrollToSelection();
        return;
      case B_TAB:
        // A text of several lines takes Tab as a character; Ctrl+Tab
        // leaves it for the next control, as on the desktops.
        if (fOneLine || !fEditable || command) {
          NavigateFocus(Window(), this, shift);
          return;
        }
        TypeText("\t", 1);
        return;
      case B_ENTER:
        if (fOneLine || !fEditable) return;
        if (fAutoindent) {
          // The new line starts with the blanks the current one starts with.
          std::string text = "\n";
          // The copy stops at the caret, so Enter pressed two blanks into a four-blank indent adds
          // two blanks, not four.
          int32 i = LineStartOf(fSelStart);
          while (i < fSelStart && (fText[i] == ' ' || fText[i] == '\t')) text += fText[i++];
          TypeText(text.data(), static_cast<int32>(text.size()));
        } else {
          TypeText("\n", 1);
        }
        return;
      case B_ESCAPE:
      case B_INSERT:
      case B_FUNCTION_KEY:
        return;
      default:
        break;
    }
    // Other single control bytes insert nothing. Characters of several bytes skip the switch
    // altogether and go straight to TypeText.
    if (key < 0x20) return;
  }
  fCaretX = -1;
  TypeText(bytes, numBytes);
}

// ---- messages: clipboard, input methods, drops ----

void BTextView::MessageReceived(BMessage* message) {
  switch (message->what) {
    case B_CUT: Cut(be_clipboard); return;
    case B_COPY: Copy(be_clipboard); return;
    case B_PASTE: Paste(be_clipboard); return;
    case B_SELECT_ALL: SelectAll(); return;
    case B_UNDO: Undo(be_clipboard); return;
    case B_INPUT_METHOD_EVENT: HandleInputMethod(message); return;
    default: break;
  }
  // A drop that AcceptsDrop refuses goes on to BView like any other message this view does not
  // handle.
  if (message->WasDropped() && AcceptsDrop(message)) {
    HandleDrop(message);
    return;
  }
  BView::MessageReceived(message);
}

void BTextView::Copy(BClipboard* clipboard) {
  if (clipboard == nullptr) clipboard = be_clipboard;
  // An empty selection leaves the clipboard as it was instead of clearing it.
  if (clipboard == nullptr || fSelEnd <= fSelStart || !fSelectable) return;
  if (!clipboard->Lock()) return;
  clipboard->Clear();
  if (BMessage* data = clipboard->Data()) {
    // The bytes alone are stored, without the style runs, so text pasted from here brings no fonts
    // or colours with it.
    data->AddData(kTextType, B_MIME_TYPE, fText.data() + fSelStart, fSelEnd - fSelStart);
    clipboard->Commit();
  }
  clipboard->Unlock();
}

void BTextView::Cut(BClipboard* clipboard) {
  if (!fEditable || fSelEnd <= fSelStart) return;
  // Copy has to come first, since it reads the selection that Replace then removes. The call is
  // virtual, so a subclass's Copy is used for cutting too.
  Copy(clipboard);
  Replace(fSelStart, fSelEnd, std::string(), nullptr, B_UNDO_CUT);
  ScrollToSelection();
}

bool BTextView::AcceptsPaste(BClipboard* clipboard) {
  if (!fEditable) return false;
  if (clipboard == nullptr) clipboard = be_clipboard;
  if (clipboard == nullptr || !clipboard->Lock()) return false;
  bool has = clipboard->Data() != nullptr && clipboard->Data()->HasData(kTextType, B_MIME_TYPE);
  clipboard->Unlock();
  return has;
}

void BTextView::Paste(BClipboard* clipboard) {
  if (!fEditable) return;
  if (clipboard == nullptr) clipboard = be_clipboard;
  if (clipboard == nullptr || !clipboard->Lock()) return;
  // The bytes are copied while the clipboard is locked, because the pointer refers to data the
  // clipboard owns. The edit itself waits until after Unlock, so the clipboard is not held during
  // layout and the InsertText hook.
  std::string text;
  const void* data = nullptr;
  ssize_t size = 0;
  if (clipboard->Data() != nullptr &&
      clipboard->Data()->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK && data != nullptr &&
      size > 0)
    text.assign(static_cast<const char*>(data), static_cast<size_t>(std::min<ssize_t>(size, INT32_MAX)));
  clipboard->Unlock();
  if (text.empty()) return;
  InsertCleaned(text);
}

// Pasted or dropped text: cleaned, cut to the byte limit, put in place of
// the selection as one undoable edit.
void BTextView::InsertCleaned(const std::string& raw) {
  std::string text = CleanText(raw.data(), static_cast<int32>(raw.size()));
  // The selection's length is passed because its bytes make room for the new text.
  text.resize(FitToMax(text, fSelEnd - fSelStart));
  if (text.empty() && fSelStart == fSelEnd) return;
  Replace(fSelStart, fSelEnd, text, nullptr, B_UNDO_PASTE);
  ScrollToSelection();
}

// Removes the selection as Cut does, but leaves the clipboard alone.
void BTextView::Clear() {
  if (!fEditable || fSelEnd <= fSelStart) return;
  Replace(fSelStart, fSelEnd, std::string(), nullptr, B_UNDO_CLEAR);
}

bool BTextView::AcceptsDrop(const BMessage* message) {
  return fEditable && message != nullptr && message->HasData(kTextType, B_MIME_TYPE);
}

void BTextView::HandleDrop(BMessage* message) {
  const void* data = nullptr;
  ssize_t size = 0;
  if (message->FindData(kTextType, B_MIME_TYPE, &data, &size) != B_OK || data == nullptr || size <= 0)
    return;
  std::string text(static_cast<const char*>(data), static_cast<size_t>(std::min<ssize_t>(size, INT32_MAX)));
  // The drop point comes in screen coordinates, while OffsetAt expects the view's own.
  BPoint drop = ConvertFromScreen(message->DropPoint());
  int32 offset = OffsetAt(drop);
  void* source = nullptr;
  // The pointer is compared and not followed, so it does no harm if it belongs to another view.
  bool fromHere = message->FindPointer(kDragSource, &source) == B_OK && source == this;
  if (fromHere) {
    // Dropping a selection onto itself or at either of its ends would move nothing, so the text is
    // left untouched.
    if (offset >= fSelStart && offset <= fSelEnd) return;
    // Moved within the view: the selection leaves its place first.
    int32 length = fSelEnd - fSelStart;
    // The drop offset was found before the selection was removed, so a drop behind it moves back
    // by the selection's length. Moving "bc" in "abcdef" to offset 5 gives 3, and the result is
    // "adebcf".
    if (offset > fSelEnd) offset -= length;
    Replace(fSelStart, fSelEnd, std::string(), nullptr, B_UNDO_UNAVAILABLE);
  }
  if (!IsFocus()) MakeFocus(true);
  SetSelection(offset, offset, false);
  std::string clean = CleanText(text.data(), static_cast<int32>(text.size()));
  // The selection was just collapsed, so no bytes are replaced and the text has to fit into the
  // room that is left.
  clean.resize(FitToMax(clean, 0));
  if (clean.empty()) return;
  int32 end = Replace(offset, offset, clean, nullptr, B_UNDO_DROP);
  // The dropped text ends up selected, so it can be dragged on or removed right away.
  SetSelection(offset, end, false);
}

void BTextView::StartDrag(BPoint) {
  if (fSelEnd <= fSelStart) return;
  BMessage drag(B_MIME_DATA);
  drag.AddData(kTextType, B_MIME_TYPE, fText.data() + fSelStart, fSelEnd - fSelStart);
  // Lets HandleDrop recognise a drop that comes back to the view it started from.
  drag.AddPointer(kDragSource, this);
  float height = 0;
  BPoint a = PointAt(fSelStart, &height);
  BPoint b = PointAt(fSelEnd, &height);
  BRect rect(std::min(a.x, b.x), a.y, std::max(a.x, b.x) + 1, b.y + height);
  // A selection over several lines can reach further out than its two end points, so the rectangle
  // takes the full width of the text rectangle.
  if (LineAt(fSelStart) != LineAt(fSelEnd)) {
    rect.left = fTextRect.left;
    rect.right = fTextRect.right;
  }
  DragMessage(&drag, rect, this);
}

void BTextView::HandleInputMethod(BMessage* message) {
  int32 opcode = -1;
  if (message->FindInt32("be:opcode", &opcode) != B_OK) return;
  switch (opcode) {
    case B_INPUT_METHOD_STARTED:
      if (!fEditable) return;
      // The composed text takes the place of the selection, so that goes first; the composition
      // then starts as an empty range at the caret.
      if (fSelStart < fSelEnd) Replace(fSelStart, fSelEnd, std::string(), nullptr, B_UNDO_TYPING);
      fComposing = true;
      fComposeStart = fSelStart;
      fComposeLength = 0;
      break;
    case B_INPUT_METHOD_CHANGED: {
      if (!fEditable) return;
      // A change that arrives without a start before it opens the composition at the caret.
      if (!fComposing) {
        fComposing = true;
        fComposeStart = fSelStart;
        fComposeLength = 0;
      }
      const char* text = nullptr;
      // A missing string counts as an empty one, which takes the composed text out again.
      if (message->FindString("be:string", &text) != B_OK || text == nullptr) text = "";
      bool confirmed = false;
      message->FindBool("be:confirmed", &confirmed);
      std::string clean = CleanText(text, static_cast<int32>(strlen(text)));
      // The range was stored by an earlier message and the text may have become shorter since, so
      // it is clamped again.
      int32 start = Clamp(fComposeStart);
      int32 end = Clamp(start + fComposeLength);
      clean.resize(FitToMax(clean, end - start));
      // The composed text stands in the text while it is being composed;
      // only the confirmed text is one typing edit.
      int32 after = Replace(start, end, clean, nullptr,
                            confirmed ? B_UNDO_TYPING : B_UNDO_UNAVAILABLE);
      // Until it is confirmed, each change replaces the one before. If one byte composed at 5
      // becomes a three-byte character, 5..6 is replaced and the range becomes 5..8. Confirming
      // replaces 5..8 and leaves an empty range behind the new text, ready for the next
      // composition.
      if (confirmed) {
        fComposeStart = after;
        fComposeLength = 0;
      } else {
        fComposeStart = start;
        fComposeLength = after - start;
      }
      InvalidateLines(LineAt(start), LineAt(after));
      ScrollToSelection();
      break;
    }
    // Forgets the range but leaves the text as it stands; the redraw clears any sign of the
    // composition.
    case B_INPUT_METHOD_STOPPED:
      fComposing = false;
      fComposeLength = 0;
      Invalidate();
      break;
    case B_INPUT_METHOD_LOCATION_REQUEST:
    default:
      break;
  }
}
