// The start-up check of file types on a fresh type database.
#include <gtest/gtest.h>

#include <filesystem>

#include "Message.h"
#include "MimeType.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVCheckBox.h"
#include "QVCheckMimeType.h"
#include "QVPrefSetting.h"
#include "VellumixGlobals.h"

// Runs the start-up check against a type database in a temporary folder, so that every test begins
// without registered types. A test plants preferred applications through BMimeType, creates a
// QVCheckMimeType and then follows it from outside: the check works as a looper on its own thread,
// and Running() turning null marks its end. Its window, when one comes, is driven through its
// check boxes and posted messages, and the results are read back from the database once the check
// has ended.
class CheckMimeTypeTest : public PlatformTest {
protected:
	void SetUp() override
	{
		// mkdtemp() writes the final name over the X's, so the pattern has to be a writable array
		// and not a pointer to a literal.
		char pattern[] = "/tmp/vellumix-types-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fFolder = pattern;
		PathMapping::SetRootForTesting(fFolder.c_str());
		qv_pref_settings = new QVPrefSetting();
		qv_initial_pref_settings = new QVPrefSetting();
		// False is the value that lets the check look for types; TurnedOffShowsNoWindow sets true
		// and gets no window.
		qv_initial_pref_settings->SetPrefCheckFileType(false);
		PlatformTest::SetUp();
	}

	void TearDown() override
	{
		// A test that stopped at a failed assertion can leave its check running. It is told to
		// close and waited for before the settings and the folder go away.
		if (QVCheckMimeType* check = QVCheckMimeType::Running())
			check->PostMessage('clos');
		WaitForCondition([] { return QVCheckMimeType::Running() == nullptr; });
		PlatformTest::TearDown();
		delete qv_pref_settings;
		qv_pref_settings = nullptr;
		delete qv_initial_pref_settings;
		qv_initial_pref_settings = nullptr;
		PathMapping::SetRootForTesting(nullptr);
		std::filesystem::remove_all(fFolder);
	}

	static std::string Preferred(const char* type)
	{
		char signature[B_MIME_TYPE_LENGTH];
		// A type without a preferred application gives an empty string, so the buffer is not read
		// unless the call filled it.
		if (BMimeType(type).GetPreferredApp(signature) != B_OK)
			return "";
		return signature;
	}

	static bool Ended()
	{
		return WaitForCondition([] {
			return QVCheckMimeType::Running() == nullptr; });
	}

	// Starts the check and waits for its window; null when none came.
	static QVCheckMimeWin* StartWithWindow()
	{
		QVCheckMimeType* check = new QVCheckMimeType();
		// The sync fails when the looper has already ended, as a check with nothing to show does.
		if (!SyncLooper(check))
			return nullptr;
		return check->Window();
	}

	std::string fFolder;
};


TEST_F(CheckMimeTypeTest, ExtensionVxIsAddedOnce)
{
	BMimeType document(kVellumixDocumentType);
	BMessage extensions;
	extensions.AddString("extensions", "VX");
	ASSERT_EQ(B_OK, document.SetFileExtensions(&extensions));
	QVCheckMimeType::checkFileExtension();
	// The second call has to recognise the "vx" added by the first. "VX" does not count as a
	// match, so the list ends as "VX", "vx" with nothing at index 2.
	QVCheckMimeType::checkFileExtension();
	BMessage read;
	ASSERT_EQ(B_OK, document.GetFileExtensions(&read));
	const char* extension = nullptr;
	ASSERT_EQ(B_OK, read.FindString("extensions", 0, &extension));
	EXPECT_STREQ("VX", extension);
	ASSERT_EQ(B_OK, read.FindString("extensions", 1, &extension));
	EXPECT_STREQ("vx", extension);
	EXPECT_FALSE(read.HasString("extensions", 2));

	// Without a list the type is left alone.
	ASSERT_EQ(B_OK, document.Delete());
	QVCheckMimeType::checkFileExtension();
	EXPECT_FALSE(document.IsInstalled());
}


TEST_F(CheckMimeTypeTest, FreshDatabaseShowsNoWindow)
{
	QVCheckMimeType* check = new QVCheckMimeType();
	(void)check;
	EXPECT_TRUE(Ended());
}


TEST_F(CheckMimeTypeTest, TypesOfOtherProgramsAreListedOnceAndApplied)
{
	ASSERT_EQ(B_OK, BMimeType("image/gif").SetPreferredApp(
		"application/x-vnd.Other-Viewer"));
	ASSERT_EQ(B_OK, BMimeType("image/x-tga").SetPreferredApp(
		"application/x-vnd.Other-Painter"));
	// This type already belongs to Vellumix, so three types are planted but only two entries are
	// expected.
	ASSERT_EQ(B_OK, BMimeType("image/png").SetPreferredApp(kVellumixSignature));

	QVCheckMimeWin* window = StartWithWindow();
	ASSERT_NE(nullptr, window);
	QVCheckMimeType* check = QVCheckMimeType::Running();
	ASSERT_NE(nullptr, check);
	ASSERT_EQ(2, check->CountEntries());
	EXPECT_STREQ("image/gif", check->EntryAt(0)->mime_type.data);
	EXPECT_STREQ("application/x-vnd.Other-Viewer",
		check->EntryAt(0)->preferred_app.data);
	EXPECT_STREQ("image/x-tga", check->EntryAt(1)->mime_type.data);
	ASSERT_TRUE(SyncLooper(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ("Vellumix Mime Type Assocaitions", window->Title());
	EXPECT_EQ(2, window->List()->CountItems());
	// Each check box sits inside its row, rows one box high or more.
	for (int32 i = 0; i < 2; i++) {
		QVCheckMimeItem* item
			= dynamic_cast<QVCheckMimeItem*>(window->List()->ItemAt(i));
		ASSERT_NE(nullptr, item);
		QVCheckBox* box = item->Check();
		const QVRect<int32> row = window->List()->ItemRect(i);
		// The two extra pixels are one above and one below the box: a row starting at 20 has its
		// box starting at 21.
		EXPECT_GE(item->Height(), box->CurrentMinSize().y + 2);
		EXPECT_EQ(row.top + 1, box->FrameLocal().top);
		EXPECT_LE(box->FrameLocal().bottom, row.bottom);
	}
	// Uncheck the second row, then apply: only the first changes.
	QVCheckBox* second = dynamic_cast<QVCheckMimeItem*>(
		window->List()->ItemAt(1))->Check();
	second->SetValue(false);
	second->Invoke(nullptr);
	window->Unlock();
	ASSERT_TRUE(SyncLooper(window));
	window->PostMessage('aply');
	// The types are changed on another thread, so they are read only after the check has ended.
	EXPECT_TRUE(Ended());
	EXPECT_EQ(kVellumixSignature, Preferred("image/gif"));
	EXPECT_EQ("application/x-vnd.Other-Painter", Preferred("image/x-tga"));
	EXPECT_EQ(kVellumixSignature, Preferred("image/png"));
}


TEST_F(CheckMimeTypeTest, ClosingOrApplyingNothingChangesNothing)
{
	ASSERT_EQ(B_OK, BMimeType("image/gif").SetPreferredApp(
		"application/x-vnd.Other-Viewer"));
	QVCheckMimeWin* window = StartWithWindow();
	ASSERT_NE(nullptr, window);
	ASSERT_TRUE(window->Lock());
	QVCheckBox* box = dynamic_cast<QVCheckMimeItem*>(
		window->List()->ItemAt(0))->Check();
	// The only row is unchecked, which leaves 'aply' nothing to change.
	box->SetValue(false);
	box->Invoke(nullptr);
	// "Never do this check" then Close still turns the check off.
	window->NeverBox()->SetValue(true);
	window->NeverBox()->Invoke(nullptr);
	window->Unlock();
	ASSERT_TRUE(SyncLooper(window));
	// The setting is already true here, before 'aply' is posted: the box acts when invoked, not
	// when the window closes.
	EXPECT_TRUE(qv_pref_settings->PrefCheckFileType());
	window->PostMessage('aply');
	EXPECT_TRUE(Ended());
	EXPECT_EQ("application/x-vnd.Other-Viewer", Preferred("image/gif"));

	// The window comes again although the setting was just turned to true, because the check goes
	// by qv_initial_pref_settings, which is still false.
	window = StartWithWindow();
	ASSERT_NE(nullptr, window);
	// The close box closes through the looper.
	window->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(Ended());
	EXPECT_EQ("application/x-vnd.Other-Viewer", Preferred("image/gif"));
}


TEST_F(CheckMimeTypeTest, TurnedOffShowsNoWindow)
{
	// With a foreign type in place, the absence of a window must come from the setting and not
	// from an empty database.
	ASSERT_EQ(B_OK, BMimeType("image/gif").SetPreferredApp(
		"application/x-vnd.Other-Viewer"));
	BMimeType document(kVellumixDocumentType);
	BMessage extensions;
	// The type needs a list of its own, as the extension step leaves a type without one alone. The
	// added extension then lands at index 1.
	extensions.AddString("extensions", "vdoc");
	ASSERT_EQ(B_OK, document.SetFileExtensions(&extensions));
	qv_initial_pref_settings->SetPrefCheckFileType(true);
	QVCheckMimeType* check = new QVCheckMimeType();
	(void)check;
	EXPECT_TRUE(Ended());
	EXPECT_EQ(1, be_app->CountWindows() == 0 ? 1 : 0);
	// The extension step still ran.
	BMessage read;
	ASSERT_EQ(B_OK, document.GetFileExtensions(&read));
	EXPECT_TRUE(read.HasString("extensions", 1));
}
