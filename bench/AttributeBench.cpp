// Attribute calls one at a time: writing a new message file's attributes
// (the file, its type and four header attributes), a call at a time and in
// one batch, each beside the same work done straight on Linux extended
// attributes (the floor: the store writes the same extended attributes and
// leaves its index to a thread of its own); and reading a preferences file
// that holds 350 attributes, name by name (on ext4 most of them are kept in
// the index alone: a file's extended attributes share one 4 KB block).
// links: platform
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AttributeBatch.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "NodeInfo.h"
#include "PathMapping.h"
#include "PeerRatio.h"
#include "Query.h"
#include "StorageDefs.h"
#include "TypeConstants.h"
#include "Volume.h"
#include "VolumeRoster.h"

namespace {

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// A temporary virtual root for the run, removed at exit.
class Root {
public:
  static Root& Get() {
    static Root root;
    return root;
  }

  std::string Real(const char* path) const { return fRoot + path; }

private:
  Root() {
    const char* tmp = getenv("TMPDIR");
    fRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/vandoral-bench-XXXXXX";
    if (mkdtemp(&fRoot[0]) == nullptr) abort();
    PathMapping::SetRootForTesting(fRoot.c_str());
    create_directory("/boot/home/mail/in", 0755);
    create_directory("/boot/home/config/settings", 0755);
  }
  ~Root() { nftw(fRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

  std::string fRoot;
};

const char kSubject[] = "Re: the schedule for next week";
const char kFrom[] = "Someone <someone@example.com>";
const char kStatus[] = "New";
const char kType[] = "text/x-email";

// False when a call failed. The file is made as the mail store makes a new
// message: by its name in the folder it holds open, failing should the name
// be taken.
bool WriteMessage(const BDirectory& folder, int64_t serial, bool batched) {
  char leaf[32];
  snprintf(leaf, sizeof(leaf), "m%08lld", static_cast<long long>(serial));
  BFile file(&folder, leaf, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
  std::unique_ptr<AttributeBatch> batch;
  if (batched) batch.reset(new AttributeBatch);
  BNodeInfo info(&file);
  bool done = info.SetType(kType) == B_OK;
  done &= file.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, kSubject, sizeof(kSubject)) > 0;
  done &= file.WriteAttr("MAIL:from", B_STRING_TYPE, 0, kFrom, sizeof(kFrom)) > 0;
  done &= file.WriteAttr("MAIL:status", B_STRING_TYPE, 0, kStatus, sizeof(kStatus)) > 0;
  int32 when = static_cast<int32>(1700000000 + serial);
  done &= file.WriteAttr("MAIL:when", B_TIME_TYPE, 0, &when, sizeof(when)) > 0;
  return done;
}

// Writes one extended attribute as the store keeps an attribute: named
// "user.vandoral." and the attribute's name, its value the type code (four
// bytes, most significant first) followed by the attribute's bytes.
void SetStored(int fd, const char* name, type_code type, const void* data, size_t length) {
  char value[128];
  value[0] = static_cast<char>(type >> 24);
  value[1] = static_cast<char>(type >> 16);
  value[2] = static_cast<char>(type >> 8);
  value[3] = static_cast<char>(type);
  memcpy(value + 4, data, length);
  fsetxattr(fd, name, value, length + 4, 0);
}

// The same file, names and bytes straight on extended attributes, in a
// folder of the same file system: what the store puts on the file for the
// same calls (the type in the desktop's "user.mime_type", its text with no
// zero; the others under the store's names, type code first), so that the
// two sides store the same data and differ only in the store's own work.
void WriteMessageXattrs(const std::string& folder, int64_t serial) {
  char path[64];
  snprintf(path, sizeof(path), "/m%08lld", static_cast<long long>(serial));
  int fd = open((folder + path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  fsetxattr(fd, "user.mime_type", kType, sizeof(kType) - 1, 0);
  SetStored(fd, "user.vandoral.MAIL:subject", B_STRING_TYPE, kSubject, sizeof(kSubject));
  SetStored(fd, "user.vandoral.MAIL:from", B_STRING_TYPE, kFrom, sizeof(kFrom));
  SetStored(fd, "user.vandoral.MAIL:status", B_STRING_TYPE, kStatus, sizeof(kStatus));
  int32 when = static_cast<int32>(1700000000 + serial);
  SetStored(fd, "user.vandoral.MAIL:when", B_TIME_TYPE, &when, sizeof(when));
  close(fd);
}

// Every extended attribute of the file at a real path, name and bytes.
std::map<std::string, std::string> AllXattrs(const std::string& path) {
  std::map<std::string, std::string> all;
  char names[4096];
  ssize_t size = listxattr(path.c_str(), names, sizeof(names));
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(strlen(names + at)) + 1) {
    char value[4096];
    ssize_t length = getxattr(path.c_str(), names + at, value, sizeof(value));
    if (length >= 0) all[names + at].assign(value, static_cast<size_t>(length));
  }
  return all;
}

// Whether a message written by the store and the same one written by the
// peer hold the same extended attributes, byte for byte.
bool PeerWritesTheSame(const char* ours, const BDirectory& oursFolder, const std::string& theirs) {
  const int64_t serial = 999999;
  if (!WriteMessage(oursFolder, serial, true)) return false;
  WriteMessageXattrs(theirs, serial);
  const char leaf[] = "/m00999999";
  const std::map<std::string, std::string> stored = AllXattrs(Root::Get().Real(ours) + leaf);
  const bool same = stored.size() == 5 && stored == AllXattrs(theirs + leaf);
  remove((Root::Get().Real(ours) + leaf).c_str());
  remove((theirs + leaf).c_str());
  return same;
}

double Seconds(const struct timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// The processor time the process's threads other than the caller have
// taken so far.
double OtherThreadsSeconds() {
  struct rusage all, mine;
  getrusage(RUSAGE_SELF, &all);
  getrusage(RUSAGE_THREAD, &mine);
  return Seconds(all.ru_utime) + Seconds(all.ru_stime) - Seconds(mine.ru_utime) -
         Seconds(mine.ru_stime);
}

// The processor time the calling thread has taken so far, in seconds.
double ThreadSeconds() {
  struct timespec time;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Waits, as a query does, until the index holds every write made so far.
void WaitForIndex() {
  BVolume volume;
  BVolumeRoster().GetBootVolume(&volume);
  BQuery query;
  query.SetVolume(&volume);
  query.SetPredicate("MAIL:status == \"New\"");
  query.Fetch();
}

void BM_WriteNewMessage(benchmark::State& state) {
  Root::Get();
  static const BDirectory in("/boot/home/mail/in");
  static int64_t serial = 0;
  for (auto _ : state)
    if (!WriteMessage(in, serial++, false)) return state.SkipWithError("a write failed");
}

// Both sides in turn, a message each per pass, each timed on its own, so
// that the machine's load weighs on both alike: batched (1) or a call at a
// time (0) on our side. Each side writes into a folder of its own, made for
// the run, and which goes first alternates, so that neither meets a larger
// folder or always follows the other's work. No two files of a side get the
// same values (ext4 shares the block of equal extended attributes between
// files, at a cost to the writer). Besides the ratio of the two sides'
// whole times, "median_ratio" is that of their median passes: on a loaded
// machine about one pass in a hundred, on either side, waits a millisecond
// or more for a processor (the index thread's rounds share them), which
// moves the ratio of the whole times by tenths from run to run.
// "cpu_ratio" is the ratio of the two sides' median processor time of this
// thread per pass (kernel and user), read outside each side's timed span:
// it leaves out the waits for a processor and for the disk, which weigh on
// both sides alike, and so shows what our own work costs with less noise.
//
// Our side's time is that of everything a write does before it returns:
// opening the file (by its name in the folder it holds open, as the mail
// store makes a message; the peer opens its file by the whole real path, as
// a program with no folder of its own open does), each attribute's
// extended attribute, the journal's note
// of the node (for the index to be brought up to date after a kill), and
// handing the change to the index thread. The index thread's rounds (the
// index's rows, in SQLite) come after and are not in the ratio: a query
// waits for them. "index_cpu_us" is what they cost per message, as the
// processor time of the process's threads other than this one from the
// first pass until a query after the last has waited for them.
void BM_WriteNewMessageVersusXattrs(benchmark::State& state) {
  typedef std::chrono::steady_clock Clock;
  const bool batched = state.range(0) != 0;
  static const char ours[] = "/boot/home/mail/ours";
  static const std::string theirs = [] {
    std::string folder = Root::Get().Real("/boot/home/mail/plain");
    create_directory(ours, 0755);
    mkdir(folder.c_str(), 0755);
    // The index's first opening in a process (it is made, and walks the
    // trees once) is done before the timing, by a first message and a query.
    WriteMessage(BDirectory("/boot/home/mail/in"), 999998, false);
    WaitForIndex();
    return folder;
  }();
  static const BDirectory oursFolder(ours);
  static const bool same = PeerWritesTheSame(ours, oursFolder, theirs);
  if (!same) return state.SkipWithError("the peer does not write what the store writes");
  static int64_t serial = 1000000;
  Clock::duration oursTime{}, theirsTime{};
  std::vector<Clock::duration> oursPasses, theirsPasses;
  std::vector<double> oursCpu, theirsCpu;
  oursPasses.reserve(static_cast<size_t>(state.max_iterations));
  theirsPasses.reserve(static_cast<size_t>(state.max_iterations));
  oursCpu.reserve(static_cast<size_t>(state.max_iterations));
  theirsCpu.reserve(static_cast<size_t>(state.max_iterations));
  const double otherThreadsBefore = OtherThreadsSeconds();
  for (auto _ : state) {
    const bool oursFirst = (serial & 1) == 0;
    const double cpuStart = ThreadSeconds();
    const Clock::time_point start = Clock::now();
    bool written = true;
    if (oursFirst)
      written = WriteMessage(oursFolder, serial, batched);
    else
      WriteMessageXattrs(theirs, serial);
    const Clock::time_point firstEnd = Clock::now();
    const double cpuMiddle = ThreadSeconds();
    const Clock::time_point secondStart = Clock::now();
    if (oursFirst)
      WriteMessageXattrs(theirs, serial);
    else
      written = WriteMessage(oursFolder, serial, batched);
    if (!written) return state.SkipWithError("a write failed");
    const Clock::time_point end = Clock::now();
    const double cpuEnd = ThreadSeconds();
    oursPasses.push_back(oursFirst ? firstEnd - start : end - secondStart);
    theirsPasses.push_back(oursFirst ? end - secondStart : firstEnd - start);
    oursCpu.push_back(oursFirst ? cpuMiddle - cpuStart : cpuEnd - cpuMiddle);
    theirsCpu.push_back(oursFirst ? cpuEnd - cpuMiddle : cpuMiddle - cpuStart);
    oursTime += oursPasses.back();
    theirsTime += theirsPasses.back();
    serial++;
  }
  ReportPeerRatio(state, oursTime, theirsTime, "xattrs_ms");
  WaitForIndex();
  if (state.iterations() > 0)
    state.counters["index_cpu_us"] =
        (OtherThreadsSeconds() - otherThreadsBefore) * 1e6 / static_cast<double>(state.iterations());
  if (!oursPasses.empty()) {
    auto median = [](auto& passes) {
      auto middle = passes.begin() + static_cast<std::ptrdiff_t>(passes.size() / 2);
      std::nth_element(passes.begin(), middle, passes.end());
      return *middle;
    };
    auto seconds = [](Clock::duration time) { return std::chrono::duration<double>(time).count(); };
    const double theirsMedian = seconds(median(theirsPasses));
    if (theirsMedian > 0) state.counters["median_ratio"] = seconds(median(oursPasses)) / theirsMedian;
    const double theirsCpuMedian = median(theirsCpu);
    if (theirsCpuMedian > 0) state.counters["cpu_ratio"] = median(oursCpu) / theirsCpuMedian;
  }
}

void BM_ReadPreferences(benchmark::State& state) {
  Root::Get();
  const char path[] = "/boot/home/config/settings/ParlecPrefs";
  {
    BFile prefs(path, B_READ_WRITE | B_CREATE_FILE);
    for (int i = 0; i < 350; i++) {
      char name[32];
      snprintf(name, sizeof(name), "PREF:setting%03d", i);
      int32 value = i;
      prefs.WriteAttr(name, B_INT32_TYPE, 0, &value, sizeof(value));
    }
  }
  for (auto _ : state) {
    BFile prefs(path, B_READ_ONLY);
    char name[B_ATTR_NAME_LENGTH + 1];
    int64_t sum = 0;
    while (prefs.GetNextAttrName(name) == B_OK) {
      int32 value = 0;
      prefs.ReadAttr(name, B_INT32_TYPE, 0, &value, sizeof(value));
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_WriteNewMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteNewMessageVersusXattrs)->ArgName("batched")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPreferences)->Unit(benchmark::kMicrosecond);

}  // namespace
