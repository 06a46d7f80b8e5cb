// The PNG handler over libpng: reads files of four bytes per pixel, writes
// 8-bit RGBA files, optionally Adam7-interlaced.
#ifndef QV_PNG_IO_H
#define QV_PNG_IO_H

#include "QVRasterIO.h"

class QVPngIO : public QVRasterStillIO {
public:
	const char* MenuName() override { return "PNG"; }
	const char* Extension() override { return ".png"; }
	const char* MimeType() override { return "image/png"; }
	bool IsInternal() override { return true; }
	uint32 Capabilities() override { return 3; }

	bool CreateView(QVRasterView& view) override;
	bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params) override;

	bool Accept(const char* path) override;
	QVRaster* Read(const char* path, QVMessage* info, bool native) override;
	bool Write(const char* path, QVRaster* raster, QVDocument* doc,
		int32 viewer, QVMessage* params, QVRasterProgress* progress) override;

	// Rows between the writer's flushes for a picture of that size; 0 for
	// none (pictures up to 262,144 pixels).
	static int32 FlushRows(int32 width, int32 height);
};

#endif
