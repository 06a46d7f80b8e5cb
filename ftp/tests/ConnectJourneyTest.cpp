// Drovi used as a person uses it: the connection form filled from the
// keyboard (a click in the host field, then only keys), Enter to connect to
// the tests' vsftpd, and the session window listing the server's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppKitPrivate.h"
#include "FTPWindow.h"
#include "FtpTestServer.h"
#include "Journey.h"
#include "LPBListView.h"
#include "OstrelApplication.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "TestSupport.h"

namespace {

class ConnectJourneyTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
		ASSERT_TRUE(fServer.Start()) << "vsftpd did not start";
		ASSERT_TRUE(WriteFile(fServer.Root() + "/hello.txt", "hello\n"));
		fJourney = std::make_unique<Journey>();
		PlatformTest::SetUp();
	}

	void TearDown() override
	{
		fJourney.reset();
		PlatformTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	BApplication* CreateApplication() override
	{
		app_private::SetCommandLine({"Drovi"});
		return new OstrelApplication(0);
	}

	FTPWindow* Session()
	{
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if (auto* window = dynamic_cast<FTPWindow*>(be_app->WindowAt(i)))
				return window;
		}
		return nullptr;
	}

	TempDir fRoot{"drovi-journey"};
	FtpTestServer fServer;
	std::unique_ptr<Journey> fJourney;
};

} // namespace

TEST_F(ConnectJourneyTest, TheFormFilledByKeyboardConnectsAndListsTheServer)
{
	Journey& user = *fJourney;
	BWindow* form = user.Window("Drovi 1.0");
	ASSERT_NE(nullptr, form);
	BView* host = user.View(form, "serveur");
	ASSERT_NE(nullptr, host);
	ASSERT_TRUE(user.Click(host, BPoint(150, 10)));
	ASSERT_TRUE(user.Type("127.0.0.1\tanonymous\tnobody@"));
	// On past the password: the two mirror buttons, the mirror list, the
	// client and server folders, then the port field, whose text Tab
	// selects; then the passive check box, which Space turns on (the data
	// connections then go to the server's ports, never to fixed ones here).
	for (int i = 0; i < 6; i++)
		ASSERT_TRUE(user.Press(B_TAB));
	ASSERT_TRUE(user.Type(fServer.PortText()));
	ASSERT_TRUE(user.Press(B_TAB));
	ASSERT_TRUE(user.Press(' '));
	// Enter presses "Connect", the form's default button.
	ASSERT_TRUE(user.Press(B_ENTER));

	BWindow* shown = user.Window("Drovi Transfer  Host: 127.0.0.1 Login: anonymous ");
	ASSERT_NE(nullptr, shown);
	FTPWindow* session = Session();
	ASSERT_EQ(shown, session);
	// The logon and the first listing are the session's own threads' work
	// with the server.
	ASSERT_TRUE(user.WaitFor([&] {
		std::vector<std::string> rows = RowTexts(session, session->HostFileList());
		return std::find(rows.begin(), rows.end(), "hello.txt") != rows.end();
	}, "the server's file in the session's list"));
	EXPECT_TRUE(session->LoggedOn());
	session->WaitForWorkers();
}
