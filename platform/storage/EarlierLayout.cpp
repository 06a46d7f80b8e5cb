// The one-time move of the earlier layout's home folder out of the suite's
// tree, over real paths only; copies to another file system take the
// nodes' extended attributes with them.
#include "private/EarlierLayout.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "private/FileAttributes.h"

namespace storage_detail {

namespace {

bool Exists(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* item = readdir(dir)) {
      if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
      names.emplace_back(item->d_name);
    }
    closedir(dir);
  }
  return names;
}

bool CopyBytes(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// Copies the extended attributes of one folder onto another.
void CopyAttributes(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  int out = open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (in >= 0 && out >= 0) file_attributes::CopyAll(in, out);
  if (in >= 0) close(in);
  if (out >= 0) close(out);
}

class Mover {
public:
  explicit Mover(EarlierLayoutReport* report) : fReport(report) {}

  // Moves `from` to the free name `to`; false when it stays.
  bool MoveTo(const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) == 0) {
      fReport->moved++;
      return true;
    }
    if (errno != EXDEV) return false;
    if (!CopyTree(from, to)) return false;
    fReport->moved++;
    return true;
  }

  // Puts the entries of folder `from` into folder `to` (made when missing);
  // answers whether `from` is gone.
  bool MergeInto(const std::string& from, const std::string& to) {
    struct stat target;
    if (!Exists(to, &target)) return MoveTo(from, to);
    // A link to a folder counts as the folder the user made it for.
    struct stat followed;
    if (stat(to.c_str(), &followed) != 0 || !S_ISDIR(followed.st_mode)) {
      fReport->kept++;
      return false;
    }
    for (const std::string& name : NamesIn(from)) {
      std::string source = from + "/" + name;
      std::string destination = to + "/" + name;
      struct stat st;
      if (!Exists(source, &st)) continue;
      if (S_ISDIR(st.st_mode)) {
        MergeInto(source, destination);
      } else if (Exists(destination, &target)) {
        fReport->kept++;
      } else {
        MoveTo(source, destination);
      }
    }
    return rmdir(from.c_str()) == 0;
  }

private:
  // Copies a file, link or folder tree to another file system and removes
  // what was copied; a file whose copy fails is taken away again and its
  // source stays. Other kinds of node (sockets, pipes) stay.
  bool CopyTree(const std::string& from, const std::string& to) {
    struct stat st;
    if (!Exists(from, &st)) return false;
    NodeIdentity before;
    bool known = IdentityAt(AT_FDCWD, from.c_str(), &before) == B_OK;
    bool copied = false;
    if (S_ISDIR(st.st_mode)) {
      // Each entry that is copied leaves the source at once; one that
      // cannot be copied stays there, and so does the source folder.
      if (mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) return false;
      NodeIdentity after;
      if (known && IdentityAt(AT_FDCWD, to.c_str(), &after) == B_OK)
        fReport->copied.emplace_back(before, after);
      bool whole = true;
      for (const std::string& name : NamesIn(from))
        if (!CopyTree(from + "/" + name, to + "/" + name)) whole = false;
      CopyAttributes(from, to);
      chmod(to.c_str(), st.st_mode & 07777);
      struct timespec times[2] = {st.st_atim, st.st_mtim};
      utimensat(AT_FDCWD, to.c_str(), times, 0);
      return whole && rmdir(from.c_str()) == 0;
    } else if (S_ISLNK(st.st_mode)) {
      std::vector<char> target(4096);
      ssize_t length = readlink(from.c_str(), target.data(), target.size() - 1);
      copied = length >= 0 &&
               symlink(std::string(target.data(), static_cast<size_t>(length)).c_str(),
                       to.c_str()) == 0;
    } else if (S_ISREG(st.st_mode)) {
      int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
      // The attributes go with the contents (where the other file system
      // takes them; the index keeps the rest).
      copied = in >= 0 && out >= 0 && CopyBytes(in, out) &&
               (file_attributes::CopyAll(in, out), true) && fsync(out) == 0;
      if (out >= 0) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        if (close(out) != 0) copied = false;
      }
      if (in >= 0) close(in);
      if (!copied && out >= 0) unlink(to.c_str());
    }
    if (!copied) return false;
    NodeIdentity after;
    if (known && IdentityAt(AT_FDCWD, to.c_str(), &after) == B_OK)
      fReport->copied.emplace_back(before, after);
    unlink(from.c_str());
    return true;
  }

  EarlierLayoutReport* fReport;
};

}  // namespace

void MoveEarlierLayout(const std::string& tree, const std::string& home, const std::string& config,
                       EarlierLayoutReport* report) {
  std::string base = tree == "/" ? std::string() : tree;
  std::string oldHome = base + "/boot/home";
  int lock = open((base + "/.layout-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0) flock(lock, LOCK_EX);

  struct stat st;
  if (lstat(oldHome.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Mover mover(report);
    for (const std::string& name : NamesIn(oldHome)) {
      std::string source = oldHome + "/" + name;
      if (name == "config") {
        struct stat entry;
        if (lstat(source.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) {
          mover.MergeInto(source, config);
        } else {
          report->kept++;
        }
        continue;
      }
      struct stat entry;
      if (lstat(source.c_str(), &entry) != 0) continue;
      std::string destination = home + "/" + name;
      struct stat target;
      if (S_ISDIR(entry.st_mode))
        mover.MergeInto(source, destination);
      else if (lstat(destination.c_str(), &target) == 0)
        report->kept++;
      else
        mover.MoveTo(source, destination);
    }
    if (rmdir(oldHome.c_str()) != 0) {
      // What could not go keeps a name of its own, so that the next start
      // does not try again and the user finds it.
      std::string kept = oldHome + ".earlier";
      for (int n = 2; lstat(kept.c_str(), &st) == 0; n++)
        kept = oldHome + ".earlier." + std::to_string(n);
      if (rename(oldHome.c_str(), kept.c_str()) == 0) report->keptFolder = kept;
      if (report->kept == 0) report->kept = 1;
    }
  }

  if (lock >= 0) close(lock);
}

}  // namespace storage_detail
