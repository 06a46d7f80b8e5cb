// links: vellumix3d PkgConfig::ASSIMP
// Speed of the 3D objects:
// - reading a generated object file of 100,000 faces (a grid of triangles)
//   into a mesh, against assimp importing the same bytes in the same passes
//   without post-processing ("ratio" is ours over assimp's; "assimp_scene"
//   is 1 when assimp built a scene); the normals, centres and scale
//   (Initialize) are timed apart as "normals_ms";
// - rendering meshes of 1,000, 10,000 and 50,000 faces into 512 x 512,
//   lit and in the drag-time draft mode (flat colour from 1,000 faces, a
//   wire frame from 50,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "../editor/threed/tests/LightWaveWriter.h"
#include "PeerRatio.h"
#include "QV3DLayer.h"
#include "QV3DObject.h"
#include "QVLightWaveObject.h"
#include "QVMessage.h"

namespace {

typedef std::chrono::steady_clock Clock;

void
BM_ReadObjectFile(benchmark::State& state)
{
	// 250 x 200 cells of two triangles: 100,000 faces.
	const lwo_test::Bytes file = lwo_test::grid(250, 200);
	Clock::duration ours{};
	Clock::duration theirs{};
	Clock::duration normals{};
	bool scene = false;
	for (auto _ : state) {
		Clock::time_point start = Clock::now();
		QVLightWaveObject mesh;
		mesh.ReadBuffer(file.data(), file.size());
		ours += Clock::now() - start;
		benchmark::DoNotOptimize(mesh.CountFaces());
		start = Clock::now();
		mesh.Initialize();
		normals += Clock::now() - start;

		start = Clock::now();
		Assimp::Importer importer;
		const aiScene* read = importer.ReadFileFromMemory(file.data(),
			file.size(), 0, "lwo");
		theirs += Clock::now() - start;
		scene = read != nullptr;
		benchmark::DoNotOptimize(read);
	}
	ReportPeerRatio(state, ours, theirs, "assimp_ms");
	state.counters["normals_ms"] = std::chrono::duration<double, std::milli>(
		normals).count() / double(state.iterations());
	state.counters["assimp_scene"] = scene ? 1 : 0;
}
BENCHMARK(BM_ReadObjectFile)->Unit(benchmark::kMillisecond);


// A mesh of `faces` small triangles spread over the unit sphere's box.
QVMessage
spread_mesh(int32 faces)
{
	QVMessage archive(uint32(0));
	std::vector<float> vertices;
	std::vector<int32> data;
	uint32 seed = 12345;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return float((seed >> 8) & 0xffff) / 65535.0f - 0.5f;
	};
	for (int32 i = 0; i < faces; i++) {
		const float x = next();
		const float y = next();
		const float z = next();
		vertices.insert(vertices.end(), {x, y, z, x + 0.02f, y, z, x,
			y + 0.02f, z + 0.01f});
		data.insert(data.end(), {0, 3, 3 * i, 3 * i + 1, 3 * i + 2});
	}
	const float material[9] = {0.8f, 0.3f, 0.2f, 0, 1, 0.2f, 0, 0, 0};
	archive.AddInt32("3D:Material", 1);
	archive.AddData("3D:Material", 'RAWT', material, sizeof(material));
	archive.AddInt32("3D:Vertex", 3 * faces);
	archive.AddData("3D:Vertex", 'RAWT', vertices.data(),
		int32(vertices.size() * 4));
	archive.AddInt32("3D:Faces", faces);
	archive.AddData("3D:Faces", 'RAWT', data.data(), int32(data.size() * 4));
	return archive;
}

void
BM_Render(benchmark::State& state)
{
	QVMessage archive = spread_mesh(int32(state.range(0)));
	QV3DLayer layer(&archive);
	if (state.range(1) != 0) {
		// A press in local editing starts the drag-time drawing.
		layer.SetObjectMode(QV_OBJECT_LOCAL, true);
		layer.MouseDown(QVPoint<double>(1, 1), 1, 1, 0);
	}
	float turn = 0;
	for (auto _ : state) {
		layer.Render(QVRect<int32>(0, 0, 511, 511), turn, turn * 0.5f, 0);
		turn += 1;
	}
	state.counters["mode"] = layer.DrawingMode();
	state.counters["faces"] = double(state.range(0));
}
BENCHMARK(BM_Render)->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
	->ArgNames({"faces", "draft"})->Unit(benchmark::kMillisecond);

}	// namespace
