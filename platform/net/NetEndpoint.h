// BNetEndpoint: a TCP client connection over a Linux socket. The mail
// client's line socket derives from it. Connect looks the host name up and
// connects; Send and Receive move bytes; Close may be called from another
// thread and wakes a Receive that waits for the peer. Every blocking wait is
// a cancellation point of the layer's threads.
#ifndef PLATFORM_NET_NET_ENDPOINT_H
#define PLATFORM_NET_NET_ENDPOINT_H

#include <sys/socket.h>

#include <mutex>
#include <string>

#include "SupportDefs.h"

class BNetEndpoint {
public:
  // Only stream (TCP) endpoints are made; another type leaves InitCheck()
  // failing.
  explicit BNetEndpoint(int type = SOCK_STREAM);
  virtual ~BNetEndpoint();

  BNetEndpoint(const BNetEndpoint&) = delete;
  BNetEndpoint& operator=(const BNetEndpoint&) = delete;

  status_t InitCheck() const;

  // Looks the host up (IPv4 or IPv6) and connects to the first address that
  // answers. B_OK, or the failure (also kept in Error()): B_ERROR when the
  // endpoint is closed or already connected.
  virtual status_t Connect(const char* host, int port);

  // Sends up to `size` bytes: the count sent (a short count when the peer
  // takes no more), -1 on failure.
  virtual int32 Send(const void* data, size_t size, int flags = 0);
  // Waits for bytes (at most the time-out, when one is set) and reads up to
  // `size` of them: the count read, 0 when the peer has closed or the
  // endpoint was closed meanwhile, -1 on failure or time-out.
  virtual int32 Receive(void* buffer, size_t size, int flags = 0);

  // Ends the connection. Safe from another thread while Send or Receive
  // waits: the waiting call returns at once; the descriptor is closed when
  // the last call using it has returned. Further sends, receives and
  // connects fail.
  virtual void Close();

  // How long a Receive waits for the peer; B_INFINITE_TIMEOUT (the default)
  // waits for ever.
  void SetTimeout(bigtime_t timeout);
  bigtime_t Timeout() const;

  // 0 while all is well; -1 once the connection is lost (peer closed, reset,
  // timed out or closed by Close); otherwise the errno of the failed call.
  int Error() const;
  // The last failure in words ("" when none).
  const char* ErrorStr() const;

  // The socket descriptor, -1 when there is none.
  int Socket() const;

private:
  // The descriptor for one call, counted so that Close from another thread
  // does not free it under the call; -1 when closed or not open.
  int Acquire();
  void Release();
  void SetError(int code, const std::string& text);

  mutable std::mutex fLock;  // guards every field below
  int fType;
  int fFd = -1;
  int fBusy = 0;
  bool fClosed = false;
  bool fConnected = false;
  int fError = 0;
  std::string fErrorText;
  mutable std::string fErrorCopy;
  bigtime_t fTimeout = B_INFINITE_TIMEOUT;
};

#endif
