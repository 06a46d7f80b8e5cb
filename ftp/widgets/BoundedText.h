// Copies of texts into the fixed buffers of the client's widgets and
// windows: always terminated, never past the buffer, and cut at a character
// boundary so that a long server text never leaves half a UTF-8 sequence.
#ifndef DROVI_BOUNDED_TEXT_H
#define DROVI_BOUNDED_TEXT_H

#include <cstddef>
#include <string>

// Copies text (a null text counts as empty) into buffer of size bytes; what
// does not fit is cut before the first character that would not fit whole.
// Returns the number of bytes copied.
size_t BoundedCopy(char* buffer, size_t size, const char* text);

// The longest prefix of text that holds at most maxBytes bytes and ends on a
// character boundary.
std::string BoundedText(const char* text, size_t maxBytes);

// The length of the longest prefix of text[0..length) that ends on a
// character boundary and holds at most maxBytes bytes.
size_t Utf8CutLength(const char* text, size_t length, size_t maxBytes);

#endif
