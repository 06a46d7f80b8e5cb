// The one-line prompt of the session and form windows.
#include "PromptW.h"

#include "BoundedText.h"
#include "Button.h"
#include "CheckBox.h"
#include "Message.h"
#include "Messenger.h"
#include "TextControl.h"
#include "TextView.h"
#include "View.h"

namespace {

// These codes pass between the prompt's own controls and MessageReceived; the owner gets replyCode
// instead.
const uint32 kOk = 1;
const uint32 kCancel = 2;
const uint32 kStayOpen = 3;

}  // namespace

// Builds the prompt and starts its thread but leaves it hidden: the caller has to call Show(), as
// FTPWindow::IN does.
PromptW::PromptW(BWindow* ownerWindow, const char* title, const char* label, const char* text,
	int code, const char* extra)
	: BWindow(BRect(200, 200, 450, 260), title, B_FLOATING_WINDOW_LOOK,
		  B_MODAL_SUBSET_WINDOW_FEEL, B_NOT_ZOOMABLE | B_NOT_V_RESIZABLE),
	  owner(ownerWindow), stayOpen(0), replyCode(code), hasExtra(extra != nullptr),
	  extraText(extra != nullptr ? extra : "")
{
	Lock();
	SetSizeLimits(230, 1500, 60, 60);
	if (owner != nullptr)
		AddToSubset(owner);
	BRect bounds = Bounds();
	if (owner != nullptr && owner->Lock()) {
		// Made while the owner is locked and so known to exist; Answer later uses it in place of
		// the raw pointer.
		ownerMessenger = BMessenger(owner);
		BRect frame = owner->Frame();
		// Centres the prompt on the owner: with an owner from 100 to 500 and a prompt 250 wide,
		// the left edge is 300 - 125 = 175.
		MoveTo((frame.left + frame.right) / 2 - bounds.right / 2,
			(frame.top + frame.bottom) / 2 - bounds.bottom / 2);
		owner->Unlock();
	} else {
		// Without an owner the request waits in the queue until Run() below, so the window is
		// completed first and then closes.
		PostMessage(B_QUIT_REQUESTED);
	}
	BView* background = new BView(Frame().OffsetToCopy(0, 0), "bg", B_FOLLOW_ALL_SIDES,
		B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW);
	background->SetViewColor(230, 230, 230);
	background->SetLowColor(230, 230, 230);
	AddChild(background);

	const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
	const uint32 corner = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	okButton = new BButton(BRect(10, 30, 75, 55), "OK", "OK", new BMessage(kOk), corner, flags);
	cancelButton = new BButton(BRect(85, 30, 145, 55), "Cancel", "Cancel",
		new BMessage(kCancel), corner, flags);
	stayOpenCheckBox = new BCheckBox(BRect(155, 34, 250, 59), "open", "Stay open",
		new BMessage(kStayOpen), corner, flags);
	textControl = new BTextControl(BRect(5, 3, bounds.right - 5, 23), "Prompt", label,
		BoundedText(text, kAnswerSize - 1).c_str(), nullptr, B_FOLLOW_ALL_SIDES, flags);
	// Gives the label its own width plus 5 pixels and leaves the rest to the field.
	textControl->SetDivider(textControl->StringWidth(label != nullptr ? label : "") + 5);
	// The answer is a 256-byte block: the field takes at most 255 bytes.
	textControl->TextView()->SetMaxBytes(kAnswerSize - 1);
	background->AddChild(okButton);
	background->AddChild(cancelButton);
	background->AddChild(stayOpenCheckBox);
	background->AddChild(textControl);
	textControl->MakeFocus(true);
	SetDefaultButton(okButton);
	Unlock();
	Run();
}

PromptW::~PromptW() = default;

void PromptW::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kOk:
		Answer();
		break;
	case kCancel:
		PostMessage(B_QUIT_REQUESTED);
		break;
	case kStayOpen:
		// Follows the check box by toggling, which works because both start off.
		stayOpen = stayOpen == 0 ? 1 : 0;
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

void PromptW::Answer()
{
	char answer[kAnswerSize] = {};
	BoundedCopy(answer, sizeof(answer), textControl->Text());
	BMessage reply(replyCode);
	reply.AddString("prompt", answer);
	// Tests whether an extra was given, not its length, so an empty extra is still sent.
	if (hasExtra)
		reply.AddString("opt", extraText.c_str());
	// Through the messenger: an owner that has gone since the prompt
	// opened refuses the message instead of being touched.
	if (ownerMessenger.IsValid())
		ownerMessenger.SendMessage(&reply);
	// When kept open, the prompt clears its field for the next answer.
	if (stayOpen == 0)
		PostMessage(B_QUIT_REQUESTED);
	else
		textControl->SetText("");
}

bool PromptW::QuitRequested() { return true; }
