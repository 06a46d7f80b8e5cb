// The search engine: the query path, the folder walk and the folding of the
// criteria of one message.
#include "ParlecSearchLooper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "AppDefs.h"
#include "Autolock.h"
#include "File.h"
#include "ParlecFiltersLooper.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "ParlecNewsGroupList.h"
#include "ParlecSearcher.h"
#include "Path.h"
#include "PathMapping.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"

ParlecService<BMessenger(ParlecSearchLooper*, BMessage*)> ParlecSearchLooper::make_window{"make_window"};

namespace {

std::mutex gTokensLock;
std::map<int64, std::weak_ptr<ParlecSearchToken>> gTokens;
int64 gNextToken = 1;

int64 Register(const std::shared_ptr<ParlecSearchToken>& token)
{
  std::lock_guard<std::mutex> hold(gTokensLock);
  for (auto it = gTokens.begin(); it != gTokens.end();)
    it = it->second.expired() ? gTokens.erase(it) : std::next(it);
  int64 number = gNextToken++;
  gTokens[number] = token;
  return number;
}

// The criterion over a message, read from its file or, with `fields`, from
// the values given there for every field.
bool Holds(ParlecSearcher* criterion, ParlecMail* mail, FilterFieldValue* fields = nullptr)
{
  FilterTestContext context;
  context.now = filters_services().now ? filters_services().now() : time(nullptr);
  context.header_whole = true;
  context.day_after = true;
  context.cache = fields;
  return filter_condition_holds(criterion->champ, criterion->test, criterion->comparaison, mail,
                                context);
}

// Whether a news article listed from its header record and never opened
// meets the criteria: each field is what the file its first opening makes
// would give (the header the record rebuilds, no body yet, no recipients,
// no enclosures).
bool JudgeListed(const ParlecDataCache& record, const char* group, ParlecSearcherDescription* criteria)
{
  FilterFieldValue fields[kFilterEnclosuresType + 1];
  for (FilterFieldValue& field : fields)
    field.read = true;
  auto text = [&](int32 field, const String& value) {
    fields[field].text = value;
    fields[field].found = value.Length() > 0;
  };
  text(kFilterFrom, record.adresse_from);
  text(kFilterSubject, record.sujet);
  text(kFilterAccount, record.account);
  ParlecMailHeader header;
  parlec_news_record_header(&record, &header);
  text(kFilterAnyHeader, ParlecMail::news_header_text(group, &header));
  for (int32 field : {kFilterDate, kFilterAge}) {
    fields[field].date = record.date;
    fields[field].found = true;
  }
  fields[kFilterPriority].priority = record.priority;
  fields[kFilterPriority].found = true;
  fields[kFilterStatus].status = record.status;
  fields[kFilterStatus].found = true;
  fields[kFilterLabel].label = record.label;
  fields[kFilterLabel].found = record.label != 0;
  fields[kFilterSize].size = record.size / 1024;
  fields[kFilterSize].found = true;
  fields[kFilterEnclosuresCount].found = true;
  std::vector<Searcher_and> records;
  for (int32 i = 0; i < criteria->CountItems(); i++) {
    ParlecSearcher* criterion = criteria->SearcherAt(i);
    Searcher_and outcome;
    outcome.operateur = i + 1 < criteria->CountItems() ? criterion->operateur : -1;
    // No enclosure to test the type of.
    outcome.result = criterion->champ != kFilterEnclosuresType && Holds(criterion, nullptr, fields);
    records.push_back(outcome);
  }
  return fold_searchers(records);
}

// The bytes of a message file (at most 64 MB) into `bytes`, which keeps its
// room from file to file; false when the file cannot be read whole as text
// (a file holding a zero byte is left to the message reader). The file is
// opened by its real path without touching its access time, as a walk over
// every message reads it.
bool ReadWhole(const entry_ref* ref, const char* path, std::string* bytes)
{
  std::string virtual_path;
  if (path == nullptr) {
    if (ref == nullptr)
      return false;
    BEntry entry(ref);
    if (entry.InitCheck() != B_OK)
      return false;
    virtual_path = entry.VirtualPath();
    path = virtual_path.c_str();
  }
  const std::string real = PathMapping::ToReal(path);
  // A file of another owner refuses O_NOATIME; a pipe must not block.
  int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOATIME);
  if (fd < 0 && errno == EPERM)
    fd = open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            st.st_size <= 64 * 1024 * 1024;
  size_t length = 0;
  if (ok) {
    bytes->resize((size_t)st.st_size);
    while (length < bytes->size()) {
      ssize_t got = read(fd, &(*bytes)[length], bytes->size() - length);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        break;
      length += (size_t)got;
    }
  }
  close(fd);
  bytes->resize(length);
  return length > 0 && memchr(bytes->data(), 0, length) == nullptr;
}

char FoldAscii(char c)
{
  return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
}

// Whether `needle` may be in `text`: false only when no run of bytes equals
// it with ASCII letters folded. Both searches of String::Findn find such a
// run where they find the needle, so a false here is their -1 as well.
bool MayContain(const std::string& text, const char* needle, std::string* folded)
{
  const size_t length = strlen(needle);
  if (length == 0)
    return true;
  folded->resize(text.size());
  std::transform(text.begin(), text.end(), folded->begin(), FoldAscii);
  std::string wanted(needle, length);
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), FoldAscii);
  return memmem(folded->data(), folded->size(), wanted.data(), length) != nullptr;
}

}  // namespace

std::shared_ptr<ParlecSearchToken> search_token(int64 number)
{
  std::lock_guard<std::mutex> hold(gTokensLock);
  auto found = gTokens.find(number);
  return found != gTokens.end() ? found->second.lock() : nullptr;
}

bool fold_searchers(std::vector<Searcher_and> records)
{
  if (records.empty())
    return false;
  std::vector<Filtrer_and> folded;
  for (const Searcher_and& record : records) {
    Filtrer_and f;
    f.result = record.result ? 1 : 0;
    f.operateur = record.operateur;
    folded.push_back(f);
  }
  return fold_filtres(folded);
}

ParlecSearchLooper::ParlecSearchLooper(BMessenger window)
    : BLooper("ParlecSearchLooper", 10, 100), fWindow(window),
      fToken(std::make_shared<ParlecSearchToken>()), fNumber(Register(fToken))
{
  Run();
}

ParlecSearchLooper::~ParlecSearchLooper() = default;

void ParlecSearchLooper::MessageReceived(BMessage* message)
{
  if (message->what != 'seme') {
    BLooper::MessageReceived(message);
    return;
  }
  fToken->running = true;
  if (!fWindow.IsValid()) {
    fWindow = make_window(this, message);
  } else {
    // The window learns the new engine and keeps the new search.
    BMessage clear('effa');
    clear.AddInt64("token", fNumber);
    clear.AddMessenger("engine", BMessenger(this));
    clear.AddMessage("search", message);
    fWindow.SendMessage(&clear);
  }
  recherche(message);
}

void ParlecSearchLooper::Post(BMessage* message)
{
  fWindow.SendMessage(message);
}

bool ParlecSearchLooper::Hit(const entry_ref& ref)
{
  if (!Running())
    return false;
  BMessage hit('ajou');
  hit.AddRef("refs", &ref);
  Post(&hit);
  return true;
}

void ParlecSearchLooper::recherche(BMessage* search)
{
  ParlecSearcherDescription criteria("parametres");
  criteria.charge(search);
  BQuery query;
  bool indexed = criteria.Optimize(&query) && (modifiers() & B_CONTROL_KEY) == 0;
  // File sizes are not in the attribute index: a search on sizes walks.
  for (int32 i = 0; indexed && i < criteria.CountItems(); i++)
    if (criteria.SearcherAt(i)->champ == kFilterSize)
      indexed = false;
  fUsedQuery = indexed;
  if (indexed) {
    QueryPath(search, &criteria, &query);
  } else {
    const char* folder;
    for (int32 i = 0; Running() && search->FindString("SEARCH:folders", i, &folder) == B_OK; i++) {
      // A whole path (a news server's or newsgroup's folder) stands as it
      // is; any other is taken in the mail folder.
      BDirectory directory(&dossier_files, folder);
      if (directory.InitCheck() != B_OK) {
        continue;
      }
      recherche_dossier(directory, &criteria);
    }
  }
  // Stopped: whoever cleared the flag has told the window.
  if (Running()) {
    fToken->running = false;
    BMessage end('fini');
    end.AddInt64("token", fNumber);
    end.AddBool("query", fUsedQuery);
    Post(&end);
  }
  PostMessage(B_QUIT_REQUESTED);
}

void ParlecSearchLooper::QueryPath(BMessage* search, ParlecSearcherDescription* criteria, BQuery* query)
{
  BVolume boot;
  BVolumeRoster().GetBootVolume(&boot);
  query->SetVolume(&boot);
  if (query->Fetch() != B_OK)
    return;
  // The chosen folders and every folder below them.
  std::vector<std::string> folders;
  const std::string root = dossier_files.VirtualPath();
  const char* folder;
  // A folder of the mail folder is named by its path in the folder tree,
  // a news server's or newsgroup's (in the news folder) by its whole path.
  for (int32 i = 0; search->FindString("SEARCH:folders", i, &folder) == B_OK; i++)
    folders.push_back(folder[0] == '/' ? std::string(folder) : folder[0] != '\0' ? root + "/" + folder : root);
  std::string previous;
  bool previous_hit = false;
  // The query hands out references to entries it has just found in their
  // folder, grouped by folder.
  entry_ref ref;
  while (Running() && query->GetNextRef(&ref) == B_OK) {
    if (strcmp(ref.name, "Parlec.cache") == 0)
      continue;
    const std::string& parent = ref.folder;
    bool hit = false;
    if (parent == previous && previous_hit) {
      hit = true;
    } else {
      for (const std::string& chosen : folders)
        if (parent == chosen ||
            (parent.size() > chosen.size() && parent.compare(0, chosen.size(), chosen) == 0 &&
             parent[chosen.size()] == '/')) {
          hit = true;
          break;
        }
    }
    previous = parent;
    previous_hit = hit;
    if (hit && !Hit(ref))
      return;
  }
  // The index holds no article listed without a file: the chosen folders'
  // own are judged from their summaries.
  for (const std::string& chosen : folders)
    if (Running())
      ListedOnly(chosen, criteria);
}

void ParlecSearchLooper::ListedOnly(const std::string& virtual_folder, ParlecSearcherDescription* criteria)
{
  // Only a newsgroup's folder lists articles that have no file of their
  // own (listed from their header records, never opened).
  if (dossier_news.InitCheck() != B_OK)
    return;
  const std::string& news = dossier_news.VirtualPath();
  if (news.empty() || virtual_folder.size() <= news.size() + 1 ||
      virtual_folder.compare(0, news.size(), news) != 0 || virtual_folder[news.size()] != '/')
    return;
  BDirectory folder(virtual_folder.c_str());
  ParlecNewsGroupListItem listed;
  if (folder.InitCheck() != B_OK || listed.charge_cache_absent(&folder) <= 0)
    return;
  const std::string group = virtual_folder.substr(virtual_folder.rfind('/') + 1);
  BAutolock lock(listed.Locker());
  for (int32 i = 0; i < listed.CountItems() && Running(); i++) {
    const ParlecDataCache* record = listed.Record(i);
    if (record->ref != nullptr && JudgeListed(*record, group.c_str(), criteria) && !Hit(*record->ref))
      return;
  }
}

void ParlecSearchLooper::recherche_dossier(BDirectory folder, ParlecSearcherDescription* criteria)
{
  const std::string& virtual_folder = folder.VirtualPath();
  const std::string real = PathMapping::ToReal(virtual_folder);
  // A folder where the name space adds names, or the top of the tree, is
  // walked through the kit's listing of it.
  if (virtual_folder.empty() || virtual_folder == "/" || real == PathMapping::Root() ||
      !PathMapping::MappedNames(virtual_folder).empty()) {
    WalkEntries(folder, criteria);
    return;
  }
  // Any other folder is listed once with the kinds of its entries, in the
  // kit's order (by name), sparing a look at each entry before reading it.
  DIR* listing = opendir(real.c_str());
  if (listing == nullptr)
    return;
  std::vector<std::pair<std::string, unsigned char>> items;
  while (struct dirent* item = readdir(listing)) {
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
      items.emplace_back(item->d_name, item->d_type);
  }
  std::sort(items.begin(), items.end());
  std::string path;
  for (const auto& item : items) {
    if (!Running())
      break;
    const std::string& name = item.first;
    bool directory = item.second == DT_DIR;
    if (item.second != DT_DIR && item.second != DT_REG) {
      struct stat st;
      if (fstatat(dirfd(listing), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      directory = S_ISDIR(st.st_mode);
    }
    path = virtual_folder + "/" + name;
    if (directory) {
      recherche_dossier(BDirectory(path.c_str()), criteria);
      continue;
    }
    if (name == "Parlec.cache")
      continue;
    entry_ref ref;
    if (Judge(nullptr, path.c_str(), criteria) && BEntry(path.c_str()).GetRef(&ref) == B_OK)
      Hit(ref);
  }
  closedir(listing);
  if (Running())
    ListedOnly(virtual_folder, criteria);
}

void ParlecSearchLooper::WalkEntries(BDirectory& folder, ParlecSearcherDescription* criteria)
{
  folder.Rewind();
  BEntry entry;
  while (Running() && folder.GetNextEntry(&entry, false) == B_OK) {
    if (entry.IsDirectory()) {
      recherche_dossier(BDirectory(&entry), criteria);
      continue;
    }
    const std::string& path = entry.VirtualPath();
    const size_t slash = path.rfind('/');
    if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos,
                     "Parlec.cache") == 0)
      continue;
    // The reference is looked up only for a hit or a message to read.
    entry_ref ref;
    if (Judge(nullptr, path.c_str(), criteria) && entry.GetRef(&ref) == B_OK)
      Hit(ref);
  }
  if (Running())
    ListedOnly(folder.VirtualPath(), criteria);
}

bool ParlecSearchLooper::execute_recherche(entry_ref* message, ParlecSearcherDescription* criteria)
{
  return Judge(message, nullptr, criteria);
}

bool ParlecSearchLooper::Judge(entry_ref* message, const char* path,
                               ParlecSearcherDescription* criteria)
{
  // The reference of an entry is looked up only when the message is read.
  entry_ref found;
  bool looked = false;
  auto reference = [&]() -> entry_ref* {
    if (message != nullptr)
      return message;
    if (!looked) {
      looked = true;
      if (path != nullptr && BEntry(path).GetRef(&found) == B_OK)
        message = &found;
    }
    return message;
  };
  // One reading of the message serves every criterion, and only when one
  // needs it: a body that the whole file does not hold settles "contains"
  // and "does not contain" from the file's bytes alone.
  std::unique_ptr<ParlecMail> mail;
  bool file_read = false;
  bool whole_read = false;
  bool text_made = false;
  String whole;
  // The walk reads every message: its buffers keep their room.
  thread_local std::string bytes;
  thread_local std::string folded;
  std::vector<Searcher_and> records;
  for (int32 i = 0; i < criteria->CountItems(); i++) {
    ParlecSearcher* criterion = criteria->SearcherAt(i);
    Searcher_and record;
    record.operateur = i + 1 < criteria->CountItems() ? criterion->operateur : -1;
    bool decided = false;
    if (criterion->champ == kFilterBody && criterion->comparaison.Length() > 0 &&
        (criterion->test == kTestContains || criterion->test == kTestNotContains)) {
      if (!file_read) {
        file_read = true;
        whole_read = ReadWhole(path != nullptr ? nullptr : reference(), path, &bytes);
      }
      if (whole_read) {
        // The exact search runs only on a file that may hold the text.
        bool absent = !MayContain(bytes, criterion->comparaison.Text(), &folded);
        if (!absent) {
          if (!text_made) {
            text_made = true;
            whole.Set(bytes.data(), (uint32)bytes.size());
          }
          absent = whole.Findn(criterion->comparaison.Text(), 0, -1) == -1;
        }
        if (absent) {
          record.result = criterion->test == kTestNotContains;
          decided = true;
        }
      }
    }
    if (!decided) {
      if (mail == nullptr && reference() != nullptr)
        mail.reset(new ParlecMail(reference()));
      record.result = mail != nullptr && Holds(criterion, mail.get());
    }
    records.push_back(record);
  }
  return fold_searchers(records);
}

bool ParlecSearchLooper::execute_test(ParlecSearcher* criterion, entry_ref* message)
{
  ParlecMail mail(message);
  return Holds(criterion, &mail);
}
