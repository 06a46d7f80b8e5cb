// The panels' buttons used on a running document as a person uses them:
// an Alignment button moves the selected objects, a layer's eye in the
// Layers panel hides and shows the layer on the canvas.
#include "EditorJourney.h"

#include <vector>

#include "PixelProbe.h"
#include "QVCycle.h"
#include "QVDocumentCreator.h"
#include "QVLayerPanel.h"
#include "QVPanelButtons.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"


class PanelJourneyTest : public EditorJourney {
protected:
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
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	BView* canvas = user.View(window, "DocumentView");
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

	ASSERT_TRUE(ClickGadget(panel, [](QVControl* gadget) {
		int32 align = 0;
		return dynamic_cast<QVBmpButton*>(gadget) != nullptr
			&& gadget->Message() != nullptr
			&& gadget->Message()->FindInt32("align", &align) == B_OK
			&& align == 2;
	}, "Align Right button"));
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
