// Launching programs by signature: the table of installed programs, a
// program started with an initial message that it gets ahead of
// ReadyToRun, a launch while the program runs going to the running one,
// arguments passed without a shell, desktop entries by id, and the
// failures. The started program is the bus tests' peer, which echoes to
// this test's application what it receives.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Application.h"
#include "EchoHome.h"
#include "Message.h"
#include "Messenger.h"
#include "PlatformTest.h"
#include "ProgramTable.h"
#include "Roster.h"

using platform_detail::FourCharCode;

namespace {

// Each test starts real child processes through be_roster and judges them by the messages they
// send back to HomeApp over the bus. SetUp writes a program table into a scratch folder, points
// the roster at it and puts the peer's settings into this process's environment, where a started
// child inherits them; a different signature or mode must therefore be set before the launch.
// Echoes arrive asynchronously, so tests wait for a count before reading one. Launched teams go
// into a list that TearDown works through to end them.
const char* const kHomeSignature = "application/x-vnd.Test-LaunchHome";
const char* const kLaunchPeerSignature = "application/x-vnd.Test-LaunchPeer";
const char* const kManySignature = "application/x-vnd.Test-LaunchMany";
const uint32 kLaunchReady = FourCharCode("RDY!");
const uint32 kLaunchBye = FourCharCode("BYE!");
const uint32 kOpen = FourCharCode("open");

class HomeApp : public EchoHome {
public:
  HomeApp() : EchoHome(kHomeSignature) {}
};

// A missing field fails the test under the field's name and yields false, so an expected false
// cannot pass just because the field was absent.
bool Flag(const BMessage& message, const char* name) {
  bool value = false;
  EXPECT_EQ(message.FindBool(name, &value), B_OK) << name;
  return value;
}

// Reads by index until the first failed lookup; a name that is absent gives an empty vector.
std::vector<std::string> Strings(const BMessage& message, const char* name) {
  std::vector<std::string> values;
  const char* value;
  for (int32 i = 0; message.FindString(name, i, &value) == B_OK; i++) values.push_back(value);
  return values;
}

// A process that ended but was not yet waited for keeps its /proc entry with state Z, so the entry
// alone does not prove life. The program name stands in parentheses and may itself hold spaces or
// ")", hence the search from the end: in "42 (a) b) S 1" the last ")" is followed by a space and
// then the state S.
bool ProcessAlive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!stat || !std::getline(stat, text)) return false;
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

class ProgramLaunchTest : public PlatformTest {
protected:
  BApplication* CreateApplication() override { return new HomeApp; }

  void SetUp() override {
    PlatformTest::SetUp();
    roster_stop_recording();
    // A writable array, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/program-launch-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    fFolder = folder;
    // A stream creates the file without execute permission, which makes it a program that exists
    // but cannot be run.
    std::ofstream(fFolder + "/not-executable") << "data\n";
    fTable = fFolder + "/programs";
    std::ofstream table(fTable);
    // Fields are separated by tabs. Both peer rows name the same executable; the environment
    // decides which signature it takes.
    table << "# test programs\n"
          << kLaunchPeerSignature << "\t" << BUS_PEER_PATH << "\n"
          << kManySignature << "\t" << BUS_PEER_PATH << "\tmultiple-launch\n"
          << "application/x-vnd.Test-Missing\tno-such-program\n"
          << "application/x-vnd.Test-NotExecutable\tnot-executable\n"
          << "application/x-vnd.Test-EndsAtOnce\t/bin/false\n";
    // Flushes the rows to disk before the roster is given the path; the stream itself lives until
    // SetUp returns.
    table.close();
    roster_set_program_table(fTable.c_str());
    setenv("BUS_PEER_REPORT_TO", kHomeSignature, 1);
    UsePeerAs(kLaunchPeerSignature, "single");
  }

  void TearDown() override {
    // The list holds no signatures, so the farewell goes out under both. A team still alive after
    // the wait is killed, and all this happens before the scratch folder is removed.
    for (team_id team : fStarted) {
      BMessage bye(kLaunchBye);
      BMessenger(kLaunchPeerSignature, team).SendMessage(&bye);
      BMessenger(kManySignature, team).SendMessage(&bye);
      if (!WaitForCondition([&] { return !ProcessAlive(team); }, 10000000)) kill(team, SIGKILL);
    }
    roster_set_program_table(nullptr);
    unsetenv("BUS_PEER_SIGNATURE");
    unsetenv("BUS_PEER_REPORT_TO");
    unsetenv("BUS_PEER_LAUNCH");
    PlatformTest::TearDown();
    std::string command = "rm -rf '" + fFolder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }

  // The signature and launch mode the next started peer takes.
  void UsePeerAs(const char* signature, const char* launch) {
    setenv("BUS_PEER_SIGNATURE", signature, 1);
    setenv("BUS_PEER_LAUNCH", launch, 1);
  }

  // Keeps -1 and 0 out of the list: kill() would take them as every process it may signal, or as
  // this process's own group.
  void Started(team_id team) {
    if (team > 0) fStarted.push_back(team);
  }

  HomeApp* Home() { return static_cast<HomeApp*>(App()); }

  std::string fFolder;
  std::string fTable;
  std::vector<team_id> fStarted;
};

TEST_F(ProgramLaunchTest, InitialMessageComesFirstAndTheRunningProgramTakesTheNext) {
  BMessage first(kOpen);
  first.AddString("text", "first");
  team_id team = -1;
  ASSERT_EQ(be_roster->Launch(kLaunchPeerSignature, &first, &team), B_OK);
  // Recorded before the next assertion, which may leave the test early, so TearDown still ends the
  // process.
  Started(team);
  ASSERT_GT(team, 0);
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Messages(kLaunchReady).empty(); }, 20000000));
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Echoes(kOpen).empty(); }));
  BMessage echo = Home()->Echoes(kOpen).front();
  EXPECT_EQ(Strings(echo, "text"), std::vector<std::string>{"first"});
  EXPECT_TRUE(Flag(echo, "remote"));
  // It came ahead of ReadyToRun, and without the bus's own marks.
  EXPECT_FALSE(Flag(echo, "ready"));
  EXPECT_TRUE(be_roster->IsRunning(kLaunchPeerSignature));
  EXPECT_EQ(be_roster->TeamFor(kLaunchPeerSignature), team);

  BMessage second(kOpen);
  second.AddString("text", "second");
  team_id again = -1;
  // The result is not B_OK, yet the message is delivered and the team filled in with the running
  // one.
  EXPECT_EQ(be_roster->Launch(kLaunchPeerSignature, &second, &again), B_ALREADY_RUNNING);
  EXPECT_EQ(again, team);
  ASSERT_TRUE(WaitForCondition([&] { return Home()->Echoes(kOpen).size() == 2; }));
  BMessage later = Home()->Echoes(kOpen).back();
  EXPECT_EQ(Strings(later, "text"), std::vector<std::string>{"second"});
  EXPECT_TRUE(Flag(later, "ready"));
  // Still a single ready message, so no second process announced itself.
  EXPECT_EQ(Home()->Messages(kLaunchReady).size(), 1u);

  // Without a message the running one is asked to come forward.
  EXPECT_EQ(be_roster->Launch(kLaunchPeerSignature, static_cast<BMessage*>(nullptr), &again),
            B_ALREADY_RUNNING);
  EXPECT_TRUE(WaitForCondition([&] { return !Home()->Echoes(B_APP_ACTIVATED).empty(); }));
}

TEST_F(ProgramLaunchTest, ArgumentsReachTheProgramAsTheyStandWithoutAShell) {
  std::string trap = "$(touch " + fFolder + "/ran-a-shell)";
  const char* args[] = {trap.c_str(), "two words; and more", "*"};
  team_id team = -1;
  ASSERT_EQ(be_roster->Launch(kLaunchPeerSignature, 3, args, &team), B_OK);
  Started(team);
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Echoes(B_ARGV_RECEIVED).empty(); }, 20000000));
  // The executable's path comes first, so three arguments arrive as four strings.
  std::vector<std::string> expected = {BUS_PEER_PATH, trap, "two words; and more", "*"};
  EXPECT_EQ(Strings(Home()->Echoes(B_ARGV_RECEIVED).front(), "argv"), expected);
  struct stat st;
  // A shell would have run the substitution before starting the program, so by the time of the
  // echo the file would exist.
  EXPECT_NE(stat((fFolder + "/ran-a-shell").c_str(), &st), 0);

  // A second launch with arguments hands them to the running program.
  const char* more[] = {"again"};
  team_id again = -1;
  EXPECT_EQ(be_roster->Launch(kLaunchPeerSignature, 1, more, &again), B_ALREADY_RUNNING);
  EXPECT_EQ(again, team);
  ASSERT_TRUE(WaitForCondition([&] { return Home()->Echoes(B_ARGV_RECEIVED).size() == 2; }));
  EXPECT_EQ(Strings(Home()->Echoes(B_ARGV_RECEIVED).back(), "argv"),
            (std::vector<std::string>{BUS_PEER_PATH, "again"}));
}

TEST_F(ProgramLaunchTest, MultipleLaunchProgramStartsAgainWhileOneRuns) {
  UsePeerAs(kManySignature, "multiple");
  BMessage first(kOpen);
  team_id one = -1, two = -1;
  ASSERT_EQ(be_roster->Launch(kManySignature, &first, &one), B_OK);
  Started(one);
  ASSERT_EQ(be_roster->Launch(kManySignature, &first, &two), B_OK);
  Started(two);
  EXPECT_NE(one, two);
  ASSERT_TRUE(WaitForCondition([&] { return Home()->Echoes(kOpen).size() == 2; }, 20000000));
  // Each process got its message as an initial one; one handed to a program already past
  // ReadyToRun would show true.
  for (const BMessage& echo : Home()->Echoes(kOpen)) EXPECT_FALSE(Flag(echo, "ready"));
}

TEST_F(ProgramLaunchTest, FailuresAreReportedAndStartNothing) {
  struct Case {
    const char* signature;
    bool withMessage;
    status_t expected;
  } cases[] = {
      {"application/x-vnd.Test-NotInTheTable", true, B_LAUNCH_FAILED_APP_NOT_FOUND},
      {"application/x-vnd.Test-NotInTheTable", false, B_LAUNCH_FAILED_APP_NOT_FOUND},
      {"application/x-vnd.Test-Missing", true, B_LAUNCH_FAILED_EXECUTABLE},
      {"application/x-vnd.Test-NotExecutable", false, B_LAUNCH_FAILED_EXECUTABLE},
      // Starts, but ends before it could take its message.
      {"application/x-vnd.Test-EndsAtOnce", true, B_LAUNCH_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    BMessage message(kOpen);
    // A value no launch sets here, so that the reset to -1 is visible.
    team_id team = 12345;
    EXPECT_EQ(be_roster->Launch(c.signature, c.withMessage ? &message : nullptr, &team), c.expected);
    // In the remaining case a process was started, so the team is left unchecked.
    if (c.expected != B_LAUNCH_FAILED) {
      EXPECT_EQ(team, -1);
    }
  }
  // Arguments to a signature of no program stay documents for the opener,
  // which takes addresses only.
  const char* args[] = {"--help"};
  EXPECT_EQ(be_roster->Launch("application/x-vnd.Test-NotInTheTable", 1, args), B_BAD_VALUE);
}

TEST_F(ProgramLaunchTest, TableLines) {
  std::string text =
      "# comment\n"
      "\n"
      "application/x-vnd.A\tprogram-a\r\n"
      "application/x-vnd.B\t/opt/suite/b\tmultiple-launch\n"
      "application/x-vnd.C\t../escape\n"
      "application/x-vnd.D\tsub/program\n"
      "application/x-vnd.E\t.\n"
      "text/plain\tviewer\n"
      "application/\tempty-name\n"
      "application/x-vnd.F\tprogram-f\tsometimes\n"
      "application/x-vnd.G program-g\n"
      "\tno-signature\n"
      "application/x-vnd.H\t\n"
      "application/x-vnd.I\tbad\x01name\n"
      "application/x-vnd.A\tsecond-a";
  std::vector<app_private::InstalledProgram> programs =
      app_private::ParseProgramTable(text, "/suite/bin");
  // Only both A lines and B survive. Dropped are relative paths with a slash, ".", other types,
  // empty fields, an unknown third field, a space for the tab and a control character. The parser
  // keeps duplicates; choosing among them is left to the lookup.
  ASSERT_EQ(programs.size(), 3u);
  EXPECT_EQ(programs[0].signature, "application/x-vnd.A");
  EXPECT_EQ(programs[0].executable, "/suite/bin/program-a");
  EXPECT_FALSE(programs[0].multipleLaunch);
  EXPECT_EQ(programs[1].executable, "/opt/suite/b");
  EXPECT_TRUE(programs[1].multipleLaunch);
  EXPECT_EQ(programs[2].executable, "/suite/bin/second-a");

  // The first line of a signature wins, found without regard to case.
  std::ofstream(fTable) << text;
  app_private::InstalledProgram found;
  ASSERT_TRUE(app_private::FindInstalledProgram("APPLICATION/X-VND.a", &found));
  // Here the bare name is joined to the table's own folder, not to the one passed to the parser
  // above.
  EXPECT_EQ(found.executable, fFolder + "/program-a");
  EXPECT_FALSE(app_private::FindInstalledProgram("application/x-vnd.C", &found));
}

TEST_F(ProgramLaunchTest, DesktopEntryStartsByItsId) {
  std::string applications = fFolder + "/data/applications";
  ASSERT_EQ(system(("mkdir -p '" + applications + "'").c_str()), 0);
  std::ofstream(applications + "/test-launch-peer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Peer\nExec=" << BUS_PEER_PATH
      << " %F\n";
  setenv("XDG_DATA_HOME", (fFolder + "/data").c_str(), 1);
  // Points at a folder that does not exist, which keeps the machine's own desktop entries out of
  // the search.
  setenv("XDG_DATA_DIRS", (fFolder + "/none").c_str(), 1);
  UsePeerAs(kLaunchPeerSignature, "single");
  EXPECT_EQ(be_roster->Launch("test-launch-peer.desktop"), B_OK);
  // The result is kept rather than asserted at once, so both variables are unset before a failure
  // can leave the test.
  bool ready = WaitForCondition([&] { return !Home()->Messages(kLaunchReady).empty(); }, 20000000);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
  ASSERT_TRUE(ready);
  // This launch returned no team, so the roster is asked for it by signature, which works once the
  // peer has reported ready.
  Started(be_roster->TeamFor(kLaunchPeerSignature));
}

}  // namespace
