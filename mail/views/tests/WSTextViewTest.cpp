// The background highlight of a text-services session while its window is
// in the background: drawn with the text, without asking for more drawing.
#include <gtest/gtest.h>

#include <atomic>

#include "Menu.h"
#include "MenuItem.h"
#include "Messenger.h"
#include "PlatformTest.h"
#include "WSTextView.h"
#include "Window.h"

namespace {

class CountingView : public WSTextView {
public:
  CountingView() : WSTextView(BRect(0, 0, 299, 99), "text", BRect(4, 4, 295, 95), B_FOLLOW_ALL, B_WILL_DRAW) {}
  void Draw(BRect update) override
  {
    draws++;
    WSTextView::Draw(update);
  }
  std::atomic<int> draws{0};
};

class WSTextViewTest : public PlatformTest {};

TEST_F(WSTextViewTest, AHighlightInABackgroundWindowIsDrawnOnce)
{
  auto* window = new BWindow(BRect(0, 0, 299, 99), "text", B_TITLED_WINDOW, 0);
  auto* view = new CountingView;
  window->AddChild(view);
  window->Show();
  ASSERT_TRUE(window->Lock());
  view->SetText("helo wrld");
  window->Activate(false);
  ASSERT_FALSE(window->IsActive());
  view->BackgroundHilite(true, 0, 4);
  int32 start = -1, end = -1;
  view->GetSelection(&start, &end);
  EXPECT_EQ(0, start);
  EXPECT_EQ(4, end);
  const int before = view->draws;
  window->Unlock();
  ASSERT_TRUE(WaitForCondition([&] { return view->draws > before; }));
  // Each message the window handles is followed by the drawing it still
  // owes: a highlight that asked for its lines again would be drawn anew
  // after every one of them, for as long as the window stays in the back.
  const int drawn = view->draws;
  for (int i = 0; i < 3; i++)
    ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(drawn, view->draws.load());

  // Activated: the flag goes, the selection stays.
  ASSERT_TRUE(window->Lock());
  window->Activate(true);
  view->GetSelection(&start, &end);
  EXPECT_EQ(0, start);
  EXPECT_EQ(4, end);
  window->Quit();
}

}  // namespace

namespace {

// A services item makes room for its icon: its label, drawn past the icon,
// is not cut at the menu's edge.
TEST_F(WSTextViewTest, AServiceItemIsWideEnoughForItsIconAndLabel)
{
  BMenu plain("Services");
  BMenu withIcon("Services");
  plain.AddItem(new BMenuItem("Fix Words", nullptr));
  withIcon.AddItem(new IconMenuItem("Fix Words", nullptr, 0, 0, static_cast<const BBitmap*>(nullptr)));
  float plainWidth = 0, plainHeight = 0, iconWidth = 0, iconHeight = 0;
  plain.GetPreferredSize(&plainWidth, &plainHeight);
  withIcon.GetPreferredSize(&iconWidth, &iconHeight);
  EXPECT_GT(plainWidth, 0);
  EXPECT_FLOAT_EQ(plainWidth + 20, iconWidth);
  EXPECT_FLOAT_EQ(plainHeight, iconHeight);
}

}  // namespace
