// The keyboard modifier state and the double-click speed, kept for the
// whole program; the display updates the modifiers as keys go up and down.
#include "AppDefs.h"

#include <atomic>

namespace {
std::atomic<uint32> gModifiers{0};
std::atomic<bigtime_t> gClickSpeed{500000};
}  // namespace

uint32 modifiers() { return gModifiers.load(); }

void platform_set_modifiers(uint32 modifierBits) { gModifiers.store(modifierBits); }

status_t get_click_speed(bigtime_t* interval) {
  if (interval == nullptr) return B_BAD_VALUE;
  *interval = gClickSpeed.load();
  return B_OK;
}

status_t set_click_speed(bigtime_t interval) {
  if (interval <= 0) return B_BAD_VALUE;
  gClickSpeed.store(interval);
  return B_OK;
}
