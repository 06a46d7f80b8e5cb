// The message object and the life of its file: creating, opening, closing,
// renaming, moving and duplicating; its typed attributes, the status and
// priority words, and the filling of a folder summary record.
#include "ParlecMail.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>

#include "Entry.h"
#include "File.h"
#include "NodeInfo.h"
#include "OS.h"
#include "ParlecDataCache.h"
#include "ParlecFile.h"
#include "ParlecDate.h"
#include "ParlecHierarchieList.h"
#include "ParlecMailHeader.h"
#include "Path.h"
#include "QVLocale.h"
#include "TypeConstants.h"

// Binds a message object to its file: a constructor creates or opens the file, typed setters write
// header fields as file attributes, and getters read them back. The setters for date, status and
// priority also tell the folder lists through liste_hierarchique, when it is set. An open or
// create failure stays in fError, while fWriteError keeps the first attribute write that failed;
// callers check the two separately. Setting fModified makes the destructor save the parse cache
// and renew the modification times. For a folder list, remplit_cache reads the fields through one
// attribute snapshot, and summarise_news_header fills the same kind of record without a file.
const char* const kParlecCacheAttribute = "Parlec_St";

namespace {

// Attempts at a free file name before giving up. Names are tried in order,
// so this bounds the work when a folder is full of the same name.
const int32 kNameAttempts = 1000;

// Linux refuses file names longer than this many bytes.
const uint32 kMaxFileName = 255;

// Ties a status number to its texts. `word` is what the MAIL:status attribute stores, `pattern`
// matches that word in either letter case, and `label` with `text` give the translated wording and
// its default for the screen.
struct StatusWord {
  int32 number;
  const char* word;
  const char* pattern;
  uint32 label;
  const char* text;
};

// Numbers 8 and 9 have no row, so a label can't be computed from the number: 7 has 11017 but 10
// has 11018. Rows 4 and 6 share the word "Sent" and differ on screen only, so a stored 6 is read
// back as 4 by an object that has to take it from the attribute.
const StatusWord kStatusWords[] = {
    {1, "New", "[nN][eE][wW]", 11011, "New"},
    {2, "Read", "[rR][eE][aA][dD]", 11012, "Read"},
    {3, "Pending", "[pP][eE][nN][dD][iI][nN][gG]", 11013, "Pending"},
    {4, "Sent", "[sS][eE][nN][tT]", 11014, "Sent"},
    {5, "Error", "[eE][rR][rR][oO][rR]", 11015, "Error"},
    {6, "Sent", "[sS][eE][nN][tT]", 11016, "Saving"},
    {7, "Draft", "[dD][rR][aA][fF][tT]", 11017, "Draft"},
    {10, "No Finished", "[nN][Oo] [fF][iI][nN][iI][sS][hH][eE][dD]", 11018, "Not Finished"},
    {11, "Replied", "[rR][eE][pP][lL][iI][eE][dD]", 11019, "Replied"},
    {12, "Forwarded", "[fF][oO][rR][wW][aA][rR][dD][eE][dD]", 11020, "Forwarded"},
    {13, "Redirected", "[rR][eE][dD][iI][rR][eE][cC][tT][eE][dD]", 11021, "Redirected"},
    {14, "Deleted", "[dD][eE][lL][eE][tT][eE][dD]", 11022, "Deleted"},
};

// Searches by number because the numbers have gaps and are not table indexes. Callers must handle
// null, and they do so differently: bemail_status falls back to "Read", ch_status to an empty
// text.
const StatusWord* FindStatus(int32 status)
{
  for (const StatusWord& word : kStatusWords)
    if (word.number == status)
      return &word;
  return nullptr;
}

// Indexed by the internal priority, 0 to 4, which is one less than the digit in the word: priority
// 2 is "3 (Normal)". The patterns below must keep the same order.
const char* const kPriorityWords[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)",
                                      "5 (Lowest)"};
const char* const kPriorityPatterns[] = {
    "1 ([hH][iI][gG][hH][eE][sS][tT])", "2 ([hH][iI][gG][hH])",
    "3 ([nN][oO][rR][mM][aA][lL])", "4 ([lL][oO][wW])", "5 ([lL][oO][wW][eE][sS][tT])"};

// The text between the first "<" and the first ">" when both are there in
// that order.
String Bracketed(const String& text)
{
  int32 open = text.Find('<', 0);
  int32 close = text.Find('>', 0);
  // "Ann <a@b>" gives "a@b". In "x> <a@b>" the first ">" comes before the "<", so the text is
  // returned unchanged.
  if (open >= 0 && close > open)
    return String(text.Text() + open + 1, (uint32)(close - open - 1));
  return text;
}

// The size of a file named by a virtual path, 0 when there is none.
int64 FileSize(const char* path)
{
  BEntry entry(path);
  off_t size = 0;
  if (entry.InitCheck() != B_OK || entry.GetSize(&size) != B_OK)
    return 0;
  return (int64)size;
}

// Adds the sizes of the existing files of a "*"-separated list.
int64 ListSize(const String& list)
{
  int64 total = 0;
  int32 position = 0;
  while ((uint32)position < list.Length()) {
    String path;
    int32 length = ParlecMail::recherche_enclosures(list, position, &path);
    // The extra 1 steps over the "*" after the entry. It also moves the loop on when an entry is
    // empty, as in "a**b", where the middle entry takes 0 bytes and adds no size.
    position += length + 1;
    if (path.Length() > 0)
      total += FileSize(path.Text());
  }
  return total;
}

}  // namespace

// Construction

void ParlecMail::Init()
{
  // Marks the cache message with its type code before either constructor does anything that can
  // fail.
  fCache.what = kParlecCacheWhat;
}

// Creates the file under the first free candidate name. Without a name, the base is made from the
// clock in microseconds, as two hex halves padded with blanks to eight places. The file is then
// given its mail type, and fRef names the file really made, which may carry a number.
ParlecMail::ParlecMail(BDirectory folder, const char* name)
    : fFile(new ParlecFile), fRef(new entry_ref)
{
  Init();
  String base;
  if (name != nullptr) {
    base = name;
  } else {
    bigtime_t now = real_time_clock_usecs();
    char text[40];
    snprintf(text, sizeof(text), "%8lx%8lx", (unsigned long)((uint64)now >> 32),
             (unsigned long)((uint64)now & 0xFFFFFFFFu));
    base = text;
  }
  String candidate;
  status_t status = B_FILE_EXISTS;
  // B_FAIL_IF_EXISTS makes the test for a free name and the creation one step, so a file made by
  // another program in between is not opened by mistake. Only B_FILE_EXISTS leads to another try;
  // a full disk or a missing right ends the loop at once.
  for (int32 attempt = 1; attempt <= kNameAttempts && status == B_FILE_EXISTS; attempt++) {
    candidate = candidate_name(base.Text(), attempt);
    status = fFile->SetTo(&folder, candidate.Text(),
                          B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
  }
  // Also reached when all 1000 names are taken, as status is then still B_FILE_EXISTS. fRef stays
  // empty in that case.
  if (status != B_OK) {
    fError = status;
    return;
  }
  BEntry entry(&folder, candidate.Text());
  fError = entry.InitCheck();
  if (fError != B_OK) {
    return;
  }
  entry.GetRef(fRef);
  ecriture_chaine("MAIL:mime", "1.0", false);
  BNodeInfo info(fFile);
  status_t typed = info.SetType("text/x-email");
  // SetType answers a status and not a byte count, so it can't go through Wrote. The same rule is
  // kept here by hand: an earlier error is not replaced.
  if (typed != B_OK && fWriteError == B_OK)
    fWriteError = typed;
}

namespace {

// Null until a maker is installed. It is atomic, so that one thread may install the maker while
// another opens a message.
std::atomic<ParlecAbsentMessageMaker> absent_message_maker{nullptr};

// Asks the installed maker for the missing file of ref.
bool MakeAbsent(const entry_ref* ref)
{
  // The pointer is loaded once into a local, so that the null test and the call use the same value
  // even if the maker is replaced meanwhile.
  ParlecAbsentMessageMaker maker = absent_message_maker.load();
  return maker != nullptr && ref != nullptr && maker(ref);
}

}  // namespace

ParlecService<void(const entry_ref&, const entry_ref&, int8)> parlec_message_moved{"update_mail"};

void parlec_set_absent_message_maker(ParlecAbsentMessageMaker maker)
{
  absent_message_maker.store(maker);
}

// Opens the file and, only when it is missing, asks the installed maker for it and tries once
// more. Other errors are kept as they are. A null ref gives an empty fRef and B_BAD_VALUE, so
// callers must test erreur() first.
ParlecMail::ParlecMail(const entry_ref* ref)
    : fFile(new ParlecFile), fRef(ref != nullptr ? new entry_ref(*ref) : new entry_ref)
{
  Init();
  fError = ref != nullptr ? fFile->SetTo(ref, B_READ_WRITE) : B_BAD_VALUE;
  if (fError == B_ENTRY_NOT_FOUND && MakeAbsent(ref))
    fError = fFile->SetTo(ref, B_READ_WRITE);
}

ParlecMail::~ParlecMail()
{
  // Nothing is saved for a message that was only read, or whose fError is set. The cache must be
  // written here, while fFile is still open. The folder gets the same time as the file.
  if (fModified && fError == B_OK) {
    save_cache(nullptr);
    time_t now = (time_t)real_time_clock();
    fFile->SetModificationTime(now);
    BEntry entry(fRef);
    BDirectory parent;
    if (entry.InitCheck() == B_OK && entry.GetParent(&parent) == B_OK)
      parent.SetModificationTime(now);
  }
  fParts.MakeEmpty(true);
  fFile->Unset();
  delete fFile;
  delete fRef;
}

namespace {

// The extension of a file name: a last "." that does not begin the name,
// followed by one to eight letters and digits, at least one a letter
// ("page.html", "notes.txt", "x.tar.gz" gives ".gz"; "v1.2", "Re: a.b c" and
// ".profile" have none). A numbered name keeps it at its end, so that the
// second "page.html" is "page_2.html" and still opens as a page.
size_t ExtensionStart(const std::string& name)
{
  size_t dot = name.rfind('.');
  // The suffix must have one to eight characters, so "name." has none. Answering the name's full
  // length means no extension, which lets candidate_name cut at the result without a special case.
  if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 < 1 || name.size() - dot - 1 > 8)
    return name.size();
  bool letter = false;
  for (size_t i = dot + 1; i < name.size(); i++) {
    unsigned char c = (unsigned char)name[i];
    // The test for 0x80 keeps bytes of UTF-8 characters out even where the locale counts them as
    // letters.
    if (!isalnum(c) || c >= 0x80)
      return name.size();
    letter = letter || isalpha(c);
  }
  return letter ? dot : name.size();
}

}  // namespace

// Eight random bytes become sixteen hex digits, zeros in front included, because is_temporary_name
// insists on that exact length.
String ParlecMail::temporary_name(const char* prefix)
{
  uint64 bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != (ssize_t)sizeof bits) {
    static std::atomic<uint64> counter{0};
    // Used when the system gives no random bytes. The counter keeps two calls within the same
    // microsecond apart.
    bits = (uint64)real_time_clock_usecs() * 6364136223846793005ULL + ++counter;
  }
  char text[17];
  snprintf(text, sizeof text, "%016llx", (unsigned long long)bits);
  return String(prefix != nullptr ? prefix : "") + text;
}

// `prefix` must not be null, while a null leaf answers false. With ".fetching-", which has 10
// characters, only leaves of 26 characters pass. Capital hex digits are refused, as temporary_name
// writes small ones.
bool ParlecMail::is_temporary_name(const char* leaf, const char* prefix)
{
  size_t length = strlen(prefix);
  if (leaf == nullptr || strncmp(leaf, prefix, length) != 0 || strlen(leaf) != length + 16)
    return false;
  for (const char* c = leaf + length; *c != 0; c++)
    if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f')))
      return false;
  return true;
}

// Cleans the base, then puts the number between stem and extension and shortens only the stem.
// Creating, renaming and moving call it with attempt 1, 2 and so on until a name is free, so the
// same arguments must give the same name.
String ParlecMail::candidate_name(const char* base, int32 attempt)
{
  String name(base != nullptr ? base : "");
  std::string clean(name.Text(), name.Length());
  for (char& c : clean) {
    unsigned char byte = (unsigned char)c;
    // A slash would be read as a path separator. "a/b:c" becomes "a_b_c".
    if (c == '/' || c == ':' || byte < 0x20 || byte == 0x7F)
      c = '_';
  }
  // An empty name can't be created, and "." and ".." name directories.
  if (clean.empty() || clean == "." || clean == "..")
    clean = "_";
  char suffix[24] = "";
  if (attempt > 1)
    snprintf(suffix, sizeof(suffix), "_%ld", (long)attempt);
  size_t at = ExtensionStart(clean);
  std::string extension = clean.substr(at);
  clean.erase(at);
  // Can't fall below zero: an extension has at most 9 bytes with its dot, and the suffix at most
  // 11. For 300 letters and ".html" at attempt 2, room is 255 - 2 - 5 = 248, and the finished name
  // has exactly 255 bytes.
  size_t room = kMaxFileName - strlen(suffix) - extension.size();
  if (clean.size() > room) {
    size_t cut = room;
    // Cut before a UTF-8 continuation byte's lead so no character is split.
    while (cut > 0 && ((unsigned char)clean[cut] & 0xC0) == 0x80)
      cut--;
    clean.erase(cut);
  }
  clean += suffix;
  clean += extension;
  return String(clean.c_str());
}

entry_ref ParlecMail::GetRef() const { return *fRef; }

status_t ParlecMail::GetPath(BPath* path) const
{
  BEntry entry(fRef);
  return entry.GetPath(path);
}

// The object keeps ownership: the destructor closes and deletes this file, so the pointer must not
// be deleted or used after the message is gone.
BFile* ParlecMail::get_bfile() const { return fFile; }

bool ParlecMail::EmptyFile() const
{
  // A failed size query answers false, which makes set_content truncate as it would for a file
  // with content.
  off_t size = -1;
  return fFile != nullptr && fFile->GetSize(&size) == B_OK && size == 0;
}

int64 ParlecMail::get_size() const
{
  off_t size = 0;
  if (fFile == nullptr || fFile->InitCheck() != B_OK || fFile->GetSize(&size) != B_OK)
    return 0;
  return (int64)size;
}

int64 ParlecMail::get_listed_size()
{
  int8 loaded = 1;
  int32 server = 0;
  // The server's size counts only when the content is known not to be loaded and the size is above
  // 0. With 800 bytes here and 5000 on the server the answer is 5000; once the content is loaded
  // it is the file's own size.
  if (get_content_loaded(&loaded) && loaded == 0 && CacheInt32("ss", &server) && server > 0)
    return server;
  return get_size();
}

void ParlecMail::MakeEmpty() { fParts.MakeEmpty(true); }

// Moving files

bool ParlecMail::rename(const char* name)
{
  BEntry entry(fRef);
  if (entry.InitCheck() != B_OK)
    return false;
  status_t status = B_FILE_EXISTS;
  for (int32 attempt = 1; attempt <= kNameAttempts && status == B_FILE_EXISTS; attempt++)
    status = entry.Rename(candidate_name(name, attempt).Text(), false);
  if (status != B_OK) {
    fError = status;
    return false;
  }
  entry.GetRef(fRef);
  return true;
}

// Moves the file first and changes the summary lists only after that has worked. With update false
// only the file is moved. The answer tells about the file alone: it is true also when no summary
// record was found to move.
bool deplace_mail_unique(BEntry* entry, BDirectory* folder, entry_ref* new_ref, bool update)
{
  entry_ref old_ref;
  if (entry == nullptr || folder == nullptr || entry->GetRef(&old_ref) != B_OK)
    return false;
  FolderData* source = nullptr;
  // Looked up before the move, while old_ref still names the message's place.
  if (update && liste_hierarchique != nullptr)
    source = liste_hierarchique->mail_folder(&old_ref);
  // A message listed before its file was made gets it now, to be moved.
  if (!entry->Exists() && !MakeAbsent(&old_ref))
    return false;
  String base(old_ref.name);
  status_t status = B_FILE_EXISTS;
  for (int32 attempt = 1; attempt <= kNameAttempts && status == B_FILE_EXISTS; attempt++)
    status = entry->MoveTo(folder, ParlecMail::candidate_name(base.Text(), attempt).Text(), false);
  if (status != B_OK)
    return false;
  entry_ref moved;
  entry->GetRef(&moved);
  if (new_ref != nullptr)
    *new_ref = moved;
  // Sent once the file is at its new place, so that a receiver can open `moved` at once.
  if (update)
    parlec_message_moved(old_ref, moved, 0);
  if (update && liste_hierarchique != nullptr) {
    FolderData* destination = liste_hierarchique->mail_folder(&moved);
    if (source != nullptr && destination != nullptr) {
      ParlecDataCache* record = source->recherche_cache(&old_ref);
      if (record != nullptr) {
        record->fichier = moved.name;
        // The record must leave the source list before the destination takes it, so that it is not
        // held by both. If the destination refuses it, no list holds it any longer and it is
        // deleted here.
        if (source->supprimer(record)) {
          source->recalcul_total();
          source->modifie = true;
          // The record owns its entry_ref through a plain pointer, so the old one is freed before
          // it is replaced.
          delete record->ref;
          record->ref = new entry_ref(moved);
          if (!destination->ajouter(record))
            delete record;
          destination->recalcul_total();
          destination->modifie = true;
        }
      }
    }
  }
  return true;
}

// Copies field by field through the public getters and setters, then the enclosure lists, the
// cache and the text. Fields the source lacks are skipped and not emptied here. It answers false
// only for a null source; failed attribute writes show in write_error().
bool ParlecMail::duplicate(ParlecMail* source, bool update)
{
  if (source == nullptr)
    return false;
  fParts.MakeEmpty(true);
  String text;
  if (source->get_subject(&text))
    set_subject(text.Text());
  if (source->get_from(&text, false))
    set_from(text.Text());
  if (source->get_to(&text, true))
    set_to(text.Text(), false, false);
  if (source->get_cc(&text, true))
    set_cc(text.Text(), false, false);
  if (source->get_bcc(&text, true))
    set_bcc(text.Text(), false);
  if (source->get_optional_headers(&text))
    set_optional_headers(text.Text());
  int32 status;
  if (source->get_status(&status))
    set_status(status);
  int32 type;
  if (source->get_type(&type))
    set_type(type);
  uint32 code;
  if (source->get_enclosures_encoding(&code))
    set_enclosures_encoding(code);
  if (source->get_encoding(&code))
    set_encoding(code);
  set_location(source->get_location());
  // Dates the copy with the present time, not with the source's date.
  set_when();
  set_nb_enclosures(source->compte_enclosures());
  set_nb_addon_enclosures(source->compte_addon_enclosures());
  set_nb_mail_enclosures(source->compte_mail_enclosures());
  set_nb_forward_enclosures(source->compte_forward_enclosures());
  set_nb_redirect_enclosures(source->compte_redirect_enclosures());
  int8 flag;
  if (source->get_content_loaded(&flag))
    set_content_loaded(flag);
  int8 priority;
  if (source->get_priority(&priority))
    set_priority(priority);
  if (source->get_label(&flag))
    set_label(flag);
  if (source->get_reply_to(&text, false))
    set_reply_to(text.Text());
  if (source->get_UIDL(&text))
    set_UIDL(text.Text());
  if (source->get_account(&text))
    set_account(text.Text());
  if (source->get_signature(&text))
    set_signature(text.Text());
  if (source->get_in_reply_to(&text))
    set_in_reply_to(text.Text());
  if (source->get_message_id(&text))
    set_message_id(text.Text());
  if (source->get_references(&text))
    set_references(text.Text());
  int32 header;
  if (source->get_header(&header))
    set_header(header);
  // The enclosure lists travel with the cache copy below; the counts set
  // above decide which of them count.
  BMessage copy;
  if (source->preload_cache(&copy)) {
    const char* const kLists[] = {"en", "ae", "fe", "re"};
    for (const char* list : kLists) {
      const char* value;
      if (copy.FindString(list, &value) == B_OK)
        SetCacheString(list, value, false);
    }
    save_cache(&copy);
  }
  if (source->get_content(&text, true))
    fFile->Write(text.Text(), text.Length());
  // Follows the writing of the text, since the parts are read from the file's content. The summary
  // record below comes last, so that it is filled from the finished message.
  re_parse(false);
  if (update && liste_hierarchique != nullptr) {
    FolderData* folder = liste_hierarchique->mail_folder(fRef);
    if (folder != nullptr) {
      ParlecDataCache* record = new ParlecDataCache;
      remplit_cache(record);
      // A list that takes the record keeps it; a refused one has no other owner.
      if (!folder->ajouter(record))
        delete record;
      folder->recalcul_total();
      folder->modifie = true;
    }
  }
  return true;
}

// Content of the file

bool ParlecMail::set_content(const char* text, int32 length, int32 offset)
{
  if (text == nullptr || fError != B_OK)
    return true;
  ssize_t written;
  size_t wanted;
  if (offset == 0) {
    // The old content must go first, or a shorter text would leave the end of the longer one
    // behind it.
    if (!EmptyFile() && fFile->SetSize(0) != B_OK)
      return true;
    wanted = strlen(text);
    written = fFile->WriteAt(0, text, wanted);
  } else {
    if (length < 0)
      return true;
    wanted = (size_t)length;
    written = fFile->WriteAt(offset, text, wanted);
  }
  // A short write counts as a failure: 60 bytes written out of 100 answers true.
  return written < 0 || (size_t)written != wanted;
}

void ParlecMail::set_header(int32 length) { set("MAIL:header_length", length); }

bool ParlecMail::get_header(int32* length) { return get("MAIL:header_length", length); }

bool ParlecMail::get_header(String* text)
{
  int32 length;
  if (!get_header(&length) || length < 0)
    return false;
  // The stored length is outside data: no more than the file is read.
  if ((int64)length > get_size())
    length = (int32)get_size();
  std::string bytes((size_t)length, '\0');
  ssize_t count = fFile->ReadAt(0, &bytes[0], (size_t)length);
  if (count < 0)
    return false;
  // Uses the count really read, which can be less than the length asked for.
  text->Set(bytes.data(), (uint32)count);
  return true;
}

// Cuts the file right after its header. With reparse the parts are read again from what is left,
// before the cache field is set, and fModified makes the destructor save the result.
void ParlecMail::remove_body(bool reparse)
{
  int32 length;
  // Without a known header length the file stays whole: cutting it to
  // nothing would lose the message.
  if (!get_header(&length) || length < 0)
    return;
  fFile->SetSize(length);
  if (reparse) {
    re_parse(true);
    preload_cache(nullptr);
    SetCacheInt8("cl", 0);
    fModified = true;
  }
}

// Reads from offset 0 or from the end of the header in one piece. A missing or negative header
// length counts as 0, so the whole file is given as the body. A header as long as the file gives
// an empty text and true.
bool ParlecMail::get_content(String* text, bool whole)
{
  int64 size = get_size();
  int32 header = 0;
  if (!whole) {
    if (!get_header(&header) || header < 0)
      header = 0;
    if (header > size)
      return false;
  }
  size_t count = (size_t)(size - header);
  // One byte more than the content, for the closing NUL. Only the failure path frees the block;
  // otherwise it is handed to `text` by Adopt.
  char* block = new char[count + 1];
  ssize_t read = fFile->ReadAt(header, block, count);
  if (read < 0) {
    delete[] block;
    return false;
  }
  block[read] = 0;
  text->Adopt(block, (uint32)read);
  return true;
}

// Attributes

BFile* ParlecMail::FileOf(BFile* file) const { return file != nullptr ? file : fFile; }

// If the attributes can't be read at once, no snapshot is held and the reads go to the file as
// usual. While one is held, a value written to the file is not seen by these reads, so it must
// surround reads only.
void ParlecMail::BeginSnapshot()
{
  fSnapshot.clear();
  fSnapshotHeld = fError == B_OK && fFile->ReadAttrs(&fSnapshot) == B_OK;
}

void ParlecMail::EndSnapshot()
{
  fSnapshot.clear();
  fSnapshotHeld = false;
}

// Answers as the file would: the byte count, cut to the buffer's size, or a negative error for a
// name that is not there. Comparing target with fFile keeps reads of another file from being
// answered with this message's values.
ssize_t ParlecMail::ReadOwnAttr(BFile* target, const char* name, type_code type, void* buffer, size_t size)
{
  if (!fSnapshotHeld || target != fFile)
    return target->ReadAttr(name, type, 0, buffer, size);
  for (const BNode::Attribute& attribute : fSnapshot) {
    if (attribute.name != name)
      continue;
    size_t count = std::min(size, attribute.value.size());
    if (count > 0)
      memcpy(buffer, attribute.value.data(), count);
    return (ssize_t)count;
  }
  return B_ENTRY_NOT_FOUND;
}

// Gives the full size of a value, which ReadOwnAttr can't when the buffer is too small. It must
// choose between snapshot and file by the same test.
status_t ParlecMail::OwnAttrInfo(BFile* target, const char* name, attr_info* info)
{
  if (!fSnapshotHeld || target != fFile)
    return target->GetAttrInfo(name, info);
  for (const BNode::Attribute& attribute : fSnapshot) {
    if (attribute.name != name)
      continue;
    info->type = attribute.type;
    info->size = (off_t)attribute.value.size();
    return B_OK;
  }
  return B_ENTRY_NOT_FOUND;
}

// To append, the old value is read first and the joined text written back whole; a missing
// attribute counts as empty. The closing NUL is stored too, so "Hi" takes 3 bytes and a null value
// is stored as a single NUL.
void ParlecMail::ecriture_chaine(const char* name, const char* value, bool append, BFile* file)
{
  String text;
  if (append)
    lecture_chaine(name, &text, file);
  text += value != nullptr ? value : "";
  // Writing at offset 0 replaces the whole value in one step, so a shorter
  // value leaves nothing of a longer one and a reader never sees none.
  Wrote(FileOf(file)->WriteAttr(name, B_STRING_TYPE, 0, text.Text(), text.Length() + 1),
        text.Length() + 1);
}

// Keeps the first failure only, so a later success or another error can't hide it. A short write
// brings no error code of its own and is noted as B_DEVICE_FULL, for example 40 bytes taken out of
// 64.
void ParlecMail::Wrote(ssize_t result, size_t size)
{
  if (result == (ssize_t)size || fWriteError != B_OK)
    return;
  fWriteError = result < 0 ? (status_t)result : B_DEVICE_FULL;
}

status_t ParlecMail::supprime_attributs(const char* name, BFile* file)
{
  attr_info info;
  status_t status = FileOf(file)->GetAttrInfo(name, &info);
  if (status != B_OK)
    return status;
  return FileOf(file)->RemoveAttr(name);
}

// The value is emptied first, so after an error the caller holds an empty text and not an older
// one. An empty attribute is B_OK; a missing one gives the error.
status_t ParlecMail::lecture_chaine(const char* name, String* value, BFile* file)
{
  *value = "";
  BFile* target = FileOf(file);
  // Most values fit a small buffer and come in one read; a value that
  // fills it is read again at its full size.
  char small[1024];
  ssize_t got = ReadOwnAttr(target, name, B_STRING_TYPE, small, sizeof small - 1);
  if (got < 0)
    return (status_t)got;
  // Filling all 1023 bytes may mean that more follows, so only a shorter result is taken as
  // complete. A text of 1021 bytes and its NUL come in one read; one of 1022 bytes is read twice.
  if ((size_t)got < sizeof small - 1) {
    // Less than two bytes is at most the closing NUL, so the value is left empty.
    if (got < 2)
      return B_OK;
    small[got] = 0;
    // The stored NUL and anything after a NUL are not part of the text.
    value->Set(small, (uint32)strlen(small));
    return B_OK;
  }
  attr_info info;
  status_t status = OwnAttrInfo(target, name, &info);
  if (status != B_OK)
    return status;
  if (info.size < 2)
    return B_OK;
  std::string bytes((size_t)info.size, '\0');
  ssize_t read = ReadOwnAttr(target, name, info.type, &bytes[0], bytes.size());
  if (read < 0)
    return (status_t)read;
  bytes.resize((size_t)read);
  // The stored NUL and anything after a NUL are not part of the text.
  value->Set(bytes.c_str(), (uint32)strlen(bytes.c_str()));
  return B_OK;
}

// The buffer must hold size + 1 bytes, because a value that fills it gets its NUL at buffer[size];
// get_status passes 15 for 16 bytes. The answer counts the stored NUL: "Read" gives 5. A missing
// attribute gives 0 and an empty text.
int32 ParlecMail::lecture_chaine(const char* name, char* buffer, int32 size, BFile* file)
{
  buffer[0] = 0;
  if (size <= 0)
    return 0;
  ssize_t read = ReadOwnAttr(FileOf(file), name, B_STRING_TYPE, buffer, (size_t)size);
  if (read < 0)
    return 0;
  buffer[read < size ? read : size] = 0;
  return (int32)read;
}

void ParlecMail::set(const char* name, int8 value, BFile* file)
{
  Wrote(FileOf(file)->WriteAttr(name, B_INT8_TYPE, 0, &value, 1), 1);
}

void ParlecMail::set(const char* name, int32 value, BFile* file)
{
  Wrote(FileOf(file)->WriteAttr(name, B_INT32_TYPE, 0, &value, 4), 4);
}

// The overload chosen decides the stored type: an unsigned value becomes a time attribute, a
// signed one a plain integer. Changing a caller's variable type therefore changes what is stored.
void ParlecMail::set(const char* name, uint32 value, BFile* file)
{
  Wrote(FileOf(file)->WriteAttr(name, B_TIME_TYPE, 0, &value, 4), 4);
}

// Accepts both four-byte types, so a date stored as a plain integer can still be read. Another
// type is refused before anything is read into `value`.
bool ParlecMail::get(const char* name, uint32* value)
{
  attr_info info;
  if (OwnAttrInfo(fFile, name, &info) != B_OK)
    return false;
  if (info.type != B_TIME_TYPE && info.type != B_INT32_TYPE)
    return false;
  return ReadOwnAttr(fFile, name, info.type, value, 4) == 4;
}

bool ParlecMail::get(const char* name, int32* value)
{
  return ReadOwnAttr(fFile, name, B_INT32_TYPE, value, 4) == 4;
}

bool ParlecMail::get(const char* name, int8* value)
{
  return ReadOwnAttr(fFile, name, B_INT8_TYPE, value, 1) == 1;
}

// An empty value and a missing one both answer false, and `value` is empty in either case.
bool ParlecMail::get(const char* name, String* value)
{
  lecture_chaine(name, value);
  return value->Length() > 0;
}

// Header attributes

void ParlecMail::set_subject(const char* subject, bool append)
{
  ecriture_chaine("MAIL:subject", subject, append);
  fModified = true;
}

bool ParlecMail::get_subject(String* subject) { return get("MAIL:subject", subject); }

void ParlecMail::set_name(const char* name)
{
  ecriture_chaine("MAIL:name", name, false);
  fModified = true;
}

bool ParlecMail::get_name(String* name) { return get("MAIL:name", name); }

void ParlecMail::set_when() { set_when(real_time_clock()); }

// The folder list is told as well as the file, so that its date does not wait for the next
// remplit_cache.
void ParlecMail::set_when(uint32 date)
{
  set("MAIL:when", date);
  if (liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_date(fRef, date);
  fModified = true;
}

bool ParlecMail::get_when(uint32* date) { return get("MAIL:when", date); }

// Keeps three places in step: the folder list, fStatus and the attribute. A number without a row
// is kept in fStatus but stored as the word "Read".
void ParlecMail::set_status(int32 status)
{
  if (liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_status(fRef, status);
  fStatus = status;
  ecriture_chaine("MAIL:status", bemail_status(status, false), false);
  fModified = true;
}

void ParlecMail::set_status(const char* text)
{
  // An "R" anywhere in the text means read, so "RO" gives 2, while "O" or null gives 1 for new.
  set_status(text != nullptr && strchr(text, 'R') != nullptr ? 2 : 1);
}

void ParlecMail::set_mozilla_status(const char* text)
{
  unsigned long flags = text != nullptr ? strtoul(text, nullptr, 16) : 0;
  // The text is hexadecimal and its lowest bit means read: "0001" and "0013" set status 2. Without
  // that bit the status stays as it was, not set to new.
  if (flags & 1)
    set_status(2);
  fModified = true;
}

bool ParlecMail::get_status(int32* status)
{
  // -1 means not read yet. Afterwards the attribute is not read again by this object, so a change
  // made by another one is not noticed here.
  if (fStatus != -1) {
    *status = fStatus;
    return true;
  }
  char word[16];
  lecture_chaine("MAIL:status", word, 15);
  if (word[0] == 0)
    return false;
  struct Word {
    const char* text;
    int32 number;
  };
  static const Word kWords[] = {{"New", 1},      {"Read", 2},     {"Pending", 3},
                                {"Sent", 4},     {"Error", 5},    {"Deleted", 14},
                                {"Draft", 7},    {"Replied", 11}, {"Forwarded", 12},
                                {"Redirected", 13}, {"No Finished", 10}};
  for (const Word& entry : kWords) {
    // Finds the word anywhere in the value, but only in this exact letter case. An unknown or
    // missing word answers false and leaves the caller's variable untouched.
    if (strstr(word, entry.text) != nullptr) {
      fStatus = entry.number;
      *status = fStatus;
      return true;
    }
  }
  return false;
}

void ParlecMail::set_priority(int8 priority)
{
  if (liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_priority(fRef, priority);
  ecriture_chaine("MAIL:priority", bemail_priority(priority, false), false);
  fModified = true;
}

// Always answers true: a missing or unknown word counts as normal, 2. "Highest" must be tested
// before "High" and "Lowest" before "Low", as the longer words contain the shorter ones.
bool ParlecMail::get_priority(int8* priority)
{
  char word[16];
  lecture_chaine("MAIL:priority", word, 15);
  if (word[0] == 0 || strstr(word, "Normal") != nullptr)
    *priority = 2;
  else if (strstr(word, "Highest") != nullptr)
    *priority = 0;
  else if (strstr(word, "High") != nullptr)
    *priority = 1;
  else if (strstr(word, "Lowest") != nullptr)
    *priority = 4;
  else if (strstr(word, "Low") != nullptr)
    *priority = 3;
  else
    *priority = 2;
  return true;
}

// Gives 0 for pending, sent, saving and draft, 1 for any other status, and -1 when none can be
// read.
int32 ParlecMail::get_direction()
{
  int32 status;
  if (!get_status(&status))
    return -1;
  switch (status) {
    case 3:
    case 4:
    case 6:
    case 7:
      return 0;
    default:
      return 1;
  }
}

// Words and labels

const char* bemail_status(int32 status, bool pattern)
{
  const StatusWord* word = FindStatus(status);
  // The fallback keeps set_status from storing an empty word, which get_status would take for no
  // status at all.
  if (word == nullptr)
    return pattern ? "[rR][eE][aA][dD]" : "Read";
  return pattern ? word->pattern : word->word;
}

// A value outside 0 to 4 is read as 2 (normal), so the index stays inside both tables.
// ch_priority, meant for display, gives an empty text instead.
const char* bemail_priority(int8 priority, bool pattern)
{
  if (priority < 0 || priority > 4)
    priority = 2;
  return pattern ? kPriorityPatterns[priority] : kPriorityWords[priority];
}

const char* ch_status(int32 status)
{
  if (status == -1)
    return qv_locale_string(11010, "None");
  const StatusWord* word = FindStatus(status);
  return word != nullptr ? qv_locale_string(word->label, word->text) : "";
}

const char* ch_priority(int8 priority)
{
  if (priority < 0 || priority > 4)
    return "";
  // The labels follow the priorities without a gap: priority 3 takes label 11003, with "4 (Low)"
  // as its default text.
  return qv_locale_string(11000 + (uint32)priority, kPriorityWords[priority]);
}

const char* ch_server_status(int8 status)
{
  static const char* const kTexts[] = {"Do nothing", "Delete from server", "Retrieve",
                                       "Retrieve and Delete from server"};
  // Keeps the index within the four texts. Status 2 takes label 11032, "Retrieve".
  if (status < 0 || status > 3)
    return "";
  return qv_locale_string(11030 + (uint32)status, kTexts[status]);
}

// Folder summaries

bool ParlecMail::remplit_cache(ParlecDataCache* record)
{
  // Only reads follow: every attribute comes from one read of the store.
  BeginSnapshot();
  // The work is a method of its own, so that each way out of it still passes EndSnapshot. A
  // snapshot left open would hide later writes from the getters.
  bool result = FillRecord(record);
  EndSnapshot();
  return result;
}

// Builds the header text that the file would get, cuts it into lines and takes five fields from
// it; the rest is set to the values of a new article that is not loaded. `header` must not be
// null, while `name` and `account` may be.
void ParlecMail::summarise_news_header(const char* newsgroup, const char* name, const ParlecMailHeader* header,
                                       const char* account, ParlecDataCache* record)
{
  // The header lines as the file would hold them, each read as the header
  // reader reads it into the attributes remplit_cache takes.
  String text = news_header_text(newsgroup, header);
  String subject, from, message_id, references;
  bool dated = false;
  uint32 when = 0;
  int32 offset = 0;
  const char* data = text.Text();
  size_t length = text.Length();
  size_t position = 0;
  while (position < length) {
    // A last line without a line feed ends at the text's length. Otherwise the feed stays in the
    // line and position moves past it, so each round goes forward.
    const char* feed = static_cast<const char*>(memchr(data + position, '\n', length - position));
    size_t end = feed != nullptr ? (size_t)(feed - data) : length;
    String line(data + position, (uint32)(end - position + (feed != nullptr ? 1 : 0)));
    position = feed != nullptr ? end + 1 : length;
    String value;
    auto field = [&](const char* name) {
      // Tried for one field after another, so a line fills at most the first that matches. If a
      // field comes twice, the later line wins.
      if (!recherche_champ(line, name, &value))
        return false;
      value.nettoyage('\r', false);
      value.nettoyage('\n', false);
      return true;
    };
    if (field("Subject:")) {
      value.decode_non_ascii();
      subject = value;
    } else if (field("From:")) {
      value.decode_non_ascii();
      from = value;
    } else if (field("Date:")) {
      ParlecDate date(value.Text());
      when = date.Value();
      offset = date.TimeZoneOffset();
      dated = true;
    } else if (field("Message-ID:")) {
      message_id = value;
    } else if (field("References:")) {
      references = value;
    }
  }
  // Attribute values end at a first NUL.
  auto stored = [](const String& value) { return String(value.Text()); };
  record->fichier = name != nullptr ? name : "";
  record->sujet = stored(subject);
  record->adresse_from = stored(from);
  record->account = stored(String(account != nullptr ? account : ""));
  // Without an identifier the record keeps the value it came with.
  if (message_id.Length() > 0)
    record->message_id = Bracketed(stored(message_id));
  record->references = stored(references);
  record->number = header->nb;
  record->status = 1;
  record->sens = parlec_direction_of_status(1);
  record->enclosures = 0;
  record->size = text.Length();
  record->priority = 2;
  record->label = 0;
  record->date = dated ? when : real_time_clock();
  if (dated) {
    record->timezoneoffset = offset;
  } else {
    // The global `timezone` is only set after tzset. It counts seconds west of UTC, so a zone one
    // hour east gives -3600.
    tzset();
    record->timezoneoffset = (int32)timezone;
  }
  record->comptage_dest = 0;
  record->content_loaded = 0;
}

// Copies each field that the message has; for most absent ones the record keeps its earlier value,
// so a reused record can still show old text. Priority, label, date, size and counts are always
// set. The answer is that of get_content_loaded alone and does not tell whether the other fields
// were found.
bool ParlecMail::FillRecord(ParlecDataCache* record)
{
  record->fichier = fRef->name != nullptr ? fRef->name : "";
  String text;
  if (get_subject(&text))
    record->sujet = text;
  if (get_from(&text, false))
    record->adresse_from = text;
  if (get_to(&text, true))
    record->adresse_to = text;
  if (get_account(&text))
    record->account = text;
  if (get_in_reply_to(&text))
    record->in_reply_to = Bracketed(text);
  if (get_message_id(&text))
    record->message_id = Bracketed(text);
  if (get_references(&text))
    record->references = text;
  int32 number = record->number;
  if (get_number(&number))
    record->number = number;
  int32 status;
  if (get_status(&status)) {
    // The direction is derived from the status, so the two are set together.
    record->status = status;
    record->sens = parlec_direction_of_status(status);
  }
  record->enclosures = compte_enclosures() + compte_addon_enclosures() +
                       compte_mail_enclosures() + compte_forward_enclosures() +
                       compte_redirect_enclosures();
  // Adds the listed files to the message's own size: 2000 bytes with enclosures of 10000 and 500
  // are shown as 12500. A listed file that no longer exists adds 0.
  int64 size = get_listed_size();
  if (get_enclosures(&text))
    size += ListSize(text);
  if (get_forward_enclosures(&text))
    size += ListSize(text);
  if (get_redirect_enclosures(&text))
    size += ListSize(text);
  record->size = size;
  int8 priority;
  get_priority(&priority);
  record->priority = priority;
  int8 label = 0;
  get_label(&label);
  record->label = label;
  uint32 date;
  // A message without a date is given the present time.
  record->date = get_when(&date) ? date : real_time_clock();
  int32 offset;
  if (get_timezoneoffset(&offset)) {
    record->timezoneoffset = offset;
  } else {
    tzset();
    record->timezoneoffset = (int32)timezone;
  }
  // The record owns its ref, so the one from an earlier filling is freed first.
  delete record->ref;
  record->ref = new entry_ref(*fRef);
  // Sums the To, Cc and Bcc recipients and the three group fields; Reply-To, field 7, is not a
  // recipient.
  record->comptage_dest = compte(1) + compte(2) + compte(3) + compte(4) + compte(5) + compte(6);
  // Starts at 1, so a message without this field is listed as loaded.
  int8 loaded = 1;
  bool result = get_content_loaded(&loaded);
  record->content_loaded = loaded;
  return result;
}
