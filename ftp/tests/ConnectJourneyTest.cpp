// Drovi used as a person uses it: the connection form filled from the
// keyboard (a click in the host field, then only keys), Enter to connect to
// the tests' vsftpd, and the session window listing the server's files.
#include <gtest/gtest.h>

#include "DroviJourney.h"

namespace {

using ConnectJourneyTest = DroviJourney;

} // namespace

TEST_F(ConnectJourneyTest, TheFormFilledByKeyboardConnectsAndListsTheServer)
{
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	EXPECT_TRUE(session->LoggedOn());
	session->WaitForWorkers();
}
