// The Targa handler of the registry, over QVTarga.
#ifndef QV_TARGA_IO_H
#define QV_TARGA_IO_H

#include "QVRasterIO.h"

// Presents the Targa codec as a still-picture handler, answering questions about the format with
// fixed values and overriding the calls that test, load and export files. It declares no fields:
// the export options reach Write through the params message.
class QVTargaIO : public QVRasterStillIO {
public:
	const char* MenuName() override { return "Targa"; }
	const char* Extension() override { return ".tga"; }
	const char* MimeType() override { return "image/x-tga"; }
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
