// BRoster: launching for documents. The file manager's signature stands for
// the opener; the desktop's application entries are started from their
// Exec lines, and program files directly, always by an argument vector.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Application.h"
#include "MessageBus.h"
#include "Path.h"
#include "PathMapping.h"
#include "Roster.h"
#include "RosterPrivate.h"
#include "private/DesktopEntries.h"

namespace {

// Turns a signature or an entry_ref, together with the "refs" of a message, into opener calls or
// argument vectors. LaunchEntry and BRoster::Launch on an entry file meet in StartEntry, which
// expands the Exec line; its commands and the direct start of a program file both end in Run,
// where a recording roster takes the request before a process is started. Refs come in as virtual
// paths and are mapped to real ones before a system call or an argument vector gets them. The
// lookups by executable compare this process first and then ask the bus.
const char kFileManager[] = "application/x-vnd.Be-TRAK";

// The real paths of the message's "refs" that name an existing entry.
std::vector<std::string> RefPaths(const BMessage* message) {
  // A null message gives an empty list, so callers can pass on an optional message unchecked. The
  // loop ends at the first index FindRef refuses; a ref without a path is skipped and the others
  // keep their order.
  std::vector<std::string> paths;
  entry_ref ref;
  for (int32 i = 0; message != nullptr && message->FindRef("refs", i, &ref) == B_OK; i++) {
    BPath path(&ref);
    if (path.InitCheck() != B_OK || path.Path() == nullptr) continue;
    paths.push_back(PathMapping::ToReal(path.Path()));
  }
  return paths;
}

// `name` serves only the recorded request; what is started comes from `argv` alone.
status_t Run(const std::string& name, const std::vector<std::string>& argv,
             const BMessage* message) {
  status_t recorded;
  roster_request request{"exec", name, argv, BMessage()};
  if (message != nullptr) request.message = *message;
  if (app_private::RecordLaunch(request, &recorded)) return recorded;
  return app_private::StartDetached(argv);
}

status_t StartEntry(const desktop_entries::Entry& entry, const std::string& name,
                    const BMessage* message) {
  std::vector<std::vector<std::string>> commands;
  if (!desktop_entries::ExpandExec(entry.exec, RefPaths(message), &commands))
    return B_LAUNCH_FAILED_EXECUTABLE;
  status_t result = B_OK;
  for (const std::vector<std::string>& argv : commands) {
    status_t status = Run(name, argv, message);
    // A failed command does not stop the ones after it, and a later success does not hide it:
    // B_OK, B_LAUNCH_FAILED, B_OK gives B_LAUNCH_FAILED.
    if (status != B_OK) result = status;
  }
  return result;
}

}  // namespace

namespace app_private {

status_t LaunchWithRefs(const char* signature, const BMessage& message, team_id* appTeam) {
  // The -1 stays even after a successful launch, because neither the opener nor StartDetached
  // hands back a process id.
  if (appTeam != nullptr) *appTeam = -1;
  if (strcasecmp(signature, kFileManager) == 0) {
    status_t result = B_OK;
    for (const std::string& path : RefPaths(&message)) {
      if (!OpenAddress("file://" + path)) result = B_LAUNCH_FAILED;
    }
    return result;
  }
  return LaunchEntry(signature, &message);
}

status_t LaunchEntry(const char* signature, const BMessage* message) {
  desktop_entries::Entry entry;
  if (!desktop_entries::Find(signature, &entry)) return B_NAME_NOT_FOUND;
  return StartEntry(entry, signature, message);
}

}  // namespace app_private

status_t BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage,
                         team_id* appTeam) const {
  if (ref == nullptr) return B_BAD_VALUE;
  if (appTeam != nullptr) *appTeam = -1;
  BPath path(ref);
  if (path.InitCheck() != B_OK || path.Path() == nullptr) return B_ENTRY_NOT_FOUND;
  std::string real = PathMapping::ToReal(path.Path());
  struct stat st;
  if (stat(real.c_str(), &st) != 0) return B_ENTRY_NOT_FOUND;
  // stat follows symbolic links, so a link to a program passes here while a folder or device does
  // not.
  if (!S_ISREG(st.st_mode)) return B_LAUNCH_FAILED_EXECUTABLE;
  // Tested before the execute permission, which an entry file need not have.
  if (desktop_entries::LooksLikeEntry(real)) {
    desktop_entries::Entry entry;
    if (!desktop_entries::Read(real, &entry)) return B_LAUNCH_FAILED_EXECUTABLE;
    return StartEntry(entry, path.Path(), initialMessage);
  }
  if (access(real.c_str(), X_OK) != 0) return B_LAUNCH_FAILED_EXECUTABLE;
  // The real path is the first argument, while Run gets the virtual path as the name to record.
  std::vector<std::string> argv = {real};
  for (const std::string& file : RefPaths(initialMessage)) argv.push_back(file);
  return Run(path.Path(), argv, initialMessage);
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const {
  if (signature == nullptr || info == nullptr) return B_BAD_VALUE;
  if (be_app == nullptr || strcasecmp(signature, be_app->Signature()) != 0) return B_ERROR;
  return GetRunningAppInfo(getpid(), info);
}

namespace {

// The running program on the bus whose executable is the file of `ref`,
// or -1: each program's executable as the system sees it, compared with
// the file's real path.
team_id TeamOfExecutable(const entry_ref* ref) {
  BPath path(ref);
  if (path.InitCheck() != B_OK) return -1;
  char wanted[PATH_MAX];
  // The kernel's exe link holds a resolved path, so the wanted file is resolved too; otherwise a
  // ref to a symbolic link would not match as text.
  if (realpath(PathMapping::ToReal(path.Path()).c_str(), wanted) == nullptr) return -1;
  for (const app_private::BusMember& member : app_private::BusMembers(nullptr)) {
    char link[64];
    snprintf(link, sizeof link, "/proc/%d/exe", int(member.team));
    char real[PATH_MAX];
    // readlink writes no terminating null; the byte held back leaves room for it.
    ssize_t length = readlink(link, real, sizeof(real) - 1);
    // A process that has ended, or whose link may not be read, is passed over.
    if (length <= 0) continue;
    real[length] = 0;
    if (strcmp(real, wanted) == 0) return member.team;
  }
  return -1;
}

}  // namespace

bool BRoster::IsRunning(const entry_ref* ref) const {
  if (ref == nullptr) return false;
  app_info own;
  if (GetRunningAppInfo(getpid(), &own) == B_OK && own.ref == *ref) return true;
  return TeamOfExecutable(ref) >= 0;
}

status_t BRoster::GetAppInfo(const entry_ref* ref, app_info* info) const {
  if (ref == nullptr || info == nullptr) return B_BAD_VALUE;
  app_info own;
  if (GetRunningAppInfo(getpid(), &own) == B_OK && own.ref == *ref) {
    *info = own;
    return B_OK;
  }
  // Another program: its team and file; its signature stays unknown here.
  team_id team = TeamOfExecutable(ref);
  if (team < 0) return B_ERROR;
  *info = app_info();
  // Only team and file are filled in; the reset above keeps a caller's old values out of the other
  // fields.
  info->team = team;
  info->ref = *ref;
  return B_OK;
}
