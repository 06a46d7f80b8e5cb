// UTF-8 stepping helpers, the word-selection classifier and UTFChar.
#include "UTFChar.h"

#include <cctype>
#include <cstring>

namespace {

inline uint8
byte_at(const char* c)
{
	// Plain char may be signed. Without the cast, bytes from 0x80 up could turn negative and fail
	// the range tests in this file.
	return static_cast<uint8>(*c);
}

// Looks back from c for the lead byte of the character ending there.
// Answers its size, 0 with startReached set when start came first, or 0
// when no lead byte fits.
int32
previous_size(const char* c, const char* start, bool& startReached)
{
	startReached = false;
	if (c <= start) {
		startReached = true;
		return 0;
	}
	if (byte_at(c - 1) < 0x80)
		return 1;

	// Lead bytes 110xxxxx, 1110xxxx and 1111xxxx, two to four bytes back.
	static const uint8 kMask[] = {0xE0, 0xF0, 0xF0};
	static const uint8 kLead[] = {0xC0, 0xE0, 0xF0};
	// Tries the shortest size first. For E2 82 AC with c just after it, size 2 tests 82 & E0 = 80,
	// which is no lead byte; size 3 tests E2 & F0 = E0 and answers 3.
	for (int32 size = 2; size <= 4; size++) {
		if (c - size < start) {
			startReached = true;
			return 0;
		}
		if ((byte_at(c - size) & kMask[size - 2]) == kLead[size - 2])
			return size;
	}
	return 0;
}

bool
is_ascii_space(uint8 b)
{
	return b == ' ' || (b >= '\t' && b <= '\r');
}

bool
is_ascii_punctuation(uint8 b)
{
	return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40)
		|| (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E);
}

}  // namespace

int32
lr_utf8_size(const char* c)
{
	const uint8 b = byte_at(c);
	if (b < 0xC0)
		return 1;
	if (b < 0xE0)
		return 2;
	if (b < 0xF0)
		return 3;
	return 4;
}

const char*
lr_utf8_next(const char* c)
{
	const uint8 b = byte_at(c);
	if ((b & 0xC0) == 0x80)
		return c;
	// A terminating zero counts as a one-byte character, so a loop has to test for the end before
	// it steps.
	return c + lr_utf8_size(c);
}

int32
lr_utf8_previous_size(const char* c, const char* start)
{
	bool startReached;
	return previous_size(c, start, startReached);
}

const char*
lr_utf8_previous(const char* c, const char* start)
{
	bool startReached;
	const int32 size = previous_size(c, start, startReached);
	// The flag tells the two zero sizes apart: text exhausted gives null, malformed bytes give c
	// back.
	if (startReached)
		return nullptr;
	if (size == 0)
		return c;
	return c - size;
}

void
convert_ascii_to_utf8(const char* source, char* destination)
{
	if (destination == nullptr)
		return;
	if (source == nullptr) {
		*destination = '\0';
		return;
	}
	// Works byte by byte, so a two-byte character becomes two blanks and the byte length is kept.
	for (; *source != '\0'; source++, destination++)
		*destination = byte_at(source) >= 0x80 ? ' ' : *source;
	*destination = '\0';
}

int32
unicode_range(const char* c)
{
	const uint8 lead = byte_at(c);
	if (lead < 0x80) {
		if (is_ascii_space(lead))
			return 1;
		if (is_ascii_punctuation(lead))
			return 2;
		return 3;
	}
	if (lead >= 0xC0 && lead < 0xE0)
		return 3;
	// Stray continuation bytes (0x80-0xBF) and lead bytes of four-byte characters leave here; what
	// remains is 0xE0-0xEF.
	if (lead < 0xE0 || lead >= 0xF0)
		return 0;

	// A three-byte character: decide by its code point. A character cut
	// short by the end of the text has none.
	if (c[1] == '\0' || c[2] == '\0')
		return 0;
	// Joins 4 + 6 + 6 payload bits. E3 81 82 gives 0x3000 | 0x40 | 0x02 = 0x3042, which is class 6
	// below.
	const uint32 code = (uint32(lead & 0x0F) << 12)
		| (uint32(byte_at(c + 1) & 0x3F) << 6) | uint32(byte_at(c + 2) & 0x3F);
	if ((code >= 0x2000 && code <= 0x206F) || (code >= 0x3000 && code <= 0x303F))
		return 2;
	if (code >= 0x3200 && code <= 0x32FF)
		return 4;
	if (code >= 0xFF00 && code <= 0xFFEF)
		return 5;
	if (code >= 0x3040 && code <= 0x309F)
		return 6;
	if (code >= 0x30A0 && code <= 0x30FF)
		return 7;
	if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF))
		return 8;
	return 0;
}

UTFChar::UTFChar()
{
	ClearBuf();
}

UTFChar::UTFChar(const char* s)
{
	ClearBuf();
	*this = s;
}

UTFChar::UTFChar(const UTFChar& other)
{
	std::memcpy(fBuffer, other.fBuffer, sizeof(fBuffer));
}

UTFChar::~UTFChar()
{
}

UTFChar&
UTFChar::operator=(const char* s)
{
	// Zeroing all five bytes first also supplies the terminator for whatever length is copied
	// below.
	ClearBuf();
	if (s == nullptr)
		return *this;
	const int32 size = lr_utf8_size(s);
	// Copies at most four bytes, so the fifth stays zero. Stopping at a zero keeps a character cut
	// short from being read past its end.
	for (int32 i = 0; i < size && s[i] != '\0'; i++)
		fBuffer[i] = s[i];
	return *this;
}

UTFChar&
UTFChar::operator=(const UTFChar& other)
{
	if (this != &other)
		std::memcpy(fBuffer, other.fBuffer, sizeof(fBuffer));
	return *this;
}

void
UTFChar::ClearBuf()
{
	std::memset(fBuffer, 0, sizeof(fBuffer));
}

bool
UTFChar::IsNull() const
{
	return fBuffer[0] == '\0';
}

bool
UTFChar::IsAscii() const
{
	return byte_at(fBuffer) < 0x80;
}

bool
UTFChar::IsAlphaNum() const
{
	if (!IsAscii())
		return true;
	// isalnum needs a value in the unsigned char range, and its answer follows the current C
	// locale.
	return std::isalnum(byte_at(fBuffer)) != 0;
}

int32
UTFChar::ByteLength() const
{
	// Judged by the lead byte and not by the bytes stored: a buffer holding just E2 82 still
	// answers 3.
	return lr_utf8_size(fBuffer);
}

bool
UTFChar::operator==(const UTFChar& other) const
{
	return std::strcmp(fBuffer, other.fBuffer) == 0;
}

bool
UTFChar::operator!=(const UTFChar& other) const
{
	return !(*this == other);
}

bool
UTFChar::operator==(const char* s) const
{
	// The whole of s has to match, so "ab" differs from the character a. A null s equals nothing,
	// not even the empty character.
	return s != nullptr && std::strcmp(fBuffer, s) == 0;
}

bool
UTFChar::operator!=(const char* s) const
{
	return !(*this == s);
}
