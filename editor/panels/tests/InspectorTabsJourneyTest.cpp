// The Tool Inspector's tabs clicked as a person clicks them: on the middle
// of each tab's label, found both from the tab strip's own measures and
// from where the label's text shows on the screen, the tab under the label
// is the one chosen.
#include "EditorJourney.h"

#include <string>
#include <vector>

#include "Bitmap.h"
#include "PixelProbe.h"
#include "QVFillerPanel.h"
#include "QVTabGroup.h"


class InspectorTabsJourneyTest : public EditorJourney {
protected:
	struct Strip {
		QVContainer* container = nullptr;
		QVTabGroup* group = nullptr;
		// Each visible tab's label and the middle of its tab, container
		// points, left to right.
		std::vector<std::string> labels;
		std::vector<BPoint> middles;
		// The strip's rows, container points.
		int32 top = 0;
		int32 bottom = 0;
		// Where the container stands in its window.
		BPoint origin;
	};

	// The rectangle tool's inspector, with the tab strip as its group lays
	// it out: each visible tab as wide as its label's measure, one after the
	// other from the group's left edge.
	::testing::AssertionResult FindStrip(FillerPanelWindow** panelOut,
		Strip* strip)
	{
		Journey& user = *fJourney;
		if (StartDrawing() == nullptr)
			return ::testing::AssertionFailure() << "no document";
		auto* panel = dynamic_cast<FillerPanelWindow*>(
			Dispatcher()->GetPanelPointer('vxFp'));
		if (panel == nullptr || user.Window("Rectangle Tool Inspector") == nullptr)
			return ::testing::AssertionFailure() << "no Tool Inspector";
		*panelOut = panel;
		const bool found = user.Read(panel, [&] {
			for (int32 i = 0; strip->group == nullptr
					&& i < panel->CountChildren(); i++) {
				strip->container = dynamic_cast<QVContainer*>(panel->ChildAt(i));
				if (strip->container == nullptr)
					continue;
				strip->group = dynamic_cast<QVTabGroup*>(
					editor_journey::find_gadget(strip->container->Content(),
						[](QVControl* gadget) {
							return dynamic_cast<QVTabGroup*>(gadget) != nullptr;
						}));
				strip->origin = strip->container->Frame().LeftTop();
			}
			QVTabGroup* group = strip->group;
			if (group == nullptr)
				return false;
			const QVRect<int32> frame = group->Frame();
			QVMessage* labels = group->Labels();
			int32 height = 0;
			for (int32 i = 0; i < group->CountTabs(); i++) {
				QVPoint<int32> size(0, 0);
				labels->FindPoint("LabelsSize", i, &size);
				if (size.y > height)
					height = size.y;
			}
			strip->top = frame.top;
			strip->bottom = frame.top + height + 6;
			float left = frame.left;
			for (int32 i = 0; i < group->CountTabs(); i++) {
				QVControl* page = group->ChildAt(i);
				if (page->IsHidden())
					continue;
				float width = 0;
				if (!labels->FindFloat("RealWidth", i, &width))
					return false;
				strip->labels.push_back(page->Label() != nullptr
					? page->Label() : "");
				strip->middles.push_back(BPoint(left + width / 2,
					(strip->top + strip->bottom) / 2));
				left += width;
			}
			return strip->labels.size() >= 2;
		});
		if (!found)
			return ::testing::AssertionFailure() << "no tab strip of two tabs";
		return ::testing::AssertionSuccess();
	}

	// Where the labels' text shows in the strip on the screen: the middle
	// of each run of columns holding dark pixels in the text's rows, left
	// to right, in container points. The tabs' outlines run down every row
	// of the strip and are left out.
	std::vector<BPoint> ShownLabels(BWindow* panel, const Strip& strip)
	{
		std::unique_ptr<BBitmap> shown = fJourney->Shown(panel);
		std::vector<BPoint> middles;
		if (shown == nullptr)
			return middles;
		const int32 x0 = int32(strip.origin.x);
		const int32 y0 = int32(strip.origin.y);
		const int32 width = shown->Bounds().IntegerWidth() + 1 - x0;
		const int32 top = strip.top + 4;
		const int32 bottom = strip.bottom - 2;
		auto dark = [&](int32 x, int32 y) {
			const rgb_color c = PixelProbe::BitmapPixel(shown.get(), x0 + x, y0 + y);
			return c.red + c.green + c.blue < 3 * 110;
		};
		int32 runStart = -1;
		int32 lastInk = -100;
		for (int32 x = 0; x <= width; x++) {
			int32 inked = 0;
			for (int32 y = top; x < width && y <= bottom; y++)
				inked += dark(x, y) ? 1 : 0;
			const bool text = inked > 0 && inked < bottom - top + 1;
			if (text) {
				if (runStart < 0 || x - lastInk > 5) {
					if (runStart >= 0) {
						middles.push_back(BPoint((runStart + lastInk) / 2.0f,
							(strip.top + strip.bottom) / 2));
					}
					runStart = x;
				}
				lastInk = x;
			}
		}
		if (runStart >= 0) {
			middles.push_back(BPoint((runStart + lastInk) / 2.0f,
				(strip.top + strip.bottom) / 2));
		}
		return middles;
	}

	// Clicks each point, right to left so that each click changes the tab,
	// and checks that the tab of the same place is chosen.
	void ClickEach(FillerPanelWindow* panel, const Strip& strip,
		const std::vector<BPoint>& points, const char* measured)
	{
		for (int32 i = int32(points.size()) - 1; i >= 0; i--) {
			SCOPED_TRACE(strip.labels[i] + " " + measured);
			ASSERT_TRUE(fJourney->Click(strip.container, points[i]));
			EXPECT_EQ(i, fJourney->Read(panel,
				[&] { return strip.group->CurrentSelection(); }))
				<< "a click on the label " << strip.labels[i]
				<< " chose another tab";
		}
	}

	void CheckTabs()
	{
		FillerPanelWindow* panel = nullptr;
		Strip strip;
		ASSERT_TRUE(FindStrip(&panel, &strip));
		ClickEach(panel, strip, strip.middles, "from the strip's measures");
		const std::vector<BPoint> shown = ShownLabels(panel, strip);
		ASSERT_EQ(strip.labels.size(), shown.size())
			<< "the labels shown on the screen are not one per tab";
		for (size_t i = 0; i < shown.size(); i++) {
			// The text stands inside its own tab.
			EXPECT_NEAR(strip.middles[i].x, shown[i].x, 4) << strip.labels[i];
		}
		ClickEach(panel, strip, shown, "where the screen shows it");
	}
};


TEST_F(InspectorTabsJourneyTest, AClickOnATabLabelChoosesThatTab)
{
	CheckTabs();
}

