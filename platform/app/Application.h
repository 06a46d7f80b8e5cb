// BApplication: the program's application object and main looper. Its loop
// runs in the thread that calls Run (the program's main thread), and it
// stays alive after Run returns; the program deletes it. It is headless: the
// interface kit adds windows to its list when there is a display.
#ifndef PLATFORM_APPLICATION_H
#define PLATFORM_APPLICATION_H

#include <string>
#include <vector>

#include "AppDefs.h"
#include "Looper.h"
#include "Messenger.h"
#include "SupportDefs.h"

class BWindow;

class BApplication : public BLooper {
public:
  explicit BApplication(const char* signature);
  BApplication(const char* signature, status_t* error);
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

  int32 CountWindows() const;
  BWindow* WindowAt(int32 index) const;

  // Internal, for the interface kit: windows enter and leave the list.
  void _AddWindow(BWindow* window);
  void _RemoveWindow(BWindow* window);

private:
  void Init(const char* signature, status_t* error);

  std::string fSignature;
  status_t fInitStatus;
  bool fReadyToRunDone;
  std::vector<BWindow*> fWindows;
};

// The application object and a messenger to it.
extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
