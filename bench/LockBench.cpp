// Cost of taking and giving back the locks of the platform and the base
// library, against the standard library's mutexes a user would pick instead.
// links: vandoral platform
#include <benchmark/benchmark.h>

#include <mutex>

#include "Benaphore.h"
#include "Locker.h"
#include "OS.h"
#include "QVLocker.h"

namespace {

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
