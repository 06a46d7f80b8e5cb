// BRoster: the opener for documents and addresses, launches of this program,
// and the running programs of the user's message bus.
#include "Roster.h"

#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "AppDefs.h"
#include "Application.h"
#include "List.h"
#include "MessageBus.h"
#include "PathMapping.h"
#include "ProgramTable.h"
#include "RosterPrivate.h"

namespace {

// Launches programs, opens addresses, and lists or broadcasts to the programs on the bus. A launch
// of this program's own signature becomes a message to itself; others go to the table of installed
// programs, and arguments for a program not found there may go to the opener if they are all
// allowed addresses. While recording is on, requests that reach Record or RecordLaunch are stored
// instead of carried out. The flag, the list and the preset result share gRecordLock.
BRoster gRoster;

std::mutex gRecordLock;
bool gRecording = false;
std::vector<roster_request> gRecords;
status_t gRecordedResult = B_OK;

// True means that the request was stored and the caller must not carry it out; false means that
// recording is off.
bool Record(const roster_request& request) {
  std::lock_guard<std::mutex> guard(gRecordLock);
  if (!gRecording) return false;
  gRecords.push_back(request);
  return true;
}

// Only these schemes go to the opener: they name documents, files on
// servers, mail addresses and newsgroups, never programs or commands.
bool IsOpenableAddress(const std::string& arg) {
  static const char* const kSchemes[] = {"http://", "https://", "ftp://", "file://", "mailto:", "news:"};
  for (const char* scheme : kSchemes) {
    size_t length = strlen(scheme);
    if (arg.size() > length && strncasecmp(arg.c_str(), scheme, length) == 0) {
      for (char c : arg) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
      }
      return true;
    }
  }
  return false;
}

bool IsOwnSignature(const char* type) {
  return type != nullptr && be_app != nullptr && strcasecmp(type, be_app->Signature()) == 0;
}

status_t StartOpener(const std::string& address) {
  // The address is a single argument to execvp, with no shell in between to split or expand it.
  return app_private::StartDetached({"xdg-open", address});
}

}  // namespace

namespace app_private {

// Starts the program detached from this one (the middle child exits at
// once and is reaped here, so no zombie is left behind).
status_t StartDetached(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return B_BAD_VALUE;
  // execvp wants writable strings, so argv points into this copy. Both are built before the fork,
  // since allocating memory in the child of a program with several threads can deadlock.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return B_LAUNCH_FAILED;
  if (child == 0) {
    pid_t grandchild = fork();
    if (grandchild == 0) {
      // A session of its own, so that signals from this program's terminal do not reach the new
      // one.
      setsid();
      execvp(argv[0], argv.data());
      // _exit rather than exit, so that the child does not run this program's exit handlers or
      // flush its copied output buffers.
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal can interrupt the wait; only other errors end it.
    if (errno != EINTR) return B_LAUNCH_FAILED;
  }
  // This is the middle child's status: B_OK means that the second fork worked. An execvp that
  // fails afterwards in the grandchild does not show here.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? B_OK : B_LAUNCH_FAILED;
}

// Unlike Record, this also hands back the result preset for recorded launches. When it returns
// false, result is left untouched.
bool RecordLaunch(const roster_request& request, status_t* result) {
  std::lock_guard<std::mutex> guard(gRecordLock);
  if (!gRecording) return false;
  gRecords.push_back(request);
  *result = gRecordedResult;
  return true;
}

bool OpenAddress(const std::string& address) {
  // Checked before recording, so a refused address is not recorded either.
  if (!IsOpenableAddress(address)) return false;
  if (Record(roster_request{"open", "", {address}, BMessage()})) return true;
  return StartOpener(address) == B_OK;
}

}  // namespace app_private

const BRoster* be_roster = &gRoster;

void roster_set_recorded_launch_result(status_t result) {
  std::lock_guard<std::mutex> guard(gRecordLock);
  gRecordedResult = result;
}

void roster_start_recording() {
  std::lock_guard<std::mutex> guard(gRecordLock);
  // Starting resets the preset result, so roster_set_recorded_launch_result has to be called after
  // this.
  gRecordedResult = B_OK;
  gRecording = true;
  gRecords.clear();
}

void roster_stop_recording() {
  std::lock_guard<std::mutex> guard(gRecordLock);
  gRecordedResult = B_OK;
  gRecording = false;
  gRecords.clear();
}

void roster_set_program_table(const char* path) {
  app_private::SetProgramTable(path != nullptr ? path : "");
}

std::vector<roster_request> roster_recorded_requests() {
  std::lock_guard<std::mutex> guard(gRecordLock);
  return gRecords;
}

app_info::app_info() : thread(-1), team(-1), port(-1), flags(0), ref() { signature[0] = '\0'; }

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const {
  if (info == nullptr) return B_BAD_VALUE;
  if (team != getpid()) return B_BAD_TEAM_ID;
  char real[4096];
  // readlink does not terminate the string, so one byte is kept back for the zero added below.
  ssize_t length = readlink("/proc/self/exe", real, sizeof(real) - 1);
  if (length <= 0) return B_ERROR;
  real[length] = '\0';
  const char* slash = strrchr(real, '/');
  if (slash == nullptr || slash[1] == '\0') return B_ERROR;
  // The program's folder is mounted at AppFolder(); the executable is seen
  // there under its own name.
  std::string path = PathMapping::AppFolder() + "/" + (slash + 1);
  entry_ref ref;
  status_t status = get_ref_for_path(path.c_str(), &ref);
  if (status != B_OK) return status;
  *info = app_info();
  info->team = team;
  info->ref = ref;
  // Without an application object the thread stays -1 and the signature empty, as the constructor
  // set them.
  if (be_app != nullptr) {
    info->thread = be_app->Thread();
    strncpy(info->signature, be_app->Signature(), sizeof(info->signature) - 1);
    info->signature[sizeof(info->signature) - 1] = '\0';
  }
  return B_OK;
}

BRoster::BRoster() {}

BRoster::~BRoster() {}

bool BRoster::IsRunning(const char* signature) const {
  if (signature == nullptr) return false;
  // The own signature is checked apart from the bus, so this program counts as running even when
  // the bus does not list it.
  return IsOwnSignature(signature) || !app_private::BusMembers(signature).empty();
}

// The oldest running program with the signature, this one included.
team_id BRoster::TeamFor(const char* signature) const {
  if (signature == nullptr) return B_BAD_VALUE;
  std::vector<app_private::BusMember> members = app_private::BusMembers(signature);
  if (!members.empty()) return members.front().team;
  return IsOwnSignature(signature) ? getpid() : B_ERROR;
}

void BRoster::GetAppList(BList* teamList) const { GetAppList(nullptr, teamList); }

void BRoster::GetAppList(const char* signature, BList* teamList) const {
  if (teamList == nullptr) return;
  bool ownListed = false;
  for (const app_private::BusMember& member : app_private::BusMembers(signature)) {
    // The team number itself is stored in the pointer, so the items must be cast back and never
    // dereferenced or freed.
    teamList->AddItem(reinterpret_cast<void*>(static_cast<intptr_t>(member.team)));
    if (member.team == getpid()) ownListed = true;
  }
  // Adds this program only if the bus did not list it, so it appears no more than once from here.
  if (!ownListed && be_app != nullptr && (signature == nullptr || IsOwnSignature(signature)))
    teamList->AddItem(reinterpret_cast<void*>(static_cast<intptr_t>(getpid())));
}

// Tries the contents of the initial message in order: "argv" strings turn this into a launch with
// arguments, then "refs" are offered to LaunchWithRefs, and only then does the signature alone
// decide.
status_t BRoster::Launch(const char* mimeType, BMessage* initialMessage, team_id* appTeam) const {
  if (mimeType == nullptr) return B_BAD_VALUE;
  // Arguments may come as the "argv" strings of the initial message.
  std::vector<const char*> args;
  const char* arg;
  for (int32 i = 0; initialMessage != nullptr &&
                    initialMessage->FindString("argv", i, &arg) == B_OK; i++)
    args.push_back(arg);
  if (!args.empty()) {
    return Launch(mimeType, static_cast<int>(args.size()), args.data(), appTeam);
  }
  entry_ref firstRef;
  if (initialMessage != nullptr && initialMessage->FindRef("refs", &firstRef) == B_OK) {
    status_t status = app_private::LaunchWithRefs(mimeType, *initialMessage, appTeam);
    // Only B_NAME_NOT_FOUND goes on to the steps below; any other status, success or failure, is
    // final.
    if (status != B_NAME_NOT_FOUND) return status;
  }
  if (IsOwnSignature(mimeType)) {
    if (initialMessage != nullptr) be_app_messenger.SendMessage(initialMessage);
    if (appTeam != nullptr) *appTeam = getpid();
    // The message has been sent to this program by now, so callers should not read this code as a
    // launch that did nothing.
    return B_ALREADY_RUNNING;
  }
  roster_request request{"launch", mimeType, {}, BMessage()};
  if (initialMessage != nullptr) request.message = *initialMessage;
  if (Record(request)) return B_OK;
  status_t status = app_private::LaunchInstalled(mimeType, initialMessage, {}, appTeam);
  return status == B_NAME_NOT_FOUND ? B_LAUNCH_FAILED_APP_NOT_FOUND : status;
}

status_t BRoster::Launch(const char* mimeType, int argc, char** args, team_id* appTeam) const {
  return Launch(mimeType, argc, const_cast<const char* const*>(args), appTeam);
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args,
                         team_id* appTeam) const {
  if (mimeType == nullptr || argc < 0 || (argc > 0 && args == nullptr)) return B_BAD_VALUE;
  std::vector<std::string> list;
  for (int i = 0; i < argc; i++) {
    if (args[i] == nullptr) return B_BAD_VALUE;
    list.emplace_back(args[i]);
  }
  if (IsOwnSignature(mimeType)) {
    BMessage argv(B_ARGV_RECEIVED);
    // The signature takes the place of the program name, so the arguments "a" and "b" are sent as
    // argc 3 with three argv strings.
    argv.AddInt32("argc", argc + 1);
    argv.AddString("argv", be_app->Signature());
    for (const std::string& a : list) argv.AddString("argv", a.c_str());
    be_app_messenger.SendMessage(&argv);
    if (appTeam != nullptr) *appTeam = getpid();
    return B_ALREADY_RUNNING;
  }
  if (list.empty()) {
    if (Record(roster_request{"launch", mimeType, {}, BMessage()})) return B_OK;
    status_t status = app_private::LaunchInstalled(mimeType, nullptr, {}, appTeam);
    return status == B_NAME_NOT_FOUND ? B_LAUNCH_FAILED_APP_NOT_FOUND : status;
  }
  // A program of the table takes any arguments as they stand.
  status_t installed = app_private::LaunchInstalled(mimeType, nullptr, list, appTeam);
  if (installed != B_NAME_NOT_FOUND) return installed;
  for (const std::string& a : list) {
    // All arguments are checked before the first is opened, so one bad argument means that none is
    // opened.
    if (!IsOpenableAddress(a)) return B_BAD_VALUE;
  }
  status_t result = B_OK;
  for (const std::string& a : list) {
    if (Record(roster_request{"open", mimeType, {a}, BMessage()})) continue;
    status_t status = StartOpener(a);
    // A failure does not stop the rest; the last one is what the caller gets.
    if (status != B_OK) result = status;
  }
  // The opener runs detached, so there is no team to report.
  if (appTeam != nullptr) *appTeam = -1;
  return result;
}

status_t BRoster::Broadcast(BMessage* message) const { return Broadcast(message, BMessenger()); }

status_t BRoster::Broadcast(BMessage* message, BMessenger replyTo) const {
  if (message == nullptr) return B_BAD_VALUE;
  if (Record(roster_request{"broadcast", "", {}, *message})) return B_OK;
  // A program that stopped taking messages must not hold up the others.
  const bigtime_t kPerProgramTimeout = 5000000;
  status_t status = app_private::BusBroadcast(*message, kPerProgramTimeout);
  // This program gets the message directly, and only here is replyTo used. The status returned is
  // that of the bus broadcast alone.
  if (be_app != nullptr) be_app_messenger.SendMessage(message, replyTo);
  return status;
}
