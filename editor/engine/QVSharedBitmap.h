// A named, counted pattern shared by every entity that paints with the same
// picture; its pixels are archived once per document save.
#ifndef QV_SHARED_BITMAP_H
#define QV_SHARED_BITMAP_H

#include "SupportDefs.h"

class QVMessage;
class QVPattern;
class QVRaster;

class QVSharedBitmap {
public:
	// Takes ownership of the raster (see SetPattern).
	QVSharedBitmap(const char* name, QVRaster* raster);
	explicit QVSharedBitmap(QVMessage* archive);
	QVSharedBitmap();
	~QVSharedBitmap();

	QVSharedBitmap(const QVSharedBitmap&) = delete;
	QVSharedBitmap& operator=(const QVSharedBitmap&) = delete;

	// Makes a new pattern from the raster and deletes the raster.
	void SetPattern(QVRaster* raster);

	void IncOccurrence() { fOccurrences++; }
	void DecOccurrence() { fOccurrences--; }
	int32 NbrOccurrence() const { return fOccurrences; }

	void ResetSaved() { fSaved = false; }
	bool Saved() const { return fSaved; }
	// Adds "shared_name" and the pattern's fields; sets the saved flag.
	void ArchiveIn(QVMessage* archive);

	// Names longer than kMaxNameLength characters are cut.
	void SetName(const char* name);
	const char* Name() const { return fName; }
	QVPattern* Pattern() const { return fPattern; }

	static const int32 kMaxNameLength = 1023;

private:
	char fName[kMaxNameLength + 1];
	int32 fOccurrences;
	bool fSaved;
	QVPattern* fPattern;
};

#endif
