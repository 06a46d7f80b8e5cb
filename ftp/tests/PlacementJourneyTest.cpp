// Where Drovi's windows come up: a session never lands exactly on the
// connection form or on another session, and "Show main window" brings the
// form back to the front with the keys.
#include <gtest/gtest.h>

#include <vector>

#include "DroviJourney.h"

namespace {

using PlacementJourneyTest = DroviJourney;

// Whether `above` hides the corner of `below`, where its title begins.
bool HidesCorner(BRect above, BRect below)
{
	return above.Contains(below.LeftTop());
}

} // namespace

TEST_F(PlacementJourneyTest, SessionsCascadeFromTheFormAndEachOther)
{
	Journey& user = *fJourney;
	FTPWindow* first = Connect();
	ASSERT_NE(nullptr, first);
	BWindow* form = user.Window("Drovi 1.0");
	ASSERT_NE(nullptr, form);
	EXPECT_FALSE(HidesCorner(user.ScreenFrame(first), user.ScreenFrame(form)));

	// A second session from the same form.
	ASSERT_TRUE(user.Press('m', Journey::kCtrl));
	ASSERT_EQ(form, user.Focused());
	ASSERT_TRUE(user.Press(B_ENTER));
	FTPWindow* second = nullptr;
	ASSERT_TRUE(user.WaitFor([&] {
		second = FindWindowOf<FTPWindow>(
			[&](FTPWindow* session) { return session != first && !session->IsHidden(); });
		return second != nullptr && Lists(second, second->HostFileList(), "hello.txt")
			&& !second->IsBusy();
	}, "a second session listing the server"));
	BRect seconds = user.ScreenFrame(second);
	EXPECT_FALSE(HidesCorner(seconds, user.ScreenFrame(form)));
	EXPECT_FALSE(HidesCorner(seconds, user.ScreenFrame(first)));
	second->WaitForWorkers();
}
