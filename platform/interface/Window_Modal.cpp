// Modal and floating windows: which windows a shown modal window blocks.
// The shown modal windows and every subset are kept here by window token,
// under one lock, so that a window asks about the others without touching
// windows that other threads may be deleting.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "DisplayWindow.h"
#include "Messenger.h"
#include "Window.h"

namespace {

struct ShownModal {
  int32 token;
  window_feel feel;
  int64 order;  // later shown modal windows lie above earlier ones
};

struct ShownFloater {
  int32 token;
  window_feel feel;
  BMessenger messenger;
};

// The lists are never destroyed: a window thread that is still closing
// while the program exits may take them after static objects are gone.
std::mutex gModalLock;
std::vector<ShownModal>& gShownModals = *new std::vector<ShownModal>;
std::vector<ShownFloater>& gShownFloaters = *new std::vector<ShownFloater>;
// subset window -> its members
std::map<int32, std::vector<int32>>& gSubsets = *new std::map<int32, std::vector<int32>>;
int64 gShowCount = 0;

bool IsModalFeel(window_feel feel) {
  return feel == B_MODAL_APP_WINDOW_FEEL || feel == B_MODAL_SUBSET_WINDOW_FEEL ||
         feel == B_MODAL_ALL_WINDOW_FEEL;
}

bool IsFloatingFeel(window_feel feel) {
  return feel == B_FLOATING_APP_WINDOW_FEEL || feel == B_FLOATING_SUBSET_WINDOW_FEEL ||
         feel == B_FLOATING_ALL_WINDOW_FEEL;
}

bool IsSubsetFeel(window_feel feel) {
  return feel == B_MODAL_SUBSET_WINDOW_FEEL || feel == B_FLOATING_SUBSET_WINDOW_FEEL;
}

// Whether `member` is in the subset of the window `subset`; under gModalLock.
bool InSubset(int32 subset, int32 member) {
  auto it = gSubsets.find(subset);
  return it != gSubsets.end() &&
         std::find(it->second.begin(), it->second.end(), member) != it->second.end();
}

}  // namespace

status_t BWindow::AddToSubset(BWindow* window) {
  if (window == nullptr || window == this || !IsSubsetFeel(fFeel)) return B_BAD_VALUE;
  std::lock_guard<std::mutex> guard(gModalLock);
  std::vector<int32>& members = gSubsets[_Token()];
  if (std::find(members.begin(), members.end(), window->_Token()) == members.end())
    members.push_back(window->_Token());
  return B_OK;
}

status_t BWindow::RemoveFromSubset(BWindow* window) {
  if (window == nullptr || !IsSubsetFeel(fFeel)) return B_BAD_VALUE;
  std::lock_guard<std::mutex> guard(gModalLock);
  auto it = gSubsets.find(_Token());
  if (it == gSubsets.end()) return B_BAD_VALUE;
  auto member = std::find(it->second.begin(), it->second.end(), window->_Token());
  if (member == it->second.end()) return B_BAD_VALUE;
  it->second.erase(member);
  return B_OK;
}

status_t BWindow::SetFeel(window_feel feel) {
  if (!IsModalFeel(feel) && !IsFloatingFeel(feel) && feel != B_NORMAL_WINDOW_FEEL)
    return B_BAD_VALUE;
  if (feel == fFeel) return B_OK;
  if (!IsSubsetFeel(feel)) {
    std::lock_guard<std::mutex> guard(gModalLock);
    gSubsets.erase(_Token());
  }
  fFeel = feel;
  if (fDisplayWindow) fDisplayWindow->SetFeel(static_cast<int32>(feel));
  if (!IsHidden()) {
    ModalShown(true);
    if (IsFloatingFeel(feel) && fDisplayWindow) fDisplayWindow->Raise();
  }
  return B_OK;
}

status_t BWindow::SetLook(window_look look) {
  switch (look) {
    case B_BORDERED_WINDOW_LOOK:
    case B_NO_BORDER_WINDOW_LOOK:
    case B_TITLED_WINDOW_LOOK:
    case B_DOCUMENT_WINDOW_LOOK:
    case B_MODAL_WINDOW_LOOK:
    case B_FLOATING_WINDOW_LOOK: break;
    default: return B_BAD_VALUE;
  }
  if (look == fLook) return B_OK;
  fLook = look;
  if (fDisplayWindow) fDisplayWindow->SetLook(static_cast<int32>(look));
  return B_OK;
}

void BWindow::ModalShown(bool shown, bool gone) {
  std::lock_guard<std::mutex> guard(gModalLock);
  const int32 token = _Token();
  gShownModals.erase(std::remove_if(gShownModals.begin(), gShownModals.end(),
                                    [token](const ShownModal& m) { return m.token == token; }),
                     gShownModals.end());
  if (shown && IsModalFeel(fFeel)) gShownModals.push_back(ShownModal{token, fFeel, ++gShowCount});
  gShownFloaters.erase(std::remove_if(gShownFloaters.begin(), gShownFloaters.end(),
                                      [token](const ShownFloater& f) { return f.token == token; }),
                       gShownFloaters.end());
  if (shown && IsFloatingFeel(fFeel))
    gShownFloaters.push_back(ShownFloater{token, fFeel, BMessenger(this)});
  if (gone) {
    // A window that goes away leaves every subset, its own included.
    gSubsets.erase(token);
    for (auto& subset : gSubsets)
      subset.second.erase(std::remove(subset.second.begin(), subset.second.end(), token),
                          subset.second.end());
  }
}

bool BWindow::IsBlockedByModal() const {
  std::lock_guard<std::mutex> guard(gModalLock);
  const int32 token = _Token();
  // A shown modal window is blocked only by modal windows shown after it.
  // A floating subset window that holds a modal window in its subset
  // floats over it and serves it (a colour picker that a dialog opened for
  // one of its fields): it lies with that window, which leaves it usable,
  // as do the modal windows shown before it.
  const bool serves = fFeel == B_FLOATING_SUBSET_WINDOW_FEEL;
  int64 ownOrder = -1;
  for (const ShownModal& m : gShownModals)
    if (m.token == token || (serves && InSubset(token, m.token)))
      ownOrder = std::max(ownOrder, m.order);
  for (const ShownModal& m : gShownModals) {
    if (m.token == token || m.order < ownOrder) continue;
    if (serves && InSubset(token, m.token)) continue;
    const bool covers = m.feel != B_MODAL_SUBSET_WINDOW_FEEL || InSubset(m.token, token);
    if (covers) return true;
  }
  return false;
}

void BWindow::RaiseFloaters() {
  if (IsFloatingFeel(fFeel)) return;
  // A modal window stands over the program's floating windows; only those
  // whose subset holds it float over it.
  const bool modal = IsModalFeel(fFeel);
  std::vector<BMessenger> raise;
  {
    std::lock_guard<std::mutex> guard(gModalLock);
    const int32 token = _Token();
    for (const ShownFloater& floater : gShownFloaters) {
      const bool subset = floater.feel == B_FLOATING_SUBSET_WINDOW_FEEL;
      if (modal ? subset && InSubset(floater.token, token)
                : !subset || InSubset(floater.token, token))
        raise.push_back(floater.messenger);
    }
  }
  // Posted, not done here: each floating window talks to its display
  // window from its own thread, and one that is gone meanwhile gets nothing.
  for (BMessenger& messenger : raise) messenger.SendMessage(interface_private::kRaiseFloating);
}
