// BRoster: launching programs and documents, and broadcasting messages to
// running programs. Web pages and other documents open through the desktop's
// opener (xdg-open), started with an argument vector; only http, https, file
// and mailto addresses are handed to it. While a test records, nothing is
// started and each request is kept for the test to read.
#ifndef PLATFORM_ROSTER_H
#define PLATFORM_ROSTER_H

#include <string>
#include <vector>

#include "Entry.h"
#include "StorageDefs.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "SupportDefs.h"

class BList;

// Launch flags of a program (BApplication's constructor takes them). A
// single-launch program runs once per signature and user: a second start
// hands its arguments to the running one. Exclusive launch is the same on
// this layer, where the bus knows programs by signature only. Multiple
// launch (the default) lets every start run.
enum : uint32 {
  B_SINGLE_LAUNCH = 0x0,
  B_MULTIPLE_LAUNCH = 0x1,
  B_EXCLUSIVE_LAUNCH = 0x2,
  B_LAUNCH_MASK = 0x3
};

// What the roster knows of a running program.
struct app_info {
  app_info();

  thread_id thread;  // the thread of its application loop, or -1
  team_id team;
  port_id port;      // -1: programs of the layer have no ports
  uint32 flags;
  entry_ref ref;     // its executable, in the virtual folder of its mount
  char signature[B_MIME_TYPE_LENGTH];
};

class BRoster {
public:
  BRoster();
  ~BRoster();

  // Programs of the user's message bus, this one included. TeamFor gives
  // the oldest running program with the signature; GetAppList adds the
  // teams (as team_id values in the item pointers) of every running
  // program, or of those with the signature.
  bool IsRunning(const char* signature) const;
  // Whether a program started from that executable runs on the bus.
  bool IsRunning(const entry_ref* ref) const;
  team_id TeamFor(const char* signature) const;
  void GetAppList(BList* teamList) const;
  void GetAppList(const char* signature, BList* teamList) const;

  // Launches the program for `mimeType` (a signature or a document type).
  // The arguments of a document type must be addresses the opener may take.
  // A signature of the table of installed programs (beside the suite's
  // executables) starts its executable with the arguments, or hands it the
  // initial message as its first message; B_ALREADY_RUNNING when a running
  // single-launch one took it instead. Another signature starts the
  // desktop application entry of that id.
  status_t Launch(const char* mimeType, BMessage* initialMessage = NULL,
                  team_id* appTeam = NULL) const;
  status_t Launch(const char* mimeType, int argc, char** args, team_id* appTeam = NULL) const;
  status_t Launch(const char* mimeType, int argc, const char* const* args,
                  team_id* appTeam = NULL) const;

  // Launching for documents (RosterLaunch.cpp). The files are the "refs" of
  // the message. A message with refs to the file manager's signature
  // ("application/x-vnd.Be-TRAK") opens each file through the opener, with
  // the desktop's default application for its type; to the signature of a
  // desktop application entry, the entry's program takes them. An entry
  // file starts the same way from its Exec line; a program file starts
  // with the files' paths as its arguments. Programs are started with an
  // argument vector, never through a shell.
  status_t Launch(const entry_ref* ref, const BMessage* initialMessage = NULL,
                  team_id* appTeam = NULL) const;
  // The running program of that signature or executable. By signature
  // only this one can be described (B_ERROR for any other); by executable
  // another program on the bus gives its team and file.
  status_t GetAppInfo(const char* signature, app_info* info) const;
  status_t GetAppInfo(const entry_ref* ref, app_info* info) const;

  // This program's information (the only team the roster can describe):
  // the executable the process runs (never the current folder), seen in the
  // virtual folder where the program's folder is mounted. The signature is
  // the application object's, empty without one. B_BAD_TEAM_ID for another
  // team.
  status_t GetRunningAppInfo(team_id team, app_info* info) const;

  // Sends a flattened copy of the message to every running program of the
  // user, this one included (which gets it through its own queue).
  status_t Broadcast(BMessage* message) const;
  status_t Broadcast(BMessage* message, BMessenger replyTo) const;
};

extern const BRoster* be_roster;

// What a recording roster saw, in order.
struct roster_request {
  std::string kind;               // "open" (the opener), "launch", "exec" or "broadcast"
  std::string type;               // the MIME type or signature
  std::vector<std::string> args;  // the opener's argument vector without its name, or the
                                  // whole vector of an "exec" (its type: the signature or
                                  // the virtual path of the entry or program)
  BMessage message;               // the initial or broadcast message
};

// Test hooks: while recording, Launch and Broadcast only record.
void roster_start_recording();
void roster_stop_recording();
std::vector<roster_request> roster_recorded_requests();
// Launches read the table of installed programs at `path` instead of the
// one beside the executable (NULL: back to that one).
void roster_set_program_table(const char* path);
// What a recorded launch of a signature, entry or program answers (B_OK
// until set; starting or stopping the recording resets it).
void roster_set_recorded_launch_result(status_t result);

#endif
