// Parsing of Unix long-listing lines.
#include "ListingLine.h"

#include <cstdlib>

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
	if (fields[4].size() > kMaxListingSize)
		return tooLong("a size", fields[4].size(), kMaxListingSize);
	if (entry.owner.size() > kMaxListingOwner)
		return tooLong("an owner", entry.owner.size(), kMaxListingOwner);
	long long size = strtoll(fields[4].c_str(), nullptr, 10);
	entry.size = size > 0 ? size : 0;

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
	if (entry.type != ListingLine::kFile && (entry.name == "." || entry.name == ".."))
		return false;
	return true;
}
