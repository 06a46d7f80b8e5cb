// The SDL2 display. Every SDL call runs on the display thread: windows queue
// commands (create, move, show, present pixels) and wake it with a user
// event; it turns SDL's events into the platform's messages and posts them
// to the window they belong to through a messenger, so a window that is
// gone meanwhile simply gets nothing.
#include "SdlDisplay.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <algorithm>
#include <deque>
#include <atomic>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <vector>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Entry.h"
#include "Looper.h"
#include "PathMapping.h"
#include "TypeConstants.h"
#include "Bitmap.h"
#include "DisplayWindow.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "DisplayInput.h"
#include "SdlKeyMap.h"
#include "SdlXErrors.h"
#include "DisplayScale.h"
#include "SdlXClipboard.h"
#include "SdlXHints.h"
#include "SdlSettleReports.h"
#include "Window.h"

namespace display_private {

struct SdlWindowState {
  BMessenger target;
  SDL_Window* window = nullptr;  // display thread only
  bool imeActive = false;        // display thread only
  bool avoidFocus = false;       // a pop-up that must never take the keys
  // A window that comes up behind the window in use, without the focus
  // (a log window showing itself for a new line).
  bool avoidFront = false;
  bool notClosable = false;      // the window manager's close box does nothing
  bool bare = false;             // no border or tab (bordered or borderless look)
  int32 feel = B_NORMAL_WINDOW_FEEL;  // display thread only
  // A file panel: like a modal window it stands in front of the program's
  // floating windows (display thread only).
  bool filePanel = false;
  // Whether the window was put in the window manager's top layer to stand
  // in front of the floating windows there (display thread only).
  bool liftedOverFloaters = false;
  bool minimized = false;             // display thread only
  // Until when (SDL ticks) a move is the window manager placing the window
  // just shown, 0 once placed (display thread only).
  uint32 placingUntil = 0;
  // Hidden, and the window manager has not yet reported giving the window
  // back without its frame (display thread only): that report may come
  // after the window is shown again.
  bool unframing = false;
  // Given the keyboard focus (by the program, or by SDL as it mapped the
  // window: without a window manager it focuses every window it maps),
  // and no report of the window's focus handled since (display thread
  // only).
  bool focusAwaited = false;
  BRect frame;                   // display thread only: the last frame asked for
  // Sizes the program asked for in the last moments, oldest first, with
  // the SDL ticks of each request (display thread only): reports of these
  // sizes echo the program's own requests, and come late, possibly after a
  // later request; they are not a resize by the user.
  struct SizeAsked {
    int width;
    int height;
    uint32 ticks;
  };
  std::deque<SizeAsked> sizesAsked;
  // Places the program asked for in the last moments, oldest first, with
  // the SDL ticks of each request (display thread only). The window
  // manager's report of such a place echoes a request and may be read
  // after a later one: passed on, it took the window's idea of its place
  // back to one it had left, and the move to the later place came with no
  // report (SDL reports no move to a place it was asked for itself), so a
  // panel that keeps its right edge at the screen's opened its menus 33
  // pixels from their button.
  struct PlaceAsked {
    int x;
    int y;
    uint32 ticks;
  };
  std::deque<PlaceAsked> placesAsked;
  // The size limits last given to SDL (display thread only), in SDL's
  // pixels; none yet while `limitsSet` is false.
  bool limitsSet = false;
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  // The window's place in the stacking as far as this program saw it: set
  // from a shared count each time the window is shown, raised, activated
  // or given the focus (the window manager raises the window it focuses).
  std::atomic<int64> stack{0};
  std::mutex pixelLock;
  std::vector<uint32> pixels;  // B_RGB32 rows, no padding
  int32 width = 0;
  int32 height = 0;
};

}  // namespace display_private

using display_private::ModifiersFrom;
using display_private::SdlWindowState;
using display_private::PlainKeyChar;
using display_private::PlatformKeyCode;
using display_private::SpecialKeyByte;

namespace {

// Asks SDL to put the window's content at the frame's corner, and keeps
// the request so that the window manager's report of it is known for an
// echo (display thread).
void AskPlace(SdlWindowState& state, const BRect& frame) {
  const int x = static_cast<int>(frame.left);
  const int y = static_cast<int>(frame.top);
  state.placesAsked.push_back({x, y, SDL_GetTicks()});
  if (state.placesAsked.size() > 16) state.placesAsked.pop_front();
  SDL_SetWindowPosition(state.window, x, y);
}

// Whether a report that the window stands at x, y echoes a place the
// program asked for in the last two seconds (display thread).
bool EchoesPlaceAsked(SdlWindowState& state, int x, int y) {
  const uint32 now = SDL_GetTicks();
  while (!state.placesAsked.empty() && now - state.placesAsked.front().ticks > 2000)
    state.placesAsked.pop_front();
  return std::any_of(state.placesAsked.begin(), state.placesAsked.end(),
                     [&](const auto& asked) { return asked.x == x && asked.y == y; });
}

std::atomic<int64> gStackCount{0};

void PutInFront(SdlWindowState* state) { state->stack = ++gStackCount; }

// The modifier and lock keys held, from SDL's (see ModifiersFrom for what
// the platform makes of them).
uint32 HeldFrom(SDL_Keymod mod) {
  uint32 held = 0;
  if (mod & KMOD_LSHIFT) held |= display_private::kHeldLeftShift;
  if (mod & KMOD_RSHIFT) held |= display_private::kHeldRightShift;
  if (mod & KMOD_LCTRL) held |= display_private::kHeldLeftCtrl;
  if (mod & KMOD_RCTRL) held |= display_private::kHeldRightCtrl;
  if (mod & KMOD_LALT) held |= display_private::kHeldLeftAlt;
  if (mod & KMOD_RALT) held |= display_private::kHeldRightAlt;
  if (mod & KMOD_LGUI) held |= display_private::kHeldLeftSuper;
  if (mod & KMOD_RGUI) held |= display_private::kHeldRightSuper;
  if (mod & KMOD_CAPS) held |= display_private::kHeldCapsLock;
  if (mod & KMOD_NUM) held |= display_private::kHeldNumLock;
  return held;
}

bool IsModalFeel(int32 feel) {
  return feel == B_MODAL_APP_WINDOW_FEEL || feel == B_MODAL_SUBSET_WINDOW_FEEL ||
         feel == B_MODAL_ALL_WINDOW_FEEL;
}

bool IsFloatingFeel(int32 feel) {
  return feel == B_FLOATING_APP_WINDOW_FEEL || feel == B_FLOATING_SUBSET_WINDOW_FEEL ||
         feel == B_FLOATING_ALL_WINDOW_FEEL;
}

// Windows the window manager keeps above the others: floating windows, and
// modal windows over every program's.
bool StaysOnTop(int32 feel) { return IsFloatingFeel(feel) || feel == B_MODAL_ALL_WINDOW_FEEL; }

// Windows that stand in front of the program's floating windows: the user
// must see the whole of a modal window and of a file panel (a floating
// palette over a panel's file list hid the files).
bool StandsOverFloaters(const SdlWindowState& state) {
  return IsModalFeel(state.feel) || state.filePanel;
}

bool IsShown(const SdlWindowState& state) {
  return state.window != nullptr && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_SHOWN) != 0;
}

// The title the window manager shows: the window's own, or the program's
// name for a window without one (window managers would show a stand-in
// such as "Unnamed Window").
std::string ShownTitle(const char* title) {
  if (title != nullptr && title[0] != '\0') return title;
  return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

uint32 ButtonsFrom(uint32 sdlState) {
  uint32 buttons = 0;
  if (sdlState & SDL_BUTTON(SDL_BUTTON_LEFT)) buttons |= B_PRIMARY_MOUSE_BUTTON;
  if (sdlState & SDL_BUTTON(SDL_BUTTON_RIGHT)) buttons |= B_SECONDARY_MOUSE_BUTTON;
  if (sdlState & SDL_BUTTON(SDL_BUTTON_MIDDLE)) buttons |= B_TERTIARY_MOUSE_BUTTON;
  return buttons;
}

// How many times Present handed pixels to the window system.
std::atomic<int64> gPresented{0};

// Pixel copy from the window's B_RGB32 rows into the window surface.
void Present(SdlWindowState& state) {
  if (state.window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (surface == nullptr) return;
  std::lock_guard<std::mutex> guard(state.pixelLock);
  int width = std::min<int>(surface->w, state.width);
  int height = std::min<int>(surface->h, state.height);
  if (width <= 0 || height <= 0) return;
  // B_RGB32 is blue, green, red, alpha in memory: ARGB8888 as a 32-bit word
  // on a little-endian machine.
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, state.pixels.data(),
                    state.width * 4, surface->format->format, surface->pixels, surface->pitch);
  SDL_UpdateWindowSurface(state.window);
  gPresented.fetch_add(1);
}

// Byte offset of character `chars` of UTF-8 `text` (SDL counts the editing
// cursor and selection in characters), kept inside the text.
int32 ByteOffset(const char* text, int32 chars) {
  int32 at = 0;
  int32 length = static_cast<int32>(std::strlen(text));
  for (int32 i = 0; i < chars && at < length; i++) {
    uint8 lead = static_cast<uint8>(text[at]);
    int32 n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    at = std::min(length, at + n);
  }
  return at;
}

}  // namespace

// Stands in for the input-method server: the views answer its location
// requests and send it their stop requests here, and it hands them to the
// display thread, which moves SDL's candidate window or ends SDL's
// composition.
class SdlInputMethodReplies : public BLooper {
public:
  explicit SdlInputMethodReplies(SdlDisplay* display)
      : BLooper("input method replies"), fDisplay(display) {}

  void MessageReceived(BMessage* message) override {
    int32 opcode = -1;
    if (message->what != B_INPUT_METHOD_EVENT || message->FindInt32("be:opcode", &opcode) != B_OK) {
      BLooper::MessageReceived(message);
      return;
    }
    if (opcode == B_INPUT_METHOD_LOCATION_REQUEST) {
      BPoint first;
      if (message->FindPoint("be:location_reply", 0, &first) != B_OK) return;
      BPoint last = first;
      for (int32 i = 1; message->FindPoint("be:location_reply", i, &last) == B_OK; i++) {
      }
      fDisplay->Post([display = fDisplay, first, last] { display->PlaceCandidates(first, last); });
    } else if (opcode == B_INPUT_METHOD_STOPPED) {
      fDisplay->Post([display = fDisplay] { display->EndComposition(); });
    }
  }

private:
  SdlDisplay* fDisplay;
};

// The native side of one window: a handle on its state, which the display
// thread keeps alive until the SDL window is gone.
class SdlWindow : public DisplayWindow {
public:
  SdlWindow(SdlDisplay* display, BWindow* window, const DisplayWindowSpec& spec)
      : fDisplay(display), fState(std::make_shared<SdlWindowState>()) {
    fState->target = BMessenger(window);
    fState->frame = spec.frame;
    fState->avoidFocus = (spec.flags & B_AVOID_FOCUS) != 0;
    fState->avoidFront = (spec.flags & B_AVOID_FRONT) != 0;
    fState->notClosable = (spec.flags & B_NOT_CLOSABLE) != 0;
    uint32 flags = SDL_WINDOW_HIDDEN;
    if ((spec.flags & B_NOT_RESIZABLE) == 0) flags |= SDL_WINDOW_RESIZABLE;
    bool bare = spec.look == B_BORDERED_WINDOW_LOOK || spec.look == B_NO_BORDER_WINDOW_LOOK;
    if (bare) flags |= SDL_WINDOW_BORDERLESS;
    fState->bare = bare;
    if (bare && (spec.flags & B_AVOID_FOCUS) != 0) {
      // Help bubbles and menus: pop-ups that never take the focus.
      flags |= spec.look == B_BORDERED_WINDOW_LOOK ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_POPUP_MENU;
    } else if (IsFloatingFeel(spec.feel)) {
      // Floating windows: utility windows that the window manager keeps
      // on top; floating over the program's own windows is also kept by
      // raising them whenever one of those comes to the front, and by
      // making them transient for the window that had the focus.
      flags |= SDL_WINDOW_UTILITY | SDL_WINDOW_ALWAYS_ON_TOP;
    } else if (spec.feel == B_MODAL_ALL_WINDOW_FEEL) {
      flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    fState->feel = spec.feel;
    if ((spec.flags & B_AVOID_FOCUS) != 0) flags |= SDL_WINDOW_SKIP_TASKBAR;
    std::string title = ShownTitle(spec.title);
    BRect frame = display->ToScreenPixels(spec.frame);
    fState->frame = frame;
    auto state = fState;
    SdlDisplay* owner = display;
    display->Post([owner, state, title, frame, flags] {
      state->window = SDL_CreateWindow(title.c_str(), static_cast<int>(frame.left),
                                       static_cast<int>(frame.top), frame.IntegerWidth() + 1,
                                       frame.IntegerHeight() + 1, flags);
      if (state->window == nullptr) return;
      display_private::WriteTitle(state->window, title.c_str());
      owner->fWindows[SDL_GetWindowID(state->window)] = state;
      // Alerts, prompts and file panels are dialogs to the window manager.
      if (IsModalFeel(state->feel)) display_private::MarkAsDialog(state->window);
      if (state->notClosable && !state->bare) display_private::OfferNoClose(state->window);
    });
  }

  ~SdlWindow() override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state] {
      if (state->window == nullptr) return;
      const uint32 id = SDL_GetWindowID(state->window);
      owner->fWindows.erase(id);
      display_private::BeforeHiding(state->window);
      SDL_DestroyWindow(state->window);
      state->window = nullptr;
      owner->FocusGone(id, state->focusAwaited);
    });
  }

  void SetTitle(const char* title) override {
    auto state = fState;
    std::string text = ShownTitle(title);
    fDisplay->Post([state, text] {
      if (state->window == nullptr) return;
      SDL_SetWindowTitle(state->window, text.c_str());
      display_private::WriteTitle(state->window, text.c_str());
    });
  }

  void SetFrame(BRect logical) override {
    auto state = fState;
    const BRect frame = fDisplay->ToScreenPixels(logical);
    fDisplay->Post([state, frame] {
      if (state->window == nullptr) return;
      state->frame = frame;
      AskPlace(*state, frame);
      const int width = frame.IntegerWidth() + 1;
      const int height = frame.IntegerHeight() + 1;
      int shownWidth = 0;
      int shownHeight = 0;
      SDL_GetWindowSize(state->window, &shownWidth, &shownHeight);
      if (width != shownWidth || height != shownHeight) {
        state->sizesAsked.push_back({width, height, SDL_GetTicks()});
        if (state->sizesAsked.size() > 16) state->sizesAsked.pop_front();
      }
      SDL_SetWindowSize(state->window, width, height);
    });
  }

  void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) override {
    auto state = fState;
    const int minW = fDisplay->ToScreenPixels(minWidth + 1);
    const int minH = fDisplay->ToScreenPixels(minHeight + 1);
    const int maxW = fDisplay->ToScreenPixels(maxWidth + 1);
    const int maxH = fDisplay->ToScreenPixels(maxHeight + 1);
    fDisplay->Post([state, minW, minH, maxW, maxH] {
      if (state->window == nullptr) return;
      // On X11 SDL raises a resizable window each time it changes one of
      // its limits: windows that lay themselves out again (and set the
      // same limits each time) would come up over the window the user is
      // working in. Only real changes reach SDL.
      if (state->limitsSet && minW == state->minWidth && minH == state->minHeight &&
          maxW == state->maxWidth && maxH == state->maxHeight)
        return;
      // SDL moves a resizable window to the place it believes the window
      // has each time it changes a limit, and its belief can be far off:
      // it takes a configure notice sent before the window manager framed
      // the window through the frame, twice as far from the screen's
      // corner (a panel at 1078, 30 believed at 2156, 60, which the window
      // manager then kept on the screen at 1257, 60), with no report of
      // that move. It is told the place the window has first.
      // The place is asked of the X server: the program's own record of it
      // lags behind a move the window manager made a moment ago (one that
      // xdotool asked for, say) while its report waits in SDL's queue, and
      // telling SDL that older place took the window back there.
      {
        int believedX = 0;
        int believedY = 0;
        SDL_GetWindowPosition(state->window, &believedX, &believedY);
        int realX = static_cast<int>(state->frame.left);
        int realY = static_cast<int>(state->frame.top);
        display_private::WindowOrigin(state->window, &realX, &realY);
        if (believedX != realX || believedY != realY)
          AskPlace(*state, BRect(realX, realY, realX + state->frame.Width(), realY + state->frame.Height()));
      }
      // SDL refuses a minimum above the present maximum and a maximum
      // below the present minimum, and then clamps the window's size to
      // the old limits: when the new maximum is below the old minimum, the
      // minimum is lowered first, so that both new limits are taken
      // whichever way they move.
      const bool maxChanged = !state->limitsSet || maxW != state->maxWidth || maxH != state->maxHeight;
      const bool minChanged = !state->limitsSet || minW != state->minWidth || minH != state->minHeight;
      if (maxChanged) {
        if (!state->limitsSet || maxW < state->minWidth || maxH < state->minHeight)
          SDL_SetWindowMinimumSize(state->window, 1, 1);
        SDL_SetWindowMaximumSize(state->window, maxW, maxH);
      }
      int shownMinW = 0;
      int shownMinH = 0;
      SDL_GetWindowMinimumSize(state->window, &shownMinW, &shownMinH);
      if (minChanged || shownMinW != minW || shownMinH != minH)
        SDL_SetWindowMinimumSize(state->window, minW, minH);
      state->limitsSet = true;
      state->minWidth = minW;
      state->minHeight = minH;
      state->maxWidth = maxW;
      state->maxHeight = maxH;
    });
  }

  void Show() override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state] {
      if (state->window == nullptr) return;
      // A modal or floating window belongs to the window that had the
      // focus when it came: transient for it, the window manager keeps it
      // above that window, even after a click on it.
      // A borderless floating window (a floating panel) stays above by
      // itself: made transient for a window, it would draw the window
      // manager's focus to itself whenever that window is clicked.
      // A file panel belongs to its window as a modal one does.
      if (StandsOverFloaters(*state) || (IsFloatingFeel(state->feel) && !state->bare))
        owner->AttachToOwner(state.get());
      // A window that avoids the front comes up behind the window in use,
      // which keeps the focus (floating windows and pop-ups keep their
      // layer above).
      SdlWindowState* inUse = nullptr;
      if (state->avoidFront && state->feel == B_NORMAL_WINDOW_FEEL && !IsShown(*state)) {
        inUse = owner->StateForId(owner->fFocusWindow);
        if (inUse == state.get() || inUse == nullptr || !IsShown(*inUse)) inUse = nullptr;
        // A window shown after it and still waiting for the focus (a
        // prompt that another thread just showed) is the one in use: the
        // window manager gives it the keys in its own time, and raising the
        // window that has them now would cover the prompt.
        for (auto& entry : owner->fWindows) {
          SdlWindowState* other = entry.second.get();
          if (other != state.get() && other->focusAwaited && !other->avoidFocus && IsShown(*other) &&
              (inUse == nullptr || other->stack > inUse->stack))
            inUse = other;
        }
        display_private::ShowWithoutFocus(state->window);
      }
      if (!IsShown(*state)) {
        if (!state->avoidFocus) state->placingUntil = std::max<uint32>(1, SDL_GetTicks() + 2000);
        // A window shown again goes where the program has it: the window
        // manager gave the hidden window back at its frame's corner, which
        // is above and left of the content by the frame's border.
        AskPlace(*state, state->frame);
        // A window manager forgets what it kept of a window once the window
        // is hidden, its place above the ordinary windows included, and SDL
        // tells it only when the window is made or that setting changes: a
        // floating window shown again fell behind the program's other
        // windows at a click on one of them. It is told again each time.
        if (StaysOnTop(state->feel)) {
          SDL_SetWindowAlwaysOnTop(state->window, SDL_FALSE);
          SDL_SetWindowAlwaysOnTop(state->window, SDL_TRUE);
        }
      }
      // Mapped first with a limit: SDL's show would wait for ever on a map
      // that never comes.
      if (!display_private::MapForShow(state->window)) return;
      SDL_ShowWindow(state->window);
      if (!state->avoidFocus) state->focusAwaited = true;
      PutInFront(state.get());
      if (inUse != nullptr) {
        // Window managers map a window above the others even so.
        display_private::RaiseWithoutFocus(inUse->window);
        PutInFront(inUse);
      }
      owner->StackOverFloaters();
      // Without a window manager SDL gives every window it maps the input
      // focus, which a pop-up keeps until it is unmapped: then the keys go
      // nowhere. The window that had the focus gets it back at once.
      if (state->avoidFocus) owner->RestoreFocus(state->window);
    });
  }

  void Hide() override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state] {
      if (state->window == nullptr) return;
      display_private::BeforeHiding(state->window);
      SDL_HideWindow(state->window);
      state->unframing = true;
      owner->FocusGone(SDL_GetWindowID(state->window), state->focusAwaited);
      state->focusAwaited = false;
      owner->StackOverFloaters();
    });
  }

  void Raise() override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state] {
      if (!IsShown(*state))
        return;
      // A borderless floating window is kept on top by the window manager;
      // raising it would activate it and take the keys from the window
      // the user just clicked.
      if (state->bare && IsFloatingFeel(state->feel)) return;
      // SDL raises a window by activating it, which a window manager does
      // in its own time, after any focus given back: on X the window is
      // raised alone, so that the window the user clicked keeps the keys.
      // Elsewhere the focus goes back at once to the window that had it.
      if (display_private::XWindowOf(state->window) != 0)
        display_private::RaiseWithoutFocus(state->window);
      else
        SDL_RaiseWindow(state->window);
      PutInFront(state.get());
      owner->RestoreFocus(state->window);
      owner->StackOverFloaters();
    });
  }

  void SetFeel(int32 feel) override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state, feel] {
      if (state->window == nullptr) return;
      state->feel = feel;
      state->liftedOverFloaters = false;
      SDL_SetWindowAlwaysOnTop(state->window, StaysOnTop(feel) ? SDL_TRUE : SDL_FALSE);
      owner->StackOverFloaters();
    });
  }

  void SetLook(int32 look) override {
    auto state = fState;
    const bool bare = look == B_BORDERED_WINDOW_LOOK || look == B_NO_BORDER_WINDOW_LOOK;
    fDisplay->Post([state, bare] {
      if (state->window == nullptr || bare == state->bare) return;
      state->bare = bare;
      SDL_SetWindowBordered(state->window, bare ? SDL_FALSE : SDL_TRUE);
    });
  }

  void Minimize(bool minimize) override {
    auto state = fState;
    fDisplay->Post([state, minimize] {
      if (state->window == nullptr) return;
      state->minimized = minimize;
      if (minimize) {
        SDL_MinimizeWindow(state->window);
      } else {
        SDL_RestoreWindow(state->window);
        SDL_RaiseWindow(state->window);
      }
    });
  }

  int64 StackOrder() const override { return fState->stack.load(); }

  void MarkAsFilePanel() override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state] {
      if (state->window == nullptr) return;
      state->filePanel = true;
      // A dialog to the window manager, as modal windows are.
      display_private::MarkAsDialog(state->window);
      owner->StackOverFloaters();
    });
  }

  void Activate() override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state] {
      if (state->window == nullptr) return;
      SDL_RaiseWindow(state->window);
      PutInFront(state.get());
      // Without a window manager raising gives no keyboard focus; a window
      // the program activates gets it itself.
      if (!state->avoidFocus && IsShown(*state)) owner->GiveFocus(state.get());
      owner->StackOverFloaters();
    });
  }

  void Flush(const BBitmap& backing, BRect) override {
    {
      std::lock_guard<std::mutex> guard(fState->pixelLock);
      BRect bounds = backing.Bounds();
      fState->width = bounds.IntegerWidth() + 1;
      fState->height = bounds.IntegerHeight() + 1;
      fState->pixels.resize(static_cast<size_t>(fState->width) * fState->height);
      const uint8* bits = static_cast<const uint8*>(backing.Bits());
      for (int32 y = 0; y < fState->height; y++)
        std::memcpy(&fState->pixels[static_cast<size_t>(y) * fState->width],
                    bits + static_cast<size_t>(y) * backing.BytesPerRow(),
                    static_cast<size_t>(fState->width) * 4);
    }
    auto state = fState;
    fDisplay->Post([state] { Present(*state); });
  }

  std::shared_ptr<SdlWindowState> State() const { return fState; }

private:
  SdlDisplay* fDisplay;
  std::shared_ptr<SdlWindowState> fState;
};

// A drag image: a pop-up window shaped by the image's alpha, so that only
// its visible pixels cover the screen. It never takes the focus; the pointer
// stays with the window the drag started in, which holds the button press.
class SdlDragImage : public DisplayDragImage {
public:
  SdlDragImage(SdlDisplay* display, const BBitmap& image, BPoint topLeft)
      : fDisplay(display), fState(std::make_shared<SdlWindowState>()) {
    BRect bounds = image.Bounds();
    fFrame = bounds.OffsetToCopy(topLeft.x, topLeft.y);
    fState->avoidFocus = true;
    fState->frame = display->ToScreenPixels(fFrame);
    // On a high-density screen the image's pixels are enlarged to the
    // screen's scale, as the windows' pictures are.
    const int32 scale = display->Scale();
    const int32 width = bounds.IntegerWidth() + 1;
    fState->width = width * scale;
    fState->height = (bounds.IntegerHeight() + 1) * scale;
    fState->pixels.resize(static_cast<size_t>(fState->width) * fState->height);
    const bool alpha = image.ColorSpace() == B_RGBA32;
    const uint8* bits = static_cast<const uint8*>(image.Bits());
    for (int32 y = 0; y < fState->height; y++) {
      uint32* row = &fState->pixels[static_cast<size_t>(y) * fState->width];
      const uint8* source = bits + static_cast<size_t>(y / scale) * image.BytesPerRow();
      if (scale == 1) {
        std::memcpy(row, source, static_cast<size_t>(width) * 4);
      } else {
        for (int32 x = 0; x < fState->width; x++) std::memcpy(&row[x], source + (x / scale) * 4, 4);
      }
      if (!alpha)
        for (int32 x = 0; x < fState->width; x++) row[x] |= 0xff000000u;
    }
    auto state = fState;
    SdlDisplay* owner = display;
    display->Post([owner, state] {
      const int x = static_cast<int>(state->frame.left);
      const int y = static_cast<int>(state->frame.top);
      const uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR |
                           SDL_WINDOW_HIDDEN;
      SDL_Window* window =
          SDL_CreateShapedWindow("Drag", x, y, state->width, state->height, flags);
      if (window != nullptr) {
        SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(
            state->pixels.data(), state->width, state->height, 32, state->width * 4,
            SDL_PIXELFORMAT_ARGB8888);
        SDL_WindowShapeMode mode;
        mode.mode = ShapeModeBinarizeAlpha;
        mode.parameters.binarizationCutoff = 1;
        if (shape == nullptr || SDL_SetWindowShape(window, shape, &mode) != 0) {
          SDL_DestroyWindow(window);
          window = nullptr;
        }
        if (shape != nullptr) SDL_FreeSurface(shape);
      }
      // Without the shape extension the image is shown whole.
      if (window == nullptr)
        window = SDL_CreateWindow("Drag", x, y, state->width, state->height, flags);
      if (window == nullptr) return;
      state->window = window;
      owner->fWindows[SDL_GetWindowID(window)] = state;
      SDL_SetWindowPosition(window, x, y);
      if (display_private::MapForShow(window)) SDL_ShowWindow(window);
      owner->RestoreFocus(window);
      Present(*state);
    });
  }

  ~SdlDragImage() override {
    auto state = fState;
    SdlDisplay* owner = fDisplay;
    fDisplay->Post([owner, state] {
      if (state->window == nullptr) return;
      owner->fWindows.erase(SDL_GetWindowID(state->window));
      SDL_DestroyWindow(state->window);
      state->window = nullptr;
    });
  }

  void MoveTo(BPoint topLeft) override {
    fFrame.OffsetTo(topLeft);
    auto state = fState;
    BRect frame = fDisplay->ToScreenPixels(fFrame);
    fDisplay->Post([state, frame] {
      state->frame = frame;
      if (state->window != nullptr)
        SDL_SetWindowPosition(state->window, static_cast<int>(frame.left),
                              static_cast<int>(frame.top));
    });
  }

  BRect Frame() const override { return fFrame; }

private:
  SdlDisplay* fDisplay;
  std::shared_ptr<SdlWindowState> fState;
  BRect fFrame;
};

DisplayDragImage* SdlDisplay::ShowDragImage(const BBitmap& image, BPoint topLeft) {
  return new SdlDragImage(this, image, topLeft);
}

SdlDisplay* SdlDisplay::Create() {
  SdlDisplay* display = new SdlDisplay();
  display->fThread = std::thread([display] { display->Run(); });
  std::unique_lock<std::mutex> lock(display->fLock);
  display->fStarted.wait(lock, [display] { return display->fReady || display->fFailed; });
  if (display->fFailed) {
    lock.unlock();
    display->fThread.join();
    delete display;
    return nullptr;
  }
  // The thread serves the program until it ends; at exit it closes SDL
  // before the program's static objects go away.
  // exit() may come from the display thread itself (from a library it
  // calls): that thread cannot wait for itself, it just stops serving.
  static SdlDisplay* running = display;
  std::atexit([] {
    running->Post([] { running->fStopping = true; });
    if (std::this_thread::get_id() != running->fThread.get_id()) running->fThread.join();
  });
  display_private::StartSettleReports(display);
  return display;
}

SdlDisplay::SdlDisplay() : fCommandWork(std::make_unique<app_private::WorkCount>(false)) {}

SdlDisplay::~SdlDisplay() {
  if (fImeReplies != nullptr && fImeReplies->Lock()) fImeReplies->Quit();
}

BMessenger SdlDisplay::InputMethodReplies() {
  if (fImeReplies == nullptr) {
    fImeReplies = new SdlInputMethodReplies(this);
    fImeReplies->Run();
  }
  return BMessenger(nullptr, fImeReplies);
}

void SdlDisplay::PlaceCandidates(BPoint first, BPoint last) {
  SdlWindowState* state = StateForId(fImeWindow);
  if (state == nullptr || state->window == nullptr || !state->imeActive) return;
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(state->window, &x, &y);
  // The points lie on the bottom edge of the entry, one per composed
  // character: the candidates go below them.
  const int scale = fScale.load();
  SDL_Rect rect{ToScreenPixels(first.x) - x, ToScreenPixels(first.y) - y,
                std::max(1, static_cast<int>((last.x - first.x) * scale)), scale};
  SDL_SetTextInputRect(&rect);
  std::lock_guard<std::mutex> guard(fLock);
  fTextInputRect = BRect(rect.x, rect.y, rect.x + rect.w - 1, rect.y + rect.h - 1);
}

void SdlDisplay::EndComposition() {
  SdlWindowState* state = StateForId(fImeWindow);
  if (state == nullptr || !state->imeActive) return;
  // Stopping and restarting text input makes SDL drop its composition.
  SDL_StopTextInput();
  SDL_StartTextInput();
  state->imeActive = false;
  BMessage stopped(B_INPUT_METHOD_EVENT);
  stopped.AddInt32("be:opcode", B_INPUT_METHOD_STOPPED);
  state->target.SendMessage(&stopped);
}

bool SdlDisplay::_TextInputRect(BRect* rect) {
  std::lock_guard<std::mutex> guard(fLock);
  if (!fTextInputRect.IsValid()) return false;
  *rect = fTextInputRect;
  return true;
}

void SdlDisplay::_PushTextEditing(const std::string& text, int32 start, int32 length) {
  Post([this, text, start, length] {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = fFocusWindow != 0 || fWindows.empty() ? fFocusWindow : fWindows.begin()->first;
    std::strncpy(event.edit.text, text.c_str(), SDL_TEXTEDITINGEVENT_TEXT_SIZE - 1);
    event.edit.start = start;
    event.edit.length = length;
    SDL_PushEvent(&event);
  });
}

BRect SdlDisplay::ScreenFrame() const {
  const float scale = static_cast<float>(fScale.load());
  return BRect(0, 0, std::floor((fScreen.right + 1) / scale) - 1,
               std::floor((fScreen.bottom + 1) / scale) - 1);
}

BRect SdlDisplay::ToScreenPixels(BRect frame) const {
  const int32 scale = fScale.load();
  if (scale == 1) return frame;
  return BRect(ToScreenPixels(frame.left), ToScreenPixels(frame.top),
               ToScreenPixels(frame.right + 1) - 1, ToScreenPixels(frame.bottom + 1) - 1);
}

int SdlDisplay::ToScreenPixels(float length) const {
  // Whole pixels, kept where SDL's int sizes cannot overflow (the limits
  // of a window without any are huge).
  const double pixels = std::floor(static_cast<double>(length)) * fScale.load();
  return static_cast<int>(std::max(-1e8, std::min(1e8, pixels)));
}

BPoint SdlDisplay::FromScreenPixels(float x, float y) const {
  const float scale = static_cast<float>(fScale.load());
  return BPoint(x / scale, y / scale);
}

DisplayWindow* SdlDisplay::CreateWindow(BWindow* window, const DisplayWindowSpec& spec) {
  // Keys held since before the program's windows had the focus (Shift held
  // at start to reset the panels' places) reach no window as events: the
  // keyboard's state is read from the server whenever a window is made,
  // until the program's windows get key events of their own.
  unsigned int held = 0;
  if (!fKeysSeen && display_private::XModifiersHeld(&held))
    platform_set_modifiers(ModifiersFrom(HeldFrom(static_cast<SDL_Keymod>(held))));
  return new SdlWindow(this, window, spec);
}

void SdlDisplay::SetCursor(const uint8* cursor) {
  if (cursor == nullptr || cursor[0] != 16 || cursor[1] != 1) return;
  std::vector<uint8> block(cursor, cursor + 68);
  Post([this, block] {
    // Bytes 2 and 3 are the hot spot (row, column); then 32 bytes of
    // colour bits (set is black) and 32 bytes of mask, as SDL takes them.
    // On a high-density screen the image is enlarged as the windows are,
    // its hot spot with it.
    const int32 scale = fScale.load();
    const std::vector<uint8> colour = EnlargedPointerBits(&block[4], scale);
    const std::vector<uint8> mask = EnlargedPointerBits(&block[36], scale);
    SDL_Cursor* created = SDL_CreateCursor(colour.data(), mask.data(), 16 * scale, 16 * scale,
                                           (block[3] & 15) * scale, (block[2] & 15) * scale);
    if (created == nullptr) return;
    SDL_SetCursor(created);
    if (fCursor != nullptr) SDL_FreeCursor(static_cast<SDL_Cursor*>(fCursor));
    fCursor = created;
  });
}

void SdlDisplay::Post(std::function<void()> command) {
  // The wake-up is pushed under the lock too: the loop may take the command
  // before the push (it wakes for any event), and a stop command then ends
  // it and closes SDL, whose event queue a push after that would wait on
  // for ever. The loop marks the display closed under this lock before it
  // closes SDL, so a push made here always finds SDL running.
  std::lock_guard<std::mutex> guard(fLock);
  if (fClosed) return;
  fCommands.push_back(std::move(command));
  fCommandWork->Add();
  SDL_Event wake;
  std::memset(&wake, 0, sizeof(wake));
  wake.type = fWakeEvent;
  SDL_PushEvent(&wake);
}

bool SdlDisplay::ScreenPointer(BPoint* where, uint32* buttons) {
  // SDL's global state asks the X server (or the compositor) itself, so it
  // sees presses on other programs' windows and on the desktop as well.
  auto state = std::make_shared<std::array<int, 3>>();
  auto ask = [state] {
    int x = 0;
    int y = 0;
    const uint32 held = SDL_GetGlobalMouseState(&x, &y);
    *state = {x, y, static_cast<int>(held)};
  };
  if (std::this_thread::get_id() == fThread.get_id())
    ask();
  else if (!RunAndWait(ask))
    return false;
  const uint32 held = static_cast<uint32>((*state)[2]);
  uint32 pressed = 0;
  if ((held & SDL_BUTTON_LMASK) != 0) pressed |= B_PRIMARY_MOUSE_BUTTON;
  if ((held & SDL_BUTTON_RMASK) != 0) pressed |= B_SECONDARY_MOUSE_BUTTON;
  if ((held & SDL_BUTTON_MMASK) != 0) pressed |= B_TERTIARY_MOUSE_BUTTON;
  if (where != nullptr) *where = FromScreenPixels(float((*state)[0]), float((*state)[1]));
  if (buttons != nullptr) *buttons = pressed;
  return true;
}

display_private::SdlWindowState* SdlDisplay::StateForXWindow(unsigned long xWindow) {
  for (auto& entry : fWindows)
    if (entry.second->window != nullptr && display_private::XWindowOf(entry.second->window) == xWindow)
      return entry.second.get();
  return nullptr;
}

void SdlDisplay::EndHold() {
  if (fHold.windowId == 0) return;
  SdlWindowState* state = StateForId(fHold.windowId);
  if (state != nullptr) display_private::LetGoOfPointer(state->window);
  fHold = {};
}

void SdlDisplay::SendHeldMotion() {
  SdlWindowState* state = StateForId(fHold.windowId);
  if (state == nullptr) {
    fHold = {};
    return;
  }
  if (fHold.sent && fHold.sentX == fXPointer.rootX && fHold.sentY == fXPointer.rootY) return;
  fHold.sent = true;
  fHold.sentX = fXPointer.rootX;
  fHold.sentY = fXPointer.rootY;
  int x = 0;
  int y = 0;
  display_private::HeldPoint(&fHold, fXPointer, &x, &y);
  BMessage message =
      fInput.Motion(FromScreenPixels(x, y), fInput.HeldButtons(), HeldFrom(SDL_GetModState()));
  message.AddPoint(display_private::kScreenWhereField,
                   FromScreenPixels(float(fXPointer.rootX), float(fXPointer.rootY)));
  state->target.SendMessage(&message);
}

void SdlDisplay::AddScreenPoint(const SdlWindowState* state, int x, int y, BMessage* message) {
  int rootX = 0;
  int rootY = 0;
  if (display_private::ScreenPointOf(state->window, x, y, fXPointer, &rootX, &rootY))
    message->AddPoint(display_private::kScreenWhereField, FromScreenPixels(float(rootX), float(rootY)));
}

bool SdlDisplay::RunAndWait(std::function<void()> question) {
  auto done = std::make_shared<std::promise<void>>();
  Post([done, question] {
    question();
    done->set_value();
  });
  std::future<void> result = done->get_future();
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
  try {
    result.get();
    return true;
  } catch (const std::future_error&) {
    return false;  // the display had closed and dropped the question
  }
}

unsigned long SdlDisplay::_XWindow(DisplayWindow* window) {
  SdlWindow* native = dynamic_cast<SdlWindow*>(window);
  if (native == nullptr) return 0;
  auto id = std::make_shared<unsigned long>(0);
  auto state = native->State();
  if (!RunAndWait([id, state] {
        if (state->window != nullptr) *id = display_private::XWindowOf(state->window);
      }))
    return 0;
  return *id;
}

int64 SdlDisplay::_InputHandled() {
  std::lock_guard<std::mutex> guard(fLock);
  return fInputHandled;
}

bool SdlDisplay::_WaitForInput(int64 count, bigtime_t timeout) {
  std::unique_lock<std::mutex> lock(fLock);
  return fInputChanged.wait_for(lock, std::chrono::microseconds(timeout),
                                [&] { return fInputHandled >= count; });
}

int64 SdlDisplay::_Presented() const { return gPresented.load(); }

bool SdlDisplay::_DrainServer() {
  // A round trip on SDL's own connection brings what the server sent into
  // its queue; SDL takes its queue into its events when the loop next waits,
  // behind the command that follows; the command after that comes behind
  // those events.
  const bool synced = RunAndWait([this] {
    for (auto& entry : fWindows)
      if (entry.second->window != nullptr && display_private::SyncWithX(entry.second->window))
        return;
  });
  return synced && RunAndWait([] {}) && RunAndWait([] {});
}

uint32 SdlDisplay::_WindowId(DisplayWindow* window) {
  SdlWindow* native = dynamic_cast<SdlWindow*>(window);
  if (native == nullptr) return 0;
  // Asked behind the command that creates the window.
  auto id = std::make_shared<uint32>(0);
  auto state = native->State();
  if (!RunAndWait([id, state] {
        if (state->window != nullptr) *id = SDL_GetWindowID(state->window);
      }))
    return 0;
  return *id;
}

bool SdlDisplay::DesktopClipboardText(std::string* text) {
  auto answer = std::make_shared<std::pair<bool, std::string>>(false, std::string());
  if (!RunAndWait([answer] {
        if (!SDL_HasClipboardText()) return;
        char* held = SDL_GetClipboardText();
        if (held == nullptr) return;
        answer->first = true;
        answer->second = held;
        SDL_free(held);
      }))
    return false;
  if (answer->first && text != nullptr) *text = answer->second;
  return answer->first;
}

void SdlDisplay::SetDesktopClipboardText(const std::string& text) {
  Post([text] { SDL_SetClipboardText(text.c_str()); });
}

display_private::XClipboard* SdlDisplay::XClipboardOnX11() {
  std::lock_guard<std::mutex> guard(fXClipboardLock);
  if (!fXClipboardChecked) {
    fXClipboardChecked = true;
    // Only where SDL's windows are X windows too: the clipboard X clients
    // share is then the desktop's.
    auto onX11 = std::make_shared<bool>(false);
    RunAndWait([onX11] {
      const char* driver = SDL_GetCurrentVideoDriver();
      *onX11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
    });
    if (*onX11) fXClipboard = std::make_unique<display_private::XClipboard>();
  }
  return fXClipboard.get();
}

bool SdlDisplay::OfferDesktopClipboardData(
    const std::vector<std::pair<std::string, std::string>>& offer) {
  display_private::XClipboard* clipboard = XClipboardOnX11();
  return clipboard != nullptr && clipboard->Offer(offer);
}

void SdlDisplay::WithdrawDesktopClipboardData() {
  if (display_private::XClipboard* clipboard = XClipboardOnX11()) clipboard->Withdraw();
}

bool SdlDisplay::DesktopClipboardData(const std::vector<std::string>& types, std::string* type,
                                      std::string* bytes) {
  display_private::XClipboard* clipboard = XClipboardOnX11();
  return clipboard != nullptr && clipboard->Read(types, type, bytes);
}

std::string SdlDisplay::VirtualPathOf(const std::string& file) {
  std::string path;
  if (PathMapping::ToVirtual(file, &path)) return path;
  // A file from outside the virtual file system: its folder is mounted in
  // it, one place per folder, so that programs reach the file by a path of
  // their own kind.
  size_t slash = file.find_last_of('/');
  std::string folder = slash == std::string::npos || slash == 0 ? "/" : file.substr(0, slash);
  std::string leaf = slash == std::string::npos ? file : file.substr(slash + 1);
  auto known = fDropFolders.find(folder);
  if (known == fDropFolders.end()) {
    std::string mount = "/boot/var/dropped/" + std::to_string(fDropFolders.size() + 1);
    PathMapping::Mount(mount, folder);
    known = fDropFolders.emplace(folder, mount).first;
  }
  return known->second + "/" + leaf;
}

void SdlDisplay::DeliverDrop(uint32 windowId) {
  SdlWindowState* state = StateForId(windowId);
  if (state == nullptr) return;
  // SDL tells no drop point: the pointer's, kept inside the window.
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  BPoint where = FromScreenPixels(std::max(state->frame.left, std::min(state->frame.right, float(x))),
                                  std::max(state->frame.top, std::min(state->frame.bottom, float(y))));
  std::vector<BMessage> drops;
  if (!fDroppedFiles.empty()) {
    BMessage refs(B_SIMPLE_DATA);
    for (const std::string& file : fDroppedFiles) {
      entry_ref ref;
      if (get_ref_for_path(VirtualPathOf(file).c_str(), &ref) == B_OK) refs.AddRef("refs", &ref);
    }
    if (!refs.IsEmpty()) drops.push_back(refs);
  }
  for (const std::string& text : fDroppedTexts) {
    BMessage plain(B_SIMPLE_DATA);
    plain.AddData("text/plain", B_MIME_TYPE, text.data(), static_cast<ssize_t>(text.size()));
    drops.push_back(plain);
  }
  for (BMessage& drop : drops) {
    app_private::MessageAccess::SetDropped(drop, where, BPoint(0, 0));
    state->target.SendMessage(&drop);
  }
}

void SdlDisplay::GiveFocus(SdlWindowState* state) {
  SDL_SetWindowInputFocus(state->window);
  state->focusAwaited = true;
}

void SdlDisplay::FocusGone(uint32 windowId, bool focusAwaited) {
  fFocusOrder.erase(std::remove(fFocusOrder.begin(), fFocusOrder.end(), windowId),
                    fFocusOrder.end());
  const bool held = windowId == fFocusWindow;
  int managed = -1;
  auto unmanaged = [&managed] {
    if (managed < 0) managed = display_private::XWindowManagerRuns() ? 1 : 0;
    return managed == 0;
  };
  // Without a window manager the X server gives the keys to no window once
  // the window that has them is hidden, and SDL gives them to every window
  // it maps: a window shown and hidden again before the report of its
  // focus came (one command after the other) had them all the same, as
  // may the windows shown just before it.
  const bool unreported = !held && focusAwaited && unmanaged();
  if (!held && !unreported) return;
  if (held) fFocusWindow = 0;
  // A window manager hands the focus on by itself; without one the keys
  // would go nowhere. The shown window that had the focus last takes it.
  for (auto it = fFocusOrder.rbegin(); it != fFocusOrder.rend() && !unreported; ++it) {
    SdlWindowState* state = StateForId(*it);
    if (state == nullptr || !IsShown(*state)) continue;
    fFocusWindow = *it;
    GiveFocus(state);
    return;
  }
  // Without a window manager, when the display has not heard yet which
  // window has the keys, or none that had them is shown: the window in
  // front that takes the keys gets them, the one SDL gave them to last.
  if (!unmanaged()) return;
  SdlWindowState* front = nullptr;
  for (auto& entry : fWindows) {
    SdlWindowState* state = entry.second.get();
    if (state->window == nullptr || state->avoidFocus || !IsShown(*state)) continue;
    if (front == nullptr || state->stack.load() > front->stack.load()) front = state;
  }
  if (front == nullptr) return;
  fFocusWindow = SDL_GetWindowID(front->window);
  GiveFocus(front);
}

void SdlDisplay::AttachToOwner(SdlWindowState* state) {
  // The owner: the window that has (or last had) the focus, else the
  // latest shown window of the program that is no pop-up.
  auto usable = [state](SdlWindowState* other) {
    return other != nullptr && other != state && !other->avoidFocus && IsShown(*other);
  };
  SdlWindowState* owner = nullptr;
  for (auto it = fFocusOrder.rbegin(); it != fFocusOrder.rend() && owner == nullptr; ++it)
    if (usable(StateForId(*it))) owner = StateForId(*it);
  for (auto it = fWindows.rbegin(); it != fWindows.rend() && owner == nullptr; ++it)
    if (usable(it->second.get())) owner = it->second.get();
  if (owner == nullptr) return;
  SDL_SetWindowModalFor(state->window, owner->window);
}

void SdlDisplay::StackOverFloaters() {
  // Window managers keep floating windows in a layer above the ordinary
  // windows, where no dialog reaches. While the program shows one, its
  // modal windows and file panels join that layer and are put in front,
  // the latest shown or raised frontmost; once no floating window is
  // shown they go back to the ordinary layer.
  bool floaters = false;
  for (auto& entry : fWindows) {
    const SdlWindowState& state = *entry.second;
    if (IsShown(state) && IsFloatingFeel(state.feel) && !state.avoidFocus) floaters = true;
  }
  std::vector<SdlWindowState*> over;
  for (auto& entry : fWindows) {
    SdlWindowState* state = entry.second.get();
    if (state->window == nullptr || !StandsOverFloaters(*state)) continue;
    // A hidden window leaves the top layer too, so that it does not come
    // back there when no floating window is left.
    const bool lift = floaters && IsShown(*state);
    if (lift != state->liftedOverFloaters && !StaysOnTop(state->feel)) {
      SDL_SetWindowAlwaysOnTop(state->window, lift ? SDL_TRUE : SDL_FALSE);
      state->liftedOverFloaters = lift;
    }
    if (lift) over.push_back(state);
  }
  std::sort(over.begin(), over.end(), [](SdlWindowState* a, SdlWindowState* b) {
    return a->stack.load() < b->stack.load();
  });
  for (SdlWindowState* state : over) display_private::RaiseWithoutFocus(state->window);
}

bool SdlDisplay::FocusGoesToPopUp() {
  SDL_Event waiting[32];
  const int count =
      SDL_PeepEvents(waiting, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; i++) {
    if (waiting[i].window.event != SDL_WINDOWEVENT_FOCUS_GAINED) continue;
    SdlWindowState* gainer = StateForId(waiting[i].window.windowID);
    return gainer != nullptr && gainer->avoidFocus;
  }
  return false;
}

void SdlDisplay::RestoreFocus(void* popUp) {
  SdlWindowState* focused = StateForId(fFocusWindow);
  if (focused == nullptr || focused->window == nullptr || focused->window == popUp) return;
  GiveFocus(focused);
}

display_private::SdlWindowState* SdlDisplay::StateForId(uint32 windowId) {
  auto it = fWindows.find(windowId);
  return it != fWindows.end() ? it->second.get() : nullptr;
}

namespace display_private {

std::vector<std::string> ScreenVideoDrivers(const char* chosen, const char* x11, const char* wayland) {
  std::vector<std::string> drivers;
  if (chosen != nullptr && chosen[0] != '\0') return drivers;
  if (x11 != nullptr && x11[0] != '\0') drivers.push_back("x11");
  if (wayland != nullptr && wayland[0] != '\0') drivers.push_back("wayland");
  return drivers;
}

}  // namespace display_private

// Left to choose, SDL falls through to its offscreen driver when the screen's
// server does not answer at once, and the program would then draw its
// windows where nobody sees them. So the driver is the one of the session
// the program runs in, tried a few times with short pauses, since a busy
// server can refuse a connection for a moment. A driver the user chose
// (SDL_VIDEODRIVER) is used as SDL uses it.
bool SdlDisplay::StartVideo() {
  std::vector<std::string> drivers = display_private::ScreenVideoDrivers(
      SDL_getenv("SDL_VIDEODRIVER"), SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY"));
  if (drivers.empty()) return SDL_Init(SDL_INIT_VIDEO) == 0;
  const int kAttempts = 6;
  for (int attempt = 0; attempt < kAttempts; attempt++) {
    if (attempt > 0) SDL_Delay(25u << attempt);  // 50 ms, doubling: about 1.5 s in all
    for (const std::string& driver : drivers) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
      if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    }
  }
  return false;
}

void SdlDisplay::Run() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Windows show their pixels through the plain X11 (or Wayland) frame
  // buffer. Left to choose, SDL turns a window into an OpenGL one at its
  // first present, which destroys and re-creates the native window: a
  // pop-up shown just before then comes back at the screen's origin, and
  // a window just mapped drops the input it was given meanwhile.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click on a window in the background both brings it to the front and
  // acts, as on the desktop this layer stands in for; SDL would otherwise
  // drop the click that activates the window.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SDL's capture of the pointer while a button is held is for the window
  // with the keys, not the one pressed: on X the display holds the pointer
  // for the window pressed itself (see HandleEvent); a compositor keeps it
  // for the surface pressed on its own.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  display_private::IgnoreXErrorsFromTheStart();
  bool ok = StartVideo();
  {
    // The desktop's scale: the override, GDK_SCALE, the X resources'
    // Xft.dpi (on X11 only), or the density the first screen reports
    // (none when it gives no size, as a virtual X server does).
    std::string resources;
    const char* driver = ok ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool x11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
    const bool haveResources = ok && x11 && display_private::XResources(&resources);
    float diagonalDpi = 0.0f;
    if (!ok || SDL_GetDisplayDPI(0, &diagonalDpi, nullptr, nullptr) != 0) diagonalDpi = 0.0f;
    fScale = ChooseDisplayScale(std::getenv("VANDORAL_SCALE"), std::getenv("GDK_SCALE"),
                                haveResources ? resources.c_str() : nullptr, diagonalDpi);
  }
  SDL_Rect bounds{0, 0, 1024, 768};
  if (ok) {
    display_private::IgnoreXErrors();
    SDL_GetDisplayBounds(0, &bounds);
    fWakeEvent = SDL_RegisterEvents(1);
    ok = fWakeEvent != static_cast<uint32>(-1);
  }
  {
    std::lock_guard<std::mutex> guard(fLock);
    fScreen = BRect(0, 0, bounds.w - 1, bounds.h - 1);
    if (ok)
      fReady = true;
    else
      fFailed = true;
  }
  if (!ok) {
    // The program goes on without a screen; say why, or its windows would
    // vanish without a word.
    fprintf(stderr, "display: SDL could not start (%s); the windows are not shown\n", SDL_GetError());
  }
  fStarted.notify_all();
  if (!ok) {
    SDL_Quit();
    return;
  }
  SDL_StartTextInput();
  display_private::ReadWindowSystemEvents();
  SDL_Event event;
  for (;;) {
    // SDL wakes this loop for a command through an X window of the
    // program; once one of them is gone that wake-up may never come, so
    // the loop then also looks for commands every few milliseconds.
    const bool gone = display_private::XWindowsGone();
    if (!(gone ? SDL_WaitEventTimeout(&event, 20) : SDL_WaitEvent(&event))) {
      if (!gone) break;
      event.type = fWakeEvent;
    }
    if (event.type == fWakeEvent) {
      std::deque<std::function<void()>> commands;
      {
        std::lock_guard<std::mutex> guard(fLock);
        commands.swap(fCommands);
      }
      for (auto& command : commands) {
        command();
        fCommandWork->Remove();
      }
      if (fStopping) break;
      continue;
    }
    HandleEvent(&event);
  }
  for (auto& entry : fWindows) {
    if (entry.second->window != nullptr) {
      display_private::BeforeHiding(entry.second->window);
      SDL_DestroyWindow(entry.second->window);
    }
    entry.second->window = nullptr;
  }
  fWindows.clear();
  {
    std::lock_guard<std::mutex> guard(fLock);
    fClosed = true;
    if (!fCommands.empty()) fCommandWork->Remove(static_cast<int32>(fCommands.size()));
    fCommands.clear();
  }
  if (fCursor != nullptr) SDL_FreeCursor(static_cast<SDL_Cursor*>(fCursor));
  fCursor = nullptr;
  SDL_Quit();
}

void SdlDisplay::HandleEvent(const void* data) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(data);
  // Input events are counted once their message is on its way, for tests
  // that wait until the display has taken the input they gave the server.
  struct InputCount {
    SdlDisplay* display;
    bool input;
    ~InputCount() {
      if (!input) return;
      {
        std::lock_guard<std::mutex> guard(display->fLock);
        display->fInputHandled++;
      }
      display->fInputChanged.notify_all();
    }
  };
  // On X the keys counted are the server's key events as the display reads
  // them, whether SDL makes a key event of one or not (a key let go after
  // its window went); SDL's own key events are not: it makes some of none
  // of the server's (the keys let go in a window losing the focus, and
  // pressed again in the one gaining it, with a key held).
  const bool sdlKey = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
  const bool xKey = event.type == SDL_SYSWMEVENT && display_private::IsXKeyEvent(event.syswm.msg);
  if (event.type == SDL_SYSWMEVENT && display_private::IsXEvent(event.syswm.msg))
    fInputFromX = true;
  InputCount count{this, event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                             event.type == SDL_MOUSEWHEEL || xKey ||
                             (sdlKey && !fInputFromX)};
  switch (event.type) {
    case SDL_WINDOWEVENT: {
      SdlWindowState* state = StateForId(event.window.windowID);
      if (state == nullptr) return;
      BMessage* message = nullptr;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // The window manager's close box: a window made without one
          // ignores it (the program closes such a window itself).
          if (state->notClosable) break;
          message = new BMessage(B_QUIT_REQUESTED);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          state->focusAwaited = false;
          // Pop-ups that avoid the focus are never active; the focus they
          // were given goes back where it was.
          if (state->avoidFocus) {
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) RestoreFocus(state->window);
            break;
          }
          // The keys taken for a moment by such a pop-up (the X server
          // gives them to the window under the pointer when no window
          // manager keeps them) come back at once: the window keeps them,
          // as far as the program sees, and a list it opened stays open.
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && FocusGoesToPopUp()) break;
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            PutInFront(state);
            fFocusWindow = event.window.windowID;
            fFocusOrder.erase(std::remove(fFocusOrder.begin(), fFocusOrder.end(), fFocusWindow),
                              fFocusOrder.end());
            fFocusOrder.push_back(fFocusWindow);
            // The window manager raises the floating window clicked.
            if (IsFloatingFeel(state->feel)) StackOverFloaters();
          }
          message =
              new BMessage(fInput.Activated(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED));
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // A size the program asked for in the last two seconds is an echo
          // of its own request, which may come after a later request:
          // passing it on would take the window back to a size it has left
          // while the screen ends at the latest one.
          const uint32 now = SDL_GetTicks();
          while (!state->sizesAsked.empty() && now - state->sizesAsked.front().ticks > 2000)
            state->sizesAsked.pop_front();
          const bool echo =
              std::any_of(state->sizesAsked.begin(), state->sizesAsked.end(), [&](const auto& asked) {
                return asked.width == event.window.data1 && asked.height == event.window.data2;
              });
          if (echo) {
            Present(*state);
            break;
          }
          if (event.window.data1 == state->frame.IntegerWidth() + 1 &&
              event.window.data2 == state->frame.IntegerHeight() + 1) {
            Present(*state);
            break;
          }
          message = new BMessage(B_WINDOW_RESIZED);
          message->AddInt32("width", event.window.data1 / fScale.load() - 1);
          message->AddInt32("height", event.window.data2 / fScale.load() - 1);
          break;
        }
        case SDL_WINDOWEVENT_MOVED: {
          int movedX = event.window.data1;
          int movedY = event.window.data2;
          // Pop-ups go only where the program puts them; a move reported
          // late (from before the program placed it) must not pull them back
          // to where they were made.
          if (state->avoidFocus) break;
          // A hidden window does not move: what the window manager does
          // with it as it takes its frame away is not the user's move.
          if (!IsShown(*state)) {
            state->unframing = false;
            break;
          }
          {
            // SDL turns the point of a configure notice into the screen's
            // through the window's parent when it reads the notice, and a
            // notice sent before the window manager framed the window
            // holds a point on the screen already: the window then seemed
            // twice as far from the screen's corner as it stands (a panel
            // at 1078, 30 reported at 2156, 60), and the next change of its
            // size put it there, off the screen. The X server's answer now
            // is where the window stands.
            int x = 0;
            int y = 0;
            if (display_private::WindowOrigin(state->window, &x, &y)) {
              movedX = x;
              movedY = y;
              // The window pressed moved under the pointer held in it.
              if (fHold.windowId == event.window.windowID) {
                fHold.originX = x;
                fHold.originY = y;
              }
            }
          }
          if (state->placingUntil != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), state->placingUntil))
            state->placingUntil = 0;
          if (state->placingUntil != 0 && state->unframing) {
            // The window manager's report of giving the window back at its
            // frame's corner as it was hidden, come after the window was
            // shown again: the content above and left of where the program
            // put it. It is no move of the user's, and not yet the placing
            // of the window just shown, which follows.
            state->unframing = false;
            const int dx = movedX - static_cast<int>(state->frame.left);
            const int dy = movedY - static_cast<int>(state->frame.top);
            if (dx <= 0 && dy <= 0 && (dx != 0 || dy != 0) && dx > -64 && dy > -64) break;
          }
          // The window manager's report of a place the program asked for
          // lately: the window has known it since it asked, and may have
          // asked for another since.
          if (EchoesPlaceAsked(*state, movedX, movedY)) break;
          if (state->placingUntil != 0) {
            // A window manager places the frame it puts around a window
            // just shown where the window was asked to be, which moves the
            // content down by the title bar: the content goes back where
            // the program put it, once. (Moves that keep the content in
            // place may come first, before the window manager framed it.)
            const int wantX = static_cast<int>(state->frame.left);
            const int wantY = static_cast<int>(state->frame.top);
            const int dx = movedX - wantX;
            const int dy = movedY - wantY;
            if ((dx != 0 || dy != 0) && std::abs(dx) < 64 && std::abs(dy) < 64) {
              state->placingUntil = 0;
              int top = 0;
              int left = 0;
              // SDL takes the frame into account once it knows it.
              if (SDL_GetWindowBordersSize(state->window, &top, &left, nullptr, nullptr) == 0 &&
                  (top > 0 || left > 0))
                SDL_SetWindowPosition(state->window, wantX, wantY);
              else
                SDL_SetWindowPosition(state->window, wantX - dx, wantY - dy);
              break;
            }
          }
          // Kept for Show, which places the window again where it is now.
          state->frame.OffsetTo(movedX, movedY);
          message = new BMessage(B_WINDOW_MOVED);
          message->AddPoint("where", FromScreenPixels(movedX, movedY));
          break;
        }
        case SDL_WINDOWEVENT_LEAVE:
          // The pointer left the window: the view it was last over hears
          // that it left, as when it moves onto another view, so that a
          // hover highlight does not stay behind. Not while a button is
          // held (the view it went down in follows the pointer then), nor
          // for pop-ups, whose own tracking follows the pointer.
          if (fInput.HeldButtons() != 0 || state->avoidFocus) break;
          message = new BMessage(fInput.Left(HeldFrom(SDL_GetModState())));
          break;
        case SDL_WINDOWEVENT_EXPOSED: Present(*state); break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          // The window manager's maximise button: the window decides its
          // zoomed frame itself (or keeps its frame), so the native window
          // goes back to its size and the request goes to the window.
          SDL_RestoreWindow(state->window);
          message = new BMessage(B_ZOOM);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
          // The user's own minimising (and restoring) of the window; a
          // restore from a maximised size is none of the window's business.
          const bool minimized = event.window.event == SDL_WINDOWEVENT_MINIMIZED;
          if (minimized == state->minimized) break;
          state->minimized = minimized;
          message = new BMessage(B_MINIMIZE);
          message->AddBool("minimize", minimized);
          break;
        }
        default: break;
      }
      if (message != nullptr) {
        message->AddInt64("when", system_time());
        state->target.SendMessage(message);
        delete message;
      }
      return;
    }
    // From a press until its last button is up, every pointer event belongs
    // to the window pressed, at its point in that window, as the toolkit
    // expects of a drag (a menu pressed hands on what happens over another
    // menu itself; a view follows a drag out of its window). SDL does not
    // do that on X. Its automatic capture grabs the pointer for the window
    // with the keys, not for the one pressed, so the server reported the
    // release and the moves to that window (a click in a menu just opened,
    // whose window did not yet have the keys, was taken as a click on the
    // document under it); SDL's press and release carry the point of its
    // last move, which the grab left in another window's coordinates; and
    // SDL lets go of any grab of the pointer, the server's own of the
    // window pressed included, when the pointer enters one of its windows
    // or the focus changes, after which the server reports a move over no
    // window of the program's to none of them. So SDL's capture is off
    // (see Run), and the display takes the grab itself, for the
    // window pressed, again each time SDL may have let go of it, and lets
    // go at the last release. SDL also drops a move outside a window it
    // did not capture: while a press is held the moves are made of the
    // server's own events, which carry the pointer's true place on the
    // screen; the press's window comes from them too.
    case SDL_SYSWMEVENT: {
      const bool pointer = display_private::NoteXPointerEvent(event.syswm.msg, &fXPointer);
      if (fHold.windowId == 0) return;
      if (display_private::MayLetGoOfPointer(event.syswm.msg)) {
        SdlWindowState* held = StateForId(fHold.windowId);
        if (held != nullptr) display_private::HoldPointerFor(held->window);
      }
      // Only a pointer event of the server's is a move: the report keeps the
      // last one through the other events (the raw moves the input
      // extension sends before each core move among them), which would
      // otherwise send the held window each move twice.
      if (pointer && fXPointer.motion) {
        // A move with no button held: the release went where the display
        // did not see it (another client took the pointer).
        if (!fXPointer.buttonsHeld)
          EndHold();
        else
          SendHeldMotion();
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Clicks are counted on the times the user pressed: on X the
      // server's, as SDL stamps its events when it reads them, which a
      // busy machine may do long after the press; elsewhere SDL's.
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      bigtime_t time = static_cast<bigtime_t>(event.button.timestamp) * 1000;
      bigtime_t when = system_time();
      unsigned long serverTime = 0;
      const bool fromX =
          display_private::TakeButtonTime(down, event.button.button, &fXPointer, &serverTime);
      if (fromX) {
        time = fServerClock.Unwrapped(serverTime);
        when = fServerClock.Local(time, when);
      }
      // A press with no button held before it starts a hold of the window
      // the server reported it to.
      if (fromX && down && !fXPointer.buttonsHeld) {
        EndHold();
        SdlWindowState* pressed = StateForXWindow(fXPointer.window);
        if (pressed != nullptr &&
            display_private::StartHold(pressed->window, SDL_GetWindowID(pressed->window),
                                       fXPointer, &fHold))
          display_private::HoldPointerFor(pressed->window);
      }
      SdlWindowState* state = nullptr;
      int x = event.button.x;
      int y = event.button.y;
      if (fHold.windowId != 0) state = StateForId(fHold.windowId);
      if (state != nullptr && fromX) {
        display_private::HeldPoint(&fHold, fXPointer, &x, &y);
      } else {
        EndHold();
        state = StateForId(event.button.windowID);
      }
      if (state == nullptr) return;
      BMessage message = fInput.Button(down, ButtonsFrom(SDL_BUTTON(event.button.button)),
                                       FromScreenPixels(x, y), time, HeldFrom(SDL_GetModState()),
                                       when);
      if (fHold.windowId != 0)
        message.AddPoint(display_private::kScreenWhereField,
                         FromScreenPixels(float(fXPointer.rootX), float(fXPointer.rootY)));
      else
        AddScreenPoint(state, x, y, &message);
      if (fInput.HeldButtons() == 0) EndHold();
      state->target.SendMessage(&message);
      return;
    }
    case SDL_MOUSEMOTION: {
      // Sent from the server's events while a press is held.
      if (fHold.windowId != 0) return;
      SdlWindowState* state = StateForId(event.motion.windowID);
      if (state == nullptr) return;
      BMessage message = fInput.Motion(FromScreenPixels(event.motion.x, event.motion.y),
                                       ButtonsFrom(event.motion.state), HeldFrom(SDL_GetModState()));
      AddScreenPoint(state, event.motion.x, event.motion.y, &message);
      state->target.SendMessage(&message);
      return;
    }
    case SDL_MOUSEWHEEL: {
      SdlWindowState* state = StateForId(event.wheel.windowID);
      if (state == nullptr) return;
      BMessage message = fInput.Wheel(static_cast<float>(event.wheel.x),
                                      static_cast<float>(event.wheel.y));
      state->target.SendMessage(&message);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode sym = event.key.keysym.sym;
      display_private::KeyPress press;
      press.down = event.type == SDL_KEYDOWN;
      press.repeat = event.key.repeat != 0;
      press.key = PlatformKeyCode(event.key.keysym.scancode);
      press.special = SpecialKeyByte(sym, (event.key.keysym.mod & KMOD_NUM) != 0);
      press.plain = PlainKeyChar(sym);
      press.raw = sym > 0 && sym < 128
                      ? sym
                      : static_cast<uint8>(press.special != 0 ? press.special : press.plain);
      press.held = HeldFrom(static_cast<SDL_Keymod>(event.key.keysym.mod));
      fKeysSeen = true;
      std::unique_ptr<BMessage> message = fInput.Key(press, event.key.windowID);
      SdlWindowState* state = StateForId(event.key.windowID);
      if (state != nullptr && message) state->target.SendMessage(message.get());
      return;
    }
    case SDL_DROPBEGIN:
      fDropWindow = event.drop.windowID;
      fDroppedFiles.clear();
      fDroppedTexts.clear();
      return;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
      if (event.drop.file != nullptr) {
        (event.type == SDL_DROPFILE ? fDroppedFiles : fDroppedTexts).push_back(event.drop.file);
        SDL_free(event.drop.file);
      }
      if (fDropWindow == 0) fDropWindow = event.drop.windowID;
      return;
    case SDL_DROPCOMPLETE:
      DeliverDrop(event.drop.windowID != 0 ? event.drop.windowID : fDropWindow);
      fDropWindow = 0;
      fDroppedFiles.clear();
      fDroppedTexts.clear();
      return;
    case SDL_TEXTEDITING: {
      SdlWindowState* state = StateForId(event.edit.windowID);
      if (state == nullptr) return;
      bool empty = event.edit.text[0] == '\0';
      if (empty && !state->imeActive) return;
      if (!state->imeActive) {
        BMessage started(B_INPUT_METHOD_EVENT);
        started.AddInt32("be:opcode", B_INPUT_METHOD_STARTED);
        started.AddMessenger("be:reply_to", InputMethodReplies());
        state->target.SendMessage(&started);
        state->imeActive = true;
        fImeWindow = event.edit.windowID;
      }
      BMessage changed(B_INPUT_METHOD_EVENT);
      changed.AddInt32("be:opcode", empty ? B_INPUT_METHOD_STOPPED : B_INPUT_METHOD_CHANGED);
      if (!empty) {
        // SDL counts characters; the messages carry byte offsets.
        int32 start = ByteOffset(event.edit.text, std::max(0, event.edit.start));
        int32 end = ByteOffset(event.edit.text, std::max(0, event.edit.start)
                                                    + std::max(0, event.edit.length));
        changed.AddString("be:string", event.edit.text);
        changed.AddInt32("be:selection", start);
        changed.AddInt32("be:selection", end);
        changed.AddBool("be:confirmed", false);
      } else {
        state->imeActive = false;
      }
      state->target.SendMessage(&changed);
      if (!empty) {
        // Where the composition now stands: the answer places SDL's
        // candidate window.
        BMessage where(B_INPUT_METHOD_EVENT);
        where.AddInt32("be:opcode", B_INPUT_METHOD_LOCATION_REQUEST);
        where.AddMessenger("be:reply_to", InputMethodReplies());
        state->target.SendMessage(&where);
      }
      return;
    }
    case SDL_TEXTINPUT: {
      SdlWindowState* state = StateForId(event.text.windowID);
      if (state == nullptr) return;
      if (state->imeActive) {
        BMessage confirmed(B_INPUT_METHOD_EVENT);
        confirmed.AddInt32("be:opcode", B_INPUT_METHOD_CHANGED);
        confirmed.AddString("be:string", event.text.text);
        confirmed.AddBool("be:confirmed", true);
        state->target.SendMessage(&confirmed);
        BMessage stopped(B_INPUT_METHOD_EVENT);
        stopped.AddInt32("be:opcode", B_INPUT_METHOD_STOPPED);
        state->target.SendMessage(&stopped);
        state->imeActive = false;
        return;
      }
      for (BMessage& message : fInput.Text(event.text.text, event.text.windowID))
        state->target.SendMessage(&message);
      return;
    }
    default: return;
  }
}

void SdlDisplay::Beep() {
  // SDL has no bell; on X11 the server's bell rings (nothing happens on
  // Wayland).
  display_private::RingXBell();
}
