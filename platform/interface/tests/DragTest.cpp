// Tests of drags started by views on the headless display: a drag started in
// MouseDown is dropped on the view under the release, in the same window or
// in another one, with its drop point in screen coordinates; a release
// outside every window drops nothing; moves carry the dragged message; the
// drag image follows the pointer on the display and is deleted when the drag
// ends; replies reach the drag's source. A window that takes the button
// held since a press in another window gets that window's moves and release.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Display.h"
#include "EventInjector.h"
#include "HeldButton.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "PlatformTest.h"
#include "TextLog.h"
#include "View.h"
#include "Window.h"

namespace {

const uint32 kPayload = platform_detail::FourCharCode("DRGm");
const uint32 kThanks = platform_detail::FourCharCode("THX!");

// A drag image that counts the live instances, to see it deleted.
std::atomic<int> sLiveImages{0};

class CountedBitmap : public BBitmap {
public:
  CountedBitmap() : BBitmap(BRect(0, 0, 15, 15), B_RGB32) { sLiveImages++; }
  ~CountedBitmap() override { sLiveImages--; }
};

// Logs drops, moves (with the dragged message's code) and replies; runs
// `onDown` from its MouseDown when set.
class DragView : public BView {
public:
  DragView(BRect frame, const char* name, TextLog* log)
      : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fLog(log) {}

  std::function<void(DragView*)> onDown;

  void MouseDown(BPoint) override {
    if (onDown) onDown(this);
  }
  void MouseUp(BPoint where) override { fLog->Add(std::string(Name()) + " up " + PointText(where)); }
  void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override {
    std::string what = drag == nullptr ? "none" : drag->what == kPayload ? "payload" : "other";
    fLog->Add(std::string(Name()) + " moved " + PointText(where) + " t" + std::to_string(transit) +
              " " + what);
  }
  void MessageReceived(BMessage* message) override {
    if (message->what == kPayload) {
      BPoint offset;
      BPoint screen = message->DropPoint(&offset);
      const char* label = nullptr;
      message->FindString("label", &label);
      fLog->Add(std::string(Name()) + " drop " + (message->WasDropped() ? "dropped" : "plain") +
                " screen " + PointText(screen) + " offset " + PointText(offset) + " " +
                (label != nullptr ? label : "?"));
      message->SendReply(kThanks);
      return;
    }
    if (message->what == kThanks) {
      fLog->Add(std::string(Name()) + " thanked");
      return;
    }
    BView::MessageReceived(message);
  }

private:
  TextLog* fLog;
};

// Hears what reaches a window that no view takes.
class DragWindow : public BWindow {
public:
  DragWindow(BRect frame, const char* title, TextLog* log)
      : BWindow(frame, title, B_TITLED_WINDOW, 0), fLog(log) {}

  void MessageReceived(BMessage* message) override {
    if (message->what == kPayload) {
      fLog->Add(std::string(Title()) + " window drop");
      return;
    }
    BWindow::MessageReceived(message);
  }

private:
  TextLog* fLog;
};

class DragTest : public PlatformTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(EventInjector::UseHeadlessDisplay());
    PlatformTest::SetUp();
    sLiveImages = 0;
    // Window one at screen (100,100): source at window (10,10)-(59,59),
    // target at (100,10)-(149,59). Window two at screen (400,100): other at
    // window (10,10)-(89,89).
    fOne = new DragWindow(BRect(100, 100, 299, 199), "one", &fLog);
    fSource = new DragView(BRect(10, 10, 59, 59), "source", &fLog);
    fTarget = new DragView(BRect(100, 10, 149, 59), "target", &fLog);
    fOne->AddChild(fSource);
    fOne->AddChild(fTarget);
    fTwo = new DragWindow(BRect(400, 100, 499, 199), "two", &fLog);
    fOther = new DragView(BRect(10, 10, 89, 89), "other", &fLog);
    fTwo->AddChild(fOther);
    fOne->Show();
    fTwo->Show();
    fInput = std::make_unique<EventInjector>(fOne);
    ASSERT_TRUE(fInput->Sync());
    ASSERT_TRUE(SyncLooper(fTwo));
    fLog.Clear();
  }
  void TearDown() override {
    for (BWindow* window : {fOne, fTwo}) {
      if (window != nullptr && window->Lock()) window->Quit();
    }
    PlatformTest::TearDown();
  }

  // Handles everything posted to both windows, and what that posts in
  // turn: the drop, posted while a window handles the release, and the
  // reply to it, posted while the drop is handled.
  void SyncBoth() {
    for (int round = 0; round < 3; round++) {
      ASSERT_TRUE(fInput->Sync());
      if (fTwo != nullptr) {
        ASSERT_TRUE(SyncLooper(fTwo));
      }
    }
  }

  // Makes the source start a drag of a labelled message from its MouseDown.
  void DragFromSource(const std::function<void(DragView*, BMessage*)>& start) {
    fSource->onDown = [start](DragView* view) {
      BMessage message(kPayload);
      message.AddString("label", "cargo");
      start(view, &message);
      // The window keeps its own copy: the caller's message may go.
      message.MakeEmpty();
    };
  }

  TextLog fLog;
  DragWindow* fOne = nullptr;
  DragWindow* fTwo = nullptr;
  DragView* fSource = nullptr;
  DragView* fTarget = nullptr;
  DragView* fOther = nullptr;
  std::unique_ptr<EventInjector> fInput;
};

bool Contains(const std::vector<std::string>& entries, const std::string& entry) {
  for (const auto& e : entries)
    if (e == entry) return true;
  return false;
}

int CountPrefix(const std::vector<std::string>& entries, const std::string& prefix) {
  int count = 0;
  for (const auto& e : entries)
    if (e.compare(0, prefix.size(), prefix) == 0) count++;
  return count;
}

// Each form of DragMessage, with the grab offset it must report.
struct DragForm {
  const char* name;
  std::function<void(DragView*, BMessage*)> start;
  const char* offset;
  bool image;
};

std::vector<DragForm> Forms() {
  return {
      // Pressed at source (10,10); the outline's corner at (0,0) of the
      // view puts the grab point at (10,10) within it.
      {"outline", [](DragView* v, BMessage* m) { v->DragMessage(m, BRect(0, 0, 49, 49)); },
       "10,10", false},
      {"image",
       [](DragView* v, BMessage* m) { v->DragMessage(m, new CountedBitmap, BPoint(3, 4)); },
       "3,4", true},
      {"image with mode",
       [](DragView* v, BMessage* m) {
         v->DragMessage(m, new CountedBitmap, B_OP_ALPHA, BPoint(7, 2));
       },
       "7,2", true},
  };
}

TEST_F(DragTest, DropsOnAViewOfTheSameWindowInEachForm) {
  for (const DragForm& form : Forms()) {
    SCOPED_TRACE(form.name);
    fLog.Clear();
    DragFromSource(form.start);
    fInput->MouseDown(BPoint(20, 20));
    fInput->MouseMoved(BPoint(110, 20), B_PRIMARY_MOUSE_BUTTON);
    SyncBoth();
    EXPECT_EQ(sLiveImages.load(), form.image ? 1 : 0);
    fInput->MouseUp(BPoint(120, 30));
    SyncBoth();
    auto entries = fLog.Entries();
    EXPECT_TRUE(Contains(entries, "source up 110,20"));
    // Window (120,30) is screen (220,130).
    std::string drop = std::string("target drop dropped screen 220,130 offset ") + form.offset +
                       " cargo";
    EXPECT_TRUE(Contains(entries, drop)) << drop;
    EXPECT_EQ(CountPrefix(entries, "target drop"), 1);
    // Replies go to the view that started the drag.
    EXPECT_TRUE(Contains(entries, "source thanked"));
    // The image went with the end of the drag.
    EXPECT_EQ(sLiveImages.load(), 0);
  }
}

// The dragged image, or the outline of the dragged rectangle, follows the
// pointer on the display, held at its grab point, until the release.
TEST_F(DragTest, TheImageFollowsThePointerOnTheDisplayUntilTheRelease) {
  struct Shown {
    bool there = false;
    BRect frame;
    std::unique_ptr<BBitmap> pixels;
  };
  auto shown = [this]() {
    Shown result;
    if (!fOne->Lock()) return result;
    if (const DisplayDragImage* image = fOne->_DragImage()) {
      result.there = true;
      result.frame = image->Frame();
      if (image->ShownPixels() != nullptr)
        result.pixels = std::make_unique<BBitmap>(image->ShownPixels());
    }
    fOne->Unlock();
    return result;
  };
  auto alphaAt = [](const BBitmap* bitmap, int32 x, int32 y) {
    return static_cast<const uint8*>(bitmap->Bits())[y * bitmap->BytesPerRow() + x * 4 + 3];
  };
  const struct {
    int form;
    BPoint grab;
    float size;
  } cases[] = {{0, BPoint(10, 10), 50}, {1, BPoint(3, 4), 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Forms()[c.form].name);
    DragFromSource(Forms()[c.form].start);
    // Window (20,20) is screen (120,120).
    fInput->MouseDown(BPoint(20, 20));
    SyncBoth();
    Shown down = shown();
    ASSERT_TRUE(down.there);
    EXPECT_EQ(down.frame, BRect(0, 0, c.size - 1, c.size - 1).OffsetToCopy(120 - c.grab.x,
                                                                           120 - c.grab.y));
    fInput->MouseMoved(BPoint(110, 20), B_PRIMARY_MOUSE_BUTTON);
    SyncBoth();
    Shown moved = shown();
    ASSERT_TRUE(moved.there);
    EXPECT_EQ(moved.frame.LeftTop(), BPoint(210 - c.grab.x, 120 - c.grab.y));
    ASSERT_NE(moved.pixels, nullptr);
    if (c.form == 0) {
      // An outline: its edge shows, its inside lets what lies below show.
      EXPECT_EQ(moved.pixels->ColorSpace(), B_RGBA32);
      EXPECT_EQ(alphaAt(moved.pixels.get(), 0, 0), 255);
      EXPECT_EQ(alphaAt(moved.pixels.get(), 49, 25), 255);
      EXPECT_EQ(alphaAt(moved.pixels.get(), 25, 25), 0);
    } else {
      EXPECT_EQ(moved.pixels->Bounds(), BRect(0, 0, 15, 15));
    }
    fInput->MouseUp(BPoint(110, 20));
    SyncBoth();
    EXPECT_FALSE(shown().there);
  }
}

TEST_F(DragTest, DropsOnAViewOfAnotherWindow) {
  DragFromSource(Forms()[1].start);
  fInput->MouseDown(BPoint(20, 20));
  // The pressed window keeps the pointer: the release arrives there, at
  // window (330,40), which is screen (430,140), inside window two at (30,40).
  fInput->MouseUp(BPoint(330, 40));
  SyncBoth();
  auto entries = fLog.Entries();
  EXPECT_TRUE(Contains(entries, "other drop dropped screen 430,140 offset 3,4 cargo"));
  EXPECT_EQ(CountPrefix(entries, "target drop"), 0);
  EXPECT_TRUE(Contains(entries, "source thanked"));
  EXPECT_EQ(sLiveImages.load(), 0);
  // Over a window but not over a view, the window itself takes the drop.
  fLog.Clear();
  fInput->MouseDown(BPoint(20, 20));
  fInput->MouseUp(BPoint(395, 95));  // window two's (95,95)
  SyncBoth();
  EXPECT_TRUE(Contains(fLog.Entries(), "two window drop"));
}

TEST_F(DragTest, WhereWindowsOverlapTheOneInFrontTakesTheDrop) {
  // Window three, shown last, lies over the right half of window two.
  auto* three = new DragWindow(BRect(450, 100, 549, 199), "three", &fLog);
  three->Show();
  ASSERT_TRUE(SyncLooper(three));
  DragFromSource(Forms()[0].start);
  // Window one's (360,40) is screen (460,140): inside both.
  fInput->MouseDown(BPoint(20, 20));
  fInput->MouseUp(BPoint(360, 40));
  SyncBoth();
  ASSERT_TRUE(SyncLooper(three));
  EXPECT_TRUE(Contains(fLog.Entries(), "three window drop"));
  EXPECT_EQ(CountPrefix(fLog.Entries(), "other drop"), 0);
  // Window two brought to the front takes it there instead.
  fTwo->Activate();
  SyncBoth();
  fLog.Clear();
  fInput->MouseDown(BPoint(20, 20));
  fInput->MouseUp(BPoint(360, 40));
  SyncBoth();
  ASSERT_TRUE(SyncLooper(three));
  EXPECT_EQ(CountPrefix(fLog.Entries(), "other drop"), 1);
  EXPECT_FALSE(Contains(fLog.Entries(), "three window drop"));
  if (three->Lock()) three->Quit();
}

TEST_F(DragTest, ReleasedOutsideEveryWindowDropsNothing) {
  DragFromSource(Forms()[2].start);
  // Left of and above window one, between the windows, and below both.
  for (BPoint where : {BPoint(-50, -50), BPoint(250, 20), BPoint(20, 300)}) {
    SCOPED_TRACE(PointText(where));
    fLog.Clear();
    fInput->MouseDown(BPoint(20, 20));
    fInput->MouseUp(where);
    SyncBoth();
    auto entries = fLog.Entries();
    EXPECT_EQ(CountPrefix(entries, "source up"), 1);
    for (const auto& e : entries) EXPECT_EQ(e.find("drop"), std::string::npos) << e;
    EXPECT_EQ(sLiveImages.load(), 0);
  }
  // The drag ended with the release: the next click, without a new drag,
  // drops nothing anywhere.
  fSource->onDown = nullptr;
  fLog.Clear();
  fInput->Click(BPoint(120, 20));
  fInput->Click(BPoint(20, 20));
  SyncBoth();
  for (const auto& e : fLog.Entries()) EXPECT_EQ(e.find("drop"), std::string::npos) << e;
}

TEST_F(DragTest, MovesDuringADragCarryTheDraggedMessage) {
  DragFromSource(Forms()[0].start);
  fInput->MouseDown(BPoint(20, 20));
  fInput->MouseMoved(BPoint(25, 20), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseMoved(BPoint(30, 20), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseMoved(BPoint(110, 20), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseMoved(BPoint(120, 20), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseUp(BPoint(120, 20));
  SyncBoth();
  fInput->MouseMoved(BPoint(125, 20));
  SyncBoth();
  std::vector<std::string> expected = {
      "source moved 15,10 t0 payload",   // entered
      "source moved 20,10 t1 payload",   // inside
      "source moved 100,10 t2 payload",  // exited
      "target moved 10,10 t0 payload",   // entered
      "target moved 20,10 t1 payload",   // inside
      "source moved 110,10 t3 payload",  // the pressed view follows outside
      "source up 110,10",
      "target drop dropped screen 220,120 offset 10,10 cargo",
      "source thanked",
      "target moved 25,10 t1 none",  // the drag is over
  };
  EXPECT_EQ(fLog.Entries(), expected);
}

TEST_F(DragTest, MovesOverAnotherWindowReachItsViewsWithTheDraggedMessage) {
  DragFromSource(Forms()[0].start);
  fInput->MouseDown(BPoint(20, 20));
  // Window one's (330,40) and (335,40) are window two's (30,40) and (35,40);
  // back at window one's (120,20) the pointer has left window two.
  fInput->MouseMoved(BPoint(330, 40), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseMoved(BPoint(335, 40), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseMoved(BPoint(120, 20), B_PRIMARY_MOUSE_BUTTON);
  SyncBoth();
  std::vector<std::string> other;
  for (const auto& e : fLog.Entries())
    if (e.compare(0, 5, "other") == 0) other.push_back(e);
  std::vector<std::string> expected = {
      "other moved 20,30 t0 payload",
      "other moved 25,30 t1 payload",
      "other moved -190,10 t2 payload",
  };
  EXPECT_EQ(other, expected);
  EXPECT_TRUE(Contains(fLog.Entries(), "target moved 20,10 t0 payload"));
  fInput->MouseUp(BPoint(120, 20));
  SyncBoth();
  // Window two hears nothing more of the ended drag.
  fLog.Clear();
  fInput->MouseMoved(BPoint(330, 40));
  SyncBoth();
  for (const auto& e : fLog.Entries()) EXPECT_EQ(e.find("other"), std::string::npos) << e;
}

TEST_F(DragTest, NoDragWithoutAButtonDownInTheWindow) {
  // Asked for outside a press, the drag does not start and its image goes
  // at once.
  ASSERT_TRUE(fOne->Lock());
  BMessage message(kPayload);
  fSource->DragMessage(&message, new CountedBitmap, BPoint(0, 0));
  EXPECT_EQ(fOne->_DragMessage(), nullptr);
  fOne->Unlock();
  EXPECT_EQ(sLiveImages.load(), 0);
  fInput->MouseMoved(BPoint(20, 20));
  fInput->Click(BPoint(120, 20));
  SyncBoth();
  for (const auto& e : fLog.Entries()) {
    EXPECT_EQ(e.find("drop"), std::string::npos) << e;
    EXPECT_EQ(e.find("payload"), std::string::npos) << e;
  }
}

TEST_F(DragTest, AWindowThatGoesDuringADragFreesTheImage) {
  DragFromSource(Forms()[1].start);
  fInput->MouseDown(BPoint(20, 20));
  SyncBoth();
  EXPECT_EQ(sLiveImages.load(), 1);
  ASSERT_TRUE(fOne->Lock());
  fOne->Quit();
  fOne = nullptr;
  EXPECT_TRUE(WaitForCondition([] { return sLiveImages.load() == 0; }));
}

TEST_F(DragTest, AWindowThatTakesTheHeldButtonGetsItsMovesAndRelease) {
  // A press in window one opens "two" as its pop-up, which takes the held
  // button: the pointer's moves and the release in one reach two as well,
  // in two's coordinates, until the release.
  fSource->onDown = [this](DragView*) { platform_take_held_button(fTwo); };
  fInput->MouseDown(BPoint(20, 20));
  SyncBoth();
  fInput->MouseMoved(BPoint(310, 20), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseUp(BPoint(320, 30));
  SyncBoth();
  std::vector<std::string> entries = fLog.Entries();
  EXPECT_TRUE(Contains(entries, "other moved 0,10 t0 none"));
  EXPECT_TRUE(Contains(entries, "other up 10,20"));
  EXPECT_TRUE(Contains(entries, "source up 310,20"));

  // After the release nothing more is passed on.
  fLog.Clear();
  fInput->MouseMoved(BPoint(330, 40));
  SyncBoth();
  EXPECT_EQ(CountPrefix(fLog.Entries(), "other"), 0);
}

TEST_F(DragTest, TheHeldButtonStaysWithoutAPressOrInTheWindowPressed) {
  // No button held: nothing is taken.
  platform_take_held_button(fTwo);
  fInput->MouseMoved(BPoint(310, 20));
  SyncBoth();
  EXPECT_EQ(CountPrefix(fLog.Entries(), "other"), 0);
  // The window pressed taking its own button changes nothing either.
  fSource->onDown = [this](DragView*) { platform_take_held_button(fOne); };
  fInput->MouseDown(BPoint(20, 20));
  fInput->MouseUp(BPoint(310, 20));
  SyncBoth();
  EXPECT_EQ(CountPrefix(fLog.Entries(), "other"), 0);
}

}  // namespace
