// The form window's labelled box.
#include "BBorder.h"

#include <cmath>

#include "Font.h"

// Builds the box and its inset content view, then draws frame and label from the font's current
// metrics. The constructor adds the box to its parent, whose colour both views take, and measures
// the label once; LabelShown compares that width with the present frame each time Draw runs.
BBorder::BBorder(BView* parent, BRect frame, const char* name, uint32 resizingMode,
	const char* label)
	: BView(frame, name, resizingMode, B_WILL_DRAW), fLabel(label != nullptr ? label : ""),
	  fLabelWidth(0), fInset(10), fContent(nullptr)
{
	if (parent != nullptr) {
		parent->AddChild(this);
		SetViewColor(parent->ViewColor());
	}
	fLabelWidth = StringWidth(fLabel.c_str());
	font_height height;
	GetFontHeight(&height);
	int32 width = static_cast<int32>(frame.Width());
	int32 h = static_cast<int32>(frame.Height());
	fContent = new BView(BRect(3, height.ascent + height.descent + 1, width - 4, h - 4), "",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	AddChild(fContent);
	if (parent != nullptr)
		fContent->SetViewColor(parent->ViewColor());
}

BBorder::~BBorder() = default;

void BBorder::SetLabel(const char* text) { fLabel = text != nullptr ? text : ""; }

bool BBorder::LabelShown() const
{
	font_height height;
	GetFontHeight(&height);
	BRect frame = Frame();
	// With an inset of 10 and a label 60 wide, the box must be wider than 80.
	return 2 * fInset + fLabelWidth < static_cast<int32>(frame.Width())
		&& height.ascent + height.descent < static_cast<int32>(frame.Height());
}

void BBorder::Draw(BRect)
{
	font_height height;
	GetFontHeight(&height);
	BRect frame = Frame().OffsetToCopy(0, 0);
	// The white outline sits one pixel right and down of the grey one drawn over it, which gives
	// the etched look.
	float W = frame.right, H = frame.bottom;
	SetHighColor(255, 255, 255);
	StrokeRect(BRect(1, height.ascent / 2 + 1, W, H));
	SetHighColor(100, 100, 100);
	StrokeRect(BRect(0, height.ascent / 2, W - 1, H - 1));
	if (!LabelShown())
		return;
	SetHighColor(ViewColor());
	// Clears the stretch of top line behind the label, so it must follow the strokes.
	FillRect(BRect(fInset, 0, fInset + StringWidth(fLabel.c_str()),
		height.ascent + height.descent - 1));
	SetHighColor(0, 0, 0);
	SetLowColor(ViewColor());
	DrawString(fLabel.c_str(), BPoint(10, height.ascent - 1));
}
