// The desktop's application entries and shared MIME database, read from the
// XDG data folders.
#include "private/DesktopEntries.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace desktop_entries {

namespace {

// Entry files are small; anything larger is not read.
const std::streamsize kMaxEntrySize = 256 * 1024;

// The carriage return is in the set so that lines of a file with CRLF endings compare like the
// others: getline() takes off only the newline. Text of blanks alone comes back empty.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The general escapes of entry values: \s \n \t \r \\ (and "\;" kept for
// the list split that follows).
std::string Unescape(const std::string& value, bool keepSemicolon) {
  // A lone backslash at the end of the value and an escape not known here are both kept as
  // written, so "\q" stays two characters. With keepSemicolon, "\;" also stays two characters, and
  // SplitList() can still tell it from a separator.
  std::string out;
  for (size_t i = 0; i < value.size(); i++) {
    char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case ';':
        if (keepSemicolon) out += '\\';
        out += ';';
        break;
      default:
        out += '\\';
        out += next;
        break;
    }
  }
  return out;
}

// Unescaping runs first and leaves "\;" marked, then the split reads the marks: "x\;y;z;" gives
// "x;y" and "z". Empty items are dropped, so neither a closing semicolon nor a doubled one adds an
// entry.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  std::string current;
  std::string text = Unescape(value, true);
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
      current += ';';
      i++;
    } else if (text[i] == ';') {
      if (!current.empty()) items.push_back(current);
      current.clear();
    } else {
      current += text[i];
    }
  }
  if (!current.empty()) items.push_back(current);
  return items;
}

// Gathers pairs of id and path. The folders below the starting one become part of the id, joined
// by dashes: "kde/foo.desktop" is found as "kde-foo.desktop".
void Collect(const std::string& folder, const std::string& prefix,
             std::vector<std::pair<std::string, std::string>>* found, int depth) {
  // stat() below follows links, so a link back to a parent folder would recurse without end; the
  // depth limit stops it.
  if (depth > 8) return;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (struct dirent* item = readdir(dir)) {
    std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    // The size test wants at least one character before ".desktop", which is itself eight long.
    if (S_ISDIR(st.st_mode)) {
      Collect(path, prefix + name + "-", found, depth + 1);
    } else if (S_ISREG(st.st_mode) && name.size() > 8 &&
               name.compare(name.size() - 8, 8, ".desktop") == 0) {
      found->emplace_back(prefix + name, path);
    }
  }
  closedir(dir);
}

}  // namespace

// The order is the precedence: the user's folder comes first, and Applications() and Find() let
// the earlier folder win.
std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  const char* home = getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset and HOME is used instead. Relative or empty pieces of
  // XDG_DATA_DIRS are dropped further down in the same way.
  if (home != nullptr && home[0] == '/') {
    folders.emplace_back(home);
  } else if (const char* user = getenv("HOME")) {
    folders.push_back(std::string(user) + "/.local/share");
  }
  const char* dirs = getenv("XDG_DATA_DIRS");
  std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
  std::stringstream stream(list);
  std::string folder;
  while (std::getline(stream, folder, ':')) {
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
  }
  return folders;
}

// Writes to *entry only when the whole file was accepted, so a caller's entry is untouched on
// false. The id is not set here, since it depends on the folder the file was found in; the callers
// fill it in.
bool Read(const std::string& path, Entry* entry) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string line;
  bool inGroup = false, sawGroup = false, hidden = false;
  std::string type, exec;
  std::vector<std::string> types;
  std::streamsize read = 0;
  while (std::getline(file, line)) {
    // The added one stands for the newline that getline() removed. Going over the limit refuses
    // the file, even if its main group was already complete.
    read += std::streamsize(line.size()) + 1;
    if (read > kMaxEntrySize) return false;
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[') {
      // Another group's header switches inGroup off again, so an Exec line under a later group
      // cannot replace the one of the main group.
      inGroup = text == "[Desktop Entry]";
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    // The first equal sign divides the line, so a value may hold more of them, as in "Exec=app
    // --mode=x".
    size_t equal = text.find('=');
    if (equal == std::string::npos) continue;
    std::string key = Trim(text.substr(0, equal));
    std::string value = Trim(text.substr(equal + 1));
    // A repeated key overwrites the earlier one. Exec loses only its general escapes here; its
    // quotes and the backslashes inside them are left to ExpandExec(), so "\\\\" in the file is
    // "\\" after this step and a single backslash after that one, within quotes.
    if (key == "Type") type = value;
    else if (key == "Exec") exec = Unescape(value, false);
    else if (key == "MimeType") types = SplitList(value);
    else if (key == "Hidden") hidden = value == "true";
  }
  if (!sawGroup || type != "Application" || hidden || exec.empty()) return false;
  entry->path = path;
  entry->exec = exec;
  entry->mime_types = types;
  return true;
}

// Judges by the first line that is neither blank nor a comment, looking at no more than 64 lines.
// A file that cannot be opened yields no line and so answers false.
bool LooksLikeEntry(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  for (int i = 0; i < 64 && std::getline(file, line); i++) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    return text == "[Desktop Entry]";
  }
  return false;
}

std::vector<Entry> Applications() {
  std::vector<Entry> entries;
  std::set<std::string> seen;
  for (const std::string& folder : DataFolders()) {
    std::vector<std::pair<std::string, std::string>> found;
    Collect(folder + "/applications", "", &found, 0);
    // Sorting fixes which file wins when one folder holds the same id twice: "a-b.desktop" sorts
    // before "a/b.desktop" because the dash precedes the slash in byte order. Find() also prefers
    // the plain file.
    std::sort(found.begin(), found.end());
    for (const auto& item : found) {
      // The first file of an id hides the others, even when it is hidden
      // itself (that is how a user removes a system entry).
      if (!seen.insert(item.first).second) continue;
      Entry entry;
      if (!Read(item.second, &entry)) continue;
      entry.id = item.first;
      entries.push_back(entry);
    }
  }
  return entries;
}

bool Find(const std::string& id, Entry* entry) {
  if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..") return false;
  for (const std::string& folder : DataFolders()) {
    // The id's dashes may stand for sub-folders; the plain file comes first.
    std::string base = folder + "/applications/";
    std::vector<std::string> candidates = {base + id};
    // Each candidate has a single dash turned into a slash: "a-b-c.desktop" adds "a/b-c.desktop"
    // and then "a-b/c.desktop".
    for (size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
      std::string nested = id;
      nested[dash] = '/';
      candidates.push_back(base + nested);
    }
    for (const std::string& path : candidates) {
      struct stat st;
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      // The first file found decides, even when Read() refuses it: a hidden entry in the user's
      // folder must end the search, or the system entry it hides would turn up.
      if (!Read(path, entry)) return false;
      entry->id = id;
      return true;
    }
  }
  return false;
}

// Folders without the list add nothing, and a type listed in several folders appears several
// times.
std::vector<std::string> SharedTypes() {
  std::vector<std::string> types;
  for (const std::string& folder : DataFolders()) {
    std::ifstream file(folder + "/mime/types");
    std::string line;
    while (std::getline(file, line)) {
      std::string type = Trim(line);
      if (!type.empty() && type[0] != '#') types.push_back(type);
    }
  }
  return types;
}

// Expects `exec` as Read() left it, with the general escapes already resolved, and appends to
// `commands` without clearing it.
bool ExpandExec(const std::string& exec, const std::vector<std::string>& files,
                std::vector<std::vector<std::string>>* commands) {
  // Split into arguments: blanks separate, double quotes group, and inside
  // them a backslash escapes " ` $ and itself.
  std::vector<std::pair<std::string, bool>> args;  // text, was quoted
  std::string current;
  bool inArg = false, quoted = false, inQuotes = false;
  for (size_t i = 0; i < exec.size(); i++) {
    char c = exec[i];
    if (inQuotes) {
      if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1]) != nullptr) {
        current += exec[++i];
      } else if (c == '"') {
        inQuotes = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      // The quoted mark belongs to the whole argument: a"b c"d becomes the one argument "ab cd",
      // marked quoted, and its field codes are then left as text.
      if (inArg) args.emplace_back(current, quoted);
      current.clear();
      inArg = quoted = false;
    } else if (c == '"') {
      // Setting inArg at the opening quote makes "" an argument of its own, though it adds no
      // characters.
      inArg = quoted = inQuotes = true;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inQuotes) return false;
  if (inArg) args.emplace_back(current, quoted);
  // The program itself is never a field code: a file must not become the
  // program that runs.
  if (args.empty() || (!args[0].second && args[0].first.find('%') != std::string::npos))
    return false;

  // One command per file for "%f"/"%u", one for all for "%F"/"%U".
  bool perFile = false;
  for (const auto& arg : args) {
    if (arg.second) continue;
    if (arg.first.find("%f") != std::string::npos || arg.first.find("%u") != std::string::npos)
      perFile = true;
  }
  // With no files there is still one run, so "view %f" starts plain "view"; with files a and b it
  // gives "view a" and "view b".
  size_t runs = perFile ? std::max<size_t>(files.size(), 1) : 1;
  for (size_t run = 0; run < runs; run++) {
    std::vector<std::string> argv;
    for (const auto& arg : args) {
      if (arg.second) {
        argv.push_back(arg.first);
        continue;
      }
      const std::string& text = arg.first;
      // Only an argument that is exactly the code can grow into several; inside a longer one these
      // codes are dropped like unknown ones.
      if (text == "%F" || text == "%U") {
        for (const std::string& file : files) argv.push_back(file);
        continue;
      }
      std::string out;
      bool hadCode = false;
      for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%' || i + 1 == text.size()) {
          out += text[i];
          continue;
        }
        char code = text[++i];
        if (code == '%') {
          out += '%';
        } else if (code == 'f' || code == 'u') {
          if (run < files.size()) out += files[run];
          hadCode = true;
        } else {
          hadCode = true;
        }
      }
      // An argument that consisted only of codes and came out empty is left out, while "--file=%f"
      // without a file stays as "--file=". Quoted empty arguments were added above and do not get
      // here.
      if (out.empty() && hadCode) continue;
      argv.push_back(out);
    }
    // The program is the same in each run, so an empty quoted one fails in the first run, before a
    // command has been appended.
    if (argv.empty() || argv[0].empty()) return false;
    commands->push_back(argv);
  }
  return true;
}

}  // namespace desktop_entries
