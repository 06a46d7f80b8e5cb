#include "ParlecBroadcasts.h"

#include <initializer_list>
#include <mutex>
#include <vector>

#include "Application.h"
#include "Message.h"
#include "Messenger.h"
#include "Window.h"

namespace {

std::mutex gTestsLock;
std::function<bool(BWindow*)> gTests[kReceiverKinds];

// Posts a copy of `message` once per kind a window is of, to every window
// of the application. Windows are reached through the application's list
// and locked before they are looked at (a window that went meanwhile fails
// its lock), and the messages go through messengers once the locks are
// released, so no pointer is used after its window could have gone.
void Broadcast(std::initializer_list<ParlecReceiverKind> kinds, const BMessage& message) {
  if (be_app == nullptr) return;
  std::vector<std::function<bool(BWindow*)>> tests;
  {
    std::lock_guard<std::mutex> hold(gTestsLock);
    for (ParlecReceiverKind kind : kinds) tests.push_back(gTests[kind]);
  }
  std::vector<BMessenger> targets;
  for (int32 i = 0; i < be_app->CountWindows(); i++) {
    BWindow* window = be_app->WindowAt(i);
    if (window == nullptr || !window->Lock()) continue;
    for (const auto& test : tests)
      if (test && test(window)) targets.push_back(BMessenger(window));
    window->Unlock();
  }
  for (const BMessenger& target : targets) {
    BMessage copy(message);
    target.SendMessage(&copy);
  }
}

BMessage StatusMessage(uint32 code, int8 status) {
  BMessage message(code);
  message.AddInt8("status", status);
  return message;
}

}  // namespace

void set_receiver_test(ParlecReceiverKind kind, std::function<bool(BWindow*)> test) {
  if (kind < 0 || kind >= kReceiverKinds) return;
  std::lock_guard<std::mutex> hold(gTestsLock);
  gTests[kind] = std::move(test);
}

void reset_receiver_tests() {
  std::lock_guard<std::mutex> hold(gTestsLock);
  for (auto& test : gTests) test = nullptr;
}

void update_addressbooks(int8 status) {
  Broadcast({kReceiverSaisieFilter, kReceiverSaisieAdresse, kReceiverPrefs},
            StatusMessage('upab', status));
}

void update_signatures(int8 status) {
  Broadcast({kReceiverWriter, kReceiverSaisieFilter, kReceiverSaisieMailAccount,
             kReceiverSaisieNewsAccount},
            StatusMessage('upsi', status));
}

void update_accounts(int8 status_mail, int8 status_news) {
  BMessage message('upac');
  message.AddInt8("status_mail", status_mail);
  message.AddInt8("status_news", status_news);
  Broadcast({kReceiverWriter, kReceiverSaisieFilter, kReceiverMails}, message);
}

void update_stationery(int8 status) {
  Broadcast({kReceiverPrefs, kReceiverAutoReply, kReceiverAutoForward, kReceiverAutoRedirect},
            StatusMessage('upst', status));
}

void update_mail(entry_ref old_ref, entry_ref new_ref, int8 status) {
  BMessage message('upma');
  message.AddRef("ref_ancienne", &old_ref);
  message.AddRef("ref_nouvelle", &new_ref);
  message.AddInt8("status", status);
  Broadcast({kReceiverViewer, kReceiverWriter}, message);
}

void update_labels(int8 status) {
  Broadcast({kReceiverSaisieFilter}, StatusMessage('upla', status));
}

void broadcast_code(ParlecReceiverKind kind, uint32 code) {
  if (kind < 0 || kind >= kReceiverKinds) return;
  Broadcast({kind}, BMessage(code));
}

void broadcast_message(ParlecReceiverKind kind, const BMessage& message) {
  if (kind < 0 || kind >= kReceiverKinds) return;
  Broadcast({kind}, message);
}
