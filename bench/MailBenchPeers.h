// What the mail transport benchmarks share: the generated messages they
// put on the servers and the runner of the peer programs they time.
#ifndef BENCH_MAIL_BENCH_PEERS_H
#define BENCH_MAIL_BENCH_PEERS_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace mail_bench {

// A message of about `size` bytes of text lines.
inline std::string Generated(int n, size_t size)
{
  std::string text = "From: Sender <sender@example.org>\r\nTo: alice@example.org\r\nSubject: Message " +
                     std::to_string(n) + "\r\nMessage-Id: <b" + std::to_string(n) +
                     "@example.org>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n\r\n";
  while (text.size() < size)
    text += "A line of the generated message, " + std::to_string(text.size()) +
            " bytes into it, as mail text runs.\r\n";
  return text;
}

// Runs a program and waits for it; its input is the file `input` (none
// when empty), its output goes to /dev/null.
inline int Run(const std::vector<std::string>& arguments, const std::string& input = "")
{
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    dup2(in, 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mail_bench

#endif
