// UTFString: an owned UTF-8 string whose operations count in characters,
// not bytes.
#ifndef UTF_STRING_H
#define UTF_STRING_H

#include "SupportDefs.h"
#include "UTFChar.h"

// The buffer may be NULL (a string made from a NULL pointer); a default
// string holds an empty text. Indexes and counts are in characters and
// start at 0. The character count is kept up to date by every operation
// that changes the buffer, except StrCat, whose callers call CalcLength().
class UTFString {
public:
	UTFString();
	UTFString(const char* s);
	UTFString(const UTFChar& c);
	UTFString(const UTFString& other);
	virtual ~UTFString();

	UTFString& operator=(const char* s);
	UTFString& operator=(const UTFString& other);

	// Replaces the buffer by a copy of s (NULL leaves no buffer).
	void CopyString(const char* s);
	// Frees the buffer: no buffer, length 0.
	void ClearBuffer();
	// Recounts the characters from their lead bytes.
	void CalcLength();
	// Appends the bytes of s without recounting.
	void StrCat(const char* s);

	uint32 Length() const { return fLength; }
	uint32 ByteLength() const;
	const char* Buffer() const { return fBuffer; }
	operator const char*() const { return fBuffer; }

	// Left receives the first min(n, length) characters, right the rest.
	// Without a buffer nothing is written.
	void Split(uint32 n, UTFString& left, UTFString& right) const;

	// The first, or last, min(n, length) characters.
	UTFString Left(uint32 n) const;
	UTFString Right(uint32 n) const;
	// Up to count characters from start; empty when start is not inside.
	UTFString Mid(uint32 start, uint32 count) const;
	// The characters from i to the end.
	UTFString StringAt(uint32 i) const;

	// The character at i; empty without buffer or past the end.
	UTFChar GetChar(uint32 i) const;
	// The first byte of the character at i; 0 without buffer or past the end.
	char GetChar8(uint32 i) const;
	// Replaces the character at i by c.
	void SetChar(const UTFChar& c, uint32 i);

	// Replaces the characters from `from` up to `to` by s: from == to
	// inserts, to < from replaces everything from `from` to the end. Without
	// a buffer the string becomes s.
	void Insert(uint32 from, uint32 to, const UTFString& s);
	// Deletes the characters from `from` up to `to` and answers what
	// followed them. Nothing changes when to < from or without a buffer.
	UTFString Remove(uint32 from, uint32 to);

	// Splits around the first occurrence of separator, which goes to
	// neither side. When it is absent, left receives the whole string,
	// right is untouched and the answer is false.
	bool Split(const UTFString& separator, UTFString& left,
		UTFString& right) const;
	// Splits before the first character that is one of characters, so
	// right begins with it. When there is none, left receives the whole
	// string and the answer is false.
	bool SplitChar(const UTFString& characters, UTFString& left,
		UTFString& right) const;

	// Character index of the first occurrence of s, -1 when absent.
	int32 InStr(const UTFString& s) const;
	// The same from character start on (index counted from the beginning);
	// -1 when start is negative or not below the length.
	int32 InStr(int32 start, const UTFString& s) const;

	// Replaces every occurrence of find, left to right; text brought in by a
	// replacement is not searched again. An empty find changes nothing.
	void Replace(const UTFString& find, const UTFString& with);

	// Change the ASCII letters only.
	void ToUpper();
	void ToLower();

	// Byte comparison; false when either side has no buffer.
	bool operator==(const char* s) const;
	bool operator==(const UTFString& other) const;
	bool operator!=(const char* s) const;
	bool operator!=(const UTFString& other) const;

	UTFString& operator+=(const char* s);
	UTFString& operator+=(const UTFString& other);

private:
	// Byte offset of character index i, or of the end when i is past it.
	uint32 ByteOffset(uint32 i) const;
	// Character index of a byte offset that starts a character.
	uint32 CharIndex(uint32 byteOffset) const;
	void SetBytes(const char* bytes, uint32 size);

	char* fBuffer;
	uint32 fLength;
};

UTFString operator+(const UTFString& a, const UTFString& b);

#endif
