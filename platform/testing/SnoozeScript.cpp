#include "SnoozeScript.h"

#include <atomic>

#include "KernelTesting.h"

namespace {

std::atomic<bigtime_t> sLength{-1};
std::atomic<int32> sCount{0};

bool take(bigtime_t microseconds) {
  if (microseconds != sLength.load()) return false;
  sCount++;
  return true;
}

}  // namespace

SnoozeScript::SnoozeScript(bigtime_t length) {
  sCount = 0;
  sLength = length;
  platform_testing_set_snooze_hook(&take);
}

SnoozeScript::~SnoozeScript() {
  platform_testing_set_snooze_hook(nullptr);
  sLength = -1;
}

int32 SnoozeScript::Count() const { return sCount.load(); }
