// The font field: its description, its bound integer and float values, and
// the shared picker it opens, toggles and retargets, with two fields.
#include <gtest/gtest.h>

#include <string>

#include "Message.h"
#include "Messenger.h"
#include "QVDataSubscriber.h"
#include "QVFontPicker.h"
#include "QVListView.h"
#include "QVPopFont.h"
#include "QVStatusText.h"
#include "WindowFixture.h"

namespace {

constexpr uint32 kChanged = 'FFLD';

BFont MakeFont(const char* family, const char* style, float size)
{
  BFont font;
  EXPECT_EQ(B_OK, font.SetFamilyAndStyle(family, style)) << family << " " << style;
  font.SetSize(size);
  return font;
}

class QVPopFontTest : public WindowFixture {
protected:
  QVPopFontTest() : WindowFixture("pop-font", "font field catcher", kChanged) {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    fScratch.MakeFolders("/boot/home/config/settings");
    auto* root = new QVControl(nullptr, 0);
    root->SetOrientation(1);
    fFirst = new QVPopFont("pop font test", 0);
    fSecond = new QVPopFont(nullptr, 0);
    for (QVPopFont* field : {fFirst, fSecond}) {
      field->SetMessage(kChanged);
      field->SetTarget(&fCatcher, fLooper);
      root->AddChild(field, nullptr);
    }
    OpenWindow(QVRect<int32>(0, 0, 299, 99), "font fields", root);
  }

  void TearDown() override
  {
    if (qv_font_picker != nullptr) QuitWindowAndWait(qv_font_picker);
    qv_font_picker = nullptr;
    WindowFixture::TearDown();
  }

  // Presses a field's button (its message, as the button sends it) and
  // waits until the field and the picker have handled all that followed.
  void Press(QVPopFont* field) { Send(BMessenger(field, fWindow), QVPopFont::kButton); }
  void Send(BMessenger target, uint32 code)
  {
    ASSERT_EQ(B_OK, target.SendMessage(code));
    Settle();
  }
  void Settle()
  {
    for (int i = 0; i < 3; i++) {
      ASSERT_TRUE(SyncLooper(fWindow));
      if (qv_font_picker != nullptr) {
        ASSERT_TRUE(SyncLooper(qv_font_picker));
      }
    }
  }
  std::string Text(QVPopFont* field)
  {
    std::string text;
    InWindow([&] { text = field->Text(); });
    return text;
  }
  bool PickerShown()
  {
    EXPECT_TRUE(qv_font_picker->Lock());
    const bool shown = !qv_font_picker->IsHidden();
    qv_font_picker->Unlock();
    return shown;
  }

  QVPopFont* fFirst = nullptr;
  QVPopFont* fSecond = nullptr;
};

}  // namespace

TEST_F(QVPopFontTest, ShowsFamilyStyleAndSizeAndPublishesThem)
{
  EXPECT_EQ("Swis721 BT Roman 10", Text(fFirst));
  QVDataSubscriber peer("pop font test", 0);
  InWindow([&] {
    const BFont font = MakeFont("Dutch801 Rm BT", "Bold", 12.5f);
    fFirst->SetValue(&font, true);
  });
  EXPECT_EQ("Dutch801 Rm BT Bold 12.5", Text(fFirst));
  EXPECT_DOUBLE_EQ(12.5, peer.DS_FloatData());
  EXPECT_EQ(int64(MakeFont("Dutch801 Rm BT", "Bold", 1).FamilyAndStyle()), peer.DS_IntegerData());
  // Nothing is invoked by a value set from the program, and no drop is taken.
  EXPECT_EQ(0u, fCatcher.Messages().size());
  BMessage drop('DATA');
  InWindow([&] { EXPECT_FALSE(fFirst->MessageDropped(&drop, QVPoint<int32>(2, 2))); });
}

TEST_F(QVPopFontTest, FollowsItsBoundSizeAndFamilyAndStyle)
{
  QVDataSubscriber peer("pop font test", 0);
  // Only the size changes with a float event.
  peer.DS_SetFloatData(14.0, true);
  EXPECT_EQ("Swis721 BT Roman 14", Text(fFirst));
  // The family and style follow a code.
  peer.DS_SetIntegerData(int64(MakeFont("Courier10 BT", "Bold", 1).FamilyAndStyle()), true);
  EXPECT_EQ("Courier10 BT Bold 14", Text(fFirst));
  // A code that names no font changes nothing.
  peer.DS_SetIntegerData(int64(0xfffffff0u), true);
  EXPECT_EQ("Courier10 BT Bold 14", Text(fFirst));
  EXPECT_EQ("Swis721 BT Roman 10", Text(fSecond));
}

TEST_F(QVPopFontTest, TheButtonOpensAndTogglesThePickerAndOkGoesToTheLastOpener)
{
  InWindow([&] {
    const BFont first = MakeFont("Courier10 BT", "Roman", 18.0f);
    fFirst->SetValue(&first, true);
    const BFont second = MakeFont("Dutch801 Rm BT", "Italic", 24.0f);
    fSecond->SetValue(&second, true);
  });
  ASSERT_EQ(nullptr, fFirst->FontPicker());
  Press(fFirst);
  ASSERT_NE(nullptr, qv_font_picker);
  EXPECT_EQ(qv_font_picker, fFirst->FontPicker());
  EXPECT_TRUE(PickerShown());
  // The picker shows the field's font in its lists.
  ASSERT_TRUE(qv_font_picker->Lock());
  EXPECT_TRUE(*qv_font_picker->Value() == *fFirst->Value());
  qv_font_picker->Unlock();

  // A second press hides it; the other field's press shows it for that one.
  Press(fSecond);
  EXPECT_FALSE(PickerShown());
  Press(fSecond);
  EXPECT_TRUE(PickerShown());

  // The user picks 36 points; OK reaches the second field only.
  ASSERT_TRUE(qv_font_picker->Lock());
  qv_font_picker->SizeList()->Select(8, true);
  qv_font_picker->Unlock();
  Settle();
  Send(BMessenger(qv_font_picker), 'OKAY');
  ASSERT_TRUE(WaitForCondition([&] { return fCatcher.Messages().size() == 1; }));
  EXPECT_EQ("Dutch801 Rm BT Italic 36", Text(fSecond));
  EXPECT_EQ("Courier10 BT Roman 18", Text(fFirst));
  EXPECT_FALSE(PickerShown());

  // Cancel leaves the field as it was.
  Press(fFirst);
  Send(BMessenger(qv_font_picker), 'CANC');
  EXPECT_EQ("Courier10 BT Roman 18", Text(fFirst));
  EXPECT_EQ(1u, fCatcher.Messages().size());
}

// "Revert" returns to the font of the field that opened the picker, both
// when the press made the picker and when it showed it again, whatever the
// user picked in between and whatever the picker held before.
TEST_F(QVPopFontTest, RevertReturnsToTheFontOfTheFieldThatOpenedThePicker)
{
  InWindow([&] {
    const BFont first = MakeFont("Courier10 BT", "Roman", 18.0f);
    fFirst->SetValue(&first, true);
    const BFont second = MakeFont("Dutch801 Rm BT", "Italic", 24.0f);
    fSecond->SetValue(&second, true);
  });
  auto pickerFont = [] {
    EXPECT_TRUE(qv_font_picker->Lock());
    const BFont font = *qv_font_picker->Value();
    qv_font_picker->Unlock();
    return font;
  };
  struct Case {
    const char* what;
    QVPopFont* field;
  };
  // The first press makes the picker; the second shows it again after the
  // user cancelled an edit, which the picker keeps.
  for (const Case& c : {Case{"made", fFirst}, Case{"shown again", fSecond}}) {
    Press(c.field);
    ASSERT_TRUE(PickerShown()) << c.what;
    ASSERT_TRUE(qv_font_picker->Lock());
    qv_font_picker->SizeList()->Select(8, true);
    qv_font_picker->Unlock();
    Settle();
    EXPECT_EQ(36.0f, pickerFont().Size()) << c.what;
    Send(BMessenger(qv_font_picker), 'REVE');
    EXPECT_TRUE(pickerFont() == *c.field->Value()) << c.what;
    ASSERT_TRUE(qv_font_picker->Lock());
    qv_font_picker->SizeList()->Select(0, true);
    qv_font_picker->Unlock();
    Settle();
    Send(BMessenger(qv_font_picker), 'CANC');
    EXPECT_FALSE(PickerShown()) << c.what;
  }
  EXPECT_EQ(0u, fCatcher.Messages().size());
}
