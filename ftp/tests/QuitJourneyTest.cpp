// Drovi quit while a session is still starting: the logon done, the first
// host listing asked for and not yet answered. The session's start works on
// the window while the quit closes it (after the host listing it still lists
// the form's client folder, a large one here); the quit must stop that work
// and wait for it, neither freeing the window under it nor waiting for the
// server.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "DroviJourney.h"
#include "FakeFtpServer.h"
#include "TestSupport.h"

namespace {

class QuitJourneyTest : public DroviJourney {
protected:
	void TearDown() override
	{
		// The program ends here, the first listing still unanswered.
		fWaitForSessionAtEnd = false;
		DroviJourney::TearDown();
		if (fFake != nullptr) {
			fFake->Join();
			EXPECT_TRUE(fClosedByClient)
				<< "the session did not close its connection as the program quit";
		}
	}

	std::unique_ptr<FakeFtpServer> fFake;
	std::atomic<bool> fListAsked{false};
	std::atomic<bool> fClosedByClient{false};
};

} // namespace

TEST_F(QuitJourneyTest, QuittingWhileTheFirstListingIsAwaitedStopsTheSession)
{
	Journey& user = *fJourney;
	fFake = std::make_unique<FakeFtpServer>([this](FakeSession& session) {
		session.ServeLogon();
		session.ServeStreamMode();
		// Everything up to the host listing is answered; the listing never
		// is, and the server waits for the client to go.
		for (std::string line = session.ReadCommand(); !line.empty();
			 line = session.ReadCommand()) {
			if (line.rfind("PASV", 0) == 0) {
				session.Reply(session.OpenPassive());
			} else if (line.rfind("LIST", 0) == 0) {
				fListAsked = true;
				fClosedByClient = session.WaitClosed();
				return;
			} else {
				session.Reply("200 OK");
			}
		}
	});
	// A client folder whose listing takes the start a while after the host
	// listing has been broken off.
	const std::string folder = "/boot/home/many";
	std::filesystem::create_directories(fRoot.Path() + folder);
	for (int i = 0; i < 2000; i++)
		ASSERT_TRUE(WriteFile(fRoot.Path() + folder + "/file" + std::to_string(i), ""));
	FTPWindow* session = ConnectTo(fFake->PortText(), folder);
	ASSERT_NE(nullptr, session);
	ASSERT_TRUE(user.WaitFor([&] { return fListAsked.load(); }, "the host listing asked for"));
	EXPECT_TRUE(session->LoggedOn());

	BWindow* form = user.Window("Drovi 1.0");
	ASSERT_NE(nullptr, form);
	ASSERT_TRUE(user.ChooseMenu(form, {"Drovi", "Quit Drovi"}));
}
