// links: vellumixpanels
// Building the text tool's font picker for 500 font files, against
// fontconfig listing the same folder with families and styles (FcFontList).
// The picker reads the editor's font cache file (made once beforehand, as
// the editor makes it at its first start); fontconfig reads its own cache
// of the folder. Files: copies of one installed TrueType font under 500
// names. Aim: picker time / fontconfig time <= 1.0.
#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Display.h"
#include "PathMapping.h"
#include "QVFontCache.h"
#include "QVOptionFontPicker.h"
#include "QVPreferences.h"

namespace {

const int kFonts = 500;

// The scratch root, removed when the program ends.
struct Scratch {
	std::string root;
	~Scratch()
	{
		if (!root.empty()) {
			std::error_code ignored;
			std::filesystem::remove_all(root, ignored);
		}
	}
};
Scratch sScratch;

// The folder of 500 font files inside a scratch root, with the editor's
// font cache built for it; empty when no TrueType font is installed.
const std::string&
FontFolder()
{
	static const std::string folder = [] {
		std::string source;
		for (const auto& entry : std::filesystem::recursive_directory_iterator(
				"/usr/share/fonts")) {
			if (entry.path().extension() == ".ttf") {
				source = entry.path().string();
				break;
			}
		}
		if (source.empty())
			return std::string();
		char pattern[] = "/tmp/font-picker-bench-XXXXXX";
		if (mkdtemp(pattern) == nullptr)
			return std::string();
		const std::string root = pattern;
		sScratch.root = root;
		PathMapping::SetRootForTesting(root.c_str());
		const std::string fonts = root + "/boot/home/config/fonts/ttfonts";
		std::filesystem::create_directories(fonts);
		std::filesystem::create_directories(root + "/boot/beos/etc/fonts/ttfonts");
		for (int i = 0; i < kFonts; i++) {
			std::filesystem::copy_file(source,
				fonts + "/Font" + std::to_string(i) + ".ttf");
		}
		QVFontCacheFreetype build(true);
		return fonts;
	}();
	return folder;
}

void
BM_FontPickerFromCache(benchmark::State& state)
{
	if (FontFolder().empty()) {
		state.SkipWithError("no TrueType font installed");
		return;
	}
	Display::UseHeadless();
	if (qv_preferences == nullptr)
		qv_preferences = new QVPreferences();
	for (auto _ : state) {
		QVOptionControlFontPicker picker;
		benchmark::DoNotOptimize(&picker);
	}
}
BENCHMARK(BM_FontPickerFromCache)->Unit(benchmark::kMillisecond);

void
BM_FontconfigList(benchmark::State& state)
{
	const std::string& folder = FontFolder();
	if (folder.empty()) {
		state.SkipWithError("no TrueType font installed");
		return;
	}
	FcInit();
	for (auto _ : state) {
		FcConfig* config = FcConfigCreate();
		FcConfigAppFontAddDir(config,
			reinterpret_cast<const FcChar8*>(folder.c_str()));
		FcPattern* pattern = FcPatternCreate();
		FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE,
			nullptr);
		FcFontSet* set = FcFontList(config, pattern, objects);
		benchmark::DoNotOptimize(set->nfont);
		FcFontSetDestroy(set);
		FcObjectSetDestroy(objects);
		FcPatternDestroy(pattern);
		FcConfigDestroy(config);
	}
}
BENCHMARK(BM_FontconfigList)->Unit(benchmark::kMillisecond);

}	// namespace
