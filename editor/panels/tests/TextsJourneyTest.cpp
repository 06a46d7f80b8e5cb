// Vellumix's texts at the default fonts, read from the running program: the
// splash window's status lines during the start and the titles the Tool
// Inspector takes from the tools, each drawn whole inside its window.
#include "EditorJourney.h"

#include <string>

#include "DrawnTexts.h"


class TextsJourneyTest : public EditorJourney {
protected:
	// Constructed before the program starts, so that the splash window's
	// drawings are seen.
	DrawnTexts fDrawn;
};


TEST_F(TextsJourneyTest, TheSplashStatusLinesAndInspectorTitlesAreShownWhole)
{
	Journey& user = *fJourney;
	// Every status line the start wrote on the splash window.
	EXPECT_TRUE(fDrawn.AllWhole("Vandoral Vellumix"));

	ASSERT_NE(nullptr, StartDrawing());
	const struct {
		int32 tool;
		const char* title;
	} tools[] = {
		{QV_TOOL_VECTOR_SELECTION, "Vector Selection Inspector"},
		{QV_TOOL_RECT_SELECTION, "Selection Inspector"},
		{QV_TOOL_TEXT, "Text Tool Inspector"},
	};
	for (const auto& tool : tools) {
		ASSERT_TRUE(ChooseTool(tool.tool)) << tool.title;
		BWindow* panel = user.Window(tool.title);
		ASSERT_NE(nullptr, panel) << tool.title;
		fDrawn.Clear();
		ASSERT_TRUE(DrawnTexts::Redraw(panel));
		EXPECT_TRUE(fDrawn.ShownWhole(tool.title, tool.title));
	}
}
