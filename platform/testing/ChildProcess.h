// A program a test starts and may kill: started by its argument vector with
// its own environment additions, its output (standard output and error)
// gathered through a pipe, waited for on its process descriptor or on a text
// it prints (no fixed sleep decides anything), and killed and reaped by the
// destructor whatever happened, so that no test leaves a process behind. The
// kill tests use it to stop a program at a random point and start it again.
#ifndef PLATFORM_TESTING_CHILD_PROCESS_H
#define PLATFORM_TESTING_CHILD_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
public:
  // Starts `arguments` (the program's path first) with `environment`
  // ("NAME=value") added to this process's; standard input from `input`
  // (written whole, then closed).
  explicit ChildProcess(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {}, const std::string& input = "")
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
