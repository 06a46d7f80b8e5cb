// The new-mail notification: after a check that brought mail, a thread tells
// the user in the ways the preferences ask: a sound, the notice window with
// a picture, a log line, an alert with the user's text, and the keyboard
// lights running until a key is touched or the mouse moves.
#include <string.h>

#include <mutex>
#include <string>

#include "Entry.h"
#include "KeyInfo.h"
#include "AppDefs.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecSmallWindows.h"
#include "PlaySound.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "QVWindow.h"
#include "ShownPath.h"
#include "View.h"

namespace {

const uint32 kLightSteps[4] = {B_NUM_LOCK, B_CAPS_LOCK, B_SCROLL_LOCK, B_CAPS_LOCK};
const uint32 kLockMask = B_CAPS_LOCK | B_SCROLL_LOCK | B_NUM_LOCK;

void MissingFile(const char* path)
{
  std::string text = std::string(qv_locale_string(2029, "Impossible to find")) + " : " + ShownPath(path);
  (new QVAlert(text.c_str(), qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
}

bool FileExists(const char* path, entry_ref* ref)
{
  BEntry entry(path);
  return entry.Exists() && entry.GetRef(ref) == B_OK;
}

// The mouse over the main window's first view; false when it cannot be read.
bool MousePosition(BPoint* where)
{
  QVWindow* window = fenetre_Parlec;
  if (window == nullptr || !window->Lock())
    return false;
  bool read = false;
  if (BView* view = window->ChildAt(0)) {
    uint32 buttons;
    view->GetMouse(where, &buttons, true);
    read = true;
  }
  window->Unlock();
  return read;
}

// The key bitmap without the bytes of the three lock keys.
bool KeysChanged(const key_info& before, const key_info& now)
{
  for (int i = 0; i < 16; i++) {
    if (i == 1 || i == 4 || i == 7)
      continue;
    if (before.key_states[i] != now.key_states[i])
      return true;
  }
  return false;
}

void RunLights()
{
  key_info start;
  if (get_key_info(&start) != B_OK)
    return;
  uint32 locks = start.modifiers & kLockMask;
  BPoint first(0, 0);
  bool hasMouse = MousePosition(&first);
  bool ended = false;
  for (uint32 step = 0; !ended; step++) {
    set_keyboard_locks(kLightSteps[step % 4]);
    BPoint now = first;
    for (int i = 0; i < 15 && !ended; i++) {
      key_info current;
      get_key_info(&current);
      snooze(10000);
      if (KeysChanged(start, current))
        ended = true;
    }
    if (!ended && hasMouse && MousePosition(&now) && now != first)
      ended = true;
  }
  set_keyboard_locks(locks);
}

void ClearRunning()
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  thread_mail_notification_en_cours = false;
}

}  // namespace

int32 ParlecConnectionsLooper::thread_mail_notification(void*)
{
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    thread_mail_notification_en_cours = true;
  }
  if (preferences == nullptr) {
    ClearRunning();
    return 0;
  }
  // Copies, taken under the preferences' lock: the preferences window may
  // store new texts meanwhile, and the thread may wait on an alert.
  preferences->Lock();
  std::string sound = preferences->notify_sound_file.Text();
  std::string picture = preferences->notify_picture_file.Text();
  std::string logLine = preferences->notify_text_log_string.Text();
  std::string alertText = preferences->notify_text_string.Text();
  bool withSound = preferences->notify_sound != 0 && !sound.empty();
  bool withPicture = preferences->notify_picture != 0 && !picture.empty();
  bool withLog = preferences->notify_text_log != 0 && !logLine.empty();
  bool withAlert = preferences->notify_text != 0 && !alertText.empty();
  bool withLights = preferences->notify_keyboard != 0;
  preferences->Unlock();

  entry_ref ref;
  if (withSound) {
    if (FileExists(sound.c_str(), &ref))
      play_sound(&ref, true, true, true);
    else
      MissingFile(sound.c_str());
  }
  if (withPicture) {
    if (FileExists(picture.c_str(), &ref))
      new ParlecYouHaveMailWindow(picture.c_str());
    else
      MissingFile(picture.c_str());
  }
  if (withLog)
    add_log("notification", logLine.c_str(), 3);
  if (withAlert) {
    // The alert thread gets its own copy of the text.
    char* text = strdup(alertText.c_str());
    thread_id thread = spawn_thread(&ParlecConnectionsLooper::start_alert, "start_alert", 10, text);
    if (thread >= 0)
      resume_thread(thread);
    else
      free(text);
  }
  if (withLights)
    RunLights();
  ClearRunning();
  return 0;
}

int32 ParlecConnectionsLooper::start_alert(void* data)
{
  char* text = static_cast<char*>(data);
  if (text != nullptr)
    (new QVAlert(text, qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
  free(text);
  return 0;
}
