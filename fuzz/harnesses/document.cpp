// Document files: the bytes as a file the editor opens, as a document or,
// failing that, as a picture or an object file; the document is archived
// again and closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "EditorShapes.h"
#include "FuzzSupport.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVMsgFile.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVToolState.h"

// The off-screen renderer of 3D layers keeps allocations of its own for the
// process, which it never frees; they are not the reader's leaks.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libOSMesa.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	qv_toolstate = new QVToolState();
	return 0;
}

namespace {

// A picture's canvas is the picture's size, and a few bytes of run-length
// data may describe millions of pixels.
bool
SmallPicture(const std::string& path)
{
	QVRasterFile file(path.c_str(), false);
	QVRaster* raster = file.DetachRaster();
	if (raster == nullptr)
		return true;
	const bool small = raster->Width() < 1024 && raster->Height() < 1024;
	delete raster;
	return small;
}

// Composing a canvas costs time in proportion to its area, which a file may
// make as large as the editor allows: the harness keeps to small canvases so
// that every input runs in a moment. The loader's own limits are tested by
// the document tests.
bool
SmallCanvas(const std::string& path)
{
	// A file that fails as a document is tried as a picture.
	if (!SmallPicture(path))
		return false;
	QVMsgFile file;
	QVMessage version(uint32(0));
	QVMessage record(uint32(0));
	if (!file.Open(path.c_str(), QV_BIN_READ) || !file.GetMessage(&version)
		|| !file.GetMessage(&record))
		return true;
	if (!fuzz_small_shapes(&record))
		return false;
	for (QVMessage more(uint32(0)); file.GetMessage(&more);
			more = QVMessage(uint32(0))) {
		if (!fuzz_small_shapes(&more))
			return false;
	}
	QVRect<int32> frame;
	if (!record.FindRect("QVD:Frame", &frame))
		return true;
	return int64_t(frame.right) - frame.left < 1024
		&& int64_t(frame.bottom) - frame.top < 1024;
}

}	// namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string path = fuzz_root() + "/input.vx";
	if (!fuzz_write_file("/input.vx", data, size) || !SmallCanvas(path))
		return 0;
	QVLayerDocument* document = QVLayerDocument::Load(path.c_str(), "input",
		false);
	if (document != nullptr) {
		QVMessage record(uint32(0));
		document->Archive(&record);
		delete document;
	}
	return 0;
}
