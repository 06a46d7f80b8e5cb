// The MIME writer: the RFC 822 and MIME text of a message from its fields,
// its text parts and its enclosure lists, as the local copy (the message's
// own file, text only) or the wire copy (signature, wrapped text, every
// enclosure encoded, dots stuffed).
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "DataIO.h"
#include "File.h"
#include "List.h"
#include "NodeInfo.h"
#include "ParlecAccounts.h"
#include "ParlecAppServices.h"
#include "ParlecCharsets.h"
#include "ParlecDate.h"
#include "ParlecFile.h"
#include "ParlecGlobals.h"
#include "ParlecGroupe.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecSignatures.h"
#include "ParlecTempFiles.h"
#include "Preferences.h"
#include "binexstring.h"
#include "encode_decode.h"

namespace {

// The length of the "%8lx%8lx" time stamp of copies and forwarded files.
const size_t kStampLength = 16;

// The name of a forwarded or redirected file without its time stamp (and
// the "_<n>" that a taken name received after it).
std::string WithoutStamp(const std::string& name)
{
  std::string base = name;
  size_t underscore = base.rfind('_');
  if (underscore != std::string::npos && underscore + 1 < base.size() &&
      base.find_first_not_of("0123456789", underscore + 1) == std::string::npos &&
      underscore >= kStampLength)
    base.resize(underscore);
  if (base.size() < kStampLength)
    return name;
  std::string stamp = base.substr(base.size() - kStampLength);
  if (stamp.find_first_not_of(" 0123456789abcdef") != std::string::npos)
    return name;
  return base.substr(0, base.size() - kStampLength);
}

// The fortune program's output is cut here: a signature is a few lines.
const size_t kMaxFortune = 64 * 1024;

// A header value on one line: line ends become spaces, so that a stored
// value can never end the header or add a line of its own.
String OneLine(const String& value)
{
  std::string out(value.Text(), value.Length());
  for (char& c : out)
    if (c == '\r' || c == '\n')
      c = ' ';
  return String(out.c_str());
}

// Encodes a header text as encoded words where it needs them; the encoder
// folds between words with "\n ", which becomes the header fold "\r\n ".
String EncodedHeader(const String& value, uint32 charset, uint32 encoding, int8 eight_bit)
{
  String text = OneLine(value);
  text.encode_non_ascii(charset, encoding, eight_bit);
  std::string out;
  for (uint32 i = 0; i < text.Length(); i++) {
    char c = text.Text()[i];
    if (c == '\r')
      continue;
    if (c == '\n') {
      out += "\r\n";
      if (i + 1 >= text.Length() || (text.Text()[i + 1] != ' ' && text.Text()[i + 1] != '\t'))
        out += ' ';
      continue;
    }
    out += c;
  }
  return String(out.c_str());
}

bool IsSpecial(char c) { return strchr("()<>@,;:\\\".[]", c) != nullptr; }

// A From or Reply-To value: "name <address>" with the name encoded, or the
// stored text when it holds no name.
String AddressHeader(const String& stored, uint32 charset, uint32 encoding, int8 eight_bit)
{
  String name, email;
  String value = OneLine(stored);
  if (!value.coupure_addresse(&name, &email, false) || name.Length() == 0 || name == value)
    return value;
  String bare = name;
  if (bare.Length() >= 2 && bare.Text()[0] == '"' && bare.Text()[bare.Length() - 1] == '"')
    bare.Set(bare.Text() + 1, bare.Length() - 2);
  String encoded = EncodedHeader(bare, charset, encoding, eight_bit);
  bool plain = encoded == bare;
  String result;
  if (plain) {
    bool special = false;
    for (uint32 i = 0; i < bare.Length(); i++)
      special = special || IsSpecial(bare.Text()[i]);
    if (special) {
      // A name with specials goes between quotes, its quotes escaped.
      result = "\"";
      for (uint32 i = 0; i < bare.Length(); i++) {
        char c = bare.Text()[i];
        if (c == '"' || c == '\\')
          result += '\\';
        result += c;
      }
      result += "\"";
    } else {
      result = bare;
    }
  } else {
    result = encoded;
  }
  result += " <";
  result += email;
  result += ">";
  return result;
}

// A file name parameter: as it stands when it is plain, else one encoded
// word in UTF-8.
std::string NameParameter(const char* name)
{
  bool plain = true;
  for (const char* p = name; *p != 0; p++) {
    unsigned char c = (unsigned char)*p;
    if (c >= 0x80 || c < 0x20 || c == 0x7F || c == '"' || c == '\\')
      plain = false;
  }
  if (plain)
    return std::string("\"") + name + "\"";
  String encoded;
  parlec_encode_base64_buffer(name, (int32)strlen(name), &encoded);
  return std::string("\"=?utf-8?B?") + encoded.Text() + "?=\"";
}

// The start of every delimiter this writer makes.
const char kDelimiterStart[] = "--Parlec_-";

// A message put in a message/rfc822 part travels as it is (RFC 2046 allows
// no base64 or quoted-printable there). Its bytes with CR LF line ends, and
// the transfer encoding that says what they hold: "7bit" for short ASCII
// lines, "8bit" when other bytes appear, "binary" (the bytes unchanged) when
// a line is longer than 998 bytes or holds a NUL. False when the file cannot
// be read, or when a line of it begins like this writer's delimiters (a
// message that carries its own parts might end the outer part early): such
// a message goes as any other file.
bool MessagePartBytes(const char* path, std::string* bytes, const char** encoding)
{
  BFile file(path, B_READ_ONLY);
  off_t size = 0;
  if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK || size < 0)
    return false;
  std::string raw((size_t)size, '\0');
  if (size > 0 && file.ReadAt(0, &raw[0], raw.size()) != (ssize_t)raw.size())
    return false;
  size_t start_length = strlen(kDelimiterStart);
  bool eight_bit = false;
  bool binary = false;
  size_t line_start = 0;
  for (size_t i = 0; i <= raw.size(); i++) {
    if (i == raw.size() || raw[i] == '\n') {
      size_t line_end = i > line_start && raw[i - 1] == '\r' ? i - 1 : i;
      if (line_end - line_start > 998)
        binary = true;
      if (raw.compare(line_start, start_length, kDelimiterStart) == 0)
        return false;
      line_start = i + 1;
    } else if (raw[i] == '\0') {
      binary = true;
    } else if ((unsigned char)raw[i] >= 0x80) {
      eight_bit = true;
    }
  }
  if (binary) {
    *encoding = "binary";
    bytes->swap(raw);
    return true;
  }
  *encoding = eight_bit ? "8bit" : "7bit";
  bytes->clear();
  bytes->reserve(raw.size() + raw.size() / 32 + 2);
  for (size_t i = 0; i < raw.size(); i++) {
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r'))
      *bytes += '\r';
    *bytes += raw[i];
  }
  return true;
}

// Finds the line feeds of a text front to back, 64 bytes at a time: a body
// of megabytes holds hundreds of thousands of short lines, for each of
// which a search call of its own costs more than the copy of the line.
class FeedFinder {
public:
  FeedFinder(const char* bytes, size_t size) : fBytes(bytes), fSize(size) {}

  // The first line feed at or after `from`, null when there is none; each
  // call starts at or after where the one before started.
  const char* Next(size_t from)
  {
    while (from < fSize) {
      if (!fLoaded || from >= fBlock + kBlock) {
        if (fSize - from < kBlock)
          return static_cast<const char*>(memchr(fBytes + from, '\n', fSize - from));
        fBlock = from;
        fFeeds = byte_mask64(fBytes + from, '\n');
        fLoaded = true;
      }
      const uint64 feeds = fFeeds & (~0ULL << (from - fBlock));
      if (feeds != 0)
        return fBytes + fBlock + __builtin_ctzll(feeds);
      from = fBlock + kBlock;
    }
    return nullptr;
  }

private:
  static const size_t kBlock = 64;

  const char* fBytes;
  size_t fSize;
  size_t fBlock = 0;
  uint64 fFeeds = 0;
  bool fLoaded = false;
};

// The message's text on its way into the output file: the pieces the writer
// makes (header, part headers, bodies, encoded enclosures) are written in
// the order they come, through one buffer of kOutputChunk bytes, and a
// piece larger than that (a long body of the local copy) goes from its own
// block straight to the file; nothing holds the whole message. The wire copy has the "." that begins a line
// doubled on the way: only the first byte of the text and the byte after
// each LF can begin one. A wire copy of more than one buffer (a large body
// or enclosure, sent at once) has its full buffers written to the file by
// a thread of the output's own while the next one is filled: the system's
// part of a write of megabytes (the file's new pages) costs as much as
// making the text.
class MessageOutput : public BPositionIO {
public:
  MessageOutput(BPositionIO* file, bool stuff_dots)
      : fFile(file), fStuffDots(stuff_dots), fBuffer(new char[kOutputChunk])
  {
  }

  ~MessageOutput() override { StopWriter(); }

  // Writes what is still buffered; answers whether every byte reached the
  // file.
  bool Finish()
  {
    Flush(false);
    StopWriter();
    return fWriteError == B_OK;
  }

  ssize_t Write(const void* buffer, size_t size) override
  {
    const char* bytes = static_cast<const char*>(buffer);
    size_t start = 0;
    if (fStuffDots && size > 0 && memchr(bytes, '.', size) == nullptr) {
      // A piece without a dot has none to double: an enclosure's base64
      // text, in blocks of a megabyte, goes on whole instead of line by line.
      Emit(bytes, size);
      fLineStart = bytes[size - 1] == '\n';
      start = size;
    }
    while (fStuffDots && start < size) {
      if (fLineStart && bytes[start] == '.')
        Emit(".", 1);
      const char* feed = static_cast<const char*>(memchr(bytes + start, '\n', size - start));
      size_t next = feed == nullptr ? size : (size_t)(feed - bytes) + 1;
      Emit(bytes + start, next - start);
      fLineStart = feed != nullptr;
      start = next;
    }
    if (!fStuffDots)
      Emit(bytes, size);
    fPosition += (off_t)size;
    // With the writer at work, a failure to write is told by Finish.
    return fWriter.joinable() || fWriteError == B_OK ? (ssize_t)size : (ssize_t)fWriteError;
  }

  // Writes the bytes with a CR put before each LF, as String::ajout_crlf
  // would, without making the longer copy first.
  void WriteWithCrlf(const char* bytes, size_t size)
  {
    FeedFinder feeds(bytes, size);
    size_t start = 0;
    while (start < size) {
      const char* feed = feeds.Next(start);
      size_t end = feed == nullptr ? size : (size_t)(feed - bytes);
      const bool dot = fStuffDots && fLineStart && end > start && bytes[start] == '.';
      if (feed != nullptr && fUsed + (end - start) + 3 <= kOutputChunk) {
        // The usual line: its bytes and its line end go into the buffer at
        // once, a text part of megabytes being hundreds of thousands of them.
        char* to = fBuffer.get() + fUsed;
        if (dot)
          *to++ = '.';
        memcpy(to, bytes + start, end - start);
        to += end - start;
        to[0] = '\r';
        to[1] = '\n';
        fUsed = (size_t)(to + 2 - fBuffer.get());
        fLineStart = true;
        fPosition += (off_t)(end - start + 2);
        start = end + 1;
        continue;
      }
      if (dot)
        Emit(".", 1);
      Emit(bytes + start, end - start);
      if (feed == nullptr) {
        fLineStart = false;
        fPosition += (off_t)(end - start);
        break;
      }
      Emit("\r\n", 2);
      fLineStart = true;
      fPosition += (off_t)(end - start + 2);
      start = end + 1;
    }
  }

  // The text is made front to back: only a write at its end is taken.
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
  {
    if (position != fPosition)
      return B_NOT_ALLOWED;
    return Write(buffer, size);
  }

  ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
  off_t Seek(off_t position, uint32 mode) override
  {
    return (mode == SEEK_SET && position == fPosition) || (mode != SEEK_SET && position == 0)
               ? fPosition
               : (off_t)B_NOT_ALLOWED;
  }
  off_t Position() const override { return fPosition; }

private:
  static const size_t kOutputChunk = 256 * 1024;

  void Emit(const char* bytes, size_t size)
  {
    if (fUsed + size <= kOutputChunk) {
      memcpy(fBuffer.get() + fUsed, bytes, size);
      fUsed += size;
      return;
    }
    Flush(true);
    if (size < kOutputChunk) {
      memcpy(fBuffer.get(), bytes, size);
      fUsed = size;
    } else {
      Put(bytes, size);
    }
  }

  // `more`: the text goes on after these bytes.
  void Flush(bool more)
  {
    if (fUsed > 0 && fStuffDots && (fWriter.joinable() || (more && StartWriter()))) {
      // The full buffer goes to the writer, which hands back the one it
      // wrote before.
      std::unique_lock<std::mutex> hold(fLock);
      fIdle.wait(hold, [this] { return fPending == nullptr; });
      fPending = fBuffer.get();
      fPendingSize = fUsed;
      fBuffer.swap(fSpare);
      fUsed = 0;
      fWork.notify_one();
      return;
    }
    Put(fBuffer.get(), fUsed);
    fUsed = 0;
  }

  // A piece larger than the buffer is written from where it lies, after
  // the buffers handed to the writer.
  void Put(const char* bytes, size_t size)
  {
    WaitForWriter();
    WriteOut(bytes, size);
  }

  // Runs on the thread that has the file: the writer while a buffer is
  // handed to it, else the output's.
  void WriteOut(const char* bytes, size_t size)
  {
    if (size == 0 || fWriteError != B_OK)
      return;
    ssize_t done = fFile->WriteAt(fWritten, bytes, size);
    if (done < 0 || (size_t)done != size)
      fWriteError = done < 0 ? (status_t)done : B_DEVICE_FULL;
    else
      fWritten += (off_t)size;
  }

  // Starts the writer at the wire copy's first full buffer; without a
  // thread to spare, the buffers are written in turn.
  bool StartWriter()
  {
    if (fWritten > 0 || fWriteError != B_OK)
      return false;
    try {
      fSpare.reset(new char[kOutputChunk]);
      fWriter = std::thread([this] { WriterLoop(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // The writer's thread: writes each buffer handed to it; the file's
  // offset and its error are the writer's until it is idle again.
  void WriterLoop()
  {
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
      fWork.wait(hold, [this] { return fPending != nullptr || fStop; });
      if (fPending == nullptr)
        return;
      const char* bytes = fPending;
      size_t size = fPendingSize;
      hold.unlock();
      WriteOut(bytes, size);
      hold.lock();
      fPending = nullptr;
      fIdle.notify_all();
    }
  }

  void WaitForWriter()
  {
    if (!fWriter.joinable())
      return;
    std::unique_lock<std::mutex> hold(fLock);
    fIdle.wait(hold, [this] { return fPending == nullptr; });
  }

  void StopWriter()
  {
    if (!fWriter.joinable())
      return;
    {
      std::lock_guard<std::mutex> hold(fLock);
      fStop = true;
      fWork.notify_one();
    }
    fWriter.join();
  }

  BPositionIO* fFile;
  bool fStuffDots;
  bool fLineStart = true;
  // The bytes waiting for the file: the first fUsed of kOutputChunk.
  std::unique_ptr<char[]> fBuffer;
  size_t fUsed = 0;
  // The bytes taken (before any dot was doubled), and those in the file
  // with the first failure to write them.
  off_t fPosition = 0;
  off_t fWritten = 0;
  status_t fWriteError = B_OK;
  // The writer: the buffer it writes (the one not being filled), and the
  // lock over fPending and fStop.
  std::unique_ptr<char[]> fSpare;
  std::thread fWriter;
  std::mutex fLock;
  std::condition_variable fWork;
  std::condition_variable fIdle;
  const char* fPending = nullptr;
  size_t fPendingSize = 0;
  bool fStop = false;
};

// The optional header lines: CR LF line ends, no empty line (which would end
// the header early), a CR LF after the last.
std::string OptionalLines(const String& stored)
{
  std::string text(stored.Text(), stored.Length());
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::string stripped;
    for (char c : line)
      if (c != '\r')
        stripped += c;
    if (stripped.find_first_not_of(" \t") != std::string::npos) {
      out += stripped;
      out += "\r\n";
    }
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return out;
}

std::string DateLine(uint32 date)
{
  time_t when = (time_t)date;
  struct tm fields;
  tzset();
  if (localtime_r(&when, &fields) == nullptr)
    return std::string();
  char text[256];
  if (strftime(text, sizeof(text), "Date: %a, %d %b %Y %H:%M:%S", &fields) == 0)
    return std::string();
  char zone[8];
  timezone_string(zone, (int32)-fields.tm_gmtoff);
  return std::string(text) + zone + "\r\n";
}

// Runs the fortune program without a shell and answers what it printed.
std::string RunFortune()
{
  std::string program = preferences != nullptr ? preferences->fortune_program.Text() : "fortune";
  if (program.empty())
    return std::string();
  int pipes[2];
  if (pipe2(pipes, O_CLOEXEC) != 0)
    return std::string();
  pid_t child = fork();
  if (child < 0) {
    close(pipes[0]);
    close(pipes[1]);
    return std::string();
  }
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDERR_FILENO);
    }
    dup2(pipes[1], STDOUT_FILENO);
    char* argv[] = {&program[0], nullptr};
    execvp(argv[0], argv);
    _exit(127);
  }
  close(pipes[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(pipes[0], buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      break;
    if (output.size() < kMaxFortune)
      output.append(buffer, (size_t)count);
  }
  close(pipes[0]);
  if (output.size() > kMaxFortune)
    output.resize(kMaxFortune);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::string();
  return output;
}

// The number of entries of a kind's list that can be read, at most its
// count: a count larger than the list never makes the writer announce
// enclosures it cannot write.
int32 ListedCount(ParlecMail* mail, int32 kind, int32 count)
{
  int32 listed = 0;
  for (int32 i = 0; i < count; i++) {
    String path, type;
    if (!mail->get_encl(&path, &type, i, kind))
      break;
    listed++;
  }
  return listed;
}

bool SameFile(BFile* a, BFile* b)
{
  if (a == b)
    return true;
  struct stat sa, sb;
  return a->GetStat(&sa) == B_OK && b->GetStat(&sb) == B_OK && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

void ParlecMail::ajouter_signature(String* text)
{
  int32 total = count_signatures();
  if (total == 0)
    return;
  String name;
  get_signature(&name);
  if (name == "None")
    return;
  // The signature is read under the list's lock: an editor may change it in
  // place meanwhile.
  String body;
  int8 fortune = 0;
  {
    std::lock_guard<SignaturesList> hold(*liste_signatures);
    SignatureData* chosen = name == "Random" ? random_signature() : retourne_signature(name.Text());
    if (chosen == nullptr)
      return;
    body = chosen->signature;
    fortune = chosen->fortune;
  }
  *text += "\n";
  if (body.Find("-- \n", 0, 0) < 0)
    *text += "-- \n";
  *text += body;
  if (fortune != 0) {
    std::string fortune = RunFortune();
    if (!fortune.empty()) {
      *text += "\n";
      *text += String(fortune.c_str());
    }
  }
}

int32 ParlecMail::encode_enclosure(BPositionIO* out, int32 index, int32 kind)
{
  uint32 encoding = 0;
  if (!get_enclosures_encoding(&encoding) || encoding == 0)
    encoding = preferences != nullptr ? preferences->enclosures_encoding : CODING_BASE64;
  // Only base64, uuencode and BinHex carry a body: any other choice would
  // send the enclosure without its content.
  if (encoding != CODING_BASE64 && encoding != CODING_UUENCODE && encoding != CODING_BINHEX)
    encoding = CODING_BASE64;
  String path, type;
  get_encl(&path, &type, index, kind);
  if (type.Length() == 0)
    type = "application/octet-stream";
  std::string name_buffer(path.Length() + 1, '\0');
  coupure(path.Text(), &name_buffer[0], false);
  std::string name(name_buffer.c_str());
  // Forwarded and redirected messages carry a time stamp of sixteen
  // characters after their name: the recipient sees the name without it.
  if ((kind == 3 || kind == 4) && strchr(path.Text(), '/') != nullptr)
    name = WithoutStamp(name);
  std::string message_bytes;
  const char* message_encoding = nullptr;
  if (strcasecmp(type.Text(), "message/rfc822") == 0 &&
      MessagePartBytes(path.Text(), &message_bytes, &message_encoding)) {
    std::string header = std::string("Content-Type: message/rfc822; name=") +
                         NameParameter(name.c_str()) + "\r\n" +
                         "Content-Transfer-Encoding: " + message_encoding + "\r\n" +
                         "Content-Disposition: Attachment; filename=" +
                         NameParameter(name.c_str()) + "\r\n\r\n";
    out->Write(header.data(), header.size());
    out->Write(message_bytes.data(), message_bytes.size());
    return (int32)header.size();
  }
  if (encoding == CODING_BINHEX) {
    type = "application/mac-binhex40";
    name += ".hqx";
  }
  std::string header = std::string("Content-Type: ") + OneLine(type).Text() + "; name=" +
                       NameParameter(name.c_str()) + "\r\n";
  if (encoding == CODING_BASE64)
    header += "Content-Transfer-Encoding: base64\r\n";
  else if (encoding == CODING_UUENCODE)
    header += "Content-Transfer-Encoding: x-uuencode\r\n";
  if (encoding != CODING_BINHEX)
    header += "Content-Disposition: Attachment; filename=" + NameParameter(name.c_str()) + "\r\n";
  header += "\r\n";
  out->Write(header.data(), header.size());
  bool read = false;
  if (encoding == CODING_BASE64)
    read = parlec_encode_base64(out, path.Text(), name.c_str(), true);
  else if (encoding == CODING_UUENCODE)
    read = parlec_uuencode(out, path.Text(), name.c_str(), true);
  else
    read = parlec_encode_binhex(out, path.Text(), name.c_str(), nullptr);
  if (!read) {
    fUnreadEnclosure = path;
    return -1;
  }
  return (int32)header.size();
}

bool ParlecMail::IsMessagePart(int32 index, int32 kind)
{
  String path, type;
  get_encl(&path, &type, index, kind);
  std::string bytes;
  const char* encoding = nullptr;
  return strcasecmp(type.Text(), "message/rfc822") == 0 &&
         MessagePartBytes(path.Text(), &bytes, &encoding);
}

bool ParlecMail::creer_MIME(BFile* out, bool with_enclosures)
{
  if (out == nullptr || fError != B_OK)
    return false;
  bool own = SameFile(out, fFile);
  fUnreadEnclosure = "";

  // 1. The text parts, the account, the enclosures.
  int32 texts;
  if (own) {
    texts = fParts.CountItems();
  } else {
    texts = compte_content_bloc();
    reload_bloc();
    texts = fParts.CountItems();
  }
  String account;
  get_account(&account);
  bool news = get_location() == 2;
  int32 counts[5] = {0, 0, 0, 0, 0};
  if (with_enclosures) {
    verif_enclosures();
    counts[0] = ListedCount(this, 0, compte_enclosures());
    counts[1] = ListedCount(this, 1, compte_addon_enclosures());
    counts[3] = ListedCount(this, 3, compte_forward_enclosures());
    counts[4] = ListedCount(this, 4, compte_redirect_enclosures());
  }
  // Only text parts with data are written, and only they count: a part
  // the reader found without a body adds nothing to the message.
  int32 last_with_data = -1;
  int32 first_with_data = -1;
  int32 written_texts = 0;
  for (int32 i = 0; i < texts; i++)
    if (fParts.Bloc(i)->data != nullptr && fParts.Bloc(i)->kind != kParlecEnclosureBloc) {
      if (first_with_data < 0)
        first_with_data = i;
      last_with_data = i;
      written_texts++;
    }
  int32 enclosures = counts[0] + counts[1] + counts[3] + counts[4];
  int32 total = written_texts + enclosures;

  uint32 charset;
  get_encoding(&charset);
  int8 eight_bit = preferences != nullptr ? preferences->text_encoding_8bits_headers : 0;
  uint32 header_encoding = eight_bit ? charset2encoding(charset) : best_encoding_for_charset(charset);
  int8 send_format = preferences != nullptr ? preferences->formatting_send_format : 0;
  signed char mode = with_enclosures ? send_format : -1;

  // 2. The text parts are made ready first, so that the header names the
  // encoding their final text (signature and wrapping included) needs.
  int32 enriched = with_enclosures ? is_enriched_text() : -1;
  // Each text goes from its part into its body without a copy: the parts
  // are dropped once the message is written.
  std::vector<String> bodies((size_t)texts);
  std::vector<bool> has_text((size_t)texts, false);
  for (int32 i = 0; i < texts; i++) {
    ParlecMailBloc* bloc = fParts.Bloc(i);
    if (bloc->data == nullptr || bloc->kind == kParlecEnclosureBloc)
      continue;
    has_text[(size_t)i] = true;
    String text;
    text.Adopt(bloc->data, (uint32)bloc->data_length, (uint32)bloc->data_capacity);
    bloc->data = nullptr;
    bloc->data_length = 0;
    bloc->data_capacity = 0;
    if (with_enclosures) {
      if (enriched >= 0 && send_format == 1)
        text.strip_enriched_text();
      if (i == last_with_data) {
        int32 status = 0;
        get_status(&status);
        bool replying = status == 11 || status == 12 || status == 13;
        signed char sign = 0;
        if (news)
          replying ? get_news_sign_replying(account.Text(), &sign)
                   : get_news_sign_creating(account.Text(), &sign);
        else
          replying ? get_sign_replying(account.Text(), &sign)
                   : get_sign_creating(account.Text(), &sign);
        if (sign != 0)
          ajouter_signature(&text);
        int32 width = preferences != nullptr ? preferences->line_length : 72;
        text.coupe_ligne(width, (int32)bloc->charset);
      }
    }
    uint32 code = bloc->encoding;
    uint32 preferred = preferences != nullptr ? preferences->text_encoding : 0;
    if ((preferred == CODING_QUOTED_PRINTABLE || preferred == CODING_BASE64) && preferred != code)
      code = preferred;
    uint32 used_charset = charset;
    // The CR of each line end is added as the body is written out.
    code = text.convertUTF_MIME(&used_charset, code, false);
    if (used_charset == 'usas')
      code = CODING_8_BITS;
    bloc->encoding = code;
    bloc->charset = used_charset;
    bodies[(size_t)i] = std::move(text);
  }

  // 3. The header.
  std::string header;
  String value;
  if (get_subject(&value) && value.Length() > 0)
    header += std::string("Subject: ") +
              EncodedHeader(value, charset, header_encoding, eight_bit).Text() + "\r\n";
  if (get_from(&value, false) && value.Length() > 0)
    header += std::string("From: ") +
              AddressHeader(value, charset, header_encoding, eight_bit).Text() + "\r\n";
  if (get_reply_to(&value, false) && value.Length() > 0)
    header += std::string("Reply-To: ") +
              AddressHeader(value, charset, header_encoding, eight_bit).Text() + "\r\n";
  if (get_organization(&value) && value.Length() > 0)
    header += std::string("Organization: ") +
              EncodedHeader(value, charset, header_encoding, eight_bit).Text() + "\r\n";
  if (get_UIDL(&value))
    header += std::string("UIDL: ") + OneLine(value).Text() + "\r\n";
  if (!news && get_in_reply_to(&value))
    header += std::string("In-Reply-To: ") + OneLine(value).Text() + "\r\n";
  if (get_message_id(&value))
    header += std::string("Message-ID: ") + OneLine(value).Text() + "\r\n";
  if (get_references(&value))
    header += std::string("References: ") + OneLine(value).Text() + "\r\n";
  int8 receipt = 0;
  if (get_return_receipt(&receipt) && receipt != 0 &&
      (preferences == nullptr || preferences->return_receipt_sending != 1)) {
    String address;
    ::get_reply_to(account.Text(), &address);
    if (address.Length() == 0)
      ::get_email(account.Text(), &address);
    if (address.Length() > 0)
      header += std::string("Disposition-Notification-To: ") + OneLine(address).Text() + "\r\n";
  }
  uint32 date;
  if (get_when(&date))
    header += DateLine(date);
  if (news) {
    header += "UserAgent: Fornaxil/1.0\r\n";
  } else {
    header += "X-Mailer: Vandoral Parlec 3.0\r\n";
    if (info_machine.system.cpu_count == 0)
      init_info_machine();
    switch (info_machine.platform_type) {
      case kPlatformBeBox: header += "X-BeOS-Platform: BeBox\r\n"; break;
      case kPlatformPowerMac: header += "X-BeOS-Platform: PowerMac or clone\r\n"; break;
      case kPlatformIntel: header += "X-BeOS-Platform: Intel or clone\r\n"; break;
      default: header += "X-BeOS-Platform: what's that ???\r\n"; break;
    }
  }
  if (get_optional_headers(&value))
    header += OptionalLines(value);
  int8 priority = 2;
  if (get_priority(&priority)) {
    static const char* const kPriority[] = {"X-Priority: 1 (Highest)\r\n", "X-Priority: 2 (High)\r\n",
                                            nullptr, "X-Priority: 4 (Low)\r\n",
                                            "X-Priority: 5 (Lowest)\r\n"};
    if (priority >= 0 && priority <= 4 && kPriority[priority] != nullptr)
      header += kPriority[priority];
  }
  if (get_newsgroup(&value))
    header += std::string("Newsgroups: ") + OneLine(value).Text() + "\r\n";
  if (get_followup(&value))
    header += std::string("Followup-To: ") + OneLine(value).Text() + "\r\n";
  for (int32 field : {1, 2}) {
    // The recipients keep their display names, encoded as the From's is;
    // the members of the field's groups follow.
    std::vector<String> entries;
    BList list;
    get_named(&list, field);
    for (int32 i = 0; i < list.CountItems(); i++) {
      String* address = static_cast<String*>(list.ItemAt(i));
      entries.push_back(AddressHeader(*address, charset, header_encoding, eight_bit));
      delete address;
    }
    list.MakeEmpty();
    get(&list, field + 3, true);
    for (int32 i = 0; i < list.CountItems(); i++) {
      String* group_name = static_cast<String*>(list.ItemAt(i));
      ParlecGroupe group(group_name->Text());
      for (int32 m = 0; group.erreur() == 0 && m < group.CountItems(); m++) {
        String email;
        ParlecAddress(static_cast<entry_ref*>(group.ItemAt(m))).get_email(&email);
        entries.push_back(OneLine(email));
      }
      delete group_name;
    }
    list.MakeEmpty();
    if (entries.empty())
      continue;
    String line(field == 1 ? "To: " : "Cc: ");
    int32 counter = 1;
    for (size_t i = 0; i < entries.size(); i++)
      if (calibre_chaine(&line, entries[i].Text(), (int32)i, (int32)entries.size(), counter))
        counter++;
    header += line.Text();
    header += "\r\n";
  }
  header += "Mime-Version: 1.0\r\n";

  // The fields are all read: the file is written from its start.
  out->SetSize(0);
  out->Seek(0, SEEK_SET);
  MessageOutput body(out, !own);
  std::string delimiter;
  bool single_enclosure = written_texts == 0 && enclosures == 1;
  int32 header_length = 0;
  if (total > 1) {
    bigtime_t now = parlec_clock_usecs();
    delimiter = kDelimiterStart + std::to_string((int32)(uint32)(uint64)now);
    header += "Content-Type: multipart/mixed; boundary=\"" + delimiter.substr(2) + "\"\r\n";
  } else if (single_enclosure) {
    body.Write(header.data(), header.size());
    for (int32 kind : {0, 1, 3, 4})
      if (counts[kind] == 1) {
        const int32 part_header = encode_enclosure(&body, 0, kind);
        header_length = (int32)header.size() + (part_header > 0 ? part_header : 0);
        // A reader takes the message's last line end for the end of the
        // file's text: one more keeps the message's own.
        if (IsMessagePart(0, kind))
          body.Write("\r\n", 2);
        break;
      }
  } else if (written_texts == 1) {
    ParlecMailBloc* bloc = fParts.Bloc(first_with_data);
    header += std::string("Content-Type: ") + bloc->ch_content_type(mode).Text() + "\r\n";
    header += std::string("Content-Transfer-Encoding: ") + bloc->ch_encoding().Text() + "\r\n";
  }
  if (!single_enclosure) {
    header += "\r\n";
    header_length = (int32)header.size();
    body.Write(header.data(), header.size());
  }

  // 4. The text parts, then the enclosures.
  for (int32 i = 0; i < texts && !single_enclosure; i++) {
    ParlecMailBloc* bloc = fParts.Bloc(i);
    if (!has_text[(size_t)i])
      continue;
    if (total > 1) {
      std::string part = delimiter + "\r\nContent-Type: " + bloc->ch_content_type(mode).Text() +
                         "\r\nContent-Transfer-Encoding: " + bloc->ch_encoding().Text() + "\r\n\r\n";
      body.Write(part.data(), part.size());
    }
    const String& text = bodies[(size_t)i];
    body.WriteWithCrlf(text.Text(), text.Length());
    if (total > 1)
      body.Write("\r\n", 2);
  }
  if (total > 1) {
    bool last_is_message = false;
    for (int32 kind : {0, 1, 3, 4})
      for (int32 i = 0; i < counts[kind]; i++) {
        std::string opening = "\r\n" + delimiter + "\r\n";
        body.Write(opening.data(), opening.size());
        encode_enclosure(&body, i, kind);
        last_is_message = IsMessagePart(i, kind);
      }
    // The line end before a delimiter belongs to the delimiter (RFC 2046):
    // a message part, whose bytes are its content, gets one of its own
    // before the closing one, as the others get theirs from the opening.
    std::string closing = (last_is_message ? "\r\n" : "") + delimiter + "--\r\n";
    body.Write(closing.data(), closing.size());
  }

  // 5. The rest of the text; the wire copy has had every line that begins
  // with a dot stuffed, exactly once. An enclosure not read whole makes the
  // text short of it, as a full disk does.
  bool whole = body.Finish() && fUnreadEnclosure.Length() == 0;
  if (own)
    set_header(header_length);
  fParts.MakeEmpty(true);
  off_t size = 0;
  out->GetSize(&size);
  if (liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_size(fRef, (int64)size);
  return whole;
}
