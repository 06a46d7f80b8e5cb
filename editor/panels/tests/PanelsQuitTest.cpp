// The quit with the panel kit installed: the objects panel closes the
// effects or filter panel it opened before the program goes.
#include "ShellFixture.h"

#include <atomic>

#include "QVGenericFilter.h"
#include "QVObjectLayer.h"
#include "QVObjectPanel.h"
#include "QVPanelKit.h"
#include "Window.h"

namespace {

std::atomic<int32> sSubPanelsGone{0};
std::atomic<bool> sGoneBeforeDispatcher{false};

// Stands in for an effects panel and tells when it goes, and whether the
// dispatcher was still there (windows left over go only at the very end).
class SubPanel : public BWindow {
public:
	SubPanel()
		:
		BWindow(BRect(10, 10, 110, 60), "Effects", B_FLOATING_WINDOW, 0)
	{
	}
	~SubPanel() override
	{
		sGoneBeforeDispatcher.store(qv_dispatcher != nullptr);
		sSubPanelsGone++;
	}
};

BWindow*
make_sub_panel(QVObjectLayer*, int32, QVGenericFilter* filter, bool)
{
	delete filter;
	BWindow* window = new SubPanel();
	window->Show();
	return window;
}


class PanelsQuitTest : public ShellTest {
protected:
	void Prepare() override
	{
		QVPanelKit::Install();
		ObjectPanelWindow::SetSubPanelMaker(&make_sub_panel);
		sSubPanelsGone = 0;
		sGoneBeforeDispatcher = false;
	}

	void TearDown() override
	{
		ShellTest::TearDown();
		ObjectPanelWindow::SetSubPanelMaker(nullptr);
		QVPanelMaker::SetCurrent(nullptr);
	}
};

} // namespace


TEST_F(PanelsQuitTest, ObjectsPanelClosesItsSubPanelAtQuit)
{
	ObjectPanelWindow* panel = dynamic_cast<ObjectPanelWindow*>(
		Dispatcher()->GetPanelPointer('vxOp'));
	ASSERT_NE(nullptr, panel);
	QVObjectLayer object(1, "A", 0);
	BMessage effects('OFXs');
	effects.AddPointer("object", &object);
	effects.AddInt32("QVEL:Mask", 1);
	panel->PostMessage(&effects, panel);
	ASSERT_TRUE(SyncLooper(panel));
	ASSERT_TRUE(panel->Lock());
	const bool opened = panel->SubPanel() != nullptr;
	panel->Unlock();
	ASSERT_TRUE(opened);
	EXPECT_EQ(0, sSubPanelsGone.load());

	fQuitAtEnd = false;
	BMessage reply;
	ASSERT_EQ(B_OK, BMessenger(kVellumixSignature).SendMessage(
		B_QUIT_REQUESTED, &reply));
	ASSERT_TRUE(WaitForCondition([] { return qv_dispatcher == nullptr; },
		20000000));
	StopApplication();
	EXPECT_EQ(1, sSubPanelsGone.load());
	EXPECT_TRUE(sGoneBeforeDispatcher.load());
}
