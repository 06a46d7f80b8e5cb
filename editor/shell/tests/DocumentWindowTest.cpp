// The document window and its canvas view in the running editor: the
// window's gadgets and title, the view's geometry, zoom and scroll bars,
// the tiles of a redraw, presses tracked to their release (click counting,
// drawing an object, dragging a limit), the marching ants' outline, the
// main menu, and a drawing saved and opened again.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AlertScript.h"
#include "EventInjector.h"
#include "FilePanelScript.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "MessageQueue.h"
#include "MouseScript.h"
#include "PixelProbe.h"
#include "QVAppDocumentWindow.h"
#include "QVArrowSlider.h"
#include "QVBitmap.h"
#include "QVBitmapLayer.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVDocumentView.h"
#include "QVEventManager.h"
#include "QVFeatherBox.h"
#include "QVLabeledString.h"
#include "QVRaster.h"
#include "QVStatusText.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "ShellFixture.h"
#include "SnoozeScript.h"
#include "String.h"

namespace {

class DocumentWindowTest : public ShellTest {
protected:
	void SetUp() override
	{
		QVDocumentView::SetClickIntervalForTesting(300000);
		ShellTest::SetUp();
		ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
		fDocument = DocumentAt(0);
		ASSERT_NE(nullptr, fDocument);
		fWindow = dynamic_cast<QVAppDocumentWindow*>(fDocument->ViewerAt(0));
		ASSERT_NE(nullptr, fWindow);
		fView = fWindow->DocumentView();
	}

	void TearDown() override
	{
		ShellTest::TearDown();
		QVDocumentView::SetClickIntervalForTesting(-1);
	}

	// A press at a view point, tracked through the script's steps; the
	// tracking loops' 8 ms sleeps between reads are taken over. Answers how
	// many sleeps and mouse reads the press took.
	// `clicks` is the display's count of the press.
	std::pair<int32, int32> Press(BPoint where, std::vector<MouseScript::Step> steps,
		uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1)
	{
		SnoozeScript sleeps(8000);
		MouseScript script(steps);
		BPoint inWindow = where;
		if (!fWindow->Lock()) {
			ADD_FAILURE() << "the window could not be locked";
			return {0, 0};
		}
		inWindow = fView->ConvertToParent(where);
		for (BView* parent = fView->Parent(); parent != nullptr;
				parent = parent->Parent())
			inWindow = parent->ConvertToParent(inWindow);
		fWindow->Unlock();
		EventInjector injector(fWindow);
		injector.MouseDown(inWindow, buttons, clicks);
		EXPECT_TRUE(injector.Sync());
		return {sleeps.Count(), script.Reads()};
	}

	// Posts a command to the view and waits for it and for the zoom pop-up's
	// message it may send on.
	void ToView(uint32 what)
	{
		BMessage message(what);
		fWindow->PostMessage(&message, fView);
		ASSERT_TRUE(SyncLooper(fWindow));
		ASSERT_TRUE(SyncLooper(fWindow));
	}

	QVLayerDocument* fDocument = nullptr;
	QVAppDocumentWindow* fWindow = nullptr;
	QVDocumentView* fView = nullptr;
};


BMenuItem*
find_item(BMenu* menu, const char* label)
{
	for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Label() != nullptr && strcmp(item->Label(), label) == 0)
			return item;
		if (BMenuItem* inner = find_item(item->Submenu(), label))
			return inner;
	}
	return nullptr;
}

} // namespace


TEST_F(DocumentWindowTest, WindowShowsTitleZoomOverscanAndStatus)
{
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ("Untitled 1 : 1", fWindow->Title());
	EXPECT_STREQ("100%",
		zoom_settings[fWindow->ZoomCycle()->CurrentSelection()].label);
	EXPECT_EQ(14, fWindow->ZoomCycle()->CountLabels());
	EXPECT_TRUE(fWindow->OverscanBox()->Value());
	EXPECT_STREQ("Ready.", fWindow->Status()->Label());
	// A quit request never closes the window: it asks the dispatcher.
	EXPECT_FALSE(fWindow->QuitRequested());
	fWindow->Unlock();

	// A second view of the document is titled with its slot plus one.
	fDocument->SetName("Drawing");
	BMessage view('vxCv');
	view.AddPointer("document", fDocument);
	view.AddPointer("documentwindow", static_cast<QVDocumentWindow*>(fWindow));
	Dispatch(view);
	QVAppDocumentWindow* second
		= dynamic_cast<QVAppDocumentWindow*>(fDocument->ViewerAt(1));
	ASSERT_NE(nullptr, second);
	ASSERT_TRUE(second->Lock());
	EXPECT_STREQ("Drawing : 2", second->Title());
	second->Unlock();
}


TEST_F(DocumentWindowTest, GeometryScrollBarsAndZoom)
{
	fDocument->SetFrame(QVRect<int32>(0, 0, 99, 99), 0);
	ASSERT_TRUE(fWindow->Lock());
	// 800 pixels wide: the centre moves within -113..212.
	fView->ResizeTo(799, 599);
	fView->UpdateScrollBars();
	QVArrowSlider* bottom = fWindow->SliderBottom();
	EXPECT_FLOAT_EQ(-113, bottom->MinValue());
	EXPECT_FLOAT_EQ(212, bottom->MaxValue());
	EXPECT_NEAR(799.0 / 1123.0, bottom->ViewValue(), 1e-5);
	EXPECT_TRUE(bottom->IsEnabled());
	// Wider than canvas and margins: the bar is off, the centre at 0.
	fView->ResizeTo(1199, 599);
	fView->UpdateScrollBars();
	EXPECT_FALSE(bottom->IsEnabled());
	EXPECT_EQ(0, fView->CenterX());

	// Level 0 is a pure shift; 400 % covers the last pixel whole.
	fView->ResizeTo(399, 399);
	EXPECT_DOUBLE_EQ(200, fView->BitmapToView(QVPoint<double>(fView->CenterX(),
		0)).x);
	fWindow->Unlock();

	ToView('ZoIn');
	ToView('ZoIn');
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(3, fView->Zoom());
	QVRect<double> pixel = fView->BitmapToView(QVRect<double>(10, 10, 10, 10));
	EXPECT_DOUBLE_EQ(pixel.left + 3, pixel.right);
	EXPECT_EQ(0.75, fView->KnobSize());
	fWindow->ZoomCycle()->SetCurrentSelection(8);
	fWindow->Unlock();
	ToView('ZOOM');
	EXPECT_EQ(QVPoint<int32>(-1, 0),
		fView->ConvertToZoom(QVPoint<double>(-0.3, 0.2)));

	// The zoom saturates at both ends and still applies the level.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->ZoomCycle()->SetCurrentSelection(13);
	fWindow->Unlock();
	ToView('ZoIn');
	EXPECT_EQ(63, fView->Zoom());
	ASSERT_TRUE(fWindow->Lock());
	fWindow->ZoomCycle()->SetCurrentSelection(0);
	fWindow->Unlock();
	ToView('Zout');
	EXPECT_EQ(-63, fView->Zoom());
}


TEST_F(DocumentWindowTest, RedrawIsCutIntoTilesAndDecorationsAreFramed)
{
	ASSERT_TRUE(fWindow->Lock());
	fView->ResizeTo(1100, 700);
	fView->Draw(BRect(0, 0, 1023, 600));
	EXPECT_EQ((std::vector<QVRect<int32> >{QVRect<int32>(0, 0, 511, 511),
		QVRect<int32>(512, 0, 1023, 511), QVRect<int32>(0, 512, 511, 600),
		QVRect<int32>(512, 512, 1023, 600)}), fView->LastTiles());
	fWindow->Unlock();
}


// A change of the layers while the window's thread is busy (its first
// draw, a menu) is drawn once the window is free: a picture loaded beside
// the empty canvas's first draw stayed unseen, the window showing the
// empty board, when its redraw was dropped after 80 ms.
TEST_F(DocumentWindowTest, ChangeWhileTheWindowIsBusyIsDrawnWhenItIsFree)
{
	ASSERT_TRUE(fWindow->Lock());
	const QVPoint<double> centre = fView->BitmapToView(QVPoint<double>(0, 0));
	const BPoint where = fWindow->ConvertFromScreen(fView->ConvertToScreen(
		BPoint(float(centre.x), float(centre.y))));
	fWindow->Unlock();
	const rgb_color red = {255, 0, 0, 255};
	ASSERT_FALSE(PixelProbe::SameColor(red,
		PixelProbe::WindowPixel(fWindow, int32(where.x), int32(where.y))));

	// Another thread holds the window as its own thread does while it
	// draws, until the picture was added.
	std::mutex lock;
	std::condition_variable changed;
	bool held = false;
	bool added = false;
	std::thread busy([&] {
		fWindow->Lock();
		std::unique_lock<std::mutex> hold(lock);
		held = true;
		changed.notify_all();
		changed.wait(hold, [&] { return added; });
		hold.unlock();
		fWindow->Unlock();
	});
	{
		std::unique_lock<std::mutex> hold(lock);
		changed.wait(hold, [&] { return held; });
	}

	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, 63, 63));
	for (int32 y = 0; y < 64; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(
			raster->Bits()) + y * raster->BytesPerRow());
		std::fill(row, row + 64, 0xFFFF0000u);
	}
	QVViewerLayer* root = fDocument->ViewerLayer();
	ASSERT_TRUE(root->LockHirarchy());
	root->BeginInvalidate();
	root->ChildAt(0)->AddChild(new QVBitmapLayer(
		int32(fDocument->GetUniqueID()), raster, "Red",
		QVPoint<int32>(-32, -32)), true);
	root->EndInvalidate();
	root->UnlockHirarchy();
	{
		std::lock_guard<std::mutex> hold(lock);
		added = true;
	}
	changed.notify_all();
	busy.join();

	EXPECT_TRUE(WaitForCondition([&] {
		return PixelProbe::SameColor(red, PixelProbe::WindowPixel(fWindow,
			int32(where.x), int32(where.y)));
	}));
}


TEST_F(DocumentWindowTest, PressesCountClicksWithinDistanceAndInterval)
{
	qv_toolstate->SetSelectedTool(QV_TOOL_VECTOR_SELECTION, false);
	const std::vector<MouseScript::Step> none;
	const uint32 left = B_PRIMARY_MOUSE_BUTTON;
	Press(BPoint(100, 100), {{BPoint(100, 100), 0}}, left, 1);
	EXPECT_EQ(1, fView->ClickCount());
	Press(BPoint(101.5, 100), {{BPoint(101.5, 100), 0}}, left, 2);
	EXPECT_EQ(2, fView->ClickCount());
	// Further than the view's own distance, though the display counted on.
	Press(BPoint(104, 100), {{BPoint(104, 100), 0}}, left, 3);
	EXPECT_EQ(1, fView->ClickCount());
	Press(BPoint(104, 100), {{BPoint(104, 100), 0}}, left, 4);
	EXPECT_EQ(2, fView->ClickCount());
	// After the interval the count starts again.
	ASSERT_TRUE(WaitForCondition([this] { return fView->ClickCount() == 0; }));
	Press(BPoint(104, 100), {{BPoint(104, 100), 0}}, left, 1);
	EXPECT_EQ(1, fView->ClickCount());
	// A count the view cleared (a double click that did its work) starts
	// again at the next press.
	Press(BPoint(104, 100), {{BPoint(104, 100), 0}}, left, 2);
	EXPECT_EQ(2, fView->ClickCount());
	ASSERT_TRUE(fWindow->Lock());
	fView->ClearClicks();
	fWindow->Unlock();
	Press(BPoint(104, 100), {{BPoint(104, 100), 0}}, left, 3);
	EXPECT_EQ(1, fView->ClickCount());
	Press(BPoint(104, 100), {{BPoint(104, 100), 0}}, left, 4);
	EXPECT_EQ(2, fView->ClickCount());
}

// The display counts a double click on the times it took the presses in; a
// window whose thread got to the second press only after the view's own
// click interval (a busy machine) still takes it as the second click.
TEST_F(DocumentWindowTest, APressTheDisplayCountsAsTheSecondClickIsOneWhenTakenLate)
{
	qv_toolstate->SetSelectedTool(QV_TOOL_VECTOR_SELECTION, false);
	const uint32 left = B_PRIMARY_MOUSE_BUTTON;
	Press(BPoint(100, 100), {{BPoint(100, 100), 0}}, left, 1);
	EXPECT_EQ(1, fView->ClickCount());
	ASSERT_TRUE(WaitForCondition([this] { return fView->ClickCount() == 0; }));
	Press(BPoint(100.5, 100), {{BPoint(100.5, 100), 0}}, left, 2);
	EXPECT_EQ(2, fView->ClickCount());
}


TEST_F(DocumentWindowTest, RectangleToolDrawsAndTheDrawingIsSavedAndReopened)
{
	qv_toolstate->SetSelectedTool(QV_TOOL_RECTANGLE, false);
	EXPECT_EQ(0, fDocument->CountObjects());
	Press(BPoint(100, 100), {{BPoint(100, 100), 1}, {BPoint(150, 130), 1},
		{BPoint(200, 180), 1}, {BPoint(200, 180), 0}});
	EXPECT_EQ(1, fDocument->CountObjects());

	FilePanelScript panels;
	panels.Save("/boot/home", "rectangle.vx");
	ASSERT_TRUE(fWindow->Lock());
	BMenuItem* saveAs = find_item(fWindow->MainMenu(), "Save As\xE2\x80\xA6");
	ASSERT_NE(nullptr, saveAs);
	saveAs->Invoke();
	fWindow->Unlock();
	SyncLooper(Dispatcher());
	SyncLooper(Dispatcher());
	ASSERT_TRUE(WaitForCondition([this] {
		return std::filesystem::exists(Real("/boot/home/rectangle.vx"));
	}));
	ASSERT_TRUE(WaitForCondition([] { return !Dispatcher()->IsSaveInProgress(); }));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ("rectangle.vx : 1", fWindow->Title());
	fWindow->Unlock();

	BMessage open('vxRo');
	open.AddString("path", "/boot/home/rectangle.vx");
	BString error;
	ASSERT_TRUE(Dispatcher()->Lock());
	QVLayerDocument* again = QVLayerDocument::Load("/boot/home/rectangle.vx",
		"rectangle.vx", false, &error);
	Dispatcher()->Unlock();
	ASSERT_NE(nullptr, again) << error.String();
	EXPECT_EQ(1, again->CountObjects());
	EXPECT_EQ(fDocument->Frame(), again->Frame());
}


TEST_F(DocumentWindowTest, RightLimitDragIsHeldAndUndoneInOneStep)
{
	const QVRect<int32> before = fDocument->Frame();
	ASSERT_TRUE(fWindow->Lock());
	fView->LockAnchors(false);
	QVPoint<double> limit = fView->BitmapToView(QVPoint<double>(
		before.right + 1, 0));
	QVPoint<double> target = fView->BitmapToView(QVPoint<double>(300.7, 0));
	// Beyond the left edge: held one pixel short of it.
	QVPoint<double> across = fView->BitmapToView(QVPoint<double>(
		before.left - 40, 0));
	fWindow->Unlock();
	const int32 steps = fDocument->UndoManager()->UndoStackSize();

	// The drag sleeps once between two reads of the mouse, until the release.
	const auto [sleeps, reads] = Press(BPoint(floor(limit.x), 50),
		{{BPoint(floor(limit.x), 50), 1},
		{BPoint(float(floor(target.x)), 60), 1},
		{BPoint(float(floor(target.x)), 60), 0}});
	EXPECT_GE(reads, 3);
	EXPECT_EQ(reads - 1, sleeps);
	ASSERT_TRUE(fWindow->Lock());
	const double dropped = fView->ViewToBitmap(QVPoint<double>(
		floor(target.x), 0)).x;
	fWindow->Unlock();
	EXPECT_NEAR(300.7, dropped, 1.0);
	EXPECT_EQ(int32(dropped) - 1, fDocument->Frame().right);
	EXPECT_EQ(before.left, fDocument->Frame().left);
	EXPECT_EQ(steps + 1, fDocument->UndoManager()->UndoStackSize());

	const QVRect<int32> dragged = fDocument->Frame();
	QVPoint<double> now = fView->BitmapToView(QVPoint<double>(
		dragged.right + 1, 0));
	Press(BPoint(floor(now.x), 50), {{BPoint(floor(now.x), 50), 1},
		{BPoint(float(across.x), 60), 1}, {BPoint(float(across.x), 60), 0}});
	EXPECT_EQ(fDocument->Frame().left, fDocument->Frame().right);

	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(dragged, fDocument->Frame());
	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(before, fDocument->Frame());
}


TEST_F(DocumentWindowTest, SelectionOutlineIsTracedOnceThenReplayed)
{
	EXPECT_EQ(0xF0, ant_data[0]);
	EXPECT_EQ((std::vector<uint8>{0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C,
		0x78}), std::vector<uint8>(ant_data, ant_data + 8));
	EXPECT_EQ((std::vector<uint8>{0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78,
		0xF0}), std::vector<uint8>(ant_data + 8, ant_data + 16));

	QVViewerLayer* viewer = fDocument->ViewerLayer();
	auto select = [&](QVRect<int32> rect) {
		ASSERT_TRUE(fWindow->Lock());
		viewer->SetViewerID(fWindow->ViewID());
		viewer->EraseSelection();
		QVBitmap* shape = viewer->CreateRectangleSelection(rect);
		viewer->AddSelection(shape);
		delete shape;
		fView->Draw(fView->Bounds());
		fWindow->Unlock();
	};
	auto outline = [&]() {
		std::vector<QVPoint<double> > points;
		const QVList<QVPoint<double> >& list = fView->SelectionOutline();
		for (int32 i = 0; i < list.CountItems(); i++)
			points.push_back(list.ItemAt(i));
		return points;
	};

	// A single pixel: one dot at 100 %.
	select(QVRect<int32>(10, 10, 10, 10));
	EXPECT_EQ((std::vector<QVPoint<double> >{QVPoint<double>(10, 10),
		QVPoint<double>(10, 10)}), outline());
	const int32 traces = fView->TraceCount();
	// Drawing again replays without reading the mask.
	ASSERT_TRUE(fWindow->Lock());
	fView->Draw(fView->Bounds());
	fWindow->Unlock();
	EXPECT_EQ(traces, fView->TraceCount());

	// A 3 x 3 block marks its eight border pixels, not the centre.
	select(QVRect<int32>(10, 10, 12, 12));
	std::vector<QVPoint<double> > block = outline();
	bool centre = false;
	for (size_t i = 0; i + 1 < block.size(); i += 2) {
		if (block[i].y == 11 && block[i + 1].y == 11 && block[i].x <= 11
			&& block[i + 1].x >= 11 && !(block[i].x == 10 && block[i + 1].x == 10)
			&& !(block[i].x == 12 && block[i + 1].x == 12))
			centre = true;
	}
	EXPECT_FALSE(centre);

	// At 200 % a pixel is framed by four lines.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->ZoomCycle()->SetCurrentSelection(8);
	fWindow->Unlock();
	ToView('ZOOM');
	select(QVRect<int32>(10, 10, 10, 10));
	EXPECT_EQ((std::vector<QVPoint<double> >{QVPoint<double>(20, 20),
		QVPoint<double>(20, 21), QVPoint<double>(21, 20), QVPoint<double>(21, 21),
		QVPoint<double>(20, 20), QVPoint<double>(21, 20), QVPoint<double>(20, 21),
		QVPoint<double>(21, 21)}), outline());
}


TEST_F(DocumentWindowTest, SelectAllAreaAndLimitsFromTheMenu)
{
	ASSERT_TRUE(fWindow->Lock());
	BMenuBar* bar = fWindow->MainMenu();
	ASSERT_NE(nullptr, bar);
	ASSERT_EQ(9, bar->CountItems());
	EXPECT_FALSE(find_item(bar, "Inverse Selection")->IsEnabled());
	EXPECT_TRUE(find_item(bar, "RGB")->IsMarked());
	EXPECT_TRUE(find_item(bar, "Limits")->IsMarked());
	EXPECT_TRUE(find_item(bar, "Lock Limits")->IsMarked());
	EXPECT_NE(nullptr, find_item(bar, "25 %"));
	EXPECT_EQ(nullptr, find_item(bar, "Export Wizard\xE2\x80\xA6"));
	// Items without a target reach the window that shows their menu.
	for (const char* label : {"Select All Area", "Lock Limits"}) {
		BMenuItem* item = find_item(bar, label);
		BMessage command(*item->Message());
		command.AddPointer("source", item);
		fWindow->PostMessage(&command);
	}
	fWindow->Unlock();
	ASSERT_TRUE(SyncLooper(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_FALSE(fView->AreAnchorsLocked());
	EXPECT_FALSE(find_item(bar, "Lock Limits")->IsMarked());
	fDocument->ViewerLayer()->SetViewerID(fWindow->ViewID());
	QVBitmap* mask = fDocument->ViewerLayer()->GetSelection();
	ASSERT_NE(nullptr, mask);
	EXPECT_GT(fView->SelectionOutline().CountItems(), 0);
	fWindow->Unlock();
}


TEST_F(DocumentWindowTest, FeatherAsksForASelectionAndARadiusInRange)
{
	// Without a selection: the alert, and no dialog.
	{
		AlertScript alerts;
		alerts.Expect("No selection to feather");
		BMessage feather('Sfzr');
		fWindow->PostMessage(&feather);
		ASSERT_TRUE(SyncLooper(fWindow));
	}

	struct Case {
		const char* text;
		int32 radius;
	} cases[] = {{"", -1}, {"0", 0}, {"12", 12}, {"1000", 1000}, {"1001", -1},
		{"99999999999", -1}, {"4a", -1}};
	for (const Case& test : cases)
		EXPECT_EQ(test.radius, FeatherBox::ParseRadius(test.text)) << test.text;

	// An empty entry posts nothing; the dialog closes either way.
	FeatherBox* box = new FeatherBox(fWindow);
	ASSERT_TRUE(box->Lock());
	box->RadiusField()->SetText("");
	box->Unlock();
	box->Show();
	BMessenger dialog(box);
	BMessage ok('_ok_');
	box->PostMessage(&ok);
	ASSERT_TRUE(WaitForCondition([&] { return !dialog.IsValid(); }));
}


namespace {

std::vector<std::string>
queue_names(BMessageQueue& queue)
{
	std::vector<std::string> names;
	for (int32 i = 0; BMessage* message = queue.FindMessage(i); i++) {
		const char* name = "";
		message->FindString("name", &name);
		names.push_back(name);
	}
	return names;
}


void
queue_message(BMessageQueue& queue, uint32 what, const char* name,
	const char* bytes = nullptr)
{
	BMessage* message = new BMessage(what);
	message->AddString("name", name);
	if (bytes != nullptr)
		message->AddString("bytes", bytes);
	queue.AddMessage(message);
}

} // namespace


TEST(DocumentViewQueueTest, MotionIsThinnedToTheNewestButAPressKeepsItsDrag)
{
	BMessageQueue moves;
	queue_message(moves, B_MOUSE_MOVED, "A");
	queue_message(moves, B_MOUSE_MOVED, "B");
	queue_message(moves, B_KEY_DOWN, "K");
	queue_message(moves, B_MOUSE_MOVED, "C");
	QVDocumentView::ThinQueue(&moves);
	EXPECT_EQ((std::vector<std::string>{"K", "C"}), queue_names(moves));

	// The moves behind a waiting press are its drag: the press's tracking
	// reads them, and its release, from the queue.
	BMessageQueue press;
	queue_message(press, B_MOUSE_MOVED, "A");
	queue_message(press, B_MOUSE_DOWN, "P");
	queue_message(press, B_MOUSE_MOVED, "B");
	queue_message(press, B_MOUSE_MOVED, "C");
	queue_message(press, B_MOUSE_UP, "U");
	QVDocumentView::ThinQueue(&press);
	EXPECT_EQ((std::vector<std::string>{"P", "B", "C", "U"}), queue_names(press));
}


TEST(DocumentViewQueueTest, WaitingKeysJoinWhileTheyFitTheBuffer)
{
	BMessageQueue queue;
	queue_message(queue, B_KEY_DOWN, "b", "b");
	queue_message(queue, B_KEY_UP, "release", "a");
	queue_message(queue, B_KEY_DOWN, "c", "c");
	EXPECT_EQ("abc", QVDocumentView::MergeKeys("a", &queue));
	EXPECT_EQ((std::vector<std::string>{"release"}), queue_names(queue));

	// A press whose text would not fit stays queued with those after it.
	const std::string long1(1000, 'x');
	const std::string long2(30, 'y');
	BMessageQueue full;
	queue_message(full, B_KEY_DOWN, "long", long1.c_str());
	queue_message(full, B_KEY_DOWN, "over", long2.c_str());
	queue_message(full, B_KEY_DOWN, "small", "z");
	EXPECT_EQ("a" + long1, QVDocumentView::MergeKeys("a", &full));
	EXPECT_EQ((std::vector<std::string>{"over", "small"}), queue_names(full));
}


TEST(DocumentWindowMenuTest, FilterLabelsAreBoundedOnACharacterBoundary)
{
	EXPECT_EQ("Levels\xE2\x80\xA6", QVAppDocumentWindow::FilterLabel("Levels"));
	EXPECT_EQ("\xE2\x80\xA6", QVAppDocumentWindow::FilterLabel(nullptr));
	std::string accents;
	for (int32 i = 0; i < 200; i++)
		accents += "\xC3\xA9";
	const std::string label = QVAppDocumentWindow::FilterLabel(accents.c_str());
	EXPECT_LE(label.size() + 1, 256u);
	ASSERT_GE(label.size(), 3u);
	EXPECT_EQ("\xE2\x80\xA6", label.substr(label.size() - 3));
	// Whole two-byte characters only before the ellipsis.
	EXPECT_EQ(0u, (label.size() - 3) % 2);
	EXPECT_EQ(accents.substr(0, label.size() - 3), label.substr(0, label.size() - 3));
}


TEST_F(DocumentWindowTest, LayerChoiceTakesOnlyTheDocumentsOwnLayers)
{
	QVViewerLayer* root = fDocument->ViewerLayer();
	QVEventManager* manager = fWindow->EventManager();
	ASSERT_TRUE(fWindow->Lock());
	root->NewLayer(manager->CurrentLayer(), fWindow->ViewID());
	ASSERT_EQ(2, root->CountChildren());
	QVUserLayer* first = dynamic_cast<QVUserLayer*>(root->ChildAt(0));
	QVUserLayer* before = manager->CurrentLayer();
	fWindow->Unlock();
	ASSERT_NE(first, before);

	int32 foreign = 0;
	BMessage bad('SLay');
	bad.AddPointer("Layer", &foreign);
	fWindow->PostMessage(&bad);
	ASSERT_TRUE(SyncLooper(fWindow));
	EXPECT_EQ(before, manager->CurrentLayer());

	BMessage good('SLay');
	good.AddPointer("Layer", first);
	fWindow->PostMessage(&good);
	ASSERT_TRUE(SyncLooper(fWindow));
	EXPECT_EQ(first, manager->CurrentLayer());
}
