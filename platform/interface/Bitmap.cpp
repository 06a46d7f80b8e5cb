// BBitmap: pixel storage and colour-space conversion.
#include "Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "DrawingTarget.h"
#include "Message.h"
#include "TypeConstants.h"
#include "SystemPalette.h"
#include "View.h"

namespace {

// Bitmaps are capped so that BitsLength() fits its 32-bit result.
const int64 kMaxBitsLength = INT32_MAX;

// A result of 0 marks a space the layer cannot store. Init turns that into a bitmap that is not
// B_OK, so code that runs after the status check can divide by this value.
int32 TargetBytesPerPixel(color_space space) {
  switch (space) {
    case B_RGB32:
    case B_RGBA32: return 4;
    case B_CMAP8: return 1;
    default: return 0;
  }
}

// Bytes per pixel of data handed to SetBits/ImportBits, 0 when unsupported.
size_t SourceBytesPerPixel(color_space space, bool legacyRGB32) {
  switch (space) {
    // SetBits passes true and reads B_RGB32 as packed 3-byte pixels. ImportBits passes false and
    // gets the 4-byte layout. ReadPixel must be given the same flag, or its byte positions would
    // not fit this step.
    case B_RGB32: return legacyRGB32 ? 3 : 4;
    case B_RGBA32:
    case B_RGB32_BIG:
    case B_RGBA32_BIG: return 4;
    case B_RGB24:
    case B_RGB24_BIG: return 3;
    case B_CMAP8:
    case B_GRAY8: return 1;
    default: return 0;
  }
}

// One source pixel as a colour; `index` is its palette index for B_CMAP8.
rgb_color ReadPixel(const uint8* p, color_space space, bool legacyRGB32) {
  switch (space) {
    case B_RGB32:
      // The fourth byte travels along unchanged; it means nothing as alpha.
      if (legacyRGB32) return rgb_color{p[0], p[1], p[2], 255};
      return rgb_color{p[2], p[1], p[0], p[3]};
    case B_RGBA32: return rgb_color{p[2], p[1], p[0], p[3]};
    // The big layouts put the fourth channel first: the bytes 255, 16, 32, 48 give alpha 255, red
    // 16, green 32, blue 48.
    case B_RGB32_BIG: return rgb_color{p[1], p[2], p[3], p[0]};
    case B_RGBA32_BIG: return rgb_color{p[1], p[2], p[3], p[0]};
    case B_RGB24: return rgb_color{p[2], p[1], p[0], 255};
    case B_RGB24_BIG: return rgb_color{p[0], p[1], p[2], 255};
    case B_CMAP8: return SystemPalette::ColorForIndex(p[0]);
    case B_GRAY8: return rgb_color{p[0], p[0], p[0], 255};
    default: return rgb_color{0, 0, 0, 255};
  }
}

// Archives of bitmaps come from other programs (drops, the clipboard).
const bool kArchiveRegistered = register_instantiation_func("BBitmap", &BBitmap::Instantiate) == B_OK;

// The larger copies of bitmaps that views draw into on a high-density
// screen (see BitmapAccess), kept beside the bitmaps under one lock.
// sAnyScaledCopy stays false at scale 1, where nothing here is used.
std::mutex sScaledLock;
// The key is the bitmap's address, so the destructor has to erase the entry; otherwise a later
// bitmap allocated at the same address would pick up a stale copy.
std::unordered_map<const BBitmap*, interface_private::ScaledCopy> sScaledCopies;
// Lets the common paths skip the mutex entirely. It is set once an entry has been inserted and
// does not go back to false, even when the map becomes empty again.
std::atomic<bool> sAnyScaledCopy{false};
// Set while the drawing engine reads a bitmap's pixels, which hands
// nothing out.
thread_local bool tEngineReads = false;

// Bits() hands the pixels out, and the caller may write into them: they are
// kept as they are now, to tell later whether the copy still shows them.
void NoteHandedOut(const BBitmap* bitmap) {
  std::lock_guard<std::mutex> guard(sScaledLock);
  auto found = sScaledCopies.find(bitmap);
  if (found == sScaledCopies.end()) return;
  interface_private::ScaledCopy& copy = found->second;
  // Only the first hand-out takes a snapshot. A second one could record pixels the caller has
  // already changed, and Settle would then compare the changes with themselves and miss them.
  if (!copy.current || copy.handedOut) return;
  // OwnBits, not Bits(): the lock is already held here and std::mutex is not recursive, so coming
  // back into this function on the same thread must be avoided.
  const auto* bits = static_cast<const uint8*>(interface_private::BitmapAccess::OwnBits(bitmap));
  copy.handedOutCopy.assign(bits, bits + bitmap->BitsLength());
  copy.handedOut = true;
}

// The pixels were changed other than by the views: the copy no longer
// shows them.
void ScaledCopyOutdated(const BBitmap* bitmap) {
  if (!sAnyScaledCopy.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(sScaledLock);
  auto found = sScaledCopies.find(bitmap);
  if (found == sScaledCopies.end()) return;
  found->second.current = false;
  found->second.handedOut = false;
  found->second.handedOutCopy.clear();
}

}  // namespace

BBitmap::BBitmap(BMessage* archive) {
  (void)kArchiveRegistered;
  BRect bounds;
  int32 space = 0;
  int32 bytesPerRow = 0;
  int32 flags = 0;
  const void* data = nullptr;
  ssize_t size = 0;
  // bytesPerRow must be positive here, which also keeps out B_ANY_BYTES_PER_ROW (-1). Init
  // therefore uses exactly the row length that the size check below is made with.
  if (archive == nullptr || archive->FindRect("bounds", &bounds) != B_OK ||
      archive->FindInt32("color_space", &space) != B_OK ||
      archive->FindInt32("bytes_per_row", &bytesPerRow) != B_OK || bytesPerRow <= 0 ||
      archive->FindData("bits", B_RAW_TYPE, &data, &size) != B_OK || data == nullptr ||
      !bounds.IsValid() || !std::isfinite(bounds.Width()) || !std::isfinite(bounds.Height())) {
    Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
    return;
  }
  // Only the spaces this layer keeps are taken; any other number is no
  // colour space at all.
  if (space != B_RGB32 && space != B_RGBA32 && space != B_CMAP8) {
    Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
    return;
  }
  archive->FindInt32("flags", &flags);
  // The pixels must be there before any memory is asked for them, so that
  // a small archive cannot claim a huge bitmap.
  double rows = std::floor(bounds.Height()) + 1.0;
  // Done in double so that huge bounds cannot overflow an integer. Bounds 9 wide and 4 high with
  // 40 bytes a row are 5 rows, so at least 200 bytes of data are required.
  if (rows * double(bytesPerRow) > double(size)) {
    Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
    fStatus = B_BAD_DATA;
    return;
  }
  // The bounds are moved to (0, 0) and cut to whole pixels. The accepts-views flag is dropped, so
  // a bitmap rebuilt from an archive takes no child views.
  Init(BRect(0, 0, std::floor(bounds.Width()), std::floor(bounds.Height())),
       uint32(flags) & ~uint32(B_BITMAP_ACCEPTS_VIEWS), color_space(space), bytesPerRow);
  // fBits.size() is rows times bytes per row, the same product that was checked against the
  // archived size, so the copy stays within the data. Extra archived bytes are ignored.
  if (fStatus == B_OK) memcpy(fBits.data(), data, fBits.size());
}

status_t BBitmap::Archive(BMessage* into, bool deep) const {
  if (into == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return fStatus;
  // Each step runs only if the one before it succeeded, and the first error is returned. On
  // failure the message may already hold some of the items.
  status_t status = BArchivable::Archive(into, deep);
  if (status == B_OK) status = into->AddString("class", "BBitmap");
  if (status == B_OK) status = into->AddRect("bounds", fBounds);
  if (status == B_OK) status = into->AddInt32("color_space", int32(fColorSpace));
  if (status == B_OK) status = into->AddInt32("bytes_per_row", fBytesPerRow);
  if (status == B_OK) status = into->AddInt32("flags", int32(fFlags));
  if (status == B_OK)
    status = into->AddData("bits", B_RAW_TYPE, fBits.data(), ssize_t(fBits.size()), true);
  return status;
}

BArchivable* BBitmap::Instantiate(BMessage* archive) {
  if (!validate_instantiation(archive, "BBitmap")) return nullptr;
  BBitmap* bitmap = new (std::nothrow) BBitmap(archive);
  // The constructor reports bad data only through InitCheck(), so a half-made object is deleted
  // here and callers see either a usable bitmap or null.
  if (bitmap != nullptr && bitmap->InitCheck() != B_OK) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow) {
  Init(bounds, flags, colorSpace, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews, bool needsContiguous) {
  uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
                 (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
  Init(bounds, flags, colorSpace, B_ANY_BYTES_PER_ROW);
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous) {
  if (source == nullptr || source->InitCheck() != B_OK) {
    // B_NO_COLOR_SPACE has no pixel size, so Init sets its defaults and leaves the status at
    // B_BAD_VALUE. This gives every field a defined value in a bitmap that cannot be used.
    Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
    return;
  }
  uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
                 (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
  // Passing on the source's row length, padding included, gives both buffers the same size and
  // layout, so a single memcpy is enough.
  Init(source->Bounds(), flags, source->ColorSpace(), source->BytesPerRow());
  if (fStatus != B_OK) return;
  memcpy(fBits.data(), source->fBits.data(), fBits.size());
  if (!sAnyScaledCopy.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(sScaledLock);
  auto found = sScaledCopies.find(source);
  if (found == sScaledCopies.end()) return;
  // The source may have been written through a pointer from Bits() since its copy was made.
  // Settling first keeps an outdated larger picture from being passed on to the new bitmap.
  interface_private::BitmapAccess::Settle(found->second, source);
  if (!found->second.current) return;
  interface_private::ScaledCopy copy;
  copy.bits = found->second.bits;
  copy.scale = found->second.scale;
  copy.bytesPerRow = found->second.bytesPerRow;
  copy.current = true;
  sScaledCopies.emplace(this, std::move(copy));
}

BBitmap::~BBitmap() {
  // Views drawing into the bitmap go with it.
  while (!fChildren.empty()) {
    BView* view = fChildren.back();
    RemoveChild(view);
    delete view;
  }
  if (sAnyScaledCopy.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> guard(sScaledLock);
    sScaledCopies.erase(this);
  }
}

// Fills in every field with the values of a failed bitmap first and sets B_OK only as the last
// step, so each early return leaves zero sizes and an error status behind.
void BBitmap::Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow) {
  fWidth = 0;
  fHeight = 0;
  fBytesPerRow = 0;
  fColorSpace = colorSpace;
  fFlags = flags;
  fLockCount = 0;
  fStatus = B_BAD_VALUE;
  fBounds = BRect();

  int32 bpp = TargetBytesPerPixel(colorSpace);
  if (bpp == 0 || !bounds.IsValid() || !std::isfinite(bounds.Width()) ||
      !std::isfinite(bounds.Height()))
    return;
  // Bounds are inclusive: a width of 9 means 10 pixels. The limit is tested while the values are
  // still doubles, because converting an out-of-range double to an integer is undefined.
  double width = std::floor(bounds.Width()) + 1.0;
  double height = std::floor(bounds.Height()) + 1.0;
  if (width > kMaxBitsLength || height > kMaxBitsLength) {
    fStatus = B_NO_MEMORY;
    return;
  }
  int64 w = static_cast<int64>(width);
  int64 h = static_cast<int64>(height);
  // Rounds up to a multiple of 4: 10 pixels of B_CMAP8 need 10 bytes and get 12. A row length
  // given by the caller is used as it is, provided that it holds all the pixels.
  int64 minRow = (w * bpp + 3) & ~int64(3);
  int64 row = bytesPerRow == B_ANY_BYTES_PER_ROW ? minRow : bytesPerRow;
  if (row < w * bpp) return;
  // Both factors are at most INT32_MAX when they are multiplied, so the product fits in int64 and
  // the comparison can be relied on.
  if (row > kMaxBitsLength || h * row > kMaxBitsLength) {
    fStatus = B_NO_MEMORY;
    return;
  }
  try {
    fBits.assign(static_cast<size_t>(h * row), 0);
  } catch (const std::bad_alloc&) {
    fStatus = B_NO_MEMORY;
    return;
  }
  // In the 32-bit spaces 0xff in every byte is white with full alpha. In B_CMAP8 a byte is a
  // palette index, so it needs a value of its own.
  if (flags & B_BITMAP_CLEAR_TO_WHITE)
    std::fill(fBits.begin(), fBits.end(), colorSpace == B_CMAP8 ? uint8(63) : uint8(0xff));
  fWidth = static_cast<int32>(w);
  fHeight = static_cast<int32>(h);
  fBytesPerRow = static_cast<int32>(row);
  fBounds = BRect(0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1));
  fStatus = B_OK;
}

status_t BBitmap::InitCheck() const { return fStatus; }
bool BBitmap::IsValid() const { return fStatus == B_OK; }

void* BBitmap::Bits() const {
  if (fStatus != B_OK) return nullptr;
  // A writable pointer leaves the class here, so the pixels are recorded for a later comparison.
  // Reads made through OwnBits skip this, both to save the snapshot and because they may run with
  // sScaledLock held.
  if (sAnyScaledCopy.load(std::memory_order_acquire) && !tEngineReads) NoteHandedOut(this);
  return const_cast<uint8*>(fBits.data());
}

int32 BBitmap::BitsLength() const { return static_cast<int32>(fBits.size()); }
int32 BBitmap::BytesPerRow() const { return fBytesPerRow; }
BRect BBitmap::Bounds() const { return fBounds; }
color_space BBitmap::ColorSpace() const { return fColorSpace; }
uint32 BBitmap::Flags() const { return fFlags; }

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace) {
  if (fStatus != B_OK || data == nullptr || length <= 0 || offset < 0) return;
  const uint8* bytes = static_cast<const uint8*>(data);
  // B_RGB32 is kept out of the direct copy even for a B_RGB32 bitmap, because its data arrives
  // here as 3-byte pixels and must go through Convert.
  if (colorSpace == fColorSpace && colorSpace != B_RGB32) {
    // Must come before the subtraction below, which is unsigned and would wrap to a huge count for
    // an offset past the end.
    if (offset >= BitsLength()) return;
    size_t count = std::min<size_t>(static_cast<size_t>(length), fBits.size() - offset);
    memcpy(fBits.data() + offset, bytes, count);
    ScaledCopyOutdated(this);
    return;
  }
  Convert(bytes, static_cast<size_t>(length), 0, offset, colorSpace, true);
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
                             color_space colorSpace) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (data == nullptr || length < 0 || offset < 0) return B_BAD_VALUE;
  size_t sourceRow = bytesPerRow == B_ANY_BYTES_PER_ROW ? 0 : static_cast<size_t>(bytesPerRow);
  // A padded source row must hold a full row of pixels. An unsupported space has pixel size 0 and
  // can pass this test; Convert then rejects it with B_BAD_VALUE.
  if (bytesPerRow != B_ANY_BYTES_PER_ROW &&
      (bytesPerRow < 0 || sourceRow < SourceBytesPerPixel(colorSpace, false) * fWidth))
    return B_BAD_VALUE;
  return Convert(static_cast<const uint8*>(data), static_cast<size_t>(length), sourceRow, offset,
                 colorSpace, false);
}

status_t BBitmap::ImportBits(const BBitmap* bitmap) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (bitmap == nullptr || bitmap->InitCheck() != B_OK) return B_BAD_VALUE;
  if (bitmap->fWidth != fWidth || bitmap->fHeight != fHeight) return B_BAD_VALUE;
  return ImportBits(bitmap->Bits(), bitmap->BitsLength(), bitmap->BytesPerRow(), 0,
                    bitmap->ColorSpace());
}

status_t BBitmap::Convert(const uint8* data, size_t length, size_t sourceBytesPerRow,
                          int32 offset, color_space colorSpace, bool legacyRGB32) {
  size_t sbpp = SourceBytesPerPixel(colorSpace, legacyRGB32);
  if (sbpp == 0) return B_BAD_VALUE;
  // Comes after the format check, so a call refused for its colour space leaves the larger picture
  // in use.
  ScaledCopyOutdated(this);
  int32 tbpp = TargetBytesPerPixel(fColorSpace);
  // Only these spaces carry a real alpha; in the others the fourth byte is
  // no transparency when it comes to picking a palette index.
  bool hasAlpha = colorSpace == B_RGBA32 || colorSpace == B_RGBA32_BIG;
  // Turns the byte offset into a pixel position. With 40 bytes a row and 4 a pixel, offset 84 is
  // row 2, column 1. An offset inside a pixel is rounded down to that pixel's start.
  int64 row = offset / fBytesPerRow;
  int64 column = (offset % fBytesPerRow) / tbpp;
  // The offset can point into row padding: with 10 one-byte pixels in rows of 12, offset 11 gives
  // column 11, which moves on to the start of the next row.
  if (column >= fWidth) {
    row++;
    column = 0;
  }
  // Source pixel p of a padded source sits at its row's start plus its column.
  for (size_t p = 0;; p++) {
    // For 3-byte pixels, 10 to a row of 32 bytes, pixel 12 is at 1 * 32 + 2 * 3 = 38. A row length
    // of 0 stands for packed data.
    size_t at = sourceBytesPerRow == 0
                    ? p * sbpp
                    : (p / fWidth) * sourceBytesPerRow + (p % fWidth) * sbpp;
    // Ends the loop at the first pixel that is not wholly in the data or at the bottom of the
    // bitmap. A trailing partial pixel is dropped, and the result is still B_OK.
    if (at + sbpp > length || row >= fHeight) break;
    rgb_color color = ReadPixel(data + at, colorSpace, legacyRGB32);
    uint8* target = fBits.data() + row * fBytesPerRow + column * tbpp;
    if (fColorSpace == B_CMAP8) {
      if (!hasAlpha) color.alpha = 255;
      // Palette to palette keeps the index itself; going through the colour and back would need a
      // search and need not return the same index.
      target[0] = colorSpace == B_CMAP8 ? data[at] : SystemPalette::IndexForColor(color);
    } else {
      target[0] = color.blue;
      target[1] = color.green;
      target[2] = color.red;
      target[3] = color.alpha;
    }
    if (++column >= fWidth) {
      column = 0;
      row++;
    }
  }
  return B_OK;
}

void BBitmap::AddChild(BView* view) {
  if (view == nullptr || !(fFlags & B_BITMAP_ACCEPTS_VIEWS)) return;
  // A view already in the list is not attached again, and one that fails to attach is not listed,
  // so the list holds only attached views.
  if (std::find(fChildren.begin(), fChildren.end(), view) == fChildren.end() &&
      interface_private::AttachViewToBitmap(view, this))
    fChildren.push_back(view);
}

// Detaches the view without deleting it; the caller has it back afterwards. Returns false for a
// view that is not in the list.
bool BBitmap::RemoveChild(BView* view) {
  auto it = std::find(fChildren.begin(), fChildren.end(), view);
  if (it == fChildren.end()) return false;
  fChildren.erase(it);
  interface_private::DetachViewFromBitmap(view);
  return true;
}

int32 BBitmap::CountChildren() const { return static_cast<int32>(fChildren.size()); }

BView* BBitmap::ChildAt(int32 index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return fChildren[index];
}

bool BBitmap::Lock() {
  fLock.lock();
  // Written only once the mutex is held. The same thread may lock again, and fLockCount records
  // how deep it is.
  fLockOwner = std::this_thread::get_id();
  fLockCount++;
  return true;
}

void BBitmap::Unlock() {
  if (!IsLocked()) return;
  // The owner is cleared while the mutex is still held; done after the unlock, it could wipe the
  // id of the next thread to lock. After two Lock() calls the first Unlock() leaves the owner set
  // and the second clears it.
  if (--fLockCount == 0) fLockOwner = std::thread::id();
  fLock.unlock();
}

status_t BBitmap::SetLargerPicture(const BBitmap* picture) {
  const auto wide = [](color_space space) { return space == B_RGB32 || space == B_RGBA32; };
  if (fStatus != B_OK || picture == nullptr || picture->InitCheck() != B_OK ||
      !wide(fColorSpace) || !wide(picture->fColorSpace))
    return B_BAD_VALUE;
  // Integer division, so the product is tested too: 64 over 32 gives 2 and passes, while 65 over
  // 32 also gives 2 but 2 * 32 is not 65.
  const int32 scale = picture->fWidth / fWidth;
  if (scale < 2 || scale > 16 || picture->fWidth != scale * fWidth ||
      picture->fHeight != scale * fHeight)
    return B_BAD_VALUE;
  interface_private::ScaledCopy copy;
  copy.scale = scale;
  // The copy is stored without padding, while the picture may have longer rows, hence the copying
  // row by row. All this happens before the lock is taken, which keeps the locked part short.
  copy.bytesPerRow = picture->fWidth * 4;
  try {
    copy.bits.resize(static_cast<size_t>(copy.bytesPerRow) * picture->fHeight);
  } catch (const std::bad_alloc&) {
    return B_NO_MEMORY;
  }
  for (int32 y = 0; y < picture->fHeight; y++)
    memcpy(copy.bits.data() + static_cast<size_t>(y) * copy.bytesPerRow,
           picture->fBits.data() + static_cast<size_t>(y) * picture->fBytesPerRow,
           static_cast<size_t>(copy.bytesPerRow));
  copy.current = true;
  std::lock_guard<std::mutex> guard(sScaledLock);
  auto found = sScaledCopies.find(this);
  if (found != sScaledCopies.end() && found->second.scale == scale &&
      found->second.bits.size() == copy.bits.size()) {
    // Written over the copy in place: a drawing still reading the pixels
    // it was handed keeps reading live memory.
    interface_private::ScaledCopy& kept = found->second;
    std::memcpy(kept.bits.data(), copy.bits.data(), copy.bits.size());
    kept.current = true;
    kept.handedOut = false;
    kept.handedOutCopy.clear();
    return B_OK;
  }
  // Reached when there is no entry yet or its scale or size differs. The pixel buffer is replaced,
  // so pointers to the old one end here.
  sScaledCopies[this] = std::move(copy);
  sAnyScaledCopy.store(true, std::memory_order_release);
  return B_OK;
}

BBitmap* BBitmap::LargerPicture(int32 scale) const {
  if (fStatus != B_OK || scale < 2 || !sAnyScaledCopy.load(std::memory_order_acquire))
    return nullptr;
  std::lock_guard<std::mutex> guard(sScaledLock);
  auto found = sScaledCopies.find(this);
  if (found == sScaledCopies.end() || found->second.scale != scale) return nullptr;
  interface_private::ScaledCopy& copy = found->second;
  // Checks for writes made through Bits() since the picture was set, so that a picture which no
  // longer matches is not returned.
  interface_private::BitmapAccess::Settle(copy, this);
  if (!copy.current) return nullptr;
  auto* picture = new BBitmap(BRect(0, 0, float(fWidth * scale - 1), float(fHeight * scale - 1)),
                              fColorSpace);
  if (picture->InitCheck() != B_OK) {
    delete picture;
    return nullptr;
  }
  // Fills fBits directly, since Bits() would try to take sScaledLock again while this function
  // holds it.
  for (int32 y = 0; y < picture->fHeight; y++)
    memcpy(picture->fBits.data() + static_cast<size_t>(y) * picture->fBytesPerRow,
           copy.bits.data() + static_cast<size_t>(y) * copy.bytesPerRow,
           static_cast<size_t>(copy.bytesPerRow));
  return picture;
}

namespace interface_private {

// Reads the pixels without counting as a hand-out. The flag is per thread, so a Bits() call made
// by another thread at the same moment is still recorded.
uint8* BitmapAccess::OwnBits(const BBitmap* bitmap) {
  tEngineReads = true;
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  tEngineReads = false;
  return bits;
}

// Decides whether a copy still matches its bitmap by comparing the pixels with the snapshot from
// the first hand-out. Callers hold sScaledLock. Identical bytes keep the copy, even if the caller
// wrote the same values again.
void BitmapAccess::Settle(ScaledCopy& copy, const BBitmap* bitmap) {
  if (!copy.handedOut) return;
  const uint8* bits = OwnBits(bitmap);
  if (copy.handedOutCopy.size() != size_t(bitmap->BitsLength()) ||
      memcmp(copy.handedOutCopy.data(), bits, copy.handedOutCopy.size()) != 0)
    copy.current = false;
  copy.handedOut = false;
  copy.handedOutCopy.clear();
  copy.handedOutCopy.shrink_to_fit();
}

void BitmapAccess::KeepScaledCopy(BBitmap* bitmap, int32 scale) {
  if (scale <= 1 || scale > 16 || bitmap->InitCheck() != B_OK ||
      (bitmap->ColorSpace() != B_RGB32 && bitmap->ColorSpace() != B_RGBA32))
    return;
  const int64 width = int64(bitmap->Bounds().IntegerWidth()) + 1;
  const int64 height = int64(bitmap->Bounds().IntegerHeight()) + 1;
  // A 100 by 50 bitmap at scale 2 has rows of 800 bytes and 100 of them, 80000 bytes in all. The
  // bitmap's own size limit and the maximum scale of 16 keep the product within int64.
  const int64 row = width * scale * 4;
  // Too large a copy: the picture is drawn at its own size only and shown
  // enlarged.
  if (row * height * scale > kMaxBitsLength) return;
  std::lock_guard<std::mutex> guard(sScaledLock);
  // An existing entry is left alone whatever its scale, because a drawing may still be using its
  // pixels.
  if (sScaledCopies.count(bitmap) != 0) return;
  ScaledCopy copy;
  try {
    copy.bits.assign(static_cast<size_t>(row * height * scale), 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  copy.scale = scale;
  copy.bytesPerRow = static_cast<int32>(row);
  sScaledCopies.emplace(bitmap, std::move(copy));
  sAnyScaledCopy.store(true, std::memory_order_release);
}

uint8* BitmapAccess::ScaledBitsForDrawing(BBitmap* bitmap, int32* bytesPerRow, int32* scale) {
  if (!sAnyScaledCopy.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard<std::mutex> guard(sScaledLock);
  auto found = sScaledCopies.find(bitmap);
  if (found == sScaledCopies.end()) return nullptr;
  ScaledCopy& copy = found->second;
  // Comes first so that pixels written directly into the bitmap cause a rebuild below instead of
  // being hidden under an older copy.
  Settle(copy, bitmap);
  if (!copy.current) {
    // The bitmap's own pixels enlarged, each an s × s square, under what
    // the views draw from now on.
    const int32 s = copy.scale;
    const int32 width = bitmap->Bounds().IntegerWidth() + 1;
    const int32 height = bitmap->Bounds().IntegerHeight() + 1;
    const uint8* own = OwnBits(bitmap);
    for (int32 y = 0; y < height; y++) {
      const uint32* in = reinterpret_cast<const uint32*>(own + size_t(y) * bitmap->BytesPerRow());
      uint8* first = copy.bits.data() + size_t(y) * s * copy.bytesPerRow;
      uint32* out = reinterpret_cast<uint32*>(first);
      // Widens one row, then repeats it s - 1 times. At s = 2 the source pixel 3 fills output
      // pixels 6 and 7, and source row y starts at output row 2y.
      for (int32 x = 0; x < width; x++)
        for (int32 i = 0; i < s; i++) out[x * s + i] = in[x];
      for (int32 i = 1; i < s; i++)
        memcpy(first + size_t(i) * copy.bytesPerRow, first, size_t(copy.bytesPerRow));
    }
    copy.current = true;
  }
  *bytesPerRow = copy.bytesPerRow;
  *scale = copy.scale;
  // The pointer is used after the lock is released. It stays valid until the entry's buffer is
  // replaced or the bitmap is destroyed; other entries being added to the map do not move the
  // buffer.
  return copy.bits.data();
}

const uint8* BitmapAccess::ScaledBitsToShow(const BBitmap* bitmap, int32 scale,
                                            int32* bytesPerRow) {
  if (scale <= 1 || !sAnyScaledCopy.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard<std::mutex> guard(sScaledLock);
  auto found = sScaledCopies.find(bitmap);
  if (found == sScaledCopies.end() || found->second.scale != scale) return nullptr;
  ScaledCopy& copy = found->second;
  Settle(copy, bitmap);
  // Unlike ScaledBitsForDrawing, this does not rebuild an outdated copy. Null tells the caller
  // that there is no matching larger picture at this scale.
  if (!copy.current) return nullptr;
  *bytesPerRow = copy.bytesPerRow;
  return copy.bits.data();
}

}  // namespace interface_private

// True only for the thread that holds the lock. With no holder the stored id is the default one,
// which matches no running thread.
bool BBitmap::IsLocked() const { return fLockOwner.load() == std::this_thread::get_id(); }
