// Opening files of the mail text layer: every path the mail client passes is
// a path of the virtual file system, mapped to its real place at each call.
#ifndef PARLEC_MAIL_FILES_H
#define PARLEC_MAIL_FILES_H

#include <cstdio>
#include <string>

namespace parlec_private {

// The real path of a virtual path ("" for a null or empty one).
std::string RealPath(const char* virtualPath);

// fopen on the real place of a virtual path; NULL when it cannot be opened.
FILE* OpenFile(const char* virtualPath, const char* mode);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const char* virtualPath, std::string* contents);

}  // namespace parlec_private

#endif
