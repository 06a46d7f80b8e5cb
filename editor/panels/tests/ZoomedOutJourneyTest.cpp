// Shapes drawn at 100 % seen zoomed out, as a person looks at them from
// View ▸ Zoom: at 50 % and 25 % a rounded rectangle keeps each of its
// one-pixel sides, an ellipse's outline stays one connected line with its
// ink all round rather than dots, and the blank canvas shows no seam
// across it.
#include "EditorJourney.h"

#include <cmath>
#include <set>
#include <utility>

#include "PixelProbe.h"
#include "QVDocumentCreator.h"
#include "QVDocumentView.h"
#include "QVSpinBox.h"


class ZoomedOutJourneyTest : public EditorJourney {
protected:
	// A pixel the outline marks: darker than the white canvas.
	static bool Inked(rgb_color c)
	{
		return c.red + c.green + c.blue < 3 * 235;
	}

	// The window's rectangle of a document rectangle at the present zoom.
	BRect OnScreen(QVAppDocumentWindow* window, QVRect<double> rect)
	{
		return fJourney->Read(window, [&] {
			QVDocumentView* view = window->DocumentView();
			const QVRect<double> shown = view->BitmapToView(rect);
			const BPoint origin = view->ConvertToScreen(BPoint(0, 0))
				- window->ConvertToScreen(BPoint(0, 0));
			return BRect(shown.left + origin.x, shown.top + origin.y,
				shown.right + origin.x, shown.bottom + origin.y);
		});
	}

	// A new document of 600 x 400 pixels, its size typed into the New
	// Document dialog, and its window.
	QVAppDocumentWindow* NewLargeDocument()
	{
		Journey& user = *fJourney;
		auto* dialog = dynamic_cast<QVDocumentCreator*>(
			user.Window("New Document"));
		if (dialog == nullptr)
			return nullptr;
		const QVTemplateForm& form = dialog->Form();
		for (const auto& [field, value] : {std::make_pair(form.width, "600"),
				std::make_pair(form.height, "400")}) {
			// The field's text, left of its arrows.
			QVContainer* container = nullptr;
			const BPoint where = user.Read(dialog, [&, field = field] {
				for (int32 i = 0; i < dialog->CountChildren(); i++) {
					if ((container = dynamic_cast<QVContainer*>(
							dialog->ChildAt(i))) != nullptr)
						break;
				}
				const QVRect<int32> frame = field->Frame();
				return BPoint(frame.left + 8, (frame.top + frame.bottom) / 2);
			});
			EXPECT_NE(nullptr, container);
			if (container == nullptr || !user.Click(container, where)
					|| !user.Press('a', Journey::kCtrl) || !user.Type(value))
				return nullptr;
		}
		EXPECT_TRUE(ClickGadget(dialog,
			[](QVControl* gadget) { return Labelled(gadget, "Create"); },
			"Create button"));
		return dynamic_cast<QVAppDocumentWindow*>(user.Window(Untitled(1)));
	}

	QVRect<double> Box(QVAppDocumentWindow* window, int32 index)
	{
		return fJourney->Read(window, [&] {
			QVLayer* layer = DocumentAt(0)->ViewerLayer()->CurrentUserLayer();
			auto* object = dynamic_cast<QVObjectLayer*>(layer->ChildAt(index));
			return object != nullptr ? object->BoundingBox()
				: QVRect<double>();
		});
	}
};


TEST_F(ZoomedOutJourneyTest, ThinOutlinesAndTheBlankCanvasSurviveZoomingOut)
{
	Journey& user = *fJourney;
	QVAppDocumentWindow* window = NewLargeDocument();
	ASSERT_NE(nullptr, window);
	BView* canvas = user.View(window, "DocumentView");
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(ChooseTool(QV_TOOL_ROUND_RECTANGLE));
	ASSERT_TRUE(Draw(canvas, 0.1, 0.45));
	ASSERT_TRUE(ChooseTool(QV_TOOL_ELLIPSE));
	ASSERT_TRUE(Draw(canvas, 0.5, 0.9));
	ASSERT_EQ(2, Objects());
	ASSERT_TRUE(user.ChooseMenu(window, {"Selection", "Deselect Objects"}));
	const QVRect<double> rounded = Box(window, 0);
	const QVRect<double> ellipse = Box(window, 1);
	const QVRect<int32> frame = user.Read(window,
		[] { return DocumentAt(0)->Frame(); });
	ASSERT_EQ(600, frame.right - frame.left + 1);
	ASSERT_EQ(400, frame.bottom - frame.top + 1);
	ASSERT_GT(ellipse.right - ellipse.left, 120) << "the ellipse is too small";

	const struct {
		const char* label;
		int32 step;
	} levels[] = {{"50 %", 2}, {"25 %", 4}};
	for (const auto& [level, step] : levels) {
		SCOPED_TRACE(level);
		ASSERT_TRUE(user.ChooseMenu(window, {"View", "Zoom", level}));
		std::unique_ptr<BBitmap> shown = user.Shown(window);
		ASSERT_NE(nullptr, shown);
		auto at = [&](int32 x, int32 y) {
			return PixelProbe::BitmapPixel(shown.get(), x, y);
		};
		// Some ink within two pixels of a point.
		auto inkNear = [&](int32 x, int32 y) {
			for (int32 dy = -2; dy <= 2; dy++) {
				for (int32 dx = -2; dx <= 2; dx++) {
					if (Inked(at(x + dx, y + dy)))
						return true;
				}
			}
			return false;
		};

		// Each side of the rounded rectangle, along its straight middle.
		const BRect box = OnScreen(window, rounded);
		int32 gaps = 0;
		for (float f = 0.3f; f <= 0.7f; f += 0.02f) {
			const int32 x = int32(box.left + f * box.Width());
			const int32 y = int32(box.top + f * box.Height());
			gaps += !inkNear(int32(box.left), y) + !inkNear(int32(box.right), y)
				+ !inkNear(x, int32(box.top)) + !inkNear(x, int32(box.bottom));
		}
		EXPECT_EQ(0, gaps) << "a side of the rounded rectangle vanished";

		// The ellipse's outline: around each point of it the screen holds
		// the ink a line one document pixel wide leaves there, about a
		// step-th of a screen pixel along each pixel of its length (5 in a
		// square of 5 x 5), however it falls on the screen's pixels; and
		// the pixels it marks are one connected line.
		const BRect oval = OnScreen(window, ellipse);
		const double cx = (oval.left + oval.right) / 2;
		const double cy = (oval.top + oval.bottom) / 2;
		const double rx = oval.Width() / 2;
		const double ry = oval.Height() / 2;
		const double expected = 5.0 / step;
		double least = expected;
		for (int32 k = 0; k < 72; k++) {
			const double angle = k * M_PI / 36;
			const int32 px = int32(std::lround(cx + rx * std::cos(angle)));
			const int32 py = int32(std::lround(cy + ry * std::sin(angle)));
			double ink = 0;
			for (int32 dy = -2; dy <= 2; dy++) {
				for (int32 dx = -2; dx <= 2; dx++) {
					const rgb_color c = at(px + dx, py + dy);
					ink += (765 - c.red - c.green - c.blue) / 765.0;
				}
			}
			least = std::min(least, ink);
		}
		EXPECT_GT(least, 0.6 * expected) << "the ellipse's outline is dotted";
		std::set<std::pair<int32, int32> > ink;
		for (int32 y = int32(oval.top) - 2; y <= int32(oval.bottom) + 2; y++) {
			for (int32 x = int32(oval.left) - 2; x <= int32(oval.right) + 2; x++) {
				if (Inked(at(x, y)))
					ink.insert({x, y});
			}
		}
		ASSERT_FALSE(ink.empty());
		std::set<std::pair<int32, int32> > reached = {*ink.begin()};
		std::vector<std::pair<int32, int32> > walk = {*ink.begin()};
		while (!walk.empty()) {
			const auto [x, y] = walk.back();
			walk.pop_back();
			for (int32 dy = -1; dy <= 1; dy++) {
				for (int32 dx = -1; dx <= 1; dx++) {
					const std::pair<int32, int32> next = {x + dx, y + dy};
					if (ink.count(next) != 0 && reached.insert(next).second)
						walk.push_back(next);
				}
			}
		}
		EXPECT_EQ(ink.size(), reached.size())
			<< "the ellipse's outline falls apart in pieces";

		// Rows and columns of the canvas that no shape crosses stay white
		// from edge to edge.
		const BRect page = OnScreen(window, QVRect<double>(frame.left,
			frame.top, frame.right, frame.bottom));
		const BRect bounds = shown->Bounds();
		const int32 left = std::max<int32>(int32(page.left) + 1, 0);
		const int32 right = std::min<int32>(int32(page.right) - 1,
			int32(bounds.right));
		const int32 top = std::max<int32>(int32(page.top) + 1, 0);
		const int32 bottom = std::min<int32>(int32(page.bottom) - 1,
			int32(bounds.bottom));
		const int32 row = std::min<int32>(int32(oval.bottom) + 4, bottom);
		const int32 column = std::max<int32>(int32(box.left) - 4, left);
		int32 marked = 0;
		for (int32 x = left; x <= right; x++)
			marked += !PixelProbe::SameColor(at(x, row), {255, 255, 255, 255});
		for (int32 y = top; y <= bottom; y++)
			marked += !PixelProbe::SameColor(at(column, y), {255, 255, 255, 255});
		EXPECT_EQ(0, marked) << "a seam crosses the blank canvas";
	}
}
