// Stand-in picture loader: decodes through the platform translators and
// copies the pixels into a QVRaster.
#include "QVRasterFile.h"

#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "QVRaster.h"
#include "TranslationUtils.h"


QVRasterFile::QVRasterFile(const char* path, bool)
	:
	fPath(path != nullptr ? strdup(path) : nullptr),
	fRaster(nullptr),
	fLoaded(false)
{
}


QVRasterFile::~QVRasterFile()
{
	delete fRaster;
	std::free(fPath);
}


QVRaster*
QVRasterFile::DetachRaster()
{
	if (!fLoaded && fPath != nullptr) {
		fLoaded = true;
		BBitmap* bitmap = BTranslationUtils::GetBitmap(fPath);
		if (bitmap != nullptr) {
			color_space space = bitmap->ColorSpace();
			BRect bounds = bitmap->Bounds();
			int32 width = static_cast<int32>(bounds.right - bounds.left) + 1;
			int32 height = static_cast<int32>(bounds.bottom - bounds.top) + 1;
			// The translators give 32-bit pixels with the picture's alpha
			// in the fourth byte (opaque where it has none).
			if ((space == B_RGB32 || space == B_RGBA32) && width > 0
				&& height > 0) {
				QVRaster* raster = new QVRaster(
					QVRect<int32>(0, 0, width - 1, height - 1));
				if (raster->Bits() != nullptr) {
					const uint8* source
						= static_cast<const uint8*>(bitmap->Bits());
					uint8* target = static_cast<uint8*>(raster->Bits());
					for (int32 y = 0; y < height; y++) {
						std::memcpy(target + y * raster->BytesPerRow(),
							source + y * bitmap->BytesPerRow(),
							static_cast<size_t>(width) * 4);
					}
					fRaster = raster;
				} else
					delete raster;
			}
			delete bitmap;
		}
	}
	QVRaster* raster = fRaster;
	fRaster = nullptr;
	return raster;
}
