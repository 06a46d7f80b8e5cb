// The filter manager over the test add-ons in the folder "add-ons" beside
// the program (a test folder shown as the program's folder): categories, refusals with their reasons, restoring archived
// filters, and programs without an add-ons folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PathMapping.h"
#include "QVBitmap.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"
#include "QVMessage.h"
#include "QVSplashScreen.h"

namespace {

// Loads the test add-ons through a real filter manager and checks what it files, prints and
// restores. Each test gets a temporary root of its own, and Load captures the output of the
// manager it builds, so a test can compare the category lists, the captured text and the lines the
// splash screen recorded. The path mapping and the splash pointer are global, so SetUp sets them
// and TearDown resets them.
class RecordingSplash : public QVSplashScreen {
public:
	void SetStatus(const char* text) override { fLines.push_back(text); }
	std::vector<std::string> fLines;
};

// Keeps the list's order, so comparing the result with a vector checks the order as well as the
// names.
std::vector<std::string>
Names(qv_filter_list* list)
{
	std::vector<std::string> names;
	for (int32 i = 0; i < list->filters->CountItems(); i++)
		names.push_back(list->filters->ItemAt(i)->Name());
	return names;
}

bool
Contains(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

class QVFilterManagerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp writes the final name over the X's, so this has to be a writable array, copied
		// to fRoot only afterwards.
		char pattern[] = "/tmp/filter-manager-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fRoot = pattern;
		PathMapping::SetRootForTesting(fRoot.c_str());
		PathMapping::Mount(PathMapping::AppFolder(), TEST_FILTER_FOLDER);
		fAddOns = PathMapping::AppFolder() + "/add-ons/";
		qv_splash_screen = &fSplash;
	}

	void TearDown() override
	{
		// The splash screen is a member of the fixture, so the global must not outlive it.
		qv_splash_screen = nullptr;
		PathMapping::SetRootForTesting(nullptr);
		// rm removes a symbolic link itself without following it, so a link left below the root
		// does not cost the add-ons it points to.
		ASSERT_EQ(0, system(("rm -rf '" + fRoot + "'").c_str()));
	}

	// Loads a manager, keeping what it printed.
	QVFilterManager* Load()
	{
		// The caller owns the manager and deletes it.
		QVFilterManager* manager = new QVFilterManager();
		// Capturing starts after construction, so fOut and fErr hold only what Load prints. Google
		// Test allows one capture per stream at a time, so both are ended before returning.
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		manager->Load();
		fOut = testing::internal::GetCapturedStdout();
		fErr = testing::internal::GetCapturedStderr();
		return manager;
	}

	// Shows the program's folder as a fresh folder of the test's.
	std::string ReplaceProgramFolder()
	{
		std::string folder = fRoot + "/program";
		// mkdir fails on an existing folder, so a caller that repeats this must remove the old one
		// first. ASSERT_EQ would not compile here, as it needs a function returning void.
		EXPECT_EQ(0, mkdir(folder.c_str(), 0755));
		PathMapping::Mount(PathMapping::AppFolder(), folder);
		return folder;
	}

	std::string fRoot;
	std::string fAddOns;
	std::string fOut;
	std::string fErr;
	RecordingSplash fSplash;
};

TEST_F(QVFilterManagerTest, FilesEachPrototypeUnderItsCategory)
{
	QVFilterManager* manager = Load();
	ASSERT_EQ(14, manager->CountFilterLists());
	for (int32 i = 0; i < 14; i++) {
		qv_filter_list* list = manager->FilterListAt(i);
		ASSERT_NE(nullptr, list);
		EXPECT_STREQ(qv_filter_menu[i], list->name);
		// Categories without filters still have a list, so a list's index equals its index in
		// qv_filter_menu.
		if (i == 2)
			EXPECT_EQ((std::vector<std::string>{"Invert"}), Names(list));
		else if (i == 13)
			EXPECT_EQ((std::vector<std::string>{"Plain", "Forty-two"}), Names(list));
		else
			EXPECT_TRUE(Names(list).empty()) << list->name;
	}
	// The loop only compares the lists with the menu table; these two pin the indices 2 and 13 to
	// their categories.
	EXPECT_STREQ("Color", qv_filter_menu[2]);
	EXPECT_STREQ("Other", qv_filter_menu[13]);
	EXPECT_EQ(nullptr, manager->FilterListAt(14));
	EXPECT_EQ(nullptr, manager->FilterListAt(-1));

	// Prototypes are initialised, and announced in folder order.
	EXPECT_STREQ("Invert", manager->FilterListAt(2)->filters->ItemAt(0)->UserName());
	// The whole vector is compared, so a refused add-on that was announced would fail here too.
	EXPECT_EQ((std::vector<std::string>{"Filter Manager: 'Invert' loaded",
		"Filter Manager: 'Plain' loaded", "Filter Manager: 'Forty-two' loaded"}),
		fSplash.fLines);
	delete manager;
}

TEST_F(QVFilterManagerTest, RefusedAddOnsSayWhy)
{
	QVFilterManager* manager = Load();
	struct Case {
		// A printf format for standard output, whose %s takes the add-ons folder; the reason is
		// looked for in the error output instead.
		const char* line;
		const char* reason;
	} cases[] = {
		{"error loading filter (%sReadMe.txt)\n", "ReadMe.txt: "},
		{"error loading filter (%sMissingSymbol.so)\n", "qv_editor_never_exports_this"},
		{"get_image_symbol error for (%sNoEntryPoint.so filter)\n", "instantiate_filter"},
		{"error loading filter (%sNullFilter.so)\n", "made no filter"},
		{"error loading filter (%sNameless.so)\n", "has no name"},
	};
	// The add-ons are named where they are on the disk, not by the folder
	// the program's own folder is mounted at.
	const std::string shown = PathMapping::ToReal(fAddOns) + "/";
	ASSERT_EQ(std::string::npos, shown.find("/boot/")) << shown;
	for (const Case& c : cases) {
		char line[512];
		snprintf(line, sizeof(line), c.line, shown.c_str());
		EXPECT_TRUE(Contains(fOut, line)) << line << "in:\n" << fOut;
		EXPECT_TRUE(Contains(fErr, c.reason)) << c.reason << " in:\n" << fErr;
	}
	EXPECT_FALSE(Contains(fOut, "Invert.so"));
	delete manager;
}

TEST_F(QVFilterManagerTest, RestoresIndependentDuplicates)
{
	qv_filter_manager = Load();
	QVGenericFilter* prototype = qv_filter_manager->FilterListAt(2)->filters->ItemAt(0);

	QVMessage archive;
	// "QVGF:Name" selects the prototype, while "QV:Name" becomes the user name of the restored
	// filter alone.
	archive.AddString("QVGF:Name", "Invert");
	archive.AddString("QV:Name", "Half invert");
	archive.AddInt32("Invert:Amount", 0);
	QVGenericFilter* filter = qv_filter_manager->InstantiateFilter(&archive);
	ASSERT_NE(nullptr, filter);
	EXPECT_NE(prototype, filter);
	EXPECT_STREQ("Half invert", filter->UserName());
	EXPECT_STREQ("Invert", prototype->UserName());

	// Amount 0 leaves the pixels as they are; the prototype still inverts.
	QVBitmap source;
	std::vector<uint32> row(40);
	for (int32 y = 0; y < 30; y++) {
		// The largest values, 39 * 6 = 234 and 29 * 8 = 232, each fit a byte, so no channel spills
		// into the next. For x = 10, y = 5 the pixel is 0x803C2807.
		for (int32 x = 0; x < 40; x++)
			row[x] = 0x80000000u | static_cast<uint32>(x * 6 << 16 | y * 8 << 8 | 7);
		source.SetLineAt(row.data(), y, 0, 39);
	}
	QVBitmap kept;
	QVBitmap inverted;
	ASSERT_TRUE(filter->PerformFilter(&source, &kept, nullptr,
		QVRect<int32>(0, 0, 39, 29), false));
	// The CPU count is set on a duplicate, which leaves the prototype as it was; the test deletes
	// the duplicate itself.
	QVGenericFilter* full = prototype->Duplicate();
	full->SetCPUCount(4);
	ASSERT_TRUE(full->PerformFilter(&source, &inverted, nullptr,
		QVRect<int32>(0, 0, 39, 29), false));
	std::vector<uint32> in(40), same(40), negated(40);
	for (int32 y = 0; y < 30; y++) {
		// The source is read back as well, so all three rows come through the same GetLineAt.
		source.GetLineAt(y, 0, 39, false, in.data());
		kept.GetLineAt(y, 0, 39, false, same.data());
		inverted.GetLineAt(y, 0, 39, false, negated.data());
		for (int32 x = 0; x < 40; x++) {
			ASSERT_EQ(in[x], same[x]) << x << "," << y;
			// Inverting flips the low three bytes and keeps the top one: 0x803C2807 becomes
			// 0x80C3D7F8.
			ASSERT_EQ(in[x] ^ 0x00ffffffu, negated[x]) << x << "," << y;
		}
	}
	delete full;
	delete filter;

	QVMessage unknown;
	unknown.AddString("QVGF:Name", "Emboss");
	EXPECT_EQ(nullptr, qv_filter_manager->InstantiateFilter(&unknown));
	delete qv_filter_manager;
	// The global outlasts this test, so it must not keep pointing at the deleted manager.
	qv_filter_manager = nullptr;
}

TEST_F(QVFilterManagerTest, WithoutAnAddOnsFolderThereIsNoCategory)
{
	// Taken while the program's folder still shows the test add-ons; once it is replaced, the same
	// path leads into the fresh folder.
	const std::string real = PathMapping::ToReal(fAddOns);
	enum { kNone, kFile, kLink };
	for (int kind : {kNone, kFile, kLink}) {
		PathMapping::SetRootForTesting(fRoot.c_str());
		// Clears the folder of the previous pass; in the first pass there is none, and -f makes
		// that a success.
		ASSERT_EQ(0, system(("rm -rf '" + fRoot + "/program'").c_str()));
		std::string folder = ReplaceProgramFolder();
		if (kind == kFile) {
			FILE* file = fopen((folder + "/add-ons").c_str(), "w");
			ASSERT_NE(nullptr, file);
			fclose(file);
		} else if (kind == kLink) {
			// The link leads to add-ons that do load, so an empty manager shows that a linked
			// folder is not accepted.
			ASSERT_EQ(0, symlink(real.c_str(), (folder + "/add-ons").c_str()));
		}

		QVFilterManager* manager = Load();
		EXPECT_EQ(0, manager->CountFilterLists()) << kind;
		EXPECT_EQ(nullptr, manager->FilterListAt(0));
		QVMessage archive;
		archive.AddString("QVGF:Name", "Invert");
		EXPECT_EQ(nullptr, manager->InstantiateFilter(&archive));
		// The lines add up over the passes, so a filter loaded in one pass would fail the later
		// ones as well.
		EXPECT_TRUE(fSplash.fLines.empty());
		delete manager;
	}
}

}	// namespace
