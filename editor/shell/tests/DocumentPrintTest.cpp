// Printing a document window: page set-up on the first print only, a
// cancelled print dialog printing nothing, and the printed PDF rendered
// back: the picture fitted and centred in the printable rectangle, never
// enlarged, a transparent canvas as white paper, and a picture larger than
// the window drawn once, straight into the page, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Message.h"
#include "PageSetupScript.h"
#include "PdfPages.h"
#include "PrintJob.h"
#include "PrintPanelScript.h"
#include "QVAppDocumentWindow.h"
#include "QVDrawBitmap.h"
#include "ShellFixture.h"

namespace {

class DocumentPrintTest : public ShellTest {
protected:
	void SetUp() override
	{
		ShellTest::SetUp();
		ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
		fDocument = DocumentAt(0);
		ASSERT_NE(nullptr, fDocument);
		fWindow = dynamic_cast<QVAppDocumentWindow*>(fDocument->ViewerAt(0));
		ASSERT_NE(nullptr, fWindow);
	}

	// A canvas of `frame` whose composed picture is red with that alpha all
	// over (written into the view's picture, as composing layers would).
	void Canvas(QVRect<int32> frame, uint8 red, uint8 alpha)
	{
		fDocument->SetFrame(frame, 0);
		ASSERT_TRUE(SyncLooper(fWindow));
		ASSERT_TRUE(SyncLooper(fWindow));
		ASSERT_TRUE(fWindow->Lock());
		QVDrawBitmap* picture = fWindow->Bitmap();
		ASSERT_NE(nullptr, picture);
		const uint32 colour = uint32(alpha) << 24 | uint32(red) << 16;
		for (int32 y = frame.top; y <= frame.bottom; y++) {
			picture->SetPixelAt(y, frame.left, frame.right - frame.left + 1,
				colour, QV_BITMAP_COPY);
		}
		fWindow->Unlock();
	}

	void Print()
	{
		fWindow->PostMessage('vxPr');
		ASSERT_TRUE(SyncLooper(fWindow));
	}

	std::string Output(const char* name) const { return fFolder + "/" + name; }

	QVLayerDocument* fDocument = nullptr;
	QVAppDocumentWindow* fWindow = nullptr;
};

// Columns and rows of the page holding ink, as a box; {-1} when none.
struct Box {
	int left = -1, top = -1, right = -1, bottom = -1;
};

Box InkBox(const RenderedPage& page)
{
	Box box;
	for (int y = 0; y < page.height; y++) {
		for (int x = 0; x < page.width; x++) {
			if (!page.HasInk(x, y, x, y))
				continue;
			if (box.left < 0 || x < box.left)
				box.left = x;
			if (box.top < 0)
				box.top = y;
			box.right = std::max(box.right, x);
			box.bottom = y;
		}
	}
	return box;
}

} // namespace


TEST_F(DocumentPrintTest, FirstPrintSetsThePageUpAndCancelPrintsNothing)
{
	Canvas(QVRect<int32>(0, 0, 99, 99), 200, 255);
	PageSetupScript pages;
	PrintPanelScript prints;
	// The first print: page set-up, then a cancelled print dialog.
	pages.Confirm("A5", B_PRINT_PORTRAIT);
	prints.Cancel();
	Print();
	ASSERT_EQ(1u, pages.Shown().size());
	ASSERT_EQ(1u, prints.Shown().size());
	EXPECT_EQ("document", prints.Shown()[0].job);
	EXPECT_EQ("A5", prints.Shown()[0].paper);
	BMessage* kept = fDocument->GetPageMsg();
	ASSERT_NE(nullptr, kept);
	EXPECT_FALSE(std::filesystem::exists(prints.Shown()[0].file));

	// Later prints go straight to the print dialog.
	prints.Confirm(Output("square.pdf"));
	Print();
	EXPECT_EQ(1u, pages.Shown().size());
	ASSERT_EQ(2u, prints.Shown().size());
	EXPECT_EQ("A5", prints.Shown()[1].paper);
	std::vector<RenderedPage> rendered = RenderPdf(Output("square.pdf"));
	ASSERT_EQ(1u, rendered.size());
	EXPECT_EQ(420, rendered[0].width);
	// The confirmed job's settings are the document's now.
	const char* file = nullptr;
	ASSERT_NE(nullptr, fDocument->GetPageMsg());
	ASSERT_EQ(B_OK, fDocument->GetPageMsg()->FindString("file", &file));
	EXPECT_EQ(Output("square.pdf"), file);

	// A cancelled page set-up still leads to the print dialog.
	fDocument->SetPagePage(nullptr);
	pages.Cancel();
	prints.Cancel();
	Print();
	EXPECT_EQ(2u, pages.Shown().size());
	EXPECT_EQ(3u, prints.Shown().size());
	EXPECT_EQ(nullptr, fDocument->GetPageMsg());
}


TEST_F(DocumentPrintTest, PictureIsCentredAndFittedNeverEnlarged)
{
	struct Case {
		const char* name;
		QVRect<int32> canvas;
		int32 orientation;
		Box expected;	// in points, A4 at 72 dpi, printable inset 18
	};
	// Portrait A4 prints inside 18..577 x 18..824 (560 x 807 points).
	const Case cases[] = {
		// Wide, larger than the page: scaled to the printable width,
		// centred vertically.
		{"wide.pdf", QVRect<int32>(0, 0, 1119, 279), B_PRINT_PORTRAIT,
			{18, 351, 577, 490}},
		// Tall and small on a wide page: at one pixel a point, centred
		// horizontally.
		{"tall.pdf", QVRect<int32>(0, 0, 99, 399), B_PRINT_LANDSCAPE,
			{371, 98, 470, 497}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Canvas(c.canvas, 200, 255);
		fDocument->SetPagePage(nullptr);
		PageSetupScript pages;
		PrintPanelScript prints;
		pages.Confirm("A4", c.orientation);
		prints.Confirm(Output(c.name));
		Print();
		std::vector<RenderedPage> rendered = RenderPdf(Output(c.name));
		ASSERT_EQ(1u, rendered.size());
		Box box = InkBox(rendered[0]);
		EXPECT_NEAR(c.expected.left, box.left, 1);
		EXPECT_NEAR(c.expected.top, box.top, 1);
		EXPECT_NEAR(c.expected.right, box.right, 1);
		EXPECT_NEAR(c.expected.bottom, box.bottom, 1);
		// Red all over the picture.
		uint32_t middle = rendered[0].At((box.left + box.right) / 2,
			(box.top + box.bottom) / 2);
		EXPECT_GE(middle >> 16, 190u);
		EXPECT_LE(middle & 0xFFFF, 0x1010u);
	}
}


TEST_F(DocumentPrintTest, TransparentCanvasPrintsWhite)
{
	Canvas(QVRect<int32>(0, 0, 299, 199), 200, 0);	// red, fully transparent
	PageSetupScript pages;
	PrintPanelScript prints;
	pages.Confirm("A4", B_PRINT_PORTRAIT);
	prints.Confirm(Output("clear.pdf"));
	Print();
	std::vector<RenderedPage> rendered = RenderPdf(Output("clear.pdf"));
	ASSERT_EQ(1u, rendered.size());
	EXPECT_FALSE(rendered[0].HasInk(0, 0, rendered[0].width - 1,
		rendered[0].height - 1, 250));
}


TEST_F(DocumentPrintTest, PictureLargerThanTheWindowIsDrawnOnceIntoThePage)
{
	// Gradients across the whole picture, so that a part drawn out of place
	// shows; without steps, which the reader smooths.
	auto colourAt = [](int32 x, int32 y) {
		return uint32(x / 2) << 16 | uint32(y * 255 / 699) << 8
			| uint32((x + y) / 5);
	};
	const QVRect<int32> frame(0, 0, 499, 699);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->ResizeTo(299, 199);
	fWindow->Unlock();
	fDocument->SetFrame(frame, 0);
	ASSERT_TRUE(SyncLooper(fWindow));
	ASSERT_TRUE(SyncLooper(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	ASSERT_LT(fWindow->Bounds().Width(), 499);
	QVDrawBitmap* picture = fWindow->Bitmap();
	ASSERT_NE(nullptr, picture);
	for (int32 y = frame.top; y <= frame.bottom; y++) {
		for (int32 x = frame.left; x <= frame.right; x++)
			picture->SetPixelAt(y, x, 1, 0xFF000000 | colourAt(x, y),
				QV_BITMAP_COPY);
	}
	fWindow->Unlock();

	PageSetupScript pages;
	PrintPanelScript prints;
	pages.Confirm("A4", B_PRINT_PORTRAIT);
	prints.Confirm(Output("large.pdf"));
	// Printing writes nothing on the terminal.
	testing::internal::CaptureStdout();
	Print();
	EXPECT_EQ("", testing::internal::GetCapturedStdout());

	std::vector<RenderedPage> rendered = RenderPdf(Output("large.pdf"));
	ASSERT_EQ(1u, rendered.size());
	// At one pixel a point, centred in 18..577 x 18..824.
	const int left = 48;
	const int top = 71;
	const Box box = InkBox(rendered[0]);
	EXPECT_EQ(left, box.left);
	EXPECT_EQ(top, box.top);
	int wrong = 0;
	for (int32 y = frame.top; y <= frame.bottom; y++) {
		for (int32 x = frame.left; x <= frame.right; x++) {
			const uint32_t got = rendered[0].At(left + x, top + y);
			const uint32_t want = colourAt(x, y);
			for (int shift = 0; shift <= 16; shift += 8) {
				if (std::abs(int((got >> shift) & 0xFF)
						- int((want >> shift) & 0xFF)) > 2) {
					if (wrong++ < 5) {
						ADD_FAILURE() << "pixel " << x << ", " << y << ": "
							<< std::hex << got << " for " << want;
					}
					break;
				}
			}
		}
	}
	EXPECT_EQ(0, wrong);
}
