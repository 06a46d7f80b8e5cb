// Four small windows other parts of the mail client open for a moment: the
// picture alert, the new-mail notice that closes itself, the password
// prompt that hands its answer to a waiting thread, and the please-wait
// window with a busy indicator and an optional count.
#ifndef PARLEC_SMALL_WINDOWS_H
#define PARLEC_SMALL_WINDOWS_H

#include "CString.h"
#include "Messenger.h"
#include "OS.h"
#include "ParlecWindow.h"
#include "View.h"

class BTimer;
class ParlecBitmap;
class ParlecString;
class QVBusyView;
class QVProgressBarSmall;

class ParlecAlertView : public BView {
public:
  ParlecAlertView();
  ~ParlecAlertView() override;
  void Draw(BRect update) override;

  ParlecBitmap* picture;
};

// The built-in alert picture, centred and shown at once.
class ParlecAlertWindow : public ParlecWindow {
public:
  ParlecAlertWindow();
};

// The picture file at `path` with an OK button; closes on OK and by
// itself after close_delay microseconds (15 seconds).
class ParlecYouHaveMailWindow : public QVWindow {
public:
  explicit ParlecYouHaveMailWindow(const char* path);
  ~ParlecYouHaveMailWindow() override;
  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  BTimer* close_timer;
  // How long the window stays (tests shorten it).
  static int64 close_delay;
};

// Asks for an account's password for a thread that waits in Go. The
// answer is never printed or logged; the field is emptied once it is
// handed over.
class ParlecPasswordWindow : public QVWindow {
public:
  explicit ParlecPasswordWindow(String* answer);
  ~ParlecPasswordWindow() override;

  // Shows the prompt (titled "Password for account -NAME-", or "Password"
  // without a name) and waits for 'vali' (OK) or 'canc' (Cancel); the
  // answer is then in the String given at construction (empty for Cancel)
  // and the window quits. When the window goes another way (the
  // application quitting) the answer is empty. Never from the window's own
  // thread.
  void Go(const char* account);
  void MessageReceived(BMessage* message) override;

  String* answer;
  sem_id answer_sem;
  ParlecString* field;

private:
  BMessenger fSelf;
};

// A modal please-wait window with a busy indicator and, with a count above
// -1, a small progress bar. Shows itself.
class ParlecWaitWindow : public ParlecWindow {
public:
  ParlecWaitWindow(const char* text, int32 count);
  // Sets the bar's value (nothing without a bar). Any thread.
  void Update(int32 value);
  bool QuitRequested() override;

  QVBusyView* busy_view;
  QVProgressBarSmall* count_bar;
};

#endif
