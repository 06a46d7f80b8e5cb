// Gradient geometry: defaults, assignment, the archive and the gradient file,
// including files that are damaged or not gradient files at all.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "File.h"
#include "Message.h"
#include "PathMapping.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"

namespace {

// A path in the mapped file system: BFile takes it as it stands, while the standard streams need
// it passed through PathMapping::ToReal first.
constexpr const char* kPath = "/boot/home/gradient";

// A container together with the segment list it points to, which the owner
// of a container deletes.
struct Owned {
	QVGradientContainer container;
	// Frees the list that the container points to when the test ends. Containers built outside
	// Owned must have their list deleted by hand, unless they borrow one.
	~Owned() { delete container.GetGradient(); }
};

// Compares the nine geometry values exactly, without a tolerance, and leaves the segment list out,
// so tests that care about segments compare the lists separately.
void
ExpectSameGeometry(const QVGradientContainer& a, const QVGradientContainer& b)
{
	EXPECT_EQ(a.GetSx(), b.GetSx());
	EXPECT_EQ(a.GetSy(), b.GetSy());
	EXPECT_EQ(a.GetEx(), b.GetEx());
	EXPECT_EQ(a.GetEy(), b.GetEy());
	EXPECT_EQ(a.GetGradientType(), b.GetGradientType());
	EXPECT_EQ(a.GetOffset(), b.GetOffset());
	EXPECT_EQ(a.GetFreq(), b.GetFreq());
	EXPECT_EQ(a.GetAmplitude(), b.GetAmplitude());
	EXPECT_EQ(a.GetStrech(), b.GetStrech());
}

// Every value here differs from the default one (offset 12 instead of 0, frequency 3 instead of
// 10), so a value that gets lost in a copy or a file shows up as a mismatch. Keep that true when a
// default changes.
void
SetUnusualGeometry(QVGradientContainer& c)
{
	c.SetSxSy(3.5, -2);
	c.SetExEy(40, 17.25);
	c.SetGradientType(GRADIENT_HYPERBOLIC);
	c.SetOffset(12);
	c.SetFreq(3);
	c.SetAmplitude(0.5);
	c.SetStrech(2);
}

// A file that cannot be opened gives an empty vector, not an error, so callers have to check the
// size.
std::vector<char>
Slurp(const std::string& realPath)
{
	std::ifstream in(realPath, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in),
		std::istreambuf_iterator<char>());
}

}	// namespace


TEST(QVGradientContainerTest, DefaultsAndAngle)
{
	Owned o;
	QVGradientContainer& c = o.container;
	EXPECT_EQ(c.GetSx(), 0);
	EXPECT_EQ(c.GetEx(), 1);
	EXPECT_EQ(c.GetGradientType(), GRADIENT_LINEAR);
	EXPECT_EQ(c.GetFreq(), 10);
	EXPECT_EQ(c.GetAmplitude(), 0.0666);
	EXPECT_EQ(c.GetStrech(), 4);
	ASSERT_NE(c.GetGradient(), nullptr);
	EXPECT_EQ(c.GetGradient()->Size(), 1);
	EXPECT_EQ(c.Name(), nullptr);
	EXPECT_EQ(c.Angle(), 0.0);
	c.SetExEy(0, 1);	// straight below: y grows downwards
	EXPECT_DOUBLE_EQ(c.Angle(), -M_PI / 2);
	EXPECT_STREQ(gradient_type[GRADIENT_WAVE2], "Wave2");

	QVGradientContainer named("fill");
	EXPECT_STREQ(named.Name(), "fill");
	delete named.GetGradient();
	// A null list is kept as null and no default list is made, so there is nothing to delete for
	// this container.
	QVGradientContainer unnamed("", nullptr);
	EXPECT_EQ(unnamed.Name(), nullptr);
	EXPECT_EQ(unnamed.GetGradient(), nullptr);
}


TEST(QVGradientContainerTest, AssignmentCopiesIntoSeparateLists)
{
	Owned a, b;
	SetUnusualGeometry(a.container);
	a.container.GetGradient()->split_midpoint();
	b.container = a.container;
	ExpectSameGeometry(a.container, b.container);
	EXPECT_NE(a.container.GetGradient(), b.container.GetGradient());
	EXPECT_TRUE(*a.container.GetGradient() == *b.container.GetGradient());
	// Containers compare their lists by address, lists compare by content: the two lists above are
	// equal, yet the containers are not.
	EXPECT_FALSE(a.container == b.container);	// different list objects

	// Editing one list after the assignment must not reach the other.
	a.container.GetGradient()->get_first_item()->SetMiddle(0.1);
	EXPECT_FALSE(*a.container.GetGradient() == *b.container.GetGradient());

	// This container borrows the list of a, which a deletes, so it must not be deleted here. With
	// the same list object and the same geometry the two are equal, although one is named "x" and
	// the other has no name.
	QVGradientContainer shared("x", a.container.GetGradient());
	SetUnusualGeometry(shared);
	EXPECT_TRUE(shared == a.container);
}


TEST(QVGradientContainerTest, ArchiveRoundTrip)
{
	Owned a;
	QVMessage m;
	a.container.Archive(&m);
	QVGradientContainer back(&m);
	ExpectSameGeometry(back, a.container);
	ASSERT_NE(back.GetGradient(), nullptr);
	EXPECT_TRUE(*back.GetGradient() == *a.container.GetGradient());
	// The archive constructor built this list for the new container, and no Owned wraps it.
	delete back.GetGradient();

	Owned b;
	SetUnusualGeometry(b.container);
	b.container.GetGradient()->split_uniform(3);
	QVMessage m2;
	b.container.Archive(&m2);
	int32 shape = 0;
	ASSERT_TRUE(m2.FindInt32("GradType", &shape));
	EXPECT_EQ(shape, GRADIENT_HYPERBOLIC);
	QVGradientContainer back2(&m2);
	ExpectSameGeometry(back2, b.container);
	EXPECT_TRUE(*back2.GetGradient() == *b.container.GetGradient());
	delete back2.GetGradient();

	// Missing keys leave the defaults.
	QVMessage sparse;
	sparse.AddDouble("Ex", 9);
	QVGradientContainer partial(&sparse);
	EXPECT_EQ(partial.GetEx(), 9);
	EXPECT_EQ(partial.GetFreq(), 10);
	EXPECT_TRUE(partial.GetGradient()->IsData());
	delete partial.GetGradient();
}


// Gives each test a temporary directory that serves as the root of the mapped paths. BFile opens
// kPath and the standard streams open RealPath(), and both reach the same file.
class GradientFileTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (std::filesystem::temp_directory_path()
			/ "gradient-test-XXXXXX").string();
		// mkdtemp replaces the X characters in place, so it needs a writable buffer with a
		// terminating zero, not the string itself.
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		fRoot = buffer.data();
		// The root must be set before ToReal is called below, or "/boot/home" would not be created
		// inside the temporary directory.
		PathMapping::SetRootForTesting(fRoot.c_str());
		std::filesystem::create_directories(PathMapping::ToReal(
			std::string("/boot/home")));
	}

	void TearDown() override
	{
		// Drops the mapping before its directory goes away. The error_code form of remove_all
		// reports failures without throwing.
		PathMapping::SetRootForTesting(nullptr);
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string RealPath() const
	{
		return PathMapping::ToReal(std::string(kPath));
	}

	// Erases earlier contents, so no old bytes can follow the new record, and closes the file on
	// return, so the test can read it at once. A failed ASSERT leaves only this helper; the test
	// itself goes on.
	void Save(QVGradientContainer& c)
	{
		BFile file(kPath, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		c.Save(&file);
	}

	void Load(QVGradientContainer& c)
	{
		BFile file(kPath, B_READ_ONLY);
		ASSERT_EQ(file.InitCheck(), B_OK);
		c.Load(&file);
	}

	// Writes through the real path, without BFile, so any bytes can be stored. An empty vector
	// leaves an empty file, not a missing one.
	void WriteBytes(const std::vector<char>& bytes)
	{
		std::ofstream out(RealPath(), std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}

	// The geometry record of a default container, as Save writes it.
	std::vector<char> GeometryRecord(int32 shape = GRADIENT_LINEAR)
	{
		// The result is compared byte for byte with what Save writes, so the names, types and
		// order of the fields must follow Save. Note the key "Stretch" beside the method
		// SetStrech.
		BMessage geometry(0);
		geometry.AddDouble("Sx", 0);
		geometry.AddDouble("Sy", 0);
		geometry.AddDouble("Ex", 1);
		geometry.AddDouble("Ey", 0);
		geometry.AddInt32("GradType", shape);
		geometry.AddDouble("Offset", 0);
		geometry.AddDouble("Freq", 10);
		geometry.AddDouble("Amplitude", 0.0666);
		geometry.AddDouble("Stretch", 4);
		std::vector<char> bytes(geometry.FlattenedSize());
		EXPECT_EQ(geometry.Flatten(bytes.data(), bytes.size()), B_OK);
		return bytes;
	}

	std::string fRoot;
};


TEST_F(GradientFileTest, OneSegmentListNamedAReadsBackEqual)
{
	Owned a;
	// The name is needed: an unnamed list is saved without its segment record.
	a.container.GetGradient()->SetName("A");
	Save(a.container);

	// The file is the geometry record followed by the 109-byte segment
	// record kept as a golden file.
	std::vector<char> bytes = Slurp(RealPath());
	std::vector<char> geometry = GeometryRecord();
	std::vector<char> golden = Slurp((std::filesystem::path(__FILE__)
		.parent_path() / "data" / "gradient-segments-A.bin").string());
	ASSERT_EQ(golden.size(), 109u);
	// The iterator ranges below rely on this size, so the test stops here if it is wrong.
	ASSERT_EQ(bytes.size(), geometry.size() + 109);
	EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.begin() + geometry.size()),
		geometry);
	EXPECT_EQ(std::vector<char>(bytes.begin() + geometry.size(), bytes.end()),
		golden);

	// The target starts with other geometry and five segments, so everything checked after Load
	// has to come from the file or be reset by it.
	Owned b;
	SetUnusualGeometry(b.container);
	b.container.GetGradient()->split_uniform(5);
	b.container.GetGradient()->get_first_item()->SetColor(1, 0, 0, 1, 1, 0, 0,
		1);
	double r, g, bl, al;
	b.container.GetGradient()->get_buffered_color_at(0.1, &r, &g, &bl, &al);
	Load(b.container);
	// Buffered lookups sample the loaded segments.
	b.container.GetGradient()->get_buffered_color_at(0.5, &r, &g, &bl, &al);
	EXPECT_NEAR(r, 0.5, 1e-6);
	EXPECT_NEAR(g, 0.5, 1e-6);
	ExpectSameGeometry(b.container, a.container);
	EXPECT_TRUE(*b.container.GetGradient() == *a.container.GetGradient());
	EXPECT_STREQ(b.container.GetGradient()->GetName(), "A");
	EXPECT_EQ(b.container.GetGradient()->GetSelLeft(), nullptr);
	EXPECT_EQ(b.container.GetGradient()->get_last_item(),
		b.container.GetGradient()->get_first_item());
}


TEST_F(GradientFileTest, RichGradientRoundTrip)
{
	Owned a;
	SetUnusualGeometry(a.container);
	QVGradient* list = a.container.GetGradient();
	// Two letters take two bytes each in UTF-8: 10 characters, 12 bytes. A length counted in
	// characters would cut the name.
	list->SetName("sunset \xC3\xA9t\xC3\xA9");
	list->split_uniform(4);
	list->get_first_item()->SetType(GRAD_CIRCLE_DECREASING);
	list->get_last_item()->SetColorType(GRAD_HSV_CW);
	// Eight different values, so channels or ends that change places are noticed.
	list->get_last_item()->SetColor(0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8);
	Save(a.container);

	Owned b;
	Load(b.container);
	ExpectSameGeometry(b.container, a.container);
	EXPECT_TRUE(*b.container.GetGradient() == *list);
	EXPECT_STREQ(b.container.GetGradient()->GetName(), list->GetName());
}


TEST_F(GradientFileTest, UnnamedListWritesOnlyTheGeometry)
{
	Owned a;
	SetUnusualGeometry(a.container);
	a.container.GetGradient()->split_midpoint();
	Save(a.container);

	Owned b;
	// Three segments here against two in the saved list: the size tells whose segments remain
	// after Load.
	b.container.GetGradient()->split_uniform(3);
	Load(b.container);
	ExpectSameGeometry(b.container, a.container);
	EXPECT_EQ(b.container.GetGradient()->Size(), 3);	// segments kept

	// Null files do nothing.
	a.container.Save(nullptr);
	a.container.Load(nullptr);
}


TEST_F(GradientFileTest, DamagedFilesAreRefusedWhole)
{
	std::vector<char> geometry = GeometryRecord();
	std::vector<char> golden = Slurp((std::filesystem::path(__FILE__)
		.parent_path() / "data" / "gradient-segments-A.bin").string());
	// Returns a changed copy and leaves the golden bytes alone. The value is stored lowest byte
	// first, so 2 becomes 02 00 00 00. The record has its magic at 0, the name length at 4, the
	// one-byte name at 8, the count at 9 and 96 bytes of segment from 13, which makes 109.
	auto withInt = [](std::vector<char> bytes, size_t at, int32 value) {
		for (int i = 0; i < 4; i++)
			bytes[at + i] = static_cast<char>(static_cast<uint32>(value) >> (8 * i));
		return bytes;
	};

	struct Case {
		const char* what;
		std::vector<char> segments;
	};
	std::vector<Case> cases = {
		{ "wrong magic", [&] { auto b = golden; b[0] = 'X'; return b; }() },
		{ "negative name length", withInt(golden, 4, -1) },
		{ "name longer than the file", withInt(golden, 4, 0x7FFFFFFF) },
		{ "count of zero", withInt(golden, 9, 0) },
		{ "negative count", withInt(golden, 9, -3) },
		{ "count far beyond the file", withInt(golden, 9, 0x7FFFFFFF) },
		{ "count one beyond the file", withInt(golden, 9, 2) },
		{ "nothing after the geometry", {} },
	};
	// Cuts at 1, 8, 15 and so on up to 106 bytes, ending inside the magic, right after the name
	// length and at many places in the segment.
	for (size_t cut = 1; cut < golden.size(); cut += 7)
		cases.push_back({ "truncated", std::vector<char>(golden.begin(),
			golden.begin() + cut) });

	for (const Case& c : cases) {
		std::vector<char> bytes = geometry;
		bytes.insert(bytes.end(), c.segments.begin(), c.segments.end());
		WriteBytes(bytes);
		Owned o;
		QVGradient* list = o.container.GetGradient();
		// Three segments, unlike the single one in the record, so even a partly applied load would
		// differ from the copy taken next.
		list->split_uniform(3);
		QVGradient before;
		before.Copy(list);
		Load(o.container);
		EXPECT_TRUE(*list == before) << c.what;
		ExpectSameGeometry(o.container, Owned().container);
	}

	// Not a gradient file at all: nothing changes, not even the geometry.
	for (std::vector<char> junk : { std::vector<char>{ 'Q', 'V', 'G', 'R' },
			std::vector<char>(3, '\xFF'), std::vector<char>(),
			std::vector<char>(geometry.begin(), geometry.end() - 5) }) {
		// The last case is a geometry record five bytes short: none of its fields may be applied,
		// so Sx stays 3.5 and does not become 0.
		WriteBytes(junk);
		Owned o;
		SetUnusualGeometry(o.container);
		Load(o.container);
		EXPECT_EQ(o.container.GetSx(), 3.5);
		EXPECT_EQ(o.container.GetGradient()->Size(), 1);
	}
}


// A stored shape number that names no shape is ignored, in archives and in
// files alike; the rest of the geometry is still read.
TEST_F(GradientFileTest, UnknownShapeNumbersAreIgnored)
{
	// Numbers just outside the range at both ends, and the extremes of int32. The shape also
	// serves as an index into gradient_type, so a number out of range must not be kept.
	for (int32 shape : { -1, 9, 12, INT32_MAX, INT32_MIN }) {
		QVMessage archive;
		archive.AddInt32("GradType", shape);
		archive.AddDouble("Ex", 7);
		// The container is built directly inside the Owned, without a copy, so its list has one
		// owner.
		Owned fromArchive{ QVGradientContainer(&archive) };
		EXPECT_EQ(fromArchive.container.GetGradientType(), GRADIENT_LINEAR) << shape;
		EXPECT_EQ(fromArchive.container.GetEx(), 7);

		WriteBytes(GeometryRecord(shape));
		Owned fromFile;
		// Starts from the hyperbolic shape, so a shape that was kept can be told from one reset to
		// linear, while Sx and the frequency must take the values of the file.
		SetUnusualGeometry(fromFile.container);
		Load(fromFile.container);
		EXPECT_EQ(fromFile.container.GetGradientType(), GRADIENT_HYPERBOLIC) << shape;
		EXPECT_EQ(fromFile.container.GetSx(), 0);
		EXPECT_EQ(fromFile.container.GetFreq(), 10);
	}

	// The last shape is still read.
	WriteBytes(GeometryRecord(GRADIENT_WAVE2));
	Owned wave;
	Load(wave.container);
	EXPECT_EQ(wave.container.GetGradientType(), GRADIENT_WAVE2);
	EXPECT_STREQ(gradient_type[wave.container.GetGradientType()], "Wave2");
}


TEST_F(GradientFileTest, ReadOnlyFileGetsNoSegmentRecord)
{
	// Opening for reading needs an existing file, so an empty one is made first.
	WriteBytes({});
	Owned a;
	a.container.GetGradient()->SetName("A");
	BFile file(kPath, B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	a.container.Save(&file);
	// Starts at -1 so that a GetSize that sets nothing cannot pass for an empty file.
	off_t size = -1;
	file.GetSize(&size);
	EXPECT_EQ(size, 0);
}
