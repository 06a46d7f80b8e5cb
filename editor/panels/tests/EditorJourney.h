// The editor driven as a person drives it, for journeys: the running
// program with its panels, a journey through the display, and the steps
// most journeys share (a new document from the New Document dialog, a tool
// from the tool bar, a drag on the canvas, a gadget of a panel clicked).
#ifndef EDITOR_JOURNEY_H
#define EDITOR_JOURNEY_H

#include "ShellFixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Clipboard.h"
#include "Journey.h"
#include "Menu.h"
#include "MenuItem.h"
#include "QVAppDocumentWindow.h"
#include "QVBitmapLayer.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVLayerListItem.h"
#include "QVLayerPanel.h"
#include "QVObjectLayer.h"
#include "QVPanelButtons.h"
#include "QVPanelKit.h"
#include "QVTimingWindow.h"
#include "QVToolBarPanel.h"
#include "QVUserLayer.h"
#include "QVUndoManager.h"
#include "QVViewerLayer.h"
#include "TreeArchive.h"

namespace editor_journey {


// The first gadget under `gadget` (itself included) that `match` takes.
inline QVControl*
find_gadget(QVControl* gadget, const std::function<bool(QVControl*)>& match)
{
	if (gadget == nullptr)
		return nullptr;
	if (match(gadget))
		return gadget;
	for (int32 i = 0; i < gadget->CountChilds(); i++) {
		if (QVControl* found = find_gadget(gadget->ChildAt(i), match))
			return found;
	}
	return nullptr;
}

} // namespace editor_journey


// What is selected before a command (kArea, kImageArea: a vector object or
// the image, and a bitmap selection, for the sweeps).
enum Selected { kNoObject, kAllObjects, kRectangle, kImage, kArea, kImageArea };


class EditorJourney : public ShellTest {
protected:
	void Prepare() override { QVPanelKit::Install(); }

	void SetUp() override
	{
		fJourney = std::make_unique<Journey>();
		// Untitled documents are numbered on across the tests of a process.
		fFirstUntitled = QVLayerDocument::NextCreateID();
		// The program's start makes its windows, panels and pictures: on
		// a loaded machine that takes longer than the fixture's own wait.
		fWaitForReady = false;
		ShellTest::SetUp();
		ASSERT_TRUE(WaitForCondition([this] {
			QVVellumix* app = Vellumix();
			return app != nullptr && app->IsReady();
		}, 120000000));
	}

	void TearDown() override
	{
		fJourney.reset();
		ShellTest::TearDown();
		QVPanelMaker::SetCurrent(nullptr);
	}

	// Clicks the middle of a gadget of the toolkit, found in `window` by
	// `match` (twice for a double click when `clicks` is 2).
	::testing::AssertionResult ClickGadget(BWindow* window,
		const std::function<bool(QVControl*)>& match, const char* what,
		int32 clicks = 1)
	{
		QVContainer* container = nullptr;
		BPoint middle;
		fJourney->Read(window, [&] {
			for (int32 i = 0; i < window->CountChildren(); i++) {
				auto* view = dynamic_cast<QVContainer*>(window->ChildAt(i));
				QVControl* gadget = view != nullptr
					? editor_journey::find_gadget(view->Content(), match) : nullptr;
				if (gadget == nullptr)
					continue;
				const QVRect<int32> frame = gadget->Frame();
				container = view;
				middle = BPoint((frame.left + frame.right) / 2,
					(frame.top + frame.bottom) / 2);
				break;
			}
			return true;
		});
		if (container == nullptr)
			return ::testing::AssertionFailure() << "no " << what;
		return clicks == 2 ? fJourney->DoubleClick(container, middle)
			: fJourney->Click(container, middle);
	}

	// Clicks the Alignment panel's Align Right button.
	::testing::AssertionResult ClickAlignRight(BWindow* panel)
	{
		return ClickGadget(panel, [](QVControl* gadget) {
			int32 align = 0;
			return dynamic_cast<QVBmpButton*>(gadget) != nullptr
				&& gadget->Message() != nullptr
				&& gadget->Message()->FindInt32("align", &align) == B_OK
				&& align == 2;
		}, "Align Right button");
	}

	// Leaves a picture on the clipboard, as another program that copied it
	// does: `colour` gives each pixel.
	static void OfferPicture(int32 width, int32 height,
		const std::function<rgb_color(int32 x, int32 y)>& colour)
	{
		BBitmap bitmap(BRect(0, 0, width - 1, height - 1), B_RGB32);
		for (int32 y = 0; y < height; y++) {
			uint8* row = static_cast<uint8*>(bitmap.Bits())
				+ y * bitmap.BytesPerRow();
			for (int32 x = 0; x < width; x++) {
				const rgb_color c = colour(x, y);
				row[x * 4] = c.blue;
				row[x * 4 + 1] = c.green;
				row[x * 4 + 2] = c.red;
				row[x * 4 + 3] = 255;
			}
		}
		ASSERT_TRUE(be_clipboard->Lock());
		be_clipboard->Clear();
		BMessage* data = be_clipboard->Data();
		data->what = B_ARCHIVED_OBJECT;
		EXPECT_EQ(B_OK, bitmap.Archive(data));
		be_clipboard->Commit();
		be_clipboard->Unlock();
	}

	static void OfferPicture(rgb_color colour, int32 width, int32 height)
	{
		OfferPicture(width, height, [=](int32, int32) { return colour; });
	}

	static bool Labelled(QVControl* gadget, const char* label)
	{
		return dynamic_cast<QVButton*>(gadget) != nullptr
			&& gadget->Label() != nullptr
			&& std::string(gadget->Label()) == label;
	}

	// The newest step's item of the Undo or Redo menu, as the menu shows
	// it when it opens.
	std::string NewestStep(BWindow* window, const char* menu)
	{
		EXPECT_TRUE(fJourney->OpenMenu(window, {"Edit", menu}));
		BMenuItem* item = fJourney->MenuItem(window, {"Edit", menu});
		std::string label = fJourney->Read(window, [&] {
			BMenu* steps = item != nullptr ? item->Submenu() : nullptr;
			return steps != nullptr && steps->CountItems() > 0
				? std::string(steps->ItemAt(0)->Label()) : std::string();
		});
		EXPECT_TRUE(fJourney->CloseMenus());
		return label;
	}

	bool Enabled(BWindow* window, const char* menu)
	{
		// Brought up to date as the menu opens.
		EXPECT_TRUE(fJourney->OpenMenu(window, {"Edit"}));
		BMenuItem* item = fJourney->MenuItem(window, {"Edit", menu});
		const bool enabled = fJourney->Read(window,
			[&] { return item != nullptr && item->IsEnabled(); });
		EXPECT_TRUE(fJourney->CloseMenus());
		return enabled;
	}

	// Drags from one point to another of the canvas, each given as the
	// same fraction of its width and of its height.
	::testing::AssertionResult Draw(BView* canvas, float from, float to)
	{
		const BRect bounds = fJourney->Read(canvas->Window(),
			[&] { return canvas->Bounds(); });
		return fJourney->Drag(canvas,
			BPoint(bounds.Width() * from, bounds.Height() * from),
			BPoint(bounds.Width() * to, bounds.Height() * to));
	}

	// The rotation of the selected object, NAN with none selected.
	double SelectedRotation(BWindow* window)
	{
		auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
		return fJourney->Read(window, [&] {
			QVEventManager* manager = editor != nullptr
				? editor->EventManager() : nullptr;
			QVObjectLayer* object = manager != nullptr
				? manager->FirstSelectedObject() : nullptr;
			return object != nullptr ? object->Rotation() : std::nan("");
		});
	}

	// The objects of the document opened `index`-th.
	static int32 Objects(int32 index = 0)
	{
		QVLayerDocument* document = DocumentAt(index);
		return document != nullptr ? document->CountObjects() : -1;
	}

	// Create clicked in the New Document dialog, once it shows: the window
	// of the nth document the test made; null where a step fails.
	BWindow* CreateInDialog(int32 nth)
	{
		Journey& user = *fJourney;
		BWindow* dialog = user.Window("New Document");
		if (dialog == nullptr)
			return nullptr;
		EXPECT_TRUE(ClickGadget(dialog,
			[](QVControl* gadget) { return Labelled(gadget, "Create"); },
			"Create button"));
		return user.Window(Untitled(nth));
	}

	// A new document through the dialog, and the rectangle tool.
	BWindow* StartDrawing()
	{
		BWindow* window = CreateInDialog(1);
		if (window == nullptr)
			return nullptr;
		EXPECT_TRUE(ChooseTool(QV_TOOL_RECTANGLE));
		return window;
	}

	// A further document made as a person makes one, Ctrl+N then Create in
	// the New Document dialog: the window of the nth document the test
	// made; null where a step fails.
	BWindow* AnotherDocument(int32 nth)
	{
		EXPECT_TRUE(fJourney->Press('n', Journey::kCtrl));
		return CreateInDialog(nth);
	}

	// Starts drawing (StartDrawing) and finds the new document's canvas:
	// the canvas view, with its window in `window` when asked; null where a
	// step fails.
	BView* Canvas(BWindow** window = nullptr)
	{
		BWindow* shown = StartDrawing();
		if (window != nullptr)
			*window = shown;
		return shown != nullptr ? fJourney->View(shown, "DocumentView") : nullptr;
	}

	// A new document with one rectangle drawn across the middle of its
	// canvas by the rectangle tool: its window; null where a step fails.
	BWindow* DrawOneRectangle()
	{
		BWindow* window = nullptr;
		BView* canvas = Canvas(&window);
		if (canvas == nullptr || !Draw(canvas, 0.2, 0.8))
			return nullptr;
		return window;
	}

	// A document with three layers: the bottom one holds two rectangles,
	// the middle one (current) an image object and a rectangle, the top
	// one a rectangle; the rectangle tool stays chosen.
	BWindow* SampleDocument()
	{
		Journey& user = *fJourney;
		BWindow* window = nullptr;
		BView* canvas = Canvas(&window);
		if (canvas == nullptr)
			return nullptr;
		EXPECT_TRUE(Draw(canvas, 0.05, 0.2));
		EXPECT_TRUE(Draw(canvas, 0.25, 0.4));
		EXPECT_TRUE(user.ChooseMenu(window, {"Layer", "New"}));
		EXPECT_TRUE(Draw(canvas, 0.45, 0.6));
		// The rectangle just drawn is selected: it becomes an image.
		EXPECT_TRUE(user.ChooseMenu(window, {"Object", "Flatten"}));
		EXPECT_TRUE(Draw(canvas, 0.65, 0.8));
		EXPECT_TRUE(user.ChooseMenu(window, {"Layer", "New"}));
		EXPECT_TRUE(Draw(canvas, 0.3, 0.9));
		EXPECT_TRUE(ClickLayerRow(1, 100));
		EXPECT_EQ(5, Objects());
		return window;
	}

	// Makes the middle layer of the sample document current and selects
	// what a command needs: no object, all of the layer's objects, its
	// first vector object or its image.
	void SelectIn(BWindow* window, Selected selected)
	{
		Journey& user = *fJourney;
		const bool current = user.Read(window, [] {
			QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
			return root->CountChildren() == 3
				&& root->CurrentUserLayer() == root->ChildAt(1);
		});
		if (!current) {
			ASSERT_TRUE(ClickLayerRow(1, 100));
		}
		ASSERT_TRUE(user.ChooseMenu(window, {"Selection", "Deselect Objects"}));
		if (selected == kAllObjects) {
			ASSERT_TRUE(user.ChooseMenu(window,
				{"Selection", "Select All Objects"}));
		}
		if (selected != kRectangle && selected != kImage)
			return;
		auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
		ASSERT_TRUE(user.Read(window, [&] {
			QVLayer* layer = DocumentAt(0)->ViewerLayer()->CurrentUserLayer();
			for (int32 i = 0; layer != nullptr && i < layer->CountChildren(); i++) {
				QVLayer* object = layer->ChildAt(i);
				// An object with a cache layer of its own (an opacity, a
				// filter) is selected inside it, as a click selects it.
				if (object->InheritsFrom("QVCacheLayer") && object->CountChildren() == 1)
					object = object->ChildAt(0);
				const bool image = dynamic_cast<QVBitmapLayer*>(object) != nullptr;
				if (image == (selected == kImage)) {
					editor->EventManager()->Select(object, true);
					return true;
				}
			}
			return false;
		}));
		ASSERT_TRUE(user.Settle());
	}

	// Clicks the tool bar's button of the tool `id`.
	::testing::AssertionResult ChooseTool(int32 id)
	{
		auto* tools = dynamic_cast<QVToolBarPanel*>(
			Dispatcher()->GetPanelPointer('vxtp'));
		if (tools == nullptr)
			return ::testing::AssertionFailure() << "no tool bar";
		::testing::AssertionResult clicked = ClickGadget(tools,
			[id](QVControl* gadget) {
				auto* item = dynamic_cast<QVToolBarItem*>(gadget);
				int32 tool = -1;
				return item != nullptr && item->Message() != nullptr
					&& item->Message()->FindInt32("id", &tool) == B_OK
					&& tool == id;
			}, "tool button");
		if (!clicked)
			return clicked;
		if (qv_toolstate->ToolSelected() != id)
			return ::testing::AssertionFailure() << "tool " << id << " not chosen";
		return ::testing::AssertionSuccess();
	}

	// Clicks the Layers panel's row `index` (the top row 0) at `x`: the
	// layer's eye at 7, its name further right.
	::testing::AssertionResult ClickLayerRow(int32 index, int32 x = 7)
	{
		QVContainer* container = nullptr;
		BPoint where;
		::testing::AssertionResult found = LayerRowPoint(index, x, 0.5f,
			&container, &where);
		if (!found)
			return found;
		return fJourney->Click(container, where);
	}

	// The Animation window, shown from the document window's Window menu
	// when it is hidden; NULL, and a failure, where that fails.
	QVTimingWindow* ShownAnimation(BWindow* window)
	{
		auto* animation = dynamic_cast<QVTimingWindow*>(
			Dispatcher()->GetPanelPointer('vxTp'));
		if (animation == nullptr) {
			ADD_FAILURE() << "no Animation window";
			return nullptr;
		}
		if (fJourney->Read(animation, [&] { return animation->IsHidden(); })) {
			::testing::AssertionResult shown =
				fJourney->ChooseMenu(window, {"Window", "Animation"});
			if (!shown) {
				ADD_FAILURE() << shown.message();
				return nullptr;
			}
		}
		return animation;
	}

	// The point of the Layers panel's row `index` (the top row 0) at `x` and
	// at `height` of the row's height, in its container's coordinates.
	::testing::AssertionResult LayerRowPoint(int32 index, int32 x, float height,
		QVContainer** container, BPoint* where)
	{
		auto* panel = dynamic_cast<LayerPanelWindow*>(
			Dispatcher()->GetPanelPointer('vxLp'));
		if (panel == nullptr)
			return ::testing::AssertionFailure() << "no Layers panel";
		*container = nullptr;
		const bool found = fJourney->Read(panel, [&] {
			LayerListView* list = panel->List();
			if (list == nullptr || index >= list->CountItems())
				return false;
			for (int32 i = 0; i < panel->CountChildren(); i++) {
				if ((*container = dynamic_cast<QVContainer*>(panel->ChildAt(i))))
					break;
			}
			const QVRect<int32> row = list->ItemRect(index);
			// The list's points are its container's.
			const QVPoint<int32> inside = list->ConvertToListView(
				QVPoint<int32>(x, row.top + int32((row.bottom - row.top) * height)));
			*where = BPoint(inside.x, inside.y);
			return *container != nullptr;
		});
		if (!found)
			return ::testing::AssertionFailure() << "no row " << index;
		return ::testing::AssertionSuccess();
	}

	// The layer tree's archive of the document opened `index`-th, without
	// the layers' selected flags. It is read under the tree's hierarchy
	// lock, as the panels' threads write it (a fill change frees the
	// gradients it no longer uses), taken inside the window's lock as the
	// document window's own thread takes the two.
	std::vector<uint8_t> TreeArchive(BWindow* window, int32 index = 0)
	{
		return fJourney->Read(window, [&] {
			QVLayerDocument* document = DocumentAt(index);
			QVViewerLayer* viewer = document != nullptr ? document->ViewerLayer() : nullptr;
			if (viewer == nullptr)
				return std::vector<uint8_t>();
			const bool locked = viewer->LockHirarchy();
			std::vector<uint8_t> archive = tree_archive(viewer, false);
			if (locked)
				viewer->UnlockHirarchy();
			return archive;
		});
	}

	// The title of the window of the nth document the test makes.
	std::string Untitled(int32 nth) const
	{
		return "Untitled " + std::to_string(fFirstUntitled + nth - 1) + " : 1";
	}

	std::unique_ptr<Journey> fJourney;
	int32 fFirstUntitled = 1;
};

#endif
