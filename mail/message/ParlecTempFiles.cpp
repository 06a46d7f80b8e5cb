// Clock, private temporary folder and safe creation of the files the mail
// client writes out of messages.
#include "ParlecTempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ParlecMail.h"
#include "PathMapping.h"

namespace {

// Supplies the clock, the private folder and the file operations for what is written out of
// messages. A caller gets the folder's virtual path, creates an empty file there under a free name
// and fills it through the returned path; the clean-up later recognises the browser pages by the
// same base names and numbering. Paths stay virtual between these functions and are mapped to real
// ones just before the system is called. The fixed clock is the one piece of changeable shared
// state, and it is atomic.
std::atomic<bigtime_t> gFixedClock{0};

// Attempts at a free name before giving up.
const int32 kNameAttempts = 1000;

// True for the base name itself and for its numbered forms "<stem>_<n><ext>".
bool IsNumberedForm(const std::string& name, const std::string& base)
{
  if (name == base)
    return true;
  // The base must contain a dot: without one, substr(dot) would throw.
  size_t dot = base.rfind('.');
  std::string stem = base.substr(0, dot), extension = base.substr(dot);
  // The length test comes first so that at least one character is left for the number and the
  // subtractions below cannot wrap. "Parlec_tmp_2.html" has 17 characters against 10 + 1 + 5,
  // which leaves "2"; "Parlec_tmp_.html" has 16 and is refused.
  if (name.size() <= stem.size() + 1 + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
      name[stem.size()] != '_' ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
    return false;
  std::string number = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
  return number.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

const char kParlecViewPage[] = "Parlec_tmp.html";
const char kParlecExportPage[] = "export_Parlec_tmp.html";

bigtime_t parlec_clock_usecs()
{
  // Read once, so that a reset to 0 between the test and the return cannot hand out 0 as the time.
  bigtime_t fixed = gFixedClock.load();
  return fixed != 0 ? fixed : real_time_clock_usecs();
}

uint32 parlec_clock_seconds() { return (uint32)(parlec_clock_usecs() / 1000000); }

void parlec_set_clock_for_testing(bigtime_t usecs) { gFixedClock.store(usecs); }

bool parlec_private_temp_folder(std::string* folder)
{
  // In the suite's own tree, which is the user's alone, rather than the
  // shared /tmp.
  std::string path = "/boot/var/tmp/Parlec-" + std::to_string((unsigned long)getuid());
  std::string real = PathMapping::ToReal(path);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(real).parent_path(), error);
  // The last folder is made by mkdir and not with its parents, so that it is private from the
  // start. An existing one is accepted here and judged below; a failure to make the parents shows
  // up here too.
  if (mkdir(real.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat st;
  // lstat does not follow a symbolic link, so a link standing in the folder's place is refused
  // even if it leads to a folder of this user.
  if (lstat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return false;
  // A folder that already existed may have other bits, such as 0755, and is brought back to 0700.
  // The caller's string is set after this last check, so a failure leaves it untouched.
  if ((st.st_mode & 0777) != 0700 && chmod(real.c_str(), 0700) != 0)
    return false;
  *folder = path;
  return true;
}

bool parlec_create_exclusive(const std::string& folder, const char* name, std::string* path)
{
  std::string base = folder;
  if (base.empty() || base.back() != '/')
    base += '/';
  for (int32 attempt = 1; attempt <= kNameAttempts; attempt++) {
    String candidate = ParlecMail::candidate_name(name, attempt);
    std::string target = base + candidate.Text();
    // O_EXCL makes the test for a free name and the creation one step, so two writers cannot get
    // the same file. Mode 0666, less the umask, gives no execute bit.
    int fd = open(PathMapping::ToReal(target).c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      *path = target;
      return true;
    }
    // Only a taken name is worth another number; a missing folder or a full disk would fail the
    // same way each time.
    if (errno != EEXIST)
      return false;
  }
  return false;
}

void parlec_remove_html_pages()
{
  std::string folder;
  if (!parlec_private_temp_folder(&folder))
    return;
  std::error_code error;
  // The paths are collected first so that the folder does not change while it is being walked.
  std::vector<std::filesystem::path> doomed;
  for (const auto& item : std::filesystem::directory_iterator(PathMapping::ToReal(folder), error)) {
    std::string name = item.path().filename().string();
    if (IsNumberedForm(name, kParlecViewPage) || IsNumberedForm(name, kParlecExportPage) ||
        name.compare(0, 4, "cid_") == 0)
      doomed.push_back(item.path());
  }
  for (const auto& path : doomed)
    std::filesystem::remove(path, error);
}

bool parlec_is_program(const char* path)
{
  std::ifstream in(PathMapping::ToReal(path), std::ios::binary);
  char head[512] = {};
  // A file shorter than the buffer sets the stream's fail state, so the byte count decides and not
  // the stream.
  in.read(head, sizeof(head));
  std::streamsize count = in.gcount();
  if (count <= 0)
    return false;
  std::string bytes(head, (size_t)count);
  auto starts = [&bytes](const char* magic, size_t length) {
    return bytes.size() >= length && memcmp(bytes.data(), magic, length) == 0;
  };
  // The literal is split after \x7f because E and F are hexadecimal digits and would be read as
  // part of the escape.
  if (starts("\x7f" "ELF", 4) || starts("#!", 2) || starts("MZ", 2))
    return true;
  // Mach-O, both byte orders, 32 and 64 bits, and universal files.
  static const unsigned char kMachO[][4] = {{0xFE, 0xED, 0xFA, 0xCE}, {0xCE, 0xFA, 0xED, 0xFE},
                                            {0xFE, 0xED, 0xFA, 0xCF}, {0xCF, 0xFA, 0xED, 0xFE},
                                            {0xCA, 0xFE, 0xBA, 0xBE}};
  for (const auto& magic : kMachO)
    if (starts(reinterpret_cast<const char*>(magic), 4))
      return true;
  // A desktop entry: its group line may follow blank and comment lines.
  size_t line = 0;
  while (line < bytes.size()) {
    size_t end = bytes.find('\n', line);
    std::string text = bytes.substr(line, end == std::string::npos ? std::string::npos : end - line);
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    size_t first = text.find_first_not_of(" \t");
    // The first line that is neither blank nor a comment decides. In "# note", an empty line,
    // "[Desktop Entry]", the first two are passed over and the third gives true.
    if (first != std::string::npos && text[first] != '#')
      return text.compare(first, 15, "[Desktop Entry]") == 0;
    if (end == std::string::npos)
      break;
    line = end + 1;
  }
  return false;
}

void parlec_clear_execute_bits(const char* path)
{
  std::string real = PathMapping::ToReal(path);
  struct stat st;
  // A symbolic link is left alone, since chmod would change its target. The mask 07666 clears the
  // three execute bits and keeps the rest: 0755 becomes 0644.
  if (lstat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0)
    chmod(real.c_str(), st.st_mode & 07666);
}
