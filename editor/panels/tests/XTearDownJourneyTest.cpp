// The X journeys' own tear-down: a journey whose step failed and left a
// menu or a question open still ends the program, promptly and as a user
// would, instead of waiting in the quit for good.
#include "EditorXJourney.h"


namespace {

class XTearDownJourneyTest : public EditorXJourney {};

} // namespace


// A changed document with its Edit menu left open, as a failed step
// leaves it: Ctrl+Q alone would go to the menu, and the quit's question
// would never come.
TEST_F(XTearDownJourneyTest, AMenuLeftOpenIsClosedAndTheProgramEnds)
{
	Journey& user = *fJourney;
	BWindow* window = DrawOneRectangle();
	ASSERT_NE(nullptr, window);
	ASSERT_TRUE(user.OpenMenu(window, {"Edit"}));
	EXPECT_TRUE(EndProgram());
	EXPECT_EQ(nullptr, qv_dispatcher);
}


// The question before a changed document closes, left unanswered: Escape
// answers it as its Cancel, then the quit asks again and is answered.
TEST_F(XTearDownJourneyTest, AQuestionLeftOpenIsAnsweredAndTheProgramEnds)
{
	Journey& user = *fJourney;
	BWindow* window = DrawOneRectangle();
	ASSERT_NE(nullptr, window);
	ASSERT_TRUE(user.Press('w', Journey::kCtrl));
	ASSERT_NE(nullptr, user.ModalWindow());
	EXPECT_TRUE(EndProgram());
	EXPECT_EQ(nullptr, qv_dispatcher);
}
