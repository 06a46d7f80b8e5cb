// The process-wide roster of shared patterns, by exact name. It has no lock:
// it is used from the threads that draw under the global drawing lock or
// from the document window's thread.
#ifndef QV_BITMAP_ROSTER_H
#define QV_BITMAP_ROSTER_H

#include "QVList.h"
#include "SupportDefs.h"

class QVMessage;
class QVRaster;
class QVSharedBitmap;

class QVBitmapRoster {
public:
	QVBitmapRoster();
	// Consumes the raster.
	QVBitmapRoster(QVRaster* raster, const char* name);
	~QVBitmapRoster();

	QVBitmapRoster(const QVBitmapRoster&) = delete;
	QVBitmapRoster& operator=(const QVBitmapRoster&) = delete;

	// A registered name gains one occurrence (the raster is deleted, the
	// message is not read); a new name is appended. The raster is consumed
	// either way.
	void AddBitmap(QVRaster* raster, const char* name);
	void AddBitmap(QVMessage* archive, const char* name);
	QVSharedBitmap* Bitmap(const char* name) const;
	// Drops one occurrence, and the shared bitmap with its last one.
	void DeleteBitmap(const char* name);
	void DeleteBitmap(QVSharedBitmap* bitmap);
	void ResetForArchiving();

	int32 CountBitmaps() const { return fList->CountItems(); }

private:
	QVList<QVSharedBitmap*>* fList;
};

// The editor's one roster, made with an empty list when the library loads.
extern QVBitmapRoster* qv_bitmaproster;

#endif
