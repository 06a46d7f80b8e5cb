// BBitmap: an image in memory in one of the platform's colour spaces. The
// layer keeps B_RGB32 and B_RGBA32 (4 bytes a pixel: blue, green, red,
// alpha) and B_CMAP8 (one index into the system palette a pixel); rows are
// padded to a multiple of 4 bytes. Bounds() always starts at (0, 0).
//
// A bitmap made with B_BITMAP_ACCEPTS_VIEWS is a drawing target for views;
// the view side (AddChild and its relatives, locking) is declared here and
// completed by the drawing engine.
#ifndef PLATFORM_BITMAP_H
#define PLATFORM_BITMAP_H

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Archivable.h"
#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

class BMessage;
class BView;

enum {
  B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
  B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
  B_BITMAP_IS_AREA = 0x00000004,
  B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
  B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
  B_BITMAP_NO_SERVER_LINK = 0x00000100
};

#define B_ANY_BYTES_PER_ROW -1

class BBitmap : public BArchivable {
public:
  BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
          int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
  BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
          bool needsContiguous = false);
  // A copy of another bitmap's pixels, bounds and colour space, and of the
  // larger picture it shows on a high-density screen (SetLargerPicture).
  BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
  // A bitmap rebuilt from Archive()'s items: "bounds" (BRect),
  // "color_space" and "bytes_per_row" (int32), "flags" (int32, optional) and
  // "bits" (raw data, at least bytes per row times rows). Anything missing,
  // unsupported or short gives a bitmap whose InitCheck() is not B_OK.
  explicit BBitmap(BMessage* archive);
  ~BBitmap() override;

  // Adds "class" "BBitmap" and the items above.
  status_t Archive(BMessage* into, bool deep = true) const override;
  // A bitmap from a valid archive of class "BBitmap", else null.
  static BArchivable* Instantiate(BMessage* archive);

  BBitmap(const BBitmap&) = delete;
  BBitmap& operator=(const BBitmap&) = delete;

  // B_BAD_VALUE for empty bounds or an unsupported colour space, B_NO_MEMORY
  // when the pixels cannot be had (also for absurd sizes).
  status_t InitCheck() const;
  bool IsValid() const;

  void* Bits() const;
  int32 BitsLength() const;
  int32 BytesPerRow() const;
  BRect Bounds() const;
  color_space ColorSpace() const;
  uint32 Flags() const;

  // Converts `length` bytes of `data` in `colorSpace` into the bitmap,
  // starting at byte `offset` of its pixels and filling pixels left to right
  // and rows top to bottom (the data carries no row padding). Data in the
  // bitmap's own space is copied as it is. As on the original platform,
  // B_RGB32 data here means packed 3-byte pixels red, green, blue; B_RGB24
  // is 3-byte blue, green, red; B_RGBA32 4-byte blue, green, red, alpha;
  // B_CMAP8 palette indices. Writing stops at the end of the bitmap.
  void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);

  // Converts rows of `bytesPerRow` bytes (B_ANY_BYTES_PER_ROW: unpadded) in
  // `colorSpace` into the bitmap from byte `offset`; here B_RGB32 is the
  // true 4-byte layout.
  status_t ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
                      color_space colorSpace);
  // Converts another bitmap of the same size into this one.
  status_t ImportBits(const BBitmap* bitmap);

  // A drawing of the same picture made for a high-density screen: a 32-bit
  // bitmap `scale` times as wide and high as this 32-bit one, for a whole
  // `scale` of 2 or more. When this bitmap is drawn on a screen of that
  // scale the larger picture is shown, pixel for pixel, in place of these
  // pixels enlarged, so that a picture drawn from shapes keeps its fine
  // edges there. Its pixels are copied (B_TRANSPARENT_MAGIC_RGBA32 stays
  // transparent as in this bitmap). It stays in use while these pixels are
  // as they were when it was set: SetBits, ImportBits or a change through
  // a pointer that Bits() hands out afterwards leave it out, and the bitmap
  // is shown enlarged again. A later call replaces it. B_BAD_VALUE for another
  // colour space or a size that is not a whole multiple of this one.
  status_t SetLargerPicture(const BBitmap* picture);
  // A copy of the larger picture shown at `scale` (the caller owns it), or
  // null when the bitmap has none in use at that scale.
  BBitmap* LargerPicture(int32 scale) const;

  // Views drawing into the bitmap (only with B_BITMAP_ACCEPTS_VIEWS). The
  // bitmap keeps the list; the drawing engine attaches and draws them.
  void AddChild(BView* view);
  bool RemoveChild(BView* view);
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;

  // The lock that views drawing into the bitmap hold while they draw.
  bool Lock();
  void Unlock();
  bool IsLocked() const;

private:
  void Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow);
  status_t Convert(const uint8* data, size_t length, size_t sourceBytesPerRow, int32 offset,
                   color_space colorSpace, bool legacyRGB32);

  std::vector<uint8> fBits;
  BRect fBounds;
  int32 fWidth;
  int32 fHeight;
  int32 fBytesPerRow;
  color_space fColorSpace;
  uint32 fFlags;
  status_t fStatus;
  std::vector<BView*> fChildren;
  std::recursive_mutex fLock;
  std::atomic<std::thread::id> fLockOwner;
  int32 fLockCount;
};

#endif
