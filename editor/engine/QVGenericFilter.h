// The base class of the editor's image filters. A run cuts the requested
// rectangle to the source bitmap, tells the parent looper that the filter
// starts, runs a set-up hook, filters one band of rows per processor in
// worker threads (at most eight, joined before the run returns), runs a
// finishing hook and tells the parent that the filter is done. A filter
// written as an add-on supplies its name, its category, the filtering of one
// band, its duplicate and its parameters; everything else has a default.
#ifndef QV_GENERIC_FILTER_H
#define QV_GENERIC_FILTER_H

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "OS.h"
#include "QVRect.h"
#include "SupportDefs.h"

class BLooper;
class BView;
class QVBitmap;
class QVEnvelopManager;
class QVGenericFilter;
class QVMessage;

// Most worker threads of one run.
constexpr int32 kQVFilterMaxThreads = 8;

// The argument record of one worker thread.
struct qv_filter_slot {
	QVGenericFilter* filter;
	QVBitmap* src;
	QVBitmap* dst;
	QVBitmap* mask;
	QVRect<int32> band;		// the rows this worker filters
	QVRect<int32> frame;	// the whole requested rectangle
	bool merge;
	std::atomic<thread_id>* thread;
};

// One piece of a block for a filter's block path: `width` × `height`
// pixels whose top-left lies at (`left`, `top`) of the document, rows
// `stride` pixels apart in each buffer. The source of a block the bitmap
// does not store reads as cleared pixels; `mask` is null without a mask.
// The destination may be the source itself.
struct qv_filter_block {
	const uint32* source;
	uint32* destination;
	const uint32* mask;
	int32 left;
	int32 top;
	int32 width;
	int32 height;
	int32 stride;
	bool merge;
};

// Messages to the parent looper.
enum : uint32 {
	QV_FILTER_STARTING = 'strt',	// "Name": the filter's Name()
	QV_FILTER_DONE = 'done',
	QV_FILTER_PROGRESS = 'pinc',	// "value": float, percent done
	QV_FILTER_UPDATE = 'updt'		// "QVGF:Filter": pointer to the filter
};

class QVGenericFilter {
public:
	QVGenericFilter();
	// The user name becomes the archive's "QV:Name" when it has one.
	explicit QVGenericFilter(QVMessage* archive);
	// Does not stop a running filter.
	virtual ~QVGenericFilter();

	virtual const char* Name();
	// The category, 0 to 13.
	virtual int32 Type();
	virtual const char* TypeString();
	virtual bool InitFilter();
	virtual bool ReInitializeParameters();
	// Runs the filter over `rect` of `src` into `dst`; false when the filter
	// is running, was stopped, or `rect` is inverted.
	virtual bool PerformFilter(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
		QVRect<int32> rect, bool merge);
	// Filters the rows of `band`; runs in a worker thread (or the caller's
	// when CPUCount() is 1) and tests MustStop() between rows.
	virtual bool PerformFilterThread(QVBitmap* src, QVBitmap* dst,
		QVBitmap* mask, QVRect<int32> band, QVRect<int32> frame, bool merge);
	// Whether the filter offers PerformFilterBlock(). A run over RGBA
	// bitmaps laid at the same place then hands the workers the bitmaps'
	// blocks themselves, a block row at a time, in place of
	// PerformFilterThread() and its row copies; every other run takes the
	// rows. For filters whose pixels do not depend on their neighbours.
	virtual bool OffersBlockPath();
	// Filters one piece of a block (see qv_filter_block); runs in a worker
	// thread. False stops the run's other blocks.
	virtual bool PerformFilterBlock(const qv_filter_block& block);
	virtual bool InitialiseProcess(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
		QVRect<int32> rect, bool merge);
	virtual bool FinishProcess(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
		QVRect<int32> rect, bool merge);
	// The area the filter changes when `rect` changes.
	virtual QVRect<int32> Frame(QVRect<int32> rect);
	virtual bool UseSrcBitmapAsDest();
	// Asks the workers to stop and waits for them; the request stays.
	virtual bool StopFilter();
	virtual BView* CreateOptionView();
	virtual void ArchiveFilterParameters(QVMessage* archive);
	virtual void RestoreFilterParameters(QVMessage* archive);
	virtual void SetEnvelopOwner(int32 owner, int32 index);
	virtual void AddEnvelopToManager(QVEnvelopManager* manager);
	virtual void RemoveEnvelopFromManager(QVEnvelopManager* manager);
	// A new, independent filter of the same kind and parameters; null here.
	virtual QVGenericFilter* Duplicate();
	// Worker threads of a run, 1 to 8; 1 runs in the caller's thread.
	virtual int32 CPUCount();
	virtual const char* ParentClassName();

	// Sets the user name to Name() and runs InitFilter(), once.
	bool Init();
	const char* UserName();
	void SetUserName(const char* name);

	void Archive(QVMessage* archive);
	void ArchiveParameters(QVMessage* archive);
	void RestoreParameters(QVMessage* archive);
	// A duplicate of this prototype restored from `archive` when its
	// "QVGF:Name" is this filter's Name(); null otherwise. The caller owns it.
	QVGenericFilter* InstantiateFilter(QVMessage* archive);

	bool MustStop();
	void SetParent(BLooper* parent);
	BLooper* Parent();

	// The number of workers later runs use, held to 1..8.
	void SetCPUCount(int32 count);

	void SetMaxProgressValue(int32 max);
	// Safe from several workers at once.
	void IncProgressValue();
	void TellParentToUpdatePreview();
	void TellParentFilterIsStarting();
	void TellParentFilterIsDone();
	bigtime_t ComputationTime();

	static int32 EntryThreadFunction(void* slot);

private:
	QVGenericFilter(const QVGenericFilter&) = delete;
	QVGenericFilter& operator=(const QVGenericFilter&) = delete;

	void _WorkerEnded();
	// Whether this run may take the block path.
	bool _BlockPathFits(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
		const QVRect<int32>& cut);
	// The block path of one worker: block rows of the run's rectangle,
	// taken from fNextBlockRow until none is left or the filter stops.
	bool _FilterBlockRows(const qv_filter_slot& slot);
	void _AddProgress(int32 rows);

	BLooper* fParent;
	char* fUserName;
	// Read by the workers while another thread may set it.
	std::atomic<bool> fStopRequested;
	int32 fCPUCount;
	std::atomic<thread_id> fThreads[kQVFilterMaxThreads];
	qv_filter_slot fSlots[kQVFilterMaxThreads];
	std::atomic<bool> fRunning;
	std::atomic<int32> fProgressValue;
	int32 fProgressMax;
	std::atomic<bigtime_t> fComputationTime;
	// The next block row a worker of a block path run takes.
	std::atomic<int32> fNextBlockRow;
	bool fBlockRun;

	// Workers of the current run still going, for StopFilter to wait on.
	std::mutex fWorkersLock;
	std::condition_variable fWorkersEnded;
	int32 fActiveWorkers;
};

#endif
