// Platform views hosted in gadget trees: a toolkit view kept at its
// gadget's place inside the frame and shown and hidden with it, a menu bar
// gadget exactly as high as its menu bar plus one pixel, and hosted views of
// a tab group's pages shown only while their page is.
#include <gtest/gtest.h>

#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "QVBTextView.h"
#include "QVBView.h"
#include "QVTabGroup.h"
#include "TextView.h"
#include "QVView.h"
#include "WindowFixture.h"

namespace {

class QVBViewTest : public WindowFixture {
protected:
  QVBViewTest() : WindowFixture("bviews", "bview-catcher") {}
};

TEST_F(QVBViewTest, HostedViewFollowsTheGadgetInsideItsFrame)
{
  auto* root = new QVControl(nullptr, 0);
  auto* host = new QVBView(nullptr, 0);
  auto* view = new QVView(QVRect<int32>(0, 0, 9, 9), "hosted", 0);
  host->SetView(view);
  root->AddChild(host, nullptr);
  OpenWindow(QVRect<int32>(0, 0, 199, 99), "bview", root);
  InWindow([&] {
    EXPECT_EQ(fContainer, view->Parent());
    QVRect<int32> frame = host->Frame();
    BRect placed = view->Frame();
    // The field frame is 2 pixels on every side.
    EXPECT_EQ(frame.left + 2, int32(placed.left));
    EXPECT_EQ(frame.top + 2, int32(placed.top));
    EXPECT_EQ(frame.right - 2, int32(placed.right));
    EXPECT_EQ(frame.bottom - 2, int32(placed.bottom));
    EXPECT_EQ(QVPoint<int32>(4, 4), host->MinSize());

    host->Hide(true);
    host->RenderSetup(false);
    EXPECT_TRUE(view->IsHidden());
    host->Hide(false);
    host->RenderSetup(false);
    EXPECT_FALSE(view->IsHidden());

    // Without a view the gadget takes it out of the container view.
    host->SetView(nullptr);
    EXPECT_EQ(nullptr, view->Parent());
    EXPECT_EQ(nullptr, host->GetView());
    delete view;
  });
}

TEST_F(QVBViewTest, MenuBarGadgetIsTheMenuBarsHeightPlusOne)
{
  auto* root = new QVControl(nullptr, 0);
  root->SetOrientation(1);
  auto* gadget = new QVMenuBar(nullptr, 0);
  auto* menu = new BMenu("File");
  menu->AddItem(new BMenuItem("Open", new BMessage('open')));
  gadget->MenuBar()->AddItem(menu);
  root->AddChild(gadget, nullptr);
  root->AddChild(new QVControl(nullptr, 0), nullptr);
  OpenWindow(QVRect<int32>(0, 0, 199, 99), "menu bar", root);
  InWindow([&] {
    BMenuBar* bar = gadget->MenuBar();
    EXPECT_EQ(fContainer, bar->Parent());
    int32 height = int32(bar->Bounds().bottom - bar->Bounds().top) + 1;
    EXPECT_GT(height, 1);
    EXPECT_EQ(QVPoint<int32>(16, height), gadget->MinSize());
    EXPECT_EQ(QVPoint<int32>(65536, height), gadget->MaxSize());
    QVRect<int32> frame = gadget->Frame();
    EXPECT_EQ(height - 1, frame.bottom - frame.top);
    EXPECT_EQ(int32(bar->Frame().top), frame.top);

    // A hidden gadget takes its menu bar off the screen, and back.
    gadget->Hide(true);
    gadget->FrameModified(frame, false);
    EXPECT_TRUE(bar->IsHidden());
    gadget->Hide(false);
    gadget->FrameModified(frame, false);
    EXPECT_FALSE(bar->IsHidden());
  });
}

TEST_F(QVBViewTest, HostedViewsOfPagesNotShownAreHidden)
{
  // Three pages: a hosted view, a menu bar, and a text view one group down.
  auto* root = new QVControl(nullptr, 0);
  auto* tabs = new QVTabGroup("pages", 0);
  auto* first = new QVControl(nullptr, 0);
  first->SetLabel("View", false);
  auto* host = new QVBView(nullptr, 0);
  auto* view = new QVView(QVRect<int32>(0, 0, 9, 9), "hosted", 0);
  host->SetView(view);
  first->AddChild(host, nullptr);
  auto* second = new QVControl(nullptr, 0);
  second->SetLabel("Menu", false);
  auto* menuBar = new QVMenuBar(nullptr, 0);
  menuBar->MenuBar()->AddItem(new BMenu("File"));
  second->AddChild(menuBar, nullptr);
  auto* third = new QVControl(nullptr, 0);
  third->SetLabel("Text", false);
  auto* inner = new QVControl(nullptr, 0);
  auto* text = new BTextView(BRect(0, 0, 99, 99), "text", BRect(0, 0, 99, 99), B_FOLLOW_NONE,
                             B_WILL_DRAW);
  auto* textGadget = new QVBTextView(text, nullptr, 0);
  inner->AddChild(textGadget, nullptr);
  third->AddChild(inner, nullptr);
  tabs->AddChild(first, nullptr);
  tabs->AddChild(second, nullptr);
  tabs->AddChild(third, nullptr);
  root->AddChild(tabs, nullptr);
  OpenWindow(QVRect<int32>(0, 0, 299, 199), "pages", root);

  auto shown = [&](BView* hosted) { return hosted->Parent() == fContainer && !hosted->IsHidden(); };
  BView* scroll = textGadget->HostedView();
  ASSERT_NE(nullptr, scroll);
  for (int32 page : {0, 1, 2, 0, 1, 2}) {
    SCOPED_TRACE(page);
    InWindow([&] {
      tabs->Select(page);
      fContainer->ResetLayout(nullptr, false);
      EXPECT_EQ(page == 0, shown(view));
      EXPECT_EQ(page == 1, shown(menuBar->MenuBar()));
      EXPECT_EQ(page == 2, shown(scroll));
    });
  }
  // Hiding the group that holds the text view (its page shown) hides it too.
  InWindow([&] {
    inner->Hide(true);
    EXPECT_FALSE(shown(scroll));
    inner->Hide(false);
    EXPECT_TRUE(shown(scroll));
  });
}

}  // namespace
