// The line formats of the address-book import (Emailer, Eudora nicknames,
// Mail & News, Outlook Express for Mac OS, ASCII lines): the first byte
// chooses the format, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdressesImportExportList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > 64 * 1024)
    return 0;
  const int32 formats[] = {0, 1, 2, 4, 5, 9};
  int32 format = formats[data[0] % 6];
  AdressesImportExportList::alerte = [](const char*) {};
  AdressesImportExportList list;
  list.import_data(format, reinterpret_cast<const char*>(data + 1), size - 1, "fuzz.txt");
  std::string text;
  list.export_text(format, 0, &text);
  return 0;
}
