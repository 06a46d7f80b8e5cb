// Stand-in for the image import subsystem's picture loader, kept to the one
// use the patterns have for it: load a picture file into an RGBA raster.
// It reads through the platform's translators. Replace it with the import
// subsystem's own class when that exists.
#ifndef QV_RASTER_FILE_H
#define QV_RASTER_FILE_H

#include "SupportDefs.h"

class QVRaster;

class QVRasterFile {
public:
	QVRasterFile(const char* path, bool unused);
	~QVRasterFile();

	QVRasterFile(const QVRasterFile&) = delete;
	QVRasterFile& operator=(const QVRasterFile&) = delete;

	// Loads the picture on first call and hands the raster to the caller;
	// null when the file cannot be read as a picture.
	QVRaster* DetachRaster();

private:
	char* fPath;
	QVRaster* fRaster;
	bool fLoaded;
};

#endif
