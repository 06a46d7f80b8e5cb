// Prints the glyph outline polygons of a text in a TrueType font, or lists
// the font cache of the current virtual root (building it when stale).
//
//   vellumix-glyphs --font FILE --size S TEXT
//   vellumix-glyphs --cache
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QVFontCache.h"
#include "QVFontDataFreetype.h"

namespace {

// Returns the exit status 2, so that main can report a bad command line and leave with a single
// return statement.
int
Usage()
{
	std::fprintf(stderr, "usage: vellumix-glyphs --font FILE --size S TEXT\n"
		"       vellumix-glyphs --cache\n");
	return 2;
}

int
ListCache()
{
	QVFontCacheFreetype cache(false);
	int32 count = cache.CountFonts();
	std::vector<char> b[4];
	for (auto& buffer : b)
		buffer.assign(QV_FONT_CACHE_STRING, 0);
	std::printf("%d fonts\n", int(count));
	for (int32 i = 0; i < count; i++) {
		// The buffers are reused for every font. Clearing the first byte makes a string that
		// GetNextFont leaves unwritten print as empty instead of repeating the previous font's.
		for (auto& buffer : b)
			buffer[0] = '\0';
		cache.GetNextFont(b[0].data(), b[1].data(), b[2].data(), b[3].data());
		std::printf("%s\t%s\t%s\t%s\n", b[0].data(), b[1].data(), b[2].data(),
			b[3].data());
	}
	return 0;
}

}	// namespace


int
main(int argc, char** argv)
{
	const char* font = nullptr;
	double size = 10;
	const char* text = nullptr;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--cache") == 0)
			return ListCache();
		// An option that needs a value but stands last fails this test and is taken as the text,
		// or leads to the usage message if a text was already given.
		if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc)
			font = argv[++i];
		else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
			char* end = nullptr;
			size = std::strtod(argv[++i], &end);
			// Refuses an empty value, trailing characters as in "12pt", and zero or negative
			// sizes. Writing !(size > 0) instead of size <= 0 also refuses NaN, which strtod
			// accepts.
			if (end == argv[i] || *end != '\0' || !(size > 0))
				return Usage();
		} else if (text == nullptr)
			text = argv[i];
		else
			return Usage();
	}
	if (font == nullptr || text == nullptr)
		return Usage();

	QVFontDataFreetype source(font);
	source.SetSize(size, size);
	QVList<QVList<QVPoint<double> >*> polygons(nullptr, 16);
	source.GetGlyphOutlines(polygons, text, QVPoint<double>(0, 0), 0, 0);
	std::printf("%d polygons\n", int(polygons.CountItems()));
	for (int32 i = 0; i < polygons.CountItems(); i++) {
		QVList<QVPoint<double> >* polygon = polygons.ItemAt(i);
		std::printf("polygon %d: %d points\n", int(i),
			int(polygon->CountItems()));
		for (int32 k = 0; k < polygon->CountItems(); k++)
			std::printf("%.4f %.4f\n", polygon->ItemAt(k).x,
				polygon->ItemAt(k).y);
		// The outer list holds bare pointers, so each polygon is freed here once printed.
		delete polygon;
	}
	return 0;
}
