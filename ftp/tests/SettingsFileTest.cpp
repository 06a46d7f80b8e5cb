// The settings file: golden bytes of version 3, reading version 2, string
// length limits, files cut short, the writer's UTF-8 cut, atomic private
// writes, and the record list operations the form window relies on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

#include "ConfigManager.h"
#include "List.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "SafeFile.h"
#include "SmallFileSystem.h"
#include "TestSupport.h"

namespace {

const char* kSettings = "/boot/home/config/settings/Vandoral/Drovi/Drovi_settings_data";
const char* kFolder = "/boot/home/config/settings/Vandoral/Drovi";

// The path is relative, so the tests must run from the folder that holds tests/data. A file that
// cannot be opened gives an empty string.
std::string Golden(const char* name)
{
	std::ifstream in(std::string("tests/data/") + name, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// Lowest byte first, whatever the machine's own order: 500 becomes F4 01 00 00. The cast to
// unsigned makes -1 four bytes of FF.
std::string SettingInt32(int32 value)
{
	std::string out;
	for (int i = 0; i < 4; i++)
		out.push_back(static_cast<char>((static_cast<uint32>(value) >> (8 * i)) & 0xFF));
	return out;
}

// A string in the file is its length and then its bytes, with no closing NUL: Str("old") takes 4 +
// 3 = 7 bytes.
std::string Str(const std::string& text)
{
	return SettingInt32(static_cast<int32>(text.size())) + text;
}

std::string FileBytes()
{
	std::string bytes;
	safe_file::ReadAll(kSettings, &bytes);
	return bytes;
}

// stat() knows nothing of the virtual /boot paths, so the path is mapped first. The mask drops the
// file type bits, leaving a value to compare with 0600; 0 also stands for a path that cannot be
// examined.
mode_t ModeOf(const char* virtualPath)
{
	struct stat info;
	if (stat(PathMapping::ToReal(std::string(virtualPath)).c_str(), &info) != 0)
		return 0;
	return info.st_mode & 07777;
}

class SettingsFileTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		// The root must be set before the folder is made, so that the /boot/home paths land in the
		// temporary tree.
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
		ASSERT_TRUE(safe_file::MakePrivateFolder(kFolder));
		// The handlers belong to the class, not to one ConfigManager, so they serve each manager a
		// test creates. They hold this fixture's address, which is why TearDown has to take them
		// away again.
		ConfigManager::SetCorruptionHandler([this] { corruptions++; });
		ConfigManager::SetUnreadableHandler([this](const std::string& text) {
			unreadable++;
			lastText = text;
		});
		ConfigManager::SetWriteFailureHandler([this](const std::string& text) {
			writeFailures++;
			lastText = text;
		});
	}

	void TearDown() override
	{
		ConfigManager::SetCorruptionHandler(nullptr);
		ConfigManager::SetUnreadableHandler(nullptr);
		ConfigManager::SetWriteFailureHandler(nullptr);
		PlatformTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	void WriteFile(const std::string& bytes) { ASSERT_TRUE(safe_file::Replace(kSettings, bytes)); }

	// A file with no global record and one form whose name is `name`.
	static std::string OneForm(const std::string& nameField)
	{
		// The order of the fields is the file format: version, global flag, form count, then the
		// form with its name, host, user and password, two single bytes, port, three more strings
		// and the mirror count. The name comes in already encoded, so a test can give it a length
		// the reader must refuse.
		return SettingInt32(3) + SettingInt32(0) + SettingInt32(1) + nameField + Str("h") + Str("u") + Str("p")
			+ std::string(2, '\0') + Str("21") + Str("") + Str("") + Str("") + SettingInt32(0);
	}

	// The strings are arrays of the record's own, so a test that changes one releases the old one
	// with delete[]. After AddRecord a test leaves the record to the manager; only one taken out
	// by RemoveFromList is freed, through DeleteRecord.
	Record_tag* NewRecord(const char* name, const char* host)
	{
		Record_tag* record = new Record_tag;
		record->name = DroviDuplicate(name);
		record->host = DroviDuplicate(host);
		return record;
	}

	TempDir fRoot;
	int corruptions = 0;
	int unreadable = 0;
	int writeFailures = 0;
	// Shared by the unreadable and the write failure handler: it holds whichever message came
	// last.
	std::string lastText;
};

TEST_F(SettingsFileTest, Version3GoldenFileReadsAndWritesBackTheSameBytes)
{
	std::string golden = Golden("settings-v3.bin");
	ASSERT_EQ(266u, golden.size());
	WriteFile(golden);
	ConfigManager config(kSettings);
	ASSERT_TRUE(config.LoadConfig());

	GRecord_tag* global = config.GetGlobalRecord();
	ASSERT_NE(nullptr, global);
	EXPECT_STREQ("Zurich", global->fontFamily);
	EXPECT_STREQ("Bold", global->fontStyle);
	EXPECT_EQ(12, global->fontSize);
	EXPECT_STREQ("", global->extra);
	EXPECT_EQ(1, global->useFirewall);
	EXPECT_STREQ("fw.example", global->fwHost);
	EXPECT_STREQ("fwpass", global->fwPassword);
	EXPECT_STREQ("USER %u@%h:%o", global->fwCommand);
	EXPECT_EQ(0, global->lastFlag);

	ASSERT_EQ(2, config.CountRecords());
	Record_tag* office = config.GetRecord("office");
	ASSERT_NE(nullptr, office);
	EXPECT_STREQ("files.example.org", office->host);
	EXPECT_STREQ("s3cret", office->password);
	EXPECT_EQ(1, office->passive);
	EXPECT_STREQ("/boot/home", office->localDir);
	EXPECT_STREQ("/pub", office->remoteDir);
	EXPECT_STREQ("Main site", office->comments);
	EXPECT_EQ((std::vector<std::string>{"m1.example.org", "m2.example.org"}), office->mirrors);

	// The all-empty form reads back with empty strings, not null ones.
	Record_tag* empty = config.RecordAt(1);
	for (char* text : {empty->name, empty->host, empty->user, empty->password, empty->port,
			 empty->localDir, empty->remoteDir, empty->comments}) {
		// Null is kept for text the file did not hold, as after a cut; a stored length of 0 must
		// give a real empty string.
		ASSERT_NE(nullptr, text);
		EXPECT_STREQ("", text);
	}

	EXPECT_EQ(golden, config.Encode());
	// The golden bytes are overwritten first, so finding them again proves that SaveConfig wrote
	// them.
	ASSERT_TRUE(safe_file::Replace(kSettings, "stale"));
	ASSERT_TRUE(config.SaveConfig());
	EXPECT_EQ(golden, FileBytes());
	EXPECT_EQ(0600, ModeOf(kSettings));
	EXPECT_EQ(0700, ModeOf(kFolder));
}

TEST_F(SettingsFileTest, Version2FileLoadsWithLastFlagAndIsSavedAsVersion3)
{
	std::string old = Golden("settings-v2.bin");
	WriteFile(old);
	ConfigManager config(kSettings);
	testing::internal::CaptureStdout();
	ASSERT_TRUE(config.LoadConfig());
	EXPECT_EQ("Old settings version.\n", testing::internal::GetCapturedStdout());
	ASSERT_NE(nullptr, config.GetGlobalRecord());
	// A version 2 file has no byte for this flag; the load sets it to 1, and the save below must
	// write that 1.
	EXPECT_EQ(1, config.GetGlobalRecord()->lastFlag);
	ASSERT_NE(nullptr, config.GetRecord("old"));
	EXPECT_STREQ("old.example", config.GetRecord("old")->host);

	// Version 3 with the last flag byte after the global record.
	std::string formsStart = SettingInt32(1) + Str("old");
	// The form count and the first name together mark where the forms begin. Searching from the
	// end avoids an earlier chance match.
	size_t at = old.rfind(formsStart);
	ASSERT_NE(std::string::npos, at);
	// The first 4 bytes are the old version number, so the copy starts at 4 and takes at - 4
	// bytes, up to the form count. The flag byte goes between that and the unchanged forms.
	std::string expected = SettingInt32(3) + old.substr(4, at - 4) + std::string(1, '\1') + old.substr(at);
	ASSERT_TRUE(config.SaveConfig());
	EXPECT_EQ(expected, FileBytes());
}

TEST_F(SettingsFileTest, StringLengthsOutsideZeroToHundredMarkTheFileCorrupted)
{
	struct Case {
		int32 length;
		bool loads;
	};
	for (Case c : {Case{0, true}, Case{100, true}, Case{101, false}, Case{-1, false}}) {
		SCOPED_TRACE(c.length);
		corruptions = 0;
		// For -1 no text follows the length: a negative count would turn into a huge size in the
		// string's constructor.
		std::string nameField = SettingInt32(c.length) + std::string(c.length > 0 ? c.length : 0, 'n');
		std::string bytes = OneForm(nameField);
		WriteFile(bytes);
		ConfigManager config(kSettings);
		EXPECT_EQ(c.loads, config.LoadConfig());
		EXPECT_EQ(c.loads ? 0 : 1, corruptions);
		if (c.loads) {
			ASSERT_EQ(1, config.CountRecords());
			EXPECT_EQ(static_cast<size_t>(c.length), strlen(config.RecordAt(0)->name));
		} else {
			// Nothing stays in memory, and the corrupted file is never replaced.
			EXPECT_EQ(0, config.CountRecords());
			EXPECT_FALSE(config.SaveConfig());
			EXPECT_EQ(bytes, FileBytes());
		}
	}
}

TEST_F(SettingsFileTest, CorruptedGlobalRecordDropsEverything)
{
	// The first string of the global record claims 500 bytes, over the limit of 100. That length
	// alone makes the file corrupted; a file that merely ends too early leaves `corruptions` at 0,
	// as the cut files in the next test show.
	std::string bytes = SettingInt32(3) + SettingInt32(1) + SettingInt32(500) + "x";
	WriteFile(bytes);
	ConfigManager config(kSettings);
	EXPECT_FALSE(config.LoadConfig());
	EXPECT_EQ(1, corruptions);
	EXPECT_EQ(nullptr, config.GetGlobalRecord());
}

TEST_F(SettingsFileTest, FilesCutShort)
{
	std::string golden = Golden("settings-v3.bin");
	// Inside the version, the global flag, the global record and the form
	// count: the load fails.
	for (size_t length : {0u, 2u, 4u, 6u}) {
		// 0 and 2 cut the four bytes of the version, 4 ends just before the global flag and 6
		// halfway through it.
		SCOPED_TRACE(length);
		WriteFile(golden.substr(0, length));
		ConfigManager config(kSettings);
		EXPECT_FALSE(config.LoadConfig());
		EXPECT_EQ(nullptr, config.GetGlobalRecord());
		EXPECT_EQ(0, config.CountRecords());
	}

	// Cut at the form count: the global record read before stays and the
	// next save writes it back without forms.
	std::string count = SettingInt32(2) + Str("office");
	// The count is looked up together with the first form's name, as the four bytes of a 2 alone
	// could match elsewhere.
	size_t countAt = golden.find(count);
	ASSERT_NE(std::string::npos, countAt);
	// Two of the count's four bytes stay, so it cannot be read.
	WriteFile(golden.substr(0, countAt + 2));
	ConfigManager config(kSettings);
	EXPECT_FALSE(config.LoadConfig());
	ASSERT_NE(nullptr, config.GetGlobalRecord());
	EXPECT_STREQ("Zurich", config.GetGlobalRecord()->fontFamily);
	// Unlike a corrupted file, one cut short may be replaced by the next save.
	ASSERT_TRUE(config.SaveConfig());
	EXPECT_EQ(golden.substr(0, countAt) + SettingInt32(0), FileBytes());

	// Cut inside the first form's host: the form is kept with null strings
	// from there on and no mirrors.
	size_t hostAt = golden.find(Str("files.example.org"));
	// The 7 bytes are the host's length and "fil", 3 of its 17 characters; the piece is dropped,
	// not kept as a shorter host. The count still says two forms, but the load ends with this one.
	WriteFile(golden.substr(0, hostAt + 7));
	ASSERT_TRUE(config.LoadConfig());
	ASSERT_EQ(1, config.CountRecords());
	EXPECT_STREQ("office", config.RecordAt(0)->name);
	EXPECT_EQ(nullptr, config.RecordAt(0)->host);
	EXPECT_EQ(nullptr, config.RecordAt(0)->comments);
	EXPECT_TRUE(config.RecordAt(0)->mirrors.empty());
	EXPECT_EQ(0, corruptions);
}

TEST_F(SettingsFileTest, MissingFileIsCreatedEmptyAndPrivate)
{
	ConfigManager config(kSettings);
	EXPECT_FALSE(config.LoadConfig());
	EXPECT_EQ(0600, ModeOf(kSettings));
	EXPECT_EQ("", FileBytes());
	// A reload after a failed one holds nothing; the save writes no forms.
	EXPECT_FALSE(config.LoadConfig());
	ASSERT_TRUE(config.SaveConfig());
	// Twelve bytes in all: the version, no global record, no forms.
	EXPECT_EQ(SettingInt32(3) + SettingInt32(0) + SettingInt32(0), FileBytes());
}

TEST_F(SettingsFileTest, WriterCutsLongTextsOnACharacterBoundary)
{
	ConfigManager config(kSettings);
	Record_tag* record = NewRecord("long", "host");
	// 99 bytes and a two-byte character: the cut keeps 99 bytes.
	std::string comment = std::string(99, 'c') + "\xC3\xA9" + "tail";
	record->comments = DroviDuplicate(comment.c_str());
	std::string name = std::string(100, 'n') + "more";
	// NewRecord has already given the record a name, which must be released before the pointer is
	// replaced.
	delete[] record->name;
	record->name = DroviDuplicate(name.c_str());
	config.AddRecord(record, -1);
	ASSERT_TRUE(config.SaveConfig());

	ConfigManager again(kSettings);
	ASSERT_TRUE(again.LoadConfig());
	// Uncut, the name of 104 bytes and the comment of 105 would exceed the reader's limit of 100,
	// and the program would call its own file corrupted.
	EXPECT_EQ(0, corruptions);
	ASSERT_EQ(1, again.CountRecords());
	EXPECT_EQ(std::string(99, 'c'), again.RecordAt(0)->comments);
	EXPECT_EQ(std::string(100, 'n'), again.RecordAt(0)->name);

	// These three bytes are one character: a limit of 2 cannot hold it, so nothing is kept, and a
	// limit of 3 keeps it whole.
	EXPECT_EQ(0u, safe_file::Utf8Cut("\xE2\x82\xAC", 2));
	EXPECT_EQ(3u, safe_file::Utf8Cut("\xE2\x82\xAC", 3));
	// Six bytes reach 3 of the last character's 4, so the cut goes back to the end of "abc".
	EXPECT_EQ(3u, safe_file::Utf8Cut("abc\xF0\x9F\x98\x80", 6));
}

TEST_F(SettingsFileTest, RecordOperationsKeepPositions)
{
	ConfigManager config(kSettings);
	// Position -1 appends, so the list becomes a, b, a, c.
	config.AddRecord(NewRecord("a", "1"), -1);
	config.AddRecord(NewRecord("b", "2"), -1);
	config.AddRecord(NewRecord("a", "3"), -1);
	config.AddRecord(NewRecord("c", "4"), -1);

	// Look-ups and removal act on the first of two equal names.
	EXPECT_STREQ("1", config.GetRecord("a")->host);
	EXPECT_EQ(nullptr, config.GetRecord(nullptr));
	// Names are compared with their case.
	EXPECT_EQ(nullptr, config.GetRecord("A"));

	// Replacing "b" keeps its position.
	int32 at = config.IndexOf(config.GetRecord("b"));
	// The pointer has to be fetched before the removal: RemoveFromList gives back only the
	// position, and the record stays allocated until DeleteRecord.
	Record_tag* old = config.GetRecord("b");
	EXPECT_EQ(1, config.RemoveFromList("b"));
	config.DeleteRecord(old);
	// `at` is 1 here; with -1 the new record would land behind "c".
	config.AddRecord(NewRecord("b", "new"), at);
	EXPECT_STREQ("new", config.RecordAt(1)->host);
	EXPECT_EQ(-1, config.RemoveFromList("zz"));

	Record_tag* first = config.GetRecord("a");
	EXPECT_EQ(0, config.RemoveFromList("a"));
	config.DeleteRecord(first);
	EXPECT_STREQ("3", config.GetRecord("a")->host);

	// The names in order are now b, a, c. The caller owns the list and each string in it, so both
	// are freed below.
	BList* names = config.GetListName();
	ASSERT_EQ(3, names->CountItems());
	EXPECT_STREQ("b", static_cast<char*>(names->ItemAt(0)));
	EXPECT_STREQ("a", static_cast<char*>(names->ItemAt(1)));
	for (int32 i = 0; i < names->CountItems(); i++)
		delete[] static_cast<char*>(names->ItemAt(i));
	delete names;

	// A reload replaces memory with the file's content.
	ASSERT_TRUE(config.SaveConfig());
	config.AddRecord(NewRecord("unsaved", ""), -1);
	ASSERT_TRUE(config.LoadConfig());
	EXPECT_EQ(3, config.CountRecords());
	EXPECT_EQ(nullptr, config.GetRecord("unsaved"));
}

TEST_F(SettingsFileTest, FailedSaveReportsAndKeepsTheOldFile)
{
	// The settings path names a folder: the rename over it fails.
	std::string folderPath = std::string(kFolder) + "/taken";
	// Making "inner" makes "taken" too, so the settings path names a folder with something in it.
	ASSERT_TRUE(safe_file::MakePrivateFolder(folderPath + "/inner"));
	ConfigManager blocked(folderPath.c_str());
	blocked.AddRecord(NewRecord("x", "y"), -1);
	EXPECT_FALSE(blocked.SaveConfig());
	EXPECT_EQ(1, writeFailures);
	// The user is told which file and why.
	EXPECT_EQ("The settings file taken could not be saved: " + std::string(strerror(EISDIR)) + ".",
		lastText);

	if (geteuid() == 0)
		return;  // the superuser writes into read-only folders
	WriteFile(Golden("settings-v3.bin"));
	ConfigManager config(kSettings);
	ASSERT_TRUE(config.LoadConfig());
	config.AddRecord(NewRecord("more", "z"), -1);
	std::string realFolder = PathMapping::ToReal(std::string(kFolder));
	// Only the folder loses its write permission; the file keeps its own. The save fails because
	// it has to put a new file into the folder and does not write over the old one in place.
	chmod(realFolder.c_str(), 0500);
	EXPECT_FALSE(config.SaveConfig());
	// Given back before the checks, so that the temporary tree can be removed whatever they find.
	chmod(realFolder.c_str(), 0700);
	// The failure of `blocked` above counts as the first.
	EXPECT_EQ(2, writeFailures);
	EXPECT_NE(std::string::npos, lastText.find(strerror(EACCES))) << lastText;
	EXPECT_EQ(Golden("settings-v3.bin"), FileBytes());
}

TEST_F(SettingsFileTest, AFullDiskIsSaidAndKeepsTheOldFile)
{
	SmallFileSystem disk(128 * 1024);
	if (!disk.Available())
		GTEST_SKIP() << "no small file system for a full disk here: " << disk.Why();
	// A real path outside the suite's tree is its own virtual path.
	const std::string path = disk.Path() + "/Drovi_settings_data";
	// The unnamed stream is closed at the end of the statement, so the bytes are in the file
	// before the load.
	std::ofstream(path, std::ios::binary) << Golden("settings-v3.bin");
	ConfigManager config(path.c_str());
	ASSERT_TRUE(config.LoadConfig());
	config.AddRecord(NewRecord("another", std::string(90, 'h').c_str()), -1);
	// Filled only now, as the golden file needed room and the load had to succeed first.
	disk.Fill();
	EXPECT_FALSE(config.SaveConfig());
	EXPECT_EQ(1, writeFailures);
	EXPECT_EQ("The settings file Drovi_settings_data could not be saved: "
		+ std::string(strerror(ENOSPC)) + ".", lastText);
	std::ifstream in(path, std::ios::binary);
	std::stringstream kept;
	kept << in.rdbuf();
	EXPECT_EQ(Golden("settings-v3.bin"), kept.str());
}

TEST_F(SettingsFileTest, FileThatCannotBeReadIsLeftAloneAndTheUserTold)
{
	// Something at the settings path that this run cannot read: it may hold
	// the user's forms, so neither the load nor the save at quit replaces it.
	const std::string real = PathMapping::ToReal(std::string(kSettings));
	struct Case {
		const char* what;
		// A function and not a ready object: the cases share one path, so each is made only once
		// the one before it is gone.
		std::function<bool()> make;
		const char* reason;
	} cases[] = {
		{"a pipe", [&] { return mkfifo(real.c_str(), 0600) == 0; }, "not a regular file"},
		{"a folder", [&] { return mkdir(real.c_str(), 0700) == 0; }, "not a regular file"},
		{"a file without read permission",
			[&] {
				std::ofstream(real, std::ios::binary) << Golden("settings-v3.bin");
				return chmod(real.c_str(), 0200) == 0;
			},
			strerror(EACCES)},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.what);
		// Only the third case depends on permissions; the pipe and the folder are refused for the
		// superuser too.
		if (std::string(item.what).find("permission") != std::string::npos && geteuid() == 0)
			continue;  // the superuser reads it all the same
		std::error_code ignored;
		std::filesystem::remove_all(real, ignored);
		ASSERT_TRUE(item.make());
		struct stat before;
		// lstat looks at the entry without opening it; opening a pipe to read would wait for a
		// writer.
		ASSERT_EQ(0, lstat(real.c_str(), &before));
		unreadable = 0;

		ConfigManager config(kSettings);
		EXPECT_FALSE(config.LoadConfig());
		EXPECT_TRUE(config.Unreadable());
		EXPECT_EQ(1, unreadable);
		EXPECT_NE(std::string::npos, lastText.find("Drovi_settings_data could not be read: "))
			<< lastText;
		EXPECT_NE(std::string::npos, lastText.find(item.reason)) << lastText;
		config.AddRecord(NewRecord("new", "host"), -1);
		EXPECT_FALSE(config.SaveConfig());
		// The refused save does not report a write failure; the user has already heard from the
		// load. This counter is not reset between cases, so it must stay 0 throughout.
		EXPECT_EQ(0, writeFailures);

		struct stat after;
		ASSERT_EQ(0, lstat(real.c_str(), &after));
		// A save by rename would bring in a new file with another inode, even with equal mode and
		// size.
		EXPECT_EQ(before.st_ino, after.st_ino);
		EXPECT_EQ(before.st_mode, after.st_mode);
		EXPECT_EQ(before.st_size, after.st_size);
		chmod(real.c_str(), 0600);
	}
	std::error_code ignored;
	std::filesystem::remove_all(real, ignored);
}

}  // namespace
