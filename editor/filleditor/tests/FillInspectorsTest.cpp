// The colour, brush and pattern inspectors.
#include <gtest/gtest.h>

#include <cstring>

#include "Bitmap.h"
#include "Clipboard.h"
#include "FillEditorFixture.h"
#include "FilePanelScript.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVColorSlider.h"
#include "QVCycle.h"
#include "QVFillerCatalog.h"
#include "QVFillerInspectorBrush.h"
#include "QVFillerInspectorColor.h"
#include "QVFillerInspectorPattern.h"
#include "QVRGBPicker.h"
#include "QVAlphaPicker.h"
#include "QVStringSlider.h"
#include "TypeConstants.h"
#include "Window.h"

namespace {

class FillInspectorsTest : public FillEditorTest {};


bool
SameBytes(qv_color a, qv_color b)
{
	return memcmp(&a, &b, sizeof(qv_color)) == 0;
}


TEST_F(FillInspectorsTest, ColourNudgesStayWithinTheChannelRange)
{
	const struct {
		uint32 what;
		qv_color from;
		qv_color to;
	} rows[] = {
		{'LIGH', qv_color(255, 10, 0, 7), qv_color(255, 11, 1, 7)},
		{'DARK', qv_color(0, 10, 255, 7), qv_color(0, 9, 254, 7)},
		{'REDU', qv_color(255, 0, 0, 255), qv_color(255, 0, 0, 255)},
		{'GRND', qv_color(0, 0, 0, 255), qv_color(0, 0, 0, 255)},
		{'BLUU', qv_color(1, 2, 3, 4), qv_color(1, 2, 4, 4)},
	};
	QVFillerInspectorColor inspector;
	Catch(&inspector, 'ins1');
	for (const auto& row : rows) {
		inspector.SetColor(row.from, true);
		Send(&inspector, row.what);
		const qv_color got = inspector.Color();
		EXPECT_TRUE(got == row.to) << int(got.R()) << " " << int(got.G()) << " "
			<< int(got.B()) << " " << int(got.A());
		// Every picker and the swatch show it.
		EXPECT_TRUE(inspector.RGBPicker(1)->Color() == row.to);
		EXPECT_TRUE(inspector.Swatch()->Color() == row.to);
	}
	// Each nudge reports, even one that changed nothing.
	EXPECT_EQ(5u, Caught().size());

	// An alpha change keeps red, green and blue; an RGB change keeps alpha.
	inspector.SetColor(qv_color(10, 20, 30, 40), true);
	inspector.AlphaPicker(2)->SetColor(qv_color(99, 99, 99, 200));
	Send(&inspector, 'ALP2');
	EXPECT_TRUE(inspector.Color() == qv_color(10, 20, 30, 200));
	inspector.RGBPicker(0)->SetColor(qv_color(1, 2, 3, 9));
	Send(&inspector, 'RGB0');
	EXPECT_TRUE(inspector.Color() == qv_color(1, 2, 3, 200));

	// Pages: choosing one sends nothing.
	inspector.Cycle()->SetCurrentSelection(1);
	Send(&inspector, 1);
	EXPECT_TRUE(inspector.Page(0)->IsHidden());
	EXPECT_FALSE(inspector.Page(1)->IsHidden());
	EXPECT_EQ(7u, Caught().size());
}


TEST_F(FillInspectorsTest, ColourDropsPreferTheEightByteColour)
{
	QVFillerInspectorColor inspector;
	Catch(&inspector, 'ins1');
	qv_color full;
	full.SetCMYKA(10, 20, 30, 40, 50);
	BMessage both('PSTE');
	const uint8 small[4] = {1, 2, 3, 4};
	both.AddData("color", B_RGB_COLOR_TYPE, small, 4);
	both.AddData("RGBACMYK Color", 'QVRC', &full, sizeof(full));
	EXPECT_TRUE(inspector.MessageDropped(&both, QVPoint<int32>(0, 0)));
	EXPECT_TRUE(SameBytes(full, inspector.Color()));

	// Too short to be colours: ignored.
	BMessage shortOnes('PSTE');
	shortOnes.AddData("RGBACMYK Color", 'QVRC', small, 4);
	shortOnes.AddData("RGBColor", B_RGB_COLOR_TYPE, small, 3);
	EXPECT_FALSE(inspector.MessageDropped(&shortOnes, QVPoint<int32>(0, 0)));
	EXPECT_TRUE(SameBytes(full, inspector.Color()));

	BMessage fallback('PSTE');
	fallback.AddData("RGBColor", B_RGB_COLOR_TYPE, small, 4);
	EXPECT_TRUE(inspector.MessageDropped(&fallback, QVPoint<int32>(0, 0)));
	EXPECT_TRUE(inspector.Color() == qv_color(1, 2, 3, 4));
	EXPECT_EQ(2u, Caught().size());
}


TEST_F(FillInspectorsTest, CopyAndPasteKeepAllEightChannels)
{
	QVFillerInspectorColor inspector;
	Catch(&inspector, 'ins1');
	qv_color color;
	color.SetCMYKA(200, 3, 77, 9, 123);
	inspector.SetColor(color, true);
	Send(&inspector, 'COPY');
	ASSERT_TRUE(be_clipboard->Lock());
	const void* text = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(B_OK, be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE,
		&text, &size));
	char expected[8];
	snprintf(expected, sizeof(expected), "#%02x%02x%02x", color.R(), color.G(),
		color.B());
	EXPECT_EQ(std::string(expected), std::string(static_cast<const char*>(text),
		size_t(size)));
	be_clipboard->Unlock();

	inspector.SetColor(qv_color(0, 0, 0, 0), true);
	Send(&inspector, 'PAST');
	EXPECT_TRUE(SameBytes(color, inspector.Color()));
	// The copy sends nothing; the paste reports once.
	EXPECT_EQ(1u, Caught().size());

	// 'COL0' shows the colour in the pickers, not in the swatch.
	inspector.Swatch()->SetColor(qv_color(9, 9, 9, 9), false, false);
	Send(&inspector, 'COL0');
	EXPECT_TRUE(inspector.Swatch()->Color() == qv_color(9, 9, 9, 9));
}


TEST_F(FillInspectorsTest, BrushFollowsItsControls)
{
	QVFillerInspectorBrush inspector;
	Catch(&inspector, 'ins4');
	QVPencilBrushRenderer* brush = inspector.Brush();
	EXPECT_DOUBLE_EQ(15, brush->PencilSize());
	EXPECT_DOUBLE_EQ(1, brush->EllipseRatio());
	EXPECT_DOUBLE_EQ(1, brush->Pressure());
	EXPECT_DOUBLE_EQ(1, brush->Hardness());
	EXPECT_DOUBLE_EQ(1.5, brush->Spacing());

	const struct {
		float size;
		double spacing;
	} sizes[] = {{40, 4.0}, {10, 1.0}, {10.5f, 1.05}, {1, 1.0}};
	for (const auto& row : sizes) {
		inspector.SizeSlider()->SetCurrentValue(row.size, false);
		Send(&inspector, QVFillerInspectorBrush::kChanged);
		EXPECT_NEAR(row.spacing, brush->Spacing(), 1e-6) << row.size;
	}

	// A tile gives its rotation and shape; the sliders and colour stay.
	inspector.SizeSlider()->SetCurrentValue(33, false);
	inspector.RatioSlider()->SetCurrentValue(0.7f, false);
	inspector.PressureSlider()->SetCurrentValue(0.4f, false);
	inspector.HardnessSlider()->SetCurrentValue(0.3f, false);
	inspector.ColorInspector()->SetColor(qv_color(1, 2, 3, 255), true);
	inspector.Catalog()->Tile(3)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	Send(inspector.Catalog(), 3);
	Send(&inspector, QVFillerInspectorBrush::kCatalog);
	EXPECT_NEAR(1.1775, brush->Rotation(), 1e-9);
	EXPECT_DOUBLE_EQ(33, brush->PencilSize());
	EXPECT_NEAR(0.7, brush->EllipseRatio(), 1e-6);
	EXPECT_NEAR(0.4, brush->Pressure(), 0.005);
	EXPECT_NEAR(0.3, brush->Hardness(), 1e-6);
	EXPECT_TRUE(brush->Color() == qv_color(1, 2, 3, 255));
	EXPECT_FLOAT_EQ(33, inspector.SizeSlider()->CurrentValue());
	EXPECT_EQ(5u, Caught().size());

	// Loading a brush shows it and sends nothing.
	QVPencilBrushRenderer other;
	other.CreatePencil(60);
	other.SetEllipseRatio(0.3);
	inspector.SetBrush(&other);
	EXPECT_FLOAT_EQ(60, inspector.SizeSlider()->CurrentValue());
	EXPECT_NEAR(0.3, inspector.RatioSlider()->CurrentValue(), 1e-6);
	EXPECT_EQ(5u, Caught().size());
}


// The mode is one of the brush's controls: a choice reaches the brush and
// the owner, a catalog tile keeps it, and a loaded brush shows its own.
TEST_F(FillInspectorsTest, BrushModeIsChosenShownAndKeptByTiles)
{
	QVFillerInspectorBrush inspector;
	Catch(&inspector, 'ins4');
	QVCycle* modes = inspector.ModeChoice();
	const char* const names[] = {"Color", "Erase", "Burn Sun",
		"Burn Darkness", "Burn Sun&Color", "Burn Darkness&Color",
		"RGB Cycle Up", "RGB Cycle Down", "Smear", "Blur"};
	ASSERT_EQ(10, modes->CountLabels());
	for (int32 mode = 0; mode < 10; mode++) {
		char label[256];
		ASSERT_TRUE(modes->GetLabel(mode, label));
		EXPECT_STREQ(names[mode], label);
	}
	EXPECT_EQ(QV_BRUSH_COLOR, inspector.Brush()->Mode());

	modes->SetCurrentSelection(QV_BRUSH_ERASE);
	Send(&inspector, QVFillerInspectorBrush::kChanged);
	EXPECT_EQ(QV_BRUSH_ERASE, inspector.Brush()->Mode());
	// A tile's brush paints in colour; the mode shown stays.
	inspector.Catalog()->Tile(2)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	Send(inspector.Catalog(), 2);
	Send(&inspector, QVFillerInspectorBrush::kCatalog);
	EXPECT_EQ(QV_BRUSH_ERASE, inspector.Brush()->Mode());
	EXPECT_EQ(2u, Caught().size());

	// Loading shows the brush's mode and sends nothing; a value that is
	// no mode leaves the choice alone.
	QVPencilBrushRenderer other;
	other.SetMode(QV_BRUSH_RGB_CYCLE_DOWN);
	inspector.SetBrush(&other);
	EXPECT_EQ(QV_BRUSH_RGB_CYCLE_DOWN, modes->CurrentSelection());
	other.SetMode(qv_brush_mode(12));
	inspector.SetBrush(&other);
	EXPECT_EQ(QV_BRUSH_RGB_CYCLE_DOWN, modes->CurrentSelection());
	EXPECT_EQ(2u, Caught().size());
}


TEST_F(FillInspectorsTest, PatternDropsKeepTheInspectorsSettings)
{
	QVFillerInspectorPattern inspector;
	Catch(&inspector, 'ins3');
	inspector.AlphaSlider()->SetValue(0.25f);
	inspector.LockBox()->SetValue(true);
	const std::string unreadable = fRoot + "/not-a-picture.png";
	WriteBytes(unreadable, "this is no picture");
	BMessage drop = FileDrop({unreadable});
	EXPECT_TRUE(inspector.Well()->MessageDropped(&drop, QVPoint<int32>(0, 0)));
	Send(&inspector, QVFillerInspectorPattern::kDropped);
	qv_pattern* pattern = inspector.Pattern();
	ASSERT_NE(nullptr, pattern->GetPathNamePointer());
	EXPECT_EQ(unreadable, std::string(pattern->GetPathNamePointer()));
	EXPECT_EQ(nullptr, inspector.Well()->Picture());
	EXPECT_FLOAT_EQ(0.25f, pattern->GetRealPatternAlpha());
	EXPECT_TRUE(pattern->GetLockedPosition());
	// The well told the inspector, which told its owner.
	SyncLooper(fLooper);
	EXPECT_EQ(1u, Caught().size());

	// Loading a pattern reads no file and sends nothing.
	qv_pattern loaded;
	loaded.SetPathName("/no/such/picture.png");
	loaded.SetRealPatternAlpha(0.5f);
	inspector.SetPattern(&loaded);
	EXPECT_STREQ("/no/such/picture.png", inspector.Pattern()->GetPathNamePointer());
	EXPECT_FLOAT_EQ(0.5f, inspector.AlphaSlider()->Value());
	EXPECT_FALSE(inspector.LockBox()->Value());
	EXPECT_EQ(1u, Caught().size());
}

// A click on the well opens the open panel: the picture chosen there
// becomes the pattern, with the inspector's opacity and lock, as a dropped
// one does; a cancelled panel changes nothing and tells no one.
TEST_F(FillInspectorsTest, AClickOnThePatternWellOpensThePanel)
{
	const std::string folder = PathMapping::ToReal(std::string("/boot/home"));
	std::filesystem::create_directories(folder);
	WritePicture(folder + "/brick.tga", 12, 9, qv_color(200, 40, 10, 255));

	QVFillerInspectorPattern* inspector = new QVFillerInspectorPattern();
	Catch(inspector, 'ins3');
	BWindow* window = inspector->CreateWindow(QVRect<int32>(20, 20, 300, 300),
		"Pattern", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	ASSERT_NE(nullptr, window);
	window->Show();
	ASSERT_TRUE(SyncLooper(window));
	QVPatternShow* well = inspector->Well();
	auto click = [&] {
		ASSERT_TRUE(window->Lock());
		const QVRect<int32> frame = well->Frame();
		EXPECT_TRUE(well->MouseDown(QVPoint<int32>(frame.left + 10,
			frame.top + 10), B_PRIMARY_MOUSE_BUTTON, 1));
		window->Unlock();
		ASSERT_TRUE(SyncLooper(window));
	};

	FilePanelScript panels;
	panels.Cancel();
	panels.Open("/boot/home", {"brick.tga"});
	click();
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(nullptr, inspector->Pattern()->GetPathNamePointer());
	EXPECT_EQ(nullptr, well->Picture());
	inspector->AlphaSlider()->SetValue(0.5f);
	inspector->LockBox()->SetValue(true);
	window->Unlock();
	EXPECT_TRUE(Caught().empty());

	click();
	// The well tells the inspector, which then tells its owner.
	ASSERT_TRUE(WaitForCondition([&] { return !Caught().empty(); }));
	ASSERT_TRUE(window->Lock());
	qv_pattern* pattern = inspector->Pattern();
	ASSERT_NE(nullptr, pattern->GetPathNamePointer());
	EXPECT_EQ(folder + "/brick.tga", pattern->GetPathNamePointer());
	ASSERT_NE(nullptr, well->Picture());
	EXPECT_EQ(BRect(0, 0, 11, 8), well->Picture()->Bounds());
	EXPECT_FLOAT_EQ(0.5f, pattern->GetRealPatternAlpha());
	EXPECT_TRUE(pattern->GetLockedPosition());
	window->Unlock();
	EXPECT_EQ(std::vector<uint32>{'ins3'}, Caught());
	// The one panel opened twice, where the user had been.
	EXPECT_EQ((std::vector<std::string>{"open /boot/home", "open /boot/home"}),
		panels.Shown());
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

} // namespace
