// The preferences window inside the running editor.
#include "ShellFixture.h"

#include <memory>

#include "AlertScript.h"
#include "QVButton.h"
#include "QVCycle.h"
#include "QVPanelKit.h"
#include "QVPreferenceWindow.h"

namespace {

// Reads the label of the entry now selected. The cycle belongs to a running window, so callers
// hold that window's lock. Returning a std::string makes EXPECT_EQ compare the text, not pointers.
std::string
label_of(QVCycle* cycle)
{
	char text[256];
	cycle->GetLabel(cycle->CurrentSelection(), text);
	return text;
}

} // namespace


class PreferenceWindowTest : public ShellTest {
protected:
	void Prepare() override { QVPanelKit::Install(); }

	void TearDown() override
	{
		// The base tears down first, so the current panel maker stays set while that runs.
		ShellTest::TearDown();
		QVPanelMaker::SetCurrent(nullptr);
	}

	// Returns null when the dispatcher has no such panel or it is of another type, so tests assert
	// on the result. The sync lets messages already queued for the window be handled before a test
	// reads it.
	QVPreferenceWindow* Open()
	{
		Dispatch('vxPp');
		QVPreferenceWindow* window = dynamic_cast<QVPreferenceWindow*>(
			Dispatcher()->GetPanelPointer('vxPp'));
		if (window != nullptr)
			SyncLooper(window);
		return window;
	}

	// Stands in for a user's pick: the selection is set under the lock, then the message is posted
	// separately. The lock must be released before the sync, since the window's thread needs it to
	// handle the message.
	void Choose(QVPreferenceWindow* window, QVCycle* cycle, int32 index,
		uint32 what)
	{
		ASSERT_TRUE(window->Lock());
		cycle->SetCurrentSelection(index);
		window->Unlock();
		window->PostMessage(what);
		ASSERT_TRUE(SyncLooper(window));
	}

	void Press(QVPreferenceWindow* window, uint32 what)
	{
		window->PostMessage(what);
		ASSERT_TRUE(SyncLooper(window));
		// Synced after the window, so that whatever the window posted to the dispatcher while
		// handling the button is done before a test asks about hidden panels.
		SyncLooper(Dispatcher());
	}

	// The preferences as their file holds them.
	std::unique_ptr<QVPrefSetting> Stored()
	{
		// A fresh object read from disk, so values held only in qv_pref_settings cannot satisfy a
		// check.
		std::unique_ptr<QVPrefSetting> stored(new QVPrefSetting());
		stored->Load();
		return stored;
	}
};


TEST_F(PreferenceWindowTest, ShowsTheDefaultsAndSavesAtOnce)
{
	QVPreferenceWindow* window = Open();
	ASSERT_NE(nullptr, window);
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ("Create New Document", label_of(window->StartupChoice()));
	EXPECT_EQ("Do Not Check at Start-up", label_of(window->FileTypeChoice()));
	EXPECT_EQ("Full View", label_of(window->ViewChoice()));
	EXPECT_EQ("Draws in Document", label_of(window->FirstClickChoice()));
	EXPECT_EQ("Allow Use of Internal Handlers",
		label_of(window->ExportChoice()));
	EXPECT_FALSE(window->OkButton()->IsEnabled());
	EXPECT_FALSE(window->ApplyButton()->IsEnabled());
	window->Unlock();

	// Set directly in the shared settings, not through the window; the last checks show that
	// saving the window's choices keeps it.
	qv_pref_settings->SetPrefFloatingLook(true);
	Choose(window, window->ViewChoice(), 2, 'pWvi');
	EXPECT_TRUE(window->OkButton()->IsEnabled());
	Press(window, 'pWay');
	EXPECT_EQ(QV_PREF_VIEW_SHAPES, Stored()->PrefView());
	// Apply saves and leaves the window open, while OK below saves and hides it.
	EXPECT_FALSE(window->IsHidden());

	Choose(window, window->ExportChoice(), 1, 'pWtr');
	Press(window, 'pWok');
	EXPECT_TRUE(Stored()->PrefTranslatorsOnly());
	EXPECT_TRUE(Stored()->PrefFloatingLook());
	EXPECT_TRUE(Dispatcher()->IsPanelHidden('vxPp'));
}


TEST_F(PreferenceWindowTest, CancelAndCloseBoxRestoreTheStoredChoices)
{
	QVPreferenceWindow* window = Open();
	ASSERT_NE(nullptr, window);
	Choose(window, window->StartupChoice(), 1, 'pWst');
	Press(window, 'pWcn');
	EXPECT_TRUE(Dispatcher()->IsPanelHidden('vxPp'));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(0, window->StartupChoice()->CurrentSelection());
	window->Unlock();
	// OK after Cancel saves nothing that was cancelled.
	Dispatch('vxPp');
	Press(window, 'pWok');
	EXPECT_EQ(QV_PREF_STARTUP_NEW_DOCUMENT, Stored()->PrefStartup());

	// The close box hides the window, which the dispatcher keeps using.
	Dispatch('vxPp');
	Choose(window, window->ViewChoice(), 1, 'pWvi');
	window->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(SyncLooper(window));
	EXPECT_TRUE(Dispatcher()->IsPanelHidden('vxPp'));
	EXPECT_EQ(window, Open());
	EXPECT_FALSE(window->IsHidden());
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(0, window->ViewChoice()->CurrentSelection());
	window->Unlock();
}


TEST_F(PreferenceWindowTest, FailedSaveAlertsAndKeepsTheWindow)
{
	QVPreferenceWindow* window = Open();
	ASSERT_NE(nullptr, window);
	Choose(window, window->ViewChoice(), 1, 'pWvi');
	Press(window, 'pWay');
	// Strokes, index 1, is now on disk. It differs from both the default and the shapes view tried
	// next, so the later checks can tell which save reached the file.
	ASSERT_EQ(QV_PREF_VIEW_STROKES, Stored()->PrefView());

	// The settings folder cannot be made: a file stands in its place (a
	// read-only folder does not stop root).
	const std::string folder = Real(
		"/boot/home/config/settings/Vandoral/Vellumix");
	std::filesystem::rename(folder, folder + ".kept");
	std::ofstream(folder) << "in the way";
	AlertScript alerts;
	alerts.Expect("could not be saved", 0);
	Choose(window, window->ViewChoice(), 2, 'pWvi');
	Press(window, 'pWok');
	EXPECT_EQ(1u, alerts.Shown().size());
	EXPECT_FALSE(window->IsHidden());
	// The failed save leaves shapes in memory while the file still holds strokes.
	EXPECT_EQ(QV_PREF_VIEW_SHAPES, qv_pref_settings->PrefView());

	// The old file is as it was; the next Apply saves the kept values.
	std::filesystem::remove(folder);
	// The blocking file is removed first because a directory cannot be renamed onto a regular
	// file.
	std::filesystem::rename(folder + ".kept", folder);
	EXPECT_EQ(QV_PREF_VIEW_STROKES, Stored()->PrefView());
	Press(window, 'pWay');
	EXPECT_EQ(QV_PREF_VIEW_SHAPES, Stored()->PrefView());
}
