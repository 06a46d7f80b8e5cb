// The FTP client's side of both-sockets.
#include <string>

#include "../../ftp/engine/SocketIPS.h"

// The first line the server at `port` on this machine sends, read by the
// FTP client's socket; "" when it cannot.
std::string ftp_socket_line(int port)
{
  SocketIPS socket;
  socket.SetConnectTimeout(10000);
  if (socket.Connect("127.0.0.1", port) != 0)
    return "";
  std::string line;
  return socket.RecvLine(line) ? line : "";
}
