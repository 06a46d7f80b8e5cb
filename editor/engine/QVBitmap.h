// The editor's working pixel store: a sparse tiled bitmap (blocks of 64 × 64
// pixels made on first write) with a frame around its content, an offset in
// the document, merging of bitmaps and rasters in every composition mode,
// row access for filters, and conversion to and from QVRaster.
#ifndef QV_BITMAP_H
#define QV_BITMAP_H

#include <mutex>
#include <vector>

#include "QVMatrixManager.h"
#include "QVPoint.h"
#include "QVRaster.h"
#include "QVRect.h"
#include "SupportDefs.h"

// Composition modes as the editor numbers them (its documents store these
// numbers): the raster library's earlier 21-mode numbering, without Alpha
// Mask. Numbers outside 0 to 20 compose as Normal.
enum : int32 {
	QV_BITMAP_NORMAL = 0,
	QV_BITMAP_ERASE = 3,
	QV_BITMAP_COPY = 17,
	QV_BITMAP_OVER = 18,
	QV_BITMAP_FILTER = 19,
	QV_BITMAP_OVERLAY = 20
};

class QVBitmap : public QVMatrixManager {
public:
	explicit QVBitmap(const char* name = nullptr,
		qv_color_space space = QV_RGBA_COLOR_SPACE);
	QVBitmap(QVBitmap& other);
	explicit QVBitmap(QVRaster* raster);
	~QVBitmap() override;
	QVBitmap& operator=(QVBitmap& other);

	// Composes the source's pixels inside `rect` (document coordinates) into
	// this bitmap; the frame first grows to hold the whole source frame
	// unless it is locked. `opacity` runs from 0 to 255.
	void MergeWith(QVBitmap* source, QVRect<int32> rect, int32 mode,
		int32 opacity);
	void MergeWith(QVRaster* source, QVRect<int32> rect, int32 mode,
		int32 opacity);
	// The workers of MergeWith; they use only their arguments.
	void Merge(QVBitmap* dest, QVBitmap* source, QVRect<int32> destRect,
		QVRect<int32> sourceRect, int32 mode, int32 opacity);
	void Merge(QVBitmap* dest, QVRaster* source, QVRect<int32> destRect,
		QVRect<int32> sourceRect, int32 mode, int32 opacity);

	// Pixels x1..x2 of row y: into `buffer` when given, else into the
	// bitmap's line buffer (valid until the next such call). Null when
	// x2 < x1. Filter workers that share a bitmap pass buffers of their own.
	void* GetLineAt(int32 y, int32 x1, int32 x2, bool unused,
		void* buffer = nullptr);
	// Replaces pixels x1..x2 of row y (Copy).
	void SetLineAt(void* pixels, int32 y, int32 x1, int32 x2);
	// Composes a run of one colour at full strength (RGBA bitmaps only).
	void SetPixelAt(int32 y, int32 x, int32 count, uint32 color, int32 mode);
	// Composes `count` pixels into row y from x on, at full strength.
	void SetPixelsAt(int32 y, int32 x, int32 count, void* pixels, int32 mode);

	// The pixels of `rect` in the given raster (moved to rect's top-left)
	// or in a new one owned by the caller; null when the given raster has
	// another colour space.
	QVRaster* Raster(QVRect<int32> rect, QVRaster* raster = nullptr);
	// Replaces the whole content with the raster's pixels inside `rect`.
	void SetRaster(QVRaster* raster, QVRect<int32> rect);
	// Clears the stored pixels of `rect` inside the frame; blocks stay.
	void Erase(QVRect<int32> rect);
	void MakeEmpty();

	// Frame bookkeeping. InitFrame takes local coordinates.
	void InitFrame(QVRect<int32> rect);
	void AddFrame(QVRect<int32> rect);
	// Shrinks the frame to the pixels with some alpha (RGBA bitmaps only).
	void OptimizeFrame();
	// The frame OptimizeFrame would leave, in document coordinates, with the
	// frame itself left as it is.
	QVRect<int32> VisibleFrame();
	void LockFrame() { fFrameLocked = true; }
	void UnlockFrame() { fFrameLocked = false; }
	bool IsFrameLocked() const { return fFrameLocked; }
	void MoveBy(QVPoint<int32> delta);
	void MoveBy(int32 dx, int32 dy);
	void MoveTo(QVPoint<int32> point);

	// In document coordinates.
	QVRect<int32> Frame() const;
	QVPoint<int32> Offset() const { return fOffset; }
	const char* Name() const { return fName; }
	bool Contains(QVPoint<int32> point) const;
	bool ContainsAlpha(QVPoint<int32> point);
	// Whether every pixel of `rect` (document coordinates) lies inside the
	// frame, is stored and is opaque (alpha 255); RGBA bitmaps only.
	bool IsOpaque(QVRect<int32> rect);

	static QVPoint<int32> ConvertToBlock(QVPoint<int32> point);
	static QVRect<int32> ConvertToBlock(QVRect<int32> rect);

	// Hooks without effect.
	void FlushLineBuffer() {}
	void Acquire() {}
	void Release() {}
	void PrintToStream(const char*) {}
	bool IsLineEmpty(int32) { return false; }

private:
	friend class QVBitmapWriter;

	QVRect<int32> _LocalFrame() const;
	// The smallest local frame holding every pixel with some alpha.
	QVRect<int32> _VisibleLocalFrame();
	// Looks up the blocks first..last of block row `by` (null where there is
	// none) and takes the frame, under one hold of the lock, so that a row
	// costs one lock rather than one a block; the later rows of a block row
	// take the blocks the thread found for its first row.
	void _RowBlocks(int32 by, int32 first, int32 last, uint8** blocks,
		QVRect<int32>* frame) const;
	void _GrowFrameLocked(const QVRect<int32>& local);
	template <class Write>
	void _WriteRun(int32 y, int32 x, int32 count, Write write);
	void _CopyBitmap(QVBitmap& other);
	// The body of both MergeWith overloads.
	template <class Source>
	void _MergeWith(Source* source, QVRect<int32> rect, int32 mode,
		int32 opacity);

	QVRect<int32> fFrame;
	QVPoint<int32> fOffset;
	bool fFrameLocked;
	uint8* fLineBuffer;
	int32 fLineCapacity;
	char* fName;
};

// Writes runs into one bitmap under a single hold of its lock, for the many
// runs one thread writes in a row (the spans of a shape): a run then costs
// no lock and no block look-up. Pixels, frame growth and the blocks made are
// those of the bitmap's own SetPixelsAt and SetPixelAt. While a writer
// lives, other threads wait for the bitmap, and its own thread must call
// nothing else of the bitmap.
class QVBitmapWriter {
public:
	explicit QVBitmapWriter(QVBitmap* bitmap);
	~QVBitmapWriter();

	QVBitmapWriter(const QVBitmapWriter&) = delete;
	QVBitmapWriter& operator=(const QVBitmapWriter&) = delete;

	// As QVBitmap::SetPixelsAt and QVBitmap::SetPixelAt.
	void SetPixelsAt(int32 y, int32 x, int32 count, void* pixels, int32 mode);
	void SetPixelAt(int32 y, int32 x, int32 count, uint32 color, int32 mode);

private:
	// The block at (bx, by), made when missing (null when it cannot be).
	uint8* _Block(int32 bx, int32 by);
	void _GrowFrame(int32 lx, int32 ly, int32 lend);

	QVBitmap* fBitmap;
	std::unique_lock<std::shared_mutex> fHold;
	// The blocks of one block row met so far, from block column fFirst on.
	int32 fRow;
	int32 fFirst;
	std::vector<uint8*> fBlocks;
};

// Copies n bytes: in units of 8 bytes, then the rest.
void qv_memcpy(void* dest, void* source, int32 n);
// Clears n bytes.
void qv_memclr(void* buffer, int32 n);
// As qv_memcpy when both addresses are multiples of 8, else bytewise.
void memcpy_2(void* dest, void* source, int32 n);

#endif
