/*
 * Asks for a feather radius in a small floating window and sends the answer to the owner. The text
 * field and the OK button carry the same message, so both lead to one branch of MessageReceived,
 * which has ParseRadius check the text. A valid radius goes out as 'SfOK', and the window then
 * closes whether or not there was an answer.
 */
#include "QVFeatherBox.h"

#include <string.h>

#include "AppDefs.h"

#include "QVButton.h"
#include "QVContainer.h"
#include "QVLabeledString.h"
#include "QVScreen.h"
#include "QVString.h"


FeatherBox::FeatherBox(BWindow* owner)
	:
	QVWindow(QVRect<int32>(0, 0, 199, 79), "Feather selection",
		B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, 0),
	fOwner(owner),
	fRadius(nullptr)
{
	QVControl* group = new QVControl(nullptr, 0);
	group->SetOrientation(1);
	group->SetSpace(5);
	group->SetBorder(QVRect<int32>(5, 5, 5, 5));
	fRadius = new QVLabeledString(nullptr, 0);
	fRadius->SetLabel("Radius", false);
	fRadius->SetText("0");
	fRadius->TextObject()->SetAllowedChars("0123456789");
	fRadius->TextObject()->SetMessage('_ok_');
	fRadius->TextObject()->SetTarget(this, nullptr);
	group->AddChild(fRadius, nullptr);
	QVControl* row = new QVControl(nullptr, 0);
	QVButton* ok = new QVButton(nullptr, 0);
	ok->SetLabel("OK", false);
	ok->SetMessage('_ok_');
	ok->SetTarget(this, nullptr);
	row->AddChild(ok, nullptr);
	QVButton* cancel = new QVButton(nullptr, 0);
	cancel->SetLabel("Cancel", false);
	cancel->SetMessage('cncl');
	cancel->SetTarget(this, nullptr);
	row->AddChild(cancel, nullptr);
	group->AddChild(row, nullptr);
	QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 199, 79), "view");
	container->SetContent(group);
	AddChild(container);

	QVScreen screen;
	const QVRect<int32> area = screen.Frame();
	const BRect frame = Frame();
	// Half the difference in size centres the window, as its frame starts at 0, 0.
	MoveBy(float(((area.right - area.left) - int32(frame.Width())) / 2),
		float(((area.bottom - area.top) - int32(frame.Height())) / 2));
}


int32
FeatherBox::ParseRadius(const char* text)
{
	// Nine digits at most keep the value at 999,999,999 or less, so the sum below cannot overflow
	// an int32 before the check against kMaxRadius.
	if (text == nullptr || text[0] == '\0' || strlen(text) > 9)
		return -1;
	int32 value = 0;
	for (const char* c = text; *c != '\0'; c++) {
		if (*c < '0' || *c > '9')
			return -1;
		value = value * 10 + (*c - '0');
	}
	return value <= kMaxRadius ? value : -1;
}


void
FeatherBox::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case '_ok_':
		{
			const int32 radius = ParseRadius(fRadius->Text());
			// Zero is a valid answer and is sent; -1 closes the window without telling the owner.
			if (radius >= 0) {
				BMessage answer('SfOK');
				answer.AddInt32("radius", radius);
				fOwner.SendMessage(&answer);
			}
			PostMessage(B_QUIT_REQUESTED);
			break;
		}
		case 'cncl':
			PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			QVWindow::MessageReceived(message);
			break;
	}
}
