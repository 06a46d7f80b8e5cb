// A layer's composite method chosen from the Layer menu changes what the
// canvas shows: the layer blends with the document's white background.
// (The rectangle is a black outline: Difference and Screen with white
// make it vanish, where Invert would show it black as Normal does; a
// coloured picture shows what Invert and Difference make of white.)
#include "EditorJourney.h"

#include <cstdlib>

#include "PixelProbe.h"


class LayerModeJourneyTest : public EditorJourney {
protected:
	static bool Near(rgb_color a, rgb_color b)
	{
		return std::abs(a.red - b.red) <= 1 && std::abs(a.green - b.green) <= 1
			&& std::abs(a.blue - b.blue) <= 1;
	}
};


TEST_F(LayerModeJourneyTest, DifferenceAndScreenBlendWithTheBackground)
{
	Journey& user = *fJourney;
	BWindow* window = DrawOneRectangle();
	ASSERT_NE(nullptr, window);
	for (const char* mode : {"Difference", "Screen"}) {
		SCOPED_TRACE(mode);
		ASSERT_TRUE(user.ChooseMenu(window,
			{"Layer", "Composite Method", "Normal"}));
		std::unique_ptr<BBitmap> normal = user.Shown(window);
		ASSERT_TRUE(user.ChooseMenu(window, {"Layer", "Composite Method", mode}));
		std::unique_ptr<BBitmap> changed = user.Shown(window);
		EXPECT_GT(PixelProbe::CountDifferences(normal.get(), changed.get()), 0)
			<< "the canvas looks the same";
	}
}


// Over white, Invert turns every pixel of the layer's picture black and
// Difference shows the picture's complement; each pixel of the picture as
// Normal shows it must turn so.
TEST_F(LayerModeJourneyTest, InvertAndDifferenceTurnAPictureOverWhite)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	const rgb_color colour = {200, 120, 40, 255};
	OfferPicture(colour, 40, 30);
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	ASSERT_EQ(1, Objects());

	const struct {
		const char* mode;
		rgb_color expected;
	} cases[] = {
		{"Invert", {0, 0, 0, 255}},
		{"Difference", {55, 135, 215, 255}},
	};
	for (const auto& each : cases) {
		SCOPED_TRACE(each.mode);
		ASSERT_TRUE(user.ChooseMenu(window,
			{"Layer", "Composite Method", "Normal"}));
		std::unique_ptr<BBitmap> normal = user.Shown(window);
		ASSERT_TRUE(user.ChooseMenu(window,
			{"Layer", "Composite Method", each.mode}));
		std::unique_ptr<BBitmap> changed = user.Shown(window);
		ASSERT_NE(nullptr, normal);
		ASSERT_NE(nullptr, changed);
		ASSERT_EQ(normal->Bounds(), changed->Bounds());

		int32 picture = 0;
		int32 turned = 0;
		const int32 width = int32(normal->Bounds().Width()) + 1;
		const int32 height = int32(normal->Bounds().Height()) + 1;
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				if (!Near(PixelProbe::BitmapPixel(normal.get(), x, y), colour))
					continue;
				picture++;
				if (Near(PixelProbe::BitmapPixel(changed.get(), x, y),
						each.expected))
					turned++;
			}
		}
		// Most of the 40 x 30 picture shows; its selection outline hides
		// some of its edge.
		EXPECT_GT(picture, 40 * 30 / 2);
		EXPECT_EQ(picture, turned);
	}
}


// A picture pasted from another program is one step of the history, as a
// picture file dropped on the canvas is: the Undo menu offers it, the
// document counts as changed (closing it asks to save), and Ctrl+Z takes
// the picture away again.
TEST_F(LayerModeJourneyTest, APastedPictureIsOneStepOfTheHistory)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	OfferPicture({200, 120, 40, 255}, 40, 30);
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	ASSERT_EQ(1, Objects());
	EXPECT_TRUE(user.Read(window, [] { return DocumentAt(0)->IsModified(); }));
	ASSERT_TRUE(Enabled(window, "Undo"));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	ASSERT_TRUE(user.WaitFor([&] { return Objects() == 0; }, "the paste undone"));
}
