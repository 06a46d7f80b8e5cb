// The block store under the editor's tiled bitmap: a sparse plane of 64 × 64
// pixel blocks, each made (cleared to zero) the first time it is asked for,
// kept in a list with a parallel list of block coordinates. Every live store
// is registered in the process-wide bitmap list.
#ifndef QV_MATRIX_MANAGER_H
#define QV_MATRIX_MANAGER_H

#include <shared_mutex>
#include <unordered_map>

#include "QVList.h"
#include "QVPoint.h"
#include "QVRaster.h"
#include "SupportDefs.h"

class QVLocker;

// Side of a block in pixels, and the shift that turns a pixel coordinate
// into a block coordinate (rounding towards minus infinity).
constexpr int32 kQVBlockSize = 64;
constexpr int32 kQVBlockShift = 6;

class QVMatrixManager {
public:
	explicit QVMatrixManager(qv_color_space space);
	QVMatrixManager(QVMatrixManager& other);
	QVMatrixManager& operator=(QVMatrixManager& other);
	virtual ~QVMatrixManager();

	// The block at block coordinates (x, y), or null. With `create` a
	// missing block is made, cleared to zero and appended (null when memory
	// runs out). Safe to call from several threads at once.
	void* Get(int32 x, int32 y, bool create);
	// For a caller that writes every byte of the block at (x, y) before it
	// reads any: the block, made when missing without being cleared (and
	// *made set), so that a block about to be overwritten whole is not
	// cleared first. Null when memory runs out.
	void* GetForOverwrite(int32 x, int32 y, bool* made);
	// Removes and frees the block; later entries move down one.
	void Clr(int32 x, int32 y);
	// Frees all blocks, last first.
	void ClrAll();
	// Number of blocks.
	int32 Stat();

	// Bytes per pixel and per block row follow the colour space; existing
	// blocks are not touched.
	void SetColorSpace(qv_color_space space);
	qv_color_space ColorSpace() const { return fColorSpace; }
	int32 BytesPerBlockRow() const { return fBytesPerBlockRow; }
	int32 BytesPerPixel() const { return fBytesPerPixel; }

	void Flush() {}
	void GarbageCollector() {}

protected:
	qv_color_space fColorSpace;
	int32 fBytesPerBlockRow;
	int32 fBytesPerPixel;
	// Parallel lists: the block at index i has the coordinates at index i.
	QVList<void*> fBlocks;
	QVList<QVPoint<int32> > fCoordinates;

	// Guards the two lists, their index and (in the bitmap) the frame: block
	// look-ups share it, block creation and removal take it alone.
	mutable std::shared_mutex fLock;
	// Changes (under fLock alone) whenever a block is made or removed, to a
	// value no store has had before: block pointers looked up while it had
	// a value stay valid as long as it keeps it.
	uint64 fLayout;

	// Gives fLayout a new value; the caller holds fLock alone (or the store
	// is not shared yet).
	void _LayoutChanged();

	// The block at (x, y) or null; the caller holds fLock (shared or alone).
	void* _Find(int32 x, int32 y) const;
	// The block at (x, y), made (cleared to zero unless `clear` is false)
	// and appended when missing, *made telling which; null when memory runs
	// out. The caller holds fLock alone.
	void* _FindOrMakeLocked(int32 x, int32 y, bool clear = true,
		bool* made = nullptr);

private:
	void _Register();
	void _FreeAllLocked();

	// Index of the coordinate list (block coordinates to list index), so
	// that a look-up costs no search of the list.
	std::unordered_map<uint64, int32> fIndex;
};

// Every live block store, guarded by bitmap_list_locker (made with the
// first store). Take the lock while reading it.
extern QVList<QVMatrixManager*>& bitmap_list;
extern QVLocker* bitmap_list_locker;

// Bytes held by all registered stores, counting every block as an RGBA
// block of 16384 bytes.
int32 qv_matrixmanager_statmemory();
void qv_matrixmanager_garbagecollector();

#endif
