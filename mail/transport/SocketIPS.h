// SocketIPS: the mail client's line socket. A TCP connection that sends
// whole command lines and reads the server's answers line by line through a
// receive buffer. Connecting is serialised across the program by one lock;
// Close may come from another thread (a stop or a time-out) and ends a read
// that waits for the server. Reads give up after the receive time-out, as if
// the connection were lost, so that a silent server cannot hold a transfer.
#ifndef PARLEC_SOCKET_IPS_H
#define PARLEC_SOCKET_IPS_H

#include <atomic>
#include <string>

#include "CString.h"
#include "Locker.h"
#include "NetEndpoint.h"
#include "SupportDefs.h"

// The receive time-out of a new socket, in seconds (the account default).
const int32 kSocketDefaultTimeout = 180;

class SocketIPS : public BNetEndpoint {
public:
  SocketIPS();
  ~SocketIPS() override;

  // 0 when connected, the endpoint's failure otherwise; -1 when the lock
  // cannot be taken, the endpoint reports an error or the socket is closed.
  status_t Connect(const char* host, int port) override;
  // Ends the connection once; any thread.
  void Close() override;

  // The number of bytes sent, 0 on failure.
  int32 SendData(const char* data, int32 length);
  int32 SendString(const char* text);

  // The next byte from the server, or 0 with `error` set.
  char RecvCar();
  // One line without its line end (with one LF when keep_lf is true).
  // A lone CR ends a line and the byte after it starts the next one. A line
  // longer than kMaxLine is refused: false, LineTooLong(), and the
  // connection is closed, so that a server cannot fill the memory.
  bool RecvString(String* line, bool keep_lf);
  // One line ended by CR LF whatever ended it on the wire (the same bound).
  bool RecvString_raw(String* line);
  // The same line in the socket's own string, valid until the next read;
  // nullptr where RecvString_raw answers false. With `ended`, a longer line
  // is not refused but comes in pieces of kMaxLine bytes: a piece without
  // the line's end sets *ended false, the last piece (with its CR LF) true.
  // Message bodies are read so, their size bound by their reader.
  const std::string* RecvLine_raw(bool* ended = nullptr);
  // Exactly `count` bytes appended to out (a literal of a reply); false
  // when the connection ends or a read times out first.
  bool RecvBytes(std::string* out, int64 count);
  // The connection has been lost.
  bool deconnecte();
  // The longest line a command, a reply or a header may have: the protocols
  // ask for 512 to 998 bytes; this leaves a wide margin.
  static const size_t kMaxLine = 64 * 1024;
  // Whether the connection ended because a line passed kMaxLine, and the
  // text that says so to the user.
  bool LineTooLong() const { return fLineTooLong; }
  std::string LimitText() const;

  // How long a read waits for the server, in seconds (0 or less: for ever).
  void SetReceiveTimeout(int32 seconds);

  String host;
  int32 port = 0;
  int32 nbreceived = 0;
  int32 indexreceived = 0;
  static const int32 kBufferSize = 64 * 1024;
  char buffer[kBufferSize + 1];
  bool error = false;
  std::atomic<bool> closed{false};

private:
  // Refills the buffer; false (with the log line) when nothing came.
  bool Refill();
  // Reads a line into fWork; `raw` names the raw reader in the log.
  // 0: a line (or, with `complete`, a piece of one: *complete false);
  // 1: failed on its first byte; 2: failed later; 3: closed; 4: the line
  // passed kMaxLine (without `complete`) and the connection was closed.
  int ReadLine(bool* ended_by_cr, bool raw, bool* complete);

  std::string fWork;
  std::atomic<bool> fLineTooLong{false};
};

// The program-wide lock held while a connection is made.
extern BLocker locker;

#endif
