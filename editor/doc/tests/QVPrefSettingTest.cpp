// The preferences: their record, saving into and loading from the editor's
// settings folder, the version and range checks, and a failed save that
// leaves the previous file alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "FreshRoot.h"
#include "QVMsgFile.h"
#include "QVPrefSetting.h"

namespace {

// Checks the preferences as an archive in memory, as a file written by Save and read by Load, and
// through the plain QVSetting they share their version rules with. Tests that touch the disk
// create a FreshRoot first. Records that Save would not produce are built by hand and stored with
// WriteRecord, so that Load meets odd versions and values. Whole sets of preferences are compared
// by archiving both and comparing the flattened bytes.
const char* const kFolder = "/boot/home/config/settings/Vandoral/Vellumix";
const char* const kFile
	= "/boot/home/config/settings/Vandoral/Vellumix/vellumix_pref";


// The type 'ANYT' matches items of any type, and the loop ends when GetInfo finds no item at the
// index. Names come back in the order in which the message holds them, so comparing the list
// checks the order too.
std::vector<std::string>
ItemNames(const QVMessage& message)
{
	std::vector<std::string> names;
	char* name;
	uint32 type;
	int32 count;
	for (int32 i = 0; message.GetInfo('ANYT', i, &name, &type, &count); i++)
		names.push_back(name);
	return names;
}


// Sized by FlattenedSize, so two messages compare equal only if their flattened forms match byte
// for byte.
std::vector<uint8>
PrefFlatBytes(const QVMessage& message)
{
	std::vector<uint8> bytes(message.FlattenedSize());
	message.Flatten(bytes.data(), nullptr);
	return bytes;
}


// Writes a preferences file holding just `record`.
void
WriteRecord(QVMessage& record)
{
	// Opening the file for writing needs its folder, which a fresh root does not have yet.
	std::filesystem::create_directories(PathMapping::ToReal(
		std::string(kFolder)));
	QVMsgFile file;
	// A failing ASSERT leaves only this helper; the calling test goes on.
	ASSERT_TRUE(file.Open(kFile, QV_BIN_WRITE));
	ASSERT_TRUE(file.PutMessage(&record));
}


// Checks the seven simple values only; nested messages such as the gamma settings are not looked
// at.
void
ExpectDefaults(const QVPrefSetting& prefs)
{
	EXPECT_EQ(QV_PREF_STARTUP_NEW_DOCUMENT, prefs.PrefStartup());
	EXPECT_EQ(QV_PREF_VIEW_FULL, prefs.PrefView());
	EXPECT_FALSE(prefs.PrefTranslatorsOnly());
	EXPECT_FALSE(prefs.PrefFloatingLook());
	EXPECT_FALSE(prefs.PrefFloatPanel());
	EXPECT_TRUE(prefs.PrefCheckFileType());
	EXPECT_TRUE(prefs.PrefFirstClick());
}

}	// namespace


TEST(QVPrefSettingTest, NewPreferencesArchiveElevenItems)
{
	QVPrefSetting prefs;
	ExpectDefaults(prefs);
	EXPECT_STREQ("vellumix_pref", prefs.FileName());
	QVMessage archive(0u);
	// This item must be gone afterwards: Archive empties the message it is given before filling
	// it.
	archive.AddInt32("stale", 1);
	ASSERT_TRUE(prefs.Archive(&archive));
	EXPECT_EQ(uint32('Pref'), archive.what);
	EXPECT_EQ(std::vector<std::string>({ "pref_version", "pref_startup",
		"pref_View", "pref_translators", "pref_look", "pref_panel",
		"pref_filetype", "pref_firstclick", "pref_gamma", "pref_doctemplt",
		"pref_panelsettings" }), ItemNames(archive));
	int32 version = 0;
	EXPECT_TRUE(archive.FindInt32("pref_version", &version));
	EXPECT_EQ(1, version);
	QVMessage nested;
	EXPECT_TRUE(archive.FindMessage("pref_gamma", &nested));
	// The gamma item is written even when it has nothing in it, so the number of items stays at
	// eleven.
	EXPECT_TRUE(nested.IsEmpty());

	// Archiving again gives the same content.
	QVMessage again(0u);
	prefs.Archive(&again);
	// The second call goes into the message already filled. If Archive appended instead of
	// replacing, the bytes would differ from those of the single call.
	prefs.Archive(&again);
	EXPECT_EQ(PrefFlatBytes(archive), PrefFlatBytes(again));
	EXPECT_FALSE(prefs.Archive(nullptr));
}


TEST(QVPrefSettingTest, SavedPreferencesLoadBack)
{
	FreshRoot root;
	QVPrefSetting prefs;
	// Each simple value is set to something other than its default, so an item lost on the way to
	// disk or back would show.
	prefs.SetPrefStartup(QV_PREF_STARTUP_OPEN_PANEL);
	prefs.SetPrefView(QV_PREF_VIEW_SHAPES);
	prefs.SetPrefTranslatorsOnly(true);
	prefs.SetPrefFloatingLook(true);
	prefs.SetPrefFloatPanel(true);
	prefs.SetPrefCheckFileType(false);
	prefs.SetPrefFirstClick(false);
	// PrefGamma hands out the message kept inside the preferences, so editing it here changes what
	// Save writes.
	prefs.PrefGamma()->what = 'GamP';
	prefs.PrefGamma()->AddDouble("red", 1.8);
	QVMessage panel('panl');
	panel.AddBool("QVGP:minimize", true);
	prefs.PrefPanelSettings()->AddMessage("Layers", &panel);
	// The folder must be missing beforehand, so that finding it afterwards shows that Save created
	// it.
	ASSERT_FALSE(std::filesystem::exists(root.Real(kFolder)));
	ASSERT_TRUE(prefs.Save());
	EXPECT_TRUE(std::filesystem::is_directory(root.Real(kFolder)));
	// Nothing is left beside the file.
	EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(
		root.Real(kFolder)), std::filesystem::directory_iterator()));

	// Reading the file directly shows that Save stores a single record with all eleven items,
	// independently of Load.
	QVMsgFile file;
	ASSERT_TRUE(file.Open(kFile, QV_BIN_READ));
	EXPECT_EQ(1, file.CountMessages());
	QVMessage record;
	ASSERT_TRUE(file.GetMessage(&record));
	EXPECT_EQ(11u, ItemNames(record).size());

	QVPrefSetting loaded;
	ASSERT_TRUE(loaded.Load());
	QVMessage saved(0u);
	QVMessage reread(0u);
	prefs.Archive(&saved);
	loaded.Archive(&reread);
	EXPECT_EQ(PrefFlatBytes(saved), PrefFlatBytes(reread));
	EXPECT_EQ(QV_PREF_VIEW_SHAPES, loaded.PrefView());
	EXPECT_FALSE(loaded.PrefFirstClick());
	double red = 0;
	EXPECT_TRUE(loaded.PrefGamma()->FindDouble("red", &red));
	EXPECT_EQ(1.8, red);

	// A snapshot built from an archive of the loaded values.
	QVPrefSetting snapshot(&reread);
	EXPECT_EQ(QV_PREF_STARTUP_OPEN_PANEL, snapshot.PrefStartup());
}


TEST(QVPrefSettingTest, OutOfRangeValuesAreIgnoredOneByOne)
{
	FreshRoot root;
	QVMessage record('Pref');
	record.AddInt32("pref_version", 1);
	// 7 is outside the range for the startup choice, so the default stays, while the valid 2 in
	// the next item is taken as the shapes view. One bad value does not make Load fail.
	record.AddInt32("pref_startup", 7);
	record.AddInt32("pref_View", 2);
	record.AddBool("pref_filetype", false);
	WriteRecord(record);
	QVPrefSetting prefs;
	ASSERT_TRUE(prefs.Load());
	EXPECT_EQ(QV_PREF_STARTUP_NEW_DOCUMENT, prefs.PrefStartup());
	EXPECT_EQ(QV_PREF_VIEW_SHAPES, prefs.PrefView());
	EXPECT_FALSE(prefs.PrefCheckFileType());
	// Missing items keep their values.
	EXPECT_TRUE(prefs.PrefFirstClick());
}


TEST(QVPrefSettingTest, NewerOrUnversionedFilesAreNotUsed)
{
	FreshRoot root;
	QVPrefSetting prefs;
	// With no file at all, Load reports failure.
	EXPECT_FALSE(prefs.Load());

	// 2 is one above the current version, and -1 stands for a record without a version item.
	for (int32 version : { 2, -1 }) {
		QVMessage record('Pref');
		if (version >= 0)
			record.AddInt32("pref_version", version);
		// Both items differ from the defaults, so ExpectDefaults would notice if a refused record
		// had been applied in part.
		record.AddInt32("pref_View", 1);
		record.AddBool("pref_firstclick", false);
		WriteRecord(record);
		QVPrefSetting other;
		EXPECT_FALSE(other.Load()) << version;
		ExpectDefaults(other);
	}

	// Older versions load.
	QVMessage old('Pref');
	old.AddInt32("pref_version", 0);
	old.AddInt32("pref_View", 1);
	WriteRecord(old);
	EXPECT_TRUE(prefs.Load());
	EXPECT_EQ(QV_PREF_VIEW_STROKES, prefs.PrefView());

	// Garbage in the file: refused, defaults kept.
	root.WriteBytes(kFile, { 'V', 'l', 'm', 'x', 0, 0, 0, 101, 0, 0, 0, 0x31,
		0, 0, 0, 1, 0, 0, 0, 9, 1, 2, 3 });
	// The header is valid and promises one record, but that record's length is 9 and only three
	// bytes follow.
	QVPrefSetting garbled;
	EXPECT_FALSE(garbled.Load());
	ExpectDefaults(garbled);
}


TEST(QVPrefSettingTest, FailedSaveKeepsThePreviousFile)
{
	FreshRoot root;
	QVPrefSetting prefs;
	ASSERT_TRUE(prefs.Save());
	const std::vector<uint8_t> before = root.ReadBytes(kFile);
	// Changing a value makes the new content differ from the old, so a file replaced by mistake
	// would be noticed.
	prefs.SetPrefView(QV_PREF_VIEW_STROKES);

	// A disk that fills up halfway through the new file: the old file stays
	// whole and no temporary file is left beside it.
	{
		// The limit lasts only for this block, so it covers the save and not the checks that
		// follow.
		FileSizeLimit full(8);
		EXPECT_FALSE(prefs.Save());
	}
	EXPECT_EQ(before, root.ReadBytes(kFile));
	std::vector<std::string> names;
	for (const auto& entry
			: std::filesystem::directory_iterator(root.Real(kFolder)))
		names.push_back(entry.path().filename().string());
	EXPECT_EQ(names, std::vector<std::string>{
		std::filesystem::path(kFile).filename().string()});

	// A folder that cannot be written (the permission only binds users
	// other than the superuser).
	if (geteuid() != 0) {
		// Read and search rights remain, so the old file can still be compared, but nothing can be
		// created or renamed in the folder.
		std::filesystem::permissions(root.Real(kFolder),
			std::filesystem::perms::owner_read
				| std::filesystem::perms::owner_exec);
		EXPECT_FALSE(prefs.Save());
		EXPECT_EQ(before, root.ReadBytes(kFile));
	}
}


TEST(QVPrefSettingTest, SettingBaseVersionRules)
{
	QVSetting setting("other");
	EXPECT_EQ(1, setting.CurrentVersion());
	// There is no lower bound: whatever is not above the current version 1 is accepted, even a
	// negative number.
	EXPECT_TRUE(setting.CanLoadVersion(-3));
	EXPECT_TRUE(setting.CanLoadVersion(1));
	EXPECT_FALSE(setting.CanLoadVersion(2));
	EXPECT_FALSE(setting.CreateFrom(nullptr));
	QVMessage archive('Keep');
	ASSERT_TRUE(setting.Archive(&archive));
	// The base class leaves the message code alone, whereas the preferences set it to 'Pref'.
	EXPECT_EQ(uint32('Keep'), archive.what);
	EXPECT_TRUE(setting.CreateFrom(&archive));
	setting.SetFileName("renamed");
	EXPECT_STREQ("renamed", setting.FileName());
	// Instantiate returns a new object that the caller owns and must delete.
	QVSetting* made = QVSetting::Instantiate(&archive, "made");
	EXPECT_STREQ("made", made->FileName());
	delete made;
}
