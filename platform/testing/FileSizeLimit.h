// While one of these lives, no file of the process may grow past a given
// size: a write beyond it fails with EFBIG instead of raising SIGXFSZ, as a
// full disk would fail it. Tests use it to make a save fail halfway and check
// that the file it was to replace stays whole. The limit binds every thread
// of the process, so a test keeps it around the one save it means to fail.
#ifndef PLATFORM_TESTING_FILE_SIZE_LIMIT_H
#define PLATFORM_TESTING_FILE_SIZE_LIMIT_H

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &fPrevious);
    fPreviousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = fPrevious;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }

  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &fPrevious);
    signal(SIGXFSZ, fPreviousHandler);
  }

  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit fPrevious;
  void (*fPreviousHandler)(int);
};

#endif
