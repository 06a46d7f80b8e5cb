// Push buttons in a shown window: presses by mouse and by key, what they
// invoke, bound peers, sizes, and the drawn label.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "DrawingFixture.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "QVButton.h"
#include "WindowFixture.h"

namespace {

const uint32 kPressedA = 'btnA';
const uint32 kPressedB = 'btnB';

class QVButtonTest : public WindowFixture {
protected:
  QVButtonTest() : WindowFixture("buttons", "button-catcher") {}

  // Two buttons one above the other, then a filler; each sends its own code
  // to the catcher.
  void OpenButtons(const char* attributeA = nullptr, const char* attributeB = nullptr)
  {
    auto* root = new QVControl(nullptr, 0);
    root->SetOrientation(1);
    fA = new QVButton(attributeA, 0);
    fA->SetLabel("Apply", false);
    fA->SetMessage(kPressedA);
    fA->SetTarget(&fCatcher, fLooper);
    fB = new QVButton(attributeB, 0);
    fB->SetLabel("Cancel", false);
    fB->SetMessage(kPressedB);
    fB->SetTarget(&fCatcher, fLooper);
    root->AddChild(fA, nullptr);
    root->AddChild(fB, nullptr);
    root->AddChild(new QVControl(nullptr, 0), nullptr);
    OpenWindow(QVRect<int32>(0, 0, 199, 99), "buttons", root);
    fInput = std::make_unique<EventInjector>(fWindow);
  }

  BPoint Centre(QVButton* button)
  {
    QVRect<int32> frame;
    InWindow([&] { frame = button->Frame(); });
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  }

  std::vector<uint32> Sent()
  {
    EXPECT_TRUE(fInput->Sync());
    EXPECT_TRUE(SyncLooper(fLooper));
    return fCatcher.Whats();
  }

  qv_frame_state Level(QVButton* button)
  {
    qv_frame_state state = 0;
    InWindow([&] { state = button->FrameState() & QV_STATE_LEVEL_MASK; });
    return state;
  }

  QVButton* fA = nullptr;
  QVButton* fB = nullptr;
  // Moves the pointer and waits until the window has seen it: the
  // container reads where the pointer is now, so a later move must not be
  // posted before it has handled this one.
  void Move(BPoint where, uint32 buttons = 0)
  {
    ASSERT_EQ(B_OK, fInput->MouseMoved(where, buttons));
    ASSERT_TRUE(fInput->Sync());
  }

  std::unique_ptr<EventInjector> fInput;
};

using Codes = std::vector<uint32>;

TEST_F(QVButtonTest, ClickInvokesOnceAndOnlyWhenReleasedOver)
{
  OpenButtons();
  BPoint a = Centre(fA);
  BPoint outside(a.x, 95);
  // The pointer comes over the button before it is pressed.
  ASSERT_NO_FATAL_FAILURE(Move(a));

  // Released outside: nothing, and the button is released again.
  ASSERT_EQ(B_OK, fInput->MouseDown(a));
  ASSERT_NO_FATAL_FAILURE(Move(outside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(0u, Level(fA));
  ASSERT_EQ(B_OK, fInput->MouseUp(outside));
  EXPECT_EQ(Codes(), Sent());
  EXPECT_EQ(0u, Level(fA));

  // Out and back in before the release: one invocation.
  ASSERT_EQ(B_OK, fInput->MouseDown(a));
  ASSERT_NO_FATAL_FAILURE(Move(outside, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_NO_FATAL_FAILURE(Move(a, B_PRIMARY_MOUSE_BUTTON));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(1u, Level(fA));
  ASSERT_EQ(B_OK, fInput->MouseUp(a));
  EXPECT_EQ(Codes({kPressedA}), Sent());
  EXPECT_EQ(0u, Level(fA));
}

TEST_F(QVButtonTest, HeldEnterInvokesOnceAtKeyUp)
{
  OpenButtons();
  InWindow([&] { fA->MakeFocus(true); });
  const std::string enter(1, B_ENTER);
  for (int i = 0; i < 3; i++) ASSERT_EQ(B_OK, fInput->KeyDown(enter));
  EXPECT_EQ(Codes(), Sent());
  EXPECT_EQ(1u, Level(fA));
  ASSERT_EQ(B_OK, fInput->KeyUp(enter));
  EXPECT_EQ(Codes({kPressedA}), Sent());
  EXPECT_EQ(0u, Level(fA));

  // A key-up without a key-down is taken and does nothing.
  ASSERT_EQ(B_OK, fInput->KeyUp(" "));
  EXPECT_EQ(Codes({kPressedA}), Sent());
}

TEST_F(QVButtonTest, ModifiedEnterPressesOnlyTheDefaultButton)
{
  OpenButtons();
  InWindow([&] {
    fB->MakeDefault(true);
    fA->MakeFocus(true);
  });
  // The focused button lets Shift-Enter pass; the default button takes it.
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_ENTER), B_SHIFT_KEY));
  EXPECT_EQ(Codes({kPressedB}), Sent());
  // Without modifiers the focused button takes Space itself.
  ASSERT_EQ(B_OK, fInput->PressKey(" "));
  EXPECT_EQ(Codes({kPressedB, kPressedA}), Sent());
}

TEST_F(QVButtonTest, DisabledButtonIgnoresClicksAndKeys)
{
  OpenButtons();
  InWindow([&] {
    fA->MakeFocus(true);
    fA->SetEnabled(false, true);
  });
  ASSERT_EQ(B_OK, fInput->Click(Centre(fA)));
  ASSERT_EQ(B_OK, fInput->PressKey(" "));
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_ENTER)));
  EXPECT_EQ(Codes(), Sent());
  EXPECT_EQ(0u, Level(fA));
}

TEST_F(QVButtonTest, PressingOneBoundButtonInvokesItsPeerOnce)
{
  OpenButtons("ButtonTest pair", "ButtonTest pair");
  ASSERT_EQ(B_OK, fInput->Click(Centre(fA)));
  Codes sent = Sent();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(1, std::count(sent.begin(), sent.end(), kPressedA));
  EXPECT_EQ(1, std::count(sent.begin(), sent.end(), kPressedB));
}

TEST_F(QVButtonTest, SizeFollowsLabelAndDefaultFrame)
{
  OpenButtons();
  InWindow([&] {
    fA->SetLabel("", true);
    fA->RenderSetup(false);
    EXPECT_EQ(0, fA->LabelWidth());
    // The button frame is 2 pixels on each side.
    EXPECT_EQ(4 + 10, fA->MinSize().x);
    EXPECT_EQ(4 + fA->LabelHeight() + 6, fA->MinSize().y);
    EXPECT_EQ(65536, fA->MaxSize().x);
    EXPECT_EQ(fA->MinSize().y, fA->MaxSize().y);
    fA->MakeDefault(true);
    fA->RenderSetup(false);
    EXPECT_EQ(6 + 10, fA->MinSize().x);
    EXPECT_STREQ("Button", fA->GadgetType());
  });
}

TEST_F(QVButtonTest, NewButtonShowsThePlaceholderLabel)
{
  QVButton button(nullptr, 0);
  EXPECT_STREQ(QVControl::kUnnamedLabel, button.Label());
  EXPECT_TRUE(button.Navigable());
  EXPECT_EQ(QV_FRAME_BUTTON, button.FrameType());
  EXPECT_EQ(QV_PEN_BG_BUTTON, button.BackgroundPen());
}

// Drawing on an off-screen bitmap: blue text, red disabled text, on a
// white button background.
class QVButtonDrawingTest : public DrawingFixture {
protected:
  void MakeSettings() override
  {
    WriteFile("/boot/home/config/settings/Tessaline_settings",
              "QV_PEN_BG_BUTTON = 255,255,255,255\n"
              "QV_PEN_TEXT = 0,0,255,255\n"
              "QV_PEN_DISABLEDTEXT = 255,0,0,255\n");
    DrawingFixture::MakeSettings();
  }

  QVButton* AddButton()
  {
    auto* button = new QVButton(nullptr, 0);
    button->SetLabel("HIH", false);
    fRoot->AddChild(button, nullptr);
    button->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    button->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fBitmap->Lock();
    button->RenderSetup(false);
    fBitmap->Unlock();
    return button;
  }

  void DrawButton(QVButton* button, QVRect<int32> update)
  {
    ASSERT_TRUE(button->Lock());
    button->Draw(update);
    button->Unlock();
  }

  // Ink of the text pen (blue) or the disabled-text pen (red), also where
  // glyph edges blend it with the background.
  int32 CountInk(bool blue)
  {
    int32 count = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        rgb_color c = Pixel(x, y);
        if (blue ? c.blue > c.red + 40 : c.red > c.blue + 40) count++;
      }
    return count;
  }
};

TEST_F(QVButtonDrawingTest, LabelPenFollowsEnabledStateAndUpdateArea)
{
  QVButton* button = AddButton();
  DrawButton(button, button->Frame());
  EXPECT_GT(CountInk(true), 0);
  EXPECT_EQ(0, CountInk(false));

  button->SetEnabled(false, false);
  DrawButton(button, button->Frame());
  EXPECT_EQ(0, CountInk(true));
  EXPECT_GT(CountInk(false), 0);

  // An update rectangle in a corner misses the label: the frame is drawn,
  // the label is not.
  Clear(rgb_color{0, 255, 0, 255});
  DrawButton(button, QVRect<int32>(0, 0, 3, 3));
  EXPECT_EQ(0, CountInk(false));
}

}  // namespace
