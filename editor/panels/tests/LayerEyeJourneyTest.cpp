// The Layers panel's eyes used as a person uses them, on the headless
// display and through a virtual X server with a window manager, where the
// fault was seen.
#include "EditorXJourney.h"

#include <memory>
#include <string>
#include <vector>

#include "PixelProbe.h"
#include "QVLayerListItem.h"
#include "QVLayerPanel.h"
#include "QVUserLayer.h"


// The Layers panel's eye after the editing a user does first: two
// rectangles, all selected, aligned from the Alignment panel, the alignment
// undone, copied and pasted three times. The eye of the current layer's row
// changes nothing, however often it is clicked; once a new layer is current
// the first layer's eye hides and shows it on the canvas, a double click
// included, and the row's eye says what the layer is after every click.
template <class Base>
class LayerEyeJourneyOf : public Base {
protected:
	using Base::fJourney;

	struct Eye {
		bool rowShown;		// what the row's eye shows
		bool layerShown;	// what the layer is in the document's view
		bool operator==(const Eye& other) const
		{
			return rowShown == other.rowShown && layerShown == other.layerShown;
		}
	};

	// The eye of the Layers panel's row `index` and the state of its layer.
	Eye EyeOf(BWindow* window, int32 index)
	{
		auto* panel = dynamic_cast<LayerPanelWindow*>(
			Base::Dispatcher()->GetPanelPointer('vxLp'));
		Eye eye = {false, false};
		QVUserLayer* layer = nullptr;
		fJourney->Read(panel, [&] {
			auto* row = dynamic_cast<LayerListItem*>(panel->List()->ItemAt(index));
			if (row != nullptr) {
				eye.rowShown = !row->IsHidden();
				layer = row->Layer();
			}
			return true;
		});
		auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
		eye.layerShown = fJourney->Read(window, [&] {
			return layer != nullptr && !layer->IsUserLayerHidden(editor->ViewID());
		});
		return eye;
	}

	void EditAsAUserDoesFirst(BWindow** window)
	{
		Journey& user = *fJourney;
		BView* canvas = this->Canvas(window);
		ASSERT_NE(nullptr, canvas);
		ASSERT_TRUE(this->Draw(canvas, 0.1, 0.3));
		ASSERT_TRUE(this->Draw(canvas, 0.5, 0.8));
		ASSERT_TRUE(user.Press('a', Journey::kCtrl));
		ASSERT_TRUE(user.ChooseMenu(*window, {"Window", "Alignment"}));
		BWindow* panel = Base::Dispatcher()->GetPanelPointer('vxAp');
		ASSERT_NE(nullptr, panel);
		ASSERT_TRUE(this->ClickAlignRight(panel));
		ASSERT_TRUE(user.Press('z', Journey::kCtrl));
		ASSERT_TRUE(user.Press('c', Journey::kCtrl));
		for (int32 i = 0; i < 3; i++)
			ASSERT_TRUE(user.Press('v', Journey::kCtrl));
		ASSERT_EQ(8, this->Objects());
	}

	void ClickTheEyes()
	{
		Journey& user = *fJourney;
		BWindow* window = nullptr;
		ASSERT_NO_FATAL_FAILURE(EditAsAUserDoesFirst(&window));
		const Eye shown = {true, true};
		const Eye hidden = {false, false};
		std::unique_ptr<BBitmap> drawn = user.Shown(window);
		for (int32 click = 1; click <= 3; click++) {
			SCOPED_TRACE("click " + std::to_string(click) + " on the current eye");
			ASSERT_TRUE(this->ClickLayerRow(0, 8));
			EXPECT_EQ(shown, EyeOf(window, 0));
			std::unique_ptr<BBitmap> now = user.Shown(window);
			EXPECT_EQ(0, PixelProbe::CountDifferences(drawn.get(), now.get()));
		}

		ASSERT_TRUE(user.ChooseMenu(window, {"Layer", "New"}));
		auto* panel = dynamic_cast<LayerPanelWindow*>(
			Base::Dispatcher()->GetPanelPointer('vxLp'));
		ASSERT_TRUE(user.WaitFor([&] {
			return user.Read(panel, [&] { return panel->List()->CountItems(); }) == 2;
		}, "the new layer's row"));
		// The first layer is now the second row, below the new current one,
		// whose eye changes nothing either. The Alignment panel opened over
		// the lower rows: the click brings the Layers panel to the front, as
		// a user's would. The canvas is taken once the pointer has left it
		// (an object under the pointer is drawn lit).
		ASSERT_TRUE(this->ClickLayerRow(0, 8));
		EXPECT_EQ(shown, EyeOf(window, 0));
		const std::vector<BWindow*> stacking = user.Stacking();
		BWindow* layers = Base::Dispatcher()->GetPanelPointer('vxLp');
		ASSERT_EQ(layers, stacking.back()) << "the Layers panel is not in front";
		drawn = user.Shown(window);
		// A layer shown again is composed anew, whose edges may differ from
		// the pasted copies' first drawing by a shade: each hidden picture
		// must equal the first hidden one, each shown one the first one
		// shown again.
		std::unique_ptr<BBitmap> without;
		std::unique_ptr<BBitmap> with;
		for (int32 click = 1; click <= 4; click++) {
			SCOPED_TRACE("click " + std::to_string(click) + " on the first layer's eye");
			ASSERT_TRUE(this->ClickLayerRow(1, 8));
			const bool hides = click % 2 == 1;
			EXPECT_EQ(hides ? hidden : shown, EyeOf(window, 1));
			std::unique_ptr<BBitmap> now = user.Shown(window);
			std::unique_ptr<BBitmap>& first = hides ? without : with;
			if (first == nullptr) {
				EXPECT_GT(PixelProbe::CountDifferences(
					hides ? drawn.get() : without.get(), now.get()), 0)
					<< (hides ? "the hidden layer's rectangles are still drawn"
						: "the layer shown again is not drawn");
				first = std::move(now);
			} else
				EXPECT_EQ(0, PixelProbe::CountDifferences(first.get(), now.get()));
		}

		// Two quick clicks hide the layer and show it again.
		QVContainer* container = nullptr;
		BPoint eye;
		ASSERT_TRUE(this->LayerRowPoint(1, 8, 0.5f, &container, &eye));
		ASSERT_TRUE(user.DoubleClick(container, eye));
		EXPECT_EQ(shown, EyeOf(window, 1));
		std::unique_ptr<BBitmap> now = user.Shown(window);
		EXPECT_EQ(0, PixelProbe::CountDifferences(with.get(), now.get()));
	}
};

class LayerEyeJourney : public LayerEyeJourneyOf<EditorJourney> {};
class LayerEyeOnXJourney : public OnXSession<LayerEyeJourneyOf<EditorXJourney>> {};


TEST_F(LayerEyeJourney, TheCurrentEyeStaysAndTheOthersTellTheTruth)
{
	ClickTheEyes();
}


TEST_F(LayerEyeOnXJourney, TheCurrentEyeStaysAndTheOthersTellTheTruth)
{
	ClickTheEyes();
}
