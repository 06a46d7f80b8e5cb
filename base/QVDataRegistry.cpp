// QVDataRegistry: the attribute table, joining and leaving, and the life of
// the single registry.
//
// Locks: the gate (a process-wide mutex) guards qv_registry, its creation
// and destruction and the count of threads that hold or wait for the
// registry lock; it is never held while waiting. The registry lock guards
// the table and the chains. An attribute's semaphore guards its values.
#include "QVDataRegistry.h"

#include <cstring>
#include <mutex>
#include <new>

#include "QVDataSubscriber.h"
#include "QVSemaphore.h"

// Keeps the attributes by name and manages the life of the table itself. A subscriber enters
// through ds_Enter, which returns the registry counted and locked; DR_Subscribe then makes or
// joins an entry and hands over its semaphore, DR_UnSubscribe unlinks, and DR_Unlock drops the
// count and may destroy the registry. Every successful lock needs its own DR_Unlock, because
// fUsers counts nested locks too.
QVDataRegistry* qv_registry = nullptr;

namespace {
std::mutex gGate;
}  // namespace

QVDataRegistry::QVDataRegistry()
    : fEntries(nullptr, 20), fLock("QVDataRegistry"), fUsers(0), fRetire(false) {}

QVDataRegistry::~QVDataRegistry() {
  while (fEntries.CountItems() > 0) {
    qv_data_registry_entry* entry = fEntries.RemoveItem(0);
    QVSemaphore::Delete(entry->semaphore);
    delete entry;
  }
}

QVDataRegistry* QVDataRegistry::ds_Enter(bool create) {
  QVDataRegistry* registry;
  {
    std::lock_guard<std::mutex> gate(gGate);
    if (qv_registry == nullptr && create) qv_registry = new (std::nothrow) QVDataRegistry;
    registry = qv_registry;
    if (registry == nullptr) return nullptr;
    // Counted before the gate opens: from here on DR_Unlock in another thread cannot destroy the
    // registry while this one waits for the lock.
    registry->fUsers++;
  }
  if (registry->fLock.Lock()) return registry;
  std::lock_guard<std::mutex> gate(gGate);
  registry->fUsers--;
  return nullptr;
}

bool QVDataRegistry::DR_Lock() {
  {
    std::lock_guard<std::mutex> gate(gGate);
    // The count is raised through the object itself, so the caller must know that the registry
    // still exists; ds_Enter is the way in without that knowledge.
    fUsers++;
  }
  if (fLock.Lock()) return true;
  std::lock_guard<std::mutex> gate(gGate);
  fUsers--;
  return false;
}

void QVDataRegistry::DR_Unlock() {
  bool destroy = false;
  {
    std::lock_guard<std::mutex> gate(gGate);
    if (!fLock.IsLocked()) return;
    fLock.Unlock();
    fUsers--;
    // Example: a caller holds the lock (1) and DS_UnSubscribe enters again (2). When the last
    // attribute leaves, the inner unlock gives 1 and the registry stays; the caller's own unlock
    // gives 0 and destroys it.
    if (fUsers == 0 && fRetire) {
      fRetire = false;
      // Another thread may have added an attribute after the request to retire, so the table is
      // looked at again.
      if (fEntries.CountItems() == 0) {
        if (qv_registry == this) qv_registry = nullptr;
        destroy = true;
      }
    }
  }
  if (destroy) delete this;
}

void QVDataRegistry::ds_RetireWhenEmpty() {
  std::lock_guard<std::mutex> gate(gGate);
  // Only records the wish; DR_Unlock acts on it. A call with attributes present cancels an earlier
  // request.
  fRetire = fEntries.CountItems() == 0;
}

qv_data_registry_entry* QVDataRegistry::FindEntry(const char* name, int32* index) {
  if (name == nullptr) return nullptr;
  for (int32 i = 0; i < fEntries.CountItems(); i++) {
    qv_data_registry_entry* entry = fEntries.ItemAt(i);
    // Entry names hold at most 31 characters and a zero, as do subscriber names, so comparing the
    // full 32 bytes is exact.
    if (strncmp(entry->name, name, sizeof entry->name) == 0) {
      if (index != nullptr) *index = i;
      return entry;
    }
  }
  return nullptr;
}

int32 QVDataRegistry::DR_Subscribe(QVDataSubscriber* sub, bool notify) {
  if (sub == nullptr || sub->IsDetached() || sub->fName == nullptr) return -1;
  qv_data_registry_entry* entry = FindEntry(sub->fName);
  if (entry == nullptr) {
    entry = new (std::nothrow) qv_data_registry_entry;
    if (entry == nullptr) return -1;
    memset(entry->name, 0, sizeof entry->name);
    strncpy(entry->name, sub->fName, sizeof entry->name - 1);
    entry->first = sub;
    entry->semaphore = QVSemaphore::Create(1, entry->name);
    if (entry->semaphore == 0 || !fEntries.AddItem(entry)) {
      if (entry->semaphore != 0) QVSemaphore::Delete(entry->semaphore);
      delete entry;
      return -1;
    }
    sub->fNext = nullptr;
    sub->fPrevious = nullptr;
    sub->fSemaphore = entry->semaphore;
  } else {
    // Holds off setters while the values and the chain change. The joiner is not linked yet, so
    // nobody propagates to it.
    if (QVSemaphore::Acquire(entry->semaphore, -1) != QV_ACQUIRE_OK) return -1;
    uint32 role = sub->Role();
    if (role <= 1 && sub->JoinRule() == 0) {
      // Take over the values of the newest peer that gives them away.
      for (QVDataSubscriber* peer = entry->first; peer != nullptr; peer = peer->fNext) {
        uint32 peerRole = peer->Role();
        if (peerRole == 0 || peerRole == 2) {
          peer->ds_DoAppUpdateSub(sub, DS_ALL_DATA, notify);
          break;
        }
      }
    }
    sub->fSemaphore = entry->semaphore;
    sub->fNext = entry->first;
    if (entry->first != nullptr) entry->first->fPrevious = sub;
    sub->fPrevious = nullptr;
    entry->first = sub;
    // Must follow the linking: ds_DoAppUpdate finds the peers through the joiner's own links, and
    // it needs the semaphore still held.
    if (role <= 1 && sub->JoinRule() == 1) sub->ds_DoAppUpdate(DS_ALL_DATA, notify);
    QVSemaphore::Release(entry->semaphore);
  }
  sub->DS_Subscribed(true);
  return 0;
}

int32 QVDataRegistry::DR_UnSubscribe(QVDataSubscriber* sub) {
  if (sub == nullptr || sub->IsDetached() || sub->fSemaphore == 0) return -1;
  // Kept in a local because the subscriber's field is cleared before the release.
  uint32 semaphore = sub->fSemaphore;
  if (QVSemaphore::Acquire(semaphore, -1) != QV_ACQUIRE_OK) return -1;
  int32 index = -1;
  qv_data_registry_entry* entry = FindEntry(sub->fName, &index);
  if (entry == nullptr) {
    QVSemaphore::Release(semaphore);
    return -1;
  }
  // True unless the subscriber is alone in the chain. With C, B, A and B leaving, C's fNext
  // becomes A and A's fPrevious becomes C.
  if (entry->first != sub || sub->fNext != nullptr) {
    if (entry->first == sub) entry->first = sub->fNext;
    if (sub->fPrevious != nullptr) sub->fPrevious->fNext = sub->fNext;
    if (sub->fNext != nullptr) sub->fNext->fPrevious = sub->fPrevious;
    sub->fNext = nullptr;
    sub->fPrevious = nullptr;
    sub->fSemaphore = 0;
    QVSemaphore::Release(semaphore);
    sub->DS_Subscribed(false);
    return 0;
  }
  // The last subscriber: the attribute and its value go away.
  fEntries.RemoveItem(index);
  QVSemaphore::Delete(semaphore);
  delete entry;
  sub->fSemaphore = 0;
  sub->DS_Subscribed(false);
  return 0;
}

bool QVDataRegistry::DR_SubscriberSubscribed(QVDataSubscriber* sub) {
  if (sub == nullptr || sub->IsDetached()) return false;
  qv_data_registry_entry* entry = FindEntry(sub->fName);
  if (entry == nullptr) return false;
  for (QVDataSubscriber* s = entry->first; s != nullptr; s = s->fNext) {
    if (s == sub) return true;
  }
  return false;
}

int32 QVDataRegistry::DR_UnSubscribeAllExceptServer(const char* name) {
  qv_data_registry_entry* entry = FindEntry(name);
  if (entry == nullptr) return 0;
  QVDataSubscriber* sub = entry->first;
  while (sub != nullptr) {
    // Read the successor first: leaving unlinks the subscriber (and the
    // last one leaving frees the entry).
    QVDataSubscriber* next = sub->fNext;
    // Locks the registry a second time; the caller's own lock keeps the registry alive even when
    // the last attribute goes.
    if (!sub->IsServer()) sub->DS_UnSubscribe();
    sub = next;
  }
  return 0;
}

int32 QVDataRegistry::DR_CountAttributes() { return fEntries.CountItems(); }

int32 QVDataRegistry::DR_AttributeAt(int32 index, char* buffer) {
  if (index < 0 || index >= fEntries.CountItems() || buffer == nullptr) return -1;
  // Copies the whole field, so the buffer must have room for 32 bytes; the result is
  // zero-terminated.
  memcpy(buffer, fEntries.ItemAt(index)->name, sizeof fEntries.ItemAt(index)->name);
  return 0;
}
