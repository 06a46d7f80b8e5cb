// Alerts answered by a test's script, and headless without one.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Alert.h"
#include "EventInjector.h"

// Covers two ways in which Go() answers without opening a window: a function installed with
// SetAnswerer, and the headless fallback, which prints the text and answers 0. The answerer is set
// on the class and not on one alert, so each test that installs one puts nullptr back before it
// ends. The headless test installs none and relies on that.
TEST(AlertTest, TheScriptAnswersAndSeesTheAlert)
{
	std::vector<std::string> seen;
	BAlert::SetAnswerer([&seen](const BAlert& alert) {
		// The third label is nullptr, so CountButtons() must be 2 and index 2 - 1 = 1 reads
		// "Quit".
		seen.push_back(std::string(alert.Title()) + "|" + alert.Text() + "|"
			+ alert.ButtonLabel(alert.CountButtons() - 1));
		EXPECT_EQ(alert.Type(), B_WARNING_ALERT);
		return 1;
	});
	int32 answer = (new BAlert("Quit", "Really quit?", "Cancel", "Quit", nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
	BAlert::SetAnswerer(nullptr);
	EXPECT_EQ(answer, 1);
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0], "Quit|Really quit?|Quit");
}

TEST(AlertTest, AnswersOutOfRangeBecomeTheFirstButton)
{
	// The only button has index 0, so 7 is out of range.
	BAlert::SetAnswerer([](const BAlert&) { return 7; });
	EXPECT_EQ((new BAlert("", "text", "OK"))->Go(), 0);
	BAlert::SetAnswerer(nullptr);
}

TEST(AlertTest, HeadlessAlertsPrintTheirTextAndAnswerZero)
{
	// Without a screen nobody could answer.
	ASSERT_TRUE(EventInjector::UseHeadlessDisplay());
	testing::internal::CaptureStderr();
	int32 answer = 0;
	// Also from another thread, as worker threads show their errors.
	std::thread worker([&answer] {
		answer = (new BAlert("", "Reveive errror.", "OK", "Other"))->Go();
	});
	// The join comes first because answer is a plain int32 and the captured text must be complete.
	worker.join();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(answer, 0);
	EXPECT_NE(err.find("Reveive errror."), std::string::npos);
}
