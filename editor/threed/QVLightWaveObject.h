// The object file reader: an IFF 'FORM' of type 'LWOB' whose chunks give
// the points ('PNTS'), the surface names ('SRFS'), the polygons ('POLS')
// and each surface's colour and shading ('SURF'), all numbers big-endian.
// The file is read whole and parsed with checked reads: a size that does
// not move forward or does not fit in what is left ends the reading with
// false, counts never exceed what the bytes left can hold, and indexes
// outside the lists become 0.
#ifndef QV_LIGHT_WAVE_OBJECT_H
#define QV_LIGHT_WAVE_OBJECT_H

#include "QV3DObject.h"

class QVBinFile;

// Reads an S0 string (NUL-terminated, padded to an even length) into a
// buffer of 256 bytes, cut to 255 characters; answers the bytes consumed.
// A string without its NUL ends at `limit` bytes.
int32 fget_string(QVBinFile* file, char* buffer, int32 limit = 1 << 30);

class QVLightWaveObject : public QV3DObject {
public:
	QVLightWaveObject() = default;
	explicit QVLightWaveObject(QVMessage* archive) : QV3DObject(archive) {}

	// True for 'FORM', a form size other than 0, then 'LWOB'.
	static bool Check(QVBinFile* file);
	// Reads the file into this mesh; false for a file that cannot be
	// opened, is not an object file or is damaged (the mesh is then empty
	// and not loaded).
	bool Read(const char* path) override;
	// The same for bytes in memory.
	bool ReadBuffer(const uint8* data, size_t size);
};

#endif
