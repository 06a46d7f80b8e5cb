// Internals shared by the roster's files. Not for use outside platform/app.
#ifndef PLATFORM_APP_ROSTER_PRIVATE_H
#define PLATFORM_APP_ROSTER_PRIVATE_H

#include <string>
#include <vector>

#include "Message.h"
#include "Roster.h"

namespace app_private {

// Starts a program by its argument vector, detached, without a shell.
status_t StartDetached(const std::vector<std::string>& args);
// While the roster records: keeps the request, sets `result` to the answer
// tests chose, and answers true.
bool RecordLaunch(const roster_request& request, status_t* result);
// Hands an address to the opener (or the recorder); false when the address
// is not one the opener takes or the opener could not start.
bool OpenAddress(const std::string& address);
// Launch of a signature with a message holding "refs": the file manager and
// desktop application entries. B_NAME_NOT_FOUND when the signature is
// neither, so that the ordinary launch goes on.
status_t LaunchWithRefs(const char* signature, const BMessage& message, team_id* appTeam);
// Launch of the desktop application entry whose id is the signature, with
// the message's "refs" if any; B_NAME_NOT_FOUND without such an entry.
status_t LaunchEntry(const char* signature, const BMessage* message);
// Launch of a program of the table of installed programs, with the initial
// message or the arguments (RosterPrograms.cpp); without a line for the
// signature, of the desktop entry of that id when there are no arguments.
// B_NAME_NOT_FOUND when neither knows the signature.
status_t LaunchInstalled(const char* signature, const BMessage* message,
                         const std::vector<std::string>& args, team_id* team);

}  // namespace app_private

#endif
