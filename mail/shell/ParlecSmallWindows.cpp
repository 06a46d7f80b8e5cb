/*
 * Builds four short-lived windows. The alert draws a single packed bitmap; the other three put a
 * tree of controls into a container and the container into the window. Buttons, the timer and the
 * text field report by a message code, which the window's MessageReceived turns into an answer or
 * a request to quit. Three windows show themselves from their constructor, while the password
 * prompt stays hidden until Go shows it and blocks the calling thread on a semaphore. Once a
 * window is shown it runs in its own thread, so its controls are touched under a lock.
 */
#include "ParlecSmallWindows.h"

#include <string>

#include "AppDefs.h"
#include "BTimer.h"
#include "Message.h"
#include "ParlecBitmap.h"
#include "ParlecWrappers.h"
#include "QVBusyView.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVPicture.h"
#include "QVProgressBarSmall.h"

namespace {
// Rectangle edges are inclusive, so this is 351 by 47 pixels. ParlecAlertWindow repeats the same
// numbers for its own frame; change both together or the picture no longer fills the window.
const BRect kAlertFrame(0, 0, 350, 46);
// The alert picture among the application's packed pictures.
const long kAlertPicture = 5;
}  // namespace

// --- Picture alert -------------------------------------------------------------

ParlecAlertView::ParlecAlertView()
    : BView(kAlertFrame, "", B_FOLLOW_NONE, B_WILL_DRAW),
      picture(new ParlecBitmap(kAlertFrame, kAlertPicture, B_RGBA32, true)) {}

ParlecAlertView::~ParlecAlertView() { delete picture; }

void ParlecAlertView::Draw(BRect) {
  if (picture != nullptr) DrawBitmap(picture, BPoint(0, 0));
}

ParlecAlertWindow::ParlecAlertWindow()
    : ParlecWindow(QVRect<int32>(0, 0, 350, 46), qv_locale_string(202, "Parlec alert"),
                   B_TITLED_WINDOW_LOOK, B_NOT_RESIZABLE | B_NOT_ZOOMABLE) {
  parlec_hand_cursor();
  AddChild(new ParlecAlertView());
  parlec_center_window(this);
  Show();
}

// --- New mail -------------------------------------------------------------------

int64 ParlecYouHaveMailWindow::close_delay = 15000000;

// A null path leaves the picture control empty; the OK button and the timer are set up all the
// same.
ParlecYouHaveMailWindow::ParlecYouHaveMailWindow(const char* path)
    : QVWindow(QVRect<int32>(0, 0, 350, 46), qv_locale_string(205, "You have mail !!!"),
               B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
               B_CURRENT_WORKSPACE),
      close_timer(nullptr) {
  parlec_hand_cursor();
  auto* root = new QVControl(nullptr, 0);
  root->SetOrientation(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* picture = new QVPicture(nullptr, 0);
  if (path != nullptr) picture->SetBitmap(path);
  root->AddChild(picture, nullptr);
  auto* ok = new ParlecButton(qv_locale_string(1, "OK"), 'fint', this, true, true);
  root->AddChild(ok, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 200), "view");
  container->SetContent(root);
  AddChild(container);
  parlec_center_window(this);
  Show();
  // Show has started the window's thread, so the focus may only be set under the lock.
  if (Lock()) {
    ok->MakeFocus(true);
    Unlock();
  }
  // The timer sends the same 'fint' as the OK button, so both ways of closing meet in
  // MessageReceived. The delay is read here: 15000000 microseconds, or 15 seconds, unless
  // close_delay was changed before the window was built.
  close_timer = new BTimer("timer", close_delay, this, 'fint');
  close_timer->Start();
}

ParlecYouHaveMailWindow::~ParlecYouHaveMailWindow() {
  if (close_timer != nullptr) {
    // Waits for the timer's thread, so that it never posts to a window that
    // is gone.
    close_timer->Stop(true);
    delete close_timer;
  }
}

void ParlecYouHaveMailWindow::MessageReceived(BMessage* message) {
  // The quit is posted, not carried out here: the window is still handling this message, and it
  // goes only when its loop takes up the request.
  if (message->what == 'fint') {
    PostMessage(B_QUIT_REQUESTED);
    return;
  }
  QVWindow::MessageReceived(message);
}

bool ParlecYouHaveMailWindow::QuitRequested() { return true; }

// --- Password -------------------------------------------------------------------

ParlecPasswordWindow::ParlecPasswordWindow(String* answer_)
    : QVWindow(QVRect<int32>(0, 0, 300, 40), qv_locale_string(203, "Password"),
               B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
               B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      answer(answer_),
      answer_sem(-1),
      field(nullptr) {
  parlec_hand_cursor();
  auto* root = new QVControl(nullptr, 0);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  root->AddChild(new ParlecLabel(qv_locale_string(203, "Password"), 1), nullptr);
  // The field and the OK button share 'vali', so pressing Return in the field (see
  // ParlecString::KeyDown) accepts the password just as OK does.
  field = new ParlecString("", 'vali', this);
  field->SetPasswordMode(true);
  root->AddChild(field, nullptr);
  root->AddChild(new ParlecButton(qv_locale_string(2, "Cancel"), 'canc', this, true, true), nullptr);
  root->AddChild(new ParlecButton(qv_locale_string(1, "OK"), 'vali', this, true, true), nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 300, 40), "view");
  container->SetContent(root);
  AddChild(container);
  // Created with a count of 0, so the acquire in Go blocks until MessageReceived releases it or
  // the destructor deletes it.
  answer_sem = create_sem(0, "PassSem");
  fSelf = BMessenger(this);
}

ParlecPasswordWindow::~ParlecPasswordWindow() {
  // A window that goes before its answer came (the application quitting)
  // wakes the waiting thread, which then hands back an empty answer.
  if (answer_sem >= 0) delete_sem(answer_sem);
}

// The messenger, the answer pointer and the semaphore id are copied to the stack, because the
// window may be deleted in its own thread while this one waits. The String must outlive the call.
// If the window cannot be locked, the answer is empty and nothing is shown. After a normal return
// the window has been asked to quit, so the caller must not use it again.
void ParlecPasswordWindow::Go(const char* account) {
  BMessenger self = fSelf;
  String* out = answer;
  sem_id sem = -1;
  if (!Lock()) {
    if (out != nullptr) *out = "";
    return;
  }
  std::string title = "Password";
  if (account != nullptr) title += std::string(" for account -") + account + "-";
  SetTitle(title.c_str());
  Show();
  field->MakeFocus(true);
  field->SelectAll();
  sem = answer_sem;
  Unlock();

  status_t status;
  do {
    // A signal can interrupt the wait without any answer having come, so it is taken up again.
    // Deleting the semaphore ends the wait with another error, which leaves the loop.
    status = acquire_sem(sem);
  } while (status == B_INTERRUPTED);
  if (status != B_OK) {
    // The window is gone: nothing of it may be touched any more.
    if (out != nullptr) *out = "";
    return;
  }
  // Locking through the messenger fails when the window has gone in the meantime, so the members
  // are reached only while it exists. The id is set to -1 so that the destructor does not delete
  // the semaphore a second time.
  if (self.LockTarget()) {
    if (answer_sem >= 0) delete_sem(answer_sem);
    answer_sem = -1;
    Unlock();
  }
  self.SendMessage(B_QUIT_REQUESTED);
}

void ParlecPasswordWindow::MessageReceived(BMessage* message) {
  // The order matters: the answer is stored while the field still holds the text, the field is
  // then emptied, and the semaphore is released last, because the release lets Go return and its
  // caller read the String.
  if (message->what == 'vali' || message->what == 'canc') {
    // Cancel answers no password: the caller gives the login up.
    if (answer != nullptr)
      *answer = message->what == 'vali' && field->Text() != nullptr ? field->Text() : "";
    // The typed password does not stay in the window.
    field->SetText("", true);
    if (answer_sem >= 0) release_sem(answer_sem);
    return;
  }
  QVWindow::MessageReceived(message);
}

// --- Please wait ----------------------------------------------------------------

ParlecWaitWindow::ParlecWaitWindow(const char* text, int32 count)
    : ParlecWindow(QVRect<int32>(0, 0, 200, 200), qv_locale_string(206, "Please Wait\xE2\x80\xA6"),
                   B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
                   B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE),
      busy_view(nullptr),
      count_bar(nullptr) {
  parlec_hand_cursor();
  auto* root = new QVControl(nullptr, 0);
  root->SetOrientation(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  root->AddChild(new ParlecLabel(text, 1), nullptr);
  // A count of -1 or less means no bar. A count of 0 still makes one, with a maximum of 0.
  if (count > -1) {
    count_bar = new QVProgressBarSmall(nullptr, 0);
    count_bar->SetMaxValue(float(count));
    root->AddChild(count_bar, nullptr);
  }
  busy_view = new QVBusyView(nullptr, 0);
  root->AddChild(busy_view, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 200), "view");
  container->SetContent(root);
  AddChild(container);
  ParlecWindow::Show();
  parlec_center_window(this);
  // The indicator is started only after Show, when the window's thread is running, hence the lock.
  if (Lock()) {
    busy_view->Start();
    Unlock();
  }
}

void ParlecWaitWindow::Update(int32 value) {
  // The bar is created in the constructor or not at all, so it can be tested before locking. The
  // value is on the scale of the constructor's count: with a count of 40, pass 10 for a quarter,
  // not a percentage.
  if (count_bar == nullptr || !Lock()) return;
  count_bar->SetValue(float(value));
  Unlock();
}

bool ParlecWaitWindow::QuitRequested() {
  // The indicator is stopped before the window goes. If its lock cannot be had, the window still
  // agrees to quit.
  if (busy_view->Lock()) {
    busy_view->Stop();
    busy_view->Unlock();
  }
  return true;
}
