// File helpers of the image handlers: whole-file reads with a size limit,
// writes that replace their target only once complete, and the limits that
// every decoder applies before it allocates a picture.
#ifndef QV_IMAGE_FILES_H
#define QV_IMAGE_FILES_H

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "SupportDefs.h"

class QVDocument;
class QVRaster;
class QVRasterProgress;

namespace qv_image {

// The largest picture the decoders make: no side over 32,768 pixels and no
// more than 2^27 pixels in all.
constexpr int64 kMaxSide = 32768;
constexpr int64 kMaxPixels = int64(1) << 27;
bool size_allowed(int64 width, int64 height);

// The real path of a path of the virtual file system.
std::string real_path(const char* virtualPath);

// Reads the whole file; false when it cannot be opened or read, or is
// larger than `limit` bytes.
bool read_file(const char* virtualPath, std::vector<uint8>& bytes,
	size_t limit = size_t(1) << 30);

// A file put together in memory and written over its target by Commit only
// when every write succeeded, through a temporary file flushed to disk and
// renamed (platform_detail::ReplaceFileContents). Destroying it uncommitted
// leaves the target as it was.
class AtomicFile {
public:
	AtomicFile();
	~AtomicFile();

	AtomicFile(const AtomicFile&) = delete;
	AtomicFile& operator=(const AtomicFile&) = delete;

	bool Create(const char* virtualPath);
	FILE* File() const { return fFile; }
	bool IsOpen() const { return fFile != nullptr; }
	// False once any write failed.
	bool Write(const void* data, size_t size);
	bool Put8(uint8 value) { return Write(&value, 1); }
	bool Put16(uint16 value);
	bool Failed() const;
	bool Commit();
	void Abandon();

private:
	FILE* fFile;
	char* fBuffer;
	size_t fBufferSize;
	std::string fTarget;
	mode_t fMode;
	bool fFailed;
};

// The raster a still writer works on: the one given, or the image of the
// document's view, which it then owns and deletes. Null when there is none
// or it has no pixels.
class WriteRaster {
public:
	WriteRaster(QVRaster* given, QVDocument* doc, int32 viewer);
	~WriteRaster();

	WriteRaster(const WriteRaster&) = delete;
	WriteRaster& operator=(const WriteRaster&) = delete;

	QVRaster* Get() const { return fRaster; }

private:
	QVRaster* fRaster;
	QVRaster* fRendered;
};

// The steps of the JPEG and PNG writers on a progress bar of 22 steps:
// "Gathering Raster Info…", then, each after a cancel check, `prepare` on
// the pixels ("Adjusting Transparency…") and `encode` into a file that
// replaces the target only when whole (`savingText`, null to keep the
// status line). `encode` may report more steps from 3 on. A cancel answers
// true and writes nothing; a failure answers false after
// "Error while writing !".
bool write_in_steps(const char* path, QVRaster* raster,
	QVRasterProgress* progress, const char* savingText,
	const std::function<void(QVRaster*)>& prepare,
	const std::function<bool(AtomicFile&)>& encode);

}	// namespace qv_image

#endif
