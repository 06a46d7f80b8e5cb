// The message file: reading and writing records of flattened messages.
#include "QVMsgFile.h"

#include <cstdio>
#include <memory>
#include <new>

#include <zlib.h>

#include "QVMessage.h"

namespace {

// Stores flattened messages one after another behind a fixed header and reads them back in
// sequence or by index. Opening settles the mode, and the header routine for that mode sets the
// position of the first record; puts and gets check the mode before touching the file. Writing
// appends a record at the current position and then goes back to update the header's count, while
// both ways of reading end in one record decoder that works from the file position. Closing leaves
// the object ready to be opened again.
const int32 kReadMode = 0;
const int32 kWriteMode = 1;
// Matches neither mode test, so a closed object refuses every put and get.
const int32 kClosedMode = 3;
const uint32 kCompressedBit = 0x80000000u;
// zlib's deflate never gets better than about 1032 to 1.
const int64 kMaxInflateRatio = 1032;


// Answers null instead of throwing when memory runs out, so each caller has to test the result.
std::unique_ptr<char[]>
Allocate(int32 size)
{
	return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

}	// namespace


QVMsgFile::QVMsgFile()
	:
	fMode(kClosedMode),
	fSignature(0),
	fVersion(0),
	fFlags(0),
	fCount(0),
	fFirstMessagePosition(0),
	fCurrentIndex(0),
	fPacked(true),
	fFileSize(0)
{
}


QVMsgFile::~QVMsgFile()
{
	// Inside a destructor the virtual Close() that Abandon() calls is this class's own, not a
	// subclass's.
	Abandon();
}


bool
QVMsgFile::Open(const char* path, EQVBinOpenMode mode)
{
	if (path == nullptr || static_cast<uint32>(mode) > QV_BIN_WRITE)
		return false;

	Close();
	if (!fFile.Open(path, mode))
		return false;
	// The mode is kept as a plain number, so QV_BIN_READ and QV_BIN_WRITE must keep the values of
	// kReadMode and kWriteMode.
	fMode = mode;

	const bool good = mode == QV_BIN_WRITE ? _WriteHeader() : _ReadHeader();
	if (!good) {
		Close();
		return false;
	}
	return true;
}


bool
QVMsgFile::OpenReplacing(const char* path)
{
	Close();
	if (!fFile.OpenReplacing(path))
		return false;
	fMode = QV_BIN_WRITE;
	if (!_WriteHeader()) {
		// Close() alone would put the file with the incomplete header in place of the old one.
		Abandon();
		return false;
	}
	return true;
}


void
QVMsgFile::Abandon()
{
	// This has to come before Close(), which would otherwise complete the replacement.
	fFile.Abandon();
	Close();
}


void
QVMsgFile::Close()
{
	fFile.Close();
	// fPacked is left alone, so a file written after another was read follows the packing flag of
	// the one read.
	fMode = kClosedMode;
	fFirstMessagePosition = 0;
	fCurrentIndex = 0;
	fCount = 0;
	fFileSize = 0;
}


bool
QVMsgFile::PutMessage(QVMessage* message)
{
	if (fMode != kWriteMode || message == nullptr)
		return false;

	const int32 size = message->FlattenedSize();
	if (size <= 0)
		return false;
	std::unique_ptr<char[]> flat = Allocate(size);
	if (flat == nullptr || !message->Flatten(flat.get(), nullptr))
		return false;

	bool written = false;
	bool compressed = false;
	if (fPacked) {
		// One attempt into a fifth of the size: only records that shrink
		// that much are worth the inflating on every read.
		const int32 capacity = static_cast<int32>(size * 0.2 + 12);
		std::unique_ptr<char[]> packed = Allocate(capacity);
		uLongf packedSize = capacity;
		// A 1000-byte message gets 212 bytes of room. compress() answers an error when its result
		// does not fit, and the record is then written plain, as it also is when the buffer cannot
		// be allocated. The last test matters only for messages up to 20 bytes, where the fixed 12
		// bytes of room could let through a record that is no smaller.
		if (packed != nullptr
			&& compress(reinterpret_cast<Bytef*>(packed.get()), &packedSize,
				reinterpret_cast<const Bytef*>(flat.get()), size) == Z_OK
			&& packedSize + 4 < static_cast<uLongf>(size)) {
			compressed = true;
			const int32 packedLength = static_cast<int32>(packedSize);
			// A 1000-byte message packed into 150 bytes gets the first word 154 | 0x80000000 =
			// 0x8000009A, then the word 1000; the 4 added bytes are that second word.
			if (!fFile.Write32BE((packedLength + 4) | kCompressedBit)
				|| !fFile.Write32BE(size)
				|| !fFile.Write(packed.get(), packedLength))
				return false;
			written = true;
		}
	}
	if (!compressed)
		written = fFile.Write32BE(size) && fFile.Write(flat.get(), size);
	if (!written)
		return false;

	// While writing, fCurrentIndex is the number of records written, which _UpdateCount() stores
	// as the new count.
	fCurrentIndex++;
	return _UpdateCount();
}


bool
QVMsgFile::GetMessage(QVMessage* message)
{
	if (fMode != kReadMode || message == nullptr || fCurrentIndex >= fCount)
		return false;
	return _ReadRecord(message);
}


bool
QVMsgFile::GetMessage(QVMessage* message, int32 index)
{
	if (fMode != kReadMode || message == nullptr
		|| static_cast<uint32>(index) >= fCount)
		return false;
	if (!fFile.Seek(fFirstMessagePosition, QV_BIN_SEEK_SET))
		return false;

	// Each call walks from the first record, so the cost grows with the index: for index 2, two
	// records are skipped and the third is decoded.
	for (int32 i = 0; i < index; i++) {
		uint32 word;
		if (!fFile.ReadCheck32BE(word))
			return false;
		const int32 length = static_cast<int32>(word & ~kCompressedBit);
		const int32 position = fFile.Tell();
		// Comparing with the bytes left avoids adding position and length, which could overflow an
		// int32 because length may be as large as 0x7FFFFFFF.
		if (length == 0 || position < 0 || length > fFileSize - position
			|| !fFile.Seek(length, QV_BIN_SEEK_CUR))
			return false;
	}
	return _ReadRecord(message);
}


void
QVMsgFile::PrintToStream(const char* title)
{
	static const char* const kModeNames[] = { "Read Only", "Write Only" };
	printf("QVMsgFile %s\n", title != nullptr ? title : "");
	// The mode test keeps kClosedMode (3) from indexing past the two names.
	printf("\tFile Mode %ld (%s)\n", static_cast<long>(fMode),
		fMode == kReadMode || fMode == kWriteMode ? kModeNames[fMode] : "Error");
	printf("\tHeader : sig %ld -- vers %ld -- endianess %ld -- nb msg %ld\n",
		static_cast<long>(fSignature), static_cast<long>(fVersion),
		static_cast<long>(fFlags), static_cast<long>(fCount));
	printf("\tFirst Msg Pos %ld -- Current Index %ld\n",
		static_cast<long>(fFirstMessagePosition),
		static_cast<long>(fCurrentIndex));
}


bool
QVMsgFile::_WriteHeader()
{
	fSignature = kSignature;
	fVersion = kVersion;
	fFlags = fPacked ? (kFlags | kPackedFlag) : kFlags;
	fCount = 0;
	if (!fFile.Write32BE(fSignature) || !fFile.Write32BE(fVersion)
		|| !fFile.Write32BE(fFlags) || !fFile.Write32BE(fCount))
		return false;
	fFirstMessagePosition = fFile.Tell();
	return fFirstMessagePosition == kHeaderSize;
}


bool
QVMsgFile::_ReadHeader()
{
	if (!fFile.ReadCheck32BE(fSignature) || !fFile.ReadCheck32BE(fVersion)
		|| !fFile.ReadCheck32BE(fFlags) || !fFile.ReadCheck32BE(fCount))
		return false;
	fFirstMessagePosition = fFile.Tell();
	fFileSize = fFile.Size();
	if (fSignature != kSignature || fVersion == 0 || fVersion > kVersion
		|| (fFlags & 0x1F) != kFlags || fFileSize < fFirstMessagePosition)
		return false;
	// This only reports how the file was written; decoding goes by the top bit of each record's
	// own first word.
	fPacked = (fFlags & kPackedFlag) != 0;
	return true;
}


bool
QVMsgFile::_UpdateCount()
{
	const int32 position = fFile.Tell();
	if (position < 0)
		return false;
	// The count is the last word of the header, at 16 - 4 = 12.
	bool ok = fFile.Seek(fFirstMessagePosition - 4, QV_BIN_SEEK_SET);
	if (ok) {
		fCount = fCurrentIndex;
		ok = fFile.Write32BE(fCount);
	}
	// The way back is tried even when the count could not be written, because the next record goes
	// to the current position.
	return fFile.Seek(position, QV_BIN_SEEK_SET) && ok;
}


bool
QVMsgFile::_ReadRecord(QVMessage* message)
{
	uint32 word;
	if (!fFile.ReadCheck32BE(word))
		return false;
	const int32 length = static_cast<int32>(word & ~kCompressedBit);
	const int32 position = fFile.Tell();
	if (length == 0 || position < 0 || length > fFileSize - position)
		return false;

	if ((word & kCompressedBit) == 0) {
		if (length > kMaxMessageSize)
			return false;
		std::unique_ptr<char[]> flat = Allocate(length);
		if (flat == nullptr || !fFile.Read(flat.get(), length))
			return false;
		// The record counts as read even when its message is refused.
		fCurrentIndex++;
		return message->Unflatten(flat.get(), length);
	}

	// The stored length includes the size word, so a length of 154 leaves 150 bytes of zlib data.
	const int32 packedSize = length - 4;
	uint32 size;
	if (packedSize <= 0 || !fFile.ReadCheck32BE(size))
		return false;
	const int32 flatSize = static_cast<int32>(size);
	// The product is an int64 and cannot overflow. For 150 packed bytes a named size above 154800
	// is refused before its buffer is allocated; a size word above 0x7FFFFFFF has become negative
	// and fails the first test.
	if (flatSize <= 0 || flatSize > kMaxMessageSize
		|| flatSize > packedSize * kMaxInflateRatio)
		return false;

	std::unique_ptr<char[]> packed = Allocate(packedSize);
	if (packed == nullptr || !fFile.Read(packed.get(), packedSize))
		return false;
	std::unique_ptr<char[]> flat = Allocate(flatSize);
	if (flat == nullptr)
		return false;
	uLongf inflated = flatSize;
	// `inflated` goes in as the room available and comes back as the bytes produced, so data that
	// inflates to less than the named size is caught by the comparison.
	if (uncompress(reinterpret_cast<Bytef*>(flat.get()), &inflated,
			reinterpret_cast<const Bytef*>(packed.get()), packedSize) != Z_OK
		|| inflated != static_cast<uLongf>(flatSize))
		return false;
	fCurrentIndex++;
	return message->Unflatten(flat.get(), flatSize);
}
