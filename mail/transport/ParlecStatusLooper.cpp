// The status looper and the status functions that post to it.
#include "ParlecStatusLooper.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "Message.h"
#include "MessageQueue.h"
#include "OS.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecGroupeStatus.h"
#include "ParlecMailLooper.h"
#include "ParlecWrappers.h"
#include "QVProgressBarSmall.h"
#include "QVSymbol.h"
#include "Window.h"

// Turns progress reports from transfer threads into changes of the status bar. A status function
// packs its text or number into a message and posts it to looper_status under a lock. The looper's
// thread then picks the protocol's gadget by the message code and changes it with the window
// locked. Progress messages that pile up are merged before drawing. A stop request is passed on to
// the connection looper, and the row is put back to idle through further messages to the same
// queue.
ParlecStatusLooper* looper_status = nullptr;

namespace {
// Guards looper_status against the status functions of the workers while
// the bar ends the looper.
std::mutex& StatusPointerLock()
{
  static std::mutex lock;
  return lock;
}
}  // namespace

void parlec_clear_looper_status(ParlecStatusLooper* looper)
{
  std::lock_guard<std::mutex> hold(StatusPointerLock());
  // The global may already be null or hold another looper, which must stay in place.
  if (looper_status == looper)
    looper_status = nullptr;
}

ParlecStatusLooper::ParlecStatusLooper() : BLooper("ParlecStatusLooper", 10, 100) {}

ParlecStatusLooper::~ParlecStatusLooper()
{
  // Each global is set to null before its looper is ended, so code that tests the pointer from
  // then on finds none rather than one about to go.
  if (BLooper* filters = looper_filtres) {
    looper_filtres = nullptr;
    if (filters->Lock()) {
      filters->QuitRequested();
      filters->Quit();
    }
  }
  if (looper_mail != nullptr) {
    ParlecMailLooper* mail = looper_mail;
    looper_mail = nullptr;
    mail->safe_quit();
  }
  if (looper_connection != nullptr) {
    ParlecConnectionsLooper* connections = looper_connection;
    looper_connection = nullptr;
    connections->safe_quit();
  }
  parlec_clear_looper_status(this);
}

void ParlecStatusLooper::safe_quit()
{
  if (!Lock())
    return;
  // The answer is ignored: the looper ends even if it would refuse. Quit needs the lock held and
  // deletes the looper, so no Unlock follows and the caller must not use the pointer afterwards.
  QuitRequested();
  Quit();
}

void ParlecStatusLooper::SetGroupeStatus(ParlecGroupeStatus* bar)
{
  if (!Lock())
    return;
  // Messages are handled with the looper locked, so holding the lock here keeps the bar from being
  // swapped in the middle of a change.
  groupe_status = bar;
  Unlock();
}

template <class Change>
void ParlecStatusLooper::ChangeBar(Change change)
{
  ParlecGroupeStatus* bar = groupe_status;
  if (bar == nullptr)
    return;
  // The gadgets belong to the main window: change them with it locked.
  BWindow* window = bar->Window();
  // When the window cannot be locked the change is dropped; a bar that is in no window is changed
  // without a lock.
  if (window != nullptr && !window->Lock())
    return;
  change(bar);
  if (window != nullptr)
    window->Unlock();
}

int32 ParlecStatusLooper::TakeQueuedSteps(uint32 what, int32 value, bool add)
{
  // A transfer reports a step a kilobyte, and the bar draws itself at once
  // on each change: a few megabytes would keep the main window drawing for
  // seconds after the transfer ended. The bar is drawn at most once a frame:
  // the rest of the frame is waited out, then the steps of the same row
  // queued meanwhile are taken with this one, up to the first message of
  // another kind, so that texts and resets keep their order.
  const bigtime_t kFrame = 1000000 / 60;
  // A frame is 16666 microseconds. If 5000 of them have passed since fNextDraw was set, the looper
  // sleeps for 11666, and the messages posted meanwhile are there to be merged.
  const bigtime_t now = system_time();
  if (now < fNextDraw)
    snooze(fNextDraw - now);
  BMessageQueue* queue = MessageQueue();
  if (queue->Lock()) {
    int32 more = 0;
    BMessage* next;
    // With add, a 1 in hand and 1, 1, 3 queued ahead of a text give 6, and the text stays queued.
    // Without add, 40 followed by 41 and 45 gives 45. A message whose sender waits for a reply
    // also ends the merging, so that it goes through normal dispatch.
    while ((next = queue->FindMessage(static_cast<int32>(0))) != nullptr && next->what == what &&
           !next->IsSourceWaiting() && next->FindInt32("value", &more) == B_OK) {
      queue->RemoveMessage(next);
      delete next;
      value = add ? value + more : more;
    }
    queue->Unlock();
  }
  // Counted from before the draw, so the time spent drawing is part of the frame.
  fNextDraw = system_time() + kFrame;
  return value;
}

void ParlecStatusLooper::MessageReceived(BMessage* message)
{
  const char* text = nullptr;
  int32 value = 0;
  bool hasText = message->FindString("texte", &text) == B_OK;
  bool hasValue = message->FindInt32("value", &value) == B_OK;
  switch (message->what) {
    case kStatusPop3Text:
    case kStatusSmtpText:
    case kStatusNntpText:
      if (hasText)
        ChangeBar([&](ParlecGroupeStatus* bar) {
          ParlecStatusText* row = message->what == kStatusPop3Text   ? bar->text_pop3
                                  : message->what == kStatusSmtpText ? bar->text_smtp
                                                                     : bar->text_nntp;
          row->SetLabel(text);
        });
      break;
    case kStatusPop3Account:
    case kStatusSmtpAccount:
    case kStatusNntpAccount:
      if (hasText)
        ChangeBar([&](ParlecGroupeStatus* bar) {
          ParlecLabel* row = message->what == kStatusPop3Account   ? bar->account_pop3
                             : message->what == kStatusSmtpAccount ? bar->account_smtp
                                                                   : bar->account_nntp;
          row->SetLabel(text, true);
        });
      break;
    case kStatusPop3Active:
    case kStatusSmtpActive:
    case kStatusNntpActive:
    case kStatusPop3Stopped:
    case kStatusSmtpStopped:
    case kStatusNntpStopped: {
      bool on = message->what == kStatusPop3Active || message->what == kStatusSmtpActive ||
                message->what == kStatusNntpActive;
      ChangeBar([&](ParlecGroupeStatus* bar) {
        QVSymbol* stop = (message->what == kStatusPop3Active || message->what == kStatusPop3Stopped)
                             ? bar->stop_pop3
                         : (message->what == kStatusSmtpActive || message->what == kStatusSmtpStopped)
                             ? bar->stop_smtp
                             : bar->stop_nntp;
        stop->SetEnabled(on, true);
      });
      break;
    }
    case kStatusPop3Reset:
    case kStatusSmtpReset:
    case kStatusNntpReset:
      ChangeBar([&](ParlecGroupeStatus* bar) {
        QVProgressBarSmall* progress = message->what == kStatusPop3Reset   ? bar->progress_pop3
                                       : message->what == kStatusSmtpReset ? bar->progress_smtp
                                                                           : bar->progress_nntp;
        progress->SetValue(0);
        // Without a value the old maximum is kept: a stop posts such a bare reset, while the reset
        // functions send a new maximum.
        if (hasValue)
          progress->SetMaxValue(static_cast<float>(value));
      });
      break;
    case kStatusPop3Update:
    case kStatusSmtpUpdate:
      if (hasValue) {
        // Each value is an increase, so every merged one must count or the row would end short.
        const int32 steps = TakeQueuedSteps(message->what, value, true);
        ChangeBar([&](ParlecGroupeStatus* bar) {
          QVProgressBarSmall* progress =
              message->what == kStatusPop3Update ? bar->progress_pop3 : bar->progress_smtp;
          progress->Update(static_cast<float>(steps));
        });
      }
      break;
    case kStatusNntpUpdate:
      if (hasValue) {
        // Here the value is a position, not an increase, so the newest one replaces those before
        // it.
        const int32 latest = TakeQueuedSteps(message->what, value, false);
        ChangeBar([&](ParlecGroupeStatus* bar) { bar->progress_nntp->SetValue(static_cast<float>(latest)); });
      }
      break;
    case kStopPop3:
    case kStopSmtp: {
      bool pop3 = message->what == kStopPop3;
      if (looper_connection != nullptr)
        looper_connection->PostMessage(message->what);
      // Posted, not done at once: steps already in the queue are handled first, and the reset then
      // clears them.
      PostMessage(pop3 ? kStatusPop3Reset : kStatusSmtpReset);
      PostMessage(pop3 ? kStatusPop3Stopped : kStatusSmtpStopped);
      if (pop3) {
        status_pop3("idle");
        status_account_pop3("");
      } else {
        status_smtp("idle");
        status_account_smtp("");
      }
      break;
    }
    default:
      BLooper::MessageReceived(message);
  }
}

// --- The status functions -------------------------------------------------------

namespace {

void Post(BMessage* message)
{
  // Held through the post and not just the test, so that parlec_clear_looper_status cannot take
  // the looper out between the two.
  std::lock_guard<std::mutex> hold(StatusPointerLock());
  if (ParlecStatusLooper* looper = looper_status)
    looper->PostMessage(message);
}

void PostText(uint32 what, const char* text, const char* suffix)
{
  std::string line = text != nullptr ? text : "";
  // Each suffix is 7 bytes, so 248 and 7 make 255. Account names come without a suffix and are not
  // cut.
  if (suffix != nullptr) {
    // The text and its suffix fit 255 bytes; a longer text is cut, never
    // in the middle of a UTF-8 character.
    const size_t kMaxText = 248;
    if (line.size() > kMaxText) {
      size_t cut = kMaxText;
      // The byte tested is the first one to be dropped. For a three-byte character at offsets 247
      // to 249, byte 248 is a continuation byte, so the cut moves back to 247 and the whole
      // character goes.
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80)
        cut--;
      line.resize(cut);
    }
    line += suffix;
  }
  BMessage message(what);
  message.AddString("texte", line.c_str());
  Post(&message);
}

void PostValue(uint32 what, int32 n)
{
  BMessage message(what);
  message.AddInt32("value", n);
  Post(&message);
}

}  // namespace

void status_pop3(const char* text) { PostText(kStatusPop3Text, text, " (POP3)"); }
void status_smtp(const char* text) { PostText(kStatusSmtpText, text, " (SMTP)"); }
void status_nntp(const char* text) { PostText(kStatusNntpText, text, " (NNTP)"); }
void status_account_pop3(const char* text) { PostText(kStatusPop3Account, text, nullptr); }
void status_account_smtp(const char* text) { PostText(kStatusSmtpAccount, text, nullptr); }
void status_account_nntp(const char* text) { PostText(kStatusNntpAccount, text, nullptr); }
void update_status_pop3(int32 n) { PostValue(kStatusPop3Update, n); }
void update_status_smtp(int32 n) { PostValue(kStatusSmtpUpdate, n); }
void update_status_nntp(int32 n) { PostValue(kStatusNntpUpdate, n); }
void reset_status_pop3(int32 n) { PostValue(kStatusPop3Reset, n); }
void reset_status_smtp(int32 n) { PostValue(kStatusSmtpReset, n); }
void reset_status_nntp(int32 n) { PostValue(kStatusNntpReset, n); }
