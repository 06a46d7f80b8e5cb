// Frames: insets of every type, the drawing of the frame types in their
// states as exact pixel maps, and the standard drawing of a gadget with its
// children and background.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DrawingFixture.h"

namespace {

// Pixel maps: one character a pixel, '.' untouched (white).
const std::map<char, qv_pen> kPens = {
    {'D', QV_PEN_DARK},  {'S', QV_PEN_SHINE},     {'H', QV_PEN_HALFDARK}, {'h', QV_PEN_HALFSHINE},
    {'M', QV_PEN_MARK},  {'B', QV_PEN_BG_LOW},    {'P', QV_PEN_PAINTDARK}, {'p', QV_PEN_PAINTSHINE},
};

// Tests draw through DrawOne or a gadget of their own and then read the surface back with Matches
// or Untouched. Nothing is cleared between two draws unless a test calls Clear, so several frames
// can share one map.
class QVFrameTest : public DrawingFixture {
protected:
  // Compares the pixels from (x0, y0) with the map.
  ::testing::AssertionResult Matches(int x0, int y0, const std::vector<std::string>& map)
  {
    // Only the area the map covers is compared. A map therefore needs spare '.' rows or columns
    // wherever a test must prove that nothing was drawn beyond the edge.
    for (size_t y = 0; y < map.size(); y++) {
      for (size_t x = 0; x < map[y].size(); x++) {
        char c = map[y][x];
        // '.' and 'X' are resolved before the table because they are no pens: 'X' is the colour 1,
        // 2, 3 that tests set as the background. Any other letter missing from kPens makes at()
        // throw, so a mistyped map fails instead of matching by chance.
        rgb_color expected = c == '.' ? rgb_color{255, 255, 255, 255}
                             : c == 'X' ? rgb_color{1, 2, 3, 255}
                                        : PenColor(kPens.at(c));
        rgb_color actual = Pixel(x0 + int(x), y0 + int(y));
        if (!Same(expected, actual))
          return ::testing::AssertionFailure()
                 << "pixel (" << x0 + x << "," << y0 + y << ") should be '" << c << "', is ("
                 << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue) << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Draws one frame with a full-size gadget of the root.
  void DrawOne(QVRect<int32> r, qv_frame_type type, qv_frame_state state)
  {
    // The painter is created on the first call and reused, so settings made on it between two
    // calls, such as the background colour, apply to the later draws. Rectangles include their
    // right and bottom pixel, hence the -1.
    if (fPainter == nullptr) fPainter = AddGadget(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    // A failed ASSERT leaves only this helper, not the calling test, which goes on and then fails
    // at its pixel comparison.
    ASSERT_TRUE(fPainter->Lock());
    fPainter->DrawFrame(r, type, state);
    fPainter->Unlock();
  }

  bool Untouched()
  {
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        if (!Same(Pixel(x, y), rgb_color{255, 255, 255, 255})) return false;
    return true;
  }

  // Null until the first DrawOne, so a test that wants to set up the painter itself must call
  // DrawOne before touching it.
  QVControl* fPainter = nullptr;
};

TEST_F(QVFrameTest, DefaultButtonGolden)
{
  // Corners 0 and 9 give ten pixels a side; the eleventh row and column of the map check that
  // nothing spills over. The outline takes two pixels and the bevel one, which leaves four by four
  // untouched and agrees with the inset of 3 expected in Insets.
  DrawOne(QVRect<int32>(0, 0, 9, 9), QV_FRAME_BUTTON, QV_STATE_DEFAULT);
  EXPECT_TRUE(Matches(0, 0,
                      {"DDDDDDDDDD.",
                       "DDDDDDDDDD.",
                       "DDSSSSSSDD.",
                       "DDS....HDD.",
                       "DDS....HDD.",
                       "DDS....HDD.",
                       "DDS....HDD.",
                       "DDSHHHHHDD.",
                       "DDDDDDDDDD.",
                       "DDDDDDDDDD.",
                       "..........."}));
}

TEST_F(QVFrameTest, ButtonStates)
{
  // Pressed, focused, not default: MARK outline, sunken bevel. Level 2
  // draws as up.
  DrawOne(QVRect<int32>(0, 0, 5, 5), QV_FRAME_BUTTON, QV_STATE_DOWN | QV_STATE_FOCUSED);
  // The two bevels are mirror images: the pressed button has H at the top and left and S at the
  // bottom and right, the header the reverse.
  DrawOne(QVRect<int32>(10, 0, 15, 5), QV_FRAME_HEADER, 2 | QV_STATE_DISABLED);
  EXPECT_TRUE(Matches(0, 0,
                      {"MMMMMM....HHHHHH",
                       "MHHHHM....HSSSSH",
                       "MH..SM....HS..HH",
                       "MH..SM....HS..HH",
                       "MHSSSM....HSHHHH",
                       "MMMMMM....HHHHHH"}));
}

TEST_F(QVFrameTest, BevelTypes)
{
  // The frames are four pixels wide with one free column between them, so one map checks them all
  // and their gaps. The pen of the top and left edges also owns the top right and bottom left
  // corners, as in "DDDD" over "DSSS".
  DrawOne(QVRect<int32>(0, 0, 3, 3), QV_FRAME_THIN_SUNKEN, 0);
  DrawOne(QVRect<int32>(5, 0, 8, 3), QV_FRAME_THIN_RAISED, QV_STATE_UP);
  DrawOne(QVRect<int32>(10, 0, 13, 3), QV_FRAME_THIN_RAISED, QV_STATE_DOWN);
  DrawOne(QVRect<int32>(15, 0, 18, 3), QV_FRAME_PAINT, 0);
  // Left and right edge fall on the same column, x = 20. The map wants D in all four rows, so the
  // S edge must not replace it.
  DrawOne(QVRect<int32>(20, 0, 20, 3), QV_FRAME_THIN_SUNKEN, 0);  // one pixel wide
  DrawOne(QVRect<int32>(22, 0, 25, 3), QV_FRAME_FLAT, QV_STATE_INSIDE);
  EXPECT_TRUE(Matches(0, 0,
                      {"DDDD.hhhh.DDDD.pppp.D.hhhh",
                       "D..S.h..D.D..h.p..P.D.h..H",
                       "D..S.h..D.D..h.p..P.D.h..H",
                       "DSSS.hDDD.Dhhh.pPPP.D.hHHH"}));
  // The second row of frames starts at y = 6, clear of the first one, which ends at y = 3. The map
  // below is anchored at (0, 6) to match.
  DrawOne(QVRect<int32>(0, 6, 5, 11), QV_FRAME_GROOVE, 0);
  DrawOne(QVRect<int32>(7, 6, 12, 11), QV_FRAME_FIELD, QV_STATE_FOCUSED);
  DrawOne(QVRect<int32>(14, 6, 19, 11), QV_FRAME_OUTLINED, 0);
  // This frame is lopsided: two columns on the left, D and S, but a single line on the other
  // sides. Its insets of 2, 1, 1, 1 in Insets follow from that.
  DrawOne(QVRect<int32>(21, 6, 26, 11), QV_FRAME_FIELD_BUTTON, 0);
  EXPECT_TRUE(Matches(0, 6,
                      {"HHHHHH.HHHHHH.DDDDDD.DSSSSS",
                       "Hhhhhh.HMMMMS.DSSSSD.DS...H",
                       "Hh..Hh.HM..MS.DS..HD.DS...H",
                       "Hh..Hh.HM..MS.DS..HD.DS...H",
                       "HhHHHh.HMMMMS.DSHHHD.DS...H",
                       "Hhhhhh.HSSSSS.DDDDDD.DSHHHH"}));
}

TEST_F(QVFrameTest, StatesThatDrawNothing)
{
  // The cases mix types that have no drawing with states for which a drawing type stays silent.
  // QV_FRAME_FLAT with QV_STATE_INSIDE alone does draw, as BevelTypes shows; the disabled bit is
  // what suppresses it here.
  struct Case {
    qv_frame_type type;
    qv_frame_state state;
  } cases[] = {
      {QV_FRAME_NONE, 0},          {QV_FRAME_BLANK, 0},
      {QV_FRAME_CUSTOM, 0},        {15, 0},
      {1000, 0},                   {QV_FRAME_FIELD, 2},
      {QV_FRAME_THIN_RAISED, 3},   {QV_FRAME_FLAT, QV_STATE_INSIDE | QV_STATE_DISABLED},
      {QV_FRAME_FLAT, QV_STATE_DOWN | QV_STATE_DISABLED},
  };
  for (const Case& c : cases) {
    DrawOne(QVRect<int32>(2, 2, 9, 9), c.type, c.state);
    // The surface is not cleared between cases, so one that draws makes all later ones fail too.
    // The first case reported is the one to look at.
    EXPECT_TRUE(Untouched()) << c.type << " " << c.state;
  }
}

TEST_F(QVFrameTest, FramesThatEraseWithABackground)
{
  // Type 12 at rest and type 9 without focus take the gadget's own
  // background; type 9 focused draws the MARK ring.
  DrawOne(QVRect<int32>(0, 0, 0, 0), QV_FRAME_NONE, 0);  // creates the painter
  // This must follow the DrawOne above, since fPainter is null before it. That call leaves no
  // pixels behind because QV_FRAME_NONE draws nothing.
  fPainter->SetBackgroundColor(1, 2, 3, 255);
  DrawOne(QVRect<int32>(0, 0, 3, 3), QV_FRAME_FLAT, 0);
  DrawOne(QVRect<int32>(5, 0, 8, 3), QV_FRAME_FOCUS, QV_STATE_FOCUSED);
  // The insides stay '.', so these types paint a ring one pixel wide and never fill the rectangle.
  EXPECT_TRUE(Matches(0, 0,
                      {"XXXX.MMMM",
                       "X..X.M..M",
                       "X..X.M..M",
                       "XXXX.MMMM"}));

  // A list frame of a gadget without a parent: BG_LOW ring, raised bevel.
  QVControl standalone(nullptr, fView, "standalone", 0);
  // DrawOne always goes through fPainter, so this gadget needs its own Lock and Unlock around
  // DrawFrame.
  ASSERT_TRUE(standalone.Lock());
  standalone.DrawFrame(QVRect<int32>(10, 0, 15, 5), QV_FRAME_LIST, 0);
  standalone.Unlock();
  EXPECT_TRUE(Matches(10, 0,
                      {"BBBBBB",
                       "BDDDDB",
                       "BD..SB",
                       "BD..SB",
                       "BDSSSB",
                       "BBBBBB"}));
}

TEST_F(QVFrameTest, Insets)
{
  QVControl* g = AddGadget(QVRect<int32>(0, 0, 9, 9));
  const QVRect<int32> r(10, 20, 30, 40);
  // The forms without a type argument work with the type set on the gadget. Adding the frame must
  // exactly undo cutting it for each number from 0 to 16, whatever the insets are.
  for (qv_frame_type t = 0; t <= 16; t++) {
    g->SetFrameType(t);
    EXPECT_EQ(r, g->AddFrame(g->CutFrame(r))) << t;
  }
  // Two pixels come off each side: 10 + 2 = 12 on the left, 30 - 2 = 28 on the right.
  EXPECT_EQ(QVRect<int32>(12, 22, 28, 38), g->CutFrame(r, QV_FRAME_BUTTON));
  // The default state widens the button's inset from 2 to 3 on each side. It stays set on the
  // gadget for the checks that follow.
  g->SetFrameState(QV_STATE_DEFAULT);
  EXPECT_EQ(QVRect<int32>(13, 23, 27, 37), g->CutFrame(r, QV_FRAME_BUTTON));
  EXPECT_EQ(QVRect<int32>(3, 3, 3, 3), g->FrameRect(QV_FRAME_HEADER));
  EXPECT_EQ(QVRect<int32>(2, 1, 1, 1), g->FrameRect(QV_FRAME_FIELD_BUTTON));
  // Negative right and bottom insets push those edges outwards when the frame is cut, so the
  // rectangle is shifted by one rather than shrunk.
  EXPECT_EQ(QVRect<int32>(1, 1, -1, -1), g->FrameRect(QV_FRAME_PAINT));
  EXPECT_EQ(r, g->CutFrame(r, 15));
  // Custom insets never set: the rectangle moves by one, keeping its size.
  EXPECT_EQ(QVRect<int32>(11, 21, 31, 41), g->CutFrame(r, QV_FRAME_CUSTOM));
  EXPECT_EQ(QVRect<int32>(9, 19, 29, 39), g->AddFrame(r, QV_FRAME_CUSTOM));
  g->SetCustomFrame(QVRect<int32>(4, 5, 6, 7));
  // Insets run left, top, right, bottom: 10 + 4, 20 + 5, 30 - 6 and 40 - 7.
  EXPECT_EQ(QVRect<int32>(14, 25, 24, 33), g->CutFrame(r, QV_FRAME_CUSTOM));
}

TEST_F(QVFrameTest, DrawWithoutChildren)
{
  QVControl* g = AddGadget(QVRect<int32>(0, 0, 5, 5));
  g->SetFrameType(QV_FRAME_THIN_SUNKEN);
  g->SetBackgroundColor(1, 2, 3, 255);
  ASSERT_TRUE(g->Lock());
  g->Draw(g->Frame());
  g->Unlock();
  EXPECT_TRUE(Matches(0, 0,
                      {"DDDDDD",
                       "DXXXXS",
                       "DXXXXS",
                       "DXXXXS",
                       "DXXXXS",
                       "DSSSSS"}));

  // Pen NONE: only the frame. Hidden: nothing at all.
  Clear(rgb_color{255, 255, 255, 255});
  // The pen replaces the colour set earlier, so the inside must now stay white although that
  // colour was never reset.
  g->SetBackgroundPen(QV_PEN_NONE);
  ASSERT_TRUE(g->Lock());
  g->Draw(g->Frame());
  g->Unlock();
  EXPECT_TRUE(Same(Pixel(2, 2), (rgb_color{255, 255, 255, 255})));
  EXPECT_TRUE(Same(Pixel(0, 0), PenColor(QV_PEN_DARK)));
  // The frame of the previous draw is still on the surface and would make Untouched fail.
  Clear(rgb_color{255, 255, 255, 255});
  g->Hide(true);
  g->Draw(g->Frame());
  EXPECT_TRUE(Untouched());
}

TEST_F(QVFrameTest, PointerInsideRedrawsTheFlatFrame)
{
  QVControl* g = AddGadget(QVRect<int32>(0, 0, 3, 3));
  g->SetFrameType(QV_FRAME_FLAT);
  g->SetBackgroundColor(1, 2, 3, 255);
  // No Lock or Draw appears here: MouseMoved itself must change the state and repaint the frame at
  // once.
  g->MouseMoved(QVPoint<int32>(1, 1), 0, nullptr);
  EXPECT_EQ(uint32(QV_STATE_INSIDE), g->FrameState());
  // The inside is still white although a background colour is set, so the change of state repaints
  // the frame only.
  EXPECT_TRUE(Matches(0, 0, {"hhhh", "h..H", "h..H", "hHHH"}));
  g->MouseMoved(QVPoint<int32>(1, 1), 1, nullptr);
  EXPECT_EQ(uint32(QV_STATE_INSIDE), g->FrameState());
  g->MouseMoved(QVPoint<int32>(9, 9), 2, nullptr);
  EXPECT_EQ(0u, g->FrameState());
  // The resting ring in the background colour has to cover every pixel of the bevel, or traces of
  // it would remain after the pointer has left.
  EXPECT_TRUE(Matches(0, 0, {"XXXX", "X..X", "X..X", "XXXX"}));
  // Whatever the redraws push on the clip stack must be popped again, so that no clip outlives
  // them.
  EXPECT_EQ(0, fContainer->ClipStack()->CountItems());
}

TEST_F(QVFrameTest, RedrawSelfSkipsHiddenGadgets)
{
  QVControl* g = AddGadget(QVRect<int32>(0, 0, 3, 3));
  g->SetBackgroundColor(1, 2, 3, 255);
  g->Hide(true);
  g->RedrawSelf();
  EXPECT_TRUE(Untouched());
  g->Hide(false);
  g->SetFrame(QVRect<int32>(0, 0, 3, 3));  // hiding clears the frame until the next layout
  g->RedrawSelf();
  EXPECT_TRUE(Matches(0, 0, {"XXXX.", "XXXX.", "XXXX.", "XXXX.", "....."}));
}

TEST_F(QVFrameTest, RowWithAHiddenChildFillsAroundTheOthers)
{
  QVControl* row = AddGadget(QVRect<int32>(0, 0, 20, 4));
  row->SetOrientation(0);
  row->SetBackgroundColor(1, 2, 3, 255);
  QVControl* kids[3];
  for (int i = 0; i < 3; i++) {
    // The children cover x = 1 to 5, 8 to 12 and 15 to 19. With the middle one hidden, the
    // background has to run unbroken from 6 to 14.
    kids[i] = AddGadget(QVRect<int32>(1 + 7 * i, 1, 5 + 7 * i, 3), row);
    // Without a background of their own the children leave white holes, which show any pixel the
    // parent paints over them.
    kids[i]->SetBackgroundPen(QV_PEN_NONE);
  }
  kids[1]->Hide(true);
  ASSERT_TRUE(row->Lock());
  row->Draw(row->Frame());
  row->Unlock();
  // Children untouched (pen NONE), everything else in the background.
  EXPECT_TRUE(Matches(0, 0,
                      {"XXXXXXXXXXXXXXXXXXXXX",
                       "X.....XXXXXXXXX.....X",
                       "X.....XXXXXXXXX.....X",
                       "X.....XXXXXXXXX.....X",
                       "XXXXXXXXXXXXXXXXXXXXX"}));
}

TEST_F(QVFrameTest, GroupWithEveryChildHiddenFillsItsInside)
{
  // Nothing of the hidden children may stay on screen: the group paints its
  // inside as a gadget without children does.
  QVControl* group = AddGadget(QVRect<int32>(0, 0, 5, 4));
  group->SetFrameType(QV_FRAME_THIN_SUNKEN);
  group->SetBackgroundColor(1, 2, 3, 255);
  // Both children lie at (1, 1) to (2, 2), inside the area that must come out filled.
  for (int i = 0; i < 2; i++) AddGadget(QVRect<int32>(1, 1, 2, 2), group)->Hide(true);
  ASSERT_TRUE(group->Lock());
  group->Draw(group->Frame());
  group->Unlock();
  EXPECT_TRUE(Matches(0, 0,
                      {"DDDDDD",
                       "DXXXXS",
                       "DXXXXS",
                       "DXXXXS",
                       "DSSSSS"}));
}

TEST_F(QVFrameTest, ManualLayoutFillsAroundChildrenThroughTheClip)
{
  QVControl* group = AddGadget(QVRect<int32>(0, 0, 9, 5));
  group->SetAutomaticLayout(false);
  group->SetFrameType(QV_FRAME_THIN_SUNKEN);
  group->SetBackgroundColor(1, 2, 3, 255);
  AddGadget(QVRect<int32>(2, 2, 4, 3), group)->SetBackgroundPen(QV_PEN_NONE);
  // This child spans the full inner height, y = 1 to 4, so the fill has to continue on its far
  // side, in the single column x = 8.
  AddGadget(QVRect<int32>(6, 1, 7, 4), group)->SetBackgroundPen(QV_PEN_NONE);
  ASSERT_TRUE(group->Lock());
  group->Draw(group->Frame());
  group->Unlock();
  EXPECT_TRUE(Matches(0, 0,
                      {"DDDDDDDDDD",
                       "DXXXXX..XS",
                       "DX...X..XS",
                       "DX...X..XS",
                       "DXXXXX..XS",
                       "DSSSSSSSSS"}));
  EXPECT_EQ(0, fContainer->ClipStack()->CountItems());
}

TEST_F(QVFrameTest, IncompleteGridStaysInsideIt)
{
  // Three children in two columns (a fourth, filler, would come with the
  // next layout): the cells of the last row must not reach for a child that
  // does not exist.
  QVControl* grid = AddGadget(QVRect<int32>(0, 0, 9, 9));
  grid->SetColumns(2);
  grid->SetOrientation(1);
  grid->SetBackgroundColor(1, 2, 3, 255);
  const QVRect<int32> frames[] = {QVRect<int32>(1, 1, 3, 3), QVRect<int32>(6, 1, 8, 3),
                                  QVRect<int32>(1, 6, 3, 8)};
  // With orientation 1 and two columns the children fill rows of two, so the third begins the
  // second row. The place to its right, x = 6 to 8 and y = 6 to 8, has no child and must still be
  // painted.
  for (const QVRect<int32>& f : frames) AddGadget(f, grid)->SetBackgroundPen(QV_PEN_NONE);
  ASSERT_TRUE(grid->Lock());
  grid->Draw(grid->Frame());
  grid->Unlock();
  EXPECT_TRUE(Matches(0, 0,
                      {"XXXXXXXXXX",
                       "X...XX...X",
                       "X...XX...X",
                       "X...XX...X",
                       "XXXXXXXXXX",
                       "XXXXXXXXXX",
                       "X...XXXXXX",
                       "X...XXXXXX",
                       "X...XXXXXX",
                       "XXXXXXXXXX"}));
}

}  // namespace
