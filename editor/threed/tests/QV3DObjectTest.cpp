// The mesh: its archive and the checks of a restore, normals, smoothing
// across edges, the unit scale and the face order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "QV3DObject.h"
#include "QVMessage.h"

namespace {

// One face as the archive stores it: a material index, then the corners as vertex indexes. Neither
// is checked here, so a test can pass values outside the lists on purpose.
struct Face {
	int32 material;
	std::vector<int32> vertices;
};

// An archive of a mesh with the given items; counts default to the lists'.
QVMessage
mesh_archive(const std::vector<float>& vertices,
	const std::vector<Face>& faces, int32 materials = 1)
{
	QVMessage archive(uint32(0));
	archive.AddInt32("3D:Material", materials);
	// Each material takes 256 bytes of name and nine floats. With no materials only the count is
	// stored and both raw items are left out.
	if (materials > 0) {
		std::vector<uint8> names(size_t(materials) * 256, 0);
		std::vector<float> values(size_t(materials) * 9, 0.5f);
		archive.AddData("3D:MaterialNames", 'RAWT', names.data(),
			int32(names.size()));
		archive.AddData("3D:Material", 'RAWT', values.data(),
			int32(values.size() * 4));
	}
	archive.AddInt32("3D:Vertex", int32(vertices.size() / 3));
	archive.AddData("3D:Vertex", 'RAWT', vertices.data(),
		int32(vertices.size() * 4));
	// Faces are packed end to end as material, corner count, indexes. {0, {0, 1, 2}} and {1, {0,
	// 2, 3}} become 0 3 0 1 2 1 3 0 2 3, so a face is found only by stepping over the corner
	// counts before it.
	std::vector<int32> data;
	for (const Face& face : faces) {
		data.push_back(face.material);
		data.push_back(int32(face.vertices.size()));
		data.insert(data.end(), face.vertices.begin(), face.vertices.end());
	}
	archive.AddInt32("3D:Faces", int32(faces.size()));
	archive.AddData("3D:Faces", 'RAWT', data.data(), int32(data.size() * 4));
	return archive;
}


TEST(MeshTest, TriangleNormalAndUnitScale)
{
	QVMessage triangle = mesh_archive({0, 0, 0, 1, 0, 0, 0, 1, 0},
		{{0, {0, 1, 2}}});
	QV3DObject mesh(&triangle);
	EXPECT_TRUE(mesh.IsLoaded());
	// The archive holds no threshold, so this is the default a restore falls back on.
	EXPECT_EQ(45.0f, mesh.Treshold());
	const QV3DNormal n = mesh.FaceNormal(0);
	EXPECT_FLOAT_EQ(0, n.x);
	EXPECT_FLOAT_EQ(0, n.y);
	// The corners run counter-clockwise seen from +z, where a right-handed cross product gives +1.
	// The mesh's normals point the other way.
	EXPECT_FLOAT_EQ(-1, n.z);

	// The farthest vertex, (3, 4, 0), lies 5 from the origin, so every coordinate is divided by 5:
	// 3 becomes 0.6, 4 becomes 0.8 and 1 becomes 0.2.
	QVMessage far = mesh_archive({3, 4, 0, 1, 0, 0, 0, 1, 0},
		{{0, {0, 1, 2}}});
	QV3DObject scaled(&far);
	EXPECT_FLOAT_EQ(0.6f, scaled.VertexAt(0)[0]);
	EXPECT_FLOAT_EQ(0.8f, scaled.VertexAt(0)[1]);
	EXPECT_FLOAT_EQ(0.2f, scaled.VertexAt(1)[0]);

	// Every vertex at the origin: no scale, no failure.
	QVMessage flat = mesh_archive({0, 0, 0, 0, 0, 0, 0, 0, 0},
		{{0, {0, 1, 2}}, {0, {0, 1}}});
	QV3DObject point(&flat);
	EXPECT_EQ(0.0f, point.Radius());
	// Two corners span no plane; the normal must come out as zero here, not as a NaN from dividing
	// by a zero length.
	EXPECT_FLOAT_EQ(0, point.FaceNormal(1).z);
}


TEST(MeshTest, RestoreChecksCountsAndIndexes)
{
	// With two materials and three vertices, the indexes -1 and 2, -5 and 7 miss their lists on
	// both sides. Each becomes 0, and the face keeps its three corners.
	QVMessage archive = mesh_archive({0, 0, 0, 1, 0, 0, 0, 1, 0},
		{{-1, {0, 1, 2}}, {2, {0, -5, 7}}}, 2);
	QV3DObject mesh(&archive);
	ASSERT_EQ(2, mesh.CountFaces());
	EXPECT_EQ(0, mesh.FaceAt(0).material);
	EXPECT_EQ(0, mesh.FaceAt(1).material);
	EXPECT_EQ((std::vector<int32>{0, 0, 0}), mesh.FaceAt(1).vertices);

	QVMessage negative = mesh_archive({0, 0, 0}, {});
	// Only the count is changed; the vertex data and the one material stay intact. A negative
	// count still leaves the whole mesh empty, its materials included.
	negative.ReplaceInt32("3D:Vertex", -1);
	QV3DObject empty(&negative);
	EXPECT_FALSE(empty.IsLoaded());
	EXPECT_EQ(0, empty.CountVertices());
	EXPECT_EQ(0, empty.CountMaterials());

	// Counts beyond their raw items are cut to them; a corner count beyond
	// the face item as well.
	QVMessage huge = mesh_archive({0, 0, 0, 1, 0, 0, 0, 1, 0},
		{{0, {0, 1, 2}}});
	// 1 << 30 fits an int32, but times the 12 bytes of a vertex it is a multiple of 2^32. A size
	// computed in 32 bits would wrap to 0 and seem to fit the item.
	huge.ReplaceInt32("3D:Vertex", 1 << 30);
	huge.ReplaceInt32("3D:Faces", 1 << 30);
	huge.ReplaceInt32("3D:Material", 1 << 30);
	// The first face claims 1000000 corners, but only two values follow its header, so it gets
	// two. Nothing remains for the second face, which is kept without corners; 16 bytes have room
	// for two headers of 8 bytes.
	std::vector<int32> corners = {0, 1000000, 0, 1};
	huge.ReplaceData("3D:Faces", 'RAWT', corners.data(), 16);
	QV3DObject cut(&huge);
	EXPECT_EQ(3, cut.CountVertices());
	EXPECT_EQ(1, cut.CountMaterials());
	ASSERT_EQ(2, cut.CountFaces());
	EXPECT_EQ(2u, cut.FaceAt(0).vertices.size());
	EXPECT_TRUE(cut.FaceAt(1).vertices.empty());
}


TEST(MeshTest, ArchiveRoundTrip)
{
	QVMessage source = mesh_archive({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
		{{0, {0, 1, 2}}, {1, {0, 2, 3}}}, 2);
	// A value other than the default 45, so that a threshold lost on the way shows up.
	source.AddFloat("3D:Treshold", 30.0f);
	QV3DObject mesh(&source);
	QVMessage archive(uint32(0));
	mesh.Archive(&archive);
	int32 materials = 0;
	ASSERT_TRUE(archive.FindInt32("3D:Material", &materials));
	EXPECT_EQ(2, materials);
	const void* data = nullptr;
	int32 size = 0;
	ASSERT_TRUE(archive.FindData("3D:Material", 'RAWT', &data, &size));
	ASSERT_EQ(72, size);
	const uint8* bytes = static_cast<const uint8*>(data);
	// Two materials of nine floats make 72 bytes. Bytes 64 to 71 are the last two floats of the
	// second material: the source had 0.5 there, and Archive writes zeros.
	EXPECT_EQ(std::vector<uint8>(8, 0), std::vector<uint8>(bytes + 64,
		bytes + 72));
	float first = 0;
	memcpy(&first, bytes, 4);
	EXPECT_EQ(0.5f, first);

	QV3DObject restored(&archive);
	EXPECT_EQ(30.0f, restored.Treshold());
	EXPECT_EQ(mesh.CountVertices(), restored.CountVertices());
	EXPECT_EQ(mesh.CountCorners(), restored.CountCorners());
	for (int32 f = 0; f < 2; f++) {
		EXPECT_EQ(mesh.FaceAt(f).vertices, restored.FaceAt(f).vertices);
		EXPECT_EQ(mesh.FaceAt(f).material, restored.FaceAt(f).material);
	}
	// Already at unit radius: the vertices come back as they were.
	for (int32 v = 0; v < 4; v++)
		EXPECT_FLOAT_EQ(mesh.VertexAt(v)[0], restored.VertexAt(v)[0]);
}


// Two triangles sharing the edge (0,0,0)-(1,0,0), folded by an angle:
// their corners on the edge are smoothed within the threshold only.
TEST(MeshTest, SmoothingWithinTheThreshold)
{
	const struct {
		double fold;	// degrees between the two faces' normals
		float threshold;
		bool smoothed;
	} cases[] = {{30, 45, true}, {60, 45, false}, {44, 45, true},
		{10, 0, false}, {80, 90, true}};
	for (const auto& test : cases) {
		const double a = test.fold * M_PI / 180.0;
		// At fold 0 the fourth vertex is (0, -1, 0), in the plane of the first triangle. The
		// second face runs 0, 3, 1, crossing the shared edge against the first, so the normals
		// agree at 0 and part by exactly the fold. All vertices lie within unit radius, so scaling
		// changes nothing.
		QVMessage archive = mesh_archive({0, 0, 0, 1, 0, 0, 0, 1, 0, 0,
			float(-std::cos(a)), float(-std::sin(a))},
			{{0, {0, 1, 2}}, {0, {0, 3, 1}}});
		archive.AddFloat("3D:Treshold", test.threshold);
		QV3DObject mesh(&archive);
		const QV3DNormal face = mesh.FaceNormal(0);
		// Corner 0 of the first face is vertex 0, on the shared edge. Smoothing blends in the
		// other face's normal, so a difference from the face normal shows that it took place.
		const QV3DNormal corner = mesh.CornerNormal(mesh.FirstCorner(0));
		const bool same = std::fabs(face.x - corner.x) < 1e-6
			&& std::fabs(face.y - corner.y) < 1e-6
			&& std::fabs(face.z - corner.z) < 1e-6;
		EXPECT_EQ(test.smoothed, !same) << test.fold << " at "
			<< test.threshold;
		// The corner away from the edge keeps its face's normal.
		const QV3DNormal apart = mesh.CornerNormal(mesh.FirstCorner(0) + 2);
		EXPECT_FLOAT_EQ(face.z, apart.z);
	}
}


TEST(MeshTest, FacesSortByDepth)
{
	std::vector<int32> order = {0, 1, 2, 3};
	const float keys[] = {3, 1, 2, 0};
	// The keys are looked up by face index, not by position: face 3 has the smallest key, 0, and
	// comes first, while face 0 with key 3 comes last.
	QV3DObject::z_sort(order.data(), 4, keys);
	EXPECT_EQ((std::vector<int32>{3, 1, 2, 0}), order);

	std::vector<int32> same = {0, 1, 2, 3, 4, 5, 6};
	const float equal[7] = {};
	QV3DObject::z_sort(same.data(), 7, equal);
	EXPECT_EQ((std::vector<int32>{0, 1, 2, 3, 4, 5, 6}), same);

	// The fixed seed repeats the same keys at every run. Every tenth key is 0.25, which mixes 100
	// equal keys into the random ones.
	std::mt19937 random(7);
	std::uniform_real_distribution<float> depth(-1, 1);
	std::vector<float> many(1000);
	std::vector<int32> all(1000);
	for (int32 i = 0; i < 1000; i++) {
		many[size_t(i)] = i % 10 == 0 ? 0.25f : depth(random);
		all[size_t(i)] = i;
	}
	QV3DObject::z_sort(all.data(), 1000, many.data());
	for (size_t i = 1; i < all.size(); i++)
		ASSERT_LE(many[size_t(all[i - 1])], many[size_t(all[i])]) << i;

	// The identity matrices order by the centres' z.
	QVMessage archive = mesh_archive({0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, -1,
		1, 0, -1, 0, 1, -1}, {{0, {0, 1, 2}}, {0, {3, 4, 5}}});
	QV3DObject mesh(&archive);
	const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
		1};
	// The face centres lie at z 1 and -1 before scaling, which keeps their order. The smaller z
	// comes first, hence face 1 before face 0.
	mesh.ComputeZbuf(identity, identity);
	EXPECT_EQ((std::vector<int32>{1, 0}), mesh.SortOrder());
}

}	// namespace
