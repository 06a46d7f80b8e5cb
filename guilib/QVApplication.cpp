// The toolkit's application: owner of the settings and the catalog, and
// relay of the settings-changed message to every window.
#include "QVApplication.h"

#include <vector>

#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "QVLocale.h"
#include "QVPreferences.h"
#include "QVWindow.h"
#include "Window.h"

QVApplication::QVApplication(const char* signature, const char* catalog)
    : BApplication(signature)
{
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  if (qv_locale == nullptr) qv_locale = new QVLocale(catalog, nullptr);
}

QVApplication::QVApplication(const char* signature, const char* catalog, uint32 launchFlags,
                             status_t* error)
    : BApplication(signature, launchFlags, error)
{
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  if (qv_locale == nullptr) qv_locale = new QVLocale(catalog, nullptr);
}

QVApplication::~QVApplication()
{
  // Windows still open at this point would go on drawing with the settings
  // and the catalog that are about to be deleted: they are closed first.
  QuitEveryWindow();
  QVLocale* locale = qv_locale;
  qv_locale = nullptr;
  delete locale;
  QVPreferences* preferences = qv_preferences;
  qv_preferences = nullptr;
  delete preferences;
}

void QVApplication::QuitEveryWindow()
{
  // Quitting one window may delete others (a window that owns file panels),
  // and a window may quit on its own thread at any time: each is reached
  // through a messenger made from the window as a looper (which reads
  // nothing from the window itself), and that messenger fails to lock a
  // window that has gone meanwhile instead of touching freed memory. A
  // window that is still going away (or that a quitting one opened) is
  // looked for again after a pause.
  for (int32 tries = 0; CountWindows() > 0 && tries < 1000; tries++) {
    std::vector<BMessenger> windows;
    for (int32 i = 0; i < CountWindows(); i++) {
      if (BWindow* window = WindowAt(i)) windows.emplace_back(nullptr, window);
    }
    bool quit = false;
    for (const BMessenger& messenger : windows) {
      if (!messenger.LockTarget()) continue;
      BLooper* looper = nullptr;
      messenger.Target(&looper);
      if (auto* window = dynamic_cast<BWindow*>(looper)) {
        window->Quit();
        quit = true;
      } else if (looper != nullptr) {
        looper->Unlock();
      }
    }
    if (!quit) snooze(1000);
  }
}

void QVApplication::MessageReceived(BMessage* message)
{
  // Every other message is dropped without a reply.
  if (message == nullptr || message->what != QV_SETTINGS_CHANGED) return;
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  qv_preferences->ScanPreferences();
  for (int32 i = 0; i < CountWindows(); i++) {
    BWindow* window = WindowAt(i);
    if (window == nullptr || !window->Lock()) continue;
    window->MessageReceived(message);
    window->Unlock();
  }
}
