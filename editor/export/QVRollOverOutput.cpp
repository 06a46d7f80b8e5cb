/*
 * Writes the images of a rollover and the page with its script, and offers two helpers for
 * preparing and placing pictures. Generate does not stop at an error: it collects each path that
 * could not be written and succeeds only if that list stays empty.
 */
#include "QVRollOverOutput.h"

#include <stdio.h>

#include "PathMapping.h"
#include "QVAlphaBlend.h"
#include "QVJavaScriptGen.h"
#include "QVRaster.h"
#include "QVRasterIO.h"


bool
QVRollOverOutput::Generate(QVRasterStillIO* gif, const std::string& folder,
	const std::string& pagePath, const std::vector<Event>& events,
	QVMessage* params, QVRasterProgress* progress, std::string* failures)
{
	std::string failed;
	QVJavaScriptGen generator;
	std::string base = folder;
	if (base.empty() || base.back() != '/')
		base += '/';
	for (const Event& event : events) {
		if (event.name == nullptr || event.name[0] == '\0')
			continue;
		// An event "over" gives "Image_over.gif". The script gets this bare name; the folder is
		// added only to the path written to.
		const std::string image = std::string("Image_") + event.name + ".gif";
		generator.AddEvent(new JSEvent(event.isDefault ? 1 : 0, event.name,
			image.c_str()));
		// An event without a raster stays in the script but writes no image, and is not counted as
		// a failure.
		if (event.raster == nullptr)
			continue;
		const std::string path = base + image;
		if (gif == nullptr
			|| !gif->Write(path.c_str(), event.raster, nullptr, 0, params,
				progress)) {
			failed += path + "\n";
		}
	}
	const std::string real = PathMapping::ToReal(pagePath);
	FILE* file = real.empty() ? nullptr : fopen(real.c_str(), "w+");
	bool pageWritten = false;
	if (file != nullptr) {
		const std::string text = generator.GetBuffer();
		pageWritten = fwrite(text.data(), 1, text.size(), file) == text.size();
		// fclose writes out buffered data, so an error may show only here. It stands first in the
		// condition so that the file is closed even after a short fwrite.
		pageWritten = fclose(file) == 0 && pageWritten;
	}
	if (!pageWritten)
		failed += pagePath + "\n";
	if (failures != nullptr)
		*failures = failed;
	return failed.empty();
}


// Returns a new raster that the caller owns, or null if the source has no pixels or the allocation
// fails. The source is left unchanged.
QVRaster*
QVRollOverOutput::ComposeBackground(QVRaster* raster, uint32 background)
{
	if (raster == nullptr || raster->Bits() == nullptr)
		return nullptr;
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	QVRaster* composed = QVRasterIO::AllocRaster(
		QVRect<int32>(0, 0, width - 1, height - 1), true);
	if (composed == nullptr || composed->Bits() == nullptr) {
		delete composed;
		return nullptr;
	}
	// Forces the background opaque: 0x00336699 becomes 0xFF336699.
	const uint32 under = background | 0xFF000000u;
	raster->Lock();
	// Rows are found through each raster's own BytesPerRow, as the two may differ in padding.
	for (int32 y = 0; y < height; y++) {
		const uint32* from = reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(raster->Bits()) + y * raster->BytesPerRow());
		uint32* to = reinterpret_cast<uint32*>(
			static_cast<uint8*>(composed->Bits()) + y * composed->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			to[x] = QVAlphaBlend::Compose(from[x], under);
	}
	raster->Unlock();
	return composed;
}


QVRect<int32>
QVRollOverOutput::ThumbnailRect(int32 right, int32 bottom)
{
	// 50 high for tall frames, 200 wide for wide ones, but never more than
	// 50 high: a wide frame of a 4:3 picture is held to 50 high too.
	QVRect<int32> rect(0, 0, 0, 0);
	// Square frames count as tall. 100 by 200 gives 25 by 50, and a zero height skips the division
	// and leaves the size 0.
	if (right <= bottom) {
		if (bottom > 0) {
			rect.right = int32(50.0 / bottom * right);
			rect.bottom = 50;
		}
	} else {
		// 800 by 100 gives 200 by 25 and stays. 640 by 480 would be 150 high, so it is scaled
		// again to 66 by 50.
		rect.right = 200;
		rect.bottom = int32(200.0 / right * bottom);
		if (rect.bottom > 50) {
			rect.right = int32(50.0 / bottom * right);
			rect.bottom = 50;
		}
	}
	// Moves the finished rectangle 5 right and 20 down without changing its size.
	rect.left += 5;
	rect.right += 5;
	rect.top += 20;
	rect.bottom += 20;
	return rect;
}
