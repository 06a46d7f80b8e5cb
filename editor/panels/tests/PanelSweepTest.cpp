// Every button of the panels clicked on a document holding every kind of
// object, and every item of the Layers and Objects panels' Options menus
// chosen: each one changes the document (and Ctrl+Z gives it back, Ctrl+
// Shift+Z again), changes what the windows show, opens a window, or is
// disabled.
#include "SweepJourney.h"

#include <atomic>

#include "Menu.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "QVLayerPanel.h"
#include "QVObjectPanel.h"
#include "QVPanelButtons.h"


namespace {

// Buttons the sweep leaves alone, by panel and label (or message), each
// with its reason.
const std::map<std::string, const char*> kSkippedButtons = {
};

// Buttons whose change of the document Ctrl+Z does not give back, by
// design, with the reason.
const std::map<std::string, const char*> kNotUndoneButtons = {
};

// Buttons known to do nothing yet while enabled.
const std::set<std::string> kIdleButtons = {
};

} // namespace


class PanelSweep : public SweepJourney {
protected:
	// A panel: its title for the names, how it is found and how it is
	// shown.
	struct Panel {
		const char* name;
		std::function<BWindow*()> find;
		std::vector<std::string> opener;	// the menu item that shows it
	};

	// The shown buttons of the panel's gadget trees, depth first, with
	// their containers and names; read under the panel's lock.
	struct Button {
		QVContainer* container;
		QVControl* gadget;
		std::string name;
	};

	static void Collect(QVControl* gadget, QVContainer* container,
		std::vector<Button>* buttons)
	{
		if (gadget == nullptr || !Visible(gadget))
			return;
		if (dynamic_cast<QVButton*>(gadget) != nullptr
			|| dynamic_cast<QVToolBarItem*>(gadget) != nullptr) {
			std::string name = gadget->Label() != nullptr
				&& strcmp(gadget->Label(), QVControl::kUnnamedLabel) != 0
				? gadget->Label() : "";
			BMessage* message = gadget->Message();
			if (message != nullptr) {
				const uint32 what = message->what;
				char code[16];
				if (what > 0xffff)
					snprintf(code, sizeof(code), "'%c%c%c%c'", char(what >> 24),
						char(what >> 16), char(what >> 8), char(what));
				else
					snprintf(code, sizeof(code), "%u", unsigned(what));
				name += std::string(name.empty() ? "" : " ") + "(" + code + ")";
			}
			buttons->push_back({container, gadget, name});
		}
		for (int32 i = 0; i < gadget->CountChilds(); i++)
			Collect(gadget->ChildAt(i), container, buttons);
	}

	std::vector<Button> Buttons(BWindow* panel)
	{
		return fJourney->Read(panel, [&] {
			std::vector<Button> buttons;
			for (int32 i = 0; i < panel->CountChildren(); i++) {
				auto* container = dynamic_cast<QVContainer*>(panel->ChildAt(i));
				if (container != nullptr)
					Collect(container->Content(), container, &buttons);
			}
			return buttons;
		});
	}

	bool IsShown(BWindow* window)
	{
		const std::vector<BWindow*> shown = fJourney->Stacking();
		return window != nullptr
			&& std::find(shown.begin(), shown.end(), window) != shown.end();
	}

	BWindow* Show(const Panel& panel)
	{
		BWindow* window = panel.find();
		if (!IsShown(window)) {
			EXPECT_TRUE(fJourney->ChooseMenu(fWindow, panel.opener)) << panel.name;
			window = panel.find();
		}
		EXPECT_TRUE(IsShown(window)) << panel.name << " is not shown";
		return IsShown(window) ? window : nullptr;
	}

	void SweepPanel(const Panel& panel)
	{
		for (size_t index = 0;; index++) {
			Prepare(kRectangle);
			if (HasFatalFailure())
				return;
			BWindow* window = Show(panel);
			if (window == nullptr)
				return;
			const std::vector<Button> buttons = Buttons(window);
			if (index >= buttons.size())
				return;
			const Button button = buttons[index];
			// Listed by panel and label; the number tells apart buttons of
			// the same label in the failures.
			const std::string key = std::string(panel.name) + " > " + button.name;
			const std::string name = key + " #" + std::to_string(index);
			SCOPED_TRACE(name);
			if (kSkippedButtons.count(key) > 0)
				continue;
			bool enabled = false;
			bool chosen = false;
			BPoint middle;
			fJourney->Read(window, [&] {
				enabled = button.gadget->IsEnabled();
				auto* tool = dynamic_cast<QVToolBarItem*>(button.gadget);
				int32 id = -1;
				// The tool chosen already is chosen again to no effect.
				chosen = tool != nullptr && tool->Message() != nullptr
					&& tool->Message()->FindInt32("id", &id) == B_OK
					&& id == qv_toolstate->ToolSelected();
				const QVRect<int32> frame = button.gadget->Frame();
				middle = BPoint((frame.left + frame.right) / 2,
					(frame.top + frame.bottom) / 2);
				return true;
			});
			if (!enabled || chosen)
				continue;
			const std::string changes = Invoke(name, [&] {
				return fJourney->Click(button.container, middle);
			}, [&](BWindow*) { Show(panel); }, kNotUndoneButtons.count(key) == 0);
			if (HasFatalFailure())
				return;
			if (changes.empty() && kIdleButtons.count(key) == 0)
				ADD_FAILURE() << name << " does nothing while enabled";
			if (!changes.empty() && kIdleButtons.count(key) > 0)
				ADD_FAILURE() << name << " now does something (" << changes
					<< "): take it from the list of buttons known to do nothing";
		}
	}

	std::function<BWindow*()> Slot(uint32 code)
	{
		return [code] { return Dispatcher()->GetPanelPointer(code); };
	}

	Panel Layers() { return {"Layers", Slot('vxLp'), {"Window", "Layers"}}; }

	// The document's user layers, bottom first.
	std::vector<QVLayer*> LayerOrder()
	{
		return fJourney->Read(fWindow, [] {
			std::vector<QVLayer*> order;
			QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
			for (int32 i = 0; i < root->CountChildren(); i++)
				order.push_back(root->ChildAt(i));
			return order;
		});
	}
};

class ToolPanelSweep : public PanelSweep {};
class ListPanelSweep : public PanelSweep {};
class LayerRowDragSweep : public PanelSweep {};


// The Options menu of a panel: the button is clicked as a person clicks
// it, and the menu it opens is answered with the item of the path.
class OptionsSweep : public PanelSweep {
protected:
	// What the answer found: the item was chosen, was disabled (it or a
	// menu above it), or was the choice made already of a choice of one.
	enum class Answer { kNone, kChosen, kDisabled, kMarked };

	static BMenuItem* Find(BMenu& menu, const std::vector<std::string>& path,
		Answer* answer)
	{
		BMenu* walk = &menu;
		BMenuItem* item = nullptr;
		for (const std::string& label : path) {
			item = nullptr;
			for (int32 i = 0; walk != nullptr && i < walk->CountItems(); i++) {
				BMenuItem* candidate = walk->ItemAt(i);
				if (candidate->Label() != nullptr && label == candidate->Label())
					item = candidate;
			}
			if (item == nullptr)
				return nullptr;
			if (!item->IsEnabled()) {
				*answer = Answer::kDisabled;
				return nullptr;
			}
			if (item->Submenu() == nullptr && item->IsMarked()
				&& walk->IsRadioMode()) {
				*answer = Answer::kMarked;
				return nullptr;
			}
			walk = item->Submenu();
		}
		*answer = Answer::kChosen;
		return item;
	}

	// Sweeps the leaf items of the panel's Options menu; `part` names the
	// submenu that `only` keeps to, or leaves to another sweep.
	void SweepOptions(const Panel& panel,
		const std::function<QVMenuButton*(BWindow*)>& options,
		const std::string& part, bool only)
	{
		Prepare(kRectangle);
		BWindow* window = Show(panel);
		ASSERT_NE(nullptr, window);
		std::vector<std::vector<std::string>> items;
		fJourney->Read(window, [&] {
			Walk(options(window)->Menu(), {}, &items);
			return true;
		});
		ASSERT_FALSE(items.empty());
		for (const std::vector<std::string>& path : items) {
			const std::string name = std::string(panel.name) + " > Options > "
				+ NameOf(path);
			const bool inPart = !part.empty()
				&& NameOf(path).compare(0, part.size(), part) == 0;
			if (!part.empty() && inPart != only)
				continue;
			SCOPED_TRACE(name);
			Prepare(kRectangle);
			if (HasFatalFailure())
				return;
			window = Show(panel);
			if (window == nullptr)
				return;
			QVMenuButton* button = fJourney->Read(window,
				[&] { return options(window); });
			std::atomic<Answer> answer{Answer::kNone};
			BMenu::SetAnswerer([&](BMenu& menu) -> BMenuItem* {
				Answer found = Answer::kNone;
				BMenuItem* item = Find(menu, path, &found);
				answer = found;
				return item;
			});
			const std::string changes = Invoke(name, [&] {
				return ClickGadget(window,
					[&](QVControl* gadget) { return gadget == button; },
					"the Options button");
			}, [&](BWindow*) { Show(panel); });
			BMenu::SetAnswerer(nullptr);
			if (HasFatalFailure())
				return;
			if (answer == Answer::kNone)
				ADD_FAILURE() << name << ": the Options button opens no menu "
					"with the item";
			if (answer != Answer::kChosen)
				continue;
			if (changes.empty())
				ADD_FAILURE() << name << " does nothing while enabled";
		}
	}

	static QVMenuButton* LayerOptions(BWindow* window)
	{
		auto* panel = dynamic_cast<LayerPanelWindow*>(window);
		return panel != nullptr ? panel->OptionsButton() : nullptr;
	}

	static QVMenuButton* ObjectOptions(BWindow* window)
	{
		auto* panel = dynamic_cast<ObjectPanelWindow*>(window);
		return panel != nullptr ? panel->OptionsButton() : nullptr;
	}

	Panel Objects() { return {"Objects", Slot('vxOp'), {"Window", "Objects"}}; }
};

// One suite per half, so that CTest runs them side by side.
class LayerOptionsSweep : public OptionsSweep {};
class LayerOptionsCompositeSweep : public OptionsSweep {};
class ObjectOptionsSweep : public OptionsSweep {};
class ObjectOptionsCompositeSweep : public OptionsSweep {};


TEST_F(ToolPanelSweep, EveryButtonDoesSomething)
{
	SweepPanel({"Tool bar", Slot('vxtp'), {"Window", "Toolbox"}});
	SweepPanel({"Inspector", Slot('vxFp'), {"Window", "Inspector"}});
	SweepPanel({"Alignment", Slot('vxAp'), {"Window", "Alignment"}});
}


TEST_F(ListPanelSweep, EveryButtonDoesSomething)
{
	SweepPanel({"Layers", Slot('vxLp'), {"Window", "Layers"}});
	SweepPanel({"Objects", Slot('vxOp'), {"Window", "Objects"}});
	SweepPanel({"Animation", Slot('vxTp'), {"Window", "Animation"}});
}


// The Layers panel's rows dragged by their names to other places: each drag
// moves the layer, and Ctrl+Z puts it back, Ctrl+Shift+Z moves it again.
TEST_F(LayerRowDragSweep, EachDraggedRowMovesItsLayerAndUndoPutsItBack)
{
	struct Drag {
		int32 from;
		int32 to;
		float height;	// where on the row `to` the drop lands
	};
	// The bottom row to the top, the top row under the bottom one, the
	// middle row onto the top one's upper half.
	const Drag drags[] = {{2, 0, 0.1f}, {0, 2, 0.9f}, {1, 0, 0.2f}};
	for (const Drag& drag : drags) {
		const std::string name = "Layers > row " + std::to_string(drag.from)
			+ " dragged to row " + std::to_string(drag.to);
		SCOPED_TRACE(name);
		Prepare(kNoObject);
		ASSERT_NE(nullptr, Show(Layers()));
		QVContainer* container = nullptr;
		BPoint from;
		BPoint to;
		ASSERT_TRUE(LayerRowPoint(drag.from, 60, 0.5f, &container, &from));
		ASSERT_TRUE(LayerRowPoint(drag.to, 60, drag.height, &container, &to));
		const std::vector<QVLayer*> order = LayerOrder();
		const std::string changes = Invoke(name,
			[&] { return fJourney->Drag(container, from, to); },
			[&](BWindow*) { Show(Layers()); });
		if (HasFatalFailure())
			return;
		EXPECT_NE(std::string::npos, changes.find("the document"))
			<< name << " changes " << (changes.empty() ? "nothing" : changes);
		EXPECT_EQ(order, LayerOrder()) << name << ": Undo leaves the layers "
			"in another order";
	}
}


TEST_F(LayerOptionsSweep, EveryItemDoesSomething)
{
	SweepOptions(Layers(), LayerOptions, "Composite Method", false);
}


TEST_F(LayerOptionsCompositeSweep, EveryItemDoesSomething)
{
	SweepOptions(Layers(), LayerOptions, "Composite Method", true);
}


TEST_F(ObjectOptionsSweep, EveryItemDoesSomething)
{
	SweepOptions(Objects(), ObjectOptions, "Composite Method", false);
}


TEST_F(ObjectOptionsCompositeSweep, EveryItemDoesSomething)
{
	SweepOptions(Objects(), ObjectOptions, "Composite Method", true);
}
