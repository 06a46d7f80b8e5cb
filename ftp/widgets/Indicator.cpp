// The status window's progress bar.
#include "Indicator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BoundedText.h"
#include "LineArray.h"
#include "StatusWindow.h"
#include "StringView.h"
#include "Window.h"

namespace {

// Draws a progress bar with a slanted end, an etched box around it and two text lines held in
// child string views. Draw recomputes the rectangles from the current bounds and mode, then paints
// bar, percentage, texts and box in that order. Growth is painted at once over the old picture,
// while other changes of maximum or position go through Changed and an invalidation. A held
// indicator only marks itself pending until DrawPending is called.
const rgb_color kViewColor = {230, 230, 230, 255};

rgb_color Half(rgb_color c)
{
	return MakeColor(c.red / 2, c.green / 2, c.blue / 2);
}

rgb_color Lighter(rgb_color c)
{
	// Halfway to white: 170 becomes 212.
	return MakeColor((c.red + 255) / 2, (c.green + 255) / 2, (c.blue + 255) / 2);
}

rgb_color Darker(rgb_color c)
{
	// Two thirds of each channel: 170 becomes 113.
	return MakeColor(2 * c.red / 3, 2 * c.green / 3, 2 * c.blue / 3);
}

}  // namespace

Indicator::Indicator(BRect frame, const char* name, int mode, uint32 resizingMode,
	bool pulseFlag)
	: BView(frame, name, resizingMode, B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_PULSE_NEEDED),
	  fMode(mode < 1 || mode > 3 ? 1 : mode), fMax(0), fPosition(0), fDefaultInfo(false),
	  fPercent(false), fPulse(pulseFlag), fLight(MakeColor(255, 255, 255)),
	  fBoxColor(MakeColor(170, 170, 170)), fTextColor(MakeColor(0, 0, 0)),
	  fBarColor(MakeColor(170, 170, 170))
{
	SetViewColor(kViewColor);
	fInfo1 = new BStringView(BRect(0, 0, 10, 10), "Info1", "", B_FOLLOW_NONE, B_WILL_DRAW);
	fInfo2 = new BStringView(BRect(0, 0, 10, 10), "Info2", "", B_FOLLOW_NONE, B_WILL_DRAW);
	for (BStringView* info : {fInfo1, fInfo2}) {
		AddChild(info);
		// Both lines stay hidden until WriteTextLines places them, which does not happen in mode
		// 1.
		info->Hide();
		info->SetViewColor(kViewColor);
		info->SetLowColor(kViewColor);
	}
	SetLowColor(fLight);
	SetHighColor(fTextColor);
	fText1[0] = '\0';
	fText2[0] = '\0';
	ComputeRects();
}

Indicator::~Indicator() = default;

void Indicator::ComputeRects()
{
	fBounds = Bounds();
	fBox = fBounds;
	// Modes 2 and 3 give up 13 pixels of height to the text lines, above or below the box.
	if (fMode == 2)
		fBox.top += 13;
	else if (fMode == 3)
		fBox.bottom -= 13;
	fBar = BRect(fBox.left + 2, fBox.top + 2, fBox.right - 2, fBox.bottom - 2);
}

void Indicator::Draw(BRect)
{
	ComputeRects();
	if (fMax > 0) {
		// The position is limited only here, so until the next drawing it can exceed the maximum.
		if (fPosition > fMax)
			fPosition = fMax;
		int32 h = static_cast<int32>(fBar.bottom - fBar.top);
		float r = static_cast<float>(fPosition) / static_cast<float>(fMax);
		// The slant is as wide as the bar is high, so x runs from -h, where nothing of the bar
		// shows, to the full width. With a bar from 2 to 202, 10 high and half done, x is 105 - 10
		// = 95, and the next line makes it 96. When complete it is 200 + 3 = 203, so the fill
		// reaches 202.
		int32 x = static_cast<int32>(r * (fBar.right - fBar.left + h)) - h;
		x = static_cast<int32>(x + r * 100 * 0.03f);
		BPoint a(x, fBar.top);
		BPoint b(x + h, fBar.bottom);
		DrawBar(a, b);
		if (fPercent)
			DrawPercent(a);
	}
	WriteTextLines();
	// Painted last because the slanted end can run across the right edge of the box.
	DrawBox();
}

void Indicator::DrawBar(BPoint a, BPoint b)
{
	rgb_color high = HighColor();
	SetHighColor(fBarColor);
	FillRect(BRect(fBar.left + 1, a.y + 1, a.x - 1, fBar.bottom - 1));
	// Fills the triangle under the slant column by column: full height at a.x, shrinking by one
	// pixel per column towards b.x.
	for (int32 i = static_cast<int32>(a.x); i < b.x; i++)
		StrokeLine(BPoint(i, (i - a.x) + a.y + 1), BPoint(i, b.y - 1));
	LineArray lines(this, 5);
	rgb_color light = Lighter(fBarColor);
	rgb_color dark = Darker(fBarColor);
	lines.Add(fBar.left, fBar.top, a.x, fBar.top, light);
	lines.Add(fBar.left, fBar.top, fBar.left, fBar.bottom - 1, light);
	lines.Add(a.x - 1, a.y, b.x - 1, b.y, light);
	lines.Add(fBar.left, fBar.bottom, b.x - 1, fBar.bottom, dark);
	lines.Add(a, b, dark);
	lines.End();
	SetHighColor(high);
}

void Indicator::PercentText(int32 position, int32 max, char* buffer, size_t size)
{
	if (max <= 0) {
		BoundedCopy(buffer, size, "");
		return;
	}
	double clamped = position > max ? max : position;
	// The fraction is cut off, not rounded: 199 of 200 shows 99%. Dividing as double also avoids
	// overflowing an integer product.
	unsigned percent = static_cast<unsigned>(clamped / max * 100);
	snprintf(buffer, size, "%u%%", percent);
}

void Indicator::DrawPercent(BPoint a)
{
	char text[16];
	PercentText(fPosition, fMax, text, sizeof(text));
	float y = std::trunc((fBar.top + fBar.bottom) / 2 + 5);
	rgb_color high = HighColor();
	rgb_color low = LowColor();
	SetHighColor(fTextColor);
	SetLowColor(fBarColor);
	// The text ends where the slant begins at the top, so it travels with the bar, and at low
	// percentages its start falls outside the view.
	DrawString(text, BPoint(a.x - StringWidth(text), y));
	SetHighColor(high);
	SetLowColor(low);
}

void Indicator::WriteTextLines()
{
	if (fMode == 1)
		return;
	char line1[kTextSize];
	char line2[kTextSize];
	if (fDefaultInfo) {
		BoundedCopy(line1, sizeof(line1), Name());
		snprintf(line2, sizeof(line2), "%d/%d", static_cast<int>(fPosition),
			static_cast<int>(fMax));
	} else {
		BoundedCopy(line1, sizeof(line1), fText1);
		BoundedCopy(line2, sizeof(line2), fText2);
	}
	SetHighColor(fTextColor);
	SetLowColor(ViewColor());
	// fBox and fBounds are those of the last ComputeRects call; the text setters come here without
	// recomputing them.
	float y = fMode == 2 ? 2 : fBox.bottom + 3;
	float width1 = StringWidth(line1);
	float width2 = StringWidth(line2);
	struct Placement {
		BStringView* view;
		const char* text;
		BPoint where;
		float width;
	};
	Placement lines[2] = {
		{fInfo1, line1, BPoint(1, y), std::trunc(width1)},
		{fInfo2, line2, BPoint(fBounds.right - width2 - 1, y), std::trunc(width2)},
	};
	for (const Placement& line : lines) {
		// This runs on every drawing, so the child views are touched only where something differs,
		// which spares them needless redraws.
		if (strcmp(line.view->Text(), line.text) != 0)
			line.view->SetText(line.text);
		// Placed every time: a click switches the lines between above and
		// below the box without changing their texts.
		if (line.view->Frame().LeftTop() != line.where)
			line.view->MoveTo(line.where);
		if (line.view->Bounds().Width() != line.width || line.view->Bounds().Height() != 10)
			line.view->ResizeTo(line.width, 10);
		if (line.view->IsHidden())
			line.view->Show();
	}
}

void Indicator::DrawBox()
{
	const float L = fBox.left, T = fBox.top, R = fBox.right, B = fBox.bottom;
	// There is no End call: the lines are stroked when the array goes out of scope, later ones
	// covering earlier ones at the corners.
	LineArray lines(this, 8);
	lines.Add(L, T, R, T, fBoxColor);
	lines.Add(L, T, L, B, fBoxColor);
	lines.Add(L + 1, T + 1, R - 1, T + 1, Half(fBoxColor));
	lines.Add(L + 1, T + 1, L + 1, B - 1, Half(fBoxColor));
	lines.Add(L + 2, B - 1, R - 1, B - 1, fBoxColor);
	lines.Add(R - 1, B - 1, R - 1, T + 2, fBoxColor);
	lines.Add(L + 1, B, R, B, Lighter(fBoxColor));
	lines.Add(R, B, R, T + 1, Lighter(fBoxColor));
}

void Indicator::SetText1(const char* text)
{
	if (text == nullptr)
		return;
	BoundedCopy(fText1, sizeof(fText1), text);
	if (fHeld) {
		fPending = true;
	} else if (Window() != nullptr) {
		WriteTextLines();
		DrawBox();
	}
}

void Indicator::SetText2(const char* text)
{
	if (text == nullptr)
		return;
	BoundedCopy(fText2, sizeof(fText2), text);
	if (fHeld) {
		fPending = true;
	} else if (Window() != nullptr) {
		WriteTextLines();
		DrawBox();
	}
}

char* Indicator::Text1() const { return strdup(fText1); }
char* Indicator::Text2() const { return strdup(fText2); }

void Indicator::SetMax(int max)
{
	if (max > 0)
		fMax = max;
	// The position restarts at 0 even when the given maximum is rejected.
	fPosition = 0;
	Changed();
}

void Indicator::SetPosition(int position)
{
	if (position == fPosition)
		return;
	// A longer bar can be painted over the old one, but a shorter one needs the old end erased, so
	// it takes the invalidating path below.
	if (position > fPosition) {
		Add(position - fPosition);
		return;
	}
	if (position >= 0)
		fPosition = position;
	Changed();
}

void Indicator::Add(int amount)
{
	fPosition += amount;
	if (fHeld) {
		fPending = true;
		return;
	}
	// Drawn at once over the old bar, without erasing: a growing bar
	// advances without flicker.
	if (Window() != nullptr)
		Draw(Bounds());
}

void Indicator::Changed()
{
	if (fHeld)
		fPending = true;
	else
		Invalidate();
}

void Indicator::DrawPending()
{
	if (!fPending)
		return;
	fPending = false;
	Invalidate();
}

void Indicator::SetBlueBar() { fBarColor = MakeColor(51, 152, 255); }
// Like its neighbours, this only stores the setting, which shows at the next drawing.
void Indicator::SetPercentInBar(int on) { fPercent = on != 0; }
void Indicator::SetDefaultInfo(int on) { fDefaultInfo = on != 0; }

void Indicator::MouseDown(BPoint)
{
	BPoint where;
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	if (buttons == B_PRIMARY_MOUSE_BUTTON) {
		fPercent = !fPercent;
	} else if (fMode == 2) {
		fMode = 3;
	} else if (fMode == 3) {
		fMode = 2;
	}
	Invalidate();
}

void Indicator::Pulse()
{
	BWindow* window = Window();
	// The lock is only tried and given back; it is not kept for the call to the status window.
	if (window == nullptr || !window->Lock())
		return;
	window->Unlock();
	if (!fPulse)
		return;
	if (StatusWindow* status = dynamic_cast<StatusWindow*>(window))
		status->IndicatorPulsed(this);
}
