// Expander, open and title groups: an expander hides and shows its targets
// from its first layout on, by click, by the space bar and through a peer of
// its data name; an open group can be smaller than its children and clips
// them; a title group makes room for its title and clears the frame line
// behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "DrawingFixture.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "EventInjector.h"
#include "Message.h"
#include "Messenger.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVDataSubscriber.h"
#include "QVGroupExpander.h"
#include "QVIconManager.h"
#include "QVOpenGroup.h"
#include "QVPreferences.h"
#include "QVRaster.h"
#include "QVTitleGroup.h"
#include "QVView.h"
#include "QVWindow.h"
#include "ToolkitTestRoot.h"
#include "WindowFixture.h"

namespace {

const rgb_color kWhite{255, 255, 255, 255};

bool Same(rgb_color a, rgb_color b) { return PixelProbe::SameColor(a, b); }

// The colour of a pixel of a raster of 4-byte pixels.
rgb_color RasterPixel(const QVRaster* raster, int32 x, int32 y)
{
  const uint8* p = static_cast<const uint8*>(raster->Bits()) + y * raster->BytesPerRow() + x * 4;
  return rgb_color{p[2], p[1], p[0], p[3]};
}

// Where an expander draws its icon of a given height.
QVPoint<int32> IconAt(QVGroupExpander* expander, int32 iconHeight)
{
  QVRect<int32> inner = expander->CutFrame(expander->Frame());
  return QVPoint<int32>(inner.left, inner.top + (inner.Height() - iconHeight + 2) / 2);
}

// A leaf of a given minimum size in pixels, drawn with an outline.
QVControl* Leaf(QVBase* parent, int32 width, int32 height, qv_frame_type type = QV_FRAME_NONE)
{
  auto* leaf = new QVControl("leaf", 0);
  leaf->SetUserMinSize(QVPoint<int32>(width - 1, height - 1));
  leaf->SetFrameType(type);
  parent->AddChild(leaf, nullptr);
  return leaf;
}

// A tree in a container drawn off-screen into a bitmap, with fresh settings
// in a temporary root, laid out and drawn the way the container does it.
class QVGroupsTest : public ToolkitTestRoot {
protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 120;
  static constexpr const char* kSettings = "/boot/home/config/settings/Tessaline_settings";

  void SetUp() override
  {
    ToolkitTestRoot::SetUp();
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    ASSERT_NO_FATAL_FAILURE(AttachContainer(kWidth, kHeight, &fBitmap, &fContainer));
    fRoot = new QVControl("root", 0);
    fRoot->SetOrientation(1);
    fContainer->SetContent(fRoot);
    fLooper = new BLooper("target");
    fLooper->AddHandler(&fCatcher);
    fLooper->Run();
  }

  void TearDown() override
  {
    if (fLooper->Lock()) {
      fLooper->RemoveHandler(&fCatcher);
      fLooper->Quit();
    }
    fBitmap.reset();  // deletes the container and its gadgets
    delete qv_preferences;
    qv_preferences = nullptr;
    ToolkitTestRoot::TearDown();
  }

  // Set-up and the four passes over the whole bitmap.
  void Layout()
  {
    fRoot->QVBase::RenderSetup(false);
    fRoot->CalcFullLayout(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), false);
  }

  // Clears the bitmap to white and draws the whole tree.
  void DrawAll()
  {
    ASSERT_TRUE(fBitmap->Lock());
    fContainer->PushState();
    fContainer->SetHighColor(kWhite);
    fContainer->FillRect(fContainer->Bounds());
    fContainer->PopState();
    // The root is clipped to its own rectangle, as the container does it.
    fRoot->ClipPush(true);
    fRoot->ClipUpdate();
    fRoot->Draw(fRoot->Frame());
    fRoot->ClipPop();
    fBitmap->Unlock();
  }

  rgb_color Pixel(int x, int y) const { return PixelProbe::BitmapPixel(fBitmap.get(), x, y); }

  // Whether the pixels at `at` show the opaque pixels of the raster.
  ::testing::AssertionResult Shows(const QVRaster* raster, QVPoint<int32> at) const
  {
    if (raster == nullptr) return ::testing::AssertionFailure() << "no raster";
    for (int32 y = 0; y < raster->Height(); y++) {
      for (int32 x = 0; x < raster->Width(); x++) {
        rgb_color expected = RasterPixel(raster, x, y);
        if (expected.alpha != 255) continue;  // the background shows through
        rgb_color actual = Pixel(at.x + x, at.y + y);
        if (!Same(expected, actual))
          return ::testing::AssertionFailure()
                 << "pixel (" << at.x + x << "," << at.y + y << ") is " << int(actual.red) << ","
                 << int(actual.green) << "," << int(actual.blue) << " instead of "
                 << int(expected.red) << "," << int(expected.green) << "," << int(expected.blue);
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<BMessage> Received()
  {
    EXPECT_TRUE(SyncLooper(fLooper));
    return fCatcher.Messages();
  }

  std::unique_ptr<BBitmap> fBitmap;
  QVContainer* fContainer = nullptr;  // owned by the bitmap
  QVControl* fRoot = nullptr;         // owned by the container
  BLooper* fLooper = nullptr;
  MessageCatcher fCatcher;
};

TEST_F(QVGroupsTest, ExpanderFoldedBeforeItsFirstLayoutOpensOnClick)
{
  QVPoint<int32> iconSize(0, 0);
  QVRaster* closed = QVIconManager::GetIcon("GroupExpander", iconSize, QV_ICON_NORMAL);
  QVRaster* open = QVIconManager::GetIcon("GroupExpander", QV_ICON_SELECTED);
  ASSERT_NE(closed, nullptr);
  ASSERT_NE(open, nullptr);

  auto* expander = new QVGroupExpander("expander state", 0);
  expander->SetLabel("Details", false);
  fRoot->AddChild(expander, nullptr);
  QVControl* first = Leaf(fRoot, 40, 10);
  QVControl* second = Leaf(fRoot, 40, 10);
  expander->SetMessage('expd');
  expander->SetTarget(&fCatcher, fLooper);
  expander->SetValue(false);
  expander->AddTarget(first);
  expander->AddTarget(second);
  QVDataSubscriber peer("expander state", 0);
  EXPECT_FALSE(first->IsHidden());

  Layout();
  EXPECT_TRUE(first->IsHidden());
  EXPECT_TRUE(second->IsHidden());
  DrawAll();
  EXPECT_TRUE(Shows(closed, IconAt(expander, iconSize.y)));
  EXPECT_FALSE(Shows(open, IconAt(expander, iconSize.y)));
  EXPECT_TRUE(Received().empty());

  // A click: pressed, then released.
  QVPoint<int32> inside(expander->Frame().left + 5, expander->Frame().top + 5);
  EXPECT_TRUE(expander->MouseDown(inside, B_PRIMARY_MOUSE_BUTTON, 1));
  expander->MouseUp(inside);
  EXPECT_TRUE(expander->Value());
  EXPECT_FALSE(first->IsHidden());
  EXPECT_FALSE(second->IsHidden());
  EXPECT_EQ(1, peer.DS_IntegerData());
  std::vector<BMessage> got = Received();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(uint32('expd'), got[0].what);
  bool value = false;
  EXPECT_EQ(B_OK, got[0].FindBool("Value", &value));
  EXPECT_TRUE(value);
  void* source = nullptr;
  EXPECT_EQ(B_OK, got[0].FindPointer("Source", &source));
  EXPECT_EQ(expander, source);

  Layout();
  DrawAll();
  EXPECT_TRUE(Shows(open, IconAt(expander, iconSize.y)));
  EXPECT_GT(first->Frame().top, expander->Frame().bottom);

  // Folding again replaces the fields rather than adding to them.
  expander->Switch();
  got = Received();
  ASSERT_EQ(2u, got.size());
  int32 count = 0;
  type_code type = 0;
  ASSERT_EQ(B_OK, got[1].GetInfo("Value", &type, &count));
  EXPECT_EQ(1, count);
  EXPECT_EQ(B_OK, got[1].FindBool("Value", &value));
  EXPECT_FALSE(value);
  EXPECT_EQ(0, peer.DS_IntegerData());
  EXPECT_TRUE(first->IsHidden());
}

TEST_F(QVGroupsTest, PeerFoldsAndOpensTheExpanderWithoutAMessage)
{
  auto* expander = new QVGroupExpander("shared fold", 0);
  fRoot->AddChild(expander, nullptr);
  QVControl* target = Leaf(fRoot, 40, 10);
  expander->AddTarget(target);
  expander->SetMessage('expd');
  expander->SetTarget(&fCatcher, fLooper);
  QVDataSubscriber peer("shared fold", 0);
  Layout();
  ASSERT_TRUE(expander->Value());
  ASSERT_FALSE(target->IsHidden());

  peer.DS_SetIntegerData(0);
  EXPECT_FALSE(expander->Value());
  EXPECT_TRUE(target->IsHidden());
  peer.DS_SetIntegerData(7);
  EXPECT_TRUE(expander->Value());
  EXPECT_FALSE(target->IsHidden());
  // A value of another kind leaves it alone.
  peer.DS_SetFloatData(0.0);
  EXPECT_TRUE(expander->Value());
  EXPECT_TRUE(Received().empty());
}

TEST_F(QVGroupsTest, SpaceBarSwitchesOnlyWithoutModifiers)
{
  auto* expander = new QVGroupExpander("space", 0);
  fRoot->AddChild(expander, nullptr);
  QVControl* target = Leaf(fRoot, 40, 10);
  expander->AddTarget(target);
  Layout();
  const char space[] = " ";

  for (uint32 held : {uint32(B_SHIFT_KEY), uint32(B_COMMAND_KEY), uint32(B_CONTROL_KEY)}) {
    expander->KeyDown(space, held, 0);
    EXPECT_TRUE(expander->Value()) << "modifiers " << held;
  }
  const char letter[] = "x";
  EXPECT_FALSE(expander->KeyDown(letter, 0, 0));
  EXPECT_TRUE(expander->Value());

  EXPECT_TRUE(expander->KeyDown(space, 0, 0));
  EXPECT_FALSE(expander->Value());
  EXPECT_TRUE(target->IsHidden());
  // Caps lock is no reason to refuse.
  EXPECT_TRUE(expander->KeyDown(space, B_CAPS_LOCK, 0));
  EXPECT_TRUE(expander->Value());

  // The focus shows in the frame state.
  fContainer->QVMakeFocus(expander);
  EXPECT_NE(0u, expander->FrameState() & QV_STATE_FOCUSED);
  fContainer->QVMakeFocus(nullptr);
  EXPECT_EQ(0u, expander->FrameState() & QV_STATE_FOCUSED);

  // A disabled expander takes neither keys nor clicks.
  expander->SetEnabled(false, false);
  expander->KeyDown(space, 0, 0);
  QVPoint<int32> inside(expander->Frame().left + 2, expander->Frame().top + 2);
  EXPECT_FALSE(expander->MouseDown(inside, B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_TRUE(expander->Value());
}

TEST_F(QVGroupsTest, ExpanderWithoutTargetsDrawsNoIconButSwitches)
{
  auto* expander = new QVGroupExpander("lonely", 0);
  fRoot->AddChild(expander, nullptr);
  auto* other = new QVGroupExpander("other", 0);
  fRoot->AddChild(other, nullptr);
  other->AddTarget(Leaf(fRoot, 40, 10));
  Layout();
  DrawAll();
  QVPoint<int32> size = QVIconManager::Size("GroupExpander", QV_ICON_SELECTED);
  ASSERT_GT(size.x, 0);
  ASSERT_GE(expander->BackgroundPen(), 0);
  const rgb_color background = qv_preferences->Color(expander->BackgroundPen()).RGBColor();

  auto iconPixels = [&](QVGroupExpander* gadget) {
    int32 differing = 0;
    QVPoint<int32> at = IconAt(gadget, size.y);
    for (int32 y = at.y; y < at.y + size.y; y++)
      for (int32 x = at.x; x < at.x + size.x; x++)
        if (!Same(Pixel(x, y), background)) differing++;
    return differing;
  };
  EXPECT_GT(iconPixels(other), 0);
  EXPECT_EQ(0, iconPixels(expander));

  expander->Switch();
  EXPECT_FALSE(expander->Value());
  EXPECT_TRUE(expander->KeyDown(" ", 0, 0));
  EXPECT_TRUE(expander->Value());
}

TEST_F(QVGroupsTest, ExpanderSizes)
{
  fRoot->SetOrientation(0);
  fRoot->SetFollowMode(0);  // every child keeps its own height
  auto* expander = new QVGroupExpander("sizes", 0);
  expander->SetLabel("Details", false);
  expander->SetWeight(QVPoint<int32>(0, 0));
  fRoot->AddChild(expander, nullptr);
  auto* fixed = new QVGroupExpanderFixedSize("fixed", 0);
  fixed->SetLabel("Details", false);
  fRoot->AddChild(fixed, nullptr);
  // A filler that takes the rest of the width.
  Leaf(fRoot, 10, 10)->SetOrientation(1);
  Layout();

  const QVPoint<int32> label = fRoot->StringSize("Details", nullptr, nullptr);
  const QVPoint<int32> icon = QVIconManager::Size("GroupExpander", QV_ICON_NORMAL);
  // One pixel of focus frame on each side; the label starts 20 pixels into
  // the inner area, and the expander at its minimum width shows all of it.
  const QVRect<int32> frame = expander->Frame();
  EXPECT_EQ(2 + std::max(20, icon.x) + label.x, frame.PixelWidth());
  EXPECT_EQ(2 + std::max(label.y, icon.y), frame.PixelHeight());
  const QVRect<int32> inner = expander->CutFrame(frame);
  EXPECT_LE(inner.left + 20 + label.x - 1, inner.right);

  // The fixed form grows no wider than its title line.
  EXPECT_EQ(QVPoint<int32>(label.x + 32, label.y + 4), fixed->MaxSize());
  EXPECT_EQ(QVGroup::kMaxExtent, expander->MaxSize().x);
  EXPECT_STREQ("Group", expander->GadgetType());
}

// An open group laid out 40 pixels long along its axis while its children
// need 300: the children keep their sizes and leave no ink outside it.
class OpenGroupTest : public QVGroupsTest, public ::testing::WithParamInterface<int32> {};

TEST_P(OpenGroupTest, SmallerThanItsChildrenAndClipsThem)
{
  const int32 orientation = GetParam();
  const bool vertical = orientation == 1;
  fRoot->SetOrientation(orientation);
  fRoot->SetBackgroundPen(QV_PEN_NONE);  // the root paints nothing of its own
  auto* open = new QVOpenGroup("open", 0);
  open->SetOrientation(orientation);
  open->SetUserMaxSize(vertical ? QVPoint<int32>(QVGroup::kMaxExtent, 39)
                                : QVPoint<int32>(39, QVGroup::kMaxExtent));
  fRoot->AddChild(open, nullptr);
  // Outlined children: the outline is drawn over the whole frame, so only
  // the clip keeps it inside the group.
  QVControl* first = Leaf(open, vertical ? 30 : 148, vertical ? 148 : 30, QV_FRAME_OUTLINED);
  Leaf(open, vertical ? 30 : 148, vertical ? 148 : 30, QV_FRAME_OUTLINED);
  Layout();

  const QVRect<int32> frame = open->Frame();
  EXPECT_EQ(39, vertical ? frame.Height() : frame.Width());
  EXPECT_EQ(147, vertical ? first->Frame().Height() : first->Frame().Width());
  // Along the axis the children start at the group's start.
  EXPECT_EQ(vertical ? frame.top : frame.left,
            vertical ? first->Frame().top : first->Frame().left);
  EXPECT_EQ(0, vertical ? open->CurrentMinSize().y : open->CurrentMinSize().x);

  DrawAll();
  int32 inside = 0;
  int32 outside = 0;
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      if (Same(Pixel(x, y), kWhite)) continue;
      if (frame.Contains(QVPoint<int32>(x, y)))
        inside++;
      else
        outside++;
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(0, outside);
  // The first child's outline shows where it crosses the group.
  EXPECT_TRUE(Same(qv_preferences->Color(QV_PEN_DARK).RGBColor(),
                   Pixel(first->Frame().left, first->Frame().top + 20)));
}

INSTANTIATE_TEST_SUITE_P(Orientations, OpenGroupTest, ::testing::Values(0, 1));

TEST_F(QVGroupsTest, OpenGroupKeepsTheOtherAxisAndItsBorder)
{
  auto* open = new QVOpenGroup("open", 0);
  open->SetOrientation(1);
  open->SetBorder(QVRect<int32>(2, 3, 4, 5));
  open->SetUserMinSize(QVPoint<int32>(0, 4));
  fRoot->AddChild(open, nullptr);
  Leaf(open, 50, 200);
  Layout();
  // Along y only the border counts; across, the children still do.
  EXPECT_EQ(QVPoint<int32>(2 + 4 + 49, 3 + 5), open->CurrentMinSize());
  EXPECT_EQ(QVGroup::kMaxExtent, open->CurrentMaxSize().y);
  EXPECT_EQ(0x11, open->Alignment());

  // Empty, it needs only its user minimum.
  auto* empty = new QVOpenGroup("empty", 0);
  empty->SetUserMinSize(QVPoint<int32>(4, 0));
  fRoot->AddChild(empty, nullptr);
  Layout();
  EXPECT_EQ(4, empty->CurrentMinSize().x);
}

TEST_F(QVGroupsTest, TitleGroupMakesRoomForItsTitle)
{
  WriteFile(kSettings, "QV_FONT_TITLE = Swis721 BT,Bold,12\n");
  delete qv_preferences;
  qv_preferences = new QVPreferences();
  ASSERT_EQ(12.0f, qv_preferences->Font(QV_FONT_TITLE).Size());

  auto* title = new QVTitleGroup("title", 0);
  title->SetLabel("Options", false);
  title->SetUserMaxSize(QVPoint<int32>(150, 80));
  fRoot->AddChild(title, nullptr);
  Layout();
  EXPECT_STREQ("Group", title->GadgetType());
  EXPECT_GE(title->Border().top, 16);
  EXPECT_GE(title->CurrentMinSize().y, 27);
  EXPECT_EQ(6, title->Border().left);
  // The custom frame: the title's height plus 4 on top, 2 elsewhere.
  const int32 h = title->Border().top - 4;
  EXPECT_EQ(QVRect<int32>(2, h + 4, 2, 2), title->FrameRect());

  DrawAll();
  const QVRect<int32> f = title->Frame();
  const rgb_color background = qv_preferences->Color(title->BackgroundPen()).RGBColor();
  const rgb_color groove = qv_preferences->Color(QV_PEN_HALFDARK).RGBColor();
  const int32 line = f.top + h / 2;
  // The groove's top edge runs through the middle of the title, cleared
  // behind it.
  EXPECT_TRUE(Same(groove, Pixel(f.left + 3, line)));
  EXPECT_TRUE(Same(groove, Pixel(f.right - 3, line)));
  EXPECT_TRUE(Same(background, Pixel(f.left + 7, line)));
  EXPECT_TRUE(Same(groove, Pixel(f.left, f.bottom - 5)));
  // The title is drawn in the cleared box (its upper half is above the
  // groove).
  int32 ink = 0;
  for (int32 y = f.top; y < line; y++)
    for (int32 x = f.left + 9; x < f.right - 4; x++)
      if (!Same(Pixel(x, y), background) && !Same(Pixel(x, y), groove)) ink++;
  EXPECT_GT(ink, 0);
  // Above the groove, outside the title, only the background.
  EXPECT_TRUE(Same(background, Pixel(f.right - 2, f.top)));
}

// The expander in a real window on the headless display: the container lays
// it out, turns an injected click into its mouse-down and mouse-up, and
// hands it the keys while it has the focus.
class ExpanderWindowTest : public WindowFixture {
protected:
  static constexpr int32 kWidth = 240;
  static constexpr int32 kHeight = 160;

  ExpanderWindowTest() : WindowFixture("expander", "target") {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;

    // The tree is complete before the window shows: its first layout is the
    // one the container runs when it is attached.
    auto* root = new QVControl("root", 0);
    root->SetOrientation(1);
    fExpander = new QVGroupExpander("window expander", 0);
    fExpander->SetLabel("Details", false);
    fExpander->SetMessage('expd');
    fExpander->SetTarget(&fCatcher, fLooper);
    root->AddChild(fExpander, nullptr);
    fFirst = Leaf(root, 60, 20);
    fSecond = Leaf(root, 60, 20);
    fExpander->SetValue(false);
    fExpander->AddTarget(fFirst);
    fExpander->AddTarget(fSecond);
    OpenWindow(QVRect<int32>(100, 100, 100 + kWidth - 1, 100 + kHeight - 1), "expander", root);
  }

  // Whether the window shows the opaque pixels of the icon where the
  // expander draws it (the container fills the window from its corner).
  bool ShowsIcon(qv_icon_state state)
  {
    QVPoint<int32> size(0, 0);
    QVRaster* icon = QVIconManager::GetIcon("GroupExpander", size, state);
    if (icon == nullptr) return false;
    QVPoint<int32> at(0, 0);
    InWindow([&] { at = IconAt(fExpander, size.y); });
    for (int32 y = 0; y < icon->Height(); y++) {
      for (int32 x = 0; x < icon->Width(); x++) {
        rgb_color expected = RasterPixel(icon, x, y);
        if (expected.alpha != 255) continue;
        if (!Same(expected, PixelProbe::WindowPixel(fWindow, at.x + x, at.y + y))) return false;
      }
    }
    return true;
  }

  size_t MessageCount() { return fCatcher.Messages().size(); }

  QVGroupExpander* fExpander = nullptr;
  QVControl* fFirst = nullptr;
  QVControl* fSecond = nullptr;
};

TEST_F(ExpanderWindowTest, ClickAndSpaceBarFoldAndOpen)
{
  QVRect<int32> frame;
  InWindow([&] {
    EXPECT_TRUE(fFirst->IsHidden());
    EXPECT_TRUE(fSecond->IsHidden());
    frame = fExpander->Frame();
  });
  EXPECT_TRUE(ShowsIcon(QV_ICON_NORMAL));

  EventInjector input(fWindow);
  const BPoint middle((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  ASSERT_EQ(B_OK, input.Click(middle));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(WaitForCondition([&] { return MessageCount() == 1; }));
  ASSERT_TRUE(input.Sync());
  InWindow([&] {
    EXPECT_TRUE(fExpander->Value());
    EXPECT_FALSE(fFirst->IsHidden());
    // Laid out again below the expander.
    EXPECT_GT(fFirst->Frame().top, fExpander->Frame().bottom);
    EXPECT_GT(fSecond->Frame().top, fFirst->Frame().bottom);
  });
  EXPECT_TRUE(ShowsIcon(QV_ICON_SELECTED));
  bool value = false;
  EXPECT_EQ(B_OK, fCatcher.Messages()[0].FindBool("Value", &value));
  EXPECT_TRUE(value);

  // With the focus, the space bar folds it again; with Shift it does not.
  InWindow([&] { fExpander->MakeFocus(true); });
  ASSERT_EQ(B_OK, input.PressKey(" ", B_SHIFT_KEY));
  ASSERT_TRUE(input.Sync());
  ASSERT_EQ(B_OK, input.PressKey(" "));
  ASSERT_TRUE(WaitForCondition([&] { return MessageCount() == 2; }));
  ASSERT_TRUE(input.Sync());
  InWindow([&] {
    EXPECT_FALSE(fExpander->Value());
    EXPECT_TRUE(fFirst->IsHidden());
    EXPECT_NE(0u, fExpander->FrameState() & QV_STATE_FOCUSED);
  });
  EXPECT_TRUE(ShowsIcon(QV_ICON_NORMAL));
  EXPECT_EQ(2u, MessageCount());
}

}  // namespace
