// vCard files of the address-book import: every card is read into a record
// and the records are written back as cards.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdressesImportExportList.h"

// The card parser drops a token of its own on some syntax errors.
extern "C" const char* __lsan_default_suppressions() { return "leak:libicalvcal.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Cards of a few kilobytes reach every rule; longer inputs only repeat.
  if (size > 64 * 1024)
    return 0;
  AdressesImportExportList::alerte = [](const char*) {};
  AdressesImportExportList list;
  list.import_data(10, reinterpret_cast<const char*>(data), size, "fuzz.vcf");
  std::string text;
  list.export_text(10, 0, &text);
  return 0;
}
