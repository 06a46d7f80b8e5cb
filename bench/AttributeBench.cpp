// Attribute calls one at a time: writing a new message file's attributes
// (the file, its type and four header attributes), and reading a preferences
// file that holds 350 attributes, name by name.
// links: platform
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "NodeInfo.h"
#include "PathMapping.h"
#include "StorageDefs.h"
#include "TypeConstants.h"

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

void BM_WriteNewMessage(benchmark::State& state) {
  Root::Get();
  int64_t serial = 0;
  const char subject[] = "Re: the schedule for next week";
  const char from[] = "Someone <someone@example.com>";
  const char status[] = "New";
  for (auto _ : state) {
    char path[64];
    snprintf(path, sizeof(path), "/boot/home/mail/in/m%08lld", static_cast<long long>(serial++));
    BFile file(path, B_READ_WRITE | B_CREATE_FILE);
    BNodeInfo info(&file);
    info.SetType("text/x-email");
    file.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, subject, sizeof(subject));
    file.WriteAttr("MAIL:from", B_STRING_TYPE, 0, from, sizeof(from));
    file.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, sizeof(status));
    int32 when = 1700000000;
    file.WriteAttr("MAIL:when", B_TIME_TYPE, 0, &when, sizeof(when));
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
BENCHMARK(BM_ReadPreferences)->Unit(benchmark::kMicrosecond);

}  // namespace
