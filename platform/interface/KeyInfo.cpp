// The in-memory keyboard state.
#include "KeyInfo.h"

#include <cstring>
#include <mutex>

#include "AppDefs.h"

namespace {
const uint32 kLockBits = B_CAPS_LOCK | B_SCROLL_LOCK | B_NUM_LOCK;
std::mutex sLock;  // guards the bitmap and the history
uint8 sKeyStates[16];
std::vector<uint32> sHistory;
}  // namespace

status_t get_key_info(key_info* info)
{
  if (info == nullptr)
    return B_BAD_VALUE;
  info->modifiers = modifiers();
  std::lock_guard<std::mutex> hold(sLock);
  memcpy(info->key_states, sKeyStates, sizeof sKeyStates);
  return B_OK;
}

void set_keyboard_locks(uint32 locks)
{
  platform_set_modifiers((modifiers() & ~kLockBits) | (locks & kLockBits));
  std::lock_guard<std::mutex> hold(sLock);
  sHistory.push_back(locks & kLockBits);
}

namespace keyboard_private {
void SetKeyDown(uint32 key, bool down)
{
  if (key >= 128)
    return;
  std::lock_guard<std::mutex> hold(sLock);
  // The platform's bitmap: key k is bit 7 - (k % 8) of byte k / 8.
  uint8 bit = static_cast<uint8>(1 << (7 - key % 8));
  if (down)
    sKeyStates[key / 8] |= bit;
  else
    sKeyStates[key / 8] &= static_cast<uint8>(~bit);
}

std::vector<uint32> LockHistory()
{
  std::lock_guard<std::mutex> hold(sLock);
  return sHistory;
}

void ClearLockHistory()
{
  std::lock_guard<std::mutex> hold(sLock);
  sHistory.clear();
}
}  // namespace keyboard_private
