// The session window's status line with its history menu.
#include "StatusBar.h"

#include <cstdlib>
#include <cstring>

#include "Font.h"
#include "LineArray.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"
#include "ViewHelpers.h"
#include "Window.h"

namespace {

// Works in window coordinates. A window whose bounds are (0, 0, 400, 300) gives (0, 287, 386,
// 300): 13 high on the bottom edge and stopping 14 short of the right one.
BRect BarFrame(BWindow* window)
{
	if (window == nullptr)
		return BRect(0, 0, 100, 13);
	BRect bounds = window->Bounds();
	return BRect(0, bounds.bottom - 13, bounds.right - 14, bounds.bottom);
}

}  // namespace

StatusBar::StatusBar(BWindow* owner, const char* initial)
	: BView(BarFrame(owner), "StatusBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW),
	  window(owner), text(nullptr), history(nullptr)
{
	if (window != nullptr)
		window->AddChild(this);
	// Lock can fail, so its result is kept and Unlock is called only for a lock that was really
	// taken.
	bool locked = window != nullptr && window->Lock();
	SetViewColor(230, 230, 230, 255);
	text = initial != nullptr ? strdup(initial) : nullptr;
	BFont font;
	font.SetFamilyAndStyle("Swis721 BT", "Roman");
	font.SetSize(11);
	SetFont(&font);
	history = new BPopUpMenu("", true, true);
	if (locked)
		window->Unlock();
}

StatusBar::~StatusBar()
{
	// The string came from strdup, so it goes back through free; a null one is harmless there.
	free(text);
	delete history;
}

bool StatusBar::LockLooper()
{
	if (Looper() != nullptr)
		return BView::LockLooper();
	fOwnLock.lock();
	return true;
}

void StatusBar::UnlockLooper()
{
	// Looper() is asked again here, so the bar must not enter or leave a window between the two
	// calls, or the lock released is not the one taken.
	if (Looper() != nullptr) {
		BView::UnlockLooper();
		return;
	}
	fOwnLock.unlock();
}

void StatusBar::SetText(const char* newText)
{
	// Ends the life of any pointer that Text() returned earlier.
	free(text);
	text = newText != nullptr ? strdup(newText) : nullptr;
	Invalidate();
}

const char* StatusBar::Text() const { return text; }

void StatusBar::AddEntryInMenu(char* entry)
{
	AddUniqueMenuEntry(history, entry, kHistoryCode, "prompt");
}

void StatusBar::Draw(BRect)
{
	BRect bounds = Bounds();
	const float R = bounds.right, B = bounds.bottom;
	{
		LineArray lines(this, 4);
		lines.Add(0, 1, R, 1, MakeColor(255, 255, 255));
		lines.Add(0, 1, 0, B, MakeColor(255, 255, 255));
		lines.Add(0, 0, R, 0, MakeColor(155, 155, 155));
		lines.Add(1, B, R, B, MakeColor(180, 180, 180));
	}
	Draw1();
	if (text != nullptr) {
		SetHighColor(0, 0, 0, 255);
		SetLowColor(230, 230, 230, 255);
		DrawString(text, BPoint(15, B - 2));
	}
}

void StatusBar::DrawArrow(bool pressed)
{
	float B = Bounds().bottom;
	LineArray lines(this, 7);
	// Seven lines run from x 4 to 10 at the top to the single point (7, B - 2), which fills a
	// triangle pointing down. The shade climbs from 160 to 220 across it, in blue at rest and red
	// while pressed.
	for (int i = 4; i <= 10; i++) {
		uint8 shade = static_cast<uint8>(10 * i + 120);
		lines.Add(i, 2, 7, B - 2, pressed ? MakeColor(shade, 0, 0) : MakeColor(0, 0, shade));
	}
}

void StatusBar::Draw1() { DrawArrow(false); }
void StatusBar::Draw2() { DrawArrow(true); }

void StatusBar::MouseDown(BPoint)
{
	BPoint where = ConvertToScreen(BPoint(0, Bounds().bottom + 3));
	Draw2();
	// Go waits for the menu to close and is told not to deliver the message itself, so the arrow
	// stays red meanwhile and the choice is posted below. A dismissed menu gives null.
	BMenuItem* chosen = history->Go(where, false, false, false);
	if (chosen != nullptr && chosen->Message() != nullptr && window != nullptr)
		window->PostMessage(chosen->Message());
	Draw1();
}
