// One line of a Unix long listing (the form ls -l prints), as a host
// directory listing sends it.
#ifndef DROVI_LISTING_LINE_H
#define DROVI_LISTING_LINE_H

#include <string>

#include "SupportDefs.h"

struct ListingLine {
	enum { kFile = 0, kDirectory = 1, kLink = 2 };

	int32 type = kFile;
	std::string permissions;
	std::string owner;
	int64 size = 0;
	std::string name;  // a link's name without its " -> target"
};

// Longest name, size and owner field a line may carry; longer ones drop it.
const size_t kMaxListingName = 255;
const size_t kMaxListingSize = 19;
const size_t kMaxListingOwner = 255;

// Reads one line: fields separated by runs of blanks (permissions, links,
// owner, group, size, month, day, time or year, then the name, blanks
// included). False for a line that is no entry: one that does not begin
// with "-", "d" or "l", one with fewer than eight fields, one with blanks
// but no name after the eighth, one whose fields are too long, one whose
// size is no number of bytes, one whose name holds a control character (a
// carriage return would cut it in a command), and the "." and ".." entries
// of directories and links. When the line is an entry that is dropped so,
// overLimit (when given) receives why ("a name of 300 bytes (at most 255)",
// "a name with a carriage return"), for the log; it is emptied otherwise.
bool ParseListingLine(const std::string& line, ListingLine& entry,
	std::string* overLimit = nullptr);

#endif
