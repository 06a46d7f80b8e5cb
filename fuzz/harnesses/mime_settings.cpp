// The per-file-type settings file ParlecMime: the list loads whatever the
// settings folder holds, and every record it read is written again.
#include <cstddef>
#include <cstdint>

#include "Directory.h"
#include "FuzzSupport.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecMimeTypesList.h"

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
	if (size > 256 * 1024 || !fuzz_write_file(std::string(kSettings) + "/ParlecMime", data, size))
		return 0;
	auto* list = new ParlecMimeTypesList;
	list->charge_liste();
	list->verif_addons();
	for (int32 i = 0; i < list->CountItems(); i++) {
		BMessage record;
		list->Record(i)->sauve(&record);
		list->recherche_type(list->Record(i)->signature.Text());
	}
	delete list;  // writes the file again
	return 0;
}
