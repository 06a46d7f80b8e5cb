// The status looper and the status functions: transfer workers must not
// touch the main window, so they report through the functions below, which
// post to the status looper; the looper changes the connection status bar's
// gadgets in its own thread, with the bar's window locked.
#ifndef PARLEC_STATUS_LOOPER_H
#define PARLEC_STATUS_LOOPER_H

#include <chrono>
#include <mutex>

#include "Looper.h"
#include "SupportDefs.h"

class ParlecGroupeStatus;

// Progress for the status bar at most at the display's frame rate: a
// message to the status looper for every step would cost more than the
// step itself (an article stored, a block sent). The last value must still
// be sent when Held().
class ParlecProgressPace {
public:
  // True when a value may go now.
  bool Due()
  {
    auto now = std::chrono::steady_clock::now();
    if (now < fNext) {
      fHeld = true;
      return false;
    }
    fNext = now + std::chrono::milliseconds(16);
    fHeld = false;
    return true;
  }
  // True when the last value offered was held back.
  bool Held() const { return fHeld; }

private:
  std::chrono::steady_clock::time_point fNext{};
  bool fHeld = false;
};

// Codes of the status looper.
enum : uint32 {
  kStatusPop3Text = 'stpo',
  kStatusSmtpText = 'stsm',
  kStatusNntpText = 'stsn',
  kStatusPop3Account = 'sapo',
  kStatusSmtpAccount = 'sasm',
  kStatusNntpAccount = 'sasn',
  kStatusPop3Active = 'actp',
  kStatusSmtpActive = 'acts',
  kStatusNntpActive = 'actn',
  kStatusPop3Stopped = 'stpp',
  kStatusSmtpStopped = 'stps',
  kStatusNntpStopped = 'stpn',
  kStatusPop3Reset = 'redp',
  kStatusSmtpReset = 'reds',
  kStatusNntpReset = 'redn',
  kStatusPop3Update = 'updp',
  kStatusSmtpUpdate = 'upds',
  kStatusNntpUpdate = 'updn',
  kStopPop3 = 'spop',
  kStopSmtp = 'sstp',
};

class ParlecStatusLooper : public BLooper {
public:
  // Named "ParlecStatusLooper", priority 10, a queue of 100; not yet run.
  ParlecStatusLooper();
  // Quits the filters looper, the incoming-mail looper and the connection
  // scheduler, in this order.
  ~ParlecStatusLooper() override;

  void MessageReceived(BMessage* message) override;
  void safe_quit();

  // Hands the bar over (null takes it back); the main window's view calls it
  // once the bar is in its layout. Messages before that are dropped.
  void SetGroupeStatus(ParlecGroupeStatus* bar);
  ParlecGroupeStatus* groupe_status = nullptr;

private:
  // Runs a change of the bar with its window locked; nothing without a bar.
  template <class Change>
  void ChangeBar(Change change);
  // The progress steps of `what` queued behind the one being handled, taken
  // out of the queue and added to `value` (the last of them when `add` is
  // false), after waiting out the rest of the bar's frame.
  int32 TakeQueuedSteps(uint32 what, int32 value, bool add);
  // When the bar may be drawn again.
  bigtime_t fNextDraw = 0;
};

extern ParlecStatusLooper* looper_status;
// Takes the looper out of looper_status (when it is the one there), so that
// no status function posts to it any more; the looper's end calls it.
void parlec_clear_looper_status(ParlecStatusLooper* looper);

// Any thread: each posts one message to the status looper (nothing when
// there is none). Texts longer than 248 bytes are cut at a character
// boundary before the suffix " (POP3)", " (SMTP)" or " (NNTP)".
void status_pop3(const char* text);
void status_smtp(const char* text);
void status_nntp(const char* text);
void status_account_pop3(const char* text);
void status_account_smtp(const char* text);
void status_account_nntp(const char* text);
void update_status_pop3(int32 n);
void update_status_smtp(int32 n);
void update_status_nntp(int32 n);
void reset_status_pop3(int32 n);
void reset_status_smtp(int32 n);
void reset_status_nntp(int32 n);

#endif
