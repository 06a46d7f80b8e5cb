// The link scan of the mail text view and the parameters each link reads
// from its text; every link found must lie inside the text, after the one
// before it, and hold the at sign or full stop its kind needs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ParlecHyperLink.h"
#include "ParlecTextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 100000)
		return 0;
	std::string bytes(reinterpret_cast<const char*>(data), size);
	String text(bytes.c_str());
	int32 previous_end = -1;
	for (const ParlecLinkRange& link : parlec_scan_links(text)) {
		if (link.start < 0 || link.end <= link.start || uint32(link.end) > text.Length() ||
		    link.start <= previous_end)
			__builtin_trap();
		previous_end = link.end;
		std::string piece(text.Text() + link.start, size_t(link.end - link.start));
		const char needed = link.kind == kParlecLinkMail ? '@' : '.';
		if (piece.find(needed) == std::string::npos)
			__builtin_trap();
		ParlecHyperLink parsed(link.start, link.end, link.kind, piece.c_str());
		if (parsed.end < link.end - 1)
			__builtin_trap();
	}
	bool found = false;
	if (size > 2) {
		std::string needle = bytes.substr(0, 2);
		if (needle.find('\0') == std::string::npos)
			parlec_find_text(text, needle.c_str(), -1, (data[0] & 1) != 0, (data[1] & 1) != 0, &found);
	}
	return 0;
}
