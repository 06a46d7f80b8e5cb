// The editor's own Targa codec: reads uncompressed and run-length true-colour
// files of 16, 24 and 32 bits in any orientation, writes uncompressed
// top-down files of 24 or 32 bits.
#ifndef QV_TARGA_H
#define QV_TARGA_H

#include "SupportDefs.h"

class QVMessage;
class QVRaster;

class QVTarga {
public:
	static bool CanRead(const char* path);
	static QVRaster* ReadFile(const char* path, QVMessage* params, bool native);
	// Decodes pixel data from `data` (of `size` bytes) into the raster;
	// bytes past the end read as 255.
	static bool readTrueColor(const uint8* data, size_t size,
		QVRaster* raster, int32 type, int32 width, int32 height, int32 depth,
		int32 descriptor);
	static bool WriteFile(const char* path, QVRaster* raster, int32 depth,
		bool compress, QVMessage* params);
};

#endif
