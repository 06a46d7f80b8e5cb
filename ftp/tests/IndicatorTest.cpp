// The progress indicator: its modes, position and maximum rules, the
// percentage text, what a drawn bar covers, and the clicks that toggle the
// percentage and move the text lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Indicator.h"
#include "PixelProbe.h"
#include "ShownWindowTest.h"
#include "StringView.h"

namespace {

// Checks a progress bar first as a bare object and then drawn in a real window. The rule tests
// build it off screen and read back its mode, position, rectangles and texts. The window tests
// share a fixture whose Open() puts one bar in a shown window. They change the bar under the
// window lock or send it clicks, then sync with the window before they read pixels or state,
// because drawing and input are handled in the window's own thread.
TEST(IndicatorRules, ModesPositionsAndMaximum)
{
	// Modes outside 1 to 3 fall back to mode 1, on both sides of the range.
	for (int mode : {0, 4, -1, 99})
		EXPECT_EQ(Indicator(BRect(0, 0, 99, 29), "i", mode, B_FOLLOW_NONE, false).Mode(), 1);
	EXPECT_EQ(Indicator(BRect(0, 0, 99, 29), "i", 3, B_FOLLOW_NONE, false).Mode(), 3);

	Indicator bar(BRect(0, 0, 99, 29), "i", 2, B_FOLLOW_NONE, false);
	bar.SetMax(10);
	bar.SetPosition(5);
	EXPECT_EQ(bar.Position(), 5);
	bar.SetPosition(-1);  // a negative position is refused
	EXPECT_EQ(bar.Position(), 5);
	bar.SetPosition(0);
	EXPECT_EQ(bar.Position(), 0);
	bar.Add(7);
	EXPECT_EQ(bar.Position(), 7);
	bar.SetMax(0);  // keeps the maximum, restarts the position
	EXPECT_EQ(bar.Max(), 10);
	EXPECT_EQ(bar.Position(), 0);

	// The box leaves room for the text lines above (mode 2) or below (3).
	EXPECT_EQ(bar.BoxRect(), BRect(0, 13, 99, 29));
	// The bar is the box drawn in by 2 pixels on each side: 0 + 2, 13 + 2, 99 - 2 and 29 - 2.
	EXPECT_EQ(bar.BarRect(), BRect(2, 15, 97, 27));
	Indicator below(BRect(0, 0, 99, 29), "i", 3, B_FOLLOW_NONE, false);
	EXPECT_EQ(below.BoxRect(), BRect(0, 0, 99, 16));
}

TEST(IndicatorRules, PercentageIsTruncated)
{
	// The fraction is dropped, not rounded: 2 of 3 is 66.7 and reads 66%. A position above the
	// maximum reads 100%, and a maximum of 0 gives an empty text instead of a division by zero.
	struct Case {
		int32 position, max;
		const char* text;
	} cases[] = {{1, 3, "33%"}, {2, 3, "66%"}, {3, 3, "100%"}, {5, 3, "100%"}, {0, 3, "0%"},
		{1, 0, ""}};
	for (const Case& c : cases) {
		char text[16];
		Indicator::PercentText(c.position, c.max, text, sizeof(text));
		EXPECT_STREQ(text, c.text) << c.position << "/" << c.max;
	}
}

TEST(IndicatorRules, TextsAreCutAtACharacter)
{
	Indicator bar(BRect(0, 0, 99, 29), "i", 2, B_FOLLOW_NONE, false);
	// Each of the two characters added takes two bytes, 258 bytes in all. The 254 bytes expected
	// back show that no half of a character stays at the end.
	std::string text(254, 'a');
	text += "\xC3\xA9\xC3\xA9";
	bar.SetText1(text.c_str());
	// Text1() and Text2() hand out a copy that the caller must release with free().
	char* copy = bar.Text1();
	EXPECT_EQ(std::string(copy), std::string(254, 'a'));
	free(copy);
	bar.SetText2(nullptr);
	copy = bar.Text2();
	EXPECT_STREQ(copy, "");
	free(copy);
}

class IndicatorWindowTest : public ShownWindowTest {
protected:
	// The bar is 200 by 40 pixels and sits 10 pixels inside the window, so window coordinates are
	// the bar's own plus 10. The window owns the bar once it is added.
	void Open(int mode)
	{
		fWindow = new BWindow(BRect(0, 0, 219, 59), "Bars", B_TITLED_WINDOW, 0);
		fBar = new Indicator(BRect(10, 10, 209, 49), "FileInProgress", mode, B_FOLLOW_NONE, false);
		fBar->SetBlueBar();
		fWindow->AddChild(fBar);
		ASSERT_TRUE(ShowWindow());
	}
	Indicator* fBar = nullptr;
};

TEST_F(IndicatorWindowTest, BarFillsToItsPositionAndClampsAboveTheMaximum)
{
	Open(2);
	const rgb_color blue = {51, 152, 255, 255};
	// Bar rectangle in the window: x 12 to 207, y 10 + 15 to 10 + 37.
	fWindow->Lock();
	// The position is still 0, so no blue may show even near the left end.
	fBar->SetMax(100);
	fWindow->Unlock();
	ASSERT_TRUE(fInput->Sync());
	EXPECT_FALSE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 30, 36), blue));

	fWindow->Lock();
	fBar->SetPosition(50);
	fWindow->Unlock();
	ASSERT_TRUE(fInput->Sync());
	// Half of the bar ends near x = 110, so x = 30 is filled and x = 190 is not.
	EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 30, 36), blue));
	EXPECT_FALSE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 190, 36), blue));

	fWindow->Lock();
	// The limit is applied while drawing, so the position may only be read after the sync that
	// follows the redraw.
	fBar->SetPosition(250);
	fBar->Invalidate();
	fWindow->Unlock();
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 200, 36), blue));
	EXPECT_EQ(fBar->Position(), 100);  // stored as the maximum by the drawing
}

TEST_F(IndicatorWindowTest, TextLinesSitAboveTheBoxAndEndAtTheRightEdge)
{
	Open(2);
	fWindow->Lock();
	fBar->SetText1("name.zip");
	fBar->SetText2("12/20");
	BStringView* info1 = dynamic_cast<BStringView*>(fBar->FindView("Info1"));
	BStringView* info2 = dynamic_cast<BStringView*>(fBar->FindView("Info2"));
	ASSERT_NE(info1, nullptr);
	ASSERT_NE(info2, nullptr);
	EXPECT_FALSE(info1->IsHidden());
	EXPECT_STREQ(info2->Text(), "12/20");
	EXPECT_EQ(info1->Frame().LeftTop(), BPoint(1, 2));
	// The second line is placed by the width of its text: left edge plus text width lands one
	// pixel inside the right edge, give or take a pixel of rounding.
	EXPECT_NEAR(info2->Frame().left + fBar->StringWidth("12/20"), fBar->Bounds().right - 1, 1);
	fWindow->Unlock();
}

TEST_F(IndicatorWindowTest, ClicksTogglePercentageAndSwapTheLines)
{
	Open(2);
	// This is (90, 20) in the bar, a point inside the box whether the text lines are above it or
	// below it, so the same point serves after each swap.
	BPoint inside(100, 30);
	fInput->Click(inside);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(fBar->PercentInBar());
	fInput->Click(inside, B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(fBar->Mode(), 3);
	fInput->Click(inside, B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(fBar->Mode(), 2);
	// Swapping the lines twice must leave the percentage setting alone.
	EXPECT_TRUE(fBar->PercentInBar());
}

TEST_F(IndicatorWindowTest, ModeOneIgnoresTheSecondaryButton)
{
	Open(1);
	fInput->Click(BPoint(100, 30), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(fBar->Mode(), 1);
}

}  // namespace
