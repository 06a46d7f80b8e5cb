// The toolkit's application: owner of the settings and the catalog, and
// relay of the settings-changed message to every window.
#include "QVApplication.h"

#include <vector>

#include "Message.h"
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

QVApplication::~QVApplication()
{
  // Windows still open at this point would go on drawing with the settings
  // and the catalog that are about to be deleted: they are closed first.
  std::vector<BWindow*> windows;
  for (int32 i = 0; i < CountWindows(); i++) {
    if (BWindow* window = WindowAt(i)) windows.push_back(window);
  }
  for (BWindow* window : windows) {
    // Locking fails for a window that has gone meanwhile.
    if (window->Lock()) window->Quit();
  }
  QVLocale* locale = qv_locale;
  qv_locale = nullptr;
  delete locale;
  QVPreferences* preferences = qv_preferences;
  qv_preferences = nullptr;
  delete preferences;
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
