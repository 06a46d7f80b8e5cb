// BClipboard: named clipboards shared by every part of the program. A
// clipboard's data is a message; Lock fetches the committed data, Commit
// publishes the changes made while locked.
#ifndef PLATFORM_CLIPBOARD_H
#define PLATFORM_CLIPBOARD_H

#include "Locker.h"
#include "Messenger.h"
#include "SupportDefs.h"
#include "TypeConstants.h"

class BMessage;

enum : uint32 { B_CLIPBOARD_CHANGED = platform_detail::FourCharCode("CLCH") };

class BClipboard {
public:
  explicit BClipboard(const char* name, bool transient = false);
  virtual ~BClipboard();

  BClipboard(const BClipboard&) = delete;
  BClipboard& operator=(const BClipboard&) = delete;

  const char* Name() const;
  // Commits of this clipboard seen when it was last locked, and made so far.
  uint32 LocalCount() const;
  uint32 SystemCount() const;

  // Watchers get B_CLIPBOARD_CHANGED after each commit.
  status_t StartWatching(BMessenger target);
  status_t StopWatching(BMessenger target);

  bool Lock();
  void Unlock();
  bool IsLocked() const;

  // These need the clipboard locked.
  status_t Clear();
  status_t Commit();
  status_t Commit(bool failIfChanged);
  status_t Revert();
  BMessenger DataSource() const;
  BMessage* Data() const;

private:
  char* fName;
  BMessage* fData;
  BLocker fLock;
  uint32 fCount;
};

extern BClipboard* be_clipboard;

#endif
