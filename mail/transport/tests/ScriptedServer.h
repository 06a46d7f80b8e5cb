// A server of the tests on 127.0.0.1 that plays a script over each
// connection it accepts: it gives what real servers never do (odd
// greetings, missing commands, bare CR, silence, a cut in the middle of a
// message). The script runs in a thread of its own; the destructor shuts
// the sockets down, which ends any wait of the script, and joins it.
#ifndef MAIL_TRANSPORT_SCRIPTED_SERVER_H
#define MAIL_TRANSPORT_SCRIPTED_SERVER_H

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedConnection {
public:
  // Each line read goes to `record` at once.
  ScriptedConnection(int fd, const std::atomic<bool>* stopping,
                     std::function<void(const std::string&)> record)
      : fFd(fd), fStopping(stopping), fRecord(std::move(record))
  {
  }

  // Waits for bytes from the client, giving up when the server stops.
  ssize_t Receive(char* buffer, size_t size)
  {
    for (;;) {
      if (fStopping->load())
        return -1;
      struct pollfd wanted = {fFd, POLLIN, 0};
      int ready = poll(&wanted, 1, 50);
      if (ready > 0)
        return recv(fFd, buffer, size, 0);
      if (ready < 0)
        return -1;
    }
  }

  bool Send(const std::string& bytes)
  {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t count = send(fFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (count <= 0)
        return false;
      sent += count;
    }
    return true;
  }

  // One line from the client without its CR LF; false when the client
  // closed the connection or the server is being shut down.
  bool ReadLine(std::string* line)
  {
    line->clear();
    for (;;) {
      size_t end = fPending.find("\r\n");
      if (end != std::string::npos) {
        *line = fPending.substr(0, end);
        fPending.erase(0, end + 2);
        fRecord(*line);
        return true;
      }
      char buffer[4096];
      ssize_t count = Receive(buffer, sizeof buffer);
      if (count <= 0)
        return false;
      fPending.append(buffer, count);
    }
  }

  // Everything up to the client's end of the connection.
  std::string ReadToEnd()
  {
    std::string all = fPending;
    fPending.clear();
    char buffer[4096];
    ssize_t count;
    while ((count = Receive(buffer, sizeof buffer)) > 0)
      all.append(buffer, count);
    return all;
  }

  // Reads one line; true when it starts with `start`.
  bool Expect(const std::string& start, std::string* line = nullptr)
  {
    std::string got;
    if (!ReadLine(&got))
      return false;
    if (line != nullptr)
      *line = got;
    return got.compare(0, start.size(), start) == 0;
  }

private:
  int fFd;
  const std::atomic<bool>* fStopping;
  std::function<void(const std::string&)> fRecord;
  std::string fPending;
};

// What the tests' POP3 scripts answer to CAPA: a server that takes one
// command at a time, or, with `pipelining`, one that takes them ahead of
// their answers (RFC 2449).
inline std::string Pop3Capabilities(bool pipelining = false)
{
  return std::string("+OK\r\nTOP\r\nUSER\r\nUIDL\r\n") + (pipelining ? "PIPELINING\r\n" : "") + ".\r\n";
}

class ScriptedServer {
public:
  using Script = std::function<void(ScriptedConnection&)>;

  // Serves `connections` connections in turn, each with the script.
  explicit ScriptedServer(Script script, int connections = 1) : fScript(std::move(script))
  {
    fListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fListen, 8);
    socklen_t length = sizeof address;
    getsockname(fListen, reinterpret_cast<sockaddr*>(&address), &length);
    fPort = ntohs(address.sin_port);
    fThread = std::thread([this, connections] {
      for (int i = 0; i < connections && !fStopping; i++) {
        int fd = accept(fListen, nullptr, nullptr);
        if (fd < 0)
          return;
        fConnection = fd;
        ScriptedConnection connection(fd, &fStopping, [this](const std::string& line) {
          std::lock_guard<std::mutex> hold(fLock);
          fReceived.push_back(line);
        });
        fScript(connection);
        fConnection = -1;
        close(fd);
        fServed++;
      }
    });
  }

  ~ScriptedServer()
  {
    fStopping = true;
    shutdown(fListen, SHUT_RDWR);
    int fd = fConnection.load();
    if (fd >= 0)
      shutdown(fd, SHUT_RDWR);
    fThread.join();
    close(fListen);
  }

  int Port() const { return fPort; }
  int Served() const { return fServed; }

  // The lines the client sent, as the scripts read them.
  std::vector<std::string> Received()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fReceived;
  }

private:
  Script fScript;
  int fListen = -1;
  int fPort = 0;
  std::atomic<int> fConnection{-1};
  std::atomic<bool> fStopping{false};
  std::atomic<int> fServed{0};
  std::mutex fLock;
  std::vector<std::string> fReceived;
  std::thread fThread;
};

#endif
