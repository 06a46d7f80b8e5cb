// The toolkit's localisation catalogs.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "QVLocale.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (!fuzz_write_file("/boot/home/config/settings/Vandoral/Catalogs/english/fuzzed", data,
			size))
		return 0;
	// Both names repeat the end of the path written above, so change them together.
	QVLocale locale("fuzzed", "english");
	// The cap of 64 bounds the lookups however many texts the catalog reports.
	for (uint32 id = 0; id < locale.CountTexts() && id < 64; id++)
		locale.String(id, "default");
	return 0;
}
