// The editor's image loaders. QVRasterFile loads one still image through the
// registry's readers, then the platform's translators; QVRasterAnimFile
// loads every frame of an animation through the animation readers.
#ifndef QV_RASTER_FILE_H
#define QV_RASTER_FILE_H

#include "QVMessage.h"
#include "QVRString.h"
#include "SupportDefs.h"

class QVRaster;
class QVRasterList;

class QVRasterFile {
public:
	QVRasterFile(const char* path, bool native);
	virtual ~QVRasterFile();

	QVRasterFile(const QVRasterFile&) = delete;
	QVRasterFile& operator=(const QVRasterFile&) = delete;

	// Loads when no raster is held and hands the raster over; a second call
	// answers the same raster without ownership. Null when nothing read it.
	virtual QVRaster* DetachRaster();
	// Holds `raster` without owning it (deletes an owned one first).
	virtual void SetRaster(QVRaster* raster);
	// Writes the held raster through the handler `handlerId`, or the one of
	// the path's extension, and stamps the file's type.
	virtual bool WriteToFile(uint32 handlerId, const char* path);

	// 0 after a load, -1 without a path, -3 when nothing could read it.
	int32 Error() const { return fError; }
	QVMessage* Info() { return &fInfo; }

private:
	void _Load();

	QVRaster* fRaster;
	char* fPath;
	QVMessage fInfo;
	int32 fError;
	bool fOwnsRaster;
	bool fNative;
};

class QVRasterAnimFile {
public:
	QVRasterAnimFile(const char* path, bool native);
	virtual ~QVRasterAnimFile();

	QVRasterAnimFile(const QVRasterAnimFile&) = delete;
	QVRasterAnimFile& operator=(const QVRasterAnimFile&) = delete;

	bool IsValid();
	int32 CountFrames() const;
	QVMessage* Info() { return &fInfo; }
	QVRaster* DuplicateRaster(int32 index);
	// The caller then owns the list and its rasters.
	QVRasterList* DetachList();

private:
	bool _Load();

	QVRString fPath;
	bool fValid;
	bool fNative;
	QVRasterList* fFrames;
	QVMessage fInfo;
};

#endif
