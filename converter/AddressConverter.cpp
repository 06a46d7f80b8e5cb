// Cleaning of contact files: of the person attributes, those holding an
// empty text (data whose first byte is NUL) are removed; a zero-length one
// and every other attribute stay.
#include "AddressConverter.h"

#include <vector>

#include "ConverterGlobals.h"
#include "Entry.h"

namespace {

// Goes through a folder tree twice for the address worker: compte_adresses counts the files to
// size the progress bar, then the folder form of addresses_converter visits them again and hands
// each name in this table to the form that tests a single attribute.
const char* const kPersonAttributes[] = {
    "META:name",    "META:company", "META:address", "META:city",     "META:state",
    "META:zip",     "META:country", "META:hphone",  "META:wphone",   "META:fax",
    "META:url",     "META:group",   "META:email",   "META:nickname", "META:icquin",
    "META:comments", "META:cphone", "META:ctitle",  "META:pager",    "META:birthday",
    "META:PGP_key",
};

}  // namespace

void addresses_converter(BNode* node, const char* attribute)
{
  node->RewindAttrs();
  attr_info info;
  // A size above zero guarantees that bytes[0] exists below; a missing attribute also ends here.
  if (node->GetAttrInfo(attribute, &info) != B_OK || info.size <= 0)
    return;
  std::vector<char> bytes((size_t)info.size);
  ssize_t read = node->ReadAttr(attribute, info.type, 0, bytes.data(), bytes.size());
  // A failed or empty read does not prove the text empty, so the attribute stays.
  if (read > 0 && bytes[0] == '\0')
    node->RemoveAttr(attribute);
}

void addresses_converter(BDirectory folder)
{
  if (folder.InitCheck() != B_OK)
    return;
  folder.Rewind();
  BEntry entry;
  for (;;) {
    // With false, links are not followed: a link to a folder is handled as a file and cannot send
    // the walk in circles.
    status_t status = folder.GetNextEntry(&entry, false);
    if (status == B_ENTRY_NOT_FOUND)
      break;
    if (status != B_OK || entry.InitCheck() != B_OK)
      continue;
    if (entry.IsDirectory()) {
      addresses_converter(BDirectory(&entry));
      continue;
    }
    BNode node(&entry);
    if (node.InitCheck() != B_OK)
      continue;
    for (const char* attribute : kPersonAttributes)
      addresses_converter(&node, attribute);
    // A file that could not be opened does not get here, so the index may end below the counted
    // total.
    show_progress(status_adresses, (float)++index_adresses);
  }
}

int32 compte_adresses(BDirectory folder)
{
  int32 files = 0;
  if (folder.InitCheck() != B_OK)
    return 0;
  folder.Rewind();
  BEntry entry;
  for (;;) {
    status_t status = folder.GetNextEntry(&entry, false);
    if (status == B_ENTRY_NOT_FOUND)
      break;
    if (status != B_OK || entry.InitCheck() != B_OK)
      continue;
    files += entry.IsDirectory() ? compte_adresses(BDirectory(&entry)) : 1;
  }
  return files;
}
