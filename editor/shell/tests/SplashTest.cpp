// The splash window and about box: status lines, the fallback drawing
// without a picture, the about box's widths, and the point field.
#include <gtest/gtest.h>

#include <cstring>

#include "AppDefs.h"
#include "Bitmap.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "QVSplashWindow.h"
#include "SplashScrollView.h"

class SplashTest : public PlatformTest {};


TEST_F(SplashTest, StatusCopyIsBoundedOnACharacterBoundary)
{
	char buffer[512];
	std::string text(509, 'a');
	text += "\xc3\xa9\xc3\xa9";	// two two-byte letters across the end
	QVSplashWindow::CopyStatus(buffer, sizeof(buffer), text.c_str());
	EXPECT_EQ(511u, strlen(buffer));
	EXPECT_EQ(std::string(509, 'a') + "\xc3\xa9", buffer);
	QVSplashWindow::CopyStatus(buffer, 4, "ab\xe2\x80\xa6");
	EXPECT_STREQ("ab", buffer);
	QVSplashWindow::CopyStatus(buffer, sizeof(buffer), nullptr);
	EXPECT_STREQ("", buffer);
}


TEST_F(SplashTest, WithoutPictureWelcomeAndNoTraceOfAnEarlierStatus)
{
	// A folder without "lib": the black fallback with its welcome text.
	QVSplashWindow* splash = new QVSplashWindow(false, "/nonexistent");
	splash->Go();
	ASSERT_TRUE(SyncLooper(splash));
	splash->SetStatus("Loading a rather long status line \u2026");
	splash->SetStatus("Short");
	ASSERT_TRUE(SyncLooper(splash));
	ASSERT_TRUE(splash->Lock());
	EXPECT_STREQ("Short", splash->View()->Status());
	EXPECT_FALSE(splash->View()->HasPicture());
	splash->Unlock();
	std::unique_ptr<BBitmap> shown = PixelProbe::CopyWindow(splash);
	ASSERT_NE(nullptr, shown);
	// A fresh drawing of the whole view gives the same pixels.
	ASSERT_TRUE(splash->Lock());
	splash->View()->Draw(splash->View()->Bounds());
	splash->Unlock();
	std::unique_ptr<BBitmap> fresh = PixelProbe::CopyWindow(splash);
	EXPECT_EQ(0, PixelProbe::CountDifferences(shown.get(), fresh.get()));
	// Welcome text in light grey in the middle row, black around.
	bool light = false;
	for (int32 x = 150; x < 340 && !light; x++) {
		for (int32 y = 140; y < 160 && !light; y++) {
			rgb_color c = PixelProbe::WindowPixel(splash, x, y);
			light = c.red > 200 && c.green > 200;
		}
	}
	EXPECT_TRUE(light);
	rgb_color corner = PixelProbe::WindowPixel(splash, 5, 5);
	EXPECT_EQ(0, corner.red + corner.green + corner.blue);
	ASSERT_TRUE(splash->Lock());
	splash->Quit();
}


TEST_F(SplashTest, StatusLineEndsInsideTheWindow)
{
	// Status lines the program shows while it starts, each ending in a
	// letter or dot that must show whole: the window's last columns stay
	// black beside the lit text.
	const char* const statuses[] = {"Building tools: [Text] creating font cache...",
		"Filter Manager: 'Levels' loaded", "Building tools: [Bitmap] ok"};
	QVSplashWindow* splash = new QVSplashWindow(false, "/nonexistent");
	splash->Go();
	ASSERT_TRUE(SyncLooper(splash));
	ASSERT_TRUE(splash->Lock());
	const BRect window = splash->Bounds();
	EXPECT_EQ(window, splash->View()->Frame());
	splash->Unlock();
	const int32 right = int32(window.right);
	const int32 bottom = int32(window.bottom);
	for (const char* status : statuses) {
		splash->SetStatus(status);
		ASSERT_TRUE(SyncLooper(splash));
		bool text = false, edge = false;
		for (int32 y = bottom - 60; y <= bottom; y++) {
			for (int32 x = right - 30; x <= right; x++) {
				const rgb_color c = PixelProbe::WindowPixel(splash, x, y);
				const bool lit = c.red + c.green + c.blue > 0;
				text = text || lit;
				edge = edge || (lit && x == right);
			}
		}
		EXPECT_TRUE(text) << status;
		EXPECT_FALSE(edge) << status;
	}
	ASSERT_TRUE(splash->Lock());
	splash->Quit();
}


TEST_F(SplashTest, AboutBoxWidthFollowsTheModifiers)
{
	EXPECT_EQ(115, QVSplashWindow::AboutExtraWidth(0));
	for (uint32 key : {B_SHIFT_KEY, B_COMMAND_KEY, B_CONTROL_KEY,
			B_OPTION_KEY})
		EXPECT_EQ(200, QVSplashWindow::AboutExtraWidth(key));
	QVSplashWindow* about = new QVSplashWindow(true, "/nonexistent");
	EXPECT_EQ(603, int32(about->Frame().Width()));
	ASSERT_NE(nullptr, about->ScrollView());
	EXPECT_EQ(0, about->ScrollView()->PointCount());
	about->Go();
	ASSERT_TRUE(SyncLooper(about));
	ASSERT_TRUE(about->Lock());
	about->Quit();
	QVSplashWindow* splash = new QVSplashWindow(false, "/nonexistent");
	EXPECT_EQ(488, int32(splash->Frame().Width()));
	EXPECT_EQ(nullptr, splash->ScrollView());
	ASSERT_TRUE(splash->Lock());
	splash->Quit();
}


TEST_F(SplashTest, PointFieldShapesCreditsAndTrails)
{
	SplashScrollView::SeedRandom(7);
	SplashScrollView view(BRect(0, 0, 199, 310), B_SHIFT_KEY);
	EXPECT_EQ(1024, view.PointCount());
	EXPECT_FALSE(view.LongCredits());
	ASSERT_FALSE(view.Credits().empty());
	EXPECT_STREQ("Vandoral Vellumix", view.Credits()[0]);
	// The cube at first, inside 140 of the centre on every axis.
	for (int32 i = 0; i < view.PointCount(); i++) {
		const Point3D& point = view.PointAt(i);
		EXPECT_LE(std::fabs(point.x), 140.0);
		EXPECT_LE(std::fabs(point.z), 140.0);
	}
	// The same seed gives the same points.
	SplashScrollView::SeedRandom(7);
	SplashScrollView again(BRect(0, 0, 199, 310), B_SHIFT_KEY);
	EXPECT_EQ(view.PointAt(100).y, again.PointAt(100).y);

	// Clicks: trails off, then on with the next shape, round to the cube.
	const int32 shapes[] = {1, 2, 3, 4, 0};
	for (int32 shape : shapes) {
		view.Click(B_PRIMARY_MOUSE_BUTTON);
		EXPECT_FALSE(view.Trails());
		view.Click(B_PRIMARY_MOUSE_BUTTON);
		EXPECT_TRUE(view.Trails());
		EXPECT_EQ(shape, view.Shape());
		if (shape == 4) {
			// The relief: a 32 x 32 grid, heights from the escape counts.
			EXPECT_DOUBLE_EQ(70 * 2.0, view.PointAt(0).x);
			EXPECT_DOUBLE_EQ(70 * 1.5, view.PointAt(0).y);
			EXPECT_DOUBLE_EQ(70 * (2 - 2.5 / 32), view.PointAt(1).x);
			EXPECT_DOUBLE_EQ(70 * (1.5 - 3.0 / 32), view.PointAt(32).y);
		}
		if (shape == 1) {
			for (int32 i = 0; i < view.PointCount(); i++)
				EXPECT_LE(std::hypot(view.PointAt(i).x, view.PointAt(i).z), 150.0);
		}
	}

	// Drags clamp the trail factor to 150..256.
	EXPECT_EQ(150, SplashScrollView::FadeForDrag(200, -500));
	EXPECT_EQ(256, SplashScrollView::FadeForDrag(200, 500));
	EXPECT_EQ(230, SplashScrollView::FadeForDrag(200, 30.7f));

	// Drawing: near points white, far points blue, in the bitmap.
	view.DrawPoints();
	const uint8* bits = static_cast<const uint8*>(view.PointsBitmap()->Bits());
	int32 lit = 0;
	for (int32 i = 0; i < view.PointsBitmap()->BitsLength(); i += 4)
		lit += bits[i] == 255 ? 1 : 0;
	EXPECT_GT(lit, 100);

	// Without Shift no points, and the long credits need all four keys.
	SplashScrollView plain(BRect(0, 0, 199, 310), 0);
	EXPECT_EQ(0, plain.PointCount());
	plain.Click(B_PRIMARY_MOUSE_BUTTON);
	EXPECT_EQ(0, plain.PointCount());
	SplashScrollView full(BRect(0, 0, 199, 310),
		B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_COMMAND_KEY);
	EXPECT_TRUE(full.LongCredits());
	EXPECT_GT(full.Credits().size(), plain.Credits().size());
}


TEST(Point3DTest, RotationsAboutEachAxis)
{
	Point3D point(1, 0, 0);
	point.RotateZ(M_PI / 2);
	EXPECT_NEAR(0, point.x, 1e-12);
	EXPECT_NEAR(1, point.y, 1e-12);
	point.RotateX(M_PI / 2);
	EXPECT_NEAR(0, point.y, 1e-12);
	EXPECT_NEAR(1, point.z, 1e-12);
	point.RotateY(M_PI / 2);
	EXPECT_NEAR(0, point.z, 1e-12);
	EXPECT_NEAR(1, point.x, 1e-12);
}
