// QVRString, an owned C string with its length.
#include "QVRString.h"

#include <cstdlib>
#include <cstring>

QVRString::QVRString()
	:
	data(nullptr),
	length(0)
{
}

void
QVRString::_free()
{
	std::free(data);
	data = nullptr;
	length = 0;
}

void
QVRString::use(const char* s)
{
	if (s == nullptr) {
		_free();
		return;
	}
	// Copied before the old text goes, in case s points into it.
	char* copy = strdup(s);
	_free();
	if (copy == nullptr)
		return;
	data = copy;
	length = std::strlen(copy);
}

void
QVRString::setData(const char* bytes, uint32 n)
{
	if (bytes == nullptr || n == 0)
		return;
	char* copy = static_cast<char*>(std::malloc(size_t(n) + 1));
	if (copy == nullptr)
		return;
	std::memcpy(copy, bytes, n);
	copy[n] = '\0';
	_free();
	data = copy;
	// The bytes may hold a zero of their own; the length is of the text.
	length = std::strlen(copy);
}

void
QVRString::concat(const char* s)
{
	if (s == nullptr || *s == '\0')
		return;
	if (data == nullptr) {
		use(s);
		return;
	}
	const size_t head = std::strlen(data);
	const size_t tail = std::strlen(s);
	char* joined = static_cast<char*>(std::malloc(head + tail + 1));
	if (joined == nullptr)
		return;
	std::memcpy(joined, data, head);
	std::memcpy(joined + head, s, tail + 1);
	_free();
	data = joined;
	length = head + tail;
}

void
QVRString::cut(const char* p)
{
	if (data == nullptr || p < data || p >= data + length)
		return;
	data[p - data] = '\0';
	length = std::strlen(data);
}

char&
QVRString::operator[](uint32 i)
{
	static char sEmpty;
	if (data == nullptr || i >= length) {
		// A caller may have written to it through the reference.
		sEmpty = '\0';
		return sEmpty;
	}
	return data[i];
}
