// Platform views hosted in gadget trees: a toolkit view kept at its
// gadget's place inside the frame and shown and hidden with it, and a menu
// bar gadget exactly as high as its menu bar plus one pixel.
#include <gtest/gtest.h>

#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "QVBView.h"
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

}  // namespace
