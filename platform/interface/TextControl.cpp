// BTextControl: the label, the sunken field around its one-line text view,
// and the messages the control sends as the text changes.
#include "TextControl.h"

#include <cmath>

#include "ControlLook.h"
#include "Message.h"
#include "OS.h"
#include "TextView.h"
#include "Window.h"

using interface_private::CenteredBaseline;
using interface_private::DrawFieldFrame;

// The one-line text view of a text control: it tells the control of every
// change, of Enter and of the keys coming and going.
class BTextControl::Field : public BTextView {
public:
  // The text rectangle given here is provisional; LayoutField replaces it with one centred on the
  // line height.
  Field(BTextControl* owner, BRect frame)
      : BTextView(frame, "_input_", BRect(0, 0, frame.Width(), frame.Height()), B_FOLLOW_LEFT_RIGHT,
                  B_WILL_DRAW | B_NAVIGABLE),
        fOwner(owner) {
    _SetOneLine(true);
    SetWordWrap(false);
  }

  // Enter is caught before BTextView can treat it as text to insert.
  void KeyDown(const char* bytes, int32 numBytes) override {
    if (numBytes == 1 && bytes[0] == B_ENTER) {
      fOwner->_FieldEnter();
      return;
    }
    BTextView::KeyDown(bytes, numBytes);
  }

  void MakeFocus(bool focus) override {
    // Without this test a repeated call would tell the control of a focus change that did not
    // happen. The base class runs first, so IsFocus() is already up to date when the control hears
    // of the change.
    if (focus == IsFocus()) return;
    BTextView::MakeFocus(focus);
    // Tabbing in selects the whole text, as one expects of a form field.
    if (focus && (EventModifiersAreKeys())) SelectAll();
    fOwner->_FieldFocusChanged(focus);
  }

protected:
  void InsertText(const char* text, int32 length, int32 offset,
                  const text_run_array* runs) override {
    // Comparing lengths leaves out insertions that came to nothing, such as text refused by the
    // byte limit. BTextView::SetText replaces the text without calling this hook, so text set that
    // way sends no modification message.
    int32 before = TextLength();
    BTextView::InsertText(text, length, offset, runs);
    if (TextLength() != before) fOwner->_TextChanged();
  }
  void DeleteText(int32 fromOffset, int32 toOffset) override {
    int32 before = TextLength();
    BTextView::DeleteText(fromOffset, toOffset);
    if (TextLength() != before) fOwner->_TextChanged();
  }

private:
  // Whether the focus came by a key (Tab) rather than a click.
  bool EventModifiersAreKeys() const {
    // A key-down message being handled by the window means the focus moved by keyboard. Without a
    // window or a current message the answer is no, and the selection is left alone.
    BWindow* window = Window();
    BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
    return message != nullptr && (message->what == B_KEY_DOWN);
  }

  BTextControl* fOwner;
};

// The control gives up B_NAVIGABLE and its field carries the flag instead, so Tab stops once, in
// the field. A caller who leaves the flag out gets a field that Tab skips as well.
BTextControl::BTextControl(BRect frame, const char* name, const char* label,
                           const char* initialText, BMessage* message, uint32 resizingMode,
                           uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags & ~B_NAVIGABLE),
      fField(nullptr),
      fModificationMessage(nullptr),
      fDivider(0),
      fLabelAlignment(B_ALIGN_LEFT),
      fModified(false) {
  // Has to be set before the field is made, because FieldFrame starts from the divider. Without a
  // label the divider stays at 0.
  if (label != nullptr && label[0] != '\0') fDivider = std::floor(StringWidth(label) + 6);
  fField = new Field(this, FieldFrame());
  if ((flags & B_NAVIGABLE) == 0) fField->SetFlags(fField->Flags() & ~B_NAVIGABLE);
  AddChild(fField);
  fField->SetText(initialText);
  fModified = false;
  LayoutField();
}

BTextControl::~BTextControl() { delete fModificationMessage; }

// The sunken field from the divider to the right edge; the text view sits
// inside its two-pixel frame.
BRect BTextControl::FieldFrame() const {
  // For bounds 200 wide and 20 high and a divider at 50 this is 53, 3, 197, 17. The lower limits
  // keep the rectangle from turning inside out when the control is very small or the divider lies
  // far to the right.
  BRect bounds = Bounds();
  return BRect(fDivider + 3, 3, std::max(fDivider + 4, bounds.right - 3), std::max(4.0f, bounds.bottom - 3));
}

void BTextControl::LayoutField() {
  // The constructor sets fField to null before it makes the field, so a call in between has
  // nothing to place.
  if (fField == nullptr) return;
  BRect frame = FieldFrame();
  fField->MoveTo(frame.LeftTop());
  fField->ResizeTo(frame.Width(), frame.Height());
  font_height fh;
  fField->GetFontHeight(&fh);
  float lineHeight = std::ceil(fh.ascent) + std::ceil(fh.descent) + std::ceil(fh.leading);
  // Centres one line in the field: a height of 14 covers 15 pixel rows, so a line of 13 starts at
  // 1. A line taller than the field starts at 0 and is cut at the bottom.
  float top = std::max(0.0f, std::floor((frame.Height() + 1 - lineHeight) / 2));
  fField->SetTextRect(BRect(2, top, std::max(3.0f, frame.Width() - 2), top + lineHeight));
}

void BTextControl::AttachedToWindow() {
  BControl::AttachedToWindow();
  // A disabled field takes the control's own colour and so looks like part of the panel.
  fField->SetViewColor(IsEnabled() ? rgb_color{255, 255, 255, 255} : ViewColor());
  fField->SetLowColor(fField->ViewColor());
  LayoutField();
}

void BTextControl::FrameResized(float width, float height) {
  LayoutField();
  BControl::FrameResized(width, height);
}

void BTextControl::Draw(BRect) {
  BRect bounds = Bounds();
  const char* label = Label();
  if (label[0] != '\0') {
    float width = StringWidth(label);
    float x = 3;
    // For right and centred labels the space is the part left of the divider. A label too wide for
    // it starts at 3, as a left-aligned one does.
    if (fLabelAlignment == B_ALIGN_RIGHT) x = std::max(3.0f, fDivider - width - 3);
    if (fLabelAlignment == B_ALIGN_CENTER) x = std::max(3.0f, std::floor((fDivider - width) / 2));
    SetHighColor(LabelColor());
    SetLowColor(ViewColor());
    DrawString(label, BPoint(x, CenteredBaseline(this, bounds)));
  }
  bool focused = fField->IsFocus() && Window() != nullptr && Window()->IsActive();
  // Grown by the two pixels of the frame, which lie outside the text view; WindowActivated must
  // invalidate the same rectangle.
  DrawFieldFrame(this, FieldFrame().InsetByCopy(-2, -2), ViewColor(), focused);
}

// The field's frame carries the keyboard-navigation mark while the field
// has the keys in the active window: it is drawn again as the window comes
// and goes, which the field's own redraw does not reach.
void BTextControl::WindowActivated(bool active) {
  BControl::WindowActivated(active);
  if (fField->IsFocus()) Invalidate(FieldFrame().InsetByCopy(-2, -2));
}

// A click that reaches the control, on the label for instance, moves the keys to the field.
void BTextControl::MouseDown(BPoint where) {
  if (!IsEnabled()) return;
  fField->MakeFocus(true);
  (void)where;
}

void BTextControl::MakeFocus(bool focus) {
  // The keys belong to the field.
  fField->MakeFocus(focus);
}

// Clearing the mark means that leaving the field afterwards does not invoke for a text the program
// set.
void BTextControl::SetText(const char* text) {
  fField->SetText(text);
  fModified = false;
}

const char* BTextControl::Text() const { return fField->Text(); }
BTextView* BTextControl::TextView() const { return fField; }

void BTextControl::SetDivider(float dividingLine) {
  // A whole pixel and not below 0, since the field is placed from it.
  fDivider = std::max(0.0f, std::floor(dividingLine));
  LayoutField();
  Invalidate();
}

float BTextControl::Divider() const { return fDivider; }

void BTextControl::SetAlignment(alignment label, alignment text) {
  fLabelAlignment = label;
  fField->SetAlignment(text);
  Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const {
  if (label != nullptr) *label = fLabelAlignment;
  if (text != nullptr) *text = fField->Alignment();
}

// The control owns the message: it deletes the old one here and the last one in its destructor.
// ModificationMessage() only lends it.
void BTextControl::SetModificationMessage(BMessage* message) {
  delete fModificationMessage;
  fModificationMessage = message;
}

BMessage* BTextControl::ModificationMessage() const { return fModificationMessage; }

void BTextControl::SetEnabled(bool enabled) {
  if (enabled == IsEnabled()) return;
  BControl::SetEnabled(enabled);
  fField->MakeEditable(enabled);
  fField->MakeSelectable(enabled);
  uint32 flags = fField->Flags();
  // Tab has to skip a disabled field, and a field that already has the keys gives them up below.
  // That loss of focus runs _FieldFocusChanged like any other.
  fField->SetFlags(enabled ? flags | B_NAVIGABLE : flags & ~B_NAVIGABLE);
  if (!enabled && fField->IsFocus()) fField->MakeFocus(false);
  // Outside a window the colours can wait: AttachedToWindow sets them from IsEnabled().
  if (Window() != nullptr) {
    fField->SetViewColor(enabled ? rgb_color{255, 255, 255, 255} : ViewColor());
    fField->SetLowColor(fField->ViewColor());
    fField->Invalidate();
  }
}

void BTextControl::SetLabel(const char* label) {
  BControl::SetLabel(label);
  Invalidate();
}

void BTextControl::GetPreferredSize(float* width, float* height) {
  font_height fh;
  GetFontHeight(&fh);
  // Not narrower than the control is now, and with at least 60 pixels after the divider.
  if (width != nullptr) *width = std::max(Bounds().Width(), fDivider + 60);
  if (height != nullptr) *height = std::ceil(fh.ascent + fh.descent + fh.leading) + 10;
}

// Called by the field after each insertion or deletion that changed the length. The mark is kept
// even without a modification message, because _FieldFocusChanged depends on it.
void BTextControl::_TextChanged() {
  fModified = true;
  if (fModificationMessage != nullptr) Invoke(fModificationMessage);
}

void BTextControl::_FieldFocusChanged(bool focused) {
  Invalidate();
  if (!focused && fModified) {
    // Cleared before invoking, so one change is reported once even if the call leads back here.
    fModified = false;
    Invoke();
  }
}

// Enter invokes whether or not the text changed, and clears the mark so that leaving the field
// does not report the same text again. Selecting everything lets the next typing replace it.
void BTextControl::_FieldEnter() {
  fModified = false;
  if (Message() != nullptr) Invoke();
  fField->SelectAll();
}
