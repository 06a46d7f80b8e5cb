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

	// 0 after a load, -1 without a path, -3 when nothing could read it, -4
	// when a reader knew its format but could read nothing of it: the file
	// is damaged.
	int32 Error() const { return fError; }
	// Whether the file is damaged: nothing could be read of it (error -4),
	// or the raster holds only what was read before the damage.
	bool Damaged() const;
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
	// Whether the frames hold only what was read before the file's damage.
	bool Damaged() const;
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

// A picture file opened the way the editor opens a file the user gives it:
// an animation of two or more frames as a frame list, anything else as one
// still image.
struct QVPictureFile {
	explicit QVPictureFile(const char* path);
	~QVPictureFile();

	QVPictureFile(const QVPictureFile&) = delete;
	QVPictureFile& operator=(const QVPictureFile&) = delete;

	// Hand the frames or the raster over (null when there are none).
	QVRasterList* DetachFrames();
	QVRaster* DetachRaster();

	bool Read() const { return fFrames != nullptr || fRaster != nullptr; }
	// The file is damaged: what was read of it, if anything, is given.
	bool Damaged() const { return fDamaged; }

private:
	QVRasterList* fFrames;
	QVRaster* fRaster;
	bool fDamaged;
};

#endif
