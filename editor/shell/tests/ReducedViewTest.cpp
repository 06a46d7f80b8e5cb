// The canvas of the running editor zoomed out: every tile of a redraw is
// drawn where it belongs, whatever the centre, so that no column or row of
// the canvas is left undrawn between two tiles.
#include <gtest/gtest.h>

#include <memory>

#include "Bitmap.h"
#include "PixelProbe.h"
#include "QVArrowSlider.h"
#include "QVCycle.h"
#include "ShellFixture.h"

namespace {

class ReducedViewTest : public DocumentWindowShellTest {};


TEST_F(ReducedViewTest, TilesMeetWithoutASeamWhateverTheCentre)
{
	// A white canvas 1000 × 600 pixels at 50 % in a view of 1101 × 701,
	// with the grey surround at the view's edges, scrolled to centres that
	// fall on a screen pixel and between two: the redraw is cut into tiles
	// of 512 × 512 pixels, each drawn through one raster after the other,
	// and the columns and rows either side of the cuts show the same white
	// as the rest of the canvas, not what the raster kept of the tile
	// before.
	fDocument->SetFrame(QVRect<int32>(-1000, -600, 999, 599), 0);
	ASSERT_TRUE(fWindow->Lock());
	// The window's backing store holds the whole view.
	fWindow->ResizeTo(1400, 1000);
	fView->ResizeTo(1100, 700);
	fView->UpdateScrollBars();
	fWindow->ZoomCycle()->SetCurrentSelection(6);
	fWindow->Unlock();
	ToView('ZOOM');
	ASSERT_TRUE(fWindow->Lock());
	ASSERT_EQ(-1, fView->Zoom());
	fWindow->Unlock();

	for (float centre : { 2.0f, 3.0f, -3.0f }) {
		SCOPED_TRACE(centre);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->SliderBottom()->SetCurrentValue(centre, true);
		fWindow->SliderRight()->SetCurrentValue(centre, true);
		fWindow->Unlock();
		ToView('SLIB');
		ToView('SLIR');
		ASSERT_TRUE(fWindow->Lock());
		ASSERT_EQ(centre, fView->CenterX());
		fView->Draw(fView->Bounds());
		const BPoint origin = fView->ConvertToScreen(BPoint(0, 0))
			- fWindow->ConvertToScreen(BPoint(0, 0));
		fWindow->Unlock();
		std::unique_ptr<BBitmap> shown = PixelProbe::CopyWindow(fWindow);
		ASSERT_NE(nullptr, shown);
		const rgb_color white = { 255, 255, 255, 255 };
		for (int32 x : { 300, 1023, 1024, 1025 }) {
			for (int32 y : { 100, 511, 512, 513, 600 }) {
				const rgb_color pixel = PixelProbe::BitmapPixel(shown.get(),
					int32(origin.x) + x, int32(origin.y) + y);
				EXPECT_TRUE(PixelProbe::SameColor(white, pixel))
					<< "at " << x << ", " << y << ": " << int(pixel.red) << " "
					<< int(pixel.green) << " " << int(pixel.blue);
			}
		}
	}
}

} // namespace
