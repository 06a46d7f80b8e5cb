// The layer properties panel against a real document: what it opens with,
// the filter list moves, previews taken back by Revert, Cancel and closing,
// Apply, pushes asked for while one runs, and a layer removed under it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AppKitPrivate.h"
#include "LayerPanelFixture.h"
#include "QVCacheLayer.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVEnvelopInt32.h"
#include "QVLayerEditPanel.h"
#include "QVListView.h"
#include "QVPanelButtons.h"
#include "QVPopSliderString.h"
#include "QVString.h"
#include "QVStringItem.h"
#include "QVVandoralFilter.h"

namespace {

using Names = std::vector<std::string>;

// A filter with a name and an option control of its own, which it keeps
// and deletes with itself (as the add-on filters do).
class OptionFilter : public QVVandoralFilter {
public:
	// Keeps the pointer, not a copy of the text, and Duplicate() hands the same pointer on, so the
	// string must outlive each copy made. The tests pass string literals.
	explicit OptionFilter(const char* name) : fName(name) {}
	~OptionFilter() override { delete fControl; }

	const char* Name() override { return fName; }
	int32 Type() override { return 2; }
	// The copy starts without an option control and makes its own when asked, so no two filters
	// ever delete the same control.
	QVGenericFilter* Duplicate() override { return new OptionFilter(fName); }
	// Makes the control on the first call and returns the same one afterwards. The filter stays
	// its owner, so a caller may show it but must not delete it.
	QVControl* CreateOptionQVControl() override
	{
		if (fControl == nullptr)
			fControl = new QVControl(nullptr, 0);
		return fControl;
	}

private:
	const char* fName;
	QVControl* fControl = nullptr;
};

// Drives the panel through its message codes: a helper sets a control's value under the panel's
// lock, then sends the code that tells the panel about it. Setting the value alone is not relied
// on to start anything. Results are read back on two sides, from the panel's working state and
// from the layer itself.
class LayerEditPanelTest : public LayerPanelTest {
protected:
	void TearDown() override
	{
		// A test that closed its panel, or never opened one, leaves no valid messenger and skips
		// this. An open panel has to be gone before the base class takes down what the panel works
		// on.
		if (fWindow.IsValid()) {
			fWindow.SendMessage(B_QUIT_REQUESTED);
			EXPECT_TRUE(WaitGone(fWindow));
		}
		LayerPanelTest::TearDown();
	}

	LayerEditPanel* Open()
	{
		fPanel = new LayerEditPanel(fLayer);
		// Taken while the panel surely exists. The messenger can still be asked whether its target
		// lives after the window has ended, which the bare pointer cannot.
		fWindow = BMessenger(fPanel);
		EXPECT_TRUE(SyncLooper(fPanel));
		return fPanel;
	}

	// The list rows, top first.
	Names Rows()
	{
		Names rows;
		Locked(fPanel, [&] {
			for (int32 i = 0; i < fPanel->FilterList()->CountItems(); i++) {
				rows.push_back(static_cast<QVStringItem*>(
					fPanel->FilterList()->ItemAt(i))->String());
			}
		});
		return rows;
	}

	// The panel's own filter list in the order of application, the reverse of Rows(): working A,
	// B, C shows as C, B, A. It can differ from LayerFilters() until a push.
	Names Working()
	{
		Names names;
		Locked(fPanel, [&] { names = fPanel->WorkingFilterNames(); });
		return names;
	}

	// Reads the layer, not the panel, so it shows only what pushes and restores have brought
	// there.
	Names LayerFilters()
	{
		Names names;
		for (int32 i = 0; i < fLayer->CountFilters(); i++)
			names.push_back(fLayer->FilterAt(i)->Name());
		return names;
	}

	// Takes percent, while the layer keeps 0 to 255: 40 percent arrives there as 102. The edit is
	// only pending until a push, unless the live box is on.
	void SetOpacity(float percent)
	{
		Locked(fPanel, [&] { fPanel->OpacitySlider()->SetValue(percent); });
		Send(fPanel, 'opac');
	}

	void SelectRow(int32 row)
	{
		Locked(fPanel, [&] { fPanel->FilterList()->Select(row, false); });
		Send(fPanel, 'slct');
	}

	// Pushes what is pending and waits until the push reached the layer.
	void Preview()
	{
		// Read before the push is asked for; read afterwards, a quick push could already be
		// counted and the wait would never see done + 1. The exact count also means that no other
		// push may be under way when this is called.
		const int32 done = fPanel->PushesDone();
		Send(fPanel, 'Updt');
		ASSERT_TRUE(WaitForCondition(
			[&] { return fPanel->PushesDone() == done + 1; }));
	}

	int32 Opacity() { return fLayer->OpacityEnvelop()->Value(); }

	// Dangles once the window has closed, so after WaitGone() only fWindow may be asked, until
	// Open() sets both anew.
	LayerEditPanel* fPanel = nullptr;
	BMessenger fWindow;
};

}	// namespace


TEST_F(LayerEditPanelTest, OpensWithTheLayersStateAndNothingPending)
{
	fLayer->SetName("Sky");
	fLayer->SetCopyNumber(2);
	// Alpha 255 is 100 percent on the slider, whose range goes on to 300.
	fLayer->SetGlobalAlpha(255);
	Open();
	Locked(fPanel, [&] {
		EXPECT_STREQ("Sky", fPanel->Title());
		// The title has the bare name, while the field joins name and copy number into one text,
		// which an edit of the name has to take apart again.
		EXPECT_STREQ("Sky copy 2", fPanel->NameField()->Text());
		EXPECT_FLOAT_EQ(100, fPanel->OpacitySlider()->Value());
		EXPECT_EQ(300, fPanel->OpacitySlider()->MaxValue());
		EXPECT_EQ(0, fPanel->MethodCycle()->CurrentSelection());
		EXPECT_FALSE(fPanel->MergeFilterField()->IsEnabled());
		EXPECT_EQ(nullptr, fPanel->ShownMergeControl());
		EXPECT_EQ(0, fPanel->FilterList()->CountItems());
		for (int32 i = 0; i < 5; i++)
			EXPECT_FALSE(fPanel->ListButton(i)->IsEnabled()) << i;
		EXPECT_EQ(0, fPanel->FilterOptionArea()->CountChilds());
		EXPECT_FALSE(fPanel->LiveBox()->Value());
	});
	EXPECT_EQ(0, fPanel->PendingChanges());
	EXPECT_EQ(0, fPanel->PushedChanges());
}


TEST_F(LayerEditPanelTest, MovesFollowTheTableAndTheButtonsShowWhatIsPossible)
{
	// Applied A, B, C: the list shows C, B, A from the top.
	const struct {
		// Rows are counted from the top of the list, while the working names run from the first
		// applied. With 'mUpT' on row 2, A leaves the bottom of C, B, A for the top, giving rows
		// A, C, B and so working B, C, A. The selection follows the moved filter to row 0.
		uint32 code;
		int32 row;
		Names working;
		Names rows;
		int32 selected;
	} kCases[] = {
		{'mUp1', 1, {"A", "C", "B"}, {"B", "C", "A"}, 0},
		{'mDn1', 1, {"B", "A", "C"}, {"C", "A", "B"}, 2},
		{'mUpT', 2, {"B", "C", "A"}, {"A", "C", "B"}, 0},
		{'mDnB', 0, {"C", "A", "B"}, {"B", "A", "C"}, 2},
		// Not possible there: nothing moves.
		{'mUp1', 0, {"A", "B", "C"}, {"C", "B", "A"}, 0},
		{'mDnB', 2, {"A", "B", "C"}, {"C", "B", "A"}, 2},
	};
	for (const char* name : {"A", "B", "C"})
		fLayer->AddFilter(new OptionFilter(name));
	for (const auto& c : kCases) {
		SCOPED_TRACE(testing::Message() << "row " << c.row << " code "
			<< std::string(reinterpret_cast<const char*>(&c.code), 4));
		// Each case opens a new panel on the same layer. As the moves are never pushed, each
		// starts again from C, B, A.
		Open();
		EXPECT_EQ(Names({"C", "B", "A"}), Rows());
		SelectRow(c.row);
		Send(fPanel, c.code);
		EXPECT_EQ(c.working, Working());
		EXPECT_EQ(c.rows, Rows());
		Locked(fPanel, [&] {
			EXPECT_EQ(c.selected, fPanel->FilterList()->CurrentSelection());
		});
		fWindow.SendMessage(B_QUIT_REQUESTED);
		// The next round overwrites fPanel and fWindow, so this window has to be gone first.
		ASSERT_TRUE(WaitGone(fWindow));
	}
	EXPECT_EQ(Names({"A", "B", "C"}), LayerFilters()) << "nothing was pushed";

	Open();
	// On the top row buttons 0 and 1, the upward moves, are off and the downward ones, 2 and 3,
	// are on. The bottom row below expects the opposite.
	SelectRow(0);
	Locked(fPanel, [&] {
		EXPECT_TRUE(fPanel->ListButton(4)->IsEnabled());
		EXPECT_FALSE(fPanel->ListButton(0)->IsEnabled());
		EXPECT_FALSE(fPanel->ListButton(1)->IsEnabled());
		EXPECT_TRUE(fPanel->ListButton(2)->IsEnabled());
		EXPECT_TRUE(fPanel->ListButton(3)->IsEnabled());
		EXPECT_NE(nullptr, fPanel->ShownFilterControl());
	});
	SelectRow(2);
	Locked(fPanel, [&] {
		EXPECT_TRUE(fPanel->ListButton(0)->IsEnabled());
		EXPECT_TRUE(fPanel->ListButton(1)->IsEnabled());
		EXPECT_FALSE(fPanel->ListButton(2)->IsEnabled());
		EXPECT_FALSE(fPanel->ListButton(3)->IsEnabled());
	});
}


TEST_F(LayerEditPanelTest, DeletingTheSelectedFilterTakesItsOptionControlAway)
{
	fLayer->AddFilter(new OptionFilter("A"));
	fLayer->AddFilter(new OptionFilter("B"));
	Open();
	// Row 0 is B, the filter applied last, which is why A is left after the deletion.
	SelectRow(0);
	Locked(fPanel, [&] {
		ASSERT_NE(nullptr, fPanel->ShownFilterControl());
		EXPECT_EQ(1, fPanel->FilterOptionArea()->CountChilds());
	});
	// The filter deletes its control with itself: a control left in the
	// window would be used after it is gone.
	Send(fPanel, 'delO');
	Locked(fPanel, [&] {
		EXPECT_EQ(nullptr, fPanel->ShownFilterControl());
		EXPECT_EQ(0, fPanel->FilterOptionArea()->CountChilds());
	});
	EXPECT_EQ(Names({"A"}), Working());
	EXPECT_EQ(LayerEditPanel::kChangeFilters, fPanel->PendingChanges());
}


TEST_F(LayerEditPanelTest, AddFilterWithoutAFilterChangesNothing)
{
	Open();
	// Two ways of bringing no filter: a message without the field, and one whose field holds a
	// null pointer. Both must leave the list alone and nothing pending.
	Send(fPanel, 'addf');
	BMessage empty('addf');
	empty.AddPointer("Filter", nullptr);
	fPanel->PostMessage(&empty);
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_TRUE(Rows().empty());
	EXPECT_EQ(0, fPanel->PendingChanges());

	// Stands on the test's stack and is destroyed before TearDown() closes the panel, so the panel
	// must list a duplicate and never own this object.
	OptionFilter prototype("D");
	BMessage add('addf');
	add.AddPointer("Filter", &prototype);
	fPanel->PostMessage(&add);
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_EQ(Names({"D"}), Rows());
	Locked(fPanel, [&] {
		EXPECT_EQ(0, fPanel->FilterList()->CurrentSelection());
	});
}


TEST_F(LayerEditPanelTest, ApplyWithNothingPendingClosesAndChangesNothing)
{
	fLayer->SetName("Sky");
	Open();
	fPanel->PostMessage('aply');
	ASSERT_TRUE(WaitGone(fWindow));
	EXPECT_STREQ("Sky", fLayer->Name());
	EXPECT_EQ(255, Opacity());
}


TEST_F(LayerEditPanelTest, PreviewThenCancelRestoresAndPreviewThenApplyKeeps)
{
	Open();
	SetOpacity(40);
	Preview();
	// 40 percent of 255 is 102.
	EXPECT_EQ(102, Opacity());
	EXPECT_EQ(LayerEditPanel::kChangeOpacity, fPanel->PushedChanges());
	fPanel->PostMessage('cncl');
	ASSERT_TRUE(WaitGone(fWindow));
	EXPECT_EQ(255, Opacity());

	Open();
	SetOpacity(10);
	Preview();
	fPanel->PostMessage('aply');
	ASSERT_TRUE(WaitGone(fWindow));
	// 10 percent of 255 is 25.5, which the layer keeps as 25.
	EXPECT_EQ(25, Opacity());
}


TEST_F(LayerEditPanelTest, RevertBringsBackNameAndCopyNumberAndStaysOpen)
{
	fLayer->SetName("Sky");
	fLayer->SetCopyNumber(2);
	Open();
	Locked(fPanel, [&] { fPanel->NameField()->SetText("Land", false); });
	Send(fPanel, 'name');
	Preview();
	EXPECT_STREQ("Land", fLayer->Name());
	// The typed text has no copy part, so the push sets the number to 0 as well as the name.
	// Revert therefore has two values to bring back.
	EXPECT_EQ(0, fLayer->CopyNumber());
	Send(fPanel, 'rvrt');
	// The restore does not end with the message that asks for it. PushedChanges() going back to 0
	// tells that the layer has its old values, and only then may it be checked.
	ASSERT_TRUE(WaitForCondition([&] { return fPanel->PushedChanges() == 0; }));
	EXPECT_STREQ("Sky", fLayer->Name());
	EXPECT_EQ(2, fLayer->CopyNumber());
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_TRUE(fWindow.IsValid());
	Locked(fPanel, [&] {
		EXPECT_STREQ("Sky copy 2", fPanel->NameField()->Text());
	});
	// Revert with nothing pushed does nothing.
	Send(fPanel, 'rvrt');
	EXPECT_TRUE(fWindow.IsValid());
}


TEST_F(LayerEditPanelTest, MergeFilterPreviewedThenCancelledBringsBackTheMethod)
{
	OptionFilter prototype("Blend");
	Open();
	// Entry 19 is the method that works through a filter, and choosing it enables the filter
	// field. The method alone is not enough for a push to change the layer.
	Locked(fPanel, [&] { fPanel->MethodCycle()->SetCurrentSelection(19); });
	Send(fPanel, 'mrge');
	Locked(fPanel, [&] {
		EXPECT_TRUE(fPanel->MergeFilterField()->IsEnabled());
	});
	// "Filter" without a chosen filter changes nothing on the layer.
	Preview();
	EXPECT_EQ(0, fLayer->GetMergeMethod());

	Locked(fPanel, [&] {
		FilterItem* item = new FilterItem(&prototype);
		fPanel->MergeFilterField()->AddItem(item);
		fPanel->MergeFilterField()->SetCurrentItem(item);
	});
	Send(fPanel, 'fltr');
	Locked(fPanel, [&] { EXPECT_NE(nullptr, fPanel->ShownMergeControl()); });
	Preview();
	ASSERT_EQ(19, fLayer->GetMergeMethod());
	ASSERT_NE(nullptr, fLayer->GetMergeFilter());
	// Compared by name, since the prototype belongs to the test and the layer need not hold that
	// very object.
	EXPECT_STREQ("Blend", fLayer->GetMergeFilter()->Name());
	fPanel->PostMessage('cncl');
	ASSERT_TRUE(WaitGone(fWindow));
	EXPECT_EQ(0, fLayer->GetMergeMethod());
}


TEST_F(LayerEditPanelTest, RevertOfAMethodGivesBackACopyOfTheOldMergeFilterEachTime)
{
	fLayer->SetMergeMethod(19, new OptionFilter("Old"));
	Open();
	Locked(fPanel, [&] {
		EXPECT_TRUE(fPanel->MergeFilterField()->IsEnabled());
		EXPECT_NE(nullptr, fPanel->ShownMergeControl());
	});
	// The second round is the point of the test: had the first Revert given the saved filter
	// itself to the layer, the next change of method could take it away and leave nothing to
	// restore.
	for (int32 round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		Locked(fPanel, [&] { fPanel->MethodCycle()->SetCurrentSelection(2); });
		Send(fPanel, 'mrge');
		Locked(fPanel, [&] {
			EXPECT_EQ(nullptr, fPanel->ShownMergeControl());
			EXPECT_FALSE(fPanel->MergeFilterField()->IsEnabled());
		});
		Preview();
		EXPECT_EQ(2, fLayer->GetMergeMethod());
		Send(fPanel, 'rvrt');
		ASSERT_TRUE(WaitForCondition([&] { return fPanel->PushedChanges() == 0; }));
		EXPECT_EQ(19, fLayer->GetMergeMethod());
		ASSERT_NE(nullptr, fLayer->GetMergeFilter());
		EXPECT_STREQ("Old", fLayer->GetMergeFilter()->Name());
		Locked(fPanel, [&] {
			EXPECT_EQ(19, fPanel->MethodCycle()->CurrentSelection());
			EXPECT_TRUE(fPanel->MergeFilterField()->IsEnabled());
			EXPECT_NE(nullptr, fPanel->ShownMergeControl());
			ASSERT_NE(nullptr, fPanel->WorkingMergeFilter());
			// The restored working filter must be attached to the panel again, not just be
			// present.
			EXPECT_EQ(fPanel, fPanel->WorkingMergeFilter()->Parent());
		});
	}
}


TEST_F(LayerEditPanelTest, RevertOfAnEditedFilterListBringsBackTheSavedOne)
{
	fLayer->AddFilter(new OptionFilter("A"));
	fLayer->AddFilter(new OptionFilter("B"));
	OptionFilter prototype("D");
	Open();
	// The rows go from B, A to A when B is deleted, then to D, A as the new filter lands on top.
	// Moving row 1, A, to the top gives A, D, which is D, A in order of application.
	SelectRow(0);
	Send(fPanel, 'delO');
	BMessage add('addf');
	add.AddPointer("Filter", &prototype);
	fPanel->PostMessage(&add);
	ASSERT_TRUE(SyncLooper(fPanel));
	SelectRow(1);
	Send(fPanel, 'mUpT');
	EXPECT_EQ(Names({"D", "A"}), Working());
	Preview();
	EXPECT_EQ(Names({"D", "A"}), LayerFilters());
	Send(fPanel, 'rvrt');
	ASSERT_TRUE(WaitForCondition([&] { return fPanel->PushedChanges() == 0; }));
	EXPECT_EQ(Names({"A", "B"}), LayerFilters());
	EXPECT_EQ(Names({"A", "B"}), Working());
	EXPECT_EQ(Names({"B", "A"}), Rows());
	Locked(fPanel, [&] {
		// Revert replaces the working filters, so neither the old selection nor an option control
		// of a discarded filter may remain.
		EXPECT_EQ(-1, fPanel->FilterList()->CurrentSelection());
		EXPECT_EQ(nullptr, fPanel->ShownFilterControl());
	});
}


TEST_F(LayerEditPanelTest, LiveEditsDuringAPushMakeExactlyOneMore)
{
	Open();
	Locked(fPanel, [&] { fPanel->LiveBox()->SetValue(true); });
	Send(fPanel, 'live');
	{
		// While the tree is held a push cannot reach the layer. The first edit starts one that
		// waits here, and the ten that follow find it still running.
		TreeHold hold(fRoot);
		SetOpacity(30);
		ASSERT_TRUE(SyncLooper(fPanel));
		for (int32 i = 1; i <= 10; i++) {
			SetOpacity(30 + i);
			ASSERT_TRUE(SyncLooper(fPanel));
		}
		EXPECT_EQ(0, fPanel->PushesDone());
	}
	// Eleven edits make two pushes: the one begun at 30, and a single later one with the last
	// value, 30 + 10 = 40 percent, or 102.
	ASSERT_TRUE(WaitForCondition([&] { return fPanel->PushesDone() == 2; }));
	// Gives the panel time to handle what is still queued, so that a third push would have a
	// chance to show before the count is checked again.
	ASSERT_TRUE(SyncLooper(fPanel));
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_EQ(2, fPanel->PushesDone());
	EXPECT_EQ(102, Opacity()) << "the second push has the last value";
}


TEST_F(LayerEditPanelTest, CancelWhileAPushRunsRestoresAfterIt)
{
	Open();
	{
		TreeHold hold(fRoot);
		SetOpacity(40);
		Send(fPanel, 'Updt');
		fPanel->PostMessage('cncl');
		// The panel must go on answering messages while its push is stuck, and has to stay open
		// because the restore can only follow that push.
		ASSERT_TRUE(SyncLooper(fPanel));
		EXPECT_TRUE(fWindow.IsValid());
	}
	ASSERT_TRUE(WaitGone(fWindow));
	EXPECT_EQ(255, Opacity());
}


TEST_F(LayerEditPanelTest, ApplyDuringAPushGoesAfterItAndACancelThenIsIgnored)
{
	Open();
	{
		TreeHold hold(fRoot);
		SetOpacity(40);
		Send(fPanel, 'Updt');
		// Changed after the push of 40 was asked for, so it is still pending when Apply comes and
		// needs a push of its own.
		SetOpacity(10);
		fPanel->PostMessage('aply');
		// Arrives after Apply. Were it obeyed, the layer would end at 255 instead of 25.
		fPanel->PostMessage('cncl');
		ASSERT_TRUE(SyncLooper(fPanel));
		EXPECT_TRUE(fWindow.IsValid());
	}
	ASSERT_TRUE(WaitGone(fWindow));
	EXPECT_EQ(25, Opacity()) << "the applied value, pushed last, stays";
}


TEST_F(LayerEditPanelTest, ClosingAfterAPreviewWaitsForTheRestore)
{
	Open();
	// Without a pushed preview there would be nothing to restore, and closing would have no reason
	// to wait.
	SetOpacity(40);
	Preview();
	{
		TreeHold hold(fRoot);
		fPanel->PostMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(SyncLooper(fPanel));
		ASSERT_TRUE(SyncLooper(fPanel));
		EXPECT_TRUE(fWindow.IsValid()) << "open while the restore waits";
	}
	ASSERT_TRUE(WaitGone(fWindow));
	EXPECT_EQ(255, Opacity());
}


TEST_F(LayerEditPanelTest, ClosingTheDocumentDuringARestoreLetsItEndFirst)
{
	Open();
	SetOpacity(40);
	Preview();
	std::atomic<bool> closed(false);
	std::thread closer;
	{
		TreeHold hold(fRoot);
		// The restore waits for the tree while the document closes.
		fPanel->PostMessage('cncl');
		ASSERT_TRUE(SyncLooper(fPanel));
		// Closes the document on a thread of its own, because closing has to wait for the panel
		// while this thread still holds the tree.
		closer = CloseDocumentTaking(fPanel, closed);
		EXPECT_FALSE(closed) << "the tree stays until the panel has ended";
	}
	// Joined only after the hold has ended: the closer waits for the restore and the restore for
	// the tree, so joining inside the block would never return.
	closer.join();
	EXPECT_TRUE(closed);
	// The panel's thread ends after the document has closed.
	EXPECT_TRUE(WaitGone(fWindow));
}


// A push runs on a worker of the panel's own and is the program's work
// until it has posted its last message: a wait for the program to be idle
// waited for the panel's window alone and could end before the push had
// reached the layer.
TEST_F(LayerEditPanelTest, APushIsTheProgramsWorkUntilItEnds)
{
	Open();
	SetOpacity(40);
	// Counted before the push, so that the last check can tell that idleness came after the push
	// was done and not before.
	const int32 done = fPanel->PushesDone();
	{
		TreeHold hold(fRoot);
		Send(fPanel, 'Updt');
		// Never idle while the push waits; the short look is only how
		// long the program is given to look idle wrongly.
		EXPECT_FALSE(app_private::WaitForNoWork(200000))
			<< "the program is idle while the push waits for the tree";
	}
	ASSERT_TRUE(app_private::WaitForNoWork(30000000));
	EXPECT_EQ(done + 1, fPanel->PushesDone()) << "idle before the push had ended";
}


TEST_F(LayerEditPanelTest, OpacityNoticesMoveTheSliderButNotOverTheUsersValue)
{
	Open();
	const auto notice = [&](int32 layer, int32 opacity) {
		BMessage message('lOPA');
		message.AddInt32("layer", layer);
		message.AddInt32("opacity", opacity);
		fPanel->PostMessage(&message);
		ASSERT_TRUE(SyncLooper(fPanel));
	};
	const auto slider = [&] {
		float value = 0;
		Locked(fPanel, [&] { value = fPanel->OpacitySlider()->Value(); });
		return value;
	};
	fLayer->SetGlobalAlpha(128);
	// A notice without fields makes the panel read the layer itself: 128 of 255 is 50.196 percent.
	// The tolerance of 0.6 accepts a slider standing at 50 but not at 51.
	Send(fPanel, 'lOPA');
	EXPECT_NEAR(50.196, slider(), 0.6) << "read from the layer";
	notice(fLayer->ID() + 1000, 0);
	EXPECT_NEAR(50.196, slider(), 0.6) << "another layer's notice";
	// The layer still has 128, so a slider at 100 shows that the value came from the message.
	notice(fLayer->ID(), 255);
	EXPECT_EQ(100, slider());
	// The echo of the panel's own push leaves the slider alone.
	SetOpacity(40);
	Preview();
	notice(fLayer->ID(), Opacity());
	EXPECT_EQ(40, slider());
	// An edit not pushed yet stays.
	SetOpacity(60);
	// 200 would be about 78 percent. The pending 60 has to win, or the user's edit would be lost
	// before it was pushed.
	notice(fLayer->ID(), 200);
	EXPECT_EQ(60, slider());
}


TEST_F(LayerEditPanelTest, LayerRemovedUnderThePanelClosesItWithoutRestoring)
{
	Open();
	SetOpacity(40);
	// Leaves a pushed change behind, which closing would normally take back from the layer.
	Preview();
	// Once removed, the layer is the test's to delete. Clearing the pointer keeps later code from
	// using it, and Opacity() and LayerFilters() must not be called from here on.
	ASSERT_TRUE(fRoot->RemoveChild(fLayer, false));
	delete fLayer;
	fLayer = nullptr;
	fPanel->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitGone(fWindow));
}
