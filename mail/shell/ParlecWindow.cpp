/*
 * Places, shows and hides the mail client's tool windows, and sets the application's cursor.
 * Showing a hidden window first brings it back within the main screen, then puts it on the current
 * workspace; a change of screen mode runs the same placement test with the new size. Sizes here
 * are right minus left and bottom minus top, one less than the number of pixels.
 */
#include "ParlecWindow.h"

#include <cstring>

#include "Application.h"
#include "Cursor.h"
#include "ParlecGlobals.h"
#include "Screen.h"

// A screen whose frame is (0, 0, 1023, 767) gives (1023, 767).
BPoint parlec_screen_limit() {
  BRect frame = BScreen(B_MAIN_SCREEN_ID).Frame();
  return BPoint(frame.right - frame.left, frame.bottom - frame.top);
}

void parlec_hand_cursor() {
  if (be_app != nullptr) be_app->SetCursor(B_HAND_CURSOR);
}

namespace {

// A 16 x 16 hourglass: the cursor block's size, depth and hot spot (row,
// column), then the rows of black bits, then the rows of drawn bits.
const uint8 kBusyCursor[B_CURSOR_DATA_SIZE] = {
    16, 1, 7, 7,
    0x3F, 0xFC, 0x20, 0x04, 0x10, 0x08, 0x10, 0x08, 0x08, 0x10, 0x04, 0x20, 0x02, 0x40, 0x01, 0x80,
    0x01, 0x80, 0x02, 0x40, 0x04, 0x20, 0x08, 0x10, 0x10, 0x08, 0x13, 0xC8, 0x2F, 0xF4, 0x3F, 0xFC,
    0x3F, 0xFC, 0x3F, 0xFC, 0x1F, 0xF8, 0x1F, 0xF8, 0x0F, 0xF0, 0x07, 0xE0, 0x03, 0xC0, 0x01, 0x80,
    0x01, 0x80, 0x03, 0xC0, 0x07, 0xE0, 0x0F, 0xF0, 0x1F, 0xF8, 0x1F, 0xF8, 0x3F, 0xFC, 0x3F, 0xFC};

}  // namespace

ParlecBusyCursor::ParlecBusyCursor() {
  // Keeps the 68 bytes written in the header in step with the size of a cursor block, which the
  // copy below relies on.
  static_assert(sizeof(previous) == B_CURSOR_DATA_SIZE, "a whole cursor block");
  // The cursor must be saved before it is replaced. Nested objects work when they end in reverse
  // order, as scopes do: each puts back what it found.
  memcpy(previous, platform_current_cursor(), sizeof(previous));
  platform_set_cursor(kBusyCursor);
}

ParlecBusyCursor::~ParlecBusyCursor() { platform_set_cursor(previous); }

void parlec_center_window(BWindow* window) {
  BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  if (!window->Lock()) return;
  BRect bounds = window->Bounds();
  // On a screen measuring 1023 by 767, a window of 350 by 46 goes to (336.5, 360.5). A window
  // larger than the screen gets a negative corner.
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

// The constructors do not add the window to the list; taking it out here keeps a deleted window's
// pointer from staying there.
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
  // The window is placed while still hidden, so that it does not appear and then jump. One that is
  // already visible skips this and keeps its position.
  if (hidden) {
    test_position(parlec_screen_limit());
    if (Lock()) {
      SetWorkspaces(B_CURRENT_WORKSPACE);
      QVWindow::Show();
      // A window that keeps behind when it shows itself (the log window at
      // a new line) comes in front with the keys when the user asks for it.
      if (activate && (Flags() & B_AVOID_FRONT) != 0) Activate(true);
      Unlock();
    }
    return;
  }
  SetWorkspaces(B_CURRENT_WORKSPACE);
  if (activate) Activate(true);
}

void ParlecWindow::Hide() {
  // Hide calls add up in the platform's windows, and each would need its own Show; the test keeps
  // one Show enough.
  if (!IsHidden()) QVWindow::Hide();
}

// The axes are tested separately. With a limit of 1023, a window from 1100 to 1450 is 350 wide and
// moves to 1023 - 350 - 7 = 666, so its right edge is at 1016. One whose left edge is exactly at
// 1023 stays, as does one beyond the left or top edge.
void ParlecWindow::test_position(BPoint limit) {
  BRect frame = Frame();
  BPoint where = frame.LeftTop();
  if (limit.x < frame.left) where.x = limit.x - (frame.right - frame.left) - 7;
  if (limit.y < frame.top) where.y = limit.y - (frame.bottom - frame.top) - 7;
  if (where != frame.LeftTop()) MoveTo(where);
}
