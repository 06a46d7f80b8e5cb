// The mesh: its archive, the derived normals, centres and scale, and the
// back-to-front order of its faces.
#include "QV3DObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QVBinFile.h"
#include "QVLightWaveObject.h"
#include "QVMessage.h"

namespace {

// A raw item, or none: its bytes and their number.
struct Raw {
	// Points to the message's own bytes and is not freed here, so a Raw must not outlive the
	// archive it came from.
	const uint8* data = nullptr;
	int32 size = 0;
};

Raw
find_raw(QVMessage* archive, const char* name)
{
	Raw raw;
	const void* data = nullptr;
	int32 size = 0;
	// The type code matters: "3D:Vertex", "3D:Faces" and "3D:Material" each name both a count and
	// a raw item. An empty item is treated as a missing one.
	if (archive->FindData(name, 'RAWT', &data, &size) && data != nullptr
		&& size > 0) {
		raw.data = static_cast<const uint8*>(data);
		raw.size = size;
	}
	return raw;
}

// Copies `size` bytes from `offset` of the raw item, zeros for what it does
// not cover.
void
copy_raw(const Raw& raw, int64 offset, void* target, size_t size)
{
	if (target == nullptr || size == 0)
		return;
	memset(target, 0, size);
	if (raw.data == nullptr || offset >= raw.size)
		return;
	const size_t available = size_t(raw.size - offset);
	// Copies only what exists and leaves the rest zero. For 32 bytes at offset 32 of a 40-byte
	// item, 8 are copied and 24 stay zero.
	memcpy(target, raw.data + offset, std::min(size, available));
}

}	// namespace


QV3DObject::QV3DObject()
	:
	fCornerCount(0),
	fThreshold(45.0f),
	fLoaded(false)
{
}


// Rebuilds the mesh from its archive, tolerating short or missing items. Without an archive, or
// with a negative count, the mesh stays empty and fLoaded stays false.
QV3DObject::QV3DObject(QVMessage* archive)
	:
	QV3DObject()
{
	if (archive == nullptr)
		return;
	int32 materials = 0;
	int32 vertices = 0;
	int32 faces = 0;
	archive->FindInt32("3D:Material", &materials);
	archive->FindInt32("3D:Vertex", &vertices);
	archive->FindInt32("3D:Faces", &faces);
	archive->FindFloat("3D:Treshold", &fThreshold);
	if (materials < 0 || vertices < 0 || faces < 0)
		return;

	// Counts are checked against the raw items: a list is never made larger
	// than its item can fill (each material takes 32 bytes, each vertex 12,
	// each face at least 8), so that a damaged count cannot ask for more
	// memory than the archive holds. Parts an item does not cover are zero.
	const Raw names = find_raw(archive, "3D:MaterialNames");
	const Raw values = find_raw(archive, "3D:Material");
	const Raw points = find_raw(archive, "3D:Vertex");
	const Raw faceData = find_raw(archive, "3D:Faces");
	// The larger of the two limits is used, so materials survive with only their names or only
	// their values.
	materials = int32(std::min<int64>(materials,
		std::max<int64>(values.size / 32, names.size / 256)));
	vertices = int32(std::min<int64>(vertices, points.size / 12));
	// Eight bytes is the size of a face without corners, so this is only an upper bound. An item
	// of 40 bytes holding two triangles would allow 5 faces; the last three then read as zeros and
	// have no corners.
	faces = int32(std::min<int64>(faces, faceData.size / 8));

	fMaterials.resize(size_t(materials));
	for (int32 i = 0; i < materials; i++) {
		QV3DMaterial& material = fMaterials[size_t(i)];
		copy_raw(names, int64(i) * 256, material.name, 256);
		// Archived bytes need not contain a terminator, so one is forced.
		material.name[255] = '\0';
		float floats[8];
		copy_raw(values, int64(i) * 32, floats, sizeof(floats));
		material.red = floats[0];
		material.green = floats[1];
		material.blue = floats[2];
		material.luminosity = floats[3];
		material.diffuse = floats[4];
		material.specular = floats[5];
		material.reflection = floats[6];
		material.transparency = floats[7];
	}
	fVertices.resize(size_t(vertices) * 3);
	copy_raw(points, 0, fVertices.data(), fVertices.size() * sizeof(float));

	fFaces.resize(size_t(faces));
	int64 offset = 0;
	for (int32 i = 0; i < faces; i++) {
		int32 header[2];
		copy_raw(faceData, offset, header, sizeof(header));
		offset += 8;
		QV3DFace& face = fFaces[size_t(i)];
		face.material = header[0];
		// A corner count beyond what the item still holds is cut to it.
		const int64 left = std::max<int64>(0, (faceData.size - offset) / 4);
		// A negative count becomes 0. With 12 bytes left, a claimed 10 corners become 3.
		const int32 corners = int32(std::min<int64>(std::max(header[1], 0),
			left));
		face.vertices.resize(size_t(corners));
		copy_raw(faceData, offset, face.vertices.data(),
			size_t(corners) * 4);
		offset += int64(corners) * 4;
		// This total sizes the corner normals in Initialize, so it must match the sum of the
		// corner lists.
		fCornerCount += corners;
	}
	// Must run before Initialize, which uses the indexes to address vertices without checking
	// them.
	_ClampIndexes();
	Initialize();
	fLoaded = true;
}


QV3DObject::~QV3DObject() = default;


// The base class reads no file format and reports failure; Create3DObject returns an object of a
// derived class for reading.
bool
QV3DObject::Read(const char*)
{
	return false;
}


// Empties the mesh and its derived lists together, so none outlives the faces it describes. The
// smoothing threshold is kept.
void
QV3DObject::_Clear()
{
	fMaterials.clear();
	fVertices.clear();
	fFaces.clear();
	fFaceNormals.clear();
	fCornerNormals.clear();
	fFirstCorner.clear();
	fFaceCenters.clear();
	fSortOrder.clear();
	fCornerCount = 0;
	fLoaded = false;
}


// Turns out-of-range references into 0: with 8 vertices, index 7 stays while 8 and -1 become 0. If
// there are no vertices even 0 is invalid, and Initialize stops before using it.
void
QV3DObject::_ClampIndexes()
{
	const int32 vertices = CountVertices();
	const int32 materials = CountMaterials();
	for (QV3DFace& face : fFaces) {
		if (face.material < 0 || face.material >= materials)
			face.material = 0;
		for (int32& index : face.vertices) {
			if (index < 0 || index >= vertices)
				index = 0;
		}
	}
}


// Writes the counts always and the raw items only when they have content. The vertices are stored
// as already scaled, so reading them back scales by a factor close to 1.
void
QV3DObject::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddFloat("3D:Treshold", fThreshold);
	const int32 materials = CountMaterials();
	archive->AddInt32("3D:Material", materials);
	std::vector<uint8> names(size_t(materials) * 256);
	std::vector<uint8> values(size_t(materials) * 36, 0);
	for (int32 i = 0; i < materials; i++) {
		const QV3DMaterial& m = fMaterials[size_t(i)];
		memcpy(&names[size_t(i) * 256], m.name, 256);
		const float floats[8] = {m.red, m.green, m.blue, m.luminosity,
			m.diffuse, m.specular, m.reflection, m.transparency};
		memcpy(&values[size_t(i) * 32], floats, sizeof(floats));
	}
	if (materials > 0) {
		archive->AddData("3D:MaterialNames", 'RAWT', names.data(),
			int32(names.size()));
		archive->AddData("3D:Material", 'RAWT', values.data(),
			int32(values.size()));
	}
	archive->AddInt32("3D:Vertex", CountVertices());
	if (!fVertices.empty()) {
		archive->AddData("3D:Vertex", 'RAWT', fVertices.data(),
			int32(fVertices.size() * sizeof(float)));
	}
	archive->AddInt32("3D:Faces", CountFaces());
	std::vector<int32> faces;
	faces.reserve(size_t(CountFaces()) * 2 + size_t(fCornerCount));
	for (const QV3DFace& face : fFaces) {
		// Each face is its material, its corner count and then its indexes, which is the order the
		// constructor reads. A triangle takes 5 integers, or 20 bytes.
		faces.push_back(face.material);
		faces.push_back(int32(face.vertices.size()));
		faces.insert(faces.end(), face.vertices.begin(), face.vertices.end());
	}
	if (!faces.empty()) {
		archive->AddData("3D:Faces", 'RAWT', faces.data(),
			int32(faces.size() * sizeof(int32)));
	}
}


// Derives normals, centres and the initial face order, then scales the vertices to radius 1. The
// indexes must be valid and fCornerCount must equal the total number of corners before the call.
void
QV3DObject::Initialize()
{
	const int32 faceCount = CountFaces();
	// Gives each face the place of its first entry in the corner normals, which are stored face
	// after face.
	fFirstCorner.assign(size_t(faceCount), 0);
	fCornerNormals.assign(size_t(fCornerCount) * 3, 0.0f);
	fSortOrder.resize(size_t(faceCount));
	for (int32 i = 0; i < faceCount; i++)
		fSortOrder[size_t(i)] = i;
	// The lists get their full size before the early return below, so lookups by face still find
	// zeros in a mesh without vertices.
	fFaceCenters.assign(size_t(faceCount) * 3, 0.0f);
	fFaceNormals.assign(size_t(faceCount) * 3, 0.0f);
	if (fVertices.empty()) {
		// Nothing to derive: a mesh without vertices draws nothing.
		return;
	}

	// Face normals; faces of fewer than three corners keep a zero normal.
	for (int32 f = 0; f < faceCount; f++) {
		const std::vector<int32>& corners = fFaces[size_t(f)].vertices;
		if (corners.size() <= 2)
			continue;
		const float* p0 = VertexAt(corners[0]);
		const float* p1 = VertexAt(corners[1]);
		const float* pl = VertexAt(corners.back());
		// The normal is the cross product of these two edges. For corners (0,0,0), (1,0,0) and
		// (0,1,0), a is (-1,0,0), b is (0,1,0) and the normal is (0,0,-1). Reversing the corner
		// order flips it.
		const float a[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
		const float b[3] = {pl[0] - p0[0], pl[1] - p0[1], pl[2] - p0[2]};
		float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
			a[0] * b[1] - a[1] * b[0]};
		const float length = std::sqrt(n[0] * n[0] + n[1] * n[1]
			+ n[2] * n[2]);
		// Corners on one line give length 0; the normal then stays zero instead of being divided
		// by it.
		if (length != 0) {
			for (float& each : n)
				each /= length;
		}
		memcpy(&fFaceNormals[size_t(f) * 3], n, sizeof(n));
	}

	// Face centres.
	for (int32 f = 0; f < faceCount; f++) {
		const std::vector<int32>& corners = fFaces[size_t(f)].vertices;
		if (corners.empty())
			continue;
		float* centre = &fFaceCenters[size_t(f) * 3];
		for (int32 index : corners) {
			const float* p = VertexAt(index);
			centre[0] += p[0];
			centre[1] += p[1];
			centre[2] += p[2];
		}
		for (int32 k = 0; k < 3; k++)
			centre[k] /= float(corners.size());
	}

	int32 corner = 0;
	if (fThreshold > 0) {
		// The faces around each vertex, in face order.
		const int32 vertexCount = CountVertices();
		// After counting and summing, the faces of vertex v lie in around from starts[v] up to,
		// but not including, starts[v + 1]. Vertices used 2, 1 and 3 times give 0, 2, 3, 6.
		std::vector<int32> starts(size_t(vertexCount) + 1, 0);
		for (const QV3DFace& face : fFaces) {
			for (int32 index : face.vertices)
				starts[size_t(index) + 1]++;
		}
		for (int32 v = 0; v < vertexCount; v++)
			starts[size_t(v) + 1] += starts[size_t(v)];
		// Separate write positions, because filling advances them while starts must keep marking
		// the ranges.
		std::vector<int32> filled(starts.begin(), starts.end() - 1);
		std::vector<int32> around(size_t(starts.back()));
		for (int32 f = 0; f < faceCount; f++) {
			for (int32 index : fFaces[size_t(f)].vertices)
				around[size_t(filled[size_t(index)]++)] = f;
		}
		// A neighbour is smoothed in when the angle between the unit
		// normals is within the threshold: the dot product is at or above
		// its cosine.
		const float limit = float(std::cos(3.1415927 * fThreshold / 180.0));
		for (int32 f = 0; f < faceCount; f++) {
			fFirstCorner[size_t(f)] = corner;
			const float* n = &fFaceNormals[size_t(f) * 3];
			for (int32 index : fFaces[size_t(f)].vertices) {
				float sum[3] = {n[0], n[1], n[2]};
				int32 count = 1;
				for (int32 i = starts[size_t(index)];
						i < starts[size_t(index) + 1]; i++) {
					const int32 g = around[size_t(i)];
					// The face's own normal is already in the sum and must not count twice.
					if (g == f)
						continue;
					const float* m = &fFaceNormals[size_t(g) * 3];
					// At a threshold of 45 degrees the limit is about 0.707. Faces 30 degrees
					// apart give 0.866 and blend; faces at a right angle give 0 and keep a sharp
					// edge, as on a cube.
					if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < limit)
						continue;
					sum[0] += m[0];
					sum[1] += m[1];
					sum[2] += m[2];
					count++;
				}
				float* out = &fCornerNormals[size_t(corner) * 3];
				for (int32 k = 0; k < 3; k++)
					out[k] = sum[k] / float(count);
				corner++;
			}
		}
	} else {
		// With a threshold of zero or less, each corner takes its face's normal and nothing is
		// smoothed.
		for (int32 f = 0; f < faceCount; f++) {
			fFirstCorner[size_t(f)] = corner;
			for (size_t k = 0; k < fFaces[size_t(f)].vertices.size(); k++) {
				memcpy(&fCornerNormals[size_t(corner) * 3],
					&fFaceNormals[size_t(f) * 3], 3 * sizeof(float));
				corner++;
			}
		}
	}

	// A radius of 0 (every vertex at the origin) leaves the scale alone.
	const float radius = Radius();
	// A radius of 4 gives a factor of 0.25. The normals stay valid because a uniform scale does
	// not turn them. The centres keep their unscaled values, which does not change their order by
	// depth.
	if (radius > 0)
		Scale(1.0f / radius);
}


QV3DNormal
QV3DObject::FaceNormal(int32 face) const
{
	QV3DNormal normal;
	if (face >= 0 && size_t(face) * 3 < fFaceNormals.size()) {
		normal.x = fFaceNormals[size_t(face) * 3];
		normal.y = fFaceNormals[size_t(face) * 3 + 1];
		normal.z = fFaceNormals[size_t(face) * 3 + 2];
	}
	return normal;
}


// Takes the running corner number over the whole mesh, that is, the face's first corner plus the
// position within the face. An index out of range returns the normal as constructed.
QV3DNormal
QV3DObject::CornerNormal(int32 corner) const
{
	QV3DNormal normal;
	if (corner >= 0 && size_t(corner) * 3 < fCornerNormals.size()) {
		normal.x = fCornerNormals[size_t(corner) * 3];
		normal.y = fCornerNormals[size_t(corner) * 3 + 1];
		normal.z = fCornerNormals[size_t(corner) * 3 + 2];
	}
	return normal;
}


// The largest distance from the origin, not from the middle of the mesh. Squares are compared, so
// one root is enough.
float
QV3DObject::Radius() const
{
	float largest = 0;
	for (size_t i = 0; i + 2 < fVertices.size(); i += 3) {
		const float d = fVertices[i] * fVertices[i]
			+ fVertices[i + 1] * fVertices[i + 1]
			+ fVertices[i + 2] * fVertices[i + 2];
		largest = std::max(largest, d);
	}
	return std::sqrt(largest);
}


// Changes the vertices only; normals and centres are left as they are.
void
QV3DObject::Scale(float factor)
{
	for (float& each : fVertices)
		each *= factor;
}


// Orders the faces by the depth of their centres under the model matrix m and the projection p.
// Initialize must have filled the centres for the current faces. Without both matrices, the faces
// keep their stored order.
void
QV3DObject::ComputeZbuf(const float* m, const float* p)
{
	const int32 count = CountFaces();
	fSortOrder.resize(size_t(count));
	for (int32 i = 0; i < count; i++)
		fSortOrder[size_t(i)] = i;
	if (count == 0 || m == nullptr || p == nullptr)
		return;
	std::vector<float> keys(static_cast<size_t>(count));
	for (int32 f = 0; f < count; f++) {
		const float* c = &fFaceCenters[size_t(f) * 3];
		// The matrices are stored by columns, as in OpenGL. The translation parts are left out:
		// they would add the same amount to each key and so not change the order.
		const float tx = m[0] * c[0] + m[4] * c[1] + m[8] * c[2];
		const float ty = m[1] * c[0] + m[5] * c[1] + m[9] * c[2];
		const float tz = m[2] * c[0] + m[6] * c[1] + m[10] * c[2];
		keys[size_t(f)] = p[2] * tx + p[6] * ty + p[10] * tz;
	}
	z_sort(fSortOrder.data(), count, keys.data());
}


// Sorts the face numbers in order by ascending key. The keys are looked up by face number and
// never move, so the recursion can pass part of order with the same keys.
void
QV3DObject::z_sort(int32* order, int32 count, const float* keys)
{
	if (count <= 1)
		return;
	// Up to four entries are sorted by simple exchanges, which also ends the recursion.
	if (count <= 4) {
		for (int32 i = 0; i < count; i++) {
			for (int32 j = i + 1; j < count; j++) {
				if (keys[order[j]] < keys[order[i]])
					std::swap(order[i], order[j]);
			}
		}
		return;
	}
	float smallest = keys[order[0]];
	float largest = smallest;
	for (int32 i = 1; i < count; i++) {
		smallest = std::min(smallest, keys[order[i]]);
		largest = std::max(largest, keys[order[i]]);
	}
	// Equal keys need no sorting, and going on would divide by a width of zero.
	if (!(smallest < largest))
		return;
	// A distribution into as many buckets as entries, each bucket sorted
	// again; linear for evenly spread depths.
	const double width = (double(largest) - smallest) / (count - 1);
	std::vector<int32> bucket(static_cast<size_t>(count));
	std::vector<int32> counts(size_t(count), 0);
	for (int32 i = 0; i < count; i++) {
		// Five entries with keys from 0 to 8 give a width of 2, so key 3 falls into bucket 1 and
		// key 8 into bucket 4. The clamp below guards against rounding at the ends.
		int32 b = int32((double(keys[order[i]]) - smallest) / width);
		b = std::min(std::max(b, 0), count - 1);
		bucket[size_t(i)] = b;
		counts[size_t(b)]++;
	}
	std::vector<int32> starts(size_t(count), 0);
	for (int32 b = 1; b < count; b++)
		starts[size_t(b)] = starts[size_t(b) - 1] + counts[size_t(b) - 1];
	// The entries are read from a copy, since placing them overwrites order.
	std::vector<int32> copy(order, order + count);
	std::vector<int32> next(starts);
	for (int32 i = 0; i < count; i++)
		order[next[size_t(bucket[size_t(i)])]++] = copy[size_t(i)];
	// The buckets already follow one another by key, so sorting inside each finishes the job. The
	// smallest and largest keys lie in different buckets, so each bucket is smaller than the
	// whole.
	for (int32 b = 0; b < count; b++) {
		if (counts[size_t(b)] > 1)
			z_sort(order + starts[size_t(b)], counts[size_t(b)], keys);
	}
}


// Tells whether the file is one that Create3DObject can handle. A path that is null or cannot be
// opened gives false.
bool
QV3DObject::Check(const char* path)
{
	QVBinFile file;
	if (path == nullptr || !file.Open(path, QV_BIN_READ))
		return false;
	const bool result = QVLightWaveObject::Check(&file);
	file.Close();
	return result;
}


// Returns an object with nothing read yet, or null for an unsupported file. The caller owns it and
// must call Read to fill it.
QV3DObject*
QV3DObject::Create3DObject(const char* path)
{
	return Check(path) ? new QVLightWaveObject() : nullptr;
}
