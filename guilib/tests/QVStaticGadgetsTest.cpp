// Static gadgets: labels, flexible labels, status texts, separators, boxes
// and pictures. Their sizes follow the text the fonts measure and the
// picture they hold; their drawing is checked on an off-screen bitmap, and
// a label's new text is checked to lay its window out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "DrawingFixture.h"
#include "Font.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "QVApplication.h"
#include "QVBox.h"
#include "QVContainer.h"
#include "QVFlexLabel.h"
#include "QVLabel.h"
#include "QVPicture.h"
#include "QVPreferences.h"
#include "QVRaster.h"
#include "QVSeparator.h"
#include "QVStatusText.h"
#include "QVView.h"
#include "QVWindow.h"
#include "ToolkitTestRoot.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

const char kSettings[] = "/boot/home/config/settings/Tessaline_settings";

struct TextMetrics {
  int32 width;
  int32 height;
  int32 ascent;
};

// A plain run measured as the toolkit measures it: the font with its
// regular-face bit cleared and bitmap spacing; the width of the bytes, the
// point size and nine tenths of the ascent, each truncated.
TextMetrics Measure(const char* text, const BFont& base)
{
  BFont font(base);
  font.SetFace(font.Face() & ~B_REGULAR_FACE);
  font.SetSpacing(B_BITMAP_SPACING);
  font_height height;
  font.GetHeight(&height);
  return TextMetrics{int32(font.StringWidth(text)), int32(font.Size()),
                     int32(0.9 * height.ascent)};
}

TextMetrics Measure(const char* text, qv_font font)
{
  return Measure(text, qv_preferences->Font(font));
}

// Keeps the layout requests of a gadget instead of passing them on, so that
// the container leaves the frames the tests give alone.
template <class Gadget>
class LayoutSpy : public Gadget {
public:
  LayoutSpy() : Gadget("spy", 0) {}
  void ResetLayout(bool force, bool refresh) override
  {
    fRequests.push_back(std::make_pair(force, refresh));
  }
  std::vector<std::pair<bool, bool>> fRequests;
};

// A 32-bit pixel word (alpha, red, green, blue) that differs at every
// position of a small image.
uint32 PatternWord(int32 x, int32 y)
{
  return 0xFF000000u | uint32(x * 7 + 3) << 16 | uint32(y * 13 + 5) << 8 | uint32(x + y * 3);
}

rgb_color PatternColor(int32 x, int32 y)
{
  uint32 word = PatternWord(x, y);
  return rgb_color{uint8(word >> 16), uint8(word >> 8), uint8(word), 255};
}

// Fills a raster of 4-byte pixels with the pattern, row by row.
void FillPattern(QVRaster* raster)
{
  auto* bits = static_cast<uint8*>(raster->Bits());
  ASSERT_NE(bits, nullptr);
  for (int32 y = 0; y < raster->Height(); y++) {
    auto* row = reinterpret_cast<uint32*>(bits + size_t(y) * raster->BytesPerRow());
    for (int32 x = 0; x < raster->Width(); x++) row[x] = PatternWord(x, y);
  }
}

// The drawing tests: a container attached to an off-screen bitmap large
// enough for a 100-pixel label, a root gadget filling it, and settings with
// fonts and pens chosen so that text is easy to find: blue text, red
// disabled text, on white.
class StaticGadgetsTest : public ToolkitTestRoot {
protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 60;

  void SetUp() override
  {
    ToolkitTestRoot::SetUp();
    WriteFile(kSettings,
              "QV_PEN_BG_LOW = 255,255,255,255\n"
              "QV_PEN_TEXT = 0,0,255,255\n"
              "QV_PEN_DISABLEDTEXT = 255,0,0,255\n"
              "QV_FONT_NORMAL = Swis721 BT,Bold,12\n"
              "QV_FONT_FIXED = Courier10 BT,Roman,16\n");
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    ASSERT_NO_FATAL_FAILURE(AttachContainer(kWidth, kHeight, &fBitmap, &fContainer));
    fRoot = new QVControl("root", 0);
    fRoot->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fRoot->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fContainer->SetContent(fRoot);
    Clear();
  }

  void TearDown() override
  {
    fBitmap.reset();  // deletes the container and its gadgets
    delete qv_preferences;
    qv_preferences = nullptr;
    ToolkitTestRoot::TearDown();
  }

  // Adds `gadget` to the root, sets it up as a layout would and places it
  // at `frame`, clipped to it.
  template <class Gadget>
  Gadget* Place(Gadget* gadget, QVRect<int32> frame)
  {
    fRoot->AddChild(gadget, nullptr);
    gadget->RenderSetup(false);
    gadget->SetFrame(frame);
    gadget->SetClipRect(frame);
    return gadget;
  }

  void Draw(QVControl* gadget)
  {
    Clear();
    ASSERT_TRUE(gadget->Lock());
    gadget->Draw(gadget->Frame());
    gadget->Unlock();
  }

  void Clear()
  {
    fBitmap->Lock();
    fContainer->PushState();
    fContainer->SetHighColor(rgb_color{255, 255, 255, 255});
    fContainer->FillRect(fContainer->Bounds());
    fContainer->PopState();
    fBitmap->Unlock();
  }

  rgb_color Pixel(int x, int y) const { return PixelProbe::BitmapPixel(fBitmap.get(), x, y); }

  std::vector<rgb_color> Snapshot() const
  {
    std::vector<rgb_color> pixels;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) pixels.push_back(Pixel(x, y));
    return pixels;
  }

  static bool Same(rgb_color a, rgb_color b) { return PixelProbe::SameColor(a, b); }
  static bool White(rgb_color c) { return Same(c, rgb_color{255, 255, 255, 255}); }
  // Ink of the text pen (blue) and of the disabled-text pen (red), also
  // where the edges of the glyphs blend it with the white background.
  static bool Bluish(rgb_color c) { return c.blue > c.red + 40; }
  static bool Reddish(rgb_color c) { return c.red > c.blue + 40; }

  int Count(const std::function<bool(rgb_color)>& test) const
  {
    int n = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        if (test(Pixel(x, y))) n++;
    return n;
  }

  // The first column with a pixel that is not white; -1 when none.
  int LeftmostInk() const
  {
    for (int x = 0; x < kWidth; x++)
      for (int y = 0; y < kHeight; y++)
        if (!White(Pixel(x, y))) return x;
    return -1;
  }

  std::unique_ptr<BBitmap> fBitmap;
  QVContainer* fContainer = nullptr;  // owned by the bitmap
  QVControl* fRoot = nullptr;
};

TEST_F(StaticGadgetsTest, KindsFramesAndBackgrounds)
{
  // The text gadgets and the picture take their parent's background at
  // setup, whatever they were given before; the box follows its parent
  // while it asks to (its initial pen); the separator has none of its own.
  fRoot->SetBackgroundPen(QV_PEN_BG_MED);
  struct Row {
    QVControl* gadget;
    const char* type;
    qv_frame_type frame;
    bool givenOwnBackground;
    qv_pen background;  // after setup
  } rows[] = {
      {new QVLabel("label", 0), "Label", QV_FRAME_NONE, true, QV_PEN_BG_MED},
      {new QVFlexLabel("flex", 0), "Label", QV_FRAME_NONE, true, QV_PEN_BG_MED},
      {new QVStatusText("status", 0), "Group", QV_FRAME_THIN_SUNKEN, true, QV_PEN_BG_MED},
      {new QVSeparator("separator", 0), "Separator", QV_FRAME_THIN_RAISED, false, QV_PEN_NONE},
      {new QVBox("box", 0), "Group", QV_FRAME_NONE, false, QV_PEN_BG_MED},
      {new QVPicture("picture", 0), "Bitmap", QV_FRAME_NONE, true, QV_PEN_BG_MED},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.type);
    fRoot->AddChild(row.gadget, nullptr);
    if (row.givenOwnBackground) row.gadget->SetBackgroundPen(QV_PEN_BG_EDIT);
    row.gadget->RenderSetup(false);
    EXPECT_STREQ(row.type, row.gadget->GadgetType());
    EXPECT_EQ(row.frame, row.gadget->FrameType());
    EXPECT_EQ(row.background, row.gadget->BackgroundPen());
  }
  // The separator is drawn pressed: a sunken line.
  EXPECT_EQ(QV_STATE_DOWN, rows[3].gadget->FrameState());
  EXPECT_EQ(1, static_cast<QVFlexLabel*>(rows[1].gadget)->Alignment());
}

TEST_F(StaticGadgetsTest, LabelIsItsTextSizePlusTwo)
{
  auto* label = new QVLabel("label", 0);
  label->SetLabel("Name:", false);
  Place(label, QVRect<int32>(0, 0, 59, 19));
  TextMetrics text = Measure("Name:", QV_FONT_NORMAL);
  ASSERT_GT(text.width, 0);
  EXPECT_EQ(QVPoint<int32>(text.width + 2, text.height + 2), label->MinSize());
  EXPECT_EQ(label->MinSize(), label->MaxSize());

  // The label's own style decides the measure.
  label->TextStyle()->font = QV_FONT_LARGE;
  label->RenderSetup(false);
  TextMetrics large = Measure("Name:", QV_FONT_LARGE);
  EXPECT_EQ(QVPoint<int32>(large.width + 2, large.height + 2), label->MaxSize());

  // A label never given a text shows the control's placeholder.
  auto* unnamed = Place(new QVLabel("unnamed", 0), QVRect<int32>(0, 20, 59, 39));
  EXPECT_EQ(Measure(QVControl::kUnnamedLabel, QV_FONT_NORMAL).width + 2, unnamed->MinSize().x);
}

TEST_F(StaticGadgetsTest, TextGadgetsDrawInTheTextOrDisabledTextPen)
{
  const rgb_color text = {0, 0, 255, 255};
  const rgb_color disabled = {255, 0, 0, 255};
  std::vector<QVControl*> gadgets = {new QVLabel("label", 0), new QVFlexLabel("flex", 0),
                                     new QVStatusText("status", 0)};
  int32 top = 0;
  for (QVControl* gadget : gadgets) {
    SCOPED_TRACE(gadget->Name());
    gadget->SetLabel("HIH", false);
    Place(gadget, QVRect<int32>(10, top, 109, top + 19));
    top += 20;
    for (bool enabled : {true, false, true}) {
      gadget->SetEnabled(enabled, false);
      Draw(gadget);
      rgb_color pen = enabled ? text : disabled;
      EXPECT_GT(Count([&](rgb_color c) { return Same(c, pen); }), 0) << enabled;
      EXPECT_EQ(0, Count(enabled ? Reddish : Bluish)) << enabled;
    }
  }
}

TEST_F(StaticGadgetsTest, ClickInvokesOnlyEnabledLabels)
{
  BLooper* looper = new BLooper("target");
  MessageCatcher catcher;
  looper->AddHandler(&catcher);
  looper->Run();
  std::vector<QVControl*> labels = {new QVLabel("label", 0), new QVFlexLabel("flex", 0)};
  uint32 what = 'lab0';
  for (QVControl* label : labels) {
    SCOPED_TRACE(label->Name());
    Place(label, QVRect<int32>(0, 0, 49, 19));
    label->SetMessage(what);
    label->SetTarget(&catcher, looper);
    EXPECT_TRUE(label->MouseDown(QVPoint<int32>(5, 5), 1, 1));
    label->SetEnabled(false, false);
    EXPECT_FALSE(label->MouseDown(QVPoint<int32>(5, 5), 1, 1));
    what++;
  }
  // Invoke delivers before it returns, so everything sent has been queued.
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_EQ((std::vector<uint32>{'lab0', 'lab1'}), catcher.Whats());
  ASSERT_TRUE(looper->Lock());
  looper->RemoveHandler(&catcher);
  looper->Quit();
}

TEST_F(StaticGadgetsTest, FlexibleLabelPlacesItsTextByAlignment)
{
  auto* flex = new QVFlexLabel("flex", 0);
  flex->SetLabel("MMMM", false);
  flex->SetFont(QV_FONT_FIXED);
  TextMetrics text = Measure("MMMM", QV_FONT_FIXED);
  ASSERT_EQ(40, text.width) << "the fixed font should give a 40-pixel text";
  Place(flex, QVRect<int32>(0, 10, 99, 10 + text.height + 1));
  EXPECT_EQ(QVPoint<int32>(42, text.height + 2), flex->MinSize());
  EXPECT_EQ(QVPoint<int32>(65536, text.height + 2), flex->MaxSize());

  // Left alignment starts the text at x = 1: the reference for the others,
  // so that the glyphs' own side bearings do not matter.
  flex->SetAlignment(1);
  Draw(flex);
  int left = LeftmostInk();
  ASSERT_GE(left, 1);
  const struct {
    int32 alignment;
    int start;  // -1: no text
  } cases[] = {{0, 31}, {1, 1}, {2, 60}, {3, -1}, {15, -1}, {0x12, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    flex->SetAlignment(c.alignment);
    Draw(flex);
    if (c.start < 0)
      EXPECT_EQ(-1, LeftmostInk());
    else
      EXPECT_EQ(left - 1 + c.start, LeftmostInk());
  }

  // A new text is measured at once, without a layout.
  flex->SetLabel("MMMMMMMM", false);
  EXPECT_EQ(82, flex->MinSize().x);
}

TEST_F(StaticGadgetsTest, StatusTextHeightAndCutText)
{
  TextMetrics text = Measure("Ready", QV_FONT_NORMAL);
  ASSERT_EQ(12, text.height);
  auto* status = new QVStatusText("status", 0);
  status->SetLabel("Ready", false);
  Place(status, QVRect<int32>(10, 10, 69, 27));
  EXPECT_EQ(QVPoint<int32>(8, 18), status->MinSize());
  EXPECT_EQ(QVPoint<int32>(65536, 18), status->MaxSize());
  // A later text, even of two lines, keeps the height of the last layout.
  status->SetLabel("two\nlines", false);
  EXPECT_EQ(18, status->MinSize().y);

  // The gadget may draw anywhere in the bitmap, yet a text longer than the
  // gadget stops at the frame's inner edge.
  status->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
  status->SetLabel("", false);
  Draw(status);
  std::vector<rgb_color> frameOnly = Snapshot();
  status->SetLabel("WWWWWWWWWWWWWWWWWWWWWWWW", false);
  Draw(status);
  std::vector<rgb_color> withText = Snapshot();
  QVRect<int32> inner(11, 11, 68, 26);
  int inked = 0;
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      bool inside = x >= inner.left && x <= inner.right && y >= inner.top && y <= inner.bottom;
      const rgb_color& before = frameOnly[y * kWidth + x];
      const rgb_color& after = withText[y * kWidth + x];
      if (inside)
        inked += Same(before, after) ? 0 : 1;
      else
        EXPECT_TRUE(Same(before, after)) << "ink at (" << x << "," << y << ")";
    }
  }
  EXPECT_GT(inked, 0);
}

TEST_F(StaticGadgetsTest, StatusTextShowsTagSequencesAsWritten)
{
  // A file name holding a font tag: taken as a tag, it would switch to the
  // 16-point fixed font, make the line taller and draw only "a.txt".
  const char* name = "<FONT=1>a.txt";
  TextMetrics literal = Measure(name, QV_FONT_NORMAL);
  auto* status = new QVStatusText("status", 0);
  status->SetLabel(name, false);
  Place(status, QVRect<int32>(5, 10, 154, 27));
  EXPECT_EQ(literal.height + 6, status->MinSize().y);

  Draw(status);
  int left = kWidth, right = -1;
  for (int y = 11; y <= 26; y++)
    for (int x = 6; x <= 153; x++)
      if (Bluish(Pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, left) << "no text drawn";
  // The ink spans the whole literal text, give or take the glyphs' side
  // bearings.
  EXPECT_NEAR(literal.width, right - left + 1, 4);
}

TEST_F(StaticGadgetsTest, SeparatorIsAsThickAsItsFrame)
{
  const struct {
    int32 orientation;
    QVPoint<int32> min;
    QVPoint<int32> max;
  } cases[] = {
      {1, QVPoint<int32>(2, 4), QVPoint<int32>(2, 65536)},
      {0, QVPoint<int32>(4, 2), QVPoint<int32>(65536, 2)},
      {2, QVPoint<int32>(4, 2), QVPoint<int32>(65536, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    auto* separator = Place(new QVSeparator("separator", 0), QVRect<int32>(0, 0, 9, 9));
    separator->SetOrientation(c.orientation);
    EXPECT_EQ(c.min, separator->MinSize());
    EXPECT_EQ(c.max, separator->MaxSize());
  }
}

TEST_F(StaticGadgetsTest, TextChangesAskForALayoutOnlyForTheFixedLabel)
{
  auto* label = new LayoutSpy<QVLabel>();
  auto* flex = new LayoutSpy<QVFlexLabel>();
  auto* status = new LayoutSpy<QVStatusText>();
  for (QVControl* gadget : std::vector<QVControl*>{label, flex, status})
    Place(gadget, QVRect<int32>(0, 0, 49, 19));
  for (bool redraw : {false, true}) {
    label->SetLabel("a longer text", redraw);
    flex->SetLabel("a longer text", redraw);
    status->SetLabel("a longer text", redraw);
  }
  EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}),
            label->fRequests);
  EXPECT_TRUE(flex->fRequests.empty());
  EXPECT_TRUE(status->fRequests.empty());
  // A NULL text keeps the old one.
  label->SetLabel(nullptr, false);
  EXPECT_STREQ("a longer text", label->Label());
}

TEST_F(StaticGadgetsTest, PictureKeepsACopyOfTheRaster)
{
  auto* picture = Place(new LayoutSpy<QVPicture>(), QVRect<int32>(5, 5, 36, 20));
  EXPECT_EQ(QVPoint<int32>(0, 0), picture->MinSize());

  // A frame away from the origin: the copy starts at (0, 0) all the same.
  auto* raster = new QVRaster(QVRect<int32>(100, 50, 131, 65));
  FillPattern(raster);
  picture->SetBitmap(raster);
  EXPECT_EQ(QVPoint<int32>(32, 16), picture->MinSize());
  EXPECT_EQ(QVPoint<int32>(32, 16), picture->MaxSize());
  EXPECT_EQ(QV_FRAME_NONE, picture->FrameType());
  EXPECT_EQ(1u, picture->fRequests.size());

  // The caller's raster changes and goes; the picture does not.
  std::fill_n(static_cast<uint8*>(raster->Bits()), raster->BitsLength(), 0);
  delete raster;
  Draw(picture);
  for (int32 y = 0; y < 16; y++)
    for (int32 x = 0; x < 32; x++)
      ASSERT_TRUE(Same(PatternColor(x, y), Pixel(5 + x, 5 + y))) << x << "," << y;
  EXPECT_TRUE(White(Pixel(37, 5)));

  picture->SetBitmap(static_cast<QVRaster*>(nullptr));
  EXPECT_EQ(QVPoint<int32>(0, 0), picture->MinSize());
  EXPECT_EQ(2u, picture->fRequests.size());
  Draw(picture);
  EXPECT_EQ(-1, LeftmostInk());
}

TEST_F(StaticGadgetsTest, PictureCopiesRowsOfEveryLength)
{
  // A platform bitmap whose rows are longer than its pixels: the copy
  // keeps each row in its place.
  auto* bitmap = new BBitmap(BRect(0, 0, 19, 9), 0, B_RGB32, 20 * 4 + 16);
  ASSERT_EQ(B_OK, bitmap->InitCheck());
  QVRaster padded(bitmap);
  ASSERT_TRUE(padded.IsValid());
  FillPattern(&padded);
  auto* picture = Place(new LayoutSpy<QVPicture>(), QVRect<int32>(0, 0, 19, 9));
  picture->SetBitmap(&padded);
  Draw(picture);
  for (int32 y = 0; y < 10; y++)
    for (int32 x = 0; x < 20; x++)
      ASSERT_TRUE(Same(PatternColor(x, y), Pixel(x, y))) << x << "," << y;

  // A raster of one byte a pixel cannot be drawn, but it is kept at its size
  // rather than stopping the program.
  QVRaster gray(QVRect<int32>(0, 0, 7, 3), nullptr, qv_color_space(1), kRasterInMemory);
  picture->SetBitmap(&gray);
  EXPECT_EQ(QVPoint<int32>(8, 4), picture->MinSize());
  Draw(picture);
}

TEST_F(StaticGadgetsTest, PictureFromFilesAndStreams)
{
  // A PNG made by the translators from a known bitmap.
  auto* source = new BBitmap(BRect(0, 0, 11, 6), B_RGB32);
  for (int32 y = 0; y < 7; y++) {
    auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(source->Bits()) +
                                          size_t(y) * source->BytesPerRow());
    for (int32 x = 0; x < 12; x++) row[x] = PatternWord(x, y);
  }
  BBitmapStream sourceStream(source);
  BMallocIO png;
  ASSERT_EQ(B_OK, BTranslatorRoster::Default()->Translate(&sourceStream, nullptr, nullptr, &png,
                                                          B_PNG_FORMAT));
  std::string bytes(static_cast<const char*>(png.Buffer()), png.BufferLength());
  WriteFile("/boot/home/picture.png", bytes);
  WriteFile("/boot/home/notes.txt", "not a picture at all\n");

  auto* picture = Place(new LayoutSpy<QVPicture>(), QVRect<int32>(3, 2, 14, 8));
  auto expectImage = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(QVPoint<int32>(12, 7), picture->MinSize());
    Draw(picture);
    for (int32 y = 0; y < 7; y++)
      for (int32 x = 0; x < 12; x++)
        ASSERT_TRUE(Same(PatternColor(x, y), Pixel(3 + x, 2 + y))) << x << "," << y;
  };
  picture->SetBitmap("/boot/home/picture.png");
  expectImage("file");
  BMemoryIO memory(bytes.data(), bytes.size());
  picture->SetBitmap(&memory);
  expectImage("stream");
  EXPECT_EQ(2u, picture->fRequests.size());

  // Whatever yields no image leaves an empty picture, also after a good one.
  std::string junk = "\x89PNG but nothing more";
  std::vector<std::function<void()>> failures = {
      [&] { picture->SetBitmap("/boot/home/missing.png"); },
      [&] { picture->SetBitmap("/boot/home/notes.txt"); },
      [&] { picture->SetBitmap(static_cast<const char*>(nullptr)); },
      [&] {
        BMemoryIO stream(junk.data(), junk.size());
        picture->SetBitmap(&stream);
      },
      [&] { picture->SetBitmap(static_cast<BPositionIO*>(nullptr)); },
  };
  for (size_t i = 0; i < failures.size(); i++) {
    SCOPED_TRACE(i);
    picture->SetBitmap("/boot/home/picture.png");
    ASSERT_EQ(QVPoint<int32>(12, 7), picture->MinSize());
    failures[i]();
    EXPECT_EQ(QVPoint<int32>(0, 0), picture->MinSize());
    Draw(picture);
    EXPECT_EQ(-1, LeftmostInk());
  }
}

// A label in a real window on the headless display: a longer text makes
// the window's container lay the label out again at its new size.
class StaticGadgetsWindowTest : public PlatformTest {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fScratch.IsValid());
    PlatformTest::SetUp();
  }

  BApplication* CreateApplication() override
  {
    return new QVApplication("application/x-vnd.Test-QVStaticGadgets", "QVStaticGadgetsTest");
  }

  ScratchRoot fScratch{"tessaline-static"};
};

TEST_F(StaticGadgetsWindowTest, NewLabelTextLaysTheWindowOutAgain)
{
  auto* root = new QVControl("root", 0);
  auto* label = new QVLabel("label", 0);
  label->SetLabel("Name:", false);
  root->AddChild(label, nullptr);
  root->AddChild(new QVBox("rest", 0), nullptr);
  QVWindow* window = root->CreateWindow(QVRect<int32>(40, 40, 339, 119), "labels",
                                        B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  window->Show();
  // Sizes are pixel counts: the label's frame is exactly as wide.
  auto labelWidth = [&] {
    if (!window->Lock()) return -1;
    QVRect<int32> frame = label->Frame();
    window->Unlock();
    return frame.right - frame.left + 1;
  };
  const int32 before = Measure("Name:", QV_FONT_NORMAL).width + 2;
  EXPECT_TRUE(WaitForCondition([&] { return labelWidth() == before; })) << labelWidth();

  const char* longer = "Full name of the sender:";
  ASSERT_TRUE(window->Lock());
  label->SetLabel(longer, false);
  window->Unlock();
  const int32 after = Measure(longer, QV_FONT_NORMAL).width + 2;
  ASSERT_GT(after, before);
  EXPECT_TRUE(WaitForCondition([&] { return labelWidth() == after; })) << labelWidth();

  ASSERT_TRUE(window->Lock());
  window->Quit();
}

}  // namespace
