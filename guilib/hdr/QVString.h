// QVString: the toolkit's one-line text entry ("String"). It holds its text
// as a QVUTFString with cached glyph widths, scrolls horizontally to keep
// the cursor in view, edits from the keyboard and the mouse, exchanges text
// with the system clipboard and through drag and drop, keeps an undo
// history of whole texts, shares its text with other gadgets through the
// data registry, and shows an input-method composition inline.
//
// Positions (cursor, selection ends, lengths) count characters, never
// bytes. Selection modes: 0 inactive, 1 cursor, 2 selection, 3 pressed
// selection (a press inside the selection arms a drag), 4 composition.
#ifndef QVSTRING_H
#define QVSTRING_H

#include <deque>
#include <string>
#include <vector>

#include "QVControl.h"
#include "QVInputMethodClient.h"
#include "QVUTFString.h"

class BMessage;

// One run of characters painted on one background pen; `gap` pixels are
// taken off the right end of its background (1 for composition clauses).
struct QVStringRunArray {
  int32 start;
  int32 end;
  qv_pen pen;
  int32 gap;

  bool operator==(const QVStringRunArray& o) const
  {
    return start == o.start && end == o.end && pen == o.pen && gap == o.gap;
  }
};

// What a key does to a text entry, as KeyDown classifies it.
enum class QVStringKey {
  Pass,       // handed to QVControl::KeyDown
  Ignore,     // composing: not taken
  ToStart,
  ToEnd,
  Left,
  Right,
  ShiftHome,
  ShiftEnd,
  ShiftLeft,
  ShiftRight,
  ShiftUp,
  ShiftDown,
  Backspace,
  Delete,
  Enter,
  Type,
  SelectAll,
  Copy,
  Cut,
  Paste,
  Undo,
  Redo
};

class QVString : public QVControl, public QVInputMethodClient {
public:
  QVString(const char* name, uint32 mode);
  ~QVString() override;

  // Gadget hooks.
  void SelfRemoved() override;
  void SelfAdded() override;
  void RenderSetup(bool refresh) override;
  // A new width scrolls the text anew: from its start when all of it fits,
  // else so that the cursor stays in sight.
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void Pulser() override;
  void DS_EventReceived(uint32 what) override;
  void MessageReceived(BMessage* message) override;

  // The entry's own operations, in this order.
  virtual void SetPasswordMode(bool on);
  virtual void SetEditable(bool on);
  virtual void SetKeyInvoke(bool on);
  virtual void SetFloatValue(float value);
  virtual float FloatValue();
  virtual void SetIntegerValue(int32 value);
  virtual int32 IntegerValue();
  // The text as UTF-8; the copy belongs to the entry and lasts until the
  // next Text() call.
  virtual const char* Text();
  virtual void SetText(const char* text, bool redraw);
  virtual const char* FixString();
  virtual void SetFixString(const char* sample);
  virtual const char* AllowedChars();
  virtual void SetAllowedChars(const char* chars);
  virtual const char* ForbiddenChars();
  virtual void SetForbiddenChars(const char* chars);
  virtual int32 MaxChars();
  virtual void SetMaxChars(int32 count);
  virtual QVUTFString* Contents();
  virtual void SelectAll();
  virtual void InvokeString(bool force);

  // Selection and cursor: plain accessors, no redraw.
  void SetSelection(int32 mode, int32 start, int32 end) override;
  int32 SelectionStart() const override { return fSelectionStart; }
  int32 SelectionEnd() const override { return fSelectionEnd; }
  void SetCursor(int32 position) { fCursor = position; }
  int32 SelectionMode() const { return fSelectionMode; }
  int32 Cursor() const { return fCursor; }
  bool KeyInvoke() const { return fKeyInvoke; }
  bool Editable() const { return fEditable; }
  bool PasswordMode() const { return fPasswordMode; }
  // A mouse press in the entry is being followed.
  bool MousePressed() const { return fMousePressed; }
  // The character under text pixel x (from the text origin): -1 left of
  // the text, the character count at or past its end.
  int32 FindPosition(int32 x);

  // Drawing and scrolling.
  void AdjustOffset(int32 position, bool redraw);
  const char* GetUpdateString(int32 width, int32& startX);
  void DrawCursor(bool on);
  void UpdateCursor();
  void UpdateString();
  void UpdateStringSub(std::vector<QVStringRunArray>* runs);
  // The runs of the present mode (0 to 3) and whether a cursor goes with
  // them; UpdateString draws exactly these.
  void BuildRuns(std::vector<QVStringRunArray>* runs, bool* cursor);
  // Rebuilds the text from a composition message and lists its runs.
  // False when the message carries no composition string.
  bool BuildCompositionRuns(const BMessage* message, std::vector<QVStringRunArray>* runs,
                            bool* cursor);

  // Undo.
  void PushUndo();
  int32 UndoCount() const { return int32(fUndoList.size()); }
  int32 UndoIndex() const { return fUndoIndex; }
  // The snapshot at `index` as UTF-8 ("" outside the history).
  std::string UndoEntry(int32 index) const;

  // Input method.
  void InitInputMethod() override;
  int32 InputLength() override { return fInputLength; }
  float InputGetLocation(int32 index) override;

  // What KeyDown does with a key, before looking at the entry's state.
  static QVStringKey ClassifyKey(const char* bytes, uint32 modifiers);
  // The scroll offset that keeps text pixel `x` in view of an interior
  // `width` pixels wide scrolled by `offset`; `changed` tells whether the
  // rule moved it (it may move it to the same value).
  static int32 ScrollFor(int32 x, int32 offset, int32 width, bool* changed);
  // Replaces every line feed by a space, in place.
  static char* NewlinesToSpaces(char* text);

  // State read by tests and subclasses.
  int32 ScrollOffset() const { return fScrollOffset; }
  void SetScrollOffset(int32 offset) { fScrollOffset = offset < 0 ? 0 : offset; }
  bool Modified() const { return fModified; }
  int32 AnchorStart() const { return fAnchorStart; }
  int32 AnchorEnd() const { return fAnchorEnd; }
  int32 SelectionCaret() const { return fSelectionCaret; }
  int32 Baseline() const { return fBaseline; }
  QVPoint<int32> SampleSize() const { return fSampleSize; }

  // Pixel width of the first `count` characters in the measuring font.
  float PrefixWidth(int32 count);
  // The text area: the frame less its insets.
  QVRect<int32> TextArea();

protected:
  // The character sets accept `c` for typing.
  bool MayType(QVUTFChar c) const;
  // `text` without the forbidden characters and with line feeds as spaces.
  QVUTFString Filtered(const char* text, int32 length) const;

private:
  void Redraw();
  void RemoveSelection();
  void InsertText(int32 at, const QVUTFString& chars);
  bool CopyToClipboard(bool cut);
  void Paste();
  void Undo(bool redo);
  void ShiftKey(QVStringKey key);
  void ApplySharedValue(uint32 what);
  void SetPointerShape(const uint8* shape);
  int32 IndexUnder(QVPoint<int32> point);
  QVRect<int32> SelectionRect();
  void WordAt(int32 index, int32* start, int32* end);
  void StartDrag();
  void AutoScroll(QVPoint<int32> q);
  bool InTextArea(QVPoint<int32> point);

  const uint8* fPointerShape = nullptr;
  bool fMousePressed = false;
  bool fDropCursor = false;
  int32 fScrollOffset = 0;
  QVPoint<int32> fHoldPoint;
  QVPoint<int32> fLastClickPoint;
  int32 fDragPosition = 0;
  int32 fAnchorStart = 0;
  int32 fAnchorEnd = 0;
  int32 fSelectionCaret = 0;
  int32 fSelectionStart = 0;
  int32 fSelectionEnd = 0;
  int32 fCursor = 0;
  int32 fSelectionMode = 0;
  QVUTFString fText;
  std::string fTextCopy;
  char* fFixString = nullptr;
  QVPoint<int32> fSampleSize;
  int32 fBaseline = 0;
  QVUTFString fAllowedChars;
  QVUTFString fForbiddenChars;
  int32 fMaxChars = 256;
  bool fHoldTracking = false;
  bool fKeyInvoke = false;
  bool fEditable = true;
  bool fPasswordMode = false;
  bool fModified = false;
  std::deque<QVUTFString> fUndoList;
  int32 fUndoIndex = 0;
  // False after a recording: the first undo then picks entry 0 or 1.
  bool fUndoStepped = false;
  bool fCursorShown = false;
  QVUTFString fInputPrefix;
  QVUTFString fInputSuffix;
  int32 fInputLength = 0;
  // Set while a shared value is applied, so that it is not published back.
  bool fApplyingShared = false;
  // An input-method composition started here and has not stopped.
  bool fComposing = false;
};

#endif
