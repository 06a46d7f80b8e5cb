// Object files: the bytes as a file the 3D object reader is given, read into
// a mesh and its derived normals; then the mesh's archive read back.
#include <cstdint>
#include <cstddef>

#include "QVLightWaveObject.h"
#include "QVMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	QVLightWaveObject mesh;
	if (!mesh.ReadBuffer(data, size))
		return 0;
	QVMessage archive(uint32(0));
	mesh.Archive(&archive);
	QV3DObject restored(&archive);
	// Every face's corners name vertices of the mesh.
	for (int32 f = 0; f < restored.CountFaces(); f++) {
		for (int32 index : restored.FaceAt(f).vertices) {
			if (restored.CountVertices() > 0)
				(void)restored.VertexAt(index)[2];
		}
	}
	return 0;
}
