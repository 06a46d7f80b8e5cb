// Clipboard clips: the bytes read as the clipboard's data message (a
// flattened platform message) or, when they are none, as the one item of a
// vector clip ("image/x-vellumix-vector-clip"); the clip is pasted through a
// private clipboard into a small document, the pasted objects are aligned,
// copied back out, undone and redone, and the document closed.
//
// Pasting draws every object at its size, which an archive may make as
// large as the editor allows: the harness keeps to inputs of at most 64 KB
// holding at most 8 items, whose objects fit in 1,024 pixels a side, so
// that every input runs in well under a second. The paste's own handling
// of bad items is tested by the document tests.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "AppDefs.h"
#include "Clipboard.h"
#include "EditorShapes.h"
#include "FuzzSupport.h"
#include "Message.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

// The off-screen renderer of 3D layers keeps allocations of its own for the
// process, which it never frees; they are not the reader's leaks.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libOSMesa.so\n";
}

namespace {

const char kClip[] = "image/x-vellumix-vector-clip";
const size_t kLargestInput = 64 * 1024;
const int32 kMostItems = 8;
const double kLargestSide = 1024;

// Whether every item of the clip that makes an object makes a small one.
bool
SmallObjects(const BMessage& clip, QVViewerLayer* root)
{
	type_code type = 0;
	int32 count = 0;
	if (clip.GetInfo(kClip, &type, &count) != B_OK)
		return true;
	if (count > kMostItems)
		return false;
	for (int32 i = 0; i < count; i++) {
		const void* bytes = nullptr;
		ssize_t size = 0;
		if (clip.FindData(kClip, B_MIME_TYPE, i, &bytes, &size) != B_OK)
			continue;
		QVMessage archive(uint32(0));
		if (size <= 0 || size > INT32_MAX
			|| !archive.Unflatten(bytes, int32(size))) {
			continue;
		}
		// Measured before the object is made, since making it draws it.
		if (!fuzz_small_shapes(&archive))
			return false;
		std::unique_ptr<QVLayer> layer(root->UnarchiveObject(&archive,
			nullptr));
		QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer.get());
		if (object == nullptr)
			continue;
		QVRect<double> box = object->BoundingBox();
		QVRect<int32> frame = object->Frame();
		if (!std::isfinite(box.left) || !std::isfinite(box.top)
			|| !std::isfinite(box.right) || !std::isfinite(box.bottom)
			|| box.right - box.left > kLargestSide
			|| box.bottom - box.top > kLargestSide
			|| std::fabs(box.left) > kLargestSide * 4
			|| std::fabs(box.top) > kLargestSide * 4
			|| (frame.IsValid()
				&& (int64_t(frame.right) - frame.left > kLargestSide
					|| int64_t(frame.bottom) - frame.top > kLargestSide))) {
			return false;
		}
	}
	return true;
}

}	// namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	qv_toolstate = new QVToolState();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > kLargestInput)
		return 0;
	BMessage clip;
	if (clip.Unflatten(reinterpret_cast<const char*>(data),
			static_cast<ssize_t>(size)) != B_OK) {
		clip.MakeEmpty();
		clip.what = 0;
		clip.AddData(kClip, B_MIME_TYPE, data, static_cast<ssize_t>(size),
			false);
	}

	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	QVLayerDocument* document = new QVLayerDocument("Clip",
		QVRect<int32>(0, 0, 63, 63), white);
	QVViewerLayer* root = document->ViewerLayer();
	QVUserLayer* layer = static_cast<QVUserLayer*>(root->ChildAt(0));
	root->SetCurrentUserLayer(layer);
	if (SmallObjects(clip, root)) {
		BClipboard clipboard("fuzz-clipboard");
		if (clipboard.Lock()) {
			clipboard.Clear();
			*clipboard.Data() = clip;
			clipboard.Commit();
			clipboard.Unlock();
		}
		root->Paste(0, QVPoint<double>(20, 20), &clipboard);
		root->AlignObjects(0, QV_ALIGN_LEFT | QV_ALIGN_TOP);
		root->AlignObjects(0, QV_ALIGN_PACK_H);
		root->Copy(0, &clipboard);
		document->UndoManager()->UndoLast();
		document->UndoManager()->RedoLast();
	}
	delete document;
	return 0;
}
