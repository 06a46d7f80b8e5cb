// Tests of BWindow on the headless display: life and quit-and-delete, the
// lock across threads, routing of injected input to views, the redraw of
// invalidated areas, pulses, resizing and moving, and pixels read back.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Bitmap.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "MessageQueue.h"
#include "OS.h"
#include "DisplayWindow.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "TextLog.h"
#include "View.h"
#include "Window.h"

namespace {

// Message code the tests use for drops. ProbeView logs a message with this code only if
// WasDropped() also holds; one that was merely posted goes on to BView.
const uint32 kDropped = platform_detail::FourCharCode("drop");

// A view that fills itself with one colour and logs every hook.
class ProbeView : public BView {
public:
  ProbeView(BRect frame, const char* name, TextLog* log, rgb_color fill, uint32 flags = B_WILL_DRAW,
            uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP)
      : BView(frame, name, mode, flags), fLog(log), fFill(fill) {}

  // Records the update rectangle in the view's own coordinates, but then fills the whole bounds.
  // So when a pixel outside an invalidated area keeps its old colour, it is the clipping to that
  // area that kept it, not this method.
  void Draw(BRect update) override {
    std::lock_guard<std::mutex> guard(fDrawLock);
    fUpdates.push_back(update);
    SetHighColor(fFill);
    FillRect(Bounds());
  }
  void MouseDown(BPoint where) override {
    // The hook is passed only the point, so the click count is read from the message the window is
    // handling. A message without the field logs "x0".
    int32 clicks = 0;
    Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    fLog->Add(std::string(Name()) + " down " + PointText(where) + " x" + std::to_string(clicks));
  }
  void MouseUp(BPoint where) override { fLog->Add(std::string(Name()) + " up " + PointText(where)); }
  // The transit is logged as its number: t0 for entering, t1 for moving inside, t2 for leaving.
  void MouseMoved(BPoint where, uint32 transit, const BMessage*) override {
    fLog->Add(std::string(Name()) + " moved " + PointText(where) + " t" + std::to_string(transit));
  }
  void KeyDown(const char* bytes, int32 numBytes) override {
    fLog->Add(std::string(Name()) + " key " + std::string(bytes, numBytes));
  }
  void KeyUp(const char* bytes, int32 numBytes) override {
    fLog->Add(std::string(Name()) + " keyup " + std::string(bytes, numBytes));
  }
  void Pulse() override { fPulses++; }
  void WindowActivated(bool active) override {
    fLog->Add(std::string(Name()) + (active ? " active" : " inactive"));
  }
  void MessageReceived(BMessage* message) override {
    if (message->what == B_INPUT_METHOD_EVENT) {
      // Starts at -1 so that a missing opcode can't be taken for 0, which is what a started input
      // method logs.
      int32 opcode = -1;
      message->FindInt32("be:opcode", &opcode);
      const char* text = "";
      message->FindString("be:string", &text);
      fLog->Add(std::string(Name()) + " ime " + std::to_string(opcode) + " " + text);
      return;
    }
    if (message->what == kDropped && message->WasDropped()) {
      // The drop point comes in screen coordinates. In RoutingTest the window's origin is at
      // (100,100) and "side" sits at (150,10) in it, so screen (260,120) is logged as 10,10.
      fLog->Add(std::string(Name()) + " drop " + PointText(ConvertFromScreen(message->DropPoint())));
      return;
    }
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
      float dy = 0;
      message->FindFloat("be:wheel_delta_y", &dy);
      // The cast cuts off fractions, so tests must send whole wheel steps to see them in the log.
      fLog->Add(std::string(Name()) + " wheel " + std::to_string(static_cast<int>(dy)));
      return;
    }
    BView::MessageReceived(message);
  }

  // The colour has no lock of its own. Call this with the window locked, since Draw reads it on
  // the window's thread. It doesn't cause a redraw; the caller has to invalidate.
  void SetFill(rgb_color fill) { fFill = fill; }
  // Returns a copy, so the caller can look through it while the window's thread goes on adding
  // rectangles.
  std::vector<BRect> Updates() {
    std::lock_guard<std::mutex> guard(fDrawLock);
    return fUpdates;
  }
  void ClearUpdates() {
    std::lock_guard<std::mutex> guard(fDrawLock);
    fUpdates.clear();
  }

  // Atomic because the window's thread counts while the test polls without a lock.
  std::atomic<int32> fPulses{0};

private:
  // Borrowed, and must outlive the view: the hooks write to it from the window's thread.
  TextLog* fLog;
  rgb_color fFill;
  std::mutex fDrawLock;
  std::vector<BRect> fUpdates;
};

// A window that logs its hooks and reports its deletion.
class ProbeWindow : public BWindow {
public:
  // `deleted` may be null when a test doesn't care about the deletion. `mayQuit` is the fixed
  // answer to a quit request.
  ProbeWindow(BRect frame, TextLog* log, std::atomic<bool>* deleted = nullptr, bool mayQuit = true)
      : BWindow(frame, "Probe", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
        fLog(log),
        fDeleted(deleted),
        fMayQuit(mayQuit) {}
  // Lets a test learn of the deletion without touching the window's memory. The flag belongs to
  // the test and must live until the window is gone.
  ~ProbeWindow() override {
    if (fDeleted != nullptr) fDeleted->store(true);
  }
  // Asked when B_QUIT_REQUESTED arrives. A direct call of Quit() doesn't depend on the answer,
  // which is how a refusing window can still be taken down.
  bool QuitRequested() override { return fMayQuit; }
  void WindowActivated(bool active) override {
    fLog->Add(active ? "window active" : "window inactive");
  }
  void FrameMoved(BPoint where) override { fLog->Add("window moved " + PointText(where)); }
  // Width and height are packed into a point just to share its text form, so "199,79" is a size
  // here, not a place.
  void FrameResized(float width, float height) override {
    fLog->Add("window resized " + PointText(BPoint(width, height)));
  }

private:
  TextLog* fLog;
  std::atomic<bool>* fDeleted;
  bool fMayQuit;
};

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
// The colour expected wherever no view covers the window.
const rgb_color kWhite = {255, 255, 255, 255};

class WindowTest : public PlatformTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(EventInjector::UseHeadlessDisplay());
    PlatformTest::SetUp();
  }

  // Quits a shown window from the test thread and waits until it is gone.
  void QuitWindow(BWindow* window) {
    // Quit() has to be called with the window locked. It takes the window and its lock away, so
    // there is no Unlock afterwards and the pointer must not be used again.
    ASSERT_TRUE(window->Lock());
    window->Quit();
  }

  // Written by hooks on the window's thread, so tests read it after a sync. As a fixture member it
  // outlives the windows that a test quits.
  TextLog fLog;
};

// Compares whole entries, not parts of them: coordinates and click count must match too.
bool Contains(const std::vector<std::string>& entries, const std::string& entry) {
  for (const auto& e : entries)
    if (e == entry) return true;
  return false;
}

// --- Life ----------------------------------------------------------------

TEST_F(WindowTest, RegistersWithTheApplicationAndQuitsAndDeletes) {
  std::atomic<bool> deleted{false};
  auto* window = new ProbeWindow(BRect(10, 20, 109, 69), &fLog, &deleted);
  // The window is on the application's list from its construction on, though still hidden. The
  // list is read with the application locked.
  EXPECT_TRUE(window->IsHidden());
  ASSERT_TRUE(App()->Lock());
  ASSERT_EQ(App()->CountWindows(), 1);
  EXPECT_EQ(App()->WindowAt(0), window);
  App()->Unlock();

  window->Show();
  EXPECT_FALSE(window->IsHidden());
  EXPECT_GE(window->Thread(), 0);
  EXPECT_EQ(window->Frame(), BRect(10, 20, 109, 69));
  // Rectangles include their last pixel row and column: a frame from 10 to 109 has the width 99,
  // and the bounds run from 0 to 99.
  EXPECT_EQ(window->Bounds(), BRect(0, 0, 99, 49));

  QuitWindow(window);
  // Read without waiting, because Quit() returns only after the window has been deleted.
  EXPECT_TRUE(deleted.load());
  ASSERT_TRUE(App()->Lock());
  EXPECT_EQ(App()->CountWindows(), 0);
  App()->Unlock();
}

TEST_F(WindowTest, QuitRequestedDecidesWhetherTheWindowGoes) {
  std::atomic<bool> keptDeleted{false};
  auto* kept = new ProbeWindow(BRect(0, 0, 49, 49), &fLog, &keptDeleted, false);
  kept->Show();
  kept->PostMessage(B_QUIT_REQUESTED);
  // The request must have been handled before the flag is read; otherwise a flag still false would
  // prove nothing.
  ASSERT_TRUE(SyncLooper(kept));
  EXPECT_FALSE(keptDeleted.load());
  QuitWindow(kept);
  EXPECT_TRUE(keptDeleted.load());

  std::atomic<bool> goneDeleted{false};
  auto* gone = new ProbeWindow(BRect(0, 0, 49, 49), &fLog, &goneDeleted, true);
  gone->Show();
  gone->PostMessage(B_QUIT_REQUESTED);
  // This window deletes itself on its own thread at a time the test can't know. So the test waits
  // on its own flag and leaves the window pointer alone after posting.
  EXPECT_TRUE(WaitForCondition([&] { return goneDeleted.load(); }));
}

TEST_F(WindowTest, AWindowThatNeverRanIsDeletedAtOnceWithItsViews) {
  std::atomic<bool> deleted{false};
  auto* window = new ProbeWindow(BRect(0, 0, 49, 49), &fLog, &deleted);
  window->AddChild(new ProbeView(BRect(0, 0, 9, 9), "a", &fLog, kRed));
  ASSERT_TRUE(window->Lock());
  // The window was never shown, so no thread of its own has to end first: the deletion happens
  // within this call.
  window->Quit();
  EXPECT_TRUE(deleted.load());
}

// A window shown by a thread of the program's own reads as shown at once,
// before the display has put it up: the program is not idle meanwhile, or
// a user's next click could come while no window is there to take it.
TEST_F(WindowTest, TheProgramIsBusyWhileAWindowIsBeingShown) {
  auto* window = new ProbeWindow(BRect(0, 0, 49, 49), &fLog);
  // The program must be idle to begin with, so that the work found later can only come from the
  // showing.
  ASSERT_TRUE(app_private::WaitForNoWork(10000000));
  // The showing is held where it posts the window's first redraw.
  BMessageQueue* queue = window->MessageQueue();
  ASSERT_TRUE(queue->Lock());
  // Show() gets stuck on the queue held above, so it runs on a second thread and leaves the test
  // thread free to look at the half-shown window.
  std::thread shower([window] { window->Show(); });
  const bool seenShown = WaitForCondition([window] {
    bool shown = false;
    ReadWindow(window, [&] { shown = !window->IsHidden(); }, 0);
    return shown;
  });
  // A timeout of zero asks for the state right now. The answers are kept and checked only after
  // the join: leaving the test earlier would destroy a std::thread that is still joinable, which
  // ends the whole program.
  const bool idleMeanwhile = app_private::WaitForNoWork(0);
  // Must come before the join, or the shower would wait for the queue and the test for the shower.
  queue->Unlock();
  shower.join();
  EXPECT_TRUE(seenShown);
  EXPECT_FALSE(idleMeanwhile);
  EXPECT_TRUE(app_private::WaitForNoWork(10000000));
  QuitWindow(window);
}

TEST_F(WindowTest, LockIsRecursiveAndExcludesOtherThreads) {
  auto* window = new ProbeWindow(BRect(0, 0, 49, 49), &fLog);
  window->Show();
  ASSERT_TRUE(window->Lock());
  ASSERT_TRUE(window->Lock());
  // Locks taken by the same thread are counted, and each needs its own Unlock.
  EXPECT_EQ(window->CountLocks(), 2);
  EXPECT_EQ(window->LockingThread(), find_thread(NULL));

  struct Probe {
    BWindow* window;
    // B_ERROR marks "not tried yet". The test waits until the value changes and then expects
    // B_TIMED_OUT.
    std::atomic<status_t> first{B_ERROR};
    std::atomic<bool> second{false};
  } probe;
  probe.window = window;
  thread_id other = spawn_thread(
      [](void* data) -> int32 {
        auto* p = static_cast<Probe*>(data);
        // Gives up after 20000 microseconds (20 ms), while the test thread still holds both locks.
        p->first = p->window->LockWithTimeout(20000);
        // Blocks until the test thread lets go of both locks.
        p->second = p->window->Lock();
        if (p->second) p->window->Unlock();
        return 0;
      },
      "locker", B_NORMAL_PRIORITY, &probe);
  ASSERT_GE(other, 0);
  // spawn_thread creates the thread suspended; it doesn't run before this call.
  resume_thread(other);
  // Both locks must stay held until the first try is over. If they were released earlier, that try
  // could succeed instead of timing out.
  ASSERT_TRUE(WaitForCondition([&] { return probe.first.load() != B_ERROR; }));
  EXPECT_EQ(probe.first.load(), B_TIMED_OUT);
  window->Unlock();
  // One of the two locks is left, so the window still counts as locked and the other thread keeps
  // waiting.
  EXPECT_TRUE(window->IsLocked());
  window->Unlock();
  status_t result;
  // The other thread works on `probe`, which lives on this stack, and on the window. It has to be
  // finished before the result is read and the window quits.
  wait_for_thread(other, &result);
  EXPECT_TRUE(probe.second.load());
  QuitWindow(window);
}

// --- Routing -------------------------------------------------------------

class RoutingTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Window point (x,y) is screen point (x+100,y+100), and the window's bounds are
    // (0,0)-(199,99).
    fWindow = new ProbeWindow(BRect(100, 100, 299, 199), &fLog);
    // outer (10,10)-(109,89) holds inner at (20,20) of outer: window
    // (30,30)-(69,59); side at (150,10)-(189,49).
    fOuter = new ProbeView(BRect(10, 10, 109, 89), "outer", &fLog, kRed);
    fInner = new ProbeView(BRect(20, 20, 59, 49), "inner", &fLog, kGreen);
    fSide = new ProbeView(BRect(150, 10, 189, 49), "side", &fLog, kBlue);
    fOuter->AddChild(fInner);
    fWindow->AddChild(fOuter);
    fWindow->AddChild(fSide);
    fWindow->Show();
    fInput = std::make_unique<EventInjector>(fWindow);
    // Waits until the window has dealt with being shown; the log is then cleared, so that each
    // test sees only entries it caused itself.
    ASSERT_TRUE(fInput->Sync());
    fLog.Clear();
  }
  void TearDown() override {
    // Quitting also deletes the views still attached. A view that a test has removed is that
    // test's to delete.
    QuitWindow(fWindow);
    WindowTest::TearDown();
  }

  ProbeWindow* fWindow = nullptr;
  ProbeView* fOuter = nullptr;
  ProbeView* fInner = nullptr;
  ProbeView* fSide = nullptr;
  std::unique_ptr<EventInjector> fInput;
};

TEST_F(RoutingTest, MouseGoesToTheDeepestViewInItsCoordinates) {
  // inner starts at window (30,30), so (35,32) is its point 5,2. The release at (160,20) is
  // 130,-10 in the same coordinates, well outside its bounds.
  fInput->MouseDown(BPoint(35, 32), B_PRIMARY_MOUSE_BUTTON, 2);
  // Released over another view: the release still goes where the press did.
  fInput->MouseUp(BPoint(160, 20));
  fInput->Click(BPoint(12, 12));
  fInput->Click(BPoint(195, 95));  // no view there
  ASSERT_TRUE(fInput->Sync());
  std::vector<std::string> expected = {"inner down 5,2 x2", "inner up 130,-10",
                                       "outer down 2,2 x1", "outer up 2,2"};
  // Activation by the first click is logged too.
  std::vector<std::string> events;
  // "active" is also part of "inactive", so this drops both kinds of entry. A view's name must not
  // contain the word, or its input would be dropped as well.
  for (const auto& e : fLog.Entries())
    if (e.find("active") == std::string::npos) events.push_back(e);
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(fWindow->IsActive());
}

TEST_F(RoutingTest, MouseMovesReportEnteringAndLeaving) {
  fInput->MouseMoved(BPoint(35, 32));
  fInput->MouseMoved(BPoint(36, 32));
  fInput->MouseMoved(BPoint(160, 20));
  ASSERT_TRUE(fInput->Sync());
  // The last move makes two entries: inner hears that the pointer left, in its own coordinates,
  // before side hears that it entered.
  std::vector<std::string> expected = {"inner moved 5,2 t0", "inner moved 6,2 t1",
                                       "inner moved 130,-10 t2", "side moved 10,10 t0"};
  EXPECT_EQ(fLog.Entries(), expected);
}

TEST_F(RoutingTest, KeysGoToTheFocusAndFocusMovesBetweenViews) {
  fInput->PressKey("a");
  ASSERT_TRUE(fInput->Sync());
  EXPECT_TRUE(fLog.Entries().empty());  // no focus, nobody hears keys

  ASSERT_TRUE(fWindow->Lock());
  fInner->MakeFocus(true);
  EXPECT_EQ(fWindow->CurrentFocus(), fInner);
  fWindow->Unlock();
  fInput->PressKey("b");
  // One character of two UTF-8 bytes. It must arrive as a single key with both bytes, not as two
  // keys.
  fInput->Type("\xc3\xa9");
  ASSERT_TRUE(fInput->Sync());

  ASSERT_TRUE(fWindow->Lock());
  fSide->MakeFocus(true);
  EXPECT_EQ(fWindow->CurrentFocus(), fSide);
  EXPECT_FALSE(fInner->IsFocus());
  fWindow->Unlock();
  std::string enter(1, static_cast<char>(B_ENTER));
  // Only the press is sent, so the expected entries end without a "keyup" for this key.
  fInput->KeyDown(enter);
  ASSERT_TRUE(fInput->Sync());

  std::vector<std::string> expected = {"inner key b", "inner keyup b", "inner key \xc3\xa9",
                                       "inner keyup \xc3\xa9", "side key " + enter};
  EXPECT_EQ(fLog.Entries(), expected);
}

// A view that tells its window about focus changes itself, as the window
// asks of views.
class FocusView : public BView {
public:
  FocusView(BRect frame, const char* name) : BView(frame, name, B_FOLLOW_NONE, 0) {}
  void MakeFocus(bool focus) override {
    // Counts the calls made by the window as well as those made by the test, so an echo between
    // the two would show as an extra call.
    fCalls++;
    BView::MakeFocus(focus);
    // Outside a window there is no one to tell; only the view's own flag changes.
    if (Window() == nullptr) return;
    if (focus)
      Window()->_SetFocus(this);
    else if (Window()->CurrentFocus() == this)
      Window()->_SetFocus(nullptr);
  }
  int32 fCalls = 0;
};

TEST_F(WindowTest, FocusPassesBetweenViewsThatReportIt) {
  auto* window = new ProbeWindow(BRect(0, 0, 99, 99), &fLog);
  auto* a = new FocusView(BRect(0, 0, 9, 9), "a");
  auto* b = new FocusView(BRect(10, 0, 19, 9), "b");
  window->AddChild(a);
  window->AddChild(b);
  window->Show();
  ASSERT_TRUE(window->Lock());
  a->MakeFocus(true);
  EXPECT_EQ(window->CurrentFocus(), a);
  b->MakeFocus(true);
  EXPECT_EQ(window->CurrentFocus(), b);
  EXPECT_FALSE(a->IsFocus());
  // The two calls are its own MakeFocus(true) and the window's MakeFocus(false) when b took over.
  EXPECT_EQ(a->fCalls, 2);  // told once to let go, no echo
  b->MakeFocus(false);
  EXPECT_EQ(window->CurrentFocus(), nullptr);
  a->MakeFocus(false);  // not the focus: nothing changes
  EXPECT_EQ(window->CurrentFocus(), nullptr);
  window->Quit();
}

TEST_F(RoutingTest, InputMethodWheelAndDropsReachTheirViews) {
  ASSERT_TRUE(fWindow->Lock());
  fSide->MakeFocus(true);
  fWindow->Unlock();
  fInput->InputMethodStarted();
  fInput->InputMethodChanged("ka", false);
  fInput->InputMethodStopped();
  // The wheel event carries no position here: it goes to the view the pointer was last over, so
  // the move has to come first. Input method events go to the focus, drops to the view at their
  // point.
  fInput->MouseMoved(BPoint(40, 40));
  fInput->Wheel(0, 3);
  BMessage payload(kDropped);
  fInput->Drop(payload, BPoint(160, 20));
  ASSERT_TRUE(fInput->Sync());
  std::vector<std::string> expected = {"side ime 0 ",         "side ime 2 ka", "side ime 1 ",
                                       "inner moved 10,10 t0", "inner wheel 3", "side drop 10,10"};
  EXPECT_EQ(fLog.Entries(), expected);
}

TEST_F(RoutingTest, ActivationReachesTheWindowAndEveryView) {
  BMessage activated(B_WINDOW_ACTIVATED);
  activated.AddBool("active", true);
  fWindow->PostMessage(&activated);
  ASSERT_TRUE(fInput->Sync());
  EXPECT_TRUE(fWindow->IsActive());
  // The window hears it first, then the views from the top down: a parent before its children,
  // siblings in the order they were added.
  std::vector<std::string> expected = {"window active", "outer active", "inner active",
                                       "side active"};
  EXPECT_EQ(fLog.Entries(), expected);
}

TEST_F(RoutingTest, RemovedAndDeletedViewsGetNoMoreInput) {
  ASSERT_TRUE(fWindow->Lock());
  fInner->MakeFocus(true);
  EXPECT_EQ(fWindow->CurrentFocus(), fInner);
  // RemoveChild hands the view back to the caller, who then deletes it. The focus it held must not
  // stay behind as a pointer to freed memory.
  EXPECT_TRUE(fOuter->RemoveChild(fInner));
  delete fInner;
  EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
  EXPECT_TRUE(fWindow->RemoveChild(fSide));
  EXPECT_EQ(fWindow->CountChildren(), 1);
  fWindow->Unlock();
  // Needs no lock: the view has already left the window, whose thread no longer reaches it.
  delete fSide;
  fInput->Click(BPoint(35, 32));
  fInput->PressKey("x");
  ASSERT_TRUE(fInput->Sync());
  std::vector<std::string> events;
  for (const auto& e : fLog.Entries())
    if (e.find("active") == std::string::npos) events.push_back(e);
  // The click where inner used to be now falls to outer: (35,32) less outer's origin (10,10) is
  // 25,22. The key leaves no entry, as nothing has the focus.
  std::vector<std::string> expected = {"outer down 25,22 x1", "outer up 25,22"};
  EXPECT_EQ(events, expected);
}

// --- Drawing ---------------------------------------------------------------

TEST_F(RoutingTest, ViewsDrawIntoTheBackingStore) {
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 10, 10), kRed));
  // The outermost pixels are probed because edges are included: (109,89) is still outer and
  // (69,59) still inner, while (70,59), one to the right, is outer's red again.
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 109, 89), kRed));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 30, 30), kGreen));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 69, 59), kGreen));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 70, 59), kRed));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 150, 10), kBlue));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 9, 9), kWhite));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 199, 99), kWhite));
  std::unique_ptr<BBitmap> copy = PixelProbe::CopyWindow(fWindow);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Bounds(), BRect(0, 0, 199, 99));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::BitmapPixel(copy.get(), 30, 30), kGreen));
}

TEST_F(RoutingTest, DrawingOutsideAnUpdateIsShownBySync) {
  // A view that draws at once (not from Draw) reaches the screen when it
  // syncs with the window locked; without the lock nothing is shown.
  DisplayWindow* native = fWindow->_DisplayWindow();
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(fWindow->Lock());
  // Only the difference is checked, as showing the window may have flushed already.
  int64 before = native->FlushCount();
  fSide->SetHighColor(kGreen);
  fSide->FillRect(BRect(0, 0, 9, 9));
  fSide->Sync();
  EXPECT_EQ(before + 1, native->FlushCount());
  fWindow->Unlock();
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 150, 10), kGreen));
  // The second Sync runs without the window's lock, so the count must stay where it is.
  before = native->FlushCount();
  fSide->Sync();
  EXPECT_EQ(before, native->FlushCount());
}

TEST_F(RoutingTest, InvalidateRedrawsOnlyTheDirtyArea) {
  ASSERT_TRUE(fWindow->Lock());
  // Forgets the drawing done when the window was shown, so that only the redraw asked for below is
  // counted.
  fOuter->ClearUpdates();
  fInner->ClearUpdates();
  fSide->ClearUpdates();
  fOuter->SetFill(kBlue);
  fInner->SetFill(kBlue);
  // (0,0)-(29,29) of outer: window (10,10)-(39,39), half into inner.
  fOuter->Invalidate(BRect(0, 0, 29, 29));
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());

  ASSERT_TRUE(fWindow->Lock());
  std::vector<BRect> outer = fOuter->Updates();
  std::vector<BRect> inner = fInner->Updates();
  EXPECT_TRUE(fSide->Updates().empty());
  fWindow->Unlock();
  ASSERT_EQ(outer.size(), 1u);
  EXPECT_EQ(outer[0], BRect(0, 0, 29, 29));
  ASSERT_EQ(inner.size(), 1u);
  // The dirty area ends at window (39,39) and inner begins at (30,30), which leaves (0,0)-(9,9) in
  // inner's coordinates.
  EXPECT_EQ(inner[0], BRect(0, 0, 9, 9));

  // Inside the dirty area: the new colour; outside: the old one.
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 10, 10), kBlue));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 39, 39), kBlue));
  // (40,40) lies in inner, one pixel past the dirty area, and (40,20) in outer beside it. Both
  // views now fill with blue, so the old colours show that neither drew there.
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 40, 40), kGreen));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 40, 20), kRed));
}

TEST_F(RoutingTest, MovingOrResizingAViewRedrawsWhereItWasAndWhereItIs) {
  // side (150,10)-(189,49) moves to (120,60)-(159,99), then grows to
  // (120,60)-(179,99): no one asked for a redraw but the move itself.
  ASSERT_TRUE(fWindow->Lock());
  fSide->MoveTo(120, 60);
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());
  // Inside side's old place, where no other view lies: the window's white must come back.
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 170, 20), kWhite));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 125, 65), kBlue));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 159, 99), kBlue));

  ASSERT_TRUE(fWindow->Lock());
  // The arguments are width and height, each one less than the pixel count: a left edge at 120 and
  // a width of 59 put the right edge at 179.
  fSide->ResizeTo(59, 39);
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 179, 99), kBlue));

  // A hidden view that moves uncovers nothing and shows up where it went.
  ASSERT_TRUE(fWindow->Lock());
  fSide->Hide();
  fSide->MoveTo(150, 10);
  fSide->Show();
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 125, 65), kWhite));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 185, 45), kBlue));
}

// Invalidates itself from its first Draw, as an animation does.
class AgainView : public BView {
public:
  explicit AgainView(BRect frame) : BView(frame, "again", B_FOLLOW_NONE, B_WILL_DRAW) {}
  void Draw(BRect) override {
    // Only the first drawing asks again, otherwise the view would redraw without end. A second
    // drawing shows that an area invalidated during an update isn't lost when that update ends.
    if (++fDraws == 1) Invalidate();
  }
  std::atomic<int32> fDraws{0};
};

TEST_F(WindowTest, AreasInvalidatedWhileDrawingAreDrawnWithoutFurtherInput) {
  auto* window = new ProbeWindow(BRect(0, 0, 49, 49), &fLog);
  auto* view = new AgainView(BRect(0, 0, 9, 9));
  window->AddChild(view);
  window->Show();
  EXPECT_TRUE(WaitForCondition([&] { return view->fDraws.load() >= 2; }));
  QuitWindow(window);
}

TEST_F(RoutingTest, HiddenViewsNeitherDrawNorTakeClicks) {
  ASSERT_TRUE(fWindow->Lock());
  fInner->Hide();
  fWindow->Unlock();
  fInput->Click(BPoint(35, 32));
  ASSERT_TRUE(fInput->Sync());
  // inner would cover this pixel, so red means that outer was drawn through the place of the
  // hidden view.
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, 35, 32), kRed));
  EXPECT_TRUE(Contains(fLog.Entries(), "outer down 25,22 x1"));
}

// --- Pulse ---------------------------------------------------------------------

TEST_F(WindowTest, PulseReachesViewsThatAskForIt) {
  auto* window = new ProbeWindow(BRect(0, 0, 99, 99), &fLog);
  auto* pulsed = new ProbeView(BRect(0, 0, 9, 9), "pulsed", &fLog, kRed,
                               B_WILL_DRAW | B_PULSE_NEEDED);
  auto* quiet = new ProbeView(BRect(10, 0, 19, 9), "quiet", &fLog, kRed);
  window->AddChild(pulsed);
  window->AddChild(quiet);
  // The rate is in microseconds: one pulse every 5 ms, so three of them arrive quickly.
  window->SetPulseRate(5000);
  EXPECT_EQ(window->PulseRate(), 5000);
  window->Show();
  EXPECT_TRUE(WaitForCondition([&] { return pulsed->fPulses.load() >= 3; }));
  ASSERT_TRUE(window->Lock());
  window->SetPulseRate(0);
  // Read while the lock is still held, so no pulse can be handled between stopping the rate and
  // taking the count.
  int32 seen = pulsed->fPulses.load();
  window->Unlock();
  ASSERT_TRUE(SyncLooper(window));
  // At most the one pulse already queued arrives after the rate went to 0.
  EXPECT_LE(pulsed->fPulses.load(), seen + 1);
  EXPECT_EQ(quiet->fPulses.load(), 0);
  QuitWindow(window);
}

// --- Geometry ------------------------------------------------------------------

TEST_F(WindowTest, ResizingFollowsLimitsHooksAndResizingModes) {
  auto* window = new ProbeWindow(BRect(50, 60, 149, 109), &fLog);
  auto* all = new ProbeView(BRect(0, 0, 99, 49), "all", &fLog, kRed, B_WILL_DRAW, B_FOLLOW_ALL);
  auto* corner = new ProbeView(BRect(90, 40, 99, 49), "corner", &fLog, kBlue, B_WILL_DRAW,
                               B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
  window->AddChild(all);
  window->AddChild(corner);
  window->Show();
  ASSERT_TRUE(window->Lock());
  window->SetSizeLimits(20, 300, 10, 200);
  window->ResizeTo(199, 79);
  // 50+199 is 249 and 60+79 is 139. The window grew by 100 and 30, so "all" grows by as much,
  // while "corner" keeps its size and its distance from the right and bottom edges: 90 becomes
  // 190, 40 becomes 70.
  EXPECT_EQ(window->Frame(), BRect(50, 60, 249, 139));
  EXPECT_EQ(all->Frame(), BRect(0, 0, 199, 79));
  EXPECT_EQ(corner->Frame(), BRect(190, 70, 199, 79));
  // Asks for 1199 by -921, which the limits turn into 300 by 10.
  window->ResizeBy(1000, -1000);  // clamped to the limits
  EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 10));
  float minW, maxW, minH, maxH;
  window->GetSizeLimits(&minW, &maxW, &minH, &maxH);
  EXPECT_EQ(minW, 20);
  EXPECT_EQ(maxH, 200);
  window->MoveTo(5, 6);
  window->MoveBy(1, 1);
  EXPECT_EQ(window->Frame().LeftTop(), BPoint(6, 7));
  window->Unlock();

  // The display reports a size the user dragged to.
  BMessage resized(B_WINDOW_RESIZED);
  resized.AddInt32("width", 149);
  resized.AddInt32("height", 99);
  window->PostMessage(&resized);
  ASSERT_TRUE(SyncLooper(window));
  std::vector<std::string> expected = {"window resized 199,79", "window resized 300,10",
                                       "window moved 5,6", "window moved 6,7",
                                       "window resized 149,99"};
  std::vector<std::string> events;
  // Keeps entries that begin with "window", which leaves out those of the views, as they begin
  // with the view's name.
  for (const auto& e : fLog.Entries())
    if (e.rfind("window", 0) == 0) events.push_back(e);
  EXPECT_EQ(events, expected);
  // The backing store follows the size and is drawn anew.
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(window, 149, 99), kBlue));
  EXPECT_TRUE(PixelProbe::SameColor(PixelProbe::WindowPixel(window, 10, 10), kRed));
  QuitWindow(window);
}

TEST_F(WindowTest, OldWindowTypesMapToLookAndFeel) {
  struct Case {
    window_type type;
    window_look look;
    window_feel feel;
  } cases[] = {
      {B_TITLED_WINDOW, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
      {B_DOCUMENT_WINDOW, B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
      {B_MODAL_WINDOW, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL},
      {B_BORDERED_WINDOW, B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
      {B_FLOATING_WINDOW, B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL},
  };
  for (const Case& c : cases) {
    // The old type stands for a look and a feel together, while the flags are passed through
    // beside it and must come back unchanged.
    auto* window = new BWindow(BRect(0, 0, 9, 9), "old", c.type, B_NOT_RESIZABLE);
    EXPECT_EQ(window->Look(), c.look);
    EXPECT_EQ(window->Feel(), c.feel);
    EXPECT_EQ(window->Flags(), static_cast<uint32>(B_NOT_RESIZABLE));
    EXPECT_STREQ(window->Title(), "old");
    window->SetTitle("new");
    EXPECT_STREQ(window->Title(), "new");
    ASSERT_TRUE(window->Lock());
    // These windows are never shown, so Quit() deletes each at once, before the next case creates
    // its own.
    window->Quit();
  }
}

}  // namespace
