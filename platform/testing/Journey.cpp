// The journey driver: steps of a user's input given to the display at screen
// level, each followed by a wait until the program is idle.
#include "Journey.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "Alert.h"
#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Button.h"
#include "Display.h"
#include "DisplayInput.h"
#include "DisplayWindow.h"
#include "HeadlessDisplay.h"
#include "JourneySeat.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "MenuPrivate.h"
#include "OS.h"
#include "PixelProbe.h"
#include "TextView.h"
#include "View.h"
#include "XSession.h"

using display_private::KeyPress;

namespace journey_private {

namespace {

// The headless display's seat: input goes straight to the display, which
// posts what it makes before it returns.
class HeadlessSeat : public Seat {
public:
  // The seat is taken here and given back in the destructor, so the display must outlive this
  // object, which keeps a plain pointer to it and does not own it.
  explicit HeadlessSeat(HeadlessDisplay* display) : fDisplay(display) { fDisplay->TakeSeat(); }
  ~HeadlessSeat() override { fDisplay->LeaveSeat(); }

  bool OnXServer() const override { return false; }
  void MovePointer(BPoint screen) override { fDisplay->MovePointer(screen); }
  void Button(bool down, uint32 button, bigtime_t time) override {
    fDisplay->Button(down, button, time);
  }
  void Wheel(float right, float up) override { fDisplay->TurnWheel(right, up); }
  void Key(const KeyPress& press) override { fDisplay->Key(press); }
  // The flag makes no difference here: text of every kind goes to the display the same way. Since
  // the answer is true, Type does not report a character as untypable through this seat.
  bool Text(const std::string& text, bool) override {
    fDisplay->Text(text.c_str());
    return true;
  }
  // The display posts what input makes before it returns: the loopers
  // idle is all there is to wait for.
  bool Settle(bigtime_t limit, std::string* why) override {
    // The limit bounds the wait. When it runs out, the names of the loopers still at work go into
    // the reason, which Journey::Settle puts into its failure.
    if (app_private::WaitForNoWork(limit)) return true;
    *why = "the program did not settle; still busy:";
    for (const std::string& name : app_private::BusyLoopers()) *why += " \"" + name + "\"";
    return false;
  }
  // A window counts as ready at once, so callers may go straight on to reading its frame; neither
  // the limit nor the reason is used.
  bool Ready(BWindow*, bigtime_t, std::string*) override { return true; }
  // With this answer WindowGone depends on the program's own list of windows alone.
  bool OffScreen(BWindow*) override { return true; }
  // Gives the windows back to front by sorting on the native stack order, lowest first. The result
  // can be shorter than the list passed in, as a window that could not be read is left out.
  std::vector<BWindow*> Stacking(const std::vector<BWindow*>& shown) override {
    std::vector<std::pair<int64, BWindow*>> stacked;
    for (BWindow* window : shown) {
      int64 stack = 0;
      const bool read = ReadWindow(window, [&] {
        DisplayWindow* native = window->_DisplayWindow();
        // A window without a native window keeps 0 and is still listed.
        if (native != nullptr) stack = native->StackOrder();
      }, kSettledRead);
      if (read) stacked.emplace_back(stack, window);
    }
    // The stable sort keeps windows of equal order as the caller listed them, so the result does
    // not vary from call to call.
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BWindow*> order;
    for (const auto& entry : stacked) order.push_back(entry.second);
    return order;
  }
  // The program's own notion of the active window serves as the focus here. A window that cannot
  // be read counts as inactive, and nullptr means that none is active.
  BWindow* Focused(const std::vector<BWindow*>& shown) override {
    for (BWindow* window : shown) {
      bool active = false;
      ReadWindow(window, [&] { active = window->IsActive(); }, kSettledRead);
      if (active) return window;
    }
    return nullptr;
  }
  // The program's frame is the screen's frame on this seat, so the correction ScreenPoint adds
  // comes to zero. A failed read gives a default rectangle.
  BRect ScreenFrame(BWindow* window) override {
    BRect frame;
    ReadWindow(window, [&] { frame = window->Frame(); }, kSettledRead);
    return frame;
  }
  // The bitmap is made while the window is being read and belongs to the caller. The result is
  // nullptr when the window has no native window, has shown no pixels, or cannot be read.
  std::unique_ptr<BBitmap> Shown(BWindow* window) override {
    std::unique_ptr<BBitmap> pixels;
    ReadWindow(window, [&] {
      DisplayWindow* native = window->_DisplayWindow();
      if (native != nullptr && native->ShownPixels() != nullptr)
        pixels = std::make_unique<BBitmap>(native->ShownPixels());
    }, kSettledRead);
    return pixels;
  }

private:
  HeadlessDisplay* fDisplay;
};

// The keys of the common layout by the character they type unshifted, row
// by row, with the platform's number of the key that starts each row.
struct KeyRow {
  const char* keys;
  // Number of the key that types keys[0]; the numbers go up by one along the string, so the order
  // of its characters matters.
  int32 first;
};
// A character's place in its row is the offset to its key: 'e' stands at index 2 of the second
// row, which gives 0x27 + 2 = 0x29.
const KeyRow kKeyRows[] = {
    {"`1234567890-=", 0x11}, {"qwertyuiop[]\\", 0x27}, {"asdfghjkl;'", 0x3c},
    {"zxcvbnm,./", 0x4c}, {" ", 0x5e},
};

// Keys that type no text: their byte, key number and the character code
// displays name them by.
struct SpecialKey {
  char byte;
  int32 key;
  int32 raw;
};
// KeyFor searches this table before the rows of text keys and leaves the plain character unset for
// a match, which is how KeyStroke knows to send no text with such a key.
const SpecialKey kSpecialKeys[] = {
    {B_ESCAPE, 0x01, 27},        {B_BACKSPACE, 0x1e, 8},       {B_INSERT, 0x1f, B_INSERT},
    {B_HOME, 0x20, B_HOME},      {B_PAGE_UP, 0x21, B_PAGE_UP}, {B_TAB, 0x26, 9},
    {B_DELETE, 0x34, 127},       {B_END, 0x35, B_END},         {B_PAGE_DOWN, 0x36, B_PAGE_DOWN},
    {B_ENTER, 0x47, 13},         {B_UP_ARROW, 0x57, B_UP_ARROW},
    {B_LEFT_ARROW, 0x61, B_LEFT_ARROW}, {B_DOWN_ARROW, 0x62, B_DOWN_ARROW},
    {B_RIGHT_ARROW, 0x63, B_RIGHT_ARROW},
};

// The modifier keys a journey holds: the user's name for them, the display's
// bit and the key's number.
struct ModifierKey {
  uint32 journey;
  // The bit that goes into KeyPress::held while this key is down, in the display's terms, whereas
  // the journey field is what tests pass in.
  uint32 held;
  int32 key;
};
// The order of the entries is the order of pressing; HoldKeys walks the table backwards to
// release.
const ModifierKey kModifierKeys[] = {
    {Journey::kCtrl, display_private::kHeldLeftCtrl, 0x5c},
    {Journey::kAlt, display_private::kHeldLeftAlt, 0x5d},
    {Journey::kShift, display_private::kHeldLeftShift, 0x4b},
};

// Finds the key by the character it types without Shift: ';' is at index 9 of the third row, so
// 0x3c + 9 = 0x45. The result 0 means no key types it, which works because no key in the table has
// that number.
int32 TextKeyNumber(char plain) {
  for (const KeyRow& row : kKeyRows)
    if (const char* at = std::strchr(row.keys, plain)) return row.first + int32(at - row.keys);
  return 0;
}

// The signs KeyFor tries one after another when it looks for the key behind a shifted sign.
// Letters are missing because their case is converted by arithmetic.
const char kPlainSigns[] = "`1234567890-=[]\\;',./";

}  // namespace

// Turns a character into the key that types it and tells through shift whether Shift must be down.
// 'A' gives plain 'a', key 0x3c, raw 97 and shift true. Both results are reset first, so nothing
// of an earlier call remains; on false the caller must not send the press.
bool KeyFor(char typed, KeyPress* press, bool* shift) {
  *press = KeyPress();
  *shift = false;
  for (const SpecialKey& special : kSpecialKeys) {
    if (special.byte != typed) continue;
    press->special = special.byte;
    press->key = special.key;
    press->raw = special.raw;
    return true;
  }
  char plain = typed;
  // The key is known by its unshifted letter, so a capital is lowered and the need for Shift is
  // remembered apart.
  if (typed >= 'A' && typed <= 'Z') {
    plain = static_cast<char>(typed - 'A' + 'a');
    *shift = true;
  } else if (NeedsShiftKey(typed)) {
    // ShiftedKeySign leads from the plain sign to the shifted one, so the way back is found by
    // trying them all. If none fits, plain stays as typed and the lookup below decides.
    for (const char* sign = kPlainSigns; *sign != '\0'; sign++)
      if (ShiftedKeySign(*sign) == typed) plain = *sign;
    *shift = true;
  }
  press->key = TextKeyNumber(plain);
  if (press->key == 0) return false;
  press->plain = plain;
  // The raw code stays that of the unshifted character even when Shift is needed; the cast keeps
  // it from turning negative.
  press->raw = static_cast<uint8>(plain);
  return true;
}

}  // namespace journey_private

using journey_private::kSettledRead;
using journey_private::Seat;

namespace {

// Lists a menu's labels for error messages, as in "Open", "Save". An item without a label appears
// as a pair of empty quotes, so its place in the menu can still be seen.
std::string Labels(BMenu* menu) {
  std::string labels;
  for (int32 i = 0; i < menu->CountItems(); i++) {
    const char* label = menu->ItemAt(i)->Label();
    labels += std::string(i > 0 ? ", \"" : "\"") + (label != nullptr ? label : "") + "\"";
  }
  return labels;
}

// Whether an item's label is the one a journey names: the same, or the
// same but for a closing ellipsis.
bool SameLabel(const char* label, const std::string& wanted) {
  // An item without a label matches nothing, not even an empty name.
  if (label == nullptr) return false;
  std::string text = label;
  if (text == wanted) return true;
  for (const char* ellipsis : {"\xe2\x80\xa6", "..."}) {
    const size_t n = std::strlen(ellipsis);
    // For the label "Open..." and the name "Open", n is 3 and the last three of seven bytes match,
    // leaving "Open". Asking for more than n bytes keeps a label that is just an ellipsis from
    // matching an empty name. The name itself is not shortened: "Open..." does not find "Open".
    if (text.size() > n && text.compare(text.size() - n, n, ellipsis) == 0 &&
        text.substr(0, text.size() - n) == wanted)
      return true;
  }
  return false;
}

// Looks at the menu's own items, not into submenus, and the first match wins. Callers run it
// inside ReadWindow, since it touches live menu items.
BMenuItem* ItemLabelled(BMenu* menu, const std::string& label) {
  for (int32 i = 0; i < menu->CountItems(); i++)
    if (SameLabel(menu->ItemAt(i)->Label(), label)) return menu->ItemAt(i);
  return nullptr;
}

template <typename F>
void ForEachView(BView* view, const F& function) {
  // A parent comes before its children and the walk goes depth first, which is what lets callers
  // that keep the first match get the outermost one. The function must not add or remove children,
  // as they are reached by index.
  function(view);
  for (int32 i = 0; i < view->CountChildren(); i++) ForEachView(view->ChildAt(i), function);
}

template <typename F>
void ForEachView(BWindow* window, const F& function) {
  for (int32 i = 0; i < window->CountChildren(); i++) ForEachView(window->ChildAt(i), function);
}

BMenuBar* MenuBarOf(BWindow* window) {
  BMenuBar* bar = nullptr;
  ForEachView(window, [&bar](BView* view) {
    auto* found = dynamic_cast<BMenuBar*>(view);
    // The walk cannot be stopped early, so the test for nullptr keeps the first bar found. A
    // hidden bar is passed over, as a user could not click it.
    if (bar == nullptr && found != nullptr && !found->IsHidden()) bar = found;
  });
  return bar;
}

// Writes the bitmap as 8-bit RGB, dropping any alpha. Returns false if the file cannot be opened
// or libpng cannot be set up.
bool WritePng(const BBitmap& bitmap, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    // Bounds include their last pixel, so a right edge of 99 from a left edge of 0 means a width
    // of 100.
    const int32 width = bitmap.Bounds().IntegerWidth() + 1;
    const int32 height = bitmap.Bounds().IntegerHeight() + 1;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One line of three bytes per pixel, filled anew for each y.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int32 y = 0; y < height; y++) {
      for (int32 x = 0; x < width; x++) {
        const rgb_color color = PixelProbe::BitmapPixel(&bitmap, x, y);
        row[x * 3] = color.red;
        row[x * 3 + 1] = color.green;
        row[x * 3 + 2] = color.blue;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // Closing comes first in the expression so that the file is closed whatever happened before. Its
  // result counts too, as buffered data may fail to reach the disk at this point.
  return std::fclose(file) == 0 && written;
}

}  // namespace

namespace {
// Set by the constructor and cleared by the destructor; atomic so that other threads can ask for
// the current journey.
std::atomic<Journey*> gCurrent{nullptr};
}  // namespace

Journey* Journey::Current() { return gCurrent.load(); }

// Picks the seat by the kind of display: a display that is not headless gets the X seat, while a
// headless one, or none at all, leads to the headless seat. The clock starts at the system time
// and from then on moves in NextClickTime alone.
Journey::Journey() : fClock(system_time()) {
  gCurrent = this;
  Display* display = Display::Existing();
  // Under a test's X session the program's display is the SDL one.
  if (display == nullptr && XSession::Running() != nullptr) display = Display::Current();
  if (display != nullptr && !display->IsHeadless()) {
    std::string why;
    fSeat = journey_private::NewXSeat(&why);
    // The journey lives on with an empty seat; Settle and Gesture check for that and return a
    // failed assertion with no input sent.
    if (!fSeat) ADD_FAILURE() << "no journey through the display in use: " << why;
  } else {
    Display::UseHeadless();
    fSeat = std::make_unique<journey_private::HeadlessSeat>(
        dynamic_cast<HeadlessDisplay*>(Display::Current()));
  }
  // Alerts are windows the journey answers, not questions answered for it.
  BAlert::SetAnswerer([](const BAlert& alert) {
    // The alert's text goes to stderr because the window now stays until the journey answers it,
    // so a wait that runs out later can be matched to the alert that caused it.
    fprintf(stderr, "journey: an alert shows: %s\n", alert.Text());
    return BAlert::kShowWindow;
  });
}

// The global pointer is cleared before the rest is taken down, so Current() does not hand out a
// journey that is losing its seat. Dropping the headless seat also makes the display's seat free
// again.
Journey::~Journey() {
  gCurrent = nullptr;
  BAlert::SetAnswerer(nullptr);
  fSeat.reset();
}

bool Journey::OnXServer() const { return fSeat && fSeat->OnXServer(); }

::testing::AssertionResult Journey::Failure(const std::string& what) {
  // Pictures of what the screen showed, for the report.
  // What the screen showed, back to front, for the report.
  std::string windows;
  if (fSeat) {
    // The seat is asked directly because Journey::Stacking settles first: a settle that fails ends
    // up here, and the two would call each other.
    for (BWindow* window : fSeat->Stacking(ShownWindows())) {
      std::string title;
      bool active = false;
      // A window that cannot be read in time is left out, so the report still comes out when one
      // looper is stuck.
      if (!ReadWindow(window, [&] {
            title = window->Title();
            active = window->IsActive();
          }, kSettledRead))
        continue;
      const BRect frame = fSeat->ScreenFrame(window);
      windows += " \"" + title + "\" (" + std::to_string(int(frame.left)) + "," +
                 std::to_string(int(frame.top)) + ")-(" + std::to_string(int(frame.right)) + "," +
                 std::to_string(int(frame.bottom)) + ")" + (active ? " active" : "");
    }
  }
  std::string folder;
  // There is no test info outside a running test; then no folder is made, no pictures are taken
  // and the message mentions none.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test != nullptr) {
    // Gives a path such as /tmp/journey-Suite.Name-1234. The process number keeps runs going on
    // side by side apart.
    folder = std::string("/tmp/journey-") + test->test_suite_name() + "." + test->name() + "-" +
             std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    for (BWindow* window : ShownWindows()) {
      std::string title;
      ReadWindow(window, [&] { title = window->Title(); }, kSettledRead);
      // A slash in a title would be taken for a folder in the path: "Save as/Copy" becomes
      // "Save_as_Copy".
      for (char& c : title)
        if (c == '/' || c == ' ') c = '_';
      // The counter belongs to the journey and runs on across failures, so a second failure in the
      // same test does not overwrite the pictures of the first, even for the same title.
      SavePng(window, folder + "/" + std::to_string(++fPictures) + "-" + title + ".png");
    }
  }
  return ::testing::AssertionFailure()
         << what << "; the shown windows, back to front:" << windows
         << (folder.empty() ? "" : "; pictured in " + folder);
}

// --- waiting ---------------------------------------------------------------------

::testing::AssertionResult Journey::Settle() {
  if (!fSeat) return ::testing::AssertionFailure() << "the journey has no seat";
  std::string why;
  // Blocks for up to kLimit until the seat finds the program idle. What idle means is the seat's
  // affair; the reason for a timeout comes from it as well.
  if (fSeat->Settle(kLimit, &why)) return ::testing::AssertionSuccess();
  return Failure(why);
}

::testing::AssertionResult Journey::WaitFor(const std::function<bool()>& condition,
                                            const std::string& what) {
  // The deadline is looked at after the condition, so the condition is tried at least once on a
  // settled program. Each Settle has a limit of its own, so the whole wait can last longer than
  // kLimit.
  const bigtime_t end = system_time() + kLimit;
  for (;;) {
    ::testing::AssertionResult settled = Settle();
    // A program that does not settle ends the wait with that reason; the condition is not tried
    // while things are still moving.
    if (!settled) return settled;
    if (condition()) return ::testing::AssertionSuccess();
    if (system_time() >= end) return Failure("waited in vain for " + what);
    // Looked at again after what the program does next, or a moment.
    snooze(2000);
  }
}

// --- finding ----------------------------------------------------------------------

std::vector<BWindow*> Journey::ShownWindows() {
  std::vector<BWindow*> shown;
  // Without an application the loop does not run and the list is empty; otherwise WindowAt gives
  // nullptr past the last window. A window that cannot be read keeps visible at false and is left
  // out.
  for (int32 i = 0; be_app != nullptr; i++) {
    BWindow* window = be_app->WindowAt(i);
    if (window == nullptr) break;
    bool visible = false;
    ReadWindow(window, [&] { visible = !window->IsHidden(); }, kSettledRead);
    if (visible) shown.push_back(window);
  }
  return shown;
}

// Takes one look without waiting; the title must match in full, and among windows of the same
// title the first in the application's order is returned.
BWindow* Journey::FindShown(const std::string& title) {
  for (BWindow* window : ShownWindows()) {
    bool same = false;
    ReadWindow(window, [&] { same = title == window->Title(); }, kSettledRead);
    if (same) return window;
  }
  return nullptr;
}

// Waits for the window to show and then for the seat to call it ready. A failure is reported to
// the test here and nullptr returned, so callers must check the pointer before use.
BWindow* Journey::Window(const std::string& title) {
  BWindow* found = nullptr;
  ::testing::AssertionResult waited = WaitFor(
      [&] { return (found = FindShown(title)) != nullptr; },
      "a window \"" + title + "\"");
  std::string why;
  // Ready is asked after a successful wait, since found is nullptr otherwise.
  if (waited && !fSeat->Ready(found, kLimit, &why)) waited = Failure(why);
  if (!waited) {
    std::string titles;
    for (BWindow* window : ShownWindows())
      ReadWindow(
          window, [&] { titles += std::string(" \"") + window->Title() + "\""; }, kSettledRead);
    ADD_FAILURE() << waited.message() << "; the shown windows:" << titles;
    return nullptr;
  }
  return found;
}

::testing::AssertionResult Journey::WindowGone(const std::string& title) {
  // Gone from the program, and from the screen: a hidden window's frame
  // may stay there for a moment.
  return WaitFor(
      [&] {
        if (FindShown(title) != nullptr) return false;
        // FindShown leaves out hidden windows, so the application's whole list is gone through
        // here to find a hidden one of this title.
        for (int32 i = 0; be_app != nullptr; i++) {
          BWindow* window = be_app->WindowAt(i);
          if (window == nullptr) break;
          bool named = false;
          ReadWindow(window, [&] { named = window->Title() != nullptr && title == window->Title(); },
                     kSettledRead);
          // A hidden window whose frame is still on the screen keeps the wait going. The headless
          // seat says yes at once.
          if (named && !fSeat->OffScreen(window)) return false;
        }
        return true;
      },
      "the window \"" + title + "\" to go");
}

// Looks once, without waiting, so the view must exist by now. A null window and an unknown name
// both end in a reported failure and nullptr.
BView* Journey::View(BWindow* window, const std::string& name) {
  BView* view = nullptr;
  if (window != nullptr)
    ReadWindow(window, [&] { view = window->FindView(name.c_str()); }, kSettledRead);
  if (view == nullptr) ADD_FAILURE() << Failure("no view \"" + name + "\"").message();
  return view;
}

// Walks the menu tree from the window's menu bar, one label a level, without sending input, so no
// menu has to be open. For {"File", "Open"} the bar is searched for File and then File's submenu
// for Open. A null window or an empty path is reported as "no menu bar".
BMenuItem* Journey::MenuItem(BWindow* window, const std::vector<std::string>& path) {
  BMenuItem* item = nullptr;
  std::string error = "no menu bar";
  if (window != nullptr && !path.empty()) {
    ReadWindow(window, [&] {
      BMenu* menu = MenuBarOf(window);
      for (size_t i = 0; menu != nullptr && i < path.size(); i++) {
        item = ItemLabelled(menu, path[i]);
        if (item == nullptr) {
          // The labels are collected here, while the window is still being read, because they come
          // from live items.
          error = "no item \"" + path[i] + "\" among " + Labels(menu);
          return;
        }
        menu = i + 1 < path.size() ? item->Submenu() : nullptr;
      }
    }, kSettledRead);
  }
  if (item == nullptr) ADD_FAILURE() << error;
  return item;
}

// --- the pointer ----------------------------------------------------------------------

bigtime_t Journey::NextClickTime(bigtime_t gap) {
  // Button events carry times from this counter in microseconds. It does not follow the real
  // clock, so whether two clicks make a double click does not depend on how fast the machine runs
  // the test.
  fClock += gap;
  return fClock;
}

::testing::AssertionResult Journey::ScreenPoint(BView* view, BPoint where, BPoint* screen) {
  // Converts a point in a view to the place on the screen where input must go. The result is to be
  // used after success only; callers return the failure instead of sending input.
  if (view == nullptr) return ::testing::AssertionFailure() << "no view";
  BWindow* window = view->Window();
  if (window == nullptr) return ::testing::AssertionFailure() << "the view is in no window";
  std::string why;
  // Asked before the frame is read, as a window that is still being placed would give a point that
  // is soon out of date.
  if (!fSeat->Ready(window, kLimit, &why)) return Failure(why);
  BRect frame;
  ReadWindow(window, [&] {
    *screen = view->ConvertToScreen(where);
    // Read together with the point so that both rest on the same position. If the program has the
    // window at (100,100) and the screen at (110,130), a point of (150,120) becomes (160,150).
    frame = window->Frame();
  }, kSettledRead);
  // On a real screen the window is where the window manager put it.
  *screen += fSeat->ScreenFrame(window).LeftTop() - frame.LeftTop();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::Gesture(const std::function<void()>& input,
                                            const std::string& what) {
  // The frame around all pointer and key input: settle, send, settle. The first wait lets input
  // meet a program at rest; the second lets the caller read results as soon as this returns. A
  // failure after the input is prefixed with the name of the gesture.
  if (!fSeat) return ::testing::AssertionFailure() << "the journey has no seat";
  ::testing::AssertionResult before = Settle();
  if (!before) return before;
  input();
  ::testing::AssertionResult after = Settle();
  if (!after) return ::testing::AssertionFailure() << what << ": " << after.message();
  return after;
}

::testing::AssertionResult Journey::MoveToAt(BPoint screen) {
  return Gesture([&] { fSeat->MovePointer(screen); }, "moving the pointer");
}

::testing::AssertionResult Journey::ClickAt(BPoint screen, uint32 held, uint32 button,
                                            int32 times) {
  return Gesture(
      [&] {
        // The modifiers go down before the pointer moves and up after the last release, so all the
        // events between happen while they are held.
        HoldKeys(held, true);
        fSeat->MovePointer(screen);
        // Separate clicks lie far apart in time, the clicks of one
        // gesture close together.
        bigtime_t time = NextClickTime(2000000);
        // From a clock at T a double click is pressed at T+2,000,000 and released at T+2,010,000,
        // then pressed at T+2,030,000 and released at T+2,040,000. The long first gap keeps it
        // from joining an earlier click.
        for (int32 i = 0; i < times; i++) {
          fSeat->Button(true, button, time);
          fSeat->Button(false, button, time + 10000);
          time = NextClickTime(30000);
        }
        HoldKeys(held, false);
      },
      "clicking");
}

::testing::AssertionResult Journey::DragAt(BPoint from, BPoint to, uint32 held) {
  return Gesture(
      [&] {
        HoldKeys(held, true);
        fSeat->MovePointer(from);
        fSeat->Button(true, B_PRIMARY_MOUSE_BUTTON, NextClickTime(2000000));
        // The way is cut into steps so that the program sees moves with the button down, not a
        // jump. From x 10 to 50 they are 15, 20 and so on; the eighth lands on the end point,
        // before the release.
        const int32 steps = 8;
        for (int32 i = 1; i <= steps; i++)
          fSeat->MovePointer(BPoint(from.x + (to.x - from.x) * i / steps,
                                    from.y + (to.y - from.y) * i / steps));
        fSeat->Button(false, B_PRIMARY_MOUSE_BUTTON, NextClickTime(100000));
        HoldKeys(held, false);
      },
      "dragging");
}

::testing::AssertionResult Journey::ButtonDownAt(BPoint screen) {
  // Leaves the button down when it returns, so that a test can look at the pressed state or move
  // with MoveToAt. ButtonUpAt must follow before the next click.
  return Gesture(
      [&] {
        fSeat->MovePointer(screen);
        fSeat->Button(true, B_PRIMARY_MOUSE_BUTTON, NextClickTime(2000000));
      },
      "pressing");
}

::testing::AssertionResult Journey::ButtonUpAt(BPoint screen) {
  return Gesture(
      [&] {
        fSeat->MovePointer(screen);
        // The shorter gap places the release soon after the press on the journey's clock, as at
        // the end of DragAt.
        fSeat->Button(false, B_PRIMARY_MOUSE_BUTTON, NextClickTime(100000));
      },
      "releasing");
}

::testing::AssertionResult Journey::MoveTo(BView* view, BPoint where) {
  BPoint screen;
  ::testing::AssertionResult found = ScreenPoint(view, where, &screen);
  return found ? MoveToAt(screen) : found;
}

::testing::AssertionResult Journey::Click(BView* view, BPoint where, uint32 held, uint32 button) {
  BPoint screen;
  ::testing::AssertionResult found = ScreenPoint(view, where, &screen);
  return found ? ClickAt(screen, held, button) : found;
}

::testing::AssertionResult Journey::DoubleClick(BView* view, BPoint where) {
  BPoint screen;
  ::testing::AssertionResult found = ScreenPoint(view, where, &screen);
  // Both clicks go into one gesture: two calls of Click would lie two seconds apart on the clock
  // and count as separate clicks.
  return found ? ClickAt(screen, 0, B_PRIMARY_MOUSE_BUTTON, 2) : found;
}

::testing::AssertionResult Journey::Drag(BView* view, BPoint from, BPoint to, uint32 held) {
  BPoint start;
  BPoint end;
  ::testing::AssertionResult found = ScreenPoint(view, from, &start);
  // Both ends are turned into screen points before the button goes down, so a view that scrolls or
  // moves during the drag does not shift the target.
  if (found) found = ScreenPoint(view, to, &end);
  return found ? DragAt(start, end, held) : found;
}

::testing::AssertionResult Journey::Wheel(BView* view, BPoint where, float down, uint32 held) {
  BPoint screen;
  ::testing::AssertionResult found = ScreenPoint(view, where, &screen);
  if (!found) return found;
  return Gesture(
      [&] {
        HoldKeys(held, true);
        fSeat->MovePointer(screen);
        // The seat counts turning up as positive and this method down, hence the sign: a down of 3
        // is passed on as -3.
        fSeat->Wheel(0, -down);
        HoldKeys(held, false);
      },
      "turning the wheel");
}

// --- keys ---------------------------------------------------------------------------

void Journey::HoldKeys(uint32 held, bool down) {
  // Ctrl, Alt and Shift go down in that order and up the other way round,
  // each a key of its own, as on a keyboard.
  uint32 holding = down ? 0 : fHeld;
  const int32 count = int32(sizeof(journey_private::kModifierKeys) /
                            sizeof(journey_private::kModifierKeys[0]));
  for (int32 n = 0; n < count; n++) {
    // Pressing walks the table 0, 1, 2 and releasing 2, 1, 0.
    const auto& modifier = journey_private::kModifierKeys[down ? n : count - 1 - n];
    if ((held & modifier.journey) == 0) continue;
    KeyPress press;
    press.down = down;
    press.key = modifier.key;
    // A press carries the state after its own change. For Ctrl with Shift, the first press holds
    // Ctrl and the second both; on the way up the Shift release still holds Ctrl and the Ctrl
    // release holds nothing.
    holding = down ? holding | modifier.held : holding & ~modifier.held;
    press.held = holding;
    fSeat->Key(press);
  }
  // Kept for KeyStroke, which puts it into its own press, and for the release, which starts from
  // it. Pressing starts from nothing held, so a call that presses must be followed by one that
  // releases the same keys before the next press.
  fHeld = holding;
}

::testing::AssertionResult Journey::KeyStroke(char key, uint32 held) {
  // Sends one full stroke: modifiers down, key down, text, key up, modifiers up. It does not
  // settle, so Press and Type wrap it in a Gesture.
  KeyPress press;
  bool shift = false;
  // Checked before anything is sent, so an untypable character leaves no modifier held.
  if (!journey_private::KeyFor(key, &press, &shift))
    return ::testing::AssertionFailure() << "no key types '" << key << "'";
  // A capital brings its own Shift: 'A' sends Shift down, then the key of 'a', then the text "A".
  if (shift) held |= kShift;
  HoldKeys(held, true);
  // Must come after HoldKeys, which sets fHeld to the display's bits for the keys now down.
  press.held = fHeld;
  fSeat->Key(press);
  // The key's text, unless Ctrl makes it a shortcut (with Alt the display
  // still types it, and drops it as the shortcut's own).
  if (press.plain != 0 && (held & kCtrl) == 0) {
    const char text[2] = {shift ? key : press.plain, '\0'};
    fSeat->Text(text, true);
  }
  // The same press is sent again as the release, with the modifiers still in it, since they go up
  // afterwards.
  press.down = false;
  fSeat->Key(press);
  HoldKeys(held, false);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::Press(char key, uint32 held) {
  ::testing::AssertionResult stroke = ::testing::AssertionSuccess();
  ::testing::AssertionResult done = Gesture([&] { stroke = KeyStroke(key, held); }, "a key");
  // The failure of the stroke goes first: with no key sent the program settles well, and done
  // alone would hide that nothing was typed.
  return stroke ? done : stroke;
}

::testing::AssertionResult Journey::Type(const std::string& text) {
  ::testing::AssertionResult typed = ::testing::AssertionSuccess();
  ::testing::AssertionResult done = Gesture(
      [&] {
        // The whole text is one gesture, so the program is waited for before and after it, not
        // between characters. The first character that fails ends the loop.
        for (size_t i = 0; i < text.size() && typed;) {
          const uint8 lead = static_cast<uint8>(text[i]);
          // The first byte of a UTF-8 character tells its length: 0xc3, which starts an accented
          // Latin letter, gives 2.
          size_t n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
          // A sequence cut off at the end of the text takes what is left, so i does not run past
          // the end.
          n = std::min(n, text.size() - i);
          if (n == 1) {
            // Line ends and tabs are typed with the Enter and Tab keys, so the program sees keys
            // and no text event goes with them.
            const char key = text[i] == '\n' ? char(B_ENTER) : text[i] == '\t' ? char(B_TAB)
                                                                                : text[i];
            typed = KeyStroke(key, 0);
          } else if (!fSeat->Text(text.substr(i, n), false)) {
            // Multi-byte characters go in as text without a key stroke, and a seat may refuse
            // them. The headless one accepts them.
            typed = ::testing::AssertionFailure()
                    << "no key types \"" << text.substr(i, n) << "\" on this display";
          }
          i += n;
        }
      },
      "typing");
  return typed ? done : typed;
}

// --- menus and alerts ------------------------------------------------------------------

::testing::AssertionResult Journey::ClickItem(BMenu* menu, const std::string& label,
                                              bool hoverOnly) {
  // The menu must be open already, which shows in its having a window. Hovering moves the pointer
  // without a click, which is how OpenLevels opens a submenu.
  BWindow* window = menu->Window();
  if (window == nullptr) return Failure("the menu holding \"" + label + "\" is not open");
  // The items are looked at once the menu's window stands where the
  // program put it: before that its frame and its items' may still change.
  std::string why;
  if (!fSeat->Ready(window, kLimit, &why)) return Failure(why);
  BPoint screen;
  BRect frame;
  std::string error;
  ReadWindow(window, [&] {
    frame = window->Frame();
    BMenuItem* item = ItemLabelled(menu, label);
    // Problems are carried out of the read as text, since the lambda can end the read but not the
    // method.
    if (item == nullptr) {
      error = "no item \"" + label + "\" among " + Labels(menu);
      return;
    }
    if (!item->IsEnabled()) {
      error = "the item \"" + label + "\" is disabled";
      return;
    }
    // The item's frame is in the menu's coordinates, so the menu does the conversion of its
    // middle.
    BRect place = item->Frame();
    screen = menu->ConvertToScreen(BPoint((place.left + place.right) / 2,
                                          (place.top + place.bottom) / 2));
  }, kSettledRead);
  if (!error.empty()) return ::testing::AssertionFailure() << error;
  // The same correction as in ScreenPoint, from where the program has the window to where the
  // screen has it.
  screen += fSeat->ScreenFrame(window).LeftTop() - frame.LeftTop();
  if (hoverOnly) return MoveToAt(screen);
  return ClickAt(screen);
}

// Opens the first levels labels of the path and returns the innermost open menu, or nullptr with
// the reason in error. The caller passes an empty error and a count from 1 to the length of the
// path: OpenMenu passes the full length, ChooseMenu one less, as its last label is the item to
// click.
BMenu* Journey::OpenLevels(BWindow* window, const std::vector<std::string>& path, size_t levels,
                           std::string* error) {
  if (window == nullptr || path.empty()) {
    *error = "no window or no menu";
    return nullptr;
  }
  ::testing::AssertionResult settled = Settle();
  if (!settled) {
    *error = settled.message();
    return nullptr;
  }
  BMenu* menu = nullptr;
  BPoint title;
  BRect windowFrame;
  // The submenu, the title's middle and the frame come from a single read, so they fit together.
  ReadWindow(window, [&] {
    windowFrame = window->Frame();
    BMenuBar* bar = MenuBarOf(window);
    if (bar == nullptr) {
      *error = "the window has no menu bar";
      return;
    }
    BMenuItem* item = ItemLabelled(bar, path[0]);
    if (item == nullptr) {
      *error = "no menu \"" + path[0] + "\" among " + Labels(bar);
      return;
    }
    menu = item->Submenu();
    BRect frame = item->Frame();
    title = bar->ConvertToScreen(BPoint((frame.left + frame.right) / 2,
                                        (frame.top + frame.bottom) / 2));
  }, kSettledRead);
  if (menu == nullptr) {
    // A reason found during the read is more exact and is kept; this one covers a bar item without
    // a submenu.
    if (error->empty()) *error = "\"" + path[0] + "\" opens no menu";
    return nullptr;
  }
  std::string why;
  if (!fSeat->Ready(window, kLimit, &why)) {
    *error = why;
    return nullptr;
  }
  title += fSeat->ScreenFrame(window).LeftTop() - windowFrame.LeftTop();
  ::testing::AssertionResult opened = ClickAt(title);
  // Starts at 1 because the click on the bar has opened path[0]. For {"File", "Recent", "Notes"}
  // with two levels, File is clicked and Recent hovered over.
  for (size_t i = 1; opened && i < levels; i++) {
    opened = ClickItem(menu, path[i], true);
    if (!opened) break;
    BMenuItem* item = nullptr;
    // If the menu's window has gone meanwhile, item stays nullptr and the level is reported as
    // opening no menu.
    if (BWindow* shown = menu->Window())
      ReadWindow(shown, [&] { item = ItemLabelled(menu, path[i]); }, kSettledRead);
    menu = item != nullptr ? item->Submenu() : nullptr;
    if (menu == nullptr) {
      opened = ::testing::AssertionFailure() << "\"" << path[i] << "\" opens no menu";
      break;
    }
    // On an X server the pointer's move over the item reaches the display
    // in the server's time, which the settling does not count: the
    // sub-menu's opening is waited for.
    opened = WaitFor([&] { return menu->Window() != nullptr; },
                     "the menu \"" + path[i] + "\" to open");
  }
  // Covers a single level, where the loop and its wait do not run and the click alone should have
  // opened the menu.
  if (opened && menu->Window() == nullptr)
    opened = ::testing::AssertionFailure() << "the menu \"" << path[levels - 1] << "\" did not open";
  if (!opened) {
    *error = opened.message();
    // Escape is pressed so that half-opened menus do not catch the input of the test's next step.
    // The reason is saved first.
    CloseMenus();
    return nullptr;
  }
  return menu;
}

::testing::AssertionResult Journey::OpenMenu(BWindow* window, const std::vector<std::string>& path) {
  // On success the menus stay open for the test to look at; closing them is left to the caller.
  std::string error;
  if (OpenLevels(window, path, path.size(), &error) == nullptr) return Failure(error);
  return ::testing::AssertionSuccess();
}

bool Journey::IsModal(BWindow* window) {
  // Callers ask this inside ReadWindow, as it reads the window's state.
  return window->Feel() == B_MODAL_APP_WINDOW_FEEL || window->Feel() == B_MODAL_ALL_WINDOW_FEEL ||
         window->Feel() == B_MODAL_SUBSET_WINDOW_FEEL;
}

::testing::AssertionResult Journey::CloseMenus() { return Press(B_ESCAPE); }

::testing::AssertionResult Journey::CloseWhatIsOpen() {
  // The titles of the shown menus and modal windows, quoted.
  auto open = [this] {
    std::string shown;
    for (BWindow* window : ShownWindows()) {
      ReadWindow(window, [&] {
        // Runs on live windows, so the titles are copied into the string during the read.
        if (interface_private::IsMenuWindow(window) || IsModal(window))
          shown += std::string(shown.empty() ? "" : ", ") + "\"" + window->Title() + "\"";
      }, kSettledRead);
    }
    return shown;
  };
  // One Escape may close just one level, so it is pressed up to four times. The state is checked
  // before each press and once more after the last, five times in all.
  const int32 kTries = 4;
  for (int32 tries = 0;; tries++) {
    ::testing::AssertionResult settled = Settle();
    if (!settled) return settled;
    const std::string shown = open();
    // Both must hold: a menu session may still be running when no menu window shows.
    if (shown.empty() && !interface_private::MenuSessionRunning())
      return ::testing::AssertionSuccess();
    if (tries == kTries)
      return Failure("Escape did not close " + (shown.empty() ? std::string("the menus") : shown));
    ::testing::AssertionResult pressed = Press(B_ESCAPE);
    if (!pressed) return pressed;
  }
}

::testing::AssertionResult Journey::ChooseMenu(BWindow* window,
                                               const std::vector<std::string>& path) {
  std::string error;
  // With fewer labels the count passed to OpenLevels would drop below 1.
  if (path.size() < 2) return Failure("a menu path names a menu and an item");
  BMenu* menu = OpenLevels(window, path, path.size() - 1, &error);
  if (menu == nullptr) return Failure(error);
  ::testing::AssertionResult chosen = ClickItem(menu, path.back(), false);
  if (!chosen) {
    // A missing or disabled item leaves its menu open, which would swallow the next step's input.
    CloseMenus();
    return Failure(chosen.message());
  }
  return chosen;
}

BWindow* Journey::ModalWindow() {
  BWindow* found = nullptr;
  ::testing::AssertionResult waited = WaitFor(
      [&] {
        for (BWindow* window : ShownWindows()) {
          bool modal = false;
          ReadWindow(window, [&] { modal = IsModal(window); }, kSettledRead);
          // The loop goes on after a match, so with several modal windows the last in the
          // application's order is returned.
          if (modal) found = window;
        }
        return found != nullptr;
      },
      "a modal window");
  std::string why;
  if (waited && !fSeat->Ready(found, kLimit, &why)) waited = Failure(why);
  if (!waited) {
    ADD_FAILURE() << waited.message();
    return nullptr;
  }
  return found;
}

::testing::AssertionResult Journey::AnswerAlert(const std::string& label, std::string* text) {
  // Waits for a modal window that has a button of this label and clicks it with the pointer, so
  // the alert takes the path it takes for a user. Modal windows without such a button are passed
  // over.
  BButton* button = nullptr;
  std::string shown;
  ::testing::AssertionResult found = WaitFor(
      [&] {
        for (BWindow* window : ShownWindows()) {
          ReadWindow(window, [&] {
            // Ends the read of this window; the loop goes on with the next one.
            if (!IsModal(window)) return;
            BButton* labelled = nullptr;
            std::string words;
            ForEachView(window, [&](BView* view) {
              auto* candidate = dynamic_cast<BButton*>(view);
              // The label must match exactly; the ellipsis rule for menu items does not apply to
              // buttons.
              if (candidate != nullptr && candidate->Label() != nullptr &&
                  label == candidate->Label())
                labelled = candidate;
              auto* textView = dynamic_cast<BTextView*>(view);
              // The first text view that is not empty supplies the alert's words.
              if (textView != nullptr && words.empty() && textView->Text() != nullptr)
                words = textView->Text();
            });
            // Button and words are taken together, so the text returned belongs to the window that
            // gets the click.
            if (labelled != nullptr && button == nullptr) {
              button = labelled;
              shown = words;
            }
          }, kSettledRead);
          if (button != nullptr) return true;
        }
        return false;
      },
      "an alert with a button \"" + label + "\"");
  if (!found) return found;
  // The words were copied while the alert was open, so they remain usable after the click closes
  // it.
  if (text != nullptr) *text = shown;
  BPoint middle;
  ReadWindow(button->Window(), [&] {
    BRect bounds = button->Bounds();
    // In the button's own coordinates; Click turns it into a screen point.
    middle = BPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  }, kSettledRead);
  return Click(button, middle);
}

// --- reading back -------------------------------------------------------------------------

std::unique_ptr<BBitmap> Journey::Shown(BWindow* window) {
  // The bitmap belongs to the caller. A null window or an empty seat gives nullptr, which SavePng
  // turns into false.
  if (window == nullptr || !fSeat) return nullptr;
  return fSeat->Shown(window);
}

bool Journey::SavePng(BWindow* window, const std::string& path) {
  std::unique_ptr<BBitmap> pixels = Shown(window);
  return pixels && WritePng(*pixels, path);
}

// --- what a window manager shows --------------------------------------------------------------

std::vector<BWindow*> Journey::Stacking() {
  // Settles first so that a change of order still under way is finished. An empty list can
  // therefore also mean that the program did not settle.
  if (!fSeat || !Settle()) return {};
  return fSeat->Stacking(ShownWindows());
}

BWindow* Journey::Focused() {
  if (!fSeat) return nullptr;
  // A window manager tells the window it gives the focus to before it tells
  // whoever asks it (or the other way round): the answer is the window both
  // name once they agree.
  BWindow* focused = nullptr;
  // Filled from the windows' own state, while focused comes from the seat; the wait ends when the
  // two pointers are equal. Both being nullptr counts as agreement and gives nullptr without a
  // failure.
  BWindow* active = nullptr;
  ::testing::AssertionResult agreed = WaitFor(
      [&] {
        std::vector<BWindow*> shown = ShownWindows();
        focused = fSeat->Focused(shown);
        // Cleared on each try, or a window active in an earlier one would still be compared.
        active = nullptr;
        for (BWindow* window : shown) {
          bool isActive = false;
          ReadWindow(window, [&] { isActive = window->IsActive(); }, kSettledRead);
          if (isActive) active = window;
        }
        return focused == active;
      },
      "the window system's focus and the program's active window to agree");
  if (!agreed) ADD_FAILURE() << agreed.message();
  // After a failed wait this is the seat's last answer, with the disagreement already reported to
  // the test.
  return focused;
}

// The frame as the seat sees it, which on an X server may differ from the window's own Frame().
BRect Journey::ScreenFrame(BWindow* window) {
  if (window == nullptr || !fSeat) return BRect();
  return fSeat->ScreenFrame(window);
}
