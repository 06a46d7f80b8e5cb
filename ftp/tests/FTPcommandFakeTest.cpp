// The FTP engine against a scripted server: every refusal code of the
// commands, logon failures, multi-line and odd replies, dropped and slow
// connections, data connection errors and a stop from another thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlertScript.h"
#include "Cache.h"
#include "EntryStringItem.h"
#include "FTPcommand.h"
#include "FakeFtpServer.h"
#include "FtpTestServer.h"
#include "ListView.h"
#include "SocketIPS.h"
#include "LogWindow.h"
#include "StatusBar.h"
#include "StatusWindow.h"
#include "TestSupport.h"

namespace {

// Checks the FTPcommand engine against scripted servers on the loopback. A test gives
// FakeFtpServer a lambda that answers the expected commands in turn, drives the engine while that
// script runs beside it, then compares return codes, local files, alerts and the commands
// received. Scripts usually end in WaitClosed, so the engine must be stopped, closed or destroyed
// before server.Join() can return, and Commands() is read only after Join. Tests of name lookup
// share the globals gAddresses and gLookups through a static hook in SocketIPS, which must be set
// back to null afterwards.
const char* kHost = "127.0.0.1";

// The first of `count` ports in a row that are free on the loopback, taken
// below the range the system hands out to outgoing connections, so that a
// connection made meanwhile by another test cannot take one of them.
int FreePortRun(int count)
{
	// Splits the ports 20000 to 31999 into runs that do not overlap. With count 3 there are 4000
	// runs, the last one starting at 20000 + 3999 * 3 = 31997 and ending at 31999.
	const int kRuns = 12000 / count;
	for (int tried = 0; tried < kRuns; tried++) {
		// The process id picks the first run to try, so test processes running side by side
		// usually begin at different places. For example, id 5000 with count 3 gives 5000 % 4000 =
		// 1000 and starts at port 23000. The remainder wraps round, so each run is tried once.
		int first = 20000 + static_cast<int>((getpid() + tried) % kRuns) * count;
		bool free = true;
		for (int port = first; free && port < first + count; port++) {
			int descriptor = socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in address{};
			address.sin_family = AF_INET;
			address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			address.sin_port = htons(static_cast<uint16_t>(port));
			// A successful bind is enough to show that the port is free; nothing listens on it.
			// The flag also ends the inner loop at the first taken port, which rules out the whole
			// run.
			free = descriptor >= 0
				&& bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
			// Closed whether or not the bind worked. The port is only probed and not reserved, so
			// the caller has to take it soon.
			if (descriptor >= 0)
				close(descriptor);
		}
		if (free)
			return first;
	}
	// Zero means that no run was free, and callers must check for it before they use the result as
	// a port.
	return 0;
}

// An engine connected to a fake server, without logon.
struct FakeConnection {
	// Connects without logging on: Init with a null user and password stops after the connection.
	// A failed connect marks the test as failed but does not end it, since the check is an EXPECT.
	explicit FakeConnection(FakeFtpServer::Script script)
		: server(std::move(script)), port(server.PortText())
	{
		engine.SetLogWindow(log.get());
		EXPECT_EQ(engine.Init(kHost, port.c_str(), nullptr, nullptr, nullptr), 0);
	}
	// The order of these members matters. The port text is read from the server, so the server
	// comes first; destruction runs backwards, so the engine goes before the log window it points
	// to and before the server it talks to.
	FakeFtpServer server;
	std::string port;
	OwnedWindow<LogWindow> log{BRect(200, 200, 550, 400), "FTP Log: test", nullptr};
	FTPcommand engine;
};

// The engine logs on through a fake whose script is given the session after
// the greeting; the user and password live as long as the engine.
struct LogonCase {
	std::string user = "joe";
	std::string password = "pw";
};

// Frees the entries that LISTING put into a list, for tests that hand them to no Cache. Clearing
// the list afterwards leaves no dangling pointers behind.
void DeleteItems(EntryList& items)
{
	for (EntryStringItem* item : items)
		delete item;
	items.clear();
}

}  // namespace

// #pragma mark - Logon

TEST(FTPcommandFakeTest, LogsOnThroughAGreetingOfSeveralLines)
{
	AlertRecorder alerts;
	FakeFtpServer server([](FakeSession& s) {
		// A multi-line greeting whose text holds other codes.
		s.Send("220-Welcome\r\n230 users at most, 331 today\r\n220 ready\r\n");
		if (s.Expect("USER joe"))
			s.Reply("331 Password please");
		if (s.Expect("PASS pw"))
			s.Reply("230 Logged in");
		s.WaitClosed();
	});
	std::string port = server.PortText();
	OwnedWindow<StatusWindow> status{nullptr};
	OwnedWindow<LogWindow> log{BRect(200, 200, 550, 400), "FTP Log: test", nullptr};
	{
		// The inner block destroys the engine before server.Join(). That closes the connection,
		// which lets the script's WaitClosed return; with the engine still alive, Join would wait
		// on a script that waits for the client. The log window stands outside the block so that
		// its lines can be read afterwards.
		FTPcommand engine;
		engine.SetLogWindow(log.get());
		EXPECT_EQ(engine.Init(kHost, port.c_str(), "joe", "pw", status.get()), 0);
		EXPECT_EQ(engine.OperationText(), "LOGIN COMPLETE");
		EXPECT_EQ(engine.ServerText(), "127.0.0.1");
		EXPECT_EQ(status->Operation(), "LOGIN COMPLETE.");
	}
	server.Join();
	// Exactly these two commands show that the codes inside the greeting were not taken for
	// replies. Had the 230 line counted as an answer to USER, PASS would not have been sent.
	std::vector<std::string> expected = {"USER joe", "PASS pw"};
	EXPECT_EQ(server.Commands(), expected);
	std::vector<std::string> lines = log->Lines();
	// Stops the test before the fixed indexes below could reach past the end of a short log.
	ASSERT_GE(lines.size(), 3u);
	EXPECT_EQ(lines[0], "CONNECTING...");
	EXPECT_EQ(lines[1], "CONNECT OK");
	EXPECT_EQ(lines.back(), "END LOGIN");
	// The log window shows the logon steps but never the password line.
	for (const std::string& line : lines)
		EXPECT_EQ(line.find("PASS pw"), std::string::npos) << line;
	EXPECT_TRUE(alerts.Texts().empty());
}

// Runs one logon per table row and checks the result, whether PASS and QUIT were sent, and the
// alert. In the row with 530 as the answer to USER, no PASS follows, the engine sends QUIT, Init
// returns 2 and a single alert tells of the refusal.
TEST(FTPcommandFakeTest, LogonFailuresByReply)
{
	struct Case {
		const char* userReply;
		const char* passReply;  // null: PASS must not be sent
		int expected;
		const char* alert;      // null: no alert
		bool quit;
	} cases[] = {
		{"331 ok", "230 in", 0, nullptr, false},
		{"230 no password needed", nullptr, 0, nullptr, false},
		{"331 ok", "530 Login incorrect", 2, "Password not accepted.", true},
		{"331 ok", "421 closing", 2, "Password not accepted.", true},
		{"421 too many", nullptr, 2, "Password not accepted.", true},
		{"500 what", nullptr, 2, "Password not accepted.", true},
		// Every refused logon is told, once.
		{"331 ok", "503 Bad sequence", 2, "Logon refused by the server.", true},
		{"530 not allowed", nullptr, 2, "Logon refused by the server.", true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.userReply);
		AlertRecorder alerts;
		FakeFtpServer server([&c](FakeSession& s) {
			s.Reply("220 hi");
			if (!s.Expect("USER "))
				return;
			s.Reply(c.userReply);
			// The script does not assume what follows USER. It answers a PASS if one comes, then a
			// QUIT if one comes, so the same script fits rows that log on, rows that skip the
			// password and rows that are refused.
			std::string next = s.ReadCommand();
			if (next.compare(0, 5, "PASS ") == 0) {
				// A row without a password reply still gets an answer if PASS arrives. The script
				// then runs to its end, and the sentPass check below reports the failure.
				s.Reply(c.passReply != nullptr ? c.passReply : "503 unexpected PASS");
				next = s.ReadCommand();
			}
			if (next == "QUIT")
				s.Reply("221 bye");
			s.WaitClosed();
		});
		std::string port = server.PortText();
		{
			FTPcommand engine;
			EXPECT_EQ(engine.Init(kHost, port.c_str(), "joe", "pw", nullptr), c.expected);
		}
		server.Join();
		std::vector<std::string> commands = server.Commands();
		bool sentPass = false, sentQuit = false;
		for (const std::string& command : commands) {
			sentPass = sentPass || command.compare(0, 5, "PASS ") == 0;
			sentQuit = sentQuit || command == "QUIT";
		}
		EXPECT_EQ(sentPass, c.passReply != nullptr);
		EXPECT_EQ(sentQuit, c.quit);
		std::vector<std::string> texts = alerts.Texts();
		if (c.alert != nullptr) {
			ASSERT_EQ(texts.size(), 1u);
			EXPECT_EQ(texts[0], c.alert);
		} else {
			EXPECT_TRUE(texts.empty());
		}
	}
}

// The server hangs up after USER instead of refusing it. Init returns 2 as for a refused logon,
// but the alert has its own text, so a lost connection is not shown as a wrong password.
TEST(FTPcommandFakeTest, NoReplyToUserIsAnErrorDuringLogon)
{
	AlertScript alerts;
	alerts.Expect("Error during logon.");
	FakeFtpServer server([](FakeSession& s) {
		s.Reply("220 hi");
		s.Expect("USER ");
		s.CloseControl();
	});
	std::string port = server.PortText();
	FTPcommand engine;
	EXPECT_EQ(engine.Init(kHost, port.c_str(), "joe", "pw", nullptr), 2);
	server.Join();
}

TEST(FTPcommandFakeTest, LogsOnInTwoStepsThroughAFirewall)
{
	FakeFtpServer server([](FakeSession& s) {
		s.Reply("220 firewall");
		if (s.Expect("USER joe@host"))
			s.Reply("331 Password please");
		if (s.Expect("PASS pw"))
			s.Reply("230 Logged in");
		s.WaitClosed();
	});
	std::string port = server.PortText();
	{
		FTPcommand engine;
		// First the connection alone, then the logon over it.
		EXPECT_EQ(engine.Init(kHost, port.c_str(), nullptr, nullptr, nullptr), 0);
		EXPECT_EQ(engine.OperationText(), "CONNECT OK");
		// A null host and port make Init keep the open connection and only log on over it. The
		// user name goes out as given, with its "@host" part, because the firewall reads the
		// target from it.
		EXPECT_EQ(engine.Init(nullptr, nullptr, "joe@host", "pw", nullptr), 0);
		EXPECT_EQ(engine.OperationText(), "LOGIN COMPLETE");
	}
	server.Join();
	std::vector<std::string> expected = {"USER joe@host", "PASS pw"};
	EXPECT_EQ(server.Commands(), expected);
}

// A failed connect returns 1, while a failed logon returns 2. The engine leaves it to its caller
// to tell the user: no alert appears, ServerText gets a question mark, and ConnectFailureText
// holds the reason.
TEST(FTPcommandFakeTest, ConnectFailureGivesOneWithoutAlert)
{
	AlertRecorder alerts;
	FTPcommand engine;
	std::string port = std::to_string(FindFreePort());
	EXPECT_EQ(engine.Init(kHost, port.c_str(), "joe", "pw", nullptr), 1);
	EXPECT_EQ(engine.ServerText(), "127.0.0.1 ?");
	EXPECT_TRUE(alerts.Texts().empty());
	// Nobody listens: the system refused it, which is not an unreachable host.
	EXPECT_EQ(engine.ConnectFailureText(), "Connection refused.");
}

// #pragma mark - Commands

TEST(FTPcommandFakeTest, EveryCommandMapsItsRepliesToResults)
{
	// One table row: a call, the commands it must send, the server's reply to each and the result.
	// All rows share a single connection, so a call that leaves part of its reply unread would
	// disturb the rows after it.
	struct Row {
		std::function<int(FTPcommand&)> run;
		std::vector<std::string> expectedCommands;
		std::vector<std::string> replies;  // one per command
		int expected;
	};
	auto cwd = [](FTPcommand& e) { return e.CWD("pub"); };
	auto mkd = [](FTPcommand& e) { return e.MKD("new"); };
	auto rmd = [](FTPcommand& e) { return e.RMD("old"); };
	auto dele = [](FTPcommand& e) { return e.DELE("f"); };
	auto ren = [](FTPcommand& e) { return e.RENAME("a", "b"); };
	auto rest = [](FTPcommand& e) { return e.REST(100); };
	auto ascii = [](FTPcommand& e) { return e.ASCII(); };
	auto binary = [](FTPcommand& e) { return e.BINARY(); };
	auto stream = [](FTPcommand& e) { return e.MODESTREAM(); };
	// The same code can give different results for different commands, so the rows go command by
	// command. Result 1 is absent here; other tests show it for calls that send nothing or get no
	// reply. In the last rename row RNTO is still sent after RNFR was refused with 550, and the
	// 503 to RNTO decides the result, 4.
	std::vector<Row> rows = {
		{cwd, {"CWD pub"}, {"250 ok"}, 0},
		{cwd, {"CWD pub"}, {"500 unknown"}, 2},
		{cwd, {"CWD pub"}, {"550 no such dir"}, 3},
		{cwd, {"CWD pub"}, {"421 closing"}, 4},
		{[](FTPcommand& e) { return e.CWD(nullptr); }, {"CWD"}, {"250 ok"}, 0},
		{mkd, {"MKD new"}, {"257 \"/new\" created"}, 0},
		{mkd, {"MKD new"}, {"500 no"}, 2},
		{mkd, {"MKD new"}, {"550 exists"}, 3},
		{mkd, {"MKD new"}, {"452 full"}, 4},
		{rmd, {"RMD old"}, {"250 removed"}, 0},
		{rmd, {"RMD old"}, {"257 removed"}, 0},
		{rmd, {"RMD old"}, {"500 no"}, 2},
		{rmd, {"RMD old"}, {"550 not empty"}, 3},
		{dele, {"DELE f"}, {"250 deleted"}, 0},
		{dele, {"DELE f"}, {"450 busy"}, 2},
		{dele, {"DELE f"}, {"550 not found"}, 3},
		{dele, {"DELE f"}, {"530 not logged in"}, 4},
		{ren, {"RNFR a", "RNTO b"}, {"350 ready", "250 renamed"}, 0},
		{ren, {"RNFR a", "RNTO b"}, {"350 ready", "500 no"}, 2},
		{ren, {"RNFR a", "RNTO b"}, {"350 ready", "501 bad name"}, 3},
		{ren, {"RNFR a", "RNTO b"}, {"550 no such file", "503 RNFR first"}, 4},
		{rest, {"REST 100"}, {"350 restarting"}, 0},
		{rest, {"REST 100"}, {"500 no"}, 2},
		{rest, {"REST 100"}, {"501 bad"}, 3},
		{ascii, {"TYPE A"}, {"200 ok"}, 0},
		{ascii, {"TYPE A"}, {"500 no"}, 2},
		{binary, {"TYPE I"}, {"200 ok"}, 0},
		{binary, {"TYPE I"}, {"501 bad"}, 3},
		{stream, {"MODE S"}, {"200 ok"}, 0},
		{stream, {"MODE S"}, {"504 no"}, 4},
		// A reply that is neither accepted nor refused is dropped.
		{cwd, {"CWD pub"}, {"150 hm\r\nnot a reply line\r\n250 ok"}, 0},
		// A multi-line reply is judged by its code, not by what its lines say.
		{dele, {"DELE f"}, {"550-Not found; 250 lines of text\r\n250 still text\r\n550 end"}, 3},
		{cwd, {"CWD pub"}, {"250-Changed. 550 files here\r\n 550 indented\r\n250 done"}, 0},
	};
	size_t total = 0;
	for (const Row& row : rows)
		total += row.expectedCommands.size();
	FakeFtpServer server([&rows](FakeSession& s) {
		for (const Row& row : rows) {
			for (const std::string& reply : row.replies) {
				// An empty command means that the client has gone, and the script ends instead of
				// answering rows that will not come. A reply text with several lines goes out at
				// once as the answer to one command.
				if (s.ReadCommand().empty())
					return;
				s.Reply(reply);
			}
		}
		s.WaitClosed();
	});
	std::string port = server.PortText();
	{
		FTPcommand engine;
		ASSERT_EQ(engine.Init(kHost, port.c_str(), nullptr, nullptr, nullptr), 0);
		for (size_t i = 0; i < rows.size(); i++)
			EXPECT_EQ(rows[i].run(engine), rows[i].expected) << "row " << i;
	}
	server.Join();
	std::vector<std::string> expected;
	for (const Row& row : rows)
		expected.insert(expected.end(), row.expectedCommands.begin(), row.expectedCommands.end());
	EXPECT_EQ(server.Commands(), expected);
	EXPECT_EQ(expected.size(), total);
}

// None of the refused calls may reach the connection. The script therefore expects PWD as the
// first command, and a stray line would break both that step and the final list of commands.
TEST(FTPcommandFakeTest, MissingOrUnsafeArgumentsSendNothing)
{
	AlertRecorder alerts;
	FakeConnection c([](FakeSession& s) {
		if (s.Expect("PWD"))
			s.Reply("257 \"/\"");
		if (s.Expect("QUIT"))
			s.Reply("221 bye");
		s.WaitClosed();
	});
	FTPcommand& e = c.engine;
	EXPECT_EQ(e.MKD(nullptr), 1);
	EXPECT_EQ(e.RMD(nullptr), 1);
	EXPECT_EQ(e.DELE(nullptr), 1);
	EXPECT_EQ(e.RENAME("a", nullptr), 1);
	EXPECT_EQ(e.REST(0), 1);
	EXPECT_EQ(e.SendRAW(""), 0);
	// A line end inside a name would smuggle a command of its own.
	EXPECT_EQ(e.DELE("x\r\nDELE important"), 1);
	EXPECT_EQ(e.CWD("a\nRMD b"), 1);
	// The second name is checked before the first command goes out. No RNFR appears in the
	// expected commands, so the server is not left halfway through a rename.
	EXPECT_EQ(e.RENAME("a", "b\r\nDELE c"), 1);
	std::string path;
	EXPECT_TRUE(e.PWD(path));
	EXPECT_EQ(path, "/");
	e.QUIT();
	c.server.Join();
	std::vector<std::string> expected = {"PWD", "QUIT"};
	EXPECT_EQ(c.server.Commands(), expected);
	EXPECT_TRUE(alerts.Texts().empty());
}

// Each PWD takes one reply from the list. A doubled quote inside the path stands for one quote, so
// "/a ""q"" b" is read as /a "q" b. A 550 and a 257 without quotes both return false, and the 200
// line before the last 257 is passed over.
TEST(FTPcommandFakeTest, PwdReadsTheQuotedPath)
{
	FakeConnection c([](FakeSession& s) {
		for (const char* reply : {"257 \"/pub\" is current", "257 \"/a \"\"q\"\" b\"",
				 "550 no directory", "257 /no/quotes", "200 noise\r\n257 \"/x\""}) {
			if (!s.Expect("PWD"))
				return;
			s.Reply(reply);
		}
		s.WaitClosed();
	});
	std::string path;
	EXPECT_TRUE(c.engine.PWD(path));
	EXPECT_EQ(path, "/pub");
	EXPECT_TRUE(c.engine.PWD(path));
	EXPECT_EQ(path, "/a \"q\" b");
	EXPECT_FALSE(c.engine.PWD(path));
	EXPECT_FALSE(c.engine.PWD(path));
	EXPECT_TRUE(c.engine.PWD(path));
	EXPECT_EQ(path, "/x");
	c.engine.STOP();
}

TEST(FTPcommandFakeTest, AClosedConnectionEndsTheWait)
{
	AlertRecorder alerts;
	FakeConnection c([](FakeSession& s) {
		s.Expect("CWD");
		s.Send("250 half a li");  // and the connection drops mid-line
		s.CloseControl();
	});
	// The piece that arrived begins with the accepted code 250, but its line never ended, so it
	// does not count as a reply and CWD returns 1. The later calls on the dead connection must
	// also fail and not wait for an answer.
	EXPECT_EQ(c.engine.CWD("x"), 1);
	std::string path;
	EXPECT_FALSE(c.engine.PWD(path));
	EXPECT_EQ(c.engine.PASV(), 0);
	c.server.Join();
}

TEST(FTPcommandFakeTest, SlowReplyLinesArriveWhole)
{
	FakeConnection c([](FakeSession& s) {
		s.Expect("CWD");
		// Put together, the pieces read "250-first" and "250 last", each ended by CR LF. The cuts
		// fall inside a code and between a CR and its LF, so the engine has to join what it
		// receives before it looks at a line.
		for (const char* part : {"2", "50", "-first\r", "\n250", " last\r\n"})
			s.Send(part);
		s.WaitClosed();
	});
	EXPECT_EQ(c.engine.CWD("x"), 0);
	c.engine.STOP();
}

// #pragma mark - Data connections

TEST(FTPcommandFakeTest, PassiveReplies)
{
	FakeConnection c([](FakeSession& s) {
		const char* replies[] = {
			"227 Entering Passive Mode (10,0,0,1,19,137)",
			"200 noise\r\n227 =(127,0,0,1,4,1)",
			"500 PASV not understood",
			"227 Entering Passive Mode (127,0,0,1,300,1)",
			"227 Entering Passive Mode 127,0,0,1,4,1",
			// The numbers on the last line of a multi-line reply, and
			// numbers on two lines: the last line counts.
			"227-Entering Passive Mode\r\n227-here they come\r\n227 (127,0,0,1,4,2)",
			"227-Old (127,0,0,1,9,9)\r\n227 Now (127,0,0,1,4,3)",
			"227-Entering Passive Mode (127,0,0,1,4,4)\r\n227 OK",
		};
		// Each reply answers one PASV, in the order of the checks below. A PASV that read too
		// little or too much would shift all the later results.
		for (const char* reply : replies) {
			if (!s.Expect("PASV"))
				return;
			s.Reply(reply);
		}
		s.Expect("PASV");
		s.CloseControl();
	});
	// The last two numbers are the high and low byte of the port: 19 * 256 + 137 = 5001. Each must
	// fit in a byte, which is why the reply with 300 gives 0 further down.
	EXPECT_EQ(c.engine.PASV(), 19 * 256 + 137);
	EXPECT_EQ(c.engine.PASV(), 4 * 256 + 1);
	EXPECT_EQ(c.engine.PASV(), 0);  // a refusal ends the wait
	EXPECT_EQ(c.engine.PASV(), 0);  // numbers out of range
	EXPECT_EQ(c.engine.PASV(), 4 * 256 + 1);  // no parentheses
	EXPECT_EQ(c.engine.PASV(), 4 * 256 + 2);
	EXPECT_EQ(c.engine.PASV(), 4 * 256 + 3);
	// The closing line "227 OK" has no numbers, so those of the earlier line are used: 4 * 256 + 4
	// = 1028. The case before it shows the other side of the rule, where numbers on the last line
	// win over older ones.
	EXPECT_EQ(c.engine.PASV(), 4 * 256 + 4);
	EXPECT_EQ(c.engine.PASV(), 0);  // the connection closes
	c.server.Join();
}

TEST(FTPcommandFakeTest, PortSkipsPortsInUseAndCountsOn)
{
	// Three ports are needed: the first is held by the test, the first PORT takes the second, and
	// the second PORT takes the third.
	int busyPort = FreePortRun(3);
	ASSERT_NE(busyPort, 0);
	// Holds busyPort so that PORT must take the next one.
	SocketIPS busy;
	sockaddr_in local{};
	local.sin_family = AF_INET;
	local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(busy.Listen(static_cast<uint16>(busyPort), local), 1);

	std::string portLine;
	// The script writes portLine before it sends its 200. Once PORT() has returned 0 the text is
	// complete, and the test can read it without joining the server.
	FakeConnection c([&portLine](FakeSession& s) {
		s.Expect("PORT", &portLine);
		s.Reply("200 PORT ok");
		if (s.Expect("PORT"))
			s.Reply("425 Cannot open");
		s.WaitClosed();
	});
	c.engine.SetDataPort(busyPort);
	EXPECT_EQ(c.engine.PORT(), 0);
	int p1 = busyPort + 1;
	char expected[64];
	// PORT sends the port as two bytes. If busyPort is 20000, the engine takes 20001, which is
	// written as 78,33 because 78 * 256 + 33 = 20001.
	snprintf(expected, sizeof(expected), "PORT 127,0,0,1,%d,%d", p1 / 256, p1 % 256);
	EXPECT_EQ(portLine, expected);
	// DataPort already names the next port to try, one past the port just announced, so that two
	// transfers in a row do not ask for the same one.
	EXPECT_EQ(c.engine.DataPort(), busyPort + 2);
	EXPECT_EQ(c.engine.PORT(), 2);  // 425 refuses the port
	c.engine.STOP();
}

namespace {

// Serves one passive download of `bytes` up to the closing of its data
// connection; false when the client asked for something else.
bool ServePassiveRetr(FakeSession& s, const std::string& bytes)
{
	// The final reply is left to the caller, which can then report success, report a failure or
	// drop the control connection after the same bytes. Closing the data connection is what marks
	// the end of the file.
	if (!s.Expect("PASV"))
		return false;
	s.Reply(s.OpenPassive());
	if (!s.Expect("RETR"))
		return false;
	s.AcceptData();
	s.Reply("150 Opening data connection");
	s.SendData(bytes);
	s.CloseData();
	return true;
}

// Scripts one passive download of the given bytes with a final reply.
FakeFtpServer::Script PassiveRetr(std::string bytes, std::string finalReply,
	bool closeEarly = false)
{
	// The values are copied into the lambda because the script runs after this function has
	// returned and its parameters are gone.
	return [bytes, finalReply, closeEarly](FakeSession& s) {
		if (!ServePassiveRetr(s, bytes))
			return;
		// The bytes have all been sent at this point; only the final reply is withheld. The engine
		// sees a finished data connection and then loses the control connection.
		if (closeEarly) {
			s.CloseControl();
			return;
		}
		s.Reply(finalReply);
		s.WaitClosed();
	};
}

}  // namespace

// Three of the five carriage returns stand before a line feed and are dropped, so 13 bytes from
// the server become 10 in the file. The CR between c and d stays, and so does the last one, which
// has no byte after it. The status window counts the 10 bytes written, not the 13 received.
TEST(FTPcommandFakeTest, TextDownloadTurnsCrLfIntoLfAndKeepsALoneCr)
{
	TempDir dir;
	FakeConnection c(PassiveRetr("a\r\nb\r\nc\rd\r\ne\r", "226 done"));
	OwnedWindow<StatusWindow> status(nullptr);
	EXPECT_EQ(c.engine.GETASCII("t.txt", dir.Slash().c_str(), status.get(), FTPcommand::kPassive,
		false), 0);
	EXPECT_EQ(ReadFile(dir.Path() + "/t.txt"), "a\nb\nc\rd\ne\r");
	EXPECT_EQ(status->BytesDone(), 10);  // the bytes written, counted per block
	EXPECT_EQ(c.engine.OperationText(), "Get ASCII");
	EXPECT_EQ(c.engine.FileText(), "t.txt");
	c.engine.STOP();
}

// In all three cases the same 100000 bytes arrive and the data connection ends normally, so only
// the control connection can tell a whole file from a broken one: 226 gives 0, 426 gives 4 and a
// lost connection gives 1.
TEST(FTPcommandFakeTest, DownloadFailuresNeverLookDone)
{
	struct Case {
		const char* name;
		std::string finalReply;
		bool closeEarly;
		int expected;
	} cases[] = {
		{"whole", "226 Transfer complete", false, 0},
		{"aborted", "426 Connection closed; transfer aborted", false, 4},
		{"control lost", "", true, 1},
	};
	for (const Case& k : cases) {
		SCOPED_TRACE(k.name);
		AlertRecorder alerts;
		TempDir dir;
		std::string bytes = TestBytes(100000, 7);
		FakeConnection c(PassiveRetr(bytes, k.finalReply, k.closeEarly));
		EXPECT_EQ(c.engine.GETBINARY("f.bin", dir.Slash().c_str(), nullptr,
			FTPcommand::kPassive, false), k.expected);
		// The bytes that came stay for a resumed download.
		EXPECT_EQ(ReadFile(dir.Path() + "/f.bin"), bytes);
		c.engine.STOP();
	}
}

TEST(FTPcommandFakeTest, AReceiveErrorIsAFailureWithItsAlert)
{
	AlertScript alerts;
	alerts.Expect("Reveive errror.");
	TempDir dir;
	// Holds the script back until the client has counted its first bytes. A reset can throw away
	// data that was not yet read, and DoneBytes would then never rise above zero.
	std::atomic<bool> sent{false};
	FakeConnection c([&sent](FakeSession& s) {
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		s.Expect("RETR");
		s.AcceptData();
		s.Reply("150 here it comes");
		s.SendData("some bytes");
		// Lets the client read them before the reset comes.
		WaitUntil([&sent] { return sent.load(); });
		// A reset makes the client's next read fail. An ordinary close would look like the end of
		// the file and would not reach the error path.
		s.ResetData();
		s.Reply("426 Connection reset");
		s.WaitClosed();
	});
	std::atomic<int> result{-1};
	// GETBINARY blocks until the transfer ends, so it runs on a thread of its own while the test
	// watches DoneBytes and then releases the script.
	std::thread worker([&] {
		result = c.engine.GETBINARY("f", dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
			false);
	});
	ASSERT_TRUE(WaitUntil([&] { return c.engine.DoneBytes() > 0; }));
	sent = true;
	worker.join();
	EXPECT_EQ(result, 1);
	c.engine.STOP();
}

// The local file is created only once the server has accepted RETR, so a refusal leaves no empty
// file behind. A 550 has its own result, 2; the other refusals here share 4.
TEST(FTPcommandFakeTest, RefusedRetrLeavesTheLocalFolderAlone)
{
	struct Case {
		const char* reply;
		int expected;
	} cases[] = {{"550 No such file", 2}, {"450 Busy", 4}, {"530 Not logged in", 4}};
	for (const Case& k : cases) {
		TempDir dir;
		FakeConnection c([&k](FakeSession& s) {
			s.Expect("PASV");
			s.Reply(s.OpenPassive());
			s.Expect("RETR");
			s.Reply(k.reply);
			s.WaitClosed();
		});
		EXPECT_EQ(c.engine.GETBINARY("f", dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
			false), k.expected);
		EXPECT_FALSE(FileExists(dir.Path() + "/f"));
		c.engine.STOP();
	}
}

TEST(FTPcommandFakeTest, PassiveRetriesAfter425AreBounded)
{
	TempDir dir;
	// The first download gets through on its second RETR with no new PASV between the tries. The
	// second is refused until the engine gives up and returns 1.
	FakeConnection c([](FakeSession& s) {
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		// Answers 425 once, then serves the file on the same port.
		s.Expect("RETR");
		s.AcceptData();
		s.Reply("425 Can't open data connection");
		s.Expect("RETR");
		s.AcceptData();
		s.Reply("150 ok");
		s.SendData("data");
		s.CloseData();
		s.Reply("226 done");
		// From now on every RETR is refused with 425.
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		// The script answers exactly kMaxDataTries refusals. If the limit in the engine changes,
		// the script follows it, because both use the same constant.
		for (int i = 0; i < FTPcommand::kMaxDataTries; i++) {
			if (!s.Expect("RETR"))
				return;
			s.AcceptData();
			s.Reply("425 no");
		}
		s.WaitClosed();
	});
	EXPECT_EQ(c.engine.GETBINARY("f", dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
		false), 0);
	EXPECT_EQ(ReadFile(dir.Path() + "/f"), "data");
	EXPECT_EQ(c.engine.GETBINARY("g", dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
		false), 1);
	c.engine.STOP();
}

// A name from a server's listing becomes part of a local path, so an empty name, a dot name, a
// name with a slash and one with a line end are refused by downloads, resumed downloads and
// uploads alike. The checks come before PASV, which is why the list of commands stays empty.
TEST(FTPcommandFakeTest, ServerNamesAreRefusedForLocalPaths)
{
	TempDir dir;
	FakeConnection c([](FakeSession& s) { s.WaitClosed(); });
	for (const char* name : {"", ".", "..", "../escape", "sub/file", "/etc/escape", "a\r\nDELE b"}) {
		EXPECT_EQ(c.engine.GETBINARY(name, dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
			false), 1) << name;
		EXPECT_EQ(c.engine.GETASCII(name, dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
			false), 1) << name;
		EXPECT_EQ(c.engine.REGETBINARY(name, dir.Slash().c_str(), nullptr,
			FTPcommand::kPassive), 1) << name;
		EXPECT_EQ(c.engine.PUTBINARY(name, dir.Slash().c_str(), nullptr, FTPcommand::kPassive),
			1) << name;
	}
	EXPECT_EQ(c.engine.GETBINARY(nullptr, dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
		false), 1);
	EXPECT_EQ(c.engine.GETBINARY("f", nullptr, nullptr, FTPcommand::kPassive, false), 1);
	c.engine.STOP();
	c.server.Join();
	EXPECT_TRUE(c.server.Commands().empty());  // nothing reached the server
}

TEST(FTPcommandFakeTest, DownloadsDoNotFollowALocalLink)
{
	TempDir dir;
	TempDir elsewhere;
	std::string victim = elsewhere.Path() + "/victim";
	ASSERT_TRUE(WriteFile(victim, "keep me"));
	// The name to download already exists as a link to a file in another folder. Opening it in the
	// usual way would write "evil" over that file; the engine has to return 1 and leave the target
	// as it was.
	ASSERT_EQ(symlink(victim.c_str(), (dir.Path() + "/f").c_str()), 0);
	FakeConnection c(PassiveRetr("evil", "226 done"));
	EXPECT_EQ(c.engine.GETBINARY("f", dir.Slash().c_str(), nullptr, FTPcommand::kPassive,
		false), 1);
	EXPECT_EQ(ReadFile(victim), "keep me");
	c.engine.STOP();
}

// Resuming needs the local file to continue from. The engine finds out that it is absent after
// PASV but before RETR, so the server sees one command and no transfer starts.
TEST(FTPcommandFakeTest, ResumeWithoutALocalFileSendsNoRetr)
{
	TempDir dir;
	FakeConnection c([](FakeSession& s) {
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		s.WaitClosed();
	});
	EXPECT_EQ(c.engine.REGETBINARY("f", dir.Slash().c_str(), nullptr, FTPcommand::kPassive), 1);
	c.engine.STOP();
	c.server.Join();
	std::vector<std::string> expected = {"PASV"};
	EXPECT_EQ(c.server.Commands(), expected);
}

TEST(FTPcommandFakeTest, TextUploadSendsCrLfAndEmptyUploadsWork)
{
	TempDir dir;
	ASSERT_TRUE(WriteFile(dir.Path() + "/t.txt", "a\nb"));
	ASSERT_TRUE(WriteFile(dir.Path() + "/empty", ""));
	// A file with CR LF line ends, long enough to span several blocks, so a
	// CR at the end of one block meets its LF in the next.
	std::string windows;
	// Each third line gets an extra bare line of 5 bytes, which moves the CR LF pairs that follow
	// to other offsets. The text comes to 40000 * 6 + 13334 * 5 = 306670 bytes.
	for (int i = 0; i < 40000; i++)
		windows += "line\r\n" + std::string(i % 3 == 0 ? "bare\n" : "");
	ASSERT_TRUE(WriteFile(dir.Path() + "/w.txt", windows));
	std::string received[3];
	FakeConnection c([&received](FakeSession& s) {
		for (std::string& bytes : received) {
			s.Expect("PASV");
			s.Reply(s.OpenPassive());
			s.Expect("STOR");
			s.AcceptData();
			s.Reply("150 send it");
			bytes = s.ReceiveData();
			s.CloseData();
			s.Reply("226 stored");
		}
		s.WaitClosed();
	});
	OwnedWindow<StatusWindow> status(nullptr);
	EXPECT_EQ(c.engine.PUTASCII("t.txt", dir.Slash().c_str(), status.get(), FTPcommand::kPassive), 0);
	// The count is of bytes sent: "a\nb" has 3 bytes in the file and 4 on the wire, where the line
	// feed has become CR LF.
	EXPECT_EQ(status->BytesDone(), 4);
	EXPECT_EQ(c.engine.PUTBINARY("empty", dir.Slash().c_str(), nullptr, FTPcommand::kPassive),
		0);
	EXPECT_EQ(c.engine.PUTASCII("w.txt", dir.Slash().c_str(), nullptr, FTPcommand::kPassive), 0);
	c.engine.STOP();
	// The script fills the received array while it runs, so the array may be read only after the
	// join.
	c.server.Join();
	EXPECT_EQ(received[0], "a\r\nb");
	EXPECT_EQ(received[1], "");
	std::string expected;
	// What the server must get: pairs that were CR LF already stay as they are, and only the bare
	// line feeds gain a CR. A second CR before an LF would show that the state between two blocks
	// was lost.
	for (int i = 0; i < 40000; i++)
		expected += "line\r\n" + std::string(i % 3 == 0 ? "bare\r\n" : "");
	EXPECT_TRUE(received[2] == expected) << "CR LF must go out as it is";
}

TEST(FTPcommandFakeTest, UploadFailures)
{
	AlertRecorder alerts;
	TempDir dir;
	// 16 MiB is far more than the socket buffers take in at once. The client is still sending when
	// the server closes the data connection, and so it meets the send error.
	ASSERT_TRUE(WriteFile(dir.Path() + "/big", TestBytes(16 << 20, 5)));
	FakeConnection c([](FakeSession& s) {
		// Refused.
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		s.Expect("STOR");
		s.Reply("532 Need account for storing files");
		// The data connection drops at once: a send error.
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		s.Expect("STOR");
		s.AcceptData();
		s.Reply("150 go");
		s.CloseData();
		s.Reply("426 Failure writing network stream");
		s.WaitClosed();
	});
	EXPECT_EQ(c.engine.PUTBINARY("big", dir.Slash().c_str(), nullptr, FTPcommand::kPassive), 2);
	EXPECT_EQ(c.engine.PUTBINARY("big", dir.Slash().c_str(), nullptr, FTPcommand::kPassive), 3);
	// No script step answers this call. The absent local file is noticed before any reply is
	// needed, and the result is 1, apart from the 2 of the refused STOR and the 3 of the send
	// error.
	EXPECT_EQ(c.engine.PUTBINARY("missing", dir.Slash().c_str(), nullptr, FTPcommand::kPassive),
		1);
	// The first recorded alert is the send error, so the refused STOR before it raised none of its
	// own.
	ASSERT_FALSE(alerts.Texts().empty());
	EXPECT_EQ(alerts.Texts()[0], "Send error.\nConnection closed by remote host.");
	c.engine.STOP();
}

TEST(FTPcommandFakeTest, ActiveModeWaitsForTheServerWithATimeOut)
{
	TempDir dir;
	FakeConnection c([](FakeSession& s) {
		std::string port;
		s.Expect("PORT", &port);
		s.Reply("200 ok");
		s.Expect("RETR");
		s.Reply("150 opening");  // but never connects
		s.WaitClosed();
	});
	// Shortened so that the test ends soon. The 150 reply promises a connection that never comes,
	// and this limit alone ends the wait for it.
	c.engine.SetAcceptTimeout(100);
	EXPECT_EQ(c.engine.GETBINARY("f", dir.Slash().c_str(), nullptr, FTPcommand::kActive,
		false), 1);
	c.engine.STOP();
}

TEST(FTPcommandFakeTest, StopFromAnotherThreadEndsABlockedDownload)
{
	// Both modes are tried because the data connection comes about in opposite ways: in passive
	// mode the client connects to the server, in active mode the script connects back to the
	// address in the PORT line. STOP has to end the blocked read in either case.
	for (int mode : {FTPcommand::kPassive, FTPcommand::kActive}) {
		SCOPED_TRACE(mode);
		TempDir dir;
		FakeConnection c([mode](FakeSession& s) {
			std::string port;
			if (mode == FTPcommand::kPassive) {
				s.Expect("PASV");
				s.Reply(s.OpenPassive());
				s.Expect("RETR");
				s.AcceptData();
			} else {
				s.Expect("PORT", &port);
				s.Reply("200 ok");
				s.Expect("RETR");
				s.ConnectData(port);
			}
			s.Reply("150 opening");
			s.SendData("first bytes");
			// Then stalls until the client goes.
			s.WaitClosed();
		});
		std::atomic<int> result{-1};
		std::thread worker([&] {
			result = c.engine.GETBINARY("f", dir.Slash().c_str(), nullptr, mode, false);
		});
		// Bytes already counted prove that the worker is inside the transfer. The server then
		// sends nothing more, so STOP meets a blocked read and not a download that has yet to
		// begin.
		ASSERT_TRUE(WaitUntil([&] { return c.engine.DoneBytes() > 0; }));
		c.engine.STOP();
		worker.join();
		EXPECT_EQ(result, 1);
		EXPECT_FALSE(c.engine.StopRequested());  // the transfer took the stop
	}
}

TEST(FTPcommandFakeTest, StopFromAnotherThreadEndsABlockedUpload)
{
	AlertRecorder alerts;
	TempDir dir;
	// 32 MiB cannot fit into the socket buffers while the server reads nothing, so the upload must
	// block in a send before it could finish.
	ASSERT_TRUE(WriteFile(dir.Path() + "/big", TestBytes(32 << 20, 9)));
	FakeConnection c([](FakeSession& s) {
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		s.Expect("STOR");
		s.AcceptData();
		s.Reply("150 go ahead");
		// Reads nothing, so the client's sends block once the buffers fill.
		s.WaitClosed();
	});
	std::atomic<int> result{-1};
	std::thread worker([&] {
		result = c.engine.PUTBINARY("big", dir.Slash().c_str(), nullptr, FTPcommand::kPassive);
	});
	ASSERT_TRUE(WaitUntil([&] { return c.engine.DoneBytes() > 0; }));
	c.engine.STOP();
	worker.join();
	EXPECT_EQ(result, 1);
	EXPECT_TRUE(alerts.Texts().empty()) << (alerts.Texts().empty() ? "" : alerts.Texts()[0]);  // a stop is no send error
}

TEST(FTPcommandFakeTest, StopEndsABlockedAcceptAndAWait)
{
	TempDir dir;
	std::atomic<bool> opened{false};
	FakeConnection c([&opened](FakeSession& s) {
		s.Expect("PORT");
		s.Reply("200 ok");
		s.Expect("RETR");
		s.Reply("150 opening");  // never connects
		// Set after the 150 reply has gone out, so the STOP comes when the worker is waiting for
		// the server to connect or is just about to.
		opened = true;
		s.WaitClosed();
	});
	std::atomic<int> result{-1};
	std::thread worker([&] {
		result = c.engine.GETBINARY("f", dir.Slash().c_str(), nullptr, FTPcommand::kActive,
			false);
	});
	ASSERT_TRUE(WaitUntil([&] { return opened.load(); }));
	c.engine.STOP();
	worker.join();
	EXPECT_EQ(result, 1);

	FakeConnection quiet([](FakeSession& s) { s.WaitClosed(); });
	std::atomic<int> waited{-1};
	std::thread waiter([&] { waited = quiet.engine.WaitFor("250", "250", nullptr, nullptr); });
	// Nothing makes the waiter start first, so STOP may come before WaitFor begins or in the
	// middle of it. Either way the wait must end with 0, which means that no reply was matched.
	quiet.engine.STOP();
	waiter.join();
	EXPECT_EQ(waited, 0);
}

// A command that needs no data connection, stopped while it waits for its
// reply, reports a failure.
TEST(FTPcommandFakeTest, StoppedCommandsReportFailure)
{
	struct Case {
		const char* command;  // what the server sees before it goes silent
		std::function<int(FTPcommand&)> run;
	} cases[] = {
		{"DELE", [](FTPcommand& e) { return e.DELE("f"); }},
		{"MKD", [](FTPcommand& e) { return e.MKD("d"); }},
		{"RMD", [](FTPcommand& e) { return e.RMD("d"); }},
		{"CWD", [](FTPcommand& e) { return e.CWD("d"); }},
		{"RNTO", [](FTPcommand& e) { return e.RENAME("a", "b"); }},
		{"TYPE", [](FTPcommand& e) { return e.BINARY(); }},
		{"MODE", [](FTPcommand& e) { return e.MODESTREAM(); }},
	};
	for (const Case& k : cases) {
		SCOPED_TRACE(k.command);
		AlertRecorder alerts;
		std::atomic<bool> waiting{false};
		std::string command = k.command;
		FakeConnection c([&waiting, command](FakeSession& s) {
			// A rename takes two commands. Answering the first puts the stop in the second half,
			// where the engine has sent RNTO and waits for its reply.
			if (command == "RNTO") {
				s.Expect("RNFR");
				s.Reply("350 ready");
			}
			s.Expect(command);
			// Once the server has read the command, the engine has sent it and can only be waiting
			// for the reply, so the stop that follows falls into that wait.
			waiting = true;
			s.WaitClosed();
		});
		std::atomic<int> result{-1};
		std::thread worker([&] { result = k.run(c.engine); });
		ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
		c.engine.STOP();
		worker.join();
		EXPECT_EQ(result, 1);
		EXPECT_EQ(c.engine.MODESTREAM(), 1);  // nothing runs after a stop
		EXPECT_TRUE(alerts.Texts().empty());
	}
}

// A server that takes the connection and never answers fails the logon once
// the reply time-out has passed, and the engine lets the connection go.
TEST(FTPcommandFakeTest, ASilentServerFailsTheLogonAfterTheReplyTimeout)
{
	AlertScript alerts;
	alerts.Expect("The server did not answer the logon in time.");
	std::atomic<bool> closedByClient{false};
	FakeFtpServer server([&closedByClient](FakeSession& s) {
		s.Expect("USER");
		// The script sends no greeting and no reply. Whether the client closed the connection is
		// kept for the check after the join.
		closedByClient = s.WaitClosed();
	});
	std::string port = server.PortText();
	OwnedWindow<LogWindow> log{BRect(200, 200, 550, 400), "FTP Log: test", nullptr};
	FTPcommand engine;
	engine.SetLogWindow(log.get());
	// The logon has its own time, whatever the later replies may take.
	engine.SetReplyTimeout(3600000);
	// Much shorter than the reply time-out set above. If the logon used that longer limit by
	// mistake, Init would not come back within any sensible test time.
	engine.SetLogonTimeout(300);
	EXPECT_EQ(engine.Init(kHost, port.c_str(), "joe", "pw", nullptr), 2);
	server.Join();
	// The fake's own wait is far longer: it saw the client close.
	EXPECT_TRUE(closedByClient);
	std::vector<std::string> lines = log->Lines();
	EXPECT_NE(std::find(lines.begin(), lines.end(), "TIMEOUT"), lines.end());
}

// The addresses a test makes a name resolve to.
std::vector<SocketIPS::ResolvedAddress> gAddresses;

// Stands in for the name lookup. It ignores the name and the port it is asked for, so the
// addresses in gAddresses, with their own ports, decide where a connection goes. An empty list
// means that the name is unknown.
std::vector<SocketIPS::ResolvedAddress> TestLookup(const char*, int)
{
	return gAddresses;
}

SocketIPS::ResolvedAddress Loopback(int port)
{
	// The entry starts zeroed and is then filled as an IPv4 address. The port goes in network byte
	// order, and the length has to be that of sockaddr_in, the kind of address actually stored.
	SocketIPS::ResolvedAddress entry{};
	sockaddr_in* address = reinterpret_cast<sockaddr_in*>(&entry.address);
	address->sin_family = AF_INET;
	address->sin_port = htons(static_cast<uint16>(port));
	address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	entry.length = sizeof(sockaddr_in);
	return entry;
}

TEST(FTPcommandFakeTest, ConnectTriesEveryAddressOfTheName)
{
	SilentListener silent;
	int unused = FindFreePort();
	struct Case {
		const char* name;
		int firstPort;
	} cases[] = {
		{"nobody listens on the first address", unused},
		{"the first address never answers", silent.Port()},
	};
	for (const Case& k : cases) {
		SCOPED_TRACE(k.name);
		AlertRecorder alerts;
		FakeFtpServer server([](FakeSession& s) {
			s.Reply("220 hi");
			s.Expect("USER");
			s.Reply("230 in");
			s.WaitClosed();
		});
		gAddresses = {Loopback(k.firstPort), Loopback(server.Port())};
		SocketIPS::SetAddressLookup(TestLookup);
		FTPcommand engine;
		// Limits the time spent on an address that never answers. Without a short limit, the
		// second case would sit on the silent listener before it tried the real server.
		engine.SetConnectTimeout(300);
		// Host and port are only placeholders, as the lookup gives complete addresses. The first
		// one fails, by refusal or by time-out, and the second leads to the fake server, which
		// accepts USER with 230, so no password is needed.
		EXPECT_EQ(engine.Init("ftp.example", "21", "joe", nullptr, nullptr), 0);
		// The lookup hook is static and would stay in force for later tests in the same process,
		// so it goes back to null as soon as the connection is made.
		SocketIPS::SetAddressLookup(nullptr);
		engine.STOP();
		server.Join();
		EXPECT_TRUE(alerts.Texts().empty());
	}

	// No address answers: the connect fails after trying each once.
	gAddresses = {Loopback(silent.Port()), Loopback(unused)};
	SocketIPS::SetAddressLookup(TestLookup);
	SocketIPS socket;
	socket.SetConnectTimeout(200);
	// Connect reports failure only after the whole list is used up: here the silent address runs
	// into its time-out and the second refuses.
	EXPECT_EQ(socket.Connect("ftp.example", 21), 2);
	SocketIPS::SetAddressLookup(nullptr);
}

int gLookups = 0;

// The name gives gAddresses the first time, then only an address where
// nobody listens, as a name served by several machines in turn can.
std::vector<SocketIPS::ResolvedAddress> CountingLookup(const char*, int)
{
	// The first call gets the real addresses, and a later one gets a port where nobody listens. An
	// engine that looked the name up again for a data connection would fail there.
	if (gLookups++ == 0)
		return gAddresses;
	return {Loopback(FindFreePort())};
}

// The host's name is looked up once, at logon; data connections go to the
// address the control connection reached, not to wherever the name leads
// next.
TEST(FTPcommandFakeTest, DataConnectionsGoWhereTheControlConnectionWent)
{
	TempDir dir;
	AlertRecorder alerts;
	FakeFtpServer server([](FakeSession& s) {
		s.Reply("220 hi");
		s.Expect("USER");
		s.Reply("230 in");
		for (const char* content : {"first", "second"}) {
			if (!ServePassiveRetr(s, content))
				return;
			s.Reply("226 done");
		}
		s.WaitClosed();
	});
	// The first address is dead, so the control connection ends up on the second. Data connections
	// must follow the address that worked and not the first in the list.
	gAddresses = {Loopback(FindFreePort()), Loopback(server.Port())};
	gLookups = 0;
	SocketIPS::SetAddressLookup(CountingLookup);
	FTPcommand engine;
	engine.SetConnectTimeout(1000);
	engine.SetAcceptTimeout(1000);
	ASSERT_EQ(engine.Init("ftp.example", "21", "joe", nullptr, nullptr), 0);
	EXPECT_EQ(engine.GETBINARY("a", dir.Slash().c_str(), nullptr, FTPcommand::kPassive, false), 0);
	EXPECT_EQ(engine.GETBINARY("b", dir.Slash().c_str(), nullptr, FTPcommand::kPassive, false), 0);
	SocketIPS::SetAddressLookup(nullptr);
	EXPECT_EQ(ReadFile(dir.Path() + "/a"), "first");
	EXPECT_EQ(ReadFile(dir.Path() + "/b"), "second");
	// One lookup serves the logon and both downloads. The counter is a global and is set to zero
	// above, so calls from other tests do not count here.
	EXPECT_EQ(gLookups, 1);
	engine.STOP();
	server.Join();
	EXPECT_TRUE(alerts.Texts().empty());
}

// #pragma mark - Listing

namespace {

// A server that sends `listing` over a passive data connection for LIST.
FakeFtpServer::Script PassiveListing(const std::string& listing)
{
	// The script keeps its own copy of the listing, because it runs after this function has
	// returned.
	return [listing](FakeSession& s) {
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		s.Expect("LIST");
		s.AcceptData();
		s.Reply("150 Here comes the directory listing.");
		s.SendData(listing);
		s.CloseData();
		s.Reply("226 Directory send OK.");
		s.WaitClosed();
	};
}

}  // namespace

TEST(FTPcommandFakeTest, ListingFillsPanesViewTableAndStatusLine)
{
	// The "total" line and the two dot entries are left out, and so is the line with too few
	// fields. The name with a space stays whole, and the entry without a time is still read as
	// "short". The empty line ends the listing, so the entry after it is not taken in.
	const char* listing =
		"total 8\r\n"
		"drwxr-xr-x    2 0        0            4096 Dec 13 08:49 .\r\n"
		"drwxr-xr-x    2 0        0            4096 Dec 13 08:49 ..\r\n"
		"-rw-r--r--    1 ftp      ftp          1234 Jan  5 12:00 My File.txt\r\n"
		"drwxr-xr-x    2 ftp      ftp          4096 Jan  5 12:00 pub\r\n"
		"lrwxrwxrwx    1 root     root            7 Jan  5  2001 bin -> usr/bin\r\n"
		"-rw-r--r--    1 ftp      ftp             5 Jan  5 short\r\n"
		"-rw-r--r-- 1 too few\r\n"
		"\r\n"
		"-rw-r--r--    1 ftp      ftp             9 Jan  5 12:00 after-the-blank\r\n";
	FakeConnection c(PassiveListing(listing));
	EntryList files, directories;
	BListView view;
	OwnedWindow<StatusWindow> status(nullptr);
	StatusBar bar(nullptr, nullptr);
	EXPECT_EQ(c.engine.LISTING(nullptr, &files, &directories, status.get(), FTPcommand::kPassive,
		&view, &bar), 0);

	std::vector<std::string> fileNames, directoryNames;
	for (EntryStringItem* item : files)
		fileNames.push_back(item->Text());
	for (EntryStringItem* item : directories)
		directoryNames.push_back(item->Text());
	EXPECT_EQ(fileNames, (std::vector<std::string>{"My File.txt", "bin", "short"}));
	// The link "bin" is in both lists, since a listing does not say whether its target is a file
	// or a folder. The status line counts it once, as a directory: "My File.txt" and "short" are
	// the 2 files, "pub" and "bin" the 2 directories.
	EXPECT_EQ(directoryNames, (std::vector<std::string>{"pub", "bin"}));
	EXPECT_EQ(files[1]->Type(), EntryStringItem::kLink);
	EXPECT_EQ(directories[0]->Type(), EntryStringItem::kFolder);
	EXPECT_EQ(files[0]->Type(), EntryStringItem::kFile);

	// The view gets one full line for each accepted entry, and the link appears once. Four items
	// therefore stand against 3 + 2 names in the panes, and the last line, index 3, is selected.
	ASSERT_EQ(view.CountItems(), 4);
	EXPECT_STREQ(static_cast<BStringItem*>(view.ItemAt(0))->Text(),
		"-rw-r--r--    1 ftp      ftp          1234 Jan  5 12:00 My File.txt");
	EXPECT_EQ(view.CurrentSelection(), 3);
	EXPECT_EQ(view.HighColor().blue, 100);

	EXPECT_EQ(c.engine.FindSize("My File.txt"), 1234);
	EXPECT_EQ(c.engine.FindSize("short"), 5);
	EXPECT_EQ(c.engine.FindSize("after-the-blank"), 0);  // the empty line ended the listing
	EXPECT_EQ(status->CountText(), "2 File(s), 2 Directory(s) fetched...");
	ASSERT_NE(bar.Text(), nullptr);
	EXPECT_EQ(std::string(bar.Text()), status->CountText());

	// The cache keeps the listing, and its items, under its path.
	Cache cache;
	cache.Add("/", &directories, &files, &view, c.engine.Names(), c.engine.Sizes());
	EXPECT_EQ(cache.SearchFILE("/")->size(), 3u);
	EXPECT_EQ(cache.SearchCOMPLET("/")->size(), 4u);
	// The cache holds the items now and, being declared after the view, is destroyed before it.
	// Emptying the view here keeps it from pointing at items that are gone, and DeleteItems is not
	// called for the same lists.
	view.MakeEmpty();
	c.engine.STOP();
}

// A hostile server's entries: a name with a carriage return (which a RETR
// would cut), a name of 10,000 bytes, a line longer than any line the
// listing reads and an absurd size are each left out, and the log says which
// and why; the entries around them are listed.
TEST(FTPcommandFakeTest, ListingLeavesOutHostileEntriesAndSaysWhy)
{
	const std::string prefix = "-rw-r--r--    1 ftp      ftp             7 Jan  5 12:00 ";
	const std::string listing = prefix + "first\r\n"
		+ prefix + "report\rsecret.txt\r\n"
		+ prefix + std::string(10000, 'n') + "\r\n"
		+ "-rw-r--r--    1 ftp      ftp   99999999999999999999 Jan  5 12:00 huge\r\n"
		+ "-rw-r--r--    1 ftp      ftp   -1 Jan  5 12:00 negative\r\n"
		+ prefix + "last\r\n";
	FakeConnection c(PassiveListing(listing));
	EntryList files, directories;
	EXPECT_EQ(c.engine.LISTING(nullptr, &files, &directories, nullptr, FTPcommand::kPassive,
		nullptr, nullptr), 0);
	std::vector<std::string> names;
	for (EntryStringItem* item : files)
		names.push_back(item->Text());
	EXPECT_EQ(names, (std::vector<std::string>{"first", "last"}));
	// The name with the carriage return must not be recorded under its first part either, or a
	// size would be found for a file that the server never listed as such.
	EXPECT_EQ(c.engine.FindSize("report"), 0);

	std::vector<std::string> said;
	// Only log lines that begin with this text are kept, cut at the first colon so that the reason
	// is compared without what follows it. The reasons come in the order of the entries in the
	// listing.
	for (const std::string& line : c.log->Lines())
		if (line.rfind("Entry not listed, ", 0) == 0)
			said.push_back(line.substr(0, line.find(':')));
	EXPECT_EQ(said, (std::vector<std::string>{
		"Entry not listed, a name with a carriage return",
		"Entry not listed, a line longer than 5119 bytes",
		"Entry not listed, a size of 20 digits (at most 19)",
		"Entry not listed, a size that is no number of bytes (\"-1\")"}));
	c.engine.STOP();
	DeleteItems(files);
	DeleteItems(directories);
}

TEST(FTPcommandFakeTest, ActiveListingAfter425MovesTenPortsOn)
{
	int base = FindFreePort();
	std::vector<std::string> ports;
	FakeConnection c([&ports](FakeSession& s) {
		std::string port;
		s.Expect("PORT", &port);
		ports.push_back(port);
		s.Reply("200 ok");
		s.Expect("LIST");
		s.Reply("425 Can't open data connection");
		s.Expect("PORT", &port);
		ports.push_back(port);
		s.Reply("200 ok");
		s.Expect("LIST");
		s.ConnectData(port);
		s.Reply("150 listing");
		s.SendData("-rw-r--r-- 1 a b 3 Jan 5 12:00 one\r\n");
		s.CloseData();
		s.Reply("226 ok");
		s.WaitClosed();
	});
	c.engine.SetDataPort(base);
	EntryList files, directories;
	EXPECT_EQ(c.engine.LISTING(nullptr, &files, &directories, nullptr, FTPcommand::kActive,
		nullptr, nullptr), 0);
	ASSERT_EQ(files.size(), 1u);
	EXPECT_STREQ(files[0]->Text(), "one");
	c.engine.STOP();
	// The script fills the ports list from its side, so it is read only after the join. An engine
	// that gave up after the first 425 would leave one entry instead of two.
	c.server.Join();
	ASSERT_EQ(ports.size(), 2u);
	auto portOf = [](const std::string& line) {
		int h[4], p[2];
		// Turns the six numbers of a PORT line back into a port. If the first PORT named 40000,
		// the second must name at least 40010.
		sscanf(line.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]);
		return p[0] * 256 + p[1];
	};
	// 1 after the PORT and 9 for the 425 (unless a port on the way was taken).
	EXPECT_GE(portOf(ports[1]), portOf(ports[0]) + 10);
	DeleteItems(files);
	DeleteItems(directories);
}

// The data connection ends normally after one complete line, so only the 426 shows that entries
// may be lacking. LISTING returns 4, as a binary download does for the same reply, and both lists
// are still freed by the test.
TEST(FTPcommandFakeTest, AListingCutShortIsNotComplete)
{
	FakeConnection c([](FakeSession& s) {
		s.Expect("PASV");
		s.Reply(s.OpenPassive());
		s.Expect("LIST");
		s.AcceptData();
		s.Reply("150 listing");
		s.SendData("-rw-r--r-- 1 a b 3 Jan 5 12:00 one\r\n");
		s.CloseData();
		s.Reply("426 Connection closed; transfer aborted.");
		s.WaitClosed();
	});
	EntryList files, directories;
	EXPECT_EQ(c.engine.LISTING(nullptr, &files, &directories, nullptr, FTPcommand::kPassive,
		nullptr, nullptr), 4);
	c.engine.STOP();
	DeleteItems(files);
	DeleteItems(directories);
}

// Why a connection failed, told apart from the system's answer.
TEST(FTPcommandFakeTest, ConnectFailuresAreToldApart)
{
	SilentListener silent;
	struct Case {
		const char* name;
		std::vector<SocketIPS::ResolvedAddress> addresses;  // empty: the name is unknown
		SocketIPS::ConnectFailure failure;
		const char* text;
	} cases[] = {
		{"refused", {Loopback(FindFreePort())}, SocketIPS::ConnectFailure::kRefused,
			"Connection refused."},
		{"name not found", {}, SocketIPS::ConnectFailure::kNameNotFound,
			"Host name not found."},
		// The listener's backlog is full and never accepts: the handshake
		// waits until the connect time runs out.
		{"timed out", {Loopback(silent.Port())}, SocketIPS::ConnectFailure::kTimedOut,
			"Connection timed out."},
	};
	// Each case gives the name its own addresses and connects once with a plain SocketIPS. The
	// short connect time matters only for the silent listener; the refusal and the unknown name
	// are known without waiting for it.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		gAddresses = c.addresses;
		SocketIPS::SetAddressLookup(TestLookup);
		SocketIPS socket;
		socket.SetConnectTimeout(300);
		// Only failure as such is checked here. The reason is read from LastConnectFailure and its
		// text, which stay available after the lookup hook has been removed.
		EXPECT_NE(socket.Connect("ftp.example", 21), 0);
		SocketIPS::SetAddressLookup(nullptr);
		EXPECT_EQ(socket.LastConnectFailure(), c.failure);
		EXPECT_EQ(socket.ConnectFailureText(), c.text);
	}
}
