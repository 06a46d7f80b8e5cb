#include "ParlecWindow.h"

#include "Application.h"
#include "Cursor.h"
#include "ParlecGlobals.h"
#include "Screen.h"

BPoint parlec_screen_limit() {
  BRect frame = BScreen(B_MAIN_SCREEN_ID).Frame();
  return BPoint(frame.right - frame.left, frame.bottom - frame.top);
}

void parlec_hand_cursor() {
  if (be_app != nullptr) be_app->SetCursor(B_HAND_CURSOR);
}

void parlec_center_window(BWindow* window) {
  BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  if (!window->Lock()) return;
  BRect bounds = window->Bounds();
  window->MoveTo(((screen.right - screen.left) - (bounds.right - bounds.left)) * 0.5f,
                 ((screen.bottom - screen.top) - (bounds.bottom - bounds.top)) * 0.5f);
  window->Unlock();
}

ParlecWindow::ParlecWindow(QVRect<int32> frame, const char* title, qv_window_look look,
                           qv_window_feel feel, uint32 flags)
    : QVWindow(frame, title, look, feel, flags | B_NOT_ANCHORED_ON_ACTIVATE, B_CURRENT_WORKSPACE) {}

ParlecWindow::ParlecWindow(QVRect<int32> frame, const char* title, qv_window_look look,
                           uint32 flags)
    : ParlecWindow(frame, title, look, B_NORMAL_WINDOW_FEEL, flags) {}

ParlecWindow::ParlecWindow(QVRect<int32> frame, const char* title, uint32 flags)
    : ParlecWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, flags) {}

ParlecWindow::~ParlecWindow() { liste_fenetres.RemoveItem(this); }

void ParlecWindow::ScreenChanged(BRect frame, color_space mode) {
  QVWindow::ScreenChanged(frame, mode);
  test_position(BPoint(frame.right - frame.left, frame.bottom - frame.top));
}

void ParlecWindow::Show() { Show(true); }

void ParlecWindow::Show(bool activate) {
  parlec_hand_cursor();
  bool hidden = true;
  if (Lock()) {
    hidden = IsHidden();
    Unlock();
  }
  if (hidden) {
    test_position(parlec_screen_limit());
    if (Lock()) {
      SetWorkspaces(B_CURRENT_WORKSPACE);
      QVWindow::Show();
      Unlock();
    }
    return;
  }
  SetWorkspaces(B_CURRENT_WORKSPACE);
  if (activate) Activate(true);
}

void ParlecWindow::Hide() {
  if (!IsHidden()) QVWindow::Hide();
}

void ParlecWindow::test_position(BPoint limit) {
  BRect frame = Frame();
  BPoint where = frame.LeftTop();
  if (limit.x < frame.left) where.x = limit.x - (frame.right - frame.left) - 7;
  if (limit.y < frame.top) where.y = limit.y - (frame.bottom - frame.top) - 7;
  if (where != frame.LeftTop()) MoveTo(where);
}
