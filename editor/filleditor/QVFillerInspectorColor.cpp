/*
 * Edits a single colour, fColor, through pickers that mirror it. Each picker sends its own
 * four-character code to MessageReceived, which takes over the part that picker governs, pushes
 * the result to the other pickers through _ShowEverywhere and then invokes the inspector's
 * message. SetColor is the way in for a whole colour and sends nothing, so handlers that report a
 * change call Invoke themselves. Drops and the clipboard share one pair of static methods, which
 * keeps the written and the read message formats in agreement.
 */
#include "QVFillerInspectorColor.h"

#include <cstdio>
#include <cstring>

#include "Clipboard.h"
#include "Message.h"
#include "QVAlphaPicker.h"
#include "QVCMYKPicker.h"
#include "QVColorField.h"
#include "QVColorPickerParts.h"
#include "QVCycle.h"
#include "QVHSVPicker.h"
#include "QVHSVView.h"
#include "QVRGBPicker.h"
#include "TypeConstants.h"

namespace {

// Marks a raw copy of qv_color in a message. Writer and reader must use the same code, since
// FindData matches on the type as well as the name.
const uint32 kColorType = 'QVRC';

QVControl*
MakePage(const char* label, bool plain)
{
	QVControl* page = new QVControl(NULL, 0);
	page->SetLabel(label, false);
	page->SetOrientation(1);
	// Plain is for the pages made up of pickers alone; the wheel and picture pages keep the
	// control's default spacing and follow mode.
	if (plain) {
		page->SetSpace(0);
		page->SetFollowMode(0);
	}
	return page;
}


void
AddPicker(QVControl* page, QVControl* picker, bool plain)
{
	picker->SetAlignment(2);
	if (plain)
		picker->SetSpace(0);
	page->AddChild(picker, nullptr);
}

} // namespace


QVFillerInspectorColor::QVFillerInspectorColor()
	:
	QVControl(NULL, 0),
	fColor()
{
	SetOrientation(1);
	SetFrameType(QV_FRAME_THIN_RAISED);
	SetBorder(QVRect<int32>(4, 4, 4, 4));

	QVControl* top = new QVControl(NULL, 0);
	fCycle = new QVCycle(NULL, 0);
	// Position, not text, ties a label to its page: entry 1 reads HSB here while fPages[1] is
	// labelled HSV.
	const char* labels[kPageCount] = {"RGB", "HSB", "Wheel", "Picker", "CMYK"};
	for (const char* label : labels)
		fCycle->AddLabel(label);
	fCycle->SetMessage(1);
	fCycle->SetTarget(this, nullptr);
	top->AddChild(fCycle, nullptr);
	fSwatch = new QVColorField(NULL, 0);
	fSwatch->SetMessage(2);
	fSwatch->SetTarget(this, nullptr);
	top->AddChild(fSwatch, nullptr);
	top->AddChild(new QVControl(NULL, 0), nullptr);
	top->AddChild(new QVControl(NULL, 0), nullptr);
	AddChild(top, nullptr);

	QVControl* pages = new QVControl(NULL, 0);
	// The HSV page repeats the RGB picker and four of the five pages carry an alpha picker, each
	// with an instance of its own. Alpha numbers are not page numbers: fAlpha[3] sits on page 4,
	// because page 3 has none.
	fRGB[0] = new QVRGBPicker(NULL, 0);
	fRGB[1] = new QVRGBPicker(NULL, 0);
	fCMYK = new QVCMYKPicker(NULL, 0);
	for (int32 i = 0; i < 4; i++)
		fAlpha[i] = new QVAlphaPicker(NULL, 0);
	fHSV = new QVHSVPicker(NULL, 0);
	fWheel = new QVHSVView(NULL, 0);
	fPicture = new QVColorPickerPicture();
	fPicture->SetFrameType(QV_FRAME_FIELD);

	fPages[0] = MakePage("RGB", true);
	AddPicker(fPages[0], fRGB[0], true);
	AddPicker(fPages[0], fAlpha[0], true);
	fPages[1] = MakePage("HSV", true);
	AddPicker(fPages[1], fRGB[1], true);
	AddPicker(fPages[1], fHSV, true);
	AddPicker(fPages[1], fAlpha[1], true);
	fPages[2] = MakePage("Wheel", false);
	fPages[2]->AddChild(fWheel, nullptr);
	AddPicker(fPages[2], fAlpha[2], false);
	fPages[3] = MakePage("Picker", false);
	fPages[3]->AddChild(fPicture, nullptr);
	fPages[4] = MakePage("CMYK", true);
	AddPicker(fPages[4], fCMYK, true);
	AddPicker(fPages[4], fAlpha[3], true);
	for (int32 i = 0; i < kPageCount; i++) {
		pages->AddChild(fPages[i], nullptr);
		if (i > 0)
			fPages[i]->Hide(true);
	}
	AddChild(pages, nullptr);

	// These codes must match the cases in MessageReceived, and each ALP code must end in the
	// picker's index within fAlpha.
	const struct {
		QVControl* picker;
		uint32 what;
	} codes[] = {{fRGB[0], 'RGB0'}, {fRGB[1], 'RGB1'}, {fCMYK, 'CMY0'},
		{fAlpha[0], 'ALP0'}, {fAlpha[1], 'ALP1'}, {fAlpha[2], 'ALP2'},
		{fAlpha[3], 'ALP3'}, {fHSV, 'HSV0'}, {fWheel, 'HSV1'},
		{fPicture, 'SCCP'}};
	for (const auto& code : codes) {
		code.picker->SetMessage(code.what);
		code.picker->SetTarget(this, nullptr);
	}
	_ShowEverywhere(nullptr, false);
}


QVFillerInspectorColor::~QVFillerInspectorColor()
{
}


// Leaves out the picker a change came from, so that its own state is not overwritten while the
// user works it. A null `except` leaves out none.
void
QVFillerInspectorColor::_ShowEverywhere(const void* except, bool swatch)
{
	if (swatch)
		fSwatch->SetColor(fColor, true, true);
	if (except != fRGB[0])
		fRGB[0]->SetColor(fColor);
	if (except != fRGB[1])
		fRGB[1]->SetColor(fColor);
	if (except != fCMYK)
		fCMYK->SetColor(fColor);
	if (except != fHSV)
		fHSV->SetColor(fColor);
	if (except != fWheel)
		fWheel->SetColor(fColor);
	for (QVAlphaPicker* alpha : fAlpha) {
		if (except != alpha)
			alpha->SetColor(fColor);
	}
}


void
QVFillerInspectorColor::SetColor(qv_color color, bool swatch)
{
	fColor = color;
	_ShowEverywhere(nullptr, swatch);
}


void
QVFillerInspectorColor::MessageReceived(BMessage* message)
{
	const uint32 what = message->what;
	// Takes red, green and blue from `from`, keeping the alpha.
	auto takeRGB = [this](qv_color from, const void* picker) {
		fColor.SetRGBA(from.R(), from.G(), from.B(), fColor.A());
		_ShowEverywhere(picker, true);
		Invoke(NULL);
	};
	// Moves red, green and blue by one step each (0 leaves a channel),
	// keeping each within 0 to 255, then shows and reports the colour.
	auto nudge = [this](int32 dr, int32 dg, int32 db) {
		// Each channel stops at its own limit, so lightening and then darkening need not lead
		// back: (255, 10, 0) becomes (255, 11, 1) and then (254, 10, 0).
		auto move = [](uint8 channel, int32 step) {
			if ((step > 0 && channel < 255) || (step < 0 && channel > 0))
				return uint8(channel + step);
			return channel;
		};
		fColor.SetRGBA(move(fColor.R(), dr), move(fColor.G(), dg),
			move(fColor.B(), db), fColor.A());
		SetColor(fColor, true);
		Invoke(NULL);
	};
	switch (what) {
		case 1:
		{
			const int32 page = fCycle->CurrentSelection();
			for (int32 i = 0; i < kPageCount; i++)
				fPages[i]->Hide(i != page);
			// Another page now takes up the room, so the layout is redone. The colour has not
			// changed, hence no Invoke.
			ResetLayout(true, false);
			break;
		}
		case 2:
			fColor = fSwatch->Color();
			// The swatch is the source here, so it is not set again; the pickers are.
			SetColor(fColor, false);
			Invoke(NULL);
			break;
		case 'RGB0':
			takeRGB(fRGB[0]->Color(), fRGB[0]);
			break;
		case 'RGB1':
			takeRGB(fRGB[1]->Color(), fRGB[1]);
			break;
		case 'HSV0':
			takeRGB(fHSV->Color(), fHSV);
			break;
		case 'HSV1':
			takeRGB(fWheel->Color(), fWheel);
			break;
		case 'CMY0':
		{
			const qv_color from = fCMYK->Color();
			// The ink values are handed over directly, not by way of red, green and blue, so
			// fColor receives exactly what the picker holds.
			fColor.SetCMYKA(from.C(), from.M(), from.Y(), from.K(), fColor.A());
			_ShowEverywhere(fCMYK, true);
			Invoke(NULL);
			break;
		}
		case 'ALP0':
		case 'ALP1':
		case 'ALP2':
		case 'ALP3':
		{
			// The four codes differ just in their last character, which is the lowest byte, so
			// 'ALP2' - 'ALP0' is 2.
			QVAlphaPicker* picker = fAlpha[what - 'ALP0'];
			fColor.SetRGBA(fColor.R(), fColor.G(), fColor.B(),
				picker->Color().A());
			_ShowEverywhere(picker, true);
			Invoke(NULL);
			break;
		}
		case 'SCCP':
			fColor = fPicture->color;
			SetColor(fColor, true);
			Invoke(NULL);
			break;
		case 'COL0':
			_ShowEverywhere(nullptr, false);
			Invoke(NULL);
			break;
		case 'REDU':
			nudge(1, 0, 0);
			break;
		case 'GRNU':
			nudge(0, 1, 0);
			break;
		case 'BLUU':
			nudge(0, 0, 1);
			break;
		case 'REDD':
			nudge(-1, 0, 0);
			break;
		case 'GRND':
			nudge(0, -1, 0);
			break;
		case 'BLUD':
			nudge(0, 0, -1);
			break;
		case 'LIGH':
			nudge(1, 1, 1);
			break;
		case 'DARK':
			nudge(-1, -1, -1);
			break;
		case 'COPY':
			_Copy();
			break;
		case 'PAST':
			_Paste();
			break;
		case 'ACCE':
		case 'CANC':
			Invoke(NULL);
			break;
		case 'QVCS':
		{
			const void* data = nullptr;
			ssize_t size = 0;
			// The size test keeps memcpy from reading past a short field, which is ignored. A
			// colour set this way is shown but not reported through Invoke.
			if (message->FindData("Color", kColorType, &data, &size) == B_OK
					&& size >= ssize_t(sizeof(qv_color))) {
				qv_color color;
				memcpy(&color, data, sizeof(qv_color));
				SetColor(color, true);
			}
			break;
		}
		default:
			break;
	}
}


// Tries the full form first, because the four-byte forms carry no CMYK values. When the result is
// false, *color has not been written, so callers must test the result before they use it.
bool
QVFillerInspectorColor::ColorFromMessage(const BMessage* message,
	qv_color* color)
{
	if (message == nullptr)
		return false;
	const void* data = nullptr;
	ssize_t size = 0;
	if (message->FindData("RGBACMYK Color", kColorType, &data, &size) == B_OK
			&& size >= ssize_t(sizeof(qv_color))) {
		memcpy(color, data, sizeof(qv_color));
		return true;
	}
	const char* names[] = {"color", "RGBColor"};
	for (const char* name : names) {
		if (message->FindData(name, B_RGB_COLOR_TYPE, &data, &size) == B_OK
				&& size >= 4) {
			// The bytes are red, green, blue and alpha, the order in which AddColorToMessage
			// writes them.
			const uint8* bytes = static_cast<const uint8*>(data);
			*color = qv_color(bytes[0], bytes[1], bytes[2], bytes[3]);
			return true;
		}
	}
	return false;
}


void
QVFillerInspectorColor::AddColorToMessage(BMessage* message,
	const qv_color& color)
{
	const uint8 rgba[4] = {color.R(), color.G(), color.B(), color.A()};
	message->AddData("color", B_RGB_COLOR_TYPE, rgba, 4, true, 1);
	message->AddData("RGBColor", B_RGB_COLOR_TYPE, rgba, 4, true, 1);
	message->AddData("RGBACMYK Color", kColorType, &color, sizeof(qv_color),
		true, 1);
	// Seven characters and the terminator fill the buffer exactly: (255, 128, 0) gives #ff8000.
	// The message gets the seven without the terminator, and alpha is not part of the text.
	char text[8];
	snprintf(text, sizeof(text), "#%02x%02x%02x", color.R(), color.G(),
		color.B());
	message->AddData("text/plain", B_MIME_TYPE, text, 7, true, 1);
}


bool
QVFillerInspectorColor::MessageDropped(BMessage* message, QVPoint<int32> point)
{
	qv_color color;
	if (ColorFromMessage(message, &color)) {
		SetColor(color, true);
		Invoke(NULL);
		return true;
	}
	// A message without a usable colour goes on to the picture page, even when another page is
	// showing.
	fPages[3]->MessageDropped(message, point);
	return false;
}


void
QVFillerInspectorColor::_Copy()
{
	if (be_clipboard == nullptr || !be_clipboard->Lock())
		return;
	// Clear and Data need the clipboard locked, and the new content reaches the system clipboard
	// with Commit, so that must come last before Unlock.
	be_clipboard->Clear();
	BMessage* data = be_clipboard->Data();
	if (data != nullptr)
		AddColorToMessage(data, fColor);
	be_clipboard->Commit();
	be_clipboard->Unlock();
}


void
QVFillerInspectorColor::_Paste()
{
	if (be_clipboard == nullptr || !be_clipboard->Lock())
		return;
	qv_color color;
	// The message belongs to the clipboard, so it is read before Unlock. Without a usable colour
	// nothing changes and nothing is sent.
	if (ColorFromMessage(be_clipboard->Data(), &color)) {
		SetColor(color, true);
		Invoke(NULL);
	}
	be_clipboard->Unlock();
}
