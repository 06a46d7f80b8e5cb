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


class EditorJourney : public ShellTest {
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

	// The objects of the document opened `index`-th.
	static int32 Objects(int32 index = 0)
	{
		QVLayerDocument* document = DocumentAt(index);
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

#endif
