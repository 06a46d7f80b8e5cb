// The GIF handlers: "GIF" reads the first image of a file and writes one
// still image; "Animated GIF" reads every frame and writes a range of the
// document's animation frames. Both reduce pictures to at most 256 colours
// through a quantizer of the registry.
#ifndef QV_GIF_IO_H
#define QV_GIF_IO_H

#include "QVRasterIO.h"
#include "Quantizer.h"

class QVSimpleGifIO : public QVRasterStillIO {
public:
	const char* MenuName() override { return "GIF"; }
	const char* Extension() override { return ".gif"; }
	const char* MimeType() override { return "image/gif"; }
	bool IsInternal() override { return true; }
	uint32 Capabilities() override { return 3; }
	uint32 DefaultInterfaceFlags() override { return 47; }

	bool CreateView(QVRasterView& view) override;
	bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params) override;

	bool Accept(const char* path) override;
	QVRaster* Read(const char* path, QVMessage* info, bool native) override;
	bool Write(const char* path, QVRaster* raster, QVDocument* doc,
		int32 viewer, QVMessage* params, QVRasterProgress* progress) override;

	// The smallest rectangle holding every pixel other than `colour`;
	// (0, 0, 0, 0) when there is none.
	static QVRect<int32> cropFrame(uint32 colour, QVRaster* raster);
	static QVRaster* cropRaster(QVRaster* raster, QVRect<int32> rect);
};

class QVAnimGifIO : public QVRasterAnimIO {
public:
	const char* MenuName() override { return "Animated GIF"; }
	const char* Extension() override { return ".gif"; }
	const char* MimeType() override { return "image/gif"; }
	bool IsInternal() override { return true; }
	uint32 Capabilities() override { return 12; }

	bool CreateView(QVRasterView& view) override;
	bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params) override;

	bool Accept(const char* path, QVMessage* info) override;
	bool Read(const char* path, QVRasterList& list, int32 first, int32 last,
		QVMessage* info, bool native) override;
	bool Write(const char* path, QVRasterList* frames, QVDocument* doc,
		int32 viewer, int32 first, int32 last, QVMessage* params,
		QVRasterProgress* progress) override;

	// The part of `current` to write after `previous`: see the source.
	static QVRaster* getFrameDiff(QVRaster* previous, QVRaster* current,
		int32& left, int32& top, uint32 background, bool netPositive,
		int32& disposal);
};

// Drops the palette entries no pixel uses and merges entries of equal
// colour; the transparent entry always stays.
class CmapCompactor {
public:
	explicit CmapCompactor(Quantizer::Cmap& cmap);

	void Stat(const uint8* indexes, int32 count);
	void CompactCmap();
	void CompactPixmap(uint8* indexes, int32 count) const;

private:
	Quantizer::Cmap& fCmap;
	int32 fUse[256];
	uint8 fRemap[256];
};

#endif
