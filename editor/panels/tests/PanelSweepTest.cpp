// Every button of the panels clicked on a document holding every kind of
// object: each one changes the document (and Ctrl+Z gives it back),
// changes what the windows show, opens a window, or is disabled.
#include "SweepJourney.h"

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
};

class ToolPanelSweep : public PanelSweep {};
class ListPanelSweep : public PanelSweep {};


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
