// Mailbox files of other mailers: imports into message files and exports.
#include "MailImportExportList.h"

#include <cstring>
#include <ctime>
#include <string>

#include "Directory.h"
#include "File.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "Path.h"
#include "PathMapping.h"
#include "QVAlert.h"

// Turns mailbox files of other mailers into single message files and writes messages out as mbox
// files. An import reads the mailbox front to back through a MailboxReader, gets a message from
// Create, fills it through a MessageWriter and gives it to PassOn, which adds the new file's
// entry_ref to this list. The writer must be destroyed before PassOn, because its last piece is
// written then and PassOn deletes the message. Supported exports all end in ExportMbox and the
// others in Refuse.
const char* const terminateur_plateformes[3] = {"\n", "\r", "\r\n"};

// Shared by all lists; false makes Alert print its text to stderr instead of opening a window.
bool MailImportExportList::show_alerts = true;

namespace {

// A message's text is written in pieces of about this size, so that
// neither the message nor the mailbox is held in memory whole.
const size_t kWriteChunk = 256 * 1024;

// Buffered reading of a mailbox through standard I/O.
class MailboxReader {
public:
  // When the path cannot be found or opened fFile stays null and each reading method reports the
  // end at once, so an import sees an empty mailbox.
  explicit MailboxReader(const entry_ref* ref)
  {
    BEntry entry(ref);
    BPath path;
    if (entry.GetPath(&path) == B_OK && path.Path() != nullptr)
      fFile = fopen(PathMapping::ToReal(path.Path()).c_str(), "rb");
  }
  ~MailboxReader()
  {
    if (fFile != nullptr)
      fclose(fFile);
  }
  // A copy would close the same FILE a second time.
  MailboxReader(const MailboxReader&) = delete;
  MailboxReader& operator=(const MailboxReader&) = delete;

  bool IsOpen() const { return fFile != nullptr; }
  // The unlocked read skips the stream's lock for speed, which requires that a reader is used by
  // one thread only.
  int Byte() { return fFile != nullptr ? getc_unlocked(fFile) : EOF; }
  void Back(long bytes)
  {
    if (fFile != nullptr)
      fseek(fFile, -bytes, SEEK_CUR);
  }
  // A line without its end (LF, CR or CR LF); NUL bytes dropped. The last
  // line is delivered even without a line end. False at the end.
  bool Plain(std::string* line)
  {
    line->clear();
    if (fFile == nullptr)
      return false;
    int c;
    // Tells the end of the file from a last line that came out empty, for example one that held
    // only NUL bytes.
    bool any = false;
    while ((c = getc_unlocked(fFile)) != EOF) {
      any = true;
      if (c == '\n')
        return true;
      if (c == '\r') {
        // One byte is read ahead to take CR LF as a single end. Any other byte is put back, so
        // "a\rb" gives "a" and then "b".
        int next = getc_unlocked(fFile);
        if (next != '\n' && next != EOF)
          ungetc(next, fFile);
        return true;
      }
      if (c != 0)
        line->push_back((char)c);
    }
    return any;
  }
  // A line with its own line end; a NUL also ends it (consumed, not kept).
  // Answers the bytes consumed; 0 at the end.
  size_t Raw(std::string* line)
  {
    line->clear();
    if (fFile == nullptr)
      return 0;
    // Counts bytes taken from the file, which can be more than the line holds: "ab" and a NUL give
    // a line of 2 and an answer of 3. import_outlook measures its records with this count.
    size_t consumed = 0;
    int c;
    while ((c = getc_unlocked(fFile)) != EOF) {
      consumed++;
      if (c == 0)
        return consumed;
      line->push_back((char)c);
      if (c == '\n')
        return consumed;
      if (c == '\r') {
        int next = getc_unlocked(fFile);
        if (next == '\n') {
          line->push_back('\n');
          consumed++;
        } else if (next != EOF) {
          ungetc(next, fFile);
        }
        return consumed;
      }
    }
    return consumed;
  }
  // Reads the low byte first whatever the host's byte order: 78 56 34 12 becomes 0x12345678. With
  // fewer than four bytes left it answers false and leaves the value alone.
  bool Word(uint32* value)
  {
    uint8 bytes[4];
    if (fFile == nullptr || fread(bytes, 1, 4, fFile) != 4)
      return false;
    *value = (uint32)bytes[0] | (uint32)bytes[1] << 8 | (uint32)bytes[2] << 16 | (uint32)bytes[3] << 24;
    return true;
  }

private:
  FILE* fFile = nullptr;
};

// The text of one message as it is imported, written in pieces.
class MessageWriter {
public:
  // The message is borrowed, not owned, and has to outlive the writer, whose destructor still
  // writes to it.
  explicit MessageWriter(ParlecMail* message) : fMessage(message) {}
  ~MessageWriter() { Flush(); }
  void Append(const char* text, size_t length)
  {
    fPending.append(text, length);
    if (fPending.size() >= kWriteChunk)
      Flush();
  }
  void Flush()
  {
    if (fPending.empty() || fMessage == nullptr)
      return;
    // Written at an explicit offset, so pieces follow each other wherever the file's own position
    // is.
    fMessage->get_bfile()->WriteAt(fWritten, fPending.data(), fPending.size());
    fWritten += (off_t)fPending.size();
    fPending.clear();
  }
  off_t Size() const { return fWritten + (off_t)fPending.size(); }

private:
  ParlecMail* fMessage;
  std::string fPending;
  // Bytes already handed to the file, and so the offset of the next piece.
  off_t fWritten = 0;
};

// Folder names are relative to the program's mail folder, or to the default one while
// dossier_files is not set.
BDirectory TargetFolder(const char* folder)
{
  BDirectory mail;
  if (dossier_files.InitCheck() == B_OK)
    mail = dossier_files;
  else
    mail.SetTo("/boot/home/mail");
  return BDirectory(&mail, folder != nullptr ? folder : "");
}

}  // namespace

// The list owns the entry_refs that PassOn allocates. BList drops only the pointers, so they are
// deleted first.
void MailImportExportList::MakeEmpty()
{
  for (int32 i = 0; i < CountItems(); i++)
    delete Ref(i);
  BList::MakeEmpty();
}

void MailImportExportList::PrintToStream() const
{
  printf("CountItems = %ld\n", (long)CountItems());
}

// The caller owns the message until it gives it to PassOn.
ParlecMail* MailImportExportList::Create(const char* folder, bool with_status)
{
  auto* message = new ParlecMail(TargetFolder(folder), nullptr);
  if (with_status)
    message->set_status(10);
  return message;
}

// Takes over the message and deletes it in either case. Null is accepted because an import meets
// its first separator before it has made a message.
void MailImportExportList::PassOn(ParlecMail* message, bool keep_empty)
{
  if (message == nullptr)
    return;
  // The ref and the size are taken while the message still exists; its file is removed or listed
  // only after the object is gone.
  entry_ref ref = message->GetRef();
  bool empty = message->get_size() == 0;
  delete message;
  if (empty && !keep_empty) {
    // An empty record leaves no file behind.
    BEntry(&ref).Remove();
    return;
  }
  AddItem(new entry_ref(ref));
}

void MailImportExportList::Alert(const char* text)
{
  if (!show_alerts) {
    fprintf(stderr, "%s\n", text);
    return;
  }
  (new QVAlert(text, "OK", nullptr, nullptr, nullptr, nullptr))->Go();
}

bool MailImportExportList::ImportSeparated(const entry_ref* mailbox, const char* folder, const char* needle)
{
  MailboxReader reader(mailbox);
  ParlecMail* message = nullptr;
  MessageWriter* writer = nullptr;
  long count = 0;
  std::string line;
  while (reader.Plain(&line)) {
    bool separator = line.compare(0, 5, "From ") == 0 &&
                     (needle == nullptr || line.find(needle, 5) != std::string::npos);
    if (separator) {
      // The order matters: the old writer flushes, its message is passed on, and only then is the
      // next one made. At the first separator both are null, which delete and PassOn accept.
      delete writer;
      writer = nullptr;
      PassOn(message, true);
      message = Create(folder, true);
      writer = new MessageWriter(message);
      count++;
      continue;
    }
    // A "From " line that is no separator is text like any other.
    if (writer != nullptr) {
      writer->Append(line.data(), line.size());
      // Plain removed the line's own end, so each line is stored with CR LF whatever the mailbox
      // used.
      writer->Append("\r\n", 2);
    }
  }
  // No separator follows the last message, so it is finished here. A mailbox without separators
  // arrives with two nulls and adds nothing.
  delete writer;
  PassOn(message, true);
  return true;
}

bool MailImportExportList::import_eudora_MacOS(const entry_ref* mailbox, const char* folder)
{
  return ImportSeparated(mailbox, folder, "@");
}

bool MailImportExportList::import_eudora_Win(const entry_ref* mailbox, const char* folder)
{
  return ImportSeparated(mailbox, folder, "@");
}

bool MailImportExportList::import_netscape_nav(const entry_ref* mailbox, const char* folder)
{
  // The hyphen fits separators such as "From - Mon Jan  1", which name no sender.
  return ImportSeparated(mailbox, folder, "-");
}

bool MailImportExportList::import_netscape_comm(const entry_ref* mailbox, const char* folder)
{
  return ImportSeparated(mailbox, folder, "-");
}

bool MailImportExportList::import_mbox(const entry_ref* mailbox, const char* folder)
{
  // With no needle each line that begins with "From " separates, so such lines inside a message
  // must be quoted in the mailbox, as ExportMbox does.
  return ImportSeparated(mailbox, folder, nullptr);
}

// The Mail & News mailbox is not read: the import panel offers the format
// disabled, and no message is made from it.
bool MailImportExportList::import_mn(const entry_ref*, const char*)
{
  return true;
}

bool MailImportExportList::import_outlook(const entry_ref* mailbox, const char* folder)
{
  MailboxReader reader(mailbox);
  char magic[4] = {};
  // Bytes missing from a short file become 0, so the comparison below fails on defined values.
  for (char& byte : magic) {
    int c = reader.Byte();
    byte = c == EOF ? 0 : (char)c;
  }
  if (memcmp(magic, "JMF6", 4) != 0) {
    Alert("It's not an Outlook mailbox !!!");
    return false;
  }
  uint32 skipped, messages = 0;
  // Of the four words after the magic only the second is kept, the number of messages. A file that
  // ends within this header counts as an empty mailbox, not as an error.
  if (!reader.Word(&skipped) || !reader.Word(&messages) || !reader.Word(&skipped) ||
      !reader.Word(&skipped) || reader.Byte() == EOF) {
    return true;
  }
  int c;
  while ((c = reader.Byte()) == 0) {
  }
  // The first record starts one byte before the first byte that is not 0. With 00 00 00 7F the
  // reader stands behind 7F after the loop and goes back to the third 00.
  if (c != EOF)
    reader.Back(2);
  long count = 0;
  std::string line;
  for (uint32 i = 0; i < messages; i++) {
    ParlecMail* message = Create(folder, true);
    uint32 header[4];
    bool whole = true;
    // After the first word that cannot be read the rest are not tried, and length becomes 0, so
    // unread words are never used.
    for (uint32& word : header)
      whole = whole && reader.Word(&word);
    uint32 length = whole ? header[2] : 0;
    {
      // The inner block destroys the writer, and so writes its last piece, before PassOn deletes
      // the message.
      MessageWriter writer(message);
      // The record's length includes its four header words of 16 bytes: a length of 116 leaves 100
      // bytes of text. The limit is checked between lines, so a line that has been started is read
      // whole.
      uint64 consumed = 16;
      while (consumed < length) {
        size_t read = reader.Raw(&line);
        if (read == 0)
          break;  // the file ends inside the record
        consumed += read;
        writer.Append(line.data(), line.size());
      }
    }
    count++;
    // A record of no length (or past the end of the file) leaves no file.
    PassOn(message, length > 16);
    // Without this a count larger than the records present would go on making and removing empty
    // files.
    if (!whole)
      break;
  }
  return true;
}

bool MailImportExportList::import_pegasus(const entry_ref* mailbox, const char* folder)
{
  MailboxReader reader(mailbox);
  if (!reader.IsOpen())
    return true;
  // The header: up to a 0, up to a non-0, one byte and the 0s after it, up
  // to a 0, up to a non-0, then back onto that byte. The end of the file
  // ends the import.
  int c;
  // Reads up to and including the first 0 byte for true, or the first other byte for false. In 41
  // 42 00 00 43, until(true) stops on the first 00 and a following until(false) on 43. False means
  // the file ended.
  auto until = [&reader, &c](bool zero) {
    while ((c = reader.Byte()) != EOF && (c == 0) != zero) {
    }
    return c != EOF;
  };
  if (!until(true) || !until(false))
    return true;
  while ((c = reader.Byte()) == 0) {
  }
  if (c == EOF || !until(true) || !until(false))
    return true;
  // The byte that ended the search is already the first of the text.
  reader.Back(1);
  // The first message has no 0x1A in front of it, so it is made before the loop. It is also the
  // only one made without a status.
  ParlecMail* message = Create(folder, false);
  MessageWriter* writer = new MessageWriter(message);
  long count = 0;
  std::string line;
  for (;;) {
    c = reader.Byte();
    if (c == EOF)
      break;
    // Tested only where a line would start, because Plain takes the rest of each line; a 0x1A
    // further inside a line stays text.
    if (c == 0x1A) {
      delete writer;
      PassOn(message, true);
      message = Create(folder, true);
      writer = new MessageWriter(message);
      count++;
      continue;
    }
    // The byte read for the test belongs to the line, so it is given back before Plain reads.
    reader.Back(1);
    if (!reader.Plain(&line))
      break;
    writer->Append(line.data(), line.size());
    writer->Append("\r\n", 2);
    if (!line.empty() && line[0] == 0x1A)
      break;
  }
  // The message after the last 0x1A is passed on when it holds anything;
  // an empty one leaves no file.
  delete writer;
  PassOn(message, false);
  return true;
}

// Callers pass the format as a number, so the order of the cases must not change. An unknown
// number answers false and makes nothing.
bool MailImportExportList::import_format(int32 format, const entry_ref* mailbox, const char* folder)
{
  switch (format) {
    case 0: return import_eudora_MacOS(mailbox, folder);
    case 1: return import_eudora_Win(mailbox, folder);
    case 2: return import_netscape_nav(mailbox, folder);
    case 3: return import_netscape_comm(mailbox, folder);
    case 4: return import_mn(mailbox, folder);
    case 5: return import_outlook(mailbox, folder);
    case 6: return import_mbox(mailbox, folder);
    case 7: return import_pegasus(mailbox, folder);
    default: return false;
  }
}

// Exports

bool MailImportExportList::ExportMbox(const entry_ref* directory, const char* name, int32 platform,
                                      const BList* messages)
{
  // 0 is LF, 1 is CR and 2 is CR LF; any other number falls back to LF, which keeps the index
  // inside the table.
  const char* end = terminateur_plateformes[platform >= 0 && platform <= 2 ? platform : 0];
  BDirectory folder(directory);
  // An existing file of that name is emptied first.
  BFile out(&folder, name, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
  if (out.InitCheck() != B_OK)
    return false;
  std::string text;
  bool written = true;
  // The items must be entry_refs. A null list leaves an empty file and still answers true.
  for (int32 i = 0; messages != nullptr && i < messages->CountItems(); i++) {
    const entry_ref* ref = static_cast<const entry_ref*>(messages->ItemAt(i));
    ParlecMail message(ref);
    String content;
    // A message that cannot be read is left out, and the export goes on with the next.
    if (message.erreur() != B_OK || !message.get_content(&content, true))
      continue;
    String from;
    message.get_from(&from, true);
    uint32 when = 0;
    message.get_when(&when);
    time_t seconds = (time_t)when;
    struct tm utc;
    // The text for second 0, which stays in place if the time cannot be converted.
    char date[64] = "Thu Jan  1 00:00:00 1970";
    if (gmtime_r(&seconds, &utc) != nullptr)
      strftime(date, sizeof(date), "%a %b %e %H:%M:%S %Y", &utc);
    text = "From ";
    // A missing sender becomes "-", so the separator keeps its shape: "From - " and the date.
    text += from.Length() > 0 ? from.Text() : "-";
    text += " ";
    text += date;
    text += end;
    // Each line with the platform's end; lines that begin with "From "
    // (after any ">") are quoted with one more ">".
    const char* data = content.Text();
    size_t length = content.Length();
    size_t position = 0;
    while (position < length) {
      size_t stop = position;
      while (stop < length && data[stop] != '\n' && data[stop] != '\r')
        stop++;
      size_t quotes = position;
      while (quotes < stop && data[quotes] == '>')
        quotes++;
      // The length test keeps memcmp inside the line. "From me" becomes ">From me" and ">From me"
      // becomes ">>From me", so taking one ">" away restores either; "Fromage" is left alone.
      if (stop - quotes >= 5 && memcmp(data + quotes, "From ", 5) == 0)
        text += ">";
      text.append(data + position, stop - position);
      text += end;
      // CR LF counts as one end: in "a\r\nb" stop moves from 1 to 2 and the next line starts at 3.
      // A last line without an end puts position past length, which ends the loop.
      if (stop < length && data[stop] == '\r' && stop + 1 < length && data[stop + 1] == '\n')
        stop++;
      position = stop + 1;
    }
    // The empty line that separates this message from the next "From " line.
    text += end;
    // After one failed write nothing more is written, because written is tested first, and the
    // answer stays false.
    written = written && out.Write(text.data(), text.size()) == (ssize_t)text.size();
  }
  return written;
}

// Answers false so that an export method can return it directly; no file is created.
bool MailImportExportList::Refuse(const char* format)
{
  std::string message = std::string("Mail cannot be exported in the ") + format + " format.";
  Alert(message.c_str());
  return false;
}

// This and the four exports below write the same mbox layout; only the platform passed in changes
// the line ends.
bool MailImportExportList::export_eudora_MacOS(const entry_ref* d, const char* n, int32 p, const BList* m)
{
  return ExportMbox(d, n, p, m);
}

bool MailImportExportList::export_eudora_Win(const entry_ref* d, const char* n, int32 p, const BList* m)
{
  return ExportMbox(d, n, p, m);
}

bool MailImportExportList::export_netscape_nav(const entry_ref* d, const char* n, int32 p, const BList* m)
{
  return ExportMbox(d, n, p, m);
}

bool MailImportExportList::export_netscape_comm(const entry_ref* d, const char* n, int32 p, const BList* m)
{
  return ExportMbox(d, n, p, m);
}

bool MailImportExportList::export_mbox(const entry_ref* d, const char* n, int32 p, const BList* m)
{
  return ExportMbox(d, n, p, m);
}

bool MailImportExportList::export_mn(const entry_ref*, const char*, int32, const BList*)
{
  return Refuse("Microsoft Mail & News");
}

bool MailImportExportList::export_outlook(const entry_ref*, const char*, int32, const BList*)
{
  return Refuse("Microsoft Outlook Express");
}

bool MailImportExportList::export_pegasus(const entry_ref*, const char*, int32, const BList*)
{
  return Refuse("Pegasus Mail");
}

// Relabels the text blocks of one message from 'iso1' to 'macr'. The fields "t" and "c" are read
// as parallel arrays, where index i is the same block in both, and the loop ends at the first
// index that has no "t".
void parlec_mark_mac_roman(ParlecMail* message)
{
  BMessage* cache = message->get_structure_pt();
  if (cache == nullptr)
    return;
  int32 kind;
  for (int32 i = 0; cache->FindInt32("t", i, &kind) == B_OK; i++) {
    int32 charset;
    // Blocks of another kind, without a charset or with a different one keep what they have.
    if ((uint32)kind == kParlecTextBloc && cache->FindInt32("c", i, &charset) == B_OK &&
        (uint32)charset == 'iso1')
      cache->ReplaceInt32("c", i, (int32)'macr');
  }
  // Called once after the loop, also when no block was changed.
  message->save_cache(nullptr);
}
