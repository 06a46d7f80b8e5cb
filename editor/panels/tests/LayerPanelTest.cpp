// The layers panel against a real document: its rows, the opacity slider,
// replaced layers, moves and the compact state.
#include <gtest/gtest.h>

#include "LayerPanelFixture.h"
#include "Menu.h"
#include "QVEnvelopInt32.h"
#include "QVLayerEditPanel.h"
#include "QVLayerListItem.h"
#include "QVLayerPanel.h"
#include "QVListColumn.h"
#include "QVPanelButtons.h"
#include "QVPopSliderString.h"

using namespace document_test;

namespace {

// The document's notices for the layers panel reach the panel under test.
class PanelDispatcher : public RecordingDispatcher {
public:
	QVPanelWindow* LayerPanel() override
	{
		// With no panel set, as before SetUp has made one and after TearDown clears it, the
		// recording dispatcher's own answer stands.
		return panel != nullptr ? panel : RecordingDispatcher::LayerPanel();
	}
	// Not owned. A test may put a CountingPanel here for a while, but must put the real panel back
	// before that one goes out of scope.
	QVPanelWindow* panel = nullptr;
};

// Counts the opacity notices on their way to the panel.
class CountingPanel : public QVPanelWindow {
public:
	void MessageReceived(QVMessage* message) override
	{
		if (message->what == 'lOPA')
			notices++;
		// Passed on after counting, so the real panel behaves as if nobody stood between; `target`
		// must be set before the first notice arrives.
		target->MessageReceived(message);
	}
	QVPanelWindow* target = nullptr;
	int32 notices = 0;
};

// Starts each test with three layers, the middle one selected, and a shown panel that has already
// been given the document through 'dSel'. The panel runs in its own thread, so tests read its rows
// and controls inside Locked, after SyncLooper has let it work off its messages.
class LayerPanelWindowTest : public LayerPanelTest {
protected:
	void SetUp() override
	{
		LayerPanelTest::SetUp();
		qv_dispatcher = &fPanelDispatcher;
		// Three layers, the middle one selected in view 0.
		fRoot->NewLayer(fLayer, 0);
		// ChildAt(1) is the layer the line before has just added.
		fRoot->NewLayer(static_cast<QVUserLayer*>(fRoot->ChildAt(1)), 0);
		for (int32 i = 0; i < 3; i++) {
			QVUserLayer* layer = Child(i);
			layer->SelectUserLayer(i == 1, 0);
		}
		// Open, as the dispatcher lists each open document.
		fPanelDispatcher.Documents()->AddItem(fDocument);
		fWindow = new RecordingWindow(fDocument, QVRect<int32>(0, 0, 99, 99), 0);
		fPanel = new LayerPanelWindow(280, QV_PANEL_LEFT);
		fPanelDispatcher.panel = fPanel;
		fPanel->Show();
		BMessage select('dSel');
		select.AddPointer("document", fDocument);
		select.AddPointer("window", fWindow);
		fPanel->PostMessage(&select);
		EXPECT_TRUE(SyncLooper(fPanel));
		// The second round covers messages that handling 'dSel' may have posted to the panel in
		// turn.
		EXPECT_TRUE(SyncLooper(fPanel));
	}

	void TearDown() override
	{
		// Order matters: notices stop going to the panel before it quits, and the window goes
		// before the base class deletes the document it was made for.
		fPanelDispatcher.panel = nullptr;
		fPanelDispatcher.Documents()->RemoveItem(
			fPanelDispatcher.Documents()->IndexOf(fDocument));
		BWindow* panel = fPanel;
		if (panel->Lock())
			panel->Quit();
		delete fWindow;
		LayerPanelTest::TearDown();
	}

	// Counts from the bottom of the tree, while Row counts from the top of the list: with three
	// layers, Row(i) shows Child(2 - i).
	QVUserLayer* Child(int32 i)
	{
		return static_cast<QVUserLayer*>(fRoot->ChildAt(i));
	}

	// Call it with the panel locked. It gives null when the item is not a LayerListItem.
	LayerListItem* Row(int32 i)
	{
		return dynamic_cast<LayerListItem*>(fPanel->List()->ItemAt(i));
	}

	PanelDispatcher fPanelDispatcher;
	RecordingWindow* fWindow = nullptr;
	LayerPanelWindow* fPanel = nullptr;
};

}	// namespace


TEST_F(LayerPanelWindowTest, ListsTheLayersTopFirstWithTheSelectedOneCurrent)
{
	Locked(fPanel, [&] {
		ASSERT_EQ(3, fPanel->List()->CountItems());
		for (int32 i = 0; i < 3; i++)
			EXPECT_EQ(Child(2 - i), Row(i)->Layer()) << i;
		EXPECT_EQ(Row(1), fPanel->CurrentRow());
		EXPECT_TRUE(Row(1)->IsCurrent());
		EXPECT_EQ(1, fPanel->List()->CurrentSelection());
	});
	EXPECT_GE(fPanelDispatcher.posted.Count('SLay'), 1);
}


// A document selected while the panel was busy may close before the panel
// reads the notice (the program quitting): the notice is passed over, and
// the panel keeps the document it shows.
TEST_F(LayerPanelWindowTest, ASelectionOfADocumentClosedMeanwhileIsPassedOver)
{
	QVLayerDocument* closing = WhiteDocument(QVRect<int32>(0, 0, 49, 49), &fTools);
	auto* closingWindow = new RecordingWindow(closing, QVRect<int32>(0, 0, 49, 49), 0);
	// Holding the lock keeps the panel's thread from reading 'dSel' until both objects its
	// pointers name are deleted. The closing document is not added to the dispatcher's list here,
	// as SetUp does for fDocument.
	ASSERT_TRUE(fPanel->Lock());
	BMessage select('dSel');
	select.AddPointer("document", closing);
	select.AddPointer("window", closingWindow);
	fPanel->PostMessage(&select);
	delete closingWindow;
	delete closing;
	fPanel->Unlock();
	ASSERT_TRUE(SyncLooper(fPanel));
	Locked(fPanel, [&] {
		ASSERT_EQ(3, fPanel->List()->CountItems());
		for (int32 i = 0; i < 3; i++)
			EXPECT_EQ(Child(2 - i), Row(i)->Layer()) << i;
	});
}


TEST_F(LayerPanelWindowTest, OpacitySliderSendsExtendedPrecisionValuesAndIgnoresItsEcho)
{
	// 10 % is 25.5 on paper, but the double nearest 2.55 lies a little below it; extended
	// precision keeps that difference, so rounding gives 25 and not 26. 50 % gives 127 in the same
	// way. 300 % shows that opacity may pass 255.
	const struct {
		float percent;
		int32 opacity;
	} cases[] = {{10, 25}, {50, 127}, {100, 255}, {300, 765}};
	QVUserLayer* layer = Child(1);
	for (const auto& c : cases) {
		Locked(fPanel, [&] { fPanel->OpacitySlider()->SetValue(c.percent); });
		Send(fPanel, 'opac');
		ASSERT_TRUE(SyncLooper(fPanel));
		EXPECT_EQ(c.opacity, layer->OpacityEnvelop()->Value()) << c.percent;
		// The layer's own notice did not move the slider.
		Locked(fPanel, [&] {
			// Compared exactly on purpose: had the echo been taken, 10 % would have come back from
			// 25 as about 9.8.
			EXPECT_EQ(c.percent, fPanel->OpacitySlider()->Value());
		});
	}
	// A change made elsewhere shows, in percent of 255.
	QVMessage other('lOPA');
	other.AddInt32("opacity", 128);
	fDocument->SendMessage(layer, &other);
	ASSERT_TRUE(SyncLooper(fPanel));
	Locked(fPanel, [&] {
		// 128 / 2.55 is 50.196. The slider stood at 300 after the last case, so a value near 50
		// comes from this notice; the tolerance also admits a whole percent.
		EXPECT_NEAR(50.196, fPanel->OpacitySlider()->Value(), 0.6);
	});
}


TEST_F(LayerPanelWindowTest, ReplacedLayerMovesToItsRowAndIsAnnounced)
{
	QVUserLayer* old = Child(0);
	// It is never put into the tree, which is how the rebuild further down can be told from the
	// replacement.
	QVUserLayer replacement(int32(fDocument->GetUniqueID()), "New");
	const int32 before = fPanelDispatcher.posted.Count('SLay');
	QVMessage notice('lBLT');
	notice.AddPointer("old", old);
	notice.AddPointer("new", &replacement);
	fPanel->MessageReceived(&notice);
	ASSERT_TRUE(SyncLooper(fPanel));
	Locked(fPanel, [&] {
		EXPECT_EQ(&replacement, Row(2)->Layer());
		EXPECT_EQ(3, fPanel->List()->CountItems()) << "no rebuild";
	});
	EXPECT_EQ(before + 1, fPanelDispatcher.posted.Count('SLay'));
	// Without the fields the list is rebuilt from the tree.
	QVMessage rebuild('lBLT');
	// The rebuild also takes the row off `replacement`, which ends with this test while the panel
	// lives on until TearDown.
	fPanel->MessageReceived(&rebuild);
	ASSERT_TRUE(SyncLooper(fPanel));
	Locked(fPanel, [&] { EXPECT_EQ(old, Row(2)->Layer()); });
}


TEST_F(LayerPanelWindowTest, MoveReordersAndCompactStateNarrowsTheList)
{
	QVUserLayer* bottom = Child(0);
	BMessage move('move');
	move.AddInt32("from", 0);
	// A gap counted before the layer is taken out: 3 is above the top of three layers, so the
	// moved one ends at index 2 and in row 0.
	move.AddInt32("to", 3);
	fPanel->PostMessage(&move);
	ASSERT_TRUE(SyncLooper(fPanel));
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_EQ(bottom, Child(2));
	Locked(fPanel, [&] { EXPECT_EQ(bottom, Row(0)->Layer()); });

	Locked(fPanel, [&] {
		fPanel->StateChanged(qv_panel_state(1), nullptr);
		EXPECT_TRUE(fPanel->NameColumn()->IsHidden());
		EXPECT_TRUE(fPanel->OpacityGroup()->IsHidden());
		// Checked apart from its group, since the slider must stay usable while the group is
		// hidden.
		EXPECT_FALSE(fPanel->OpacitySlider()->IsHidden());
		EXPECT_STREQ("O", fPanel->OptionsButton()->Label());
		EXPECT_EQ(89, fPanel->List()->UserMinSize().x);
		fPanel->StateChanged(qv_panel_state(2), nullptr);
		EXPECT_FALSE(fPanel->NameColumn()->IsHidden());
		EXPECT_STREQ("Options", fPanel->OptionsButton()->Label());
		EXPECT_EQ(193, fPanel->List()->UserMaxSize().x);
	});
}


TEST_F(LayerPanelWindowTest, EffectsItemOpensTheEffectsPanelOnTheSelectedLayer)
{
	BMessage open('LFXs');
	open.AddInt32("QVEL:Mask", 16);
	fPanel->PostMessage(&open);
	ASSERT_TRUE(SyncLooper(fPanel));
	BMessenger sub;
	// Held as a messenger, because it can still be asked whether its window exists after that
	// window has gone; a pointer could not.
	Locked(fPanel, [&] { sub = fPanel->SubPanel(); });
	ASSERT_TRUE(sub.IsValid());
	// Another one closes the first.
	BMessage glow('LFXs');
	glow.AddInt32("QVEL:Mask", 8);
	fPanel->PostMessage(&glow);
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_TRUE(WaitGone(sub));
	Locked(fPanel, [&] { sub = fPanel->SubPanel(); });
	ASSERT_TRUE(sub.IsValid());
	sub.SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitGone(sub));
}


TEST_F(LayerPanelWindowTest, BurstOfOpacityMessagesChangesTheLayerOnce)
{
	QVUserLayer* layer = Child(1);
	CountingPanel counter;
	counter.target = fPanel;
	fPanelDispatcher.panel = &counter;
	// With the panel locked, the hundred messages pile up behind the new slider value and are read
	// together after Unlock. 40 % of 255 is 102.
	ASSERT_TRUE(static_cast<BWindow*>(fPanel)->Lock());
	fPanel->OpacitySlider()->SetValue(40);
	for (int32 i = 0; i < 100; i++)
		fPanel->PostMessage('opac');
	static_cast<BWindow*>(fPanel)->Unlock();
	ASSERT_TRUE(SyncLooper(fPanel));
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_EQ(102, layer->OpacityEnvelop()->Value());
	EXPECT_EQ(1, counter.notices) << "one change reached the layer";
	// The counter is a local and ends before TearDown, so the dispatcher must stop pointing to it.
	fPanelDispatcher.panel = fPanel;
}


TEST_F(LayerPanelWindowTest, PropertiesItemOpensThePropertiesPanelOnTheSelectedLayer)
{
	Child(1)->SetName("Middle");
	fPanel->PostMessage('LPrp');
	ASSERT_TRUE(SyncLooper(fPanel));
	BMessenger sub;
	Locked(fPanel, [&] { sub = fPanel->SubPanel(); });
	ASSERT_TRUE(sub.IsValid());
	LayerEditPanel* properties = dynamic_cast<LayerEditPanel*>(sub.Target(nullptr));
	ASSERT_NE(nullptr, properties);
	EXPECT_EQ(Child(1)->ID(), properties->LayerID());
	// The effects panel replaces it.
	BMessage glow('LFXs');
	glow.AddInt32("QVEL:Mask", 8);
	fPanel->PostMessage(&glow);
	ASSERT_TRUE(SyncLooper(fPanel));
	// Wait for the first panel before `sub` is overwritten, as nothing else here still refers to
	// it.
	EXPECT_TRUE(WaitGone(sub));
	Locked(fPanel, [&] { sub = fPanel->SubPanel(); });
	sub.SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitGone(sub));
}
