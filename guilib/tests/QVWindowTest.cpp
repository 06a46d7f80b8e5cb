// Tests of the toolkit's window, view and application: windows made around a
// gadget, views that follow the window's size, the settings-changed message
// travelling application -> window -> views, and every other message dropped
// unanswered.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Font.h"
#include "Message.h"
#include "Messenger.h"
#include "PlatformTest.h"
#include "QVApplication.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLabel.h"
#include "QVLocale.h"
#include "QVPreferences.h"
#include "QVWindow.h"
#include "ToolkitTestRoot.h"
#include "View.h"

namespace {

const char kSettings[] = "/boot/home/config/settings/Tessaline_settings";
const uint32 kOtherMessage = 'xyzw';

std::string FontSettings(float size)
{
  return "LOOK = Tessaline\nQV_FONT_NORMAL = Swis721 BT,Roman," + std::to_string(size) + "\n";
}

// A plain view that records the messages its MessageReceived got.
class RecordingView : public BView {
public:
  RecordingView(BRect frame, const char* name, std::vector<std::string>* log)
      : BView(frame, name, 0, 0), fLog(log)
  {
  }

  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> guard(sLogLock);
    fLog->push_back(std::string(Name()) + ":" + std::to_string(message->what));
  }

  static std::mutex sLogLock;

private:
  std::vector<std::string>* fLog;
};

std::mutex RecordingView::sLogLock;

// A leaf gadget as wide as a sample text in the toolkit's first font, and
// as high as that font's size; it counts how often the layout asked.
class TextLeaf : public QVControl {
public:
  TextLeaf() : QVControl("text leaf", 0) {}

  QVPoint<int32> MinSize() override
  {
    fMinSizeCalls++;
    const BFont& font = qv_preferences->Font(QV_FONT_NORMAL);
    return QVPoint<int32>(static_cast<int32>(font.StringWidth("Sample text")) + 1,
                          static_cast<int32>(font.Size()) + 1);
  }
  QVPoint<int32> MaxSize() override { return QVPoint<int32>(4000, 4000); }

  std::atomic<int32> fMinSizeCalls{0};
};

// A leaf of one fixed size in pixels.
class FixedLeaf : public QVControl {
public:
  FixedLeaf(int32 width, int32 height) : QVControl("fixed leaf", 0), fSize(width, height) {}
  QVPoint<int32> MinSize() override { return fSize; }
  QVPoint<int32> MaxSize() override { return fSize; }

private:
  QVPoint<int32> fSize;
};

// A window that notes, when it is deleted, whether the toolkit's settings
// were still there.
std::atomic<int> gClosedWithSettings{-1};

class NotingWindow : public QVWindow {
public:
  NotingWindow()
      : QVWindow(QVRect<int32>(0, 0, 99, 99), "left open", B_TITLED_WINDOW_LOOK,
                 B_NORMAL_WINDOW_FEEL, 0, 0)
  {
  }
  ~NotingWindow() override { gClosedWithSettings = qv_preferences != nullptr ? 1 : 0; }
};

// A window that owns another, made after it, and quits it on its way out
// (as a window quits the file panels it made).
class OwningWindow : public QVWindow {
public:
  OwningWindow()
      : QVWindow(QVRect<int32>(0, 0, 99, 99), "owner", B_TITLED_WINDOW_LOOK,
                 B_NORMAL_WINDOW_FEEL, 0, 0),
        fOwned(new BWindow(BRect(0, 0, 49, 49), "owned", B_TITLED_WINDOW_LOOK,
                           B_NORMAL_WINDOW_FEEL, 0))
  {
  }
  ~OwningWindow() override
  {
    if (fOwned->Lock()) fOwned->Quit();
  }

private:
  BWindow* fOwned;
};

// A running QVApplication on the headless display, with its settings read
// from a fresh virtual root.
class QVWindowTest : public PlatformTest {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fScratch.IsValid());
    WriteSettings(FontSettings(12));
    PlatformTest::SetUp();
  }

  void TearDown() override
  {
    PlatformTest::TearDown();
    if (fExpectWindowClosed) {
      EXPECT_EQ(1, gClosedWithSettings.load());
    }
    EXPECT_EQ(nullptr, qv_preferences);
    EXPECT_EQ(nullptr, qv_locale);
  }

  BApplication* CreateApplication() override
  {
    return new QVApplication("application/x-vnd.Test-QVWindow", "QVWindowTest");
  }

  void WriteSettings(const std::string& contents) { fScratch.WriteFile(kSettings, contents); }

  // Sends a message to a looper and returns the reply it caused; the reply
  // comes once the message has been handled.
  static uint32 SendTo(BLooper* looper, uint32 what)
  {
    BMessage reply;
    EXPECT_EQ(B_OK, BMessenger(nullptr, looper).SendMessage(what, &reply));
    return reply.what;
  }

  static uint32 SendToApp(uint32 what) { return SendTo(be_app, what); }

  static float FirstFontSize() { return qv_preferences->Font(QV_FONT_NORMAL).Size(); }

  // A shown window holding two recording views.
  QVWindow* RecordingWindow(std::vector<std::string>* log, const char* first,
                            const char* second)
  {
    auto* window = new QVWindow(QVRect<int32>(40, 40, 239, 139), "recording",
                                B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, 0);
    window->AddChild(new RecordingView(BRect(0, 0, 49, 49), first, log));
    window->AddChild(new RecordingView(BRect(50, 0, 99, 29), second, log));
    window->Show();
    return window;
  }

  static void QuitWindow(BWindow* window)
  {
    if (window->Lock()) window->Quit();
  }

  ScratchRoot fScratch;
  bool fExpectWindowClosed = false;
};

TEST_F(QVWindowTest, ApplicationOwnsSettingsAndCatalogReadFromTheRoot)
{
  ASSERT_NE(qv_preferences, nullptr);
  ASSERT_NE(qv_locale, nullptr);
  EXPECT_FLOAT_EQ(12.0f, FirstFontSize());
}

TEST_F(QVWindowTest, WindowsLeftOpenCloseBeforeTheSettingsGo)
{
  gClosedWithSettings = -1;
  auto* window = new NotingWindow();
  window->Show();
  ASSERT_TRUE(SyncLooper(window));
  StopApplication();
  EXPECT_EQ(-1, gClosedWithSettings.load());
  fExpectWindowClosed = true;  // checked once the application is deleted
}

// The application closes the windows left open one by one: a window that
// another one took with it is skipped, not touched after it was deleted.
TEST_F(QVWindowTest, WindowsClosedWithTheirOwnerAreSkipped)
{
  auto* owner = new OwningWindow();
  owner->Show();
  ASSERT_TRUE(SyncLooper(owner));
  ASSERT_EQ(2, be_app->CountWindows());
  StopApplication();
}

TEST_F(QVWindowTest, SettingsChangedWithoutWindowsOnlyRereads)
{
  ASSERT_EQ(0, be_app->CountWindows());
  WriteSettings(FontSettings(17));
  EXPECT_FLOAT_EQ(12.0f, FirstFontSize());  // nothing reads on its own
  EXPECT_EQ(static_cast<uint32>(B_NO_REPLY), SendToApp(QV_SETTINGS_CHANGED));
  EXPECT_FLOAT_EQ(17.0f, FirstFontSize());
  EXPECT_EQ(0, be_app->CountWindows());
}

TEST_F(QVWindowTest, SettingsChangedCreatesMissingSettings)
{
  // No window draws here, so the settings may go away for a moment.
  ASSERT_TRUE(be_app->Lock());
  delete qv_preferences;
  qv_preferences = nullptr;
  be_app->Unlock();
  WriteSettings(FontSettings(15));
  SendToApp(QV_SETTINGS_CHANGED);
  ASSERT_NE(qv_preferences, nullptr);
  EXPECT_FLOAT_EQ(15.0f, FirstFontSize());
}

TEST_F(QVWindowTest, SettingsChangedReachesEveryViewOfEveryWindowInOrder)
{
  std::vector<std::string> log1;
  std::vector<std::string> log2;
  QVWindow* first = RecordingWindow(&log1, "a", "b");
  QVWindow* second = RecordingWindow(&log2, "c", "d");
  // A window that is not a toolkit window gets the message through the
  // platform's own handling, which does not pass it to its views.
  std::vector<std::string> log3;
  auto* plain = new BWindow(BRect(0, 0, 49, 49), "plain", B_TITLED_WINDOW_LOOK,
                            B_NORMAL_WINDOW_FEEL, 0);
  plain->AddChild(new RecordingView(BRect(0, 0, 9, 9), "e", &log3));
  plain->Show();

  WriteSettings(FontSettings(20));
  SendToApp(QV_SETTINGS_CHANGED);
  EXPECT_FLOAT_EQ(20.0f, FirstFontSize());
  const std::string code = std::to_string(static_cast<uint32>(QV_SETTINGS_CHANGED));
  {
    std::lock_guard<std::mutex> guard(RecordingView::sLogLock);
    EXPECT_EQ((std::vector<std::string>{"a:" + code, "b:" + code}), log1);
    EXPECT_EQ((std::vector<std::string>{"c:" + code, "d:" + code}), log2);
    EXPECT_TRUE(log3.empty());
  }
  QuitWindow(first);
  QuitWindow(second);
  QuitWindow(plain);
}

TEST_F(QVWindowTest, OtherMessagesAreNeitherAnsweredNorHandled)
{
  std::vector<std::string> log;
  QVWindow* window = RecordingWindow(&log, "a", "b");

  // The platform's default handling would answer "not understood"; the
  // toolkit drops the message, so the waiting sender only learns that no
  // reply will come.
  EXPECT_EQ(static_cast<uint32>(B_NO_REPLY), SendTo(window, kOtherMessage));
  WriteSettings(FontSettings(19));
  EXPECT_EQ(static_cast<uint32>(B_NO_REPLY), SendToApp(kOtherMessage));
  EXPECT_FLOAT_EQ(12.0f, FirstFontSize());  // not reread
  {
    std::lock_guard<std::mutex> guard(RecordingView::sLogLock);
    EXPECT_TRUE(log.empty());
  }

  // The settings-changed message sent to the window itself goes to its
  // views only; the window does not reread the settings.
  EXPECT_EQ(static_cast<uint32>(B_NO_REPLY), SendTo(window, QV_SETTINGS_CHANGED));
  EXPECT_FLOAT_EQ(12.0f, FirstFontSize());
  {
    std::lock_guard<std::mutex> guard(RecordingView::sLogLock);
    EXPECT_EQ(2u, log.size());
  }
  QuitWindow(window);
}

TEST_F(QVWindowTest, QuitRequestedAlwaysAgrees)
{
  auto* window = new QVWindow(QVRect<int32>(0, 0, 99, 99), "quitting", B_TITLED_WINDOW_LOOK,
                              B_NORMAL_WINDOW_FEEL, 0, 0);
  EXPECT_TRUE(window->QuitRequested());
  window->Show();
  BMessage reply;
  ASSERT_EQ(B_OK, BMessenger(nullptr, window).SendMessage(B_QUIT_REQUESTED, &reply));
  bool result = false;
  EXPECT_EQ(B_OK, reply.FindBool("result", &result));
  EXPECT_TRUE(result);
  EXPECT_TRUE(WaitForCondition([] { return be_app->CountWindows() == 0; }));
}

TEST_F(QVWindowTest, ResizingTheWindowResizesEveryView)
{
  std::vector<std::string> log;
  QVWindow* window = RecordingWindow(&log, "a", "b");
  ASSERT_TRUE(window->Lock());
  window->ResizeTo(300, 150);
  for (int32 i = 0; i < window->CountChildren(); i++) {
    BRect bounds = window->ChildAt(i)->Bounds();
    EXPECT_FLOAT_EQ(300.0f, bounds.Width()) << i;
    EXPECT_FLOAT_EQ(150.0f, bounds.Height()) << i;
  }
  window->Quit();
}

TEST_F(QVWindowTest, CreateWindowHoldsAHiddenContainerOfTheFrameSize)
{
  // A group as large as the frame, so that the layout keeps the size.
  auto* gadget = new QVControl("group", 0);
  gadget->AddChild(new FixedLeaf(200, 100), nullptr);
  QVWindow* window = gadget->CreateWindow(QVRect<int32>(50, 60, 249, 159), "Gallery",
                                          B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->IsHidden());
  EXPECT_STREQ("Gallery", window->Title());
  EXPECT_EQ(BRect(50, 60, 249, 159), window->Frame());
  ASSERT_EQ(1, window->CountChildren());
  auto* container = dynamic_cast<QVContainer*>(window->ChildAt(0));
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(BRect(0, 0, 199, 99), container->Frame());
  EXPECT_STREQ("Gallery", container->Name());
  EXPECT_EQ(gadget, container->Content());
  EXPECT_EQ(container, gadget->Container());
  window->Quit();
}

TEST_F(QVWindowTest, CreateViewNamesTheContainer)
{
  auto* gadget = new FixedLeaf(100, 50);
  QVContainer* container = gadget->CreateView(QVRect<int32>(10, 20, 109, 69), "named", 0xffff);
  ASSERT_NE(container, nullptr);
  EXPECT_STREQ("named", container->Name());
  EXPECT_EQ(BRect(10, 20, 109, 69), container->Frame());
  EXPECT_EQ(gadget, container->Content());
  EXPECT_EQ(nullptr, container->Window());
  delete container;  // and the gadget with it
}

// The window holds a container whose content is a group around a
// text-measuring gadget; the container lays it out when it is attached.
class QVWindowLayoutTest : public QVWindowTest {
protected:
  void ShowGadgetWindow()
  {
    fRootGroup = new QVControl("root", 0);
    fLeaf = new TextLeaf();
    fRootGroup->AddChild(fLeaf, nullptr);
    fWindow = fRootGroup->CreateWindow(QVRect<int32>(20, 20, 419, 219), "layout",
                                  B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fContainer = dynamic_cast<QVContainer*>(fWindow->ChildAt(0));
    fWindow->Show();
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  // The extents the content's minimum size should have in font size `size`.
  static QVPoint<int32> MinimumFor(float size)
  {
    BFont font(qv_preferences->Font(QV_FONT_NORMAL));
    font.SetSize(size);
    return QVPoint<int32>(static_cast<int32>(font.StringWidth("Sample text")),
                          static_cast<int32>(size));
  }

  QVPoint<int32> ContentMinimum()
  {
    EXPECT_TRUE(fWindow->Lock());
    QVPoint<int32> minimum = fRootGroup->CurrentMinSize();
    fWindow->Unlock();
    return minimum;
  }

  QVControl* fRootGroup = nullptr;
  TextLeaf* fLeaf = nullptr;
  QVWindow* fWindow = nullptr;
  QVContainer* fContainer = nullptr;
};

TEST_F(QVWindowLayoutTest, SettingsChangedRelaysOutWithTheNewFont)
{
  ShowGadgetWindow();
  ASSERT_NE(fContainer, nullptr);
  QVPoint<int32> before = MinimumFor(12);
  EXPECT_EQ(before, ContentMinimum());

  WriteSettings(FontSettings(24));
  SendToApp(QV_SETTINGS_CHANGED);
  ASSERT_TRUE(SyncLooper(fWindow));
  QVPoint<int32> after = MinimumFor(24);
  ASSERT_GT(after.x, before.x);
  EXPECT_EQ(after, ContentMinimum());
  // The window's size limits follow the content's new minimum.
  ASSERT_TRUE(fWindow->Lock());
  float minWidth, maxWidth, minHeight, maxHeight;
  fWindow->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
  EXPECT_FLOAT_EQ(static_cast<float>(after.x), minWidth);
  EXPECT_FLOAT_EQ(static_cast<float>(after.y), minHeight);
  fWindow->Quit();
}

TEST_F(QVWindowTest, SettingsChangedMeasuresLabelsAgain)
{
  auto* root = new QVControl("root", 0);
  auto* label = new QVLabel("label", 0);
  label->SetLabel("Sample text", false);
  root->AddChild(label, nullptr);
  QVWindow* window = root->CreateWindow(QVRect<int32>(0, 0, 299, 99), "labels",
                                        B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  window->Show();
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  QVPoint<int32> before = root->CurrentMinSize();
  window->Unlock();
  ASSERT_GT(before.x, 0);

  WriteSettings(FontSettings(24));
  SendToApp(QV_SETTINGS_CHANGED);
  ASSERT_TRUE(window->Lock());
  QVPoint<int32> after = root->CurrentMinSize();
  QVPoint<int32> labelSize = label->MinSize();
  EXPECT_GT(after.x, before.x * 3 / 2);
  EXPECT_GT(after.y, before.y);
  EXPECT_EQ(QVPoint<int32>(labelSize.x - 1, labelSize.y - 1), after);
  window->Quit();
}

TEST_F(QVWindowLayoutTest, ResizeRelaysOutWithoutMeasuringAgain)
{
  ShowGadgetWindow();
  ASSERT_TRUE(fWindow->Lock());
  int32 measured = fLeaf->fMinSizeCalls.load();
  ASSERT_GT(measured, 0);
  fWindow->ResizeTo(380, 150);
  EXPECT_EQ(BRect(0, 0, 380, 150), fContainer->Frame());
  EXPECT_EQ(QVRect<int32>(0, 0, 380, 150), fLeaf->Frame());
  EXPECT_EQ(measured, fLeaf->fMinSizeCalls.load());
  fWindow->Quit();
}

}  // namespace
