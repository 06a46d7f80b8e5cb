// Every control of the effects panel, the monitor gamma window and the
// Inspector's fill editor used as a person uses it, on the sweep's document:
// each one changes the document, changes what a window shows, opens a
// window, or is disabled; a change of the document made as an edit is given
// back by Ctrl+Z. A colour chosen in the colour picker that the fill editor
// opens, and a stop of its gradient composer dragged, repaint the selected
// object.
#include "SweepJourney.h"

#include <fstream>
#include <typeinfo>

#include "PopUpScript.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVColorPicker.h"
#include "QVColorSlider.h"
#include "QVCycle.h"
#include "QVEffectPanel.h"
#include "QVFillerCatalog.h"
#include "QVFillerInspectorColor.h"
#include "QVFillerInspectorContainer.h"
#include "QVFillerInspectorGradient.h"
#include "QVFillerInspectorPattern.h"
#include "QVFillerPanel.h"
#include "QVGradientComposer.h"
#include "QVGradientSelector.h"
#include "QVGammaCorrection.h"
#include "QVGammaPanel.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVGroupExpander.h"
#include "QVLabel.h"
#include "QVLabeledString.h"
#include "QVListView.h"
#include "QVMessage.h"
#include "QVPanelButtons.h"
#include "QVPopSlider.h"
#include "QVPictButton.h"
#include "QVPopSliderString.h"
#include "QVRasterLayer.h"
#include "QVRGBPicker.h"
#include "QVSeparator.h"
#include "QVString.h"
#include "QVStringSlider.h"
#include "QVTabGroup.h"
#include "QVValueString.h"
#include "QVVectorEntity.h"


class EffectPanelsSweep : public SweepJourney {
protected:
	// A control as a person finds it: where it is clicked and what it is
	// called (its own label, or the label of the row it sits in).
	struct Control {
		QVContainer* container;
		QVControl* gadget;
		std::string name;
	};

	static bool IsControl(QVControl* gadget)
	{
		return dynamic_cast<QVButton*>(gadget) != nullptr
			|| dynamic_cast<QVCheckBox*>(gadget) != nullptr
			|| dynamic_cast<QVPopSliderString*>(gadget) != nullptr
			|| dynamic_cast<QVStringSlider*>(gadget) != nullptr
			|| dynamic_cast<QVColorField*>(gadget) != nullptr
			|| dynamic_cast<QVCycle*>(gadget) != nullptr
			|| dynamic_cast<QVFillerInspectorSelectorButton*>(gadget) != nullptr;
	}

	static void Collect(QVControl* gadget, QVContainer* container,
		std::string* row, std::vector<Control>* controls)
	{
		if (gadget == nullptr || !Visible(gadget))
			return;
		if (auto* label = dynamic_cast<QVLabel*>(gadget)) {
			if (label->Label() != nullptr)
				*row = label->Label();
			return;
		}
		if (IsControl(gadget)) {
			const bool own = gadget->Label() != nullptr
				&& *gadget->Label() != '\0'
				&& strcmp(gadget->Label(), QVControl::kUnnamedLabel) != 0;
			controls->push_back({container, gadget, own ? gadget->Label() : *row});
			return;
		}
		for (int32 i = 0; i < gadget->CountChilds(); i++)
			Collect(gadget->ChildAt(i), container, row, controls);
	}

	// The shown controls of the window under `under` (null: all of them),
	// depth first; read under the window's lock.
	std::vector<Control> Controls(BWindow* window, QVControl* under = nullptr)
	{
		return fJourney->Read(window, [&] {
			std::vector<Control> controls;
			std::string row;
			for (int32 i = 0; i < window->CountChildren(); i++) {
				auto* container = dynamic_cast<QVContainer*>(window->ChildAt(i));
				if (container == nullptr)
					continue;
				QVControl* root = container->Content();
				if (under != nullptr) {
					root = editor_journey::find_gadget(root,
						[&](QVControl* gadget) { return gadget == under; });
				}
				Collect(root, container, &row, &controls);
			}
			return controls;
		});
	}

	// The gadgets under `root` a person acts on: the controls known above,
	// and the shown gadgets of other kinds without gadgets inside (the
	// pickers' sliders, picture buttons, wells), leaving out labels,
	// separators and empty cells; depth first, read under the lock.
	std::vector<Control> Leaves(BWindow* window, QVControl* root)
	{
		return fJourney->Read(window, [&] {
			std::vector<Control> leaves;
			std::function<void(QVControl*)> walk = [&](QVControl* gadget) {
				if (gadget == nullptr || !Visible(gadget))
					return;
				const bool leaf = gadget->CountChilds() == 0
					&& typeid(*gadget) != typeid(QVControl)
					&& dynamic_cast<QVLabel*>(gadget) == nullptr
					&& dynamic_cast<QVSeparator*>(gadget) == nullptr;
				if (IsControl(gadget) || leaf) {
					leaves.push_back({gadget->Container(), gadget,
						gadget->GadgetType()});
					return;
				}
				for (int32 i = 0; i < gadget->CountChilds(); i++)
					walk(gadget->ChildAt(i));
			};
			walk(root);
			return leaves;
		});
	}

	static const Control* Named(const std::vector<Control>& controls,
		const std::string& name)
	{
		for (const Control& control : controls) {
			if (control.name == name)
				return &control;
		}
		return nullptr;
	}

	bool IsShown(BWindow* window)
	{
		const std::vector<BWindow*> shown = fJourney->Stacking();
		return window != nullptr
			&& std::find(shown.begin(), shown.end(), window) != shown.end();
	}

	::testing::AssertionResult ClickMiddle(BWindow* window, QVContainer* container,
		QVControl* gadget)
	{
		const BPoint middle = fJourney->Read(window, [&] {
			const QVRect<int32> frame = gadget->Frame();
			return BPoint((frame.left + frame.right) / 2,
				(frame.top + frame.bottom) / 2);
		});
		return fJourney->Click(container, middle);
	}

	// A value of the slider's range that differs from `current` and that
	// its step keeps: half or a quarter of its maximum.
	static std::string OtherValue(float current, float maximum)
	{
		const float value = current >= maximum / 2 ? maximum / 4 : maximum / 2;
		char text[32];
		snprintf(text, sizeof(text), "%g", value);
		return text;
	}

	// Uses the control as a person does: a button, a check box, a colour
	// field or a cycle is clicked; a slider gets another value typed into
	// its field, a field of its own one of three values chosen by
	// `variant`, so that the fields of one picker do not all end on the
	// same value.
	::testing::AssertionResult Use(BWindow* window, const Control& control,
		int32 variant = 0)
	{
		Journey& user = *fJourney;
		QVString* field = nullptr;
		std::string value;
		user.Read(window, [&] {
			if (auto* pop = dynamic_cast<QVPopSliderString*>(control.gadget)) {
				value = OtherValue(pop->Value(), pop->MaxValue());
			} else if (auto* slider = dynamic_cast<QVStringSlider*>(control.gadget)) {
				value = OtherValue(slider->CurrentValue(), slider->MaxValue());
			} else if (auto* string = dynamic_cast<QVString*>(control.gadget)) {
				const char* const values[] = {"30", "150", "90"};
				value = values[variant % 3];
				if (string->FloatValue() == std::stof(value))
					value = values[(variant + 1) % 3];
			} else
				return true;
			field = dynamic_cast<QVString*>(editor_journey::find_gadget(
				control.gadget, [](QVControl* gadget) {
					return dynamic_cast<QVString*>(gadget) != nullptr;
				}));
			return true;
		});
		if (dynamic_cast<QVColorField*>(control.gadget) != nullptr) {
			// A double click opens the colour picker for the field.
			const BPoint middle = user.Read(window, [&] {
				const QVRect<int32> frame = control.gadget->Frame();
				return BPoint((frame.left + frame.right) / 2,
					(frame.top + frame.bottom) / 2);
			});
			return user.DoubleClick(control.container, middle);
		}
		if (dynamic_cast<QVCycle*>(control.gadget) != nullptr) {
			// A click on its icon steps to the next choice; one on its
			// label opens the list of choices.
			const BPoint icon = user.Read(window, [&] {
				const QVRect<int32> frame = control.gadget->Frame();
				return BPoint(frame.left + 3, (frame.top + frame.bottom) / 2);
			});
			return user.Click(control.container, icon);
		}
		if (value.empty() && !IsControl(control.gadget)) {
			// A slider, a well or a picture button of its own kind: a
			// quarter across, away from a slider's middle value.
			const BPoint point = user.Read(window, [&] {
				const QVRect<int32> frame = control.gadget->Frame();
				return BPoint(frame.left + (frame.right - frame.left) / 4,
					(frame.top + frame.bottom) / 2);
			});
			return user.Click(control.container, point);
		}
		if (value.empty())
			return ClickMiddle(window, control.container, control.gadget);
		if (field == nullptr)
			return ::testing::AssertionFailure() << control.name << " has no field";
		::testing::AssertionResult done
			= ClickMiddle(window, control.container, field);
		if (done)
			done = user.Press('a', Journey::kCtrl);
		if (done)
			done = user.Type(value + "\n");
		return done;
	}

	// The Inspector, shown from the Window menu when it is not.
	FillerPanelWindow* ShownInspector()
	{
		auto inspector = [&] {
			return dynamic_cast<FillerPanelWindow*>(
				Dispatcher()->GetPanelPointer('vxFp'));
		};
		if (!IsShown(inspector())) {
			EXPECT_TRUE(fJourney->ChooseMenu(fWindow, {"Window", "Inspector"}));
		}
		return IsShown(inspector()) ? inspector() : nullptr;
	}

	// The fill editor the Inspector shows, and the container it is in.
	QVFillerInspectorContainer* ShownFillEditor(FillerPanelWindow* panel,
		QVContainer** where = nullptr)
	{
		return fJourney->Read(panel, [&]() -> QVFillerInspectorContainer* {
			for (int32 i = 0; i < panel->CountChildren(); i++) {
				auto* container = dynamic_cast<QVContainer*>(panel->ChildAt(i));
				QVControl* found = container != nullptr
					? editor_journey::find_gadget(container->Content(),
						[](QVControl* gadget) {
							return dynamic_cast<QVFillerInspectorContainer*>(
								gadget) != nullptr && Visible(gadget);
						})
					: nullptr;
				if (found != nullptr) {
					if (where != nullptr)
						*where = container;
					return static_cast<QVFillerInspectorContainer*>(found);
				}
			}
			return nullptr;
		});
	}

	// The Inspector writes a change to the selected object from a thread
	// of its own: at once while "Live updates" is on (one of the fields a
	// sweep uses turns it off, the next tool's page on again), otherwise
	// when Apply is pressed. Waits until its run has ended with nothing
	// pending that it would write now.
	::testing::AssertionResult FillWritten(FillerPanelWindow* panel,
		const std::string& what)
	{
		return fJourney->WaitFor([&] {
			return fJourney->Read(panel, [&] {
				return panel->UpdateFinished()
					&& (panel->PendingChanges() == 0
						|| !panel->LiveUpdates()->Value());
			});
		}, what);
	}

	// Shows the page of the fill kind in the editor, by its button when
	// another is shown.
	::testing::AssertionResult ChooseFillKind(FillerPanelWindow* panel,
		QVFillerInspectorContainer* editor, QVContainer* container, int32 kind)
	{
		QVControl* button = nullptr;
		const bool selected = fJourney->Read(panel, [&] {
			auto* kindButton = static_cast<QVFillerInspectorSelectorButton*>(
				editor->Selector()->Button(kind));
			button = kindButton;
			return kindButton->Selected();
		});
		if (selected)
			return ::testing::AssertionSuccess();
		::testing::AssertionResult clicked = ClickMiddle(panel, container, button);
		return clicked ? FillWritten(panel, "the fill kind written") : clicked;
	}

	// The sample with its rectangle selected, and the Inspector's fill
	// editor showing the page of the fill kind: the editor, with the
	// Inspector and the editor's container in `panel` and `container`;
	// null, with the failure added, where a step fails.
	QVFillerInspectorContainer* FillPage(int32 kind, FillerPanelWindow** panel,
		QVContainer** container)
	{
		Prepare(kRectangle);
		if (HasFatalFailure())
			return nullptr;
		*panel = ShownInspector();
		if (*panel == nullptr) {
			ADD_FAILURE() << "no Inspector";
			return nullptr;
		}
		QVFillerInspectorContainer* editor = ShownFillEditor(*panel, container);
		if (editor == nullptr) {
			ADD_FAILURE() << "the Inspector shows no fill editor";
			return nullptr;
		}
		::testing::AssertionResult chosen
			= ChooseFillKind(*panel, editor, *container, kind);
		if (!chosen) {
			ADD_FAILURE() << chosen.message();
			return nullptr;
		}
		return editor;
	}

	// The effects panel shown now, or null.
	EffectPanel* ShownEffectPanel()
	{
		for (BWindow* window : fJourney->Stacking()) {
			if (auto* panel = dynamic_cast<EffectPanel*>(window))
				return panel;
		}
		return nullptr;
	}

	// The panel for the effect of the current layer, or with `menu`
	// "Object" of the selected object, as its menu opens it.
	EffectPanel* OpenEffect(const std::string& effect,
		const std::string& menu = "Layer")
	{
		EXPECT_TRUE(fJourney->ChooseMenu(fWindow, {menu, "Effects", effect}));
		EXPECT_TRUE(fJourney->WaitFor([&] { return ShownEffectPanel() != nullptr; },
			"the " + effect + " panel"));
		return ShownEffectPanel();
	}

	::testing::AssertionResult ClickNamed(BWindow* window, const std::string& name)
	{
		const std::vector<Control> controls = Controls(window);
		const Control* control = Named(controls, name);
		if (control == nullptr)
			return ::testing::AssertionFailure() << "no control " << name;
		return ClickMiddle(window, control->container, control->gadget);
	}

	::testing::AssertionResult Gone(BWindow* window, const std::string& what)
	{
		return fJourney->WaitFor([&] { return !IsShown(window); }, what + " closed");
	}

	// The effect bits of the current layer's process mask.
	uint32 CurrentLayerMask()
	{
		return fJourney->Read(fWindow, [&] {
			QVLayerDocument* document = DocumentAt(0);
			QVLayer* layer = document != nullptr
				? document->ViewerLayer()->CurrentUserLayer() : nullptr;
			auto* effects = dynamic_cast<QVEffectLayer*>(layer);
			return effects != nullptr ? effects->ProcessMask() : uint32(0);
		});
	}
};

namespace {

const char* const kEffects[] = {"Outer Shadow", "Outer Glow", "Inner Shadow",
	"Inner Glow", "Emboss & Bevel"};

// The panel's own buttons, checked by the journey of each effect rather
// than one by one.
const std::set<std::string> kEffectButtons = {"Apply", "Revert", "Cancel",
	"Preview", "Live preview"};

} // namespace

// One fixture a journey, so that CTest runs each as its own test, side by
// side.
class EffectFieldSweep : public EffectPanelsSweep {};
class EffectButtonSweep : public EffectPanelsSweep {};
class GammaSweep : public EffectPanelsSweep {};
class FillKindSweep : public EffectPanelsSweep {};
class FillGradientJourney : public EffectPanelsSweep {};
class FillEditorSweep : public EffectPanelsSweep {};
class FillColorPickerJourney : public EffectPanelsSweep {};
class FillGradientCatalogJourney : public EffectPanelsSweep {};
// The fields, sliders, check boxes, cycles and colour fields of a panel
// used one after the other, as the menus are swept: each changes the
// document (and Ctrl+Z gives it back, Ctrl+Shift+Z again), the view or a
// window, or is disabled. The buttons are the panel sweep's, the fill
// editor's controls the fill editor sweep's.
class PanelFieldSweep : public EffectPanelsSweep {
protected:
	// The panel, shown again before each control.
	typedef std::function<BWindow*()> Shower;

	std::vector<Control> Fields(BWindow* window)
	{
		std::vector<Control> fields;
		for (const Control& control : Controls(window)) {
			const bool inFill = fJourney->Read(window, [&] {
				for (QVBase* walk = control.gadget; walk != nullptr;
						walk = walk->Parent()) {
					if (dynamic_cast<QVFillerInspectorContainer*>(walk) != nullptr)
						return true;
				}
				return false;
			});
			if (!inFill && dynamic_cast<QVButton*>(control.gadget) == nullptr)
				fields.push_back(control);
		}
		// The Inspector's name row is a text field, typed into.
		if (dynamic_cast<FillerPanelWindow*>(window) != nullptr) {
			fJourney->Read(window, [&] {
				for (int32 i = 0; i < window->CountChildren(); i++) {
					auto* container = dynamic_cast<QVContainer*>(window->ChildAt(i));
					auto* row = container != nullptr
						? dynamic_cast<QVLabeledString*>(editor_journey::find_gadget(
							container->Content(), [](QVControl* gadget) {
								return dynamic_cast<QVLabeledString*>(gadget)
									!= nullptr;
							}))
						: nullptr;
					if (row != nullptr && Visible(row->TextObject()))
						fields.push_back({container, row->TextObject(), "Object name"});
				}
				return true;
			});
		}
		return fields;
	}

	// The Inspector showing its tab labelled `label`, clicked on the tab as
	// a person does when another is shown; null, with the failure added,
	// when there is no such tab.
	FillerPanelWindow* InspectorTab(const std::string& label)
	{
		FillerPanelWindow* panel = ShownInspector();
		if (panel == nullptr)
			return nullptr;
		QVContainer* container = nullptr;
		QVTabGroup* group = nullptr;
		int32 index = -1;
		BPoint middle;
		// The Inspector turns to the selected object once its looper reads
		// the document's word, after the selection.
		auto find = [&] { return fJourney->Read(panel, [&] {
			group = nullptr;
			index = -1;
			for (int32 i = 0; group == nullptr && i < panel->CountChildren(); i++) {
				container = dynamic_cast<QVContainer*>(panel->ChildAt(i));
				if (container != nullptr)
					group = dynamic_cast<QVTabGroup*>(editor_journey::find_gadget(
						container->Content(), [](QVControl* gadget) {
							return dynamic_cast<QVTabGroup*>(gadget) != nullptr
								&& Visible(gadget);
						}));
			}
			if (group == nullptr)
				return false;
			// The tabs lie side by side along the strip's top, each as wide
			// as its label's measure.
			const QVRect<int32> frame = group->Frame();
			QVMessage* labels = group->Labels();
			float left = frame.left;
			for (int32 i = 0; i < group->CountTabs(); i++) {
				QVControl* page = group->ChildAt(i);
				float width = 0;
				QVPoint<int32> size(0, 0);
				if (page->IsHidden() || !labels->FindFloat("RealWidth", i, &width))
					continue;
				labels->FindPoint("LabelsSize", i, &size);
				if (page->Label() != nullptr && label == page->Label()) {
					index = i;
					middle = BPoint(left + width / 2, frame.top + (size.y + 6) / 2);
				}
				left += width;
			}
			return index >= 0;
		}); };
		if (!fJourney->WaitFor(find, "the Inspector's tab " + label)) {
			std::string shown;
			for (const std::string& tab : InspectorTabs())
				shown += " \"" + tab + "\"";
			ADD_FAILURE() << "the Inspector has no tab " << label << "; it shows"
				<< shown;
			return nullptr;
		}
		auto chosen = [&] {
			return fJourney->Read(panel, [&] {
				return group->CurrentSelection() == index;
			});
		};
		if (!chosen()) {
			EXPECT_TRUE(fJourney->Click(container, middle));
			EXPECT_TRUE(fJourney->WaitFor(chosen, "the tab " + label + " shown"));
		}
		// A field swept before may have switched the live updates off.
		QVCheckBox* live = panel->LiveUpdates();
		if (!fJourney->Read(panel, [&] { return live->Value() != 0; })) {
			EXPECT_TRUE(ClickMiddle(panel, live->Container(), live));
			EXPECT_TRUE(fJourney->WaitFor([&] {
				return fJourney->Read(panel, [&] { return live->Value() != 0; });
			}, "the live updates on"));
		}
		return chosen() ? panel : nullptr;
	}

	// The labels of the Inspector's tabs for the selected object.
	std::vector<std::string> InspectorTabs()
	{
		FillerPanelWindow* panel = ShownInspector();
		if (panel == nullptr)
			return {};
		return fJourney->Read(panel, [&] {
			std::vector<std::string> tabs;
			for (int32 i = 0; i < panel->CountChildren(); i++) {
				auto* container = dynamic_cast<QVContainer*>(panel->ChildAt(i));
				auto* group = container != nullptr
					? dynamic_cast<QVTabGroup*>(editor_journey::find_gadget(
						container->Content(), [](QVControl* gadget) {
							return dynamic_cast<QVTabGroup*>(gadget) != nullptr;
						}))
					: nullptr;
				for (int32 t = 0; group != nullptr && t < group->CountTabs(); t++) {
					QVControl* page = group->ChildAt(t);
					if (!page->IsHidden() && page->Label() != nullptr)
						tabs.push_back(page->Label());
				}
			}
			return tabs;
		});
	}

	// Waits for the Inspector's run, twice over: a change can make the
	// panel ask for another run once the first has written it.
	::testing::AssertionResult InspectorWritten(BWindow* window)
	{
		auto* panel = dynamic_cast<FillerPanelWindow*>(window);
		for (int32 pass = 0; pass < 2; pass++) {
			::testing::AssertionResult done
				= FillWritten(panel, "the Inspector's change written");
			if (done)
				done = fJourney->Settle();
			if (!done)
				return done;
		}
		return ::testing::AssertionSuccess();
	}

	// `moves` names the fields that go to another frame, which is no edit
	// of the document and is not undone.
	// `written` waits, after each use, until the panel has written the
	// change to the document where it does so from a thread of its own.
	void SweepFields(const std::string& title, const Shower& show,
		const std::set<std::string>& moves = {},
		const std::set<std::string>& notUndone = {},
		const std::function<::testing::AssertionResult(BWindow*)>& written
			= nullptr)
	{
		for (size_t index = 0;; index++) {
			Prepare(kRectangle);
			if (HasFatalFailure())
				return;
			BWindow* window = show();
			ASSERT_NE(nullptr, window) << title << " is not shown";
			const std::vector<Control> fields = Fields(window);
			if (index >= fields.size())
				return;
			const Control field = fields[index];
			const std::string name = title + " > " + field.name + " #"
				+ std::to_string(index);
			SCOPED_TRACE(name);
			if (!fJourney->Read(window, [&] { return field.gadget->IsEnabled(); }))
				continue;
			const std::string changes = Invoke(name,
				[&] {
					::testing::AssertionResult used = Use(window, field, int32(index));
					if (!used)
						return used;
					if (written)
						return written(window);
					auto* inspector = dynamic_cast<FillerPanelWindow*>(window);
					return inspector != nullptr
						? FillWritten(inspector, name + " written") : used;
				},
				[&](BWindow*) { show(); }, moves.count(field.name) == 0
					&& notUndone.count(field.name) == 0, true, true);
			if (HasFatalFailure())
				return;
			if (changes.empty())
				ADD_FAILURE() << name << " does nothing while enabled";
		}
	}

	Shower Panel(uint32 slot, const char* item)
	{
		return [this, slot, item]() -> BWindow* {
			BWindow* panel = Dispatcher()->GetPanelPointer(slot);
			if (!IsShown(panel)) {
				EXPECT_TRUE(fJourney->ChooseMenu(fWindow, {"Window", item}));
				panel = Dispatcher()->GetPanelPointer(slot);
			}
			return IsShown(panel) ? panel : nullptr;
		};
	}

	// The Inspector with the tool's page, the tool chosen on the tool bar.
	Shower ToolPage(int32 tool)
	{
		return [this, tool]() -> BWindow* {
			if (qv_toolstate->ToolSelected() != tool) {
				EXPECT_TRUE(ChooseTool(tool));
			}
			return ShownInspector();
		};
	}

	void SweepTools(const std::vector<int32>& tools)
	{
		for (int32 tool : tools) {
			SweepFields("Inspector of tool " + std::to_string(tool),
				ToolPage(tool));
			if (HasFatalFailure())
				return;
		}
		// The sample's other commands expect the rectangle tool.
		EXPECT_TRUE(ChooseTool(QV_TOOL_RECTANGLE));
	}
};

class LayerFieldSweep : public PanelFieldSweep {};
class AnimationFieldSweep : public PanelFieldSweep {};
class SelectionToolFieldSweep : public PanelFieldSweep {};
class DrawingToolFieldSweep : public PanelFieldSweep {};
class ShapeToolFieldSweep : public PanelFieldSweep {};
class InspectorSettingsSweep : public PanelFieldSweep {};
class InspectorDragJourney : public PanelFieldSweep {};
class InspectorPaintJourney : public PanelFieldSweep {};

class FillGradientStopsJourney : public EffectPanelsSweep {
protected:
	// The gradient page of the fill editor with its composer shown, opened
	// from the page's first fold box when it is closed: the composer, with
	// the Inspector and the editor's container in `panel` and `container`;
	// null, with the failure added, where a step fails.
	QVGradientComposer* ShownComposer(FillerPanelWindow** panel,
		QVContainer** container)
	{
		Journey& user = *fJourney;
		QVFillerInspectorContainer* editor = FillPage(2, panel, container);
		if (editor == nullptr)
			return nullptr;
		auto shownComposer = [&] {
			return static_cast<QVGradientComposer*>(user.Read(*panel, [&] {
				return editor_journey::find_gadget(editor, [](QVControl* gadget) {
					return dynamic_cast<QVGradientComposer*>(gadget) != nullptr
						&& Visible(gadget);
				});
			}));
		};
		if (shownComposer() == nullptr) {
			QVControl* fold = user.Read(*panel, [&] {
				return editor_journey::find_gadget(
					editor->GradientInspector(), [](QVControl* gadget) {
						return dynamic_cast<QVGroupExpander*>(gadget) != nullptr
							&& Visible(gadget);
					});
			});
			if (fold == nullptr) {
				ADD_FAILURE() << "the gradient page has no fold box";
				return nullptr;
			}
			// Its title, at the left, opens it.
			::testing::AssertionResult clicked = user.Click(*container,
				user.Read(*panel, [&] {
					const QVRect<int32> frame = fold->Frame();
					return BPoint(frame.left + (frame.right - frame.left) / 4,
						(frame.top + frame.bottom) / 2);
				}));
			if (!clicked) {
				ADD_FAILURE() << clicked.message();
				return nullptr;
			}
		}
		QVGradientComposer* composer = shownComposer();
		if (composer == nullptr)
			ADD_FAILURE() << "the gradient page shows no composer";
		return composer;
	}
};

// Each field of each effect changes the layer at once with "Live preview"
// on, and "Cancel" gives the document back as it was when the panel opened.
// The panel keeps no undo step of its own: its Cancel and Revert are what
// takes a change back.
TEST_F(EffectFieldSweep, EveryFieldOfEachEffectChangesTheLayerAndCancelTakesItBack)
{
	Journey& user = *fJourney;
	for (const char* effect : kEffects) {
		SCOPED_TRACE(effect);
		EffectPanel* panel = OpenEffect(effect);
		ASSERT_NE(nullptr, panel);
		std::vector<Control> controls = Controls(panel);
		ASSERT_TRUE(ClickNamed(panel, "Cancel"));
		ASSERT_TRUE(Gone(panel, effect));
		for (size_t index = 0; index < controls.size(); index++) {
			if (kEffectButtons.count(controls[index].name) > 0)
				continue;
			const std::string name = std::string(effect) + " > "
				+ controls[index].name;
			SCOPED_TRACE(name);
			const std::vector<uint8_t> opened = TreeArchive(fWindow);
			panel = OpenEffect(effect);
			ASSERT_NE(nullptr, panel);
			const std::vector<Control> now = Controls(panel);
			ASSERT_EQ(controls.size(), now.size());
			// Live preview draws the values the panel opened with.
			ASSERT_TRUE(ClickNamed(panel, "Live preview"));
			EXPECT_NE(opened, TreeArchive(fWindow))
				<< "Live preview does not draw the effect";
			const Seen before = Look();
			ASSERT_TRUE(Use(panel, now[index]));
			bool picker = false;
			for (BWindow* window : user.Stacking()) {
				picker = picker || std::find(before.windows.begin(),
					before.windows.end(), window) == before.windows.end();
			}
			CloseNewWindows(before, name);
			const Seen after = Look();
			if (dynamic_cast<QVColorField*>(now[index].gadget) != nullptr)
				EXPECT_TRUE(picker) << name << " opens no colour picker";
			else
				EXPECT_NE(before.archive, after.archive)
					<< name << " does not change the layer ("
					<< Changes(before, after) << ")";
			ASSERT_TRUE(ClickNamed(panel, "Cancel"));
			ASSERT_TRUE(Gone(panel, name));
			EXPECT_EQ(opened, TreeArchive(fWindow))
				<< name << ": Cancel does not give back the document";
		}
	}
}


// Without live preview a change waits for "Preview"; "Revert" takes the
// preview back and "Apply" keeps the effect, marks it in the Layer menu,
// closes the panel and is one step of undo.
TEST_F(EffectButtonSweep, PreviewRevertAndApplyActOnTheLayer)
{
	for (const char* effect : kEffects) {
		SCOPED_TRACE(effect);
		const std::vector<uint8_t> opened = TreeArchive(fWindow);
		EffectPanel* panel = OpenEffect(effect);
		ASSERT_NE(nullptr, panel);
		const std::vector<Control> controls = Controls(panel);
		const Control* intensity = Named(controls, "Intensity");
		ASSERT_NE(nullptr, intensity);
		ASSERT_TRUE(Use(panel, *intensity));
		EXPECT_EQ(opened, TreeArchive(fWindow))
			<< "a change reaches the layer before Preview";
		ASSERT_TRUE(ClickNamed(panel, "Preview"));
		EXPECT_NE(opened, TreeArchive(fWindow)) << "Preview changes nothing";
		ASSERT_TRUE(ClickNamed(panel, "Revert"));
		EXPECT_EQ(opened, TreeArchive(fWindow))
			<< "Revert does not give back the layer";
		const uint32 mask = CurrentLayerMask();
		ASSERT_TRUE(ClickNamed(panel, "Apply"));
		ASSERT_TRUE(Gone(panel, effect));
		EXPECT_NE(opened, TreeArchive(fWindow)) << "Apply changes nothing";
		EXPECT_NE(mask, CurrentLayerMask()) << "Apply does not switch the effect on";
		BMenuItem* item = fJourney->MenuItem(fWindow, {"Layer", "Effects", effect});
		EXPECT_TRUE(fJourney->OpenMenu(fWindow, {"Layer", "Effects"}));
		EXPECT_TRUE(fJourney->Read(fWindow,
			[&] { return item != nullptr && item->IsMarked(); }))
			<< "the Layer menu does not mark the applied effect";
		EXPECT_TRUE(fJourney->CloseMenus());
		// Apply is one step of the document's undo.
		const std::vector<uint8_t> applied = TreeArchive(fWindow);
		ASSERT_TRUE(fJourney->Press('z', Journey::kCtrl));
		EXPECT_EQ(opened, TreeArchive(fWindow)) << "Ctrl+Z leaves the effect on";
		EXPECT_EQ(mask, CurrentLayerMask());
		ASSERT_TRUE(fJourney->Press('z', Journey::kCtrl | Journey::kShift));
		EXPECT_EQ(applied, TreeArchive(fWindow)) << "Redo does not put the effect back";
		// Unchecking "Activate effect" and applying switches it off again.
		panel = OpenEffect(effect);
		ASSERT_NE(nullptr, panel);
		ASSERT_TRUE(ClickNamed(panel, "Activate effect"));
		ASSERT_TRUE(ClickNamed(panel, "Apply"));
		ASSERT_TRUE(Gone(panel, effect));
		EXPECT_EQ(mask, CurrentLayerMask()) << "the effect stays on";
	}
	// The Object menu opens the panel for the selected object; Apply marks
	// the effect in that menu.
	Prepare(kRectangle);
	ASSERT_FALSE(HasFatalFailure());
	const std::vector<uint8_t> opened = TreeArchive(fWindow);
	EffectPanel* panel = OpenEffect("Inner Glow", "Object");
	ASSERT_NE(nullptr, panel);
	EXPECT_TRUE(fJourney->Read(panel, [&] {
		return std::string(panel->Title()).find("Inner Glow on ") == 0;
	}));
	ASSERT_TRUE(ClickNamed(panel, "Apply"));
	ASSERT_TRUE(Gone(panel, "the object's effect panel"));
	EXPECT_NE(opened, TreeArchive(fWindow)) << "Apply changes no object";
	BMenuItem* item = fJourney->MenuItem(fWindow, {"Object", "Effects", "Inner Glow"});
	EXPECT_TRUE(fJourney->OpenMenu(fWindow, {"Object", "Effects"}));
	EXPECT_TRUE(fJourney->Read(fWindow,
		[&] { return item != nullptr && item->IsMarked(); }))
		<< "the Object menu does not mark the applied effect";
	EXPECT_TRUE(fJourney->CloseMenus());
}


// The gamma window's sliders change its test picture (linked, all three
// move together), "Link Channels" unlinks them, "Cancel" keeps the stored
// gammas and "OK" stores them and draws the documents again.
TEST_F(GammaSweep, GammaWindowControlsChangeThePictureAndOkTheDocuments)
{
	Journey& user = *fJourney;
	const std::vector<std::string> opener = {"File", "Preferences",
		"Monitor Gamma Adjustment\xE2\x80\xA6"};
	auto open = [&] {
		EXPECT_TRUE(user.ChooseMenu(fWindow, opener));
		EXPECT_TRUE(user.WaitFor([&] {
			return IsShown(QVGammaPanel::ShownWindow());
		}, "the gamma window"));
		return QVGammaPanel::ShownWindow();
	};
	auto stored = [] {
		return std::vector<double>{qv_gamma_correction.Red(),
			qv_gamma_correction.Green(), qv_gamma_correction.Blue()};
	};
	const std::vector<double> start = stored();
	BWindow* window = open();
	ASSERT_NE(nullptr, window);
	QVGammaPanel* panel = QVGammaPanel::Shown();
	ASSERT_NE(nullptr, panel);
	auto gammas = [&] {
		return user.Read(window, [&] {
			return std::vector<double>{panel->RedGamma(), panel->GreenGamma(),
				panel->BlueGamma()};
		});
	};
	const std::vector<Control> controls = Controls(window);
	for (const char* channel : {"Red", "Green", "Blue"}) {
		SCOPED_TRACE(channel);
		const Control* slider = Named(controls, channel);
		ASSERT_NE(nullptr, slider);
		const std::vector<double> before = gammas();
		const Seen seen = Look();
		ASSERT_TRUE(Use(window, *slider));
		const std::vector<double> after = gammas();
		EXPECT_NE(before, after) << channel << " changes no gamma";
		EXPECT_TRUE(after[0] == after[1] && after[1] == after[2])
			<< "linked channels differ";
		EXPECT_NE(std::string::npos,
			Changes(seen, Look()).find("what a window shows"))
			<< channel << " does not change the test picture";
	}
	// Unlinked, a slider moves its own channel only.
	const Control* link = Named(controls, "Link Channels");
	ASSERT_NE(nullptr, link);
	ASSERT_TRUE(ClickMiddle(window, link->container, link->gadget));
	EXPECT_FALSE(user.Read(window, [&] { return panel->LinkBox()->Value() != 0; }));
	const std::vector<double> linked = gammas();
	ASSERT_TRUE(Use(window, *Named(controls, "Green")));
	const std::vector<double> unlinked = gammas();
	EXPECT_EQ(linked[0], unlinked[0]);
	EXPECT_NE(linked[1], unlinked[1]);
	EXPECT_EQ(linked[2], unlinked[2]);
	// Cancel hides the window and stores nothing.
	ASSERT_TRUE(ClickNamed(window, "Cancel"));
	ASSERT_TRUE(Gone(window, "the gamma window"));
	EXPECT_EQ(start, stored());
	// Shown again, the sliders come back to the stored gammas; OK stores
	// a changed one and the document is drawn through it.
	window = open();
	ASSERT_NE(nullptr, window);
	EXPECT_EQ(start, gammas());
	ASSERT_TRUE(Use(window, *Named(controls, "Red")));
	const std::vector<double> chosen = gammas();
	const Seen before = Look();
	ASSERT_TRUE(ClickNamed(window, "OK"));
	ASSERT_TRUE(Gone(window, "the gamma window"));
	EXPECT_EQ(chosen, stored());
	ASSERT_TRUE(user.WaitFor([&] {
		std::unique_ptr<BBitmap> shown = user.Shown(fWindow);
		for (size_t i = 0; i < before.windows.size(); i++) {
			if (before.windows[i] == fWindow) {
				return shown != nullptr && before.pictures[i] != nullptr
					&& PixelProbe::CountDifferences(before.pictures[i].get(),
						shown.get()) > 0;
			}
		}
		return false;
	}, "the document drawn through the new gammas"));
	// The stored gammas go back to where they were for the tests after.
	qv_gamma_correction.SetRed(start[0]);
	qv_gamma_correction.SetGreen(start[1]);
	qv_gamma_correction.SetBlue(start[2]);
	qv_gamma_correction.CreateLookUpTable();
}


// Each kind button of the selected rectangle's fill editor in the Inspector
// changes the rectangle's paint with "Live updates" on. The Inspector keeps
// no undo steps (its changes go straight to the object), so the kind shown
// before, chosen again, is what gives the rectangle back.
TEST_F(FillKindSweep, EachFillKindOfTheInspectorRepaintsTheObjectAndBack)
{
	Journey& user = *fJourney;
	auto inspector = [&] {
		return dynamic_cast<FillerPanelWindow*>(Dispatcher()->GetPanelPointer('vxFp'));
	};
	for (size_t index = 0;; index++) {
		Prepare(kRectangle);
		ASSERT_FALSE(HasFatalFailure());
		FillerPanelWindow* panel = inspector();
		if (!IsShown(panel)) {
			ASSERT_TRUE(user.ChooseMenu(fWindow, {"Window", "Inspector"}));
			panel = inspector();
		}
		ASSERT_TRUE(IsShown(panel));
		std::vector<Control> buttons;
		for (const Control& control : Controls(panel)) {
			if (dynamic_cast<QVFillerInspectorSelectorButton*>(control.gadget))
				buttons.push_back(control);
		}
		if (index == 0) {
			EXPECT_FALSE(buttons.empty()) << "the Inspector shows no fill editor";
		}
		if (index >= buttons.size())
			break;
		const Control button = buttons[index];
		const std::string name = "fill kind #" + std::to_string(index);
		SCOPED_TRACE(name);
		bool selected = false;
		bool enabled = false;
		user.Read(panel, [&] {
			selected = static_cast<QVFillerInspectorSelectorButton*>(
				button.gadget)->Selected();
			enabled = button.gadget->IsEnabled();
			return true;
		});
		if (selected || !enabled)
			continue;
		// The kind shown before, chosen again to give the rectangle back.
		const Control* shown = nullptr;
		user.Read(panel, [&] {
			for (const Control& other : buttons) {
				if (static_cast<QVFillerInspectorSelectorButton*>(
						other.gadget)->Selected()
					&& other.gadget->Parent() == button.gadget->Parent())
					shown = &other;
			}
			return true;
		});
		ASSERT_NE(nullptr, shown);
		const std::vector<uint8_t> before = TreeArchive(fWindow);
		auto written = [&] {
			return user.Read(panel, [&] { return panel->PendingChanges() == 0; });
		};
		ASSERT_TRUE(ClickMiddle(panel, button.container, button.gadget));
		EXPECT_TRUE(user.WaitFor([&] {
			return written() && TreeArchive(fWindow) != before;
		},
			name + " applied to the rectangle"));
		ASSERT_TRUE(ClickMiddle(panel, shown->container, shown->gadget));
		EXPECT_TRUE(user.WaitFor([&] {
			return written() && TreeArchive(fWindow) == before;
		},
			name + " taken back by choosing the kind shown before"));
	}
}


// The gradient page of the fill editor, left for a colour and shown again
// after the rectangle was selected anew (which gives the editor new
// gradient buffers), draws the new gradient, not the picture of a buffer
// that was freed meanwhile.
TEST_F(FillGradientJourney, AGradientShownAgainAfterReselectingDrawsTheNewOne)
{
	Journey& user = *fJourney;
	Prepare(kRectangle);
	ASSERT_FALSE(HasFatalFailure());
	auto* panel = dynamic_cast<FillerPanelWindow*>(
		Dispatcher()->GetPanelPointer('vxFp'));
	if (!IsShown(panel)) {
		ASSERT_TRUE(user.ChooseMenu(fWindow, {"Window", "Inspector"}));
		panel = dynamic_cast<FillerPanelWindow*>(
			Dispatcher()->GetPanelPointer('vxFp'));
	}
	ASSERT_TRUE(IsShown(panel));
	// The kind button of the shown fill editor, clicked as a person does.
	auto choose = [&](int32 kind) {
		QVControl* button = nullptr;
		for (const Control& control : Controls(panel)) {
			auto* kindButton
				= dynamic_cast<QVFillerInspectorSelectorButton*>(control.gadget);
			auto* selector = kindButton != nullptr
				? dynamic_cast<QVFillerInspectorSelector*>(kindButton->Parent())
				: nullptr;
			if (selector != nullptr && selector->Button(kind) == kindButton) {
				button = kindButton;
				if (!ClickMiddle(panel, control.container, button))
					return false;
				break;
			}
		}
		return button != nullptr && static_cast<bool>(user.WaitFor([&] {
			return user.Read(panel, [&] {
				return static_cast<QVFillerInspectorSelectorButton*>(
					button)->Selected() && panel->PendingChanges() == 0;
			});
		}, "the fill kind chosen"));
	};
	const int32 gradient = 2;
	const int32 colour = 1;
	ASSERT_TRUE(choose(gradient));
	ASSERT_TRUE(choose(colour));
	Prepare(kRectangle);
	ASSERT_FALSE(HasFatalFailure());
	const Seen before = Look();
	ASSERT_TRUE(choose(gradient));
	ASSERT_TRUE(user.Settle());
	EXPECT_NE(std::string::npos,
		Changes(before, Look()).find("what a window shows"));
}


// Every control of the Inspector's fill editor, on the page of each fill
// kind of the selected rectangle, does what a person expects of it (with
// "Live updates" on): the colour swatch and the pattern open their
// editors' windows, the page chooser and the fold boxes change what the
// Inspector shows, and the sliders, fields and buttons repaint the
// rectangle.
TEST_F(FillEditorSweep, EveryControlOfEachFillKindDoesWhatItShows)
{
	Journey& user = *fJourney;
	// The controls of the fill editor the Inspector shows for the selected
	// rectangle, the kind buttons apart.
	auto editorControls = [&](FillerPanelWindow* panel,
			QVFillerInspectorContainer** editor, QVContainer** container) {
		*editor = ShownFillEditor(panel, container);
		std::vector<Control> controls;
		if (*editor == nullptr)
			return controls;
		for (const Control& control : Leaves(panel, *editor)) {
			if (dynamic_cast<QVFillerInspectorSelectorButton*>(control.gadget)
					== nullptr)
				controls.push_back(control);
		}
		return controls;
	};
	for (int32 kind : {1, 2, 3}) {
		for (size_t index = 0;; index++) {
			FillerPanelWindow* panel = nullptr;
			QVContainer* container = nullptr;
			QVFillerInspectorContainer* editor
				= FillPage(kind, &panel, &container);
			ASSERT_NE(nullptr, editor);
			const std::vector<Control> controls
				= editorControls(panel, &editor, &container);
			if (index >= controls.size())
				break;
			const Control control = controls[index];
			const std::string name = "kind " + std::to_string(kind) + " > "
				+ control.name + " #" + std::to_string(index);
			SCOPED_TRACE(name);
			// The gradient well only shows the gradient, and the composer's
			// stops are dragged: a click alone is not meant to edit. A picture button keeps its own
			// enabled state; the gradient type chosen already is chosen
			// again to no effect.
			enum { kRepaints, kOpensWindow, kChangesInspector } expected
				= kRepaints;
			const bool idle = user.Read(panel, [&] {
				QVControl* gadget = control.gadget;
				auto* picture = dynamic_cast<QVPictButton*>(gadget);
				auto* type = dynamic_cast<GradientTypeButton*>(gadget);
				if (dynamic_cast<QVColorField*>(gadget) != nullptr
					|| dynamic_cast<QVPatternShow*>(gadget) != nullptr)
					expected = kOpensWindow;
				else if (dynamic_cast<QVCycle*>(gadget) != nullptr
					|| dynamic_cast<QVGroupExpander*>(gadget) != nullptr)
					expected = kChangesInspector;
				return !gadget->IsEnabled()
					|| dynamic_cast<QVGradientShow*>(gadget) != nullptr
					|| dynamic_cast<QVGradientComposer*>(gadget) != nullptr
					|| (picture != nullptr && !picture->Enabled())
					|| (type != nullptr && type->Selected());
			});
			if (idle)
				continue;
			// The Inspector is made the active window first, by a click on
			// its border, so that only what the control does is seen.
			ASSERT_TRUE(user.Click(control.container, BPoint(1, 1)));
			const std::vector<uint8_t> before = TreeArchive(fWindow);
			const std::vector<BWindow*> windows = user.Stacking();
			std::unique_ptr<BBitmap> shown = user.Shown(panel);
			ASSERT_TRUE(Use(panel, control, int32(index)));
			for (int32 pass = 0; pass < 2; pass++) {
				ASSERT_TRUE(FillWritten(panel, name + " written"));
				ASSERT_TRUE(user.Settle());
			}
			bool opened = false;
			for (BWindow* window : user.Stacking()) {
				opened = opened || std::find(windows.begin(), windows.end(),
					window) == windows.end();
			}
			if (opened) {
				Seen seen;
				seen.windows = windows;
				CloseNewWindows(seen, name);
			}
			ASSERT_FALSE(HasFatalFailure());
			std::unique_ptr<BBitmap> after = user.Shown(panel);
			switch (expected) {
				case kOpensWindow:
					EXPECT_TRUE(opened) << name << " opens no window";
					break;
				case kChangesInspector:
					EXPECT_TRUE(shown != nullptr && after != nullptr
						&& PixelProbe::CountDifferences(shown.get(), after.get())
							> 0) << name << " changes nothing in the Inspector";
					break;
				case kRepaints:
				{
					// The change is one step: Undo from the Edit menu gives
					// the rectangle back, Redo repaints it again (and the
					// next control starts from there, as without them).
					const std::vector<uint8_t> changed = TreeArchive(fWindow);
					EXPECT_NE(before, changed)
						<< name << " leaves the rectangle as it was";
					if (before == changed)
						break;
					for (const char* menu : {"Undo", "Redo"}) {
						ASSERT_TRUE(user.ChooseMenu(fWindow,
							{"Edit", menu, NewestStep(fWindow, menu)})) << name;
						ASSERT_TRUE(FillWritten(panel, name + " refreshed"));
						ASSERT_TRUE(user.Settle());
						EXPECT_TRUE(TreeArchive(fWindow)
							== (strcmp(menu, "Redo") == 0 ? changed : before))
							<< name << ": " << menu << " from the Edit menu gives "
							"another rectangle than " << (strcmp(menu, "Redo") == 0
								? "the change left" : "before");
					}
					break;
				}
			}
		}
	}
}


// A colour chosen in the colour picker that a double click on the
// Inspector's swatch opens (a value typed into its red field, a click on
// its green ramp) fills the selected rectangle at once; Escape closes the
// picker and the rectangle keeps the colour, as the Inspector shows when
// the rectangle is selected again.
TEST_F(FillColorPickerJourney, AColourChosenInThePickerFillsTheRectangle)
{
	Journey& user = *fJourney;
	auto middle = [](QVControl* gadget) {
		const QVRect<int32> frame = gadget->Frame();
		return BPoint((frame.left + frame.right) / 2,
			(frame.top + frame.bottom) / 2);
	};
	FillerPanelWindow* panel = nullptr;
	QVContainer* container = nullptr;
	QVFillerInspectorContainer* editor = FillPage(1, &panel, &container);
	ASSERT_NE(nullptr, editor);
	QVFillerInspectorColor* colour = editor->ColorInspector();
	ASSERT_NE(nullptr, colour);
	const std::vector<uint8_t> opened = TreeArchive(fWindow);
	ASSERT_TRUE(user.DoubleClick(container,
		user.Read(panel, [&] { return middle(colour->Swatch()); })));
	ASSERT_TRUE(user.WaitFor([&] { return IsShown(qv_color_picker); },
		"the colour picker"));
	QVColorPicker* picker = qv_color_picker;
	QVContainer* pickerView = user.Read(picker, [&]() -> QVContainer* {
		for (int32 i = 0; i < picker->CountChildren(); i++) {
			if (auto* view = dynamic_cast<QVContainer*>(picker->ChildAt(i)))
				return view;
		}
		return nullptr;
	});
	ASSERT_NE(nullptr, pickerView);
	QVRGBPicker* channels = picker->RGBPicker();
	ASSERT_TRUE(user.Read(picker, [&] { return Visible(channels); }))
		<< "the picker opens on another page than its channels";
	// Red typed into its field.
	ASSERT_TRUE(user.Click(pickerView,
		user.Read(picker, [&] { return middle(channels->Field(0)); })));
	ASSERT_TRUE(user.Press('a', Journey::kCtrl));
	ASSERT_TRUE(user.Type("200\n"));
	ASSERT_TRUE(FillWritten(panel, "the red written"));
	EXPECT_EQ(200, user.Read(picker, [&] { return int32(picker->Color().R()); }));
	const std::vector<uint8_t> red = TreeArchive(fWindow);
	EXPECT_NE(opened, red) << "the red typed leaves the rectangle as it was";
	// Green clicked a quarter along its ramp.
	const int32 green = user.Read(picker,
		[&] { return int32(picker->Color().G()); });
	ASSERT_TRUE(user.Click(pickerView, user.Read(picker, [&] {
		const QVRect<int32> frame = channels->Slider(1)->Frame();
		return BPoint(frame.left + (frame.right - frame.left) / 4,
			(frame.top + frame.bottom) / 2);
	})));
	ASSERT_TRUE(FillWritten(panel, "the green written"));
	const qv_color chosen = user.Read(picker, [&] { return picker->Color(); });
	EXPECT_NE(green, int32(chosen.G())) << "the click on the green ramp";
	EXPECT_EQ(200, int32(chosen.R()));
	EXPECT_NE(red, TreeArchive(fWindow))
		<< "the green clicked leaves the rectangle as it was";
	EXPECT_EQ(chosen.G(), user.Read(panel, [&] { return colour->Color().G(); }))
		<< "the Inspector's colour does not follow the picker";
	// Escape closes the picker; the rectangle, selected anew, shows the
	// colour chosen.
	ASSERT_TRUE(user.Press(B_ESCAPE));
	ASSERT_TRUE(user.WaitFor([&] { return !IsShown(picker); },
		"the colour picker closed"));
	Prepare(kImage);
	Prepare(kRectangle);
	ASSERT_FALSE(HasFatalFailure());
	editor = ShownFillEditor(panel);
	ASSERT_NE(nullptr, editor);
	colour = editor->ColorInspector();
	const qv_color kept = user.Read(panel, [&] { return colour->Color(); });
	EXPECT_EQ(chosen.R(), kept.R());
	EXPECT_EQ(chosen.G(), kept.G());
	EXPECT_EQ(chosen.B(), kept.B());
}



// A stop of the gradient page's composer, dragged along the ramp, moves
// there, and the selected rectangle's gradient follows it.
TEST_F(FillGradientStopsJourney, ADraggedStopMovesAndTheRectangleFollows)
{
	Journey& user = *fJourney;
	FillerPanelWindow* panel = nullptr;
	QVContainer* container = nullptr;
	QVGradientComposer* composer = ShownComposer(&panel, &container);
	ASSERT_NE(nullptr, composer);
	// A stop that may move, and a point on the ramp it may move to.
	QVGradientComposer::Knob* stop = nullptr;
	BPoint from;
	BPoint to;
	user.Read(panel, [&] {
		const int32 top = composer->Frame().top;
		for (int32 i = 0; stop == nullptr && i < composer->CountKnobs(); i++) {
			QVGradientComposer::Knob* knob = composer->KnobAt(i);
			if (knob->locked || knob->fixed)
				continue;
			const int32 x = composer->PercentToPoint(knob->position);
			const int32 y = top + (knob->kind == 1 ? 47 : 12);
			for (int32 shift : {24, -24}) {
				const double p = composer->PointToPercent(QVPoint<int32>(x + shift, y));
				if (p != -1.0 && composer->CanIMove(knob, p)) {
					stop = knob;
					from = BPoint(x, y);
					to = BPoint(x + shift, y);
					break;
				}
			}
		}
		return true;
	});
	ASSERT_NE(nullptr, stop) << "no stop of the gradient may move";
	const double position = user.Read(panel, [&] { return stop->position; });
	const std::vector<uint8_t> before = TreeArchive(fWindow);
	ASSERT_TRUE(user.Drag(container, from, to));
	ASSERT_TRUE(FillWritten(panel, "the moved stop written"));
	EXPECT_NE(position, user.Read(panel, [&] { return stop->position; }))
		<< "the dragged stop stays where it was";
	EXPECT_NE(before, TreeArchive(fWindow))
		<< "the rectangle's gradient does not follow the stop";
}


// A right-click on the ramp between two stops offers the ramp's menu:
// "Split here" adds a stop there and "Delete" takes a segment away again,
// each written to the selected rectangle's gradient.
TEST_F(FillGradientStopsJourney, StopsAreAddedAndRemovedFromTheRampsMenu)
{
	Journey& user = *fJourney;
	FillerPanelWindow* panel = nullptr;
	QVContainer* container = nullptr;
	QVGradientComposer* composer = ShownComposer(&panel, &container);
	ASSERT_NE(nullptr, composer);
	const int32 stops = user.Read(panel, [&] { return composer->CountKnobs(); });
	ASSERT_EQ(3, stops) << "the sample's gradient is not one segment";
	// A point of the ramp's lower row, where only the boundary stops at
	// its ends are: a right-click there is on no stop.
	auto ramp = [&](double position) {
		return user.Read(panel, [&] {
			return BPoint(composer->PercentToPoint(position),
				composer->Frame().top + 47);
		});
	};
	const std::vector<uint8_t> before = TreeArchive(fWindow);
	{
		PopUpScript menu;
		menu.Choose("Split here");
		ASSERT_TRUE(user.Click(container, ramp(0.25), 0,
			B_SECONDARY_MOUSE_BUTTON));
	}
	ASSERT_TRUE(FillWritten(panel, "the split written"));
	EXPECT_EQ(stops + 2, user.Read(panel, [&] { return composer->CountKnobs(); }))
		<< "Split here adds no stop";
	const std::vector<uint8_t> split = TreeArchive(fWindow);
	EXPECT_NE(before, split) << "the rectangle's gradient is not split";

	{
		PopUpScript menu;
		menu.Choose("Delete");
		ASSERT_TRUE(user.Click(container, ramp(0.75), 0,
			B_SECONDARY_MOUSE_BUTTON));
	}
	ASSERT_TRUE(FillWritten(panel, "the deletion written"));
	EXPECT_EQ(stops, user.Read(panel, [&] { return composer->CountKnobs(); }))
		<< "Delete takes no stop away";
	EXPECT_NE(split, TreeArchive(fWindow))
		<< "the rectangle's gradient keeps the deleted segment";
}


// The gradient catalog of the fill editor's gradient page: a gradient file
// added to it, as a dropped one is, shows as a row; a double-click on the
// row fills the selected rectangle with that gradient, and the Delete
// button above the list takes the row out of the list and the catalog.
TEST_F(FillGradientCatalogJourney, ARowFillsTheRectangleAndDeleteTakesItAway)
{
	Journey& user = *fJourney;
	FillerPanelWindow* panel = nullptr;
	QVContainer* container = nullptr;
	QVFillerInspectorContainer* editor = FillPage(2, &panel, &container);
	ASSERT_NE(nullptr, editor);
	auto* catalog = static_cast<QVFillerCatalogGradient*>(user.Read(panel, [&] {
		return editor_journey::find_gadget(editor->GradientInspector(),
			[](QVControl* gadget) {
				return dynamic_cast<QVFillerCatalogGradient*>(gadget) != nullptr;
			});
	}));
	ASSERT_NE(nullptr, catalog) << "the gradient page has no catalog";
	// A gradient file, as another program or a drag out of the editor
	// leaves one: a square gradient of two segments, unlike the sample's.
	const std::string file = fFolder + "/square-gradient";
	{
		QVGradient* list = new QVGradient();
		list->create_default_gradient();
		list->SetSelLeft(list->get_last_item());
		list->SetSelRight(list->get_last_item());
		list->split_midpoint();
		QVGradientContainer gradient(nullptr, list);
		gradient.SetGradientType(GRADIENT_SQUARE);
		QVMessage archive(uint32(0));
		gradient.Archive(&archive);
		std::vector<char> flat(size_t(archive.FlattenedSize()));
		ASSERT_TRUE(archive.Flatten(flat.data(), nullptr));
		std::ofstream(file, std::ios::binary).write(flat.data(),
			std::streamsize(flat.size()));
		delete list;
	}
	ASSERT_TRUE(user.Read(panel, [&] { return catalog->AddFile(file.c_str()); }))
		<< "the catalog does not take the gradient file";
	ASSERT_EQ(1, user.Read(panel, [&] { return catalog->List()->CountItems(); }));

	// The list shows once its fold box is open.
	if (!user.Read(panel, [&] { return Visible(catalog->List()); })) {
		ASSERT_TRUE(user.Click(container, user.Read(panel, [&] {
			const QVRect<int32> frame = catalog->Expander()->Frame();
			return BPoint(frame.left + (frame.right - frame.left) / 4,
				(frame.top + frame.bottom) / 2);
		})));
	}
	ASSERT_TRUE(user.Read(panel, [&] { return Visible(catalog->List()); }))
		<< "the catalog's list does not open";
	const BPoint row = user.Read(panel, [&] {
		const QVRect<int32> rect = catalog->List()->ItemRect(0);
		const QVPoint<int32> middle = catalog->List()->ConvertToListView(
			QVPoint<int32>(rect.left + 12, (rect.top + rect.bottom) / 2));
		return BPoint(middle.x, middle.y);
	});
	const std::vector<uint8_t> before = TreeArchive(fWindow);
	ASSERT_TRUE(user.DoubleClick(container, row));
	ASSERT_TRUE(FillWritten(panel, "the catalog's gradient written"));
	EXPECT_NE(before, TreeArchive(fWindow))
		<< "the row's gradient does not fill the rectangle";

	ASSERT_TRUE(user.Read(panel, [&] { return catalog->DeleteButton()->Enabled(); }))
		<< "the chosen row leaves Delete disabled";
	ASSERT_TRUE(ClickMiddle(panel, container, catalog->DeleteButton()));
	EXPECT_EQ(0, user.Read(panel, [&] { return catalog->List()->CountItems(); }));
	EXPECT_EQ(0, user.Read(panel, [&] {
		return core_catalog != nullptr ? core_catalog->CountItems() : -1;
	}));
}


TEST_F(LayerFieldSweep, EveryFieldOfTheLayersAndObjectsPanelsDoesSomething)
{
	SweepFields("Layers", Panel('vxLp', "Layers"));
	SweepFields("Objects", Panel('vxOp', "Objects"));
}


// The current frame's field goes to another frame; the frame count, the
// duration and the export box are edits of the animation.
TEST_F(AnimationFieldSweep, EveryFieldOfTheAnimationPanelDoesSomething)
{
	SweepFields("Animation", Panel('vxTp', "Animation"), {"Current"});
}


// The Inspector's fields for the selected rectangle (its name, opacity and
// composite method, its stroke's width, dash and joins): each changes the
// rectangle, Undo gives it back and Redo changes it again. The Inspector
// writes from a thread of its own, which each use waits for.
TEST_F(InspectorSettingsSweep, EveryFieldOfTheSelectedObjectIsOneStep)
{
	Prepare(kRectangle);
	const std::vector<std::string> tabs = InspectorTabs();
	for (const char* expected : {"Composite", "Filters"}) {
		EXPECT_NE(tabs.end(), std::find(tabs.begin(), tabs.end(), expected))
			<< "the Inspector has no tab " << expected;
	}
	for (const std::string& tab : tabs) {
		SweepFields("Inspector of the rectangle > " + tab,
			[this, tab]() -> BWindow* { return InspectorTab(tab); }, {}, {},
			[this](BWindow* window) { return InspectorWritten(window); });
		if (HasFatalFailure())
			return;
	}
}


// The rectangle's filter chain edited on the Inspector's Filters page: a
// filter added from the Add Filter menu, a row moved by each of the move
// buttons, a row deleted, and each field of a filter's settings: each
// changes the rectangle, Undo gives it back and Redo changes it again.
TEST_F(InspectorSettingsSweep, EachFilterRowOfTheSelectedObjectIsOneStep)
{
	Journey& user = *fJourney;
	const std::string invert = "Invert";
	const std::string levels = "Levels";
	auto page = [this]() -> FillerPanelWindow* { return InspectorTab("Filters"); };
	auto add = [&](const std::string& filter) -> ::testing::AssertionResult {
		FillerPanelWindow* panel = page();
		if (panel == nullptr)
			return ::testing::AssertionFailure() << "no Filters page";
		QVControl* button = user.Read(panel, [&] {
			return static_cast<QVControl*>(editor_journey::find_gadget(
				panel->FiltersPage(), [](QVControl* gadget) {
					return gadget->Label() != nullptr
						&& strcmp(gadget->Label(), "Add Filter") == 0;
				}));
		});
		if (button == nullptr)
			return ::testing::AssertionFailure() << "no Add Filter button";
		PopUpScript menu;
		menu.Choose(filter);
		::testing::AssertionResult clicked
			= ClickMiddle(panel, button->Container(), button);
		return clicked ? InspectorWritten(panel) : clicked;
	};
	// Selects the chain's row `row` (the top filter in row 0).
	auto select = [&](int32 row) -> FillerPanelWindow* {
		FillerPanelWindow* panel = page();
		if (panel == nullptr)
			return nullptr;
		QVListView* list = panel->FilterList();
		if (user.Read(panel, [&] { return list->CurrentSelection(); }) == row)
			return panel;
		const BPoint where = user.Read(panel, [&] {
			const QVRect<int32> frame = list->ItemRect(row);
			const QVPoint<int32> inside = list->ConvertToListView(QVPoint<int32>(
				(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
			return BPoint(inside.x, inside.y);
		});
		EXPECT_TRUE(user.Click(list->Container(), where));
		EXPECT_TRUE(user.WaitFor([&] {
			return user.Read(panel, [&] { return list->CurrentSelection(); }) == row;
		}, "the filter row " + std::to_string(row) + " selected"));
		return panel;
	};
	auto check = [&](const std::string& name,
			const std::function<::testing::AssertionResult()>& act) {
		SCOPED_TRACE(name);
		const std::string changes = Invoke(name, act,
			[&](BWindow*) { page(); }, true, true, true);
		if (changes.empty())
			ADD_FAILURE() << name << " does nothing";
	};

	Prepare(kRectangle);
	ASSERT_NE(nullptr, page());
	check("Filters > Add Filter > Invert", [&] { return add(invert); });
	// A chain of two, Levels on top, for the rows' buttons.
	ASSERT_TRUE(add(invert));
	ASSERT_TRUE(add(levels));
	FillerPanelWindow* shown = page();
	ASSERT_NE(nullptr, shown);
	ASSERT_EQ(2u, user.Read(shown, [&] { return shown->ChainNames().size(); }));
	const struct {
		int32 row;
		int32 button;
		const char* name;
	} buttons[] = {{1, 0, "to the top"}, {1, 1, "up"}, {0, 2, "down"},
		{0, 3, "to the bottom"}, {0, 4, "deleted"}};
	for (const auto& button : buttons) {
		check("Filters > row " + std::to_string(button.row) + " " + button.name,
			[&]() -> ::testing::AssertionResult {
				FillerPanelWindow* panel = select(button.row);
				if (panel == nullptr)
					return ::testing::AssertionFailure() << "no Filters page";
				QVControl* gadget = panel->MoveButton(button.button);
				if (!user.Read(panel, [&] { return gadget->IsEnabled(); }))
					return ::testing::AssertionFailure() << "the button is disabled";
				::testing::AssertionResult clicked
					= ClickMiddle(panel, gadget->Container(), gadget);
				return clicked ? InspectorWritten(panel) : clicked;
			});
		if (HasFatalFailure())
			return;
	}
	// The settings of the Levels filter, its row selected.
	SweepFields("Inspector of the rectangle > Filters > Levels",
		[&]() -> BWindow* { return select(0); }, {}, {},
		[this](BWindow* window) { return InspectorWritten(window); });
}


TEST_F(SelectionToolFieldSweep, EveryFieldOfTheInspectorsToolPagesDoesSomething)
{
	SweepTools({QV_TOOL_VECTOR_SELECTION, QV_TOOL_RECT_SELECTION,
		QV_TOOL_LASSO_SELECTION, QV_TOOL_CIRCLE_SELECTION, QV_TOOL_HAND,
		QV_TOOL_ZOOM});
}


TEST_F(DrawingToolFieldSweep, EveryFieldOfTheInspectorsToolPagesDoesSomething)
{
	SweepTools({QV_TOOL_FREE_HAND, QV_TOOL_BRUSH, QV_TOOL_LINE,
		QV_TOOL_POLYLINE, QV_TOOL_BEZIER, QV_TOOL_TEXT});
}


TEST_F(ShapeToolFieldSweep, EveryFieldOfTheInspectorsToolPagesDoesSomething)
{
	SweepTools({QV_TOOL_RECTANGLE, QV_TOOL_ROUND_RECTANGLE, QV_TOOL_ELLIPSE,
		QV_TOOL_ARC});
}


// The Composite page's opacity slider pressed and released where it was
// pressed, which changes nothing, then dragged as a person drags it: pressed,
// moved four times to the left, each value written to the
// rectangle by a run of its own, and released. The drag is one step, and an opacity typed afterwards
// another: Undo from the Edit menu gives back the rectangle as the drag
// left it, then as before the press, and Redo as the release left it.
TEST_F(InspectorDragJourney, ADragOfTheOpacitySliderIsOneStep)
{
	Journey& user = *fJourney;
	Prepare(kRectangle);
	FillerPanelWindow* panel = InspectorTab("Composite");
	ASSERT_NE(nullptr, panel);
	QVPopSlider* slider = nullptr;
	BPoint press;
	ASSERT_TRUE(user.Read(panel, [&] {
		slider = dynamic_cast<QVPopSlider*>(editor_journey::find_gadget(
			panel->OpacityField(), [](QVControl* gadget) {
				return dynamic_cast<QVPopSlider*>(gadget) != nullptr;
			}));
		if (slider == nullptr || slider->Container() == nullptr)
			return false;
		const QVRect<int32> frame = slider->Frame();
		press = slider->Container()->ConvertToScreen(BPoint(
			(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2))
			- panel->Frame().LeftTop() + user.ScreenFrame(panel).LeftTop();
		return true;
	}));
	QVUndoManager* undo = user.Read(fWindow, [] { return DocumentAt(0)->UndoManager(); });
	const int32 steps = user.Read(fWindow, [&] { return undo->UndoStackSize(); });
	const std::vector<uint8_t> before = DocumentArchive();

	auto open = [&] {
		return user.Read(panel, [&] { return slider->PopUpWindow() != nullptr; });
	};
	// The pop-up opens under the button, kept on the screen, which beside
	// the screen's edge leaves its knob away from the pointer: a press
	// released where it was pressed changes nothing (the release hands the
	// pop-up the pointer's place where its hold has not read it yet).
	ASSERT_TRUE(user.ButtonDownAt(press));
	ASSERT_TRUE(user.WaitFor(open, "the slider's pop-up"));
	ASSERT_TRUE(user.ButtonUpAt(press));
	ASSERT_TRUE(user.WaitFor([&] { return !open(); }, "the slider's pop-up closed"));
	ASSERT_TRUE(InspectorWritten(panel));
	EXPECT_TRUE(DocumentArchive() == before) << "the press alone changed the rectangle";
	EXPECT_EQ(steps, user.Read(fWindow, [&] { return undo->UndoStackSize(); }))
		<< "the press alone made a step";

	// The pointer goes 8 pixels to the left four times, steps small enough
	// to keep the knob on the track: the knob follows it from where it
	// was, a value of its own each time.
	ASSERT_TRUE(user.ButtonDownAt(press));
	ASSERT_TRUE(user.WaitFor(open, "the slider's pop-up"));
	BPoint at = press;
	for (int32 move = 1; move <= 4; move++) {
		const int32 runs = panel->UpdateRuns();
		at = BPoint(press.x - 8 * move, press.y);
		ASSERT_TRUE(user.MoveToAt(at));
		ASSERT_TRUE(user.WaitFor([&] {
			return panel->UpdateRuns() > runs && panel->UpdateFinished();
		}, "the run of move " + std::to_string(move)));
	}
	ASSERT_TRUE(user.ButtonUpAt(at));
	ASSERT_TRUE(user.WaitFor([&] { return !open(); }, "the slider's pop-up closed"));
	ASSERT_TRUE(InspectorWritten(panel));
	const std::vector<uint8_t> after = DocumentArchive();
	ASSERT_NE(before, after) << "the drag left the rectangle as it was";
	EXPECT_EQ(steps + 1, user.Read(fWindow, [&] { return undo->UndoStackSize(); }))
		<< "the drag made another number of steps than one";

	// An opacity typed next is a step of its own.
	QVString* field = user.Read(panel, [&] {
		return dynamic_cast<QVString*>(editor_journey::find_gadget(
			panel->OpacityField(), [](QVControl* gadget) {
				return dynamic_cast<QVString*>(gadget) != nullptr;
			}));
	});
	ASSERT_NE(nullptr, field);
	ASSERT_TRUE(ClickMiddle(panel, field->Container(), field));
	ASSERT_TRUE(user.Press('a', Journey::kCtrl));
	ASSERT_TRUE(user.Type("80\n"));
	ASSERT_TRUE(InspectorWritten(panel));
	ASSERT_NE(after, DocumentArchive()) << "the typed opacity changes nothing";
	EXPECT_EQ(steps + 2, user.Read(fWindow, [&] { return undo->UndoStackSize(); }))
		<< "the typed opacity joined the drag's step";

	auto undoNewest = [&] {
		return user.ChooseMenu(fWindow, {"Edit", "Undo", NewestStep(fWindow, "Undo")});
	};
	ASSERT_TRUE(undoNewest());
	EXPECT_TRUE(DocumentArchive() == after) << "Undo gives another rectangle than the drag left";
	ASSERT_TRUE(undoNewest());
	EXPECT_TRUE(DocumentArchive() == before) << "Undo gives another rectangle than before the drag";
	ASSERT_TRUE(user.ChooseMenu(fWindow, {"Edit", "Redo", NewestStep(fWindow, "Redo")}));
	EXPECT_TRUE(DocumentArchive() == after) << "Redo gives another rectangle than the drag left";
}


// The rectangle's stroke made a paint of no kind at all, as documents of
// other making hold it, and the rectangle's fill given a colour on the
// Inspector's Fill page: the stroke stays one of no kind (it was sent back
// as one switched off), and Undo gives back the rectangle as before.
TEST_F(InspectorPaintJourney, APaintOfNoKindStaysSoWhenTheInspectorSendsTheSettingsBack)
{
	Journey& user = *fJourney;
	Prepare(kRectangle);
	ASSERT_FALSE(HasFatalFailure());
	auto* editor = dynamic_cast<QVAppDocumentWindow*>(fWindow);
	ASSERT_NE(nullptr, editor);
	auto strokeKind = [&] {
		return user.Read(fWindow, [&] {
			auto* object = dynamic_cast<QVRasterLayer*>(
				editor->EventManager()->FirstSelectedObject());
			QVVectorEntity* shape = object != nullptr ? object->Entity() : nullptr;
			if (shape == nullptr)
				return int32(-1);
			attributes record[2];
			qv_init_attributes(record);
			shape->getAttributes(record);
			return int32(record[0].stroke_color_flag);
		});
	};
	ASSERT_TRUE(user.Read(fWindow, [&] {
		auto* object = dynamic_cast<QVRasterLayer*>(
			editor->EventManager()->FirstSelectedObject());
		QVViewerLayer* viewer = DocumentAt(0)->ViewerLayer();
		if (object == nullptr || object->Entity() == nullptr || !viewer->LockHirarchy())
			return false;
		object->Entity()->setStrokeAndColor(qv_color(0, 0, 0, 255), QV_PAINT_NONE,
			nullptr, 255, false, "");
		// Drawn again as it now is, as an object read so would be.
		object->ResetBoundingBox(true);
		viewer->UnlockHirarchy();
		return true;
	}));
	// Selected anew, so that the Inspector shows the stroke as it now is.
	Prepare(kRectangle);
	ASSERT_EQ(QV_PAINT_NONE, strokeKind());
	// The object's frame is brought up to date as the canvas draws it.
	ASSERT_TRUE(user.Settle());
	const std::vector<uint8_t> before = DocumentArchive();

	FillerPanelWindow* panel = InspectorTab("Fill");
	ASSERT_NE(nullptr, panel);
	QVContainer* container = nullptr;
	QVFillerInspectorContainer* fill = ShownFillEditor(panel, &container);
	ASSERT_NE(nullptr, fill);
	ASSERT_TRUE(ChooseFillKind(panel, fill, container, QV_FILL_COLOR));
	ASSERT_TRUE(InspectorWritten(panel));
	ASSERT_NE(before, DocumentArchive()) << "the fill's colour changed nothing";
	EXPECT_EQ(QV_PAINT_NONE, strokeKind()) << "the stroke of no kind came back switched off";

	ASSERT_TRUE(user.ChooseMenu(fWindow, {"Edit", "Undo", NewestStep(fWindow, "Undo")}));
	ASSERT_TRUE(user.Settle());
	EXPECT_TRUE(DocumentArchive() == before) << "Undo gives another rectangle than before";
	EXPECT_EQ(QV_PAINT_NONE, strokeKind());
}
