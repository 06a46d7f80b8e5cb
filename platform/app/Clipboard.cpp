// BClipboard: an in-process store of committed clipboard data per name. On a
// display that shares the desktop's clipboard, the system clipboard's
// "text/plain" is also the desktop's: a commit holding text puts it there,
// and text another program put there since is found by the next Lock.
#include "Clipboard.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AppKitPrivate.h"
#include "Display.h"
#include "Message.h"

BClipboard* be_clipboard = nullptr;

namespace {

struct Store {
  BMessage data;
  uint32 count = 0;
  BMessenger source;
  std::vector<BMessenger> watchers;
  // The desktop's clipboard text as this program last set or took it.
  bool desktopKnown = false;
  std::string desktopText;
};

// The clipboard that is shared with the desktop.
const char kSystemClipboard[] = "system";
const char kTextType[] = "text/plain";

std::mutex gStoreLock;

std::map<std::string, Store>& Stores() {
  static std::map<std::string, Store>* stores = new std::map<std::string, Store>;
  return *stores;
}

// When the desktop's clipboard text changed since this program last set or
// took it, the system clipboard becomes a message holding just that text;
// answers the watchers to tell.
std::vector<BMessenger> TakeDesktopText(const std::string& name) {
  Display* display = Display::Existing();
  std::string text;
  if (name != kSystemClipboard || display == nullptr || !display->DesktopClipboardText(&text))
    return {};
  std::lock_guard<std::mutex> guard(gStoreLock);
  Store& store = Stores()[name];
  if (store.desktopKnown && store.desktopText == text) return {};
  store.desktopKnown = true;
  store.desktopText = text;
  store.data.MakeEmpty();
  store.data.what = 0;
  store.data.AddData(kTextType, B_MIME_TYPE, text.data(), static_cast<ssize_t>(text.size()));
  store.count++;
  store.source = BMessenger();
  return store.watchers;
}

void Tell(const std::vector<BMessenger>& watchers) {
  for (const BMessenger& watcher : watchers) watcher.SendMessage(B_CLIPBOARD_CHANGED);
}

}  // namespace

namespace app_private {
void ResetClipboards() {
  std::lock_guard<std::mutex> guard(gStoreLock);
  Stores().clear();
}
}  // namespace app_private

BClipboard::BClipboard(const char* name, bool)
    : fName(strdup(name != nullptr ? name : "system")), fData(new BMessage), fLock("clipboard"),
      fCount(0) {}

BClipboard::~BClipboard() {
  delete fData;
  free(fName);
}

const char* BClipboard::Name() const { return fName; }

uint32 BClipboard::LocalCount() const { return fCount; }

uint32 BClipboard::SystemCount() const {
  std::lock_guard<std::mutex> guard(gStoreLock);
  return Stores()[fName].count;
}

status_t BClipboard::StartWatching(BMessenger target) {
  if (!target.IsValid()) return B_BAD_VALUE;
  std::lock_guard<std::mutex> guard(gStoreLock);
  Stores()[fName].watchers.push_back(target);
  return B_OK;
}

status_t BClipboard::StopWatching(BMessenger target) {
  std::lock_guard<std::mutex> guard(gStoreLock);
  auto& watchers = Stores()[fName].watchers;
  for (auto it = watchers.begin(); it != watchers.end(); ++it) {
    if (*it == target) {
      watchers.erase(it);
      return B_OK;
    }
  }
  return B_BAD_VALUE;
}

bool BClipboard::Lock() {
  if (!fLock.Lock()) return false;
  if (fLock.CountLocks() == 1) {
    Tell(TakeDesktopText(fName));
    Revert();
  }
  return true;
}

void BClipboard::Unlock() { fLock.Unlock(); }

bool BClipboard::IsLocked() const { return fLock.IsLocked(); }

status_t BClipboard::Clear() {
  if (!IsLocked()) return B_NOT_ALLOWED;
  fData->MakeEmpty();
  fData->what = 0;
  return B_OK;
}

status_t BClipboard::Commit() { return Commit(false); }

status_t BClipboard::Commit(bool failIfChanged) {
  if (!IsLocked()) return B_NOT_ALLOWED;
  std::vector<BMessenger> watchers;
  {
    std::lock_guard<std::mutex> guard(gStoreLock);
    Store& store = Stores()[fName];
    if (failIfChanged && store.count != fCount) return B_ERROR;
    store.data = *fData;
    store.count++;
    store.source = BMessenger();
    fCount = store.count;
    watchers = store.watchers;
    const void* text = nullptr;
    ssize_t size = 0;
    Display* display = Display::Existing();
    if (display != nullptr && std::strcmp(fName, kSystemClipboard) == 0 &&
        fData->FindData(kTextType, B_MIME_TYPE, &text, &size) == B_OK) {
      store.desktopKnown = true;
      store.desktopText.assign(static_cast<const char*>(text), static_cast<size_t>(size));
      display->SetDesktopClipboardText(store.desktopText);
    }
  }
  Tell(watchers);
  return B_OK;
}

status_t BClipboard::Revert() {
  if (!IsLocked()) return B_NOT_ALLOWED;
  std::lock_guard<std::mutex> guard(gStoreLock);
  Store& store = Stores()[fName];
  *fData = store.data;
  fCount = store.count;
  return B_OK;
}

BMessenger BClipboard::DataSource() const {
  std::lock_guard<std::mutex> guard(gStoreLock);
  return Stores()[fName].source;
}

BMessage* BClipboard::Data() const { return IsLocked() ? fData : nullptr; }
