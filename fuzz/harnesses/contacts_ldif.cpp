// LDIF address books (the Communicator format) of the import, written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdressesImportExportList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 64 * 1024)
    return 0;
  AdressesImportExportList::alerte = [](const char*) {};
  AdressesImportExportList list;
  list.import_data(3, reinterpret_cast<const char*>(data), size, "fuzz.ldif");
  std::string text;
  list.export_text(3, 2, &text);
  return 0;
}
