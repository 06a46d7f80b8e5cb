// The panels' buttons used on a running document as a person uses them:
// an Alignment button moves the selected objects, a layer's eye in the
// Layers panel hides and shows the layer on the canvas; and after a click
// in any panel the document's command keys still reach the document.
#include "EditorJourney.h"

#include <string>
#include <vector>

#include "FilePanel.h"
#include "PixelProbe.h"
#include "QVColorPicker.h"
#include "QVColorPickerParts.h"
#include "QVCycle.h"
#include "QVDocumentCreator.h"
#include "QVEffectPanel.h"
#include "QVGammaPanel.h"
#include "QVGenericPanelBars.h"
#include "QVLabel.h"
#include "QVLayerPanel.h"
#include "QVPanelButtons.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"


class PanelJourneyTest : public EditorJourney {
protected:
	void TearDown() override
	{
		// The gamma window lives for the rest of the run once opened: it
		// goes with the program of the test that opened it.
		QVGammaPanel::QuitShown();
		EditorJourney::TearDown();
	}

	bool IsShown(BWindow* window)
	{
		return window != nullptr
			&& fJourney->Read(window, [&] { return !window->IsHidden(); });
	}

	// The panel of the Window menu's item `label` (its code `code`),
	// opened from the menu unless it is shown already.
	BWindow* WindowMenuPanel(BWindow* document, const char* label, uint32 code)
	{
		BWindow* panel = Dispatcher()->GetPanelPointer(code);
		if (IsShown(panel))
			return panel;
		EXPECT_TRUE(fJourney->ChooseMenu(document, {"Window", label}));
		EXPECT_TRUE(fJourney->WaitFor([&] {
			return IsShown(Dispatcher()->GetPanelPointer(code));
		}, std::string("the ") + label + " panel"));
		return Dispatcher()->GetPanelPointer(code);
	}

	// The first window of `kind` shown, waited for.
	template <typename Kind>
	BWindow* ShownOf(const std::string& what)
	{
		BWindow* found = nullptr;
		EXPECT_TRUE(fJourney->WaitFor([&] {
			for (BWindow* window : fJourney->Stacking()) {
				if (dynamic_cast<Kind*>(window) != nullptr)
					found = window;
			}
			return found != nullptr;
		}, what));
		return found;
	}

	// Clicks a spot of the panel that does nothing there: its title, the
	// tool bar's grip, the gamma window's label "Red" or the colour
	// picker's page number. (Two clicks on a layer's row would open the
	// layer's properties.)
	::testing::AssertionResult ClickNeutral(BWindow* panel)
	{
		return ClickGadget(panel, [](QVControl* gadget) {
			return dynamic_cast<_QVTitle*>(gadget) != nullptr
				|| dynamic_cast<_QVToolBarTop*>(gadget) != nullptr
				|| dynamic_cast<QVColorPickerPageNumber*>(gadget) != nullptr
				|| (dynamic_cast<QVLabel*>(gadget) != nullptr
					&& gadget->Label() != nullptr
					&& std::string(gadget->Label()) == "Red");
		}, "neutral spot");
	}
	// The left edges of the document's objects, in stacking order.
	std::vector<double> LeftEdges(BWindow* window)
	{
		return fJourney->Read(window, [&] {
			std::vector<double> edges;
			QVLayerDocument* document = DocumentAt(0);
			QVViewerLayer* root = document != nullptr
				? document->ViewerLayer() : nullptr;
			QVLayer* walk = root;
			while (root != nullptr && (walk = walk->IterateHirarchyToNext(
					"QVObjectLayer", root)) != nullptr) {
				edges.push_back(
					static_cast<QVObjectLayer*>(walk)->BoundingBox().left);
			}
			return edges;
		});
	}
};


TEST_F(PanelJourneyTest, AlignmentButtonsMoveTheSelectedObjects)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.1, 0.3));
	ASSERT_TRUE(Draw(canvas, 0.5, 0.8));
	ASSERT_EQ(2, Objects());
	ASSERT_TRUE(user.ChooseMenu(window, {"Selection", "Select All Objects"}));
	ASSERT_TRUE(user.ChooseMenu(window, {"Window", "Alignment"}));
	BWindow* panel = Dispatcher()->GetPanelPointer('vxAp');
	ASSERT_NE(nullptr, panel);
	std::vector<double> before = LeftEdges(window);
	ASSERT_EQ(2u, before.size());
	ASSERT_NE(before[0], before[1]);

	ASSERT_TRUE(ClickAlignRight(panel));
	std::vector<double> after = LeftEdges(window);
	ASSERT_EQ(2u, after.size());
	EXPECT_NE(before, after) << "Align Right moved nothing";
	EXPECT_EQ(before[1], after[1]);
	const std::string undo = NewestStep(window, "Undo");
	EXPECT_EQ("Undo Align", undo);
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Undo", undo}));
	EXPECT_EQ(before, LeftEdges(window));
}


TEST_F(PanelJourneyTest, TheEyeOfALayerHidesAndShowsItOnTheCanvas)
{
	Journey& user = *fJourney;
	BWindow* window = DrawOneRectangle();
	ASSERT_NE(nullptr, window);
	QVUserLayer* drawn = fJourney->Read(window, [] {
		return DocumentAt(0)->ViewerLayer()->CurrentUserLayer();
	});
	ASSERT_NE(nullptr, drawn);
	ASSERT_TRUE(user.ChooseMenu(window, {"Layer", "New"}));
	std::unique_ptr<BBitmap> shown = user.Shown(window);
	auto hidden = [&] {
		return fJourney->Read(window,
			[&] { return drawn->IsUserLayerHidden(0); });
	};
	ASSERT_FALSE(hidden());

	// The drawn layer is now the second row, below the new one.
	ASSERT_TRUE(ClickLayerRow(1));
	EXPECT_TRUE(hidden());
	std::unique_ptr<BBitmap> without = user.Shown(window);
	EXPECT_GT(PixelProbe::CountDifferences(shown.get(), without.get()), 0)
		<< "the hidden layer's rectangle is still drawn";
	ASSERT_TRUE(ClickLayerRow(1));
	EXPECT_FALSE(hidden());
	std::unique_ptr<BBitmap> again = user.Shown(window);
	EXPECT_EQ(0, PixelProbe::CountDifferences(shown.get(), again.get()));
}


// Closing the last document empties the Layers panel. Its rows used to stay,
// naming the closed document's layers, and a click on one then worked on
// the freed layer.
TEST_F(PanelJourneyTest, ClosingTheLastDocumentEmptiesTheLayersPanel)
{
	Journey& user = *fJourney;
	BWindow* window = DrawOneRectangle();
	ASSERT_NE(nullptr, window);
	auto* panel = dynamic_cast<LayerPanelWindow*>(
		Dispatcher()->GetPanelPointer('vxLp'));
	ASSERT_NE(nullptr, panel);
	auto rows = [&] {
		return user.Read(panel, [&] { return panel->List()->CountItems(); });
	};
	ASSERT_EQ(1, rows());

	ASSERT_TRUE(user.ChooseMenu(window, {"File", "Close Document"}));
	BWindow* question = user.ModalWindow();
	ASSERT_NE(nullptr, question) << "no question about the unsaved drawing";
	ASSERT_TRUE(ClickGadget(question,
		[](QVControl* gadget) { return Labelled(gadget, "Don't Save"); },
		"Don't Save button"));
	ASSERT_TRUE(user.WaitFor([] { return CountDocuments() == 0; },
		"the document closed"));
	ASSERT_TRUE(user.Settle());
	EXPECT_EQ(0, rows());
	// A click where the layer's row was selects nothing.
	EXPECT_FALSE(ClickLayerRow(0, 100));
}


// After a click in a panel the document's command keys still reach the
// front document window.
TEST_F(PanelJourneyTest, CommandKeysAfterAClickInAPanelReachTheDocument)
{
	Journey& user = *fJourney;
	BWindow* window = DrawOneRectangle();
	ASSERT_NE(nullptr, window);
	ASSERT_EQ(1, Objects());

	ASSERT_TRUE(ClickLayerRow(0, 100));
	ASSERT_EQ(Dispatcher()->GetPanelPointer('vxLp'), user.Focused());
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(0, Objects());
	ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(1, Objects());
	ASSERT_EQ(Dispatcher()->GetPanelPointer('vxLp'), user.Focused());
	ASSERT_TRUE(user.Press('n', Journey::kCtrl));
	EXPECT_NE(nullptr, user.Window("New Document"));
}


// A click in each panel the editor opens, the gamma window and the colour
// picker leaves Ctrl+S and Ctrl+N with the front document window: Ctrl+S
// opens the save panel for its untitled document and Ctrl+N the New
// Document dialog; Escape closes each.
TEST_F(PanelJourneyTest, SaveAndNewKeysAfterAClickInEachPanelReachTheDocument)
{
	Journey& user = *fJourney;
	BWindow* window = DrawOneRectangle();
	ASSERT_NE(nullptr, window);
	QVLayerDocument* document = DocumentAt(0);
	const std::string name = user.Read(window,
		[&] { return std::string(document->Name()); });

	struct Panel {
		const char* name;
		std::function<BWindow*()> open;
	};
	auto fromMenu = [&](const char* label, uint32 code) {
		return [=] { return WindowMenuPanel(window, label, code); };
	};
	const Panel panels[] = {
		{"Toolbox", fromMenu("Toolbox", 'vxtp')},
		{"Inspector", fromMenu("Inspector", 'vxFp')},
		{"Layers", fromMenu("Layers", 'vxLp')},
		{"Objects", fromMenu("Objects", 'vxOp')},
		{"Alignment", fromMenu("Alignment", 'vxAp')},
		{"Animation", fromMenu("Animation", 'vxTp')},
		{"Effects", [&] {
			EXPECT_TRUE(user.ChooseMenu(window,
				{"Layer", "Effects", "Outer Shadow"}));
			return ShownOf<EffectPanel>("the Outer Shadow panel");
		}},
		{"Colorpicker", [&] {
			if (!IsShown(qv_color_picker)) {
				EXPECT_TRUE(user.ChooseMenu(window, {"Window", "Colorpicker"}));
				EXPECT_TRUE(user.WaitFor([&] { return IsShown(qv_color_picker); },
					"the colour picker"));
			}
			return static_cast<BWindow*>(qv_color_picker);
		}},
		{"Monitor Gamma Adjustment", [&] {
			EXPECT_TRUE(user.ChooseMenu(window, {"File", "Preferences",
				"Monitor Gamma Adjustment\xE2\x80\xA6"}));
			EXPECT_TRUE(user.WaitFor([&] {
				return IsShown(QVGammaPanel::ShownWindow());
			}, "the gamma window"));
			return QVGammaPanel::ShownWindow();
		}},
	};
	for (const Panel& entry : panels) {
		SCOPED_TRACE(entry.name);
		BWindow* panel = entry.open();
		ASSERT_NE(nullptr, panel);

		ASSERT_TRUE(ClickNeutral(panel));
		ASSERT_EQ(panel, user.Focused());
		ASSERT_TRUE(user.Press('s', Journey::kCtrl));
		BWindow* save = user.Window("Save");
		ASSERT_NE(nullptr, save) << "Ctrl+S stayed in the panel";
		BFilePanel* files = Dispatcher()->SavePanel();
		ASSERT_NE(nullptr, files);
		EXPECT_EQ(save, files->Window());
		EXPECT_EQ(0u, user.Read(save, [&] { return files->_SaveText(); })
			.rfind(name, 0)) << "the save panel is not for " << name;
		ASSERT_TRUE(user.Press(B_ESCAPE));
		ASSERT_TRUE(user.WindowGone("Save"));
		ASSERT_TRUE(user.WaitFor(
			[&] { return !Dispatcher()->IsSaveInProgress(); },
			"the save cancelled"));

		ASSERT_TRUE(ClickNeutral(panel));
		ASSERT_EQ(panel, user.Focused());
		ASSERT_TRUE(user.Press('n', Journey::kCtrl));
		ASSERT_NE(nullptr, user.Window("New Document"))
			<< "Ctrl+N stayed in the panel";
		ASSERT_TRUE(user.Press(B_ESCAPE));
		ASSERT_TRUE(user.WindowGone("New Document"));
		EXPECT_EQ(1, CountDocuments());
	}

	// Ctrl+W in the gamma window closes that window, not the document.
	BWindow* gamma = QVGammaPanel::ShownWindow();
	ASSERT_NE(nullptr, gamma);
	ASSERT_TRUE(ClickNeutral(gamma));
	ASSERT_EQ(gamma, user.Focused());
	ASSERT_TRUE(user.Press('w', Journey::kCtrl));
	ASSERT_TRUE(user.WaitFor([&] { return !IsShown(QVGammaPanel::ShownWindow()); },
		"the gamma window closed"));
	EXPECT_EQ(1, CountDocuments());

	// The picker keeps the keys that edit its colour (Ctrl+L lightens it),
	// and Escape still closes it.
	QVColorPicker* picker = qv_color_picker;
	auto red = [&] {
		return user.Read(picker, [&] { return int32(picker->Color().R()); });
	};
	ASSERT_TRUE(ClickNeutral(picker));
	const int32 before = red();
	ASSERT_LT(before, 255);
	ASSERT_TRUE(user.Press('l', Journey::kCtrl));
	EXPECT_TRUE(user.WaitFor([&] { return red() == before + 1; },
		"the picker's colour lightened"));
	ASSERT_TRUE(user.Press(B_ESCAPE));
	ASSERT_TRUE(user.WaitFor([&] { return !IsShown(qv_color_picker); },
		"the colour picker closed"));
}


// Escape in the New Document dialog first closes an open pop-up list, then
// the dialog itself as its Cancel button does, creating nothing.
TEST_F(PanelJourneyTest, EscapeClosesTheNewDocumentDialogAsCancelDoes)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	ASSERT_TRUE(user.Press('n', Journey::kCtrl));
	auto* dialog = dynamic_cast<QVDocumentCreator*>(user.Window("New Document"));
	ASSERT_NE(nullptr, dialog);
	QVCycle* templates = user.Read(dialog,
		[&] { return dialog->Form().templates; });
	ASSERT_NE(nullptr, templates);
	ASSERT_TRUE(ClickGadget(dialog,
		[&](QVControl* gadget) { return gadget == templates; },
		"template list"));
	ASSERT_TRUE(user.Read(dialog, [&] { return templates->PopUpOpen(); }));

	ASSERT_TRUE(user.Press(B_ESCAPE));
	EXPECT_FALSE(user.Read(dialog, [&] { return templates->PopUpOpen(); }));
	EXPECT_FALSE(user.Read(dialog, [&] { return dialog->IsHidden(); }))
		<< "the Escape meant for the pop-up list closed the dialog";

	ASSERT_TRUE(user.Press(B_ESCAPE));
	EXPECT_TRUE(user.Read(dialog, [&] { return dialog->IsHidden(); }));
	EXPECT_EQ(1, CountDocuments());
}
