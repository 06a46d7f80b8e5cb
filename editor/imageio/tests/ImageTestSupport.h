// Shared fixture of the image tests: a fresh virtual root per test with the
// fixture pictures copied in at "/boot/home/data", and helpers to make,
// read and compare rasters.
#ifndef IMAGE_TEST_SUPPORT_H
#define IMAGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PathMapping.h"
#include "QVRaster.h"
#include "QVRasterIO.h"

// Gives each image test its own folder tree and the helpers to inspect what a handler wrote there.
// SetUp makes a temporary folder, points PathMapping at it and copies the fixtures in; TearDown
// undoes both. Handlers under test take virtual paths, while the helpers here turn the same paths
// into real ones through fRoot and use plain system calls. The raster functions address pixels
// through BytesPerRow, and RecordingProgress stands in for the progress window.
class ImageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char* tmp = getenv("TMPDIR");
		// TMPDIR counts only when absolute; otherwise "/tmp" is used.
		fRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp")
			+ "/vandoral-image-XXXXXX";
		// mkdtemp replaces the X characters inside the string itself, so fRoot then holds the real
		// name.
		ASSERT_NE(mkdtemp(&fRoot[0]), nullptr);
		// Symbolic links in the temporary path are resolved, so fRoot is the folder's canonical
		// path.
		char* resolved = realpath(fRoot.c_str(), nullptr);
		fRoot = resolved;
		free(resolved);
		PathMapping::SetRootForTesting(fRoot.c_str());
		// MakeFolder creates one level at a time, so parents come first.
		MakeFolder("/boot");
		MakeFolder("/boot/home");
		MakeFolder("/boot/home/data");
		// The path is relative: the tests have to be started from the folder that holds
		// "tests/data".
		DIR* folder = opendir("tests/data");
		ASSERT_NE(folder, nullptr);
		while (dirent* entry = readdir(folder)) {
			if (entry->d_name[0] == '.')
				continue;
			WriteFile(std::string("/boot/home/data/") + entry->d_name,
				ReadReal(std::string("tests/data/") + entry->d_name));
		}
		closedir(folder);
	}

	void TearDown() override
	{
		PathMapping::SetRootForTesting(nullptr);
		// FTW_DEPTH visits contents before their folder, which remove needs to find empty;
		// FTW_PHYS keeps the walk from following links out of the tree.
		nftw(fRoot.c_str(), [](const char* path, const struct stat*, int,
			struct FTW*) { return remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
	}

	// The real path of a virtual one.
	std::string Real(const std::string& virtualPath) const
	{
		return fRoot + virtualPath;
	}

	void MakeFolder(const std::string& virtualPath)
	{
		mkdir(Real(virtualPath).c_str(), 0755);
	}

	// A file that cannot be opened reads as an empty string; use Exists to tell it from an empty
	// file.
	static std::string ReadReal(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		std::stringstream buffer;
		buffer << in.rdbuf();
		return buffer.str();
	}

	std::string ReadFile(const std::string& virtualPath) const
	{
		return ReadReal(Real(virtualPath));
	}

	bool Exists(const std::string& virtualPath) const
	{
		struct stat info;
		return stat(Real(virtualPath).c_str(), &info) == 0;
	}

	// Replaces an existing file; its folder must already be there.
	void WriteFile(const std::string& virtualPath, const std::string& bytes)
	{
		std::ofstream out(Real(virtualPath), std::ios::binary);
		out << bytes;
	}

	// Names in a virtual folder, "." and ".." left out.
	std::vector<std::string> List(const std::string& virtualPath) const
	{
		// Names come in the order of readdir, which is not sorted; a folder that cannot be opened
		// gives an empty list.
		std::vector<std::string> names;
		DIR* folder = opendir(Real(virtualPath).c_str());
		if (folder == nullptr)
			return names;
		while (dirent* entry = readdir(folder)) {
			std::string name = entry->d_name;
			if (name != "." && name != "..")
				names.push_back(name);
		}
		closedir(folder);
		return names;
	}

	std::string fRoot;
};

// A memory raster of that size filled with one 0xAARRGGBB colour.
inline QVRaster*
MakeRaster(int32 width, int32 height, uint32 colour)
{
	// The rectangle's right and bottom edges are inclusive, hence the minus one. The caller owns
	// the raster.
	QVRaster* raster = QVRasterIO::AllocRaster(
		QVRect<int32>(0, 0, width - 1, height - 1), false);
	for (int32 y = 0; y < height; y++) {
		// Rows are found by BytesPerRow, which need not equal width times four.
		uint32* row = reinterpret_cast<uint32*>(
			static_cast<uint8*>(raster->Bits()) + y * raster->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			row[x] = colour;
	}
	return raster;
}

// The position is not checked; it must lie inside the raster.
inline uint32
Pixel(const QVRaster* raster, int32 x, int32 y)
{
	return reinterpret_cast<const uint32*>(
		static_cast<const uint8*>(raster->Bits())
			+ y * raster->BytesPerRow())[x];
}

inline void
SetPixel(QVRaster* raster, int32 x, int32 y, uint32 colour)
{
	reinterpret_cast<uint32*>(static_cast<uint8*>(raster->Bits())
		+ y * raster->BytesPerRow())[x] = colour;
}

// Every pixel, row by row.
inline std::vector<uint32>
Pixels(const QVRaster* raster)
{
	std::vector<uint32> pixels;
	for (int32 y = 0; y < raster->Height(); y++) {
		for (int32 x = 0; x < raster->Width(); x++)
			pixels.push_back(Pixel(raster, x, y));
	}
	return pixels;
}

// A progress host that records its calls and asks to cancel at a chosen
// check (counting the CancelRequested calls from 1; 0 never).
class RecordingProgress : public QVRasterProgress {
public:
	explicit RecordingProgress(int cancelAt = 0) : fCancelAt(cancelAt) {}

	void StartProgress(int32 total) override { fTotal = total; }
	void SetProgress(int32 step, const char* text) override
	{
		fSteps.push_back(step);
		// A null text, which means keeping the status line, is recorded as an empty string.
		fTexts.push_back(text != nullptr ? text : "");
	}
	void TerminateProgress() override { fTerminated = true; }
	void HideProgress() override {}
	bool CancelRequested() override
	{
		fChecks++;
		// Once the chosen check is reached, each later one asks for a cancel too.
		return fCancelAt != 0 && fChecks >= fCancelAt;
	}

	int fCancelAt;
	// Lets a test see whether the run got as far as its cancel point.
	int fChecks = 0;
	// Stays -1 until StartProgress is called.
	int32 fTotal = -1;
	bool fTerminated = false;
	std::vector<int32> fSteps;
	std::vector<std::string> fTexts;
};

// Runs a command and answers its standard output.
inline std::string
RunCommand(const std::string& command)
{
	// The exit status is dropped, so a command that fails shows only through its output; a shell
	// that cannot be started gives "".
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	pclose(pipe);
	return output;
}

inline bool
HaveTool(const char* name)
{
	// `command -v` looks the tool up without running it and exits with 0 when it is found.
	return system((std::string("command -v ") + name
		+ " >/dev/null 2>&1").c_str()) == 0;
}

#endif
