// The machine's one-minute load average, set as the benchmark's "load1"
// counter at the end of a benchmark: the machine is shared, so figures are
// read against it.
#ifndef BENCH_BENCH_LOAD_H
#define BENCH_BENCH_LOAD_H

#include <benchmark/benchmark.h>
#include <stdlib.h>

inline void ReportLoad(benchmark::State& state)
{
  double load[1] = {0};
  if (getloadavg(load, 1) == 1)
    state.counters["load1"] = load[0];
}

#endif
