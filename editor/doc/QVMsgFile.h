// The message file: a sequence of flattened messages in one file behind a
// 16-byte header, each record compressed with zlib when that makes it much
// smaller. It holds the editor's documents and settings files.
//
// Format (every number an unsigned 32-bit big-endian word):
//   0  signature 'Vlmx'
//   4  version 101 (readers take 1 to 101)
//   8  flags 0x11, or 0x31 when written packed (readers need 0x11 in the
//      low five bits and ignore the rest)
//  12  count of records
//  16  the records, back to back:
//      plain:      L = n, then the n bytes of the flattened message
//      compressed: L = (c + 4) | 0x80000000, n, then c bytes of zlib data
//                  that inflate to the n bytes of the flattened message
// L & 0x7FFFFFFF is the number of bytes after the first word, so a reader
// skips a record without decoding it.
//
// A file is outside input: every length is checked against the bytes left in
// the file before anything is allocated, and a compressed record must inflate
// to exactly the size it names.
#ifndef QV_MSG_FILE_H
#define QV_MSG_FILE_H

#include "QVBinFile.h"
#include "SupportDefs.h"

class QVMessage;

class QVMsgFile {
public:
	enum {
		kSignature = 'Vlmx',
		kVersion = 101,
		kFlags = 0x11,
		kPackedFlag = 0x20,
		kHeaderSize = 16
	};

	// The largest flattened message a reader accepts.
	static const int32 kMaxMessageSize = 256 * 1024 * 1024;

	QVMsgFile();
	// Closes the file; one opened with OpenReplacing and not closed yet
	// replaces nothing.
	virtual ~QVMsgFile();

	QVMsgFile(const QVMsgFile&) = delete;
	QVMsgFile& operator=(const QVMsgFile&) = delete;

	// Opens for reading (QV_BIN_READ) or writing (QV_BIN_WRITE) and reads or
	// writes the header. False, the object closed, on any failure.
	virtual bool Open(const char* path, EQVBinOpenMode mode);
	// Opens for writing and writes the header; the file at `path` is
	// replaced whole by Close() (see QVBinFile::OpenReplacing), so
	// CloseSucceeded() tells whether the new file took the old one's place.
	bool OpenReplacing(const char* path);
	// Closes a file opened with OpenReplacing without replacing anything.
	void Abandon();
	virtual void Close();

	// Appends one record and rewrites the header's count, so the file is
	// complete after every successful call.
	bool PutMessage(QVMessage* message);
	// Reads the next record; false at the end of the records or on any
	// malformed record (the caller then stops reading).
	bool GetMessage(QVMessage* message);
	// Reads the record at `index`, skipping the ones before it undecoded.
	bool GetMessage(QVMessage* message, int32 index);

	int32 CountMessages() const { return static_cast<int32>(fCount); }
	int32 CurrentMsgIndex() const { return static_cast<int32>(fCurrentIndex); }
	bool IsPacked() const { return fPacked; }
	// Whether the last Close() completed every write (true when the file
	// was only read).
	bool CloseSucceeded() const { return fFile.CloseSucceeded(); }
	// Why the file could not be opened, written or put in place (an errno
	// value), 0 while nothing failed.
	int Error() const { return fFile.Error(); }

	void PrintToStream(const char* title);

private:
	bool _WriteHeader();
	bool _ReadHeader();
	bool _UpdateCount();
	bool _ReadRecord(QVMessage* message);

	QVBinFile fFile;
	int32 fMode;
	uint32 fSignature;
	uint32 fVersion;
	uint32 fFlags;
	uint32 fCount;
	int32 fFirstMessagePosition;
	uint32 fCurrentIndex;
	bool fPacked;
	// Size of the file being read, for the length checks.
	int32 fFileSize;
};

#endif
