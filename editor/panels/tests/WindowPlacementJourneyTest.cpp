// Where the editor's windows open, as a person sees it: a second document
// and a second view of one document do not cover the first window exactly,
// the windows a command opens come to the front whole on the screen and
// clear of the tool bar, the panels open whole on the screen, the Layers
// list shows several rows, and the gamma window shows its whole title.
#include "EditorJourney.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Display.h"
#include "Font.h"
#include "HeadlessDisplay.h"
#include "QVGammaPanel.h"
#include "QVLayerPanel.h"
#include "QVMessage.h"
#include "QVPanelLayout.h"
#include "QVPrefSetting.h"
#include "QVScreen.h"


class WindowPlacementJourneyTest : public EditorJourney {
protected:
	void TearDown() override
	{
		// The gamma window lives for the rest of the run once opened: it
		// goes with the program of the test that opened it.
		QVGammaPanel::QuitShown();
		EditorJourney::TearDown();
	}

	QVRect<int32> FrameOf(BWindow* window)
	{
		const BRect frame = fJourney->Read(window,
			[&] { return window->Frame(); });
		return QVRect<int32>(int32(frame.left), int32(frame.top),
			int32(frame.right), int32(frame.bottom));
	}

	static std::string Text(const QVRect<int32>& frame)
	{
		return "(" + std::to_string(frame.left) + ", "
			+ std::to_string(frame.top) + ", " + std::to_string(frame.right)
			+ ", " + std::to_string(frame.bottom) + ")";
	}

	// The window lies whole inside the screen's frame.
	static ::testing::AssertionResult Whole(const QVRect<int32>& frame)
	{
		const QVRect<int32> screen = QVScreen().Frame();
		if (frame.left >= screen.left && frame.top >= screen.top
			&& frame.right <= screen.right && frame.bottom <= screen.bottom)
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << Text(frame)
			<< " is not whole on the screen " << Text(screen);
	}

	static bool Overlap(const QVRect<int32>& a, const QVRect<int32>& b)
	{
		return a.left <= b.right && b.left <= a.right && a.top <= b.bottom
			&& b.top <= a.bottom;
	}

	// The rows of the Layers list that show whole.
	int32 WholeLayerRows(LayerPanelWindow* panel)
	{
		return fJourney->Read(panel, [&] {
			LayerListView* list = panel->List();
			const QVRect<int32> frame = list->Frame();
			int32 rows = 0;
			for (int32 i = 0; i < list->CountItems(); i++) {
				const QVRect<int32> row = list->ItemRect(i);
				const QVPoint<int32> bottom = list->ConvertToListView(
					QVPoint<int32>(row.left, row.bottom));
				if (bottom.y <= frame.bottom)
					rows++;
			}
			return rows;
		});
	}
};


// Ctrl+N twice and a second view of a document: each new window opens
// away from the windows already open, whole on the screen, in front with
// the keys.
TEST_F(WindowPlacementJourneyTest, NewWindowsCascadeOverTheOpenOnes)
{
	Journey& user = *fJourney;
	BWindow* first = StartDrawing();
	ASSERT_NE(nullptr, first);
	BWindow* second = AnotherDocument(2);
	ASSERT_NE(nullptr, second);
	BWindow* third = AnotherDocument(3);
	ASSERT_NE(nullptr, third);

	const QVRect<int32> a = FrameOf(first);
	const QVRect<int32> b = FrameOf(second);
	const QVRect<int32> c = FrameOf(third);
	EXPECT_TRUE(Whole(a));
	EXPECT_TRUE(Whole(b));
	EXPECT_TRUE(Whole(c));
	EXPECT_FALSE(a.left == b.left && a.top == b.top) << Text(a) << Text(b);
	EXPECT_FALSE(b.left == c.left && b.top == c.top) << Text(b) << Text(c);
	EXPECT_FALSE(a.left == c.left && a.top == c.top) << Text(a) << Text(c);
	EXPECT_EQ(third, user.Focused());

	// A second view of the third document.
	ASSERT_TRUE(user.ChooseMenu(third, {"View", "New View"}));
	const std::string title = Untitled(3);
	BWindow* view = user.Window(title.substr(0, title.size() - 1) + "2");
	ASSERT_NE(nullptr, view);
	const QVRect<int32> d = FrameOf(view);
	EXPECT_TRUE(Whole(d));
	for (const QVRect<int32>& other : {a, b, c})
		EXPECT_FALSE(d.left == other.left && d.top == other.top) << Text(d);
	EXPECT_EQ(view, user.Focused());
}


// Views of a canvas larger than the screen: the first fills the screen,
// the next ones step down from it and, at the screen's edge, start again at
// its top; each is whole on the screen and none covers another exactly.
TEST_F(WindowPlacementJourneyTest, ViewsOfALargeCanvasWrapBackOnTheScreen)
{
	Journey& user = *fJourney;
	BWindow* first = StartDrawing();
	ASSERT_NE(nullptr, first);
	DocumentAt(0)->SetFrame(QVRect<int32>(0, 0, 1099, 899), 0);
	ASSERT_TRUE(user.Settle());

	const std::string title = Untitled(1);
	std::vector<QVRect<int32>> frames = {FrameOf(first)};
	BWindow* last = first;
	for (int32 view = 2; view <= 8; view++) {
		ASSERT_TRUE(user.ChooseMenu(last, {"View", "New View"}));
		last = user.Window(title.substr(0, title.size() - 1)
			+ std::to_string(view));
		ASSERT_NE(nullptr, last);
		EXPECT_EQ(last, user.Focused());
		const QVRect<int32> frame = FrameOf(last);
		EXPECT_TRUE(Whole(frame)) << "view " << view;
		for (const QVRect<int32>& other : frames) {
			EXPECT_FALSE(frame.left == other.left && frame.top == other.top)
				<< "view " << view << " on " << Text(other);
		}
		frames.push_back(frame);
	}
	// The last view came back up.
	EXPECT_LT(frames.back().top, frames[frames.size() - 2].top);
}


// The Canvas and Monitor Gamma Adjustment windows open in front, whole on
// the screen and clear of the tool bar and the panels; the gamma window is
// wide enough for its title; asked for again from behind the document,
// each comes to the front with the keys.
TEST_F(WindowPlacementJourneyTest, CommandWindowsOpenWholeClearOfThePanels)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	std::vector<QVRect<int32>> panels;
	for (uint32 code : {'vxtp', 'vxLp', 'vxOp', 'vxFp'}) {
		BWindow* panel = Dispatcher()->GetPanelPointer(code);
		if (panel != nullptr && !user.Read(panel, [&] { return panel->IsHidden(); }))
			panels.push_back(FrameOf(panel));
	}
	ASSERT_FALSE(panels.empty());

	const std::vector<std::vector<std::string>> commands = {
		{"Image", "Canvas Properties\xE2\x80\xA6"},
		{"File", "Preferences", "Monitor Gamma Adjustment\xE2\x80\xA6"}};
	const char* const titles[] = {"Canvas", "Monitor Gamma Adjustment"};
	for (size_t i = 0; i < commands.size(); i++) {
		SCOPED_TRACE(titles[i]);
		ASSERT_TRUE(user.ChooseMenu(window, commands[i]));
		BWindow* opened = user.Window(titles[i]);
		ASSERT_NE(nullptr, opened);
		EXPECT_EQ(opened, user.Focused());
		const QVRect<int32> frame = FrameOf(opened);
		EXPECT_TRUE(Whole(frame));
		for (const QVRect<int32>& panel : panels)
			EXPECT_FALSE(Overlap(frame, panel)) << Text(frame) << " under " << Text(panel);
		EXPECT_GE(frame.right - frame.left, qv_window_title_width(titles[i]))
			<< "the title is cut";

		// Behind the document, chosen again: in front.
		ASSERT_TRUE(user.Click(user.View(window, "DocumentView"), BPoint(5, 5)));
		ASSERT_EQ(window, user.Focused());
		ASSERT_TRUE(user.ChooseMenu(window, commands[i]));
		EXPECT_EQ(opened, user.Focused());
		const std::vector<BWindow*> stacking = user.Stacking();
		EXPECT_GT(std::find(stacking.begin(), stacking.end(), opened),
			std::find(stacking.begin(), stacking.end(), window));
	}
	// The title bar's room is more than the words alone.
	EXPECT_GT(qv_window_title_width("Monitor Gamma Adjustment"),
		be_bold_font->StringWidth("Monitor Gamma Adjustment"));
}


// The Layers list shows several rows of a document's layers at the panel's
// first size.
TEST_F(WindowPlacementJourneyTest, TheLayersListShowsSeveralRows)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	for (int32 i = 0; i < 5; i++)
		ASSERT_TRUE(user.ChooseMenu(window, {"Layer", "New"}));
	auto* panel = dynamic_cast<LayerPanelWindow*>(
		Dispatcher()->GetPanelPointer('vxLp'));
	ASSERT_NE(nullptr, panel);
	EXPECT_GE(WholeLayerRows(panel), 4);
	EXPECT_TRUE(Whole(FrameOf(panel)));
}


// The editor started on a headless screen of `Width` x `Height`.
template <int32 Width, int32 Height>
class ScreenJourney : public WindowPlacementJourneyTest {
protected:
	void SetUp() override
	{
		Display::UseHeadless();
		fDisplay = dynamic_cast<HeadlessDisplay*>(Display::Current());
		ASSERT_NE(nullptr, fDisplay);
		fDisplay->SetScreenSize(Width, Height);
		WindowPlacementJourneyTest::SetUp();
	}

	void TearDown() override
	{
		WindowPlacementJourneyTest::TearDown();
		if (fDisplay != nullptr)
			fDisplay->SetScreenSize(1024, 768);
	}

	// The panels that open with the program, then the Alignment panel
	// from the Window menu: each stands whole on the screen, clear of all
	// the others, and the Layers list shows at least three whole rows.
	void PanelsStandApart()
	{
		Journey& user = *fJourney;
		BWindow* window = StartDrawing();
		ASSERT_NE(nullptr, window);
		ASSERT_EQ(Width - 1, QVScreen().Frame().right);
		for (int32 i = 0; i < 3; i++)
			ASSERT_TRUE(user.ChooseMenu(window, {"Layer", "New"}));
		std::vector<std::pair<std::string, QVRect<int32>>> frames;
		const auto add = [&](uint32 code) {
			BWindow* panel = Dispatcher()->GetPanelPointer(code);
			ASSERT_NE(nullptr, panel);
			ASSERT_FALSE(user.Read(panel, [&] { return panel->IsHidden(); }))
				<< panel->Title() << " is not shown";
			frames.emplace_back(panel->Title(), FrameOf(panel));
		};
		const auto check = [&] {
			for (size_t i = 0; i < frames.size(); i++) {
				EXPECT_TRUE(Whole(frames[i].second)) << frames[i].first;
				for (size_t j = i + 1; j < frames.size(); j++) {
					EXPECT_FALSE(Overlap(frames[i].second, frames[j].second))
						<< frames[i].first << " " << Text(frames[i].second)
						<< " meets " << frames[j].first << " "
						<< Text(frames[j].second);
				}
			}
		};
		for (uint32 code : {'vxtp', 'vxLp', 'vxTp', 'vxOp', 'vxFp'})
			add(code);
		check();

		ASSERT_TRUE(user.ChooseMenu(window, {"Window", "Alignment"}));
		ASSERT_NE(nullptr, user.Window("Alignment"));
		frames.clear();
		for (uint32 code : {'vxtp', 'vxLp', 'vxTp', 'vxOp', 'vxFp', 'vxAp'})
			add(code);
		check();

		auto* layers = dynamic_cast<LayerPanelWindow*>(
			Dispatcher()->GetPanelPointer('vxLp'));
		ASSERT_NE(nullptr, layers);
		EXPECT_GE(WholeLayerRows(layers), 3);
	}

	HeadlessDisplay* fDisplay = nullptr;
};


class WideScreenPanelsJourneyTest : public ScreenJourney<1600, 1000> {};


TEST_F(WideScreenPanelsJourneyTest, PanelsOpenWholeAndClearOfOneAnother)
{
	PanelsStandApart();
}


class TallScreenPanelsJourneyTest : public ScreenJourney<1280, 1024> {};


TEST_F(TallScreenPanelsJourneyTest, PanelsOpenWholeAndClearOfOneAnother)
{
	PanelsStandApart();
}


// The editor on a 1280 x 1024 screen, started with the Objects panel's
// place saved partly off its right edge (as on a wider screen).
class WideScreenJourneyTest : public ScreenJourney<1280, 1024> {
protected:
	void Prepare() override
	{
		ScreenJourney::Prepare();
		QVPrefSetting prefs;
		QVMessage record('panl');
		record.AddInt32("QVGP:state", QV_PANEL_OPEN);
		record.AddInt32("QVGP:last_state", QV_PANEL_OPEN);
		record.AddBool("QVGP:minimize", false);
		record.AddInt32("QVGP:position", QV_PANEL_RIGHT);
		record.AddRect("QVGP:frame", QVRect<int32>(1200, 900, 1399, 1090));
		record.AddRect("QVGP:last_frame", QVRect<int32>(1200, 900, 1399, 1090));
		prefs.PrefPanelSettings()->AddMessage("Object", &record);
		ASSERT_TRUE(prefs.Save());
	}
};


TEST_F(WideScreenJourneyTest, PanelsOpenWholeOnTheScreen)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	ASSERT_EQ(1279, QVScreen().Frame().right);
	for (uint32 code : {'vxtp', 'vxLp', 'vxOp', 'vxFp'}) {
		BWindow* panel = Dispatcher()->GetPanelPointer(code);
		ASSERT_NE(nullptr, panel);
		if (!user.Read(panel, [&] { return panel->IsHidden(); })) {
			EXPECT_TRUE(Whole(FrameOf(panel))) << panel->Title();
		}
	}
	// The Objects panel opens with the program.
	BWindow* objects = Dispatcher()->GetPanelPointer('vxOp');
	EXPECT_FALSE(user.Read(objects, [&] { return objects->IsHidden(); }));
}

