// The FTP client's parser of host listing lines: every line of the data
// connection, split at line ends as the listing reader does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ListingLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		ListingLine entry;
		if (ParseListingLine(line, entry)) {
			if (entry.name.empty() || entry.name.size() > kMaxListingName
				|| entry.owner.size() > kMaxListingOwner || entry.size < 0)
				__builtin_trap();
		}
		start = end + 1;
	}
	return 0;
}
