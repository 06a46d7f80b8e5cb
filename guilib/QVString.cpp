// The text entry gadget: construction, content and values, the shared
// value, layout, drawing, scrolling, the blinking cursor and the inline
// input-method composition. Keys, the clipboard, the mouse, drag and drop
// and undo are in QVString_Editing.cpp.
#include "QVString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Font.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "QVContainer.h"
#include "QVEvaluate.h"
#include "View.h"
#include "Window.h"

namespace {

// A shared value that arrived in another thread, posted to the entry's
// window; "what" holds the event bits.
constexpr uint32 kSharedValueMessage = 'qvSV';

// The font every position of the entry is measured with.
const BFont* MeasureFont()
{
  // Drawing positions, scrolling and hit tests all take their widths from this one font, so they
  // agree with each other. Without a preferences object it falls back to the system's plain font.
  return qv_preferences != nullptr ? &qv_preferences->Font(QV_FONT_NORMAL) : be_plain_font;
}

// A float as an int32, truncated toward zero and kept inside the range.
int32 ToInt32(double value)
{
  // NaN and values outside the range are caught before the cast, because converting them to an
  // integer is undefined in C++. For example 3e9 gives 2147483647 and -2.9 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  // The minimum is built as a subtraction because 2147483648 does not fit an int literal.
  if (value <= -2147483648.0) return int32(-2147483647 - 1);
  return int32(value);
}

}  // namespace

QVString::QVString(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetNavigable(true);
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_BG_EDIT);
}

QVString::~QVString()
{
  // Pulses draw from the text, so they are stopped before the members go away.
  StopPulser();
  free(fFixString);
}

const char* QVString::GadgetType()
{
  return "String";
}

void QVString::SelfAdded()
{
  QVControl::SelfAdded();
}

void QVString::SelfRemoved()
{
  // A composition must not go on into a gadget that left its window: the
  // input method is told to stop, and the container forgets the target.
  if (fComposing && Container() != nullptr) Container()->StopInputMethod();
  fComposing = false;
  if (PulserRunning()) StopPulser();
  QVControl::SelfRemoved();
}

// ---------------------------------------------------------------- model

void QVString::SetSelection(int32 mode, int32 start, int32 end)
{
  // The container sets mode 1 when the input method stops the composition.
  if (fSelectionMode == 4 && mode != 4) fComposing = false;
  // Modes as the drawing code reads them: 0 shows no cursor except under a drag, 1 a cursor at
  // fCursor, 2 a marked range, 3 a marked range that was pressed and may be dragged, 4 a running
  // composition. Positions count characters, not bytes, and are stored without clamping.
  fSelectionMode = mode;
  fSelectionStart = start;
  fSelectionEnd = end;
}

void QVString::SetPasswordMode(bool on)
{
  // Two flags are kept in step: the mask on the text governs how it is measured and drawn, while
  // fPasswordMode keeps it from being copied, cut or dragged out.
  fPasswordMode = on;
  fText.SetMasked(on);
  RedrawSelf();
}

void QVString::SetEditable(bool on)
{
  fEditable = on;
}

void QVString::SetKeyInvoke(bool on)
{
  fKeyInvoke = on;
}

const char* QVString::FixString()
{
  return fFixString;
}

void QVString::SetFixString(const char* sample)
{
  free(fFixString);
  // The old sample is freed before the copy is made, so the argument must not be the pointer
  // FixString() returned. Null goes back to the built-in sample and a stretchable width. The new
  // size counts from the next RenderSetup.
  fFixString = sample != nullptr ? strdup(sample) : nullptr;
}

QVUTFString* QVString::Contents()
{
  // This is the live text. Changes made through the pointer bypass fModified, the shared value and
  // the redraw that SetText takes care of.
  return &fText;
}

void QVString::SelectAll()
{
  // Focus comes first: gaining it sets a selection of its own, and UpdateString resets the mode to
  // 0 in an entry without focus.
  MakeFocus(true);
  SetSelection(2, 0, fText.CountChars());
  RedrawSelf();
}

void QVString::RenderSetup(bool)
{
  QVControl::RenderSetup(false);
  const char* sample = fFixString != nullptr ? fFixString : "FooBar";
  // The sample decides the size, not the text, so the layout does not change while the user types.
  // The baseline found here places the text in every later draw.
  QVPoint<int32> size = StringSize(sample, &fBaseline, nullptr, -1, 0, true);
  fSampleSize = size;
}

void QVString::FrameModified(QVRect<int32> frame, bool refresh)
{
  QVControl::FrameModified(frame, refresh);
  // The visible width may have changed, so the scroll offset is worked out again for the cursor;
  // no drawing happens here.
  AdjustOffset(fCursor, false);
}

float QVString::PrefixWidth(int32 count)
{
  return fText.StringWidth(MeasureFont(), count);
}

QVRect<int32> QVString::TextArea()
{
  return CutFrame(Frame());
}

int32 QVString::FindPosition(int32 x)
{
  // Adds up character widths until the sum passes x plus the scroll offset. With characters 10
  // pixels wide and no scrolling, x = 25 gives sums 10, 20, 30 and returns 2; x = 20 also gives 2,
  // as a boundary belongs to the character after it. Left of the text the result is -1, past its
  // end the character count.
  const BFont* font = MeasureFont();
  float target = float(x + fScrollOffset);
  int32 count = fText.CountChars();
  if (target < 0.0f) return -1;
  float size = font->Size();
  float asterisk = fText.Masked() ? QVUTFString::AsteriskEscapement(font) : 0.0f;
  // Masked text needs no widths of its own, since every character counts as one asterisk.
  // Escapements are per unit of font size, hence the multiplication below.
  fText.Measure(font, fText.Masked() ? 0 : count);
  float w = 0.0f;
  for (int32 i = 0; i < count; i++) {
    w += size * fText.Escapement(i, asterisk);
    if (w > target) return i;
  }
  return count;
}

void QVString::FocusChanged(bool focused)
{
  if (focused) {
    SetFrameState(FrameState() | QV_STATE_FOCUSED);
    // Focus that comes without a mouse press selects the whole text, so typing replaces it.
    // MouseDown sets fMousePressed before asking for focus and then places the cursor itself.
    if (!fMousePressed && !fText.IsEmpty()) {
      fSelectionMode = 2;
      fSelectionStart = 0;
      fSelectionEnd = fText.CountChars();
    } else {
      fSelectionMode = 1;
      fCursor = 0;
    }
    RedrawSelf();
    return;
  }
  if (Container() != nullptr) Container()->StopInputMethod();
  fComposing = false;
  // Leaving the entry reports a pending edit. The composition is stopped before this, and
  // unmodified text is not reported.
  InvokeString(false);
  SetSelection(0, -1, -1);
  SetFrameState(FrameState() & ~uint32(QV_STATE_FOCUSED));
  RedrawSelf();
}

// ---------------------------------------------------------------- content

void QVString::SetText(const char* text, bool redraw)
{
  fText = QVUTFString(text);
  int32 n = fText.CountChars();
  if (fCursor >= n) fCursor = n;
  // A marked range grows to the whole new text, and a plain cursor goes to its end: after "12" is
  // set, mode 2 marks 0 to 2 and mode 1 puts the cursor at 2. In the other modes the selection
  // positions return to 0.
  if (fSelectionMode == 2) {
    fSelectionStart = 0;
    fSelectionEnd = n;
  } else if (fSelectionMode == 1) {
    fCursor = n;
    fSelectionStart = fSelectionEnd = fAnchorStart = fAnchorEnd = 0;
  } else {
    fSelectionCaret = fSelectionStart = fSelectionEnd = fAnchorStart = fAnchorEnd = 0;
  }
  // Text set by the program counts as modified too, so the next InvokeString reports it even
  // without force.
  fModified = true;
  if (!fApplyingShared) DS_SetStringData(fText.UTF8(), true);
  // Outside a window only the data changes; drawing waits until the entry is attached.
  if (redraw && Window() != nullptr && Lock()) {
    UpdateString();
    Unlock();
  }
}

const char* QVString::Text()
{
  // The copy keeps the returned pointer valid until the next call of Text(). FloatValue() and
  // IntegerValue() call it as well, so they also end that validity.
  fTextCopy = fText.UTF8();
  return fTextCopy.c_str();
}

void QVString::SetAllowedChars(const char* chars)
{
  fAllowedChars = QVUTFString(chars);
}

const char* QVString::AllowedChars()
{
  return fAllowedChars.UTF8();
}

void QVString::SetForbiddenChars(const char* chars)
{
  fForbiddenChars = QVUTFString(chars);
}

const char* QVString::ForbiddenChars()
{
  return fForbiddenChars.UTF8();
}

void QVString::SetMaxChars(int32 count)
{
  fMaxChars = count;
}

int32 QVString::MaxChars()
{
  return fMaxChars;
}

char* QVString::NewlinesToSpaces(char* text)
{
  if (text == nullptr) return text;
  for (char* c = text; *c != '\0'; c++)
    if (*c == '\n') *c = ' ';
  return text;
}

bool QVString::MayType(QVUTFChar c) const
{
  // An empty allowed set accepts every character, and the forbidden set wins over it: with
  // "0123456789" allowed and "0" forbidden, a "0" is refused.
  if (!fAllowedChars.IsEmpty() && !fAllowedChars.Contains(c)) return false;
  return fForbiddenChars.IsEmpty() || !fForbiddenChars.Contains(c);
}

QVUTFString QVString::Filtered(const char* text, int32 length) const
{
  QVUTFString all(text, length);
  QVUTFString kept;
  for (int32 i = 0; i < all.CountChars(); i++) {
    QVUTFChar c = all.CharAt(i);
    // The forbidden test runs before the newline is replaced, so a forbidden newline is dropped.
    // Otherwise it becomes a space, as the entry has a single line: "a\nb" turns into "a b".
    if (!fForbiddenChars.IsEmpty() && fForbiddenChars.Contains(c)) continue;
    if (c.bytes == '\n') c.bytes = ' ';
    kept.Insert(kept.CountChars(), c);
  }
  return kept;
}

// ---------------------------------------------------------------- values

// The text read as an expression, or failing that as a plain number.
static double ReadNumber(const char* text)
{
  double result = 0.0;
  // A negative result means the evaluator refused the text. The fallback reads just a leading
  // number, so "12 px" can still give 12, and text without one gives 0.
  if (QV_Evaluate(text, &result) >= 0) return result;
  float plain = 0.0f;
  if (std::sscanf(text, "%f", &plain) == 1) return plain;
  return 0.0;
}

float QVString::FloatValue()
{
  return float(ReadNumber(Text()));
}

int32 QVString::IntegerValue()
{
  // The fraction is cut off, not rounded: "2.9" gives 2.
  return ToInt32(ReadNumber(Text()));
}

void QVString::SetFloatValue(float value)
{
  // An equal value leaves the text as the user wrote it, for instance an expression that comes to
  // the same number, and neither publishes nor redraws.
  if (value == FloatValue()) return;
  char buffer[256];
  // Two decimals, then trailing zeros and a bare point are removed: 2.5 goes from "2.50" to "2.5",
  // 3 from "3.00" over "3." to "3". Text without a point, such as "inf", stays whole.
  std::snprintf(buffer, sizeof(buffer), "%.2f", double(value));
  if (std::strchr(buffer, '.') != nullptr) {
    size_t length = std::strlen(buffer);
    while (length > 0 && buffer[length - 1] == '0') buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '.') buffer[--length] = '\0';
  }
  // Peers that take floats get the value unrounded; SetText then publishes the rounded text.
  if (!fApplyingShared) DS_SetFloatData(value, true);
  SetText(buffer, true);
}

void QVString::SetIntegerValue(int32 value)
{
  if (value == IntegerValue()) return;
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), "%d", int(value));
  if (!fApplyingShared) DS_SetIntegerData(value, true);
  SetText(buffer, true);
}

// ---------------------------------------------------------------- binding

void QVString::InvokeString(bool force)
{
  if (!fModified && !force) return;
  // The text is recorded at each invocation, which is why Undo compares the newest snapshot with
  // the current text before its first step.
  PushUndo();
  Invoke(nullptr);
  fModified = false;
}

void QVString::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  // All three forms are stored first and then announced by one event carrying their three bits.
  DS_SetStringData(fText.UTF8(), false);
  DS_SetFloatData(FloatValue(), false);
  DS_SetIntegerData(int64(IntegerValue()), false);
  DS_SendEvent(DS_INTEGER_DATA | DS_FLOAT_DATA | DS_STRING_DATA);
}

void QVString::DS_EventReceived(uint32 what)
{
  // The registry calls in the thread of the gadget that published. The
  // entry changes only under its own window's lock: in that window's
  // thread, or in a thread that holds the lock already; from anywhere else
  // the change is posted to the window.
  BLooper* looper = Looper();
  if (looper != nullptr && !looper->IsLocked()) {
    // Only the event bits travel. The value is read when the message is handled, in the window's
    // thread. An entry without a looper is changed directly.
    BMessage message(kSharedValueMessage);
    message.AddInt32("what", int32(what));
    BMessenger(this, looper).SendMessage(&message);
    return;
  }
  ApplySharedValue(what);
}

void QVString::ApplySharedValue(uint32 what)
{
  // The values come from the registry: what they set here is not published
  // back to the peers that already hold them.
  bool applying = fApplyingShared;
  // The earlier state is put back at the end, so a nested call does not end the suppression too
  // soon.
  fApplyingShared = true;
  // The string is applied last and so decides the text when several bits arrive. With "2.567" from
  // a peer, the float step writes "2.57", the integer step sees 2 already there and does nothing,
  // and the string step restores "2.567".
  if (what & DS_FLOAT_DATA) SetFloatValue(float(DS_FloatData()));
  if (what & DS_INTEGER_DATA) SetIntegerValue(int32(DS_IntegerData()));
  if (what & DS_STRING_DATA) {
    int32 size = DS_StringDataSize();
    if (size > 0) {
      // One zeroed byte beyond the size keeps the copy terminated. A size of 0 leaves the text
      // unchanged.
      std::vector<char> copy(size_t(size) + 1, '\0');
      DS_StringData(copy.data(), size);
      SetText(copy.data(), true);
    }
  }
  fApplyingShared = applying;
}

void QVString::MessageReceived(BMessage* message)
{
  if (message->what == kSharedValueMessage) {
    int32 what = 0;
    message->FindInt32("what", &what);
    ApplySharedValue(uint32(what));
    return;
  }
  QVControl::MessageReceived(message);
}

// ---------------------------------------------------------------- layout

QVPoint<int32> QVString::MinSize()
{
  // Framing an empty rectangle yields the frame's own thickness. The 4 extra pixels are the margin
  // of 2 on each side that drawing uses: a 50 by 14 sample in a frame 2 pixels thick needs 58 by
  // 22.
  QVRect<int32> f = AddFrame(QVRect<int32>(0, 0, 0, 0));
  return QVPoint<int32>((f.right - f.left) + fSampleSize.x + 4,
                        (f.bottom - f.top) + fSampleSize.y + 4);
}

QVPoint<int32> QVString::MaxSize()
{
  QVPoint<int32> size = MinSize();
  // A sample set by the caller fixes the width; without one the entry may stretch sideways. The
  // height is fixed either way.
  if (fFixString == nullptr) size.x = kMaxExtent;
  return size;
}

// ---------------------------------------------------------------- drawing

void QVString::Draw(QVRect<int32> update)
{
  QVControl::Draw(update);
  UpdateString();
}

void QVString::BuildRuns(std::vector<QVStringRunArray>* runs, bool* cursor)
{
  // The runs cover the text from left to right, each with its background pen, and the flag tells
  // whether a cursor goes on top.
  runs->clear();
  *cursor = false;
  int32 n = fText.CountChars();
  int32 s = fSelectionStart;
  int32 e = fSelectionEnd;
  switch (fSelectionMode) {
    case 0:
      runs->push_back({0, n, QV_PEN_BG_EDIT, 0});
      *cursor = fDropCursor;
      break;
    case 1:
      runs->push_back({0, n, QV_PEN_BG_EDIT, 0});
      *cursor = true;
      break;
    case 2:
    case 3:
      if (s == e) {
        runs->push_back({0, n, QV_PEN_BG_EDIT, 0});
        *cursor = true;
      } else if (s < 0) {
        // A negative start means that there is no range: nothing is marked and no cursor is shown.
        runs->push_back({0, n, QV_PEN_BG_EDIT, 0});
      } else {
        // A selection 1 to 3 in "hello" gives the runs 0-1, 1-3 and 3-5. An empty run at either
        // end is skipped when drawing. During a drag the drop cursor appears outside the marked
        // part.
        runs->push_back({0, s, QV_PEN_BG_EDIT, 0});
        runs->push_back({s, e, QV_PEN_TEXT_BG_MARKED, 0});
        runs->push_back({e, n, QV_PEN_BG_EDIT, 0});
        *cursor = fDropCursor && (fCursor < s || fCursor >= e);
      }
      break;
    default: break;
  }
}

// Characters of `composition` that begin within its first `bytes` bytes:
// an offset inside a character counts it whole, offsets are kept inside
// the composition.
static int32 CharsInBytes(const QVUTFString& composition, int32 bytes)
{
  // Input method offsets are in bytes while the entry counts characters. With characters of three
  // bytes, 3 gives 1, 4 gives 2 and 0 gives 0.
  int32 count = 0;
  int32 at = 0;
  for (int32 i = 0; i < composition.CountChars() && at < bytes; i++) {
    at += composition.CharAt(i).ByteLength();
    count++;
  }
  return count;
}

bool QVString::BuildCompositionRuns(const BMessage* message, std::vector<QVStringRunArray>* runs,
                                    bool* cursor)
{
  runs->clear();
  *cursor = false;
  const char* string = nullptr;
  if (message == nullptr || message->FindString("be:string", &string) != B_OK || string == nullptr)
    return false;
  QVUTFString composition(string);
  fInputLength = composition.CountChars();
  // The text is put together anew for every update, so a new composition replaces the previous
  // one. Prefix "ab", composition "xy" and suffix "c" give "abxyc", with p = 2 and the cursor at
  // 4.
  fText = fInputPrefix + composition + fInputSuffix;
  int32 p = fInputPrefix.CountChars();
  int32 n = fText.CountChars();
  fCursor = p + fInputLength;
  int32 offset = 0;
  // Without selection fields the whole composition counts as selected.
  fSelectionStart = p;
  if (message->FindInt32("be:selection", 0, &offset) == B_OK)
    fSelectionStart = CharsInBytes(composition, offset) + p;
  fSelectionEnd = p + fInputLength;
  if (message->FindInt32("be:selection", 1, &offset) == B_OK)
    fSelectionEnd = CharsInBytes(composition, offset) + p;

  bool confirmed = false;
  if (message->FindBool("be:confirmed", &confirmed) == B_OK && confirmed) {
    // Confirmed text is drawn like ordinary text, with the cursor behind it; clauses no longer
    // matter.
    AdjustOffset(fCursor, false);
    runs->push_back({0, n, QV_PEN_BG_EDIT, 0});
    *cursor = true;
    return true;
  }
  AdjustOffset(fSelectionStart, false);
  int32 clauseStart = 0;
  if (message->FindInt32("be:clause_start", 0, &clauseStart) == B_OK) {
    int32 previous = 0;
    // Clauses become runs, and stretches between them are filled with the plain background. With p
    // = 2, five characters in all and clauses covering composition characters 0-1 and 1-2, the
    // runs are 0-2, 2-3, 3-4 and 4-5. The clause that begins at the selection is marked, and the
    // gap of 1 keeps neighbours visibly apart.
    for (int32 i = 0; message->FindInt32("be:clause_start", i, &clauseStart) == B_OK; i++) {
      int32 cs = CharsInBytes(composition, clauseStart) + p;
      // A clause without an end runs to the end of the composition.
      int32 clauseEnd = 0;
      int32 ce = message->FindInt32("be:clause_end", i, &clauseEnd) == B_OK
                     ? CharsInBytes(composition, clauseEnd) + p
                     : p + fInputLength;
      ce = std::max(ce, cs);
      if (previous != cs) runs->push_back({previous, cs, QV_PEN_BG_EDIT, 0});
      runs->push_back({cs, ce, cs == fSelectionStart ? QV_PEN_TEXT_BG_MARKED : QV_PEN_PAINT, 1});
      previous = ce;
    }
    runs->push_back({previous, n, QV_PEN_BG_EDIT, 0});
    return true;
  }
  if (fSelectionStart != fSelectionEnd) {
    runs->push_back({0, p, QV_PEN_BG_EDIT, 0});
    runs->push_back({p, fSelectionStart, QV_PEN_PAINT, 0});
    runs->push_back({fSelectionStart, fSelectionEnd, QV_PEN_TEXT_BG_MARKED, 0});
    runs->push_back({fSelectionEnd, fCursor, QV_PEN_PAINT, 0});
    runs->push_back({fCursor, n, QV_PEN_BG_EDIT, 0});
    return true;
  }
  runs->push_back({0, p, QV_PEN_BG_EDIT, 0});
  runs->push_back({p, fCursor, QV_PEN_PAINT, 0});
  runs->push_back({fCursor, n, QV_PEN_BG_EDIT, 0});
  *cursor = true;
  return true;
}

void QVString::UpdateString()
{
  // Stored before the visibility test, so a hidden or folded entry keeps its shared text current
  // too.
  DS_SetStringData(fText.UTF8(), false);
  if (IsHidden() || IsFolded()) return;
  QVRect<int32> area = TextArea();
  // The clip pushed here is popped at the end, so nothing in between may return early.
  ClipPush(false);
  ClipInclude(area & ClipRect());
  ClipUpdate();
  if (!IsFocus()) fSelectionMode = 0;

  std::vector<QVStringRunArray> runs;
  bool cursor = false;
  bool draw = true;
  if (fSelectionMode == 4) {
    BMessage current;
    // Without a container the message stays empty, BuildCompositionRuns fails and nothing is
    // drawn.
    if (Container() != nullptr) current = *Container()->CurrentMessage();
    draw = BuildCompositionRuns(&current, &runs, &cursor);
  } else if (fSelectionMode >= 0 && fSelectionMode <= 3) {
    BuildRuns(&runs, &cursor);
    bool blinking = fSelectionMode == 1
                    || (fSelectionMode >= 2 && fSelectionStart == fSelectionEnd);
    if (blinking) {
      // UpdateString runs on each edit, so a pulser that is already going is left alone.
      if (!PulserRunning()) StartPulser(500000, 0);
    } else if (PulserRunning()) {
      StopPulser();
    }
  } else {
    draw = false;
  }
  if (draw) {
    UpdateStringSub(&runs);
    if (cursor) DrawCursor(true);
  }
  Sync();
  ClipPop();
}

void QVString::UpdateStringSub(std::vector<QVStringRunArray>* runs)
{
  QVRect<int32> area = TextArea();
  int32 width = area.right - area.left;
  SetHighPen(QV_PEN_BG_EDIT);
  FillRect(area);
  int32 n = fText.CountChars();
  // Work is limited to the characters in view, however long the text is.
  int32 first = FindPosition(0);
  // The character under the right edge is partly visible: it is drawn too,
  // and the clip cuts it.
  int32 last = std::min(n, FindPosition(width) + 1);
  bool masked = fText.Masked();
  for (const QVStringRunArray& run : *runs) {
    int32 a = std::max(first, run.start);
    int32 b = std::min(last, run.end);
    if (last <= run.start || first >= run.end) continue;
    float xa = PrefixWidth(a) - float(fScrollOffset) + 2.0f;
    float xb = PrefixWidth(b) - float(fScrollOffset) + 2.0f;
    SetHighPen(run.pen);
    // Rectangles include their right edge, so a run ends one pixel before the next begins, or two
    // with a gap of 1. The 2 pixels in xa and xb are the left margin.
    FillRect(QVRect<int32>(area.left + int32(xa), area.top + 1,
                           area.left + int32(xb - 1.0f - float(run.gap)), area.bottom - 1));
    SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
    // The text is drawn as typed: inline tags would put the glyphs where
    // the measured positions are not.
    const char* text = fText.UTF8(a, b - a, masked);
    DrawString(text, QVPoint<int32>(area.left + int32(xa), area.top + fBaseline + 2), nullptr, -1,
               0, false);
  }
}

// With a width of 100 and offset 0, x = 120 lies past 96 and the offset becomes 70, which shows
// the position at 50. With offset 98, x = 100 lies before 102 and the offset becomes 25, which
// shows it at 75. Positions in between leave the offset alone, so small moves do not scroll.
int32 QVString::ScrollFor(int32 x, int32 offset, int32 width, bool* changed)
{
  *changed = true;
  // Near the right edge the position lands in the middle of the area; near
  // the left edge three quarters of the way across.
  if (x >= offset + width - 4) return std::max(0, x - width / 2);
  if (x <= offset + 4) return std::max(0, x - 3 * (width / 4));
  *changed = false;
  return offset;
}

void QVString::AdjustOffset(int32 position, bool redraw)
{
  int32 x = int32(PrefixWidth(std::min(position, fText.CountChars())));
  QVRect<int32> area = TextArea();
  bool changed = false;
  if (int32(PrefixWidth(fText.CountChars())) + 2 <= area.right - area.left) {
    // The whole text fits, its margin and the cursor after it included: it
    // is never scrolled (a field sized for "255" shows "200" whole).
    changed = fScrollOffset != 0;
    fScrollOffset = 0;
  } else {
    fScrollOffset = ScrollFor(x, fScrollOffset, area.right - area.left, &changed);
  }
  // UpdateString reaches this method through BuildCompositionRuns, which therefore passes false;
  // with true the drawing would call itself.
  if (changed && redraw && Lock()) {
    UpdateString();
    Unlock();
  }
}

const char* QVString::GetUpdateString(int32 width, int32& startX)
{
  // The start may lie left of the area: with 10-pixel characters and an offset of 25 the first one
  // shown is number 2, at 20 - 25 = -5.
  int32 a = std::max(0, FindPosition(0));
  int32 b = std::max(a, FindPosition(width) + 1);
  startX = int32(PrefixWidth(a)) - fScrollOffset;
  return fText.UTF8(a, b - a, fText.Masked());
}

void QVString::DrawCursor(bool on)
{
  QVRect<int32> area = TextArea();
  int32 x = area.left + int32(PrefixWidth(fCursor)) - fScrollOffset + 2;
  QVRect<int32> column(x - 1, area.top + 1, x - 1, area.bottom - 1);
  QVRect<int32> visible = column & area & ClipRect();
  if (!visible.IsValid()) return;
  // The clip is narrowed to the cursor's single column, and the text under it is painted afresh.
  // That alone erases the cursor; turning it on then inverts the column, so repeated calls cannot
  // leave it inverted twice.
  ClipPush(false);
  ClipInclude(visible);
  ClipUpdate();
  int32 startX = 0;
  const char* text = GetUpdateString(area.right - area.left, startX);
  SetHighPen(QV_PEN_BG_EDIT);
  FillRect(area);
  SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_HALFDARK);
  DrawString(text, QVPoint<int32>(area.left + startX + 2, area.top + fBaseline + 2), nullptr, -1, 0,
             false);
  if (on && View() != nullptr) {
    View()->SetDrawingMode(B_OP_INVERT);
    FillRect(visible);
    View()->SetDrawingMode(B_OP_OVER);
  }
  ClipPop();
  Sync();
}

void QVString::UpdateCursor()
{
  // A window that stays busy costs one blink instead of holding up the pulse.
  if (!LockWithTimeout(30000)) return;
  if (!IsHidden() && !IsFolded()) {
    fCursorShown = !fCursorShown;
    if (fSelectionMode == 1) DrawCursor(fCursorShown);
  }
  Unlock();
}

void QVString::Pulser()
{
  UpdateCursor();
}

// ---------------------------------------------------------------- input method

void QVString::InitInputMethod()
{
  // Splits the text around the place where the composition goes; a selection is left out of both
  // halves and so gets replaced. In "hello" with 1 to 3 selected the prefix is "h" and the suffix
  // "lo".
  int32 c = fText.CountChars();
  auto clamp = [c](int32 v) { return std::max(0, std::min(v, c)); };
  switch (fSelectionMode) {
    case 1:
      fInputPrefix = fText.Range(0, clamp(fCursor));
      fInputSuffix = fText.Range(clamp(fCursor), c);
      break;
    case 2:
    case 3:
      fInputPrefix = fText.Range(0, clamp(fSelectionStart));
      fInputSuffix = fText.Range(std::max(clamp(fSelectionStart), clamp(fSelectionEnd)), c);
      break;
    case 0:
      fInputPrefix = fText;
      fInputSuffix = QVUTFString();
      break;
    // A running composition (mode 4) keeps its halves: splitting again would take composed
    // characters into them.
    default: return;
  }
  fComposing = true;
}

float QVString::InputGetLocation(int32 index)
{
  // The index counts from the start of the composition, so the prefix is added. The result is
  // measured from the text area's left edge, after scrolling and the 2-pixel margin.
  float w = fText.StringWidth(MeasureFont(), index + fInputPrefix.CountChars());
  return w - float(fScrollOffset) + 2.0f;
}
