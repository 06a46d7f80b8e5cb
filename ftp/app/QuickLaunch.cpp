// Reading and writing Quick-Launch files.
#include "QuickLaunch.h"

#include <cstring>
#include <memory>

#include "Node.h"
#include "SafeFile.h"
#include "TypeConstants.h"

namespace quick_launch {

// Turns the fields of a connection form into length-prefixed records behind a magic text, and back
// again. Encode and Decode walk the same fixed field order, so a change to one must be matched in
// the other. WriteFile stores the encoded bytes first and then tags the file with the program's
// signature.
const char* const kMagic = "DroviQuick-Launch";
const char* const kSignature = "application/x-Vandoral-Drovi";

namespace {

void PutInt32(std::string& out, int32 value)
{
	// Shifting byte by byte fixes the order on any machine: 18, the magic's 17 characters and its
	// NUL, becomes the bytes 18, 0, 0, 0.
	uint32 bits = static_cast<uint32>(value);
	for (int shift = 0; shift < 32; shift += 8)
		out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

}  // namespace

void PutLine(std::string& out, const char* text)
{
	if (text == nullptr) {
		PutInt32(out, 0);
		return;
	}
	size_t length = strlen(text);
	PutInt32(out, static_cast<int32>(length + 1));
	out.append(text, length + 1);
}

std::optional<std::string> LineReader::GetLine()
{
	// The cursor never passes the end, so this unsigned subtraction cannot wrap.
	if (fBytes.size() - fAt < 4) {
		fAt = fBytes.size();
		return std::nullopt;
	}
	uint32 bits = 0;
	for (int i = 0; i < 4; i++)
		bits |= static_cast<uint32>(static_cast<unsigned char>(fBytes[fAt + i])) << (8 * i);
	fAt += 4;
	int32 length = static_cast<int32>(bits);
	if (length <= 0 || length > kMaxRecord)
		return std::nullopt;
	// A length that runs past the end of the file is refused.
	if (fBytes.size() - fAt < static_cast<size_t>(length)) {
		fAt = fBytes.size();
		return std::nullopt;
	}
	// The extra zero byte ends a text stored without its own NUL.
	std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(length) + 1]());
	memcpy(buffer.get(), fBytes.data() + fAt, static_cast<size_t>(length));
	fAt += static_cast<size_t>(length);
	return std::string(buffer.get());
}

std::string Encode(const std::vector<std::string>& fields)
{
	std::string out;
	PutLine(out, kMagic);
	for (int i = 0; i < kFieldCount; i++)
		PutLine(out, i < static_cast<int>(fields.size()) ? fields[i].c_str() : "");
	return out;
}

bool Decode(const std::string& bytes, std::vector<std::string>* fields)
{
	LineReader reader(bytes);
	std::optional<std::string> magic = reader.GetLine();
	if (!magic || *magic != kMagic)
		return false;
	// Cleared only after the magic matched, so a refused file leaves the caller's fields as they
	// were.
	fields->clear();
	for (int i = 0; i < kFieldCount; i++)
		fields->push_back(reader.GetLine().value_or(std::string()));
	return true;
}

bool WriteFile(const std::string& virtualPath, const std::vector<std::string>& fields)
{
	if (!safe_file::Replace(virtualPath, Encode(fields)))
		return false;
	// Opening the file starts this program.
	BNode node(virtualPath.c_str());
	// A failure here does not count, since the content is already written.
	if (node.InitCheck() == B_OK)
		node.WriteAttr("BEOS:PREF_APP", B_MIME_STRING_TYPE, 0, kSignature, strlen(kSignature) + 1);
	return true;
}

}  // namespace quick_launch
