// The line socket: a receive buffer of 2048-byte refills, line assembly by
// spans of the buffer, sends in pieces of at most 64 KB, each going out at
// once (no delay for coalescing: every write is a whole command or the end
// of one).
#include "SocketIPS.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <sys/socket.h>
#include <string.h>

#include "ParlecLogWindow.h"

BLocker locker("SocketIPS locker");

namespace {
// One receive call takes what the buffer holds: large messages come in
// few calls.
const int32 kRefill = SocketIPS::kBufferSize;
const int32 kSendPiece = 64 * 1024;
}  // namespace

SocketIPS::SocketIPS() : BNetEndpoint(SOCK_STREAM)
{
  buffer[0] = 0;
  SetReceiveTimeout(kSocketDefaultTimeout);
}

SocketIPS::~SocketIPS()
{
  if (Error() == 0)
    Close();
}

void SocketIPS::SetReceiveTimeout(int32 seconds)
{
  SetTimeout(seconds > 0 ? static_cast<bigtime_t>(seconds) * 1000000 : B_INFINITE_TIMEOUT);
}

status_t SocketIPS::Connect(const char* new_host, int new_port)
{
  if (!locker.Lock())
    return -1;
  host = new_host != nullptr ? new_host : "";
  port = new_port;
  status_t result = -1;
  if (Error() == 0 && !closed)
    result = BNetEndpoint::Connect(new_host, new_port);
  if (result == 0) {
    // A command waits for its answer: it must not wait for more bytes to
    // join it first.
    int one = 1;
    setsockopt(Socket(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  locker.Unlock();
  return result;
}

void SocketIPS::Close()
{
  if (closed || Error() != 0)
    return;
  closed = true;
  if (locker.IsLocked())
    locker.Unlock();
  BNetEndpoint::Close();
}

bool SocketIPS::deconnecte()
{
  return Error() == -1;
}

int32 SocketIPS::SendData(const char* data, int32 length)
{
  if (closed || Error() != 0 || length <= 0 || data == nullptr)
    return 0;
  int32 sent = 0;
  int32 last = 0;
  while (sent < length) {
    int32 piece = length - sent < kSendPiece ? length - sent : kSendPiece;
    last = Send(data + sent, piece, 0);
    if (last <= 0)
      break;
    sent += last;
  }
  if (last < 0)
    return 0;
  return sent;
}

int32 SocketIPS::SendString(const char* text)
{
  if (text == nullptr || closed || Error() != 0)
    return 0;
  return SendData(text, static_cast<int32>(strlen(text)));
}

bool SocketIPS::Refill()
{
  int32 count = 0;
  if (!closed && Error() == 0)
    count = Receive(buffer, kRefill, 0);
  if (count <= 0) {
    error = true;
    add_syslog4(count < 0 ? "SocketIPS::RecvCar : nb == -1" : "SocketIPS::RecvCar : nb == 0",
                ErrorStr(), Error(), true);
    nbreceived = 0;
    indexreceived = 0;
    return false;
  }
  buffer[count] = 0;
  nbreceived = count;
  indexreceived = 0;
  return true;
}

char SocketIPS::RecvCar()
{
  error = false;
  if (indexreceived >= nbreceived && !Refill())
    return 0;
  return buffer[indexreceived++];
}

int SocketIPS::ReadLine(bool* ended_by_cr, bool raw, bool* complete)
{
  fWork.clear();
  if (complete != nullptr)
    *complete = true;
  bool first = true;
  for (;;) {
    error = false;
    if (indexreceived >= nbreceived && !Refill()) {
      if (first) {
        if (raw) {
          add_syslog("SocketIPS::RecvString_raw : Null received.");
        } else {
          add_syslog("SocketIPS::RecvString : error receiving datas.");
        }
      }
      return closed ? 3 : (first ? 1 : 2);
    }
    first = false;
    if (closed)
      return 3;
    const char* start = buffer + indexreceived;
    int32 available = nbreceived - indexreceived;
    // The line ends at the first LF or CR.
    const char* cr = static_cast<const char*>(memchr(start, '\r', static_cast<size_t>(available)));
    int32 before = cr != nullptr ? static_cast<int32>(cr - start) : available;
    const char* lf = static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(before)));
    int32 span = lf != nullptr ? static_cast<int32>(lf - start) : before;
    // No line grows past the bound: a caller that reads pieces gets this
    // one and the rest at its next reads; any other caller gets an error,
    // and the connection ends.
    size_t room = kMaxLine - fWork.size();
    if (static_cast<size_t>(span) > room) {
      if (complete == nullptr) {
        fLineTooLong = true;
        add_syslog("SocketIPS : line longer than the bound, connection closed.");
        Close();
        return 4;
      }
      fWork.append(start, room);
      indexreceived += static_cast<int32>(room);
      *complete = false;
      *ended_by_cr = false;
      return 0;
    }
    fWork.append(start, span);
    indexreceived += span;
    if (span < available) {
      *ended_by_cr = buffer[indexreceived] == '\r';
      indexreceived++;
      break;
    }
  }
  if (*ended_by_cr) {
    // The LF of a CR LF pair is dropped; any other byte after a lone CR
    // belongs to the next line and stays in the buffer. When nothing comes
    // after the CR the line is still whole; the next read reports the loss.
    error = false;
    if (indexreceived < nbreceived || Refill()) {
      if (buffer[indexreceived] == '\n')
        indexreceived++;
    }
  }
  if (closed)
    return 3;
  return 0;
}

bool SocketIPS::RecvString(String* line, bool keep_lf)
{
  bool ended_by_cr = false;
  int result = ReadLine(&ended_by_cr, false, nullptr);
  if (result == 3) {
    add_syslog("SocketIPS::RecvString : closed == true");
    return false;
  }
  if (result != 0)
    return false;
  if (keep_lf)
    fWork += '\n';
  line->Set(fWork.data(), static_cast<uint32>(fWork.size()));
  return true;
}

bool SocketIPS::RecvString_raw(String* line)
{
  *line = "";
  const std::string* raw = RecvLine_raw();
  if (raw == nullptr)
    return false;
  line->Set(raw->data(), static_cast<uint32>(raw->size()));
  return true;
}

const std::string* SocketIPS::RecvLine_raw(bool* ended)
{
  bool ended_by_cr = false;
  bool complete = true;
  int result = ReadLine(&ended_by_cr, true, ended != nullptr ? &complete : nullptr);
  if (result == 3) {
    add_syslog("SocketIPS::RecvString : closed == true");
    return nullptr;
  }
  if (result != 0)
    return nullptr;
  if (ended != nullptr)
    *ended = complete;
  if (complete)
    fWork += "\r\n";
  return &fWork;
}

std::string SocketIPS::LimitText() const
{
  return "The server sent a line longer than " + std::to_string(kMaxLine / 1024) +
         " KB; the connection was closed.";
}

bool SocketIPS::RecvBytes(std::string* out, int64 count)
{
  while (count > 0) {
    error = false;
    if (closed || (indexreceived >= nbreceived && !Refill()))
      return false;
    int32 available = nbreceived - indexreceived;
    int32 take = count < available ? static_cast<int32>(count) : available;
    out->append(buffer + indexreceived, static_cast<size_t>(take));
    indexreceived += take;
    count -= take;
  }
  return !closed;
}
