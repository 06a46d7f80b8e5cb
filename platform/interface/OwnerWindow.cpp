// The window a question belongs to.
#include "OwnerWindow.h"

#include "Application.h"
#include "Looper.h"
#include "Messenger.h"
#include "OS.h"
#include "Window.h"

namespace {

// How long another window's lock is waited for (microseconds).
const bigtime_t kOwnerLockLimit = 50000;

}  // namespace

bool alert_owner_frame(BRect* frame) {
  auto* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
  // The calling window's thread holds its lock already.
  if (caller != nullptr && !caller->IsHidden()) {
    *frame = caller->Frame();
    return true;
  }
  if (be_app == nullptr) return false;
  for (int32 i = 0; i < be_app->CountWindows(); i++) {
    BWindow* window = be_app->WindowAt(i);
    // Locked through a messenger, which takes the window's token from its
    // port, not from the window: a window that went meanwhile is not
    // touched.
    if (window == nullptr || window == caller ||
        BMessenger(nullptr, window).LockTargetWithTimeout(kOwnerLockLimit) != B_OK)
      continue;
    bool found = window->IsActive() && !window->IsHidden();
    if (found) *frame = window->Frame();
    window->Unlock();
    if (found) return true;
  }
  return false;
}
