// Comma- and tab-separated address books (Outlook and Outlook Express for
// Windows): the first byte chooses the format, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdressesImportExportList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > 64 * 1024)
    return 0;
  const int32 formats[] = {6, 7, 8};
  int32 format = formats[data[0] % 3];
  AdressesImportExportList::alerte = [](const char*) {};
  AdressesImportExportList list;
  list.import_data(format, reinterpret_cast<const char*>(data + 1), size - 1, "fuzz.csv");
  std::string text;
  list.export_text(format == 6 ? 6 : format, 1, &text);
  return 0;
}
