// The editor's byte stream over a standard C file. Paths are those of the
// virtual file system; the stream maps them to their real place on opening.
#ifndef QV_BIN_FILE_H
#define QV_BIN_FILE_H

#include <cstdio>

#include "QVBinInterface.h"

class QVBinFile : public QVBinInterface {
public:
	QVBinFile();
	// Closes the file.
	virtual ~QVBinFile();

	QVBinFile(const QVBinFile&) = delete;
	QVBinFile& operator=(const QVBinFile&) = delete;

	// False for a null path or a mode other than read, write or read-write
	// (nothing changes then). Otherwise the open file is closed first and
	// the mode is kept even when the new file cannot be opened.
	bool Open(const char* path, EQVBinOpenMode mode) override;
	// Closes the file when one is open; CloseSucceeded() then tells whether
	// every byte written reached the file.
	void Close() override;
	void Rewind() override;
	bool Seek(int32 offset, EQVBinSeekMode mode) override;
	// -1 when not open.
	int32 Tell() override;
	// True when not open.
	bool Eof() override;
	// The file's size, the position kept; -1 when not open or on failure.
	int32 Size() override;
	bool Read(char* buffer, int32 size) override;
	bool Write(char* buffer, int32 size) override;
	void PrintToStream(const char* title) override;

	// Whether the last Close() flushed and closed the file without an error;
	// true before any file was closed. A writer checks it before it trusts
	// that a file is complete.
	bool CloseSucceeded() const { return fCloseSucceeded; }
	EQVBinOpenMode Mode() const { return fMode; }

private:
	EQVBinOpenMode fMode;
	FILE* fStream;
	bool fCloseSucceeded;
};

#endif
