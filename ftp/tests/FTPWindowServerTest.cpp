// The session window against servers: a vsftpd of the test's own (logon,
// listings compared with curl's, folders with blanks, "..", making and
// removing a folder, logout) and the scripted server for the firewall
// logon, the listing cache, a refused folder change and closing the window
// while a command runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AlertScript.h"
#include "Button.h"
#include "EntryStringItem.h"
#include "FTPWindow.h"
#include "FTPcommand.h"
#include "FakeFtpServer.h"
#include "FtpTestServer.h"
#include "LPBListView.h"
#include "LogWindow.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "StringView.h"
#include "TestSupport.h"

#include "SessionFixture.h"

TEST_F(SessionServerTest, BrowsesFoldersAndMakesOne)
{
	AlertScript alerts;  // any alert fails the test
	std::string root = fServer.Root();
	ASSERT_TRUE(WriteFile(root + "/b.txt", "12345"));
	ASSERT_TRUE(WriteFile(root + "/A.txt", "1"));
	ASSERT_EQ(mkdir((root + "/my folder").c_str(), 0777), 0);
	ASSERT_EQ(mkdir((root + "/pub").c_str(), 0777), 0);
	ASSERT_TRUE(WriteFile(root + "/my folder/inside file", "x"));

	ASSERT_EQ(Open(fServer.PortText()), 0);
	EXPECT_TRUE(fSession->LoggedOn());
	EXPECT_FALSE(fSession->IsBusy());
	EXPECT_EQ(HostDir(), root);
	EXPECT_EQ(HostNames(), CurlNames("/"));
	EXPECT_EQ(Rows(fSession->HostDirList()), (std::vector<std::string>{"..", "my folder", "pub"}));
	EXPECT_EQ(Rows(fSession->HostFileList()), (std::vector<std::string>{"A.txt", "b.txt"}));
	fSession->Lock();
	EXPECT_EQ(std::string(fSession->HostPathView()->Text()).find(" Host: "), 0u);
	fSession->Unlock();
	EXPECT_EQ(fSession->StatusText(), "Idle.");

	// Into the folder with blanks, chosen in the pane, and back with "..".
	fSession->Lock();
	fSession->HostDirList()->Select(1);
	fSession->Unlock();
	Run(FTPWindow::kChangeHostDir);
	EXPECT_EQ(HostDir(), root + "/my folder");
	EXPECT_EQ(HostNames(), CurlNames("/my%20folder/"));
	Run(FTPWindow::kHostDirTyped, "..");
	EXPECT_EQ(HostDir(), root);
	EXPECT_EQ(HostNames(), CurlNames("/"));

	// A new folder, then removed on the server and the host side reloaded.
	Run(FTPWindow::kMakeHostDir, "made dir");
	EXPECT_TRUE(FileExists(root + "/made dir"));
	EXPECT_EQ(HostNames(), CurlNames("/"));
	EXPECT_EQ(fSession->Command()->RMD("made dir"), 0);
	Run(FTPWindow::kReloadHost);
	EXPECT_EQ(HostNames(), CurlNames("/"));
	EXPECT_EQ(Rows(fSession->HostDirList()), (std::vector<std::string>{"..", "my folder", "pub"}));

	// The log has the logon and the replies, never the password.
	for (const std::string& line : fSession->GetLogWindow()->Lines())
		EXPECT_EQ(line.find(fLogon.password), std::string::npos) << line;
}

namespace {

// Logon, stream mode and the first listing of a session in "/home" or pwd.
void ServeSessionStart(FakeSession& s, const std::string& pwd = "/home");

const char* kTopListing =
	"drwxr-xr-x    2 ftp      ftp          4096 Jan  5 12:00 pub\r\n"
	"-rw-r--r--    1 ftp      ftp            10 Jan  5 12:00 top.txt\r\n";
const char* kPubListing =
	"-rw-r--r--    1 ftp      ftp            20 Jan  5 12:00 inner.txt\r\n";

void ServeSessionStart(FakeSession& s, const std::string& pwd)
{
	s.ServeLogon();
	s.ServeStreamMode();
	s.ServeListing(kTopListing, pwd);
}

}  // namespace

TEST_F(SessionTest, GoingBackToAListedFolderSendsNoList)
{
	AlertScript alerts;
	FakeFtpServer server([](FakeSession& s) {
		ServeSessionStart(s);
		// Into pub: not cached yet.
		if (s.Expect("CWD pub"))
			s.Reply("250 ok");
		if (s.Expect("PWD"))
			s.Reply("257 \"/home/pub\"");
		s.ServeListing(kPubListing, "/home/pub");
		// Back up: the cache has "/home".
		if (s.Expect("CWD .."))
			s.Reply("250 ok");
		for (int i = 0; i < 2; i++) {
			if (s.Expect("PWD"))
				s.Reply("257 \"/home\"");
		}
		// A refused change.
		if (s.Expect("CWD nowhere"))
			s.Reply("550 No such directory.");
		s.ServeQuit();
	});
	ASSERT_EQ(Open(server.PortText()), 0);
	EXPECT_EQ(HostDir(), "/home");
	Run(FTPWindow::kHostDirTyped, "pub");
	EXPECT_EQ(HostDir(), "/home/pub");
	EXPECT_EQ(Rows(fSession->HostFileList()), (std::vector<std::string>{"inner.txt"}));
	Run(FTPWindow::kHostDirTyped, "..");
	EXPECT_EQ(HostDir(), "/home");
	EXPECT_EQ(Rows(fSession->HostDirList()), (std::vector<std::string>{"..", "pub"}));
	EXPECT_EQ(Rows(fSession->HostFileList()), (std::vector<std::string>{"top.txt"}));
	// The sizes of the cached listing are the engine's again.
	EXPECT_EQ(fSession->Command()->FindSize("top.txt"), 10);

	// A folder the server refuses leaves the panes and hostDir alone.
	alerts.Expect("Impossible to change host directory.");
	Run(FTPWindow::kHostDirTyped, "nowhere");
	EXPECT_EQ(HostDir(), "/home");
	EXPECT_EQ(Rows(fSession->HostDirList()), (std::vector<std::string>{"..", "pub"}));
	EXPECT_EQ(Rows(fSession->HostFileList()), (std::vector<std::string>{"top.txt"}));
	fSession->Lock();
	EXPECT_STREQ(fSession->HostPathView()->Text(), " Host: /home/");
	fSession->Unlock();
	EXPECT_FALSE(fSession->IsBusy());
	Close();
	server.Join();

	std::vector<std::string> commands = server.Commands();
	auto lastCwdUp = std::find(commands.begin(), commands.end(), "CWD ..");
	ASSERT_NE(lastCwdUp, commands.end());
	EXPECT_EQ(std::count(lastCwdUp, commands.end(), "LIST"), 0);
	EXPECT_EQ(std::count(commands.begin(), commands.end(), "LIST"), 2);
}

TEST_F(SessionTest, LogsOnThroughAFirewall)
{
	AlertScript alerts;
	FakeFtpServer server([](FakeSession& s) {
		s.Reply("220 firewall ready");
		s.Expect("fw-user");
		s.Expect("fw-secret");
		if (s.Expect("USER anonymous@ftp.example.org"))
			s.Reply("331 Password please");
		if (s.Expect("PASS "))
			s.Reply("230 Logged in");
		if (s.Expect("MODE S"))
			s.Reply("200 Mode set to S.");
		s.ServeListing(kTopListing, "/");
		s.ServeQuit();
	});
	ASSERT_EQ(Open(server.PortText(), true, "USER anonymous@ftp.example.org"), 0);
	EXPECT_EQ(HostDir(), "/");
	EXPECT_EQ(Rows(fSession->HostFileList()), (std::vector<std::string>{"top.txt"}));
	Close();
	server.Join();
	// The fake logs every raw line it got, in order.
	std::vector<std::string> commands = server.Commands();
	ASSERT_GE(commands.size(), 4u);
	EXPECT_EQ(commands[0], "fw-user");
	EXPECT_EQ(commands[1], "fw-secret");
	EXPECT_EQ(commands[2], "USER anonymous@ftp.example.org");
	EXPECT_EQ(commands[3].rfind("PASS ", 0), 0u);
}

TEST_F(SessionTest, AFirewallThatRefusesEndsTheBusyStateWithTheLogonAlert)
{
	AlertScript alerts;
	alerts.Expect("Impossible connection\nThe firewall refused the logon.");
	FakeFtpServer server([](FakeSession& s) {
		s.Reply("220 firewall ready");
		s.Expect("fw-user");
		s.Expect("fw-secret");
		if (s.Expect("USER "))
			s.Reply("500 Not through this firewall");
		s.WaitClosed();
	});
	EXPECT_EQ(Open(server.PortText(), true, "USER anonymous@ftp.example.org"), 3);
	// The window closes by itself, without the logout question.
	BMessenger session = SessionMessenger();
	EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
	fSession = nullptr;
	server.Join();
}

// One alert for a refused logon: the server answered, so nothing says it
// could not be reached.
TEST_F(SessionTest, ARefusedLogonClosesTheWindowWithoutAsking)
{
	AlertScript alerts;
	alerts.Expect("Password not accepted.");
	FakeFtpServer server([](FakeSession& s) {
		s.Reply("220 ready");
		if (s.Expect("USER "))
			s.Reply("331 Password please");
		if (s.Expect("PASS "))
			s.Reply("530 Login incorrect.");
		s.WaitClosed();
	});
	EXPECT_EQ(Open(server.PortText()), 1);
	BMessenger session = SessionMessenger();
	EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
	fSession = nullptr;
	server.Join();
}

// A connection nobody takes is told as refused, not as an unreachable host.
TEST_F(SessionTest, ARefusedConnectionSaysSo)
{
	AlertScript alerts;
	alerts.Expect("Impossible connection\nConnection refused.");
	EXPECT_EQ(Open(std::to_string(FindFreePort())), 1);
	BMessenger session = SessionMessenger();
	EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
	fSession = nullptr;
}

// A server that takes the connection and never greets: the status shows the
// logon time-out the engine really uses, Logout stays enabled and stops the
// logon at once, and the window closes without an alert.
TEST_F(SessionTest, LogoutStopsALogonThatGetsNoAnswer)
{
	AlertScript alerts;
	std::atomic<bool> accepted{false};
	FakeFtpServer server([&accepted](FakeSession& s) {
		accepted = true;
		s.WaitClosed();
	});
	fSession = new FTPWindow(BRect(60, 60, 520, 585), fTitle, fLogon.host, fLogon.user,
		fLogon.password, nullptr, nullptr, 0, 5000, fPassive);
	fSession->Lock();
	fSession->Show();
	fSession->Unlock();
	fPort = server.PortText();
	int result = -2;
	std::thread start([&] {
		result = fSession->Init(nullptr, nullptr, const_cast<char*>(""),
			const_cast<char*>(fPort.c_str()), false, nullptr, nullptr, nullptr, nullptr, nullptr);
	});
	BMessenger session = SessionMessenger();
	FTPWindow* window = fSession;
	ASSERT_TRUE(WaitForCondition([&] {
		bool enabled = false;
		if (accepted && window->Lock()) {
			enabled = window->LogoutButton()->IsEnabled();
			window->Unlock();
		}
		return enabled;
	}));
	std::vector<std::string> lines = window->GetLogWindow()->Lines();
	EXPECT_NE(std::find(lines.begin(), lines.end(),
				  "LOGIN to 127.0.0.1 ... ("
					  + std::to_string(FTPcommand::kLogonTimeout / 1000) + "s time out)"),
		lines.end());

	// What the Logout button sends.
	session.SendMessage(B_QUIT_REQUESTED);
	start.join();
	EXPECT_EQ(result, 1);
	EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
	fSession = nullptr;
	server.Join();
}

TEST_F(SessionTest, ClosingDuringAListingStopsItWithoutQuit)
{
	AlertScript alerts;
	std::atomic<bool> listing{false};
	FakeFtpServer server([&listing](FakeSession& s) {
		ServeSessionStart(s);
		// The reload: the listing never comes.
		if (s.Expect("PASV"))
			s.Reply(s.OpenPassive());
		if (s.Expect("LIST")) {
			listing = true;
			s.WaitClosed();
		}
	});
	ASSERT_EQ(Open(server.PortText()), 0);
	fSession->PostMessage(FTPWindow::kReloadHost);
	ASSERT_TRUE(WaitForCondition([&] { return listing.load(); }));
	EXPECT_TRUE(fSession->IsBusy());
	BMessenger session = SessionMessenger();
	fSession->PostMessage(FTPWindow::kQuickLogout);
	EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
	fSession = nullptr;
	server.Join();
	std::vector<std::string> commands = server.Commands();
	EXPECT_EQ(std::count(commands.begin(), commands.end(), "QUIT"), 0);
}

TEST_F(SessionTest, ClosingAnIdleSessionSendsQuit)
{
	AlertScript alerts;
	FakeFtpServer server([](FakeSession& s) {
		ServeSessionStart(s);
		s.ServeQuit();
	});
	ASSERT_EQ(Open(server.PortText()), 0);
	Close();
	server.Join();
	std::vector<std::string> commands = server.Commands();
	ASSERT_FALSE(commands.empty());
	EXPECT_EQ(commands.back(), "QUIT");
}

// A long listing reaches the panes sorted (names that differ only in case
// keep the server's order) and the full listing in batches with the end
// state of one row at a time: every row, the last one selected and shown.
TEST_F(SessionTest, ALongListingFillsThePanesAndTheFullListing)
{
	AlertScript alerts;
	const int kRows = 10000;
	std::string listing;
	char line[128];
	for (int i = kRows - 1; i >= 2; i--) {
		std::snprintf(line, sizeof line,
			"-rw-r--r--    1 ftp      ftp            %d Jan  5 12:00 file-%05d.txt\r\n", i, i);
		listing += line;
	}
	listing += "-rw-r--r--    1 ftp      ftp             1 Jan  5 12:00 readme\r\n";
	listing += "-rw-r--r--    1 ftp      ftp             2 Jan  5 12:00 README\r\n";
	FakeFtpServer server([&listing](FakeSession& s) {
		s.ServeLogon();
		if (s.Expect("MODE S"))
			s.Reply("200 Mode set to S.");
		s.ServeListing(listing, "/big");
		s.ServeQuit();
	});
	ASSERT_EQ(Open(server.PortText()), 0);
	std::vector<std::string> files = Rows(fSession->HostFileList());
	ASSERT_EQ(files.size(), static_cast<size_t>(kRows));
	EXPECT_EQ(files[0], "file-00002.txt");
	EXPECT_EQ(files[kRows - 3], "file-09999.txt");
	EXPECT_EQ(files[kRows - 2], "readme");
	EXPECT_EQ(files[kRows - 1], "README");

	DirWindow* full = fSession->GetListingWindow();
	ASSERT_TRUE(full->Lock());
	BListView* rows = full->LineList();
	ASSERT_EQ(rows->CountItems(), kRows);
	EXPECT_EQ(rows->CurrentSelection(0), kRows - 1);
	EXPECT_EQ(rows->CurrentSelection(1), -1);
	EXPECT_TRUE(rows->Bounds().Contains(rows->ItemFrame(kRows - 1)));
	EXPECT_STREQ(full->Title(), " Host: /big/");
	full->Unlock();
	Close();
	server.Join();
}
