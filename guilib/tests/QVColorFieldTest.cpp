// The colour field: its swatch, drops of colours, drags, the bound raw value
// and the link to the colour picker's shared value.
#include <gtest/gtest.h>

#include "ColourTestHelpers.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVColorField.h"
#include "QVColorPicker.h"
#include "QVDataRegistry.h"
#include "QVDataSubscriber.h"

namespace {

class QVColorFieldTest : public OffscreenGadgetFixture {
protected:
  InvokeCounter<QVColorField>* PlaceField(const char* attribute = nullptr)
  {
    return Place(new InvokeCounter<QVColorField>(attribute, 0), QVRect<int32>(10, 10, 31, 31));
  }
};

TEST_F(QVColorFieldTest, SwatchShowsTransparencyOverACheckerboard)
{
  auto* field = PlaceField();
  EXPECT_EQ(QVPoint<int32>(22, 22), field->MinSize());
  EXPECT_EQ(field->MinSize(), field->MaxSize());
  field->SetColor(qv_color(255, 255, 255, 255), false, false);
  for (int32 y = 0; y < 18; y += 5)
    for (int32 x = 0; x < 18; x += 5) EXPECT_EQ(0xFFFEFEFEu, RasterWord(field->Swatch(), x, y));
  field->SetColor(qv_color(0, 0, 0, 0), true, false);
  EXPECT_EQ(0x00FEFEFEu, RasterWord(field->Swatch(), 0, 0));
  EXPECT_EQ(0x00000000u, RasterWord(field->Swatch(), 6, 0));
  EXPECT_EQ(0x00FEFEFEu, RasterWord(field->Swatch(), 17, 17));
  EXPECT_EQ(0, field->fInvokes);
}

TEST_F(QVColorFieldTest, DropsPreferTheWholeColourAndIgnoreBadItems)
{
  auto* field = PlaceField();
  qv_color whole(10, 20, 30, 40);
  reinterpret_cast<uint8*>(&whole)[4] = 99;  // an ink byte of the sender's own
  const rgb_color plain = {200, 100, 50, 255};
  BMessage both('PSTE');
  both.AddData("color", B_RGB_COLOR_TYPE, &plain, sizeof(plain));
  both.AddData("RGBACMYK Color", 'QVRC', &whole, sizeof(whole));
  EXPECT_TRUE(field->MessageDropped(&both, QVPoint<int32>(12, 12)));
  EXPECT_EQ(whole, field->Color());

  BMessage only('PSTE');
  only.AddData("RGBColor", B_RGB_COLOR_TYPE, &plain, sizeof(plain));
  EXPECT_TRUE(field->MessageDropped(&only, QVPoint<int32>(12, 12)));
  EXPECT_EQ(qv_color(plain), field->Color());

  // An item of the wrong size is no colour: the drop goes to the picker
  // link, which without a data registry is refused.
  BMessage shortItem('PSTE');
  shortItem.AddData("RGBACMYK Color", 'QVRC', &plain, sizeof(plain));
  if (qv_registry == nullptr) EXPECT_FALSE(field->MessageDropped(&shortItem, QVPoint<int32>(12, 12)));
  EXPECT_EQ(qv_color(plain), field->Color());
  EXPECT_EQ(2, field->fInvokes);

  BMessage value('PSTE');
  value.AddData("Value", 'QVRC', &whole, sizeof(whole));
  field->MessageReceived(&value);
  EXPECT_EQ(whole, field->Color());
  EXPECT_EQ(3, field->fInvokes);
}

TEST_F(QVColorFieldTest, TrackingStartsOnPressAndEndsWithADragOrRelease)
{
  auto* field = PlaceField();
  field->DisableColorPanel(true);
  // A double click on a field whose panel is disabled still tracks.
  EXPECT_FALSE(field->MouseDown(QVPoint<int32>(15, 15), 1, 2));
  EXPECT_TRUE(field->IsTracking());
  EXPECT_FALSE(field->MouseMoved(QVPoint<int32>(15, 15), 1, nullptr));
  EXPECT_TRUE(field->IsTracking());
  EXPECT_TRUE(field->MouseMoved(QVPoint<int32>(16, 15), 1, nullptr));
  EXPECT_FALSE(field->IsTracking());
  field->MouseDown(QVPoint<int32>(15, 15), 1, 1);
  field->MouseUp(QVPoint<int32>(15, 15));
  EXPECT_FALSE(field->MouseMoved(QVPoint<int32>(20, 20), 1, nullptr));
  // Space with the panel disabled is swallowed, with Shift it is not ours.
  EXPECT_TRUE(field->KeyDown(" ", 0, 0));
  EXPECT_FALSE(field->KeyDown(" ", 0x1, 0));
  field->SetEnabled(false, false);
  EXPECT_FALSE(field->MouseDown(QVPoint<int32>(15, 15), 1, 1));
}

TEST_F(QVColorFieldTest, FollowsOnlyEightByteValuesOfItsBinding)
{
  auto* field = PlaceField("colour field test");
  QVDataSubscriber peer("colour field test", 0);
  const uint32 word = 0x01020304;
  peer.DS_SetRAWData(&word, sizeof(word), true);
  EXPECT_EQ(qv_color(255, 255, 255, 255), field->Color());
  const qv_color red(255, 0, 0, 255);
  peer.DS_SetRAWData(&red, sizeof(red), true);
  EXPECT_EQ(red, field->Color());
  EXPECT_EQ(0, field->fInvokes);
}

TEST_F(QVColorFieldTest, LinkingASecondFieldUnlinksTheFirst)
{
  // A stand-in for the picker: the server of the shared value.
  QVDataSubscriber picker(QVColorField::kPickerAttribute, 0x10000);
  auto* first = PlaceField();
  auto* second = PlaceField();
  const qv_color red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255);
  first->SetColor(red, false, true);
  qv_color shared;
  ASSERT_EQ(0, picker.DS_RAWData(&shared, sizeof(shared)));
  EXPECT_EQ(red, shared);
  second->SetColor(blue, false, true);
  ASSERT_EQ(0, picker.DS_RAWData(&shared, sizeof(shared)));
  EXPECT_EQ(blue, shared);

  // The picker changes the colour: only the linked field follows when it
  // handles its notice.
  picker.DS_SetRAWData(&green, sizeof(green), true);
  BMessage notice('cPAN');
  first->MessageReceived(&notice);
  second->MessageReceived(&notice);
  EXPECT_EQ(red, first->Color());
  EXPECT_EQ(green, second->Color());
  EXPECT_EQ(1, second->fInvokes);
}

TEST_F(QVColorFieldTest, TheOpenedPickerTakesTheKeys)
{
  // Opened from a field, the picker is the active window, so that Escape
  // reaches it at once; opened again while shown, it stays active.
  QVColorPicker* picker = QVColorField::ColorPicker();
  for (int round = 0; round < 2; round++) {
    QVColorField::ShowColorPicker();
    ASSERT_TRUE(picker->Lock());
    EXPECT_FALSE(picker->IsHidden());
    EXPECT_TRUE(picker->IsActive()) << round;
    picker->Unlock();
  }
  ASSERT_TRUE(picker->Lock());
  picker->Hide();
  picker->Unlock();
}

}  // namespace
