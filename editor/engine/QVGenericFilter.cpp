// The filter base class: the run protocol, the worker threads, the parent's
// messages and the archived user name.
#include "QVGenericFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Looper.h"
#include "Message.h"
#include "QVBitmap.h"
#include "QVMessage.h"

namespace {

// What the system reports, held to the worker slots.
int32
clamp_cpu_count(int32 count)
{
	// A reported count of 0 becomes 1 and one of 12 becomes 8, so the result can divide the rows
	// and index fSlots without a further check.
	return std::min(std::max(count, int32(1)), kQVFilterMaxThreads);
}

int32
system_cpu_count()
{
	system_info info;
	if (get_system_info(&info) != B_OK)
		return 1;
	return clamp_cpu_count(info.cpu_count);
}

// The copy comes from strdup() and must be released with free(). Null stays null, which stands for
// having no name.
char*
copy_string(const char* text)
{
	return text != nullptr ? strdup(text) : nullptr;
}

}	// namespace


QVGenericFilter::QVGenericFilter()
	:
	fParent(nullptr),
	fUserName(nullptr),
	fStopRequested(false),
	fCPUCount(system_cpu_count()),
	fRunning(false),
	fProgressValue(0),
	fProgressMax(0),
	fComputationTime(0),
	fNextBlockRow(0),
	fBlockRun(false),
	fActiveWorkers(0)
{
	// Thread ids start at -1 because the joining loop in PerformFilter() skips negative ids. The
	// slots hold inverted rectangles until a run fills them.
	for (int32 i = 0; i < kQVFilterMaxThreads; i++) {
		fThreads[i] = -1;
		fSlots[i] = qv_filter_slot{this, nullptr, nullptr, nullptr,
			QVRect<int32>(1, 1, -1, -1), QVRect<int32>(1, 1, -1, -1), false,
			&fThreads[i]};
	}
}


QVGenericFilter::QVGenericFilter(QVMessage* archive)
	:
	QVGenericFilter()
{
	// Only the user name is read here. The filter's own parameters come through
	// RestoreFilterParameters(), and a virtual call from this constructor would not reach a
	// derived class.
	const char* name = nullptr;
	if (archive != nullptr && archive->FindString("QV:Name", &name))
		fUserName = copy_string(name);
}


QVGenericFilter::~QVGenericFilter()
{
	free(fUserName);
}


const char*
QVGenericFilter::Name()
{
	return nullptr;
}


int32
QVGenericFilter::Type()
{
	return 13;
}


const char*
QVGenericFilter::TypeString()
{
	return nullptr;
}


bool
QVGenericFilter::InitFilter()
{
	return true;
}


bool
QVGenericFilter::ReInitializeParameters()
{
	return true;
}


// The calling thread does the cutting, both hooks and the joining, and returns only after the
// workers have ended. The results of the hooks and the workers are not collected, so true means
// that a run took place, not that each band succeeded.
bool
QVGenericFilter::PerformFilter(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
	QVRect<int32> rect, bool merge)
{
	// One run at a time: the flag is taken atomically, so a second call
	// from another thread is refused rather than sharing the slots.
	if (fStopRequested)
		return false;
	bool idle = false;
	if (!fRunning.compare_exchange_strong(idle, true))
		return false;
	const bigtime_t start = system_time();
	// The running flag is already taken at this point, so this return has to give it back or later
	// runs would be refused. A rectangle one pixel wide, with left equal to right, passes.
	if (rect.left > rect.right || rect.top > rect.bottom) {
		fRunning = false;
		return false;
	}

	// The set-up and finishing hooks get the uncut request, while the pixels filtered are those of
	// the cut. A request for columns 0 to 299 over a source that ends at 199 gives a frame up to
	// 299 and a cut up to 199.
	const QVRect<int32> frame = rect;
	QVRect<int32> cut = rect;
	if (src != nullptr) {
		const QVRect<int32> bounds = src->Frame();
		cut.left = std::max(cut.left, bounds.left);
		cut.top = std::max(cut.top, bounds.top);
		cut.right = std::min(cut.right, bounds.right);
		cut.bottom = std::min(cut.bottom, bounds.bottom);
	}
	// This has to come before _BlockPathFits(), which takes the block path only if the
	// destination's frame already holds the cut.
	if (dst != nullptr && cut.IsValid())
		dst->AddFrame(cut);

	TellParentFilterIsStarting();
	InitialiseProcess(src, dst, mask, frame, merge);

	// CPUCount() is virtual and may answer a number outside 1 to 8, so it is clamped again before
	// it indexes fSlots and fThreads.
	const int32 count = clamp_cpu_count(CPUCount());
	// Both the path flag and the row counter must be set before a thread is resumed, since the
	// workers read them as soon as they start.
	fBlockRun = cut.IsValid() && _BlockPathFits(src, dst, mask, cut);
	fNextBlockRow = 0;
	if (count == 1 && fBlockRun)
		_FilterBlockRows(qv_filter_slot{this, src, dst, mask, cut, frame, merge,
			&fThreads[0]});
	else if (count == 1)
		PerformFilterThread(src, dst, mask, cut, cut, merge);
	else {
		// The rounded-down height goes to all bands but the last, which takes the rest. With 100
		// rows and 8 workers the height is 12: worker 0 gets rows 0 to 11 and worker 7 gets 84 to
		// 99. With 5 rows the height is 0, so the first seven bands are empty (bottom is top - 1)
		// and PerformFilterThread() must accept that.
		const int32 height = (cut.bottom - cut.top + 1) / count;
		{
			std::lock_guard<std::mutex> guard(fWorkersLock);
			fActiveWorkers = 0;
		}
		for (int32 k = 0; k < count; k++) {
			qv_filter_slot& slot = fSlots[k];
			slot = qv_filter_slot{this, src, dst, mask, cut, frame, merge,
				&fThreads[k]};
			// The block path's workers share the whole rectangle and take
			// its block rows in turn; the row path gives each its band.
			if (!fBlockRun) {
				slot.band.top = cut.top + k * height;
				slot.band.bottom = k == count - 1 ? cut.bottom
					: cut.top + (k + 1) * height - 1;
			}
			// A spawned thread stays suspended until it is resumed, which leaves time to store its
			// id and count it. Counting after the resume would let a quick worker lower
			// fActiveWorkers before it was raised.
			thread_id thread = spawn_thread(EntryThreadFunction,
				"QVGenericFilter thread", B_NORMAL_PRIORITY, &slot);
			fThreads[k] = thread;
			if (thread >= 0) {
				{
					std::lock_guard<std::mutex> guard(fWorkersLock);
					fActiveWorkers++;
				}
				// A worker that could not be resumed is taken off the count here, or StopFilter()
				// would go on waiting for it.
				if (resume_thread(thread) != B_OK)
					_WorkerEnded();
			}
		}
		// The join comes before FinishProcess(), so that hook sees what the workers wrote, and the
		// slots they point to are not refilled under them.
		for (int32 k = 0; k < count; k++) {
			thread_id thread = fThreads[k];
			if (thread >= 0) {
				status_t ignored;
				wait_for_thread(thread, &ignored);
			}
		}
	}

	FinishProcess(src, dst, mask, frame, merge);
	TellParentFilterIsDone();
	fComputationTime = system_time() - start;
	fRunning = false;
	return true;
}


bool
QVGenericFilter::PerformFilterThread(QVBitmap*, QVBitmap*, QVBitmap*,
	QVRect<int32>, QVRect<int32>, bool)
{
	return true;
}


bool
QVGenericFilter::OffersBlockPath()
{
	return false;
}


bool
QVGenericFilter::PerformFilterBlock(const qv_filter_block&)
{
	return true;
}


bool
QVGenericFilter::_BlockPathFits(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
	const QVRect<int32>& cut)
{
	if (!OffersBlockPath() || src == nullptr || dst == nullptr)
		return false;
	// Four bytes a pixel and block rows without padding let the blocks be read as uint32 arrays
	// with a stride of kQVBlockSize pixels.
	const auto fits = [](QVBitmap* bitmap) {
		return bitmap->BytesPerPixel() == 4
			&& bitmap->BytesPerBlockRow() == kQVBlockSize * 4;
	};
	// With equal offsets, one pair of block indices names the same pixels in each bitmap, which
	// _FilterBlockRows() relies on.
	if (!fits(src) || !fits(dst) || dst->Offset() != src->Offset())
		return false;
	if (mask != nullptr && (!fits(mask) || mask->Offset() != src->Offset()))
		return false;
	// The rows would grow the destination's frame as they are written; the
	// blocks are written straight, so its frame must hold them already. A
	// row read outside a mask's frame is cleared, whatever its blocks keep.
	const auto holds = [&cut](QVBitmap* bitmap) {
		const QVRect<int32> held = bitmap->Frame();
		return held.left <= cut.left && held.top <= cut.top
			&& held.right >= cut.right && held.bottom >= cut.bottom;
	};
	// The source needs no such test, because PerformFilter() has already cut the rectangle to its
	// frame.
	return holds(dst) && (mask == nullptr || holds(mask));
}


bool
QVGenericFilter::_FilterBlockRows(const qv_filter_slot& slot)
{
	// Cleared pixels for the source and mask blocks a bitmap does not store.
	static const uint32 kCleared[kQVBlockSize * kQVBlockSize] = {};
	const QVRect<int32>& cut = slot.band;
	// Document coordinates become bitmap coordinates here, and the shifts then turn them into
	// block indices. If blocks were 64 pixels high, bitmap rows 70 to 200 would lie in block rows
	// 1 to 3, so rows would be 3.
	const QVPoint<int32> offset = slot.src->Offset();
	const int32 left = cut.left - offset.x;
	const int32 right = cut.right - offset.x;
	const int32 top = cut.top - offset.y;
	const int32 bottom = cut.bottom - offset.y;
	const int32 firstRow = top >> kQVBlockShift;
	const int32 rows = (bottom >> kQVBlockShift) - firstRow + 1;
	const int32 firstColumn = left >> kQVBlockShift;
	const int32 lastColumn = right >> kQVBlockShift;
	for (;;) {
		// The atomic increment gives each block row to one worker, so no two write the same blocks
		// and a quick worker simply takes more rows.
		const int32 row = fNextBlockRow++;
		if (row >= rows)
			return true;
		if (MustStop())
			return false;
		const int32 by = firstRow + row;
		const int32 y0 = std::max(top, by * kQVBlockSize);
		const int32 y1 = std::min(bottom, by * kQVBlockSize + kQVBlockSize - 1);
		for (int32 bx = firstColumn; bx <= lastColumn; bx++) {
			const int32 x0 = std::max(left, bx * kQVBlockSize);
			const int32 x1 = std::min(right, bx * kQVBlockSize + kQVBlockSize - 1);
			// This is the index of the piece's first pixel within its block. In a block 64 pixels
			// wide, a piece starting 6 rows down and 10 columns in begins at 6 × 64 + 10 = 394.
			const size_t start = static_cast<size_t>(y0 - by * kQVBlockSize)
				* kQVBlockSize + (x0 - bx * kQVBlockSize);
			const uint32* source = static_cast<const uint32*>(
				slot.src->Get(bx, by, false));
			uint32* destination = static_cast<uint32*>(
				slot.dst->Get(bx, by, true));
			if (destination == nullptr)
				return false;
			// The mask stays null only when the run has none. A block that the mask does not store
			// reads as cleared pixels instead, so a filter can tell the two cases apart.
			const uint32* mask = nullptr;
			if (slot.mask != nullptr) {
				mask = static_cast<const uint32*>(slot.mask->Get(bx, by, false));
				mask = (mask != nullptr ? mask : kCleared) + start;
			}
			const qv_filter_block block{
				(source != nullptr ? source : kCleared) + start,
				destination + start, mask, x0 + offset.x, y0 + offset.y,
				x1 - x0 + 1, y1 - y0 + 1, kQVBlockSize, slot.merge};
			if (!PerformFilterBlock(block)) {
				// Moving the counter to the end makes the other workers stop at their next take; a
				// block row already begun is not interrupted by this.
				fNextBlockRow = rows;
				return false;
			}
		}
		_AddProgress(y1 - y0 + 1);
	}
}


void
QVGenericFilter::_AddProgress(int32 rows)
{
	if (fParent == nullptr || rows <= 0)
		return;
	// The addition returns the new total atomically, so workers that finish together post
	// different values. With a maximum of 200, a total of 50 posts 25 percent.
	const int32 value = fProgressValue += rows;
	BMessage message(QV_FILTER_PROGRESS);
	message.AddFloat("value", 100.0f * value / fProgressMax);
	fParent->PostMessage(&message);
}


bool
QVGenericFilter::InitialiseProcess(QVBitmap*, QVBitmap*, QVBitmap*,
	QVRect<int32>, bool)
{
	return true;
}


bool
QVGenericFilter::FinishProcess(QVBitmap*, QVBitmap*, QVBitmap*,
	QVRect<int32>, bool)
{
	return true;
}


QVRect<int32>
QVGenericFilter::Frame(QVRect<int32> rect)
{
	return rect;
}


bool
QVGenericFilter::UseSrcBitmapAsDest()
{
	return false;
}


// Must not be called from a worker thread, which would wait for its own end. The request is not
// cleared here, so PerformFilter() refuses later runs of this filter.
bool
QVGenericFilter::StopFilter()
{
	if (!fRunning && !fStopRequested)
		return false;
	fStopRequested = true;
	// The run's own thread joins the workers; this one waits until the
	// last of them has ended.
	std::unique_lock<std::mutex> guard(fWorkersLock);
	// The condition is tested under the lock before and after each wake-up, so an early finish is
	// not missed and a spurious wake-up does no harm.
	fWorkersEnded.wait(guard, [this] { return fActiveWorkers == 0; });
	guard.unlock();
	fRunning = false;
	return true;
}


BView*
QVGenericFilter::CreateOptionView()
{
	return nullptr;
}


void
QVGenericFilter::ArchiveFilterParameters(QVMessage*)
{
}


void
QVGenericFilter::RestoreFilterParameters(QVMessage*)
{
}


void
QVGenericFilter::SetEnvelopOwner(int32, int32)
{
}


void
QVGenericFilter::AddEnvelopToManager(QVEnvelopManager*)
{
}


void
QVGenericFilter::RemoveEnvelopFromManager(QVEnvelopManager*)
{
}


QVGenericFilter*
QVGenericFilter::Duplicate()
{
	return nullptr;
}


int32
QVGenericFilter::CPUCount()
{
	return fCPUCount;
}


const char*
QVGenericFilter::ParentClassName()
{
	return "QVGenericFilter";
}


bool
QVGenericFilter::Init()
{
	// A user name that is already set, from an archive or SetUserName(), counts as initialised,
	// and InitFilter() is then not called.
	if (fUserName != nullptr)
		return true;
	fUserName = copy_string(Name());
	return InitFilter();
}


const char*
QVGenericFilter::UserName()
{
	return fUserName;
}


void
QVGenericFilter::SetUserName(const char* name)
{
	// The copy is made before the old name is freed, so passing the pointer from UserName() back
	// in works.
	char* copy = copy_string(name);
	free(fUserName);
	fUserName = copy;
}


void
QVGenericFilter::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	ArchiveParameters(archive);
	// This key identifies the kind of filter for InstantiateFilter(); "QV:Name" holds the name the
	// user sees.
	archive->AddString("QVGF:Name", Name());
}


void
QVGenericFilter::ArchiveParameters(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	if (fUserName != nullptr)
		archive->AddString("QV:Name", fUserName);
	ArchiveFilterParameters(archive);
}


void
QVGenericFilter::RestoreParameters(QVMessage* archive)
{
	// The old name goes first, so an archive without one leaves the user name null. The parameter
	// hook below runs even for a null archive, and overrides must accept that.
	free(fUserName);
	fUserName = nullptr;
	const char* name = nullptr;
	if (archive != nullptr && archive->FindString("QV:Name", &name))
		fUserName = copy_string(name);
	RestoreFilterParameters(archive);
}


QVGenericFilter*
QVGenericFilter::InstantiateFilter(QVMessage* archive)
{
	const char* archived = nullptr;
	if (archive == nullptr || !archive->FindString("QVGF:Name", &archived))
		return nullptr;
	// The names are compared before anything is created, so a caller can offer one archive to
	// several prototypes and get a filter only from a matching one.
	const char* name = Name();
	if (name == nullptr || strcmp(archived, name) != 0)
		return nullptr;
	QVGenericFilter* filter = Duplicate();
	if (filter == nullptr)
		return nullptr;
	filter->RestoreParameters(archive);
	return filter;
}


bool
QVGenericFilter::MustStop()
{
	return fStopRequested;
}


void
QVGenericFilter::SetParent(BLooper* parent)
{
	fParent = parent;
}


BLooper*
QVGenericFilter::Parent()
{
	return fParent;
}


void
QVGenericFilter::SetCPUCount(int32 count)
{
	fCPUCount = clamp_cpu_count(count);
}


// Call this before the workers start: it restarts the count, and fProgressMax is a plain integer
// that they read without a lock.
void
QVGenericFilter::SetMaxProgressValue(int32 max)
{
	fProgressValue = 0;
	fProgressMax = max;
}


void
QVGenericFilter::IncProgressValue()
{
	if (fParent == nullptr)
		return;
	const int32 value = ++fProgressValue;
	BMessage message(QV_FILTER_PROGRESS);
	message.AddFloat("value", 100.0f * value / fProgressMax);
	fParent->PostMessage(&message);
}


void
QVGenericFilter::TellParentToUpdatePreview()
{
	fComputationTime = 0;
	if (fParent == nullptr)
		return;
	BMessage message(QV_FILTER_UPDATE);
	// The message carries a bare pointer, so the filter must still exist when the parent handles
	// it.
	message.AddPointer("QVGF:Filter", this);
	fParent->PostMessage(&message);
}


void
QVGenericFilter::TellParentFilterIsStarting()
{
	if (fParent == nullptr)
		return;
	BMessage message(QV_FILTER_STARTING);
	const char* name = Name();
	message.AddString("Name", name != nullptr ? name : "");
	fParent->PostMessage(&message);
}


void
QVGenericFilter::TellParentFilterIsDone()
{
	if (fParent == nullptr)
		return;
	BMessage message(QV_FILTER_DONE);
	fParent->PostMessage(&message);
}


bigtime_t
QVGenericFilter::ComputationTime()
{
	return fComputationTime;
}


int32
QVGenericFilter::EntryThreadFunction(void* data)
{
	qv_filter_slot* slot = static_cast<qv_filter_slot*>(data);
	const QVRect<int32> band = slot->band;
	const QVRect<int32> frame = slot->frame;
	QVGenericFilter* filter = slot->filter;
	bool result = filter->fBlockRun ? filter->_FilterBlockRows(*slot)
		: filter->PerformFilterThread(slot->src, slot->dst, slot->mask, band,
			frame, slot->merge);
	// The worker reports its end only after its last write to the bitmaps, since StopFilter() may
	// return as soon as the count reaches zero.
	filter->_WorkerEnded();
	return result ? 1 : 0;
}


// Must be called once for each worker counted in PerformFilter(). An extra call would make the
// count negative, and StopFilter() waits for exactly zero.
void
QVGenericFilter::_WorkerEnded()
{
	std::lock_guard<std::mutex> guard(fWorkersLock);
	fActiveWorkers--;
	fWorkersEnded.notify_all();
}
