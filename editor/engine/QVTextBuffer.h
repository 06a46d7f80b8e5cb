// The UTF-8 buffer operations the text entities share. Buffers hold valid
// UTF-8 (QVValidUTF8) and a terminating zero; indices count characters.
#ifndef QV_TEXT_BUFFER_H
#define QV_TEXT_BUFFER_H

#include <string>

#include "SupportDefs.h"

// Text as valid UTF-8: every byte that does not belong to a well-formed
// character becomes "?". `length` bytes of `text`, or up to its zero byte
// when length is negative.
std::string QVValidUTF8(const char* text, int32 length = -1);

// Characters before the terminator.
int32 QVTextLength(const char* text);
// `text` advanced by n characters, stopping at the terminator.
char* QVTextAt(char* text, int32 n);
// Bytes of characters a to b - 1 (a and b in either order).
int32 QVTextBytes(char* text, int32 a, int32 b);
// Grows the buffer by steps of 24 bytes until `extra` more bytes and the
// terminator fit with one byte to spare; false when memory runs out.
bool QVTextGrow(char*& text, int32& capacity, int32 extra);
// Inserts the first character of `ch` (made valid) before character
// `index`; false when nothing was inserted.
bool QVTextInsert(char*& text, int32& capacity, int32 index, const char* ch);
// Removes n characters from character `index` on.
void QVTextRemove(char* text, int32 index, int32 n);
// A buffer for an archived text: valid UTF-8, at least the text's bytes and
// the terminator, at least `requested` bytes unless that is out of range.
char* QVTextFromArchive(const char* stored, int32 requested,
	int32* capacity);

#endif
