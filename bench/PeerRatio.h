// The figures of a benchmark that times our code and a peer's in the same
// passes: the time per pass of each side and the ratio of ours to the peer's.
#ifndef BENCH_PEER_RATIO_H
#define BENCH_PEER_RATIO_H

#include <benchmark/benchmark.h>

#include <chrono>

// Sets "ours_ms", `peerCounter` (e.g. "pixman_ms") and "ratio".
template <class Duration>
inline void ReportPeerRatio(benchmark::State& state, Duration ours, Duration theirs,
	const char* peerCounter)
{
	const double passes = static_cast<double>(state.iterations());
	const double oursMs = std::chrono::duration<double, std::milli>(ours).count();
	const double theirsMs = std::chrono::duration<double, std::milli>(theirs).count();
	state.counters["ours_ms"] = oursMs / passes;
	state.counters[peerCounter] = theirsMs / passes;
	state.counters["ratio"] = oursMs / theirsMs;
}

#endif
