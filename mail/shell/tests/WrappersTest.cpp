// The gadget wrappers: setters that neither redraw nor relayout when the
// value is already the current one, the set-up their constructors do, and
// the text field that sends its command on Enter before it handles the key.
#include <gtest/gtest.h>

#include <atomic>

#include "Looper.h"
#include "ParlecBitmap.h"
#include "ParlecWrappers.h"
#include "QVContainer.h"
#include "QVWindow.h"
#include "ShellTest.h"

namespace {

// Checks the gadget wrappers inside a real window, with a separate looper to catch the commands
// they send. Counting wraps a gadget class and counts its draws, in an atomic because the window's
// thread draws while the test thread reads. The fixture builds the window, a container and the
// root gadget fRoot; a test adds its gadgets to fRoot and, where drawing or keys matter, calls
// Show. Gadgets are changed under the window's lock, and SyncLooper then lets the window or the
// catcher's looper catch up before counts or messages are read.
template <class Base>
class Counting : public Base {
public:
  using Base::Base;
  // Counted whatever the update rectangle is, so that a partial redraw shows as well.
  void Draw(QVRect<int32> update) override {
    draws++;
    Base::Draw(update);
  }
  std::atomic<int> draws{0};
};

class WrappersTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    fWindow = new QVWindow(QVRect<int32>(50, 50, 350, 250), "Wrappers", B_TITLED_WINDOW_LOOK,
                           B_NORMAL_WINDOW_FEEL, 0, 0);
    fRoot = new QVControl(nullptr, 0);
    fRoot->SetOrientation(1);
    fContainer = new QVContainer(QVRect<int32>(0, 0, 300, 200), "view");
    fContainer->SetContent(fRoot);
    fWindow->AddChild(fContainer);
    fLooper = new BLooper("catcher");
    // A handler receives messages only through a looper it belongs to; this one has its own, apart
    // from the window's thread.
    fLooper->AddHandler(&fCatcher);
    fLooper->Run();
  }

  void TearDown() override {
    if (fWindow->Lock()) fWindow->Quit();
    if (fLooper->Lock()) {
      // fCatcher is a member of the fixture, not the looper's to keep, so it is taken out before
      // Quit destroys the looper.
      fLooper->RemoveHandler(&fCatcher);
      fLooper->Quit();
    }
    ShellTest::TearDown();
  }

  // Adds the gadgets, shows the window and waits until it has drawn.
  void Show() {
    fWindow->Show();
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  QVWindow* fWindow;
  QVControl* fRoot;
  QVContainer* fContainer;
  BLooper* fLooper;
  MessageCatcher fCatcher;
};

TEST_F(WrappersTest, ChangeOnlySettersRedrawOnlyOnAChange) {
  auto* status = new Counting<ParlecStatusText>();
  auto* check = new Counting<ParlecCheckBox>("Check", 'chek', nullptr);
  auto* field = new Counting<ParlecString>("text", 'strg', nullptr);
  auto* labeled = new ParlecLabeledString("Name", "value");
  for (QVControl* gadget : std::initializer_list<QVControl*>{status, check, field, labeled})
    fRoot->AddChild(gadget, nullptr);
  ASSERT_TRUE(fWindow->Lock());
  // Gives the label the value that the first round sets again, before the first drawing.
  status->SetLabel("idle");
  fWindow->Unlock();
  Show();

  // Waits for the draws still due, such as those from Show, before zeroing the counts; a late one
  // would otherwise be blamed on the setters that follow.
  auto settle = [&] {
    ASSERT_TRUE(SyncLooper(fWindow));
    status->draws = check->draws = field->draws = 0;
  };
  settle();
  ASSERT_TRUE(fWindow->Lock());
  // Each setter in this round gets the value its gadget already has: the label set above, and the
  // constructors' text, unchecked and enabled states.
  status->SetLabel("idle");
  check->SetValue(false);
  check->SetEnabled(true);
  field->SetText("text", true);
  field->SetEnabled(true);
  labeled->SetText("value");
  labeled->SetEnabled(true);
  fWindow->Unlock();
  // The window's thread does the redrawing, so a count of 0 means something only once that thread
  // has caught up.
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(0, status->draws);
  EXPECT_EQ(0, check->draws);
  EXPECT_EQ(0, field->draws);

  settle();
  ASSERT_TRUE(fWindow->Lock());
  // Now each counted gadget gets one real change. The labeled string is not a Counting gadget, so
  // only its text is checked.
  status->SetLabel("busy");
  check->SetValue(true);
  field->SetEnabled(false);
  labeled->SetText("other");
  EXPECT_STREQ("busy", status->Label());
  EXPECT_TRUE(check->Value());
  EXPECT_FALSE(field->IsEnabled());
  EXPECT_STREQ("other", labeled->Text());
  fWindow->Unlock();
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_GT(status->draws, 0);
  EXPECT_GT(check->draws, 0);
  EXPECT_GT(field->draws, 0);
}

TEST_F(WrappersTest, ConstructorsSetUpTheGadgets) {
  // The last two arguments differ on purpose, false for enabled and true for navigable, so that a
  // constructor which swapped them would fail here.
  auto* button = new ParlecButton("OK", 'okay', &fCatcher, false, true);
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_TRUE(button->Navigable());
  EXPECT_EQ(uint32('okay'), button->Command());
  EXPECT_EQ(&fCatcher, button->Target());
  EXPECT_STREQ("OK", button->Label());

  auto* radio = new ParlecRadioItem("One", 'one ', nullptr);
  EXPECT_EQ(uint32('one '), radio->Command());
  EXPECT_EQ(nullptr, radio->Target());

  ParlecBitmap picture(BRect(0, 0, 15, 15), -1, B_RGBA32, false);
  auto* icon = new ParlecQVToolBarIcon("Send", &picture, 'send', nullptr, false, true,
                                       QV_TOOLBARICON_PICTURE_AND_TEXT);
  EXPECT_FALSE(icon->IsEnabled());
  EXPECT_STREQ("Send", icon->BubbleHelp());
  EXPECT_EQ(QV_TOOLBARICON_PICTURE_AND_TEXT, icon->Mode());
  EXPECT_NE(nullptr, icon->Bitmap());
  icon->active(true);
  EXPECT_TRUE(icon->IsEnabled());
  // This form is given a rectangle and numbers instead of a bitmap, and still has to end up with
  // both the normal and the disabled picture.
  auto* strip = new ParlecQVToolBarIcon("Check", QVRect<int32>(0, 0, 31, 31), 400, 500, 'chck',
                                        nullptr, true, false, QV_TOOLBARICON_PICTURE);
  EXPECT_NE(nullptr, strip->Bitmap());
  EXPECT_NE(nullptr, strip->DisabledBitmap());

  // The last argument fixes the size: with true the maximum equals the minimum of 10 by 4, with
  // false only the minimum is held to it.
  auto* grow = new ParlecSpacer(QVPoint<int32>(10, 4), false);
  auto* fixed = new ParlecSpacer(QVPoint<int32>(10, 4), true);
  EXPECT_EQ(QVPoint<int32>(10, 4), grow->UserMinSize());
  EXPECT_NE(QVPoint<int32>(10, 4), grow->UserMaxSize());
  EXPECT_EQ(QVPoint<int32>(10, 4), fixed->UserMaxSize());

  auto* button_hidden = new ParlecButton("Hide", 0, nullptr, true, false);
  // Two hides are undone by one show, so Hide sets a state and does not count its calls as BView's
  // does.
  button_hidden->Hide(true);
  button_hidden->Hide(true);
  EXPECT_TRUE(button_hidden->IsHidden());
  button_hidden->Hide(false);
  EXPECT_FALSE(button_hidden->IsHidden());

  for (QVControl* gadget : std::initializer_list<QVControl*>{button, radio, icon, strip, grow, fixed,
                                                             button_hidden})
    fRoot->AddChild(gadget, nullptr);
}

TEST_F(WrappersTest, EnterSendsTheCommandBeforeTheFieldHandlesTheKey) {
  // The field has two outlets: the command and target given to the constructor, and the message
  // and target set below. Both lead to the same catcher, so the order of arrival can be compared.
  auto* field = new ParlecString("", 'vali', &fCatcher);
  field->SetMessage('invk');
  field->SetTarget(&fCatcher, nullptr);
  // With a null target in the constructor 'none' goes nowhere, and only the message set below can
  // arrive.
  auto* alone = new ParlecString("", 'none', nullptr);
  alone->SetMessage('alon');
  alone->SetTarget(&fCatcher, nullptr);
  fRoot->AddChild(field, nullptr);
  fRoot->AddChild(alone, nullptr);
  Show();
  ASSERT_TRUE(fWindow->Lock());
  // The letters are there to show that an ordinary key sends nothing: neither leaves a trace in
  // the expected list.
  field->KeyDown("a", 0, 0);
  field->KeyDown("\n", 0, 0);
  alone->KeyDown("b", 0, 0);
  alone->KeyDown("\n", 0, 0);
  fWindow->Unlock();
  // The window is synced first and the catcher's looper second, so that whatever the window still
  // passes on is in the looper's queue before that one is waited for.
  ASSERT_TRUE(SyncLooper(fWindow));
  ASSERT_TRUE(SyncLooper(fLooper));
  // The field's command first, then its own invocation; the field without
  // a target only invokes itself.
  EXPECT_EQ((std::vector<uint32>{'vali', 'invk', 'alon'}), fCatcher.Whats());
}

}  // namespace
