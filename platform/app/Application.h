// BApplication: the program's application object and main looper. Its loop
// runs in the thread that calls Run (the program's main thread), and it
// stays alive after Run returns; the program deletes it. It is headless: the
// interface kit adds windows to its list when there is a display.
#ifndef PLATFORM_APPLICATION_H
#define PLATFORM_APPLICATION_H

#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Looper.h"
#include "Messenger.h"
#include "SupportDefs.h"

class BCursor;
struct app_info;
class BWindow;

class BApplication : public BLooper {
public:
  explicit BApplication(const char* signature);
  BApplication(const char* signature, status_t* error);
  // With the program's launch flags (B_SINGLE_LAUNCH and the others, see
  // Roster.h). A single- or exclusive-launch program that finds another
  // program of its signature running on the user's bus hands its start over
  // to it and does not run: its arguments go there as B_ARGV_RECEIVED
  // (paths of existing entries made absolute, the folder it started in as
  // "cwd"), or, without arguments, an activation that brings the running
  // program's window forward. InitCheck then gives B_ALREADY_RUNNING, Run
  // returns at once, and the program should simply end.
  BApplication(const char* signature, uint32 launchFlags, status_t* error);
  ~BApplication() override;

  status_t InitCheck() const { return fInitStatus; }
  const char* Signature() const { return fSignature.c_str(); }

  // Runs the message loop until Quit; returns the thread it ran in. The
  // first messages are B_ARGV_RECEIVED (when the program got arguments) and
  // B_READY_TO_RUN.
  thread_id Run() override;
  // Ends the loop, from any thread; Run then returns. The object stays.
  void Quit() override;
  bool QuitRequested() override;

  virtual void ReadyToRun();
  virtual void ArgvReceived(int32 argc, char** argv);
  virtual void RefsReceived(BMessage* message);
  virtual void AboutRequested();
  virtual void Pulse();
  virtual void AppActivated(bool active);

  void DispatchMessage(BMessage* message, BHandler* handler) override;
  void MessageReceived(BMessage* message) override;

  bool IsLaunching() const { return !fReadyToRunDone; }

  // The program's own information; see BRoster::GetRunningAppInfo.
  status_t GetAppInfo(app_info* info) const;

  // Makes `cursor` (a 68-byte cursor block) the pointer shown over every
  // window of the program; blocks that are not 16 x 16, 1-bit cursors are
  // ignored. Callable from any thread.
  void SetCursor(const void* cursor);
  void SetCursor(const BCursor* cursor, bool sync = true);

  // The window list has its own small lock, not the application's looper
  // lock: a window being deleted holds its own lock while it leaves the
  // list, so taking the looper lock there would deadlock with an
  // application thread that holds the looper lock and locks a window. The
  // calls need no lock from the caller. A loop over the windows gets each
  // pointer from WindowAt and then locks that window; the window may have
  // gone in between, which its Lock (or LockWithTimeout) reports by failing.
  int32 CountWindows() const;
  BWindow* WindowAt(int32 index) const;

  // Internal, for the interface kit: windows enter and leave the list. They
  // take only the window-list lock, so a window may call them while it
  // holds its own lock.
  void _AddWindow(BWindow* window);
  void _RemoveWindow(BWindow* window);

private:
  void Init(const char* signature, uint32 launchFlags, status_t* error);
  bool HandOverToRunningInstance(const std::vector<std::string>& args);
  void BringWindowForward();

  std::string fSignature;
  status_t fInitStatus;
  bool fReadyToRunDone;
  // The start went to another instance; the loop never runs.
  bool fHandedOver;
  // Guards fWindows only; held for a few instructions and never while
  // locking a looper.
  mutable std::mutex fWindowListLock;
  std::vector<BWindow*> fWindows;
};

// The application object and a messenger to it.
extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
