// Speed of the mail store's attributes: writing the attributes of a new
// message file through ParlecNode, in one batch of the attribute store as
// the mail program writes a message's header attributes (re-reading a
// message's header; the IMAP loader and the importer batch whole runs of
// messages), and one call at a time (BM_WriteMessageAttributesOneByOne, a
// transaction each); and reading the whole preferences file (ParlecPrefs). Each is compared with the same work done straight on Linux
// extended attributes (setxattr and getxattr on a real file), the plain
// alternative a program would use on Linux; the writes store the same names
// and bytes as the store does.
//
// The extended attributes are a floor, not a peer: the store writes the
// same extended attributes (typed, under its own names) and keeps its
// SQLite index of them (so that queries can find them) in step on a thread
// of its own. The ratio says what the store costs over the bare kernel
// call. The preferences file holds more attributes than ext4 keeps on one
// file (about 4 KB), so most of its values are kept in the index alone:
// read again while nothing was committed to the store, those come from
// memory; BM_ReadPreferencesAfterCommit gives the reads that go to the
// database.
// links: parlec_store
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AttributeBatch.h"
#include "File.h"
#include "ParlecGlobals.h"
#include "ParlecNode.h"
#include "PeerRatio.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "StorageDefs.h"
#include "TypeConstants.h"

namespace {

// A fresh virtual root for the run, removed at the end.
class Root {
public:
  Root() {
    char pattern[] = "/tmp/mailstore-bench-XXXXXX";
    fPath = mkdtemp(pattern);
    PathMapping::SetRootForTesting(fPath.c_str());
    create_directory("/boot/home/mail/in", 0755);
    create_directory("/boot/home/config/settings/Vandoral/Parlec", 0755);
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
  }
  ~Root() {
    dossier_settings = BDirectory();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fPath);
  }
  const std::string& Path() const { return fPath; }

private:
  std::string fPath;
};

// The attributes a fetched message carries.
struct TextAttr {
  const char* name;
  const char* value;
};
const TextAttr kTexts[] = {
    {"MAIL:subject", "Re: the quarterly figures, second draft"},
    {"MAIL:from", "Joe Bloggs <joe@example.org>"},
    {"MAIL:to", "team@example.org"},
    {"MAIL:cc", "boss@example.org"},
    {"MAIL:reply", "joe@example.org"},
    {"MAIL:account", "Work"},
    {"MAIL:thread", "the quarterly figures, second draft"},
    {"MAIL:id", "<20261213.1234@example.org>"},
};
const char* const kNumbers[] = {"MAIL:when", "MAIL:status", "MAIL:priority", "MAIL:size"};

// One message file written with its attributes through the store, in one
// batch or a call at a time.
void WriteOneMessage(int64 n, bool batched) {
  std::string path = "/boot/home/mail/in/message " + std::to_string(n);
  BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
  ParlecNode node;
  node.SetTo(path.c_str());
  std::unique_ptr<AttributeBatch> batch;
  if (batched) batch = std::make_unique<AttributeBatch>();
  for (const TextAttr& attr : kTexts) node.ecrire_attr(attr.name, attr.value);
  for (const char* name : kNumbers) node.ecrire_attr(name, int32(n));
}

// Writes one extended attribute as the store keeps an attribute: named
// "user.vandoral." and the attribute's name, its value the type code (four
// bytes, most significant first) followed by the attribute's bytes.
void SetStored(int fd, const char* name, type_code type, const void* data, size_t length) {
  std::string xattr = std::string("user.vandoral.") + name;
  std::string value(4 + length, '\0');
  value[0] = char(type >> 24);
  value[1] = char(type >> 16);
  value[2] = char(type >> 8);
  value[3] = char(type);
  memcpy(&value[4], data, length);
  fsetxattr(fd, xattr.c_str(), value.data(), value.size(), 0);
}

// The same file, names and bytes straight on extended attributes: what the
// store puts on the file for the same attributes, so that both sides store
// the same data.
void WriteOneMessageXattrs(const std::string& folder, int64 n) {
  std::string path = folder + "/message " + std::to_string(n);
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  for (const TextAttr& attr : kTexts)
    SetStored(fd, attr.name, B_STRING_TYPE, attr.value, strlen(attr.value) + 1);
  for (const char* name : kNumbers) {
    int32 value = int32(n);
    SetStored(fd, name, B_INT32_TYPE, &value, sizeof value);
  }
  close(fd);
}

// Every extended attribute of the file at a real path, name and bytes.
std::map<std::string, std::string> AllXattrs(const std::string& path) {
  std::map<std::string, std::string> all;
  char names[4096];
  ssize_t size = listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += ssize_t(strlen(names + at)) + 1) {
    char value[4096];
    ssize_t length = getxattr(path.c_str(), names + at, value, sizeof value);
    if (length >= 0) all[names + at].assign(value, size_t(length));
  }
  return all;
}

void WriteMessages(benchmark::State& state, bool batched) {
  Root root;
  int64 n = 0;
  for (auto _ : state) WriteOneMessage(n++, batched);
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteMessageAttributes(benchmark::State& state) { WriteMessages(state, true); }
BENCHMARK(BM_WriteMessageAttributes)->Unit(benchmark::kMicrosecond);

void BM_WriteMessageAttributesOneByOne(benchmark::State& state) { WriteMessages(state, false); }
BENCHMARK(BM_WriteMessageAttributesOneByOne)->Unit(benchmark::kMicrosecond);

void BM_WriteMessageXattrs(benchmark::State& state) {
  Root root;
  std::string folder = root.Path() + "/x";
  std::filesystem::create_directory(folder);
  int64 n = 0;
  for (auto _ : state) WriteOneMessageXattrs(folder, n++);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteMessageXattrs)->Unit(benchmark::kMicrosecond);

// Both sides in turn, a message each per pass, each timed on its own, so
// that the machine's load weighs on both alike: batched (1) or a call at a
// time (0) on our side.
void BM_WriteMessageVersus(benchmark::State& state) {
  typedef std::chrono::steady_clock Clock;
  const bool batched = state.range(0) != 0;
  Root root;
  std::string folder = root.Path() + "/x";
  std::filesystem::create_directory(folder);
  // Both sides store the same names and bytes, checked on a message each
  // before the timing.
  WriteOneMessage(-1, batched);
  WriteOneMessageXattrs(folder, -1);
  const std::map<std::string, std::string> stored =
      AllXattrs(root.Path() + "/boot/home/mail/in/message -1");
  if (stored.size() != 12 || stored != AllXattrs(folder + "/message -1"))
    return state.SkipWithError("the peer does not write what the store writes");
  Clock::duration ours{}, theirs{};
  int64 n = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    WriteOneMessage(n, batched);
    const Clock::time_point middle = Clock::now();
    WriteOneMessageXattrs(folder, n++);
    ours += middle - start;
    theirs += Clock::now() - middle;
  }
  ReportPeerRatio(state, ours, theirs, "xattrs_ms");
}
BENCHMARK(BM_WriteMessageVersus)->ArgName("batched")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A preferences file with every flag set, so that every dependent value is
// stored and read too.
void WritePreferences() {
  Preferences prefs;
  prefs.demarrage();
  prefs.keep_last_position_size = 1;
  prefs.notify_sound = 1;
  prefs.notify_picture = 1;
  prefs.mark_mail_as_read = 1;
  prefs.ecrire();
  prefs.ecrire_position();
}

void BM_ReadPreferences(benchmark::State& state) {
  Root root;
  WritePreferences();
  Preferences prefs;
  prefs.demarrage();
  for (auto _ : state) prefs.lire();
}
BENCHMARK(BM_ReadPreferences)->Unit(benchmark::kMicrosecond);

// The same read after another file's attribute was written (untimed): a
// commit to the store, as another program's would be, so that no value read
// before is answered from memory and every read goes to the database.
void BM_ReadPreferencesAfterCommit(benchmark::State& state) {
  Root root;
  WritePreferences();
  BFile other("/boot/home/mail/in/other", B_READ_WRITE | B_CREATE_FILE);
  Preferences prefs;
  prefs.demarrage();
  int32 n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    n++;
    other.WriteAttr("MAIL:status", B_INT32_TYPE, 0, &n, sizeof n);
    state.ResumeTiming();
    prefs.lire();
  }
}
BENCHMARK(BM_ReadPreferencesAfterCommit)->Unit(benchmark::kMicrosecond);

// The same number of attributes of the same sizes read with getxattr.
void BM_ReadPreferencesXattrs(benchmark::State& state) {
  Root root;
  WritePreferences();
  ParlecNode node;
  node.SetTo("/boot/home/config/settings/Vandoral/Parlec/ParlecPrefs");
  std::string path = root.Path() + "/prefs";
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  char name[B_ATTR_NAME_LENGTH + 1];
  std::vector<std::string> names;
  while (node.GetNextAttrName(name) == B_OK) {
    attr_info info;
    node.GetAttrInfo(name, &info);
    std::vector<char> value(size_t(info.size));
    node.ReadAttr(name, info.type, 0, value.data(), value.size());
    names.push_back(std::string("user.") + name);
    fsetxattr(fd, names.back().c_str(), value.data(), value.size(), 0);
  }
  close(fd);
  state.counters["attributes"] = double(names.size());
  char buffer[4096];
  for (auto _ : state) {
    int file = open(path.c_str(), O_RDONLY);
    for (const std::string& attr : names) {
      ssize_t size = fgetxattr(file, attr.c_str(), buffer, sizeof buffer);
      benchmark::DoNotOptimize(size);
    }
    close(file);
  }
}
BENCHMARK(BM_ReadPreferencesXattrs)->Unit(benchmark::kMicrosecond);

}  // namespace
