// Drovi's questions met as a person meets them: Escape answers only with
// the answer that leaves things as they were.
#include <gtest/gtest.h>

#include <string>

#include "DroviJourney.h"

namespace {

using QuestionJourneyTest = DroviJourney;

} // namespace

TEST_F(QuestionJourneyTest, EscapeAtTheLogoutQuestionKeepsTheSession)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	ASSERT_TRUE(user.Press('w', Journey::kCtrl));
	BWindow* question = user.ModalWindow();
	ASSERT_NE(nullptr, question);
	ASSERT_TRUE(user.Press(B_ESCAPE));
	// "No": the question is gone, the session window and its logon stay.
	std::vector<BWindow*> shown = user.Stacking();
	EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), question));
	EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), session));
	EXPECT_TRUE(session->LoggedOn());
}
