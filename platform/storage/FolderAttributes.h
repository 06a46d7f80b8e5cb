// Reading every file of a folder with its attributes in one call, for
// programs that read whole folders of small files made of attributes (the
// address book's start-up reads thousands of person files). The attribute
// index answers for each file it knows as the file is now; any other file
// is read from the disk, so that the answer is the one reading the files
// one by one gives.
#ifndef PLATFORM_FOLDER_ATTRIBUTES_H
#define PLATFORM_FOLDER_ATTRIBUTES_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "Node.h"
#include "SupportDefs.h"

class BDirectory;

struct FolderEntry {
  std::string name;
  ino_t inode = 0;
  // The entry's kind as the entry itself has it (links not followed), as a
  // dirent's d_type: DT_REG, DT_DIR, DT_LNK, ...
  unsigned char kind = 0;
  // Regular files only: what reading the attributes answered, and the
  // attributes in name order, as BNode::ReadAttrs gives them.
  status_t status = B_OK;
  std::vector<BNode::Attribute> attributes;
};

// The folder's entries in name order, as BDirectory lists them (entries
// gone meanwhile left out). B_OK, or the error that kept the folder from
// being listed.
status_t read_folder_attributes(const BDirectory& folder, std::vector<FolderEntry>* entries);

#endif
