// The system font folder of the virtual root and the font list, kept in step
// with the installed outline font files.
#include "FontFolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "Errors.h"
#include "PathMapping.h"

namespace {

std::mutex sLock;
std::string sTestFolder;
bool sUseTestFolder = false;

// The kinds of font file a program can draw with, each one face a file:
// TrueType, OpenType and Type 1 (binary or text). Collections (".ttc")
// hold several faces and are left out.
bool
is_outline_font_name(const std::string& name)
{
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".ttf" || extension == ".otf" || extension == ".pfb" ||
         extension == ".pfa" || extension == ".t1";
}

std::string
leaf_of(const std::string& path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Real paths of the installed outline font files, in a stable order.
std::vector<std::string>
installed_files()
{
  std::vector<std::string> files;
  if (sUseTestFolder) {
    if (DIR* dir = opendir(sTestFolder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string path = sTestFolder + "/" + entry->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            is_outline_font_name(entry->d_name))
          files.push_back(path);
      }
      closedir(dir);
    }
  } else if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    for (int i = 0; set != nullptr && i < set->nfont; i++) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      std::string path = reinterpret_cast<const char*>(file);
      if (is_outline_font_name(leaf_of(path))) files.push_back(path);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

bool
make_folders(const std::string& real)
{
  std::string partial;
  std::stringstream parts(real);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    partial += "/" + part;
    if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

void
set_installed_fonts_folder_for_testing(const char* realFolder)
{
  std::lock_guard<std::mutex> guard(sLock);
  sUseTestFolder = realFolder != nullptr;
  sTestFolder = realFolder != nullptr ? realFolder : "";
}

status_t
update_font_folders()
{
  std::lock_guard<std::mutex> guard(sLock);
  std::vector<std::string> files = installed_files();

  std::string system = PathMapping::ToReal(B_SYSTEM_TTFONTS_FOLDER);
  std::string user = PathMapping::ToReal(B_USER_TTFONTS_FOLDER);
  std::string list = PathMapping::ToReal(B_FONTS_LIST_FILE);
  if (!make_folders(system) || !make_folders(user) ||
      !make_folders(list.substr(0, list.rfind('/'))))
    return B_ERROR;

  // The links: the first file of each name wins.
  std::map<std::string, std::string> links;
  for (const std::string& file : files) links.emplace(leaf_of(file), file);

  // Links that no longer name an installed file go; other entries (files
  // the user put there) stay.
  if (DIR* dir = opendir(system.c_str())) {
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
      std::string path = system + "/" + entry->d_name;
      struct stat info;
      if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) continue;
      char target[4096];
      ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
      auto link = links.find(entry->d_name);
      if (length < 0 || link == links.end() ||
          link->second != std::string(target, static_cast<size_t>(length)))
        stale.push_back(path);
    }
    closedir(dir);
    for (const std::string& path : stale) unlink(path.c_str());
  }
  for (const auto& link : links) {
    std::string path = system + "/" + link.first;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) continue;
    symlink(link.second.c_str(), path.c_str());
  }

  // The list: one line per file with its size and modification time.
  std::string text;
  for (const std::string& file : files) {
    struct stat info;
    if (stat(file.c_str(), &info) != 0) continue;
    text += file + "\t" + std::to_string(static_cast<long long>(info.st_size)) + "\t" +
            std::to_string(static_cast<long long>(info.st_mtime)) + "\n";
  }
  std::string old;
  bool exists = false;
  {
    std::ifstream in(list, std::ios::binary);
    if (in) {
      exists = true;
      std::stringstream buffer;
      buffer << in.rdbuf();
      old = buffer.str();
    }
  }
  if (exists && old == text) return B_OK;
  return platform_detail::ReplaceFileContents(list, text.data(), text.size(), 0644) ? B_OK
                                                                                   : B_ERROR;
}
