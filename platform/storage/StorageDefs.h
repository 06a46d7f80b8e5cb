// Limits and open modes of the storage kit.
#ifndef PLATFORM_STORAGE_DEFS_H
#define PLATFORM_STORAGE_DEFS_H

#include <fcntl.h>

#include "SupportDefs.h"

// A file name is at most 255 bytes plus its terminator, a path 1023 bytes.
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
#define B_MIME_TYPE_LENGTH (B_ATTR_NAME_LENGTH - 15)
#define B_MAX_SYMLINKS 16

// Open modes of BFile: one access mode, or-ed with any of the flags below.
enum {
  B_READ_ONLY = O_RDONLY,
  B_WRITE_ONLY = O_WRONLY,
  B_READ_WRITE = O_RDWR,

  B_FAIL_IF_EXISTS = O_EXCL,
  B_CREATE_FILE = O_CREAT,
  B_ERASE_FILE = O_TRUNC,
  B_OPEN_AT_END = O_APPEND
};

// Which kinds of node a traversal wants.
enum node_flavor {
  B_FILE_NODE = 0x01,
  B_SYMLINK_NODE = 0x02,
  B_DIRECTORY_NODE = 0x04,
  B_ANY_NODE = 0x07
};

#endif
