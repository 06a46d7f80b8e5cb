// The fixture of Drovi's journeys: the whole program run in the test's
// process, under a virtual root of the test's own, with the tests' vsftpd
// serving a folder of the test's own; Connect fills the connection form
// from the keyboard as a person does and waits for the session's listing.
#ifndef DROVI_JOURNEY_H
#define DROVI_JOURNEY_H

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppKitPrivate.h"
#include "Button.h"
#include "FTPWindow.h"
#include "FtpTestServer.h"
#include "Journey.h"
#include "LPBListView.h"
#include "ListItem.h"
#include "OstrelApplication.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "TestSupport.h"

class DroviJourney : public PlatformTest {
protected:
	void SetUp() override
	{
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
		ConfigureServer(fServer);
		ASSERT_TRUE(fServer.Start()) << "vsftpd did not start";
		ASSERT_TRUE(WriteFile(fServer.Root() + "/hello.txt", "hello\n"));
		fJourney = std::make_unique<Journey>();
		PlatformTest::SetUp();
	}

	void TearDown() override
	{
		FTPWindow* session = fWaitForSessionAtEnd ? Session() : nullptr;
		if (session != nullptr)
			session->WaitForWorkers();
		fJourney.reset();
		PlatformTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	// Configuration lines a fixture adds to the server before it starts.
	virtual void ConfigureServer(FtpTestServer&) {}

	BApplication* CreateApplication() override
	{
		app_private::SetCommandLine({"Drovi"});
		return new OstrelApplication(0);
	}

	FTPWindow* Session() { return FindWindowOf<FTPWindow>(); }

	static bool Lists(FTPWindow* session, BListView* list, const std::string& row)
	{
		std::vector<std::string> rows = RowTexts(session, list);
		return std::find(rows.begin(), rows.end(), row) != rows.end();
	}

	// A click on the list's row with this text.
	::testing::AssertionResult ClickRow(BListView* list, const std::string& text)
	{
		Journey& user = *fJourney;
		BRect frame = user.Read(list->Window(), [&] {
			for (int32 i = 0; i < list->CountItems(); i++) {
				auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
				if (item != nullptr && text == item->Text())
					return list->ItemFrame(i);
			}
			return BRect();
		});
		if (!frame.IsValid())
			return ::testing::AssertionFailure() << "no row " << text;
		return user.Click(list, BPoint(frame.left + 10, (frame.top + frame.bottom) / 2));
	}

	// A click on the session's button that sends `what`.
	::testing::AssertionResult ClickButton(FTPWindow* session, uint32 what)
	{
		BButton* button = fJourney->Read(session, [&]() -> BButton* {
			for (BButton* candidate : session->RemoteControls())
				if (candidate->Message() != nullptr && candidate->Message()->what == what)
					return candidate;
			return nullptr;
		});
		if (button == nullptr)
			return ::testing::AssertionFailure() << "no button for " << what;
		BRect bounds = fJourney->Read(session, [&] { return button->Bounds(); });
		return fJourney->Click(button, BPoint(bounds.Width() / 2, bounds.Height() / 2));
	}

	// The connection form filled from the keyboard (a click in the host
	// field, then only keys), Enter to connect; the session window once it
	// lists the server's file (NULL, and a failure, otherwise).
	FTPWindow* Connect()
	{
		FTPWindow* session = ConnectTo(fServer.PortText());
		// The logon and the first listing are the session's own threads'
		// work with the server; until their end the session takes no
		// other command (the logout among them).
		if (session == nullptr
			|| !fJourney->WaitFor([&] {
				   return Lists(session, session->HostFileList(), "hello.txt")
					   && !session->IsBusy();
			   }, "the server's file in the session's list, the session idle"))
			return nullptr;
		return session;
	}

	// The form filled and sent as Connect does, for a server on `port` (and
	// the client folder `localFolder` when given); the session window once
	// it is shown, its logon and listings maybe still under way.
	FTPWindow* ConnectTo(const std::string& port, const std::string& localFolder = "")
	{
		Journey& user = *fJourney;
		BWindow* form = user.Window("Drovi 1.0");
		BView* host = form != nullptr ? user.View(form, "serveur") : nullptr;
		if (host == nullptr)
			return nullptr;
		EXPECT_TRUE(user.Click(host, BPoint(150, 10)));
		EXPECT_TRUE(user.Type("127.0.0.1\tanonymous\tnobody@"));
		// On past the password: the two mirror buttons, the mirror list,
		// the client folder (typed when given) and the server folder, then
		// the port field, whose text Tab selects; then the passive check
		// box, which Space turns on (the data connections then go to the
		// server's ports, never to fixed ones here).
		for (int i = 0; i < 3; i++)
			EXPECT_TRUE(user.Press(B_TAB));
		if (!localFolder.empty())
			EXPECT_TRUE(user.Type(localFolder));
		for (int i = 0; i < 3; i++)
			EXPECT_TRUE(user.Press(B_TAB));
		EXPECT_TRUE(user.Type(port));
		EXPECT_TRUE(user.Press(B_TAB));
		EXPECT_TRUE(user.Press(' '));
		// Enter presses "Connect", the form's default button.
		EXPECT_TRUE(user.Press(B_ENTER));
		if (::testing::Test::HasFailure())
			return nullptr;

		BWindow* shown = user.Window("Drovi Transfer  Host: 127.0.0.1 Login: anonymous ");
		FTPWindow* session = Session();
		if (shown == nullptr || shown != session) {
			ADD_FAILURE() << "no session window";
			return nullptr;
		}
		return session;
	}

	TempDir fRoot{"drovi-journey"};
	// Whether the end of the test waits for the session's workers before
	// the program quits; a test of a quit in the middle of their work
	// turns it off.
	bool fWaitForSessionAtEnd = true;
	FtpTestServer fServer;
	std::unique_ptr<Journey> fJourney;
};

#endif
