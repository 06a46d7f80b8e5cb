// BBitmapStream over a byte copy of the bitmap in the common format.
#include "BitmapStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Bitmap.h"
#include "private/ImageCodecs.h"

using namespace translation_detail;

BBitmapStream::BBitmapStream(BBitmap* bitmap) : fBitmap(bitmap), fWritten(false), fPosition(0) {
  if (fBitmap == nullptr) return;
  BMallocIO buffer;
  if (WriteTranslatorBitmap(fBitmap, &buffer) == B_OK) {
    const uint8* bytes = static_cast<const uint8*>(buffer.Buffer());
    fData.assign(bytes, bytes + buffer.BufferLength());
  }
}

BBitmapStream::~BBitmapStream() { delete fBitmap; }

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size) {
  if (buffer == nullptr && size > 0) return B_BAD_VALUE;
  if (position < 0) return B_BAD_VALUE;
  if (static_cast<uint64>(position) >= fData.size()) return 0;
  size_t count = std::min(size, fData.size() - static_cast<size_t>(position));
  memcpy(buffer, fData.data() + position, count);
  return static_cast<ssize_t>(count);
}

ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size) {
  if ((buffer == nullptr && size > 0) || position < 0) return B_BAD_VALUE;
  if (size > static_cast<uint64>(kMaxInputBytes) ||
      static_cast<uint64>(position) + size > static_cast<uint64>(kMaxInputBytes))
    return B_NO_MEMORY;
  size_t end = static_cast<size_t>(position) + size;
  if (end > fData.size()) fData.resize(end, 0);
  if (size > 0) memcpy(fData.data() + position, buffer, size);
  fWritten = true;
  return static_cast<ssize_t>(size);
}

off_t BBitmapStream::Seek(off_t position, uint32 seekMode) {
  off_t base = 0;
  if (seekMode == SEEK_CUR)
    base = fPosition;
  else if (seekMode == SEEK_END)
    base = static_cast<off_t>(fData.size());
  else if (seekMode != SEEK_SET)
    return B_BAD_VALUE;
  if ((position > 0 && base > std::numeric_limits<off_t>::max() - position) || base + position < 0)
    return B_BAD_VALUE;
  fPosition = base + position;
  return fPosition;
}

off_t BBitmapStream::Position() const { return fPosition; }

status_t BBitmapStream::SetSize(off_t size) {
  if (size < 0 || size > kMaxInputBytes) return B_BAD_VALUE;
  fData.resize(static_cast<size_t>(size), 0);
  fWritten = true;
  return B_OK;
}

off_t BBitmapStream::Size() const { return static_cast<off_t>(fData.size()); }

status_t BBitmapStream::DetachBitmap(BBitmap** outBitmap) {
  if (outBitmap == nullptr) return B_BAD_VALUE;
  *outBitmap = nullptr;
  if (fWritten) {
    status_t status;
    BBitmap* decoded = DecodeTranslatorBitmap(fData.data(), fData.size(), &status);
    if (decoded == nullptr) return B_ERROR;
    delete fBitmap;
    fBitmap = decoded;
    fWritten = false;
  }
  if (fBitmap == nullptr) return B_ERROR;
  *outBitmap = fBitmap;
  fBitmap = nullptr;
  fData.clear();
  fPosition = 0;
  return B_OK;
}
