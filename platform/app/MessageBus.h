// The per-user message bus between the programs of the suite.
//
// Every running application listens on a Unix socket in the user's bus
// folder, named after its signature and team ("<escaped signature>.<pid>").
// The folder is the one named by VANDORAL_BUS_DIR, else "vandoral-bus" under
// $XDG_RUNTIME_DIR, else /tmp/vandoral-bus-<uid>; it belongs to the user and
// has mode 0700. A message travels as a 32-bit little-endian length followed
// by the flattened message. The receiving thread accepts connections only
// from processes of the same user, reads what arrives with the checked
// flattened-message reader (at most kBusMaxMessageSize bytes a message),
// drops a connection that sends anything else, and posts each message to the
// application looper marked as coming from another program.
// Not for use outside platform/app.
#ifndef PLATFORM_MESSAGE_BUS_H
#define PLATFORM_MESSAGE_BUS_H

#include <memory>
#include <string>
#include <vector>

#include "OS.h"
#include "SupportDefs.h"

class BMessage;

namespace app_private {

struct LooperPort;
struct ReplySlot;

// The environment variable naming the bus folder (tests give each fixture
// a bus of its own).
extern const char* const kBusFolderVariable;
// The largest flattened message the bus carries.
const uint32 kBusMaxMessageSize = 16u * 1024u * 1024u;

// The bus folder, created when missing; empty when there is no usable one
// (not owned by the user, a link, or a path too long for a socket).
std::string BusFolder();

// Puts the application on the bus: its socket appears in the bus folder
// and messages arriving there are posted to `appPort`. Leave removes the
// socket and stops the receiving thread.
status_t BusJoin(const char* signature, const std::shared_ptr<LooperPort>& appPort);
void BusLeave();
// The socket path of this program, empty when it is not on the bus.
std::string BusOwnSocket();

// A running program on the bus.
struct BusMember {
  team_id team;
  std::string path;      // its socket
  bigtime_t joined;      // when its socket was made, for ordering
};

// The running programs with that signature (all programs for NULL), oldest
// first. Sockets of programs that died are removed on the way.
std::vector<BusMember> BusMembers(const char* signature);
bool BusTeamRunning(team_id team);

// Sends a flattened copy of `message` to the program of `team`. B_OK once
// the bytes are handed to its socket; B_BAD_PORT_ID when it is not running;
// B_TIMED_OUT when its socket stayed full for `timeout`.
status_t BusSend(team_id team, const BMessage& message, bigtime_t timeout);
// Sends a copy to every other program on the bus; B_OK when it reached
// all of them.
status_t BusBroadcast(const BMessage& message, bigtime_t timeout);

// Addressed delivery. A message for one looper (and handler) of another
// program, or one that asks for a reply, travels with fields that the
// receiving side takes off before it posts the message: the target's
// tokens, the program, looper and handler the reply goes to, and for a
// synchronous send the number of the sender's waiting slot. The reply to
// such a send travels back with that number and fills the slot. A target
// that is gone, or a message dropped unanswered, answers B_NO_REPLY.
extern const char* const kBusLooperField;
extern const char* const kBusHandlerField;
extern const char* const kBusReplyTeamField;
extern const char* const kBusReplyLooperField;
extern const char* const kBusReplyHandlerField;
extern const char* const kBusSlotField;
extern const char* const kBusAnswerField;

// A program started by the roster with an initial message waits for it
// before its first B_READY_TO_RUN: the roster sends the message, marked with
// this field, once the program is on the bus, and the receiving side takes
// the field off, posts the message and wakes the wait. The environment
// variable tells the started program to wait.
extern const char* const kBusInitialField;
extern const char* const kLaunchMessageVariable;
// True once the marked message was posted; false when `timeout` passed.
bool BusAwaitInitialMessage(bigtime_t timeout);

// A waiting sender's slot, known by number until forgotten.
int64 BusRegisterSlot(const std::shared_ptr<ReplySlot>& slot);
void BusForgetSlot(int64 id);

}  // namespace app_private

#endif
