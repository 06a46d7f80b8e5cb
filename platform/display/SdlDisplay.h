// The display over SDL2: every window is a real window on X11 or Wayland.
// One display thread makes every SDL call; windows hand it commands and
// pixels, and it turns SDL's events into the platform's messages, posted to
// the window they belong to.
#ifndef PLATFORM_SDL_DISPLAY_H
#define PLATFORM_SDL_DISPLAY_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Display.h"
#include "DisplayInput.h"
#include "SdlXPointer.h"

namespace display_private {
struct SdlWindowState;
class XClipboard;

// The SDL video drivers that show windows on the session's screen, in the
// order to try them, from SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY;
// empty when the user chose a driver (or there is no screen), which leaves
// the choice to SDL.
std::vector<std::string> ScreenVideoDrivers(const char* chosen, const char* x11, const char* wayland);
}
namespace app_private {
class WorkCount;
}
class BLooper;
class BMessenger;
class SdlInputMethodReplies;

class SdlDisplay : public Display {
public:
  // Starts the display thread; NULL when SDL cannot open the screen.
  static SdlDisplay* Create();
  ~SdlDisplay() override;

  bool IsHeadless() const override { return false; }
  BRect ScreenFrame() const override;
  int32 Scale() const override { return fScale.load(); }
  DisplayWindow* CreateWindow(BWindow* window, const DisplayWindowSpec& spec) override;
  DisplayDragImage* ShowDragImage(const BBitmap& image, BPoint topLeft) override;
  void SetCursor(const uint8* cursor) override;
  bool DesktopClipboardText(std::string* text) override;
  void SetDesktopClipboardText(const std::string& text) override;
  bool OfferDesktopClipboardData(
      const std::vector<std::pair<std::string, std::string>>& offer) override;
  void WithdrawDesktopClipboardData() override;
  bool DesktopClipboardData(const std::vector<std::string>& types, std::string* type,
                            std::string* bytes) override;
  void Beep() override;
  bool ScreenPointer(BPoint* where, uint32* buttons) override;

  // Runs `command` on the display thread, after the commands queued before.
  // Commands posted after the program began to exit are dropped.
  void Post(std::function<void()> command);

  // The SDL id of a window this display made, once the display thread has
  // created it; 0 when there is none. Tests address SDL events with it.
  uint32 _WindowId(DisplayWindow* window);

  // Runs `question` on the display thread and waits until it has run (ten
  // seconds at most); false when the display did not run it. What it
  // answers it keeps by value (a shared result), as a late run may outlive
  // the caller's wait.
  bool RunAndWait(std::function<void()> question);
  // The last text-input rectangle given to SDL (window coordinates); false
  // when none was given yet. For tests.
  bool _TextInputRect(BRect* rect);
  // Pushes an SDL editing event for the window with the input focus, as an
  // input method would send it (`start` and `length` in characters). For
  // tests on machines without an input method.
  void _PushTextEditing(const std::string& text, int32 start, int32 length);

  // For journeys given through the X server (tests): the X window of a
  // window this display made (0 when there is none, or off X11); how many
  // input events (buttons, wheel, keys) the display thread has handled,
  // and a wait until it has handled `count` of them (false when it has not
  // within `timeout`); and a wait until it has handled every event the X
  // server had sent it when called (false when it did not in ten seconds).
  unsigned long _XWindow(DisplayWindow* window);
  int64 _InputHandled();
  bool _WaitForInput(int64 count, bigtime_t timeout);
  bool _DrainServer();
  // How many times the display thread has handed a window's pixels to the
  // window system so far.
  int64 _Presented() const;

private:
  SdlDisplay();
  void Run();
  bool StartVideo();
  void HandleEvent(const void* event);
  display_private::SdlWindowState* StateForId(uint32 windowId);
  // The window whose X window is `xWindow`, or NULL. Display thread.
  display_private::SdlWindowState* StateForXWindow(unsigned long xWindow);
  // Sends the held window the X server's move just read (fXPointer), at its
  // point in that window. Display thread.
  void SendHeldMotion();
  // Ends the hold of the pointer (fHold), if any. Display thread.
  void EndHold();
  // Gives the input focus back to the window that last had it, when a
  // pop-up (`popUp`, an SDL_Window*) took it. Display thread only.
  void RestoreFocus(void* popUp);
  // Whether the next focus change waiting in SDL's queue gives the keys to a
  // pop-up that avoids them. Display thread.
  bool FocusGoesToPopUp();
  // Makes a modal or floating window transient for the window it belongs
  // to (see SdlWindow::Show). Display thread only.
  void AttachToOwner(display_private::SdlWindowState* state);
  // Puts the shown modal windows and file panels in front of the
  // program's floating windows (see SdlWindowState::filePanel).
  // Display thread only.
  void StackOverFloaters();
  // The messenger that stands for the input-method server in the started
  // and location messages. Display thread only.
  BMessenger InputMethodReplies();
  // Input-method replies, on the display thread: the composition's screen
  // points from a location reply move SDL's candidate window under them; a
  // stop request ends SDL's composition.
  void PlaceCandidates(BPoint first, BPoint last);
  void EndComposition();
  // Window `windowId` was hidden or destroyed: when it had the focus (or,
  // without a window manager, was given it with no report since: see
  // SdlWindowState::focusAwaited), the shown window that had it before
  // takes it. Display thread only.
  void FocusGone(uint32 windowId, bool focusAwaited);
  // Gives the window the keyboard focus. Display thread only.
  void GiveFocus(display_private::SdlWindowState* state);
  // Files and text dropped from other programs reach the window as
  // B_SIMPLE_DATA drops: files as "refs" of their virtual paths, text as
  // "text/plain". Display thread only.
  void DeliverDrop(uint32 windowId);
  std::string VirtualPathOf(const std::string& file);

  // The program's logical pixels against SDL's: a frame or a size the
  // program gives, in SDL's pixels, and a point SDL reports, in the
  // program's.
  BRect ToScreenPixels(BRect frame) const;
  int ToScreenPixels(float length) const;
  BPoint FromScreenPixels(float x, float y) const;
  // Adds the screen point the X server gave the pointer event at (x, y) in
  // the window, when it is known. Display thread.
  void AddScreenPoint(const display_private::SdlWindowState* state, int x, int y, BMessage* message);

  // The desktop's clipboard for data beyond text, on X11 only; made at
  // first use (XClipboardOnX11).
  display_private::XClipboard* XClipboardOnX11();
  std::mutex fXClipboardLock;
  bool fXClipboardChecked = false;
  std::unique_ptr<display_private::XClipboard> fXClipboard;

  std::thread fThread;
  // How many of SDL's pixels make one of the program's, chosen as the
  // display starts (DisplayScale.h).
  std::atomic<int32> fScale{1};
  std::mutex fLock;
  std::condition_variable fStarted;
  bool fReady = false;
  bool fFailed = false;
  bool fClosed = false;  // the display thread has ended
  BRect fScreen;
  std::deque<std::function<void()>> fCommands;
  // The commands count as the program's work in flight until they ran.
  std::unique_ptr<app_private::WorkCount> fCommandWork;
  // Input events handled (under fLock), and the change waited for.
  int64 fInputHandled = 0;
  std::condition_variable fInputChanged;
  uint32 fWakeEvent = 0;
  // Display thread only: the windows by SDL window id.
  std::map<uint32, std::shared_ptr<display_private::SdlWindowState>> fWindows;
  void* fCursor = nullptr;  // SDL_Cursor*, display thread only
  bool fStopping = false;   // display thread only
  // Display thread only: the messages made of SDL's input.
  display_private::InputMessages fInput;
  // Display thread only: the last pointer event the X server reported, for
  // the screen point of the pointer message made of it.
  display_private::XPointerReport fXPointer;
  // Display thread only: the window holding the pointer from a press until
  // its last button is up (see HandleEvent).
  display_private::PointerHold fHold;
  // Display thread only: whether SDL's input comes from X events.
  bool fInputFromX = false;
  // Display thread only: the X server's times of presses and releases on
  // the program's clock.
  display_private::XServerClock fServerClock;
  // Whether a key event reached the program (the modifiers follow them
  // from then on).
  std::atomic<bool> fKeysSeen{false};
  // Display thread only: the last window that took the focus, pop-ups aside.
  uint32 fFocusWindow = 0;
  // Display thread only: the windows that took the focus, the latest last.
  std::vector<uint32> fFocusOrder;
  // Display thread only: the drop being received, and the real folders of
  // dropped files mounted in the virtual file system so far.
  uint32 fDropWindow = 0;
  std::vector<std::string> fDroppedFiles;
  std::vector<std::string> fDroppedTexts;
  std::map<std::string, std::string> fDropFolders;
  // The window of the running composition (display thread only), the
  // looper that takes the views' replies, and the last text-input
  // rectangle set (under fLock).
  uint32 fImeWindow = 0;
  SdlInputMethodReplies* fImeReplies = nullptr;
  BRect fTextInputRect = BRect(0, 0, -1, -1);

  friend class SdlWindow;
  friend class SdlDragImage;
  friend class SdlInputMethodReplies;
};

#endif
