// A POP3 check killed at random points and a check on a full disk, through
// the program itself (parlec-transport) against a dovecot the test starts:
// after the next start every message is in "in" once, whole, none twice, no
// temporary file is left; a full disk is said, loses nothing stored before,
// and the next check after space came back brings the rest.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MailServers.h"
#include "SmallFileSystem.h"
#include "TemporaryLeftovers.h"

namespace {

namespace fs = std::filesystem;

const char kPassword[] = "k1ll-Pw";
const std::vector<std::string> kFetchNames = {".fetching-", ".fetched-"};

// A message of about `size` bytes, known by its Message-ID.
std::string Message(int n, size_t size)
{
  std::string text = "From: Sender <sender@example.org>\r\n"
                     "To: alice@example.org\r\n"
                     "Subject: Kill " + std::to_string(n) + "\r\n"
                     "Message-Id: <kill-" + std::to_string(n) + "@example.org>\r\n"
                     "\r\n";
  for (int line = 0; text.size() < size; line++)
    text += "Line " + std::to_string(line) + " of message " + std::to_string(n) +
            " ..................................................\r\n";
  return text;
}

class FetchKillTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!DovecotServer::Available())
      GTEST_SKIP() << "dovecot is not installed (tools/setup installs it)";
  }

  // A run of the program on the root; its output in the root's folder.
  std::unique_ptr<ChildProcess> Start(const std::string& root, const std::vector<std::string>& arguments,
                                      const std::string& input = "")
  {
    std::vector<std::string> all = {PARLEC_TRANSPORT, "--root", root};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(all, std::vector<std::string>{"VANDORAL_DISPLAY=headless"}, input);
  }

  // Runs the program to its end; its output. It exits with 1 when a
  // transfer failed.
  std::string Run(const std::string& root, const std::vector<std::string>& arguments,
                  const std::string& input = "", int exit_code = 0)
  {
    auto run = Start(root, arguments, input);
    EXPECT_TRUE(run->Wait(std::chrono::minutes(2))) << "still running: " << run->Output();
    EXPECT_EQ(exit_code, run->ExitCode()) << run->Output();
    return run->Output();
  }

  void AddAccount(const std::string& root, int port, const std::string& user, int server_mode)
  {
    Run(root,
        {"--add-account", "Kill", "--host", "127.0.0.1", "--pop3-port", std::to_string(port), "--login", user,
         "--server-mode", std::to_string(server_mode), "--timeout", "30"},
        std::string(kPassword) + "\n");
  }

  // The messages of "in" by their number, each with how often it is there;
  // a file that is not a whole message of the test counts under -1.
  static std::map<int, int> Inbox(const std::string& root, const std::map<int, std::string>& sent)
  {
    std::map<int, int> found;
    std::error_code error;
    for (auto& item : fs::directory_iterator(root + "/boot/home/mail/in", error)) {
      std::string leaf = item.path().filename().string();
      if (leaf == "Parlec.cache" || !item.is_regular_file())
        continue;
      std::string text = mail_servers::ReadFile(item.path().string());
      int number = -1;
      size_t at = text.find("Message-Id: <kill-");
      if (at != std::string::npos)
        number = std::atoi(text.c_str() + at + 18);
      auto whole = sent.find(number);
      found[whole != sent.end() && whole->second == text ? number : -1]++;
    }
    return found;
  }

  std::string Fresh(const char* name)
  {
    std::string root = fFolder + "/" + name;
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root);
    return root;
  }

  std::string fFolder = mail_servers::MakeFolder("fetch-kill");

  void TearDown() override
  {
    std::error_code ignored;
    fs::remove_all(fFolder, ignored);
  }
};

// The kills come in five tests of four kills each, twenty in all: each test
// stays well within the time a test may take, also on a loaded machine.
class FetchKillRounds : public FetchKillTest, public ::testing::WithParamInterface<int> {};

// Each round kills a check at a random moment (while it starts, connects,
// downloads, records or finishes a message), then starts the program again
// and lets the check end. Even rounds keep the mail on the server; odd ones
// delete each message once it is stored, refilling the server first.
TEST_P(FetchKillRounds, KilledChecksLoseNothingAndFetchNothingTwice)
{
  const int kMessages = 6;
  DovecotServer dovecot;
  dovecot.AddUser("keeper", kPassword);
  dovecot.AddUser("taker", kPassword);
  std::map<int, std::string> sent;
  for (int n = 1; n <= kMessages; n++) {
    sent[n] = Message(n, 16 * 1024);
    dovecot.AddMessage("keeper", sent[n]);
  }
  ASSERT_TRUE(dovecot.Start()) << dovecot.Log();
  const std::map<int, int> all = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};

  // The time of a check, from the program's "ready" to the check's end, to
  // spread the kills over it.
  std::string calibration = Fresh("calibration");
  AddAccount(calibration, dovecot.Port(), "keeper", 0);
  std::chrono::microseconds checking;
  {
    auto check = Start(calibration, {"--check", "--report"});
    ASSERT_TRUE(check->WaitForOutput("ready\n", std::chrono::minutes(2))) << check->Output();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(check->WaitForOutput("check ended\n", std::chrono::minutes(2))) << check->Output();
    checking = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(check->Wait(std::chrono::minutes(2)));
  }
  ASSERT_EQ(all, Inbox(calibration, sent));

  // The roots of each kind with their account, copied for each round.
  std::string keeping = Fresh("keeping"), taking_template = Fresh("taking");
  AddAccount(keeping, dovecot.Port(), "keeper", 0);
  AddAccount(taking_template, dovecot.Port(), "taker", 1);

  std::mt19937 random(std::random_device{}());
  int killed = 0;
  // Rounds go on until four of them killed the check before its end (a
  // round whose check ended first still checks what it left).
  for (int round = 0; round < 12 && killed < 4; round++) {
    bool taking = round % 2 == 1;
    SCOPED_TRACE("batch " + std::to_string(GetParam()) + ", round " + std::to_string(round) +
                 (taking ? ", deleting on the server" : ""));
    std::string root = Fresh("round");
    fs::copy(taking ? taking_template : keeping, root, fs::copy_options::recursive);
    if (taking) {
      // The server holds the messages again (what an earlier round took is
      // put back).
      std::error_code ignored;
      for (auto& item : fs::directory_iterator(dovecot.Maildir("taker") + "/cur", ignored))
        fs::remove(item.path(), ignored);
      for (auto& item : fs::directory_iterator(dovecot.Maildir("taker") + "/new", ignored))
        fs::remove(item.path(), ignored);
      for (int n = 1; n <= kMessages; n++)
        dovecot.AddMessage("taker", sent[n]);
    }
    {
      auto check = Start(root, {"--check", "--report"});
      ASSERT_TRUE(check->WaitForOutput("ready\n", std::chrono::minutes(2))) << check->Output();
      auto began = std::chrono::steady_clock::now();
      bool cut = check->KillAfter(std::chrono::microseconds(random() % (checking.count() + 1)));
      killed += cut;
      // A check that ended before its kill ran quicker than the measured
      // one (the machine's load changes): the kills are drawn within its
      // time.
      if (!cut)
        checking = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    }
    // The next start puts right what the kill left, and checks again.
    Run(root, {"--check"});
    std::map<int, int> inbox = Inbox(root, sent);
    EXPECT_EQ(all, inbox);
    EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(root, kFetchNames));
    if (taking) {
      // What was stored is gone from the server, nothing else is.
      std::error_code ignored;
      int left = 0;
      for (const char* sub : {"/cur", "/new"})
        for (auto& item : fs::directory_iterator(dovecot.Maildir("taker") + sub, ignored)) {
          (void)item;
          left++;
        }
      EXPECT_EQ(0, left);
    }
    if (HasFailure())
      break;
  }
  // The kills came while the checks ran.
  EXPECT_EQ(4, killed);
}

INSTANTIATE_TEST_SUITE_P(FourRoundsEach, FetchKillRounds, ::testing::Range(0, 5));

// A check on a full disk says so, keeps what was there and what it stored,
// leaves no partial message nor temporary file, and the next check once
// there is room brings exactly the rest.
TEST_F(FetchKillTest, AFullDiskIsSaidAndLosesNothing)
{
  SmallFileSystem disk(6 * 1024 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "no small file system for a full disk here: " << disk.Why();
  DovecotServer dovecot;
  dovecot.AddUser("keeper", kPassword);
  std::map<int, std::string> sent;
  for (int n = 1; n <= 2; n++) {
    sent[n] = Message(n, 4 * 1024);
    dovecot.AddMessage("keeper", sent[n]);
  }
  ASSERT_TRUE(dovecot.Start()) << dovecot.Log();

  std::string root = disk.Path() + "/root";
  AddAccount(root, dovecot.Port(), "keeper", 0);
  Run(root, {"--check"});
  ASSERT_EQ((std::map<int, int>{{1, 1}, {2, 1}}), Inbox(root, sent));
  std::string database = root + "/boot/home/config/settings/Vandoral/Parlec/ParlecBox/ParlecDataBase";
  ASSERT_TRUE(fs::exists(database));

  // Four large messages come, and the disk has room for about one.
  for (int n = 3; n <= 6; n++) {
    sent[n] = Message(n, 400 * 1024);
    dovecot.AddMessage("keeper", sent[n]);
  }
  disk.Fill(600 * 1024);
  std::string output = Run(root, {"--check"}, "", 1);
  // The alert's text as shown, its wrapped lines joined again.
  for (char& c : output)
    c = c == '\n' ? ' ' : c;
  EXPECT_NE(std::string::npos, output.find("Your disk is full!!!")) << output;
  EXPECT_NE(std::string::npos, output.find(strerror(ENOSPC))) << output;
  std::map<int, int> full = Inbox(root, sent);
  EXPECT_EQ(0, full.count(-1));
  EXPECT_EQ(1, full[1]);
  EXPECT_EQ(1, full[2]);
  EXPECT_LT(full.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(root, kFetchNames));

  disk.Free();
  Run(root, {"--check"});
  EXPECT_EQ((std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}), Inbox(root, sent));
  EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(root, kFetchNames));
}

// A check whose server cannot be reached says why on its output and ends
// with a failure: it does not pass for a check that found no mail.
TEST_F(FetchKillTest, AFailedCheckIsSaidAndEndsInAFailure)
{
  // A port of the loopback bound but not listening: connections to it are
  // refused.
  const int unused = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(unused, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(unused, reinterpret_cast<sockaddr*>(&address), sizeof address));
  socklen_t length = sizeof address;
  ASSERT_EQ(0, getsockname(unused, reinterpret_cast<sockaddr*>(&address), &length));
  std::string unreachable = Fresh("unreachable");
  AddAccount(unreachable, ntohs(address.sin_port), "keeper", 0);
  std::string output = Run(unreachable, {"--check"}, "", 1);
  close(unused);
  EXPECT_NE(std::string::npos, output.find("Kill : ")) << output;
}

}  // namespace
