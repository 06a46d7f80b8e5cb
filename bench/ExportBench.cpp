// The export windows' work without their windows: "Update Size" of a
// 1920 x 1080 picture (the handler's whole export into a temporary file,
// as GuessSize does it) as a 256-colour GIF (aim: under 1 s) and as PNG
// (aim: under 0.5 s), and the roll-over export of three 640 x 480 frames
// (three GIFs and the page; aim: under 1 s). The pictures are smooth ramps
// with noise, made outside the timing. The same PNG export through the
// platform's PNG translator stands beside the PNG handler's (aim: at most
// 1.2 times its time).
// links: vellumixexport
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "PathMapping.h"
#include "QVDocument.h"
#include "QVGifIO.h"
#include "QVMessage.h"
#include "QVPngIO.h"
#include "QVRaster.h"
#include "QVRollOverOutput.h"
#include "QVTranslatorIO.h"

namespace {

QVRaster*
MakePicture(int32 width, int32 height, uint32 seed)
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, width - 1, height - 1),
		nullptr, QV_RGBA_COLOR_SPACE, false);
	uint8* bits = static_cast<uint8*>(raster->Bits());
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(bits
			+ int64(y) * raster->BytesPerRow());
		for (int32 x = 0; x < width; x++) {
			seed = seed * 1664525u + 1013904223u;
			const int noise = int((seed >> 24) % 17) - 8;
			auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
			const double fx = double(x) / width;
			const double fy = double(y) / height;
			const int r = clamp(int(255 * fx) + noise);
			const int g = clamp(int(255 * (0.5 + 0.5 * std::sin(6.0 * fx
				+ 3.0 * fy))) + noise);
			const int b = clamp(int(255 * (1.0 - fy)) + noise);
			row[x] = 0xFF000000u | uint32(r) << 16 | uint32(g) << 8 | uint32(b);
		}
	}
	return raster;
}


// A document whose view shows a copy of one picture.
class PictureDocument : public QVDocument {
public:
	explicit PictureDocument(QVRaster* picture) : fPicture(picture)
	{
		SetCanvasFrame(picture->Bounds());
	}
	QVRaster* ExportRaster(int32) override
	{
		QVRaster* copy = new QVRaster(fPicture->Bounds(), nullptr,
			QV_RGBA_COLOR_SPACE, false);
		for (int32 y = 0; y < fPicture->Height(); y++) {
			memcpy(static_cast<uint8*>(copy->Bits()) + y * copy->BytesPerRow(),
				static_cast<uint8*>(fPicture->Bits())
					+ y * fPicture->BytesPerRow(),
				size_t(fPicture->Width()) * 4);
		}
		return copy;
	}

private:
	QVRaster* fPicture;
};


struct Root {
	std::string root;
	Root()
	{
		char folder[] = "/tmp/vellumix-export-bench-XXXXXX";
		root = mkdtemp(folder);
		PathMapping::SetRootForTesting(root.c_str());
		mkdir((root + "/boot").c_str(), 0755);
		mkdir((root + "/boot/home").c_str(), 0755);
	}
	~Root()
	{
		PathMapping::SetRootForTesting(nullptr);
		const std::string command = "rm -rf '" + root + "'";
		if (system(command.c_str()) != 0)
			fprintf(stderr, "could not remove %s\n", root.c_str());
	}
};


// Update Size of a 1920 x 1080 picture through one writer with these
// parameters.
void
UpdateSize(benchmark::State& state, QVRasterStillIO& writer, QVMessage& params)
{
	Root root;
	QVRaster* picture = MakePicture(1920, 1080, 7);
	PictureDocument document(picture);
	int32 bytes = 0;
	for (auto _ : state)
		bytes = writer.GuessSize(nullptr, &document, 0, &params, nullptr);
	state.counters["bytes"] = bytes;
	delete picture;
}


void
BM_UpdateSizeGif(benchmark::State& state)
{
	QVSimpleGifIO gif;
	QVMessage params;
	params.AddInt32("ra_nb_colors", 256);
	UpdateSize(state, gif, params);
}
BENCHMARK(BM_UpdateSizeGif)->Unit(benchmark::kMillisecond);


void
BM_UpdateSizePng(benchmark::State& state)
{
	QVPngIO png;
	QVMessage params;
	UpdateSize(state, png, params);
}
BENCHMARK(BM_UpdateSizePng)->Unit(benchmark::kMillisecond);


void
BM_UpdateSizePngTranslator(benchmark::State& state)
{
	QVList<QVRasterIO*> translators(nullptr, 8);
	QVTranslatorIO::InstantiateMultiple(translators);
	QVRasterStillIO* png = nullptr;
	for (int32 i = 0; i < translators.CountItems(); i++) {
		if (strcmp(translators.ItemAt(i)->MimeType(), "image/png") == 0)
			png = dynamic_cast<QVRasterStillIO*>(translators.ItemAt(i));
	}
	QVMessage params;
	if (png != nullptr)
		UpdateSize(state, *png, params);
	else
		state.SkipWithError("no PNG translator");
	for (int32 i = translators.CountItems() - 1; i >= 0; i--)
		delete translators.ItemAt(i);
}
BENCHMARK(BM_UpdateSizePngTranslator)->Unit(benchmark::kMillisecond);


void
BM_RollOverThreeFrames(benchmark::State& state)
{
	Root root;
	std::vector<QVRaster*> frames;
	for (uint32 i = 0; i < 3; i++)
		frames.push_back(MakePicture(640, 480, 11 + i));
	const std::vector<QVRollOverOutput::Event> events = {
		{ "onMouseOut", true, frames[0] },
		{ "onMouseOver", false, frames[1] },
		{ "onclick", false, frames[2] },
	};
	QVSimpleGifIO gif;
	for (auto _ : state) {
		std::string failures;
		if (!QVRollOverOutput::Generate(&gif, "/boot/home",
				"/boot/home/roll.html", events, nullptr, nullptr, &failures))
			state.SkipWithError(failures.c_str());
	}
	for (QVRaster* frame : frames)
		delete frame;
}
BENCHMARK(BM_RollOverThreeFrames)->Unit(benchmark::kMillisecond);

}	// namespace
