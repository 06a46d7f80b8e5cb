// The Objects panel: rows in reverse child order, reordering, the
// document's notices, the rows' cells and drops, the information area, and
// the effects and filter panels opened for the selected object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "Bitmap.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "QVMessage.h"
#include "PathMapping.h"
#include "PopUpMenu.h"
#include "Window.h"
#include "QVEffectLayer.h"
#include "QVEffectPanel.h"
#include "QVFilterManager.h"
#include "QVFilterPanel.h"
#include "QVListColumn.h"
#include "QVObjectLayer.h"
#include "QVObjectList.h"
#include "QVObjectPanel.h"
#include "QVPanelButtons.h"
#include "QVPanelKit.h"
#include "QVPopSliderString.h"
#include "QVPrefSetting.h"
#include "QVStandInPanels.h"
#include "QVStatusText.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVVandoralFilter.h"
#include "QVViewerLayer.h"

using namespace document_test;

namespace {

std::vector<uint32> sSent;

void
record_sent(QVLayer*, uint32 what)
{
	sSent.push_back(what);
}


// The recording dispatcher with a real window as the tool inspector.
class InspectorDispatcher : public RecordingDispatcher {
public:
	QVPanelWindow* FillerPanel() override { return inspector; }
	QVStandInPanel* inspector = nullptr;
};


class ObjectPanelTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		delete qv_pref_settings;
		qv_pref_settings = new QVPrefSetting();
		fInspector = new QVStandInPanel('vxFp', "Tool Inspector", 30, 1);
		fInspector->Show();
		fDispatcher2.inspector = fInspector;
		qv_dispatcher = &fDispatcher2;
		fDocument = WhiteDocument(QVRect<int32>(0, 0, 399, 299), &fTools);
		fDispatcher2.Documents()->AddItem(fDocument);
		fRoot = fDocument->ViewerLayer();
		fLayer = static_cast<QVUserLayer*>(fRoot->ChildAt(0));
		fRoot->SetCurrentUserLayer(fLayer);
		fA = Draw(10, 10, 20, 20, "A");
		fB = Draw(40, 10, 20, 20, "B");
		fC = Draw(70, 10, 20, 20, "C");
		fPanel = new ObjectPanelWindow(400, QV_PANEL_RIGHT);
		BMessage layer('SLay');
		layer.AddPointer("Layer", fLayer);
		layer.AddPointer("Document", fDocument);
		layer.AddPointer("Window", nullptr);
		Send(layer);
		sSent.clear();
		ObjectListItem::SetSender(&record_sent);
	}

	void TearDown() override
	{
		ObjectListItem::SetSender(nullptr);
		if (fPanel->Lock())
			fPanel->Quit();
		if (fInspector->Lock())
			fInspector->Quit();
		delete fDocument;
		qv_toolstate = nullptr;
		delete qv_pref_settings;
		qv_pref_settings = nullptr;
		DocumentTest::TearDown();
	}

	QVObjectLayer* Draw(double left, double top, double width, double height,
		const char* name)
	{
		fTools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		QVObjectLayer* object = fTools.InstantiateLayerForTool(
			int32(fDocument->GetUniqueID()), name);
		fLayer->AddChild(object, true);
		object->MouseDown(QVPoint<double>(left, top), 1, 1, 0);
		object->MouseHold(QVPoint<double>(left + width, top + height), 1, 0);
		object->MouseUp(QVPoint<double>(left + width, top + height), 0);
		object->SetObjectMode(QV_OBJECT_IDLE, true);
		return object;
	}

	void Send(BMessage message)
	{
		fPanel->PostMessage(&message, fPanel);
		ASSERT_TRUE(SyncLooper(fPanel));
	}

	void Notify(QVMessage message)
	{
		ASSERT_TRUE(fPanel->Lock());
		fPanel->MessageReceived(&message);
		fPanel->Unlock();
	}

	// The objects of the rows, top to bottom.
	std::vector<QVLayer*> Rows()
	{
		std::vector<QVLayer*> rows;
		if (!fPanel->Lock())
			return rows;
		ObjectListView* list = fPanel->List();
		for (int32 i = 0; i < list->CountItems(); i++) {
			ObjectListItem* row = dynamic_cast<ObjectListItem*>(list->ItemAt(i));
			rows.push_back(row != nullptr ? row->Layer() : nullptr);
		}
		fPanel->Unlock();
		return rows;
	}

	void Select(int32 row)
	{
		ASSERT_TRUE(fPanel->Lock());
		fPanel->List()->Select(row, true);
		fPanel->Unlock();
		ASSERT_TRUE(SyncLooper(fPanel));
	}

	int32 Selection()
	{
		int32 selection = -2;
		if (fPanel->Lock()) {
			selection = fPanel->List()->CurrentSelection();
			fPanel->Unlock();
		}
		return selection;
	}

	QVToolState fTools;
	InspectorDispatcher fDispatcher2;
	QVStandInPanel* fInspector = nullptr;
	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	QVUserLayer* fLayer = nullptr;
	QVObjectLayer* fA = nullptr;
	QVObjectLayer* fB = nullptr;
	QVObjectLayer* fC = nullptr;
	ObjectPanelWindow* fPanel = nullptr;
};

} // namespace


TEST(ObjectDrop, ChildIndexesOfADroppedRow)
{
	const struct {
		int32 rows, dragged, target, from, to;
	} cases[] = {
		// The back-most of four onto the front row: before position 4.
		{4, 3, 0, 0, 4},
		// Below the last row: the back-most place.
		{4, 3, 4, 0, 0},
		{4, 0, 2, 3, 2},
	};
	for (const auto& c : cases) {
		int32 from, to;
		qv_object_drop_move(c.rows, c.dragged, c.target, &from, &to);
		EXPECT_EQ(c.from, from) << c.dragged << " " << c.target;
		EXPECT_EQ(c.to, to) << c.dragged << " " << c.target;
	}
}


TEST_F(ObjectPanelTest, InformationShowsBoundsWidthAndHeight)
{
	ObjectInformation* info = fPanel->Information();
	const struct {
		QVRect<int32> bounds;
		const char* texts[6];
	} cases[] = {
		{{10, 20, 29, 39}, {"10", "20", "29", "39", "20", "20"}},
		{{-5, -7, 4, 2}, {"-5", "-7", "4", "2", "10", "10"}},
		{{3, 3, 3, 3}, {"3", "3", "3", "3", "1", "1"}},
	};
	ASSERT_TRUE(fPanel->Lock());
	for (const auto& c : cases) {
		info->SetTool("Rectangle", c.bounds);
		EXPECT_STREQ("Rectangle", info->ObjectDisplay()->Text(0)->Label());
		for (int32 i = 0; i < 6; i++) {
			EXPECT_STREQ(c.texts[i], info->ObjectDisplay()->Text(1 + i)->Label())
				<< c.bounds.left << " " << i;
		}
	}
	fPanel->Unlock();
}


TEST_F(ObjectPanelTest, RowsInReverseOrderAndReordering)
{
	EXPECT_EQ((std::vector<QVLayer*>{fC, fB, fA}), Rows());
	// B to the front: from child 1 to before position 3.
	Select(1);
	Send(BMessage('mUpT'));
	EXPECT_EQ((std::vector<QVLayer*>{fB, fC, fA}), Rows());
	EXPECT_EQ(fB, fLayer->ChildAt(2));
	EXPECT_EQ(0, Selection());
	// The front row cannot go up; its buttons are off.
	Send(BMessage('mUp1'));
	EXPECT_EQ((std::vector<QVLayer*>{fB, fC, fA}), Rows());
	ASSERT_TRUE(fPanel->Lock());
	EXPECT_FALSE(fPanel->MoveButton(0)->IsEnabled());
	EXPECT_TRUE(fPanel->MoveButton(3)->IsEnabled());
	fPanel->Unlock();

	// Shift + Up on C, with other modifiers held too.
	Select(1);
	ASSERT_TRUE(fPanel->Lock());
	const char up[2] = {30, 0};
	EXPECT_TRUE(fPanel->List()->KeyDown(up, 1 | 2 | 4, 0));
	fPanel->Unlock();
	ASSERT_TRUE(SyncLooper(fPanel));
	EXPECT_EQ((std::vector<QVLayer*>{fC, fB, fA}), Rows());
	EXPECT_EQ(0, Selection());

	// A dropped row: A (row 2) onto row 0.
	BMessage move('move');
	move.AddInt32("from", 0);
	move.AddInt32("to", 3);
	Send(move);
	EXPECT_EQ((std::vector<QVLayer*>{fA, fC, fB}), Rows());
}


TEST_F(ObjectPanelTest, DocumentNoticesKeepTheRowsInStep)
{
	// An object already listed adds no row and leaves events on.
	QVMessage added('oADD');
	added.AddPointer("Object", fA);
	Notify(added);
	EXPECT_EQ(3u, Rows().size());
	EXPECT_EQ(-1, Selection());
	ASSERT_TRUE(fPanel->Lock());
	EXPECT_TRUE(fPanel->List()->EventsEnabled());
	fPanel->Unlock();

	QVMessage locked('oLOC');
	locked.AddPointer("Object", fB);
	Notify(locked);
	ASSERT_TRUE(fPanel->Lock());
	EXPECT_TRUE(dynamic_cast<ObjectListItem*>(
		fPanel->List()->ItemAt(1))->IsLocked());
	fPanel->Unlock();

	// Double click: the tool inspector is asked to edit the object.
	Select(0);
	Send(BMessage('edit'));
	ASSERT_TRUE(SyncLooper(fInspector));
	BMessage edit = fInspector->LastReceived(3);
	void* object = nullptr;
	EXPECT_EQ(B_OK, edit.FindPointer("QVObjectLayer", &object));
	EXPECT_EQ(fC, object);

	ASSERT_TRUE(fPanel->Lock());
	fPanel->OpacityEntry()->SetValue(40);
	fPanel->Unlock();
	Notify(QVMessage('noDc'));
	EXPECT_TRUE(Rows().empty());
	ASSERT_TRUE(fPanel->Lock());
	EXPECT_FLOAT_EQ(100.0f, fPanel->OpacityEntry()->Value());
	fPanel->Unlock();
}


TEST_F(ObjectPanelTest, QueuedLayerOfAClosedDocumentIsIgnored)
{
	// A second document's layer is queued while the panel is busy; the
	// document closes (leaving the open documents, as the dispatcher does,
	// with the panel locked) before the panel reads the message.
	QVLayerDocument* other = WhiteDocument(QVRect<int32>(0, 0, 99, 99),
		&fTools);
	fDispatcher2.Documents()->AddItem(other);
	QVUserLayer* otherLayer
		= static_cast<QVUserLayer*>(other->ViewerLayer()->ChildAt(0));
	ASSERT_TRUE(fPanel->Lock());
	BMessage layer('SLay');
	layer.AddPointer("Layer", otherLayer);
	layer.AddPointer("Document", other);
	layer.AddPointer("Window", nullptr);
	fPanel->PostMessage(&layer, fPanel);
	fDispatcher2.Documents()->RemoveItem(
		fDispatcher2.Documents()->IndexOf(other));
	fPanel->Unlock();
	delete other;
	ASSERT_TRUE(SyncLooper(fPanel));

	// The panel still shows the open document's layer and works on it.
	ASSERT_TRUE(fPanel->Lock());
	EXPECT_EQ(fLayer, fPanel->CurrentLayer());
	EXPECT_EQ(3, fPanel->List()->CountItems());
	fPanel->Unlock();
	Send(BMessage('frme'));

	// An open document's layer still reaches it.
	BMessage again('SLay');
	again.AddPointer("Layer", fLayer);
	again.AddPointer("Document", fDocument);
	again.AddPointer("Window", nullptr);
	Send(again);
	ASSERT_TRUE(fPanel->Lock());
	EXPECT_EQ(fLayer, fPanel->CurrentLayer());
	EXPECT_EQ(3, fPanel->List()->CountItems());
	fPanel->Unlock();
}


TEST_F(ObjectPanelTest, EyeAndPadlockCellsByColumnWidth)
{
	ASSERT_TRUE(fPanel->Lock());
	ObjectListItem* row = dynamic_cast<ObjectListItem*>(
		fPanel->List()->ItemAt(1));
	ASSERT_NE(nullptr, row);
	EXPECT_FALSE(row->MouseDown(QVPoint<int32>(14, 5), 1, 1));
	EXPECT_TRUE(row->IsHidden());
	EXPECT_FALSE(row->MouseDown(QVPoint<int32>(15, 5), 1, 1));
	EXPECT_FALSE(row->MouseDown(QVPoint<int32>(30, 5), 1, 1));
	row->MouseDown(QVPoint<int32>(31, 5), 1, 1);
	// Within 2 pixels no drag starts; 3 pixels away one does.
	row->MouseHold(QVPoint<int32>(33, 7), 1);
	EXPECT_FALSE(row->DragStarted());
	fPanel->Unlock();
	EXPECT_EQ((std::vector<uint32>{'oHID', 'oLOC', 'oLOC'}), sSent);
}


namespace {

// The dark pixels of the front row's name cell in the panel's pixels,
// after the front object (C) was renamed `name`.
int32
name_ink(ObjectPanelWindow* panel, QVObjectLayer* object, const char* name)
{
	object->SetName(name);
	QVMessage renamed('oREN');
	renamed.AddPointer("Object", object);
	if (!panel->Lock())
		return -1;
	panel->MessageReceived(&renamed);
	panel->Unlock();
	if (!SyncLooper(panel) || !panel->Lock())
		return -1;
	ObjectListView* list = panel->List();
	const QVRect<int32> row = list->ItemRect(0);
	const int32 left = row.left + list->ColumnAt(0)->Width()
		+ list->ColumnAt(1)->Width() + 2;
	const QVPoint<int32> from = list->ConvertToListView(
		QVPoint<int32>(left, row.top + 1));
	const QVPoint<int32> to = list->ConvertToListView(
		QVPoint<int32>(row.right - 2, row.bottom - 1));
	const BBitmap* pixels = panel->_BackingStore();
	int32 ink = 0;
	for (int32 y = from.y; y <= to.y; y++) {
		const uint8* line = static_cast<const uint8*>(pixels->Bits())
			+ size_t(y) * pixels->BytesPerRow();
		for (int32 x = from.x; x <= to.x; x++) {
			const uint8* pixel = line + size_t(x) * 4;
			if (pixel[0] < 100 && pixel[1] < 100 && pixel[2] < 100)
				ink++;
		}
	}
	panel->Unlock();
	return ink;
}

}	// namespace


// A name is shown as typed: one that looks like a style tag is drawn as
// its letters, not read as a switch to bold.
TEST_F(ObjectPanelTest, NamesThatLookLikeTagsAreDrawnAsTyped)
{
	const int32 plain = name_ink(fPanel, fC, "");
	const int32 tagged = name_ink(fPanel, fC, "<BOLD></BOLD>");
	ASSERT_GE(plain, 0);
	EXPECT_GT(tagged, plain + 20);
}


namespace {

// A filter that only has a name.
class PlainFilter : public QVVandoralFilter {
public:
	const char* Name() override { return "Plain"; }
	int32 Type() override { return 2; }
	QVGenericFilter* Duplicate() override { return new PlainFilter(); }
};

}	// namespace


TEST_F(ObjectPanelTest, EffectsAndFilterMessagesOpenThePanelsForTheSelectedObject)
{
	QVPanelKit::Install();
	Select(1);
	BMessage effects('OFXs');
	effects.AddInt32("QVEL:Mask", QV_EFFECT_INNER_GLOW);
	Send(effects);
	ASSERT_TRUE(fPanel->Lock());
	EffectPanel* effectPanel = dynamic_cast<EffectPanel*>(fPanel->SubPanel());
	fPanel->Unlock();
	ASSERT_NE(nullptr, effectPanel);
	EXPECT_EQ(fB->ID(), effectPanel->LayerID());

	// A filter opens in place of the effects panel, on a copy of the filter.
	PlainFilter filter;
	BMessage filterMessage('OFlt');
	filterMessage.AddPointer("Filter", &filter);
	Send(filterMessage);
	ASSERT_TRUE(fPanel->Lock());
	QVFilterPanel* filterPanel = dynamic_cast<QVFilterPanel*>(
		fPanel->SubPanel());
	fPanel->Unlock();
	ASSERT_NE(nullptr, filterPanel);
	EXPECT_EQ(fB->ID(), filterPanel->TargetID());

	// Another selection: the next panel is for that object.
	Select(2);
	Send(effects);
	ASSERT_TRUE(fPanel->Lock());
	effectPanel = dynamic_cast<EffectPanel*>(fPanel->SubPanel());
	fPanel->Unlock();
	ASSERT_NE(nullptr, effectPanel);
	EXPECT_EQ(fA->ID(), effectPanel->LayerID());

	ASSERT_TRUE(fPanel->Lock());
	fPanel->PrepareToQuit();
	EXPECT_EQ(nullptr, fPanel->SubPanel());
	fPanel->Unlock();
	ObjectPanelWindow::SetSubPanelMaker(nullptr);
}


namespace {

// What the sub-panel maker was last asked for.
struct MadeSubPanel {
	std::string filter;
	bool merge = false;
	int32 calls = 0;
};
MadeSubPanel sMade;

BWindow*
record_sub_panel(QVObjectLayer*, int32, QVGenericFilter* filter, bool merge)
{
	sMade.filter = filter != nullptr ? filter->Name() : "";
	sMade.merge = merge;
	sMade.calls++;
	delete filter;
	return nullptr;
}


std::vector<std::string>
labels(BMenu* menu)
{
	std::vector<std::string> found;
	for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++)
		found.push_back(menu->ItemAt(i)->Label());
	return found;
}

}	// namespace


// The Options menu lists the filter manager's categories that hold filters
// (the test add-ons: "Color" with Invert, "Other" with Plain and
// Forty-two), under "Apply Filter" and as the composite "Filter" submenu;
// choosing an item opens a filter panel on a copy of that filter, applied
// or as the merge filter.
TEST_F(ObjectPanelTest, OptionsMenuOffersTheFilterCategories)
{
	char pattern[] = "/tmp/object-panel-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(pattern));
	PathMapping::SetRootForTesting(pattern);
	PathMapping::Mount(PathMapping::AppFolder(), TEST_FILTER_FOLDER);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	qv_filter_manager = new QVFilterManager();
	qv_filter_manager->Load();
	testing::internal::GetCapturedStdout();
	testing::internal::GetCapturedStderr();

	ObjectPanelWindow* panel = new ObjectPanelWindow(400, QV_PANEL_RIGHT);
	ASSERT_TRUE(panel->Lock());
	BMenu* options = panel->OptionsButton()->Menu();
	EXPECT_EQ((std::vector<std::string>{"Duplicate", "Delete", "", "Flatten",
		"", "Effects", "Apply Filter", "Composite Method"}), labels(options));
	BMenu* apply = options->SubmenuAt(6);
	ASSERT_NE(nullptr, apply);
	EXPECT_EQ((std::vector<std::string>{"Color", "Other"}), labels(apply));
	EXPECT_EQ((std::vector<std::string>{"Invert\xE2\x80\xA6"}),
		labels(apply->SubmenuAt(0)));
	EXPECT_EQ((std::vector<std::string>{"Plain\xE2\x80\xA6",
		"Forty-two\xE2\x80\xA6"}), labels(apply->SubmenuAt(1)));
	BMenu* composite = options->SubmenuAt(7);
	ASSERT_NE(nullptr, composite);
	ASSERT_EQ(20, composite->CountItems());
	EXPECT_STREQ("Over", composite->ItemAt(18)->Label());
	BMenu* mergeFilter = composite->SubmenuAt(19);
	ASSERT_NE(nullptr, mergeFilter);
	EXPECT_STREQ("Filter", mergeFilter->Name());
	EXPECT_EQ((std::vector<std::string>{"Color", "Other"}),
		labels(mergeFilter));
	BMenuItem* invert = apply->SubmenuAt(0)->ItemAt(0);
	BMenuItem* plain = mergeFilter->SubmenuAt(1)->ItemAt(0);
	void* prototype = nullptr;
	ASSERT_EQ(B_OK, plain->Message()->FindPointer("Filter", &prototype));
	EXPECT_EQ(qv_filter_manager->FilterListAt(13)->filters->ItemAt(0),
		prototype);
	panel->Unlock();

	// An object of a layer: its row selected, then each item chosen.
	ObjectPanelWindow::SetSubPanelMaker(&record_sub_panel);
	BMessage layer('SLay');
	layer.AddPointer("Layer", fLayer);
	layer.AddPointer("Document", fDocument);
	layer.AddPointer("Window", nullptr);
	panel->PostMessage(&layer, panel);
	ASSERT_TRUE(SyncLooper(panel));
	ASSERT_TRUE(panel->Lock());
	panel->List()->Select(0, true);
	panel->Unlock();
	ASSERT_TRUE(SyncLooper(panel));
	sMade = MadeSubPanel();
	invert->Invoke();
	ASSERT_TRUE(SyncLooper(panel));
	EXPECT_EQ(1, sMade.calls);
	EXPECT_EQ("Invert", sMade.filter);
	EXPECT_FALSE(sMade.merge);
	plain->Invoke();
	ASSERT_TRUE(SyncLooper(panel));
	EXPECT_EQ(2, sMade.calls);
	EXPECT_EQ("Plain", sMade.filter);
	EXPECT_TRUE(sMade.merge);

	ASSERT_TRUE(panel->Lock());
	panel->Quit();
	ObjectPanelWindow::SetSubPanelMaker(nullptr);
	// The filters' code belongs to the add-ons the manager unloads.
	delete qv_filter_manager;
	qv_filter_manager = nullptr;
	PathMapping::SetRootForTesting(nullptr);
	ASSERT_EQ(0, system((std::string("rm -rf '") + pattern + "'").c_str()));
}
