// The network endpoint over a non-blocking Linux socket: every wait goes
// through the layer's descriptor wait, so a killed thread unwinds there, and
// Close wakes a waiting call by shutting the socket down.
#include "NetEndpoint.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ThreadSignals.h"

// Runs one TCP connection whose descriptor is shared between calls in progress and a Close from
// another thread. Send and Receive borrow the descriptor with Acquire, do their work without fLock
// and give it back with Release; Connect keeps the same count by hand. Close marks the endpoint
// and shuts the socket down, but while fBusy is above 0 it leaves closing the descriptor to the
// last user. fClosed is never reset, so a closed endpoint cannot connect again.
BNetEndpoint::BNetEndpoint(int type) : fType(type) {}

BNetEndpoint::~BNetEndpoint()
{
  // Does not look at fBusy: calls on the endpoint must have returned before it is destroyed.
  std::lock_guard<std::mutex> hold(fLock);
  if (fFd >= 0)
    close(fFd);
  fFd = -1;
}

status_t BNetEndpoint::InitCheck() const
{
  return fType == SOCK_STREAM ? B_OK : B_BAD_VALUE;
}

// Takes fLock itself, and the mutex is not recursive, so a caller must not hold it. An error stays
// recorded until another replaces it or a Connect succeeds; a successful Send or Receive does not
// clear it.
void BNetEndpoint::SetError(int code, const std::string& text)
{
  std::lock_guard<std::mutex> hold(fLock);
  fError = code;
  fErrorText = text;
}

int BNetEndpoint::Error() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fError;
}

const char* BNetEndpoint::ErrorStr() const
{
  // A copy per calling thread, so that the text stays valid while another
  // thread records a new failure.
  thread_local std::string copy;
  // The copy is shared by all endpoints a thread uses: the pointer holds only until that thread
  // calls ErrorStr again, on whichever endpoint.
  std::lock_guard<std::mutex> hold(fLock);
  copy = fErrorText;
  return copy.c_str();
}

int BNetEndpoint::Socket() const
{
  std::lock_guard<std::mutex> hold(fLock);
  // The descriptor is handed out without raising fBusy, so holding this number does not keep the
  // socket open.
  return fFd;
}

void BNetEndpoint::SetTimeout(bigtime_t timeout)
{
  std::lock_guard<std::mutex> hold(fLock);
  // Zero and negative values mean no limit. Only Receive uses the time-out, and it reads it once
  // at its start, so a change applies from the next Receive.
  fTimeout = timeout > 0 ? timeout : B_INFINITE_TIMEOUT;
}

bigtime_t BNetEndpoint::Timeout() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fTimeout;
}

int BNetEndpoint::Acquire()
{
  std::lock_guard<std::mutex> hold(fLock);
  if (fClosed || fFd < 0)
    return -1;
  // Each successful Acquire needs exactly one Release, or a later Close would leave the descriptor
  // open.
  fBusy++;
  return fFd;
}

void BNetEndpoint::Release()
{
  std::lock_guard<std::mutex> hold(fLock);
  fBusy--;
  // Without a Close the socket stays open for the next call, even when the count falls to 0.
  if (fBusy == 0 && fClosed && fFd >= 0) {
    close(fFd);
    fFd = -1;
  }
}

status_t BNetEndpoint::Connect(const char* host, int port)
{
  if (InitCheck() != B_OK || host == nullptr || port <= 0 || port > 65535) {
    SetError(EINVAL, strerror(EINVAL));
    return B_ERROR;
  }
  {
    std::lock_guard<std::mutex> hold(fLock);
    if (fClosed || fFd >= 0) {
      // Set directly because SetError would lock fLock a second time.
      fError = fClosed ? -1 : EISCONN;
      fErrorText = fClosed ? "Endpoint closed" : strerror(EISCONN);
      return B_ERROR;
    }
  }

  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  // The lookup may take long and runs without fLock, so Close can come meanwhile; the check of
  // fClosed before fFd is set catches that.
  int looked = getaddrinfo(host, service.c_str(), &hints, &found);
  if (looked != 0) {
    // Resolver codes are not errno values, so they are stored as EHOSTUNREACH with the resolver's
    // own text; EAI_SYSTEM alone leaves its cause in errno.
    SetError(looked == EAI_SYSTEM ? errno : EHOSTUNREACH, gai_strerror(looked));
    return B_ERROR;
  }

  // Each failed address overwrites this, so the caller learns the cause of the last one tried.
  int lastError = ECONNREFUSED;
  status_t result = B_ERROR;
  for (struct addrinfo* address = found; address != nullptr; address = address->ai_next) {
    int fd = socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    {
      std::lock_guard<std::mutex> hold(fLock);
      if (fClosed) {
        close(fd);
        lastError = -1;
        break;
      }
      // From here Close can see the descriptor and shut it down. The raised count keeps it from
      // closing the number while connect still uses it.
      fFd = fd;
      fBusy++;
    }
    int error = 0;
    if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        int16 events = 0;
        // Writable only means that the attempt has ended, well or badly. SO_ERROR then replaces
        // EINPROGRESS with the outcome, 0 for a connection.
        status_t waited = platform_wait_for_fd(fd, POLLOUT, B_INFINITE_TIMEOUT, &events);
        socklen_t length = sizeof error;
        if (waited != B_OK)
          error = EIO;
        else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
          error = errno;
      }
    }
    bool closedMeanwhile;
    {
      std::lock_guard<std::mutex> hold(fLock);
      // Close may have come even though the connection succeeded. The flag is read, the descriptor
      // dropped and the count lowered under one lock, so Close cannot slip in between.
      closedMeanwhile = fClosed;
      if (error != 0 || closedMeanwhile) {
        // This address failed (or Close came): drop the descriptor unless
        // Close already took it over.
        if (fFd == fd) {
          close(fd);
          fFd = -1;
        }
      } else {
        fConnected = true;
      }
      fBusy--;
    }
    if (closedMeanwhile) {
      lastError = -1;
      break;
    }
    if (error == 0) {
      result = B_OK;
      break;
    }
    lastError = error;
  }
  freeaddrinfo(found);

  if (result == B_OK) {
    SetError(0, "");
    return B_OK;
  }
  SetError(lastError, lastError == -1 ? "Endpoint closed" : strerror(lastError));
  return B_ERROR;
}

// Loops until all bytes are handed to the socket, waiting without limit whenever its buffer is
// full. If a failure comes after some bytes went out, say 60000 of 100000, it returns 60000 and
// records no error.
int32 BNetEndpoint::Send(const void* data, size_t size, int flags)
{
  int fd = Acquire();
  if (fd < 0) {
    SetError(-1, "Endpoint closed");
    return -1;
  }
  const char* bytes = static_cast<const char*>(data);
  size_t sent = 0;
  int failure = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a write to a lost connection into EPIPE; otherwise SIGPIPE could end the
    // program.
    ssize_t count = send(fd, bytes + sent, size - sent, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      sent += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int16 events = 0;
      if (platform_wait_for_fd(fd, POLLOUT, B_INFINITE_TIMEOUT, &events) != B_OK) {
        failure = EIO;
        break;
      }
      continue;
    }
    failure = count < 0 ? errno : EPIPE;
    break;
  }
  Release();
  if (failure != 0 && sent == 0) {
    bool lost = failure == EPIPE || failure == ECONNRESET || failure == ENOTCONN;
    SetError(lost ? -1 : failure, strerror(failure));
    return -1;
  }
  return static_cast<int32>(sent);
}

int32 BNetEndpoint::Receive(void* buffer, size_t size, int flags)
{
  int fd = Acquire();
  if (fd < 0) {
    // An endpoint that was never connected ends here too, and gets 0 rather than -1.
    SetError(-1, "Endpoint closed");
    return 0;
  }
  bigtime_t timeout = Timeout();
  int32 result = -1;
  for (;;) {
    // Reads first and waits only when nothing is there, so bytes that have already arrived are
    // returned without a wait.
    ssize_t count = recv(fd, buffer, size, flags | MSG_DONTWAIT);
    if (count >= 0) {
      result = static_cast<int32>(count);
      if (count == 0)
        SetError(-1, "Connection closed by peer");
      break;
    }
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      int failure = errno;
      SetError(failure == ECONNRESET ? -1 : failure, strerror(failure));
      break;
    }
    int16 events = 0;
    // Each pass waits with the full time-out again. A time-out is recorded as a lost connection,
    // yet the socket stays open.
    status_t waited = platform_wait_for_fd(fd, POLLIN, timeout, &events);
    if (waited == B_TIMED_OUT) {
      SetError(-1, "Connection timed out");
      break;
    }
    if (waited != B_OK) {
      SetError(-1, "Connection lost");
      break;
    }
  }
  bool closed;
  {
    std::lock_guard<std::mutex> hold(fLock);
    closed = fClosed;
  }
  Release();
  // Bytes read before Close took effect are still delivered. Otherwise the shutdown made recv
  // return 0 or the wait fail, and "Endpoint closed" replaces the message recorded for that.
  if (closed && result > 0)
    return result;
  if (closed) {
    SetError(-1, "Endpoint closed");
    return 0;
  }
  return result;
}

void BNetEndpoint::Close()
{
  std::lock_guard<std::mutex> hold(fLock);
  if (fClosed)
    return;
  fClosed = true;
  fConnected = false;
  if (fFd >= 0) {
    // Wakes a call that waits on the socket; the descriptor itself goes when
    // that call has let it go.
    shutdown(fFd, SHUT_RDWR);
    if (fBusy == 0) {
      close(fFd);
      fFd = -1;
    }
  }
}
