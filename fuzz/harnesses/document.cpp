// Document files: the bytes as a file the editor opens, as a document or,
// failing that, as a picture or an object file; the document is archived
// again and closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVMsgFile.h"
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

// Composing a canvas costs time in proportion to its area, which a file may
// make as large as the editor allows: the harness keeps to small canvases so
// that every input runs in a moment. The loader's own limits are tested by
// the document tests.
bool
SmallCanvas(const std::string& path)
{
	QVMsgFile file;
	QVMessage version(uint32(0));
	QVMessage record(uint32(0));
	if (!file.Open(path.c_str(), QV_BIN_READ) || !file.GetMessage(&version)
		|| !file.GetMessage(&record))
		return true;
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
