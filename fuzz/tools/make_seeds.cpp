// Writes the seed inputs of the archive and settings harnesses with the
// project's own writers, so that the kept corpus starts from real files:
//   fuzz_make_seeds <corpus folder>
// Run it again after a writer's format changes.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "File.h"
#include "PathMapping.h"
#include "QVGammaCorrection.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVPattern.h"
#include "QVRaster.h"
#ifdef SEEDS_WITH_LAYERS
#include "QVCacheLayer.h"
#include "QVObjectLayer.h"
#include "QVUserLayer.h"
#endif

namespace {

std::string gCorpus;

void WriteFlat(const std::string& name, const QVMessage& message)
{
	std::vector<char> flat(message.FlattenedSize());
	int32 size = static_cast<int32>(flat.size());
	message.Flatten(flat.data(), &size);
	std::string path = gCorpus + "/" + name;
	mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr) {
		perror(name.c_str());
		return;
	}
	fwrite(flat.data(), 1, size, file);
	fclose(file);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
		return 2;
	}
	gCorpus = argv[1];
	// Files written through the virtual file system land in the corpus.
	PathMapping::SetRootForTesting(gCorpus.c_str());

	{
		QVRaster raster(QVRect<int32>(0, 0, 3, 2), "seed");
		uint32* bits = static_cast<uint32*>(raster.Bits());
		for (int32 i = 0; i < raster.BitsLength() / 4; i++)
			bits[i] = 0xff000000u | (i * 0x102030u);
		QVMessage archive;
		raster.Archive(&archive);
		WriteFlat("qvraster/rgba-4x3.flat", archive);
	}
	{
		QVPattern plain(4, 2);
		QVMessage archive;
		plain.ArchiveIn(&archive);
		WriteFlat("pattern/plain-4x2.flat", archive);
		unsigned char* data = static_cast<unsigned char*>(malloc(3 * 3 * 4));
		for (int i = 0; i < 36; i++)
			data[i] = static_cast<unsigned char>(i * 7);
		QVPattern turned(3, 3, 0.5, QVPoint<double>(1, 1), 2.0, 0.5, data);
		QVMessage turnedArchive;
		turned.ArchiveIn(&turnedArchive);
		WriteFlat("pattern/turned-3x3.flat", turnedArchive);
	}
	{
		QVGradientContainer container("seed");
		container.SetGradientType(GRADIENT_SQUARE);
		QVMessage archive;
		container.Archive(&archive);
		WriteFlat("gradient_archive/square.flat", archive);
		{
			mkdir((gCorpus + "/gradient_file").c_str(), 0755);
			BFile file("/gradient_file/square.grad", B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
			container.Save(&file);
		}
		delete container.GetGradient();
	}
	{
		QVGammaCorrection gamma;
		gamma.SetRed(1.8);
		gamma.SetGreen(2.2);
		gamma.SetBlue(2.5);
		gamma.SaveToFile("/gamma/default.gamma");
	}
#ifdef SEEDS_WITH_LAYERS
	{
		// A user layer with effects, an object and a dedicated cache layer
		// holding another object.
		QVUserLayer user(2, "Seed");
		user.SetProcessMask(2 | 64);
		user.SetOuterShadowParam(3.0f, 2, 2, 256, 0xff000000u);
		user.AddChild(new QVObjectLayer(3, "Star", 0), false);
		QVCacheLayer* cache = new QVCacheLayer(4, (QVEnvelopInt32*)nullptr);
		cache->SetGlobalAlpha(128);
		cache->SetMergeMethod(1, nullptr);
		cache->AddChild(new QVObjectLayer(5, nullptr, 0), false);
		user.AddChild(cache, false);
		QVMessage archive;
		user.Archive(&archive, true);
		WriteFlat("layer_archive/user-layer.flat", archive);
	}
#endif
	return 0;
}
