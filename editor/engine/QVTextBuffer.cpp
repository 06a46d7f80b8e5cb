// UTF-8 buffer operations of the text entities.
#include "QVTextBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "UTFChar.h"

namespace {

const int32 kStep = 24;
// Longest text an archive may hand over, in bytes.
const int32 kMaxArchivedText = 1 << 24;

}	// namespace


std::string
QVValidUTF8(const char* text, int32 length)
{
	std::string out;
	if (text == nullptr)
		return out;
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
	const size_t n = length < 0 ? std::strlen(text) : size_t(length);
	auto continuation = [&](size_t at) {
		return at < n && p[at] >= 0x80 && p[at] <= 0xBF;
	};
	size_t i = 0;
	while (i < n && p[i] != 0) {
		const unsigned char b = p[i];
		size_t size = 0;
		if (b < 0x80)
			size = 1;
		else if (b >= 0xC2 && b <= 0xDF)
			size = 2;
		else if (b >= 0xE0 && b <= 0xEF)
			size = 3;
		else if (b >= 0xF0 && b <= 0xF4)
			size = 4;
		bool whole = size > 0;
		for (size_t k = 1; k < size && whole; k++)
			whole = continuation(i + k);
		if (!whole) {
			out += '?';
			i++;
			continue;
		}
		out.append(text + i, size);
		i += size;
	}
	return out;
}


int32
QVTextLength(const char* text)
{
	if (text == nullptr)
		return 0;
	// Counted as QVTextAt walks: a stray continuation byte is a character
	// of its own, and a character cut by the terminator ends there.
	int32 count = 0;
	const char* p = text;
	while (*p != '\0') {
		const int32 size = lr_utf8_size(p);
		for (int32 k = 0; k < size && *p != '\0'; k++)
			p++;
		count++;
	}
	return count;
}


char*
QVTextAt(char* text, int32 n)
{
	if (n <= 0)
		return text;
	// The terminator bounds the walk, so that eight bytes can be looked at
	// in one read: a run of ASCII characters is stepped over eight at a
	// time. A character cut by the terminator ends there.
	char* const end = text + std::strlen(text);
	while (n > 0 && text < end) {
		if (n >= 8 && end - text >= 8) {
			uint64 word;
			std::memcpy(&word, text, 8);
			if ((word & 0x8080808080808080ull) == 0) {
				text += 8;
				n -= 8;
				continue;
			}
		}
		const int32 size = lr_utf8_size(text);
		text = end - text < size ? end : text + size;
		n--;
	}
	return text;
}


int32
QVTextBytes(char* text, int32 a, int32 b)
{
	if (text == nullptr)
		return 0;
	if (a > b)
		std::swap(a, b);
	return int32(QVTextAt(text, b) - QVTextAt(text, a));
}


bool
QVTextGrow(char*& text, int32& capacity, int32 extra)
{
	const int32 bytes = text != nullptr ? int32(std::strlen(text)) : 0;
	int32 grown = capacity;
	while (bytes + extra >= grown - 1)
		grown += kStep;
	if (grown == capacity && text != nullptr)
		return true;
	char* bigger = static_cast<char*>(std::realloc(text, size_t(grown)));
	if (bigger == nullptr)
		return false;
	std::memset(bigger + bytes, 0, size_t(grown - bytes));
	text = bigger;
	capacity = grown;
	return true;
}


bool
QVTextInsert(char*& text, int32& capacity, int32 index, const char* ch)
{
	if (ch == nullptr || ch[0] == '\0')
		return false;
	int32 available = 0;
	while (available < 4 && ch[available] != '\0')
		available++;
	const std::string valid = QVValidUTF8(ch,
		std::min(lr_utf8_size(ch), available));
	if (valid.empty())
		return false;
	const int32 k = lr_utf8_size(valid.c_str());
	if (!QVTextGrow(text, capacity, k))
		return false;
	char* p = QVTextAt(text, index);
	std::memmove(p + k, p, std::strlen(p) + 1);
	std::memcpy(p, valid.data(), size_t(k));
	return true;
}


void
QVTextRemove(char* text, int32 index, int32 n)
{
	if (text == nullptr || n <= 0)
		return;
	char* to = QVTextAt(text, index);
	char* from = QVTextAt(to, n);
	std::memmove(to, from, std::strlen(from) + 1);
}


char*
QVTextFromArchive(const char* stored, int32 requested, int32* capacity)
{
	std::string text = QVValidUTF8(stored);
	if (text.size() >= size_t(kMaxArchivedText))
		text.clear();
	int32 size = requested;
	if (size < int32(text.size()) + 1 || size > kMaxArchivedText)
		size = std::max(int32(text.size()) + 1, kStep);
	char* buffer = static_cast<char*>(std::calloc(size_t(size), 1));
	*capacity = buffer != nullptr ? size : 0;
	if (buffer != nullptr)
		std::memcpy(buffer, text.data(), text.size());
	return buffer;
}
