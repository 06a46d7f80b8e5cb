// vellumix-image: loads a picture through the editor's loaders and writes it
// through a handler of the registry, or prints what the reader reported.
//
//   vellumix-image IN OUT [--format ID] [--colors N] [--dither]
//   vellumix-image --info IN
//
// Paths are those of the virtual file system; a relative path is taken from
// the current folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVRasterFilters.h"
#include "QVRasterIO.h"

namespace {

int
usage()
{
	std::fprintf(stderr, "usage: vellumix-image IN OUT [--format ID] "
		"[--colors N] [--dither]\n       vellumix-image --info IN\n");
	return 2;
}

bool
parse_number(const char* text, int32& value)
{
	char* end = nullptr;
	long number = std::strtol(text, &end, 10);
	if (end == text || *end != '\0' || number < INT32_MIN
		|| number > INT32_MAX) {
		return false;
	}
	value = int32(number);
	return true;
}

// The first handler that writes still pictures and names the extension of
// `path` among its extensions; 0 when there is none. A picture written to
// ".gif" goes to the still GIF writer, not to the animated one listed with
// the same extension.
uint32
still_writer_for(const char* path)
{
	const char* extension = std::strrchr(path, '.');
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	if (extension == nullptr || filters == nullptr)
		return 0;
	const size_t length = std::strlen(extension);
	for (uint32 i = 0; i < filters->CountFilters(); i++) {
		QVRasterIO* handler = filters->FilterAt(i);
		if (dynamic_cast<QVRasterStillIO*>(handler) == nullptr
			|| (handler->Capabilities() & kRasterIOWritesStill) == 0)
			continue;
		const char* item = handler->Extension();
		while (item != nullptr && *item != '\0' && *item != ';') {
			const char* end = std::strchr(item, ';');
			size_t itemLength = end != nullptr ? size_t(end - item)
				: std::strlen(item);
			if (itemLength == length
				&& strncasecmp(item, extension, length) == 0)
				return handler->Id();
			item = end != nullptr ? end + 1 : nullptr;
		}
	}
	return 0;
}

}	// namespace


int
main(int argc, char** argv)
{
	const char* input = nullptr;
	const char* output = nullptr;
	bool info = false;
	bool dither = false;
	int32 format = 0;
	int32 colors = -1;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--info") == 0)
			info = true;
		else if (std::strcmp(argv[i], "--dither") == 0)
			dither = true;
		else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
			if (!parse_number(argv[++i], format))
				return usage();
		} else if (std::strcmp(argv[i], "--colors") == 0 && i + 1 < argc) {
			if (!parse_number(argv[++i], colors))
				return usage();
		} else if (argv[i][0] == '-' && argv[i][1] == '-')
			return usage();
		else if (input == nullptr)
			input = argv[i];
		else if (output == nullptr)
			output = argv[i];
		else
			return usage();
	}
	if (input == nullptr || (output == nullptr && !info))
		return usage();

	QVRasterFile file(input, false);
	QVRaster* raster = file.DetachRaster();
	if (raster == nullptr) {
		std::fprintf(stderr, "vellumix-image: cannot read %s\n", input);
		return 1;
	}
	int status = 0;
	if (info) {
		std::printf("%s: %d x %d\n", input, int(raster->Width()),
			int(raster->Height()));
		file.Info()->PrintToStream();
	}
	if (output != nullptr) {
		QVMessage* params = file.Info();
		params->MakeEmpty();
		if (colors >= 0)
			params->AddInt32("ra_nb_colors", colors);
		if (dither)
			params->AddBool("24to8_dithering", true);
		// The loader's copy is written; the raster keeps its pixels.
		file.SetRaster(raster);
		if (format == 0)
			format = int32(still_writer_for(output));
		if (!file.WriteToFile(uint32(format), output)) {
			std::fprintf(stderr, "vellumix-image: cannot write %s\n", output);
			status = 1;
		}
	}
	delete raster;
	return status;
}
