// The editor in normal use writes nothing on the terminal it was started
// from: commands are driven as a person drives them and standard output is
// read around each.
#include "EditorJourney.h"

#include <string>


class TerminalJourneyTest : public EditorJourney {};


// Layer commands print nothing (the Animation window, which follows the
// layers, used to write a line for each).
TEST_F(TerminalJourneyTest, LayerCommandsPrintNothing)
{
	Journey& user = *fJourney;
	BWindow* window = SampleDocument();
	ASSERT_NE(nullptr, window);
	for (const char* command : {"New", "Duplicate", "Delete"}) {
		testing::internal::CaptureStdout();
		const bool chosen = user.ChooseMenu(window, {"Layer", command});
		const std::string printed = testing::internal::GetCapturedStdout();
		ASSERT_TRUE(chosen) << command;
		EXPECT_EQ("", printed) << command;
	}
}
