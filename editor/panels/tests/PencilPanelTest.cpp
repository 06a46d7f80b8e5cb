// The pencil brush settings gadget and its preview.
#include <gtest/gtest.h>

#include <cmath>

#include "Bitmap.h"
#include "Message.h"
#include "PlatformTest.h"
#include "QVBrushRenderer.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVPencilPanel.h"
#include "QVStringSlider.h"

// Checks that the pencil settings reach the preview's brush and that the preview bitmap follows
// them. The tests set the gadgets directly, then hand the panel a message through MessageReceived,
// and only then read the brush. The last test drives a preview without a panel, for its drag
// threshold and size limits.
class PencilPanelTest : public PlatformTest {};


TEST_F(PencilPanelTest, FirstPreviewUsesTheDefaults)
{
	QVPencilPanel panel;
	QVPencilBrushRenderer* brush = panel.Preview()->Brush();
	EXPECT_DOUBLE_EQ(32, brush->PencilSize());
	EXPECT_DOUBLE_EQ(1, brush->EllipseRatio());
	EXPECT_DOUBLE_EQ(1, brush->Hardness());
	EXPECT_DOUBLE_EQ(0, brush->Rotation());
	EXPECT_EQ(0, int32(brush->Shape()));
	EXPECT_DOUBLE_EQ(1, brush->Spacing());
	EXPECT_TRUE(brush->Continious());
	EXPECT_DOUBLE_EQ(1, brush->Pressure());
	EXPECT_DOUBLE_EQ(0, brush->RandomizeCenter());
	EXPECT_TRUE(brush->Color() == qv_color(0, 0, 0, 255));

	// Checkerboard corners, and a black stamp centred on (51, 51).
	BBitmap* picture = panel.Preview()->Bitmap();
	const uint32* pixels = static_cast<const uint32*>(picture->Bits());
	// The row stride in 32-bit pixels, so that pixel (x, y) is at y * perRow + x even if rows are
	// padded.
	const int32 perRow = picture->BytesPerRow() / 4;
	EXPECT_EQ(0x88888888u, pixels[0]);
	EXPECT_EQ(0xAAAAAAAAu, pixels[4]);
	EXPECT_EQ(0xAAAAAAAAu, pixels[4 * perRow]);
	EXPECT_EQ(0x88888888u, pixels[4 * perRow + 4]);
	EXPECT_EQ(0x88888888u, pixels[100 * perRow + 100]);
	// The mask drops the top byte: only the three colour bytes must be zero.
	EXPECT_EQ(0u, pixels[51 * perRow + 51] & 0x00ffffff);

	// A smaller size leaves the checker where the stamp was.
	panel.SizeSlider()->SetCurrentValue(2, false);
	BMessage size('SIZE');
	panel.MessageReceived(&size);
	// The same pixel pointer is read again, so the redraw must land in the same bitmap. With
	// squares of four pixels, (24, 51) is square 6, 12, an even sum, and (28, 51) is 7, 12, an odd
	// one.
	EXPECT_EQ(0x88888888u, pixels[51 * perRow + 24]);
	EXPECT_EQ(0xAAAAAAAAu, pixels[51 * perRow + 28]);
	EXPECT_DOUBLE_EQ(2, brush->PencilSize());
}


TEST_F(PencilPanelTest, SettingsReachTheBrushInItsUnits)
{
	QVPencilPanel panel;
	QVPencilBrushRenderer* brush = panel.Preview()->Brush();
	const struct {
		float rotation;
		// A full turn stays 2π instead of wrapping to 0.
		double radians;
	} rows[] = {{90, M_PI / 2}, {360, 2 * M_PI}, {0, 0}};
	for (const auto& row : rows) {
		panel.RotationSlider()->SetCurrentValue(row.rotation, false);
		BMessage rotate('ROTA');
		panel.MessageReceived(&rotate);
		EXPECT_NEAR(row.radians, brush->Rotation(), 1e-9) << row.rotation;
	}
	panel.RatioSlider()->SetCurrentValue(50, false);
	panel.ShapeChoice()->SetCurrentSelection(2);
	panel.ContinuousBox()->SetValue(false);
	panel.SpacingSlider()->SetCurrentValue(7, false);
	// One message carries all four settings above; the ratio's 50 arrives as 0.5.
	BMessage width('WIDT');
	panel.MessageReceived(&width);
	EXPECT_DOUBLE_EQ(0.5, brush->EllipseRatio());
	EXPECT_EQ(2, int32(brush->Shape()));
	EXPECT_FALSE(brush->Continious());
	EXPECT_DOUBLE_EQ(7, brush->Spacing());
	// The size snaps to half pixels.
	panel.SizeSlider()->SetCurrentValue(10.5f, false);
	EXPECT_FLOAT_EQ(10.5f, panel.SizeSlider()->CurrentValue());
	panel.SizeSlider()->SetCurrentValue(10.7f, false);
	EXPECT_FLOAT_EQ(10.5f, panel.SizeSlider()->CurrentValue());

	// Other codes leave the brush alone.
	panel.RatioSlider()->SetCurrentValue(100, false);
	BMessage other('OTHR');
	panel.MessageReceived(&other);
	// Had the panel read the slider's 100, the ratio would be 1.
	EXPECT_DOUBLE_EQ(0.5, brush->EllipseRatio());
}


TEST_F(PencilPanelTest, DragStartsBeyondTwoPixels)
{
	QVPencilPanelPreview preview;
	preview.MouseDown(QVPoint<int32>(50, 50), 1, 1);
	// Two pixels off on both axes is about 2.8 in a straight line, yet no drag: each axis is
	// measured alone.
	EXPECT_FALSE(preview.BeyondDragSlop(QVPoint<int32>(52, 48)));
	EXPECT_FALSE(preview.BeyondDragSlop(QVPoint<int32>(48, 52)));
	EXPECT_TRUE(preview.BeyondDragSlop(QVPoint<int32>(53, 50)));
	EXPECT_TRUE(preview.BeyondDragSlop(QVPoint<int32>(50, 47)));
	EXPECT_EQ(105, preview.MinSize().x);
	EXPECT_EQ(105, preview.MaxSize().y);
}
