// Archived bitmaps dropped on a document view (and pasted, which drops
// them the same way): the bytes as a flattened drop message, handed to the
// view's event manager as an 'ARCV' drop into a small document. Drops of
// files are left out: their references name files of the whole machine.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "Message.h"
#include "QVDocumentWindow.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVToolState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	qv_toolstate = new QVToolState();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten(reinterpret_cast<const char*>(data),
			static_cast<ssize_t>(size)) != B_OK) {
		return 0;
	}
	message.what = 'ARCV';
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	QVLayerDocument document("drop", QVRect<int32>(0, 0, 63, 63), white);
	QVDocumentWindow* window = document.ViewerAt(0);
	if (window != nullptr && window->EventManager() != nullptr)
		window->EventManager()->MessageDropped(&message, QVPoint<double>(8, 8));
	return 0;
}
