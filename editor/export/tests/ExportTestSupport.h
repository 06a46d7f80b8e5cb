// Shared by the export windows' tests: a document whose views show a small
// picture, a fresh folder for each test's files, and reading them back.
#ifndef EXPORT_TEST_SUPPORT_H
#define EXPORT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVExportWindows.h"
#include "QVLayerDocument.h"
#include "QVRaster.h"
#include "QVRasterIO.h"

// Every view shows a 40 x 30 picture: blue on the left, `right` (an ARGB
// word) on the right.
class PictureDocument : public QVLayerDocument {
public:
	PictureDocument(qv_color background, uint32 right)
		: QVLayerDocument("pic", QVRect<int32>(0, 0, 39, 29), background),
		  fRight(right)
	{
	}

	QVRaster* ExportRaster(int32) override
	{
		QVRaster* raster = QVRasterIO::AllocRaster(CanvasFrame(), false);
		if (raster == nullptr)
			return nullptr;
		for (int32 y = 0; y < raster->Height(); y++) {
			uint32* row = reinterpret_cast<uint32*>(
				static_cast<uint8*>(raster->Bits()) + y * raster->BytesPerRow());
			for (int32 x = 0; x < raster->Width(); x++)
				row[x] = x < 20 ? 0xFF3060C0u : fRight;
		}
		return raster;
	}

private:
	uint32 fRight;
};


inline std::string
ReadReal(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}


inline bool
RealExists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}


// The export library installed, and a fresh folder fFolder (its real path
// fReal) removed after the test.
class ExportFolderTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		QVExportInstall::Install();
		char name[64];
		snprintf(name, sizeof(name), "/boot/home/export-%d", int(getpid()));
		fFolder = name;
		fReal = PathMapping::ToReal(fFolder);
		mkdir(PathMapping::ToReal("/boot").c_str(), 0755);
		mkdir(PathMapping::ToReal("/boot/home").c_str(), 0755);
		mkdir(fReal.c_str(), 0755);
	}

	void TearDown() override
	{
		const std::string command = "rm -rf '" + fReal + "'";
		if (system(command.c_str()) != 0)
			ADD_FAILURE() << "could not remove " << fReal;
		PlatformTest::TearDown();
	}

	std::string fFolder;
	std::string fReal;
};

#endif
