// Speed of the fetched-message database's look-ups: a POP3 check asks it,
// for every message the server lists, whether that unique-id was fetched
// before, so a look-up must cost the same with a hundred records or a
// hundred thousand. The benchmark looks up keys spread over the whole list,
// the last records included, at several list sizes; the complexity line
// should read O(1).
// links: parlec_store
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MailList.h"

namespace {

void BM_MailListLookup(benchmark::State& state)
{
  const int32 count = int32(state.range(0));
  MailList list;
  for (int32 i = 0; i < count; i++) {
    const std::string n = std::to_string(i);
    list.ajouter(("<" + n + "@example.org>").c_str(), ("uidl-" + n).c_str(), "Home", 0);
  }
  // Keys spread over the list: a walk would pay on average half of it.
  std::vector<std::string> keys;
  for (int32 i = count - 1; i >= 0 && keys.size() < 64; i -= std::max(1, count / 64))
    keys.push_back("uidl-" + std::to_string(i));
  size_t next = 0;
  for (auto _ : state) {
    long index = -1;
    bool found = list.recherche_uidl(keys[next].c_str(), "Home", &index, false);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(index);
    next = (next + 1) % keys.size();
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_MailListLookup)->RangeMultiplier(8)->Range(128, 131072)->Complexity();

}  // namespace
