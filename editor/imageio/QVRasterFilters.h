// The one registry of image handlers and colour quantizer descriptions,
// made on first use and kept for the program's life. Its order is the order
// of the Export menu, of the loaders' attempts and of the handlers' ids.
#ifndef QV_RASTER_FILTERS_H
#define QV_RASTER_FILTERS_H

#include "QVList.h"
#include "SupportDefs.h"

class QVRasterIO;
class QuantizerInfo;

class QVRasterFilters {
public:
	static QVRasterFilters* Instantiate();
	virtual ~QVRasterFilters();

	QVRasterFilters(const QVRasterFilters&) = delete;
	QVRasterFilters& operator=(const QVRasterFilters&) = delete;

	uint32 CountFilters() const;
	QVRasterIO* FilterAt(uint32 index) const;
	QVRasterIO* FilterForId(uint32 id) const;
	// The first handler one of whose ";"-separated extensions begins with
	// `extension` (case-sensitive); an empty extension names the first.
	bool FilterIdForExtension(const char* extension, uint32& id) const;

	uint32 CountQuantizers() const;
	QuantizerInfo* QuantizerInfoAt(uint32 index) const;
	QuantizerInfo* QuantizerInfoForId(uint32 id) const;

	// Stamps the file's type; false for a missing or malformed type or a
	// file that cannot be opened as a node.
	static bool SetMimeType(const char* path, const char* mimeType);

private:
	QVRasterFilters();

	QVList<QVRasterIO*> fFilters;
	QVList<QuantizerInfo*> fQuantizers;
};

#endif
