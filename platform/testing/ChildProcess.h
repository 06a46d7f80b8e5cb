// A program a test starts and may kill: started by its argument vector with
// its own environment additions, its output (standard output and error)
// gathered through a pipe, waited for on its process descriptor or on a text
// it prints (no fixed sleep decides anything), and killed and reaped by the
// destructor whatever happened, so that no test leaves a process behind. The
// kill tests use it to stop a program at a random point and start it again;
// a program started traced is killed at a chosen byte of a file it writes,
// whatever the machine's load.
#ifndef PLATFORM_TESTING_CHILD_PROCESS_H
#define PLATFORM_TESTING_CHILD_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <elf.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
public:
  enum class Start {
    kFree,
    // Traced by the thread that starts it, which must then drive it with
    // KillAfterWriting (Wait would take its stops for its end).
    kTraced,
  };

  // Starts `arguments` (the program's path first) with `environment`
  // ("NAME=value") added to this process's; standard input from `input`
  // (written whole, then closed).
  explicit ChildProcess(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {}, const std::string& input = "",
                        Start start = Start::kFree)
  {
    // Everything the child needs is made before the fork: between fork and
    // exec a child of a program with threads may not allocate.
    std::vector<std::string> settings = environment;
    for (char** entry = environ; *entry != nullptr; entry++) {
      std::string setting = *entry;
      std::string name = setting.substr(0, setting.find('='));
      bool replaced = false;
      for (const std::string& added : environment)
        replaced = replaced || added.compare(0, name.size() + 1, name + "=") == 0;
      if (!replaced)
        settings.push_back(setting);
    }
    std::vector<char*> envp, argv;
    for (std::string& setting : settings)
      envp.push_back(&setting[0]);
    envp.push_back(nullptr);
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
      return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    fPid = fork();
    if (fPid == 0) {
      // Traced, the program stops at its start (the exec) until the
      // tracer lets it go.
      if (start == Start::kTraced)
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty() && fPid > 0)
      (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    if (fPid <= 0) {
      close(out[0]);
      return;
    }
    fPidFd = static_cast<int>(syscall(SYS_pidfd_open, fPid, 0));
    // The output is read as it comes: a program must never block on a full
    // pipe, and a test may wait for a line.
    fReader = std::thread([this, fd = out[0]] {
      char buffer[4096];
      for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
          continue;
        std::lock_guard<std::mutex> hold(fLock);
        if (got <= 0) {
          fOutputEnded = true;
          fChanged.notify_all();
          break;
        }
        fOutput.append(buffer, static_cast<size_t>(got));
        fChanged.notify_all();
      }
      close(fd);
    });
  }

  ~ChildProcess()
  {
    Kill();
    if (fReader.joinable())
      fReader.join();
    if (fPidFd >= 0)
      close(fPidFd);
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return fPid > 0 || fEnded; }

  // Waits until the program ends, at most `limit`; true when it ended (its
  // code is then ExitCode()).
  bool Wait(std::chrono::milliseconds limit)
  {
    if (fPid <= 0)
      return fEnded;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      pid_t done = waitpid(fPid, &status, WNOHANG);
      if (done == fPid) {
        fStatus = status;
        fPid = -1;
        fEnded = true;
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                        std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return false;
      // The descriptor becomes readable when the process ends; without
      // one, a short poll of the status stands in.
      pollfd wanted = {fPidFd, POLLIN, 0};
      int wait = fPidFd >= 0 ? static_cast<int>(left.count()) : 10;
      poll(fPidFd >= 0 ? &wanted : nullptr, fPidFd >= 0 ? 1 : 0, wait);
    }
  }

  // Waits until the program's output holds `text`, at most `limit`; false
  // when it ended or the time ran out first.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit)
  {
    std::unique_lock<std::mutex> hold(fLock);
    return fChanged.wait_for(hold, limit, [&] {
      return fOutput.find(text) != std::string::npos || fOutputEnded;
    }) && fOutput.find(text) != std::string::npos;
  }

  // Lets the program run for `delay` (a point chosen at random by a kill
  // test), then kills it if it still runs; true when it was killed.
  bool KillAfter(std::chrono::microseconds delay)
  {
    if (Wait(std::chrono::duration_cast<std::chrono::milliseconds>(delay)))
      return false;
    Kill();
    return true;
  }

  // For a program started traced: lets it run until its main thread has
  // written `bytes` bytes in all into files whose paths `target` accepts,
  // and kills it (SIGKILL) as the write that brought the last of them
  // returns; a longer write is cut to the bytes left first. The file then
  // provably holds a part of what the program meant to write, at the byte
  // the test chose, however loaded the machine. True, with the file's path
  // in *path, when the program was killed so; false when it ended first or
  // `limit` ran out (it is killed then).
  bool KillAfterWriting(const std::function<bool(const std::string&)>& target, uint64_t bytes,
                        std::chrono::milliseconds limit, std::string* path = nullptr)
  {
    if (fPid <= 0)
      return false;
    // The safety net: a program that never gets there is killed, which
    // ends the wait below.
    std::mutex lock;
    std::condition_variable over;
    bool done = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> hold(lock);
      if (!over.wait_for(hold, limit, [&] { return done; }))
        syscall(SYS_pidfd_send_signal, fPidFd, SIGKILL, nullptr, 0);
    });
    const bool killed = DriveToWritten(target, bytes, path);
    {
      std::lock_guard<std::mutex> hold(lock);
      done = true;
    }
    over.notify_all();
    watchdog.join();
    return killed;
  }

  // Kills the program at once (SIGKILL) and reaps it.
  void Kill()
  {
    if (fPid <= 0)
      return;
    kill(fPid, SIGKILL);
    int status = 0;
    waitpid(fPid, &status, 0);
    fStatus = status;
    fPid = -1;
    fEnded = true;
  }

  // The exit code once ended normally, -1 otherwise.
  int ExitCode() const { return fEnded && WIFEXITED(fStatus) ? WEXITSTATUS(fStatus) : -1; }

  // What the program wrote so far.
  std::string Output()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fOutput;
  }

private:
  // KillAfterWriting's tracing: each system call of the main thread stops
  // it on its way in and out; the writes into the target files are counted.
  bool DriveToWritten(const std::function<bool(const std::string&)>& target, uint64_t bytes,
                      std::string* path)
  {
    bool started = false, counted = false;
    uint64_t written = 0;
    for (;;) {
      int status = 0;
      if (waitpid(fPid, &status, 0) != fPid) {
        if (errno == EINTR)
          continue;
        return false;
      }
      if (!WIFSTOPPED(status)) {
        fStatus = status;
        fPid = -1;
        fEnded = true;
        return false;
      }
      int passed = 0;
      if (!started) {
        // The exec's stop: from here on, system calls stop it too, and
        // it dies with this process.
        started = true;
        ptrace(PTRACE_SETOPTIONS, fPid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
      } else if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        __ptrace_syscall_info call = {};
        ptrace(PTRACE_GET_SYSCALL_INFO, fPid, sizeof call, &call);
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_write) {
          char link[64];
          snprintf(link, sizeof link, "/proc/%d/fd/%d", int(fPid), int(call.entry.args[0]));
          std::string file(4096, '\0');
          ssize_t length = readlink(link, &file[0], file.size());
          file.resize(length > 0 ? size_t(length) : 0);
          counted = length > 0 && target(file);
          if (counted && path != nullptr)
            *path = file;
          if (counted && call.entry.args[2] > bytes - written && !CutWrite(bytes - written))
            return false;
        } else if (call.op == PTRACE_SYSCALL_INFO_EXIT && counted) {
          counted = false;
          if (!call.exit.is_error)
            written += uint64_t(call.exit.rval);
          if (written >= bytes) {
            Kill();
            return true;
          }
        }
      } else {
        // A signal on its way to the program: it gets it.
        passed = WSTOPSIG(status);
      }
      ptrace(PTRACE_SYSCALL, fPid, nullptr, passed);
    }
  }

  // Sets the length of the write the traced program is entering.
  bool CutWrite(uint64_t length)
  {
    user_regs_struct registers;
    iovec io = {&registers, sizeof registers};
    if (ptrace(PTRACE_GETREGSET, fPid, NT_PRSTATUS, &io) != 0)
      return false;
#if defined(__x86_64__)
    registers.rdx = length;
#elif defined(__aarch64__)
    registers.regs[2] = length;
#else
    return false;
#endif
    return ptrace(PTRACE_SETREGSET, fPid, NT_PRSTATUS, &io) == 0;
  }

  pid_t fPid = -1;
  int fPidFd = -1;
  int fStatus = 0;
  bool fEnded = false;
  std::mutex fLock;
  std::condition_variable fChanged;
  std::string fOutput;
  bool fOutputEnded = false;
  std::thread fReader;
};

#endif
