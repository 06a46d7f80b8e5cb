// QVRString: a C string with its byte length, passed by value through the
// editor's export and translator code.
#ifndef QV_RSTRING_H
#define QV_RSTRING_H

#include "SupportDefs.h"

// Copies share the data: there is no destructor, and the owner of the text
// calls _free() once when done with it.
class QVRString {
public:
	QVRString();

	// Frees the text: NULL data, length 0.
	void _free();
	// Replaces the text by a copy of s; a NULL s leaves it empty.
	void use(const char* s);
	// Replaces the text by a copy of n bytes of data, terminated; nothing
	// happens when data is NULL or n is 0.
	void setData(const char* data, uint32 n);
	// Appends s; nothing for a NULL or empty s.
	void concat(const char* s);
	// Ends the text at p when p points inside it.
	void cut(const char* p);

	// The byte at i; past the end, one shared empty character.
	char& operator[](uint32 i);

	char* data;
	uint32 length;
};

#endif
