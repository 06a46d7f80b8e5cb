// Printed files seen as a reader sees them, for tests: pdftoppm renders
// every page of a PDF file at a resolution, and the pages come back as RGB
// pixels to probe.
#ifndef PLATFORM_TESTING_PDF_PAGES_H
#define PLATFORM_TESTING_PDF_PAGES_H

#include <cstdint>
#include <string>
#include <vector>

struct RenderedPage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;	// rows of width * 3 bytes

	// The pixel as 0xRRGGBB; white outside the page.
	uint32_t At(int x, int y) const;
	// Whether any pixel of the rectangle (inclusive, clipped to the page)
	// is darker than `threshold` in any channel.
	bool HasInk(int left, int top, int right, int bottom,
		int threshold = 200) const;
	// Rows from `top` to `bottom` holding ink, as a list of row numbers.
	std::vector<int> InkedRows(int top, int bottom, int threshold = 200) const;
};

// Every page of the PDF file at `dpi` dots per inch (72: one pixel a
// point); empty when the file is missing or pdftoppm fails. The reader
// places pictures to a fraction of a pixel, so their edges may come out
// a little grey: probes of exact edges use a low threshold.
std::vector<RenderedPage> RenderPdf(const std::string& path, int dpi = 72);

#endif
