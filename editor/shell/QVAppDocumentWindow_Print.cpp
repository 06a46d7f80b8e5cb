// Printing a document window: the composed picture of its view, flattened
// onto white, fitted into the printable rectangle of one page.
#include "QVAppDocumentWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Bitmap.h"
#include "Message.h"
#include "PrintJob.h"
#include "QVAlphaBlend.h"
#include "QVLayerDocument.h"
#include "QVRaster.h"
#include "QVViewerLayer.h"
#include "View.h"

namespace {

// Draws a bitmap it does not own over its whole bounds; it lives only while
// one page is spooled.
class _BBitmapView : public BView {
public:
	explicit _BBitmapView(BBitmap* bitmap)
		:
		BView(bitmap->Bounds(), "_BBitmapView", B_FOLLOW_ALL_SIDES, 0),
		fBitmap(bitmap)
	{
	}

	void Draw(BRect) override
	{
		if (fBitmap != nullptr)
			DrawBitmap(fBitmap, fBitmap->Bounds());
	}

private:
	BBitmap* fBitmap;
};

// Every pixel over opaque white, so transparent areas print as paper.
void FlattenOntoWhite(QVRaster* raster)
{
	uint8* bits = static_cast<uint8*>(raster->Bits());
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	// Rows are bytes-per-row apart, taken in whole pixels.
	const int32 pixelsPerRow = raster->BytesPerRow() / 4;
	if (bits == nullptr || pixelsPerRow < width)
		return;
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(bits
			+ size_t(y) * size_t(pixelsPerRow) * 4);
		for (int32 x = 0; x < width; x++)
			row[x] = QVAlphaBlend::Compose(row[x], 0xFFFFFFFF);
	}
}

}	// namespace


BRect
QVAppDocumentWindow::FitOnPage(BRect printable, float width, float height)
{
	// The picture keeps its ratio, fits the printable rectangle and is
	// never enlarged: a small picture prints at one pixel a point.
	float scale = 1;
	if (width > 0 && height > 0) {
		scale = std::min({1.0f, (printable.Width() + 1) / width,
			(printable.Height() + 1) / height});
	}
	const float shownWidth = width * scale;
	const float shownHeight = height * scale;
	// On whole points, so that pixels stay sharp at one pixel a point.
	const float left = std::floor(printable.left
		+ (printable.Width() + 1 - shownWidth) / 2);
	const float top = std::floor(printable.top
		+ (printable.Height() + 1 - shownHeight) / 2);
	return BRect(left, top, left + shownWidth, top + shownHeight);
}


void
QVAppDocumentWindow::_hack_print()
{
	QVLayerDocument* document = LayerDocument();
	if (document == nullptr)
		return;
	if (document->GetPageMsg() == nullptr)
		document->SetUpPage();

	BPrintJob job("document");
	if (document->GetPageMsg() != nullptr)
		job.SetSettings(new BMessage(*document->GetPageMsg()));
	if (job.ConfigJob() != B_OK)
		return;
	document->SetPagePage(job.Settings());

	job.BeginJob();

	std::unique_ptr<QVRaster> copy;
	if (QVViewerLayer* viewer = document->ViewerLayer()) {
		std::unique_ptr<QVRaster> exported(viewer->ExportRaster(ViewID()));
		if (exported != nullptr)
			copy.reset(exported->DuplicateRaster(kRasterBBitmap));
	}
	if (copy != nullptr && copy->GetBBitmap() != nullptr) {
		FlattenOntoWhite(copy.get());
		BBitmap* bitmap = copy->GetBBitmap();
		// The view stays out of the window: the job then draws it straight
		// into the page in one go, where a view in the window would be
		// drawn through the window's pixels, a window-sized part at a time.
		// The window never shows it, so it cannot draw it meanwhile.
		std::unique_ptr<_BBitmapView> view(new _BBitmapView(bitmap));
		BRect bounds = bitmap->Bounds();
		BRect place = FitOnPage(job.PrintableRect(), bounds.Width() + 1,
			bounds.Height() + 1);
		job.DrawView(view.get(), view->Bounds(), place.LeftTop(),
			(place.Width()) / (bounds.Width() + 1));
		job.SpoolPage();
	}
	job.CommitJob();
}
