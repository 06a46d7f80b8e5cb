// Saving and loading settings list files.
#include "ParlecListFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "AtomicFile.h"
#include "DataIO.h"
#include "Entry.h"
#include "File.h"
#include "PathMapping.h"

std::string ParlecListFile::RealPath(const std::string& folder, const char* name) {
  return PathMapping::ToReal(folder + "/" + name);
}

// One save lock per list file: two threads saving the same list never
// interleave their writes. Saves of different lists run side by side.
static std::mutex& save_lock(const std::string& path) {
  static std::mutex registryLock;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard<std::mutex> guard(registryLock);
  std::unique_ptr<std::mutex>& lock = locks[path];
  if (!lock) lock.reset(new std::mutex);
  return *lock;
}

static bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

static std::string field_name(uint32 tag, const char* key) {
  char text[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
  return std::string(text) + key;
}

enum class HeaderState { Accepted, Unreadable, Foreign };

// Reads the header message and checks, in this order, its tag, its count
// field, its version field and the version itself.
static HeaderState ReadHeader(BDataIO* stream, const ParlecListFormat& format, int32* count) {
  BMessage header;
  if (header.Unflatten(stream) != B_OK) return HeaderState::Unreadable;
  const char* version = nullptr;
  if (header.what != format.header_tag ||
      header.FindInt32(field_name(format.header_tag, ":nb").c_str(), count) != B_OK ||
      header.FindString(field_name(format.header_tag, ":signature").c_str(), &version) != B_OK ||
      std::string(version) != format.version || *count < 0)
    return HeaderState::Foreign;
  return HeaderState::Accepted;
}

// "<name>.corrupt", or "<name>.corrupt.N" when that is taken.
static std::string free_aside_name(const std::string& folder, const char* name) {
  std::string base = std::string(name) + ".corrupt";
  std::string aside = base;
  for (int n = 1; n < 1000; n++) {
    struct stat st;
    if (stat(ParlecListFile::RealPath(folder, aside.c_str()).c_str(), &st) != 0) break;
    aside = base + "." + std::to_string(n);
  }
  return aside;
}

// Moves a damaged user file out of the way under a name no other file has.
static void set_aside(const std::string& folder, const char* name) {
  BEntry entry((folder + "/" + name).c_str());
  entry.Rename(free_aside_name(folder, name).c_str(), false);
}

// Writes a copy of a damaged user file beside it, under a free name.
static void keep_copy(const std::string& folder, const char* name, const std::vector<char>& data) {
  std::string aside = free_aside_name(folder, name);
  int fd = open(ParlecListFile::RealPath(folder, aside.c_str()).c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;
  write_all(fd, data.data(), data.size());
  close(fd);
}

bool ParlecListFile::Save(const std::string& folder, const ParlecListFormat& format, int32 count,
                          const std::function<void(int32, BMessage*)>& fill) {
  // The messages are gathered in memory and written with one write.
  std::string bytes;
  BMessage header(format.header_tag);
  header.AddString(field_name(format.header_tag, ":signature").c_str(), format.version);
  header.AddInt32(field_name(format.header_tag, ":nb").c_str(), count);
  auto append = [&bytes](const BMessage& message) {
    ssize_t size = message.FlattenedSize();
    if (size <= 0) return false;
    std::string block(size_t(size), '\0');
    if (message.Flatten(&block[0], size) != B_OK) return false;
    bytes += block;
    return true;
  };
  if (!append(header)) return false;
  for (int32 i = 0; i < count; i++) {
    BMessage record;
    fill(i, &record);
    if (!append(record)) return false;
  }

  std::string target = RealPath(folder, format.file_name);
  std::lock_guard<std::mutex> guard(save_lock(target));
  if (format.user_data) {
    // A user file that this list cannot read (another version, a damaged
    // header) is kept aside rather than replaced.
    BFile old((folder + "/" + format.file_name).c_str(), B_READ_ONLY);
    int32 oldCount = 0;
    if (old.InitCheck() == B_OK && ReadHeader(&old, format, &oldCount) != HeaderState::Accepted) {
      old.Unset();
      set_aside(folder, format.file_name);
    }
  }
  return platform_detail::ReplaceFileContents(target, bytes.data(), bytes.size(),
                                              format.private_file ? 0600 : 0644);
}

static bool read_whole(const std::string& path, std::vector<char>* data) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Room for the whole file at once; a file that grows meanwhile still
  // reads whole, the buffer growing as it must.
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) data->reserve(size_t(st.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    data->insert(data->end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

int32 ParlecListFile::Load(const std::string& folder, const ParlecListFormat& format,
                           const char* /*class_name*/, const std::function<void(BMessage*)>& take) {
  std::vector<char> data;
  if (!read_whole(RealPath(folder, format.file_name), &data)) return -1;
  BMemoryIO stream(data.data(), data.size());

  int32 count = 0;
  switch (ReadHeader(&stream, format, &count)) {
    case HeaderState::Unreadable:
      if (format.user_data) {
        set_aside(folder, format.file_name);
      } else {
        BEntry entry((folder + "/" + format.file_name).c_str());
        entry.Remove();
      }
      return -1;
    case HeaderState::Foreign:
      return -1;
    case HeaderState::Accepted:
      break;
  }

  // The records are read where they lie in the file's bytes, each bounded
  // by what is left of them, rather than each copied out through the
  // stream first.
  size_t at = size_t(stream.Position());
  int32 read = 0;
  for (int32 i = 0; i < count; i++) {
    BMessage record;
    uint32 sizes[2] = {0, 0};
    const size_t left = data.size() - at;
    if (left >= sizeof sizes) memcpy(sizes, data.data() + at, sizeof sizes);
    if (left < sizeof sizes || sizes[1] > left ||
        record.Unflatten(data.data() + at, ssize_t(sizes[1])) != B_OK) {
      // The next save writes only the records read so far: a copy of the
      // damaged file keeps the rest for the user.
      if (format.user_data) keep_copy(folder, format.file_name, data);
      break;
    }
    at += sizes[1];
    take(&record);
    read++;
  }
  return read;
}
