// The panel table and the routing of codes between panels and windows.
#include "ShellFixture.h"

#include "QVColorPicker.h"
#include "QVMessage.h"

namespace {

QVStandInPanel*
panel(uint32 code)
{
	return dynamic_cast<QVStandInPanel*>(
		ShellTest::Dispatcher()->GetPanelPointer(code));
}

// Dispatch() waits for the dispatcher only, so the panel's own looper is synced before its list is
// read; a forwarded code could still be queued there. A missing panel gives false too.
bool
heard(uint32 panelCode, uint32 what)
{
	QVStandInPanel* window = panel(panelCode);
	if (window == nullptr || !SyncLooper(window))
		return false;
	const std::vector<uint32> codes = window->Received();
	return std::find(codes.begin(), codes.end(), what) != codes.end();
}

} // namespace


TEST_F(ShellTest, PanelsAreShownHiddenAndToggledByTheirCodes)
{
	QVAppDispatcher* dispatcher = Dispatcher();
	// A panel is made on its first showing, and until then it counts as hidden.
	EXPECT_EQ(nullptr, dispatcher->GetPanelPointer('vxAp'));
	EXPECT_TRUE(dispatcher->IsPanelHidden('vxAp'));
	Dispatch('vxAp');
	ASSERT_NE(nullptr, panel('vxAp'));
	EXPECT_FALSE(dispatcher->IsPanelHidden('vxAp'));
	BMessage toggle('vxAp');
	toggle.AddBool("toggle", true);
	Dispatch(toggle);
	EXPECT_TRUE(dispatcher->IsPanelHidden('vxAp'));
	Dispatch(toggle);
	EXPECT_FALSE(dispatcher->IsPanelHidden('vxAp'));
	// Only the presence of "hide" counts.
	BMessage hide('vxAp');
	hide.AddBool("hide", false);
	Dispatch(hide);
	EXPECT_TRUE(dispatcher->IsPanelHidden('vxAp'));

	// 'vxIp' has no panel, in any form; a foreign code has no slot.
	Dispatch('vxIp');
	toggle.what = 'vxIp';
	Dispatch(toggle);
	EXPECT_EQ(nullptr, dispatcher->GetPanelPointer('vxIp'));
	EXPECT_TRUE(dispatcher->IsPanelHidden('vxIp'));
	EXPECT_EQ(-1, QVAppDispatcher::getPanelIndex('zzzz'));
	EXPECT_TRUE(dispatcher->IsPanelHidden('zzzz'));

	// The preferences window hides itself through a posted request.
	Dispatch('vxPp');
	// This window adds nothing to the count at the end: six are the five panels up since the start
	// and 'vxAp', which is listed though hidden.
	EXPECT_FALSE(dispatcher->IsPanelHidden('vxPp'));
	dispatcher->PostMsgShowHidePanel('vxPp', true);
	SyncLooper(dispatcher);
	EXPECT_TRUE(dispatcher->IsPanelHidden('vxPp'));
	// The panels in the shared window list: not canvas or preferences.
	EXPECT_EQ(6, dispatcher->WindowList()->CountItems());
}


TEST_F(ShellTest, CanvasPanelAndItsAnswer)
{
	// The start-up action may make its document after the editor reports ready.
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	QVLayerDocument* document = DocumentAt(0);
	qv_document.store(document);
	Dispatch('vxCp');
	QVStandInCanvasPanel* canvas
		= dynamic_cast<QVStandInCanvasPanel*>(panel('vxCp'));
	ASSERT_NE(nullptr, canvas);
	// Edges are inclusive: -320 to 319 is 640 columns, -240 to 239 is 480 rows.
	EXPECT_EQ(QVRect<int32>(-320, -240, 319, 239), canvas->ShownFrame());
	EXPECT_EQ(1, canvas->ColorCount());

	// Left beyond right: the frame stays, the colour changes.
	BMessage answer('Cnvs');
	answer.AddInt32("Left", 10);
	answer.AddInt32("Right", 5);
	answer.AddInt32("Top", 0);
	answer.AddInt32("Bottom", 20);
	qv_color red;
	red.SetRGBA(255, 0, 0, 255);
	answer.AddData("color", 'QVRC', &red, sizeof(red));
	Dispatch(answer);
	EXPECT_EQ(QVRect<int32>(-320, -240, 319, 239), document->Frame());
	EXPECT_EQ(red.ARGBPixel(), document->BackgroundColor().ARGBPixel());
	// With 10 to 30 the edges are in order, so the same answer now sets the frame as well.
	answer.ReplaceInt32("Right", 30);
	Dispatch(answer);
	EXPECT_EQ(QVRect<int32>(10, 0, 30, 20), document->Frame());

	// 'vxEp' toggles the colour picker and refreshes the canvas panel.
	Dispatch('vxEp');
	ASSERT_NE(nullptr, qv_color_picker);
	// One colour came with the showing of the panel, the second with 'vxEp'.
	EXPECT_EQ(2, canvas->ColorCount());
	ASSERT_TRUE(qv_color_picker->Lock());
	EXPECT_FALSE(qv_color_picker->IsHidden());
	qv_color_picker->Unlock();
	Dispatch('vxEp');
	ASSERT_TRUE(qv_color_picker->Lock());
	EXPECT_TRUE(qv_color_picker->IsHidden());
	qv_color_picker->Unlock();
	// The global outlives this test and must not keep pointing at its document.
	qv_document.store(nullptr);
}


TEST_F(ShellTest, CodesReachTheirTargets)
{
	// 'qvsn' in the table needs this panel, which the start-up does not make.
	Dispatch('vxAp');
	const struct {
		uint32 code;
		uint32 target;
	} routes[] = {{1, 'vxTp'}, {2, 'vxTp'}, {7, 'vxTp'}, {25, 'vxTp'},
		{'fupd', 'vxFp'}, {'LPrp', 'vxLp'}, {'LFXs', 'vxLp'},
		{'LCmF', 'vxLp'}, {'LFlt', 'vxLp'}, {'UpLS', 'vxLp'},
		{'OFXs', 'vxOp'}, {'OCmF', 'vxOp'}, {'OFlt', 'vxOp'},
		{'UpOS', 'vxOp'}, {'frme', 'vxOp'}, {'frme', 'vxLp'},
		{'SLay', 'vxOp'}, {'qvss', 'vxtp'}, {'qvsb', 'vxtp'},
		{'qvsh', 'vxtp'}, {'qvst', 'vxtp'}, {'qvsn', 'vxAp'}};
	for (const auto& route : routes) {
		Dispatch(route.code);
		EXPECT_TRUE(heard(route.target, route.code))
			<< std::string(reinterpret_cast<const char*>(&route.code), 4);
	}
	// Codes that are not the animation window's do not reach it.
	EXPECT_FALSE(heard('vxTp', 3));
	// The check before shows that 3 had not arrived earlier; the routes above have proved that the
	// window exists, so false here means not received.
	Dispatch(3);
	EXPECT_FALSE(heard('vxTp', 3));
	// 'dSel' goes to the layers panel and the animation window with the
	// current document and window.
	Dispatch('dSel');
	EXPECT_TRUE(heard('vxLp', 'dSel'));
	EXPECT_TRUE(heard('vxTp', 'dSel'));
	// Starts as non-null, so that the null read below must come from the message: the field is
	// there and holds no document.
	void* pointer = reinterpret_cast<void*>(1);
	EXPECT_EQ(B_OK, panel('vxLp')->LastReceived('dSel').FindPointer(
		"document", &pointer));
	EXPECT_EQ(nullptr, pointer);
}


TEST_F(ShellTest, AboutReusesTheWindowUntilItGoes)
{
	// The splash and the about box share this global; while the splash is up, '_ABR' would only
	// bring that forward.
	EXPECT_TRUE(WaitForCondition([] { return qv_splash_screen == nullptr; }));
	Dispatch('_ABR');
	QVSplashWindow* about = vellumix_splash_window();
	ASSERT_NE(nullptr, about);
	// Only the about box has a scroll view, so this is not the splash.
	ASSERT_NE(nullptr, about->ScrollView());
	Dispatch('_ABR');
	EXPECT_EQ(about, vellumix_splash_window());
	// Quit() needs the lock and takes the window with it, hence no Unlock().
	ASSERT_TRUE(about->Lock());
	about->Quit();
	EXPECT_TRUE(WaitForCondition([] { return qv_splash_screen == nullptr; }));
	SyncLooper(Dispatcher());
	Dispatch('_ABR');
	// Not compared with the old pointer, as a new window may get the same address.
	EXPECT_NE(nullptr, vellumix_splash_window());
}


// Asks for the about box from within the start-up and keeps the window seen before and after, for
// the test to compare once the editor is ready.
class AboutDuringStartTest : public ShellTest {
protected:
	void OnStatus(const char* text) override
	{
		if (std::string(text) != "Checking Mime Types \u2026")
			return;
		fSplash = vellumix_splash_window();
		QVAppDispatcher* dispatcher = Dispatcher();
		if (dispatcher == nullptr || !dispatcher->Lock())
			return;
		BMessage about('_ABR');
		// Called directly under the lock instead of posted, so the request is handled before the
		// start-up goes on and can close the splash.
		dispatcher->MessageReceived(&about);
		dispatcher->Unlock();
		fAfter = vellumix_splash_window();
	}

	QVSplashWindow* fSplash = nullptr;
	QVSplashWindow* fAfter = nullptr;
};


TEST_F(AboutDuringStartTest, AboutWhileTheSplashIsUpBringsTheSplashForward)
{
	// Non-null also proves that the awaited status line came; had the dispatcher been missing,
	// fAfter would still be null and the next check would fail.
	ASSERT_NE(nullptr, fSplash);
	EXPECT_EQ(fSplash, fAfter);
	EXPECT_TRUE(WaitForCondition([] { return qv_splash_screen == nullptr; }));
}
