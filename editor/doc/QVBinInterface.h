// The editor's abstract byte stream: open, close, position, size and raw
// reads and writes, with typed reads and writes of 8-, 16- and 32-bit
// integers and 32-bit floats in little- or big-endian order on top. The
// message file and the image and object codecs read and write through it.
#ifndef QV_BIN_INTERFACE_H
#define QV_BIN_INTERFACE_H

#include "SupportDefs.h"

enum EQVBinOpenMode {
	QV_BIN_READ = 0,		// an existing file ("rb")
	QV_BIN_WRITE = 1,		// created or truncated ("wb")
	QV_BIN_READ_WRITE = 2,	// created or truncated ("w+b")
	QV_BIN_NOT_OPEN = 3
};

// The standard seek origins, passed through unchanged.
enum EQVBinSeekMode {
	QV_BIN_SEEK_SET = 0,
	QV_BIN_SEEK_CUR = 1,
	QV_BIN_SEEK_END = 2
};

class QVBinInterface {
public:
	virtual ~QVBinInterface();

	virtual bool Open(const char* path, EQVBinOpenMode mode) = 0;
	virtual void Close() = 0;
	virtual void Rewind() = 0;
	virtual bool Seek(int32 offset, EQVBinSeekMode mode) = 0;
	virtual int32 Tell() = 0;
	virtual bool Eof() = 0;
	virtual int32 Size() = 0;
	virtual bool Read(char* buffer, int32 size) = 0;
	virtual bool Write(char* buffer, int32 size) = 0;
	virtual void PrintToStream(const char* title);

	// Unchecked reads: the value starts at 0, and whether the bytes came is
	// not reported. Callers that must see the end of the data use the
	// ReadCheck forms.
	uint8 Read8();
	uint16 Read16LE();
	uint16 Read16BE();
	uint32 Read32LE();
	uint32 Read32BE();
	float ReadFloatLE();
	float ReadFloatBE();

	// Whether every byte was read. The big-endian forms reverse the value
	// only after a complete read.
	bool ReadCheck8(uint8& value);
	bool ReadCheck16LE(uint16& value);
	bool ReadCheck16BE(uint16& value);
	bool ReadCheck32LE(uint32& value);
	bool ReadCheck32BE(uint32& value);
	bool ReadCheckFloatLE(float& value);
	bool ReadCheckFloatBE(float& value);

	// Whether every byte was written.
	bool Write8(uint8 value);
	bool Write16LE(uint16 value);
	bool Write16BE(uint16 value);
	bool Write32LE(uint32 value);
	bool Write32BE(uint32 value);
	bool WriteFloatLE(float value);
	bool WriteFloatBE(float value);
};

#endif
