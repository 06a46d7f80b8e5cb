// Host field split, firewall command and data-port bases of a session start.
#include "SessionStart.h"

#include <cstring>

namespace session_start {

// Works on plain values and keeps no state between calls. SplitHost turns "ftp.example.org/pub"
// into the host "ftp.example.org" and the path "/pub", whose slash is kept.
HostSplit SplitHost(const char* field)
{
	HostSplit split;
	std::string text = field != nullptr ? field : "";
	size_t slash = text.find('/');
	split.host = text.substr(0, slash).substr(0, kPartSize);
	if (slash != std::string::npos)
		split.path = text.substr(slash).substr(0, kPartSize);
	return split;
}

std::string ExpandFireWallCommand(const char* pattern, const char* host, const char* user,
	const char* password, const char* port)
{
	std::string result;
	const char* at = pattern != nullptr ? pattern : "";
	auto append = [&result](const char* text) {
		if (text != nullptr)
			result += text;
	};
	while (*at != '\0') {
		if (*at != '%') {
			result += *at++;
			continue;
		}
		at++;
		switch (*at) {
			case '\0':
				break;
			case 'h':
				append(host);
				at++;
				break;
			case 'u':
				append(user);
				at++;
				break;
			case 'p':
				append(password);
				at++;
				break;
			case 'o':
				append(port);
				at++;
				break;
			case '%':
				result += '%';
				at++;
				break;
			default:
				// The "%" is dropped; the character is read as an ordinary one.
				break;
		}
	}
	if (result.size() > kCommandSize)
		result.resize(kCommandSize);
	return result;
}

int32 NextPortBase(int32 current)
{
	// 5000 and 64000 both lead to 6000, while 63000 leads to 64000.
	if (current < kFirstPortBase - kPortBaseStep || current >= kLastPortBase)
		return kFirstPortBase;
	return current + kPortBaseStep;
}

}  // namespace session_start
