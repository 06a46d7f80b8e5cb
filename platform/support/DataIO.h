// Byte streams of the support kit: BDataIO (read/write), BPositionIO (with a
// position and random access), BMemoryIO over a fixed caller buffer and
// BMallocIO over a growing buffer it owns.
#ifndef PLATFORM_SUPPORT_DATA_IO_H
#define PLATFORM_SUPPORT_DATA_IO_H

#include <sys/types.h>
#include <cstdio>

#include "SupportDefs.h"

// A sequential stream. Read and Write answer the number of bytes moved, or a
// negative status code.
class BDataIO {
public:
  BDataIO();
  virtual ~BDataIO();

  virtual ssize_t Read(void* buffer, size_t size) = 0;
  virtual ssize_t Write(const void* buffer, size_t size) = 0;

  BDataIO(const BDataIO&) = delete;
  BDataIO& operator=(const BDataIO&) = delete;
};

// A stream with a position. Read and Write work at the position and move it;
// ReadAt and WriteAt leave it alone. Seek modes are SEEK_SET, SEEK_CUR and
// SEEK_END from <cstdio>.
class BPositionIO : public BDataIO {
public:
  BPositionIO();
  ~BPositionIO() override;

  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;

  virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
  virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

  // Answers the new position, or a negative status code.
  virtual off_t Seek(off_t position, uint32 seekMode) = 0;
  virtual off_t Position() const = 0;

  virtual status_t SetSize(off_t size);
  virtual status_t GetSize(off_t* size) const;
};

// A stream over a buffer the caller owns. Its size never grows past the
// buffer's length; a stream made over a const buffer refuses writes.
class BMemoryIO : public BPositionIO {
public:
  BMemoryIO(void* data, size_t length);
  BMemoryIO(const void* data, size_t length);
  ~BMemoryIO() override;

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;

  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;

  // Sets the readable length; it cannot pass the buffer's length.
  status_t SetSize(off_t size) override;

private:
  bool fReadOnly;
  char* fBuffer;
  size_t fLength;     // bytes of valid data
  size_t fBufferSize; // capacity of the caller's buffer
  size_t fPosition;
};

// A stream over a buffer it owns and grows in steps of the block size.
// Writing past the end grows the buffer and zero-fills any gap.
class BMallocIO : public BPositionIO {
public:
  BMallocIO();
  ~BMallocIO() override;

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;

  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;

  status_t SetSize(off_t size) override;

  void SetBlockSize(size_t blockSize);

  // The data (NULL while empty) and its length. The pointer stays valid
  // until the next call that changes the size.
  const void* Buffer() const;
  size_t BufferLength() const;

private:
  char* fData;
  size_t fLength;
  size_t fMallocSize;
  size_t fBlockSize;
  size_t fPosition;
};

#endif
