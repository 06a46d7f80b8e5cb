// The channel pickers and the HSV picker: rows kept in step, fields clamped,
// the colour bytes each picker changes and keeps, what they publish, and the
// hues the HSV picker shows.
#include <gtest/gtest.h>

#include "ColourTestHelpers.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVAlphaPicker.h"
#include "QVCMYKPicker.h"
#include "QVColorSlider.h"
#include "QVHSVPicker.h"
#include "QVRGBPicker.h"
#include "QVString.h"
#include "QVValueString.h"

namespace {

class QVColorPickersTest : public OffscreenGadgetFixture {
protected:
  // The picker handles a message of its child as the window loop would
  // hand it over.
  static void Deliver(QVControl* picker, uint32 code)
  {
    BMessage message(code);
    picker->MessageReceived(&message);
  }
};

TEST_F(QVColorPickersTest, RGBSliderEditKeepsTheOtherBytes)
{
  InvokeCounter<QVRGBPicker> picker(nullptr, 0);
  picker.SetColor(qv_color(10, 20, 30, 40));
  EXPECT_EQ(0, picker.fInvokes);
  const qv_color before = picker.Color();
  // The red knob dragged to ramp pixel 64: red 128 (128.50 truncated).
  picker.Slider(0)->SetValue(64 / 127.0f);
  Deliver(&picker, 'RSLD');
  EXPECT_EQ(1, picker.fInvokes);
  EXPECT_EQ(128, picker.Color().R());
  EXPECT_EQ(128, picker.Field(0)->IntegerValue());
  // Only red changed: the ink bytes are those of the last SetColor.
  EXPECT_EQ(before.C(), picker.Color().C());
  EXPECT_EQ(before.K(), picker.Color().K());
  // The green ramp now runs from (128, 0, 30) to (128, 255, 30).
  EXPECT_EQ(qv_color(128, 255, 30, 0).R(), picker.Slider(1)->MaxColor().R());
  EXPECT_EQ(255, picker.Slider(1)->MaxColor().G());
  EXPECT_EQ(0, picker.Slider(1)->MinColor().G());
}

TEST_F(QVColorPickersTest, FieldsAreClampedAndMoveTheirSlider)
{
  InvokeCounter<QVRGBPicker> picker(nullptr, 0);
  struct Case {
    const char* typed;
    int shown;
  };
  const Case cases[] = {{"300", 255}, {"-4", 0}, {"100+27", 127}};
  for (const Case& c : cases) {
    picker.Field(1)->SetText(c.typed, false);
    Deliver(&picker, 'GNUM');
    EXPECT_EQ(c.shown, picker.Field(1)->IntegerValue()) << c.typed;
    EXPECT_EQ(c.shown, picker.Color().G()) << c.typed;
    EXPECT_FLOAT_EQ(c.shown / 255.0f, picker.Slider(1)->Value()) << c.typed;
  }
  EXPECT_EQ(3, picker.fInvokes);
}

TEST_F(QVColorPickersTest, CMYKPickerDerivesRedGreenBlueAndPublishesEightBytes)
{
  InvokeCounter<QVCMYKPicker> picker("cmyk picker test", 0);
  EventLog peer("cmyk picker test");
  // Transparent black starts the black row at 255 and the others at 0.
  EXPECT_EQ(255, picker.Field(3)->IntegerValue());
  EXPECT_EQ(0, picker.Field(0)->IntegerValue());

  picker.SetColor(qv_color(200, 100, 50, 77));
  picker.Field(3)->SetText("255", false);
  Deliver(&picker, 'KNUM');
  EXPECT_EQ(0, picker.Color().R());
  EXPECT_EQ(0, picker.Color().G());
  EXPECT_EQ(0, picker.Color().B());
  EXPECT_EQ(77, picker.Color().A());
  qv_color published;
  ASSERT_EQ(0, peer.DS_RAWData(&published, sizeof(published)));
  EXPECT_EQ(picker.Color(), published);
  // Every other row's ramp is black from end to end now.
  EXPECT_EQ(0, picker.Slider(0)->MaxColor().R() | picker.Slider(0)->MinColor().G());
}

TEST_F(QVColorPickersTest, AlphaPickerChangesOnlyAlphaAndPublishesIt)
{
  InvokeCounter<QVAlphaPicker> picker("alpha picker test", 0);
  EventLog peer("alpha picker test");
  qv_color colour(26, 127, 229, 10);
  picker.SetColor(colour);
  EXPECT_EQ(10, picker.Field()->IntegerValue());
  picker.Field()->SetText("200", false);
  Deliver(&picker, 'ANUM');
  colour.SetRGBA(26, 127, 229, 200);
  EXPECT_EQ(colour, picker.Color());
  EXPECT_EQ(200, peer.DS_IntegerData());
  EXPECT_EQ(1, picker.fInvokes);
}

TEST_F(QVColorPickersTest, HSVPickerShowsHueInDegreesAndLevels)
{
  InvokeCounter<QVHSVPicker> picker(nullptr, 0);
  struct Case {
    qv_color colour;
    int hue;
    const char* saturation;
    const char* brightness;
  };
  const Case cases[] = {{qv_color(255, 0, 0, 255), 0, "1", "1"},
                        {qv_color(255, 0, 255, 255), 299, "1", "1"},
                        {qv_color(255, 255, 0, 255), 60, "1", "1"},
                        {qv_color(0, 255, 0, 255), 120, "1", "1"},
                        {qv_color(0, 255, 255, 255), 180, "1", "1"},
                        {qv_color(0, 0, 255, 255), 240, "1", "1"},
                        {qv_color(128, 128, 128, 9), 0, "0", "0.5"}};
  for (const Case& c : cases) {
    picker.SetColor(c.colour);
    EXPECT_EQ(c.hue, picker.HueField()->IntegerValue());
    EXPECT_STREQ(c.saturation, picker.SaturationField()->Text());
    EXPECT_STREQ(c.brightness, picker.BrightnessField()->Text());
    const qv_color back = picker.Color();
    EXPECT_EQ(c.colour.A(), back.A());
    EXPECT_NEAR(c.colour.R(), back.R(), 1);
    EXPECT_NEAR(c.colour.G(), back.G(), 1);
    EXPECT_NEAR(c.colour.B(), back.B(), 1);
  }
  EXPECT_EQ(0, picker.fInvokes);
  // The ramps follow: the brightness ramp of grey is grey throughout.
  EXPECT_EQ(0.0f, picker.BrightnessSlider()->fixedSaturation);
}

TEST_F(QVColorPickersTest, HSVFieldsClampAndTheHueOfAFullCircleIsRed)
{
  InvokeCounter<QVHSVPicker> picker(nullptr, 0);
  picker.SetColor(qv_color(0, 0, 255, 255));
  picker.HueField()->SetText("400", false);
  Deliver(&picker, 'HNUM');
  EXPECT_EQ(360, picker.HueField()->IntegerValue());
  EXPECT_EQ(1.0f, picker.HueSlider()->Value());
  EXPECT_EQ(qv_color(255, 0, 0, 255), picker.Color());
  picker.SaturationField()->SetText("2", false);
  Deliver(&picker, 'SNUM');
  EXPECT_STREQ("1", picker.SaturationField()->Text());
  picker.BrightnessField()->SetText("-0.5", false);
  Deliver(&picker, 'VNUM');
  EXPECT_STREQ("0", picker.BrightnessField()->Text());
  EXPECT_EQ(0.0f, picker.BrightnessSlider()->Value());
  EXPECT_EQ(3, picker.fInvokes);
}

TEST_F(QVColorPickersTest, HSVSliderMovesRefreshTheOtherRamps)
{
  auto* picker = Place(new InvokeCounter<QVHSVPicker>(nullptr, 0), QVRect<int32>(0, 0, 230, 60));
  picker->SetColor(qv_color(255, 0, 0, 255));
  picker->HueSlider()->SetValue(0.5f);
  Deliver(picker, 'HSLD');
  EXPECT_EQ(180, picker->HueField()->IntegerValue());
  EXPECT_EQ(0.5f, picker->SaturationSlider()->fixedHue);
  EXPECT_EQ(0.5f, picker->BrightnessSlider()->fixedHue);
  EXPECT_EQ(1, picker->fInvokes);
  // The invocation carries no "Source" and publishes nothing.
  BMessage message('HSV0');
  picker->FillDataMessage(&message);
  EXPECT_TRUE(message.IsEmpty());
}

}  // namespace
