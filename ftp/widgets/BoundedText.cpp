// Bounded, UTF-8-safe copies of texts into fixed buffers.
#include "BoundedText.h"

#include <cstring>

size_t Utf8CutLength(const char* text, size_t length, size_t maxBytes)
{
	if (length <= maxBytes)
		return length;
	size_t cut = maxBytes;
	// Step back over continuation bytes (10xxxxxx) so that the cut falls in
	// front of the character they belong to.
	while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
		cut--;
	return cut;
}

size_t BoundedCopy(char* buffer, size_t size, const char* text)
{
	if (buffer == nullptr || size == 0)
		return 0;
	if (text == nullptr)
		text = "";
	size_t length = Utf8CutLength(text, strlen(text), size - 1);
	memcpy(buffer, text, length);
	buffer[length] = '\0';
	return length;
}

std::string BoundedText(const char* text, size_t maxBytes)
{
	if (text == nullptr)
		return std::string();
	return std::string(text, Utf8CutLength(text, strlen(text), maxBytes));
}
