// BBitmapStream over a byte copy of the bitmap in the common format.
#include "BitmapStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Bitmap.h"
#include "TranslatorFormats.h"
#include "private/ImageCodecs.h"

using namespace translation_detail;

// Presents a bitmap as a seekable stream of bytes and turns bytes written to it back into a
// bitmap. The copy in fData is made late, by _LayOut at the first ReadAt, WriteAt or SetSize;
// until then Size works out the length. fWritten tells which side is current: while it is false
// fBitmap holds the picture, and once it is true DetachBitmap must decode fData. Without a bitmap
// fLaidOut starts true, which keeps _LayOut and Size from using a null fBitmap.
BBitmapStream::BBitmapStream(BBitmap* bitmap)
    : fBitmap(bitmap), fWritten(false), fLaidOut(bitmap == nullptr), fPosition(0) {}

void BBitmapStream::_LayOut() {
  if (fLaidOut) return;
  // Set before the bitmap is written into this same stream, because WriteAt calls _LayOut again
  // and would otherwise recurse.
  fLaidOut = true;
  // The header and pixels are laid out in the stream's own bytes when it
  // is first read, sized or written: a translator that takes the bitmap
  // itself never needs the copy.
  const off_t position = fPosition;
  fPosition = 0;
  fData.reserve(kTranslatorBitmapHeaderSize + static_cast<size_t>(fBitmap->BitsLength()));
  if (WriteTranslatorBitmap(fBitmap, this) != B_OK) fData.clear();
  // The layout's own writes set the flag; left set, it would make Bitmap() answer null for an
  // untouched bitmap.
  fWritten = false;
  fPosition = position;
}

BBitmapStream::~BBitmapStream() { delete fBitmap; }

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size) {
  if (buffer == nullptr && size > 0) return B_BAD_VALUE;
  if (position < 0) return B_BAD_VALUE;
  _LayOut();
  // Also keeps the subtraction below from wrapping.
  if (static_cast<uint64>(position) >= fData.size()) return 0;
  size_t count = std::min(size, fData.size() - static_cast<size_t>(position));
  memcpy(buffer, fData.data() + position, count);
  return static_cast<ssize_t>(count);
}

ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size) {
  if ((buffer == nullptr && size > 0) || position < 0) return B_BAD_VALUE;
  // Size is tested alone first so that the sum cannot wrap.
  if (size > static_cast<uint64>(kMaxInputBytes) ||
      static_cast<uint64>(position) + size > static_cast<uint64>(kMaxInputBytes))
    return B_NO_MEMORY;
  _LayOut();
  size_t end = static_cast<size_t>(position) + size;
  // A write past the end fills the gap with zeros.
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
    base = Size();
  else if (seekMode != SEEK_SET)
    return B_BAD_VALUE;
  // The base is not negative, so only a positive offset can overflow. A position past the end is
  // allowed.
  if ((position > 0 && base > std::numeric_limits<off_t>::max() - position) || base + position < 0)
    return B_BAD_VALUE;
  fPosition = base + position;
  return fPosition;
}

off_t BBitmapStream::Position() const { return fPosition; }

status_t BBitmapStream::SetSize(off_t size) {
  if (size < 0 || size > kMaxInputBytes) return B_BAD_VALUE;
  _LayOut();
  fData.resize(static_cast<size_t>(size), 0);
  fWritten = true;
  return B_OK;
}

off_t BBitmapStream::Size() const {
  // Before the layout, what it will hold.
  if (!fLaidOut)
    return fBitmap->InitCheck() == B_OK
               ? static_cast<off_t>(kTranslatorBitmapHeaderSize) + fBitmap->BitsLength()
               : 0;
  return static_cast<off_t>(fData.size());
}

status_t BBitmapStream::DetachBitmap(BBitmap** outBitmap) {
  if (outBitmap == nullptr) return B_BAD_VALUE;
  *outBitmap = nullptr;
  if (fWritten) {
    status_t status;
    BBitmap* decoded = DecodeTranslatorBitmap(fData.data(), fData.size(), &status);
    // Decoding comes before the delete, so a failure leaves the stream's bitmap and bytes as they
    // were.
    if (decoded == nullptr) return B_ERROR;
    delete fBitmap;
    fBitmap = decoded;
    fWritten = false;
  }
  if (fBitmap == nullptr) return B_ERROR;
  *outBitmap = fBitmap;
  fBitmap = nullptr;
  fData.clear();
  // The stream goes on as an empty one, with no bitmap left to lay out.
  fLaidOut = true;
  fPosition = 0;
  return B_OK;
}
