// The filter panel against a real document: the first preview, cancel
// while it runs, merge filters given back, apply, and updates that come
// while one runs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AppKitPrivate.h"
#include "LayerPanelFixture.h"
#include "LevelsFilter.h"
#include "QVCacheLayer.h"
#include "QVControl.h"
#include "QVFilterPanel.h"
#include "QVMessage.h"
#include "QVVandoralFilter.h"

namespace {

// A filter that only has a name.
class NamedFilter : public QVVandoralFilter {
public:
	explicit NamedFilter(const char* name = "Named") : fName(name) {}

	const char* Name() override { return fName; }
	int32 Type() override { return 2; }
	QVGenericFilter* Duplicate() override { return new NamedFilter(fName); }

private:
	const char* fName;
};

class FilterPanelTest : public LayerPanelTest {
protected:
	// The panel's threads change the layer under the layer-tree lock: the
	// checks read it under the same lock.
	bool HasFilter(QVGenericFilter* filter)
	{
		fRoot->LockHirarchy();
		bool found = false;
		for (int32 i = 0; !found && i < fLayer->CountFilters(); i++)
			found = fLayer->FilterAt(i) == filter;
		fRoot->UnlockHirarchy();
		return found;
	}

	int32 MergeMethod()
	{
		fRoot->LockHirarchy();
		const int32 method = fLayer->GetMergeMethod();
		fRoot->UnlockHirarchy();
		return method;
	}
};

}	// namespace


TEST_F(FilterPanelTest, CancelDuringTheFirstPreviewTakesTheFilterOffAfterIt)
{
	TreeHold hold(fRoot);
	NamedFilter* filter = new NamedFilter();
	QVFilterPanel* panel = new QVFilterPanel(filter, fLayer, false);
	const BMessenger window(panel);
	// The first preview waits for the tree; the cancel waits for it.
	ASSERT_TRUE(SyncLooper(panel));
	panel->PostMessage('cncl');
	ASSERT_TRUE(SyncLooper(panel));
	EXPECT_TRUE(window.IsValid());
	hold.Release();
	ASSERT_TRUE(WaitGone(window));
	EXPECT_EQ(0, fLayer->CountFilters());
}


TEST_F(FilterPanelTest, ClosingTheDocumentDuringTheFirstPreviewLetsItEndFirst)
{
	std::atomic<bool> closed(false);
	std::thread closer;
	BMessenger window;
	{
		TreeHold hold(fRoot);
		QVFilterPanel* panel
			= new QVFilterPanel(new NamedFilter(), fLayer, false);
		window = BMessenger(panel);
		// The first preview and the cancel wait for the tree while the
		// document closes.
		ASSERT_TRUE(SyncLooper(panel));
		panel->PostMessage('cncl');
		ASSERT_TRUE(SyncLooper(panel));
		closer = CloseDocumentTaking(panel, closed);
		EXPECT_FALSE(closed) << "the tree stays until the panel has ended";
	}
	closer.join();
	EXPECT_TRUE(closed);
	EXPECT_FALSE(window.IsValid());
}


// The first preview and the cancel run on threads of the panel's own, and
// are the program's work until they have posted their last message: a
// wait for the program to be idle waited for the panel's window alone and
// could end while the preview still ran (a settled screen still showed its
// progress at nothing, which then changed).
TEST_F(FilterPanelTest, ThePanelsThreadsAreTheProgramsWorkUntilTheyEnd)
{
	NamedFilter* filter = new NamedFilter();
	BMessenger window;
	{
		TreeHold hold(fRoot);
		QVFilterPanel* panel = new QVFilterPanel(filter, fLayer, false);
		window = BMessenger(panel);
		ASSERT_TRUE(SyncLooper(panel));
		// Never idle while the preview waits; the short look is only how
		// long the program is given to look idle wrongly.
		EXPECT_FALSE(app_private::WaitForNoWork(200000))
			<< "the program is idle while the first preview waits for the tree";
	}
	ASSERT_TRUE(app_private::WaitForNoWork(30000000));
	EXPECT_TRUE(HasFilter(filter)) << "idle before the preview reached the layer";
	{
		TreeHold hold(fRoot);
		window.SendMessage('cncl');
		EXPECT_FALSE(app_private::WaitForNoWork(200000))
			<< "the program is idle while the cancel waits for the tree";
	}
	ASSERT_TRUE(app_private::WaitForNoWork(30000000));
	EXPECT_FALSE(HasFilter(filter)) << "idle before the cancel took the filter off";
	EXPECT_TRUE(WaitGone(window));
}


TEST_F(FilterPanelTest, ClosingAnAppliedPanelKeepsTheFilter)
{
	NamedFilter* filter = new NamedFilter();
	QVFilterPanel* panel = new QVFilterPanel(filter, fLayer, false);
	const BMessenger window(panel);
	panel->PostMessage('aply');
	ASSERT_TRUE(WaitGone(window));
	ASSERT_TRUE(HasFilter(filter));
	EXPECT_EQ(nullptr, filter->Parent()) << "no report goes to the gone panel";
}


TEST_F(FilterPanelTest, CloseBoxRestoresLikeCancel)
{
	NamedFilter* filter = new NamedFilter();
	QVFilterPanel* panel = new QVFilterPanel(filter, fLayer, false);
	const BMessenger window(panel);
	ASSERT_TRUE(WaitForCondition([&] { return HasFilter(filter); }));
	panel->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(WaitGone(window));
	EXPECT_EQ(0, fLayer->CountFilters());
}


TEST_F(FilterPanelTest, CancelOfAMergeFilterGivesBackTheOldOne)
{
	fLayer->SetMergeMethod(19, new NamedFilter("Old"));
	QVFilterPanel* panel = new QVFilterPanel(new NamedFilter(), fLayer, true);
	const BMessenger window(panel);
	panel->PostMessage('cncl');
	ASSERT_TRUE(WaitGone(window));
	EXPECT_EQ(19, fLayer->GetMergeMethod());
	ASSERT_NE(nullptr, fLayer->GetMergeFilter());
	EXPECT_STREQ("Old", fLayer->GetMergeFilter()->Name());

	// From another method, only the method comes back.
	fLayer->SetMergeMethod(1, nullptr);
	QVFilterPanel* second = new QVFilterPanel(new NamedFilter(), fLayer, true);
	const BMessenger secondWindow(second);
	ASSERT_TRUE(WaitForCondition([&] { return MergeMethod() == 19; }));
	second->PostMessage('cncl');
	ASSERT_TRUE(WaitGone(secondWindow));
	EXPECT_EQ(1, MergeMethod());
}


TEST_F(FilterPanelTest, UpdatesDuringAnUpdateMakeExactlyOneMore)
{
	NamedFilter* filter = new NamedFilter();
	QVFilterPanel* panel = new QVFilterPanel(filter, fLayer, false);
	const BMessenger window(panel);
	ASSERT_TRUE(WaitForCondition([&] { return HasFilter(filter); }));
	{
		TreeHold hold(fRoot);
		panel->PostMessage('updt');
		ASSERT_TRUE(SyncLooper(panel));
		for (int32 i = 0; i < 10; i++) {
			panel->PostMessage('updt');
			ASSERT_TRUE(SyncLooper(panel));
		}
		EXPECT_EQ(0, panel->UpdatesDone());
	}
	ASSERT_TRUE(WaitForCondition([&] { return panel->UpdatesDone() == 2; }));
	ASSERT_TRUE(SyncLooper(panel));
	EXPECT_EQ(2, panel->UpdatesDone());
	panel->PostMessage('aply');
	ASSERT_TRUE(WaitGone(window));
	EXPECT_TRUE(HasFilter(filter));
}


// The Levels gadget is the tallest option gadget: the panel opens at a
// height its layout allows, with every shown gadget, down to the Apply and
// Cancel row, inside the window, and laying it out again at that size
// moves nothing.
TEST_F(FilterPanelTest, LevelsPanelOpensWithEveryGadgetInsideTheWindow)
{
	QVFilterPanel* panel = new QVFilterPanel(new LevelsFilter(), fLayer, false);
	const BMessenger window(panel);
	ASSERT_TRUE(SyncLooper(panel));
	auto frames = [panel] {
		std::vector<QVRect<int32>> all;
		std::function<void(QVControl*)> walk = [&](QVControl* gadget) {
			if (gadget->IsHidden())
				return;
			all.push_back(gadget->Frame());
			for (int32 i = 0; i < gadget->CountChilds(); i++)
				walk(gadget->ChildAt(i));
		};
		walk(panel->RootGroup());
		return all;
	};
	ASSERT_TRUE(panel->Lock());
	const BRect bounds = panel->Bounds();
	QVControl* root = panel->RootGroup();
	EXPECT_GE(int32(bounds.Height()), root->CurrentMinSize().y);
	EXPECT_LE(int32(bounds.Height()), root->CurrentMaxSize().y);
	const std::vector<QVRect<int32>> opened = frames();
	for (const QVRect<int32>& frame : opened) {
		EXPECT_LE(frame.bottom, int32(bounds.bottom));
		EXPECT_LE(frame.right, int32(bounds.right));
	}
	QVControl* buttons = panel->ContentControl()->ChildAt(
		panel->ContentControl()->CountChilds() - 1);
	EXPECT_LT(buttons->Frame().bottom, int32(bounds.bottom));
	root->ResetLayout(true, false);
	EXPECT_EQ(bounds, panel->Bounds());
	const std::vector<QVRect<int32>> again = frames();
	ASSERT_EQ(opened.size(), again.size());
	for (size_t i = 0; i < opened.size(); i++) {
		EXPECT_EQ(opened[i].top, again[i].top) << i;
		EXPECT_EQ(opened[i].bottom, again[i].bottom) << i;
	}
	panel->Unlock();
	panel->PostMessage('cncl');
	ASSERT_TRUE(WaitGone(window));
}
