// Transfer codecs of message parts: base64 (files and buffers), uuencode and
// the quoted-printable decoding of a file. Free functions, no shared state.
// File paths are paths of the platform's virtual file system.
#ifndef PARLEC_ENCODE_DECODE_H
#define PARLEC_ENCODE_DECODE_H

#include <cstdio>

#include "SupportDefs.h"

class BPositionIO;
class String;

// Encoders: false when the file could not be read whole (one that cannot
// be opened writes nothing; a read error ends the text where it stopped).
// crlf chooses CR LF (true) or LF as the line end of the encoded text.
bool parlec_encode_base64(BPositionIO* out, const char* path, const char* name, bool crlf);
bool parlec_uuencode(BPositionIO* out, const char* path, const char* name, bool crlf);

// File decoders: the encoded file is decoded as one stream, its last line
// with or without a line end. False when a file cannot be opened, and for
// uudecode also when the data has no begin line or no end.
bool parlec_decode_base64(const char* source, const char* destination);
bool parlec_decode_uu(const char* source, const char* destination);
bool parlec_decode_qt(const char* source, const char* destination);

// Buffer forms: base64 without line ends. Every base64 decoder skips the
// characters outside the alphabet (blanks and line ends among them) and
// stops at the padding that completes a group.
bool parlec_encode_base64_buffer(const char* bytes, int32 count, String* text);
bool parlec_decode_base64_buffer(const char* text, String* bytes);

// Decodes one base64 text up to its NUL, starting a fresh group.
void mm_decode_line_fichier(const char* line, int32 length, FILE* destination);
void mm_decode_line_buffer(const char* text, int32 length, String* bytes);
void init_mm_decode_table();

#endif
