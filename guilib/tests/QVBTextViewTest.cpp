// The native text view wrapper: the text view placed inside the gadget's
// frame beside its scroll bar, the bar's range, knob share and page step
// following the text, bar moves scrolling the text, and a gadget destroyed
// while its views stay in the window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EventInjector.h"
#include "Message.h"
#include "QVArrowSlider.h"
#include "PixelProbe.h"
#include "QVBTextView.h"
#include "ScrollView.h"
#include "TextView.h"
#include "WindowFixture.h"

namespace {

std::string Lines(int32 count)
{
  std::string text;
  for (int32 i = 0; i < count; i++) text += "Line " + std::to_string(i) + "\n";
  return text;
}

class QVBTextViewTest : public WindowFixture {
protected:
  QVBTextViewTest() : WindowFixture("btextview", "btextview-catcher") {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    fText = new BTextView(BRect(0, 0, 99, 99), "text", BRect(0, 0, 99, 99), B_FOLLOW_NONE,
                          B_WILL_DRAW);
    fGadget = new QVBTextView(fText, "ignored", 0);
    QVControl* root = fGadget;
    if (!fGadgetIsContent) {
      root = new QVControl(nullptr, 0);
      root->AddChild(fGadget, nullptr);
    }
    OpenWindow(QVRect<int32>(0, 0, 239, 159), "text view", root);
  }

  // Sets the text and lets the window handle and draw what follows.
  void SetText(const std::string& text)
  {
    InWindow([&] { fText->SetText(text.c_str()); });
    ASSERT_TRUE(SyncLooper(fWindow));
    InWindow([&] { fGadget->UpdateScrollBar(); });
  }

  float TextHeight() { return std::floor(fText->TextRect().Height()); }
  float ViewHeight() { return std::floor(fText->Frame().Height()); }

  bool fGadgetIsContent = false;
  BTextView* fText = nullptr;
  QVBTextView* fGadget = nullptr;
};

class QVBTextViewAsContentTest : public QVBTextViewTest {
protected:
  QVBTextViewAsContentTest() { fGadgetIsContent = true; }
};

TEST_F(QVBTextViewTest, ScrollViewSitsInsideTheFrameBesideTheBar)
{
  InWindow([&] {
    EXPECT_STREQ("BTextView", fGadget->GadgetType());
    EXPECT_EQ(nullptr, fGadget->Name());
    ASSERT_EQ(2, fGadget->CountChilds());
    EXPECT_EQ(fGadget->ScrollBar(), fGadget->ChildAt(1));
    EXPECT_EQ(fContainer, fGadget->ScrollView()->Parent());
    EXPECT_EQ(fGadget->ScrollView(), fText->Parent());
    EXPECT_STREQ("hack around", fGadget->ScrollView()->Name());

    QVRect<int32> frame = fGadget->Frame();
    QVRect<int32> bar = fGadget->ScrollBar()->Frame();
    BRect scroll = fGadget->ScrollView()->Frame();
    // Border 2 and a field frame of 2 on each side.
    EXPECT_EQ(frame.left + 2, int32(scroll.left));
    EXPECT_EQ(frame.top + 2, int32(scroll.top));
    const int32 w = frame.right - frame.left - 4;
    const int32 h = frame.bottom - frame.top - 4;
    EXPECT_EQ(w - (bar.right - bar.left) - 1, int32(scroll.Width()));
    EXPECT_EQ(h, int32(scroll.Height()));
    EXPECT_EQ(h - 2, int32(fText->Frame().Height()));
    EXPECT_LT(scroll.right, bar.left);

    BMessage data;
    fGadget->FillDataMessage(&data);
    void* view = nullptr;
    EXPECT_EQ(B_OK, data.FindPointer("View", &view));
    EXPECT_EQ(fText, view);
    EXPECT_FALSE(data.HasPointer("Source"));
  });
}

TEST_F(QVBTextViewTest, BarFollowsTheTextLength)
{
  SetText(Lines(60));
  InWindow([&] {
    QVArrowSlider* bar = fGadget->ScrollBar();
    const float textH = TextHeight();
    const float viewH = ViewHeight();
    ASSERT_GT(textH, viewH);
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_FLOAT_EQ(0, bar->MinValue());
    EXPECT_FLOAT_EQ(textH - viewH, bar->MaxValue());
    EXPECT_FLOAT_EQ(viewH / textH, bar->ViewValue());
    EXPECT_FLOAT_EQ(viewH - 2, bar->LargeStep());
    EXPECT_FALSE(bar->Navigable());
    fText->ScrollTo(0, 40);
  });
  // Scrolling the text moves the bar at the next message the text view gets.
  ASSERT_TRUE(fWindow->Lock());
  fWindow->PostMessage('noop', fText);
  fWindow->Unlock();
  ASSERT_TRUE(SyncLooper(fWindow));
  InWindow([&] { EXPECT_FLOAT_EQ(40, fGadget->ScrollBar()->CurrentValue()); });

  // A text cut short disables the bar and brings the text back to its top.
  InWindow([&] {
    fText->Delete(8, fText->TextLength());
    ASSERT_FLOAT_EQ(40, fText->Bounds().top);
    fGadget->UpdateScrollBar();
    EXPECT_FALSE(fGadget->ScrollBar()->IsEnabled());
    EXPECT_FLOAT_EQ(1, fGadget->ScrollBar()->ViewValue());
    EXPECT_FLOAT_EQ(0, fGadget->ScrollBar()->MaxValue());
    EXPECT_FLOAT_EQ(0, fText->Bounds().top);
  });
}

TEST_F(QVBTextViewTest, DeletingTextAtTheEndKeepsTheEndAtTheBottom)
{
  SetText(Lines(60));
  float oldMax = 0;
  InWindow([&] {
    oldMax = fGadget->ScrollBar()->MaxValue();
    fText->ScrollTo(0, oldMax);
    fText->Delete(fText->TextLength() - 60, fText->TextLength());
    fGadget->UpdateScrollBar();
    const float newMax = TextHeight() - ViewHeight();
    ASSERT_LT(newMax, oldMax);
    EXPECT_FLOAT_EQ(newMax, fGadget->ScrollBar()->MaxValue());
    EXPECT_FLOAT_EQ(newMax, fText->Bounds().top);
  });
}

TEST_F(QVBTextViewTest, BarMovesScrollTheText)
{
  SetText(Lines(60));
  // The bar's down arrow steps the text by the bar's small step.
  QVRect<int32> arrow;
  float step = 0;
  InWindow([&] {
    QVArrowSlider* bar = fGadget->ScrollBar();
    arrow = bar->ChildAt(bar->CountChilds() - 1)->Frame();
    step = bar->SmallStep();
  });
  ASSERT_GT(step, 0);
  EventInjector input(fWindow);
  ASSERT_EQ(B_OK, input.Click(BPoint((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2)));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(WaitForCondition([&] {
    float top = 0;
    InWindow([&] { top = fText->Bounds().top; });
    return top == std::floor(step);
  }));
  // A value set on the bar and invoked scrolls the text there, whole pixels only.
  InWindow([&] {
    fGadget->ScrollBar()->SetCurrentValue(33.7f, false);
    fGadget->ScrollBar()->Invoke(nullptr);
  });
  ASSERT_TRUE(SyncLooper(fWindow));
  InWindow([&] { EXPECT_FLOAT_EQ(33, fText->Bounds().top); });
  // Other messages leave the text where it is.
  InWindow([&] {
    BMessage other('othr');
    fGadget->MessageReceived(&other);
    EXPECT_FLOAT_EQ(33, fText->Bounds().top);
  });
}

TEST_F(QVBTextViewTest, HidingTheGadgetHidesTheScrollViewAndFocusReachesTheText)
{
  InWindow([&] {
    fGadget->Hide(true);
    fGadget->FrameModified(fGadget->Frame(), false);
    EXPECT_TRUE(fGadget->ScrollView()->IsHidden());
    fGadget->Hide(false);
    fGadget->FrameModified(fGadget->Frame(), false);
    EXPECT_FALSE(fGadget->ScrollView()->IsHidden());

    fGadget->FocusChanged(true);
    EXPECT_TRUE(fText->IsFocus());
    EXPECT_TRUE(fGadget->FrameState() & QV_STATE_FOCUSED);
    fGadget->FocusChanged(false);
    EXPECT_FALSE(fText->IsFocus());
    EXPECT_FALSE(fGadget->FrameState() & QV_STATE_FOCUSED);
  });
}

// Redrawing the gadget alone (a focus change redraws its frame) leaves the
// text view's pixels as they were: the gadget paints nothing over the room
// the text view takes, which only the text view draws.
TEST_F(QVBTextViewTest, FocusRedrawLeavesTheTextAsDrawn)
{
  InWindow([&] {
    fText->SetViewColor(255, 255, 255);
    fText->MakeEditable(false);
  });
  SetText(Lines(20));
  InWindow([&] { fWindow->ChildAt(0)->Invalidate(); });
  ASSERT_TRUE(SyncLooper(fWindow));
  // A blank pixel right of a short line below the first (the line of the
  // empty selection, which the text view draws again itself).
  BPoint inside;
  InWindow([&] { inside = fText->ConvertToScreen(BPoint(80, 60)) - fWindow->Frame().LeftTop(); });
  const rgb_color before = PixelProbe::WindowPixel(fWindow, int32(inside.x), int32(inside.y));
  ASSERT_EQ(255, before.red);
  for (bool focused : {true, false}) {
    InWindow([&] { fGadget->MakeFocus(focused); });
    ASSERT_TRUE(SyncLooper(fWindow));
    const rgb_color after = PixelProbe::WindowPixel(fWindow, int32(inside.x), int32(inside.y));
    EXPECT_TRUE(PixelProbe::SameColor(before, after)) << focused << " " << int(after.red);
  }
}

TEST_F(QVBTextViewTest, RemovedGadgetTakesItsViewsAlong)
{
  InWindow([&] {
    QVControl* root = fContainer->Content();
    ASSERT_EQ(fGadget, root->RemoveChild(fGadget));
    EXPECT_EQ(nullptr, fGadget->ScrollView()->Parent());
    // Never in a window again: the gadget deletes the views with itself.
    delete fGadget;
    fGadget = nullptr;
  });
}

TEST_F(QVBTextViewAsContentTest, ReplacedContentTakesItsViewsAlong)
{
  InWindow([&] {
    QVControl* old = fContainer->Content();
    ASSERT_EQ(fGadget, old);
    fContainer->SetContent(new QVControl(nullptr, 0));
    EXPECT_EQ(nullptr, fGadget->ScrollView()->Parent());
    delete old;
    fGadget = nullptr;
    EXPECT_EQ(nullptr, fContainer->FindView("hack around"));
    fContainer->Invalidate();
  });
  ASSERT_TRUE(SyncLooper(fWindow));
}

}  // namespace
