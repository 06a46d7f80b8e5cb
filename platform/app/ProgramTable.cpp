// The table of installed programs (see ProgramTable.h).
#include "ProgramTable.h"

#include <strings.h>

#include <fstream>
#include <mutex>

#include "AppFiles.h"


namespace app_private {

// Finds the executable for a signature by reading a small tab-separated text file anew at each
// lookup. The path is the one last given to SetProgramTable, or else is worked out from the
// program's own folder. ReadTable takes the whole file or nothing, ParseProgramTable drops
// malformed lines and puts the folder before plain names, and the first matching signature wins.
const char* const kProgramTableName = "vandoral-programs";

namespace {

std::mutex gTableLock;
std::string gTablePath;

bool HasControlCharacter(const std::string& text) {
  for (char c : text) {
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would otherwise be
    // negative and count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// A plain file name: no folder part, and never "." or "..".
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The table is a short text file; a larger one is not read.
bool ReadTable(const std::string& path, std::string* text) {
  const std::streamsize kMaxTableSize = 1 << 20;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // One byte more than the limit, so that a file that is too large shows itself: 1048576 bytes are
  // accepted, 1048577 are refused.
  std::vector<char> buffer(static_cast<size_t>(kMaxTableSize) + 1);
  in.read(buffer.data(), kMaxTableSize + 1);
  std::streamsize got = in.gcount();
  // A short read sets the stream's fail bit, so the byte count and bad() decide, not the stream's
  // state as a whole.
  if (got > kMaxTableSize || in.bad()) return false;
  text->assign(buffer.data(), static_cast<size_t>(got));
  return true;
}

}  // namespace

std::vector<InstalledProgram> ParseProgramTable(const std::string& text, const std::string& folder) {
  std::vector<InstalledProgram> programs;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    std::string signature = line.substr(0, tab);
    std::string executable = line.substr(tab + 1);
    bool multiple = false;
    size_t second = executable.find('\t');
    if (second != std::string::npos) {
      // The rest of the line must be exactly this word, so a third tab makes the line invalid.
      if (executable.compare(second + 1, std::string::npos, "multiple-launch") != 0) continue;
      multiple = true;
      executable.resize(second);
    }
    if (HasControlCharacter(signature) || HasControlCharacter(executable)) continue;
    // The prefix has 12 characters; a signature of just that length has nothing after the slash.
    if (strncasecmp(signature.c_str(), "application/", 12) != 0 || signature.size() == 12) continue;
    if (executable.empty()) continue;
    if (executable[0] != '/') {
      if (!IsPlainName(executable) || folder.empty()) continue;
      executable = folder + (folder.back() == '/' ? "" : "/") + executable;
    }
    InstalledProgram program;
    program.signature = signature;
    program.executable = executable;
    program.multipleLaunch = multiple;
    programs.push_back(program);
  }
  return programs;
}

bool FindInstalledProgram(const char* signature, InstalledProgram* found) {
  if (signature == nullptr || found == nullptr) return false;
  std::string path;
  {
    std::lock_guard<std::mutex> guard(gTableLock);
    // Copied, so that the file is read without holding the lock.
    path = gTablePath;
  }
  std::string folder;
  if (path.empty()) {
    folder = AppFiles::ExecutableFolder();
    if (folder.empty()) return false;
    // An installed program's table lies among its libraries.
    std::string data, lib;
    if (!AppFiles::InstalledFolders(folder, &data, &lib)) lib = folder;
    path = lib + "/" + kProgramTableName;
  } else {
    size_t slash = path.rfind('/');
    // "/table" gives "/", "a/table" gives "a", and a bare "table" gives ".".
    folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  }
  std::string text;
  if (!ReadTable(path, &text)) return false;
  for (const InstalledProgram& program : ParseProgramTable(text, folder)) {
    if (strcasecmp(program.signature.c_str(), signature) == 0) {
      *found = program;
      return true;
    }
  }
  return false;
}

void SetProgramTable(const std::string& path) {
  std::lock_guard<std::mutex> guard(gTableLock);
  gTablePath = path;
}

}  // namespace app_private
