// The mouse wheel used on a running document as a person uses it: over the
// canvas it scrolls the view (sideways with Shift), with Ctrl it zooms in
// and out about the point under the pointer, and over the Animation
// window's list it scrolls the rows.
#include "EditorJourney.h"

#include "QVArrowSlider.h"
#include "QVCycle.h"
#include "QVDocumentView.h"
#include "QVListView.h"
#include "QVTimingWindow.h"


namespace {

// What the canvas shows: the zoom pop-up's row, the view's zoom level and
// the document point at its middle, and the scroll bars' values.
struct CanvasState {
	int32 row = -1;
	double zoom = 0;
	double centerX = 0;
	double centerY = 0;
	float barX = 0;
	float barY = 0;
	bool barsEnabled = false;
};

} // namespace


class WheelJourneyTest : public EditorJourney {
protected:
	CanvasState Shown(QVAppDocumentWindow* window)
	{
		return fJourney->Read(window, [&] {
			CanvasState state;
			QVDocumentView* view = window->DocumentView();
			state.row = window->ZoomCycle()->CurrentSelection();
			state.zoom = view->Zoom();
			state.centerX = view->CenterX();
			state.centerY = view->CenterY();
			state.barX = window->SliderBottom()->CurrentValue();
			state.barY = window->SliderRight()->CurrentValue();
			state.barsEnabled = window->SliderBottom()->IsEnabled()
				&& window->SliderRight()->IsEnabled();
			return state;
		});
	}

	// The document point under a point of the canvas.
	QVPoint<double> Under(QVAppDocumentWindow* window, BPoint where)
	{
		return fJourney->Read(window, [&] {
			return window->DocumentView()->ViewToBitmap(
				QVPoint<double>(where.x, where.y));
		});
	}
};


TEST_F(WheelJourneyTest, TheWheelScrollsTheCanvasAndSidewaysWithShift)
{
	Journey& user = *fJourney;
	BWindow* shown = nullptr;
	BView* canvas = Canvas(&shown);
	ASSERT_NE(nullptr, canvas);
	auto* window = dynamic_cast<QVAppDocumentWindow*>(shown);
	ASSERT_NE(nullptr, window);
	const BRect bounds = user.Read(window, [&] { return canvas->Bounds(); });
	const BPoint middle(bounds.Width() / 2, bounds.Height() / 2);
	const CanvasState start = Shown(window);
	ASSERT_TRUE(start.barsEnabled) << "the canvas does not overflow the view";

	// A notch towards the user shows what lies further down.
	ASSERT_TRUE(user.Wheel(canvas, middle, 1));
	const CanvasState down = Shown(window);
	EXPECT_GT(down.centerY, start.centerY);
	EXPECT_EQ(start.centerX, down.centerX);
	EXPECT_FLOAT_EQ(float(down.centerY), down.barY);
	EXPECT_EQ(start.row, down.row);
	EXPECT_GT(Under(window, middle).y, start.centerY);

	// A notch away brings it back.
	ASSERT_TRUE(user.Wheel(canvas, middle, -1));
	EXPECT_EQ(start.centerY, Shown(window).centerY);

	// With Shift the wheel goes sideways.
	ASSERT_TRUE(user.Wheel(canvas, middle, 1, Journey::kShift));
	const CanvasState right = Shown(window);
	EXPECT_GT(right.centerX, start.centerX);
	EXPECT_EQ(start.centerY, right.centerY);
	EXPECT_FLOAT_EQ(float(right.centerX), right.barX);
}


TEST_F(WheelJourneyTest, CtrlWheelZoomsAboutThePointer)
{
	Journey& user = *fJourney;
	BWindow* shown = nullptr;
	BView* canvas = Canvas(&shown);
	ASSERT_NE(nullptr, canvas);
	auto* window = dynamic_cast<QVAppDocumentWindow*>(shown);
	ASSERT_NE(nullptr, window);
	const BRect bounds = user.Read(window, [&] { return canvas->Bounds(); });
	// Well away from the middle, which a zoom about the middle keeps too.
	const BPoint pointer(bounds.Width() * 0.25, bounds.Height() * 0.3);
	const CanvasState start = Shown(window);
	ASSERT_EQ(kZoomSettingNormal, start.row);
	const QVPoint<double> kept = Under(window, pointer);

	// Away from the user zooms in one row of the zoom pop-up.
	ASSERT_TRUE(user.Wheel(canvas, pointer, -1, Journey::kCtrl));
	const CanvasState in = Shown(window);
	EXPECT_EQ(start.row + 1, in.row);
	EXPECT_EQ(zoom_settings[start.row + 1].level, in.zoom);
	QVPoint<double> now = Under(window, pointer);
	EXPECT_NEAR(kept.x, now.x, 0.5);
	EXPECT_NEAR(kept.y, now.y, 0.5);
	// The scroll bars follow the new centre.
	EXPECT_NEAR(in.centerX, in.barX, 0.5);
	EXPECT_NEAR(in.centerY, in.barY, 0.5);

	// Towards the user zooms out again, about the same point.
	ASSERT_TRUE(user.Wheel(canvas, pointer, 1, Journey::kCtrl));
	const CanvasState out = Shown(window);
	EXPECT_EQ(start.row, out.row);
	EXPECT_EQ(start.zoom, out.zoom);
	now = Under(window, pointer);
	EXPECT_NEAR(kept.x, now.x, 0.5);
	EXPECT_NEAR(kept.y, now.y, 0.5);

	// The wheel scrolls from the centre the zoom left.
	ASSERT_TRUE(user.Wheel(canvas, pointer, 1));
	EXPECT_GT(Shown(window).centerY, out.centerY);
}


// The Animation window's rows of the sample document fill more than its
// list shows.
TEST_F(WheelJourneyTest, TheWheelScrollsTheAnimationList)
{
	Journey& user = *fJourney;
	BWindow* window = SampleDocument();
	ASSERT_NE(nullptr, window);
	QVTimingWindow* animation = ShownAnimation(window);
	ASSERT_NE(nullptr, animation);

	QVContainer* container = nullptr;
	BPoint middle;
	auto scrolled = [&] {
		return user.Read(animation, [&] {
			for (int32 i = 0; i < animation->CountChildren() && container == nullptr;
					i++)
				container = dynamic_cast<QVContainer*>(animation->ChildAt(i));
			const QVRect<int32> frame = animation->TimeLine()->Frame();
			middle = BPoint((frame.left + frame.right) / 2,
				(frame.top + frame.bottom) / 2);
			return animation->TimeLine()->ArrowSliderRight()->CurrentValue();
		});
	};
	const float top = scrolled();
	ASSERT_NE(nullptr, container);
	ASSERT_TRUE(user.Read(animation, [&] {
		return animation->TimeLine()->ArrowSliderRight()->IsEnabled();
	})) << "the rows fit the list";

	ASSERT_TRUE(user.Wheel(container, middle, 1));
	const float down = scrolled();
	EXPECT_GT(down, top);
	ASSERT_TRUE(user.Wheel(container, middle, -1));
	EXPECT_EQ(top, scrolled());
}
