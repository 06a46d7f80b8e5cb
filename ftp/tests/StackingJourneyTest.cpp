// Drovi's floating windows through a real X server with a window manager:
// the FTP log, shown from a session, floats in front of the program's other
// windows, also once it was hidden and shown again and once the user
// clicks those windows beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DroviJourney.h"
#include "LogWindow.h"
#include "XSession.h"

namespace {

class StackingJourneyTest : public DroviJourney {
protected:
	// Whether `above` is shown in front of `below`; told, with the order
	// seen last, when it never came (the window manager restacks in its
	// own time).
	::testing::AssertionResult InFront(BWindow* above, BWindow* below, const std::string& what)
	{
		Journey& user = *fJourney;
		std::vector<BWindow*> order;
		auto at = [&](BWindow* window) {
			return std::find(order.begin(), order.end(), window) - order.begin();
		};
		if (user.WaitFor([&] {
				order = user.Stacking();
				return at(above) < static_cast<long>(order.size()) && at(below) < at(above);
			}, what))
			return ::testing::AssertionSuccess();
		std::string seen;
		for (BWindow* window : order)
			seen += " \"" + user.Read(window, [&] { return std::string(window->Title()); }) + "\"";
		return ::testing::AssertionFailure() << "not " << what << "; back to front:" << seen;
	}

	// A point of the screen inside `area` (screen coordinates) that none
	// of `others` covers, their window manager's frames and title bars
	// reckoned in; (-1, -1) when there is none.
	static BPoint Bare(BRect area, const std::vector<BRect>& others)
	{
		for (float y = area.top + 4; y <= area.bottom - 4; y += 8)
			for (float x = area.left + 4; x <= area.right - 4; x += 8) {
				const BPoint point(x, y);
				if (std::none_of(others.begin(), others.end(), [&](BRect other) {
						other.InsetBy(-12, -30);
						return other.Contains(point);
					}))
					return point;
			}
		return BPoint(-1, -1);
	}
};

class StackingOnXTest : public OnXSession<StackingJourneyTest> {};

} // namespace

TEST_F(StackingOnXTest, TheFtpLogShownAgainStaysInFrontOfTheWindowsClickedBesideIt)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	BWindow* form = user.Window("Drovi 1.0");
	ASSERT_NE(nullptr, form);
	BWindow* log = session->GetLogWindow();
	auto logShown = [&] { return user.Read(log, [&] { return !log->IsHidden(); }); };
	auto focused = [&](BWindow* window) {
		return user.WaitFor([&] { return user.Focused() == window; }, "the window clicked has the keys");
	};
	ASSERT_TRUE(focused(session));
	// The "FTP Log" button shows the log; Ctrl+1 ("FTP Log" of the Windows
	// menu) hides it and shows it again.
	BView* logButton = user.View(session, "loginfo");
	ASSERT_NE(nullptr, logButton);
	ASSERT_TRUE(user.Click(logButton, BPoint(10, 10)));
	ASSERT_TRUE(user.WaitFor(logShown, "the FTP log shown"));
	ASSERT_TRUE(InFront(log, session, "the FTP log in front of the session"));
	ASSERT_TRUE(focused(session));
	ASSERT_TRUE(user.Press('1', Journey::kCtrl));
	ASSERT_TRUE(user.WaitFor([&] { return !logShown(); }, "the FTP log hidden"));
	ASSERT_TRUE(focused(session));
	ASSERT_TRUE(user.Press('1', Journey::kCtrl));
	ASSERT_TRUE(user.WaitFor(logShown, "the FTP log shown again"));
	ASSERT_TRUE(InFront(log, session, "the FTP log in front of the session, shown again"));

	// Clicks where the log leaves a window bare: in the host's file list, as
	// a person picks a file to fetch, and on the connection form's page.
	// The first click on a window gives it the keys; the second is a click
	// in the active window, which the window manager raises again.
	BListView* list = session->HostFileList();
	const BRect listFrame = user.Read(session, [&] {
		BRect frame = list->ConvertToScreen(list->Bounds());
		frame.OffsetBy(-session->Frame().left, -session->Frame().top);
		return frame;
	});
	const BRect sessionFrame = user.ScreenFrame(session);
	const BRect formFrame = user.ScreenFrame(form);
	const BRect logFrame = user.ScreenFrame(log);
	BRect inList = listFrame.OffsetByCopy(sessionFrame.left, sessionFrame.top);
	struct Target {
		BWindow* window;
		BPoint spot;
		const char* name;
	};
	const Target targets[] = {
		{session, Bare(inList, {logFrame}), "the session"},
		{form, Bare(formFrame.InsetByCopy(0, 60), {logFrame, sessionFrame}), "the connection form"},
	};
	for (const Target& target : targets) {
		ASSERT_GE(target.spot.x, 0) << "no bare spot of " << target.name;
		for (const char* click : {"a click", "a second click"}) {
			const std::string when = std::string("the FTP log in front of ") + target.name
				+ " after " + click + " in it";
			ASSERT_TRUE(user.ClickAt(target.spot)) << when;
			ASSERT_TRUE(focused(target.window)) << when;
			EXPECT_TRUE(InFront(log, target.window, when));
		}
	}
}
