// Every control of the effects panel, the monitor gamma window and the
// Inspector's fill editor used as a person uses it, on the sweep's document:
// each one changes the document, changes what a window shows, opens a
// window, or is disabled; a change of the document made as an edit is given
// back by Ctrl+Z.
#include "SweepJourney.h"

#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVCycle.h"
#include "QVEffectPanel.h"
#include "QVFillerInspectorContainer.h"
#include "QVFillerPanel.h"
#include "QVGammaCorrection.h"
#include "QVGammaPanel.h"
#include "QVLabel.h"
#include "QVPopSliderString.h"
#include "QVString.h"
#include "QVStringSlider.h"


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
	// its field.
	::testing::AssertionResult Use(BWindow* window, const Control& control)
	{
		Journey& user = *fJourney;
		QVString* field = nullptr;
		std::string value;
		user.Read(window, [&] {
			if (auto* pop = dynamic_cast<QVPopSliderString*>(control.gadget)) {
				value = OtherValue(pop->Value(), pop->MaxValue());
			} else if (auto* slider = dynamic_cast<QVStringSlider*>(control.gadget)) {
				value = OtherValue(slider->CurrentValue(), slider->MaxValue());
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

