// The password entry of the connection form.
#include "PasswordControl.h"

#include <cstring>

#include "AppDefs.h"
#include "BoundedText.h"
#include "ControlLook.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "ViewHelpers.h"
#include "Window.h"

namespace {

// Messages that would move text into or out of the field by clipboard or by drag and drop.
bool Refused(uint32 what)
{
	return what == B_CUT || what == B_COPY || what == B_PASTE || what == B_SIMPLE_DATA
		|| what == B_MIME_DATA;
}

}  // namespace

BTextViewPassword::BTextViewPassword(BRect frame)
	: BTextView(frame, "BTextViewPassword",
		  BRect(2, 2, frame.Width() - 1, frame.Height() - 1), B_FOLLOW_LEFT_RIGHT,
		  B_WILL_DRAW | B_NAVIGABLE),
	  fEnabled(true), fPassOn(false)
{
	SetFontAndColor(be_fixed_font, B_FONT_ALL, nullptr);
	rgb_color black = {0, 0, 0, 255};
	// With no font and an empty mask, this call changes the colour alone.
	SetFontAndColor(nullptr, 0, &black);
	SetViewColor(255, 255, 255);
	SetStylable(false);
	SetWordWrap(false);
	SetMaxBytes(kMaxBytes);
	// Nothing of the secret can be selected, so nothing can be dragged out.
	MakeSelectable(false);
}

BTextViewPassword::~BTextViewPassword() = default;

void BTextViewPassword::AttachedToWindow()
{
	BTextView::AttachedToWindow();
	BFont font;
	font.SetFamilyAndStyle("Courier10 BT", "Roman");
	font.SetSize(10);
	font.SetSpacing(B_FIXED_SPACING);
	// The text stays UTF-8 like every text of the platform layer.
	SetFontAndColor(&font, B_FONT_FAMILY_AND_STYLE | B_FONT_SIZE | B_FONT_SPACING);
	MakeSelectable(false);
}

// Gives one asterisk per byte, not per character: a letter that takes two bytes in UTF-8 shows as
// two.
std::string BTextViewPassword::Mask(const char* text)
{
	return std::string(text != nullptr ? strlen(text) : 0, '*');
}

// Paints the whole field itself and never calls the BTextView version, which would show the real
// text. Only the mask is drawn.
void BTextViewPassword::Draw(BRect)
{
	BRect b = Bounds();
	SetHighColor(ViewColor());
	FillRect(b);
	font_height height;
	GetFontHeight(&height);
	if (fEnabled)
		SetHighColor(0, 0, 0);
	else
		SetHighColor(120, 120, 120);
	SetLowColor(ViewColor());
	DrawString(Mask(Text()).c_str(), BPoint(2, height.ascent + 2));
	rgb_color navigation = keyboard_navigation_color();
	// With the focus all four edges take the navigation colour; without it they are two greys.
	rgb_color lowerRight = IsFocus() ? navigation : rgb_color{230, 230, 230, 255};
	rgb_color upperLeft = IsFocus() ? navigation : rgb_color{176, 176, 176, 255};
	SetHighColor(lowerRight);
	StrokeLine(BPoint(0, b.bottom), BPoint(b.right, b.bottom));
	StrokeLine(BPoint(b.right, b.bottom), BPoint(b.right, 1));
	SetHighColor(upperLeft);
	StrokeLine(BPoint(0, b.bottom), BPoint(0, 1));
	StrokeLine(BPoint(0, 0), BPoint(b.right, 0));
}

// A disabled field swallows every key, Tab included. Tab is never entered as text but hands the
// focus on through MakeFocus(false).
void BTextViewPassword::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEnabled)
		return;
	if (numBytes == 1 && bytes[0] == B_TAB) {
		MakeFocus(false);
		Invalidate();
		return;
	}
	BTextView::KeyDown(bytes, numBytes);
	// Has Draw paint the mask over the field again after the base class handled the key.
	Invalidate();
}

// Losing the focus here means passing it to a neighbour. The target's MakeFocus(true) normally
// calls MakeFocus(false) on this view again; fPassOn is set by then, so that inner call just gives
// up the focus instead of looking for a target once more.
void BTextViewPassword::MakeFocus(bool focus)
{
	if (focus) {
		BTextView::MakeFocus(true);
		Invalidate();
		return;
	}
	Invalidate();
	BView* target = nullptr;
	// The neighbours are those of the parent, because this view sits inside its control. Shift
	// goes backwards.
	if (Parent() != nullptr)
		target = (interface_private::EventModifiers(this) & B_SHIFT_KEY) != 0
			? Parent()->PreviousSibling()
			: Parent()->NextSibling();
	// Reached when there is no neighbour to go to, or as the inner call of a hand-over already
	// under way.
	if (target == nullptr || fPassOn) {
		fPassOn = false;
		BTextView::MakeFocus(false);
		return;
	}
	fPassOn = true;
	target->MakeFocus(true);
	// Taking the focus elsewhere normally calls back here; when it did not,
	// this view still gives it up.
	if (fPassOn) {
		fPassOn = false;
		if (IsFocus())
			BTextView::MakeFocus(false);
	}
}

// Refused messages are dropped before BTextView can act on them; the rest pass unchanged.
void BTextViewPassword::MessageReceived(BMessage* message)
{
	if (Refused(message->what))
		return;
	BTextView::MessageReceived(message);
}

// Empty so that direct calls do nothing either, not only those that arrive as messages.
void BTextViewPassword::Cut(BClipboard*) {}
void BTextViewPassword::Copy(BClipboard*) {}
void BTextViewPassword::Paste(BClipboard*) {}
bool BTextViewPassword::AcceptsPaste(BClipboard*) { return false; }
bool BTextViewPassword::AcceptsDrop(const BMessage*) { return false; }

// Both are needed: fEnabled steers KeyDown and the text colour in Draw, while the base class has
// its own editable state.
void BTextViewPassword::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	MakeEditable(enabled);
	InvalidateLocked(this);
}

BTextControlPassword::BTextControlPassword(BRect frame, const char* name, const char* label,
	const char* text, int32 divider, uint32 resizingMode)
	: BView(frame, name, resizingMode, B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW), fEnabled(true),
	  fFieldLeft(divider + 3)
{
	BoundedCopy(fLabel, sizeof(fLabel), label);
	// Lies just inside the lines that the control's Draw strokes. With a divider of 60 the left
	// line is at 63 and the field starts at 64; its bottom stays one pixel above the lower line.
	fTextView = new BTextViewPassword(
		BRect(fFieldLeft + 1, 1, frame.Width() - 1, frame.Height() - 3));
	AddChild(fTextView);
	if (text != nullptr)
		fTextView->SetText(text);
}

BTextControlPassword::~BTextControlPassword() = default;

void BTextControlPassword::AttachedToWindow()
{
	// Takes over the parent's background, which is known only once the control is attached.
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	fTextView->MakeSelectable(false);
}

// The control passes the focus on to its inner field, which does the typing. Giving it up concerns
// only the control's own state.
void BTextControlPassword::MakeFocus(bool focus)
{
	if (focus)
		fTextView->MakeFocus(true);
	else
		BView::MakeFocus(false);
}

// Null empties the field.
void BTextControlPassword::SetText(const char* text)
{
	fTextView->SetText(text != nullptr ? text : "");
	fTextView->Invalidate();
	Invalidate();
}

// Returns the text as typed, not the mask. The pointer belongs to the inner view, so copy it
// before the text changes.
const char* BTextControlPassword::Text() const { return fTextView->Text(); }

void BTextControlPassword::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	InvalidateLocked(this);
	fTextView->SetEnabled(enabled);
}

void BTextControlPassword::Draw(BRect)
{
	BRect b = Bounds();
	font_height height;
	GetFontHeight(&height);
	if (fEnabled)
		SetHighColor(0, 0, 0);
	else
		SetHighColor(120, 120, 120);
	DrawString(fLabel, BPoint(3, height.ascent + 4));
	// The frame belongs to the control, not to the inner field: grey above and on the left, white
	// below and on the right, which makes the field look sunken.
	float x = fFieldLeft;
	SetHighColor(196, 196, 196);
	StrokeLine(BPoint(x, 0), BPoint(b.right, 0));
	StrokeLine(BPoint(x, 0), BPoint(x, b.bottom - 2));
	SetHighColor(255, 255, 255);
	StrokeLine(BPoint(x + 1, b.bottom - 2), BPoint(b.right, b.bottom - 2));
	StrokeLine(BPoint(b.right, b.bottom - 2), BPoint(b.right, 1));
}
