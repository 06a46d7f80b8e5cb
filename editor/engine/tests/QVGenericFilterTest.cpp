// The filter base class: bands and worker threads, the run protocol and its
// refusals, the parent's messages, stopping, initialisation and archives.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Looper.h"
#include "Message.h"
#include "OS.h"
#include "PlatformTest.h"
#include "QVBitmap.h"
#include "QVMessage.h"
#include "QVVandoralFilter.h"

namespace {

using Rect = QVRect<int32>;

// One record for each PerformFilterThread call. The thread details are read inside the call, so a
// test can tell whether a band ran in a worker or in the caller's own thread.
struct Call {
	Rect band;
	Rect frame;
	thread_id thread;
	std::string threadName;
	int32 priority;
};

// Compares the four edges as they are, so empty bands such as rows 40 to 39 are told apart as
// well.
bool
SameRect(const Rect& a, const Rect& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right
		&& a.bottom == b.bottom;
}

// Records every band it is given; the processor count is the test's.
class RecordingFilter : public QVVandoralFilter {
public:
	explicit RecordingFilter(int32 processors = 1, const char* name = "Recorder")
		: fProcessors(processors), fName(name) {}
	// The base constructor cannot reach this class's overrides, so fParameter starts at 0 here
	// whatever the archive holds. Restoring it takes a later RestoreFilterParameters call.
	explicit RecordingFilter(QVMessage* archive)
		: QVVandoralFilter(archive), fProcessors(1), fName("Recorder") {}

	const char* Name() override { return fName; }
	int32 CPUCount() override { return fProcessors; }

	bool InitFilter() override
	{
		fInitCalls++;
		return true;
	}

	bool InitialiseProcess(QVBitmap*, QVBitmap*, QVBitmap*, Rect rect,
		bool) override
	{
		// fHooks has no lock, unlike fCalls, so this hook must not run at the same time as another
		// one that writes to it.
		fHooks.push_back("initialise");
		// Edges are inclusive, so rows 0 to 3 make a maximum of 4 and each finished row is worth
		// 25 percent.
		SetMaxProgressValue(rect.bottom - rect.top + 1);
		return true;
	}

	bool FinishProcess(QVBitmap*, QVBitmap*, QVBitmap*, Rect, bool) override
	{
		fHooks.push_back("finish");
		return true;
	}

	// Runs in several threads at once when there is more than one processor, so whatever it shares
	// with other bands needs the lock.
	bool PerformFilterThread(QVBitmap*, QVBitmap*, QVBitmap*, Rect band,
		Rect frame, bool) override
	{
		thread_info info;
		// find_thread(nullptr) is the calling thread, so the name and priority are those of the
		// thread this band runs in.
		get_thread_info(find_thread(nullptr), &info);
		{
			// Guards the push_back against other workers. The inner block ends the lock before the
			// progress loop, which leaves the workers free to report at the same time.
			std::lock_guard<std::mutex> guard(fLock);
			fCalls.push_back({band, frame, find_thread(nullptr), info.name,
				info.priority});
		}
		// An empty band, such as 40 to 39, counts no rows.
		for (int32 y = band.top; y <= band.bottom; y++) {
			if (fProgress)
				IncProgressValue();
		}
		return true;
	}

	QVGenericFilter* Duplicate() override
	{
		// Only the processor count, name and parameter are copied; the user name, the counters and
		// the records start afresh. The caller owns the copy.
		RecordingFilter* copy = new RecordingFilter(fProcessors, fName);
		copy->fParameter = fParameter;
		return copy;
	}

	void ArchiveFilterParameters(QVMessage* archive) override
	{
		archive->AddInt32("Recorder:Parameter", fParameter);
	}

	void RestoreFilterParameters(QVMessage* archive) override
	{
		archive->FindInt32("Recorder:Parameter", &fParameter);
	}

	std::vector<Call> Calls()
	{
		// Returns a sorted copy, since workers may record their bands in any order. The bottom
		// edge breaks ties: the empty bands 40 to 39 come before the real band 40 to 41, which has
		// the same top.
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<Call> calls = fCalls;
		std::sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) {
			return a.band.top != b.band.top ? a.band.top < b.band.top
				: a.band.bottom < b.band.bottom;
		});
		return calls;
	}

	int32 fProcessors;
	const char* fName;
	int32 fInitCalls = 0;
	int32 fParameter = 0;
	// Off by default, so that only the tests that look at progress messages cause them.
	bool fProgress = false;
	std::vector<std::string> fHooks;

private:
	std::mutex fLock;
	std::vector<Call> fCalls;
};

// A parent looper: messages posted to it go to the catcher.
class ParentLooper : public BLooper {
public:
	explicit ParentLooper(MessageCatcher* catcher)
		: BLooper("parent"), fCatcher(catcher) {}
	void MessageReceived(BMessage* message) override
	{
		// This runs in the looper's thread, not in the thread of the test.
		fCatcher->MessageReceived(message);
	}

private:
	MessageCatcher* fCatcher;
};

// Gives each test a source bitmap and a running parent looper whose messages can be read back in
// order. A filter only reports to the looper once the test passes it to SetParent.
class QVGenericFilterTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fSource.SetPixelAt(0, 0, 1, 0xff000000, QV_BITMAP_COPY);
		// The frame is inclusive: 200 columns by 100 rows. Rectangles passed to PerformFilter are
		// cut to it.
		fSource.AddFrame(Rect(0, 0, 199, 99));
		// Made with new because a running BLooper deletes itself in Quit; it must not be a plain
		// member or be deleted by hand.
		fLooper = new ParentLooper(&fCatcher);
		fLooper->Run();
	}

	void TearDown() override
	{
		// Quit may only be called with the looper locked. Ending it here, before the members are
		// destroyed, also keeps fCatcher alive for as long as the looper uses it.
		ASSERT_TRUE(fLooper->Lock());
		fLooper->Quit();
	}

	std::vector<BMessage> Messages()
	{
		// Messages are delivered in the looper's thread, so without this wait the last ones could
		// be missing from the result.
		EXPECT_TRUE(SyncLooper(fLooper));
		return fCatcher.Messages();
	}

	QVBitmap fSource;
	QVBitmap fDest;
	MessageCatcher fCatcher;
	BLooper* fLooper;
};

TEST_F(QVGenericFilterTest, BandsSplitTheRowsOverTheProcessors)
{
	// The height is divided by the number of bands, rounding down, and the last band takes what is
	// left over. With 100 rows and 3 processors each band has 33 rows and the last 34. With 2 rows
	// and 4 processors the share is 0, so three bands are empty and the last has both rows.
	struct Case {
		int32 processors;
		Rect rect;
		std::vector<std::pair<int32, int32> > rows;	// top and bottom of each band
	} cases[] = {
		{3, Rect(10, 0, 50, 99), {{0, 32}, {33, 65}, {66, 99}}},
		{4, Rect(0, 40, 9, 41), {{40, 39}, {40, 39}, {40, 39}, {40, 41}}},
		// More processors than slots: eight bands; none: the caller's thread.
		{12, Rect(0, 0, 9, 15), {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9},
			{10, 11}, {12, 13}, {14, 15}}},
	};
	for (const Case& c : cases) {
		RecordingFilter filter(c.processors);
		ASSERT_TRUE(filter.PerformFilter(&fSource, &fDest, nullptr, c.rect, false));
		std::vector<Call> calls = filter.Calls();
		// An assertion, since the loop below indexes c.rows by the same position.
		ASSERT_EQ(c.rows.size(), calls.size()) << c.processors;
		std::set<thread_id> threads;
		for (size_t i = 0; i < calls.size(); i++) {
			const Call& call = calls[i];
			EXPECT_EQ(c.rows[i].first, call.band.top) << c.processors << " band " << i;
			EXPECT_EQ(c.rows[i].second, call.band.bottom) << c.processors << " band " << i;
			EXPECT_EQ(c.rect.left, call.band.left);
			EXPECT_EQ(c.rect.right, call.band.right);
			// Each band is also given the whole rectangle, so a filter can work out its place in
			// the full run.
			EXPECT_TRUE(SameRect(c.rect, call.frame));
			// With several processors even the last band gets a worker; the caller's thread takes
			// none.
			EXPECT_NE(find_thread(nullptr), call.thread);
			EXPECT_EQ("QVGenericFilter thread", call.threadName);
			EXPECT_EQ(B_NORMAL_PRIORITY, call.priority);
			threads.insert(call.thread);
		}
		EXPECT_EQ(calls.size(), threads.size()) << "one thread a band";
		EXPECT_EQ((std::vector<std::string>{"initialise", "finish"}), filter.fHooks);
	}
}

TEST_F(QVGenericFilterTest, OneProcessorRunsInTheCallersThreadOnTheCutRectangle)
{
	// Counts below 1 behave like 1: a single band and no worker thread.
	for (int32 processors : {1, 0, -3}) {
		RecordingFilter filter(processors);
		QVBitmap dest;
		// Cut to the source frame of 0 to 199 by 0 to 99, this becomes 150 to 199 by 0 to 30.
		ASSERT_TRUE(filter.PerformFilter(&fSource, &dest, nullptr,
			Rect(150, -20, 260, 30), false));
		std::vector<Call> calls = filter.Calls();
		ASSERT_EQ(1u, calls.size());
		EXPECT_EQ(find_thread(nullptr), calls[0].thread);
		EXPECT_TRUE(SameRect(Rect(150, 0, 199, 30), calls[0].band));
		EXPECT_TRUE(SameRect(calls[0].band, calls[0].frame));
		EXPECT_TRUE(SameRect(Rect(150, 0, 199, 30), dest.Frame()))
			<< "the destination grows by the cut rectangle only";
	}

	// A rectangle outside the source still runs, on an empty band.
	RecordingFilter outside(1);
	ASSERT_TRUE(outside.PerformFilter(&fSource, &fDest, nullptr,
		Rect(500, 500, 510, 510), false));
	ASSERT_EQ(1u, outside.Calls().size());
	// Cutting leaves left at 500 and right at 199. A filter must therefore cope with a band that
	// is not valid, even though the rectangle asked for was.
	EXPECT_FALSE(outside.Calls()[0].band.IsValid());
	EXPECT_EQ((std::vector<std::string>{"initialise", "finish"}), outside.fHooks);
}

TEST_F(QVGenericFilterTest, MessagesTellTheParentInOrder)
{
	RecordingFilter filter(1, "Levels");
	filter.fProgress = true;
	filter.SetParent(fLooper);
	EXPECT_EQ(fLooper, filter.Parent());
	ASSERT_TRUE(filter.PerformFilter(&fSource, &fDest, nullptr, Rect(0, 0, 9, 3),
		false));
	filter.TellParentToUpdatePreview();
	EXPECT_EQ(0, filter.ComputationTime());

	std::vector<BMessage> messages = Messages();
	// One message for the start, four for the rows, one for the end and one for the preview update
	// requested above.
	ASSERT_EQ(7u, messages.size());
	EXPECT_EQ(QV_FILTER_STARTING, messages[0].what);
	const char* name = nullptr;
	ASSERT_EQ(B_OK, messages[0].FindString("Name", &name));
	EXPECT_STREQ("Levels", name);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(QV_FILTER_PROGRESS, messages[1 + i].what);
		float value = 0;
		ASSERT_EQ(B_OK, messages[1 + i].FindFloat("value", &value));
		// Four rows make steps of 25 percent: 25, 50, 75 and 100.
		EXPECT_FLOAT_EQ(25.0f * (i + 1), value);
	}
	EXPECT_EQ(QV_FILTER_DONE, messages[5].what);
	EXPECT_EQ(QV_FILTER_UPDATE, messages[6].what);
	void* pointer = nullptr;
	ASSERT_EQ(B_OK, messages[6].FindPointer("QVGF:Filter", &pointer));
	// The filter is cast to its base class first, so that the address compared with the void
	// pointer is that of the QVGenericFilter part.
	EXPECT_EQ(static_cast<QVGenericFilter*>(&filter), pointer);
}

TEST_F(QVGenericFilterTest, ProgressFromManyWorkersCountsEveryRow)
{
	RecordingFilter filter(8);
	filter.fProgress = true;
	filter.SetParent(fLooper);
	ASSERT_TRUE(filter.PerformFilter(&fSource, &fDest, nullptr,
		Rect(0, 0, 9, 99), false));
	// A set, because the order of messages from different workers is not fixed. With 100 rows each
	// step is 1 percent, so a lost or doubled count would leave fewer than 100 different values.
	std::set<float> values;
	for (const BMessage& message : Messages()) {
		float value;
		if (message.what == QV_FILTER_PROGRESS
			&& message.FindFloat("value", &value) == B_OK) {
			values.insert(value);
		}
	}
	EXPECT_EQ(100u, values.size()) << "each row counted once";
	EXPECT_FLOAT_EQ(100.0f, *values.rbegin());
}

TEST_F(QVGenericFilterTest, RefusedRunsPostNothing)
{
	RecordingFilter filter(2);
	filter.SetParent(fLooper);
	// Left beyond right, then top beyond bottom. Rectangles that are already inside out are
	// refused, whereas a valid one that merely misses the source is run on an empty band.
	EXPECT_FALSE(filter.PerformFilter(&fSource, &fDest, nullptr,
		Rect(10, 0, 9, 5), false));
	EXPECT_FALSE(filter.PerformFilter(&fSource, &fDest, nullptr,
		Rect(0, 6, 9, 5), false));
	EXPECT_TRUE(filter.fHooks.empty());
	EXPECT_TRUE(filter.Calls().empty());
	// Checked before the good run below, which posts messages of its own.
	EXPECT_TRUE(Messages().empty());
	// Still usable afterwards.
	EXPECT_TRUE(filter.PerformFilter(&fSource, &fDest, nullptr,
		Rect(0, 0, 9, 5), false));
}

// Mixes each pixel with its own position's rows of the block path and the
// row path alike; the block path may be refused, and its pieces counted.
class PointFilter : public QVVandoralFilter {
public:
	PointFilter(int32 processors, bool blocks)
		: fProcessors(processors), fBlocks(blocks) {}

	const char* Name() override { return "Point"; }
	int32 CPUCount() override { return fProcessors; }
	bool OffersBlockPath() override { return fBlocks; }

	// The result depends on the pixel and on its document position, so a pixel read or written in
	// the wrong place shows up: x = 1, y = 2 adds 7 + 262 = 269. A null mask means unmasked; a
	// mask pixel with zero alpha gives 0. The sum is converted to unsigned, so negative positions
	// wrap in a defined way.
	static uint32 Map(uint32 pixel, int32 x, int32 y, const uint32* mask)
	{
		return mask != nullptr && (*mask >> 24) == 0 ? 0
			: (pixel ^ 0x00ffffffu) + static_cast<uint32>(x * 7 + y * 131);
	}

	bool InitialiseProcess(QVBitmap*, QVBitmap*, QVBitmap*, Rect rect,
		bool) override
	{
		SetMaxProgressValue(rect.bottom - rect.top + 1);
		return true;
	}

	bool PerformFilterThread(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
		Rect band, Rect, bool) override
	{
		// For an empty band the width below would be negative and turn into a huge vector size:
		// left 500 and right 199 give -300.
		if (band.left > band.right)
			return true;
		std::vector<uint32> in(band.right - band.left + 1);
		std::vector<uint32> out(in.size()), shut(in.size());
		for (int32 y = band.top; y <= band.bottom; y++) {
			src->GetLineAt(y, band.left, band.right, true, in.data());
			if (mask != nullptr)
				mask->GetLineAt(y, band.left, band.right, true, shut.data());
			for (size_t i = 0; i < in.size(); i++) {
				out[i] = Map(in[i], band.left + int32(i), y,
					mask != nullptr ? &shut[i] : nullptr);
			}
			dst->SetLineAt(out.data(), y, band.left, band.right);
			IncProgressValue();
		}
		// Added up atomically across the workers; an empty band of rows 40 to 39 adds 0.
		fRows += band.bottom - band.top + 1;
		return true;
	}

	bool PerformFilterBlock(const qv_filter_block& block) override
	{
		EXPECT_LE(block.width, kQVBlockSize);
		EXPECT_LE(block.height, kQVBlockSize);
		for (int32 y = 0; y < block.height; y++) {
			for (int32 x = 0; x < block.width; x++) {
				// Rows are stride pixels apart, which need not equal the width. The same offset
				// serves source, destination and mask.
				const size_t at = static_cast<size_t>(y) * block.stride + x;
				// Adding the block's left and top gives document coordinates, the same x and y
				// that the row path passes to Map.
				block.destination[at] = Map(block.source[at], block.left + x,
					block.top + y, block.mask != nullptr ? block.mask + at
						: nullptr);
			}
		}
		fPieces++;
		return true;
	}

	const int32 fProcessors;
	const bool fBlocks;
	// Rows done by the row path and pieces done by the block path. Comparing the two tells a test
	// which path a run took.
	std::atomic<int32> fRows{0};
	std::atomic<int32> fPieces{0};
};

// A picture at (-37, 21) in the document whose middle blocks were never
// written (they read as cleared), and a mask over it that lets every
// other column through.
void
FillPicture(QVBitmap* picture, QVBitmap* mask)
{
	picture->MoveTo(QVPoint<int32>(-37, 21));
	mask->MoveTo(QVPoint<int32>(-37, 21));
	std::vector<uint32> row(300), open(300);
	for (int32 y = 21; y < 21 + 200; y++) {
		for (int32 i = 0; i < 300; i++) {
			// The unsigned product wraps, and the shift by 8 leaves 24 bits of scattered colour
			// under a full alpha, so neighbouring pixels differ and a shift by a column is
			// noticed.
			row[i] = 0xff000000u | static_cast<uint32>((i * 2654435761u + y) >> 8);
			open[i] = i % 2 == 0 ? 0xff000000u : 0;
		}
		// Rows 90 to 170 are skipped.
		if (y < 90 || y > 170)
			picture->SetLineAt(row.data(), y, -37, 262);
		mask->SetLineAt(open.data(), y, -37, 262);
	}
	picture->AddFrame(Rect(-37, 21, 262, 220));
}

std::vector<uint32>
Pixels(QVBitmap* bitmap, const Rect& rect)
{
	// Collects the pixels row after row from the top. The rectangle must not be empty, as its
	// width sizes the buffer.
	std::vector<uint32> pixels;
	std::vector<uint32> row(rect.right - rect.left + 1);
	for (int32 y = rect.top; y <= rect.bottom; y++) {
		bitmap->GetLineAt(y, rect.left, rect.right, true, row.data());
		pixels.insert(pixels.end(), row.begin(), row.end());
	}
	return pixels;
}

TEST_F(QVGenericFilterTest, BlockPathWritesWhatTheRowsWrite)
{
	QVBitmap picture, mask;
	FillPicture(&picture, &mask);
	struct Case {
		int32 processors;
		Rect rect;
		bool masked;
		bool inPlace;
	} cases[] = {
		{1, Rect(-37, 21, 262, 220), false, false},
		{3, Rect(-20, 30, 200, 211), true, false},
		{8, Rect(5, 100, 70, 103), false, false},	// fewer block rows than workers
		{4, Rect(-100, 0, 400, 500), true, false},	// cut to the picture
		{2, Rect(0, 40, 150, 160), false, true},
	};
	// Three pixels more than the picture on every side, so that writes past its edges are compared
	// too.
	const Rect whole(-40, 18, 265, 223);
	for (const Case& c : cases) {
		// Fresh copies for each case, because an in-place run changes its source and the next case
		// needs the picture untouched.
		QVBitmap rowsSource(picture), blocksSource(picture);
		QVBitmap rowsDest, blocksDest;
		PointFilter rows(c.processors, false), blocks(c.processors, true);
		QVBitmap* rowsTarget = c.inPlace ? &rowsSource : &rowsDest;
		QVBitmap* blocksTarget = c.inPlace ? &blocksSource : &blocksDest;
		// The destinations hold pixels the mask keeps.
		if (!c.inPlace) {
			for (QVBitmap* dest : {rowsTarget, blocksTarget}) {
				// The destination must lie at the picture's position; at another one the filter
				// would fall back to rows and no pieces would be counted.
				dest->MoveTo(QVPoint<int32>(-37, 21));
				dest->SetPixelAt(120, 10, 50, 0xff123456u, QV_BITMAP_COPY);
			}
		}
		QVBitmap* usedMask = c.masked ? &mask : nullptr;
		ASSERT_TRUE(rows.PerformFilter(&rowsSource, rowsTarget, usedMask, c.rect,
			false));
		ASSERT_TRUE(blocks.PerformFilter(&blocksSource, blocksTarget, usedMask,
			c.rect, false));
		// Makes sure that the two filters really took different paths; otherwise equal pixels
		// would prove nothing.
		EXPECT_EQ(0, rows.fPieces.load());
		EXPECT_EQ(0, blocks.fRows.load()) << c.processors;
		EXPECT_GT(blocks.fPieces.load(), 0);
		EXPECT_TRUE(SameRect(rowsTarget->Frame(), blocksTarget->Frame()));
		EXPECT_TRUE(Pixels(rowsTarget, whole) == Pixels(blocksTarget, whole))
			<< c.processors << " workers over " << c.rect.left << "," << c.rect.top;
	}
}

TEST_F(QVGenericFilterTest, BlockPathStandsAsideWhereTheBitmapsDoNotLineUp)
{
	QVBitmap picture, mask;
	FillPicture(&picture, &mask);
	const Rect rect(-37, 21, 262, 220);
	// A destination elsewhere in the document, a mask elsewhere, and a
	// destination whose frame is locked short of the rectangle.
	QVBitmap moved;
	moved.MoveTo(QVPoint<int32>(0, 0));
	QVBitmap shiftedMask(mask);
	// One column off is enough to rule out the block path.
	shiftedMask.MoveTo(QVPoint<int32>(-36, 21));
	QVBitmap locked;
	locked.MoveTo(QVPoint<int32>(-37, 21));
	// Columns 0 to 10 and rows 30 to 40 lie inside the rectangle, and the lock keeps the frame
	// from growing to cover it.
	locked.AddFrame(Rect(0, 30, 10, 40));
	locked.LockFrame();
	struct Case {
		const char* name;
		QVBitmap* dest;
		QVBitmap* mask;
	} cases[] = {
		{"moved destination", &moved, nullptr},
		{"moved mask", nullptr, &shiftedMask},
		{"locked frame", &locked, nullptr},
	};
	for (const Case& c : cases) {
		// Used when the case names no destination. It lines up with the picture, so that only the
		// mask is out of place.
		QVBitmap dest;
		dest.MoveTo(QVPoint<int32>(-37, 21));
		PointFilter filter(2, true);
		ASSERT_TRUE(filter.PerformFilter(&picture, c.dest != nullptr ? c.dest
			: &dest, c.mask, rect, false));
		EXPECT_EQ(0, filter.fPieces.load()) << c.name;
		// Rows 21 to 220 make 200, all of which must come through the row path.
		EXPECT_EQ(200, filter.fRows.load()) << c.name;
	}
}

TEST_F(QVGenericFilterTest, BlockPathCountsEveryRowOnce)
{
	QVBitmap picture, mask;
	FillPicture(&picture, &mask);
	PointFilter filter(4, true);
	filter.SetParent(fLooper);
	QVBitmap dest;
	ASSERT_TRUE(filter.PerformFilter(&picture, &dest, nullptr,
		Rect(0, 30, 99, 219), false));
	float last = 0;
	int32 progress = 0;
	for (const BMessage& message : Messages()) {
		float value;
		if (message.what == QV_FILTER_PROGRESS
			&& message.FindFloat("value", &value) == B_OK) {
			// The largest value is kept because messages from different workers may arrive out of
			// order. The number of messages is left open, as a step may cover more than one row.
			last = std::max(last, value);
			progress++;
		}
	}
	EXPECT_GT(progress, 0);
	EXPECT_FLOAT_EQ(100.0f, last) << "the rows of every block row counted";
}

// Runs a second time from inside its own run.
class ReentrantFilter : public QVVandoralFilter {
public:
	const char* Name() override { return "Reentrant"; }
	int32 CPUCount() override { return 1; }
	bool PerformFilterThread(QVBitmap* src, QVBitmap* dst, QVBitmap* mask,
		Rect band, Rect, bool) override
	{
		// The outer run is still in progress here, so this call must be refused and store 0.
		fInner = PerformFilter(src, dst, mask, band, false) ? 1 : 0;
		return true;
	}
	// Stays -1 if the band was never run, which keeps that case apart from a refusal.
	int fInner = -1;
};

TEST_F(QVGenericFilterTest, ASecondRunDuringARunIsRefused)
{
	ReentrantFilter filter;
	EXPECT_TRUE(filter.PerformFilter(&fSource, &fDest, nullptr, Rect(0, 0, 9, 9),
		false));
	EXPECT_EQ(0, filter.fInner);
}

// Workers wait until they are told to stop.
class StoppableFilter : public QVVandoralFilter {
public:
	const char* Name() override { return "Stoppable"; }
	int32 CPUCount() override { return 4; }
	bool PerformFilterThread(QVBitmap*, QVBitmap*, QVBitmap*, Rect, Rect,
		bool) override
	{
		// Lets the test wait until all four workers are inside the loop before it asks them to
		// stop.
		fStarted++;
		// Without a stop request this never ends, so a test using this filter must call
		// StopFilter.
		while (!MustStop())
			snooze(100);
		return false;
	}
	std::atomic<int32> fStarted{0};
};

TEST_F(QVGenericFilterTest, StopEndsTheWorkersAndStays)
{
	StoppableFilter filter;
	EXPECT_FALSE(filter.StopFilter()) << "nothing to stop";
	std::atomic<bool> returned{false};
	// PerformFilter does not return until its workers do, so it needs a thread of its own while
	// the test calls StopFilter.
	std::thread run([&] {
		// A run that is stopped still returns true, although each worker returned false.
		EXPECT_TRUE(filter.PerformFilter(&fSource, &fDest, nullptr,
			Rect(0, 0, 9, 99), false));
		returned = true;
	});
	// Stopping any earlier could catch the run before its workers exist, which is a different
	// case.
	ASSERT_TRUE(WaitForCondition([&] { return filter.fStarted == 4; }));
	EXPECT_FALSE(filter.MustStop());
	EXPECT_TRUE(filter.StopFilter());
	EXPECT_TRUE(filter.MustStop());
	// The join comes before the next run and before the filter goes out of scope, since the thread
	// uses both the filter and the flag by reference.
	run.join();
	EXPECT_TRUE(returned);
	EXPECT_FALSE(filter.PerformFilter(&fSource, &fDest, nullptr,
		Rect(0, 0, 9, 9), false)) << "a stop request stays";
	// The same call returned false at the start. Now it returns true with no run in progress,
	// because the request is still set.
	EXPECT_TRUE(filter.StopFilter());
}

TEST(QVGenericFilter, InitNamesAFreshFilterOnce)
{
	RecordingFilter fresh;
	// The user name is null until Init copies the filter's own name into it.
	EXPECT_EQ(nullptr, fresh.UserName());
	EXPECT_TRUE(fresh.Init());
	EXPECT_STREQ("Recorder", fresh.UserName());
	EXPECT_EQ(1, fresh.fInitCalls);
	// A second Init does not call InitFilter again.
	fresh.Init();
	EXPECT_EQ(1, fresh.fInitCalls);

	QVMessage archive;
	archive.AddString("QV:Name", "My recorder");
	RecordingFilter restored(&archive);
	EXPECT_STREQ("My recorder", restored.UserName());
	EXPECT_TRUE(restored.Init());
	// A filter made from an archive counts as initialised already: InitFilter is not called and
	// the archived name is kept.
	EXPECT_EQ(0, restored.fInitCalls);
	EXPECT_STREQ("My recorder", restored.UserName());

	// Name() returns null here, so Init succeeds without setting a user name.
	QVVandoralFilter nameless;
	EXPECT_TRUE(nameless.Init());
	EXPECT_EQ(nullptr, nameless.UserName());
}

TEST(QVGenericFilter, ArchivesRestoreDuplicatesOfTheirKindOnly)
{
	RecordingFilter prototype(1, "Levels");
	prototype.fParameter = 3;
	prototype.SetUserName("Bright levels");
	QVMessage archive;
	prototype.Archive(&archive);
	const char* text = nullptr;
	// The filter's own name, used to match its kind, and the name given by the user are stored
	// under separate keys.
	ASSERT_TRUE(archive.FindString("QVGF:Name", &text));
	EXPECT_STREQ("Levels", text);
	ASSERT_TRUE(archive.FindString("QV:Name", &text));
	EXPECT_STREQ("Bright levels", text);

	// Its parameter is 0, so the 3 found in the new filter can only come from the archive.
	RecordingFilter other(1, "Levels");
	QVGenericFilter* made = other.InstantiateFilter(&archive);
	ASSERT_NE(nullptr, made);
	EXPECT_NE(static_cast<QVGenericFilter*>(&other), made);
	EXPECT_STREQ("Bright levels", made->UserName());
	// The cast holds because RecordingFilter::Duplicate made the object.
	EXPECT_EQ(3, static_cast<RecordingFilter*>(made)->fParameter);
	// The new filter belongs to the caller.
	delete made;

	QVMessage lower;
	// The name is compared with regard to case, so "levels" does not match "Levels".
	lower.AddString("QVGF:Name", "levels");
	EXPECT_EQ(nullptr, other.InstantiateFilter(&lower));
	QVMessage unnamed;
	EXPECT_EQ(nullptr, other.InstantiateFilter(&unnamed));

	// A prototype without a duplicate gives nothing.
	class NoCopy : public QVVandoralFilter {
	public:
		// The same name as in the archive, so the null result is due to the missing duplicate and
		// not to a mismatch.
		const char* Name() override { return "Levels"; }
	} noCopy;
	EXPECT_EQ(nullptr, noCopy.InstantiateFilter(&archive));
}

TEST(QVGenericFilter, DefaultsOfTheBaseClasses)
{
	QVGenericFilter generic;
	QVVandoralFilter vandoral;
	EXPECT_STREQ("QVGenericFilter", generic.ParentClassName());
	EXPECT_STREQ("QVVandoralFilter", vandoral.ParentClassName());
	EXPECT_EQ(nullptr, generic.Name());
	EXPECT_EQ(13, generic.Type());
	EXPECT_EQ(nullptr, generic.Duplicate());
	EXPECT_EQ(nullptr, vandoral.CreateOptionQVControl());
	// By default the frame is the rectangle passed in, unchanged.
	EXPECT_TRUE(SameRect(Rect(1, 2, 3, 4), generic.Frame(Rect(1, 2, 3, 4))));

	system_info info;
	ASSERT_EQ(B_OK, get_system_info(&info));
	// The default is the machine's processor count held between 1 and 8. SetCPUCount keeps to the
	// same range: 0 becomes 1 and 20 becomes 8.
	EXPECT_EQ(std::min(std::max(info.cpu_count, int32(1)), int32(8)),
		generic.CPUCount());
	generic.SetCPUCount(0);
	EXPECT_EQ(1, generic.CPUCount());
	generic.SetCPUCount(20);
	EXPECT_EQ(8, generic.CPUCount());
}

// Add-ons are built separately and bind to these members by name.
TEST(QVGenericFilter, AddOnInterfaceIsExportedByName)
{
	// These mangled names include the parameter types but not the return type. The one for
	// PerformFilter spells out three QVBitmap pointers, a QVRect of int and a bool, so changing a
	// parameter renames the symbol and add-ons already built no longer find it.
	const char* symbols[] = {
		"_ZN16QVVandoralFilterC1Ev",
		"_ZN16QVVandoralFilterC1EP9QVMessage",
		"_ZN16QVVandoralFilter15ParentClassNameEv",
		"_ZN15QVGenericFilterD2Ev",
		"_ZN15QVGenericFilter4InitEv",
		"_ZN15QVGenericFilter10InitFilterEv",
		"_ZN15QVGenericFilter10TypeStringEv",
		"_ZN15QVGenericFilter13PerformFilterEP8QVBitmapS1_S1_6QVRectIiEb",
		"_ZN15QVGenericFilter17InitialiseProcessEP8QVBitmapS1_S1_6QVRectIiEb",
		"_ZN15QVGenericFilter13FinishProcessEP8QVBitmapS1_S1_6QVRectIiEb",
		"_ZN15QVGenericFilter5FrameE6QVRectIiE",
		"_ZN15QVGenericFilter18UseSrcBitmapAsDestEv",
		"_ZN15QVGenericFilter10StopFilterEv",
		"_ZN15QVGenericFilter8CPUCountEv",
		"_ZN15QVGenericFilter16CreateOptionViewEv",
		"_ZN15QVGenericFilter15SetEnvelopOwnerEii",
		"_ZN15QVGenericFilter19AddEnvelopToManagerEP16QVEnvelopManager",
		"_ZN15QVGenericFilter24RemoveEnvelopFromManagerEP16QVEnvelopManager",
		"_ZN15QVGenericFilter17ArchiveParametersEP9QVMessage",
		"_ZN15QVGenericFilter8MustStopEv",
		"_ZN15QVGenericFilter25TellParentToUpdatePreviewEv",
		"_ZN8QVBitmap9GetLineAtEiiibPv",
		"_ZN8QVBitmap9SetLineAtEPviii",
	};
	// RTLD_NOLOAD only returns a handle if the library is already in the process, so the check
	// covers the copy the tests run with and does not load another.
	void* library = dlopen("libvellumix2d.so", RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(nullptr, library) << dlerror();
	for (const char* symbol : symbols)
		EXPECT_NE(nullptr, dlsym(library, symbol)) << symbol;
	// Gives back the reference taken by dlopen.
	dlclose(library);
}

}	// namespace
