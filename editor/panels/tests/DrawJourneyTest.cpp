// The editor used as a person uses it: a new document from the New Document
// dialog, the rectangle tool from the tool bar, a rectangle dragged on the
// canvas, then Ctrl+Z and the Edit menu's Undo and Redo, each checked on the
// document.
#include "ShellFixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "Journey.h"
#include "Menu.h"
#include "MenuItem.h"
#include "QVAppDocumentWindow.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVEventManager.h"
#include "QVObjectLayer.h"
#include "QVPanelKit.h"
#include "QVToolBarPanel.h"
#include "QVUndoManager.h"

namespace {

// The first gadget under `gadget` (itself included) that `match` takes.
QVControl*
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

} // namespace


class DrawJourneyTest : public ShellTest {
protected:
	void Prepare() override { QVPanelKit::Install(); }

	void SetUp() override
	{
		fJourney = std::make_unique<Journey>();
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
	// `match`.
	::testing::AssertionResult ClickGadget(BWindow* window,
		const std::function<bool(QVControl*)>& match, const char* what)
	{
		QVContainer* container = nullptr;
		BPoint middle;
		fJourney->Read(window, [&] {
			for (int32 i = 0; i < window->CountChildren(); i++) {
				auto* view = dynamic_cast<QVContainer*>(window->ChildAt(i));
				QVControl* gadget = view != nullptr
					? find_gadget(view->Content(), match) : nullptr;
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
		return fJourney->Click(container, middle);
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

	static int32 Objects()
	{
		QVLayerDocument* document = DocumentAt(0);
		return document != nullptr ? document->CountObjects() : -1;
	}

	// A new document through the dialog, and the rectangle tool.
	BWindow* StartDrawing()
	{
		Journey& user = *fJourney;
		BWindow* dialog = user.Window("New Document");
		if (dialog == nullptr)
			return nullptr;
		EXPECT_TRUE(ClickGadget(dialog,
			[](QVControl* gadget) { return Labelled(gadget, "Create"); },
			"Create button"));
		BWindow* window = user.Window("Untitled 1 : 1");
		if (window == nullptr)
			return nullptr;
		auto* tools = dynamic_cast<QVToolBarPanel*>(
			Dispatcher()->GetPanelPointer('vxtp'));
		EXPECT_NE(nullptr, tools);
		if (tools == nullptr)
			return nullptr;
		EXPECT_TRUE(ClickGadget(tools, [](QVControl* gadget) {
			auto* item = dynamic_cast<QVToolBarItem*>(gadget);
			int32 id = -1;
			return item != nullptr && item->Message() != nullptr
				&& item->Message()->FindInt32("id", &id) == B_OK
				&& id == QV_TOOL_RECTANGLE;
		}, "rectangle tool"));
		EXPECT_EQ(QV_TOOL_RECTANGLE, qv_toolstate->ToolSelected());
		return window;
	}

	std::unique_ptr<Journey> fJourney;
};


TEST_F(DrawJourneyTest, CtrlZRemovesTheRectangleJustDrawn)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	ASSERT_EQ(0, Objects());
	BView* canvas = user.View(window, "DocumentView");
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.25, 0.75));
	ASSERT_EQ(1, Objects());
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(0, Objects());
	// What was undone can be done again.
	EXPECT_TRUE(Enabled(window, "Redo"));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(1, Objects());
}


TEST_F(DrawJourneyTest, TheEditMenuUndoesAndRedoesRectangles)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	BView* canvas = user.View(window, "DocumentView");
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.1, 0.4));
	ASSERT_TRUE(Draw(canvas, 0.6, 0.9));
	ASSERT_EQ(2, Objects());
	EXPECT_FALSE(Enabled(window, "Redo"));

	const std::string undo = NewestStep(window, "Undo");
	ASSERT_FALSE(undo.empty());
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Undo", undo}));
	EXPECT_EQ(1, Objects());
	ASSERT_TRUE(Enabled(window, "Redo"));
	const std::string redo = NewestStep(window, "Redo");
	ASSERT_FALSE(redo.empty());
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Redo", redo}));
	EXPECT_EQ(2, Objects());
	EXPECT_FALSE(Enabled(window, "Redo"));
}


// With nothing to undo the Edit menu still owns Ctrl+Z and Ctrl+Shift+Z:
// the canvas, whose Z key turns the selected object, never sees them.
TEST_F(DrawJourneyTest, CtrlZWithNothingToUndoLeavesTheSelectedObjectAlone)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	BView* canvas = user.View(window, "DocumentView");
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.25, 0.75));
	ASSERT_EQ(1, Objects());
	const double rotation = SelectedRotation(window);
	ASSERT_FALSE(std::isnan(rotation));
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Purge Undo"}));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(1, Objects());
	EXPECT_EQ(rotation, SelectedRotation(window));
	EXPECT_FALSE(Enabled(window, "Undo"));
}
