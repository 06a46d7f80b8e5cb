// Typed reads and writes of the editor's byte stream. The system runs
// little-endian, so the big-endian forms reverse the bytes of the value.
#include "QVBinInterface.h"

#include <cstdio>
#include <cstring>

namespace {

// Typed values pass through a few templates down to the virtual Read and Write, so a subclass
// supplies only raw bytes. ReadValue and WriteValue move the value's memory as it lies and call
// Reversed for big-endian data, while ReadUnchecked wraps ReadValue and drops its result. The
// public methods merely pick a type and a byte order.
template <typename T>
T
Reversed(T value)
{
	unsigned char bytes[sizeof(T)];
	memcpy(bytes, &value, sizeof(T));
	for (size_t i = 0; i < sizeof(T) / 2; i++) {
		unsigned char swap = bytes[i];
		bytes[i] = bytes[sizeof(T) - 1 - i];
		bytes[sizeof(T) - 1 - i] = swap;
	}
	memcpy(&value, bytes, sizeof(T));
	return value;
}


template <typename T>
bool
ReadValue(QVBinInterface* stream, T& value, bool bigEndian)
{
	// Returning here leaves the value unreversed; a partial read may have changed some of its
	// bytes.
	if (!stream->Read(reinterpret_cast<char*>(&value), sizeof(T)))
		return false;
	if (bigEndian)
		value = Reversed(value);
	return true;
}


template <typename T>
bool
WriteValue(QVBinInterface* stream, T value, bool bigEndian)
{
	// The parameter is a copy, so reversing it leaves the caller's value alone. For 0x1234 the
	// bytes 34 12 become 12 34.
	if (bigEndian)
		value = Reversed(value);
	return stream->Write(reinterpret_cast<char*>(&value), sizeof(T));
}


template <typename T>
T
ReadUnchecked(QVBinInterface* stream, bool bigEndian)
{
	// Gives a defined result of 0 when the stream delivers nothing.
	T value = 0;
	ReadValue(stream, value, bigEndian);
	return value;
}

}	// namespace


QVBinInterface::~QVBinInterface()
{
}


void
QVBinInterface::PrintToStream(const char* title)
{
	printf("QVBinInterface %s\n", title != nullptr ? title : "");
}


// A single byte has no order, so the flag is simply false.
uint8 QVBinInterface::Read8() { return ReadUnchecked<uint8>(this, false); }
uint16 QVBinInterface::Read16LE() { return ReadUnchecked<uint16>(this, false); }
uint16 QVBinInterface::Read16BE() { return ReadUnchecked<uint16>(this, true); }
uint32 QVBinInterface::Read32LE() { return ReadUnchecked<uint32>(this, false); }
uint32 QVBinInterface::Read32BE() { return ReadUnchecked<uint32>(this, true); }
float QVBinInterface::ReadFloatLE() { return ReadUnchecked<float>(this, false); }
float QVBinInterface::ReadFloatBE() { return ReadUnchecked<float>(this, true); }

// Unlike the unchecked forms, these do not zero the variable first, so after false its content
// should not be used.
bool QVBinInterface::ReadCheck8(uint8& v) { return ReadValue(this, v, false); }
bool QVBinInterface::ReadCheck16LE(uint16& v) { return ReadValue(this, v, false); }
bool QVBinInterface::ReadCheck16BE(uint16& v) { return ReadValue(this, v, true); }
bool QVBinInterface::ReadCheck32LE(uint32& v) { return ReadValue(this, v, false); }
bool QVBinInterface::ReadCheck32BE(uint32& v) { return ReadValue(this, v, true); }
bool QVBinInterface::ReadCheckFloatLE(float& v) { return ReadValue(this, v, false); }
bool QVBinInterface::ReadCheckFloatBE(float& v) { return ReadValue(this, v, true); }

bool QVBinInterface::Write8(uint8 v) { return WriteValue(this, v, false); }
bool QVBinInterface::Write16LE(uint16 v) { return WriteValue(this, v, false); }
bool QVBinInterface::Write16BE(uint16 v) { return WriteValue(this, v, true); }
bool QVBinInterface::Write32LE(uint32 v) { return WriteValue(this, v, false); }
bool QVBinInterface::Write32BE(uint32 v) { return WriteValue(this, v, true); }
// Floats travel as their four raw bytes: 1.0 is 0x3F800000 and is written here as 00 00 80 3F.
bool QVBinInterface::WriteFloatLE(float v) { return WriteValue(this, v, false); }
bool QVBinInterface::WriteFloatBE(float v) { return WriteValue(this, v, true); }
