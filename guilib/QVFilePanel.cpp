// The file panel wrapper: panels are created one at a time under one lock
// for the whole program.
#include "QVFilePanel.h"

#include <mutex>

#include "Entry.h"
#include "Messenger.h"

namespace {
// Owns a BFilePanel and forwards calls to it, with construction serialised by the mutex returned
// here. The mutex is a local static, so it is set up at the first call, even when several threads
// arrive together.
std::mutex& CreationLock()
{
  static std::mutex lock;
  return lock;
}
}  // namespace

QVFilePanel::QVFilePanel(file_panel_mode mode, BMessenger* target, entry_ref* directory,
                         uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                         BRefFilter* filter, bool modal, bool hideWhenDone)
{
  // Held until the constructor ends, so a second thread waits for the whole panel to be built. The
  // forwarding methods below do not take this lock.
  std::lock_guard<std::mutex> guard(CreationLock());
  fPanel = new BFilePanel(mode, target, directory, nodeFlavors, allowMultipleSelection, message,
                          filter, modal, hideWhenDone);
}

QVFilePanel::~QVFilePanel()
{
  // The wrapper owns the panel, so pointers obtained from Window() must not be used after this.
  delete fPanel;
}

void QVFilePanel::Show() { fPanel->Show(); }
void QVFilePanel::Hide() { fPanel->Hide(); }
bool QVFilePanel::IsShowing() const { return fPanel->IsShowing(); }
void QVFilePanel::SetRefFilter(BRefFilter* filter) { fPanel->SetRefFilter(filter); }
void QVFilePanel::SetSaveText(const char* text) { fPanel->SetSaveText(text); }
void QVFilePanel::SetPanelDirectory(BEntry* entry) { fPanel->SetPanelDirectory(entry); }
BWindow* QVFilePanel::Window() const { return fPanel->Window(); }
void QVFilePanel::SetMessage(BMessage* message) { fPanel->SetMessage(message); }
void QVFilePanel::SetTarget(BMessenger target) { fPanel->SetTarget(target); }
