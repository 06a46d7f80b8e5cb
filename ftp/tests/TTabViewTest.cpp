// The tab view: tabs of label width + 14 placed edge to edge, clicks that
// select a tab, clicks that change nothing, and pages placed under the
// strip with only the selected one shown.
#include <gtest/gtest.h>

#include "PixelProbe.h"
#include "ShownWindowTest.h"
#include "TTabView.h"

namespace {

// Builds a tab view with up to three pages, shows it in a window and checks tab geometry,
// selection and drawn pixels. Open must run first in each test, as it creates the window and the
// tabs. Clicks go through the input with the window unlocked, while frames, selection and page
// visibility are read under its lock.
class TTabViewTest : public ShownWindowTest {
protected:
	void Open(int pages)
	{
		fWindow = new BWindow(BRect(0, 0, 299, 199), "Tabs", B_TITLED_WINDOW, 0);
		fTabs = new TTabView(fWindow->Bounds(), "tabs", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fWindow->AddChild(fTabs);
		// The null entry makes the third page go in without a label, so its tab takes the page's
		// own name, "Unnamed page". The array bounds pages at three.
		const char* labels[] = {"Site", "Firewall settings", nullptr};
		for (int i = 0; i < pages; i++) {
			BView* page = new BView(BRect(0, 0, 10, 10), i == 2 ? "Unnamed page" : "page",
				B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
			if (labels[i] != nullptr)
				fTabs->AddChild(page, labels[i]);
			else
				fTabs->AddChild(page);
			if (i > 0)
				page->Hide();
		}
		ASSERT_TRUE(ShowWindow());
	}

	TTabView* fTabs = nullptr;
};

TEST_F(TTabViewTest, TabsAreLabelWidthPlus14EdgeToEdge)
{
	Open(3);
	fWindow->Lock();
	BRect first = fTabs->TabFrame(0), second = fTabs->TabFrame(1), third = fTabs->TabFrame(2);
	EXPECT_EQ(first.left, 1);
	EXPECT_FLOAT_EQ(first.Width(), fTabs->StringWidth("Site") + 14);
	EXPECT_EQ(second.left, first.right + 1);
	EXPECT_FLOAT_EQ(second.Width(), fTabs->StringWidth("Firewall settings") + 14);
	EXPECT_EQ(third.left, second.right + 1);
	EXPECT_FLOAT_EQ(third.Width(), fTabs->StringWidth("Unnamed page") + 14);
	EXPECT_EQ(first.top, 2);
	EXPECT_EQ(first.bottom, 18);
	BView* page = fTabs->PageAt(0);
	EXPECT_EQ(page->Frame().LeftTop(), BPoint(1, 19));
	// Bounds are 299 by 199, so the page is 296 by 178 and, starting at (1, 19), ends at (297,
	// 197).
	EXPECT_EQ(page->Bounds().Width(), fTabs->Bounds().Width() - 3);
	EXPECT_EQ(page->Bounds().Height(), fTabs->Bounds().Height() - 21);
	fWindow->Unlock();
}

TEST_F(TTabViewTest, ClicksSelectTabsAndMissesChangeNothing)
{
	Open(3);
	fWindow->Lock();
	BRect second = fTabs->TabFrame(1);
	BRect third = fTabs->TabFrame(2);
	fWindow->Unlock();
	struct Step {
		BPoint where;
		int32 selected;
	} steps[] = {
		{BPoint(second.left + 3, 10), 1},
		{BPoint(second.left + 3, 10), 1},     // the selected tab again
		{BPoint(third.right + 20, 10), 1},    // right of the last tab
		{BPoint(third.left + 3, 12), 2},
		{BPoint(5, 10), 0},
	};
	// The steps run on one window, so order matters: the repeated click and the miss expect 1
	// because the first step selected it.
	for (const Step& step : steps) {
		fInput->Click(step.where);
		ASSERT_TRUE(fInput->Sync());
		fWindow->Lock();
		EXPECT_EQ(fTabs->Selection(), step.selected);
		for (int32 i = 0; i < fTabs->CountTabs(); i++)
			EXPECT_EQ(fTabs->PageAt(i)->IsHidden(), i != step.selected);
		fWindow->Unlock();
	}
	fWindow->Lock();
	// Three tabs have indexes 0 to 2, so both calls are out of range and the last click's
	// selection, 0, stays.
	fTabs->Select(3);
	fTabs->Select(-1);
	EXPECT_EQ(fTabs->Selection(), 0);
	fWindow->Unlock();
}

TEST_F(TTabViewTest, WithoutTabsOnlyTheLineIsDrawn)
{
	Open(0);
	ASSERT_TRUE(fInput->Sync());
	// Row 18 is the tabs' bottom row; x 0 and 299 are the window's outermost columns, so the line
	// must span the full width.
	rgb_color line = PixelProbe::WindowPixel(fWindow, 0, 18);
	rgb_color end = PixelProbe::WindowPixel(fWindow, 299, 18);
	rgb_color above = PixelProbe::WindowPixel(fWindow, 150, 10);
	EXPECT_TRUE(PixelProbe::SameColor(line, LineGray));
	EXPECT_TRUE(PixelProbe::SameColor(end, LineGray));
	EXPECT_FALSE(PixelProbe::SameColor(above, LineGray));
}

}  // namespace
