// links: platform morvane PkgConfig::CAIRO
// Printing a 4000 x 3000 picture to a PDF file: the whole path a document
// window takes (the copy flattened onto white, a bitmap view drawn by the
// print job onto a page fitted to the printable rectangle, the page spooled
// and the file committed) against Cairo painting the same picture, scaled
// the same way, into a PDF surface alone, in the same passes. The view is
// alone, as the document window prints it; the second case puts it in an
// 800 x 600 window, smaller than the picture. The job draws the bitmap onto
// the page as an image in both.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "HeadlessApplication.h"
#include "PeerRatio.h"
#include "PrintJob.h"
#include "QVAlphaBlend.h"
#include "View.h"
#include "Window.h"

namespace {

const int kWidth = 4000;
const int kHeight = 3000;

// A picture with some structure, half transparent in places, as drawings
// are; the same bytes for both sides.
void Fill(uint8* bits, int32 stride)
{
	for (int y = 0; y < kHeight; y++) {
		uint32* row = reinterpret_cast<uint32*>(bits + size_t(y) * stride);
		for (int x = 0; x < kWidth; x++) {
			uint8 a = ((x / 200 + y / 150) & 1) ? 255 : 0;
			uint8 r = uint8(x * 255 / kWidth);
			uint8 g = uint8(y * 255 / kHeight);
			uint8 b = uint8((x ^ y) & 0xFF);
			row[x] = uint32(a) << 24 | uint32(r) << 16 | uint32(g) << 8 | b;
		}
	}
}

class PictureView : public BView {
public:
	explicit PictureView(BBitmap* bitmap)
		: BView(bitmap->Bounds(), "_BBitmapView", B_FOLLOW_ALL_SIDES, 0), fBitmap(bitmap) {}
	void Draw(BRect) override { DrawBitmap(fBitmap, fBitmap->Bounds()); }

private:
	BBitmap* fBitmap;
};

void PrintPictureToPdf(benchmark::State& state, BWindow* window)
{
	char folder[] = "/tmp/print-bench-XXXXXX";
	if (mkdtemp(folder) == nullptr) {
		state.SkipWithError("no scratch folder");
		return;
	}
	const std::string ours = std::string(folder) + "/ours.pdf";
	const std::string theirs = std::string(folder) + "/cairo.pdf";
	BPrintJob::SetPrintAnswerer([&](print_job_choice& choice) {
		choice.file = ours;
		return status_t(B_OK);
	});
	BBitmap source(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGBA32);
	Fill(static_cast<uint8*>(source.Bits()), source.BytesPerRow());

	std::chrono::steady_clock::duration oursTime{}, theirsTime{};
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		{
			BPrintJob job("document");
			job.ConfigJob();
			job.BeginJob();
			// The copy, flattened onto white.
			BBitmap copy(source.Bounds(), B_RGBA32);
			memcpy(copy.Bits(), source.Bits(), size_t(source.BitsLength()));
			for (int y = 0; y < kHeight; y++) {
				uint32* row = reinterpret_cast<uint32*>(
					static_cast<uint8*>(copy.Bits()) + size_t(y) * copy.BytesPerRow());
				for (int x = 0; x < kWidth; x++)
					row[x] = QVAlphaBlend::Compose(row[x], 0xFFFFFFFF);
			}
			PictureView* view = new PictureView(&copy);
			if (window != nullptr) {
				window->Lock();
				window->AddChild(view);
			}
			BRect printable = job.PrintableRect();
			float scale = std::min((printable.Width() + 1) / kWidth,
				(printable.Height() + 1) / kHeight);
			BPoint where(printable.left,
				printable.top + (printable.Height() + 1 - kHeight * scale) / 2);
			job.DrawView(view, view->Bounds(), where, scale);
			job.SpoolPage();
			if (window != nullptr) {
				window->RemoveChild(view);
				window->Unlock();
			}
			delete view;
			job.CommitJob();
		}
		auto middle = std::chrono::steady_clock::now();
		{
			cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
				kWidth, kHeight);
			cairo_surface_flush(picture);
			memcpy(cairo_image_surface_get_data(picture), source.Bits(),
				size_t(source.BitsLength()));
			cairo_surface_mark_dirty(picture);
			cairo_surface_t* pdf = cairo_pdf_surface_create(theirs.c_str(), 595, 842);
			cairo_t* cairo = cairo_create(pdf);
			double scale = std::min(560.0 / kWidth, 807.0 / kHeight);
			cairo_translate(cairo, 18, 18 + (807 - kHeight * scale) / 2);
			cairo_scale(cairo, scale, scale);
			cairo_set_source_rgb(cairo, 1, 1, 1);
			cairo_paint(cairo);
			cairo_set_source_surface(cairo, picture, 0, 0);
			cairo_paint(cairo);
			cairo_show_page(cairo);
			cairo_destroy(cairo);
			cairo_surface_destroy(pdf);
			cairo_surface_destroy(picture);
		}
		auto end = std::chrono::steady_clock::now();
		oursTime += middle - start;
		theirsTime += end - middle;
	}
	ReportPeerRatio(state, oursTime, theirsTime, "cairo_ms");
	BPrintJob::SetPrintAnswerer(nullptr);
	unlink(ours.c_str());
	unlink(theirs.c_str());
	rmdir(folder);
}

void BM_PrintPictureToPdf(benchmark::State& state)
{
	PrintPictureToPdf(state, nullptr);
}
BENCHMARK(BM_PrintPictureToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintPictureInWindowToPdf(benchmark::State& state)
{
	HeadlessApplication("application/x-vnd.vandoral-print-bench");
	BWindow* window = new BWindow(BRect(50, 50, 849, 649), "Print", B_TITLED_WINDOW, 0);
	window->Show();
	PrintPictureToPdf(state, window);
	if (window->Lock())
		window->Quit();
}
BENCHMARK(BM_PrintPictureInWindowToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	StopHeadlessApplication();
	return 0;
}
