// The filter panel against a real document: the first preview, cancel
// while it runs, merge filters given back, apply, and updates that come
// while one runs.
#include <gtest/gtest.h>

#include "LayerPanelFixture.h"
#include "QVCacheLayer.h"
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
	bool HasFilter(QVGenericFilter* filter)
	{
		for (int32 i = 0; i < fLayer->CountFilters(); i++) {
			if (fLayer->FilterAt(i) == filter)
				return true;
		}
		return false;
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
	ASSERT_TRUE(WaitForCondition([&] { return fLayer->GetMergeMethod() == 19; }));
	second->PostMessage('cncl');
	ASSERT_TRUE(WaitGone(secondWindow));
	EXPECT_EQ(1, fLayer->GetMergeMethod());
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
