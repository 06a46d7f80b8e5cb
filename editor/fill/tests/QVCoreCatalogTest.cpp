// The gradient catalog and its file: loading and saving round trips, entry
// numbering, the views it prompts, the byte layout against a golden file,
// damaged files, and saves that fail without harming the old file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PathMapping.h"
#include "QVCoreCatalog.h"
#include "QVGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVGradientContainer.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Counts the prompts it gets, so a test can tell which registered views the catalog called and
// which it passed over.
class RecordingView : public QVCoreCatalogView {
public:
	void SyncWithCatalog() override { syncs++; }
	int syncs = 0;
};


// A gradient unlike the defaults in every field.
QVGradientContainer*
MakeGradient(double seed)
{
	// The caller owns the result. The tests hand it to AddItem and leave it there, or delete its
	// gradient and then the container themselves.
	QVGradientContainer* g = new QVGradientContainer();
	g->SetGradientType(GRADIENT_WAVE1);
	// Each number is one higher than the last, so two fields swapped in the file would show. Seeds
	// 10, 20 and 30 give 10 to 17, 20 to 27 and 30 to 37, so records cannot be mistaken for each
	// other either.
	g->SetOffset(seed);
	g->SetFreq(seed + 1);
	g->SetAmplitude(seed + 2);
	g->SetStrech(seed + 3);
	g->SetSxSy(seed + 4, seed + 5);
	g->SetExEy(seed + 6, seed + 7);
	g->GetGradient()->split_point_color(0.3, 0.1, 0.2, seed / 100, 0.4);
	g->GetGradient()->get_first_item()->SetType(GRAD_SINE);
	g->GetGradient()->get_last_item()->SetColorType(GRAD_HSV_CW);
	return g;
}


void
ExpectSameGradient(QVGradientContainer* a, QVGradientContainer* b)
{
	// Exact comparison without a tolerance: a value must come back from the file unchanged. EXPECT
	// rather than ASSERT lets one run report every field that differs.
	EXPECT_EQ(a->GetGradientType(), b->GetGradientType());
	EXPECT_EQ(a->GetOffset(), b->GetOffset());
	EXPECT_EQ(a->GetFreq(), b->GetFreq());
	EXPECT_EQ(a->GetAmplitude(), b->GetAmplitude());
	EXPECT_EQ(a->GetStrech(), b->GetStrech());
	EXPECT_EQ(a->GetSx(), b->GetSx());
	EXPECT_EQ(a->GetSy(), b->GetSy());
	EXPECT_EQ(a->GetEx(), b->GetEx());
	EXPECT_EQ(a->GetEy(), b->GetEy());
	EXPECT_TRUE(*a->GetGradient() == *b->GetGradient());
}


class QVCoreCatalogTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A writable array, because mkdtemp puts the folder's real name over the X's in place.
		char pattern[] = "/tmp/catalog-test-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fRoot = pattern;
		// Set before ToReal is asked, so that fFile is worked out under the temporary folder, and
		// before a test creates its first catalog.
		PathMapping::SetRootForTesting(fRoot.c_str());
		fFile = PathMapping::ToReal(std::string(QVCoreCatalog::kFilePath));
	}

	void TearDown() override
	{
		// The root is shared by the whole process, so it is put back for the tests that follow.
		PathMapping::SetRootForTesting(nullptr);
		std::error_code ignored;
		// A test may leave the folder read-only, and an ordinary user could not then delete what
		// is in it. The error_code forms do not throw when the folder was never created.
		std::filesystem::permissions(Folder(), std::filesystem::perms::all,
			ignored);
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string Folder() const
	{
		return fFile.substr(0, fFile.rfind('/'));
	}

	Bytes FileBytes() const
	{
		// A missing file gives an empty vector, not an error, so check the size before indexing
		// the result.
		std::ifstream in(fFile, std::ios::binary);
		return Bytes((std::istreambuf_iterator<char>(in)),
			std::istreambuf_iterator<char>());
	}

	void WriteFile(const Bytes& bytes) const
	{
		// Needed when a test writes its file before a catalog has saved one. The stream closes on
		// return, so the bytes are there for the next load.
		std::filesystem::create_directories(Folder());
		std::ofstream out(fFile, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(bytes.data()),
			static_cast<std::streamsize>(bytes.size()));
	}

	// A catalog file of n different gradients, and its byte offsets where
	// each record ends.
	Bytes MakeFile(int n, std::vector<size_t>* recordEnds = nullptr)
	{
		{
			// The inner block destroys the catalog before the file is read, so a later catalog in
			// the test gets its entries from the bytes alone.
			QVCoreCatalog catalog;
			for (int i = 0; i < n; i++)
				catalog.AddItem(MakeGradient(10.0 * (i + 1)), nullptr);
		}
		Bytes bytes = FileBytes();
		if (recordEnds != nullptr) {
			// Skips the count. Each record is a four-byte big-endian size and that many bytes: a
			// size of 200 at offset 4 ends at 4 + 4 + 200 = 208, which is also where the next
			// record's size begins.
			size_t at = 4;
			for (int i = 0; i < n; i++) {
				size_t size = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16
					| size_t(bytes[at + 2]) << 8 | bytes[at + 3];
				at += 4 + size;
				recordEnds->push_back(at);
			}
		}
		return bytes;
	}

	std::string fRoot;
	std::string fFile;
};


uint32
BigEndianAt(const Bytes& bytes, size_t at)
{
	// Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit an int.
	// There is no bounds check: at + 3 must lie inside bytes.
	return uint32(bytes[at]) << 24 | uint32(bytes[at + 1]) << 16
		| uint32(bytes[at + 2]) << 8 | bytes[at + 3];
}

}	// namespace


TEST_F(QVCoreCatalogTest, NoFileThenTheFirstAddition)
{
	QVCoreCatalog catalog;
	EXPECT_EQ(catalog.CountItems(), 0);
	EXPECT_EQ(catalog.ItemAt(0), nullptr);
	EXPECT_FALSE(std::filesystem::exists(fFile));

	// A refused addition uses up no number: the next entry still gets id 1.
	EXPECT_EQ(catalog.AddItem(nullptr, nullptr), nullptr);
	QVCoreCatalogEntry* entry = catalog.AddItem(MakeGradient(1), nullptr);
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->Id(), 1);	// shown as "Gradient 1"
	EXPECT_EQ(catalog.ItemAt(0), entry);
	ASSERT_NE(entry->PreviewPixels(), nullptr);
	EXPECT_EQ(entry->PreviewPixels()->Width(), 110);
	EXPECT_EQ(entry->PreviewPixels()->Height(), 15);
	ASSERT_NE(entry->PreviewPicture(), nullptr);
	EXPECT_EQ(entry->PreviewPicture()->Width(), 25);

	Bytes bytes = FileBytes();
	// Stops here on a short file, which BigEndianAt would read past and for which size() - 8 would
	// wrap around.
	ASSERT_GE(bytes.size(), 8u);
	EXPECT_EQ(BigEndianAt(bytes, 0), 1u);
	EXPECT_EQ(BigEndianAt(bytes, 4), bytes.size() - 8);
}


TEST_F(QVCoreCatalogTest, FourZeroBytesAreAnEmptyCatalog)
{
	WriteFile(Bytes(4, 0));
	QVCoreCatalog catalog;
	EXPECT_EQ(catalog.CountItems(), 0);
}


TEST_F(QVCoreCatalogTest, SaveAndLoadKeepEveryFieldNumberedInFileOrder)
{
	MakeFile(3);
	QVCoreCatalog catalog;
	ASSERT_EQ(catalog.CountItems(), 3);
	for (int32 i = 0; i < 3; i++) {
		QVGradientContainer* expected = MakeGradient(10.0 * (i + 1));
		EXPECT_EQ(catalog.ItemAt(i)->Id(), i + 1);
		ExpectSameGradient(catalog.ItemAt(i)->Gradient(), expected);
		delete expected->GetGradient();
		delete expected;
	}
	// The preview shows the entry's own segments.
	EXPECT_TRUE(*catalog.ItemAt(1)->Preview()->GetGradient()
		== *catalog.ItemAt(1)->Gradient()->GetGradient());
}


TEST_F(QVCoreCatalogTest, RemovingKeepsIdsUntilTheNextLoad)
{
	MakeFile(3);
	// Declared before the catalog and so destroyed after it: the registered pointers stay valid
	// for its whole life.
	RecordingView changer, other;
	QVCoreCatalog catalog;
	catalog.RegisterMe(&changer);
	catalog.RegisterMe(&other);
	// Removing null prompts nobody: after both calls other has counted one sync, not two.
	catalog.RemoveItem(nullptr, &changer);
	catalog.RemoveItem(catalog.ItemAt(0), &changer);
	ASSERT_EQ(catalog.CountItems(), 2);
	EXPECT_EQ(catalog.ItemAt(0)->Id(), 2);
	EXPECT_EQ(catalog.ItemAt(1)->Id(), 3);
	EXPECT_EQ(BigEndianAt(FileBytes(), 0), 2u);
	// Only the views that did not make the change rebuild.
	EXPECT_EQ(changer.syncs, 0);
	EXPECT_EQ(other.syncs, 1);

	catalog.AddItem(MakeGradient(5), &other);
	// The ids are now 2, 3 and 3, so an id need not be unique between loads.
	EXPECT_EQ(catalog.ItemAt(2)->Id(), 3);	// the new count
	EXPECT_EQ(changer.syncs, 1);
	EXPECT_EQ(other.syncs, 1);

	// A load numbers them afresh.
	catalog.LoadEntries();
	// Three and not six: a load replaces the entries in memory.
	ASSERT_EQ(catalog.CountItems(), 3);
	for (int32 i = 0; i < 3; i++)
		EXPECT_EQ(catalog.ItemAt(i)->Id(), i + 1);
}


TEST_F(QVCoreCatalogTest, DestroyingTheSharedCatalogSavesIt)
{
	core_catalog = new QVCoreCatalog();
	core_catalog->AddItem(MakeGradient(1), nullptr);
	// The addition has already saved, so that file is removed; one found after the delete must
	// come from the destructor.
	std::filesystem::remove(fFile);
	delete core_catalog;
	EXPECT_EQ(core_catalog, nullptr);
	EXPECT_EQ(BigEndianAt(FileBytes(), 0), 1u);
}


TEST_F(QVCoreCatalogTest, OneEntryFileMatchesTheGolden)
{
	// Big-endian count and size around the message in its flattened form
	// (what code 'entr', host order).
	{
		QVCoreCatalog catalog;
		QVGradientContainer* g = new QVGradientContainer();
		g->SetSxSy(1, 2);
		g->SetExEy(3, 4);
		catalog.AddItem(g, nullptr);
	}
	Bytes bytes = FileBytes();
	std::string hex;
	char digits[4];
	for (size_t i = 0; i < bytes.size(); i++) {
		snprintf(digits, sizeof(digits), "%02x", bytes[i]);
		hex += digits;
		hex += (i % 16 == 15) ? "\n" : " ";
	}
	// The last separator becomes a line end: 20 bytes give a line of 16 and a line of 4, whose
	// trailing space is replaced.
	if (bytes.size() % 16 != 0)
		hex.back() = '\n';
	std::ifstream in("tests/data/catalog-one.hex");
	// The extra parentheses keep this from being parsed as a function declaration. The path is
	// relative to the working directory, and an unopened file gives an empty string, which fails
	// the comparison.
	std::string golden((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	EXPECT_EQ(hex, golden);
	ASSERT_GE(bytes.size(), 12u);
	// Host order puts the low byte of 'entr' first on a little-endian machine, hence the reversed
	// letters after the count and size.
	EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "rtne");
}


TEST_F(QVCoreCatalogTest, TruncatedFilesLoadTheWholeRecordsBeforeTheCut)
{
	std::vector<size_t> ends;
	const Bytes whole = MakeFile(3, &ends);
	// Every cut in the headers and around each record's end, and a stride
	// through the messages.
	std::vector<size_t> cuts;
	for (size_t cut = 0; cut <= whole.size(); cut++) {
		bool nearEnd = cut < 16;
		for (size_t end : ends)
			nearEnd = nearEnd || (cut + 8 >= end && cut <= end + 8);
		if (nearEnd || cut % 7 == 0)
			cuts.push_back(cut);
	}
	// One catalog serves all cuts, so entries left over from the previous load would show as a
	// wrong count.
	QVCoreCatalog catalog;
	for (size_t cut : cuts) {
		WriteFile(Bytes(whole.begin(), whole.begin() + cut));
		catalog.LoadEntries();
		// Counts the records that end at or before the cut: with ends 100, 200 and 300, a cut at
		// 200 gives 2 and one at 199 gives 1.
		const int32 expected = static_cast<int32>(
			std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
		ASSERT_EQ(catalog.CountItems(), expected) << "cut at " << cut;
	}
}


TEST_F(QVCoreCatalogTest, AbsurdCountsAndSizesLoadSafely)
{
	std::vector<size_t> ends;
	const Bytes whole = MakeFile(2, &ends);
	struct Case {
		size_t at;
		uint32 value;
		int32 entries;
	};
	const Case cases[] = {
		{ 0, 0x7FFFFFFFu, 0 },		// count beyond the file
		{ 0, 0x80000000u, 0 },		// negative count
		{ 0, 0xFFFFFFFFu, 0 },
		{ 0, 1, 1 },				// fewer than the file holds
		{ 4, 0xFFFFFFF0u, 0 },		// first size beyond the file
		{ 4, 0, 0 },				// a size too small for a message
		{ 4, 3, 0 },
		{ ends[0], 0x7FFFFFFFu, 1 },	// second size beyond the file
		{ ends[0], 12, 1 },			// second size cuts its message
	};
	QVCoreCatalog catalog;
	for (const Case& c : cases) {
		Bytes bytes = whole;
		bytes[c.at] = uint8(c.value >> 24);
		bytes[c.at + 1] = uint8(c.value >> 16);
		bytes[c.at + 2] = uint8(c.value >> 8);
		bytes[c.at + 3] = uint8(c.value);
		WriteFile(bytes);
		catalog.LoadEntries();
		EXPECT_EQ(catalog.CountItems(), c.entries) << c.at << " " << c.value;
	}
}


TEST_F(QVCoreCatalogTest, FlippedBytesNeverCrashTheLoader)
{
	const Bytes whole = MakeFile(3);
	// A fixed seed, so a failing round can be repeated.
	std::mt19937 random(20261213);
	QVCoreCatalog catalog;
	for (int round = 0; round < 300; round++) {
		Bytes bytes = whole;
		const int flips = 1 + static_cast<int>(random() % 4);
		for (int i = 0; i < flips; i++)
			bytes[random() % bytes.size()] ^= uint8(1 + random() % 255);
		WriteFile(bytes);
		catalog.LoadEntries();
		ASSERT_LE(catalog.CountItems(), 3) << "round " << round;
		ASSERT_GE(catalog.CountItems(), 0);
		for (int32 i = 0; i < catalog.CountItems(); i++)
			ASSERT_NE(catalog.ItemAt(i)->PreviewPixels(), nullptr);
	}
}


TEST_F(QVCoreCatalogTest, AFailedSaveKeepsTheOldFile)
{
	const Bytes old = MakeFile(2);

	// A write that runs out of room: the file-size limit stops the
	// temporary file half written.
	{
		QVCoreCatalog catalog;
		struct rlimit saved;
		ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
		struct rlimit small = saved;
		// Room for the count, the size and eight bytes of the first message. Only the soft limit
		// drops, so it can be raised again.
		small.rlim_cur = 16;
		// By default this signal ends the process; ignored, the write fails with an error instead.
		void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
		// The result is kept and the limit lifted before anything is checked, because the limit
		// would also stop the test's own output to a file.
		const bool saved_ok = catalog.SaveEntries();
		setrlimit(RLIMIT_FSIZE, &saved);
		signal(SIGXFSZ, previous);
		EXPECT_FALSE(saved_ok);
		EXPECT_EQ(FileBytes(), old);
		// Nothing is left behind beside the file.
		int files = 0;
		for (auto& entry : std::filesystem::directory_iterator(Folder())) {
			(void)entry;
			files++;
		}
		EXPECT_EQ(files, 1);
		catalog.RemoveItem(catalog.ItemAt(0), nullptr);	// saved again
		EXPECT_EQ(BigEndianAt(FileBytes(), 0), 1u);
	}

	// A folder that cannot be written (the permission only binds users
	// other than the superuser).
	WriteFile(old);
	if (geteuid() == 0)
		return;
	// Still readable and searchable, so the catalog loads its two entries but cannot create a file
	// beside the old one.
	chmod(Folder().c_str(), 0555);
	{
		QVCoreCatalog catalog;
		catalog.AddItem(MakeGradient(3), nullptr);
		// The addition stands in memory although it could not be saved: 2 + 1 = 3.
		EXPECT_EQ(catalog.CountItems(), 3);
	}
	// Compared once the catalog is gone, so its destruction is covered too.
	EXPECT_EQ(FileBytes(), old);
}
