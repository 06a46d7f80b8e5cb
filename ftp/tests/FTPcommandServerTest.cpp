// The FTP engine against a real vsftpd started by the test: logon, folder
// commands, the listing compared with curl's, transfers in both modes and
// types checked by SHA-256, and a resumed download compared with curl -C -.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EntryStringItem.h"
#include "AlertScript.h"
#include "FTPcommand.h"
#include "FtpTestServer.h"
#include "ListView.h"
#include "LogWindow.h"
#include "StatusWindow.h"
#include "TestSupport.h"

namespace {

// Distinctive enough that a search for it in a log line or in captured output cannot match by
// chance.
const char* kPassword = "Zq7-never-shown-91";

// gtest builds a new fixture for each test, so each one has its own server, log window and alert
// script. The engines are locals of the test bodies and so are gone before the log window and the
// server they use.
class FTPcommandServerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
		// server that did not start.
		ASSERT_TRUE(fServer.Start()) << "vsftpd did not start";
		fPort = fServer.PortText();
	}

	// Connects and logs on as the anonymous user.
	void LogOn(FTPcommand& engine, StatusWindow* status = nullptr)
	{
		// Set before Init, so that the log window is in place during the logon, when the password
		// is sent.
		engine.SetLogWindow(fLog.get());
		// ASSERT_EQ needs a function returning void, so a failed logon is reported through gtest
		// and not by a return value.
		ASSERT_EQ(engine.Init("127.0.0.1", fPort.c_str(), FtpTestServer::User(), kPassword,
			status), 0);
	}

	// The path on the local disk of a file the server offers, so tests can prepare and check files
	// without going through the engine.
	std::string ServerFile(const std::string& name) const { return fServer.Root() + "/" + name; }

	FtpTestServer fServer;
	std::string fPort;
	OwnedWindow<LogWindow> fLog{BRect(200, 200, 550, 400), "FTP Log: test", nullptr};
	AlertScript fAlerts;  // any alert fails the test
};

}  // namespace

TEST_F(FTPcommandServerTest, LogsOnAndWorksOnFoldersAndFiles)
{
	ASSERT_TRUE(WriteFile(ServerFile("old.txt"), "x"));
	FTPcommand engine;
	OwnedWindow<StatusWindow> status(nullptr);
	LogOn(engine, status.get());
	EXPECT_EQ(status->Operation(), "LOGIN COMPLETE.");

	// The test's server runs without a chroot, so paths are the real ones.
	std::string path;
	ASSERT_TRUE(engine.PWD(path));
	EXPECT_EQ(path, fServer.Root());
	EXPECT_EQ(engine.MKD("folder"), 0);
	EXPECT_EQ(engine.MKD("folder"), 3);  // 550: exists
	EXPECT_EQ(engine.CWD("folder"), 0);
	ASSERT_TRUE(engine.PWD(path));
	EXPECT_EQ(path, fServer.Root() + "/folder");
	// Back to the parent first: "folder" in the RMD below is relative to the current folder.
	EXPECT_EQ(engine.CWD(".."), 0);
	EXPECT_EQ(engine.CWD("missing"), 3);
	EXPECT_EQ(engine.RMD("folder"), 0);
	EXPECT_FALSE(FileExists(ServerFile("folder")));

	// The blank in the new name checks that a file name reaches the server whole, here and in the
	// DELE below.
	EXPECT_EQ(engine.RENAME("old.txt", "new name.txt"), 0);
	EXPECT_TRUE(FileExists(ServerFile("new name.txt")));
	EXPECT_FALSE(FileExists(ServerFile("old.txt")));
	EXPECT_EQ(engine.DELE("new name.txt"), 0);
	EXPECT_FALSE(FileExists(ServerFile("new name.txt")));
	EXPECT_EQ(engine.DELE("new name.txt"), 3);
	EXPECT_EQ(engine.QUIT(), 0);
	// The refused MKD, CWD and DELE above are reported by their result 3 alone, without an alert.
	EXPECT_TRUE(fAlerts.Shown().empty());
}

TEST_F(FTPcommandServerTest, ThePasswordNeverAppearsInTheLogOrOutput)
{
	ASSERT_TRUE(WriteFile(ServerFile("f"), "abc"));
	TempDir local;
	// Capturing starts before the engine exists and ends after its scope closes, so output from
	// its constructor and destructor is searched too.
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	{
		FTPcommand engine;
		LogOn(engine);
		engine.BINARY();
		// Adds a restart command to the session. The results here are not checked, as only what
		// gets written matters.
		engine.REST(1);
		engine.GETBINARY("f", local.Slash().c_str(), nullptr, FTPcommand::kPassive, false);
		engine.QUIT();
	}
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out.find(kPassword), std::string::npos);
	EXPECT_EQ(err.find(kPassword), std::string::npos);
	std::vector<std::string> lines = fLog->Lines();
	// With an empty log the loop below would pass without having checked a line.
	EXPECT_FALSE(lines.empty());
	for (const std::string& line : lines)
		EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
	for (const std::string& text : fAlerts.Shown())
		EXPECT_EQ(text.find(kPassword), std::string::npos);
}

TEST_F(FTPcommandServerTest, ListingNamesMatchCurl)
{
	ASSERT_TRUE(WriteFile(ServerFile("plain.txt"), "1234567"));
	// Two blanks in a row: splitting a listing line at blanks and joining it again with single
	// ones would change this name.
	ASSERT_TRUE(WriteFile(ServerFile("name with  blanks"), ""));
	ASSERT_EQ(mkdir(ServerFile("sub dir").c_str(), 0755), 0);
	// A long listing usually shows a link as "link -> plain.txt", while curl's list has just
	// "link", so the target must not end up in the name.
	ASSERT_EQ(symlink("plain.txt", ServerFile("link").c_str()), 0);

	for (int mode : {FTPcommand::kPassive, FTPcommand::kActive}) {
		SCOPED_TRACE(mode);
		FTPcommand engine;
		LogOn(engine);
		EntryList files, directories;
		BListView view;
		ASSERT_EQ(engine.LISTING(nullptr, &files, &directories, nullptr, mode, &view, nullptr), 0);

		// The set merges files and folders into one sorted sequence, to compare with curl's sorted
		// lines. It would hide a name listed twice, which the row count of 4 below would show.
		std::set<std::string> ours;
		for (EntryStringItem* item : files)
			ours.insert(item->Text());
		for (EntryStringItem* item : directories)
			ours.insert(item->Text());
		std::string curlOut;
		// With -l curl asks for names only, so its output needs no parsing beyond splitting into
		// lines.
		ASSERT_EQ(RunProgram({"curl", "-s", "-l", "--user",
			std::string(FtpTestServer::User()) + ":x", fServer.Url("/")}, &curlOut), 0);
		std::vector<std::string> theirs = SortedLines(curlOut);
		EXPECT_EQ(std::vector<std::string>(ours.begin(), ours.end()), theirs);
		EXPECT_EQ(engine.FindSize("plain.txt"), 7);
		EXPECT_EQ(view.CountItems(), 4);

		for (EntryStringItem* item : files)
			delete item;
		for (EntryStringItem* item : directories)
			delete item;
		// A BListView does not own its items. The pointers are copied first, then the view is
		// emptied, and only then are the rows deleted, so the view never holds a deleted item.
		std::vector<BListItem*> rows;
		for (int32 i = 0; i < view.CountItems(); i++)
			rows.push_back(view.ItemAt(i));
		view.MakeEmpty();
		for (BListItem* row : rows)
			delete row;
		engine.QUIT();
	}
}

TEST_F(FTPcommandServerTest, TransfersKeepEveryByteInBothModesAndTypes)
{
	// 3145745 bytes, an odd size, so the last block is a partial one for any even buffer size.
	std::string binary = TestBytes(3 * 1024 * 1024 + 17, 11);
	std::string text;
	for (int i = 0; i < 20000; i++)
		text += "line " + std::to_string(i) + " of some text\n";
	// Checks that the text conversion neither adds a line end nor loses the last, unfinished line.
	text += "no end of line at the end";
	ASSERT_TRUE(WriteFile(ServerFile("down.bin"), binary));
	ASSERT_TRUE(WriteFile(ServerFile("down.txt"), text));

	for (int mode : {FTPcommand::kPassive, FTPcommand::kActive}) {
		SCOPED_TRACE(mode);
		TempDir local;
		FTPcommand engine;
		LogOn(engine);
		OwnedWindow<StatusWindow> status(nullptr);

		// The type is set before each transfer, in the order binary, text, binary, text, so one
		// connection also has to switch type three times.
		ASSERT_EQ(engine.BINARY(), 0);
		EXPECT_EQ(engine.GETBINARY("down.bin", local.Slash().c_str(), status.get(), mode, false), 0);
		EXPECT_EQ(Sha256File(local.Path() + "/down.bin"), Sha256(binary));
		EXPECT_EQ(status->BytesDone(), static_cast<int64>(binary.size()));

		ASSERT_EQ(engine.ASCII(), 0);
		EXPECT_EQ(engine.GETASCII("down.txt", local.Slash().c_str(), nullptr, mode, false), 0);
		EXPECT_EQ(Sha256File(local.Path() + "/down.txt"), Sha256(text));

		// The mode is part of the name, so the second pass cannot succeed on a file the first one
		// uploaded.
		std::string upBinary = "up-" + std::to_string(mode) + ".bin";
		std::string upText = "up-" + std::to_string(mode) + ".txt";
		ASSERT_TRUE(WriteFile(local.Path() + "/" + upBinary, binary));
		ASSERT_TRUE(WriteFile(local.Path() + "/" + upText, text));
		ASSERT_EQ(engine.BINARY(), 0);
		EXPECT_EQ(engine.PUTBINARY(upBinary.c_str(), local.Slash().c_str(), nullptr, mode), 0);
		EXPECT_EQ(Sha256File(ServerFile(upBinary)), Sha256(binary));
		ASSERT_EQ(engine.ASCII(), 0);
		EXPECT_EQ(engine.PUTASCII(upText.c_str(), local.Slash().c_str(), nullptr, mode), 0);
		EXPECT_EQ(Sha256File(ServerFile(upText)), Sha256(text));

		// A refused download touches nothing locally.
		EXPECT_NE(engine.GETBINARY("absent", local.Slash().c_str(), nullptr, mode, false), 0);
		EXPECT_FALSE(FileExists(local.Path() + "/absent"));
		EXPECT_EQ(engine.QUIT(), 0);
	}
	EXPECT_TRUE(fAlerts.Shown().empty());
}

TEST_F(FTPcommandServerTest, ResumedDownloadMatchesCurl)
{
	std::string bytes = TestBytes(2 * 1024 * 1024 + 5, 23);
	ASSERT_TRUE(WriteFile(ServerFile("resume.bin"), bytes));
	TempDir local;
	std::string ours = local.Path() + "/resume.bin";
	std::string theirs = local.Path() + "/curl.bin";
	// The first 700001 of 2097157 bytes, leaving 1397156 to fetch.
	ASSERT_TRUE(WriteFile(ours, bytes.substr(0, 700001)));
	ASSERT_TRUE(WriteFile(theirs, bytes.substr(0, 700001)));

	for (int mode : {FTPcommand::kPassive, FTPcommand::kActive}) {
		SCOPED_TRACE(mode);
		if (mode == FTPcommand::kActive) {
			// The passive pass has completed the file, so it is cut back to 1234567 bytes to give
			// the active pass something to resume, at another offset.
			ASSERT_TRUE(WriteFile(ours, bytes.substr(0, 1234567)));
		}
		FTPcommand engine;
		LogOn(engine);
		ASSERT_EQ(engine.BINARY(), 0);
		testing::internal::CaptureStdout();
		int result = engine.REGETBINARY("resume.bin", local.Slash().c_str(), nullptr, mode);
		std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(result, 0);
		// The hash alone would also match after a full download from byte 0; this message shows
		// that the transfer was resumed.
		EXPECT_NE(out.find("START ON BYTE: "), std::string::npos);
		EXPECT_EQ(Sha256File(ours), Sha256(bytes));
		engine.QUIT();
	}
	// "-C -" makes curl take the offset from the length of its own partial copy, still 700001
	// bytes.
	ASSERT_EQ(RunProgram({"curl", "-s", "-C", "-", "-o", theirs, "--user",
		std::string(FtpTestServer::User()) + ":x", fServer.Url("/resume.bin")}), 0);
	EXPECT_EQ(Sha256File(theirs), Sha256File(ours));
}

// Text mode against the same server as curl --use-ascii. A text goes out
// with CR LF line ends whether the local file has LF or CR LF: the server
// stores the same file for both, the one curl's upload of the LF file gives
// (curl itself sends a CR LF file as CR CR LF). A download turns the
// server's CR LF back into LF, as curl's does.
TEST_F(FTPcommandServerTest, TextModeLineEndsMatchCurl)
{
	std::string unix, windows;
	for (int i = 0; i < 20000; i++) {
		unix += "line " + std::to_string(i) + "\n";
		windows += "line " + std::to_string(i) + "\r\n";
	}
	TempDir local;
	ASSERT_TRUE(WriteFile(local.Path() + "/windows.txt", windows));
	ASSERT_TRUE(WriteFile(local.Path() + "/unix.txt", unix));
	// A separate name for curl's upload, so the engine's uploads do not overwrite the reference on
	// the server.
	ASSERT_TRUE(WriteFile(local.Path() + "/curl.txt", unix));
	// Bare LF ends at the start and the end with CR LF lines between them, so one download covers
	// both kinds.
	ASSERT_TRUE(WriteFile(ServerFile("down.txt"), "unix\nwindows\r\n" + windows + "last\n"));
	std::string user = std::string(FtpTestServer::User()) + ":x";
	ASSERT_EQ(RunProgram({"curl", "-s", "--use-ascii", "-T", local.Path() + "/curl.txt",
		"--user", user, fServer.Url("/curl.txt")}), 0);
	ASSERT_EQ(RunProgram({"curl", "-s", "--use-ascii", "-o", local.Path() + "/curl-down.txt",
		"--user", user, fServer.Url("/down.txt")}), 0);
	std::string curlStored = ReadFile(ServerFile("curl.txt"));
	std::string curlDown = ReadFile(local.Path() + "/curl-down.txt");
	// Guards the comparisons below, which an empty reference would make meaningless.
	ASSERT_FALSE(curlStored.empty());

	for (int mode : {FTPcommand::kPassive, FTPcommand::kActive}) {
		SCOPED_TRACE(mode);
		FTPcommand engine;
		LogOn(engine);
		ASSERT_EQ(engine.ASCII(), 0);
		EXPECT_EQ(engine.PUTASCII("windows.txt", local.Slash().c_str(), nullptr, mode), 0);
		EXPECT_EQ(engine.PUTASCII("unix.txt", local.Slash().c_str(), nullptr, mode), 0);
		EXPECT_EQ(engine.GETASCII("down.txt", local.Slash().c_str(), nullptr, mode, false), 0);
		engine.QUIT();

		// Compared with == inside EXPECT_TRUE, so a mismatch does not print two texts of 20000
		// lines, as EXPECT_EQ would.
		EXPECT_TRUE(ReadFile(ServerFile("windows.txt")) == curlStored);
		EXPECT_TRUE(ReadFile(ServerFile("unix.txt")) == curlStored);
		std::string down = ReadFile(local.Path() + "/down.txt");
		EXPECT_TRUE(down == curlDown);
		// Holds independently of curl: no CR may be left, whatever curl's own download looks like.
		EXPECT_EQ(down.find('\r'), std::string::npos);
	}
}
