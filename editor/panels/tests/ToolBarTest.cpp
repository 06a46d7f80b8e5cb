// The tool bar and the alignment panel inside the running editor, with the
// panel kit installed.
#include "ShellFixture.h"

#include <atomic>

#include "AlertScript.h"
#include "AppDefs.h"
#include "Bitmap.h"
#include "QVAlignmentPanel.h"
#include "QVBusyView.h"
#include "QVPanelBitmaps.h"
#include "QVPanelButtons.h"
#include "QVPanelKit.h"
#include "QVToolBarPanel.h"

namespace {

// The counters are atomic because the notifier can be called on a thread other than the one
// reading them. The -1 start keeps "never called" apart from a call for tool 0.
std::atomic<int32> sNotified{0};
std::atomic<int32> sLastNotified{-1};

void
count_notice(int32 tool)
{
	sNotified++;
	sLastNotified.store(tool);
}

} // namespace


class ToolBarTest : public ShellTest {
protected:
	void Prepare() override { QVPanelKit::Install(); }

	void TearDown() override
	{
		// Held keys are released first, so a test that stopped early at a failed assertion does
		// not leave them down for the next one.
		platform_set_modifiers(0);
		ShellTest::TearDown();
		QVPanelMaker::SetCurrent(nullptr);
	}

	// Gives null when there is no dispatcher, or when the panel registered under this code is of
	// another type, so the tests assert the result before using it.
	static QVToolBarPanel* Bar()
	{
		QVAppDispatcher* dispatcher = Dispatcher();
		return dispatcher != nullptr
			? dynamic_cast<QVToolBarPanel*>(dispatcher->GetPanelPointer('vxtp'))
			: nullptr;
	}

	// The index of the only selected button, -1 for none, -2 for several.
	static int32 Selected(QVToolBarPanel* bar)
	{
		int32 found = -1;
		// A bar that cannot be locked gives -3, which no test expects, so it is not mistaken for
		// "none" or "several".
		if (!bar->Lock())
			return -3;
		for (int32 i = 0; i < bar->Items()->CountItems(); i++) {
			// With buttons 3 and 7 on, found goes from -1 to 3 and then to -2; a further one keeps
			// it at -2, since only -1 is replaced by an index.
			if (bar->Items()->ItemAt(i)->Value())
				found = found == -1 ? i : -2;
		}
		bar->Unlock();
		return found;
	}

	// Posts the message and waits for the bar's thread to work through it, so the caller can check
	// the outcome at once. A failed wait is recorded here but returns only from this helper.
	static void Send(QVToolBarPanel* bar, BMessage message)
	{
		bar->PostMessage(&message);
		ASSERT_TRUE(SyncLooper(bar));
	}
};


TEST_F(ToolBarTest, StartsAtTheLeftWithLogoAndSixteenButtons)
{
	QVToolBarPanel* bar = Bar();
	ASSERT_NE(nullptr, bar);
	EXPECT_EQ(bar, static_cast<QVToolBarPanel*>(static_cast<QVToolBar*>(
		bar)));
	ASSERT_TRUE(bar->Lock());
	const QVRect<int32> frame = bar->IntegerFrame();
	EXPECT_EQ(0, frame.left);
	EXPECT_EQ(30, frame.top);
	EXPECT_EQ(QV_PANEL_LEFT, bar->Position());
	EXPECT_FALSE(bar->IsHidden());
	EXPECT_EQ(B_BORDERED_WINDOW_LOOK, bar->Look());
	EXPECT_EQ(B_FLOATING_APP_WINDOW_FEEL, bar->Feel());
	// The panel keeps its frame when the user asks to zoom it.
	bar->Zoom();
	EXPECT_EQ(frame, bar->IntegerFrame());
	ASSERT_EQ(16, bar->Items()->CountItems());
	QVControl* grid = bar->Items()->ItemAt(0)->Parent() != nullptr
		? dynamic_cast<QVControl*>(bar->Items()->ItemAt(0)->Parent()) : nullptr;
	ASSERT_NE(nullptr, grid);
	EXPECT_EQ(48, grid->Frame().right - grid->Frame().left);
	for (int32 i = 0; i < 16; i++) {
		const QVRect<int32> button = bar->Items()->ItemAt(i)->Frame();
		// The edges are inclusive: a difference of 22 means 23 pixels, matching the bitmap size
		// below.
		EXPECT_EQ(22, button.right - button.left) << i;
		EXPECT_EQ(22, button.bottom - button.top) << i;
	}
	const QVRect<int32> logo = bar->Logo()->Frame();
	EXPECT_EQ(48, logo.right - logo.left);
	EXPECT_EQ(10, logo.bottom - logo.top);
	ASSERT_NE(nullptr, bar->Logo()->Composed());
	// Each button draws one composed 23 × 23 bitmap, opaque, over the
	// grid's black.
	const BBitmap* composed = bar->Items()->ItemAt(0)->NormalDisplay();
	EXPECT_EQ(22, int32(composed->Bounds().right));
	// Byte 3 is the alpha of the first pixel, so this samples the top left corner only.
	EXPECT_EQ(255, static_cast<const uint8*>(composed->Bits())[3]);
	bar->Unlock();
	// Selected() takes the bar's lock itself and is therefore called after the unlock.
	EXPECT_EQ(0, Selected(bar));
	EXPECT_NE(nullptr, qv_panelbitmaps);
}


TEST_F(ToolBarTest, ToolRequestsSetTheButtons)
{
	QVToolBarPanel* bar = Bar();
	ASSERT_NE(nullptr, bar);
	BMessage tool('TOOL');
	// This request carries the tool as "id" in lower case and the button index as "what". 'qvst'
	// below takes "Id" instead, and field names are case-sensitive.
	tool.AddInt32("id", 8);
	tool.AddInt32("what", 6);
	Send(bar, tool);
	EXPECT_EQ(8, qv_toolstate->ToolSelected());
	EXPECT_EQ(6, Selected(bar));

	// An id of -1 means the request is sent without an "Id" field; a button of -1 is Selected()'s
	// answer for none. The rows run in order on one bar, and the check after the loop relies on
	// the last one leaving tool 99 selected.
	const struct {
		uint32 what;
		int32 id;
		int32 tool;
		int32 button;
	} rows[] = {
		{'qvss', -1, 0, 0},
		{'qvsh', -1, 4, 14},
		{'qvst', 13, 13, 11},
		{'qvsb', -1, 4, 14},
		// A tool no button carries: selected, and no button shows.
		{'qvst', 99, 99, -1},
	};
	for (const auto& row : rows) {
		BMessage request(row.what);
		if (row.id >= 0)
			request.AddInt32("Id", row.id);
		Send(bar, request);
		EXPECT_EQ(row.tool, qv_toolstate->ToolSelected()) << row.what;
		EXPECT_EQ(row.button, Selected(bar)) << row.what;
	}
	// 'qvst' without "Id" is ignored.
	Send(bar, BMessage('qvst'));
	EXPECT_EQ(99, qv_toolstate->ToolSelected());
}


TEST_F(ToolBarTest, ModifierKeysSwitchToolsForAWhile)
{
	QVToolBarPanel* bar = Bar();
	ASSERT_NE(nullptr, bar);
	BMessage line('qvst');
	line.AddInt32("Id", 8);
	Send(bar, line);
	ASSERT_EQ(6, Selected(bar));
	QVToolState::SetSelectionNotifier(&count_notice);
	// Counting starts after tool 8 is chosen, so only calls caused by the keys are seen.
	sNotified = 0;

	// Left Control: the vector selection, the inspector not told.
	platform_set_modifiers(B_CONTROL_KEY | B_LEFT_CONTROL_KEY);
	// Only the key state changes and no message is sent, so the test waits for the bar to notice.
	// Tool and button are both awaited because one may change before the other.
	ASSERT_TRUE(WaitForCondition([&] {
		return qv_toolstate->ToolSelected() == 0 && Selected(bar) == 0;
	}));
	EXPECT_EQ(0, sNotified.load());
	platform_set_modifiers(0);
	ASSERT_TRUE(WaitForCondition([&] {
		return qv_toolstate->ToolSelected() == 8 && Selected(bar) == 6;
	}));
	// Unlike the switch on key press, the return to the held tool is announced.
	EXPECT_EQ(8, sLastNotified.load());

	// Right Control, or left Control with Command or Option: nothing.
	for (uint32 keys : {uint32(B_CONTROL_KEY | B_RIGHT_CONTROL_KEY),
			uint32(B_LEFT_CONTROL_KEY | B_LEFT_COMMAND_KEY),
			uint32(B_LEFT_CONTROL_KEY | B_LEFT_OPTION_KEY)}) {
		// Each pass starts with no switch in progress and polls directly, so active staying false
		// shows that this key combination began none.
		bool active = false;
		uint32 mask = 0;
		platform_set_modifiers(keys);
		bar->PollModifiers(active, mask);
		EXPECT_FALSE(active) << keys;
		// Anything the poll may have posted is handled before the tool is read.
		ASSERT_TRUE(SyncLooper(bar));
		EXPECT_EQ(8, qv_toolstate->ToolSelected()) << keys;
	}
	platform_set_modifiers(0);

	// Shift over the zoom tool zooms out while held.
	BMessage zoom('qvst');
	zoom.AddInt32("Id", 5);
	Send(bar, zoom);
	platform_set_modifiers(B_SHIFT_KEY | B_LEFT_SHIFT_KEY);
	ASSERT_TRUE(WaitForCondition([] { return !qv_toolstate->zoomIn.load(); }));
	platform_set_modifiers(0);
	ASSERT_TRUE(WaitForCondition([] { return qv_toolstate->zoomIn.load(); }));
	// Shift flips only the zoom direction; the selected tool stays 5 throughout.
	EXPECT_EQ(5, qv_toolstate->ToolSelected());
	QVToolState::SetSelectionNotifier(nullptr);
}


TEST_F(ToolBarTest, AlignmentPanelComesFromTheKit)
{
	Dispatch('vxAp');
	QVAppDispatcher* dispatcher = Dispatcher();
	QVAlignmentPanelWindow* panel = dynamic_cast<QVAlignmentPanelWindow*>(
		dispatcher->GetPanelPointer('vxAp'));
	ASSERT_NE(nullptr, panel);
	ASSERT_TRUE(SyncLooper(panel));
	ASSERT_TRUE(panel->Lock());
	EXPECT_FALSE(panel->IsHidden());
	EXPECT_EQ(0, panel->IntegerFrame().left);
	panel->Unlock();
	// The dispatcher's selection notices reach it.
	BMessage notice('qvsn');
	notice.AddInt32("Count", 1);
	Dispatch(notice);
	// The notice passes through the dispatcher to the panel's own thread, so the panel must catch
	// up before its button is read. With a count of 1 the first button is disabled.
	ASSERT_TRUE(SyncLooper(panel));
	ASSERT_TRUE(panel->Lock());
	EXPECT_FALSE(panel->Buttons()->ItemAt(0)->IsEnabled());
	panel->Unlock();
	// Both docked panels share the dispatcher's list.
	QVList<BWindow*>* list = dispatcher->WindowList();
	ASSERT_TRUE(list->Lock());
	EXPECT_GE(list->IndexOf(panel), 0);
	EXPECT_GE(list->IndexOf(Bar()), 0);
	list->Unlock();
}


TEST_F(ToolBarTest, PlaceIsRecorded)
{
	QVToolBarPanel* bar = Bar();
	ASSERT_NE(nullptr, bar);
	BMessage move('QVPm');
	// The bar starts at left 0, top 30, so 350 and 150 cannot be confused with the starting place.
	move.AddInt32("x", 350);
	move.AddInt32("y", 150);
	bar->PostMessage(&move);
	ASSERT_TRUE(SyncLooper(bar));
	ASSERT_TRUE(bar->Lock());
	EXPECT_EQ(350, bar->IntegerFrame().left);
	bar->PanelSaveSettings("Toolbar");
	bar->Unlock();
	// The record starts with code 0, so 'panl' below can only have come from the stored settings.
	QVMessage record(uint32(0));
	ASSERT_TRUE(qv_pref_settings->PrefPanelSettings()->FindMessage("Toolbar",
		&record));
	EXPECT_EQ(uint32('panl'), record.what);
	QVRect<int32> frame;
	ASSERT_TRUE(record.FindRect("QVGP:frame", &frame));
	EXPECT_EQ(350, frame.left);
	EXPECT_EQ(150, frame.top);
}


// Without its logo the editor shows the alert and ends with a failure.
class MissingLogoTest : public ToolBarTest {
protected:
	void Prepare() override
	{
		ToolBarTest::Prepare();
		// Builds an application folder holding the two button bitmaps but no logo, then mounts it
		// in place of the real one, so the logo is the only one of the three that fails to load.
		fEmpty = fFolder + "/app";
		std::filesystem::create_directories(fEmpty + "/lib");
		for (const char* name : {"Vellumix_tool_off.tga",
				"Vellumix_tool_on.tga"}) {
			std::filesystem::copy_file(std::string(SHELL_APP_FOLDER) + "/lib/"
				+ name, fEmpty + "/lib/" + name);
		}
		PathMapping::Mount(PathMapping::AppFolder(), fEmpty.c_str());
		sStatus = 0;
		QVVellumix::SetExitHook([](int status) { sStatus = status; });
		fScript.reset(new AlertScript());
		fScript->Expect("Vellumix_Logo.tga", 0);
	}

	void TearDown() override
	{
		// The shell is torn down while the exit hook and the alert script are still in place, so a
		// late exit or alert still meets them.
		ToolBarTest::TearDown();
		QVVellumix::SetExitHook(nullptr);
		fScript.reset();
	}

	std::string fEmpty;
	std::unique_ptr<AlertScript> fScript;
	static std::atomic<int> sStatus;
};

std::atomic<int> MissingLogoTest::sStatus{0};


TEST_F(MissingLogoTest, AlertThenFailingExit)
{
	// Zero stands for "not ended yet", so an exit with status 0 would time out here and fail the
	// test.
	ASSERT_TRUE(WaitForCondition([] { return sStatus.load() != 0; }));
	EXPECT_EQ(1, sStatus.load());
	const std::vector<std::string> shown = fScript->Shown();
	ASSERT_FALSE(shown.empty());
	EXPECT_NE(std::string::npos, shown[0].find("missing or cannot be loaded"));
}
