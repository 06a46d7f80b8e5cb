// One growable row of RGBA pixels composed through the raster library's
// kernels (the editor's mode numbering).
#include "QVBitmapLine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "QVMerge.h"

namespace {

// Stores a row as one heap block for positions fLeft to fRight, so position x sits at index x -
// fLeft. Writers first widen the block through _Cover and _Resize and then replace or compose
// pixels in it, while reads beyond the ends give 0. A null fPixels alone marks the row as empty,
// whatever the ends say.
constexpr int32 kCopy = 17;
constexpr int32 kOver = 18;

}	// namespace


QVBitmapLine::QVBitmapLine(QVBitmapLine* other)
	:
	fPixels(nullptr),
	fSize(0),
	fLeft(0),
	fRight(-1),
	fReserved(0)
{
	if (other == nullptr)
		return;
	fLeft = other->fLeft;
	fRight = other->fRight;
	fReserved = other->fReserved;
	if (other->fSize >= 1 && other->fPixels != nullptr) {
		fPixels = static_cast<uint32*>(std::malloc(other->fSize));
		if (fPixels != nullptr) {
			std::memcpy(fPixels, other->fPixels, other->fSize);
			fSize = other->fSize;
		} else {
			// Without its pixels the copy must not keep the other row's ends, so it falls back to
			// those of an empty row.
			fLeft = 0;
			fRight = -1;
		}
	}
}


QVBitmapLine::~QVBitmapLine()
{
	std::free(fPixels);
}


bool
QVBitmapLine::_Resize(int32 left, int32 right)
{
	// Counted in 64 bits because right - left can overflow 32; the cap below keeps the byte size
	// within fSize.
	int64 count = static_cast<int64>(right) - left + 1;
	if (count < 1 || count > INT32_MAX / 4)
		return false;
	// The new block is zeroed, which makes added positions transparent, and the old one is freed
	// only after this succeeds, so a failure leaves the row intact.
	uint32* pixels = static_cast<uint32*>(std::calloc(
		static_cast<size_t>(count), sizeof(uint32)));
	if (pixels == nullptr)
		return false;
	if (fPixels != nullptr) {
		// Keep the pixels that the new range still covers.
		int32 from = std::max(left, fLeft);
		int32 to = std::min(right, fRight);
		// A row 10..20 resized to 15..30 keeps 15..20, copied from old index 5 to new index 0.
		if (from <= to) {
			std::memcpy(pixels + (from - left), fPixels + (from - fLeft),
				static_cast<size_t>(to - from + 1) * sizeof(uint32));
		}
		std::free(fPixels);
	}
	fPixels = pixels;
	fSize = static_cast<uint32>(count * sizeof(uint32));
	fLeft = left;
	fRight = right;
	return true;
}


bool
QVBitmapLine::_Cover(int32 x1, int32 x2)
{
	if (_IsEmpty())
		return _Resize(x1, x2);
	int32 left = std::min(fLeft, x1);
	int32 right = std::max(fRight, x2);
	if (left == fLeft && right == fRight)
		return true;
	return _Resize(left, right);
}


void
QVBitmapLine::GetData(int32 x1, int32 x2, uint32* out) const
{
	if (out == nullptr)
		return;
	for (int32 x = x1; x <= x2; x++)
		out[x - x1] = PixelAt(x);
}


void
QVBitmapLine::SetData(int32 x1, int32 x2, uint32* pixels, int32 mode)
{
	if (x2 < x1 || pixels == nullptr)
		return;
	if (!_Cover(x1, x2))
		return;
	int32 n = x2 - x1 + 1;
	uint32* to = fPixels + (x1 - fLeft);
	if (mode == kCopy || mode == kOver)
		std::memcpy(to, pixels, static_cast<size_t>(n) * sizeof(uint32));
	else
		QVMerge::EarlierArrayFunc(mode)(to, pixels, 255, n);
}


void
QVBitmapLine::SetPixelAt(int32 x1, int32 x2, uint32 color, int32 mode)
{
	if (x2 < x1)
		return;
	// Must be read before _Cover, which gives the row pixels. An empty row takes the colour
	// unchanged in every mode.
	bool wasEmpty = _IsEmpty();
	if (!_Cover(x1, x2))
		return;
	uint32* to = fPixels + (x1 - fLeft);
	int32 n = x2 - x1 + 1;
	if (wasEmpty)
		std::fill(to, to + n, color);
	else
		QVMerge::EarlierColorFunc(mode)(to, color, 255, n);
}


void
QVBitmapLine::ApplyTransparency(float factor, int32 x1, int32 x2)
{
	if (_IsEmpty())
		return;
	int32 from = std::max(x1, fLeft);
	int32 to = std::min(x2, fRight);
	for (int32 x = from; x <= to; x++) {
		uint32& pixel = fPixels[x - fLeft];
		float scaled = factor * static_cast<float>(pixel >> 24);
		// The cast drops the fraction: factor 0.5 on alpha 255 gives 127.5, stored as 127.
		uint32 alpha = scaled <= 0 ? 0
			: (scaled >= 255 ? 255 : static_cast<uint32>(scaled));
		pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
	}
}


bool
QVBitmapLine::Erase(int32 x1, int32 x2)
{
	if (_IsEmpty() || x2 < x1 || x2 < fLeft || x1 > fRight)
		return false;
	if (x1 <= fLeft && x2 >= fRight)
		return true;
	// Cutting an end shortens the block: erasing 5..12 from a row 10..20 leaves 13..20.
	if (x1 <= fLeft) {
		_Resize(x2 + 1, fRight);
		return false;
	}
	if (x2 >= fRight) {
		_Resize(fLeft, x1 - 1);
		return false;
	}
	std::memset(fPixels + (x1 - fLeft), 0,
		static_cast<size_t>(x2 - x1 + 1) * sizeof(uint32));
	return false;
}


void
QVBitmapLine::MergeWith(QVBitmapLine* other, int32 offset, int32 x1,
	int32 x2, int32 mode)
{
	if (other == nullptr || other->_IsEmpty() || x2 < x1)
		return;
	// Shifts the other row's ends into this row's positions. With other at 0..9, offset 5 and a
	// range of 0..8, pixels go to 5..8, read from other's index 0 on.
	int32 from = std::max(x1, other->fLeft + offset);
	int32 to = std::min(x2, other->fRight + offset);
	if (mode == kCopy) {
		if (from > to) {
			Erase(x1, x2);
		} else {
			if (x1 < from)
				Erase(x1, from - 1);
			if (to < x2)
				Erase(to + 1, x2);
		}
	}
	if (from <= to)
		SetData(from, to, other->fPixels + (from - offset - other->fLeft), mode);
}


uint32
QVBitmapLine::PixelAt(int32 x) const
{
	if (_IsEmpty() || x < fLeft || x > fRight)
		return 0;
	return fPixels[x - fLeft];
}


uint32*
QVBitmapLine::PixelPtrAt(int32 x) const
{
	if (_IsEmpty() || x < fLeft || x > fRight)
		return nullptr;
	return fPixels + (x - fLeft);
}
