// Newsgroups and the newsgroup summary file.
#include "ParlecNewsGroupList.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <string>

#include "Autolock.h"
#include "DataIO.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "ParlecMailHeader.h"
#include "Message.h"
#include "OS.h"
#include "ParlecDate.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"

// Keeps the newsgroup records of news servers, lists of them, and the article summaries that each
// group saves in its folder on disk. A group is built from a line of the server's LIST reply, or
// from a flattened message that an earlier save wrote, and its articles are listed from overview
// or HEAD headers. ReadSummaries and sauve_cache work as a pair: the save stamps the summary file
// and the folder with one time and records the folder's entry count, and the load compares both to
// tell whether the summaries are still current. The result lives in summary_stale and
// summary_entries, which the next save consults to decide whether to rewrite. Server and group
// folder names go through parlec_news_safe_name, so that a name leads to the same folder each
// time.
const char* const kParlecNewsSummarySignature = "PARLEC2.1F1-M";

namespace {

// The default column order goes from 8 straight to 10. Number 9 is not used: charge and sauve both
// turn a stored 9 into 10.
const int8 kDefaultIds[kParlecNewsColumns] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};

// Whole seconds, the precision of modification_date, which sauve_cache compares it with;
// SameModificationTime is the finer test between two nodes.
time_t ModificationTime(const BStatable& node)
{
  time_t time = 0;
  node.GetModificationTime(&time);
  return time;
}

// Whether two nodes carry the same modification time, to the finest the
// file system keeps: a change within the second the summary was stamped
// moves the folder's time in its nanoseconds.
bool SameModificationTime(const BStatable& one, const BStatable& other)
{
  struct stat a, b;
  // A node whose times cannot be read counts as different, so the callers treat the summary as out
  // of date rather than trusting it.
  if (one.GetStat(&a) != B_OK || other.GetStat(&b) != B_OK)
    return false;
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The entries of a group's folder once its summary file is in it: with the
// time, what tells a summary that is still current on a file system that
// keeps times to the second only.
int32 FolderEntries(BDirectory& folder, bool summary_there)
{
  // With summary_there false, one is added for the summary file about to be created. Five articles
  // and no summary give 5 + 1 = 6, and a later load, with the file in place, counts 6 as well. A
  // folder that cannot be counted gives -1, which sauve_cache takes as a reason to rewrite.
  int32 entries = folder.CountEntries();
  return entries < 0 ? -1 : entries + (summary_there ? 0 : 1);
}

// Reads one flattened message at *offset and moves the offset behind it; on failure the offset
// stays where it was.
bool ReadMessage(const std::string& data, size_t* offset, BMessage* message)
{
  if (*offset >= data.size())
    return false;
  BMemoryIO stream(data.data() + *offset, data.size() - *offset);
  if (message->Unflatten(&stream) != B_OK)
    return false;
  // The stream's position is the number of bytes the message took. Should it report none, the
  // offset jumps to the end of the data, so that a caller's loop ends instead of reading the same
  // bytes again.
  off_t position = stream.Position();
  *offset += position > 0 ? static_cast<size_t>(position) : data.size() - *offset;
  return true;
}

}  // namespace

// Makes a server or group name usable as one folder name. "a/b:c" becomes "a_b_c", ".." becomes
// "_..", and a null or empty name becomes "_", so the result is never empty and never leads to
// another folder.
String parlec_news_safe_name(const char* name)
{
  std::string clean(name != nullptr ? name : "");
  for (char& c : clean) {
    // The comparison needs the unsigned value: where char is signed, bytes from 0x80 up would be
    // negative, fall below 0x20 and be replaced, which would ruin UTF-8 names.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == ':' || byte < 0x20 || byte == 0x7F)
      c = '_';
  }
  if (clean.empty() || clean == "." || clean == "..")
    clean = "_" + clean;
  // Names up to 255 bytes are kept whole; one of 256 or more is cut to 247.
  if (clean.size() > 255)
    clean.resize(247);
  return String(clean.c_str(), static_cast<uint32>(clean.size()));
}

// ReadSummaries applies this to the file names it finds in a summary: with no slash and neither
// "." nor "..", the name can only mean an entry directly in the group's folder.
bool parlec_news_plain_leaf(const char* name)
{
  return name != nullptr && name[0] != 0 && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 &&
         strcmp(name, "..") != 0 && strlen(name) <= 255;
}

// Drops every angle bracket, wherever it stands: "<a@b>" gives "a@b". A null id gives an empty
// string.
String parlec_news_bare_id(const char* id)
{
  std::string out;
  for (const char* c = id; c != nullptr && *c != 0; c++) {
    if (*c != '<' && *c != '>')
      out += *c;
  }
  return String(out.c_str(), static_cast<uint32>(out.size()));
}

// Looks only at the first candidate name, which is the only one an article with a Message-ID can
// get in parlec_news_list_article. Either a file in the folder or a record in the group's cache is
// enough. The id is used as given, while parlec_news_list_article strips the brackets first.
bool parlec_news_article_listed(ParlecNewsGroupListItem* group, const BDirectory& folder, const char* id)
{
  if (id == nullptr || id[0] == 0 || folder.InitCheck() != B_OK)
    return false;
  BEntry entry(&folder, ParlecMail::candidate_name(id, 1).Text());
  entry_ref ref;
  if (entry.InitCheck() != B_OK || entry.GetRef(&ref) != B_OK)
    return false;
  return entry.Exists() || group->recherche_cache(&ref) != nullptr;
}

// Adds an article to the group as a summary without making its file. Answers the new record, which
// then belongs to the group, or nullptr when the article is already there, is older than cutoff,
// or is refused by the group.
ParlecDataCache* parlec_news_list_article(ParlecNewsGroupListItem* group, const BDirectory& folder,
                                          const ParlecMailHeader* header, const char* account, uint32 cutoff)
{
  String bare = parlec_news_bare_id(header->message_id.Text());
  String name;
  entry_ref ref;
  for (int32 attempt = 1; attempt <= 100; attempt++) {
    name = ParlecMail::candidate_name(bare.Text(), attempt);
    BEntry entry(&folder, name.Text());
    if (entry.GetRef(&ref) != B_OK)
      return nullptr;
    // A name can be taken without a file, because a listed article may exist as a record only;
    // both places have to be asked.
    bool taken = group->recherche_cache(&ref) != nullptr || entry.Exists();
    if (!taken)
      break;
    // The same Message-ID is the same article; only articles without one
    // take the next free name, as files made for them did.
    if (bare.Length() > 0 || attempt == 100)
      return nullptr;
  }
  auto* record = new ParlecDataCache;
  ParlecMail::summarise_news_header(group->nom.Text(), name.Text(), header, account, record);
  record->ref = new entry_ref(ref);
  // A cutoff of 0 means no age limit. The age test comes first, so an article that is too old
  // never enters the group, and in both cases of refusal the record is still owned here and must
  // be deleted.
  if ((cutoff != 0 && record->date < cutoff) || !group->ajouter(record)) {
    delete record;
    return nullptr;
  }
  return record;
}

// Collects a field with its folded lines in `line` and hands it to take() only when the next field
// starts, since a field's end shows only there. "Subject: a", followed by a line of a tab and "b",
// gives the subject "a b". An empty line ends the header. The answer is true once any line with a
// name and a colon was found, even a field that is not kept; a repeated field leaves its last
// value.
bool parlec_news_header_from_head(const char* text, int32 number, const char* id, ParlecMailHeader* header)
{
  header->nb = number;
  bool any = false;
  std::string line;
  // One field: its name (any case) and its value, tabs made blanks as an
  // overview line carries them.
  auto take = [&]() {
    // Also covers the first call, made before any field was collected: the empty line has no colon
    // and is ignored.
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
      return;
    std::string name = line.substr(0, colon);
    size_t start = line.find_first_not_of(" \t", colon + 1);
    std::string value = start == std::string::npos ? std::string() : line.substr(start);
    for (char& c : value)
      if (c == '\t')
        c = ' ';
    while (!value.empty() && value.back() == ' ')
      value.pop_back();
    String field(value.c_str(), static_cast<uint32>(value.size()));
    any = true;
    if (strcasecmp(name.c_str(), "Subject") == 0)
      header->subject = field;
    else if (strcasecmp(name.c_str(), "From") == 0)
      header->from = field;
    else if (strcasecmp(name.c_str(), "Date") == 0)
      header->date = field;
    else if (strcasecmp(name.c_str(), "Message-ID") == 0)
      header->message_id = field;
    else if (strcasecmp(name.c_str(), "References") == 0)
      header->references = field;
    else if (strcasecmp(name.c_str(), "Bytes") == 0)
      parlec_news_count(field.Text(), field.Text() + field.Length(), &header->bytes_count);
    else if (strcasecmp(name.c_str(), "Lines") == 0)
      parlec_news_count(field.Text(), field.Text() + field.Length(), &header->lines_count);
  };
  for (const char* c = text != nullptr ? text : ""; *c != 0;) {
    const char* end = strchr(c, '\n');
    size_t length = end != nullptr ? static_cast<size_t>(end - c) : strlen(c);
    std::string raw(c, length);
    if (!raw.empty() && raw.back() == '\r')
      raw.pop_back();
    c = end != nullptr ? end + 1 : c + length;
    if (raw.empty())
      break;
    if (raw[0] == ' ' || raw[0] == '\t') {
      // A folded line goes on the field above it.
      line += raw;
      continue;
    }
    take();
    line = raw;
  }
  // The last field has no successor to trigger take(), so it is stored here.
  take();
  // The id the caller asked for stands in when the header brought none; this happens even when the
  // answer is false.
  if (header->message_id.Length() == 0 && id != nullptr)
    header->message_id = id;
  return any;
}

namespace {

// A "Date:" value that reads back as `when` (the header's time read as
// local time) with the zone of `offset`.
String DateText(uint32 when, int32 offset)
{
  // The names are spelled out because strftime would take them from the locale, while a mail date
  // needs the English ones.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t seconds = static_cast<time_t>(when);
  struct tm fields;
  if (localtime_r(&seconds, &fields) == nullptr)
    return String();
  char text[64];
  snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d", kDays[fields.tm_wday % 7], fields.tm_mday,
           kMonths[fields.tm_mon % 12], fields.tm_year + 1900, fields.tm_hour, fields.tm_min, fields.tm_sec);
  char zone[8];
  timezone_string(zone, offset);
  String out(text);
  out += zone;
  return out;
}

}  // namespace

// Turns a stored summary back into the header form that overviews use. The record keeps its id
// without brackets, so they are put back here, and an article without an id gets an empty string
// rather than "<>". The byte and line counts of header are left untouched.
void parlec_news_record_header(const ParlecDataCache* record, ParlecMailHeader* header)
{
  header->nb = record->number;
  header->subject = record->sujet;
  header->from = record->adresse_from;
  header->date = DateText(record->date, record->timezoneoffset);
  header->message_id = "";
  if (record->message_id.Length() > 0) {
    header->message_id = "<";
    header->message_id += record->message_id;
    header->message_id += ">";
  }
  header->references = record->references;
}

// An article whose file is already gone counts as discarded; false means that the entry is still
// there.
bool parlec_news_discard_article(const entry_ref* ref)
{
  BEntry entry(ref);
  return entry.Remove() == B_OK || !entry.Exists();
}

// Finds the folder of a group below its server's folder, or the server's folder itself when group
// is null. Without create nothing is made on disk and a missing folder answers false; with create
// both levels are made as needed.
bool parlec_news_group_folder(const char* server, const char* group, BDirectory* folder, bool create)
{
  if (dossier_news.InitCheck() != B_OK)
    return false;
  String server_name = parlec_news_safe_name(server);
  BDirectory server_folder(&dossier_news, server_name.Text());
  if (server_folder.InitCheck() != B_OK) {
    if (!create || dossier_news.CreateDirectory(server_name.Text(), &server_folder) != B_OK)
      return false;
  }
  if (group == nullptr) {
    *folder = server_folder;
    return true;
  }
  String group_name = parlec_news_safe_name(group);
  folder->SetTo(&server_folder, group_name.Text());
  if (folder->InitCheck() != B_OK && create)
    server_folder.CreateDirectory(group_name.Text(), folder);
  return folder->InitCheck() == B_OK;
}

// --- The record ----------------------------------------------------------------------

ParlecNewsGroupListItem::ParlecNewsGroupListItem()
{
  for (int32 i = 0; i < kParlecNewsColumns; i++) {
    largeur[i] = -1;
    cacher[i] = 0;
    ID[i] = kDefaultIds[i];
  }
}

// Reads a line of the form "name last first flag". From "comp.test 5000 4000 y" it takes the name
// and index_last 5000; the 4000 only serves as a check and is not stored. When the lower number
// exceeds the upper one, as in "comp.test 9 10 y", which is how a server may report an empty
// group, 9 - 10 is negative and index_last becomes 0. A line with fewer blanks keeps what was read
// up to there.
ParlecNewsGroupListItem::ParlecNewsGroupListItem(const char* line) : ParlecNewsGroupListItem()
{
  const char* first_space = strchr(line, ' ');
  if (first_space == nullptr) {
    nom = line;
    return;
  }
  nom.Set(line, static_cast<uint32>(first_space - line));
  const char* second_space = strchr(first_space + 1, ' ');
  if (second_space == nullptr)
    return;
  // Numbers that are no counts (negative, past 2^31 - 1) are bad input:
  // the group is listed without them.
  int32 high = 0;
  if (!parlec_news_count(first_space + 1, second_space, &high))
    return;
  index_last = high;
  const char* third_space = strchr(second_space + 1, ' ');
  if (third_space == nullptr)
    return;
  int32 low = 0;
  if (!parlec_news_count(second_space + 1, third_space, &low) || index_last - low < 0)
    index_last = 0;
}

// Copies the group's settings and counters but none of the article summaries it holds: the copy
// starts with an empty cache and needs charge_cache to fill it.
ParlecNewsGroupListItem::ParlecNewsGroupListItem(const ParlecNewsGroupListItem* other)
{
  nom = other->nom;
  memcpy(largeur, other->largeur, sizeof largeur);
  memcpy(cacher, other->cacher, sizeof cacher);
  memcpy(ID, other->ID, sizeof ID);
  index_first = other->index_first;
  index_last = other->index_last;
  article_max = other->article_max;
  selection = other->selection;
  modification_date = other->modification_date;
  subscribed = other->subscribed;
  options_synchro = other->options_synchro;
  tri = other->tri;
  reverse = other->reverse;
}

ParlecNewsGroupListItem::~ParlecNewsGroupListItem()
{
  // Most groups hold no summaries: those need no lock made to be emptied.
  if (CountItems() > 0)
    ParlecCacheList::MakeEmpty(true);
}

// The counterpart of sauve. A group that is not subscribed is stored with its name, two indexes
// and the subscribed flag only, so reading stops at the same point where writing did; a field
// added to one method has to go on the same side of that point in the other.
void ParlecNewsGroupListItem::charge(const BMessage* record)
{
  const char* name;
  if (record->FindString("NG:nom", &name) == B_OK) {
    nom = name;
    nom.nettoyage_espace(false);
  }
  record->FindInt32("NG:index_first", &index_first);
  record->FindInt32("NG:index_last", &index_last);
  record->FindInt8("NG:subscribed", &subscribed);
  if (subscribed == 0)
    return;
  record->FindInt8("NG:options_synchro", &options_synchro);
  record->FindInt32("NG:article_max", &article_max);
  record->FindInt8("NG:tri", &tri);
  record->FindInt8("NG:reverse", &reverse);
  record->FindInt32("NG:selection", &selection);
  for (int32 i = 0; i < kParlecNewsColumns; i++) {
    record->FindInt16("NG:largeur", i, &largeur[i]);
    record->FindInt8("NG:cacher", i, &cacher[i]);
    record->FindInt8("NG:ID", i, &ID[i]);
    if (ID[i] == 9)
      ID[i] = 10;
  }
}

void ParlecNewsGroupListItem::sauve(BMessage* record)
{
  record->AddString("NG:nom", nom.Text());
  record->AddInt32("NG:index_first", index_first);
  record->AddInt32("NG:index_last", index_last);
  record->AddInt8("NG:subscribed", subscribed);
  if (subscribed == 0)
    return;
  record->AddInt8("NG:options_synchro", options_synchro);
  record->AddInt32("NG:article_max", article_max);
  record->AddInt8("NG:tri", tri);
  record->AddInt8("NG:reverse", reverse);
  record->AddInt32("NG:selection", selection);
  for (int32 i = 0; i < kParlecNewsColumns; i++) {
    if (ID[i] == 9)
      ID[i] = 10;
    // Adding under the same name again appends a value, so entry i of each of the three names
    // belongs to column i, which is how charge reads them back.
    record->AddInt16("NG:largeur", largeur[i]);
    record->AddInt8("NG:cacher", cacher[i]);
    record->AddInt8("NG:ID", ID[i]);
  }
}

// A group without a folder simply stays without summaries; the folder is not created for a load.
void ParlecNewsGroupListItem::charge_cache(const char* server)
{
  BDirectory folder;
  if (!parlec_news_group_folder(server, nom.Text(), &folder, false)) {
    return;
  }
  BEntry entry;
  folder.GetEntry(&entry);
  charge_cache(&entry);
}

void ParlecNewsGroupListItem::charge_cache(BEntry* entry)
{
  BDirectory folder(entry);
  ReadSummaries(&folder, false);
}

// Adds just the summaries whose article has no file in the folder, and answers how many were
// added. Useful next to a scan of the folder, which can find only the articles that have files.
int32 ParlecNewsGroupListItem::charge_cache_absent(const char* server)
{
  BDirectory folder;
  if (!parlec_news_group_folder(server, nom.Text(), &folder, false))
    return 0;
  return ReadSummaries(&folder, true);
}

int32 ParlecNewsGroupListItem::charge_cache_absent(BDirectory* folder)
{
  return ReadSummaries(folder, true);
}

// Serves both loads. The full load takes every valid record and sets summary_stale and
// summary_entries; with absent_only those two stay as they are and records with a file are passed
// over. The answer is the number of records added, 0 when there is no usable summary.
int32 ParlecNewsGroupListItem::ReadSummaries(BDirectory* folder_in, bool absent_only)
{
  BDirectory& folder = *folder_in;
  BFile file(&folder, kParlecSummaryFile, B_READ_ONLY);
  if (folder.InitCheck() != B_OK || file.InitCheck() != B_OK) {
    return 0;
  }
  std::string data = parlec_read_whole(&file);
  size_t offset = 0;
  BMessage header;
  if (!ReadMessage(data, &offset, &header)) {
    // A file that does not even begin with a readable message is removed, so that the next save
    // finds none and writes a new one. A readable file with another signature is left in place.
    BEntry(&folder, kParlecSummaryFile).Remove();
    return 0;
  }
  const char* signature;
  if (header.what != kParlecNewsSummaryWhat || header.FindString("NDOE:signature", &signature) != B_OK ||
      strcmp(signature, kParlecNewsSummarySignature) != 0)
    return 0;
  int32 count = 0;
  header.FindInt32("NDOE:nb", &count);
  if (count <= 0)
    return 0;
  // Something changed the folder since the file was written: its files say
  // more than the file, but for the articles that have none. The records
  // are read all the same, so that a save before the next load keeps what
  // only they hold, and the next load scans the folder (summary_stale).
  // Files written before the entry count was kept are judged by time.
  int32 entries = -1;
  bool counted = header.FindInt32("NDOE:entries", &entries) == B_OK;
  if (!absent_only) {
    // For example, a file that recorded 6 entries is current when the folder still has 6 and both
    // carry the same time; a seventh entry makes it stale even if the times agree.
    summary_stale = !SameModificationTime(folder, file) || (counted && entries != FolderEntries(folder, true));
    // The -1 makes sauve_cache rewrite the file, as its test for a negative count shows.
    summary_entries = summary_stale ? -1 : entries;
  }
  BAutolock lock(Locker());
  int32 added = 0;
  for (int32 i = 0; i < count && offset < data.size(); i++) {
    ParlecDataCache* record = parlec_read_summary_record(data, &offset);
    if (record == nullptr) {
      // Records follow each other without an index, so behind an unreadable one the start of the
      // next is unknown. Those read so far are kept.
      break;
    }
    // A record names a file of this folder, nothing else.
    if (!parlec_news_plain_leaf(record->fichier.Text())) {
      delete record;
      continue;
    }
    BEntry file_entry(&folder, record->fichier.Text());
    if (absent_only && file_entry.Exists()) {
      delete record;
      continue;
    }
    record->ref = new entry_ref;
    file_entry.GetRef(record->ref);
    if (absent_only) {
      // ajouter may refuse a record, which then still belongs to this method. The full load
      // appends with AddItem instead, in the order of the file.
      if (!ajouter(record)) {
        delete record;
        continue;
      }
    } else {
      AddItem(record);
    }
    added++;
  }
  RefChanged();
  return added;
}

// Writes the group's summaries if needed, then stamps the file and the folder. It does nothing
// when the group has no folder, or when there is neither a summary file nor a record to put in
// one. The lock is held throughout, so the count in the header matches the records that follow it.
void ParlecNewsGroupListItem::sauve_cache(const char* server, bool changed)
{
  BDirectory folder;
  if (!parlec_news_group_folder(server, nom.Text(), &folder, false))
    return;
  BAutolock lock(Locker());
  // -1 stands for a date not set yet; it becomes the current time, and later saves reuse it as the
  // stamp.
  if (modification_date == -1)
    modification_date = static_cast<int32>(real_time_clock());
  BEntry summary(&folder, kParlecSummaryFile);
  if (!summary.Exists()) {
    if (CountItems() == 0)
      return;
    // Without a file there is nothing to compare, so the checks below are skipped and the file is
    // written.
    changed = true;
  }
  BEntry folder_entry;
  folder.GetEntry(&folder_entry);
  bool rewrite = changed;
  if (!rewrite) {
    // Out of date: anything changed in the folder since the file was
    // stamped, to the finest time kept, or the entries it counted.
    rewrite = summary_stale || !SameModificationTime(folder, summary) ||
              ModificationTime(summary) != static_cast<time_t>(modification_date) || summary_entries < 0 ||
              summary_entries != FolderEntries(folder, true);
  }
  if (rewrite) {
    // Counted before the write, while no temporary file can be in the folder; FolderEntries adds
    // the summary itself if it is new.
    int32 entries = FolderEntries(folder, summary.Exists());
    BMessage header(kParlecNewsSummaryWhat);
    header.AddString("NDOE:signature", kParlecNewsSummarySignature);
    header.AddInt32("NDOE:nb", CountItems());
    header.AddInt32("NDOE:entries", entries);
    std::string data;
    parlec_append_flattened(&data, header);
    for (int32 i = 0; i < CountItems(); i++) {
      BMessage record;
      Record(i)->setup_message(&record);
      parlec_append_flattened(&data, record);
    }
    // Written whole under a temporary name and renamed into place: a file
    // cut short is never taken for the group's summaries.
    if (!parlec_replace_file(&folder, kParlecSummaryFile, data)) {
      fprintf(stderr, "Parlec: the %s of newsgroup %s could not be written\n", kParlecSummaryFile, nom.Text());
      // The stamps and summary_stale stay as they were, so a failed write does not make the old
      // file look current.
      return;
    }
    summary.SetTo(&folder, kParlecSummaryFile);
    summary_entries = entries;
  }
  summary_stale = false;
  // These two calls must come last and use the same value. Writing and renaming the file changes
  // the folder's own time, so an earlier stamp would be lost and the next ReadSummaries would find
  // the times different and call the summary stale.
  summary.SetModificationTime(static_cast<time_t>(modification_date));
  folder_entry.SetModificationTime(static_cast<time_t>(modification_date));
}

void ParlecNewsGroupListItem::PrintToStream()
{
  // Four blanks per level, so level 2 gives 8. A negative level is taken as 0, since the cast to
  // size_t would turn it into a huge length.
  std::string indent(static_cast<size_t>(level > 0 ? level * 4 : 0), ' ');
  const char* s = indent.c_str();
  printf("--\n");
  printf("%snom = -%s-\n", s, nom.Text());
  printf("%sindex_first = %ld\n", s, static_cast<long>(index_first));
  printf("%sindex_last = %ld\n", s, static_cast<long>(index_last));
  printf("%sis_subscribed = %d\n", s, subscribed);
  printf("%soptions_synchro = %d\n", s, options_synchro);
  printf("%sarticle_max = %ld\n", s, static_cast<long>(article_max));
  printf("%stri = %d\n", s, tri);
  printf("%sreverse = %d\n", s, reverse);
  printf("%sselection = %ld\n", s, static_cast<long>(selection));
  for (int32 i = 0; i < kParlecNewsColumns; i++) {
    printf("%slargeur[%ld] = %d\n", s, static_cast<long>(i), largeur[i]);
    printf("%scacher[%ld] = %d\n", s, static_cast<long>(i), cacher[i]);
    printf("%sID[%ld] = %d\n", s, static_cast<long>(i), ID[i]);
  }
}

// --- The list --------------------------------------------------------------------------

void ParlecNewsGroupList::ajouter(ParlecNewsGroupListItem* group, int32 index)
{
  // The list stores its own copy and the caller keeps group. An index that AddItem rejects does
  // not lose the group: it goes to the end, as with -1.
  auto* copy = new ParlecNewsGroupListItem(group);
  if (index == -1 || !AddItem(copy, index))
    AddItem(copy);
}

int32 ParlecNewsGroupList::count_subscribed_newsgroup() const
{
  int32 count = 0;
  for (int32 i = 0; i < CountItems(); i++)
    count += Group(i)->subscribed != 0 ? 1 : 0;
  return count;
}

namespace {

// A null text lets every group pass. For the text "comp", the group "alt.comp" is found at 4,
// which passes as "contains" but not with start, where the match must be at 0.
bool Passes(ParlecNewsGroupListItem* group, const char* text, bool subscribed_only, bool start)
{
  if (subscribed_only && group->subscribed == 0)
    return false;
  if (text == nullptr)
    return true;
  int32 at = group->nom.Find(text);
  return start ? at == 0 : at >= 0;
}

}  // namespace

// Fills dest with copies that are independent of this list. dest must be another list, because it
// is emptied before the groups are read.
void ParlecNewsGroupList::copier_liste_contient(ParlecNewsGroupList* dest, const char* text, bool subscribed_only)
{
  dest->MakeEmpty(true);
  for (int32 i = 0; i < CountItems(); i++) {
    if (Passes(Group(i), text, subscribed_only, false))
      dest->AddItem(new ParlecNewsGroupListItem(Group(i)));
  }
}

void ParlecNewsGroupList::copier_pointer_liste_contient(ParlecNewsGroupList* dest, const char* text,
                                                        bool subscribed_only)
{
  // Here dest only borrows the groups, so it is emptied without deleting them, and its pointers
  // are good only as long as this list keeps its groups.
  dest->MakeEmpty(false);
  for (int32 i = 0; i < CountItems(); i++) {
    if (Passes(Group(i), text, subscribed_only, false))
      dest->AddItem(Group(i));
  }
}

void ParlecNewsGroupList::copier_pointer_liste_demarre(ParlecNewsGroupList* dest, const char* text,
                                                       bool subscribed_only)
{
  dest->MakeEmpty(false);
  for (int32 i = 0; i < CountItems(); i++) {
    if (Passes(Group(i), text, subscribed_only, true))
      dest->AddItem(Group(i));
  }
}

// Writes the records one behind the other with neither a count nor lengths; whoever stores the
// buffer has to keep the number of groups too, as charge asks for it.
void ParlecNewsGroupList::sauve(BMallocIO* buffer)
{
  std::string block;
  for (int32 i = 0; i < CountItems(); i++) {
    BMessage record(kParlecNewsGroupWhat);
    Group(i)->sauve(&record);
    block.clear();
    parlec_append_flattened(&block, record);
    buffer->Write(block.data(), block.size());
  }
}

// Appends to what the list already holds. It stops at count groups, at the end of the buffer or at
// the first broken record, so fewer groups than count may arrive.
void ParlecNewsGroupList::charge(BMallocIO* buffer, int32 count)
{
  const char* data = static_cast<const char*>(buffer->Buffer());
  size_t length = buffer->BufferLength();
  size_t offset = 0;
  for (int32 i = 0; i < count && offset < length; i++) {
    BMemoryIO stream(data + offset, length - offset);
    BMessage record;
    if (record.Unflatten(&stream) != B_OK || stream.Position() <= 0) {
      // The rest of the buffer cannot be found again after a broken record.
      break;
    }
    // The bytes Unflatten consumed are the only sign of where the next record begins. The check
    // above for a position over 0 ensures that each round moves forward.
    offset += static_cast<size_t>(stream.Position());
    auto* group = new ParlecNewsGroupListItem;
    group->charge(&record);
    AddItem(group);
  }
}
