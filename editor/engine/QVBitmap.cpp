// The tiled bitmap: frame and offset bookkeeping, merging through the raster
// library's composition kernels, row access and raster conversion. All pixel
// work goes block by block in runs of at most 64 pixels.
#include "QVBitmap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "QVMerge.h"

namespace {

// How many rows ahead row by row readers and writers ask for a block's
// memory.
constexpr int32 kPrefetchRows = 2;


inline int32
block_of(int32 v)
{
	// Arithmetic shift: rounds towards minus infinity for negative values.
	return v >> kQVBlockShift;
}

inline int32
in_block(int32 v)
{
	return v & (kQVBlockSize - 1);
}

inline QVRect<int32>
block_rect(int32 bx, int32 by)
{
	return QVRect<int32>(bx * kQVBlockSize, by * kQVBlockSize,
		bx * kQVBlockSize + kQVBlockSize - 1,
		by * kQVBlockSize + kQVBlockSize - 1);
}

inline QVRect<int32>
to_local(QVRect<int32> rect, QVPoint<int32> offset)
{
	rect.OffsetBy(-offset.x, -offset.y);
	return rect;
}

inline uint32
clamp_opacity(int32 opacity)
{
	return static_cast<uint32>(std::min<int32>(255, std::max<int32>(0,
		opacity)));
}

const QVRect<int32> kEmptyFrame(1, 1, -1, -1);

// Row look-ups of up to this many blocks (8192 pixels) need no allocation
// and are remembered (below).
constexpr int32 kRowBlocksOnStack = 128;

// The blocks of a row's run a thread looked up last, for each of the two
// bitmaps it used last: a filter reads rows of one bitmap and writes them
// to another, and the rows of one block row (64 of them) have the same
// blocks, so that only the first row of each block row looks them up. The
// store's layout stamp tells whether the blocks are still those.
struct RowBlocksSeen {
	uint64 layout = 0;	// no store has this stamp
	int32 by = 0;
	int32 first = 0;
	int32 last = -1;
	uint8* blocks[kRowBlocksOnStack];
};

thread_local RowBlocksSeen tRowBlocksSeen[2];
// The entry the next new look-up replaces: the one not used last.
thread_local int32 tRowBlocksNext = 0;

// Block columns a writer keeps at hand in one block row; runs reaching
// further look their blocks up one by one.
constexpr int32 kWriterBlocks = 1024;

// Composes pixels lx..lend of local row ly from `pixels`, block by block;
// `block(bx)` answers the block of column bx in the row's block row, made
// when missing, or null (its part is passed over).
template <class BlockOf>
void
write_pixels(BlockOf block, int32 ly, int32 lx, int32 lend,
	const void* pixels, int32 mode, bool rgba, int32 bpp,
	int32 bytesPerBlockRow)
{
	qv_array_func kernel = QVMerge::EarlierArrayFunc(mode);
	const int32 rowOffset = in_block(ly) * bytesPerBlockRow;
	const uint8* from = static_cast<const uint8*>(pixels);
	for (int32 bx = block_of(lx); bx <= block_of(lend); bx++) {
		int32 start = std::max(lx, bx * kQVBlockSize);
		int32 end = std::min(lend, bx * kQVBlockSize + kQVBlockSize - 1);
		int32 n = end - start + 1;
		uint8* to = block(bx);
		if (to != nullptr) {
			to += rowOffset + in_block(start) * bpp;
			// Row by row writers come back for the next rows of the block,
			// which lie apart from this one's neighbours in memory: ask for
			// the one after next now (one cache line per 64 bytes), which
			// gives the memory time enough to deliver it.
			if (in_block(ly) + kPrefetchRows < kQVBlockSize) {
				for (int32 i = 0; i < n * bpp; i += 64) {
					__builtin_prefetch(to + kPrefetchRows * bytesPerBlockRow + i,
						1);
				}
			}
			if (rgba && mode != QV_BITMAP_COPY) {
				kernel(reinterpret_cast<uint32*>(to),
					reinterpret_cast<uint32*>(const_cast<uint8*>(from)), 255,
					n);
			} else
				std::memcpy(to, from, static_cast<size_t>(n) * bpp);
		}
		from += static_cast<size_t>(n) * bpp;
	}
}

// Composes a run of one colour over pixels lx..lend of local row ly of an
// RGBA bitmap, as write_pixels.
template <class BlockOf>
void
write_color(BlockOf block, int32 ly, int32 lx, int32 lend, uint32 color,
	int32 mode)
{
	qv_color_func kernel = QVMerge::EarlierColorFunc(mode);
	const int32 row = in_block(ly) * kQVBlockSize;
	for (int32 bx = block_of(lx); bx <= block_of(lend); bx++) {
		int32 start = std::max(lx, bx * kQVBlockSize);
		int32 end = std::min(lend, bx * kQVBlockSize + kQVBlockSize - 1);
		uint32* to = reinterpret_cast<uint32*>(block(bx));
		if (to != nullptr)
			kernel(to + row + in_block(start), color, 255, end - start + 1);
	}
}

// Last pixel of a run of `count` pixels from lx, kept inside 32 bits.
inline int32
run_end(int32 lx, int32 count)
{
	return static_cast<int32>(std::min<int64>(INT32_MAX,
		static_cast<int64>(lx) + count - 1));
}

inline bool
frame_holds(const QVRect<int32>& frame, int32 lx, int32 ly, int32 lend)
{
	return frame.IsValid() && ly >= frame.top && ly <= frame.bottom
		&& lx >= frame.left && lend <= frame.right;
}

}	// namespace


void
qv_memcpy(void* dest, void* source, int32 n)
{
	if (n > 0)
		std::memcpy(dest, source, static_cast<size_t>(n));
}


void
qv_memclr(void* buffer, int32 n)
{
	if (n > 0)
		std::memset(buffer, 0, static_cast<size_t>(n));
}


void
memcpy_2(void* dest, void* source, int32 n)
{
	qv_memcpy(dest, source, n);
}


QVBitmap::QVBitmap(const char* name, qv_color_space space)
	:
	QVMatrixManager(space),
	fFrame(kEmptyFrame),
	fOffset(0, 0),
	fFrameLocked(false),
	fLineBuffer(nullptr),
	fLineCapacity(0),
	fName(name != nullptr ? strdup(name) : nullptr)
{
}


QVBitmap::QVBitmap(QVBitmap& other)
	:
	QVMatrixManager(other),
	fFrame(other._LocalFrame()),
	fOffset(other.fOffset),
	fFrameLocked(other.fFrameLocked),
	fLineBuffer(nullptr),
	fLineCapacity(0),
	fName(other.fName != nullptr ? strdup(other.fName) : nullptr)
{
}


QVBitmap::QVBitmap(QVRaster* raster)
	:
	QVMatrixManager(QV_RGBA_COLOR_SPACE),
	fFrame(kEmptyFrame),
	fOffset(0, 0),
	fFrameLocked(false),
	fLineBuffer(nullptr),
	fLineCapacity(0),
	fName(nullptr)
{
	if (raster != nullptr)
		SetRaster(raster, raster->Frame());
}


QVBitmap::~QVBitmap()
{
	std::free(fLineBuffer);
	std::free(fName);
}


QVBitmap&
QVBitmap::operator=(QVBitmap& other)
{
	if (this == &other)
		return *this;
	QVMatrixManager::operator=(other);
	QVRect<int32> frame = other._LocalFrame();
	std::unique_lock<std::shared_mutex> alone(fLock);
	fOffset = other.fOffset;
	fFrame = frame;
	fFrameLocked = other.fFrameLocked;
	return *this;
}


QVRect<int32>
QVBitmap::_LocalFrame() const
{
	std::shared_lock<std::shared_mutex> shared(fLock);
	return fFrame;
}


void
QVBitmap::_GrowFrameLocked(const QVRect<int32>& local)
{
	if (!fFrame.IsValid())
		fFrame = local;
	else
		fFrame = fFrame | local;
}


QVRect<int32>
QVBitmap::Frame() const
{
	QVRect<int32> frame = _LocalFrame();
	frame.OffsetBy(fOffset);
	return frame;
}


void
QVBitmap::InitFrame(QVRect<int32> rect)
{
	std::unique_lock<std::shared_mutex> alone(fLock);
	fFrame = rect;
}


void
QVBitmap::AddFrame(QVRect<int32> rect)
{
	if (fFrameLocked)
		return;
	QVRect<int32> local = to_local(rect, fOffset);
	std::unique_lock<std::shared_mutex> alone(fLock);
	_GrowFrameLocked(local);
}


void
QVBitmap::MoveBy(QVPoint<int32> delta)
{
	MoveBy(delta.x, delta.y);
}


void
QVBitmap::MoveBy(int32 dx, int32 dy)
{
	if (fFrameLocked)
		return;
	fOffset.x += dx;
	fOffset.y += dy;
}


void
QVBitmap::MoveTo(QVPoint<int32> point)
{
	if (fFrameLocked)
		return;
	QVRect<int32> frame = _LocalFrame();
	fOffset = QVPoint<int32>(point.x - frame.left, point.y - frame.top);
}


bool
QVBitmap::Contains(QVPoint<int32> point) const
{
	return Frame().Contains(point);
}


bool
QVBitmap::ContainsAlpha(QVPoint<int32> point)
{
	if (!Contains(point))
		return false;
	uint64 pixel = 0;
	uint8* bytes = static_cast<uint8*>(GetLineAt(point.y, point.x, point.x,
		false, &pixel));
	switch (static_cast<int32>(ColorSpace())) {
		case 0:
		case 1:
			return bytes[0] != 0;
		case 2:
			return false;
		case 4:
			return bytes[4] != 0;
		default:
		{
			uint32 word;
			std::memcpy(&word, bytes, sizeof(word));
			return (word >> 24) != 0;
		}
	}
}


QVPoint<int32>
QVBitmap::ConvertToBlock(QVPoint<int32> point)
{
	return QVPoint<int32>(point.x & ~(kQVBlockSize - 1),
		point.y & ~(kQVBlockSize - 1));
}


QVRect<int32>
QVBitmap::ConvertToBlock(QVRect<int32> rect)
{
	const int32 mask = ~(kQVBlockSize - 1);
	return QVRect<int32>(rect.left & mask, rect.top & mask,
		(rect.right & mask) + kQVBlockSize - 1,
		(rect.bottom & mask) + kQVBlockSize - 1);
}


template <class Source>
void
QVBitmap::_MergeWith(Source* source, QVRect<int32> rect, int32 mode,
	int32 opacity)
{
	if (source == nullptr)
		return;
	if (!fFrameLocked)
		AddFrame(source->Frame());
	rect = rect & source->Frame() & Frame();
	if (!rect.IsValid())
		return;
	Merge(this, source, rect, rect, mode, opacity);
}


void
QVBitmap::MergeWith(QVBitmap* source, QVRect<int32> rect, int32 mode,
	int32 opacity)
{
	_MergeWith(source, rect, mode, opacity);
}


void
QVBitmap::MergeWith(QVRaster* source, QVRect<int32> rect, int32 mode,
	int32 opacity)
{
	_MergeWith(source, rect, mode, opacity);
}


namespace {

// Normal composition of a row onto transparent pixels, at opacity `alpha`:
// each pixel takes the source's colour with the source's alpha weakened by
// the opacity, or stays clear where that alpha is 0; the same pixels as the
// Normal kernel over a cleared row, without reading it.
void
normal_onto_clear(uint32* to, const uint32* from, uint32 alpha, int32 count)
{
	if (alpha == 255) {
		for (int32 i = 0; i < count; i++)
			to[i] = (from[i] >> 24) != 0 ? from[i] : 0;
		return;
	}
	for (int32 i = 0; i < count; i++) {
		// The source's alpha times the opacity, divided by 255 with
		// rounding.
		const uint32 x = (from[i] >> 24) * alpha;
		const uint32 a = (x + (x >> 8) + 1) >> 8;
		to[i] = a != 0 ? (from[i] & 0x00FFFFFFu) | a << 24 : 0;
	}
}

// The destination block at (bx, by) for a merge that covers `common` of it:
// made without clearing, and filled by `fill` (which writes its rows of
// `common`), when it does not exist yet and `common` is the whole block;
// otherwise made cleared as usual and null returned, so that the caller
// merges into it. *block receives it either way.
template <typename Fill>
bool
fill_fresh_block(QVBitmap* dest, int32 bx, int32 by, QVRect<int32> common,
	bool normal, uint32** block, Fill fill)
{
	if (normal && common == block_rect(bx, by)) {
		bool made = false;
		*block = static_cast<uint32*>(dest->GetForOverwrite(bx, by, &made));
		if (*block != nullptr && made) {
			fill(*block);
			return true;
		}
		return false;
	}
	*block = static_cast<uint32*>(dest->Get(bx, by, true));
	return false;
}

}	// namespace


void
QVBitmap::Merge(QVBitmap* dest, QVBitmap* source, QVRect<int32> destRect,
	QVRect<int32> sourceRect, int32 mode, int32 opacity)
{
	if (dest == nullptr || source == nullptr
		|| dest->ColorSpace() != QV_RGBA_COLOR_SPACE
		|| source->ColorSpace() != QV_RGBA_COLOR_SPACE)
		return;
	qv_array_func kernel = QVMerge::EarlierArrayFunc(mode);
	uint32 alpha = clamp_opacity(opacity);
	QVRect<int32> d = to_local(destRect, dest->fOffset);
	QVRect<int32> s = to_local(sourceRect, source->fOffset);
	if (!d.IsValid() || !s.IsValid())
		return;
	// The source part is no larger than the destination part.
	s.right = std::min(s.right, s.left + (d.right - d.left));
	s.bottom = std::min(s.bottom, s.top + (d.bottom - d.top));
	const int32 dx = d.left - s.left;
	const int32 dy = d.top - s.top;
	// Normal onto a block not made yet writes every pixel of it.
	const bool normal = mode == QV_BITMAP_NORMAL;

	for (int32 by = block_of(s.top); by <= block_of(s.bottom); by++) {
		for (int32 bx = block_of(s.left); bx <= block_of(s.right); bx++) {
			uint32* sourceBlock = static_cast<uint32*>(
				source->Get(bx, by, false));
			// Nothing was ever written there: the destination keeps its
			// pixels, also in Copy mode.
			if (sourceBlock == nullptr)
				continue;
			QVRect<int32> part = s & block_rect(bx, by);
			QVRect<int32> moved = part;
			moved.OffsetBy(dx, dy);
			for (int32 dby = block_of(moved.top); dby <= block_of(moved.bottom);
					dby++) {
				for (int32 dbx = block_of(moved.left);
						dbx <= block_of(moved.right); dbx++) {
					QVRect<int32> common = moved & block_rect(dbx, dby);
					if (!common.IsValid())
						continue;
					int32 n = common.right - common.left + 1;
					int32 sx = in_block(common.left - dx);
					auto rows = [&](uint32* destBlock, auto row) {
						for (int32 y = common.top; y <= common.bottom; y++) {
							uint32* to = destBlock + in_block(y) * kQVBlockSize
								+ in_block(common.left);
							uint32* from = sourceBlock
								+ in_block(y - dy) * kQVBlockSize + sx;
							row(to, from, alpha, n);
						}
					};
					uint32* destBlock = nullptr;
					if (fill_fresh_block(dest, dbx, dby, common, normal,
							&destBlock, [&](uint32* fresh) {
								rows(fresh, normal_onto_clear);
							})) {
						continue;
					}
					if (destBlock == nullptr)
						continue;
					rows(destBlock, kernel);
				}
			}
		}
	}
}


void
QVBitmap::Merge(QVBitmap* dest, QVRaster* source, QVRect<int32> destRect,
	QVRect<int32> sourceRect, int32 mode, int32 opacity)
{
	if (dest == nullptr || source == nullptr
		|| dest->ColorSpace() != QV_RGBA_COLOR_SPACE
		|| source->ColorSpace() != QV_RGBA_COLOR_SPACE)
		return;
	qv_array_func kernel = QVMerge::EarlierArrayFunc(mode);
	uint32 alpha = clamp_opacity(opacity);

	source->Lock();
	QVRect<int32> rasterFrame = source->Frame();
	uint8* bits = static_cast<uint8*>(source->Bits());
	int32 bytesPerRow = source->BytesPerRow();
	// Only raster pixels that exist are read.
	QVRect<int32> s = sourceRect & rasterFrame;
	if (bits == nullptr || !s.IsValid() || !destRect.IsValid()) {
		source->Unlock();
		return;
	}
	QVRect<int32> d(destRect.left + (s.left - sourceRect.left),
		destRect.top + (s.top - sourceRect.top), 0, 0);
	d.right = std::min(destRect.right, d.left + (s.right - s.left));
	d.bottom = std::min(destRect.bottom, d.top + (s.bottom - s.top));
	if (!d.IsValid()) {
		source->Unlock();
		return;
	}
	// Raster column and row of destination document point (x, y).
	const int32 columnShift = s.left - d.left - rasterFrame.left;
	const int32 rowShift = s.top - d.top - rasterFrame.top;
	QVRect<int32> local = to_local(d, dest->fOffset);
	const QVPoint<int32> offset = dest->fOffset;
	// Normal onto a block not made yet writes every pixel of it.
	const bool normal = mode == QV_BITMAP_NORMAL;

	for (int32 by = block_of(local.top); by <= block_of(local.bottom); by++) {
		for (int32 bx = block_of(local.left); bx <= block_of(local.right);
				bx++) {
			QVRect<int32> part = local & block_rect(bx, by);
			int32 n = part.right - part.left + 1;
			auto rows = [&](uint32* block, auto row) {
				for (int32 y = part.top; y <= part.bottom; y++) {
					int32 line = y + offset.y + rowShift;
					int32 column = part.left + offset.x + columnShift;
					uint32* from = reinterpret_cast<uint32*>(bits
						+ static_cast<int64>(line) * bytesPerRow) + column;
					uint32* to = block + in_block(y) * kQVBlockSize
						+ in_block(part.left);
					row(to, from, alpha, n);
				}
			};
			uint32* block = nullptr;
			if (fill_fresh_block(dest, bx, by, part, normal, &block,
					[&](uint32* fresh) { rows(fresh, normal_onto_clear); })) {
				continue;
			}
			if (block == nullptr)
				continue;
			rows(block, kernel);
		}
	}
	source->Unlock();
}


void
QVBitmap::_RowBlocks(int32 by, int32 first, int32 last, uint8** blocks,
	QVRect<int32>* frame) const
{
	std::shared_lock<std::shared_mutex> shared(fLock);
	*frame = fFrame;
	const int32 count = last - first + 1;
	if (count > kRowBlocksOnStack) {
		for (int32 bx = first; bx <= last; bx++)
			blocks[bx - first] = static_cast<uint8*>(_Find(bx, by));
		return;
	}
	for (int32 i = 0; i < 2; i++) {
		const RowBlocksSeen& seen = tRowBlocksSeen[i];
		if (seen.layout == fLayout && seen.by == by && seen.first == first
			&& seen.last == last) {
			std::memcpy(blocks, seen.blocks, sizeof(uint8*) * count);
			tRowBlocksNext = 1 - i;
			return;
		}
	}
	RowBlocksSeen& seen = tRowBlocksSeen[tRowBlocksNext];
	tRowBlocksNext = 1 - tRowBlocksNext;
	for (int32 bx = first; bx <= last; bx++)
		blocks[bx - first] = static_cast<uint8*>(_Find(bx, by));
	std::memcpy(seen.blocks, blocks, sizeof(uint8*) * count);
	seen.layout = fLayout;
	seen.by = by;
	seen.first = first;
	seen.last = last;
}


void*
QVBitmap::GetLineAt(int32 y, int32 x1, int32 x2, bool, void* buffer)
{
	int32 ly = y - fOffset.y;
	int32 lx1 = x1 - fOffset.x;
	int32 lx2 = x2 - fOffset.x;
	if (lx2 < lx1)
		return nullptr;
	const int32 bpp = BytesPerPixel();
	const size_t bytes = (static_cast<size_t>(lx2) - lx1 + 1) * bpp;
	uint8* target = static_cast<uint8*>(buffer);
	if (target == nullptr) {
		int64 pixels = static_cast<int64>(lx2) - lx1 + 1;
		if (pixels > fLineCapacity) {
			uint8* grown = static_cast<uint8*>(std::realloc(fLineBuffer,
				bytes));
			if (grown == nullptr)
				return nullptr;
			fLineBuffer = grown;
			fLineCapacity = static_cast<int32>(pixels);
		}
		target = fLineBuffer;
	}

	// Stored pixels inside the frame are copied, everything else cleared.
	const int32 first = block_of(lx1);
	const int32 last = block_of(lx2);
	uint8* onStack[kRowBlocksOnStack];
	std::vector<uint8*> onHeap;
	uint8** blocks = onStack;
	if (last - first + 1 > kRowBlocksOnStack) {
		onHeap.resize(static_cast<size_t>(last - first) + 1);
		blocks = onHeap.data();
	}
	const int32 by = block_of(ly);
	QVRect<int32> frame;
	_RowBlocks(by, first, last, blocks, &frame);
	const int32 rowOffset = in_block(ly) * BytesPerBlockRow();
	// Readers go row by row: the row after next of each block is asked for
	// ahead.
	const int32 nextRow = in_block(ly) + kPrefetchRows < kQVBlockSize
		? kPrefetchRows * BytesPerBlockRow() : 0;
	int32 cleared = lx1;
	for (int32 bx = first; bx <= last; bx++) {
		uint8* block = blocks[bx - first];
		if (block == nullptr)
			continue;
		int32 start = std::max({lx1, bx * kQVBlockSize, frame.left});
		int32 end = std::min({lx2, bx * kQVBlockSize + kQVBlockSize - 1,
			frame.right});
		if (start > end)
			continue;
		if (start > cleared) {
			std::memset(target + static_cast<size_t>(cleared - lx1) * bpp, 0,
				static_cast<size_t>(start - cleared) * bpp);
		}
		const uint8* from = block + rowOffset + in_block(start) * bpp;
		const size_t length = static_cast<size_t>(end - start + 1) * bpp;
		if (nextRow != 0) {
			for (size_t i = 0; i < length; i += 64)
				__builtin_prefetch(from + nextRow + i);
		}
		std::memcpy(target + static_cast<size_t>(start - lx1) * bpp, from,
			length);
		cleared = end + 1;
	}
	if (cleared <= lx2) {
		std::memset(target + static_cast<size_t>(cleared - lx1) * bpp, 0,
			static_cast<size_t>(lx2 - cleared + 1) * bpp);
	}
	return target;
}


void
QVBitmap::SetLineAt(void* pixels, int32 y, int32 x1, int32 x2)
{
	if (x2 < x1)
		return;
	SetPixelsAt(y, x1, x2 - x1 + 1, pixels, QV_BITMAP_COPY);
}


// Finds the blocks of the run's row under one shared hold of the lock,
// grows the frame to the run when it does not hold it yet, then lets
// `write` put the run into the blocks, making the missing ones.
template <class Write>
void
QVBitmap::_WriteRun(int32 y, int32 x, int32 count, Write write)
{
	const int32 ly = y - fOffset.y;
	const int32 lx = x - fOffset.x;
	const int32 lend = run_end(lx, count);
	const int32 first = block_of(lx);
	const int32 last = block_of(lend);
	const int32 by = block_of(ly);
	uint8* onStack[kRowBlocksOnStack];
	std::vector<uint8*> onHeap;
	uint8** blocks = onStack;
	if (last - first + 1 > kRowBlocksOnStack) {
		onHeap.resize(static_cast<size_t>(last - first) + 1);
		blocks = onHeap.data();
	}
	QVRect<int32> frame;
	_RowBlocks(by, first, last, blocks, &frame);
	if (!frame_holds(frame, lx, ly, lend)) {
		// The frame grows whatever the frame-locked flag.
		std::unique_lock<std::shared_mutex> alone(fLock);
		_GrowFrameLocked(QVRect<int32>(lx, ly, lend, ly));
	}
	write([&](int32 bx) {
		uint8* block = blocks[bx - first];
		return block != nullptr ? block
			: static_cast<uint8*>(Get(bx, by, true));
	}, ly, lx, lend);
}


void
QVBitmap::SetPixelsAt(int32 y, int32 x, int32 count, void* pixels,
	int32 mode)
{
	if (count < 1 || pixels == nullptr)
		return;
	_WriteRun(y, x, count, [&](auto block, int32 ly,
			int32 lx, int32 lend) {
		write_pixels(block, ly, lx, lend, pixels, mode,
			ColorSpace() == QV_RGBA_COLOR_SPACE, BytesPerPixel(),
			BytesPerBlockRow());
	});
}


void
QVBitmap::SetPixelAt(int32 y, int32 x, int32 count, uint32 color, int32 mode)
{
	if (count < 1 || ColorSpace() != QV_RGBA_COLOR_SPACE)
		return;
	_WriteRun(y, x, count, [&](auto block, int32 ly,
			int32 lx, int32 lend) {
		write_color(block, ly, lx, lend, color, mode);
	});
}


QVRaster*
QVBitmap::Raster(QVRect<int32> rect, QVRaster* raster)
{
	if (raster != nullptr) {
		if (raster->ColorSpace() != ColorSpace())
			return nullptr;
		raster->OffsetTo(QVPoint<int32>(rect.left, rect.top));
		rect = rect & raster->Frame();
	} else {
		raster = new QVRaster(rect, nullptr, ColorSpace(), false);
	}

	QVRect<int32> local = to_local(rect, fOffset) & _LocalFrame();
	if (!local.IsValid())
		return raster;
	const QVRect<int32> rasterFrame = raster->Frame();
	const int32 bpp = BytesPerPixel();
	const int32 bytesPerRow = raster->BytesPerRow();
	for (int32 by = block_of(local.top); by <= block_of(local.bottom); by++) {
		for (int32 bx = block_of(local.left); bx <= block_of(local.right);
				bx++) {
			QVRect<int32> part = local & block_rect(bx, by);
			raster->Lock();
			uint8* bits = static_cast<uint8*>(raster->Bits());
			uint8* block = static_cast<uint8*>(Get(bx, by, false));
			size_t n = static_cast<size_t>(part.right - part.left + 1) * bpp;
			for (int32 y = part.top; bits != nullptr && y <= part.bottom; y++) {
				uint8* to = bits
					+ static_cast<int64>(y + fOffset.y - rasterFrame.top)
						* bytesPerRow
					+ static_cast<int64>(part.left + fOffset.x
						- rasterFrame.left) * bpp;
				if (block != nullptr) {
					std::memcpy(to, block + in_block(y) * BytesPerBlockRow()
						+ in_block(part.left) * bpp, n);
				} else
					std::memset(to, 0, n);
			}
			raster->Unlock();
		}
	}
	return raster;
}


void
QVBitmap::SetRaster(QVRaster* raster, QVRect<int32> rect)
{
	if (raster == nullptr)
		return;
	raster->Lock();
	MakeEmpty();
	SetColorSpace(raster->ColorSpace());
	const QVRect<int32> rasterFrame = raster->Frame();
	QVRect<int32> frame = rasterFrame & rect;
	uint8* bits = static_cast<uint8*>(raster->Bits());
	if (!frame.IsValid() || bits == nullptr) {
		raster->Unlock();
		return;
	}
	InitFrame(frame);
	const int32 bpp = BytesPerPixel();
	const int32 bytesPerRow = raster->BytesPerRow();
	for (int32 by = block_of(frame.top); by <= block_of(frame.bottom); by++) {
		for (int32 bx = block_of(frame.left); bx <= block_of(frame.right);
				bx++) {
			QVRect<int32> part = frame & block_rect(bx, by);
			uint8* block = static_cast<uint8*>(Get(bx, by, true));
			if (block == nullptr)
				continue;
			size_t n = static_cast<size_t>(part.right - part.left + 1) * bpp;
			for (int32 y = part.top; y <= part.bottom; y++) {
				std::memcpy(block + in_block(y) * BytesPerBlockRow()
						+ in_block(part.left) * bpp,
					bits + static_cast<int64>(y - rasterFrame.top) * bytesPerRow
						+ static_cast<int64>(part.left - rasterFrame.left)
							* bpp, n);
			}
		}
	}
	raster->Unlock();
}


void
QVBitmap::Erase(QVRect<int32> rect)
{
	QVRect<int32> local = to_local(rect, fOffset) & _LocalFrame();
	if (!local.IsValid())
		return;
	const int32 bpp = BytesPerPixel();
	for (int32 by = block_of(local.top); by <= block_of(local.bottom); by++) {
		for (int32 bx = block_of(local.left); bx <= block_of(local.right);
				bx++) {
			uint8* block = static_cast<uint8*>(Get(bx, by, false));
			if (block == nullptr)
				continue;
			QVRect<int32> part = local & block_rect(bx, by);
			size_t n = static_cast<size_t>(part.right - part.left + 1) * bpp;
			for (int32 y = part.top; y <= part.bottom; y++) {
				std::memset(block + in_block(y) * BytesPerBlockRow()
					+ in_block(part.left) * bpp, 0, n);
			}
		}
	}
}


bool
QVBitmap::IsOpaque(QVRect<int32> rect)
{
	if (ColorSpace() != QV_RGBA_COLOR_SPACE || !rect.IsValid())
		return false;
	const QVRect<int32> local = to_local(rect, fOffset);
	const QVRect<int32> frame = _LocalFrame();
	if (!frame.IsValid() || !frame.Contains(local))
		return false;
	for (int32 by = block_of(local.top); by <= block_of(local.bottom); by++) {
		for (int32 bx = block_of(local.left); bx <= block_of(local.right);
				bx++) {
			const uint32* block = static_cast<const uint32*>(
				Get(bx, by, false));
			if (block == nullptr)
				return false;
			const QVRect<int32> part = local & block_rect(bx, by);
			const int32 n = part.right - part.left + 1;
			for (int32 y = part.top; y <= part.bottom; y++) {
				const uint32* row = block + in_block(y) * kQVBlockSize
					+ in_block(part.left);
				// The alphas of the whole row at once: all are 255 exactly
				// when their bitwise and is.
				uint32 all = 0xFFFFFFFFu;
				for (int32 i = 0; i < n; i++)
					all &= row[i];
				if ((all >> 24) != 0xFF)
					return false;
			}
		}
	}
	return true;
}


void
QVBitmap::MakeEmpty()
{
	{
		std::unique_lock<std::shared_mutex> alone(fLock);
		fFrame = kEmptyFrame;
	}
	fOffset = QVPoint<int32>(0, 0);
	ClrAll();
}


void
QVBitmap::OptimizeFrame()
{
	if (ColorSpace() != QV_RGBA_COLOR_SPACE)
		return;
	const QVRect<int32> visible = _VisibleLocalFrame();
	std::unique_lock<std::shared_mutex> alone(fLock);
	fFrame = visible;
}


QVRect<int32>
QVBitmap::VisibleFrame()
{
	if (ColorSpace() != QV_RGBA_COLOR_SPACE)
		return Frame();
	QVRect<int32> frame = _VisibleLocalFrame();
	if (frame.IsValid())
		frame.OffsetBy(fOffset);
	return frame;
}


QVRect<int32>
QVBitmap::_VisibleLocalFrame()
{
	QVRect<int32> frame = _LocalFrame();
	bool found = false;
	QVRect<int32> bounds(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
	if (frame.IsValid()) {
		// Each row is searched from its left end for its first pixel with
		// some alpha and, when there is one, from its right end for its
		// last: a row of an opaque shape costs a few pixels, not its width.
		const int32 firstBlock = block_of(frame.left);
		const int32 lastBlock = block_of(frame.right);
		std::vector<const uint32*> blocks(size_t(lastBlock - firstBlock + 1));
		int32 blockRow = INT32_MIN;
		auto visible = [&](int32 x, int32 y) {
			const uint32* block = blocks[size_t(block_of(x) - firstBlock)];
			return block != nullptr
				&& block[in_block(y) * kQVBlockSize + in_block(x)] > 0x00FFFFFF;
		};
		for (int32 y = frame.top; y <= frame.bottom; y++) {
			if (block_of(y) != blockRow) {
				blockRow = block_of(y);
				bool any = false;
				for (int32 bx = firstBlock; bx <= lastBlock; bx++) {
					blocks[size_t(bx - firstBlock)]
						= static_cast<const uint32*>(Get(bx, blockRow, false));
					any = any || blocks[size_t(bx - firstBlock)] != nullptr;
				}
				if (!any) {
					// No pixel in this band of blocks.
					y = block_rect(0, blockRow).bottom;
					continue;
				}
			}
			int32 left = frame.left;
			while (left <= frame.right) {
				if (blocks[size_t(block_of(left) - firstBlock)] == nullptr) {
					left = block_rect(block_of(left), 0).right + 1;
					continue;
				}
				if (visible(left, y))
					break;
				left++;
			}
			if (left > frame.right)
				continue;
			int32 right = frame.right;
			while (right > left) {
				if (blocks[size_t(block_of(right) - firstBlock)] == nullptr) {
					right = block_rect(block_of(right), 0).left - 1;
					continue;
				}
				if (visible(right, y))
					break;
				right--;
			}
			found = true;
			bounds.left = std::min(bounds.left, left);
			bounds.right = std::max(bounds.right, right);
			bounds.top = std::min(bounds.top, y);
			bounds.bottom = std::max(bounds.bottom, y);
		}
	}
	return found ? bounds : kEmptyFrame;
}


QVBitmapWriter::QVBitmapWriter(QVBitmap* bitmap)
	:
	fBitmap(bitmap),
	fHold(bitmap->fLock),
	fRow(0),
	fFirst(0)
{
}


QVBitmapWriter::~QVBitmapWriter()
{
}


uint8*
QVBitmapWriter::_Block(int32 bx, int32 by)
{
	if (by != fRow || fBlocks.empty()) {
		fRow = by;
		fFirst = bx;
		fBlocks.assign(1, nullptr);
	}
	const int64 index = static_cast<int64>(bx) - fFirst;
	const int64 size = static_cast<int64>(fBlocks.size());
	if (index < 0 && size - index <= kWriterBlocks) {
		fBlocks.insert(fBlocks.begin(), static_cast<size_t>(-index), nullptr);
		fFirst = bx;
	} else if (index >= size && index < kWriterBlocks)
		fBlocks.resize(static_cast<size_t>(index) + 1, nullptr);
	else if (index < 0 || index >= size)
		return static_cast<uint8*>(fBitmap->_FindOrMakeLocked(bx, by));
	uint8*& slot = fBlocks[static_cast<size_t>(bx - fFirst)];
	if (slot == nullptr)
		slot = static_cast<uint8*>(fBitmap->_FindOrMakeLocked(bx, by));
	return slot;
}


void
QVBitmapWriter::_GrowFrame(int32 lx, int32 ly, int32 lend)
{
	if (!frame_holds(fBitmap->fFrame, lx, ly, lend))
		fBitmap->_GrowFrameLocked(QVRect<int32>(lx, ly, lend, ly));
}


void
QVBitmapWriter::SetPixelsAt(int32 y, int32 x, int32 count, void* pixels,
	int32 mode)
{
	if (count < 1 || pixels == nullptr)
		return;
	const int32 ly = y - fBitmap->fOffset.y;
	const int32 lx = x - fBitmap->fOffset.x;
	const int32 lend = run_end(lx, count);
	_GrowFrame(lx, ly, lend);
	const int32 by = block_of(ly);
	write_pixels([this, by](int32 bx) { return _Block(bx, by); }, ly, lx,
		lend, pixels, mode, fBitmap->ColorSpace() == QV_RGBA_COLOR_SPACE,
		fBitmap->BytesPerPixel(), fBitmap->BytesPerBlockRow());
}


void
QVBitmapWriter::SetPixelAt(int32 y, int32 x, int32 count, uint32 color,
	int32 mode)
{
	if (count < 1 || fBitmap->ColorSpace() != QV_RGBA_COLOR_SPACE)
		return;
	const int32 ly = y - fBitmap->fOffset.y;
	const int32 lx = x - fBitmap->fOffset.x;
	const int32 lend = run_end(lx, count);
	_GrowFrame(lx, ly, lend);
	const int32 by = block_of(ly);
	write_color([this, by](int32 bx) { return _Block(bx, by); }, ly, lx,
		lend, color, mode);
}
