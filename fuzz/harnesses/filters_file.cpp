// The filters file: the list loads whatever the settings folder holds, and
// each rule it read gives its readable text and its archive again.
#include <cstddef>
#include <cstdint>

#include "Directory.h"
#include "FuzzSupport.h"
#include "ParlecFiltersList.h"
#include "ParlecGlobals.h"

namespace {
const char kSettings[] = "/boot/home/config/settings/Vandoral/Parlec";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	create_directory(kSettings, 0755);
	dossier_settings.SetTo(kSettings);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz_empty_folder(kSettings);
	if (!fuzz_write_file(std::string(kSettings) + "/ParlecFilters", data, size))
		return 0;
	ParlecFiltersList list;
	for (const FilterRule& rule : list.Snapshot()) {
		String text;
		rule->FilterString(&text);
		BMessage archive('FILT');
		rule->sauve(&archive);
	}
	list.MakeEmpty();
	return 0;
}
