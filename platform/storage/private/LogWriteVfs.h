// A file layer for the attribute store's database that writes each commit
// to the write-ahead log in one system call.
#ifndef PLATFORM_STORAGE_LOG_WRITE_VFS_H
#define PLATFORM_STORAGE_LOG_WRITE_VFS_H

namespace storage_detail {

// The name of the layer, registered with SQLite at the first call (not as
// the default), or nullptr when it could not be: then the caller opens its
// database on SQLite's default layer.
const char* LogWriteVfsName();

}  // namespace storage_detail

#endif
