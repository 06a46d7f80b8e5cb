// The Targa handler: options, background composition and progress around
// the codec.
#include "QVTargaIO.h"

#include "QVImageFiles.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVTarga.h"


// Hands accepting and reading straight to QVTarga and prepares pictures for writing. Write takes
// its raster from WriteRaster, reads the options from the message, and composes the background
// into a duplicate, so the source raster keeps its pixels. The codec then gets the duplicate if
// there is one, else the source, at 32 bits when alpha is saved and 24 otherwise.
bool
QVTargaIO::Accept(const char* path)
{
	return QVTarga::CanRead(path);
}


QVRaster*
QVTargaIO::Read(const char* path, QVMessage* info, bool native)
{
	if (info != nullptr)
		info->MakeEmpty();
	return QVTarga::ReadFile(path, info, native);
}


bool
QVTargaIO::Write(const char* path, QVRaster* given, QVDocument* doc,
	int32 viewer, QVMessage* params, QVRasterProgress* progress)
{
	qv_image::WriteRaster source(given, doc, viewer);
	QVRaster* raster = source.Get();
	if (raster == nullptr)
		return false;
	bool hasBackground = false;
	bool saveAlpha = false;
	bool compress = false;
	if (params != nullptr) {
		params->FindBool("ra_hasbackcol", &hasBackground);
		params->FindBool("targa_save_alpha", &saveAlpha);
		params->FindBool("targa_rle_compress", &compress);
	}
	int32 counter = 0;
	if (progress != nullptr) {
		progress->StartProgress(hasBackground ? 3 : 2);
		progress->SetProgress(counter++, "Gathering Raster Info…");
	}
	QVRaster* copy = nullptr;
	if (hasBackground) {
		if (progress != nullptr)
			progress->SetProgress(counter++, "Composing Alpha Layer…");
		// Without a colour in the parameters the background is opaque
		// white, as the other writers default to.
		int32 background = int32(0xFFFFFFFFu);
		// params can't be null here, since only its own flag could have set hasBackground.
		params->FindInt32("ra_back_col", &background);
		copy = raster->DuplicateRaster(kRasterNativeDontChange);
		if (copy == nullptr)
			return false;
		// Without saved alpha the file has no place for transparency, so the background is made
		// opaque: 0x00336699 becomes 0xFF336699.
		if (!saveAlpha)
			background |= int32(0xFF000000u);
		AdjustTransparency(copy, uint32(background), true);
	}
	bool result = true;
	if (progress == nullptr || !progress->CancelRequested()) {
		if (progress != nullptr)
			progress->SetProgress(counter, "Saving TARGA file…");
		result = QVTarga::WriteFile(path, copy != nullptr ? copy : raster,
			saveAlpha ? 32 : 24, compress, params);
		if (progress != nullptr) {
			progress->SetProgress(5, "Done !");
			progress->TerminateProgress();
		}
	}
	delete copy;
	return result;
}
