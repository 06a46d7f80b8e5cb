// The real news server of the tests and benchmarks: INN (innd, which hands
// each reader to nnrpd) started on 127.0.0.1 at a free high port with a
// private configuration, spool, overview and history in a temporary folder
// (data/inn2_server.sh), killed with its readers and its folder removed
// when the object goes. Articles are fed by data/nntp_feed.py, the one
// peer, from 127.0.0.2.
#ifndef MAIL_TRANSPORT_NEWS_SERVERS_H
#define MAIL_TRANSPORT_NEWS_SERVERS_H

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MailServers.h"

namespace mail_servers {

class InnServer {
public:
  // Whether INN is installed here.
  static bool Available() { return access("/usr/lib/news/bin/innd", X_OK) == 0; }

  // With auth, readers must log in as alice / wonderland. Extra groups are
  // created empty beside alt.test, alt.big and local.post.
  explicit InnServer(bool auth = false, const std::vector<std::string>& groups = {})
  {
    // A port taken by another program between its choice and innd's start
    // makes innd end: the server starts again, afresh, on another.
    for (int attempt = 0; attempt < 3 && !fReady; attempt++) {
      Clear();
      StartOnce(auth, groups);
    }
  }

  ~InnServer() { Clear(); }

  InnServer(const InnServer&) = delete;
  InnServer& operator=(const InnServer&) = delete;

  bool Ready() const { return fReady; }
  int Port() const { return fPort; }
  std::string Log() const { return ReadFile(fDir + ".log"); }

  // Feeds count articles numbered from first to the group, dated days ago.
  bool Feed(const std::string& group, int count, double days = 0, int first = 1) const
  {
    std::string command = "python3 " + std::string(TRANSPORT_TEST_DATA) + "/nntp_feed.py " +
                          std::to_string(fPort) + " " + group + " " + std::to_string(count) + " " +
                          std::to_string(days) + " " + std::to_string(first) + " >> " + fDir + ".log 2>&1";
    return system(command.c_str()) == 0;
  }

private:
  void StartOnce(bool auth, const std::vector<std::string>& groups)
  {
    char pattern[] = "/tmp/parlec-inn-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
      return;
    fDir = pattern;
    if (!groups.empty()) {
      std::ofstream list(fDir + "/groups");
      for (const std::string& group : groups)
        list << group << "\n";
    }
    fPort = FreePort();
    std::string script = std::string(TRANSPORT_TEST_DATA) + "/inn2_server.sh";
    std::string log = fDir + ".log";
    fPid = fork();
    if (fPid == 0) {
      // A session of its own: innd and the readers it starts go together.
      setsid();
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(out, 1);
      dup2(out, 2);
      execl("/bin/bash", "bash", script.c_str(), fDir.c_str(), std::to_string(fPort).c_str(),
            auth ? "auth" : "open", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The server names itself after its folder in its greeting: another
    // test's server that took the port first greets otherwise.
    fReady = fPid > 0 && WaitGreeting(fPort, "200", fPid, fDir.substr(fDir.rfind('/') + 1) + ".localdomain");
  }

  void Clear()
  {
    if (fPid > 0) {
      kill(-fPid, SIGKILL);
      waitpid(fPid, nullptr, 0);
    }
    fPid = -1;
    if (!fDir.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(fDir, ignored);
      std::filesystem::remove(fDir + ".log", ignored);
    }
    fDir.clear();
  }

  static std::string ReadFile(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string fDir;
  int fPort = 0;
  pid_t fPid = -1;
  bool fReady = false;
};

}  // namespace mail_servers

#endif
