// Pictures through the translators (PNG, JPEG, Targa, BMP), from a stream as
// programs read dropped and pasted data.
#include <cstddef>
#include <cstdint>

#include "Bitmap.h"
#include "DataIO.h"
#include "TranslationUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMemoryIO stream(static_cast<const void*>(data), size);
	BBitmap* bitmap = BTranslationUtils::GetBitmap(&stream);
	delete bitmap;
	return 0;
}
