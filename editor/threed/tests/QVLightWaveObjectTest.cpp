// The object file reader: chunks and their padding, points, surface names,
// polygons with detail polygons, surface values, refused and damaged files,
// and a cross-check of our fixtures' counts by assimp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "LightWaveWriter.h"
#include "QVBinFile.h"
#include "QVLightWaveObject.h"

using namespace lwo_test;

namespace {

bool
read(QVLightWaveObject& mesh, const Bytes& bytes)
{
	return mesh.ReadBuffer(bytes.data(), bytes.size());
}

std::string
temp_path(const char* name)
{
	return std::string(testing::TempDir()) + "/" + std::to_string(getpid())
		+ "-" + name;
}


TEST(LightWaveObjectTest, CubeFixture)
{
	QVLightWaveObject mesh;
	ASSERT_TRUE(read(mesh, cube()));
	EXPECT_TRUE(mesh.IsLoaded());
	EXPECT_EQ(8, mesh.CountVertices());
	EXPECT_EQ(6, mesh.CountFaces());
	EXPECT_EQ(1, mesh.CountMaterials());
	EXPECT_EQ(24, mesh.CountCorners());
	EXPECT_STREQ("Cube", mesh.MaterialAt(0).name);
	EXPECT_FLOAT_EQ(1.0f, mesh.MaterialAt(0).red);
	EXPECT_FLOAT_EQ(40 / 255.0f, mesh.MaterialAt(0).green);
	EXPECT_FLOAT_EQ(1.0f, mesh.MaterialAt(0).diffuse);
	EXPECT_EQ(0, mesh.FaceAt(5).material);
	// Scaled to unit radius.
	EXPECT_NEAR(1.0f, mesh.Radius(), 1e-6);

	// From a file, through the factory.
	const std::string path = temp_path("cube.lwo");
	ASSERT_TRUE(write_file(path, cube()));
	EXPECT_TRUE(QV3DObject::Check(path.c_str()));
	QV3DObject* made = QV3DObject::Create3DObject(path.c_str());
	ASSERT_NE(nullptr, made);
	EXPECT_TRUE(made->Read(path.c_str()));
	EXPECT_EQ(6, made->CountFaces());
	delete made;
	unlink(path.c_str());
}


TEST(LightWaveObjectTest, ChunksPaddingAndSurfaces)
{
	Bytes chunks;
	// An unknown chunk of odd size, with its pad byte.
	put_chunk(chunks, "JUNK", {1, 2, 3});
	put_chunk(chunks, "PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}));
	Bytes names;
	put_s0(names, "Default");	// 7 characters: 8 bytes, no pad
	put_s0(names, "Two");		// 4 bytes
	put_s0(names, "Four");		// 5 bytes and a pad
	EXPECT_EQ(18u, names.size());
	put_chunk(chunks, "SRFS", names);
	Bytes pols = polygons({{0, 1, 2}}, 1);
	// A polygon of surface -2 with one detail polygon, then one of 3.
	put_u2(pols, 3);
	put_u2(pols, 2);
	put_u2(pols, 1);
	put_u2(pols, 0);
	put_u2(pols, uint16_t(int16_t(-2)));
	put_u2(pols, 1);
	Bytes detail = polygons({{0, 1, 2}}, 1);
	pols.insert(pols.end(), detail.begin(), detail.end());
	Bytes last = polygons({{0, 2, 1}}, 3);
	pols.insert(pols.end(), last.begin(), last.end());
	put_chunk(chunks, "POLS", pols);
	Bytes surface;
	put_s0(surface, "Two");
	put_sub(surface, "COLR", {255, 128, 0, 0});
	put_sub(surface, "XTRA", {9, 9, 9});	// skipped with its pad byte
	Bytes fixed;
	put_u2(fixed, 128);
	put_sub(surface, "DIFF", fixed);
	Bytes real;
	put_f4(real, 0.75f);
	put_sub(surface, "VDIF", real);
	put_sub(surface, "SPEC", fixed);
	put_chunk(chunks, "SURF", surface);

	QVLightWaveObject mesh;
	ASSERT_TRUE(read(mesh, form(chunks)));
	EXPECT_EQ(3, mesh.CountVertices());
	ASSERT_EQ(3, mesh.CountMaterials());
	EXPECT_STREQ("Default", mesh.MaterialAt(0).name);
	EXPECT_STREQ("Two", mesh.MaterialAt(1).name);
	EXPECT_STREQ("Four", mesh.MaterialAt(2).name);
	ASSERT_EQ(3, mesh.CountFaces());
	EXPECT_EQ(0, mesh.FaceAt(0).material);
	EXPECT_EQ(1, mesh.FaceAt(1).material);
	EXPECT_EQ(2, mesh.FaceAt(2).material);
	const QV3DMaterial& two = mesh.MaterialAt(1);
	EXPECT_FLOAT_EQ(1.0f, two.red);
	EXPECT_NEAR(0.502f, two.green, 0.001f);
	EXPECT_FLOAT_EQ(0.0f, two.blue);
	EXPECT_FLOAT_EQ(0.75f, two.diffuse);
	EXPECT_FLOAT_EQ(0.5f, two.specular);
}


TEST(LightWaveObjectTest, PointCountsAndIndexesOutsideTheLists)
{
	Bytes chunks;
	put_chunk(chunks, "PNTS", points({0, 0, 0, 3, 4, 0, 0, 1, 0}));
	Bytes names;
	put_s0(names, "Only");
	put_chunk(chunks, "SRFS", names);
	// Vertex 7 and surface 5 name nothing.
	put_chunk(chunks, "POLS", polygons({{0, 7, 2}}, 5));
	QVLightWaveObject mesh;
	ASSERT_TRUE(read(mesh, form(chunks)));
	EXPECT_EQ(3, mesh.CountVertices());
	EXPECT_EQ((std::vector<int32>{0, 0, 2}), mesh.FaceAt(0).vertices);
	EXPECT_EQ(0, mesh.FaceAt(0).material);

	// No points: nothing allocated, nothing drawn, no failure.
	Bytes empty;
	put_chunk(empty, "PNTS", {});
	put_chunk(empty, "POLS", polygons({{0, 1, 2}}, 1));
	QVLightWaveObject none;
	ASSERT_TRUE(read(none, form(empty)));
	EXPECT_EQ(0, none.CountVertices());
	EXPECT_EQ(0, none.FaceAt(0).vertices[1]);
}


TEST(LightWaveObjectTest, RefusedAndDamagedFiles)
{
	const Bytes good = cube();
	QVLightWaveObject mesh;
	EXPECT_FALSE(read(mesh, form({}, "LWO2")));
	Bytes notForm = good;
	notForm[0] = 'X';
	EXPECT_FALSE(read(mesh, notForm));

	// Every truncation ends with false (or a shorter mesh), never a read
	// past the end.
	for (size_t size = 0; size < good.size(); size++) {
		Bytes cut(good.begin(), good.begin() + long(size));
		QVLightWaveObject partial;
		if (!read(partial, cut))
			EXPECT_FALSE(partial.IsLoaded());
	}

	const struct {
		uint32_t size;
		const char* what;
	} sizes[] = {{0xfffffff0u, "negative"}, {0x7ffffff0u, "huge"},
		{1000, "beyond the file"}};
	for (const auto& test : sizes) {
		Bytes chunks;
		put_id(chunks, "PNTS");
		put_u4(chunks, test.size);
		chunks.insert(chunks.end(), 24, 0);
		QVLightWaveObject damaged;
		EXPECT_FALSE(read(damaged, form(chunks))) << test.what;
		EXPECT_EQ(0, damaged.CountVertices());
	}

	// A surface name without its NUL ends at its chunk's end.
	Bytes chunks;
	Bytes names(10, 'a');
	put_chunk(chunks, "SRFS", names);
	QVLightWaveObject unterminated;
	ASSERT_TRUE(read(unterminated, form(chunks)));
	ASSERT_EQ(1, unterminated.CountMaterials());
	EXPECT_STREQ("aaaaaaaaaa", unterminated.MaterialAt(0).name);

	// A polygon count running past its chunk.
	Bytes pols;
	put_u2(pols, 40);
	put_u2(pols, 0);
	Bytes bad;
	put_chunk(bad, "PNTS", points({0, 0, 0}));
	put_chunk(bad, "POLS", pols);
	QVLightWaveObject overrun;
	EXPECT_FALSE(read(overrun, form(bad)));
	EXPECT_FALSE(overrun.IsLoaded());
}


TEST(LightWaveObjectTest, StringsArePaddedAndCut)
{
	const std::string path = temp_path("strings.bin");
	Bytes bytes;
	put_s0(bytes, "Four");
	put_s0(bytes, std::string(300, 'x'));
	ASSERT_TRUE(write_file(path, bytes));
	QVBinFile file;
	ASSERT_TRUE(file.Open(path.c_str(), QV_BIN_READ));
	char buffer[256];
	EXPECT_EQ(6, fget_string(&file, buffer));
	EXPECT_STREQ("Four", buffer);
	EXPECT_EQ(302, fget_string(&file, buffer));
	EXPECT_EQ(std::string(255, 'x'), buffer);
	file.Close();
	unlink(path.c_str());
}


// assimp reads our fixtures with the same counts.
TEST(LightWaveObjectTest, AssimpReportsTheSameCounts)
{
	if (system("command -v assimp > /dev/null 2>&1") != 0)
		GTEST_SKIP() << "assimp is not installed";
	const struct {
		const char* name;
		Bytes bytes;
		int vertices, faces;
	} fixtures[] = {{"cube.lwo", cube(), 24, 6}, {"grid.lwo", grid(4, 3), 72,
		24}};
	for (const auto& fixture : fixtures) {
		const std::string path = temp_path(fixture.name);
		ASSERT_TRUE(write_file(path, fixture.bytes));
		QVLightWaveObject mesh;
		ASSERT_TRUE(mesh.Read(path.c_str()));
		// assimp counts a vertex per face corner.
		EXPECT_EQ(fixture.vertices, mesh.CountCorners());
		EXPECT_EQ(fixture.faces, mesh.CountFaces());
		const std::string command = "assimp info '" + path + "' 2>/dev/null";
		FILE* pipe = popen(command.c_str(), "r");
		ASSERT_NE(nullptr, pipe);
		std::string output;
		char line[512];
		while (fgets(line, sizeof(line), pipe) != nullptr)
			output += line;
		pclose(pipe);
		if (output.find("Failed to load file") != std::string::npos) {
			unlink(path.c_str());
			// The assimp of this machine builds no scene from any LWOB
			// file; there is nothing to compare with.
			GTEST_SKIP() << "assimp cannot load " << fixture.name << ": "
				<< output;
		}
		auto number_after = [&](const char* label) {
			const size_t at = output.find(label);
			return at == std::string::npos ? -1
				: atoi(output.c_str() + output.find(':', at) + 1);
		};
		EXPECT_EQ(fixture.faces, number_after("Faces")) << output;
		EXPECT_EQ(mesh.CountCorners(), number_after("Vertices")) << output;
		unlink(path.c_str());
	}
}

}	// namespace
