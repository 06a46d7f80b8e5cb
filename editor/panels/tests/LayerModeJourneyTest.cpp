// A layer's composite method chosen from the Layer menu changes what the
// canvas shows: the layer blends with the document's white background.
// (The rectangle is a black outline: Difference and Screen with white
// make it vanish, where Invert would show it black as Normal does.)
#include "EditorJourney.h"

#include "PixelProbe.h"


class LayerModeJourneyTest : public EditorJourney {};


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
