// The Tool Inspector panel: following the tool, live updates of edited
// objects, the update runs and their coalescing, the opacity sent, and the
// filter chain's editing and progress.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Message.h"
#include "MessageQueue.h"
#include "PanelFixture.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVFillerPanel.h"
#include "QVGenericFilter.h"
#include "QVCacheLayer.h"
#include "QVEnvelopInt32.h"
#include "QVLabel.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVPopSliderString.h"
#include "QVStringSlider.h"
#include "QVOptionControlVector.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "QVListView.h"
#include "QVMessage.h"
#include "QVOptionControlMaker.h"
#include "QVOptionControlView.h"
#include "QVPanelButtons.h"
#include "QVProgressBar.h"
#include "QVTabGroup.h"
#include "QVToolState.h"

namespace {

class NamedFilter : public QVGenericFilter {
public:
	explicit NamedFilter(const char* name) : fName(name) {}
	const char* Name() override { return fName.c_str(); }
	QVGenericFilter* Duplicate() override
	{
		return new NamedFilter(fName.c_str());
	}

private:
	std::string fName;
};

// An option control that keeps the codes handed to it.
class RecordingControl : public QVOptionControlView {
public:
	RecordingControl()
	{
		SetTitle("Recording");
		AddChild(TabGroup(), nullptr);
		SetValid(true);
	}
	void MessageReceived(BMessage* message) override
	{
		codes.push_back(message->what);
		float value = 0;
		if (message->FindFloat("FontSize1", &value) == B_OK
			|| message->FindFloat("_y_env", &value) == B_OK) {
			values.push_back(value);
		}
	}
	std::vector<uint32> codes;
	std::vector<float> values;
};

// A panel whose runs record the changes they took and can be held open.
class CountingPanel : public FillerPanelWindow {
public:
	CountingPanel() : FillerPanelWindow(30, QV_PANEL_RIGHT) {}

	void WriteChanges(RunInput& input) override
	{
		QVOptionControl::FreeOptionMessage(input.options);
		for (QVGenericFilter* filter : input.filters)
			delete filter;
		delete input.mergeFilter;
		taken.push_back(input.changes);
		while (hold.load())
			snooze(1000);
		ended++;
	}

	std::vector<uint8> taken;
	std::atomic<bool> hold{false};
	std::atomic<int32> ended{0};
};

class FillerPanelTest : public PanelTest {
protected:
	void TearDown() override
	{
		PanelTest::TearDown();
		qv_toolstate = nullptr;
		delete fTools;
		QVOptionControlFactory::SetMaker(nullptr);
	}

	void MakeTools()
	{
		QVOptionControlFactory::SetMaker(&qv_make_option_control);
		fTools = new QVToolState();
		qv_toolstate = fTools;
	}

	CountingPanel* MakePanel(bool live)
	{
		CountingPanel* panel = Keep(new CountingPanel(), false);
		EXPECT_TRUE(SyncLooper(panel));
		Locked(panel, [&] { panel->LiveUpdates()->SetValue(live); });
		return panel;
	}

	static void WaitForRuns(CountingPanel* panel, int32 runs)
	{
		EXPECT_TRUE(WaitForCondition([&] { return panel->ended.load() >= runs; }));
		// Whatever a run posts as it ends is handled before counting.
		SyncLooper(panel);
		SyncLooper(panel);
	}

	QVToolState* fTools = nullptr;
};


// A selected rectangle of an open document: its control with the composite
// and filter pages, a width change written to it live, a tool change ending
// the editing.
TEST_F(FillerPanelTest, EditsASelectedObjectOfAnOpenDocument)
{
	MakeTools();
	QVDispatcher dispatcher;
	qv_dispatcher = &dispatcher;
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	QVLayerDocument* document = new QVLayerDocument("Doc",
		QVRect<int32>(0, 0, 199, 99), white);
	if (dispatcher.Documents()->IndexOf(document) < 0)
		dispatcher.Documents()->AddItem(document);
	QVViewerLayer* root = document->ViewerLayer();
	QVUserLayer* layer = static_cast<QVUserLayer*>(root->ChildAt(0));
	root->SetCurrentUserLayer(layer);
	fTools->SetSelectedTool(QV_TOOL_RECTANGLE, false);
	QVObjectLayer* object = fTools->InstantiateLayerForTool(
		int32(document->GetUniqueID()), "Shape");
	layer->AddChild(object, true);
	object->MouseDown(QVPoint<double>(10, 5), 1, 1, 0);
	object->MouseHold(QVPoint<double>(20, 15), 1, 0);
	object->MouseUp(QVPoint<double>(40, 25), 0);

	FillerPanelWindow* panel = Keep(
		new FillerPanelWindow(30, QV_PANEL_RIGHT), false);
	SyncLooper(panel);
	QVOptionControlVector* control = nullptr;
	Locked(panel, [&] {
		ASSERT_TRUE(panel->AddObjectToEditor(object));
		control = dynamic_cast<QVOptionControlVector*>(
			panel->Manager()->GetInspector());
		ASSERT_NE(control, nullptr);
		EXPECT_STREQ("Rectangle Tool Inspector", panel->Title());
		EXPECT_FALSE(panel->ObjectRow()->IsHidden());
		EXPECT_EQ(4, control->TabGroup()->CountTabs());
		control->WidthSlider()->SetCurrentValue(6, true);
	});
	ASSERT_NE(control, nullptr);
	auto widthOf = [&]() {
		QVMessage* options = new QVMessage('gOPT');
		document->SendMessage(object, options);
		float width = 0;
		options->FindFloat("Width", &width);
		QVOptionControl::FreeOptionMessage(options);
		return width;
	};
	// With "Live updates" on, the change reaches the object by itself.
	Send(panel, 'insp');
	EXPECT_TRUE(WaitForCondition([&] { return widthOf() == 6.0f; }));
	EXPECT_EQ(1, panel->UpdateRuns());

	// With "Live updates" off, changes wait for "Apply", which writes them
	// in one run.
	Locked(panel, [&] {
		panel->LiveUpdates()->SetValue(false);
		control->WidthSlider()->SetCurrentValue(9, true);
		panel->OpacityField()->SetValue(50);
	});
	Send(panel, 'insp');
	Send(panel, 'opac');
	snooze(50000);
	EXPECT_EQ(1, panel->UpdateRuns());
	EXPECT_EQ(6.0f, widthOf());
	Send(panel, 1);
	EXPECT_TRUE(WaitForCondition([&] { return widthOf() == 9.0f; }));
	EXPECT_EQ(2, panel->UpdateRuns());
	EXPECT_TRUE(WaitForCondition([&] {
		bool set = false;
		if (root->LockHirarchy()) {
			QVCacheLayer* parent = object->DedicatedParent();
			set = parent != nullptr && parent->OpacityEnvelop() != nullptr
				&& parent->OpacityEnvelop()->Value() == 127;
			root->UnlockHirarchy();
		}
		return set;
	}));

	// Choosing another tool ends the editing and takes the pages away from
	// the object's control.
	fTools->SetSelectedTool(fTools->Type2ID("Ellipse"), false);
	Send(panel, 10);
	// The manager's code 2 follows the tool change.
	SyncLooper(panel);
	Locked(panel, [&] {
		EXPECT_EQ(nullptr, panel->Target());
		EXPECT_TRUE(panel->ObjectRow()->IsHidden());
		EXPECT_EQ(2, control->TabGroup()->CountTabs());
		EXPECT_STREQ("Circle Tool Inspector", panel->Title());
		EXPECT_EQ(nullptr, panel->CompositePage()->Parent());
	});
	// The panel goes before the document and the tool set it shows.
	ASSERT_TRUE(panel->Lock());
	panel->Quit();
	fWindows.clear();
	dispatcher.Documents()->RemoveItem(
		dispatcher.Documents()->IndexOf(document));
	delete document;
	qv_dispatcher = nullptr;
}


TEST_F(FillerPanelTest, OpacityIsSentAsAByteScaledValue)
{
	const struct {
		float percent;
		int32 sent;
	} rows[] = {{100, 255}, {50, 127}, {0, 0}, {300, 765}};
	for (const auto& row : rows)
		EXPECT_EQ(row.sent, FillerPanelWindow::OpacityValue(row.percent));
}


TEST_F(FillerPanelTest, QueuedRequestsMakeOneRunAndChangesDuringARunOneRerun)
{
	CountingPanel* panel = MakePanel(false);
	Send(panel, 'opac');
	EXPECT_EQ(FillerPanelWindow::kChangeOpacity, panel->PendingChanges());
	Locked(panel, [&] {
		panel->PostMessage(uint32('Updt'));
		panel->PostMessage(uint32('Updt'));
	});
	WaitForRuns(panel, 1);
	EXPECT_EQ(1, panel->UpdateRuns());

	// Nothing waiting: a request starts no run.
	Send(panel, 'Updt');
	EXPECT_EQ(1, panel->UpdateRuns());

	// Two changes and requests while a run is held give exactly one more.
	panel->hold = true;
	Send(panel, 'opac');
	Send(panel, 'Updt');
	EXPECT_TRUE(WaitForCondition([&] { return panel->taken.size() == 2; }));
	Send(panel, 'name');
	Send(panel, 'Updt');
	Send(panel, 'mrge');
	Send(panel, 'Updt');
	panel->hold = false;
	WaitForRuns(panel, 3);
	snooze(50000);
	SyncLooper(panel);
	EXPECT_EQ(3, panel->UpdateRuns());
	ASSERT_EQ(3u, panel->taken.size());
	EXPECT_EQ(FillerPanelWindow::kChangeName | FillerPanelWindow::kChangeMerge,
		panel->taken[2]);
}


// The program may quit the panel just after a change started a run (a
// value typed, then the program quit): the panel's thread then deletes it
// holding its lock and waits for the run, which must not wait for that
// lock in turn.
TEST_F(FillerPanelTest, APanelQuitJustAfterARunStartedGoes)
{
	for (int32 round = 0; round < 10; round++) {
		SCOPED_TRACE(round);
		// The panel itself: a run outlives the parts a derived panel adds.
		auto* panel = new FillerPanelWindow(30, QV_PANEL_RIGHT);
		ASSERT_TRUE(SyncLooper(panel));
		Locked(panel, [&] { panel->LiveUpdates()->SetValue(false); });
		Send(panel, 'opac');
		BMessenger messenger(nullptr, panel);
		std::atomic<bool> quit{false};
		// From a thread of its own, so that a panel that never goes fails
		// the test rather than hanging it.
		std::thread quitter([&] {
			if (panel->Lock()) {
				panel->Update();
				panel->Quit();
			}
			quit = true;
		});
		if (!WaitForCondition([&] { return quit.load(); })) {
			quitter.detach();
			FAIL() << "the panel's thread and its run wait for each other";
		}
		quitter.join();
		EXPECT_FALSE(messenger.IsValid());
	}
}


TEST_F(FillerPanelTest, LiveUpdatesFromObjectsReachTheShownControl)
{
	CountingPanel* panel = MakePanel(true);
	RecordingControl control;
	QVMessage sizes('fthk');
	sizes.AddFloat("FontSize1", 12);
	// With the placeholder shown the notice is dropped.
	Locked(panel, [&] { static_cast<QVPanelWindow*>(panel)->MessageReceived(&sizes); });
	EXPECT_TRUE(control.codes.empty());

	Locked(panel, [&] { panel->Manager()->SetInspector(&control); });
	QVMessage turned('f3hk');
	turned.AddFloat("_y_env", 45);
	turned.AddInt32("_count_faces", 8);
	Locked(panel, [&] {
		static_cast<QVPanelWindow*>(panel)->MessageReceived(&sizes);
		static_cast<QVPanelWindow*>(panel)->MessageReceived(&turned);
	});
	EXPECT_EQ((std::vector<uint32>{'hoo1', 'hoo2'}), control.codes);
	EXPECT_EQ((std::vector<float>{12, 45}), control.values);
	Locked(panel, [&] { panel->Manager()->SetInspector(nullptr); });
}


TEST_F(FillerPanelTest, FollowsTheToolAndRefusesObjectsItCannotEdit)
{
	MakeTools();
	CountingPanel* panel = MakePanel(true);
	// It opens on the selected tool's options, titled by them.
	Locked(panel, [&] {
		EXPECT_EQ(QVOptionControlView::Of(fTools->InstantiateInspectorForTool()),
			panel->Manager()->GetInspector());
		EXPECT_STREQ("Vector Selection Inspector", panel->Title());
	});
	QVControl* placeholder = nullptr;
	Locked(panel, [&] { panel->Manager()->SetInspector(nullptr); });
	Locked(panel, [&] { placeholder = panel->Manager()->GetInspector(); });
	QVControl* first = placeholder;
	// The same placeholder comes back every time nothing is shown.
	Locked(panel, [&] { panel->Manager()->SetInspector(nullptr); });
	Locked(panel, [&] { EXPECT_EQ(first, panel->Manager()->GetInspector()); });

	fTools->SetSelectedTool(fTools->Type2ID("Rectangle"), false);
	Send(panel, 10);
	SyncLooper(panel);
	Locked(panel, [&] {
		QVOptionControlView* shown = QVOptionControlView::Of(
			dynamic_cast<QVOptionControl*>(panel->Manager()->GetInspector()));
		ASSERT_NE(shown, nullptr);
		EXPECT_STREQ("Rectangle Tool Inspector", shown->Title());
		EXPECT_STREQ("Rectangle Tool Inspector", panel->Title());
		EXPECT_TRUE(panel->ObjectRow()->IsHidden());
		EXPECT_EQ(nullptr, panel->Target());
		// A missing object, or one in no open document, is refused.
		EXPECT_FALSE(panel->AddObjectToEditor(nullptr));
		EXPECT_FALSE(panel->AddObjectToEditor(
			reinterpret_cast<QVObjectLayer*>(&placeholder)));
		EXPECT_EQ(shown, QVOptionControlView::Of(dynamic_cast<QVOptionControl*>(
			panel->Manager()->GetInspector())));
	});
	Send(panel, 'noDc');
	Locked(panel, [&] { EXPECT_EQ(nullptr, panel->Target()); });
}


TEST_F(FillerPanelTest, FilterChainMovesFollowTheListRows)
{
	CountingPanel* panel = MakePanel(false);
	auto load = [&](std::vector<const char*> chain) {
		Locked(panel, [&] {
			for (const char* name : chain)
				panel->AddFilterCopy(new NamedFilter(name));
		});
	};
	auto rows = [&]() {
		std::vector<std::string> names;
		Locked(panel, [&] {
			const int32 n = panel->FilterList()->CountItems();
			std::vector<std::string> chain = panel->ChainNames();
			for (int32 r = 0; r < n; r++)
				names.push_back(chain[n - 1 - r]);
		});
		return names;
	};
	const struct {
		uint32 code;
		int32 row;	// selected before the move
		std::vector<std::string> chain;
		int32 selected;
	} moves[] = {
		{'mUpT', 2, {"B", "C", "A"}, 0},
		{'mDnB', 0, {"C", "A", "B"}, 2},
		{'mUp1', 1, {"A", "C", "B"}, 0},
		{'mDn1', 1, {"B", "A", "C"}, 2},
		{'mUp1', 0, {"A", "B", "C"}, 0},
		{'mDnB', 2, {"A", "B", "C"}, 2},
	};
	for (const auto& move : moves) {
		// Ending the editing empties the rows and the copies.
		Send(panel, 'eEfP');
		load({"A", "B", "C"});
		Locked(panel, [&] { panel->FilterList()->Select(move.row, true); });
		SyncLooper(panel);
		Send(panel, move.code);
		SyncLooper(panel);
		Locked(panel, [&] {
			EXPECT_EQ(move.chain, panel->ChainNames()) << move.row;
			EXPECT_EQ(move.selected, panel->FilterList()->CurrentSelection());
		});
		std::vector<std::string> expectRows(move.chain.rbegin(),
			move.chain.rend());
		EXPECT_EQ(expectRows, rows());
	}
	Locked(panel, [&] {
		EXPECT_NE(0, panel->PendingChanges() & FillerPanelWindow::kChangeFilters);
	});
}


TEST_F(FillerPanelTest, AddingDeletingProgressAndTheMergeFilterChooser)
{
	CountingPanel* panel = MakePanel(false);
	NamedFilter prototype("Invert");
	BMessage add('addf');
	add.AddPointer("Filter", &prototype);
	Send(panel, add);
	// The list's selection message follows the addition.
	SyncLooper(panel);
	Locked(panel, [&] {
		EXPECT_EQ(std::vector<std::string>{"Invert"}, panel->ChainNames());
		EXPECT_EQ(0, panel->FilterList()->CurrentSelection());
		EXPECT_TRUE(panel->MoveButton(4)->IsEnabled());
		for (int32 i = 0; i < 4; i++)
			EXPECT_FALSE(panel->MoveButton(i)->IsEnabled()) << i;
	});
	Send(panel, 'delO');
	Locked(panel, [&] {
		EXPECT_TRUE(panel->ChainNames().empty());
		EXPECT_EQ(0, panel->FilterList()->CountItems());
	});

	Locked(panel, [&] { panel->SetRunFilterCount(4); });
	Send(panel, 'done');
	Send(panel, 'done');
	Locked(panel, [&] { EXPECT_EQ(50.0f, panel->OverallProgress()->Value()); });
	BMessage start('strt');
	start.AddString("Name", "Invert");
	Send(panel, start);
	Locked(panel, [&] { EXPECT_STREQ("Invert:", panel->FilterCaption()->Label()); });

	Locked(panel, [&] {
		EXPECT_FALSE(panel->MergeFilterChooser()->IsEnabled());
		EXPECT_STREQ("<none>", panel->MergeFilterChooser()->Label());
		panel->MergeChooser()->SetCurrentSelection(19);
	});
	Send(panel, 'mrge');
	Locked(panel, [&] {
		EXPECT_TRUE(panel->MergeFilterChooser()->IsEnabled());
		EXPECT_EQ(FillerPanelWindow::kChangeMergeFilter,
			panel->PendingChanges() & (FillerPanelWindow::kChangeMergeFilter
				| FillerPanelWindow::kChangeMerge));
		panel->MergeChooser()->SetCurrentSelection(2);
	});
	Send(panel, 'mrge');
	Locked(panel, [&] {
		EXPECT_FALSE(panel->MergeFilterChooser()->IsEnabled());
		EXPECT_EQ(FillerPanelWindow::kChangeMerge,
			panel->PendingChanges() & (FillerPanelWindow::kChangeMergeFilter
				| FillerPanelWindow::kChangeMerge));
	});
}

}	// namespace
