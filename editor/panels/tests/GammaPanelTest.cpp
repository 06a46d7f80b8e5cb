// The monitor gamma panel: patch levels, the test picture, linked sliders
// and what "OK" and "Cancel" do to the gamma correction.
#include <gtest/gtest.h>

#include <vector>

#include "PlatformTest.h"
#include "QVCheckBox.h"
#include "QVDocumentWindow.h"
#include "QVGammaCorrection.h"
#include "QVGammaPanel.h"
#include "QVMessage.h"
#include "QVStringSlider.h"
#include "Window.h"

namespace {

class RecordingDispatcher : public QVDispatcher {
public:
	void PostMessage(QVMessage* message) override
	{
		whats.push_back(message->what);
	}
	std::vector<uint32> whats;
};


class GammaPanelTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		fSaved = qv_dispatcher;
		qv_dispatcher = &fDispatcher;
		SetCorrection(1.0, 1.0, 1.0);
	}

	void TearDown() override
	{
		QVGammaPanel::QuitShown();
		qv_dispatcher = fSaved;
		SetCorrection(1.0, 1.0, 1.0);
		PlatformTest::TearDown();
	}

	static void SetCorrection(double red, double green, double blue)
	{
		qv_gamma_correction.SetRed(red);
		qv_gamma_correction.SetGreen(green);
		qv_gamma_correction.SetBlue(blue);
		qv_gamma_correction.CreateLookUpTable();
	}

	// Opens the window and answers its panel.
	QVGammaPanel* Open()
	{
		qv_gamma_correction.ShowPanel();
		BWindow* window = QVGammaPanel::ShownWindow();
		EXPECT_TRUE(window != nullptr && SyncLooper(window));
		return QVGammaPanel::Shown();
	}

	static void Post(uint32 what)
	{
		BWindow* window = QVGammaPanel::ShownWindow();
		BMessage message(what);
		window->PostMessage(&message, QVGammaPanel::Shown());
		ASSERT_TRUE(SyncLooper(window));
	}

	// Moves a slider as the user would: the value, then its message.
	static void Slide(QVStringSlider* slider, float value, uint32 what)
	{
		BWindow* window = QVGammaPanel::ShownWindow();
		ASSERT_TRUE(window->Lock());
		slider->SetCurrentValue(value, true);
		window->Unlock();
		Post(what);
	}

	static bool Hidden()
	{
		BWindow* window = QVGammaPanel::ShownWindow();
		if (!window->Lock())
			return false;
		const bool hidden = window->IsHidden();
		window->Unlock();
		return hidden;
	}

	RecordingDispatcher fDispatcher;
	QVDispatcher* fSaved = nullptr;
};

} // namespace


TEST(GammaPatch, LevelsFollowTheGamma)
{
	const struct {
		double gamma;
		int32 level;
	} rows[] = {{1.0, 128}, {2.2, 186}, {2.5, 193}, {0.0, 0}, {-1.0, 0},
		{0.5, 64}};
	for (const auto& row : rows)
		EXPECT_EQ(row.level, qv_gamma_patch_level(row.gamma)) << row.gamma;
}


TEST(GammaPicture, CheckerboardAroundTheChannelPatches)
{
	QVGammaPanel::QVGammaBitmap picture;
	picture.RecomputeBitmap(2.2, 1.0, 0.0);
	// The four bands, top to bottom, and their patch colours.
	const uint32 bands[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
		0xFFFFFFFFu};
	const uint32 patches[4] = {0xFFBA0000u, 0xFF008000u, 0xFF000000u,
		0xFFBA8000u};
	EXPECT_EQ(0xFF000000u, picture.PixelAt(0, 0));
	for (int32 band = 0; band < 4; band++) {
		const int32 top = band * 32;
		// Same parity of column and band row: black; else the band colour.
		EXPECT_EQ(0xFF000000u, picture.PixelAt(5, top + 31)) << band;
		EXPECT_EQ(bands[band], picture.PixelAt(1, top)) << band;
		EXPECT_EQ(bands[band], picture.PixelAt(63, top + 30)) << band;
		// The patch: rows 8 to 23, columns 16 to 47, and no further.
		EXPECT_EQ(patches[band], picture.PixelAt(16, top + 8)) << band;
		EXPECT_EQ(patches[band], picture.PixelAt(47, top + 23)) << band;
		EXPECT_EQ(bands[band], picture.PixelAt(15, top + 8)) << band;
		EXPECT_EQ(0xFF000000u, picture.PixelAt(48, top + 8)) << band;
		EXPECT_EQ(0xFF000000u, picture.PixelAt(16, top + 24)) << band;
	}
	// Framed by type 3: the size is the picture plus the frame's insets.
	const QVRect<int32> insets = picture.FrameRect();
	EXPECT_EQ(64 + insets.left + insets.right, picture.MinSize().x);
	EXPECT_EQ(128 + insets.top + insets.bottom, picture.MaxSize().y);
}


TEST_F(GammaPanelTest, LinkedSlidersMoveTogetherUnlessUnchecked)
{
	QVGammaPanel* panel = Open();
	ASSERT_NE(nullptr, panel);
	EXPECT_TRUE(panel->LinkBox()->Value());
	Slide(panel->GreenSlider(), 2.2f, 'GREE');
	EXPECT_NEAR(2.2, panel->RedGamma(), 1e-4);
	EXPECT_NEAR(2.2, panel->GreenGamma(), 1e-4);
	EXPECT_NEAR(2.2, panel->BlueGamma(), 1e-4);
	EXPECT_EQ(0xFFBABABAu, panel->Picture()->PixelAt(20, 3 * 32 + 10));

	BWindow* window = QVGammaPanel::ShownWindow();
	ASSERT_TRUE(window->Lock());
	panel->LinkBox()->SetValue(false);
	window->Unlock();
	Slide(panel->BlueSlider(), 0.0f, 'BLUE');
	EXPECT_NEAR(2.2, panel->RedGamma(), 1e-4);
	EXPECT_NEAR(0.0, panel->BlueGamma(), 1e-4);
	// Blue at 0: a black patch in the blue band.
	EXPECT_EQ(0xFF000000u, panel->Picture()->PixelAt(20, 2 * 32 + 10));
}


TEST_F(GammaPanelTest, OkStoresTheGammasCancelKeepsThem)
{
	SetCorrection(1.5, 1.5, 1.5);
	QVGammaPanel* panel = Open();
	ASSERT_NE(nullptr, panel);
	EXPECT_FALSE(Hidden());
	// The sliders start from the correction.
	EXPECT_NEAR(1.5, panel->RedGamma(), 1e-4);

	Slide(panel->RedSlider(), 2.5f, 'RED ');
	Post('CANC');
	EXPECT_TRUE(Hidden());
	EXPECT_DOUBLE_EQ(1.5, qv_gamma_correction.Red());
	EXPECT_TRUE(fDispatcher.whats.empty());
	// Opened again: the stored values come back.
	Open();
	EXPECT_FALSE(Hidden());
	EXPECT_NEAR(1.5, panel->RedSlider()->CurrentValue(), 1e-4);
	EXPECT_NEAR(1.5, panel->BlueGamma(), 1e-4);

	Slide(panel->RedSlider(), 2.2f, 'RED ');
	Post('OKAY');
	EXPECT_TRUE(Hidden());
	EXPECT_NEAR(2.2, qv_gamma_correction.Red(), 1e-4);
	EXPECT_NEAR(2.2, qv_gamma_correction.Blue(), 1e-4);
	// The tables were rebuilt and every view is asked to redraw.
	EXPECT_EQ(186, qv_gamma_correction.RedTable()[128]);
	EXPECT_EQ(std::vector<uint32>{'Invl'}, fDispatcher.whats);
}
