// Combo list items in a shown window: the display of the shown item and its
// height, choosing by click and by the page keys with one message each,
// the click on the display that opens and closes the pop-up, and a display
// that lets go of an item its list removes or empties.
#include <gtest/gtest.h>

#include <string>

#include "ComboFixture.h"
#include "InterfaceDefs.h"
#include "PixelProbe.h"
#include "QVComboListItem.h"
#include "QVStringItem.h"

namespace {

const uint32 kChosen = 'clit';

// A row taller than the font asks for.
class TallItem : public QVStringItem {
public:
  TallItem() : QVStringItem("Tall") {}
  void RenderSetup(QVControl* target) override
  {
    QVStringItem::RenderSetup(target);
    SetHeight(30);
  }
};

class QVComboListItemTest : public ComboFixture {
protected:
  QVComboListItemTest() : ComboFixture("combo-list-items", "combo-item-catcher", kChosen) {}

  void Open(int32 rows = 4)
  {
    fCombo = new QVComboListItem(nullptr, 0);
    Fill(rows);
    ComboFixture::Open(fCombo, kChosen);
  }

  void Fill(int32 rows)
  {
    for (int32 i = 0; i < rows; i++) {
      std::string name = "Row " + std::to_string(i);
      fCombo->ListView()->AddItem(new QVStringItem(name.c_str()), -1, false);
    }
  }

  int32 ShownRow()
  {
    int32 row = -2;
    InWindow([&] {
      QVListItem* shown = fCombo->ListItem();
      row = shown == nullptr ? -1 : fCombo->ListView()->IndexOfItem(shown);
    });
    return row;
  }

  QVComboListItem* fCombo = nullptr;
};

TEST_F(QVComboListItemTest, NewComboShowsAnEmptyDisplayOneRowHigh)
{
  Open();
  QVRect<int32> display = FrameOf(fCombo->Display());
  EXPECT_EQ(17, display.bottom - display.top);
  InWindow([&] {
    EXPECT_STREQ("String", fCombo->GadgetType());
    EXPECT_EQ(nullptr, fCombo->ListItem());
  });
  rgb_color background = qv_preferences->Color(QV_PEN_BG_LIST).RGBColor();
  BPoint middle = Centre(display);
  EXPECT_TRUE(PixelProbe::SameColor(background, PixelProbe::WindowPixel(fWindow, middle.x, middle.y)));
}

TEST_F(QVComboListItemTest, ATallerItemGrowsTheComboAndNullClearsIt)
{
  Open();
  auto* tall = new TallItem();
  InWindow([&] {
    fCombo->ListView()->AddItem(tall, -1, false);
    fCombo->SetListItem(tall);
  });
  ASSERT_TRUE(SyncLooper(fWindow));
  QVRect<int32> display = FrameOf(fCombo->Display());
  EXPECT_EQ(29, display.bottom - display.top);
  InWindow([&] {
    EXPECT_EQ(tall, fCombo->ListItem());
    // Showing is not choosing.
    EXPECT_EQ(-1, fCombo->ListView()->CurrentSelection());
    fCombo->SetListItem(nullptr);
    EXPECT_EQ(nullptr, fCombo->ListItem());
  });
  EXPECT_EQ(0u, Sent());
}

TEST_F(QVComboListItemTest, ClickOnAHoveredRowChoosesItOnce)
{
  Open();
  BPoint display = Centre(FrameOf(fCombo->Display()));
  // A click on the display opens the pop-up, another one closes it.
  ASSERT_EQ(B_OK, fInput->Click(display));
  ASSERT_TRUE(WaitShown(true));
  ASSERT_EQ(B_OK, fInput->Click(display));
  ASSERT_TRUE(WaitShown(false));
  ASSERT_EQ(B_OK, fInput->Click(display));
  ASSERT_TRUE(WaitShown(true));

  BPoint row = RowPoint(2);
  ASSERT_EQ(B_OK, fPopUpInput->MouseMoved(row));
  ASSERT_EQ(B_OK, fPopUpInput->Click(row));
  // 'SELE', then 'ITEM', then the program's message.
  ASSERT_TRUE(SyncLooper(fPopUp));
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(1u, Sent());
  EXPECT_TRUE(WaitShown(false));
  EXPECT_EQ(2, ShownRow());
}

TEST_F(QVComboListItemTest, PageKeysOnTheDisplayStepWithOneMessageEach)
{
  Open(3);
  InWindow([&] { fCombo->Display()->MakeFocus(true); });
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_PAGE_DOWN)));
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(1u, Sent());
  EXPECT_EQ(0, ShownRow());
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_PAGE_UP)));
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_EQ(2u, Sent());
  EXPECT_EQ(2, ShownRow());
  InWindow([&] { EXPECT_TRUE(fCombo->FrameState() & QV_STATE_FOCUSED); });
}

TEST_F(QVComboListItemTest, PageKeysOnAnEmptyListDoNothing)
{
  Open(0);
  InWindow([&] { fCombo->Display()->MakeFocus(true); });
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_PAGE_DOWN)));
  ASSERT_EQ(B_OK, fInput->PressKey(std::string(1, B_PAGE_UP)));
  EXPECT_EQ(0u, Sent());
  EXPECT_EQ(-1, ShownRow());
}

TEST_F(QVComboListItemTest, RefillingTheListWhileItsItemIsShownNeverDrawsAFreedItem)
{
  Open(4);
  InWindow([&] { fCombo->SetListItem(fCombo->ListView()->ItemAt(1)); });
  ASSERT_EQ(1, ShownRow());
  // Programs refill the list each time it opens: empty it, free the rows,
  // add new ones, and the display is drawn again.
  InWindow([&] {
    // The first item of the chain MakeEmpty hands back takes the others.
    delete fCombo->ListView()->MakeEmpty(true);
    EXPECT_EQ(nullptr, fCombo->ListItem());
    Fill(4);
    fCombo->Display()->RedrawSelf();
  });
  // Removing the shown row alone does the same; other rows leave it shown.
  InWindow([&] {
    fCombo->SetListItem(fCombo->ListView()->ItemAt(2));
    delete fCombo->ListView()->RemoveItem(int32(0), true);
    EXPECT_NE(nullptr, fCombo->ListItem());
    QVListItem* shown = fCombo->ListItem();
    EXPECT_TRUE(fCombo->ListView()->RemoveItem(shown, true));
    delete shown;
    EXPECT_EQ(nullptr, fCombo->ListItem());
    fCombo->RedrawSelf();
  });
  rgb_color background = qv_preferences->Color(QV_PEN_BG_LIST).RGBColor();
  BPoint middle = Centre(FrameOf(fCombo->Display()));
  ASSERT_TRUE(SyncLooper(fWindow));
  EXPECT_TRUE(PixelProbe::SameColor(background, PixelProbe::WindowPixel(fWindow, middle.x, middle.y)));
}

}  // namespace
