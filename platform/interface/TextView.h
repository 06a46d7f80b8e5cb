// BTextView: a multi-line editor of UTF-8 text. It keeps the text, its style
// runs (font and colour from an offset on), the lines the text breaks into
// within the text rectangle, and the selection; it draws the visible lines,
// edits with the mouse and the keys, cuts, copies and pastes through
// be_clipboard, undoes its last edit, drags its selection and takes drops
// of text. Offsets are byte offsets into the text; every offset a caller
// gives is clamped to the text and moved back to a character boundary.
#ifndef PLATFORM_TEXT_VIEW_H
#define PLATFORM_TEXT_VIEW_H

#include <memory>
#include <string>
#include <vector>

#include "Font.h"
#include "GraphicsDefs.h"
#include "View.h"

class BClipboard;
class BRegion;

// One style run: from `offset` on, the text takes `font` and `color`.
struct text_run {
  int32 offset;
  BFont font;
  rgb_color color;
};

// A list of runs as callers pass it: `count` runs follow (allocate with
// BTextView::AllocRunArray for more than one).
struct text_run_array {
  int32 count;
  text_run runs[1];
};

enum undo_state {
  B_UNDO_UNAVAILABLE,
  B_UNDO_TYPING,
  B_UNDO_CUT,
  B_UNDO_PASTE,
  B_UNDO_CLEAR,
  B_UNDO_DROP
};

class BTextView : public BView {
public:
  BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
  BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
            const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
  ~BTextView() override;

  // Hooks.
  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MakeFocus(bool focus = true) override;
  void WindowActivated(bool active) override;
  void FrameResized(float width, float height) override;
  // Handles B_CUT, B_COPY, B_PASTE, B_SELECT_ALL, B_UNDO, input-method
  // messages and drops of text.
  void MessageReceived(BMessage* message) override;

  // The text.
  void SetText(const char* text, const text_run_array* runs = NULL);
  void SetText(const char* text, int32 length, const text_run_array* runs = NULL);
  // At the selection (which then follows the inserted text), or at `offset`.
  void Insert(const char* text, const text_run_array* runs = NULL);
  void Insert(const char* text, int32 length, const text_run_array* runs = NULL);
  void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = NULL);
  // The selection, or the range from `startOffset` to `endOffset`.
  void Delete();
  void Delete(int32 startOffset, int32 endOffset);
  const char* Text() const;
  int32 TextLength() const;
  void GetText(int32 offset, int32 length, char* buffer) const;
  // The byte at `offset`; 0 outside the text.
  char ByteAt(int32 offset) const;

  // Lines.
  int32 CountLines() const;
  int32 CurrentLine() const;
  void GoToLine(int32 lineNumber);
  // The line an offset or a point (view coordinates) falls in.
  int32 LineAt(int32 offset) const;
  int32 LineAt(BPoint point) const;
  // The left-top of the character at `offset` and its line's height.
  BPoint PointAt(int32 offset, float* height = NULL) const;
  // The offset of the character boundary nearest to `point`.
  int32 OffsetAt(BPoint point) const;
  // The offset where line `line` starts.
  int32 OffsetAt(int32 line) const;
  float LineWidth(int32 lineNumber = 0) const;
  float LineHeight(int32 lineNumber = 0) const;
  float TextHeight(int32 startLine, int32 endLine) const;
  // The word around `offset` (letters, digits and the characters above ASCII).
  void FindWord(int32 offset, int32* fromOffset, int32* toOffset);

  // The selection.
  void Select(int32 startOffset, int32 endOffset);
  void SelectAll();
  void GetSelection(int32* start, int32* end) const;
  void ScrollToOffset(int32 offset);
  void ScrollToSelection();
  void Highlight(int32 startOffset, int32 endOffset);
  // The area (view coordinates) the text from `startOffset` to `endOffset`
  // covers: the rest of its first line, the whole lines between and the
  // start of its last line. Empty for an empty range.
  void GetTextRegion(int32 startOffset, int32 endOffset, BRegion* outRegion) const;

  // The clipboard (be_clipboard when none is given) and undo.
  virtual void Cut(BClipboard* clipboard);
  virtual void Copy(BClipboard* clipboard);
  virtual void Paste(BClipboard* clipboard);
  void Clear();
  virtual bool AcceptsPaste(BClipboard* clipboard);
  virtual bool AcceptsDrop(const BMessage* message);
  virtual void Undo(BClipboard* clipboard);
  undo_state UndoState(bool* isRedo) const;
  void SetDoesUndo(bool undo);
  bool DoesUndo() const;

  // Styles. Without stylable text every change applies to the whole text.
  void SetStylable(bool stylable);
  bool IsStylable() const;
  // To the selection, or (an empty selection) to the text typed next.
  void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = NULL);
  void SetFontAndColor(int32 startOffset, int32 endOffset, const BFont* font,
                       uint32 mode = B_FONT_ALL, const rgb_color* color = NULL);
  void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = NULL) const;
  void GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color = NULL,
                       bool* sameColor = NULL) const;
  void SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs);
  // The runs of a range, offsets relative to its start; the caller frees
  // the result with FreeRunArray.
  text_run_array* RunArray(int32 startOffset, int32 endOffset, int32* length = NULL) const;
  static text_run_array* AllocRunArray(int32 entryCount, int32* outSize = NULL);
  static void FreeRunArray(text_run_array* array);

  // Layout and behaviour.
  void SetTextRect(BRect rect);
  BRect TextRect() const;
  // Insets keep the text rectangle that far inside the bounds as the view
  // is resized.
  void SetInsets(float left, float top, float right, float bottom);
  void GetInsets(float* left, float* top, float* right, float* bottom) const;
  void SetWordWrap(bool wrap);
  bool DoesWordWrap() const;
  void SetAlignment(alignment flag);
  alignment Alignment() const;
  void SetTabWidth(float width);
  float TabWidth() const;
  void SetAutoindent(bool state);
  bool DoesAutoindent() const;
  // Refuses text beyond `max` bytes; the text is cut to it at once.
  void SetMaxBytes(int32 max);
  int32 MaxBytes() const;
  void MakeEditable(bool editable = true);
  bool IsEditable() const;
  void MakeSelectable(bool selectable = true);
  bool IsSelectable() const;
  // Characters that typing never inserts.
  void DisallowChar(uint32 character);
  void AllowChar(uint32 character);
  void MakeResizable(bool resize, BView* resizeView = NULL);
  bool IsResizable() const;

  // Internal: a one-line field (a text control's) keeps newlines out and
  // lets Tab and Enter through to its window.
  void _SetOneLine(bool oneLine);
  bool _IsOneLine() const { return fOneLine; }

protected:
  // Every change of the text passes here: `length` bytes of `text`, already
  // cleaned, go in at `offset`; the range from `fromOffset` to `toOffset`
  // goes out. Subclasses may watch the changes and pass them on.
  virtual void InsertText(const char* text, int32 length, int32 offset,
                          const text_run_array* runs);
  virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
  struct Style;
  struct Line;
  struct UndoRecord;
  class Metrics;

  void Init(BRect textRect, const BFont* font, const rgb_color* color);

  // Text and runs.
  int32 Clamp(int32 offset) const;
  int32 PreviousChar(int32 offset) const;
  int32 NextChar(int32 offset) const;
  int32 RunIndexAt(int32 offset) const;
  std::vector<Style> StylesIn(int32 from, int32 to) const;
  void ApplyStyles(int32 offset, int32 length, const std::vector<Style>& styles);
  void ApplyRunArray(int32 offset, int32 length, const text_run_array* runs);
  void NormalizeRuns();
  void NormalizeRuns(int32 first, int32 last);
  std::string CleanText(const char* text, int32 length) const;
  int32 FitToMax(const std::string& text, int32 replacedBytes) const;
  // Replaces a range with new text, with undo and relayout; `record` names
  // the kind of edit for undo. Returns where the new text ends.
  int32 Replace(int32 from, int32 to, const std::string& text, const std::vector<Style>* styles,
                undo_state record);
  void TypeText(const char* text, int32 length);
  void InsertCleaned(const std::string& text);

  // Layout.
  void Relayout(int32 from, int32 oldTo, int32 newTo);
  void LayoutAll();
  float WrapWidth() const;
  int32 BreakLine(int32 start, float* width, float* ascent, float* descent) const;
  float AdvanceOf(uint32 character, int32 runIndex, float x) const;
  float XAt(int32 line, int32 offset) const;
  float LineLeft(int32 line) const;
  void InvalidateLines(int32 fromLine, int32 toLine);
  void InvalidateFrom(int32 line);
  void DrawLine(int32 line, BRect clip);
  void UpdateResize();
  void UpdateScrollBars();

  // Caret and selection.
  void SetSelection(int32 start, int32 end, bool keepAnchor);
  void MoveCaret(int32 offset, bool extend);
  int32 LineStartOf(int32 offset) const;
  int32 LineEndOf(int32 offset) const;
  int32 WordBoundary(int32 offset, bool forward) const;
  bool ShowsCaret() const;
  BRect CaretRect() const;
  void TrackTo(BPoint where);
  void HandleInputMethod(BMessage* message);
  void HandleDrop(BMessage* message);
  void StartDrag(BPoint where);

  std::string fText;
  std::vector<Style> fStyles;
  std::unique_ptr<Style> fTypingStyle;  // the style of the text typed next
  std::vector<Line> fLines;
  mutable std::unique_ptr<Metrics> fMetrics;
  BRect fTextRect;
  float fInsetLeft, fInsetTop, fInsetRight, fInsetBottom;
  bool fUsesInsets;
  int32 fSelStart, fSelEnd, fAnchor;
  float fCaretX;  // where up and down arrows aim, -1 for the caret's own x
  bool fEditable, fSelectable, fStylable, fWordWrap, fAutoindent, fDoesUndo, fResizable;
  bool fOneLine;
  alignment fAlignment;
  float fTabWidth;
  int32 fMaxBytes;
  std::vector<uint32> fDisallowed;
  BView* fResizeView;
  std::unique_ptr<UndoRecord> fUndo;
  // Mouse tracking: the click count that set the granularity, where the
  // press happened, and whether it may start a drag of the selection.
  bool fTracking;
  int32 fClickCount;
  int32 fClickStart, fClickEnd;
  bool fMayDrag;
  BPoint fClickPoint;
  // The text being composed through an input method, as a range.
  int32 fComposeStart, fComposeLength;
  bool fComposing;
  bool fActive;
};

#endif
