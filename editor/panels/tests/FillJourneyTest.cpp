// The fill editor of the Tool Inspector used as a person uses it: a brush
// mode picked for the paint brush changes what the next stroke does to the
// canvas (or to the picture under it), and a click on the pattern well opens the open panel, whose
// chosen picture becomes the pattern of the next drawn object.
#include "EditorJourney.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FilePanel.h"
#include "ListView.h"
#include "PathMapping.h"
#include "PixelProbe.h"
#include "QVCycle.h"
#include "QVFiller.h"
#include "QVFillerInspectorBrush.h"
#include "QVFillerInspectorContainer.h"
#include "QVFillerInspectorPattern.h"
#include "QVOptionControl.h"
#include "QVPaintLayer.h"
#include "QVRasterLayer.h"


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

	::testing::AssertionResult ClickShown(BWindow* window, const char* what,
		const std::function<bool(QVControl*)>& match)
	{
		QVContainer* container = nullptr;
		QVControl* gadget = ShownGadget(window, &container, match);
		if (gadget == nullptr)
			return ::testing::AssertionFailure() << "no " << what;
		const QVRect<int32> frame = fJourney->Read(window,
			[&] { return gadget->Frame(); });
		return fJourney->Click(container, BPoint((frame.left + frame.right) / 2,
			(frame.top + frame.bottom) / 2));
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

	// An uncompressed 32-bit Targa picture of one colour.
	static void WritePicture(const std::string& path, int32 side,
		rgb_color color)
	{
		std::string bytes(18, '\0');
		bytes[2] = 2;
		bytes[12] = bytes[14] = char(side);
		bytes[16] = 32;
		bytes[17] = 0x28;
		for (int32 i = 0; i < side * side; i++) {
			bytes += char(color.blue);
			bytes += char(color.green);
			bytes += char(color.red);
			bytes += char(color.alpha);
		}
		std::ofstream(path, std::ios::binary) << bytes;
	}
};


// Erase takes away what a colour stroke painted: the second stroke, along
// the same path, clears the first one's pixels.
TEST_F(FillJourneyTest, EraseChosenInTheToolInspectorClearsWhatTheBrushPainted)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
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


// Each of the brush modes that act on what lies below, chosen in the brush
// inspector, changes a red and blue picture along a stroke painted across
// it with the mouse as its name says: Burn Darkness darkens it, RGB Cycle
// Up shifts its three channels by one amount (modulo 256), Smear drags the
// red over the edge into the blue, the way the stroke goes, and Blur mixes
// the two sides of the edge and leaves the plain parts as they were.
TEST_F(FillJourneyTest, EachBrushModeChangesThePictureUnderTheStroke)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	const rgb_color red = {200, 50, 50, 255};
	const rgb_color blue = {50, 50, 200, 255};
	OfferPicture(200, 160,
		[&](int32 x, int32) { return x < 100 ? red : blue; });
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	ASSERT_EQ(1, Objects());
	ASSERT_TRUE(user.ChooseMenu(window, {"Selection", "Deselect Objects"}));
	ASSERT_TRUE(ChooseTool(QV_TOOL_BRUSH));
	BWindow* inspector = Inspector();
	ASSERT_NE(nullptr, inspector);

	// Where the picture shows, in the window's points: its red part, and
	// the first blue column.
	const BPoint origin = user.Read(window, [&] {
		return canvas->ConvertToScreen(BPoint(0, 0))
			- window->ConvertToScreen(BPoint(0, 0));
	});
	std::unique_ptr<BBitmap> shown = user.Shown(window);
	ASSERT_NE(nullptr, shown);
	BRect picture(1e6, 1e6, -1e6, -1e6);
	for (int32 y = 0; y <= int32(shown->Bounds().bottom); y++) {
		for (int32 x = 0; x <= int32(shown->Bounds().right); x++) {
			const rgb_color c = PixelProbe::BitmapPixel(shown.get(), x, y);
			if (PixelProbe::SameColor(c, red) || PixelProbe::SameColor(c, blue))
				picture.Set(std::min<float>(picture.left, x),
					std::min<float>(picture.top, y),
					std::max<float>(picture.right, x),
					std::max<float>(picture.bottom, y));
		}
	}
	ASSERT_NEAR(199, picture.Width(), 1) << "the picture does not show whole";
	const int32 edge = int32(picture.left) + 100;
	ASSERT_TRUE(PixelProbe::SameColor(blue,
		PixelProbe::BitmapPixel(shown.get(), edge, int32(picture.top) + 5)));

	using Pixel = rgb_color;
	const struct {
		const char* mode;
		std::function<void(const std::function<Pixel(int32)>& before,
			const std::function<Pixel(int32)>& after)> check;
	} modes[] = {
		{"Burn Darkness", [&](auto before, auto after) {
			for (int32 x : {edge - 60, edge - 20, edge + 20, edge + 60}) {
				SCOPED_TRACE(x - edge);
				const Pixel a = before(x);
				const Pixel b = after(x);
				EXPECT_LT(b.red + b.green + b.blue,
					a.red + a.green + a.blue - 60) << "not darker";
			}
		}},
		{"RGB Cycle Up", [&](auto before, auto after) {
			int32 shifted = 0;
			for (int32 x = edge - 80; x <= edge + 80; x++) {
				const Pixel a = before(x);
				const Pixel b = after(x);
				// All three channels move by one amount.
				EXPECT_EQ(uint8(a.red - a.green), uint8(b.red - b.green)) << x;
				EXPECT_EQ(uint8(a.green - a.blue), uint8(b.green - b.blue)) << x;
				shifted += !PixelProbe::SameColor(a, b);
			}
			EXPECT_GT(shifted, 100) << "the stroke shifted few pixels";
		}},
		{"Smear", [&](auto before, auto after) {
			for (int32 x : {edge + 1, edge + 3, edge + 6}) {
				SCOPED_TRACE(x - edge);
				EXPECT_GT(after(x).red, before(x).red + 30)
					<< "no red dragged into the blue";
			}
			// Nothing comes back against the stroke's way.
			EXPECT_TRUE(PixelProbe::SameColor(red, after(edge - 20)));
		}},
		{"Blur", [&](auto before, auto after) {
			EXPECT_GT(after(edge).red, before(edge).red + 10);
			EXPECT_GT(after(edge - 1).blue, before(edge - 1).blue + 10);
			EXPECT_TRUE(PixelProbe::SameColor(red, after(edge - 40)));
			EXPECT_TRUE(PixelProbe::SameColor(blue, after(edge + 40)));
		}},
	};
	for (const auto& each : modes) {
		SCOPED_TRACE(each.mode);
		ASSERT_TRUE(ChooseMode(inspector, each.mode));
		// Each mode strokes the picture's middle row, from the red into the
		// blue; Ctrl+Z then takes the stroke back.
		const int32 y = int32(picture.top + picture.Height() / 2);
		std::unique_ptr<BBitmap> first = user.Shown(window);
		ASSERT_TRUE(user.Drag(canvas,
			BPoint(picture.left + 10, y) - origin,
			BPoint(picture.right - 10, y) - origin));
		ASSERT_EQ(2, Objects());
		std::unique_ptr<BBitmap> then = user.Shown(window);
		each.check(
			[&](int32 x) { return PixelProbe::BitmapPixel(first.get(), x, y); },
			[&](int32 x) { return PixelProbe::BitmapPixel(then.get(), x, y); });
		ASSERT_TRUE(user.Press('z', Journey::kCtrl));
		ASSERT_EQ(1, Objects());
	}
}


// The pattern well takes a click: the open panel comes, and the picture
// chosen there shows in the well and paints the outline of the next
// rectangle.
TEST_F(FillJourneyTest, AClickOnThePatternWellOpensThePanelForThePicture)
{
	Journey& user = *fJourney;
	const std::string home = PathMapping::ToReal(std::string("/boot/home"));
	std::filesystem::create_directories(home);
	// A green no gadget and no canvas mark has.
	const rgb_color green = {30, 200, 60, 255};
	WritePicture(home + "/brick.tga", 8, green);
	// The canvas pixels of the pattern's hue, partly covered edge pixels
	// included.
	auto patterned = [&](BView* canvas) {
		BWindow* window = canvas->Window();
		const BRect area = user.Read(window, [&] {
			const BPoint origin = window->ConvertToScreen(BPoint(0, 0));
			return canvas->ConvertToScreen(canvas->Bounds())
				.OffsetByCopy(-origin.x, -origin.y);
		});
		std::unique_ptr<BBitmap> shown = user.Shown(window);
		int32 count = 0;
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
			for (int32 x = int32(area.left); x <= int32(area.right); x++) {
				const rgb_color c = PixelProbe::BitmapPixel(shown.get(), x, y);
				count += c.green > c.red + 40 && c.green > c.blue + 40;
			}
		}
		return count;
	};

	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	BWindow* inspector = Inspector();
	ASSERT_NE(nullptr, inspector);
	ASSERT_TRUE(ClickShown(inspector, "pattern kind button",
		[](QVControl* gadget) {
			auto* selector = dynamic_cast<QVFillerInspectorSelector*>(
				gadget->Parent());
			return selector != nullptr
				&& selector->Button(QV_FILL_PATTERN) == gadget;
		}));
	QVContainer* container = nullptr;
	auto* well = dynamic_cast<QVPatternShow*>(ShownGadget(inspector,
		&container, [](QVControl* gadget) {
			return dynamic_cast<QVPatternShow*>(gadget) != nullptr;
		}));
	ASSERT_NE(nullptr, well) << "no pattern well shown";
	ASSERT_TRUE(ClickShown(inspector, "pattern well", [&](QVControl* gadget) {
		return gadget == well;
	}));

	BWindow* panel = user.Window(QVPatternShow::kPanelTitle);
	ASSERT_NE(nullptr, panel);
	auto* list = dynamic_cast<BListView*>(user.View(panel, "PoseView"));
	ASSERT_NE(nullptr, list);
	BFilePanel* files = user.Read(inspector, [&] { return well->OpenPanel(); });
	ASSERT_NE(nullptr, files);
	const std::vector<std::string> names = files->_Names();
	int32 row = -1;
	for (size_t i = 0; i < names.size(); i++) {
		if (names[i].substr(0, names[i].find('|')) == "brick.tga")
			row = int32(i);
	}
	ASSERT_GE(row, 0) << "the panel does not list the picture";
	const BRect item = user.Read(panel, [&] { return list->ItemFrame(row); });
	ASSERT_TRUE(user.Click(list, BPoint(30, (item.top + item.bottom) / 2)));
	BView* open = user.View(panel, "default button");
	ASSERT_NE(nullptr, open);
	const BRect button = user.Read(panel, [&] { return open->Bounds(); });
	ASSERT_TRUE(user.Click(open, BPoint(button.Width() / 2,
		button.Height() / 2)));
	ASSERT_TRUE(user.WindowGone(QVPatternShow::kPanelTitle));

	EXPECT_TRUE(user.Read(inspector, [&] { return well->Picture() != nullptr; }))
		<< "the well shows no picture";
	const int32 before = patterned(canvas);
	ASSERT_TRUE(Draw(canvas, 0.2, 0.8));
	ASSERT_EQ(1, Objects());
	auto* drawn = dynamic_cast<QVRasterLayer*>(Selected(window));
	ASSERT_NE(nullptr, drawn);
	std::string path;
	float coefficient = 0;
	user.Read(window, [&] {
		QVMessage* options = new QVMessage('gOPT');
		drawn->MessageReceived(options);
		void* stroke = nullptr;
		if (options->FindPointer("Stroke", &stroke) && stroke != nullptr) {
			qv_filler* fill = static_cast<qv_filler*>(stroke);
			const char* name = fill->GetPatternPointer()->GetPathNamePointer();
			path = name != nullptr ? name : "";
			coefficient = fill->pattern_coef;
		}
		QVOptionControl::FreeOptionMessage(options);
		return true;
	});
	EXPECT_EQ(home + "/brick.tga", path);
	EXPECT_EQ(1.0f, coefficient);
	EXPECT_EQ(0, before);
	// The selection's frame lies over the outline until it goes.
	ASSERT_TRUE(user.ChooseMenu(window, {"Selection", "Deselect Objects"}));
	EXPECT_GT(patterned(canvas), 0) << "the outline shows no pattern";
}
