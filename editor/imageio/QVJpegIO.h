// The JPEG handler over libjpeg: reads colour JPEG files, writes baseline
// or progressive files at a chosen quality.
#ifndef QV_JPEG_IO_H
#define QV_JPEG_IO_H

#include "QVRasterIO.h"

class QVJpegIO : public QVRasterStillIO {
public:
	const char* MenuName() override { return "JPEG"; }
	const char* Extension() override { return ".jpg"; }
	const char* MimeType() override { return "image/jpg"; }
	bool IsInternal() override { return true; }
	uint32 Capabilities() override { return 3; }

	bool CreateView(QVRasterView& view) override;
	bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params) override;

	bool Accept(const char* path) override;
	QVRaster* Read(const char* path, QVMessage* info, bool native) override;
	bool Write(const char* path, QVRaster* raster, QVDocument* doc,
		int32 viewer, QVMessage* params, QVRasterProgress* progress) override;
};

#endif
