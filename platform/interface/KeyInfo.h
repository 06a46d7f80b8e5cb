// The keyboard's state as the programs read it: the modifier bits (lock
// lights included) and a bitmap of the keys held down, and setting the lock
// lights. The layer keeps the state in memory: the display feeds the
// modifiers, set_keyboard_locks changes the lock bits among them, and tests
// press and release keys through keyboard_private.
#ifndef PLATFORM_KEY_INFO_H
#define PLATFORM_KEY_INFO_H

#include <vector>

#include "SupportDefs.h"

struct key_info {
  uint32 modifiers;
  uint8 key_states[16];
};

status_t get_key_info(key_info* info);
// Sets the lock lights (B_CAPS_LOCK, B_SCROLL_LOCK, B_NUM_LOCK bits); the
// other modifier bits are left as they are.
void set_keyboard_locks(uint32 modifiers);

namespace keyboard_private {
// A key (0 to 127) goes down or up in the bitmap.
void SetKeyDown(uint32 key, bool down);
// Every value set_keyboard_locks was given so far, in order.
std::vector<uint32> LockHistory();
void ClearLockHistory();
}  // namespace keyboard_private

#endif
