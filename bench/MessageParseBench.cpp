// Speed of the MIME reader over a large mbox of ordinary messages, made by
// mail/tools/gen_mbox.py and named by the environment variable
// PARLEC_BENCH_MBOX (nothing runs without it):
//   BM_WalkInMemory     the reader's walk (parse_mail) over every message held
//                       in memory, in MB/s of message bytes;
//   BM_ParseFiles       the full parse of every message stored as a message
//                       file (header attributes and parse cache written);
//   BM_Summary/reparse:0  opening 10,000 messages and filling their summary
//                         records from the parse cache;
//   BM_Summary/reparse:1  the same with every message parsed again.
// PARLEC_BENCH_FILES caps the number of message files (default: all).
// The peers run on the same mbox: bench/gmime_mbox_parse (GMime's parser)
// and bench/python_email_mbox.py (Python's email); bench/message_parse_peers.sh
// runs all three and prints the ratios.
// links: parlec_mail
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "ParlecDataCache.h"
#include "ParlecMail.h"
#include "PathMapping.h"

namespace {

// The mbox's messages, each without its From_ line, in one buffer.
struct Mailbox {
  std::string bytes;
  std::vector<std::pair<size_t, size_t>> messages;  // offset, length
  bool loaded = false;
};

const Mailbox& Messages()
{
  static Mailbox box = [] {
    Mailbox mailbox;
    const char* path = getenv("PARLEC_BENCH_MBOX");
    if (path == nullptr)
      return mailbox;
    std::ifstream in(path, std::ios::binary);
    mailbox.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string& data = mailbox.bytes;
    size_t from = data.compare(0, 5, "From ") == 0 ? 0 : data.find("\nFrom ");
    while (from != std::string::npos && from < data.size()) {
      size_t start = data.find('\n', from + (data[from] == '\n' ? 1 : 0));
      if (start == std::string::npos)
        break;
      start++;
      size_t next = data.find("\nFrom ", start);
      size_t end = next == std::string::npos ? data.size() : next + 1;
      mailbox.messages.emplace_back(start, end - start);
      from = next;
    }
    mailbox.loaded = !mailbox.messages.empty();
    return mailbox;
  }();
  return box;
}

bool Ready(benchmark::State& state)
{
  if (Messages().loaded)
    return true;
  state.SkipWithError("set PARLEC_BENCH_MBOX to an mbox made by mail/tools/gen_mbox.py");
  return false;
}

// A scratch virtual root with the folder "/boot/home/mail/in".
class Root {
public:
  Root()
  {
    char pattern[] = "/tmp/message-bench-XXXXXX";
    fPath = mkdtemp(pattern);
    PathMapping::SetRootForTesting(fPath.c_str());
    std::filesystem::create_directories(fPath + "/boot/home/mail/in");
  }
  ~Root()
  {
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fPath);
  }
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  // Writes messages [0, count) as files "m<n>" and answers their references.
  std::vector<entry_ref> Store(size_t count) const
  {
    const Mailbox& box = Messages();
    std::vector<entry_ref> refs;
    for (size_t i = 0; i < count && i < box.messages.size(); i++) {
      std::string name = "/boot/home/mail/in/m" + std::to_string(i);
      std::ofstream(fPath + name, std::ios::binary)
          .write(box.bytes.data() + box.messages[i].first, (std::streamsize)box.messages[i].second);
      entry_ref ref;
      BEntry(name.c_str()).GetRef(&ref);
      refs.push_back(ref);
    }
    return refs;
  }

private:
  std::string fPath;
};

size_t FileCount()
{
  const char* cap = getenv("PARLEC_BENCH_FILES");
  size_t all = Messages().messages.size();
  if (cap == nullptr)
    return all;
  return std::min(all, (size_t)strtoull(cap, nullptr, 10));
}

size_t BytesOf(size_t count)
{
  size_t bytes = 0;
  for (size_t i = 0; i < count; i++)
    bytes += Messages().messages[i].second;
  return bytes;
}

void BM_WalkInMemory(benchmark::State& state)
{
  if (!Ready(state))
    return;
  const Mailbox& box = Messages();
  Root root;
  ParlecMail mail(BDirectory("/boot/home/mail/in"), "walker");
  // The walker only reads inside the region it is given.
  char* base = const_cast<char*>(box.bytes.data());
  int64 parts = 0;
  for (auto _ : state) {
    for (const auto& message : box.messages) {
      char* start = base + message.first;
      mail.parse_mail(start, start, (int64)message.second, nullptr, nullptr, true);
      parts += mail.get_list_bloc()->CountItems();
      mail.get_list_bloc()->MakeEmpty(true);
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)BytesOf(box.messages.size()));
  state.counters["parts"] = (double)parts / (double)state.iterations();
}
BENCHMARK(BM_WalkInMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseFiles(benchmark::State& state)
{
  if (!Ready(state))
    return;
  Root root;
  size_t count = FileCount();
  std::vector<entry_ref> refs = root.Store(count);
  for (auto _ : state) {
    for (const entry_ref& ref : refs) {
      ParlecMail mail(&ref);
      mail.re_parse(true);
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)BytesOf(count));
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)count);
}
BENCHMARK(BM_ParseFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Summary records of 10,000 parsed messages: read from what the parse left
// (arg 0), or parsed again first (arg 1).
void BM_Summary(benchmark::State& state)
{
  if (!Ready(state))
    return;
  Root root;
  std::vector<entry_ref> refs = root.Store(10000);
  for (const entry_ref& ref : refs) {
    ParlecMail mail(&ref);
    mail.re_parse(true);
  }
  bool reparse = state.range(0) != 0;
  for (auto _ : state) {
    for (const entry_ref& ref : refs) {
      ParlecMail mail(&ref);
      if (reparse)
        mail.re_parse(true);
      ParlecDataCache record;
      mail.remplit_cache(&record);
      benchmark::DoNotOptimize(record.date);
    }
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)refs.size());
}
BENCHMARK(BM_Summary)->ArgName("reparse")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
