// The token space, looper ports and the looper lock shared by the classes of
// the application kit. One process-wide mutex guards the tables; it is never
// held while waiting for anything else.
#include "AppKitPrivate.h"

#include <unordered_map>

#include "Handler.h"
#include "Looper.h"
#include "MessageQueue.h"

namespace app_private {

namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

struct Tables {
  int32 nextToken = 1;
  std::unordered_map<int32, BHandler*> handlers;
  std::unordered_map<int32, std::shared_ptr<LooperPort>> ports;
  std::unordered_map<const BLooper*, std::shared_ptr<LooperPort>> portsByLooper;
};

Tables& TheTables() {
  static Tables* tables = new Tables;  // lives as long as the process
  return *tables;
}

}  // namespace

int32 RegisterHandler(BHandler* handler) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  int32 token = t.nextToken++;
  t.handlers[token] = handler;
  return token;
}

void UnregisterHandler(int32 token) {
  std::lock_guard<std::mutex> guard(TableLock());
  TheTables().handlers.erase(token);
}

BHandler* HandlerForToken(int32 token) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = TheTables().handlers.find(token);
  return it == TheTables().handlers.end() ? nullptr : it->second;
}

int32 LooperTokenOfHandler(int32 handlerToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto it = t.handlers.find(handlerToken);
  if (it == t.handlers.end()) return -1;
  BLooper* looper = it->second->Looper();
  auto port = t.portsByLooper.find(looper);
  if (port == t.portsByLooper.end()) return -1;
  return port->second->token;
}

bool HandlerBelongsTo(int32 handlerToken, int32 looperToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto port = t.ports.find(looperToken);
  if (port == t.ports.end()) return false;
  if (handlerToken < 0) return true;
  auto it = t.handlers.find(handlerToken);
  return it != t.handlers.end() && it->second->Looper() == port->second->looper;
}

BHandler* ResolveTarget(int32 handlerToken, int32 looperToken, BLooper** looper) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto port = t.ports.find(looperToken);
  if (port == t.ports.end()) return nullptr;
  if (looper != nullptr) *looper = port->second->looper;
  if (handlerToken < 0) return nullptr;
  auto it = t.handlers.find(handlerToken);
  if (it == t.handlers.end() || it->second->Looper() != port->second->looper) return nullptr;
  return it->second;
}

void RegisterPort(int32 looperToken, const std::shared_ptr<LooperPort>& port) {
  std::lock_guard<std::mutex> guard(TableLock());
  port->token = looperToken;
  TheTables().ports[looperToken] = port;
  TheTables().portsByLooper[port->looper] = port;
}

void UnregisterPort(int32 looperToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  Tables& t = TheTables();
  auto it = t.ports.find(looperToken);
  if (it == t.ports.end()) return;
  t.portsByLooper.erase(it->second->looper);
  t.ports.erase(it);
}

std::shared_ptr<LooperPort> PortForToken(int32 looperToken) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = TheTables().ports.find(looperToken);
  return it == TheTables().ports.end() ? nullptr : it->second;
}

std::shared_ptr<LooperPort> PortForLooper(const BLooper* looper) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = TheTables().portsByLooper.find(looper);
  return it == TheTables().portsByLooper.end() ? nullptr : it->second;
}

BLooper* LooperForThreadId(thread_id thread) {
  std::lock_guard<std::mutex> guard(TableLock());
  for (auto& entry : TheTables().ports) {
    if (entry.second->thread.load() == thread) return entry.second->looper;
  }
  return nullptr;
}

status_t LockPort(LooperPort& port, bigtime_t timeout) {
  thread_id me = find_thread(NULL);
  if (port.owner.load() == me) {
    port.count.fetch_add(1);
    return B_OK;
  }
  status_t status = timeout == B_INFINITE_TIMEOUT
                        ? acquire_sem(port.lockSem)
                        : acquire_sem_etc(port.lockSem, 1, B_RELATIVE_TIMEOUT, timeout);
  if (status == B_WOULD_BLOCK) status = B_TIMED_OUT;
  if (status != B_OK) return status == B_TIMED_OUT ? B_TIMED_OUT : B_BAD_VALUE;
  port.count.store(1);
  port.owner.store(me);
  return B_OK;
}

void UnlockPort(LooperPort& port) {
  if (port.owner.load() != find_thread(NULL)) return;
  if (port.count.fetch_sub(1) == 1) {
    port.owner.store(-1);
    release_sem(port.lockSem);
  }
}

status_t PostToPort(LooperPort& port, BMessage* message) {
  std::shared_lock<std::shared_mutex> gate(port.gate);
  if (!port.open) {
    gate.unlock();
    delete message;
    return B_BAD_VALUE;
  }
  port.queue->AddMessage(message);
  release_sem(port.wake);
  return B_OK;
}

}  // namespace app_private
