// The block store of the tiled bitmap and the registry of all stores.
#include "QVMatrixManager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "QVLocker.h"

namespace {

// The registry list is made on first use and never destroyed, so that
// stores constructed or destroyed during static construction or exit (the
// pattern roster's bitmaps) always find it.
QVList<QVMatrixManager*>&
registry_list()
{
	static QVList<QVMatrixManager*>* list
		= new QVList<QVMatrixManager*>(nullptr);
	return *list;
}

}	// namespace

QVList<QVMatrixManager*>& bitmap_list = registry_list();
QVLocker* bitmap_list_locker = nullptr;

namespace {

// Blocks of the usual size (RGBA) that stores gave back, kept for the next
// block made anywhere in the process: a composition or a drawing frees and
// makes the same blocks over and over, and taking them back from here spares
// the allocator's search and the kernel's first-touch faults of fresh
// memory. At most kPooledBlocks (64 MB) are kept; the rest go back to the
// allocator.
constexpr size_t kPooledSize = 16384;
constexpr size_t kPooledBlocks = 4096;

struct BlockPool {
	std::mutex lock;
	std::vector<void*> blocks;
};

// Made on first use and never destroyed, so that stores destroyed during
// exit still find it.
BlockPool&
block_pool()
{
	static BlockPool* pool = new BlockPool();
	return *pool;
}

// A new block of `size` bytes (a whole number of cache lines), starting on
// a cache line, so that each of its pixel rows takes as few lines as it
// can; null when memory runs out. Its bytes are undefined. The cache line
// before it records its size, so that release_block knows what it gives
// back whatever colour space its store has by then.
constexpr size_t kBlockHeader = 64;

void*
allocate_block(size_t size)
{
	if (size == kPooledSize) {
		BlockPool& pool = block_pool();
		std::lock_guard<std::mutex> guard(pool.lock);
		if (!pool.blocks.empty()) {
			void* block = pool.blocks.back();
			pool.blocks.pop_back();
			ASAN_UNPOISON_MEMORY_REGION(block, size);
			return block;
		}
	}
	void* raw = nullptr;
	if (posix_memalign(&raw, 64, size + kBlockHeader) != 0)
		return nullptr;
	*static_cast<size_t*>(raw) = size;
	return static_cast<uint8*>(raw) + kBlockHeader;
}

void
release_block(void* block)
{
	if (block == nullptr)
		return;
	void* raw = static_cast<uint8*>(block) - kBlockHeader;
	if (*static_cast<size_t*>(raw) == kPooledSize) {
		BlockPool& pool = block_pool();
		std::lock_guard<std::mutex> guard(pool.lock);
		if (pool.blocks.size() < kPooledBlocks) {
			// A pooled block is out of bounds until it is taken again, as a
			// freed one would be.
			ASAN_POISON_MEMORY_REGION(block, kPooledSize);
			pool.blocks.push_back(block);
			return;
		}
	}
	std::free(raw);
}

// The last layout stamp handed out, for all stores of the process.
std::atomic<uint64> sLayoutStamps(0);

// Time-out of the registry lock, in milliseconds.
constexpr int32 kRegistryTimeout = 1000000;

std::once_flag sRegistryLockOnce;

QVLocker*
registry_lock()
{
	// Made once, by whichever thread constructs the first store.
	std::call_once(sRegistryLockOnce, [] {
		bitmap_list_locker = new QVLocker();
	});
	return bitmap_list_locker;
}

uint64
block_key(int32 x, int32 y)
{
	return (static_cast<uint64>(static_cast<uint32>(x)) << 32)
		| static_cast<uint32>(y);
}

}	// namespace


QVMatrixManager::QVMatrixManager(qv_color_space space)
	:
	fColorSpace(space),
	fBytesPerBlockRow(0),
	fBytesPerPixel(0),
	fBlocks(nullptr),
	fCoordinates(QVPoint<int32>()),
	fLayout(0)
{
	_LayoutChanged();
	SetColorSpace(space);
	_Register();
}


QVMatrixManager::QVMatrixManager(QVMatrixManager& other)
	:
	fColorSpace(other.fColorSpace),
	fBytesPerBlockRow(0),
	fBytesPerPixel(0),
	fBlocks(nullptr),
	fCoordinates(QVPoint<int32>()),
	fLayout(0)
{
	_LayoutChanged();
	SetColorSpace(other.fColorSpace);
	_Register();
	*this = other;
}


void
QVMatrixManager::_Register()
{
	QVLocker* lock = registry_lock();
	if (lock->LockWithTimeout(kRegistryTimeout) == 1) {
		registry_list().AddItem(this);
		lock->Unlock();
	}
}


QVMatrixManager&
QVMatrixManager::operator=(QVMatrixManager& other)
{
	if (this == &other)
		return *this;
	std::shared_lock<std::shared_mutex> theirs(other.fLock);
	std::unique_lock<std::shared_mutex> mine(fLock);
	SetColorSpace(other.fColorSpace);
	_FreeAllLocked();
	size_t size = static_cast<size_t>(fBytesPerBlockRow) * kQVBlockSize;
	for (int32 i = 0; i < other.fBlocks.CountItems(); i++) {
		void* block = allocate_block(size);
		if (block == nullptr)
			continue;
		std::memcpy(block, other.fBlocks.ItemAt(i), size);
		QVPoint<int32> where = other.fCoordinates.ItemAt(i);
		if (!fBlocks.AddItem(block)) {
			release_block(block);
			continue;
		}
		if (!fCoordinates.AddItem(where)) {
			fBlocks.RemoveItem(fBlocks.CountItems() - 1);
			release_block(block);
			continue;
		}
		fIndex[block_key(where.x, where.y)] = fBlocks.CountItems() - 1;
	}
	_LayoutChanged();
	return *this;
}


QVMatrixManager::~QVMatrixManager()
{
	{
		std::unique_lock<std::shared_mutex> mine(fLock);
		_FreeAllLocked();
	}
	// The entry must not outlive the store: after the usual time-out the
	// lock is waited for without limit, and a lock that no longer works
	// (the process is ending) does not keep the entry either.
	QVLocker* lock = registry_lock();
	bool locked = lock->LockWithTimeout(kRegistryTimeout) == 1 || lock->Lock();
	int32 index = registry_list().IndexOf(this);
	if (index >= 0)
		registry_list().RemoveItem(index);
	if (locked)
		lock->Unlock();
}


void*
QVMatrixManager::_Find(int32 x, int32 y) const
{
	auto found = fIndex.find(block_key(x, y));
	if (found == fIndex.end())
		return nullptr;
	return fBlocks.ItemAt(found->second);
}


void*
QVMatrixManager::Get(int32 x, int32 y, bool create)
{
	{
		std::shared_lock<std::shared_mutex> shared(fLock);
		void* block = _Find(x, y);
		if (block != nullptr || !create)
			return block;
	}

	std::unique_lock<std::shared_mutex> alone(fLock);
	// Another thread may have made it meanwhile.
	return _FindOrMakeLocked(x, y);
}


void*
QVMatrixManager::GetForOverwrite(int32 x, int32 y, bool* made)
{
	*made = false;
	{
		std::shared_lock<std::shared_mutex> shared(fLock);
		void* block = _Find(x, y);
		if (block != nullptr)
			return block;
	}
	std::unique_lock<std::shared_mutex> alone(fLock);
	return _FindOrMakeLocked(x, y, false, made);
}


void*
QVMatrixManager::_FindOrMakeLocked(int32 x, int32 y, bool clear, bool* made)
{
	void* block = _Find(x, y);
	if (block != nullptr)
		return block;
	const size_t size = static_cast<size_t>(fBytesPerBlockRow) * kQVBlockSize;
	block = allocate_block(size);
	if (block == nullptr)
		return nullptr;
	if (clear)
		std::memset(block, 0, size);
	if (!fBlocks.AddItem(block)) {
		release_block(block);
		return nullptr;
	}
	if (!fCoordinates.AddItem(QVPoint<int32>(x, y))) {
		fBlocks.RemoveItem(fBlocks.CountItems() - 1);
		release_block(block);
		return nullptr;
	}
	fIndex[block_key(x, y)] = fBlocks.CountItems() - 1;
	_LayoutChanged();
	if (made != nullptr)
		*made = true;
	return block;
}


void
QVMatrixManager::Clr(int32 x, int32 y)
{
	std::unique_lock<std::shared_mutex> alone(fLock);
	auto found = fIndex.find(block_key(x, y));
	if (found == fIndex.end())
		return;
	int32 index = found->second;
	fIndex.erase(found);
	release_block(fBlocks.RemoveItem(index));
	fCoordinates.RemoveItem(index);
	for (auto& entry : fIndex) {
		if (entry.second > index)
			entry.second--;
	}
	_LayoutChanged();
}


void
QVMatrixManager::ClrAll()
{
	std::unique_lock<std::shared_mutex> alone(fLock);
	_FreeAllLocked();
}


void
QVMatrixManager::_FreeAllLocked()
{
	for (int32 i = fBlocks.CountItems() - 1; i >= 0; i--)
		release_block(fBlocks.ItemAt(i));
	fBlocks.MakeEmpty();
	fCoordinates.MakeEmpty();
	fIndex.clear();
	_LayoutChanged();
}


void
QVMatrixManager::_LayoutChanged()
{
	fLayout = sLayoutStamps.fetch_add(1, std::memory_order_relaxed) + 1;
}


int32
QVMatrixManager::Stat()
{
	std::shared_lock<std::shared_mutex> shared(fLock);
	return fBlocks.CountItems();
}


void
QVMatrixManager::SetColorSpace(qv_color_space space)
{
	fColorSpace = space;
	switch (static_cast<int32>(space)) {
		case 0:
		case 1:
			fBytesPerPixel = 1;
			break;
		case 2:
			fBytesPerPixel = 2;
			break;
		case 4:
			fBytesPerPixel = 8;
			break;
		default:
			fBytesPerPixel = 4;
			break;
	}
	fBytesPerBlockRow = fBytesPerPixel * kQVBlockSize;
}


int32
qv_matrixmanager_statmemory()
{
	QVLocker* lock = registry_lock();
	bool locked = lock->Lock();
	int64 total = 0;
	QVList<QVMatrixManager*>& list = registry_list();
	for (int32 i = 0; i < list.CountItems(); i++)
		total += static_cast<int64>(list.ItemAt(i)->Stat()) * 16384;
	if (locked)
		lock->Unlock();
	return static_cast<int32>(total);
}


void
qv_matrixmanager_garbagecollector()
{
	QVLocker* lock = registry_lock();
	bool locked = lock->Lock();
	QVList<QVMatrixManager*>& list = registry_list();
	for (int32 i = 0; i < list.CountItems(); i++)
		list.ItemAt(i)->GarbageCollector();
	if (locked)
		lock->Unlock();
}
