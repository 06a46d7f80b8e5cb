// UTFString. Characters are found by stepping over lead bytes; a step never
// goes past the terminating zero, so text cut short in the middle of a
// character is counted and copied without reading beyond its end.
#include "UTFString.h"

#include <cstring>
#include <string>

namespace {

// Size of the character at p, shortened when the text ends inside it.
uint32
step_size(const char* p)
{
	const int32 size = lr_utf8_size(p);
	// For E2 82 followed by the terminator the lead byte promises 3, but the zero at k = 2 makes
	// the step 2, so the caller lands on the terminator.
	for (int32 k = 1; k < size; k++) {
		if (p[k] == '\0')
			return k;
	}
	return size;
}

// Bytes of a string as a std::string; empty without buffer.
std::string
bytes_of(const UTFString& s)
{
	// A std::string may not be built from a null pointer, hence the test.
	return s.Buffer() != nullptr ? std::string(s.Buffer()) : std::string();
}

}  // namespace

UTFString::UTFString()
	:
	fBuffer(nullptr),
	fLength(0)
{
	// Gives a default string a real buffer holding just the terminator. It therefore equals "",
	// unlike a string made from null, which has no buffer.
	SetBytes("", 0);
}

UTFString::UTFString(const char* s)
	:
	fBuffer(nullptr),
	fLength(0)
{
	CopyString(s);
}

UTFString::UTFString(const UTFChar& c)
	:
	fBuffer(nullptr),
	fLength(0)
{
	CopyString(c.Buffer());
}

UTFString::UTFString(const UTFString& other)
	:
	fBuffer(nullptr),
	fLength(0)
{
	CopyString(other.fBuffer);
}

UTFString::~UTFString()
{
	delete[] fBuffer;
}

UTFString&
UTFString::operator=(const char* s)
{
	CopyString(s);
	return *this;
}

UTFString&
UTFString::operator=(const UTFString& other)
{
	// The pointers are equal when both are the same object or when neither has a buffer; in both
	// cases there is nothing to copy.
	if (fBuffer != other.fBuffer)
		CopyString(other.fBuffer);
	return *this;
}

void
UTFString::SetBytes(const char* bytes, uint32 size)
{
	char* buffer = new char[size + 1];
	std::memcpy(buffer, bytes, size);
	buffer[size] = '\0';
	// The old buffer goes only after the copy is complete, so bytes may point into this string's
	// own text.
	delete[] fBuffer;
	fBuffer = buffer;
	// Counts characters up to the first zero byte, so fLength matches the new text on return.
	CalcLength();
}

void
UTFString::CopyString(const char* s)
{
	if (s == nullptr) {
		ClearBuffer();
		return;
	}
	SetBytes(s, std::strlen(s));
}

void
UTFString::ClearBuffer()
{
	delete[] fBuffer;
	fBuffer = nullptr;
	fLength = 0;
}

void
UTFString::CalcLength()
{
	fLength = 0;
	if (fBuffer == nullptr)
		return;
	for (const char* p = fBuffer; *p != '\0'; p += step_size(p))
		fLength++;
}

void
UTFString::StrCat(const char* s)
{
	if (s == nullptr)
		return;
	if (fBuffer == nullptr) {
		CopyString(s);
		return;
	}
	// SetBytes recounts, so the old count is saved here and put back after it. After appending
	// "cd" to "ab", ByteLength() gives 4 while fLength is still 2, and the methods that clamp to
	// fLength work with 2.
	const uint32 length = fLength;
	std::string text = std::string(fBuffer) + s;
	SetBytes(text.data(), text.size());
	// The count is left as it was: callers recount when they are done.
	fLength = length;
}

uint32
UTFString::ByteLength() const
{
	return fBuffer != nullptr ? std::strlen(fBuffer) : 0;
}

uint32
UTFString::ByteOffset(uint32 i) const
{
	if (fBuffer == nullptr)
		return 0;
	const char* p = fBuffer;
	// Stops at the terminator, so an index past the end gives the byte length. In "aé", index 1
	// gives 1, and 2 or more gives 3.
	for (uint32 n = 0; n < i && *p != '\0'; n++)
		p += step_size(p);
	return p - fBuffer;
}

uint32
UTFString::CharIndex(uint32 byteOffset) const
{
	uint32 index = 0;
	// Needs a buffer, which both InStr methods make sure of first. An offset in the middle of a
	// character counts that character as passed: in "éa", offsets 1 and 2 both give 1.
	for (const char* p = fBuffer; *p != '\0' && uint32(p - fBuffer) < byteOffset;
			p += step_size(p)) {
		index++;
	}
	return index;
}

void
UTFString::Split(uint32 n, UTFString& left, UTFString& right) const
{
	// Without a buffer neither target is touched, so they keep their earlier text.
	if (fBuffer == nullptr)
		return;
	// Both halves are taken before either target is written, since a target
	// may be this string.
	const std::string text(fBuffer);
	// An n past the end puts the whole text in left and leaves right empty.
	const uint32 offset = ByteOffset(n);
	const std::string head = text.substr(0, offset);
	const std::string tail = text.substr(offset);
	left.SetBytes(head.data(), head.size());
	right.SetBytes(tail.data(), tail.size());
}

UTFString
UTFString::Left(uint32 n) const
{
	UTFString result;
	if (fBuffer != nullptr)
		result.SetBytes(fBuffer, ByteOffset(n));
	return result;
}

UTFString
UTFString::Right(uint32 n) const
{
	// Both values are unsigned; without this limit the subtraction below would wrap round to a
	// huge index.
	if (n > fLength)
		n = fLength;
	return StringAt(fLength - n);
}

UTFString
UTFString::Mid(uint32 start, uint32 count) const
{
	UTFString result;
	if (fBuffer == nullptr || start >= fLength)
		return result;
	// The sum is made in 64 bits so that a very large count, meaning the rest of the text, cannot
	// wrap below start.
	uint64 end = uint64(start) + count;
	if (end > fLength)
		end = fLength;
	const uint32 from = ByteOffset(start);
	// For "aéb" with start 1 and count 2 the offsets are 1 and 4, so three bytes, "éb", are
	// copied.
	result.SetBytes(fBuffer + from, ByteOffset(uint32(end)) - from);
	return result;
}

UTFString
UTFString::StringAt(uint32 i) const
{
	UTFString result;
	if (fBuffer != nullptr)
		result.CopyString(fBuffer + ByteOffset(i));
	return result;
}

UTFChar
UTFString::GetChar(uint32 i) const
{
	if (fBuffer == nullptr || i >= fLength)
		return UTFChar();
	return UTFChar(fBuffer + ByteOffset(i));
}

char
UTFString::GetChar8(uint32 i) const
{
	// Only the first byte: for a multi-byte character that is its lead byte, and past the end it
	// is 0.
	return GetChar(i).Buffer()[0];
}

void
UTFString::SetChar(const UTFChar& c, uint32 i)
{
	// Goes through Insert because the new character may differ in byte size from the old one. An i
	// at or past the end appends c, and an empty c removes the character.
	Insert(i, i + 1, UTFString(c));
}

void
UTFString::Insert(uint32 from, uint32 to, const UTFString& s)
{
	if (fBuffer == nullptr) {
		*this = s;
		return;
	}
	if (from > fLength)
		from = fLength;
	// A to before from is taken as the end of the text. Equal values insert without replacing;
	// "abcd" with from 1, to 3 and "X" becomes "aXd".
	if (to < from || to > fLength)
		to = fLength;
	const std::string text(fBuffer);
	const std::string result = text.substr(0, ByteOffset(from)) + bytes_of(s)
		+ text.substr(ByteOffset(to));
	SetBytes(result.data(), result.size());
}

UTFString
UTFString::Remove(uint32 from, uint32 to)
{
	UTFString rest;
	if (fBuffer == nullptr || to < from)
		return rest;
	const std::string text(fBuffer);
	// Both offsets are found before SetBytes below replaces the buffer they are measured in.
	const uint32 head = ByteOffset(from);
	const uint32 tail = ByteOffset(to);
	// The result is the text after the removed range, not the removed part. Remove(1, 2) on "abcd"
	// leaves "acd" and returns "cd".
	rest.SetBytes(text.data() + tail, text.size() - tail);
	const std::string result = text.substr(0, head) + text.substr(tail);
	SetBytes(result.data(), result.size());
	return rest;
}

bool
UTFString::Split(const UTFString& separator, UTFString& left,
	UTFString& right) const
{
	const char* found = nullptr;
	if (fBuffer != nullptr && separator.fBuffer != nullptr)
		found = std::strstr(fBuffer, separator.fBuffer);
	if (found == nullptr) {
		// With no match left gets the whole text and right keeps what it held.
		left = *this;
		return false;
	}
	// Head and tail are copied, and the separator measured, before either target is written, so a
	// target may be this string or the separator.
	const std::string text(fBuffer);
	const size_t at = found - fBuffer;
	const std::string head = text.substr(0, at);
	const std::string tail = text.substr(at + std::strlen(separator.fBuffer));
	left.SetBytes(head.data(), head.size());
	right.SetBytes(tail.data(), tail.size());
	return true;
}

bool
UTFString::SplitChar(const UTFString& characters, UTFString& left,
	UTFString& right) const
{
	for (uint32 i = 0; i < fLength; i++) {
		const UTFChar c = GetChar(i);
		for (uint32 k = 0; k < characters.Length(); k++) {
			if (c == characters.GetChar(k)) {
				// The character found stays at the start of right, whereas Split by a separator
				// drops it: "a,b" at "," gives "a" and ",b".
				Split(i, left, right);
				return true;
			}
		}
	}
	left = *this;
	return false;
}

int32
UTFString::InStr(const UTFString& s) const
{
	if (fBuffer == nullptr || s.fBuffer == nullptr)
		return -1;
	const char* found = std::strstr(fBuffer, s.fBuffer);
	if (found == nullptr)
		return -1;
	// strstr finds a byte position while callers get a character index: "b" in "éb" is at byte 2
	// and index 1.
	return CharIndex(found - fBuffer);
}

int32
UTFString::InStr(int32 start, const UTFString& s) const
{
	// The sign is tested before the cast, which would turn a negative start into a large number. A
	// string without buffer has length 0 and leaves here too.
	if (start < 0 || uint32(start) >= fLength || s.fBuffer == nullptr)
		return -1;
	const char* found = std::strstr(fBuffer + ByteOffset(start), s.fBuffer);
	if (found == nullptr)
		return -1;
	// Counted from the beginning of the text, not from start.
	return CharIndex(found - fBuffer);
}

void
UTFString::Replace(const UTFString& find, const UTFString& with)
{
	if (fBuffer == nullptr || find.fBuffer == nullptr || find.fBuffer[0] == '\0')
		return;
	// Copies first: find or with may be this string.
	const std::string pattern(find.fBuffer);
	const std::string replacement = bytes_of(with);
	std::string text(fBuffer);
	size_t at = 0;
	while ((at = text.find(pattern, at)) != std::string::npos) {
		text.replace(at, pattern.size(), replacement);
		// Steps over the inserted text so that it is not searched again; replacing "a" by "aa"
		// would otherwise not end.
		at += replacement.size();
	}
	SetBytes(text.data(), text.size());
}

void
UTFString::ToUpper()
{
	if (fBuffer == nullptr)
		return;
	for (char* p = fBuffer; *p != '\0'; p++) {
		// Changes ASCII letters only. Bytes of longer characters are 0x80 or more and fall outside
		// the range, so the text stays valid and fLength still holds.
		if (*p >= 'a' && *p <= 'z')
			*p = *p - 'a' + 'A';
	}
}

void
UTFString::ToLower()
{
	if (fBuffer == nullptr)
		return;
	for (char* p = fBuffer; *p != '\0'; p++) {
		if (*p >= 'A' && *p <= 'Z')
			*p = *p - 'A' + 'a';
	}
}

bool
UTFString::operator==(const char* s) const
{
	// A string without buffer equals nothing, not even another one without buffer, so != is true
	// for such a pair.
	return fBuffer != nullptr && s != nullptr && std::strcmp(fBuffer, s) == 0;
}

bool
UTFString::operator==(const UTFString& other) const
{
	return *this == other.fBuffer;
}

bool
UTFString::operator!=(const char* s) const
{
	return !(*this == s);
}

bool
UTFString::operator!=(const UTFString& other) const
{
	return !(*this == other);
}

UTFString&
UTFString::operator+=(const char* s)
{
	if (s == nullptr)
		return *this;
	if (fBuffer == nullptr) {
		CopyString(s);
		return *this;
	}
	const std::string text = std::string(fBuffer) + s;
	// Recounts the characters, unlike StrCat, so fLength is right after each append.
	SetBytes(text.data(), text.size());
	return *this;
}

UTFString&
UTFString::operator+=(const UTFString& other)
{
	if (fBuffer == nullptr) {
		*this = other;
		return *this;
	}
	// A copy, in case other is this string.
	const std::string tail = bytes_of(other);
	// The null case is settled above, so this reaches the const char* version with a buffer in
	// place.
	return *this += tail.c_str();
}

UTFString
operator+(const UTFString& a, const UTFString& b)
{
	UTFString result(a);
	result += b;
	return result;
}
