// A small file system of its own for the tests of a full disk: a tmpfs of a
// given size mounted on a new folder. The mount is made in a mount namespace
// of the calling thread's own, so that only that thread and the programs it
// starts see it; no other process ever does, and it goes with the test
// program even when that crashes. The destructor unmounts it, removes the
// folder and puts the thread back in the namespace it came from.
//
// Mounting needs the right to (the superuser, as in the CI container);
// elsewhere Available() is false and Why() says why, for the test's skip
// message.
#ifndef PLATFORM_TESTING_SMALL_FILE_SYSTEM_H
#define PLATFORM_TESTING_SMALL_FILE_SYSTEM_H

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

class SmallFileSystem {
public:
  explicit SmallFileSystem(size_t bytes)
  {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/small-fs-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
      fWhy = std::string("no folder for the mount: ") + strerror(errno);
      return;
    }
    fFolder = pattern;
    fOldNamespace = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (fOldNamespace < 0 || unshare(CLONE_NEWNS) != 0) {
      fWhy = std::string("no mount namespace of its own: ") + strerror(errno);
      return;
    }
    fUnshared = true;
    // Nothing mounted here travels back to the namespace it came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      fWhy = std::string("cannot make the mounts private: ") + strerror(errno);
      return;
    }
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("small-fs", fFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      fWhy = std::string("cannot mount a tmpfs: ") + strerror(errno);
      return;
    }
    fMounted = true;
  }

  ~SmallFileSystem()
  {
    if (fMounted)
      umount2(fFolder.c_str(), MNT_DETACH);
    if (fUnshared && fOldNamespace >= 0)
      setns(fOldNamespace, CLONE_NEWNS);
    if (fOldNamespace >= 0)
      close(fOldNamespace);
    if (!fFolder.empty())
      rmdir(fFolder.c_str());
  }

  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Available() const { return fMounted; }
  const std::string& Why() const { return fWhy; }
  // The folder the file system is mounted on.
  const std::string& Path() const { return fFolder; }

  // Bytes still free.
  unsigned long long FreeBytes() const
  {
    struct statvfs info;
    if (statvfs(fFolder.c_str(), &info) != 0)
      return 0;
    return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
  }

  // Takes the free space but about `leave` bytes with a file of its own
  // ("filler" in the mount's top folder); Free() gives it back.
  void Fill(unsigned long long leave = 0)
  {
    std::string path = fFolder + "/filler";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
      return;
    char block[4096] = {};
    while (FreeBytes() > leave) {
      size_t size = FreeBytes() - leave < sizeof block ? size_t(FreeBytes() - leave) : sizeof block;
      if (write(fd, block, size) <= 0)
        break;
    }
    close(fd);
  }

  void Free() { unlink((fFolder + "/filler").c_str()); }

private:
  std::string fFolder;
  std::string fWhy;
  int fOldNamespace = -1;
  bool fUnshared = false;
  bool fMounted = false;
};

#endif
