// The toolkit's alert: its size and place, the keys and buttons that answer
// it in a real window on the headless display, answers from a test's alert
// script, and the wrapping of its text.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "Alert.h"
#include "AlertScript.h"
#include "EventInjector.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "QVAlert.h"
#include "Application.h"
#include "Entry.h"
#include "Roster.h"
#include "QVButton.h"
#include "QVScreen.h"
#include "WindowFixture.h"

namespace {

class QVAlertTest : public WindowFixture {
protected:
  QVAlertTest() : WindowFixture("alerts", "alert-catcher") {}

  // Runs Go in a thread of its own, with the window shown for real, and
  // waits until the alert is on the screen.
  void GoShown(QVAlert* alert)
  {
    fScript.Expect(alert->Text(), BAlert::kShowWindow);
    fInput = std::make_unique<EventInjector>(alert);
    fDone = false;
    fGo = std::thread([this, alert] { fAnswer = alert->Go(); fDone = true; });
    ASSERT_TRUE(WaitForCondition([&] {
      if (!alert->Lock()) return false;
      bool shown = !alert->IsHidden();
      alert->Unlock();
      return shown;
    }));
    ASSERT_TRUE(fInput->Sync());
  }

  int32 Answer()
  {
    fGo.join();
    return fAnswer;
  }

  void TearDown() override
  {
    if (fGo.joinable()) fGo.join();
    WindowFixture::TearDown();
  }

  AlertScript fScript;
  std::unique_ptr<EventInjector> fInput;
  std::thread fGo;
  std::atomic<int32> fAnswer{-100};
  std::atomic<bool> fDone{false};
};

// Alerts built and never passed to Go, and the parent windows of these
// tests (never shown), are quit by their creator.
void QuitUnused(BWindow* window)
{
  if (window->Lock()) window->Quit();
}

QVWindow* Parent(QVRect<int32> frame)
{
  return new QVWindow(frame, "parent", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, 0);
}

TEST_F(QVAlertTest, KeysAnswerLikeTheirButtons)
{
  struct Case {
    const char* name;
    std::string key;
    int32 answer;
  } cases[] = {
      {"digit two", "2", 1},
      {"digit three", "3", 2},
      {"escape", std::string(1, B_ESCAPE), 1},
      {"period", ".", 1},
      {"enter picks the last button", std::string(1, B_ENTER), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* alert = new QVAlert("Save the changes?", "Save", "Cancel", "Discard", nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(GoShown(alert));
    ASSERT_EQ(B_OK, fInput->PressKey(c.key));
    EXPECT_EQ(c.answer, Answer());
  }
}

// Escape and '.' answer only with "Cancel", wherever it stands: on a
// question whose buttons all act they choose nothing (they chose the second
// button, which deleted a folder on "No" / "Yes").
TEST_F(QVAlertTest, EscapeChoosesOnlyCancel)
{
  struct Case {
    const char* name;
    const char* buttons[3];
    std::string key;
    int32 answer;  // -1: nothing chosen, then "1" answers 0
  } cases[] = {
      {"cancel first", {"Cancel", "Delete", nullptr}, std::string(1, B_ESCAPE), 0},
      {"cancel last", {"Delete", "Keep", "Cancel"}, ".", 2},
      {"no cancel", {"No", "Yes", nullptr}, std::string(1, B_ESCAPE), -1},
      {"no cancel, period", {"No", "Yes", nullptr}, ".", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* alert = new QVAlert("Delete the folder?", c.buttons[0], c.buttons[1], c.buttons[2],
                              nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(GoShown(alert));
    ASSERT_EQ(B_OK, fInput->PressKey(c.key));
    if (c.answer < 0) {
      ASSERT_TRUE(fInput->Sync());
      EXPECT_FALSE(fDone.load()) << "Escape chose a button";
      ASSERT_EQ(B_OK, fInput->PressKey("1"));
      EXPECT_EQ(0, Answer());
    } else {
      EXPECT_EQ(c.answer, Answer());
    }
  }
}

TEST_F(QVAlertTest, EscapeOnAOneButtonAlertIsIgnored)
{
  auto* alert = new QVAlert("Done.", "OK", nullptr, nullptr, nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(GoShown(alert));
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_ESCAPE)));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_FALSE(fDone.load());
  // The application cannot close it either before it is answered.
  ASSERT_TRUE(alert->Lock());
  EXPECT_FALSE(alert->QuitRequested());
  alert->Unlock();
  ASSERT_EQ(B_OK, fInput->PressKey("1"));
  EXPECT_EQ(0, Answer());
}

TEST_F(QVAlertTest, ClickedButtonAnswersItsIndex)
{
  auto* alert = new QVAlert("Pick one", "A", "B", "C", "D", nullptr);
  ASSERT_NO_FATAL_FAILURE(GoShown(alert));
  QVRect<int32> frame;
  ASSERT_TRUE(alert->Lock());
  frame = alert->Button(3)->Frame();
  EXPECT_TRUE(alert->Button(3)->IsDefault());
  EXPECT_FALSE(alert->Button(2)->IsDefault());
  alert->Unlock();
  BPoint centre((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  ASSERT_EQ(B_OK, fInput->MouseMoved(centre));
  ASSERT_EQ(B_OK, fInput->Click(centre));
  EXPECT_EQ(3, Answer());
}

TEST_F(QVAlertTest, AlertWithoutButtonsClosesOnEscapeWithNoAnswer)
{
  auto* alert = new QVAlert("Working", nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(GoShown(alert));
  ASSERT_EQ(B_OK, fInput->PressKey("1"));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_FALSE(fDone.load());
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_ESCAPE)));
  EXPECT_EQ(-1, Answer());
}

TEST_F(QVAlertTest, ScriptAnswersWithoutAWindow)
{
  fScript.Expect("Delete the file", 1);
  fScript.Expect("Overwrite", 7);  // no such button: the first one answers
  fScript.Expect("Nothing to press", 0);
  EXPECT_EQ(1, (new QVAlert("Delete the file?", "Keep", "Delete", nullptr, nullptr, nullptr))->Go());
  EXPECT_EQ(0, (new QVAlert("Overwrite it?", "Yes", "No", nullptr, nullptr, nullptr))->Go());
  EXPECT_EQ(-1, (new QVAlert("Nothing to press", nullptr, nullptr, nullptr, nullptr, nullptr))->Go());
  // The fourth button is answered too, though the platform alert has three.
  fScript.Expect("Four", 3);
  EXPECT_EQ(3, (new QVAlert("Four ways", "1", "2", "3", "4", nullptr))->Go());
}

TEST_F(QVAlertTest, KindGivesTheIcon)
{
  // A message with one button informs, a question warns, and an error
  // says so whatever its buttons; the script sees the kind as the type.
  fScript.Expect("Saved", 0);
  fScript.Expect("Replace", 0);
  fScript.Expect("Damaged", 0);
  (new QVAlert("Saved.", "OK", nullptr, nullptr, nullptr, nullptr))->Go();
  auto* question = new QVAlert("Replace it?", "No", "Yes", nullptr, nullptr, nullptr);
  EXPECT_EQ(QV_ALERT_WARNING, question->Kind());
  question->Go();
  auto* error = new QVAlert("Damaged file.", "OK", nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(QV_ALERT_INFO, error->Kind());
  error->SetKind(QV_ALERT_ERROR);
  EXPECT_EQ(QV_ALERT_ERROR, error->Kind());
  error->Go();
  EXPECT_EQ(fScript.ShownTypes(),
            (std::vector<alert_type>{B_INFO_ALERT, B_WARNING_ALERT, B_STOP_ALERT}));
}

TEST_F(QVAlertTest, TitleIsTheProgramsNameNotTheClassName)
{
  auto* alert = new QVAlert("Hi", "OK", nullptr, nullptr, nullptr, nullptr);
  app_info info;
  ASSERT_EQ(B_OK, be_app->GetAppInfo(&info));
  ASSERT_NE(nullptr, info.ref.name);
  EXPECT_STREQ(info.ref.name, alert->Title());
  EXPECT_STRNE("QVAlert", alert->Title());
  QuitUnused(alert);
}

TEST_F(QVAlertTest, NarrowAlertIs220WideAndCentredOnItsParent)
{
  QVWindow* parent = Parent(QVRect<int32>(100, 100, 499, 399));
  auto* alert = new QVAlert("Hi", "OK", nullptr, nullptr, nullptr, parent);
  BRect frame = alert->Frame();
  EXPECT_EQ(220, int32(frame.Width()));
  int32 height = int32(frame.Height());
  EXPECT_EQ(100 + (499 - 100) / 2 - 220 / 2, int32(frame.left));
  EXPECT_EQ(100 + (399 - 100) / 2 - height / 2, int32(frame.top));
  QuitUnused(alert);
  QuitUnused(parent);
}

TEST_F(QVAlertTest, AlertNearAScreenEdgeIsPulledInside)
{
  QVRect<int32> screen = QVScreen().Frame();
  QVWindow* parent = Parent(
      QVRect<int32>(screen.right - 60, screen.bottom - 40, screen.right + 40, screen.bottom + 60));
  auto* alert = new QVAlert("Near the corner", "OK", nullptr, nullptr, nullptr, parent);
  BRect frame = alert->Frame();
  EXPECT_EQ(screen.right - screen.left - 7, int32(frame.right));
  EXPECT_EQ(screen.bottom - screen.top - 7, int32(frame.bottom));
  QuitUnused(alert);
  QuitUnused(parent);

  parent = Parent(QVRect<int32>(screen.left - 80, screen.top - 80, screen.left + 20, screen.top + 20));
  alert = new QVAlert("Near the other corner", "OK", nullptr, nullptr, nullptr, parent);
  frame = alert->Frame();
  EXPECT_EQ(screen.left + 7, int32(frame.left));
  EXPECT_EQ(screen.top + 7, int32(frame.top));
  QuitUnused(alert);
  QuitUnused(parent);
}

// Checks that `alert` is centred on `frame` as the alert places itself,
// then quits it unused.
void ExpectCentredOnAndQuit(QVAlert* alert, QVRect<int32> frame)
{
  BRect got = alert->Frame();
  int32 width = int32(got.Width());
  int32 height = int32(got.Height());
  EXPECT_EQ(frame.left + (frame.right - frame.left) / 2 - width / 2, int32(got.left));
  EXPECT_EQ(frame.top + (frame.bottom - frame.top) / 2 - height / 2, int32(got.top));
  QuitUnused(alert);
}

QVRect<int32> FrameOf(BWindow* window)
{
  EXPECT_TRUE(window->Lock());
  BRect f = window->Frame();
  window->Unlock();
  return QVRect<int32>(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
}

// Alerts made without a parent belong to the window that asks, else to the
// program's active window, else to the screen.
class QVAlertOwnerTest : public QVAlertTest {
protected:
  // The test's window, shown but not active, and another one made active.
  void ShowTwoWindows()
  {
    // The window takes its content's size.
    auto* root = new QVControl(nullptr, 0);
    root->SetUserMinSize(QVPoint<int32>(400, 300));
    ASSERT_NO_FATAL_FAILURE(OpenWindow(QVRect<int32>(60, 80, 459, 379), "asker", root));
    fActive = Parent(QVRect<int32>(400, 200, 799, 499));
    ASSERT_NO_FATAL_FAILURE(ShowWindow(fActive));
    ASSERT_TRUE(fActive->Lock());
    bool active = fActive->IsActive();
    fActive->Unlock();
    ASSERT_TRUE(active);
  }

  void TearDown() override
  {
    if (fActive != nullptr) QuitWindowAndWait(fActive);
    QVAlertTest::TearDown();
  }

  QVWindow* fActive = nullptr;
};

TEST_F(QVAlertOwnerTest, AnAlertMadeOnAShownWindowsThreadIsCentredOnThatWindow)
{
  ASSERT_NO_FATAL_FAILURE(ShowTwoWindows());
  QVAlert* alert = nullptr;
  InWindow([&] { alert = new QVAlert("Delete it?", "Keep", "Delete", nullptr, nullptr, nullptr); });
  ASSERT_NE(nullptr, alert);
  ExpectCentredOnAndQuit(alert, FrameOf(fWindow));
}

TEST_F(QVAlertOwnerTest, AnAlertMadeElsewhereIsCentredOnTheActiveWindow)
{
  ASSERT_NO_FATAL_FAILURE(ShowTwoWindows());
  ExpectCentredOnAndQuit(new QVAlert("Go on?", "No", "Yes", nullptr, nullptr, nullptr),
                         FrameOf(fActive));
}

TEST_F(QVAlertOwnerTest, AnAlertWithNoWindowShownIsCentredOnTheScreen)
{
  // A window made but never shown is no owner.
  QVWindow* hidden = Parent(QVRect<int32>(400, 200, 799, 499));
  ExpectCentredOnAndQuit(new QVAlert("Go on?", "No", "Yes", nullptr, nullptr, nullptr),
                         QVScreen().Frame());
  QuitUnused(hidden);
}

TEST(QVAlertWrapTest, BreaksAtTheFirstSpaceAfterEachFullStretch)
{
  BFont font(be_plain_font);
  float x = font.StringWidth("x");
  // A stretch of ten x's is wider than a width of 9.5 x's.
  float width = 9.5f * x;
  struct Case {
    const char* text;
    std::string wrapped;
  } cases[] = {
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"xxxxxxxxxxxx xx xx", "xxxxxxxxxxxx\nxx xx"},
      {"xx xx", "xx xx"},
      {"xxxxxxxxxx x xxxxxxxxxxx x", "xxxxxxxxxx\nx xxxxxxxxxxx\nx"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.wrapped, qv_wrap_text_to_width(font, c.text, width)) << c.text;
}

}  // namespace
