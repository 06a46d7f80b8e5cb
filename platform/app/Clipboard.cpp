// BClipboard: an in-process store of committed clipboard data per name. On a
// display that shares the desktop's clipboard, the system clipboard's
// "text/plain" is also the desktop's: a commit holding text puts it there,
// and text another program put there since is found by the next Lock.
// Data beyond text goes there too: a committed picture (an archived
// bitmap) is offered to other programs as PNG, and any such data as the
// whole flattened message, so that another program of this system gets the
// very message (objects stay objects); a picture or such a message another
// program put there is what the next Lock finds.
#include "Clipboard.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Bitmap.h"
#include "DataIO.h"
#include "Display.h"
#include "Message.h"
#include "private/ImageCodecs.h"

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
  // The data beyond text last taken from another program, as it came.
  std::string desktopData;
};

// The clipboard that is shared with the desktop.
const char kSystemClipboard[] = "system";
const char kTextType[] = "text/plain";
// How the desktop's clipboard names the data beyond text: the whole
// message in its flattened form, and pictures.
const char kMessageTarget[] = "application/x-vandoral-clipboard-message";
const char kPictureTarget[] = "image/png";
const char kDesktopTextTarget[] = "text/plain;charset=utf-8";

// Whether the message is a copied picture: an archived bitmap.
bool IsPicture(const BMessage& data) {
  const char* className = nullptr;
  return data.what == B_ARCHIVED_OBJECT && data.FindString("class", &className) == B_OK &&
         std::strcmp(className, "BBitmap") == 0;
}

// The PNG file of a copied picture; empty when the archive holds no bitmap.
std::string PictureAsPng(const BMessage& data) {
  BMessage archive(data);
  BBitmap bitmap(&archive);
  BMallocIO file;
  if (bitmap.InitCheck() != B_OK || translation_detail::EncodePng(&bitmap, &file) != B_OK)
    return std::string();
  return std::string(static_cast<const char*>(file.Buffer()), file.BufferLength());
}

// What a commit offers on the desktop's clipboard besides what its text
// does: nothing for a message of text alone (or an empty one), which keeps
// to the display's text clipboard.
std::vector<std::pair<std::string, std::string>> DesktopOffer(const BMessage& data) {
  const void* text = nullptr;
  ssize_t textSize = 0;
  const bool hasText = data.FindData(kTextType, B_MIME_TYPE, &text, &textSize) == B_OK;
  const bool picture = IsPicture(data);
  if (!picture && (hasText || data.IsEmpty())) return {};
  std::vector<std::pair<std::string, std::string>> offer;
  std::string flat(static_cast<size_t>(data.FlattenedSize()), '\0');
  if (data.Flatten(&flat[0], static_cast<ssize_t>(flat.size())) == B_OK)
    offer.emplace_back(kMessageTarget, std::move(flat));
  if (picture) {
    std::string png = PictureAsPng(data);
    if (!png.empty()) offer.emplace_back(kPictureTarget, std::move(png));
  }
  if (hasText)
    offer.emplace_back(kDesktopTextTarget,
                       std::string(static_cast<const char*>(text), static_cast<size_t>(textSize)));
  return offer;
}

// The message for data another program offered: the message itself from
// one of this system's programs, an archived bitmap for a picture. False
// when the bytes make neither.
bool MessageFromDesktop(const std::string& type, const std::string& bytes, BMessage* message) {
  if (type == kMessageTarget)
    return message->Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())) == B_OK;
  status_t status = B_OK;
  std::unique_ptr<BBitmap> bitmap(translation_detail::DecodePng(
      reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), &status));
  if (bitmap == nullptr) return false;
  message->MakeEmpty();
  message->what = B_ARCHIVED_OBJECT;
  return bitmap->Archive(message) == B_OK;
}

std::mutex gStoreLock;

std::map<std::string, Store>& Stores() {
  static std::map<std::string, Store>* stores = new std::map<std::string, Store>;
  return *stores;
}

// When the desktop's clipboard text changed since this program last set or
// took it, the system clipboard becomes a message holding just that text;
// answers the watchers to tell. A picture or a message another program of
// this system offers there comes first: when it changed, the system
// clipboard becomes it; while it is there, the text beside it is not taken.
std::vector<BMessenger> TakeFromDesktop(const std::string& name) {
  Display* display = Display::Existing();
  if (name != kSystemClipboard || display == nullptr) return {};
  std::string type;
  std::string bytes;
  if (display->DesktopClipboardData({kMessageTarget, kPictureTarget}, &type, &bytes)) {
    // This program's own offer: nothing new, and no text to take (what
    // the display's text clipboard reports meanwhile is older).
    if (type.empty()) return {};
    BMessage message;
    std::string seen = type + '\n' + bytes;
    {
      std::lock_guard<std::mutex> guard(gStoreLock);
      if (Stores()[name].desktopData == seen) return {};
    }
    if (!MessageFromDesktop(type, bytes, &message)) return {};
    std::lock_guard<std::mutex> guard(gStoreLock);
    Store& store = Stores()[name];
    store.desktopData = std::move(seen);
    // Text put there after this is new, whatever text was there before.
    store.desktopKnown = false;
    store.data = message;
    store.count++;
    store.source = BMessenger();
    return store.watchers;
  }
  std::string text;
  if (!display->DesktopClipboardText(&text)) return {};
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
    Tell(TakeFromDesktop(fName));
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
  Display* display =
      std::strcmp(fName, kSystemClipboard) == 0 ? Display::Existing() : nullptr;
  std::vector<std::pair<std::string, std::string>> offer;
  if (display != nullptr) offer = DesktopOffer(*fData);
  const bool hasText = fData->HasData(kTextType, B_MIME_TYPE);
  {
    std::lock_guard<std::mutex> guard(gStoreLock);
    Store& store = Stores()[fName];
    if (failIfChanged && store.count != fCount) return B_ERROR;
    store.data = *fData;
    store.count++;
    store.source = BMessenger();
    // Whatever another program offers next is new to this program.
    store.desktopData.clear();
    fCount = store.count;
    watchers = store.watchers;
    const void* text = nullptr;
    ssize_t size = 0;
    if (display != nullptr && offer.empty() &&
        fData->FindData(kTextType, B_MIME_TYPE, &text, &size) == B_OK) {
      store.desktopKnown = true;
      store.desktopText.assign(static_cast<const char*>(text), static_cast<size_t>(size));
      display->SetDesktopClipboardText(store.desktopText);
    }
  }
  // The display waits for the desktop to take the offer: outside the
  // store's lock, which its answers to other programs do not need.
  if (display != nullptr) {
    if (!offer.empty())
      display->OfferDesktopClipboardData(offer);
    else if (!hasText)
      display->WithdrawDesktopClipboardData();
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
