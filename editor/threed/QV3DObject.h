// A polygon mesh: vertices, faces that refer to them and surface materials,
// and what drawing derives from them (a normal per face corner, a centre
// per face, a back-to-front face order). It is filled by the object file
// reader or from an archive, then normalised to unit radius around the
// origin.
//
// Archive items: "3D:Treshold" (float), "3D:Material" (int32 count and a
// raw item of count x 36 bytes: eight floats per material, then count x 4
// zero bytes), "3D:MaterialNames" (raw, 256 bytes a name), "3D:Vertex"
// (count and raw x, y, z floats), "3D:Faces" (count and raw int32 values:
// material, corner count, the corners' vertex indexes, face after face).
#ifndef QV_3D_OBJECT_H
#define QV_3D_OBJECT_H

#include <vector>

#include "SupportDefs.h"

class QVMessage;

struct QV3DMaterial {
	char name[256] = {};
	float red = 0;
	float green = 0;
	float blue = 0;
	float luminosity = 0;
	float diffuse = 0;
	float specular = 0;
	float reflection = 0;
	float transparency = 0;
};

struct QV3DFace {
	// 0-based into the materials; -1 until set.
	int32 material = -1;
	// 0-based into the vertices, in winding order.
	std::vector<int32> vertices;
};

struct QV3DNormal {
	float x = 0;
	float y = 0;
	float z = 0;
};

class QV3DObject {
public:
	// Empty: no lists, threshold 45, not loaded.
	QV3DObject();
	// Restores an archive; a negative count gives an empty, unloaded mesh.
	explicit QV3DObject(QVMessage* archive);
	virtual ~QV3DObject();

	QV3DObject(const QV3DObject&) = delete;
	QV3DObject& operator=(const QV3DObject&) = delete;

	// Reads a file; false here, the object file reader overrides it.
	virtual bool Read(const char* path);
	// Draws the mesh with OpenGL into the current context, with the
	// caller's matrices and lights: 0 lit, 1 flat colour, 2 wire frame.
	// Faces of fewer than three corners are not drawn; a mesh without
	// vertices draws nothing.
	virtual void RenderObject(int32 mode);

	void Archive(QVMessage* archive);
	// Face normals and centres, the corner normals (smoothed across edges
	// within the threshold angle) and the scaling to unit radius.
	void Initialize();
	// The faces from back to front for the column-major modelview and
	// projection matrices: ascending depth of the turned face centres.
	void ComputeZbuf(const float* modelview, const float* projection);
	// Orders `count` face indexes by ascending key (keys by face index).
	static void z_sort(int32* order, int32 count, const float* keys);

	// The largest distance of a vertex from the origin.
	float Radius() const;
	void Scale(float factor);

	int32 CountFaces() const { return int32(fFaces.size()); }
	int32 CountMaterials() const { return int32(fMaterials.size()); }
	int32 CountVertices() const { return int32(fVertices.size() / 3); }
	int32 CountCorners() const { return fCornerCount; }
	void SetTreshold(float degrees) { fThreshold = degrees; }
	float Treshold() const { return fThreshold; }
	bool IsLoaded() const { return fLoaded; }

	const QV3DMaterial& MaterialAt(int32 index) const
		{ return fMaterials[size_t(index)]; }
	const QV3DFace& FaceAt(int32 index) const { return fFaces[size_t(index)]; }
	const float* VertexAt(int32 index) const
		{ return &fVertices[size_t(index) * 3]; }
	QV3DNormal FaceNormal(int32 face) const;
	QV3DNormal CornerNormal(int32 corner) const;
	int32 FirstCorner(int32 face) const { return fFirstCorner[size_t(face)]; }
	const float* FaceCenter(int32 face) const
		{ return &fFaceCenters[size_t(face) * 3]; }
	const std::vector<int32>& SortOrder() const { return fSortOrder; }

	// Whether the path holds an object file.
	static bool Check(const char* path);
	// A new, unread reader for such a file, owned by the caller; null for
	// any other path.
	static QV3DObject* Create3DObject(const char* path);

protected:
	// Empties the lists and counts.
	void _Clear();
	// Vertex indexes and materials outside their lists become 0, so that
	// drawing never reads outside them.
	void _ClampIndexes();

	std::vector<QV3DMaterial> fMaterials;
	std::vector<float> fVertices;
	std::vector<QV3DFace> fFaces;
	std::vector<float> fFaceNormals;
	std::vector<float> fCornerNormals;
	std::vector<int32> fFirstCorner;
	std::vector<float> fFaceCenters;
	std::vector<int32> fSortOrder;
	int32 fCornerCount;
	float fThreshold;
	bool fLoaded;
};

#endif
