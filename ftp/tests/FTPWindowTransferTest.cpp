// Transfers of selected files by the session window against the tests'
// vsftpd (both types, both data modes, SHA-256 checks, the question for a
// local file that exists) and the scripted server (a refused file ends the
// run with one alert), and detached transfers listed in the transfers window
// that go on when their session window closes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "Entry.h"
#include "Application.h"
#include "FakeFtpServer.h"
#include "MenuItem.h"
#include "MultiList.h"
#include "PlatformTest.h"
#include "SessionFixture.h"
#include "XFerWin.h"

namespace {

class TransferTest : public WorkSessionTest {
protected:
	void SetAscii(bool ascii)
	{
		if ((fSession->TransferType() == 0) != ascii)
			Run(FTPWindow::kSwitchAscii);
	}
};

}  // namespace

TEST_F(TransferTest, GetsAndPutsSelectedFilesInBothTypesAndModes)
{
	AlertScript alerts;
	std::string root = fServer.Root();
	std::string binary = TestBytes(300000, 7);
	std::string text;
	for (int i = 0; i < 2000; i++)
		text += "line " + std::to_string(i) + " of the text\n";
	ASSERT_TRUE(WriteFile(root + "/data.bin", binary));
	ASSERT_TRUE(WriteFile(root + "/notes.txt", text));
	ASSERT_TRUE(WriteFile(root + "/other.bin", "not selected"));
	ASSERT_EQ(mkdir((root + "/up").c_str(), 0777), 0);

	for (int passive : {1, 0}) {
		SCOPED_TRACE(passive ? "passive" : "active");
		fPassive = passive;
		OpenWork();
		for (bool ascii : {false, true}) {
			SCOPED_TRACE(ascii ? "ascii" : "binary");
			RunProgram({"rm", "-f", fLocal + "/data.bin", fLocal + "/notes.txt"});
			SetAscii(ascii);
			Select(fSession->HostFileList(), ascii ? std::vector<std::string>{"notes.txt"}
												   : std::vector<std::string>{"data.bin",
														   "notes.txt"});
			RunAll(FTPWindow::kDownload);
			EXPECT_EQ(Sha256File(fLocal + "/notes.txt"), Sha256(text));
			if (!ascii) {
				EXPECT_EQ(Sha256File(fLocal + "/data.bin"), Sha256(binary));
			}
			EXPECT_FALSE(FileExists(fLocal + "/other.bin"));
			// The local panes show the new files.
			std::vector<std::string> rows = Rows(fSession->LocalFileList());
			EXPECT_NE(std::find(rows.begin(), rows.end(), "notes.txt"), rows.end());
			// Downloads never get the execute bit.
			struct stat st;
			ASSERT_EQ(stat((fLocal + "/notes.txt").c_str(), &st), 0);
			EXPECT_EQ(st.st_mode & 0111, 0u);

			// Back up into "up".
			Run(FTPWindow::kHostDirTyped, "up");
			Select(fSession->LocalFileList(), {"data.bin", "notes.txt"});
			RunAll(FTPWindow::kUpload);
			EXPECT_EQ(Sha256File(root + "/up/notes.txt"), Sha256(text));
			if (!ascii) {
				EXPECT_EQ(Sha256File(root + "/up/data.bin"), Sha256(binary));
			}
			std::vector<std::string> host = Rows(fSession->HostFileList());
			EXPECT_NE(std::find(host.begin(), host.end(), "notes.txt"), host.end());
			RunProgram({"rm", "-f", root + "/up/data.bin", root + "/up/notes.txt"});
			Run(FTPWindow::kHostDirTyped, "..");
			EXPECT_FALSE(fSession->IsBusy());
		}
		Close();
	}
	EXPECT_TRUE(alerts.Shown().empty());
}

TEST_F(TransferTest, AnExistingLocalFileAsksReGetGetOrSkip)
{
	AlertScript alerts;
	std::string root = fServer.Root();
	std::string content = TestBytes(100000, 3);
	for (const char* name : {"g.bin", "r.bin", "s.bin"})
		ASSERT_TRUE(WriteFile(root + "/" + name, content));
	ASSERT_TRUE(WriteFile(fLocal + "/g.bin", "old local bytes that are longer than nothing"));
	ASSERT_TRUE(WriteFile(fLocal + "/r.bin", content.substr(0, 40000)));
	ASSERT_TRUE(WriteFile(fLocal + "/s.bin", "keep me"));
	OpenWork();

	alerts.Expect("File: g.bin\nis on the local directory.", 1);
	alerts.Expect("File: r.bin\nis on the local directory.", 0);
	alerts.Expect("File: s.bin\nis on the local directory.", 2);
	Select(fSession->HostFileList(), {"g.bin", "r.bin", "s.bin"});
	RunAll(FTPWindow::kDownload);
	EXPECT_EQ(Sha256File(fLocal + "/g.bin"), Sha256(content));
	EXPECT_EQ(Sha256File(fLocal + "/r.bin"), Sha256(content));
	EXPECT_EQ(ReadFile(fLocal + "/s.bin"), "keep me");

	// In ASCII the file is overwritten without a question.
	ASSERT_TRUE(WriteFile(root + "/t.txt", "fresh\n"));
	ASSERT_TRUE(WriteFile(fLocal + "/t.txt", "stale text that is longer\n"));
	RunAll(FTPWindow::kReloadHost);
	SetAscii(true);
	Select(fSession->HostFileList(), {"t.txt"});
	RunAll(FTPWindow::kDownload);
	EXPECT_EQ(ReadFile(fLocal + "/t.txt"), "fresh\n");
	EXPECT_EQ(alerts.Shown().size(), 3u);
}

TEST_F(TransferTest, NothingSelectedAsksForANameThatIsThenFetched)
{
	AlertScript alerts;
	ASSERT_TRUE(WriteFile(fServer.Root() + "/typed.txt", "typed"));
	OpenWork();
	Run(FTPWindow::kDownload);
	BWindow* prompt = FindWindowOf<BWindow>(
		[](BWindow* window) { return std::string(window->Title()) == "Get a host file..."; });
	ASSERT_NE(prompt, nullptr);
	prompt->PostMessage(B_QUIT_REQUESTED);
	EXPECT_FALSE(FileExists(fLocal + "/typed.txt"));
	// The prompt's answer.
	Run(FTPWindow::kGetTyped, "typed.txt");
	ASSERT_TRUE(WaitForCondition([&] { return ReadFile(fLocal + "/typed.txt") == "typed"; }));
	fSession->WaitForWorkers();
	EXPECT_EQ(ReadFile(fLocal + "/typed.txt"), "typed");

	// Uploading nothing says so.
	alerts.Expect("Nothing to do.");
	Select(fSession->LocalFileList(), {});
	Run(FTPWindow::kUpload);
}

namespace {

void ServeLogonAndListing(FakeSession& s, const std::string& listing)
{
	s.ServeLogon();
	s.ServeStreamMode();
	s.ServeListing(listing, "/home");
}

}  // namespace

TEST_F(SessionTest, ARefusedFileEndsTheRunWithOneAlert)
{
	AlertScript alerts;
	std::string local = fRoot.Path() + "/boot/home";
	ASSERT_EQ(RunProgram({"mkdir", "-p", local}), 0);
	FakeFtpServer server([](FakeSession& s) {
		ServeLogonAndListing(s,
			"-rw-r--r--    1 ftp      ftp            10 Jan  5 12:00 first\r\n"
			"-rw-r--r--    1 ftp      ftp            10 Jan  5 12:00 second\r\n");
		if (s.Expect("TYPE I"))
			s.Reply("200 Switching to Binary mode.");
		if (s.Expect("PASV"))
			s.Reply(s.OpenPassive());
		if (s.Expect("RETR first"))
			s.Reply("550 Failed to open file.");
		// Only the local side is listed again; the next command is the logout.
		s.ServeQuit();
	});
	ASSERT_EQ(Open(server.PortText()), 0);
	Run(FTPWindow::kToggleSpawn);
	alerts.Expect("Get file aborted");
	fSession->Lock();
	fSession->HostFileList()->Select(0, 1, false);
	fSession->Unlock();
	Run(FTPWindow::kDownload);
	EXPECT_FALSE(FileExists(local + "/first"));
	EXPECT_FALSE(FileExists(local + "/second"));
	EXPECT_FALSE(fSession->IsBusy());
	Close();
	server.Join();
	std::vector<std::string> commands = server.Commands();
	EXPECT_EQ(std::count(commands.begin(), commands.end(), "RETR second"), 0);
}

namespace {

class DetachedTest : public TransferTest {
protected:
	void SetUp() override
	{
		// Slow enough that the session window closes while a file moves.
		fServer.AddConfig("anon_max_rate=150000\n");
		TransferTest::SetUp();
		fTransfers = new XFerWin(BRect(40, 40, 640, 140), const_cast<char*>("Transfer status"));
		XFerWin::SetShared(fTransfers);
	}

	void TearDown() override
	{
		FTPWindow::WaitForDetachedTransfers();
		XFerWin::SetShared(nullptr);
		if (fTransfers->Lock())
			fTransfers->Quit();
		TransferTest::TearDown();
	}

	int32 Entries() { return fTransfers->CountEntries(); }
	std::string Cell(int32 row, int32 column)
	{
		if (!fTransfers->Lock())
			return "";
		const char* text = fTransfers->TransferList()->Text(row, column);
		std::string copy = text != nullptr ? text : "";
		fTransfers->Unlock();
		return copy;
	}
	bool Hidden()
	{
		if (!fTransfers->Lock())
			return true;
		bool hidden = fTransfers->IsHidden();
		fTransfers->Unlock();
		return hidden;
	}

	XFerWin* fTransfers = nullptr;
};

}  // namespace

// The session window closes while its detached download runs: the file still
// arrives whole, the row goes and the transfers window hides again.
TEST_F(DetachedTest, ADownloadGoesOnWhenItsSessionWindowCloses)
{
	AlertScript alerts;
	std::string content = TestBytes(450000, 11);
	ASSERT_TRUE(WriteFile(fServer.Root() + "/big.bin", content));
	OpenWork(true);
	EXPECT_TRUE(Hidden());
	Select(fSession->HostFileList(), {"big.bin"});
	fSession->PostMessage(FTPWindow::kDownload);
	ASSERT_TRUE(WaitForCondition([&] { return Entries() == 1; }));
	EXPECT_FALSE(Hidden());
	EXPECT_EQ(fTransfers->StatusText(), "1 Item");
	// The session is free while the file moves.
	ASSERT_TRUE(WaitForCondition([&] { return !fSession->IsBusy(); }));
	// The row fills in: the server, the step, the file and a size.
	ASSERT_TRUE(WaitForCondition([&] { return Cell(0, 2) == "big.bin"; }));
	ASSERT_TRUE(WaitForCondition([&] { return Cell(0, 4) == "450000 B"; }));
	EXPECT_NE(Cell(0, 0), "...");
	EXPECT_EQ(Cell(0, 1), "Get BINARY");
	ASSERT_EQ(Entries(), 1) << "the transfer ended before the window closed";

	Close();
	FTPWindow::WaitForDetachedTransfers();
	EXPECT_EQ(Sha256File(fLocal + "/big.bin"), Sha256(content));
	EXPECT_EQ(Entries(), 0);
	EXPECT_TRUE(WaitForCondition([&] { return Hidden(); }));
	EXPECT_EQ(fTransfers->StatusText(), "0 Items");
}

// The program's end breaks off the detached transfers and waits for their
// threads, so that none runs on while static objects go away; a stopped run
// ends without an alert.
TEST_F(DetachedTest, TheProgramsEndStopsAndWaitsForDetachedTransfers)
{
	AlertScript alerts;
	std::string content = TestBytes(450000, 7);
	ASSERT_TRUE(WriteFile(fServer.Root() + "/big.bin", content));
	OpenWork(true);
	Select(fSession->HostFileList(), {"big.bin"});
	fSession->PostMessage(FTPWindow::kDownload);
	ASSERT_TRUE(WaitForCondition([&] { return Entries() == 1; }));
	ASSERT_TRUE(WaitForCondition([&] { return Cell(0, 2) == "big.bin"; }));
	EXPECT_EQ(FTPWindow::DetachedTransfers(), 1);

	FTPWindow::StopDetachedTransfers();
	FTPWindow::WaitForDetachedTransfers();
	EXPECT_EQ(FTPWindow::DetachedTransfers(), 0);
	struct stat st = {};
	if (stat((fLocal + "/big.bin").c_str(), &st) == 0) {
		EXPECT_LT(st.st_size, static_cast<off_t>(content.size()));
	}
	EXPECT_TRUE(WaitForCondition([&] { return Entries() == 0; }));
}

TEST_F(DetachedTest, TwoUploadsAreListedAndOneIsStopped)
{
	AlertScript alerts;
	std::string content = TestBytes(450000, 5);
	// The stopped file is larger than the socket buffers can hold, so part
	// of it is still to be sent when its row is stopped; a file the buffers
	// swallow whole could already be on its way to the server in full.
	std::string large = TestBytes(16 << 20, 6);
	ASSERT_TRUE(WriteFile(fLocal + "/one.bin", content));
	ASSERT_TRUE(WriteFile(fLocal + "/two.bin", large));
	ASSERT_EQ(mkdir((fServer.Root() + "/in").c_str(), 0777), 0);
	OpenWork(true);
	Run(FTPWindow::kHostDirTyped, "in");
	Run(FTPWindow::kReloadLocal);
	Select(fSession->LocalFileList(), {"one.bin"});
	// The worker ends once the upload is handed over; the host listing it
	// asks for comes next.
	Run(FTPWindow::kUpload);
	ASSERT_TRUE(WaitForCondition([&] { return !fSession->IsBusy(); }));
	fSession->WaitForWorkers();
	EXPECT_EQ(Entries(), 1);
	Select(fSession->LocalFileList(), {"two.bin"});
	fSession->PostMessage(FTPWindow::kUpload);
	ASSERT_TRUE(WaitForCondition([&] { return Entries() == 2; }));
	EXPECT_EQ(fTransfers->StatusText(), "2 Items");

	// Nothing selected: the alert, and nothing stops.
	alerts.Expect("Nothing to stop, please select a list entry.");
	fTransfers->PostMessage(XFerWin::kStopSelected);
	ASSERT_TRUE(SyncLooper(fTransfers));
	EXPECT_EQ(Entries(), 2);

	// The second row is stopped once its file is on its way: the server
	// holds part of it. (A row stopped while its connection still enters
	// the host folder ends before any file is sent, with no alert.)
	ASSERT_TRUE(WaitForCondition([&] {
		struct stat info;
		return stat((fServer.Root() + "/in/two.bin").c_str(), &info) == 0 && info.st_size > 0;
	}));
	alerts.Expect("Put file process aborted");
	ASSERT_TRUE(fTransfers->Lock());
	fTransfers->TransferList()->Select(1);
	fTransfers->Unlock();
	fTransfers->PostMessage(XFerWin::kStopSelected);
	ASSERT_TRUE(SyncLooper(fTransfers));
	EXPECT_EQ(Entries(), 1);
	FTPWindow::WaitForDetachedTransfers();
	EXPECT_EQ(Entries(), 0);
	EXPECT_EQ(Sha256File(fServer.Root() + "/in/one.bin"), Sha256(content));
	EXPECT_NE(Sha256File(fServer.Root() + "/in/two.bin"), Sha256(large));
}

TEST_F(TransferTest, DroppedFilesAreUploadedFromTheirFolder)
{
	AlertScript alerts;
	std::string drop = fRoot.Path() + "/boot/home/drop";
	ASSERT_EQ(mkdir(drop.c_str(), 0777), 0);
	ASSERT_EQ(mkdir((drop + "/inner").c_str(), 0777), 0);
	for (const char* name : {"d1.txt", "d2.txt", "left.txt"})
		ASSERT_TRUE(WriteFile(drop + "/" + name, name));
	OpenWork();

	// A folder first: the local side only moves into it.
	BMessage folder(B_REFS_RECEIVED);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path("/boot/home/drop/inner", &ref), B_OK);
	folder.AddRef("refs", &ref);
	ASSERT_EQ(get_ref_for_path("/boot/home/drop/d1.txt", &ref), B_OK);
	folder.AddRef("refs", &ref);
	fSession->PostMessage(&folder);
	ASSERT_TRUE(SyncLooper(fSession));
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/drop/inner/");
	fSession->WaitForWorkers();
	EXPECT_FALSE(FileExists(fServer.Root() + "/d1.txt"));

	BMessage files('DATA');
	for (const char* path : {"/boot/home/drop/d1.txt", "/boot/home/drop/d2.txt"}) {
		ASSERT_EQ(get_ref_for_path(path, &ref), B_OK);
		files.AddRef("refs", &ref);
	}
	fSession->PostMessage(&files);
	ASSERT_TRUE(WaitForCondition([&] { return ReadFile(fServer.Root() + "/d2.txt") == "d2.txt"; }));
	ASSERT_TRUE(WaitForCondition([&] { return !fSession->IsBusy(); }));
	fSession->WaitForWorkers();
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/drop/");
	EXPECT_EQ(ReadFile(fServer.Root() + "/d1.txt"), "d1.txt");
	EXPECT_FALSE(FileExists(fServer.Root() + "/left.txt"));
}

// The host folder went away before the detached connection got there: that
// connection logs out and its row goes.
TEST_F(DetachedTest, AConnectionThatCannotEnterTheFolderEnds)
{
	AlertScript alerts;
	std::string gone = fServer.Root() + "/gone";
	ASSERT_EQ(mkdir(gone.c_str(), 0777), 0);
	ASSERT_TRUE(WriteFile(gone + "/f.txt", "f"));
	OpenWork(true);
	Run(FTPWindow::kHostDirTyped, "gone");
	ASSERT_EQ(RunProgram({"rm", "-rf", gone}), 0);
	alerts.Expect("Impossible to change host directory.");
	Select(fSession->HostFileList(), {"f.txt"});
	Run(FTPWindow::kDownload);
	FTPWindow::WaitForDetachedTransfers();
	EXPECT_EQ(Entries(), 0);
	EXPECT_FALSE(FileExists(fLocal + "/f.txt"));
	EXPECT_TRUE(WaitForCondition([&] { return Hidden(); }));
}
