// Quick-Launch files: the 66-byte example both ways, malformed records, and
// the written file's mode and preferred application.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Node.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QuickLaunch.h"
#include "SafeFile.h"
#include "TestSupport.h"
#include "TypeConstants.h"

namespace {

// Builds Quick-Launch files byte by byte and compares them with what the quick_launch functions
// write and read. A file is a run of records, each a four-byte length followed by that many bytes:
// first the magic, then six text fields that normally end in a NUL counted in the length. Int32()
// and Record() assemble these independently of the code under test, so an error shared by Encode
// and Decode would still show. The last test goes through a real file below a temporary root.
std::string Int32(int32 value)
{
	std::string out;
	// Lowest byte first: 18 gives 12 00 00 00 in hex. The unsigned cast lets negative lengths
	// through too, so -7 gives F9 FF FF FF.
	for (int i = 0; i < 4; i++)
		out.push_back(static_cast<char>((static_cast<uint32>(value) >> (8 * i)) & 0xFF));
	return out;
}

std::string Record(const std::string& bytes)
{
	return Int32(static_cast<int32>(bytes.size())) + bytes;
}

// The NUL is appended as a character because a string built from a literal would stop at it. The
// length is therefore 17 + 1 = 18.
const std::string kMagicRecord = Record(std::string("DroviQuick-Launch") + '\0');

std::string Example()
{
	std::string nul(1, '\0');
	// The sizes add up to 66: 22 for the magic, 14, 8, three times 5 for the empty texts, and 7.
	return kMagicRecord + Record("files/pub" + nul) + Record("joe" + nul) + Record(nul)
		+ Record(nul) + Record(nul) + Record("21" + nul);
}

TEST(QuickLaunchTest, ExampleFileBothWays)
{
	std::string bytes = quick_launch::Encode({"files/pub", "joe", "", "", "", "21"});
	ASSERT_EQ(66u, bytes.size());
	EXPECT_EQ(Example(), bytes);

	std::vector<std::string> fields;
	ASSERT_TRUE(quick_launch::Decode(Example(), &fields));
	EXPECT_EQ((std::vector<std::string>{"files/pub", "joe", "", "", "", "21"}), fields);

	std::string nullRecord;
	// A null text is a bare zero length, unlike an empty text, which has length 1 and holds its
	// NUL.
	quick_launch::PutLine(nullRecord, nullptr);
	EXPECT_EQ(Int32(0), nullRecord);
}

TEST(QuickLaunchTest, FirstRecordMustBeTheMagic)
{
	std::vector<std::string> fields;
	// In turn: no bytes at all, an empty record, another text, the magic one letter short, and a
	// length of 18 with only 10 bytes behind it.
	for (const std::string& bytes : {std::string(), Int32(0), Record(std::string("Other") + '\0'),
			 Record("DroviQuick-Launc"), Int32(18) + "DroviQuick"}) {
		EXPECT_FALSE(quick_launch::Decode(bytes, &fields));
	}
	// The magic without its NUL still reads as the magic.
	EXPECT_TRUE(quick_launch::Decode(Record("DroviQuick-Launch"), &fields));
	// Fields the file does not reach come back as empty strings, so there are still six.
	EXPECT_EQ(std::vector<std::string>(6), fields);
}

TEST(QuickLaunchTest, MalformedRecords)
{
	struct Case {
		const char* what;
		std::string body;
		std::vector<std::string> fields;
	};
	std::string nul(1, '\0');
	// Enough bytes follow to satisfy 5121, so the limit alone refuses it. Reading goes on right
	// after the length and finds "in"; the four fields after that each take "xxxx" as a length,
	// far above 5120, and stay empty.
	std::string big = Int32(5121) + Record("in" + nul) + std::string(5121, 'x');
	std::vector<Case> cases = {
		{"a text without NUL ends at the record's end", Record("host") + Record("u" + nul),
			{"host", "u", "", "", "", ""}},
		{"a text ends at its first NUL", Record("ho" + nul + "st" + nul),
			{"ho", "", "", "", "", ""}},
		{"zero and negative lengths read as empty", Int32(0) + Int32(-7) + Record("p" + nul),
			{"", "", "p", "", "", ""}},
		{"a length above 5120 is not skipped", big, {"", "in", "", "", "", ""}},
		{"a length past the end is refused", Int32(40) + "short", {"", "", "", "", "", ""}},
		{"a file cut inside a length", Record("h" + nul) + "\x02\x00", {"h", "", "", "", "", ""}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<std::string> fields;
		// Once the magic has matched, a bad record costs its field but does not make Decode fail.
		ASSERT_TRUE(quick_launch::Decode(kMagicRecord + c.body, &fields));
		EXPECT_EQ(c.fields, fields);
	}
	// The largest length accepted, one below the refused 5121 above.
	std::string longest = Int32(5120) + std::string(5120, 'a');
	quick_launch::LineReader reader(longest);
	EXPECT_EQ(std::string(5120, 'a'), reader.GetLine().value_or(""));
}

class QuickLaunchFileTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
	}

	void TearDown() override
	{
		// The mapping is reset here, before fRoot is destroyed along with the fixture.
		PlatformTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	TempDir fRoot;
};

TEST_F(QuickLaunchFileTest, WrittenFileIsPrivateOpensDroviAndReplacesTheOldOne)
{
	const char* path = "/boot/home/site.ql";
	ASSERT_TRUE(safe_file::MakePrivateFolder("/boot/home"));
	// The old file is longer than the new 66 bytes, so any remainder of it would show in the
	// comparison.
	ASSERT_TRUE(safe_file::Replace(path, std::string(500, 'o')));
	ASSERT_TRUE(quick_launch::WriteFile(path, {"files/pub", "joe", "", "", "", "21"}));
	std::string bytes;
	ASSERT_TRUE(safe_file::ReadAll(path, &bytes));
	EXPECT_EQ(Example(), bytes);

	struct stat info;
	ASSERT_EQ(0, stat(PathMapping::ToReal(std::string(path)).c_str(), &info));
	// The mask drops the file type but keeps the set-id and sticky bits, which must be clear as
	// well.
	EXPECT_EQ(0600u, info.st_mode & 07777u);

	BNode node(path);
	char app[64] = {};
	// One byte less than the buffer is read, so the zeroed last byte still ends the string.
	ASSERT_GT(node.ReadAttr("BEOS:PREF_APP", B_MIME_STRING_TYPE, 0, app, sizeof(app) - 1), 0);
	EXPECT_STREQ("application/x-Vandoral-Drovi", app);

	EXPECT_FALSE(quick_launch::WriteFile("/boot/home/no/such/folder/x.ql", {}));
}

}  // namespace
