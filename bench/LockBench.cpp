// Cost of taking and giving back the locks of the platform and the base
// library, against the standard library's mutexes a user would pick instead.
// The aim: with one thread within 1.5 times std::recursive_mutex (std::mutex
// for the benaphore), with four threads within 3 times.
// links: vandoral platform
#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>

#include "Benaphore.h"
#include "Locker.h"
#include "OS.h"
#include "QVLocker.h"

namespace {

// The suite's programs always run several threads (their loopers). The C
// library and the locks take cheaper paths while a process has only one, so
// a thread is started and ended before any benchmark: every figure, the
// standard mutexes' included, is then that of a threaded process, whatever
// the order or the filter of the run.
const bool kThreaded = [] {
  std::thread([] {}).join();
  return true;
}();

void BM_QVLocker(benchmark::State& state)
{
  static QVLocker* locker = new QVLocker;
  for (auto _ : state) {
    locker->Lock();
    locker->Unlock();
  }
}
BENCHMARK(BM_QVLocker)->ThreadRange(1, 4)->UseRealTime();

void BM_QVLockerNested(benchmark::State& state)
{
  QVLocker locker;
  locker.Lock();
  for (auto _ : state) {
    locker.Lock();
    locker.Unlock();
  }
  locker.Unlock();
}
BENCHMARK(BM_QVLockerNested);

void BM_BLocker(benchmark::State& state)
{
  static BLocker* locker = new BLocker("bench");
  for (auto _ : state) {
    locker->Lock();
    locker->Unlock();
  }
}
BENCHMARK(BM_BLocker)->ThreadRange(1, 4)->UseRealTime();

void BM_Benaphore(benchmark::State& state)
{
  static Benaphore* benaphore = [] {
    auto* b = new Benaphore;
    b->Reset(1, "bench");
    return b;
  }();
  for (auto _ : state) {
    benaphore->Acquire();
    benaphore->Release();
  }
}
BENCHMARK(BM_Benaphore)->ThreadRange(1, 4)->UseRealTime();

void BM_Semaphore(benchmark::State& state)
{
  static sem_id sem = create_sem(1, "bench");
  for (auto _ : state) {
    acquire_sem(sem);
    release_sem(sem);
  }
}
BENCHMARK(BM_Semaphore)->ThreadRange(1, 4)->UseRealTime();

void BM_StdRecursiveMutex(benchmark::State& state)
{
  static std::recursive_mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    mutex.unlock();
  }
}
BENCHMARK(BM_StdRecursiveMutex)->ThreadRange(1, 4)->UseRealTime();

void BM_StdMutex(benchmark::State& state)
{
  static std::mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    mutex.unlock();
  }
}
BENCHMARK(BM_StdMutex)->ThreadRange(1, 4)->UseRealTime();

}  // namespace
