// Stepping through UTF-8 text byte-wise, classifying characters for word
// selection, and UTFChar, one UTF-8 character held by value.
#ifndef UTF_CHAR_H
#define UTF_CHAR_H

#include "SupportDefs.h"

// Size of the character whose lead byte is at c, read from that byte alone:
// 1 for 0x00-0xBF (continuation bytes too), 2 for 0xC0-0xDF, 3 for
// 0xE0-0xEF, 4 for 0xF0-0xFF.
int32 lr_utf8_size(const char* c);

// The character after the one at c. A continuation byte gives c itself.
const char* lr_utf8_next(const char* c);

// Size of the character that ends just before c, looking back no further
// than start; 0 when start is reached first or no lead byte fits.
int32 lr_utf8_previous_size(const char* c, const char* start);

// The lead byte of the character that ends just before c: NULL when c is
// start or start is reached first, c itself when no lead byte fits.
const char* lr_utf8_previous(const char* c, const char* start);

// Copies source to destination (which must hold strlen(source) + 1 bytes),
// replacing every byte of 0x80 or more by a blank.
void convert_ascii_to_utf8(const char* source, char* destination);

// Class of the character at c for word selection: 1 ASCII white space,
// 2 punctuation (ASCII, U+2000-U+206F, U+3000-U+303F), 3 other ASCII and
// every two-byte character, 4 U+3200-U+32FF, 5 U+FF00-U+FFEF,
// 6 U+3040-U+309F, 7 U+30A0-U+30FF, 8 U+4E00-U+9FFF and U+F900-U+FAFF,
// 0 anything else.
int32 unicode_range(const char* c);

// One UTF-8 character and its terminating zero. An empty character is all
// zero bytes.
class UTFChar {
public:
	UTFChar();
	UTFChar(const char* s);
	UTFChar(const UTFChar& other);
	virtual ~UTFChar();

	UTFChar& operator=(const char* s);
	UTFChar& operator=(const UTFChar& other);

	void ClearBuf();
	bool IsNull() const;
	// The empty character counts as ASCII.
	bool IsAscii() const;
	// Every non-ASCII character counts as alphanumeric.
	bool IsAlphaNum() const;

	const char* Buffer() const { return fBuffer; }
	operator const char*() const { return fBuffer; }
	// Size from the lead byte; 1 for the empty character.
	int32 ByteLength() const;

	bool operator==(const UTFChar& other) const;
	bool operator!=(const UTFChar& other) const;
	bool operator==(const char* s) const;
	bool operator!=(const char* s) const;

private:
	char fBuffer[5];
};

#endif
