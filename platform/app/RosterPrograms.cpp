// BRoster: launching the programs of the table of installed programs, and
// the desktop's application entries by signature. A program of the table
// is started by its argument vector, never through a shell; the initial
// message reaches it over the message bus as its first message, ahead of
// B_READY_TO_RUN. When the program already runs (and is not a
// multiple-launch one), the message goes to the running one instead.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "MessageBus.h"
#include "ProgramTable.h"
#include "Roster.h"
#include "RosterPrivate.h"

extern char** environ;

namespace {

// How long a launch waits for the started program to join the bus, and a
// send to it may take.
const bigtime_t kJoinWait = 30000000;
const bigtime_t kSendTimeout = 5000000;

// Hands the message to the oldest running program of the signature other
// than this one; false when none took it.
bool DeliverToRunning(const char* signature, const BMessage& message, team_id* team) {
  for (const app_private::BusMember& member : app_private::BusMembers(signature)) {
    if (member.team == getpid()) continue;
    if (app_private::BusSend(member.team, message, kSendTimeout) == B_OK) {
      if (team != nullptr) *team = member.team;
      return true;
    }
  }
  return false;
}

// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!stat || !std::getline(stat, text)) return true;
  size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
         text[close + 2] == 'X';
}

bool ReadAll(int fd, void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
}

// Starts the executable detached from this program (in a session of its
// own, reparented away from this one) and gives its process id. With
// `awaitMessage` its environment tells it to wait for the initial message.
// B_LAUNCH_FAILED_EXECUTABLE when it could not be run.
status_t StartProgram(const std::vector<std::string>& args, bool awaitMessage, pid_t* started) {
  // Everything the child needs is made before the fork: between the fork
  // and the exec only async-signal-safe calls are allowed.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  std::string prefix = std::string(app_private::kLaunchMessageVariable) + "=";
  std::string marker = prefix + "1";
  std::vector<char*> envp;
  for (char** variable = environ; variable != nullptr && *variable != nullptr; variable++) {
    if (strncmp(*variable, prefix.c_str(), prefix.size()) == 0) continue;
    envp.push_back(*variable);
  }
  if (awaitMessage) envp.push_back(&marker[0]);
  envp.push_back(nullptr);

  int pidPipe[2];
  int errorPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) return B_LAUNCH_FAILED;
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    close(pidPipe[0]);
    close(pidPipe[1]);
    return B_LAUNCH_FAILED;
  }
  pid_t child = fork();
  if (child == 0) {
    close(pidPipe[0]);
    close(errorPipe[0]);
    pid_t grandchild = fork();
    if (grandchild == 0) {
      close(pidPipe[1]);
      setsid();
      execve(argv[0], argv.data(), envp.data());
      int error = errno;
      WriteAll(errorPipe[1], &error, sizeof error);
      _exit(127);
    }
    WriteAll(pidPipe[1], &grandchild, sizeof grandchild);
    _exit(grandchild < 0 ? 1 : 0);
  }
  close(pidPipe[1]);
  close(errorPipe[1]);
  if (child < 0) {
    close(pidPipe[0]);
    close(errorPipe[0]);
    return B_LAUNCH_FAILED;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  pid_t grandchild = -1;
  bool havePid = ReadAll(pidPipe[0], &grandchild, sizeof grandchild) && grandchild > 0;
  close(pidPipe[0]);
  // The error pipe closes without a byte once the exec succeeded.
  int error = 0;
  bool failed = ReadAll(errorPipe[0], &error, sizeof error);
  close(errorPipe[0]);
  if (!havePid) return B_LAUNCH_FAILED;
  if (failed) return B_LAUNCH_FAILED_EXECUTABLE;
  *started = grandchild;
  return B_OK;
}

}  // namespace

namespace app_private {

status_t LaunchInstalled(const char* signature, const BMessage* message,
                         const std::vector<std::string>& args, team_id* team) {
  if (team != nullptr) *team = -1;
  InstalledProgram program;
  if (!FindInstalledProgram(signature, &program)) {
    if (!args.empty()) return B_NAME_NOT_FOUND;
    return LaunchEntry(signature, message);
  }
  std::vector<std::string> argv = {program.executable};
  argv.insert(argv.end(), args.begin(), args.end());
  status_t recorded;
  roster_request request{"exec", signature, argv, BMessage()};
  if (message != nullptr) request.message = *message;
  if (RecordLaunch(request, &recorded)) return recorded;

  if (!program.multipleLaunch) {
    // What a running program gets: the message, the arguments, or a call
    // to come forward, as a second start of it would send.
    BMessage handOver(B_APP_ACTIVATED);
    if (message != nullptr) {
      handOver = *message;
    } else if (!args.empty()) {
      handOver.what = B_ARGV_RECEIVED;
      handOver.AddInt32("argc", static_cast<int32>(argv.size()));
      for (const std::string& arg : argv) handOver.AddString("argv", arg.c_str());
    } else {
      handOver.AddBool("active", true);
    }
    if (DeliverToRunning(signature, handOver, team)) return B_ALREADY_RUNNING;
  }
  if (access(program.executable.c_str(), X_OK) != 0) return B_LAUNCH_FAILED_EXECUTABLE;
  pid_t pid = -1;
  status_t status = StartProgram(argv, message != nullptr, &pid);
  if (status != B_OK) return status;
  if (team != nullptr) *team = pid;
  if (message == nullptr) return B_OK;

  BMessage first(*message);
  first.AddBool(kBusInitialField, true);
  bigtime_t deadline = system_time() + kJoinWait;
  while (system_time() < deadline) {
    if (BusTeamRunning(pid)) return BusSend(pid, first, kSendTimeout) == B_OK ? B_OK : B_LAUNCH_FAILED;
    if (ProcessEnded(pid)) {
      // A single-launch program that found another start of itself on the
      // bus handed over and ended: the message goes to that one.
      if (!program.multipleLaunch && DeliverToRunning(signature, *message, team))
        return B_ALREADY_RUNNING;
      return B_LAUNCH_FAILED;
    }
    snooze(10000);
  }
  fprintf(stderr, "BRoster: %s did not join the message bus in time\n", program.executable.c_str());
  return B_TIMED_OUT;
}

}  // namespace app_private
