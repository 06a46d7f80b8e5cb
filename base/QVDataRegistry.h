// QVDataRegistry: the process-wide table of attributes, each with its chain
// of subscribers (newest first) and the semaphore that guards their values.
// The single instance is qv_registry, NULL while no attribute exists.
#ifndef QVDATAREGISTRY_H
#define QVDATAREGISTRY_H

#include "Locker.h"
#include "QVList.h"
#include "SupportDefs.h"

class QVDataSubscriber;

struct qv_data_registry_entry {
  char name[32];
  QVDataSubscriber* first;  // the newest subscriber
  uint32 semaphore;
};

class QVDataRegistry {
public:
  QVDataRegistry();
  virtual ~QVDataRegistry();

  QVDataRegistry(const QVDataRegistry&) = delete;
  QVDataRegistry& operator=(const QVDataRegistry&) = delete;

  // The registry lock, recursive per thread. An empty registry whose last
  // attribute went away is destroyed (and qv_registry cleared) when the
  // last holder of the lock lets it go, never under a holder's feet.
  bool DR_Lock();
  void DR_Unlock();

  // The operations below expect the registry lock held.
  int32 DR_Subscribe(QVDataSubscriber* subscriber, bool notify);
  int32 DR_UnSubscribe(QVDataSubscriber* subscriber);
  bool DR_SubscriberSubscribed(QVDataSubscriber* subscriber);
  int32 DR_UnSubscribeAllExceptServer(const char* name);
  int32 DR_CountAttributes();
  // Copies the name (up to 32 bytes) into `buffer`; -1 for a bad index.
  int32 DR_AttributeAt(int32 index, char* buffer);

  // Internal: the registry locked, made first when `create` is set; NULL
  // when there is none (or it cannot be made or locked).
  static QVDataRegistry* ds_Enter(bool create);
  // Internal: destroy the registry once it is let go, if still empty.
  void ds_RetireWhenEmpty();

private:
  qv_data_registry_entry* FindEntry(const char* name, int32* index = NULL);

  QVList<qv_data_registry_entry*> fEntries;
  BLocker fLock;
  int32 fUsers;        // lock holders and waiters; guarded by the gate
  bool fRetire;        // guarded by the gate
};

extern QVDataRegistry* qv_registry;

#endif
