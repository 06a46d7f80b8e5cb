// The progress bar of the transfer status window: an etched box holding a
// bar with a slanted leading end, optionally the percentage inside the bar,
// and two text lines above (mode 2) or below (mode 3) the box. An indicator
// made with the pulse flag drives its window's once-a-second refresh.
#ifndef DROVI_INDICATOR_H
#define DROVI_INDICATOR_H

#include "GraphicsDefs.h"
#include "Rect.h"
#include "View.h"

class BStringView;

class Indicator : public BView {
public:
	static const size_t kTextSize = 256;

	Indicator(BRect frame, const char* name, int mode, uint32 resizingMode, bool pulseFlag);
	~Indicator() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void Pulse() override;

	// Both ignore a null text and cut one of 256 bytes or more (at a
	// character boundary). They draw at once unless the indicator is held:
	// the caller holds the lock.
	void SetText1(const char* text);
	void SetText2(const char* text);
	// Newly allocated copies, released by the caller with free.
	char* Text1() const;
	char* Text2() const;

	void SetMax(int max);
	void SetPosition(int position);
	void Add(int amount);
	void SetBlueBar();
	void SetPercentInBar(int on);
	void SetDefaultInfo(int on);
	// A held indicator draws nothing when its texts, maximum or position
	// change: it only records that its picture is out of date, and the
	// owner redraws it (DrawPending) when it chooses, so that many changes
	// in a row cost one drawing.
	void SetHeld(bool held) { fHeld = held; }
	bool IsHeld() const { return fHeld; }
	bool IsPending() const { return fPending; }
	// A held indicator whose picture is out of date is redrawn through the
	// window's update; the caller holds the lock.
	void DrawPending();

	int32 Mode() const { return fMode; }
	int32 Max() const { return fMax; }
	int32 Position() const { return fPosition; }
	bool PercentInBar() const { return fPercent; }
	BRect BoxRect() const { return fBox; }
	BRect BarRect() const { return fBar; }
	// The percentage text the bar shows ("33%"); empty with maximum 0.
	static void PercentText(int32 position, int32 max, char* buffer, size_t size);

private:
	void ComputeRects();
	// Redrawn later: at once through the window's update, or by the owner
	// of a held indicator.
	void Changed();
	void DrawBar(BPoint a, BPoint b);
	void DrawPercent(BPoint a);
	void WriteTextLines();
	void DrawBox();

	int32 fMode;
	char fText1[kTextSize];
	char fText2[kTextSize];
	int32 fMax;
	int32 fPosition;
	bool fHeld = false;
	bool fPending = false;
	bool fDefaultInfo;
	bool fPercent;
	bool fPulse;
	rgb_color fLight;
	rgb_color fBoxColor;
	rgb_color fTextColor;
	rgb_color fBarColor;
	BRect fBounds;
	BRect fBox;
	BRect fBar;
	BStringView* fInfo1;
	BStringView* fInfo2;
};

#endif
