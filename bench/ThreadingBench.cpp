// Conversation threading of a folder's summary records (about 60 % replies,
// threads up to depth 8, one reply in ten with References only):
// BM_Thread is ParlecThreadList::thread_liste with its identifier indexes,
// BM_ThreadPasses the passes written out with linear searches, which the
// tests keep as the reference; the ratio shows what the indexes save.
// links: parlec_folders
#include <benchmark/benchmark.h>

#include "ParlecThreadList.h"
#include "tests/ThreadingOracle.h"

namespace {

template <typename Threading>
void Run(benchmark::State& state, Threading thread)
{
  threading_oracle::Conversations folder = threading_oracle::MakeConversations((size_t)state.range(0), 11);
  for (auto _ : state) {
    state.PauseTiming();
    ParlecThreadList source;
    threading_oracle::Fill(&source, folder, 5);
    ParlecThreadList result;
    state.ResumeTiming();
    thread(&source, &result);
    benchmark::DoNotOptimize(result.CountItems());
    state.PauseTiming();
    result.MakeEmpty(true);
    state.ResumeTiming();
  }
  state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_Thread(benchmark::State& state)
{
  Run(state, [](ParlecThreadList* source, ParlecThreadList* result) { source->thread_liste(result); });
}
BENCHMARK(BM_Thread)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ThreadPasses(benchmark::State& state)
{
  Run(state, threading_oracle::Thread);
}
BENCHMARK(BM_ThreadPasses)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
