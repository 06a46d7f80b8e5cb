// Parsing of Unix long-listing lines.
#include "ListingLine.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The next field from position; false at the end of the line. end is set
// just past the field.
bool NextField(const std::string& line, size_t& position, std::string& field)
{
	while (position < line.size() && line[position] == ' ')
		position++;
	if (position >= line.size())
		return false;
	size_t end = line.find(' ', position);
	if (end == std::string::npos)
		end = line.size();
	field.assign(line, position, end - position);
	position = end;
	return true;
}

}  // namespace

bool ParseListingLine(const std::string& line, ListingLine& entry, std::string* overLimit)
{
	if (overLimit != nullptr)
		overLimit->clear();
	auto tooLong = [overLimit](const char* what, size_t size, size_t bound) {
		if (overLimit != nullptr)
			*overLimit = std::string(what) + " of " + std::to_string(size)
				+ " bytes (at most " + std::to_string(bound) + ")";
		return false;
	};
	if (line.empty())
		return false;
	switch (line[0]) {
		case '-':
			entry.type = ListingLine::kFile;
			break;
		case 'd':
			entry.type = ListingLine::kDirectory;
			break;
		case 'l':
			entry.type = ListingLine::kLink;
			break;
		default:
			return false;
	}

	std::string fields[8];
	size_t position = 0;
	for (std::string& field : fields) {
		if (!NextField(line, position, field))
			return false;
	}
	entry.permissions = fields[0];
	entry.owner = fields[2];
	if (fields[4].size() > kMaxListingSize) {
		if (overLimit != nullptr)
			*overLimit = "a size of " + std::to_string(fields[4].size()) + " digits (at most "
				+ std::to_string(kMaxListingSize) + ")";
		return false;
	}
	if (entry.owner.size() > kMaxListingOwner)
		return tooLong("an owner", entry.owner.size(), kMaxListingOwner);
	// A size is a number of bytes that a file can have: digits only, within
	// 64 bits. Anything else ("-1", "12k", "9999999999999999999") would be
	// shown, compared and transferred as a size it is not.
	errno = 0;
	char* end = nullptr;
	long long size = strtoll(fields[4].c_str(), &end, 10);
	if (fields[4].find_first_not_of("0123456789") != std::string::npos || errno == ERANGE
		|| end == nullptr || *end != '\0') {
		if (overLimit != nullptr)
			*overLimit = "a size that is no number of bytes (\"" + fields[4] + "\")";
		return false;
	}
	entry.size = size;

	// After the eighth field the name runs to the end of the line, blanks
	// included; a line that ends with the eighth field names the entry by
	// it. Blanks after the eighth field with nothing after them leave the
	// entry without a name: the line is dropped, not listed under its time.
	if (position >= line.size()) {
		entry.name = fields[7];
	} else {
		while (position < line.size() && line[position] == ' ')
			position++;
		if (position >= line.size())
			return false;
		entry.name.assign(line, position, std::string::npos);
	}

	if (entry.type == ListingLine::kLink) {
		size_t arrow = entry.name.find(" ->");
		if (arrow != std::string::npos)
			entry.name.erase(arrow);
	}
	if (entry.name.empty())
		return false;
	if (entry.name.size() > kMaxListingName)
		return tooLong("a name", entry.name.size(), kMaxListingName);
	// A name with a control character cannot be asked for: in a command a
	// carriage return or line feed would end it there, and the file fetched
	// would be another one, under a name cut short.
	for (char c : entry.name) {
		unsigned char byte = static_cast<unsigned char>(c);
		if (byte < 0x20 || byte == 0x7F) {
			if (overLimit != nullptr)
				*overLimit = byte == '\r' ? "a name with a carriage return"
					: byte == '\n' ? "a name with a line feed"
					: "a name with a control character";
			return false;
		}
	}
	if (entry.type != ListingLine::kFile && (entry.name == "." || entry.name == ".."))
		return false;
	return true;
}
