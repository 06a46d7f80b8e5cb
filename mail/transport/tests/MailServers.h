// Real mail servers for the transport's tests and benchmarks, each started
// by the test on 127.0.0.1 at a free high port with a private configuration
// in a temporary folder, and killed (its folder removed) when the object
// goes, whatever the test's outcome:
// - DovecotServer: dovecot's POP3 service (and its IMAP service when asked,
//   "/" as separator, plain login, no TLS), users in a passwd file with
//   plain passwords (so that APOP works), one maildir per user with its
//   folders, mail processes under a user that is not root;
// - SmtpServer: aiosmtpd through data/smtp_server.py, storing each message as
//   received with its envelope.
#ifndef MAIL_TRANSPORT_MAIL_SERVERS_H
#define MAIL_TRANSPORT_MAIL_SERVERS_H

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace mail_servers {

inline int FreePort()
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Starts a program with its output in `log`; the process id, or -1.
inline pid_t Start(const std::vector<std::string>& arguments, const std::string& log,
                   int* output_pipe = nullptr)
{
  int pipe_fds[2] = {-1, -1};
  if (output_pipe != nullptr && pipe2(pipe_fds, O_CLOEXEC) != 0)
    return -1;
  // Everything the child needs is made before the fork: the child of a
  // process with threads may only make system calls until it executes the
  // program, since another thread may have held the allocator's lock at
  // the fork (the child then waits for it for ever, and the server never
  // greets).
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const char* log_path = log.c_str();
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(log_path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (output_pipe != nullptr)
      dup2(pipe_fds[1], 1);
    else
      dup2(out, 1);
    dup2(out, 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (output_pipe != nullptr) {
    close(pipe_fds[1]);
    *output_pipe = pipe_fds[0];
  }
  return pid;
}

// Ends the process: SIGTERM, then SIGKILL when it does not go within 5 s.
inline void Stop(pid_t pid)
{
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; i++) {
    if (waitpid(pid, nullptr, WNOHANG) == pid)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Connects and reads the first line: the server answers with a line that
// starts with `start` and holds `mark`, which names this test's own server
// (another test's that took the port first greets otherwise).
inline bool Greets(int port, const char* start, const std::string& mark)
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bool ok = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string line;
    pollfd wanted = {fd, POLLIN, 0};
    char buffer[256];
    while (line.find("\r\n") == std::string::npos && line.size() < 4096 && poll(&wanted, 1, 2000) > 0) {
      ssize_t count = recv(fd, buffer, sizeof buffer, 0);
      if (count <= 0)
        break;
      line.append(buffer, count);
    }
    line = line.substr(0, line.find("\r\n"));
    ok = line.rfind(start, 0) == 0 && line.find(mark) != std::string::npos;
    if (ok)
      (void)!write(fd, "QUIT\r\n", 6);
  }
  close(fd);
  return ok;
}

// Waits until the server greets, or its process ends. A server that starts
// takes seconds on a busy machine (INN builds its databases first): the
// minute given is only a bound for one that never answers.
inline bool WaitGreeting(int port, const char* start, pid_t pid, const std::string& mark = "")
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Greets(port, start, mark))
      return true;
    if (waitpid(pid, nullptr, WNOHANG) == pid)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The port of a server that chose a free one itself and says so on its
// output in a line "READY PORT"; 0 when it ended (or stayed silent for a
// minute) without saying it.
inline int ReadyPort(int output)
{
  std::string line;
  pollfd wanted = {output, POLLIN, 0};
  char c = 0;
  while (poll(&wanted, 1, 60000) > 0 && read(output, &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.rfind("READY ", 0) == 0)
      return std::atoi(line.c_str() + 6);
    line.clear();
  }
  return 0;
}

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string MakeFolder(const char* prefix, const std::string& parent = "/tmp")
{
  std::string pattern = parent + "/" + prefix + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (mkdtemp(name.data()) == nullptr)
    return "";
  chmod(name.data(), 0755);
  return name.data();
}

}  // namespace mail_servers

class DovecotServer {
public:
  // The server keeps its configuration and mail in a new folder under
  // `parent`.
  explicit DovecotServer(const std::string& parent = "/tmp")
      : fFolder(mail_servers::MakeFolder("dovecot-test", parent))
  {
  }

  ~DovecotServer()
  {
    mail_servers::Stop(fPid);
    std::error_code ignored;
    std::filesystem::remove_all(fFolder, ignored);
  }

  DovecotServer(const DovecotServer&) = delete;
  DovecotServer& operator=(const DovecotServer&) = delete;

  static bool Available() { return access("/usr/sbin/dovecot", X_OK) == 0; }
  static bool ImapAvailable() { return Available() && access("/usr/lib/dovecot/imap", X_OK) == 0; }

  // Serves IMAP beside POP3 (before Start).
  void EnableImap() { fImap = true; }
  int ImapPort() const { return fImapPort; }

  // Without syncing, the server writes mail files and its indexes and lists
  // without syncing them to disk ("mail_fsync = never"). Before Start.
  void SetSyncing(bool sync) { fSync = sync; }

  // Puts a message into a folder of the user ("" for INBOX, "a/b" below
  // a), already seen by the server with the maildir flags given ("S" seen,
  // "R" answered, "F" flagged, "T" deleted, "D" draft). Before Start.
  std::string AddFlaggedMessage(const std::string& user, const std::string& folder, const std::string& text,
                                const std::string& flags)
  {
    std::string dir = Maildir(user);
    if (!folder.empty()) {
      std::string dotted = folder;
      for (char& c : dotted)
        c = c == '/' ? '.' : c;
      dir += "/." + dotted;
    }
    for (const char* sub : {"new", "cur", "tmp"})
      std::filesystem::create_directories(dir + "/" + sub);
    char name[64];
    snprintf(name, sizeof name, "%010d.M%dP1.test:2,", 1000000000 + fSerial, fSerial);
    fSerial++;
    std::string path = dir + "/cur/" + name + flags;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Makes an empty folder of the user (Maildir++ on disk). Before Start.
  void AddFolder(const std::string& user, const std::string& folder)
  {
    std::string dotted = folder;
    for (char& c : dotted)
      c = c == '/' ? '.' : c;
    for (const char* sub : {"new", "cur", "tmp"})
      std::filesystem::create_directories(Maildir(user) + "/." + dotted + "/" + sub);
  }

  // Runs IMAP commands as the user (each "TAG COMMAND" sent in turn, its
  // tagged reply awaited); false when one is not answered OK.
  bool Imap(const std::string& user, const std::string& password, const std::vector<std::string>& commands)
  {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(fImapPort);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return false;
    }
    std::string pending;
    auto reply = [&](const std::string& tag) {
      for (;;) {
        size_t end;
        while ((end = pending.find("\r\n")) != std::string::npos) {
          std::string line = pending.substr(0, end);
          pending.erase(0, end + 2);
          if (tag.empty() || line.compare(0, tag.size() + 1, tag + " ") == 0)
            return tag.empty() || line.compare(tag.size() + 1, 2, "OK") == 0;
        }
        pollfd wanted = {fd, POLLIN, 0};
        char buffer[4096];
        if (poll(&wanted, 1, 5000) <= 0)
          return false;
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0)
          return false;
        pending.append(buffer, count);
      }
    };
    bool ok = reply("");
    std::vector<std::string> all = {"a LOGIN " + user + " " + password};
    all.insert(all.end(), commands.begin(), commands.end());
    for (size_t i = 0; ok && i < all.size(); i++) {
      std::string line = all[i] + "\r\n";
      ok = send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()) &&
           reply(all[i].substr(0, all[i].find(' ')));
    }
    close(fd);
    return ok;
  }

  // A user with a plain password and an empty maildir.
  void AddUser(const std::string& user, const std::string& password)
  {
    fUsers += user + ":{PLAIN}" + password + "\n";
    std::string maildir = Maildir(user);
    for (const char* sub : {"new", "cur", "tmp"})
      std::filesystem::create_directories(maildir + "/" + sub);
  }

  // Puts a message into the user's maildir as a new message; messages are
  // numbered in the order they are put. Answers the file's path.
  std::string AddMessage(const std::string& user, const std::string& text)
  {
    char name[64];
    snprintf(name, sizeof name, "%010d.M%dP1.test", 1000000000 + fSerial, fSerial);
    fSerial++;
    std::string path = Maildir(user) + "/new/" + name;
    std::ofstream(path, std::ios::binary) << text;
    Own(path);
    return path;
  }

  std::string Maildir(const std::string& user) const { return fFolder + "/mail/" + user; }

  // Starts the server; false when it did not answer.
  bool Start()
  {
    std::string user = ProcessUser();
    std::string group = ProcessGroup();
    std::filesystem::create_directories(fFolder + "/run");
    std::filesystem::create_directories(fFolder + "/state");
    std::ofstream(fFolder + "/passwd") << fUsers;
    chmod((fFolder + "/passwd").c_str(), 0600);
    Own(fFolder + "/passwd");
    Own(fFolder + "/mail");
    for (auto& item : std::filesystem::recursive_directory_iterator(fFolder + "/mail"))
      Own(item.path().string());
    for (int attempt = 0; attempt < 3; attempt++) {
      fPort = mail_servers::FreePort();
      fImapPort = fImap ? mail_servers::FreePort() : 0;
      std::ofstream conf(fFolder + "/dovecot.conf");
      conf << "base_dir = " << fFolder << "/run\n"
           << "state_dir = " << fFolder << "/state\n"
           << "log_path = " << fFolder << "/dovecot.log\n"
           << (fImap ? "protocols = pop3 imap\n" : "protocols = pop3\n")
           << "listen = 127.0.0.1\n"
           << "ssl = no\n"
           << "login_greeting = " << Greeting() << "\n"
           << "disable_plaintext_auth = no\n"
           << "auth_mechanisms = plain apop\n"
           << "mail_location = maildir:" << fFolder << "/mail/%u\n"
           << (fSync ? "" : "mail_fsync = never\n")
           << "default_internal_user = " << user << "\n"
           << "default_internal_group = " << group << "\n"
           << "default_login_user = " << user << "\n"
           << "first_valid_uid = 1\n"
           << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u "
           << fFolder << "/passwd\n}\n"
           << "userdb {\n  driver = static\n  args = uid=" << user << " gid=" << group
           << " home=" << fFolder << "/mail/%u\n}\n"
           << "service pop3-login {\n  inet_listener pop3 {\n    port = " << fPort
           << "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n"
           << "service stats {\n  unix_listener stats-writer {\n    mode = 0666\n  }\n}\n";
      if (fImap)
        conf << "namespace inbox {\n  inbox = yes\n  separator = /\n}\n"
             << "service imap-login {\n  inet_listener imap {\n    port = " << fImapPort
             << "\n  }\n  inet_listener imaps {\n    port = 0\n  }\n}\n";
      conf.close();
      fPid = mail_servers::Start(
          {"/usr/sbin/dovecot", "-F", "-c", fFolder + "/dovecot.conf"}, fFolder + "/start.log");
      if (mail_servers::WaitGreeting(fPort, "+OK", fPid, Greeting()) &&
          (!fImap || mail_servers::WaitGreeting(fImapPort, "* OK", fPid, Greeting())))
        return true;
      mail_servers::Stop(fPid);
      fPid = -1;
    }
    return false;
  }

  int Port() const { return fPort; }
  std::string Log() const { return mail_servers::ReadFile(fFolder + "/dovecot.log"); }

private:
  // The greeting names the server's own folder.
  std::string Greeting() const { return "Dovecot test server " + fFolder; }

  // Mail processes never run as root: under "nobody" when the tests do.
  static std::string ProcessUser()
  {
    if (getuid() == 0)
      return "nobody";
    struct passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : "nobody";
  }
  static std::string ProcessGroup()
  {
    if (getuid() == 0) {
      struct passwd* entry = getpwnam("nobody");
      struct group* group = entry != nullptr ? getgrgid(entry->pw_gid) : nullptr;
      return group != nullptr ? group->gr_name : "nogroup";
    }
    struct group* group = getgrgid(getgid());
    return group != nullptr ? group->gr_name : "nogroup";
  }
  void Own(const std::string& path)
  {
    if (getuid() != 0)
      return;
    struct passwd* entry = getpwnam("nobody");
    if (entry != nullptr)
      (void)!chown(path.c_str(), entry->pw_uid, entry->pw_gid);
  }

  std::string fFolder;
  std::string fUsers;
  int fSerial = 0;
  int fPort = 0;
  bool fImap = false;
  bool fSync = true;
  int fImapPort = 0;
  pid_t fPid = -1;
};

class SmtpServer {
public:
  explicit SmtpServer(std::vector<std::string> options = {})
      : fFolder(mail_servers::MakeFolder("smtp-test")), fOptions(std::move(options))
  {
  }

  ~SmtpServer()
  {
    mail_servers::Stop(fPid);
    if (fOutput >= 0)
      close(fOutput);
    std::error_code ignored;
    std::filesystem::remove_all(fFolder, ignored);
  }

  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  static std::string Python()
  {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  }

  static bool Available()
  {
    return system((Python() + " -c 'import aiosmtpd' 2>/dev/null").c_str()) == 0;
  }

  bool Start(const std::string& user, const std::string& password)
  {
    std::filesystem::create_directories(fFolder + "/messages");
    // The server takes a free port itself and says which.
    std::vector<std::string> arguments = {Python(), std::string(TRANSPORT_TEST_DATA) + "/smtp_server.py",
                                          fFolder + "/messages", "0", user, password};
    arguments.insert(arguments.end(), fOptions.begin(), fOptions.end());
    fPid = mail_servers::Start(arguments, fFolder + "/server.log", &fOutput);
    if (fPid > 0)
      fPort = mail_servers::ReadyPort(fOutput);
    return fPort > 0;
  }

  int Port() const { return fPort; }

  struct Received {
    std::string text;      // the message as received
    std::string envelope;  // its envelope as JSON
  };

  std::vector<Received> Messages() const
  {
    std::vector<Received> messages;
    for (int i = 1;; i++) {
      char name[16];
      snprintf(name, sizeof name, "/%04d", i);
      std::string base = fFolder + "/messages" + name;
      if (!std::filesystem::exists(base + ".json"))
        break;
      messages.push_back({mail_servers::ReadFile(base + ".eml"), mail_servers::ReadFile(base + ".json")});
    }
    return messages;
  }

  std::string Log() const { return mail_servers::ReadFile(fFolder + "/server.log"); }

private:
  std::string fFolder;
  std::vector<std::string> fOptions;
  int fPort = 0;
  pid_t fPid = -1;
  int fOutput = -1;
};

#endif
