// Quick-Launch files: the connection fields of one form, so that opening the
// file starts a session. The file is exactly seven records, each an int32
// length L (little-endian) and then L bytes: the text and its NUL (L = 0 for
// a null text). The first record is the magic "DroviQuick-Launch"; then host
// (a path after "/" included), user, password, local folder, host folder and
// FTP port.
#ifndef DROVI_QUICK_LAUNCH_H
#define DROVI_QUICK_LAUNCH_H

#include <optional>
#include <string>
#include <vector>

#include "SupportDefs.h"

namespace quick_launch {

extern const char* const kMagic;
extern const char* const kSignature;
// The longest record a reader takes; longer ones read as empty.
const int32 kMaxRecord = 5120;
const int kFieldCount = 6;

// Appends one record for the text (null: the length 0 alone).
void PutLine(std::string& out, const char* text);

// A cursor over a file's bytes that reads records.
class LineReader {
public:
	explicit LineReader(const std::string& bytes) : fBytes(bytes), fAt(0) {}
	// One record: null for a length of 0 or less, above kMaxRecord (whose
	// bytes are then not skipped) or past the end of the file. The text is
	// read into a zero-filled buffer one byte longer than its length and
	// ends at its first NUL.
	std::optional<std::string> GetLine();

private:
	const std::string& fBytes;
	size_t fAt;
};

// The file for the six fields host, user, password, local folder, host
// folder, port.
std::string Encode(const std::vector<std::string>& fields);

// Reads a file's bytes: false when the first record is not the magic; else
// `fields` holds the six texts (a missing record reads as empty).
bool Decode(const std::string& bytes, std::vector<std::string>* fields);

// Writes the file at the virtual path (atomically, 0600) with the preferred
// application set to Drovi. False when it could not be written.
bool WriteFile(const std::string& virtualPath, const std::vector<std::string>& fields);

}  // namespace quick_launch

#endif
