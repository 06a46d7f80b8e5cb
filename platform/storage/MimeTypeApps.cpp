// BMimeType's side of the desktop: the installed types (the layer's type
// database and the system's shared MIME database) and the applications
// that support a type (the desktop's application entries).
#include "MimeType.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "Entry.h"
#include "FindDirectory.h"
#include "Message.h"
#include "Path.h"
#include "PathMapping.h"
#include "private/DesktopEntries.h"

namespace {

// Answers which types exist, which applications list a type and which file an application's
// signature stands for, by joining the layer's type folders with what desktop_entries knows.
// GetInstalledTypes walks the layer's folders first and the shared types second, and passes each
// candidate through one filter for form and duplicates, so the layer's spelling of a type wins.
// Results are appended to the caller's message, which is not emptied first. AppHint turns an
// entry's real path into a virtual one before making the reference.
std::vector<std::string> SortedNames(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* item = readdir(dir)) {
    std::string name = item->d_name;
    if (name == "." || name == ".." || name == "_super") continue;
    bool isFolder = item->d_type == DT_DIR;
    if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
      // The listing gives no usable kind here, so opening decides: a link to a folder counts as a
      // folder, and a folder that cannot be opened counts as a file.
      DIR* probe = opendir((folder + "/" + name).c_str());
      isFolder = probe != nullptr;
      if (probe != nullptr) closedir(probe);
    }
    if (isFolder == folders) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

status_t BMimeType::GetInstalledTypes(BMessage* types) {
  if (types == nullptr) return B_BAD_VALUE;
  std::unordered_set<std::string> seen;
  auto add = [&](const std::string& type) {
    if (!IsValid(type.c_str())) return;
    // The lower-case form is only the key: after "text/plain", a later "Text/Plain" is dropped and
    // the first spelling stays.
    if (seen.insert(Lower(type)).second) types->AddString("types", type.c_str());
  };
  BPath settings;
  if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, false) == B_OK) {
    std::string database = PathMapping::ToReal(std::string(settings.Path()) + "/mime_db");
    for (const std::string& super : SortedNames(database, true)) {
      add(super);
      for (const std::string& sub : SortedNames(database + "/" + super, false))
        add(super + "/" + sub);
    }
  }
  for (const std::string& type : desktop_entries::SharedTypes()) {
    size_t slash = type.find('/');
    if (slash != std::string::npos) add(type.substr(0, slash));
    add(type);
  }
  return B_OK;
}

status_t BMimeType::GetSupportingApps(BMessage* signatures) const {
  if (signatures == nullptr || Type() == nullptr) return B_BAD_VALUE;
  for (const desktop_entries::Entry& entry : desktop_entries::Applications()) {
    for (const std::string& type : entry.mime_types) {
      if (strcasecmp(type.c_str(), Type()) == 0) {
        signatures->AddString("applications", entry.id.c_str());
        // One match is enough; going on would add the id again for an entry that lists the type
        // twice.
        break;
      }
    }
  }
  return B_OK;
}

status_t desktop_entries::AppHint(const char* signature, entry_ref* ref) {
  if (ref == nullptr || signature == nullptr) return B_BAD_VALUE;
  desktop_entries::Entry entry;
  if (!desktop_entries::Find(signature, &entry)) return B_ENTRY_NOT_FOUND;
  std::string path;
  // A real path without a virtual counterpart cannot be expressed as an entry_ref, so it counts as
  // not found.
  if (!PathMapping::ToVirtual(entry.path, &path)) return B_ENTRY_NOT_FOUND;
  return get_ref_for_path(path.c_str(), ref);
}
