// A child of fork() made while other threads work on the heap and on the
// store: the kits' handlers for the child start its state afresh without
// allocating or freeing (a lock of the allocator may be held by a thread that
// did not come along), and the child gets to its exit.
#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "File.h"
#include "Node.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "private/AttributeStore.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The checkers' run-time libraries have it; their headers here do not.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*made)(const volatile void*, size_t), void (*freed)(const volatile void*));
#endif

namespace {

// Counts the heap calls made on the forking thread from the start of the fork
// until the last handler of the child has run. The checkers' allocators,
// whose locks a child may find held, tell of every block made and freed; the
// C library's own allocator makes itself ready for a fork, and there only the
// child's exit is checked.
thread_local bool tCounting = false;
thread_local int tHeapCalls = 0;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
void Made(const volatile void*, size_t) {
  if (tCounting) tHeapCalls++;
}

void Freed(const volatile void*) {
  if (tCounting) tHeapCalls++;
}

bool InstallHeapCounting() { return __sanitizer_install_malloc_and_free_hooks(Made, Freed) != 0; }
#else
bool InstallHeapCounting() { return true; }
#endif

// The heap calls the child's handlers made, as the child's last handler found
// them.
int gChildHeapCalls = -1;

// Brackets the kits' handlers: installed after theirs, this prepare handler
// runs before them and its child and parent handlers after them.
void InstallCountingHandlers() {
  static const int installed = pthread_atfork(
      [] {
        tHeapCalls = 0;
        tCounting = true;
      },
      [] { tCounting = false; },
      [] {
        tCounting = false;
        gChildHeapCalls = tHeapCalls;
      });
  ASSERT_EQ(installed, 0);
  static const bool counting = InstallHeapCounting();
  ASSERT_TRUE(counting);
}

// Waits for `child` to exit; false when it has not within a generous limit
// (it is then killed), which means it hung in its handlers.
bool WaitForExit(pid_t child, int* status) {
  int fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (fd >= 0) {
    pollfd exited{fd, POLLIN, 0};
    int ready = poll(&exited, 1, 60 * 1000);
    close(fd);
    if (ready != 1) {
      kill(child, SIGKILL);
      waitpid(child, status, 0);
      return false;
    }
  }
  return waitpid(child, status, 0) == child;
}

class ForkChildTest : public TemporaryRootTest {};

TEST_F(ForkChildTest, AChildForkedBesideBusyThreadsTouchesNoHeapAndExits) {
  ASSERT_EQ(mkdir(Real("/boot").c_str(), 0755), 0);
  const std::vector<std::string> paths = {"/boot/a", "/boot/b", "/boot/c"};
  for (const std::string& path : paths) {
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK) << path;
    const char value[] = "first";
    ASSERT_EQ(file.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, value, sizeof(value)),
              static_cast<ssize_t>(sizeof(value)));
  }
  // The store, its index and its checkpoints have installed their handlers.
  ASSERT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
  InstallCountingHandlers();

  std::atomic<bool> stop{false};
  // Blocks of many sizes, small ones from the allocator's caches and large
  // ones from its shared part, made and freed without a pause.
  std::thread allocating([&stop] {
    std::vector<std::vector<char>> kept(16);
    for (size_t round = 0; !stop.load(std::memory_order_relaxed); round++)
      kept[round % kept.size()].assign(16 + (round * 7919) % (256 * 1024), 'x');
  });
  // Writes, so that the index thread has changes queued at most forks.
  std::thread writing([&stop, &paths] {
    for (size_t round = 0; !stop.load(std::memory_order_relaxed); round++) {
      BNode node(paths[round % paths.size()].c_str());
      std::string value = "subject number " + std::to_string(round);
      node.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, value.c_str(), value.size() + 1);
    }
  });

  int failed = 0;
  for (int fork_round = 0; fork_round < 20 && failed == 0; fork_round++) {
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(gChildHeapCalls < 100 ? gChildHeapCalls : 100);
    int status = 0;
    if (!WaitForExit(child, &status)) {
      ADD_FAILURE() << "the child of fork " << fork_round << " hung";
      failed++;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "the child of fork " << fork_round << " made "
                    << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                    << " heap calls in its handlers";
      failed++;
    }
  }
  stop = true;
  allocating.join();
  writing.join();
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

}  // namespace
