// The fill editor of the Tool Inspector used as a person uses it: a brush
// mode picked for the paint brush changes what the next stroke does to the
// canvas.
#include "EditorJourney.h"

#include "PixelProbe.h"
#include "QVCycle.h"
#include "QVFillerInspectorBrush.h"
#include "QVPaintLayer.h"


class FillJourneyTest : public EditorJourney {
protected:
	BWindow* Inspector()
	{
		BWindow* inspector = Dispatcher()->GetPanelPointer('vxFp');
		if (inspector == nullptr || fJourney->Read(inspector,
				[&] { return inspector->IsHidden(); })) {
			ADD_FAILURE() << "the Tool Inspector is not shown";
			return nullptr;
		}
		return inspector;
	}

	// The shown gadget of `window` that `match` takes, and its container.
	QVControl* ShownGadget(BWindow* window, QVContainer** container,
		const std::function<bool(QVControl*)>& match)
	{
		return fJourney->Read(window, [&]() -> QVControl* {
			for (int32 i = 0; i < window->CountChildren(); i++) {
				auto* view = dynamic_cast<QVContainer*>(window->ChildAt(i));
				QVControl* gadget = view != nullptr
					? editor_journey::find_gadget(view->Content(),
						[&](QVControl* each) {
							return !each->IsHidden() && match(each);
						})
					: nullptr;
				if (gadget != nullptr) {
					*container = view;
					return gadget;
				}
			}
			return nullptr;
		});
	}

	// Steps the brush inspector's mode choice by clicks on its cycle icon
	// until it shows `mode`.
	::testing::AssertionResult ChooseMode(BWindow* inspector, const char* mode)
	{
		QVContainer* container = nullptr;
		auto* brush = dynamic_cast<QVFillerInspectorBrush*>(ShownGadget(
			inspector, &container, [](QVControl* gadget) {
				return dynamic_cast<QVFillerInspectorBrush*>(gadget) != nullptr;
			}));
		QVCycle* modes = brush != nullptr ? brush->ModeChoice() : nullptr;
		if (modes == nullptr || fJourney->Read(inspector,
				[&] { return modes->Container() == nullptr || modes->IsHidden(); }))
			modes = nullptr;
		if (modes == nullptr)
			return ::testing::AssertionFailure() << "no brush mode choice";
		for (int32 clicks = 0; clicks <= modes->CountLabels(); clicks++) {
			char shown[256] = "";
			const QVRect<int32> frame = fJourney->Read(inspector, [&] {
				modes->GetLabel(modes->CurrentSelection(), shown);
				return modes->Frame();
			});
			if (std::string(shown) == mode)
				return ::testing::AssertionSuccess();
			::testing::AssertionResult clicked = fJourney->Click(container,
				BPoint(frame.left + 4, (frame.top + frame.bottom) / 2));
			if (!clicked)
				return clicked;
		}
		return ::testing::AssertionFailure() << "no mode " << mode;
	}

	// The document's selected object, the one just drawn.
	QVObjectLayer* Selected(BWindow* window)
	{
		auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
		return fJourney->Read(window, [&]() -> QVObjectLayer* {
			QVEventManager* manager = editor != nullptr
				? editor->EventManager() : nullptr;
			return manager != nullptr ? manager->FirstSelectedObject() : nullptr;
		});
	}

	// The colour the screen shows at a point of the canvas.
	rgb_color CanvasPixel(BView* canvas, BPoint where)
	{
		BWindow* window = canvas->Window();
		const BPoint inWindow = fJourney->Read(window, [&] {
			return canvas->ConvertToScreen(where) - window->ConvertToScreen(
				BPoint(0, 0));
		});
		std::unique_ptr<BBitmap> shown = fJourney->Shown(window);
		return PixelProbe::BitmapPixel(shown.get(), int32(inWindow.x),
			int32(inWindow.y));
	}
};


// Erase takes away what a colour stroke painted: the second stroke, along
// the same path, clears the first one's pixels.
TEST_F(FillJourneyTest, EraseChosenInTheToolInspectorClearsWhatTheBrushPainted)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	BView* canvas = user.View(window, "DocumentView");
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(ChooseTool(QV_TOOL_BRUSH));
	BWindow* inspector = Inspector();
	ASSERT_NE(nullptr, inspector);

	const BRect bounds = user.Read(window, [&] { return canvas->Bounds(); });
	const BPoint from(bounds.Width() * 0.3, bounds.Height() * 0.5);
	const BPoint to(bounds.Width() * 0.7, bounds.Height() * 0.5);
	const BPoint middle((from.x + to.x) / 2, from.y);
	const rgb_color blank = CanvasPixel(canvas, middle);
	ASSERT_TRUE(user.Drag(canvas, from, to));
	const rgb_color painted = CanvasPixel(canvas, middle);
	ASSERT_FALSE(PixelProbe::SameColor(blank, painted))
		<< "the colour stroke painted nothing";

	ASSERT_TRUE(ChooseMode(inspector, "Erase"));
	ASSERT_TRUE(user.Drag(canvas, from, to));
	EXPECT_EQ(2, Objects());
	auto* eraser = dynamic_cast<QVPaintLayer*>(Selected(window));
	ASSERT_NE(nullptr, eraser);
	EXPECT_EQ(QV_BRUSH_ERASE, user.Read(window, [&] {
		return eraser->Brush()->Mode();
	}));
	const rgb_color erased = CanvasPixel(canvas, middle);
	EXPECT_TRUE(PixelProbe::SameColor(blank, erased))
		<< "the erasing stroke left the paint";
}

