// Tests of the seam between plain views and their window: MakeFocus keeps
// the window's focus in step (keys follow it), and RemoveSelf takes a
// window's top-level view out of the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EventInjector.h"
#include "PlatformTest.h"
#include "ShownWindowTest.h"
#include "View.h"
#include "Window.h"

namespace {

// A plain view (MakeFocus not overridden) that records its keys, its focus
// changes and its detachment.
class KeyView : public BView {
public:
  KeyView(BRect frame, const char* name, std::vector<std::string>* log)
      : BView(frame, name, B_FOLLOW_NONE, 0), fLog(log) {}
  void KeyDown(const char* bytes, int32 numBytes) override {
    fLog->push_back(std::string(Name()) + " key " + std::string(bytes, numBytes));
  }
  void DetachedFromWindow() override { fLog->push_back(std::string(Name()) + " detached"); }

private:
  std::vector<std::string>* fLog;
};

// Counts the calls of MakeFocus, passing them on unchanged.
class FocusCountingView : public KeyView {
public:
  using KeyView::KeyView;
  void MakeFocus(bool focus) override {
    (focus ? fTaken : fLost)++;
    KeyView::MakeFocus(focus);
  }
  int32 fTaken = 0;
  int32 fLost = 0;
};

class ViewFocusTest : public ShownWindowTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fWindow = new BWindow(BRect(0, 0, 199, 99), "Focus", B_TITLED_WINDOW, 0);
    fOuter = new FocusCountingView(BRect(0, 0, 99, 99), "outer", &fLog);
    fInner = new FocusCountingView(BRect(10, 10, 49, 49), "inner", &fLog);
    fSide = new FocusCountingView(BRect(100, 0, 199, 99), "side", &fLog);
    fOuter->AddChild(fInner);
    fWindow->AddChild(fOuter);
    fWindow->AddChild(fSide);
    ASSERT_TRUE(ShowWindow());
  }

  // The keys the views got, in order.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& entry : fLog)
      if (entry.find(" key ") != std::string::npos) keys.push_back(entry);
    return keys;
  }

  std::vector<std::string> fLog;  // written on the window's thread, read after Sync
  FocusCountingView* fOuter = nullptr;
  FocusCountingView* fInner = nullptr;
  FocusCountingView* fSide = nullptr;
};

}  // namespace

TEST_F(ViewFocusTest, MakeFocusMovesTheWindowsFocusAndTheKeys) {
  ASSERT_TRUE(fWindow->Lock());
  fInner->MakeFocus(true);
  EXPECT_EQ(fWindow->CurrentFocus(), fInner);
  fWindow->Unlock();
  fInput->PressKey("a");
  ASSERT_TRUE(fInput->Sync());

  ASSERT_TRUE(fWindow->Lock());
  // Two views take the focus in turn before anyone asks the window: the
  // later one has it, the earlier one was told at once to let go.
  fOuter->MakeFocus(true);
  EXPECT_FALSE(fInner->IsFocus());
  fSide->MakeFocus(true);
  EXPECT_FALSE(fOuter->IsFocus());
  EXPECT_TRUE(fSide->IsFocus());
  EXPECT_EQ(fWindow->CurrentFocus(), fSide);
  // Each previous focus was told once to let go, and did not echo back.
  EXPECT_EQ(fInner->fLost, 1);
  EXPECT_EQ(fOuter->fLost, 1);
  EXPECT_EQ(fSide->fLost, 0);
  // Taking the focus again changes nothing.
  fSide->MakeFocus(true);
  EXPECT_EQ(fWindow->CurrentFocus(), fSide);
  EXPECT_EQ(fSide->fLost, 0);
  fWindow->Unlock();
  fInput->PressKey("b");
  ASSERT_TRUE(fInput->Sync());

  std::vector<std::string> expected = {"inner key a", "side key b"};
  EXPECT_EQ(Keys(), expected);
}

TEST_F(ViewFocusTest, LettingGoClearsTheFocusOnlyForTheFocusItself) {
  ASSERT_TRUE(fWindow->Lock());
  fSide->MakeFocus(true);
  // A view that is not the focus letting go leaves the focus where it is.
  fOuter->MakeFocus(false);
  EXPECT_EQ(fWindow->CurrentFocus(), fSide);
  EXPECT_TRUE(fSide->IsFocus());

  fSide->MakeFocus(false);
  EXPECT_FALSE(fSide->IsFocus());
  EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
  fWindow->Unlock();
  fInput->PressKey("c");
  ASSERT_TRUE(fInput->Sync());
  EXPECT_TRUE(Keys().empty());
}

TEST_F(ViewFocusTest, ViewOutsideAWindowOnlyKeepsItsFlag) {
  KeyView loose(BRect(0, 0, 9, 9), "loose", &fLog);
  loose.MakeFocus(true);
  EXPECT_TRUE(loose.IsFocus());
  loose.MakeFocus(false);
  EXPECT_FALSE(loose.IsFocus());
}

TEST_F(ViewFocusTest, RemoveSelfTakesATopLevelViewOutOfTheWindow) {
  ASSERT_TRUE(fWindow->Lock());
  fSide->MakeFocus(true);
  ASSERT_EQ(fWindow->CountChildren(), 2);
  fLog.clear();

  EXPECT_TRUE(fSide->RemoveSelf());
  EXPECT_EQ(fSide->Window(), nullptr);
  EXPECT_EQ(fWindow->CountChildren(), 1);
  EXPECT_EQ(fWindow->ChildAt(0), fOuter);
  EXPECT_EQ(fWindow->FindView("side"), nullptr);
  EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
  EXPECT_EQ(fLog, std::vector<std::string>{"side detached"});
  // Out of every tree now: nothing more to leave.
  EXPECT_FALSE(fSide->RemoveSelf());

  // A child view still leaves its parent, not the window.
  EXPECT_TRUE(fInner->RemoveSelf());
  EXPECT_EQ(fOuter->CountChildren(), 0);
  EXPECT_EQ(fWindow->CountChildren(), 1);
  fWindow->Unlock();

  // The removed views are the caller's again: the window neither routes to
  // them nor deletes them when it goes.
  fInput->Click(BPoint(150, 50));
  fInput->PressKey("d");
  ASSERT_TRUE(fInput->Sync());
  EXPECT_TRUE(Keys().empty());
  ASSERT_TRUE(fWindow->Lock());
  fWindow->Quit();
  fWindow = nullptr;
  delete fSide;
  delete fInner;
}

TEST_F(ViewFocusTest, DeletingATopLevelViewTakesItOutOfTheWindow) {
  ASSERT_TRUE(fWindow->Lock());
  fSide->MakeFocus(true);
  delete fSide;
  fSide = nullptr;
  EXPECT_EQ(fWindow->CountChildren(), 1);
  EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
  // The window can take a new view where the old one was.
  auto* replacement = new KeyView(BRect(100, 0, 199, 99), "replacement", &fLog);
  fWindow->AddChild(replacement);
  replacement->MakeFocus(true);
  EXPECT_EQ(fWindow->CurrentFocus(), replacement);
  fWindow->Unlock();
  fInput->PressKey("e");
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Keys(), std::vector<std::string>{"replacement key e"});
}

// A view added below a view already in a shown window is the window's
// handler by the time it hears it is attached, so it can be a message
// target from there on (a menu item pointed at it, say).
TEST_F(ViewFocusTest, AViewAddedBelowAnAttachedViewIsAHandlerWhenAttached) {
  class TargetView : public BView {
  public:
    TargetView() : BView(BRect(0, 0, 9, 9), "late", B_FOLLOW_NONE, 0) {}
    void AttachedToWindow() override {
      looperWhenAttached = Looper();
      BMessenger messenger(this, nullptr, &targetStatus);
    }
    void MessageReceived(BMessage* message) override {
      if (message->what == 'ping') pinged++;
      else BView::MessageReceived(message);
    }
    BLooper* looperWhenAttached = nullptr;
    status_t targetStatus = B_ERROR;
    int32 pinged = 0;
  };
  auto* late = new TargetView;
  ASSERT_TRUE(fWindow->Lock());
  fOuter->AddChild(late);
  EXPECT_EQ(late->looperWhenAttached, fWindow);
  EXPECT_EQ(late->targetStatus, B_OK);
  fWindow->Unlock();
  BMessage ping('ping');
  ASSERT_EQ(BMessenger(late, nullptr).SendMessage(&ping), B_OK);
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(late->pinged, 1);
}
