// Reads a greeting with the mail client's line socket and another with the
// FTP client's socket, in one program: exits 0 when each class read its
// own server's line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "../../mail/transport/SocketIPS.h"

std::string ftp_socket_line(int port);

namespace {

// A server on a free port of this machine that greets each of `count`
// connections with `greeting`, a number after it.
class Greeter {
public:
  Greeter(const char* greeting, int count) : fGreeting(greeting)
  {
    fListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fListener < 0 || ::bind(fListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fListener, count) != 0 ||
        ::getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    fPort = ntohs(address.sin_port);
    fThread = std::thread([this, count] {
      for (int i = 0; i < count; i++) {
        const int connection = ::accept(fListener, nullptr, nullptr);
        if (connection < 0)
          return;
        const std::string line = fGreeting + " " + std::to_string(i + 1) + "\r\n";
        ssize_t sent = ::send(connection, line.data(), line.size(), MSG_NOSIGNAL);
        (void)sent;
        ::close(connection);
      }
    });
  }

  ~Greeter()
  {
    ::shutdown(fListener, SHUT_RDWR);
    if (fThread.joinable())
      fThread.join();
    ::close(fListener);
  }

  int Port() const { return fPort; }

private:
  std::string fGreeting;
  int fListener = -1;
  int fPort = 0;
  std::thread fThread;
};

}  // namespace

int main()
{
  Greeter server("220 ready", 2);
  if (server.Port() == 0) {
    std::fprintf(stderr, "no port to listen on\n");
    return 1;
  }
  SocketIPS mail;
  String line;
  const bool mailRead = mail.Connect("127.0.0.1", server.Port()) == 0 && mail.RecvString(&line, false);
  mail.Close();
  const std::string mailLine = mailRead ? std::string(line.Text(), line.Length()) : "";
  const std::string ftpLine = ftp_socket_line(server.Port());
  std::printf("mail socket: \"%s\"\nFTP socket: \"%s\"\n", mailLine.c_str(), ftpLine.c_str());
  return mailLine == "220 ready 1" && ftpLine == "220 ready 2" ? 0 : 1;
}
