// Spin boxes in a shown window: snapping of typed and stepped values,
// limits and the buttons they disable, the keys and buttons that step, the
// messages sent, and the values shared through the data registry, also
// from another window's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "QVDataSubscriber.h"
#include "QVSpinBox.h"
#include "QVSymbol.h"
#include "WindowFixture.h"

namespace {

const uint32 kChanged = 'spin';

class QVSpinBoxTest : public WindowFixture {
protected:
  QVSpinBoxTest() : WindowFixture("spin-boxes", "spin-catcher", kChanged) {}

  QVSpinBox* Open(const char* attribute = nullptr)
  {
    auto* root = new QVControl(nullptr, 0);
    fBox = new QVSpinBox(attribute, 0);
    fBox->SetMessage(kChanged);
    fBox->SetTarget(&fCatcher, fLooper);
    root->AddChild(fBox, nullptr);
    root->AddChild(new QVControl(nullptr, 0), nullptr);
    OpenWindow(QVRect<int32>(0, 0, 199, 59), "spin", root);
    fInput = std::make_unique<EventInjector>(fWindow);
    return fBox;
  }

  // Types `text` into the field as if the user left it: the field invokes
  // and the spin box snaps, clamps and invokes.
  void Type(const char* text)
  {
    InWindow([&] {
      fBox->String()->SetText(text, true);
      fBox->String()->InvokeString(false);
    });
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  // The inner gadgets reach the spin box by messages posted while the
  // window handles an event: the second sync comes after those.
  size_t Sent()
  {
    EXPECT_TRUE(SyncLooper(fWindow));
    EXPECT_TRUE(SyncLooper(fWindow));
    EXPECT_TRUE(SyncLooper(fLooper));
    return fCatcher.Messages().size();
  }

  float Stored()
  {
    float value = 0;
    InWindow([&] { value = fBox->StoredValue(); });
    return value;
  }

  std::string Shown()
  {
    std::string text;
    InWindow([&] { text = fBox->String()->Text(); });
    return text;
  }

  void Buttons(bool* up, bool* down)
  {
    InWindow([&] {
      *up = fBox->UpButton()->IsEnabled();
      *down = fBox->DownButton()->IsEnabled();
    });
  }

  BPoint Centre(QVControl* gadget)
  {
    QVRect<int32> frame;
    InWindow([&] { frame = gadget->Frame(); });
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  }

  QVSpinBox* fBox = nullptr;
  std::unique_ptr<EventInjector> fInput;
};

TEST_F(QVSpinBoxTest, StartsAtZeroWithBothButtonsEnabled)
{
  Open();
  EXPECT_EQ("0", Shown());
  bool up = false;
  bool down = false;
  Buttons(&up, &down);
  EXPECT_TRUE(up);
  EXPECT_TRUE(down);
  InWindow([&] {
    EXPECT_STREQ("SpinBox", fBox->GadgetType());
    EXPECT_EQ(QV_SYMBOL_SPIN_UP, fBox->UpButton()->Symbol());
    EXPECT_EQ(QV_SYMBOL_SPIN_DOWN, fBox->DownButton()->Symbol());
  });
}

TEST_F(QVSpinBoxTest, TypedValuesSnapToTheModulaAndInvokeOnce)
{
  Open();
  struct Case {
    float modula;
    const char* typed;
    float expected;
  } cases[] = {
      {1, "2.8", 3},   {1, "2.7", 2},     {1, "-2.8", -3}, {1, "-2.7", -2},
      {0.5f, "2.6", 2.5f}, {0, "7.5", 0}, {1, "40*2", 80},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    InWindow([&] {
      fBox->SetMinValue(-10);
      fBox->SetModulaValue(c.modula);
    });
    Type(c.typed);
    EXPECT_FLOAT_EQ(c.expected, Stored());
    EXPECT_EQ(++sent, Sent());
  }
  BMessage last = fCatcher.Messages().back();
  void* source = nullptr;
  EXPECT_EQ(B_OK, last.FindPointer("Source", &source));
  EXPECT_EQ(static_cast<void*>(fBox), source);
}

TEST_F(QVSpinBoxTest, LimitsClampAndDisableTheButtons)
{
  Open();
  struct Case {
    float minimum, maximum, value, stored;
    bool up, down;
  } cases[] = {
      {0, 100, 100, 100, false, true},
      {0, 100, 0, 0, true, false},
      {0, 100, 150, 100, false, true},
      {0, 100, 42, 42, true, true},
      // Minimum above maximum: the maximum test comes second and decides.
      {10, 5, 7, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    InWindow([&] {
      fBox->SetMinValue(c.minimum);
      fBox->SetMaxValue(c.maximum);
      fBox->SetValue(c.value);
    });
    EXPECT_FLOAT_EQ(c.stored, Stored());
    bool up = false;
    bool down = false;
    Buttons(&up, &down);
    EXPECT_EQ(c.up, up);
    EXPECT_EQ(c.down, down);
  }
  // SetValue itself sends nothing.
  EXPECT_EQ(0u, Sent());
}

TEST_F(QVSpinBoxTest, StepsSnapAndStopAtTheMaximum)
{
  Open();
  InWindow([&] { fBox->SetValue(99.5f); });
  // The field shows 99.5; a step gives 100.5, snapped to 100.
  InWindow([&] { fBox->IncValue(); });
  EXPECT_FLOAT_EQ(100, Stored());
  bool up = true;
  bool down = false;
  Buttons(&up, &down);
  EXPECT_FALSE(up);
  EXPECT_TRUE(down);
  InWindow([&] {
    fBox->SetStep(2.5f);
    fBox->DecValue();
  });
  EXPECT_FLOAT_EQ(97, Stored());
}

TEST_F(QVSpinBoxTest, ArrowKeysInTheFieldStepAndSendOnlyOnChange)
{
  Open();
  InWindow([&] {
    fBox->SetMaxValue(3);
    fBox->SetValue(1);
    fBox->String()->MakeFocus(true);
  });
  ASSERT_TRUE(fInput->PressKey(std::string(1, B_UP_ARROW)) == B_OK);
  EXPECT_EQ(1u, Sent());
  EXPECT_EQ("2", Shown());
  ASSERT_TRUE(fInput->PressKey(std::string(1, B_PAGE_UP)) == B_OK);
  EXPECT_EQ(2u, Sent());
  EXPECT_FLOAT_EQ(3, Stored());
  // At the maximum a step leaves the text as it was: nothing is sent.
  ASSERT_TRUE(fInput->PressKey(std::string(1, B_UP_ARROW)) == B_OK);
  EXPECT_EQ(2u, Sent());
  ASSERT_TRUE(fInput->PressKey(std::string(1, B_DOWN_ARROW)) == B_OK);
  EXPECT_EQ(3u, Sent());
  EXPECT_FLOAT_EQ(2, Stored());
}

TEST_F(QVSpinBoxTest, FocusShowsOnTheSpinBoxAndLeavingInvokes)
{
  Open();
  InWindow([&] { fBox->String()->MakeFocus(true); });
  InWindow([&] {
    EXPECT_TRUE(fBox->FrameState() & QV_STATE_FOCUSED);
    EXPECT_EQ(2, fBox->String()->SelectionMode());
    fBox->String()->SetText("12", true);
    fBox->String()->MakeFocus(false);
  });
  EXPECT_EQ(1u, Sent());
  EXPECT_FLOAT_EQ(12, Stored());
  InWindow([&] {
    EXPECT_FALSE(fBox->FrameState() & QV_STATE_FOCUSED);
    EXPECT_EQ(0, fBox->String()->SelectionMode());
  });
}

TEST_F(QVSpinBoxTest, ClickOnAButtonStepsAndInvokesOnce)
{
  Open();
  BPoint up = Centre(fBox->UpButton());
  BPoint down = Centre(fBox->DownButton());
  ASSERT_EQ(B_OK, fInput->Click(up));
  EXPECT_EQ(1u, Sent());
  EXPECT_FLOAT_EQ(1, Stored());
  ASSERT_EQ(B_OK, fInput->Click(down));
  EXPECT_EQ(2u, Sent());
  EXPECT_FLOAT_EQ(0, Stored());
  // The down button is now disabled: a press on it does nothing.
  ASSERT_EQ(B_OK, fInput->Click(down));
  EXPECT_EQ(2u, Sent());
}

TEST_F(QVSpinBoxTest, PublishesTheFloatAndTheTruncatedInteger)
{
  Open("spin shared value");
  QVDataSubscriber peer("spin shared value", 0);
  struct Case {
    float value;
    int64 integer;
  } cases[] = {{2.9f, 2}, {-2.9f, -2}, {7, 7}};
  for (const Case& c : cases) {
    InWindow([&] {
      fBox->SetMinValue(-10);
      fBox->SetValue(c.value);
    });
    EXPECT_FLOAT_EQ(c.value, float(peer.DS_FloatData()));
    EXPECT_EQ(c.integer, peer.DS_IntegerData());
  }
}

// A spin box that notes whether its value was set under its own window's
// lock.
class WatchedSpinBox : public QVSpinBox {
public:
  WatchedSpinBox(const char* name) : QVSpinBox(name, 0) {}
  void SetValue(float value) override
  {
    BLooper* looper = Looper();
    if (looper != nullptr && !looper->IsLocked()) fUnlocked = true;
    fSets++;
    QVSpinBox::SetValue(value);
  }
  std::atomic<bool> fUnlocked{false};
  std::atomic<int> fSets{0};
};

TEST_F(QVSpinBoxTest, SharedValuesFromAnotherWindowAreAppliedUnderTheOwnLock)
{
  Open("spin across windows");
  auto* watched = new WatchedSpinBox("spin across windows");
  auto* other = new QVWindow(QVRect<int32>(0, 100, 199, 159), "other", B_TITLED_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, 0, 0);
  WindowRunner runner;
  other->AddHandler(&runner);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 199, 59), "container");
  container->SetContent(watched);
  other->AddChild(container);
  other->Show();
  ASSERT_TRUE(SyncLooper(other));

  // Set in the first window's thread: the second spin box follows, in its
  // own thread.
  InWindow([&] { fBox->SetValue(42.7f); });
  ASSERT_TRUE(WaitForCondition([&] { return watched->fSets.load() >= 2; }));
  ASSERT_TRUE(SyncLooper(other));
  EXPECT_FALSE(watched->fUnlocked.load());
  float shown = 0;
  runner.Run(other, [&] { shown = watched->StoredValue(); });
  // The float comes first, then the truncated integer, as published.
  EXPECT_FLOAT_EQ(42, shown);
  // What the second box applied is not sent back to the first.
  EXPECT_FLOAT_EQ(42.7f, Stored());
  EXPECT_EQ(0u, Sent());

  ASSERT_TRUE(other->Lock());
  other->RemoveHandler(&runner);
  other->Quit();
}

}  // namespace
