// QVRaster: construction, locking, placement, pixel operations, the archived
// form, the drawing primitives and the scaled and transformed copies.
#include "QVRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Bitmap.h"
#include "LargePages.h"
#include "QVBitmapTools.h"
#include "QVColor.h"
#include "QVMessage.h"
#include "QVRasterCheck.h"

using qv_raster_detail::check;

namespace {

// Names and type codes of the archive items.
const char* const kNameItem = "QVRaster::_name";
const char* const kFrameItem = "QVRaster::_frame";
const char* const kColorSpaceItem = "QVRaster::_color_space";
const char* const kNativeItem = "QVRaster::_native";
const char* const kDataItem = "QVRaster::_data";

// Packs four characters big-endian, first one on top: 'R','A','W','T' gives 0x52415754. The uint8
// casts matter where char is signed, since a negative char would otherwise smear ones over the
// higher bytes.
constexpr uint32 four_cc(char a, char b, char c, char d)
{
	return uint32(uint8(a)) << 24 | uint32(uint8(b)) << 16
		| uint32(uint8(c)) << 8 | uint32(uint8(d));
}
const uint32 kRawType = four_cc('R', 'A', 'W', 'T');
const uint32 kRectType = four_cc('R', 'E', 'C', 'T');

// Stands for "no frame": left lies right of right, so frame_valid refuses it. Its width and height
// compute to -1, not 0, so callers have to test the frame before using a size.
const QVRect<int32> kEmptyFrame(1, 1, -1, -1);

// The row size in _MakePixels and the guards of the 32-bit operations rest on this value. Colour
// spaces not listed count as 4 bytes a pixel.
int32 bytes_per_pixel(int32 space)
{
	switch (space) {
		case 0:
		case 1:
			return 1;
		case 2:
			return 2;
		case 4:
			return 8;
		default:
			return 4;
	}
}

// Edges are inclusive, so left == right is a valid frame one pixel wide.
bool frame_valid(const QVRect<int32>& r)
{
	return r.left <= r.right && r.top <= r.bottom;
}

int64 frame_width(const QVRect<int32>& r)
{
	// The widening comes before the subtraction, because a frame over the whole 32-bit range is
	// 2^32 pixels wide. Both edges count: 0..9 gives 10.
	return int64(r.right) - r.left + 1;
}

int64 frame_height(const QVRect<int32>& r)
{
	return int64(r.bottom) - r.top + 1;
}

// Doubles to coordinates: out-of-range values stick to the ends of the
// 32-bit range, and a value that is not a number gives 0.
int32 clamp_to_int32(double v)
{
	if (!(v == v))
		return 0;
	// Both ends are tested before the cast, since converting an out-of-range double to an integer
	// is undefined in C++. What is left is truncated toward zero: -2.7 gives -2.
	if (v <= double(INT32_MIN))
		return INT32_MIN;
	if (v >= double(INT32_MAX))
		return INT32_MAX;
	return int32(v);
}

// Halves go toward positive infinity, on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int32 round_half_up(double v)
{
	return clamp_to_int32(std::floor(v + 0.5));
}

// Moves a coordinate by a positive or negative amount and sticks at the ends of the range, so a
// margin added near INT32_MAX cannot wrap to the far side.
int32 grow(int32 v, int32 by)
{
	const int64 r = int64(v) + by;
	return r < INT32_MIN ? INT32_MIN : r > INT32_MAX ? INT32_MAX : int32(r);
}

// Whether a bitmap's pixels can back a raster of width x height: only 32-bit
// rows will do, since rows too short for 4 bytes a pixel (an 8-bit bitmap)
// would let every pixel operation run past the bitmap's end.
bool bitmap_holds(const BBitmap* bitmap, int64 width, int64 height)
{
	// The length is tested with the bitmap's own row size, padding included, because the pixel
	// operations step from row to row by that stride.
	return bitmap->Bits() != nullptr
		&& int64(bitmap->BytesPerRow()) >= width * 4
		&& int64(bitmap->BitsLength()) >= height * bitmap->BytesPerRow();
}

// Holds one lock on a raster for a scope.
class raster_lock {
public:
	// The raster has to outlive this object, as the destructor calls back into it. Guards on one
	// raster may nest, since Lock only counts.
	explicit raster_lock(QVRaster* raster) : fRaster(raster)
	{
		fRaster->Lock();
	}
	~raster_lock() { fRaster->Unlock(); }
	raster_lock(const raster_lock&) = delete;
	raster_lock& operator=(const raster_lock&) = delete;

private:
	QVRaster* fRaster;
};

// Builds 0xAARRGGBB. The components are not masked, so each must be within 0..255: a red of 256
// would land in the lowest alpha bit.
uint32 pack(int32 red, int32 green, int32 blue, int32 alpha)
{
	return uint32(alpha) << 24 | uint32(red) << 16 | uint32(green) << 8
		| uint32(blue);
}

}	// namespace


// #pragma mark - construction

QVRaster::QVRaster(QVRect<int32> frame, const char* name,
	qv_color_space space, qv_raster_native native)
{
	// A memory raster built here holds a construction lock from now until its destructor, so it
	// counts as locked without a call to Lock.
	_Init(frame, name, space, native, true);
}

QVRaster::QVRaster(QVRect<int32> frame, const char* name,
	qv_color_space space, bool native)
{
	// The same set-up without the construction lock: a raster built through the bool overload
	// starts with a lock count of 0.
	_Init(frame, name, space, native ? kRasterBBitmap : kRasterInMemory,
		false);
}

QVRaster::QVRaster(BBitmap* bitmap, const char* name)
{
	// With kEmptyFrame, _Init sets the fields and returns before it makes any pixels, so the
	// bitmap can be put in place afterwards.
	_Init(kEmptyFrame, name, QV_RGBA_COLOR_SPACE, kRasterBBitmap, false);
	fOwnsBits = false;
	// The raster takes the bitmap over whatever it holds, so that the caller
	// never has to know whether it was accepted.
	fBitmap = bitmap;
	// fBitmap is already set here, so the destructor deletes a refused bitmap as well.
	if (bitmap == nullptr || bitmap->Bits() == nullptr) {
		fValid = false;
		return;
	}
	// BRect edges are inclusive too: a bitmap 640 pixels wide has a right edge of 639. The
	// raster's frame starts at 0,0 whatever the bitmap's left and top are.
	const BRect bounds = bitmap->Bounds();
	const QVRect<int32> frame(0, 0, clamp_to_int32(std::trunc(bounds.right)),
		clamp_to_int32(std::trunc(bounds.bottom)));
	// A bitmap that cannot back the raster gives a raster without pixels.
	if (!frame_valid(frame)
		|| !bitmap_holds(bitmap, frame_width(frame), frame_height(frame))) {
		fValid = false;
		return;
	}
	// The frame is stored only once the bitmap has been accepted. A refused one leaves kEmptyFrame
	// and a null fBits, on which BitsLength gives 0 and the pixel operations do nothing.
	fFrame = frame;
	fBits = static_cast<uint8*>(bitmap->Bits());
	fBytesPerRow = bitmap->BytesPerRow();
}

QVRaster::QVRaster(QVMessage* archive)
{
	// Starts with no frame and no pixels. The colour space, storage and frame have to be read
	// before _MakePixels, which takes the row size and the kind of memory from them.
	_Init(kEmptyFrame, nullptr, QV_RGBA_COLOR_SPACE, kRasterInMemory, false);
	if (archive == nullptr)
		return;

	const char* name = nullptr;
	if (archive->FindString(kNameItem, &name))
		_SetName(name, true);
	int32 space;
	if (archive->FindInt32(kColorSpaceItem, &space)) {
		fColorSpace = qv_color_space(space);
		fBytesPerPixel = bytes_per_pixel(space);
	}
	int32 native;
	if (archive->FindInt32(kNativeItem, &native))
		fNative = qv_raster_native(native);
	// A missing or unreadable frame item leaves kEmptyFrame, and the raster then ends up without
	// pixels, though fValid stays true.
	_ReadFrame(archive);
	if (!frame_valid(fFrame))
		return;

	// The library writes storage 1 (only with the RGBA space) and 2; any
	// other stored value reads back as a memory raster.
	if (fNative != kRasterBBitmap || fColorSpace != QV_RGBA_COLOR_SPACE)
		fNative = kRasterInMemory;
	_MakePixels(fNative == kRasterInMemory);
	if (fBits == nullptr) {
		// A frame too large to hold: the raster keeps no frame either, so
		// that callers sizing buffers from it find nothing to copy.
		fFrame = kEmptyFrame;
		return;
	}

	const void* data = nullptr;
	int32 size = 0;
	if (archive->FindData(kDataItem, kRawType, &data, &size) && data != nullptr
		&& size > 0) {
		raster_lock lock(this);
		// The smaller of the two sizes is copied: short data leaves the remaining pixels as they
		// were allocated, and surplus data is ignored.
		std::memcpy(fBits, data, size_t(std::min(size, BitsLength())));
	}
}

// The frame item holds four doubles (or, from writers of rectangles of
// integers, four 32-bit values). Values are truncated toward zero; values out
// of the 32-bit range stick to its ends, so the frame is then refused as too
// large, and a frame with a value that is not a number counts as missing.
void QVRaster::_ReadFrame(QVMessage* archive)
{
	const void* data = nullptr;
	int32 size = 0;
	if (!archive->FindData(kFrameItem, kRectType, &data, &size)
		|| data == nullptr)
		return;
	// Collected in a local array so that fFrame changes only when all four values are good. A
	// return on the way leaves the frame as _Init set it.
	int32 v[4];
	// The item's size alone tells the two layouts apart: 32 bytes are doubles, 16 bytes are
	// integers, and any other size counts as no frame. memcpy avoids any demand on the alignment
	// of the archive's data.
	if (size == 4 * int32(sizeof(double))) {
		double d[4];
		std::memcpy(d, data, sizeof(d));
		for (int i = 0; i < 4; i++) {
			if (!(d[i] == d[i]))
				return;
			v[i] = clamp_to_int32(std::trunc(d[i]));
		}
	} else if (size == 4 * int32(sizeof(int32))) {
		std::memcpy(v, data, sizeof(v));
	} else {
		return;
	}
	fFrame.Set(v[0], v[1], v[2], v[3]);
}

QVRaster::~QVRaster()
{
	// The construction lock goes first, so that the check below counts only locks that a user of
	// the raster has not given back.
	if (fConstructionLock)
		Unlock();
	check(fLockCount == 0, "_lock_count == 0");
	// fBits is not freed itself: it points into fMemory or into the bitmap's pixels, and these are
	// released here.
	FreeLargePages(fMemory);
	delete fBitmap;
	delete[] fName;
}

void QVRaster::_Init(QVRect<int32> frame, const char* name,
	qv_color_space space, qv_raster_native native, bool constructionLock)
{
	// Every field gets its value before the first check or return, since the destructor and
	// _SetName delete what these pointers hold.
	fName = nullptr;
	fBits = nullptr;
	fPattern = nullptr;
	fFrame = frame;
	fOptimizedFrame = kEmptyFrame;
	fColorSpace = space;
	fDrawingMode = QV_MODE_OVER;
	fBytesPerRow = 0;
	fBytesPerPixel = bytes_per_pixel(space);
	fLockCount = 0;
	fHighColor = 0xFFFFFFFFu;
	fLowColor = 0;
	fOwnsBits = true;
	fNative = native;
	fValid = true;
	fBitmap = nullptr;
	fConstructionLock = false;
	fMemory = nullptr;

	check(native != kRasterNativeDontChange,
		"_native != kRasterNativeDontChange");
	_SetName(name, false);
	// A raster without a valid frame is allowed: it has no pixels, but fValid stays true. Only
	// pixels that were wanted and could not be made clear it.
	if (!frame_valid(fFrame))
		return;
	// The stored value is rewritten, so that later comparisons of fNative need to know only the
	// memory and bitmap kinds.
	if (fNative == 3)
		fNative = kRasterInMemory;
	if (fNative == kRasterBBitmap) {
		// The bitmap is made as B_RGB32, 4 bytes a pixel, so the colour space has to be the
		// matching one.
		check(fColorSpace == QV_RGBA_COLOR_SPACE,
			"_color_space == QV_RGBA_COLOR_SPACE");
		_MakePixels(false);
	} else if (fNative == kRasterInMemory) {
		_MakePixels(constructionLock);
	} else {
		check(false, "0");
	}
}

// The old name is freed before the new one is read, so `name` must not point into fName. If the
// allocation fails, the raster simply has no name and Name() falls back to its default.
void QVRaster::_SetName(const char* name, bool keepEmpty)
{
	delete[] fName;
	fName = nullptr;
	if (name == nullptr || (name[0] == '\0' && !keepEmpty))
		return;
	const size_t length = std::strlen(name);
	fName = new (std::nothrow) char[length + 1];
	if (fName != nullptr)
		std::memcpy(fName, name, length + 1);
}

void QVRaster::_MakePixels(bool constructionLock)
{
	// Sizes in 64 bits: a frame whose pixel memory would not fit the 32-bit
	// lengths of the interface is refused rather than wrapped around.
	const int64 bytesPerRow = frame_width(fFrame) * fBytesPerPixel;
	const int64 height = frame_height(fFrame);
	// The order of the tests keeps the product from overflowing even 64 bits, as the division
	// rules out large heights first. For 30000 x 20000 at 4 bytes, a row is 120000 bytes and the
	// limit is 17895 rows, so the frame is refused.
	if (bytesPerRow > INT32_MAX || height > INT32_MAX / bytesPerRow
		|| bytesPerRow * height > INT32_MAX) {
		fValid = false;
		return;
	}
	if (fNative == kRasterBBitmap) {
		_MakeBitmap();
		return;
	}
	const int64 length = bytesPerRow * height;
	// Fresh zeroed pages, not written first; a large picture's in large
	// pages, so that its first touch costs a few dozen faults.
	fMemory = static_cast<uint8*>(AllocateLargePages(size_t(length)));
	if (fMemory == nullptr) {
		fValid = false;
		return;
	}
	fBits = fMemory;
	fBytesPerRow = int32(bytesPerRow);
	// fConstructionLock is set only together with a real lock, so the destructor's Unlock always
	// has a matching Lock.
	if (constructionLock) {
		check(Lock(), "locked");
		fConstructionLock = true;
	}
}

// The platform bitmap behind a kRasterBBitmap raster: B_RGB32 with the
// frame as its bounds. The pixels belong to the bitmap, and the raster
// starts unlocked.
void QVRaster::_MakeBitmap()
{
	fOwnsBits = false;
	const int64 width = frame_width(fFrame);
	const int64 height = frame_height(fFrame);
	// A float cannot hold 16777217 and makes it 16777216, so a frame from there to 16777226 would
	// grow from 10 to 11 pixels. The test below catches this and uses a rectangle at the origin.
	BRect bounds(float(fFrame.left), float(fFrame.top), float(fFrame.right),
		float(fFrame.bottom));
	// Coordinates beyond the float's 24 bits of precision could change the
	// bitmap's size; the platform places every bitmap at the origin anyway,
	// so the size is what has to be exact.
	if (int64(bounds.right) - int64(bounds.left) + 1 != width
		|| int64(bounds.bottom) - int64(bounds.top) + 1 != height)
		bounds.Set(0, 0, float(width - 1), float(height - 1));
	BBitmap* bitmap = new (std::nothrow) BBitmap(bounds, B_RGB32, false,
		false);
	// fBitmap is still null here, so the rejected bitmap is deleted once, in this block, and not
	// again by the destructor.
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK
		|| !bitmap_holds(bitmap, width, height)) {
		delete bitmap;
		fValid = false;
		return;
	}
	fBitmap = bitmap;
	fBits = static_cast<uint8*>(bitmap->Bits());
	// The platform chooses the row size and may pad it, so code that walks rows has to step by
	// fBytesPerRow and not by width * 4.
	fBytesPerRow = bitmap->BytesPerRow();
}


// #pragma mark - accessors

const char* QVRaster::Name() const
{
	return fName != nullptr ? fName : "QVRaster";
}

int32 QVRaster::BitsLength() const
{
	if (!frame_valid(fFrame) || fBits == nullptr)
		return 0;
	// Counts row padding. The product fits 32 bits: _MakePixels limits it for memory rasters, and
	// bitmap_holds keeps it within the bitmap's own length.
	return int32(frame_height(fFrame) * fBytesPerRow);
}

int32 QVRaster::Width() const
{
	return int32(frame_width(fFrame));
}

int32 QVRaster::Height() const
{
	return int32(frame_height(fFrame));
}

QVRect<int32> QVRaster::Bounds() const
{
	// The same size moved to the origin: a frame of 10,20,19,24 gives 0,0,9,4.
	return QVRect<int32>(0, 0, int32(int64(fFrame.right) - fFrame.left),
		int32(int64(fFrame.bottom) - fFrame.top));
}

QVPoint<int32> QVRaster::Origin() const
{
	return QVPoint<int32>(fFrame.left, fFrame.top);
}

bool QVRaster::Lock()
{
	// A plain count: nothing waits here and the call cannot fail. Each Lock needs one Unlock
	// before the raster is destroyed.
	fLockCount++;
	return true;
}

void QVRaster::Unlock()
{
	check(fLockCount > 0, "_lock_count > 0");
	fLockCount--;
}


// #pragma mark - placement and drawing state

void QVRaster::OffsetBy(int32 dx, int32 dy)
{
	if (!frame_valid(fFrame))
		return;
	// Only the coordinates move, not the pixels. The optimized frame moves along so that it still
	// surrounds the same pixels; an empty one stays inverted and therefore empty.
	fFrame.OffsetBy(dx, dy);
	fOptimizedFrame.OffsetBy(dx, dy);
}

void QVRaster::OffsetBy(QVPoint<int32> delta)
{
	OffsetBy(delta.x, delta.y);
}

void QVRaster::OffsetTo(int32 x, int32 y)
{
	if (!frame_valid(fFrame))
		return;
	// Goes through OffsetBy so that the optimized frame is shifted by the same distance.
	OffsetBy(x - fFrame.left, y - fFrame.top);
}

void QVRaster::OffsetTo(QVPoint<int32> point)
{
	OffsetTo(point.x, point.y);
}

void QVRaster::SetHighColor(qv_color color)
{
	fHighColor = pack(color.R(), color.G(), color.B(), color.A());
}

void QVRaster::SetHighColor(int32 red, int32 green, int32 blue, int32 alpha)
{
	fHighColor = pack(red, green, blue, alpha);
}

void QVRaster::SetLowColor(qv_color color)
{
	fLowColor = pack(color.R(), color.G(), color.B(), color.A());
}

void QVRaster::SetLowColor(int32 red, int32 green, int32 blue, int32 alpha)
{
	fLowColor = pack(red, green, blue, alpha);
}


// #pragma mark - pixel operations

void QVRaster::InitEmpty()
{
	// Unlike the operations below, this takes no lock of its own and does nothing unless one is
	// already held. A construction lock is enough. In 32-bit pixels the result is opaque white.
	if (fLockCount > 0 && fBits != nullptr)
		std::memset(fBits, 0xFF, size_t(BitsLength()));
}

void QVRaster::FillAlpha(unsigned char alpha)
{
	if (fBits == nullptr || fBytesPerPixel != 4)
		return;
	raster_lock lock(this);
	uint32* pixels = reinterpret_cast<uint32*>(fBits);
	// Runs over the whole buffer, row padding included. Only the top byte changes: alpha 0x80
	// turns 0x12345678 into 0x80345678.
	const int32 count = BitsLength() / 4;
	for (int32 i = 0; i < count; i++)
		pixels[i] = (pixels[i] & 0x00FFFFFFu) | uint32(alpha) << 24;
}

void QVRaster::SwapEndian()
{
	// One-byte pixels have no byte order, and colour space 4 is left as it is.
	if (fBits == nullptr || fColorSpace == 0 || fColorSpace == 1
		|| fColorSpace == 4)
		return;
	raster_lock lock(this);
	const int32 length = BitsLength();
	if (fColorSpace == 2) {
		for (int32 i = 0; i + 1 < length; i += 2)
			std::swap(fBits[i], fBits[i + 1]);
		return;
	}
	// Reverses each group of four, so bytes 1 2 3 4 become 4 3 2 1. A second call restores the
	// first state.
	for (int32 i = 0; i + 3 < length; i += 4) {
		std::swap(fBits[i], fBits[i + 3]);
		std::swap(fBits[i + 1], fBits[i + 2]);
	}
}

void QVRaster::ResetOptmizedFrame()
{
	if (fColorSpace != QV_RGBA_COLOR_SPACE)
		return;
	raster_lock lock(this);
	// Cleared first, so a raster without pixels or with nothing but zero alpha ends with an empty
	// optimized frame.
	fOptimizedFrame = kEmptyFrame;
	if (fBits == nullptr)
		return;
	bool found = false;
	const int64 width = frame_width(fFrame);
	const int64 height = frame_height(fFrame);
	for (int64 y = 0; y < height; y++) {
		const uint32* row = reinterpret_cast<const uint32*>(
			fBits + y * fBytesPerRow);
		for (int64 x = 0; x < width; x++) {
			if ((row[x] >> 24) == 0)
				continue;
			// The result is in frame coordinates, not offsets into the buffer: with left at 10, a
			// pixel in column 3 is recorded as 13.
			const int32 fx = int32(fFrame.left + x);
			const int32 fy = int32(fFrame.top + y);
			// The first visible pixel has to replace the empty frame outright, because its 1 and
			// -1 edges would otherwise take part in the min and max.
			if (!found) {
				fOptimizedFrame.Set(fx, fy, fx, fy);
				found = true;
				continue;
			}
			fOptimizedFrame.left = std::min(fOptimizedFrame.left, fx);
			fOptimizedFrame.right = std::max(fOptimizedFrame.right, fx);
			fOptimizedFrame.top = std::min(fOptimizedFrame.top, fy);
			fOptimizedFrame.bottom = std::max(fOptimizedFrame.bottom, fy);
		}
	}
}

void QVRaster::CopyFrom(QVRaster* source)
{
	if (source == nullptr || source->fBits == nullptr || fBits == nullptr)
		return;
	raster_lock lockThis(this);
	raster_lock lockSource(source);
	// Rows are matched from the top-left corners, whatever the frames' positions. Bytes are copied
	// without converting the colour space, and target rows or bytes beyond the source keep their
	// content.
	const int64 rows = std::min(frame_height(fFrame),
		frame_height(source->fFrame));
	const size_t bytes = size_t(std::min(fBytesPerRow, source->fBytesPerRow));
	for (int64 y = 0; y < rows; y++) {
		std::memcpy(fBits + y * fBytesPerRow,
			source->fBits + y * source->fBytesPerRow, bytes);
	}
}

// The end of both DuplicateRaster: a copy that could not be made whole is
// dropped, any other, built from the same frame, takes the pixels of `from`.
static QVRaster* filled_copy(QVRaster* from, QVRaster* copy)
{
	if (copy == nullptr)
		return nullptr;
	if (!copy->IsValid()) {
		delete copy;
		return nullptr;
	}
	check(from->Frame().PixelHeight() == copy->Frame().PixelHeight(),
		"_frame.PixelHeight() == raster->_frame.PixelHeight()");
	// A source without pixels has nothing to copy, so its duplicate comes back equally empty
	// instead of as a null pointer.
	copy->CopyFrom(from);
	return copy;
}

QVRaster* QVRaster::DuplicateRaster(qv_raster_native native)
{
	// Has to be resolved before the constructor runs, since _Init accepts only a concrete storage
	// kind. The caller owns the copy, and one in memory comes back with its construction lock
	// held.
	if (native == kRasterNativeDontChange)
		native = fNative;
	return filled_copy(this, new (std::nothrow) QVRaster(fFrame, fName,
		fColorSpace, native));
}

QVRaster* QVRaster::DuplicateRaster(EQVRasterNativess native)
{
	// Values other than the two tested keep the present kind. The bool constructor is used, so
	// this copy starts unlocked, unlike that of the other overload.
	bool bitmap = fNative == kRasterBBitmap;
	if (native == kEQVRasterBBitmap)
		bitmap = true;
	else if (native == kEQVRasterInMemory)
		bitmap = false;
	return filled_copy(this, new (std::nothrow) QVRaster(fFrame, fName,
		fColorSpace, bitmap));
}

void QVRaster::PrintToStream(const char* title) const
{
	if (title != nullptr) {
		if (fName != nullptr)
			std::printf("QVRaster %s, %s\n", fName, title);
		else
			std::printf("QVRaster 'no name, %s\n", title);
	} else {
		if (fName != nullptr)
			std::printf("QVRaster %s\n", fName);
		else
			std::printf("QVRaster 'no name'\n");
	}
	fFrame.PrintToStream("Frame for QVRaster:\n   ");
}


// #pragma mark - archive

void QVRaster::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	raster_lock lock(this);
	// An unnamed raster writes no name item, so it is also unnamed when read back.
	if (fName != nullptr)
		archive->AddString(kNameItem, fName);
	archive->AddRect(kFrameItem, fFrame);
	archive->AddInt32(kColorSpaceItem, fColorSpace);
	archive->AddInt32(kNativeItem, fNative);
	// A raster without pixels still archives its frame, colour space and storage, just no data
	// item.
	if (fBits == nullptr || !frame_valid(fFrame))
		return;
	const int64 rowBytes = frame_width(fFrame) * fBytesPerPixel;
	if (rowBytes == fBytesPerRow) {
		archive->AddData(kDataItem, kRawType, fBits, BitsLength());
		return;
	}
	// A wrapped bitmap may pad its rows; the archive holds the rows
	// without anything between them, as a memory raster lays them out.
	const int64 height = frame_height(fFrame);
	// For a width of 3 at 4 bytes with 16-byte rows, bytes 0..11 and 16..27 of the bitmap end up
	// side by side as 0..23.
	std::vector<uint8> packed(size_t(rowBytes * height));
	for (int64 y = 0; y < height; y++) {
		std::memcpy(packed.data() + y * rowBytes, fBits + y * fBytesPerRow,
			size_t(rowBytes));
	}
	archive->AddData(kDataItem, kRawType, packed.data(),
		int32(packed.size()));
}


// #pragma mark - drawing primitives

bool QVRaster::_CanDraw() const
{
	// The primitives address 32-bit words: a raster with other pixels
	// would be written past its end.
	return fBits != nullptr && fBytesPerPixel == 4 && frame_valid(fFrame);
}

uint32* QVRaster::_PixelAt(int32 x, int32 y) const
{
	// Makes no range check, so callers clip first. The row offset is in bytes and the column
	// offset in 32-bit words: with the corner at 10,20 and 40-byte rows, pixel 12,21 lies at byte
	// 48.
	return reinterpret_cast<uint32*>(fBits
		+ (int64(y) - fFrame.top) * fBytesPerRow) + (int64(x) - fFrame.left);
}

uint32 QVRaster::_PatternColor(int32 x, int32 y) const
{
	// Without a pattern everything is drawn in the high colour. A pattern is 8 bytes, one for each
	// row, with the lowest bit leftmost; the masking with 7 also works for negative coordinates,
	// where -1 selects bit or row 7.
	if (fPattern == nullptr)
		return fHighColor;
	// The cell is anchored at the coordinate origin, not at the corner.
	return (fPattern[y & 7] >> (x & 7)) & 1 ? fHighColor : fLowColor;
}

void QVRaster::PutPixel(int32 x, int32 y)
{
	// Points outside the frame are dropped silently, which lets the line and ellipse code run past
	// the edges without clipping.
	if (!_CanDraw() || x < fFrame.left || x > fFrame.right || y < fFrame.top
		|| y > fFrame.bottom)
		return;
	uint32* pixel = _PixelAt(x, y);
	*pixel = QVMerge::PixelFunc(fDrawingMode)(*pixel, _PatternColor(x, y),
		255);
}

void QVRaster::PutPixel(QVPoint<int32> point)
{
	PutPixel(point.x, point.y);
}

void QVRaster::FillRect(int32 left, int32 top, int32 right, int32 bottom)
{
	// The corners have to be in order: a rectangle with swapped edges draws nothing and is not put
	// right here.
	if (left > right || top > bottom || !_CanDraw())
		return;
	// Clipping to the frame is what makes the unchecked _PixelAt usable: with a frame of 0..99, a
	// fill from 90 to 120 writes 10 pixels a row.
	left = std::max(left, fFrame.left);
	top = std::max(top, fFrame.top);
	right = std::min(right, fFrame.right);
	bottom = std::min(bottom, fFrame.bottom);
	if (left > right || top > bottom)
		return;
	const int32 count = int32(int64(right) - left + 1);
	// The end is tested after each row instead of in the loop head, because y <= bottom could
	// never become false for a bottom of INT32_MAX.
	for (int32 y = top;; y++) {
		uint32* row = _PixelAt(left, y);
		if (fPattern == nullptr) {
			// One colour can go to a whole row in a single call; with a pattern the colour may
			// change at every pixel, so the loop below blends them one by one.
			QVMerge::ColorFunc(fDrawingMode)(row, fHighColor, 255, count);
		} else {
			const qv_pixel_func pixel = QVMerge::PixelFunc(fDrawingMode);
			for (int32 i = 0; i < count; i++)
				row[i] = pixel(row[i], _PatternColor(left + i, y), 255);
		}
		if (y == bottom)
			break;
	}
}

void QVRaster::FillRect(QVRect<int32> rect)
{
	FillRect(rect.left, rect.top, rect.right, rect.bottom);
}

void QVRaster::FillRect(QVPoint<int32> a, QVPoint<int32> b)
{
	FillRect(a.x, a.y, b.x, b.y);
}

void QVRaster::StrokeRect(int32 left, int32 top, int32 right, int32 bottom)
{
	// Each edge is a fill one pixel thick, so clipping, pattern and drawing mode work as in
	// FillRect.
	FillRect(left, top, right, top);
	FillRect(left, bottom, right, bottom);
	FillRect(left, top, left, bottom);
	FillRect(right, top, right, bottom);
}

void QVRaster::StrokeRect(QVRect<int32> rect)
{
	StrokeRect(rect.left, rect.top, rect.right, rect.bottom);
}

void QVRaster::StrokeRect(QVPoint<int32> a, QVPoint<int32> b)
{
	StrokeRect(a.x, a.y, b.x, b.y);
}

void QVRaster::StrokeLine(int32 x0, int32 y0, int32 x1, int32 y1)
{
	// Horizontal and vertical lines and single points become fills. The ends are sorted because
	// FillRect draws nothing for swapped corners.
	if (x0 == x1 || y0 == y1) {
		FillRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
			std::max(y0, y1));
		return;
	}
	const int64 dx = std::abs(int64(x1) - x0);
	const int64 dy = std::abs(int64(y1) - y0);
	const int64 sx = x1 > x0 ? 1 : -1;
	const int64 sy = y1 > y0 ? 1 : -1;
	// The line advances one pixel a step along its longer axis (u) and now and then along the
	// shorter one (v), which leaves no gaps at any slope.
	const bool yMajor = dy > dx;
	const int64 du = yMajor ? dy : dx;
	const int64 dv = yMajor ? dx : dy;
	int64 x = x0, y = y0;
	// Bresenham's error term, doubled to stay in integers. From 0,0 to 4,2 it starts at 0 and
	// gives the points 0,0 1,1 2,1 3,2 4,2.
	int64 e = 2 * dv - du;
	for (int64 i = 0; i < du; i++) {
		PutPixel(int32(x), int32(y));
		// Since dv is at most du, this runs no more than once per step.
		while (e >= 0) {
			if (yMajor)
				x += sx;
			else
				y += sy;
			e -= 2 * du;
		}
		if (yMajor)
			y += sy;
		else
			x += sx;
		e += 2 * dv;
	}
	// The loop stops one short, so the end point is drawn here, exactly where it was asked for.
	PutPixel(x1, y1);
}

void QVRaster::StrokeLine(QVPoint<int32> a, QVPoint<int32> b)
{
	StrokeLine(a.x, a.y, b.x, b.y);
}

void QVRaster::StrokeLine(QVRect<int32> rect)
{
	StrokeLine(rect.left, rect.top, rect.right, rect.bottom);
}

// Midpoint ellipse. The arithmetic runs in 64 bits so that large ellipses
// do not overflow; for every size that fits 32 bits the points are the same.
template <typename Point, typename Span>
static void trace_ellipse(int64 left, int64 top, int64 right, int64 bottom,
	Point point, Span span)
{
	// The radii are measured from the centre to the left and top edges and mirrored to the other
	// side: 0..5 gives centre 2 and radius 2, so the columns used are 0..4.
	const int64 cx = (left + right) / 2;
	const int64 cy = (top + bottom) / 2;
	int64 x = cx - left;
	const int64 b = cy - top;
	int64 y = 0;
	int64 S = 0;
	const int64 A2 = 2 * x * x, A4 = 4 * x * x;
	const int64 B2 = 2 * b * b, B4 = 4 * b * b;
	int64 E = 2 * B2 * x;
	int64 d1 = (2 * x - B2) * x + ((b * b) >> 1);
	int64 d2 = ((x * x) >> 1) - E + B2;

	// Starts at the widest point and moves y by one each round, while d1 decides whether x shrinks
	// too. For radii of 2 this loop gives the offsets 2,0 and 2,1 and the second one 1,2 and 0,2.
	while (d2 < 0) {
		point(cx + x, cy + y);
		point(cx + x, cy - y);
		point(cx - x, cy + y);
		point(cx - x, cy - y);
		// The part stepped by y is filled with rows, each in two halves from the centre column
		// outwards.
		span(cx, cy + y, cx + x, cy + y);
		span(cx - x, cy + y, cx, cy + y);
		span(cx, cy - y, cx + x, cy - y);
		span(cx - x, cy - y, cx, cy - y);
		y += 1;
		S += A4;
		if (d1 >= 0) {
			E -= B4;
			d1 += S + A2 - E;
			x -= 1;
			d2 += S + B2 - E;
		} else {
			d1 += S + A2;
			d2 += S;
		}
	}
	// Now x moves by one each round and d2 decides about y. The body runs at least once, so a flat
	// ellipse, which skips the first loop, is still drawn.
	do {
		point(cx + x, cy + y);
		point(cx + x, cy - y);
		point(cx - x, cy + y);
		point(cx - x, cy - y);
		// This part is stepped by x, so it is filled with columns running from the centre row up
		// and down.
		span(cx + x, cy, cx + x, cy + y);
		span(cx + x, cy - y, cx + x, cy);
		span(cx - x, cy, cx - x, cy + y);
		span(cx - x, cy - y, cx - x, cy);
		x -= 1;
		E -= B4;
		int64 t;
		if (d2 < 0) {
			S += A4;
			t = S + B2;
			y += 1;
		} else {
			t = B2;
		}
		d2 += t - E;
	} while (x >= 0);
}

static int32 to_coordinate(int64 v)
{
	return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32(v);
}

void QVRaster::StrokeEllipse(int32 left, int32 top, int32 right, int32 bottom)
{
	// Outline only: the points go to PutPixel, which clips them, and the spans are ignored.
	trace_ellipse(left, top, right, bottom,
		[this](int64 x, int64 y) { PutPixel(to_coordinate(x),
			to_coordinate(y)); },
		[](int64, int64, int64, int64) {});
}

void QVRaster::StrokeEllipse(QVRect<int32> rect)
{
	StrokeEllipse(rect.left, rect.top, rect.right, rect.bottom);
}

void QVRaster::StrokeEllipse(QVPoint<int32> a, QVPoint<int32> b)
{
	StrokeEllipse(a.x, a.y, b.x, b.y);
}

void QVRaster::FillEllipse(int32 left, int32 top, int32 right, int32 bottom)
{
	// The reverse of StrokeEllipse: the points are ignored and the spans become clipped fills.
	trace_ellipse(left, top, right, bottom, [](int64, int64) {},
		[this](int64 l, int64 t, int64 r, int64 b) {
			FillRect(to_coordinate(l), to_coordinate(t), to_coordinate(r),
				to_coordinate(b));
		});
}

void QVRaster::FillEllipse(QVRect<int32> rect)
{
	FillEllipse(rect.left, rect.top, rect.right, rect.bottom);
}

void QVRaster::FillEllipse(QVPoint<int32> a, QVPoint<int32> b)
{
	FillEllipse(a.x, a.y, b.x, b.y);
}

void QVRaster::polyline(int32 x0, int32 y0, int32 x1, int32 y1,
	QVList<qv_polyline_entry>& list)
{
	// A horizontal edge adds no crossing; the edges that meet it supply the ends of the row.
	if (y0 == y1)
		return;
	// Edges are walked downwards, so that the slope is the change of x per row whichever way the
	// edge was given.
	if (y1 < y0) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	// Crossing x as a fixed-point value with 8 fraction bits.
	const int64 slope = (int64(x1) - x0) * 256 / (int64(y1) - y0);
	// Begins one row below the upper end, so that row y0 is left out and y1 is included. From 0,0
	// to 5,2 the slope is 640, which puts x at 2 in row 1 and at 5 in row 2.
	int64 xf = int64(x0) * 256 + slope;
	for (int64 y = int64(y0) + 1; y <= y1; y++) {
		const int32 x = to_coordinate(xf >> 8);
		xf += slope;
		const int32 count = list.CountItems();
		// There is one entry per row, found by a linear search, so the cost of a polygon grows
		// with the square of its height.
		int32 index = 0;
		for (; index < count; index++) {
			if (list.ItemAt(index).y == y)
				break;
		}
		if (index < count) {
			// The row has a first crossing already, so this one becomes its other end and the
			// entry goes back to the same index. A further crossing of the row replaces x2 again.
			qv_polyline_entry entry = list.RemoveItem(index);
			entry.x2 = x;
			list.AddItem(entry, index);
		} else {
			// -32001 marks an entry that has no second crossing yet; FillPolygon looks for it.
			list.AddItem(qv_polyline_entry{int32(y), x, -32001});
		}
	}
}

void QVRaster::FillPolygon(QVPoint<int32>* points, int32 count)
{
	if (points == nullptr || count < 1)
		return;
	QVList<qv_polyline_entry> list(qv_polyline_entry{0, 0, -32001}, 16);
	for (int32 i = 0; i + 1 < count; i++)
		polyline(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
			list);
	// Closes the outline from the last point to the first. A single point gives an edge of no
	// height and draws nothing.
	polyline(points[count - 1].x, points[count - 1].y, points[0].x,
		points[0].y, list);
	const int32 entries = list.CountItems();
	for (int32 i = 0; i < entries; i++) {
		qv_polyline_entry entry = list.ItemAt(i);
		// A row that was crossed once becomes a single pixel.
		if (entry.x2 < -32000)
			entry.x2 = entry.x1;
		// StrokeLine sorts the ends, which may come in either order. The triangle 0,0 4,0 0,4
		// gives rows 1 to 4 running from 3, 2, 1 and 0 back to 0.
		StrokeLine(entry.x1, entry.y, entry.x2, entry.y);
	}
}

void QVRaster::FillTriangle(QVPoint<int32> a, QVPoint<int32> b,
	QVPoint<int32> c)
{
	QVPoint<int32> p[3] = {a, b, c};
	// Sorted from top to bottom; corners at the same height keep the order in which they were
	// passed.
	std::stable_sort(p, p + 3, [](const QVPoint<int32>& l,
		const QVPoint<int32>& r) { return l.y < r.y; });
	const int64 ax = p[0].x, ay = p[0].y;
	const int64 bx = p[1].x, by = p[1].y;
	const int64 cx = p[2].x, cy = p[2].y;
	auto span = [this](int64 xa, int64 xb, int64 y) {
		if (xa != xb) {
			FillRect(to_coordinate(std::min(xa, xb)), to_coordinate(y),
				to_coordinate(std::max(xa, xb)), to_coordinate(y));
		}
	};
	// Rows between the edges a-b and a-c. As cy >= by > ay, neither divisor is zero; a flat top
	// skips this half. For 0,0 4,2 0,4 row 1 runs from 0 to 2.
	if (ay != by) {
		for (int64 y = ay; y <= by; y++) {
			span(ax + (y - ay) * (bx - ax) / (by - ay),
				ax + (y - ay) * (cx - ax) / (cy - ay), y);
		}
	}
	// Rows between a-c and b-c, skipped when the bottom is flat. by < cy also makes cy - ay
	// positive.
	if (by < cy) {
		for (int64 y = by; y <= cy; y++) {
			span(ax + (y - ay) * (cx - ax) / (cy - ay),
				bx + (y - by) * (cx - bx) / (cy - by), y);
		}
	}
}


// #pragma mark - scaled and transformed copies

// Pixels per row, as the tools take them.
static int32 stride_of(const QVRaster* raster)
{
	return raster->BytesPerRow() / 4;
}

static uint32* pixels_of(const QVRaster* raster)
{
	return static_cast<uint32*>(raster->Bits());
}

// Fills `target` from `source`, scaled to its frame (or copied row by row
// when the sizes agree and `copyWhenSameSize` is set). Only 32-bit pixels
// are resampled.
static void fill_scaled(QVRaster* source, QVRaster* target, bool bilinear,
	bool copyWhenSameSize)
{
	// With any other pixel size the target keeps the content it was created with.
	if (source->Bits() == nullptr || target->Bits() == nullptr
		|| source->BytesPerPixel() != 4 || target->BytesPerPixel() != 4)
		return;
	const int32 sw = source->Width(), sh = source->Height();
	const int32 tw = target->Width(), th = target->Height();
	if (copyWhenSameSize && sw == tw && sh == th) {
		// Copied by rows because the two strides may differ when one side is a padded bitmap.
		for (int32 y = 0; y < sh; y++) {
			std::memcpy(static_cast<uint8*>(target->Bits())
					+ int64(y) * target->BytesPerRow(),
				static_cast<const uint8*>(source->Bits())
					+ int64(y) * source->BytesPerRow(), size_t(sw) * 4);
		}
		return;
	}
	if (bilinear) {
		QVBitmapTools::ScaleBiLin(sw, sh, tw, th, pixels_of(source),
			pixels_of(target), stride_of(source), stride_of(target));
	} else {
		QVBitmapTools::ScalePlain(sw, sh, tw, th, pixels_of(source),
			pixels_of(target), stride_of(source), stride_of(target));
	}
}

// A new raster, or none when its pixels could not be made.
static QVRaster* make_raster(QVRect<int32> frame, const char* name,
	qv_color_space space, qv_raster_native native, bool earlier)
{
	// `earlier` picks the bool constructor, whose rasters start unlocked; the other one leaves a
	// memory raster holding its construction lock.
	QVRaster* raster = earlier
		? new (std::nothrow) QVRaster(frame, name, space,
			native == kRasterBBitmap)
		: new (std::nothrow) QVRaster(frame, name, space, native);
	if (raster != nullptr && !raster->IsValid()) {
		delete raster;
		raster = nullptr;
	}
	return raster;
}

QVRaster* QVRaster::CreateScaled(QVRect<int32> frame, bool bilinear,
	qv_raster_native native)
{
	raster_lock lock(this);
	if (!frame_valid(frame))
		return nullptr;
	// The storage kind is passed on as given: kRasterNativeDontChange is not resolved here as it
	// is in DuplicateRaster.
	QVRaster* scaled = make_raster(frame, Name(), fColorSpace, native, false);
	if (scaled == nullptr)
		return nullptr;
	{
		raster_lock lockScaled(scaled);
		fill_scaled(this, scaled, bilinear, true);
	}
	return scaled;
}

QVRaster* QVRaster::_Rotated(QVRaster* source, double angle,
	QVPoint<double> centre, bool bilinear, int32 margin, bool earlier)
{
	// Only the bounding box uses the centre cut to whole numbers; the rotation tools get it as it
	// was passed.
	const double cx = double(clamp_to_int32(centre.x));
	const double cy = double(clamp_to_int32(centre.y));
	const double ca = std::cos(angle), sa = std::sin(angle);
	const QVRect<int32> f = source->Frame();
	const double xs[4] = {double(f.left), double(f.right), double(f.right),
		double(f.left)};
	const double ys[4] = {double(f.top), double(f.top), double(f.bottom),
		double(f.bottom)};
	// Starts inside out, so that the first corner sets all four limits.
	int32 minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
	for (int i = 0; i < 4; i++) {
		// The angle is in radians. With y growing downwards, a positive one turns
		// counter-clockwise on screen: a quarter turn about 0,0 takes 10,0 to 0,-10.
		const int32 x = clamp_to_int32(cx + (xs[i] - cx) * ca
			+ (ys[i] - cy) * sa);
		const int32 y = clamp_to_int32(cy + (ys[i] - cy) * ca
			- (xs[i] - cx) * sa);
		minX = std::min(minX, x);
		maxX = std::max(maxX, x);
		minY = std::min(minY, y);
		maxY = std::max(maxY, y);
	}
	// The box of the four turned corners, widened on each side: a smallest x of -10 with a margin
	// of 16 gives -26. A box too large for pixel memory makes make_raster return null.
	const QVRect<int32> rotatedFrame(grow(minX, -margin), grow(minY, -margin),
		grow(maxX, margin), grow(maxY, margin));
	QVRaster* rotated = make_raster(rotatedFrame, Name(), fColorSpace,
		kRasterInMemory, earlier);
	if (rotated == nullptr)
		return nullptr;
	if (source->Bits() != nullptr && source->BytesPerPixel() == 4
		&& rotated->BytesPerPixel() == 4) {
		raster_lock lockRotated(rotated);
		if (bilinear) {
			QVBitmapTools::RotateBiLin(f, rotatedFrame, centre, angle,
				pixels_of(source), pixels_of(rotated), stride_of(source),
				stride_of(rotated));
		} else {
			QVBitmapTools::RotatePlain(f, rotatedFrame, centre, angle,
				pixels_of(source), pixels_of(rotated), stride_of(source),
				stride_of(rotated));
		}
	}
	return rotated;
}

QVRaster* QVRaster::CreateScaled(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4, bool bilinear, double angle,
	QVPoint<double> centre)
{
	raster_lock lock(this);
	QVRaster* first = nullptr;
	// True for an upright rectangle with the corners in the order top left, top right, bottom
	// right, bottom left. It needs only scaling; the comparison is exact, so any slant takes the
	// general path.
	if (p1.x == p4.x && p2.x == p3.x && p1.y == p2.y && p3.y == p4.y) {
		const QVRect<int32> frame(round_half_up(p1.x), round_half_up(p1.y),
			round_half_up(p3.x), round_half_up(p3.y));
		first = make_raster(frame, Name(), fColorSpace, kRasterInMemory, false);
		if (first == nullptr)
			return nullptr;
		raster_lock lockFirst(first);
		fill_scaled(this, first, bilinear, true);
	} else {
		const double xs[4] = {p1.x, p2.x, p3.x, p4.x};
		const double ys[4] = {p1.y, p2.y, p3.y, p4.y};
		// The corners are truncated to whole pixels, which loses less than one pixel a side, and
		// the 16 added all round more than covers that.
		const QVRect<int32> frame(
			grow(clamp_to_int32(*std::min_element(xs, xs + 4)), -16),
			grow(clamp_to_int32(*std::min_element(ys, ys + 4)), -16),
			grow(clamp_to_int32(*std::max_element(xs, xs + 4)), 16),
			grow(clamp_to_int32(*std::max_element(ys, ys + 4)), 16));
		first = make_raster(frame, Name(), fColorSpace, kRasterInMemory, false);
		if (first == nullptr)
			return nullptr;
		// Declared inside the branch so that it unlocks before `first` is deleted further down; a
		// guard that lived longer would touch freed memory.
		raster_lock lockFirst(first);
		if (fBits != nullptr && fBytesPerPixel == 4
			&& first->BytesPerPixel() == 4) {
			if (bilinear) {
				QVBitmapTools::TransformBiLin(fFrame, p1, p2, p3, p4, frame,
					pixels_of(this), pixels_of(first), stride_of(this),
					stride_of(first));
			} else {
				QVBitmapTools::TransformPlain(fFrame, p1, p2, p3, p4, frame,
					pixels_of(this), pixels_of(first), stride_of(this),
					stride_of(first));
			}
		}
	}
	if (angle == 0)
		return first;
	// The rotation reads from `first` into a new raster, so the intermediate one is deleted
	// whether or not that worked, and a null result goes on to the caller.
	QVRaster* rotated = _Rotated(first, angle, centre, bilinear, 16, false);
	delete first;
	return rotated;
}

QVRaster* QVRaster::CreateScaled(QVRect<int32> frame, bool bilinear,
	double angle, QVPoint<double> centre)
{
	if (!frame_valid(frame))
		return nullptr;
	// Unlike the other overloads, this one builds its rasters without a construction lock, so the
	// caller receives an unlocked one.
	QVRaster* scaled = make_raster(frame, Name(), fColorSpace, kRasterInMemory,
		true);
	if (scaled == nullptr)
		return nullptr;
	// The row copy for equal sizes is switched off here, so the scaler runs even when the size
	// does not change.
	fill_scaled(this, scaled, bilinear, false);
	if (angle == 0)
		return scaled;
	// The margin is 2 pixels a side here, against 16 in the overload that takes four points.
	QVRaster* rotated = _Rotated(scaled, angle, centre, bilinear, 2, true);
	delete scaled;
	return rotated;
}
