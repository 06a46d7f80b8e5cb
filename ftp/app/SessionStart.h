// The pieces of a session start that do not need a window: splitting the
// host field into a host and an initial host path, expanding the firewall
// command template and stepping the sessions' data-port bases.
#ifndef DROVI_SESSION_START_H
#define DROVI_SESSION_START_H

#include <optional>
#include <string>

#include "SupportDefs.h"

namespace session_start {

// The host and path parts hold at most this many characters.
const size_t kPartSize = 255;
// The firewall command holds at most this many characters.
const size_t kCommandSize = 1023;
// Data-port bases run from kFirstPortBase to kLastPortBase and start again
// at the bottom, so that a port never passes 65535.
const int32 kFirstPortBase = 6000;
const int32 kLastPortBase = 64000;
const int32 kPortBaseStep = 1000;

struct HostSplit {
	std::string host;                 // up to the first "/"
	std::optional<std::string> path;  // from the first "/" on; none without one
};

HostSplit SplitHost(const char* field);

// The template with %h, %u, %p and %o replaced by the given texts and %% by
// one "%"; "%" before any other character is dropped, and a final "%" too.
std::string ExpandFireWallCommand(const char* pattern, const char* host, const char* user,
	const char* password, const char* port);

// The base after `current`: 1000 higher, back to 6000 past 64000.
int32 NextPortBase(int32 current);

}  // namespace session_start

#endif
