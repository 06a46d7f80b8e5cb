// The desktop's application entries (".desktop" files in the "applications"
// folders of the XDG data folders) and the system's shared MIME database
// ("mime/types" in the same folders). The type database asks them which
// applications support a type; the roster starts an entry's program from
// its Exec line, with an argument vector and never through a shell. Not for
// use outside the platform layer.
#ifndef PLATFORM_STORAGE_DESKTOP_ENTRIES_H
#define PLATFORM_STORAGE_DESKTOP_ENTRIES_H

#include <string>
#include <vector>

#include "SupportDefs.h"

struct entry_ref;

namespace desktop_entries {

struct Entry {
  std::string id;    // "org.example.Viewer.desktop": the path below "applications", "/" as "-"
  std::string path;  // the real path of the file
  std::string exec;  // the Exec value, general escapes undone
  std::vector<std::string> mime_types;
};

// The data folders in the order they are searched: $XDG_DATA_HOME (default
// ~/.local/share), then each folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::string> DataFolders();

// Every application entry that is not hidden, each id once (an id found in
// an earlier folder shadows the later ones); folder by folder, ids sorted.
std::vector<Entry> Applications();

// The entry of that id, or false.
bool Find(const std::string& id, Entry* entry);

// Reads one entry file; false when it is not an application entry (no
// "[Desktop Entry]" group, another Type, Hidden=true, or no Exec).
bool Read(const std::string& path, Entry* entry);

// True when the file (a real path) starts as a desktop entry does.
bool LooksLikeEntry(const std::string& path);

// The entry file of the application entry whose id is the signature;
// B_ENTRY_NOT_FOUND when there is none.
status_t AppHint(const char* signature, entry_ref* ref);

// The types of the shared MIME database, folder by folder in file order.
std::vector<std::string> SharedTypes();

// Turns an Exec value into the commands to run for the files (real paths):
// the value is split into arguments by its quoting rules, "%f" and "%u"
// take one file (one command per file), "%F" and "%U" all of them, "%%"
// becomes "%", and every other field code is dropped (an argument that was
// only such a code goes). False for an unbalanced quote, an empty command or
// a program name holding a field code.
bool ExpandExec(const std::string& exec, const std::vector<std::string>& files,
                std::vector<std::vector<std::string>>* commands);

}  // namespace desktop_entries

#endif
