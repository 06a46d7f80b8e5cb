// The pop-up slider: its window opened under the pointer and kept on the
// screen, the held button driving the knob there from the window pressed,
// the release closing it, the number entry kept in step, and the slider's
// geometry and empty range.
#include <gtest/gtest.h>

#include <string>

#include "EventInjector.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVPopSlider.h"
#include "QVPopSliderString.h"
#include "QVValueString.h"
#include "WindowFixture.h"

namespace {

constexpr uint32 kChanged = 'PSLD';

class QVPopSliderWindowTest : public WindowFixture {
protected:
  QVPopSliderWindowTest() : WindowFixture("popslider", "pop slider catcher", kChanged) {}

  void Open(QVRect<int32> frame, int32 orientation = 0)
  {
    auto* root = new QVControl(nullptr, 0);
    root->SetBorder(QVRect<int32>(10, 10, 10, 10));
    fString = new QVPopSliderString(nullptr, 0);
    fString->SetTarget(&fCatcher, fLooper);
    fString->SetMessage(kChanged);
    fString->SetOrientation(orientation);
    fString->SetMinValue(0);
    fString->SetMaxValue(256);
    fString->SetValue(128);
    root->AddChild(fString, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(frame, "pop slider", root));
    fPop = fString->PopSlider();
  }

  // Moves the window back onto the screen where its gadgets made it wider
  // or taller than its frame asked, so that it touches the edges it was
  // put against: the button stays where a pointer can press it.
  void BackOnTheScreen()
  {
    InWindow([&] {
      BRect frame = fWindow->Frame();
      if (frame.right > 1023) frame.OffsetBy(1023 - frame.right, 0);
      if (frame.bottom > 767) frame.OffsetBy(0, 767 - frame.bottom);
      fWindow->MoveTo(frame.left, frame.top);
    });
  }

  // The middle of the pop slider's button, in the window.
  QVPoint<int32> ButtonMiddle()
  {
    QVPoint<int32> middle;
    InWindow([&] {
      const QVRect<int32> f = fPop->Frame();
      middle = QVPoint<int32>((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    });
    return middle;
  }

  QVWindow* PopUp()
  {
    QVWindow* window = nullptr;
    InWindow([&] { window = fPop->PopUpWindow(); });
    return window;
  }

  // Presses the button at `at` and waits for the pop-up; answers its frame
  // on the screen and the knob centre in it.
  bool PressOpen(QVPoint<int32> at, BRect* frame, int32* knob)
  {
    EventInjector(fWindow).MouseDown(BPoint(at.x, at.y), 1);
    if (!WaitForCondition([&] { return PopUp() != nullptr; })) return false;
    QVWindow* popup = PopUp();
    if (!popup->Lock()) return false;
    *frame = popup->Frame();
    *knob = fPop->PopUpSlider()->KnobCentre();
    popup->Unlock();
    return true;
  }

  bool ReleaseCloses(QVPoint<int32> at)
  {
    EventInjector(fWindow).MouseUp(BPoint(at.x, at.y));
    return WaitForCondition([&] { return PopUp() == nullptr; });
  }

  QVPopSliderString* fString = nullptr;
  QVPopSlider* fPop = nullptr;
};

TEST_F(QVPopSliderWindowTest, OpensWithTheKnobUnderThePointerBelowTheGadget)
{
  ASSERT_NO_FATAL_FAILURE(Open(QVRect<int32>(200, 200, 420, 260)));
  const QVPoint<int32> at = ButtonMiddle();
  QVPoint<int32> pointer, bottom;
  InWindow([&] {
    pointer = fPop->ConvertToScreen(at);
    bottom = fPop->ConvertToScreen(QVPoint<int32>(fPop->Frame().left, fPop->Frame().bottom));
  });
  BRect frame;
  int32 knob = 0;
  ASSERT_TRUE(PressOpen(at, &frame, &knob));
  EXPECT_EQ(pointer.x, int32(frame.left) + knob);
  EXPECT_EQ(bottom.y + 1, int32(frame.top));
  EXPECT_TRUE(ReleaseCloses(at));
  EXPECT_TRUE(fCatcher.Messages().empty());
}

TEST_F(QVPopSliderWindowTest, HeldButtonDragsTheKnobInThePopUpUntilReleased)
{
  ASSERT_NO_FATAL_FAILURE(Open(QVRect<int32>(200, 200, 420, 260)));
  const QVPoint<int32> at = ButtonMiddle();
  BRect frame;
  int32 knob = 0;
  ASSERT_TRUE(PressOpen(at, &frame, &knob));
  // The pointer moves on in the window pressed; the pop-up's knob follows.
  EventInjector(fWindow).MouseMoved(BPoint(at.x + 30, at.y), 1);
  ASSERT_TRUE(WaitForCondition([&] { return !fCatcher.Messages().empty(); }));
  float value = 0;
  std::string shown;
  ASSERT_TRUE(WaitForCondition([&] {
    InWindow([&] {
      value = fString->Value();
      shown = fString->String()->Text();
    });
    return value > 128;
  }));
  EXPECT_NEAR(128 + 30 * 256.0 / 114, value, 256.0 / 114 + 0.2);
  EXPECT_FLOAT_EQ(value, std::stof(shown));

  ASSERT_TRUE(ReleaseCloses(QVPoint<int32>(at.x + 30, at.y)));
  // Opened again, the knob shows the last value.
  BRect again;
  ASSERT_TRUE(PressOpen(at, &again, &knob));
  EXPECT_GT(knob, 63);
  EXPECT_TRUE(ReleaseCloses(at));
}

TEST_F(QVPopSliderWindowTest, PopUpIsKeptOnTheScreen)
{
  // The headless screen is 1024 x 768. Each window puts the button near
  // one edge; the pop-up is pushed back inside, and a press released where
  // it was pressed leaves the value as it was (the release hands the
  // slider the pointer's place if its hold has not yet).
  const struct {
    QVRect<int32> window;
    int32 orientation;
    const char* edge;
  } cases[] = {{QVRect<int32>(0, 300, 40, 340), 0, "left"},
               {QVRect<int32>(984, 300, 1023, 340), 0, "right"},
               {QVRect<int32>(400, 730, 440, 767), 0, "bottom"},
               {QVRect<int32>(400, 0, 440, 40), 1, "top"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    ASSERT_NO_FATAL_FAILURE(Open(c.window, c.orientation));
    BackOnTheScreen();
    const size_t changes = fCatcher.Messages().size();
    const QVPoint<int32> at = ButtonMiddle();
    BRect frame;
    int32 knob = 0;
    ASSERT_TRUE(PressOpen(at, &frame, &knob));
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    EXPECT_LE(frame.right, 1023);
    EXPECT_LE(frame.bottom, 767);
    if (std::string(c.edge) == "left") {
      EXPECT_EQ(0, frame.left);
    }
    if (std::string(c.edge) == "right") {
      EXPECT_EQ(1023, frame.right);
    }
    if (std::string(c.edge) == "bottom") {
      EXPECT_EQ(767, frame.bottom);
    }
    if (std::string(c.edge) == "top") {
      EXPECT_EQ(0, frame.top);
    }
    ASSERT_TRUE(ReleaseCloses(at));
    EXPECT_TRUE(SyncLooper(fWindow));
    EXPECT_TRUE(SyncLooper(fLooper));
    EXPECT_EQ(changes, fCatcher.Messages().size());
    float value = 0;
    InWindow([&] { value = fString->Value(); });
    EXPECT_FLOAT_EQ(128, value);
    ASSERT_TRUE(fWindow->Lock());
    fWindow->RemoveHandler(&fRunner);
    fWindow->Unlock();
    QuitWindowAndWait(fWindow);
    fWindow = nullptr;
  }
}

// Beside the screen's right edge the pop-up is pushed to the left, so that
// the pointer is to the right of the knob: a move drags the knob from where
// it was, and the knob catches up with the pointer at the screen's edge.
TEST_F(QVPopSliderWindowTest, APushedPopUpDragsTheKnobFromWhereItWas)
{
  ASSERT_NO_FATAL_FAILURE(Open(QVRect<int32>(984, 300, 1023, 340)));
  BackOnTheScreen();
  float left = 0;
  InWindow([&] { left = fWindow->Frame().left; });
  const QVPoint<int32> at = ButtonMiddle();
  BRect frame;
  int32 knob = 0;
  ASSERT_TRUE(PressOpen(at, &frame, &knob));
  ASSERT_EQ(1023, int32(frame.right)) << "the pop-up was not pushed";
  EXPECT_GT(at.x + int32(left), int32(frame.left) + knob) << "the press moved the knob";
  const int32 edge = 1023 - int32(left);
  auto valueAfter = [&](int32 x) {
    const size_t before = fCatcher.Messages().size();
    EventInjector(fWindow).MouseMoved(BPoint(x, at.y), 1);
    EXPECT_TRUE(WaitForCondition([&] { return fCatcher.Messages().size() > before; }));
    float value = 0;
    InWindow([&] { value = fString->Value(); });
    return value;
  };
  // 20 pixels to the left: 20 pixels' worth less than before.
  EXPECT_NEAR(128 - 20 * 256.0 / 114, valueAfter(at.x - 20), 256.0 / 114 + 0.2);
  // At the screen's edge: the end of the track.
  EXPECT_FLOAT_EQ(256, valueAfter(edge));
  ASSERT_TRUE(ReleaseCloses(QVPoint<int32>(edge, at.y)));
}

TEST_F(QVPopSliderWindowTest, DestroyedWhileOpenClosesItsWindow)
{
  ASSERT_NO_FATAL_FAILURE(Open(QVRect<int32>(200, 200, 420, 260)));
  const QVPoint<int32> at = ButtonMiddle();
  BRect frame;
  int32 knob = 0;
  ASSERT_TRUE(PressOpen(at, &frame, &knob));
  QVWindow* popup = PopUp();
  BMessenger popupMessenger(nullptr, popup);
  InWindow([&] {
    fString->RemoveSelf();
    delete fString;
  });
  EXPECT_TRUE(WaitForCondition([&] { return !popupMessenger.IsValid(); }));
  EventInjector(fWindow).MouseUp(BPoint(at.x, at.y));
  EXPECT_TRUE(SyncLooper(fWindow));
}

// --- without a window ---------------------------------------------------------------------

class QVPopSliderTest : public OffscreenGadgetFixture {};

TEST_F(QVPopSliderTest, VerticalSliderHasTheMaximumAtTheTop)
{
  auto* pop = new QVPopSlider(nullptr, 0);
  fRoot->AddChild(pop, nullptr);
  QVPopSliderSlider* slider = pop->PopUpSlider();
  slider->SetOrientation(1);
  const QVPoint<int32> size = slider->MinSize();
  EXPECT_EQ(128, size.y);
  EXPECT_EQ(size, slider->MaxSize());
  slider->SetFrame(QVRect<int32>(0, 0, size.x - 1, 127));
  pop->SetMinValue(10);
  pop->SetMaxValue(20);
  pop->SetValue(15);
  // The track runs from a = 2 + h2 to b = 127 - 2 - h2; travel b - a - 1.
  int32 a = slider->KnobCentre();
  pop->SetValue(20);
  a = slider->KnobCentre();
  slider->MouseHold(QVPoint<int32>(3, a), 1);
  EXPECT_FLOAT_EQ(20, pop->Value());
  slider->MouseHold(QVPoint<int32>(3, 0), 1);
  EXPECT_FLOAT_EQ(20, pop->Value());
  slider->MouseHold(QVPoint<int32>(3, 127), 1);
  EXPECT_FLOAT_EQ(10, pop->Value());
  pop->SetValue(10);
  EXPECT_GT(slider->KnobCentre(), a + 100);
}

TEST_F(QVPopSliderTest, SnapsAndKeepsAnEmptyRangeAtTheStart)
{
  auto* pop = new QVPopSlider(nullptr, 0);
  fRoot->AddChild(pop, nullptr);
  pop->SetModulaValue(1);
  pop->SetValue(12.6f);
  EXPECT_FLOAT_EQ(12, pop->Value());
  pop->SetValue(12.75f);
  EXPECT_FLOAT_EQ(13, pop->Value());

  QVPopSliderSlider* slider = pop->PopUpSlider();
  const QVPoint<int32> size = slider->MinSize();
  EXPECT_EQ(128, size.x);
  slider->SetFrame(QVRect<int32>(0, 0, 127, size.y - 1));
  pop->SetMinValue(40);
  pop->SetMaxValue(40);
  pop->SetValue(40);
  const int32 start = slider->KnobCentre();
  EXPECT_EQ(2 + 4, start);  // the crystal knob is 9 pixels wide
  slider->MouseHold(QVPoint<int32>(90, 5), 1);
  EXPECT_FLOAT_EQ(40, pop->Value());
  EXPECT_EQ(start, slider->KnobCentre());
}

TEST_F(QVPopSliderTest, EnteredNumberMovesTheSlider)
{
  auto* entry = new QVPopSliderString(nullptr, 0);
  fRoot->AddChild(entry, nullptr);
  entry->SetMaxValue(100);
  entry->String()->SetText("40", false);
  BMessage typed('STRG');
  entry->MessageReceived(&typed);
  EXPECT_FLOAT_EQ(40, entry->Value());
  entry->SetValue(55.5f);
  EXPECT_STREQ("55.5", entry->String()->Text());
  EXPECT_EQ(std::string("QVPopSliderString"), entry->GadgetType());
}

}  // namespace
