// Print jobs writing files: the print dialog's choice by script, the views
// drawn onto pages with their own painter, the pages spooled and committed,
// and the files rendered back with pdftoppm to look at their pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Bitmap.h"
#include "DialogWindowTest.h"
#include "Font.h"
#include "Region.h"
#include "EventInjector.h"
#include "Message.h"
#include "RadioButton.h"
#include "TextControl.h"
#include "PdfPages.h"
#include "PlatformTest.h"
#include "PrintJob.h"
#include "PrintPanelScript.h"
#include "View.h"
#include "Window.h"

namespace {

// Draws a black bar over rows 10 to 19 of every 40, from x 5 to 54, on the
// paper, wherever it is asked to draw, beyond its frame too.
class StripesView : public BView {
public:
	StripesView() : BView(BRect(0, 0, 99, 49), "stripes", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(B_TRANSPARENT_32_BIT);
	}

	void Draw(BRect update) override
	{
		SetHighColor(0, 0, 0);
		for (float top = std::floor(update.top / 40) * 40; top <= update.bottom; top += 40)
			FillRect(BRect(5, top + 10, 54, top + 19));
	}
};

class PrintJobOutputTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		char folder[] = "/tmp/print-job-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		fWindow = new BWindow(BRect(50, 50, 149, 99), "Pages", B_DOCUMENT_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		fView = new StripesView;
		fWindow->AddChild(fView);
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		std::string command = "rm -rf '" + fFolder + "'";
		EXPECT_EQ(system(command.c_str()), 0);
		PlatformTest::TearDown();
	}

	std::string Path(const char* name) const { return fFolder + "/" + name; }

	// Prints the whole of `view` on one page of `file`, at the printable
	// area's left-top, which it gives through `printable`.
	void PrintOnePage(BView* view, const char* file, BRect* printable)
	{
		PrintPanelScript script;
		script.Confirm(Path(file));
		BPrintJob job(file);
		ASSERT_EQ(job.ConfigJob(), B_OK);
		ASSERT_EQ(job.BeginJob(), B_OK);
		*printable = job.PrintableRect();
		job.DrawView(view, view->Bounds(), printable->LeftTop());
		job.SpoolPage();
		ASSERT_EQ(job.CommitJob(), B_OK);
	}

	// Prints `pages` pages of the view into `file`, each page `page` units
	// of the view further down.
	status_t Print(BPrintJob& job, int32 pages, float page = 80, float scale = 1)
	{
		EXPECT_EQ(job.BeginJob(), B_OK);
		BRect printable = job.PrintableRect();
		fWindow->Lock();
		for (int32 p = 0; p < pages && job.CanContinue(); p++) {
			job.DrawView(fView, BRect(0, p * page, 99, p * page + page - 1),
				printable.LeftTop(), scale);
			job.SpoolPage();
		}
		fWindow->Unlock();
		return job.CommitJob();
	}

	std::string fFolder;
	BWindow* fWindow = nullptr;
	BView* fView = nullptr;
};

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

TEST_F(PrintJobOutputTest, DialogStartsInTheHomeFolderAndItsChoiceJoinsTheSettings)
{
	std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
	PrintPanelScript script;
	script.Confirm(Path("out.ps"), B_PRINT_FORMAT_POSTSCRIPT, "Letter", 2, 3);
	script.Cancel();
	BPrintJob job("mail/list");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(script.Shown().size(), 1u);
	print_job_choice shown = script.Shown()[0];
	// A slash of the name cannot lead elsewhere.
	EXPECT_EQ(shown.file, home + "/mail_list.pdf");
	EXPECT_EQ(shown.format, B_PRINT_FORMAT_PDF);
	EXPECT_EQ(shown.first_page, 1);
	EXPECT_EQ(shown.last_page, 0x7FFFFFFF);
	EXPECT_EQ(job.FirstPage(), 2);
	EXPECT_EQ(job.LastPage(), 3);
	EXPECT_EQ(job.PaperRect(), BRect(0, 0, 612, 792));

	// The next dialog shows that choice; cancelling keeps it.
	EXPECT_EQ(job.ConfigJob(), B_CANCELED);
	EXPECT_EQ(script.Shown()[1].file, Path("out.ps"));
	EXPECT_EQ(script.Shown()[1].format, B_PRINT_FORMAT_POSTSCRIPT);
	std::unique_ptr<BMessage> settings(job.Settings());
	ASSERT_NE(settings, nullptr);
	const char* file = nullptr;
	ASSERT_EQ(settings->FindString("file", &file), B_OK);
	EXPECT_EQ(std::string(file), Path("out.ps"));
	EXPECT_EQ(job.LastPage(), 3);
}

TEST_F(PrintJobOutputTest, HeadlessWithoutAScriptCancels)
{
	BPrintJob job("nobody");
	EXPECT_EQ(job.ConfigJob(), B_CANCELED);
	EXPECT_EQ(job.Settings(), nullptr);
}

TEST_F(PrintJobOutputTest, PagesShowTheViewBeyondItsFrameWithoutItsWindow)
{
	PrintPanelScript script;
	script.Confirm(Path("stripes.pdf"));
	BPrintJob job("stripes");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(Print(job, 3), B_OK);
	EXPECT_EQ(job.SpooledPages(), 3);

	// A file as any other the user makes: the umask's permissions.
	struct stat info;
	ASSERT_EQ(stat(Path("stripes.pdf").c_str(), &info), 0);
	mode_t mask = umask(0);
	umask(mask);
	EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

	std::vector<RenderedPage> pages = RenderPdf(Path("stripes.pdf"));
	ASSERT_EQ(pages.size(), 3u);
	BRect printable = job.PrintableRect();
	const int left = int(printable.left);
	const int top = int(printable.top);
	for (const RenderedPage& page : pages) {
		EXPECT_EQ(page.width, 595);
		EXPECT_EQ(page.height, 842);
		// Bars at 10..19 and 50..59 of each 80-unit page, the second one
		// drawn while the view showed another part in its window. The
		// reader places pictures to a fraction of a pixel: edges are
		// probed a row inside.
		for (int bar : {10, 50}) {
			SCOPED_TRACE(bar);
			for (int y = bar + 1; y <= bar + 8; y++)
				EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
			EXPECT_FALSE(page.HasInk(0, top + bar - 9, page.width - 1, top + bar - 2, 100));
			EXPECT_FALSE(page.HasInk(0, top + bar + 11, page.width - 1, top + bar + 18, 100));
		}
		EXPECT_FALSE(page.HasInk(0, 0, page.width - 1, top - 1, 100));
		EXPECT_FALSE(page.HasInk(0, top + 61, page.width - 1, page.height - 1, 100));
		EXPECT_EQ(page.At(left + 6, top + 11), 0x000000u);
		EXPECT_EQ(page.At(left + 53, top + 18), 0x000000u);
		EXPECT_FALSE(page.HasInk(left + 55, 0, page.width - 1, page.height - 1, 100));
		EXPECT_FALSE(page.HasInk(0, 0, left + 4, page.height - 1, 100));
	}
	// The view is back in its window as it was.
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fView->Frame(), BRect(0, 0, 99, 49));
	EXPECT_EQ(fView->Bounds(), BRect(0, 0, 99, 49));
	EXPECT_EQ(fView->Window(), fWindow);
	fWindow->Unlock();
}

// A view in no window draws into the page itself when it covers the part
// from its origin, and through a scratch part by part otherwise (taller
// parts, a frame away from the origin): the pages are the same.
TEST_F(PrintJobOutputTest, LoneViewsPrintTheSameStraightOrPartByPart)
{
	PrintPanelScript script;
	script.Confirm(Path("lone.pdf"));
	BPrintJob job("lone");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(job.BeginJob(), B_OK);
	const BRect printable = job.PrintableRect();
	StripesView atOrigin;
	StripesView moved;
	moved.MoveTo(20, 10);
	struct Part {
		BView* view;
		BRect rect;
	} parts[] = {
		{&atOrigin, BRect(0, 0, 99, 49)},  // straight into the page
		{&atOrigin, BRect(0, 0, 99, 79)},  // taller than the view
		{&moved, BRect(0, 0, 99, 49)},     // away from the origin
	};
	for (const Part& part : parts) {
		job.DrawView(part.view, part.rect, printable.LeftTop());
		job.SpoolPage();
	}
	ASSERT_EQ(job.CommitJob(), B_OK);

	std::vector<RenderedPage> pages = RenderPdf(Path("lone.pdf"));
	ASSERT_EQ(pages.size(), 3u);
	const int left = int(printable.left);
	const int top = int(printable.top);
	for (size_t i = 0; i < pages.size(); i++) {
		SCOPED_TRACE(i);
		const RenderedPage& page = pages[i];
		const int height = int(parts[i].rect.Height()) + 1;
		for (int y = 11; y <= 18; y++)
			EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
		EXPECT_EQ(page.At(left + 6, top + 11), 0x000000u);
		EXPECT_FALSE(page.HasInk(0, top + 21, page.width - 1, top + 48, 100));
		EXPECT_FALSE(page.HasInk(left + 55, 0, page.width - 1, page.height - 1, 100));
		EXPECT_FALSE(page.HasInk(0, top + height + 1, page.width - 1, page.height - 1, 100));
		if (height > 60) {
			for (int y = 51; y <= 58; y++)
				EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
		}
	}
	// Both views are left as they were: in no window, unscrolled.
	for (StripesView* view : {&atOrigin, &moved}) {
		EXPECT_EQ(view->Window(), nullptr);
		EXPECT_EQ(view->Bounds(), BRect(0, 0, 99, 49));
	}
	EXPECT_EQ(moved.Frame().LeftTop(), BPoint(20, 10));
}

// Draws one black bar over rows 10 to 19 and one over rows 130 to 139,
// nothing elsewhere: pages of 80 units each show something else.
class TwoBarsView : public BView {
public:
	TwoBarsView() : BView(BRect(0, 0, 99, 49), "bars", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(B_TRANSPARENT_32_BIT);
	}
	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		FillRect(BRect(5, 10, 54, 19));
		FillRect(BRect(5, 130, 54, 139));
	}
};

// Pages of the same size share the job's page image one after another: each
// page keeps what was drawn on it, and shows nothing of the page before.
TEST_F(PrintJobOutputTest, EachPageShowsOnlyItsOwnPart)
{
	PrintPanelScript script;
	script.Confirm(Path("bars.pdf"));
	BPrintJob job("bars");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	TwoBarsView* bars = new TwoBarsView;
	ASSERT_TRUE(fWindow->Lock());
	fWindow->AddChild(bars);
	fWindow->Unlock();
	fView = bars;
	ASSERT_EQ(Print(job, 3), B_OK);

	std::vector<RenderedPage> pages = RenderPdf(Path("bars.pdf"));
	ASSERT_EQ(pages.size(), 3u);
	BRect printable = job.PrintableRect();
	const int left = int(printable.left);
	const int top = int(printable.top);
	// The bar each page shows (its top in the page), or none.
	const int bar[] = {10, 50, -1};
	for (size_t i = 0; i < pages.size(); i++) {
		SCOPED_TRACE(i);
		const RenderedPage& page = pages[i];
		if (bar[i] >= 0) {
			for (int y = bar[i] + 1; y <= bar[i] + 8; y++)
				EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
			EXPECT_FALSE(page.HasInk(0, 0, page.width - 1, top + bar[i] - 2, 100));
			EXPECT_FALSE(page.HasInk(0, top + bar[i] + 11, page.width - 1, page.height - 1, 100));
		} else {
			EXPECT_FALSE(page.HasInk(0, 0, page.width - 1, page.height - 1, 100));
		}
	}
}

TEST_F(PrintJobOutputTest, ScaledDrawingAndPostScript)
{
	{
		PrintPanelScript script;
		script.Confirm(Path("half.pdf"));
		BPrintJob job("half");
		ASSERT_EQ(job.ConfigJob(), B_OK);
		ASSERT_EQ(Print(job, 1, 80, 0.5f), B_OK);
		std::vector<RenderedPage> pages = RenderPdf(Path("half.pdf"));
		ASSERT_EQ(pages.size(), 1u);
		const int top = int(job.PrintableRect().top);
		std::vector<int> rows = pages[0].InkedRows(0, pages[0].height - 1);
		ASSERT_FALSE(rows.empty());
		EXPECT_GE(rows.front(), top + 4);
		EXPECT_LE(rows.back(), top + 30);
		EXPECT_FALSE(pages[0].HasInk(int(job.PrintableRect().left) + 30, 0,
			pages[0].width - 1, pages[0].height - 1));
	}
	PrintPanelScript script;
	script.Confirm(Path("page.ps"), B_PRINT_FORMAT_POSTSCRIPT);
	BPrintJob job("ps");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(Print(job, 2), B_OK);
	std::ifstream file(Path("page.ps"));
	std::string first;
	std::getline(file, first);
	EXPECT_EQ(first.compare(0, 4, "%!PS"), 0) << first;
}

TEST_F(PrintJobOutputTest, NothingSpooledCancelledOrUnwritableLeavesNoFile)
{
	{
		// No page: no file, and an older file of that name stays.
		std::ofstream(Path("old.pdf")) << "older";
		PrintPanelScript script;
		script.Confirm(Path("old.pdf"));
		BPrintJob job("empty");
		ASSERT_EQ(job.ConfigJob(), B_OK);
		ASSERT_EQ(Print(job, 0), B_OK);
		std::ifstream file(Path("old.pdf"));
		std::string text;
		file >> text;
		EXPECT_EQ(text, "older");
	}
	{
		// Cancelled after a page: what was spooled is written.
		PrintPanelScript script;
		script.Confirm(Path("cut.pdf"));
		BPrintJob job("cut");
		ASSERT_EQ(job.ConfigJob(), B_OK);
		ASSERT_EQ(job.BeginJob(), B_OK);
		fWindow->Lock();
		job.DrawView(fView, BRect(0, 0, 99, 79), job.PrintableRect().LeftTop());
		job.SpoolPage();
		job.CancelJob();
		EXPECT_FALSE(job.CanContinue());
		job.DrawView(fView, BRect(0, 0, 99, 79), job.PrintableRect().LeftTop());
		job.SpoolPage();
		fWindow->Unlock();
		EXPECT_EQ(job.CommitJob(), B_OK);
		EXPECT_EQ(RenderPdf(Path("cut.pdf")).size(), 1u);
	}
	{
		// Never committed: nothing left behind, not even a part.
		PrintPanelScript script;
		script.Confirm(Path("never.pdf"));
		auto job = std::make_unique<BPrintJob>("never");
		ASSERT_EQ(job->ConfigJob(), B_OK);
		ASSERT_EQ(job->BeginJob(), B_OK);
		job->SpoolPage();
		job.reset();
		std::string command = "test $(ls '" + fFolder + "' | wc -l) = 2";
		EXPECT_EQ(system(command.c_str()), 0);
		EXPECT_FALSE(Exists(Path("never.pdf")));
	}
	PrintPanelScript script;
	script.Confirm(Path("missing/folder.pdf"));
	BPrintJob job("unwritable");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	EXPECT_NE(job.BeginJob(), B_OK);
	EXPECT_FALSE(job.CanContinue());
	EXPECT_NE(job.CommitJob(), B_OK);
}

// The text pdftotext reads from page `page` (from 1) of a PDF file.
std::string PdfText(const std::string& path, int page)
{
	std::string command = "pdftotext -q -f " + std::to_string(page) + " -l "
		+ std::to_string(page) + " '" + path + "' - 2>/dev/null";
	std::string text;
	if (FILE* pipe = popen(command.c_str(), "r")) {
		char buffer[4096];
		size_t count;
		while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			text.append(buffer, count);
		pclose(pipe);
	}
	return text;
}

// The smallest rectangle holding every pixel of `box` darker than 128 in
// any channel, `at(x, y)` giving the pixel as 0xRRGGBB; invalid when none.
template <typename Pixel>
BRect InkBox(BRect box, Pixel at)
{
	BRect ink(1, 1, 0, 0);
	for (int y = int(box.top); y <= int(box.bottom); y++) {
		for (int x = int(box.left); x <= int(box.right); x++) {
			uint32 p = at(x, y);
			if (((p >> 16) & 0xFF) >= 128 && ((p >> 8) & 0xFF) >= 128 && (p & 0xFF) >= 128)
				continue;
			if (!ink.IsValid()) {
				ink.Set(x, y, x, y);
			} else {
				ink.left = std::min(ink.left, float(x));
				ink.top = std::min(ink.top, float(y));
				ink.right = std::max(ink.right, float(x));
				ink.bottom = std::max(ink.bottom, float(y));
			}
		}
	}
	return ink;
}

// A view and the same view drawn on the screen: a bitmap it is drawn into,
// read back as 0xRRGGBB pixels.
class ScreenDrawing {
public:
	explicit ScreenDrawing(BView* view)
		: fBitmap(view->Bounds(), B_RGB32, true)
	{
		fBitmap.AddChild(view);
		fBitmap.Lock();
		memset(fBitmap.Bits(), 0xFF, size_t(fBitmap.BytesPerRow())
			* size_t(fBitmap.Bounds().IntegerHeight() + 1));
		view->_DrawTree(view->Bounds());
		fBitmap.Unlock();
		fView = view;
	}
	~ScreenDrawing() { fBitmap.RemoveChild(fView); }

	uint32 At(int x, int y) const
	{
		const uint8* p = static_cast<const uint8*>(fBitmap.Bits())
			+ size_t(y) * fBitmap.BytesPerRow() + size_t(x) * 4;
		return uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
	}

private:
	BBitmap fBitmap;
	BView* fView;
};

// Words in boxes of 200 x 40 units, two boxes a row, each in a font of its
// own: plain, bold and large, slanted, turned, widened by an escapement
// delta, and cut by a clipping region.
const int kWordBoxes = 6;

class WordsView : public BView {
public:
	WordsView() : BView(BRect(0, 0, 399, 119), "words", B_FOLLOW_NONE, B_WILL_DRAW) {}

	static BRect Box(int i)
	{
		float left = float(i % 2) * 200;
		float top = float(i / 2) * 40;
		return BRect(left, top, left + 199, top + 39);
	}

	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		for (int i = 0; i < kWordBoxes; i++) {
			BFont font(be_plain_font);
			font.SetSize(12);
			escapement_delta wide = {4, 1};
			escapement_delta* delta = nullptr;
			const char* words = "Printed words";
			switch (i) {
				case 1:
					font = *be_bold_font;
					font.SetSize(20);
					words = "Bold Heading";
					break;
				case 2:
					font.SetShear(60);
					words = "Slanted text";
					break;
				case 3:
					font.SetRotation(20);
					words = "Turned";
					break;
				case 4:
					delta = &wide;
					words = "wide spaced";
					break;
				case 5:
					words = "Clipped halfway";
					break;
			}
			PushState();
			if (i == 5) {
				// Only the left part of the words shows.
				BRegion clip(BRect(Box(i).left, Box(i).top, Box(i).left + 50,
					Box(i).bottom));
				ConstrainClippingRegion(&clip);
			}
			SetFont(&font);
			DrawString(words, Box(i).LeftTop() + BPoint(10, 28), delta);
			PopState();
		}
	}
};

// Text prints as text: a reader finds the words, and their ink lies where
// the screen shows it, in every font, slanted, turned and clipped.
TEST_F(PrintJobOutputTest, TextPrintsAsTextWhereTheScreenShowsIt)
{
	WordsView* onScreen = new WordsView;
	ScreenDrawing screen(onScreen);

	WordsView printed;
	BRect printable;
	ASSERT_NO_FATAL_FAILURE(PrintOnePage(&printed, "words.pdf", &printable));

	const std::string text = PdfText(Path("words.pdf"), 1);
	// (Turned words read back as pieces of lines.)
	for (const char* words : {"Printed words", "Bold Heading", "Slanted text"})
		EXPECT_NE(text.find(words), std::string::npos) << words << " in: " << text;
	// The clipped words are there whole, as text; only their ink is cut.
	EXPECT_NE(text.find("Clipped"), std::string::npos) << text;

	std::vector<RenderedPage> pages = RenderPdf(Path("words.pdf"));
	ASSERT_EQ(pages.size(), 1u);
	const RenderedPage& page = pages[0];
	const int left = int(printable.left);
	const int top = int(printable.top);
	for (int i = 0; i < kWordBoxes; i++) {
		SCOPED_TRACE(i);
		const BRect box = WordsView::Box(i);
		BRect shown = InkBox(box, [&](int x, int y) { return screen.At(x, y); });
		BRect ink = InkBox(box.OffsetByCopy(float(left), float(top)),
			[&](int x, int y) { return page.At(x, y); });
		ASSERT_TRUE(shown.IsValid());
		ASSERT_TRUE(ink.IsValid());
		ink.OffsetBy(-float(left), -float(top));
		EXPECT_NEAR(ink.left, shown.left, 1);
		EXPECT_NEAR(ink.top, shown.top, 1);
		EXPECT_NEAR(ink.right, shown.right, 1);
		EXPECT_NEAR(ink.bottom, shown.bottom, 1);
	}
}

// A view drawing black everywhere it may, inside a parent: printed, it
// stays within its frame, as on the screen; a hidden one prints nothing.
class FloodView : public BView {
public:
	explicit FloodView(BRect frame) : BView(frame, "flood", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		FillRect(BRect(-1000, -1000, 1000, 1000));
	}
};

TEST_F(PrintJobOutputTest, ChildrenPrintWithinTheirFramesAndHiddenOnesNot)
{
	auto makeTree = [] {
		BView* parent = new BView(BRect(0, 0, 159, 79), "parent", B_FOLLOW_NONE, B_WILL_DRAW);
		BView* box = new BView(BRect(20, 10, 139, 69), "box", B_FOLLOW_NONE, B_WILL_DRAW);
		parent->AddChild(box);
		// Reaching out of its parent's frame too.
		box->AddChild(new FloodView(BRect(30, 20, 149, 39)));
		FloodView* hidden = new FloodView(BRect(0, 0, 9, 9));
		hidden->Hide();
		parent->AddChild(hidden);
		return parent;
	};
	BView* onScreen = makeTree();
	ScreenDrawing screen(onScreen);

	std::unique_ptr<BView> printed(makeTree());
	BRect printable;
	ASSERT_NO_FATAL_FAILURE(PrintOnePage(printed.get(), "tree.pdf", &printable));

	std::vector<RenderedPage> pages = RenderPdf(Path("tree.pdf"));
	ASSERT_EQ(pages.size(), 1u);
	const BRect area(0, 0, 159, 79);
	const BRect shown = InkBox(area, [&](int x, int y) { return screen.At(x, y); });
	BRect ink = InkBox(area.OffsetByCopy(printable.left, printable.top),
		[&](int x, int y) { return pages[0].At(x, y); });
	ink.OffsetBy(-printable.left, -printable.top);
	// The flood within the box: 50..139 x 30..49.
	EXPECT_EQ(shown, BRect(50, 30, 139, 49));
	EXPECT_EQ(ink, shown);
}

// A 4 x 1 bitmap (red, the transparent colour, half-transparent blue,
// green) drawn ten times its size over black, in copy, over and alpha
// modes, one band each, with a word that shows the view printed as drawing.
class BitmapsView : public BView {
public:
	BitmapsView()
		: BView(BRect(0, 0, 59, 44), "bitmaps", B_FOLLOW_NONE, B_WILL_DRAW),
		  fBitmap(BRect(0, 0, 3, 0), B_RGBA32)
	{
		const rgb_color& t = B_TRANSPARENT_32_BIT;
		const uint8 pixels[16] = {0, 0, 255, 255, t.blue, t.green, t.red, t.alpha,
			255, 0, 0, 128, 0, 255, 0, 255};
		memcpy(fBitmap.Bits(), pixels, sizeof(pixels));
	}

	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		FillRect(BRect(0, 0, 39, 29));
		const drawing_mode modes[] = {B_OP_COPY, B_OP_OVER, B_OP_ALPHA};
		for (int i = 0; i < 3; i++) {
			SetDrawingMode(modes[i]);
			DrawBitmap(&fBitmap, BRect(0, float(i) * 10, 39, float(i) * 10 + 9));
		}
		SetDrawingMode(B_OP_COPY);
		DrawString("Bitmaps", BPoint(2, 42));
	}

private:
	BBitmap fBitmap;
};

// Bitmaps print as images, in the colours the screen shows for each mode.
TEST_F(PrintJobOutputTest, BitmapsPrintAsImagesInEveryMode)
{
	BitmapsView* onScreen = new BitmapsView;
	ScreenDrawing screen(onScreen);

	BitmapsView printed;
	BRect printable;
	ASSERT_NO_FATAL_FAILURE(PrintOnePage(&printed, "bitmaps.pdf", &printable));

	EXPECT_NE(PdfText(Path("bitmaps.pdf"), 1).find("Bitmaps"), std::string::npos);
	std::vector<RenderedPage> pages = RenderPdf(Path("bitmaps.pdf"));
	ASSERT_EQ(pages.size(), 1u);
	// The middle of each cell: the transparent colour is black (the
	// background) only where it is left out, blue half over black only in
	// alpha mode.
	for (int band = 0; band < 3; band++) {
		for (int cell = 0; cell < 4; cell++) {
			SCOPED_TRACE(testing::Message() << "band " << band << " cell " << cell);
			const int x = cell * 10 + 5;
			const int y = band * 10 + 5;
			const uint32 shown = screen.At(x, y);
			const uint32 ink = pages[0].At(int(printable.left) + x, int(printable.top) + y);
			for (int shift : {0, 8, 16}) {
				EXPECT_NEAR(int((ink >> shift) & 0xFF), int((shown >> shift) & 0xFF), 8)
					<< std::hex << ink << " " << shown;
			}
		}
	}
}

// Draws a string over a part drawn in a way a page cannot show exactly as
// drawing: an 8 x 8 pattern, an inverting drawing mode, or pixels copied.
class PictureView : public BView {
public:
	explicit PictureView(int kind)
		: BView(BRect(0, 0, 119, 39), "picture", B_FOLLOW_NONE, B_WILL_DRAW), fKind(kind) {}

	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		SetLowColor(255, 255, 255);
		switch (fKind) {
			case 0:
				FillRect(BRect(4, 4, 60, 35), B_MIXED_COLORS);
				break;
			case 1:
				FillRect(BRect(4, 4, 60, 35));
				InvertRect(BRect(10, 10, 90, 20));
				break;
			case 2:
				FillRect(BRect(4, 4, 20, 12));
				CopyBits(BRect(4, 4, 20, 12), BRect(30, 20, 46, 28));
				break;
		}
		DrawString("Picture", BPoint(64, 30));
	}

private:
	int fKind;
};

// The mean grey (0 black to 255 white) of the 4 x 4 pixels from (x, y),
// `at(x, y)` giving the pixel as 0xRRGGBB.
template <typename Pixel>
int BlockGrey(int x, int y, Pixel at)
{
	int sum = 0;
	for (int dy = 0; dy < 4; dy++) {
		for (int dx = 0; dx < 4; dx++) {
			uint32 p = at(x + dx, y + dy);
			sum += int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
		}
	}
	return sum / 48;
}

// What a page cannot show as drawing prints as before, as the view's
// picture: no text to read, and the screen's pixels. The reader smooths
// pictures (by up to a quarter of black next to an edge), so they are
// compared by blocks of 4 x 4 pixels: a pattern drawn solid, a part not
// inverted or pixels not copied change whole blocks by half or more.
TEST_F(PrintJobOutputTest, PatternsOtherModesAndCopiedPixelsPrintAsAPicture)
{
	PrintPanelScript script;
	script.Confirm(Path("pictures.pdf"));
	BPrintJob job("pictures");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(job.BeginJob(), B_OK);
	const BRect printable = job.PrintableRect();
	const int kinds = 3;
	for (int kind = 0; kind < kinds; kind++) {
		PictureView printed(kind);
		job.DrawView(&printed, printed.Bounds(), printable.LeftTop());
		job.SpoolPage();
	}
	ASSERT_EQ(job.CommitJob(), B_OK);

	std::vector<RenderedPage> pages = RenderPdf(Path("pictures.pdf"));
	ASSERT_EQ(pages.size(), size_t(kinds));
	const int left = int(printable.left);
	const int top = int(printable.top);
	for (int kind = 0; kind < kinds; kind++) {
		SCOPED_TRACE(kind);
		EXPECT_EQ(PdfText(Path("pictures.pdf"), kind + 1).find("Picture"), std::string::npos);
		PictureView* onScreen = new PictureView(kind);
		ScreenDrawing screen(onScreen);
		int different = 0;
		for (int y = 0; y < 40; y += 4) {
			for (int x = 0; x < 120; x += 4) {
				int printedGrey = BlockGrey(left + x, top + y,
					[&](int px, int py) { return pages[kind].At(px, py); });
				int shownGrey = BlockGrey(x, y, [&](int px, int py) { return screen.At(px, py); });
				if (std::abs(printedGrey - shownGrey) > 64)
					different++;
			}
		}
		EXPECT_EQ(different, 0);
	}
}

// The print dialog's own window, answered with the mouse and the keys.
class PrintDialogWindowTest : public DialogWindowTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		BPrintJob::SetPrintAnswerer([](print_job_choice&) { return BPrintJob::kShowDialog; });
	}
	void TearDown() override
	{
		BPrintJob::SetPrintAnswerer(nullptr);
		PlatformTest::TearDown();
	}

	BWindow* WaitForDialog() { return DialogWindowTest::WaitForDialog("Print"); }

	void SetText(BWindow* window, const char* name, const char* text)
	{
		ASSERT_TRUE(window->Lock());
		auto* control = dynamic_cast<BTextControl*>(window->FindView(name));
		ASSERT_NE(control, nullptr);
		control->SetText(text);
		window->Unlock();
	}
};

TEST_F(PrintDialogWindowTest, FileAndRangeConfirmedWithEnterAndEscapeCancels)
{
	BPrintJob job("window");
	std::atomic<status_t> answer{1};
	std::thread asker([&] { answer = job.ConfigJob(); });
	BWindow* window = WaitForDialog();
	ASSERT_NE(window, nullptr);
	EventInjector input(window);
	ASSERT_TRUE(input.Sync());
	// An empty file name is not confirmed.
	SetText(window, "file", "");
	input.PressKey("\n");
	// Enter invokes the default button, whose message lands behind the
	// first sync: the second waits for it to be handled.
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(input.Sync());
	EXPECT_EQ(answer.load(), 1);
	SetText(window, "file", "/tmp/window.pdf");
	input.Click(Middle(window, "range"));
	ASSERT_TRUE(input.Sync());
	SetText(window, "first", "2");
	SetText(window, "last", "4");
	input.PressKey("\n");
	asker.join();
	ASSERT_EQ(answer.load(), B_OK);
	EXPECT_EQ(job.FirstPage(), 2);
	EXPECT_EQ(job.LastPage(), 4);
	std::unique_ptr<BMessage> settings(job.Settings());
	const char* file = nullptr;
	ASSERT_EQ(settings->FindString("file", &file), B_OK);
	EXPECT_STREQ(file, "/tmp/window.pdf");

	// The next dialog shows that choice; Escape keeps it as it was.
	std::thread canceller([&] { answer = job.ConfigJob(); });
	window = WaitForDialog();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	auto* range = dynamic_cast<BRadioButton*>(window->FindView("range"));
	ASSERT_NE(range, nullptr);
	EXPECT_EQ(range->Value(), B_CONTROL_ON);
	EXPECT_STREQ(dynamic_cast<BTextControl*>(window->FindView("file"))->Text(), "/tmp/window.pdf");
	window->Unlock();
	SetText(window, "file", "/tmp/other.pdf");
	EventInjector(window).PressKey(std::string(1, B_ESCAPE));
	canceller.join();
	EXPECT_EQ(answer.load(), B_CANCELED);
	EXPECT_EQ(job.LastPage(), 4);
	settings.reset(job.Settings());
	ASSERT_EQ(settings->FindString("file", &file), B_OK);
	EXPECT_STREQ(file, "/tmp/window.pdf");
}

}	// namespace
