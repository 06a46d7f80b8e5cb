// Controls: defaults, the enabled state, Tab and Shift-Tab navigation,
// explicit navigation links, shortcuts, invocation through the data registry
// to a target or to the window's looper, and the pulser thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVDataSubscriber.h"
#include "Roster.h"

namespace {

// A looper standing in for the window a tree lives in; it keeps the
// messages that reach it without a handler of their own.
class WindowLooper : public BLooper {
public:
  WindowLooper() : BLooper("window") {}
  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> lock(fLock);
    fMessages.push_back(*message);
  }
  std::vector<BMessage> Messages()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fMessages;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

// A tree hosted by a container whose looper stands in for the window.
class QVControlTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    fWindow = new WindowLooper();
    fWindow->Run();
    fWindow->AddHandler(&fCatcher);
    fContainer = new QVContainer(QVRect<int32>(0, 0, 199, 99), "container");
    fWindow->AddHandler(fContainer);
    fRoot = new QVControl(nullptr, 0);
    fContainer->SetContent(fRoot);
  }
  void TearDown() override
  {
    ASSERT_TRUE(fWindow->Lock());
    delete fContainer;
    fWindow->RemoveHandler(&fCatcher);
    fWindow->Quit();
  }

  QVControl* Add(QVBase* parent, bool navigable = true)
  {
    QVControl* control = new QVControl(nullptr, 0);
    control->SetNavigable(navigable);
    parent->AddChild(control, nullptr);
    return control;
  }

  WindowLooper* fWindow = nullptr;
  MessageCatcher fCatcher;
  QVContainer* fContainer = nullptr;
  QVControl* fRoot = nullptr;
};

TEST_F(QVControlTest, FreshControl)
{
  QVControl control("fresh", 0);
  EXPECT_STREQ(control.Label(), "@@@nameMe");
  EXPECT_EQ(control.Command(), 0u);
  EXPECT_EQ(control.BubbleHelp(), nullptr);
  EXPECT_EQ(control.URLHelp(), nullptr);
  EXPECT_STREQ(control.GadgetType(), "Group");
  EXPECT_TRUE(control.IsEnabled());
  EXPECT_FALSE(control.Navigable());
  EXPECT_FALSE(control.PulserRunning());

  control.SetLabel("OK", false);
  control.SetLabel(nullptr, false);
  EXPECT_STREQ(control.Label(), "OK");
  control.SetBubbleHelp("help");
  control.SetBubbleHelp(nullptr);
  EXPECT_STREQ(control.BubbleHelp(), "help");

  BMessage message('orig');
  message.AddInt32("field", 1);
  control.SetMessage(&message);
  EXPECT_EQ(control.Command(), 'orig');
  control.SetMessage('next');
  EXPECT_EQ(control.Command(), 'next');
  EXPECT_FALSE(control.Message()->HasInt32("field"));
}

TEST_F(QVControlTest, EnabledStateFollowsAncestors)
{
  QVControl* group = Add(fRoot, false);
  QVControl* a = Add(group);
  QVControl* b = Add(group);

  b->SetEnabled(false, false);
  EXPECT_FALSE(b->IsEnabled());
  EXPECT_TRUE(b->FrameState() & QV_STATE_DISABLED);

  group->SetEnabled(false, false);
  EXPECT_FALSE(a->IsEnabled());
  // Enabling the group re-enables every descendant, also b.
  group->SetEnabled(true, false);
  EXPECT_TRUE(a->IsEnabled());
  EXPECT_TRUE(b->IsEnabled());
  EXPECT_FALSE(b->FrameState() & QV_STATE_DISABLED);

  // The same value again changes nothing, not even in the children.
  a->SetEnabled(false, false);
  group->SetEnabled(true, false);
  EXPECT_FALSE(a->IsEnabled());

  // Disabling the focused control takes the focus away.
  b->MakeFocus(true);
  ASSERT_TRUE(b->IsFocus());
  b->SetEnabled(false, false);
  EXPECT_EQ(fContainer->QVFocus(), nullptr);
}

TEST_F(QVControlTest, TabNavigationWraps)
{
  // root: a, group{b, folded{c}, hidden{d}}, disabled e, f, plain g
  QVControl* a = Add(fRoot);
  QVControl* group = Add(fRoot, false);
  QVControl* b = Add(group);
  QVControl* folded = Add(group, false);
  QVControl* c = Add(folded);
  QVControl* hidden = Add(group, false);
  QVControl* d = Add(hidden);
  QVControl* e = Add(fRoot);
  QVControl* f = Add(fRoot);
  Add(fRoot, false);
  folded->Fold(true);
  hidden->Hide(true);
  e->SetEnabled(false, false);
  (void)c;
  (void)d;

  a->MakeFocus(true);
  const std::vector<QVControl*> forward = {b, f, a, b};
  for (QVControl* expected : forward) {
    QVControl* focus = fContainer->QVFocus();
    EXPECT_TRUE(focus->KeyDown("\t", 0, 0x26));
    EXPECT_EQ(fContainer->QVFocus(), expected);
  }
  const std::vector<QVControl*> backward = {a, f, b, a};
  for (QVControl* expected : backward) {
    QVControl* focus = fContainer->QVFocus();
    EXPECT_TRUE(focus->KeyDown("\t", B_SHIFT_KEY, 0x26));
    EXPECT_EQ(fContainer->QVFocus(), expected);
  }

  // Tab with the command or control key held does not navigate.
  EXPECT_FALSE(a->KeyDown("\t", B_COMMAND_KEY, 0x26));
  EXPECT_FALSE(a->KeyDown("\t", B_CONTROL_KEY | B_SHIFT_KEY, 0x26));
  EXPECT_EQ(fContainer->QVFocus(), a);
}

TEST_F(QVControlTest, TabWithOneNavigableControlKeepsTheFocus)
{
  Add(fRoot, false);
  QVControl* only = Add(fRoot);
  Add(fRoot, false);
  only->MakeFocus(true);
  only->NavigateToNext();
  EXPECT_EQ(fContainer->QVFocus(), only);
  only->NavigateToPrevious();
  EXPECT_EQ(fContainer->QVFocus(), only);
}

TEST_F(QVControlTest, ExplicitLinks)
{
  QVControl* a = Add(fRoot);
  QVControl* b = Add(fRoot);
  QVControl* c = Add(fRoot);
  QVControl* d = Add(fRoot);

  a->SetNextControl(c);
  c->SetPreviousControl(a);
  a->MakeFocus(true);
  a->NavigateToNext();
  EXPECT_EQ(fContainer->QVFocus(), c);
  c->NavigateToPrevious();
  EXPECT_EQ(fContainer->QVFocus(), a);

  // A link to a control that cannot take the focus passes the navigation
  // on: c has no link of its own and searches onwards to d.
  c->SetEnabled(false, false);
  a->NavigateToNext();
  EXPECT_EQ(fContainer->QVFocus(), d);

  // A chain in which no control can take the focus stops after one cycle
  // and leaves the focus where it was.
  a->MakeFocus(true);
  b->SetEnabled(false, false);
  a->SetNextControl(b);
  b->SetNextControl(c);
  c->SetNextControl(b);
  a->NavigateToNext();
  EXPECT_EQ(fContainer->QVFocus(), a);
  b->SetPreviousControl(c);
  c->SetPreviousControl(b);
  a->SetPreviousControl(b);
  a->NavigateToPrevious();
  EXPECT_EQ(fContainer->QVFocus(), a);
}

TEST_F(QVControlTest, ShortcutsFire)
{
  QVControl* group = Add(fRoot, false);
  QVControl* control = Add(group);
  BMessage save('save');
  save.AddInt32("n", 7);
  control->AddShortCut(&save, "s", B_COMMAND_KEY, 0, &fCatcher);
  BMessage help('help');
  control->AddShortCut(&help, "\x10", B_COMMAND_KEY | B_SHIFT_KEY, 0x0d, &fCatcher);
  BMessage never('nevr');
  control->AddShortCut(&never, "n", 0, 0, &fCatcher);

  EXPECT_FALSE(fRoot->CheckShortCut("s", 0, 0x3d));
  EXPECT_FALSE(fRoot->CheckShortCut("x", B_COMMAND_KEY, 0x3d));
  EXPECT_FALSE(fRoot->CheckShortCut("n", B_COMMAND_KEY, 0x3d));
  EXPECT_TRUE(fRoot->CheckShortCut("s", B_COMMAND_KEY | B_SHIFT_KEY, 0x3d));
  EXPECT_FALSE(fRoot->CheckShortCut("\x10", B_SHIFT_KEY, 0x0c));
  EXPECT_TRUE(fRoot->CheckShortCut("\x10", B_SHIFT_KEY, 0x0d));

  // Inside a disabled group it still fires; inside a hidden one it does not.
  group->SetEnabled(false, false);
  EXPECT_TRUE(fRoot->CheckShortCut("s", B_COMMAND_KEY, 0x3d));
  group->Hide(true);
  EXPECT_FALSE(fRoot->CheckShortCut("s", B_COMMAND_KEY, 0x3d));

  ASSERT_TRUE(SyncLooper(fWindow));
  std::vector<BMessage> got = fCatcher.Messages();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].what, 'save');
  int32 n = 0;
  EXPECT_EQ(got[0].FindInt32("n", &n), B_OK);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(got[1].what, 'help');
  EXPECT_EQ(got[2].what, 'save');
}

// A control that publishes a level when invoked.
class LevelControl : public QVControl {
public:
  explicit LevelControl(const char* name) : QVControl(name, 0) {}
  void FillDataMessage(BMessage* message) override
  {
    DS_SetIntegerData(fLevel, true);
    if (message != nullptr) {
      message->RemoveName("level");
      message->AddInt32("level", fLevel);
    }
    QVControl::FillDataMessage(message);
  }
  int32 fLevel = 0;
};

TEST_F(QVControlTest, InvokePublishesAndReachesTheTarget)
{
  LevelControl* control = new LevelControl("gadget level");
  fRoot->AddChild(control, nullptr);
  QVDataSubscriber peer("gadget level", 0);
  control->SetMessage('levl');
  control->SetTarget(&fCatcher, nullptr);
  EXPECT_EQ(control->Target(nullptr), &fCatcher);
  EXPECT_TRUE(control->IsTargetLocal());

  control->fLevel = 42;
  EXPECT_EQ(control->Invoke(nullptr), B_OK);
  EXPECT_EQ(peer.DS_IntegerData(), 42);
  control->fLevel = 43;
  EXPECT_EQ(control->Invoke(nullptr), B_OK);

  // A message of the caller is sent as it stands.
  BMessage own('mine');
  control->fLevel = 44;
  EXPECT_EQ(control->Invoke(&own), B_OK);
  EXPECT_EQ(peer.DS_IntegerData(), 44);

  ASSERT_TRUE(SyncLooper(fWindow));
  std::vector<BMessage> got = fCatcher.Messages();
  ASSERT_EQ(got.size(), 3u);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(got[i].what, 'levl');
    void* source = nullptr;
    ASSERT_EQ(got[i].FindPointer("Source", &source), B_OK);
    EXPECT_EQ(source, control);
    int32 level = 0;
    EXPECT_EQ(got[i].FindInt32("level", &level), B_OK);
    EXPECT_EQ(level, 42 + i);
    // Invoked twice, the message still names its source once.
    type_code type;
    int32 count = 0;
    ASSERT_EQ(got[i].GetInfo("Source", &type, &count), B_OK);
    EXPECT_EQ(count, 1);
  }
  EXPECT_EQ(got[2].what, 'mine');
  EXPECT_FALSE(got[2].HasPointer("Source"));
  EXPECT_FALSE(got[2].HasInt32("level"));
}

TEST_F(QVControlTest, InvokeWithoutTargetGoesToTheWindow)
{
  LevelControl* control = new LevelControl("window level");
  fRoot->AddChild(control, nullptr);
  control->SetMessage('wind');
  control->fLevel = 5;
  EXPECT_EQ(control->Invoke(nullptr), B_OK);
  ASSERT_TRUE(SyncLooper(fWindow));
  std::vector<BMessage> got = fWindow->Messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].what, 'wind');
  void* source = nullptr;
  EXPECT_EQ(got[0].FindPointer("Source", &source), B_OK);
  EXPECT_EQ(source, control);

  // Outside any window nothing is sent, but the value is still published.
  LevelControl lone("window level");
  QVDataSubscriber peer("window level", 0);
  lone.fLevel = 9;
  EXPECT_NE(lone.Invoke(nullptr), B_OK);
  EXPECT_EQ(peer.DS_IntegerData(), 9);
}

TEST_F(QVControlTest, DefaultButton)
{
  QVControl* button = Add(fRoot);
  button->MakeDefault(true);
  EXPECT_TRUE(button->IsDefault());
  EXPECT_TRUE(button->FrameState() & QV_STATE_DEFAULT);
  EXPECT_EQ(fContainer->DefaultGadget(), button);
  button->MakeDefault(false);
  EXPECT_FALSE(button->FrameState() & QV_STATE_DEFAULT);
  EXPECT_EQ(fContainer->DefaultGadget(), nullptr);
}

// A control that counts its pulses.
class PulseCounter : public QVControl {
public:
  PulseCounter() : QVControl(nullptr, 0) {}
  void Pulser() override { fPulses++; }
  std::atomic<int> fPulses{0};
};

TEST_F(QVControlTest, PulserRunsUntilStopped)
{
  PulseCounter* counter = new PulseCounter();
  fRoot->AddChild(counter, nullptr);
  counter->StartPulser(1000, 0);
  ASSERT_TRUE(counter->PulserRunning());
  EXPECT_TRUE(WaitForCondition([&] { return counter->fPulses.load() >= 3; }));
  // Restarting replaces the running pulser.
  counter->StartPulser(2000, 1000);
  EXPECT_TRUE(counter->PulserRunning());
  int before = counter->fPulses.load();
  EXPECT_TRUE(WaitForCondition([&] { return counter->fPulses.load() > before; }));
  counter->StopPulser();
  EXPECT_FALSE(counter->PulserRunning());
  int stopped = counter->fPulses.load();
  counter->StopPulser();
  EXPECT_EQ(counter->fPulses.load(), stopped);

  // Without a window to lock no pulser starts.
  PulseCounter lone;
  lone.StartPulser(1000, 0);
  EXPECT_FALSE(lone.PulserRunning());
}

TEST_F(QVControlTest, F12OpensTheAddressHelpUnderThePointer)
{
  QVControl* control = Add(fRoot);
  roster_start_recording();
  // Without an address, or with the pointer outside, nothing happens.
  control->SetFrameState(QV_STATE_INSIDE);
  EXPECT_FALSE(control->KeyDown("\x10", 0, 0x0d));
  control->SetURLHelp("https://example.org/help.html");
  control->SetFrameState(0);
  EXPECT_FALSE(control->KeyDown("\x10", 0, 0x0d));
  EXPECT_TRUE(roster_recorded_requests().empty());

  control->SetFrameState(QV_STATE_INSIDE);
  control->KeyDown("\x10", 0, 0x0c);  // F11
  EXPECT_TRUE(roster_recorded_requests().empty());
  control->KeyDown("\x10", 0, 0x0d);
  std::vector<roster_request> requests = roster_recorded_requests();
  roster_stop_recording();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].args.size(), 1u);
  EXPECT_EQ(requests[0].args[0], "https://example.org/help.html");
}

// A control that notes each set-up it gets.
class SetupCounter : public QVControl {
public:
  explicit SetupCounter(std::vector<QVControl*>* log) : QVControl(nullptr, 0), fLog(log) {}
  void RenderSetup(bool refresh) override
  {
    fLog->push_back(this);
    QVControl::RenderSetup(refresh);
  }
  std::vector<QVControl*>* fLog;
};

TEST_F(QVControlTest, RenderSetupWalksShownChildrenTwice)
{
  std::vector<QVControl*> log;
  SetupCounter* a = new SetupCounter(&log);
  SetupCounter* hidden = new SetupCounter(&log);
  SetupCounter* inner = new SetupCounter(&log);
  fRoot->AddChild(a, nullptr);
  fRoot->AddChild(hidden, nullptr);
  a->AddChild(inner, nullptr);
  hidden->Hide(true);
  a->MakeDefault(true);
  fContainer->MakeDefault(nullptr);

  fRoot->QVBase::RenderSetup(false);
  EXPECT_EQ(log, (std::vector<QVControl*>{a, inner, inner, a}));
  // The default button records itself with its container at every set-up.
  EXPECT_EQ(fContainer->DefaultGadget(), a);

  // A group that needs the sizes of hidden children sets them up too.
  log.clear();
  fRoot->SetForceMode(2);
  fRoot->QVBase::RenderSetup(false);
  EXPECT_EQ(log, (std::vector<QVControl*>{a, inner, inner, a, hidden, hidden}));
}

}  // namespace
