// The editor's byte stream over a standard C file. Paths are those of the
// virtual file system; the stream maps them to their real place on opening.
#ifndef QV_BIN_FILE_H
#define QV_BIN_FILE_H

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "QVBinInterface.h"

class QVBinFile : public QVBinInterface {
public:
	QVBinFile();
	// Closes the file; one opened with OpenReplacing and not closed yet
	// replaces nothing.
	virtual ~QVBinFile();

	QVBinFile(const QVBinFile&) = delete;
	QVBinFile& operator=(const QVBinFile&) = delete;

	// False for a null path or a mode other than read, write or read-write
	// (nothing changes then). Otherwise the open file is closed first and
	// the mode is kept even when the new file cannot be opened.
	bool Open(const char* path, EQVBinOpenMode mode) override;
	// Opens for writing (QV_BIN_WRITE) into a scratch file: Close() then
	// replaces the file at `path` whole with what was written, through a
	// temporary file flushed to disk, so that a failed or interrupted save
	// leaves the old file as it was. False when the path has no real place.
	bool OpenReplacing(const char* path);
	// Closes the file when one is open; CloseSucceeded() then tells whether
	// every byte written reached the file.
	void Close() override;
	// Closes without replacing anything: the file named to OpenReplacing
	// stays as it was. Otherwise the same as Close().
	void Abandon();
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
	// Why the first open, write or close of the current file that failed
	// did so (an errno value: ENOSPC for a full disk), 0 while none failed.
	int Error() const { return fError; }
	EQVBinOpenMode Mode() const { return fMode; }

	// Replaces the file at a real path whole with everything written to
	// `scratch` (a stream open for reading and writing, as tmpfile() makes
	// it), and closes the stream. False, the file left as it was and errno
	// telling why, when any write, the read-back or the replacement failed.
	static bool ReplaceFromScratch(FILE* scratch, const std::string& realPath,
		mode_t mode);

private:
	EQVBinOpenMode fMode;
	FILE* fStream;
	bool fCloseSucceeded;
	int fError;
	// While open with OpenReplacing: the real path to replace.
	std::string fReplacedPath;
};

#endif
