// Rendering printed PDF files with pdftoppm for tests.
#include "PdfPages.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Takes binary PPM with one byte a channel; false on another format, an empty size or pixel data
// that ends early, when `page` may be partly filled.
bool ReadPpm(const std::string& path, RenderedPage* page)
{
	std::ifstream file(path, std::ios::binary);
	std::string magic;
	int maximum = 0;
	if (!(file >> magic >> page->width >> page->height >> maximum)
		|| magic != "P6" || maximum != 255 || page->width <= 0
		|| page->height <= 0) {
		return false;
	}
	// One whitespace byte ends the header; read as a pixel it would shift every channel by one.
	file.get();
	page->rgb.resize(size_t(page->width) * page->height * 3);
	file.read(reinterpret_cast<char*>(page->rgb.data()),
		std::streamsize(page->rgb.size()));
	return bool(file);
}

}	// namespace


// Packs the pixel as 0xRRGGBB, so 255, 128, 0 gives 0xFF8000; a point off the page reads as white.
uint32_t
RenderedPage::At(int x, int y) const
{
	if (x < 0 || y < 0 || x >= width || y >= height)
		return 0xFFFFFF;
	const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
	return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}


bool
RenderedPage::HasInk(int left, int top, int right, int bottom,
	int threshold) const
{
	// Both ends are inclusive and cut to the page; a box wholly outside leaves the loops nothing
	// to visit.
	left = std::max(left, 0);
	top = std::max(top, 0);
	right = std::min(right, width - 1);
	bottom = std::min(bottom, height - 1);
	for (int y = top; y <= bottom; y++) {
		for (int x = left; x <= right; x++) {
			const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
			// One dark channel is enough: with a threshold of 128, pure red (255, 0, 0) counts as
			// ink.
			if (p[0] < threshold || p[1] < threshold || p[2] < threshold)
				return true;
		}
	}
	return false;
}


std::vector<int>
RenderedPage::InkedRows(int top, int bottom, int threshold) const
{
	std::vector<int> rows;
	for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); y++) {
		if (HasInk(0, y, width - 1, y, threshold))
			rows.push_back(y);
	}
	return rows;
}


std::vector<RenderedPage>
RenderPdf(const std::string& path, int dpi)
{
	std::vector<RenderedPage> pages;
	char folder[] = "/tmp/pdf-pages-XXXXXX";
	if (mkdtemp(folder) == nullptr)
		return pages;
	std::string prefix = std::string(folder) + "/page";
	std::string resolution = std::to_string(dpi);
	pid_t child = fork();
	if (child == 0) {
		execlp("pdftoppm", "pdftoppm", "-r", resolution.c_str(), path.c_str(),
			prefix.c_str(), static_cast<char*>(nullptr));
		// Reached only when exec fails. _exit keeps the child from running the test's exit
		// handlers or flushing its copied buffers, and 127 makes the parent see a failure.
		_exit(127);
	}
	int status = 0;
	bool rendered = child > 0 && waitpid(child, &status, 0) == child
		&& WIFEXITED(status) && WEXITSTATUS(status) == 0;

	std::vector<std::string> names;
	if (DIR* directory = opendir(folder)) {
		while (dirent* entry = readdir(directory)) {
			std::string name = entry->d_name;
			if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0)
				names.push_back(name);
		}
		closedir(directory);
	}
	// page-1.ppm ... page-10.ppm are numbered with the same width.
	std::sort(names.begin(), names.end());
	for (const std::string& name : names) {
		std::string file = std::string(folder) + "/" + name;
		RenderedPage page;
		if (rendered && ReadPpm(file, &page))
			pages.push_back(std::move(page));
		// Removed whether or not it was read, as rmdir takes only an empty folder.
		unlink(file.c_str());
	}
	rmdir(folder);
	return pages;
}
