// The editor's byte stream over a standard C file.
#include "QVBinFile.h"

#include <cerrno>
#include <string>

#include "AtomicFile.h"
#include "PathMapping.h"


// A stream works either directly on its file or, after OpenReplacing(), on a scratch file whose
// content reaches the real path only in Close(). A non-empty fReplacedPath marks the second case;
// Abandon() clears it first, so that Close() merely drops the scratch file. Both ways of opening
// close the previous stream before anything else, and fError keeps the first failure until the
// next open.
QVBinFile::QVBinFile()
	:
	fMode(QV_BIN_NOT_OPEN),
	fStream(nullptr),
	fCloseSucceeded(true),
	fError(0)
{
}


QVBinFile::~QVBinFile()
{
	Abandon();
}


bool
QVBinFile::Open(const char* path, EQVBinOpenMode mode)
{
	// Indexed by the mode, so the order must match the enum's values 0 to 2.
	static const char* const kModeStrings[] = { "rb", "wb", "w+b" };
	if (path == nullptr || static_cast<uint32>(mode) > QV_BIN_READ_WRITE)
		return false;

	// This may carry out a pending replacement, and it resets fMode, so the new mode is stored
	// only afterwards.
	Close();
	fMode = mode;
	fError = 0;
	std::string real;
	if (PathMapping::ToReal(path, &real) != B_OK) {
		fError = ENOENT;
		return false;
	}
	fStream = fopen(real.c_str(), kModeStrings[mode]);
	if (fStream == nullptr)
		fError = errno;
	return fStream != nullptr;
}


bool
QVBinFile::OpenReplacing(const char* path)
{
	if (path == nullptr)
		return false;

	Close();
	fMode = QV_BIN_WRITE;
	fError = 0;
	std::string real;
	if (PathMapping::ToReal(path, &real) != B_OK) {
		fError = ENOENT;
		return false;
	}
	// The scratch file has no connection to the target, which stays untouched while data is
	// written.
	fStream = tmpfile();
	if (fStream != nullptr)
		fReplacedPath = real;
	else
		fError = errno;
	return fStream != nullptr;
}


void
QVBinFile::Close()
{
	if (fStream != nullptr && !fReplacedPath.empty()) {
		// The helper closes the stream even when it fails, so it must not be closed again here.
		fCloseSucceeded = ReplaceFromScratch(fStream, fReplacedPath, 0644);
		if (!fCloseSucceeded && fError == 0)
			fError = errno != 0 ? errno : EIO;
	} else if (fStream != nullptr) {
		// A failed flush of buffered bytes shows only here; a stream that
		// already met a write error may still close cleanly.
		const bool hadError = ferror(fStream) != 0;
		fCloseSucceeded = fclose(fStream) == 0 && !hadError;
		if (!fCloseSucceeded && fError == 0)
			fError = errno != 0 ? errno : EIO;
	}
	fReplacedPath.clear();
	fStream = nullptr;
	fMode = QV_BIN_NOT_OPEN;
}


void
QVBinFile::Abandon()
{
	const bool replacing = !fReplacedPath.empty();
	fReplacedPath.clear();
	Close();
	// The scratch file may have closed without error, but nothing reached the target.
	if (replacing)
		fCloseSucceeded = false;
}


bool
QVBinFile::ReplaceFromScratch(FILE* scratch, const std::string& realPath,
	mode_t mode)
{
	// Cleared so that a stale value is not reported as the cause; a failure that sets no errno
	// becomes EIO.
	errno = 0;
	bool ok = fflush(scratch) == 0 && ferror(scratch) == 0
		&& fseek(scratch, 0, SEEK_END) == 0;
	const long size = ok ? ftell(scratch) : -1;
	std::string bytes;
	// Size 0 skips the read and stays a success: an empty scratch file makes the target empty.
	if (size > 0) {
		bytes.resize(static_cast<size_t>(size));
		rewind(scratch);
		ok = fread(&bytes[0], 1, bytes.size(), scratch) == bytes.size();
	} else if (size < 0)
		ok = false;
	// The first failure's reason is the one kept for the caller.
	int error = ok ? 0 : (errno != 0 ? errno : EIO);
	if (fclose(scratch) != 0 && ok) {
		ok = false;
		error = errno;
	}
	if (ok && !platform_detail::ReplaceFileContents(realPath, bytes.data(),
			bytes.size(), mode)) {
		ok = false;
		error = errno;
	}
	// Set last, because the calls above may have changed errno; it is 0 on success.
	errno = error;
	return ok;
}


void
QVBinFile::Rewind()
{
	if (fStream != nullptr)
		rewind(fStream);
}


bool
QVBinFile::Seek(int32 offset, EQVBinSeekMode mode)
{
	if (fStream == nullptr)
		return false;
	return fseek(fStream, offset, mode) == 0;
}


int32
QVBinFile::Tell()
{
	if (fStream == nullptr)
		return -1;
	const long position = ftell(fStream);
	// A position past INT32_MAX gives -1, the same as a failed ftell.
	return position > INT32_MAX ? -1 : static_cast<int32>(position);
}


bool
QVBinFile::Eof()
{
	if (fStream == nullptr)
		return true;
	return feof(fStream) != 0;
}


int32
QVBinFile::Size()
{
	if (fStream == nullptr)
		return -1;
	const int32 position = Tell();
	int32 size = -1;
	if (Seek(0, QV_BIN_SEEK_END))
		size = Tell();
	Seek(position, QV_BIN_SEEK_SET);
	return size;
}


bool
QVBinFile::Read(char* buffer, int32 size)
{
	if (buffer == nullptr || size < 0 || fStream == nullptr)
		return false;
	if (size == 1) {
		// Kept as an int so that the byte 0xFF stays distinct from EOF.
		const int byte = fgetc(fStream);
		if (byte == EOF)
			return false;
		buffer[0] = static_cast<char>(byte);
		return true;
	}
	// A short read returns false but may already have filled part of the buffer.
	return fread(buffer, 1, size, fStream) == static_cast<size_t>(size);
}


bool
QVBinFile::Write(char* buffer, int32 size)
{
	if (buffer == nullptr || size < 0 || fStream == nullptr)
		return false;
	if (fwrite(buffer, 1, size, fStream) == static_cast<size_t>(size))
		return true;
	if (fError == 0)
		fError = errno != 0 ? errno : EIO;
	return false;
}


void
QVBinFile::PrintToStream(const char* title)
{
	static const char* const kModeNames[] = { "Read Only", "Write Only",
		"Read/Wrtie" };
	printf("QVBinFile %s -- FILE * %p\n", title != nullptr ? title : "",
		static_cast<void*>(fStream));
	const uint32 mode = static_cast<uint32>(fMode);
	// A closed stream has mode 3, past the table, and prints as "Error".
	printf("\tFile Mode %ld (%s)\n", static_cast<long>(fMode),
		mode <= QV_BIN_READ_WRITE ? kModeNames[mode] : "Error");
}
