// Byte streams of the support kit: position handling and the memory streams.
#include "DataIO.h"

#include <cstdlib>
#include <cstring>
#include <limits>

// Builds sequential Read and Write on the positional ReadAt and WriteAt, and implements two
// streams over memory. The base class asks for the position, moves bytes there and then seeks past
// what was moved. Both memory streams share the same helpers for seeking and reading but differ in
// writing: one clips to a fixed capacity, the other grows its buffer through SetSize. A position
// may lie past the end of the data, where a read answers 0. Nothing here locks, so threads sharing
// a stream must take turns themselves.
BDataIO::BDataIO() = default;
BDataIO::~BDataIO() = default;

BPositionIO::BPositionIO() = default;
BPositionIO::~BPositionIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
  off_t position = Position();
  ssize_t result = ReadAt(position, buffer, size);
  // A failure or an end of data (0) leaves the position where it was; a short read moves it only
  // by the bytes delivered.
  if (result > 0)
    Seek(position + result, SEEK_SET);
  return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
  off_t position = Position();
  ssize_t result = WriteAt(position, buffer, size);
  if (result > 0)
    Seek(position + result, SEEK_SET);
  return result;
}

status_t BPositionIO::SetSize(off_t)
{
  // The default for streams that cannot be resized; both memory streams override it.
  return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
  if (size == nullptr)
    return B_BAD_VALUE;
  // Measure by seeking to the end and back; Seek is not const, but the
  // position is restored before returning.
  BPositionIO* self = const_cast<BPositionIO*>(this);
  off_t current = self->Position();
  off_t end = self->Seek(0, SEEK_END);
  // A negative answer is already a status code, so it is passed on and *size stays unwritten.
  if (end < 0)
    return (status_t)end;
  self->Seek(current, SEEK_SET);
  *size = end;
  return B_OK;
}

namespace {

// Answers the new position for a seek request, or -1 when it is negative
// or the mode is unknown.
off_t SeekTarget(off_t position, uint32 mode, size_t current, size_t length)
{
  off_t base;
  switch (mode) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = (off_t)current; break;
    case SEEK_END: base = (off_t)length; break;
    default: return -1;
  }
  // Tested by subtraction, because the sum itself could overflow. A negative position needs no
  // such test, as it only lowers the base.
  if (position > 0 && base > std::numeric_limits<off_t>::max() - position)
    return -1;
  off_t target = base + position;
  // With length 100, SEEK_END and -30 give 70, while -101 falls below zero and is refused.
  return target < 0 ? -1 : target;
}

// Moves the position of a memory stream as Seek asks.
off_t SeekMemory(size_t& current, off_t position, uint32 mode, size_t length)
{
  off_t target = SeekTarget(position, mode, current, length);
  if (target < 0)
    return B_BAD_VALUE;
  // The target is not held to the length. A later BMallocIO write there fills the gap with zeros.
  current = (size_t)target;
  return target;
}

// Copies up to size bytes from data (length bytes long) at position.
ssize_t ReadMemory(const char* data, size_t length, off_t position,
                   void* buffer, size_t size)
{
  if (buffer == nullptr || position < 0)
    return B_BAD_VALUE;
  // Also keeps an empty BMallocIO, whose data pointer is null, away from the memcpy.
  if ((uint64)position >= length)
    return 0;
  // With length 10 and position 7, a request for 8 bytes is cut to 3.
  size_t available = length - (size_t)position;
  if (size > available)
    size = available;
  memcpy(buffer, data + position, size);
  return (ssize_t)size;
}

}  // namespace

// BMemoryIO

BMemoryIO::BMemoryIO(void* data, size_t length)
  : fReadOnly(false), fBuffer(static_cast<char*>(data)), fLength(length),
    fBufferSize(length), fPosition(0)
{
}

// The const is cast away only to share the field; fReadOnly makes WriteAt and SetSize refuse
// before they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
  : fReadOnly(true), fBuffer(const_cast<char*>(static_cast<const char*>(data))),
    fLength(length), fBufferSize(length), fPosition(0)
{
}

BMemoryIO::~BMemoryIO() = default;

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
  return ReadMemory(fBuffer, fLength, position, buffer, size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
  if (fReadOnly)
    return B_NOT_ALLOWED;
  if (buffer == nullptr || position < 0)
    return B_BAD_VALUE;
  // Measured against the capacity, not the valid length, so a stream shortened by SetSize can be
  // written longer again.
  if ((uint64)position >= fBufferSize)
    return 0;
  size_t room = fBufferSize - (size_t)position;
  if (size > room)
    size = room;
  memcpy(fBuffer + position, buffer, size);
  // After SetSize(4) on a 10-byte buffer, writing 3 bytes at 5 makes the length 8; byte 4 keeps
  // what the buffer held.
  if ((size_t)position + size > fLength)
    fLength = (size_t)position + size;
  return (ssize_t)size;
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
  return SeekMemory(fPosition, position, seekMode, fLength);
}

off_t BMemoryIO::Position() const
{
  return (off_t)fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
  if (fReadOnly)
    return B_NOT_ALLOWED;
  if (size < 0 || (uint64)size > fBufferSize)
    return B_ERROR;
  fLength = (size_t)size;
  return B_OK;
}

// BMallocIO

BMallocIO::BMallocIO()
  : fData(nullptr), fLength(0), fMallocSize(0), fBlockSize(256), fPosition(0)
{
}

BMallocIO::~BMallocIO()
{
  free(fData);
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
  return ReadMemory(fData, fLength, position, buffer, size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
  if (buffer == nullptr || position < 0)
    return B_BAD_VALUE;
  // An empty write past the end must not grow the stream.
  if (size == 0)
    return 0;
  // Keeps the sum below from wrapping around to a small end.
  if ((uint64)position > std::numeric_limits<size_t>::max() - size)
    return B_BAD_VALUE;
  size_t end = (size_t)position + size;
  if (end > fLength) {
    status_t status = SetSize((off_t)end);
    if (status != B_OK)
      return status;
  }
  memcpy(fData + position, buffer, size);
  return (ssize_t)size;
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
  return SeekMemory(fPosition, position, seekMode, fLength);
}

off_t BMallocIO::Position() const
{
  return (off_t)fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
  if (size < 0)
    return B_BAD_VALUE;
  size_t newLength = (size_t)size;
  if (newLength == 0) {
    free(fData);
    fData = nullptr;
    fLength = 0;
    fMallocSize = 0;
    return B_OK;
  }
  // Shrinking to a length above zero keeps the allocation, so growing again within it needs no
  // realloc.
  if (newLength > fMallocSize) {
    size_t block = fBlockSize ? fBlockSize : 1;
    // Rounds up to whole blocks: 300 bytes with a block of 256 take 512.
    size_t newSize = (newLength + block - 1) / block * block;
    // Grow at least by half the current size so that many small writes stay
    // linear overall.
    if (newSize < fMallocSize + fMallocSize / 2)
      newSize = (fMallocSize + fMallocSize / 2 + block - 1) / block * block;
    // Held apart from fData, because a failed realloc leaves the old block allocated and still
    // owned by the stream.
    char* grown = static_cast<char*>(realloc(fData, newSize));
    if (grown == nullptr)
      return B_NO_MEMORY;
    fData = grown;
    fMallocSize = newSize;
  }
  if (newLength > fLength)
    memset(fData + fLength, 0, newLength - fLength);
  fLength = newLength;
  return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
  // SetSize divides by the block size, so it must not be zero. The new size takes effect at the
  // next growth.
  fBlockSize = blockSize ? blockSize : 1;
}

const void* BMallocIO::Buffer() const
{
  return fData;
}

size_t BMallocIO::BufferLength() const
{
  return fLength;
}
