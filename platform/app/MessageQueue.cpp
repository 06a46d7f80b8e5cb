// BMessageQueue: a locked deque of owned messages.
#include "MessageQueue.h"

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Message.h"

namespace {

// Keeps message pointers in arrival order behind one lock, and reports what joins or leaves to two
// optional work counters. Messages enter at the back and leave from the front through NextMessage,
// or from any place through RemoveMessage; the find methods only look, so what they return still
// belongs to the queue. The destructor deletes whatever is left.
bool IsInput(const BMessage* message) {
  switch (message->what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED:
    case B_MOUSE_WHEEL_CHANGED:
    case B_KEY_DOWN:
    case B_KEY_UP: return true;
    default: return false;
  }
}

}  // namespace

BMessageQueue::BMessageQueue() : fLock("message queue") {}

BMessageQueue::~BMessageQueue() {
  fLock.Lock();
  for (BMessage* message : fMessages) {
    // Counted reads the message's code, so it has to run before the delete.
    Counted(message, false);
    delete message;
  }
  fMessages.clear();
  fLock.Unlock();
}

void BMessageQueue::AddMessage(BMessage* message) {
  if (message == nullptr || !fLock.Lock()) return;
  fMessages.push_back(message);
  Counted(message, true);
  fLock.Unlock();
}

void BMessageQueue::RemoveMessage(BMessage* message) {
  if (message == nullptr || !fLock.Lock()) return;
  for (auto it = fMessages.begin(); it != fMessages.end(); ++it) {
    // Compares addresses, not contents. A message that is not queued changes neither the deque nor
    // the counts.
    if (*it == message) {
      fMessages.erase(it);
      Counted(message, false);
      break;
    }
  }
  fLock.Unlock();
}

int32 BMessageQueue::CountMessages() const {
  if (!fLock.Lock()) return 0;
  int32 count = static_cast<int32>(fMessages.size());
  fLock.Unlock();
  return count;
}

bool BMessageQueue::IsEmpty() const { return CountMessages() == 0; }

BMessage* BMessageQueue::FindMessage(int32 index) const {
  if (!fLock.Lock()) return nullptr;
  BMessage* found = nullptr;
  if (index >= 0 && static_cast<size_t>(index) < fMessages.size()) found = fMessages[index];
  fLock.Unlock();
  return found;
}

BMessage* BMessageQueue::FindMessage(uint32 what, int32 index) const {
  if (!fLock.Lock()) return nullptr;
  BMessage* found = nullptr;
  int32 seen = 0;
  for (BMessage* message : fMessages) {
    if (message->what != what) continue;
    // Only matching messages advance seen: for codes A, B, A and index 1 of A, the third message
    // is returned. A negative index matches nothing.
    if (seen++ == index) {
      found = message;
      break;
    }
  }
  fLock.Unlock();
  return found;
}

void BMessageQueue::Counted(const BMessage* message, bool added) {
  if (fWork == nullptr) return;
  if (added)
    fWork->Add();
  else
    fWork->Remove();
  // An input message counts in both counters, so it must leave both as well.
  if (fInputWork == nullptr || !IsInput(message)) return;
  if (added)
    fInputWork->Add();
  else
    fInputWork->Remove();
}

bool BMessageQueue::Lock() { return fLock.Lock(); }

void BMessageQueue::Unlock() { fLock.Unlock(); }

bool BMessageQueue::IsLocked() const { return fLock.IsLocked(); }

BMessage* BMessageQueue::NextMessage() {
  if (!fLock.Lock()) return nullptr;
  BMessage* message = nullptr;
  if (!fMessages.empty()) {
    message = fMessages.front();
    fMessages.pop_front();
    Counted(message, false);
  }
  fLock.Unlock();
  return message;
}
