// The font picker window: its lists and boxes kept in step with the font,
// OK, Cancel and Revert, the sections of "Options", the published values,
// the styles list with its file, and the sample card.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AlertScript.h"
#include "Bitmap.h"
#include "Entry.h"
#include "FileSizeLimit.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "PixelProbe.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVDataSubscriber.h"
#include "QVFontPicker.h"
#include "QVListView.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVStringItem.h"
#include "WindowFixture.h"
#include "../private/QVFontStyles.h"

using namespace tessaline_detail;

namespace {

// A peer of the picker's shared value that counts what it is told.
class SharedFont : public QVDataSubscriber {
public:
  explicit SharedFont(const char* name) : QVDataSubscriber(name, 0) {}
  // Gathers the kinds of data as bits, so neither their order nor repeats matter.
  void DS_EventReceived(uint32 what) override { fTouched |= what; }
  uint32 fTouched = 0;
};

// A font that is not installed fails the test with its names, but a font of the right size still
// comes back.
BFont MakeFont(const char* family, const char* style, float size)
{
  BFont font;
  EXPECT_EQ(B_OK, font.SetFamilyAndStyle(family, style)) << family << " " << style;
  font.SetSize(size);
  return font;
}

std::string FamilyOf(const BFont& font)
{
  font_family family;
  font.GetFamilyAndStyle(&family, nullptr);
  return family;
}

std::string StyleOf(const BFont& font)
{
  font_style style;
  font.GetFamilyAndStyle(nullptr, &style);
  return style;
}

// A null item or text gives an empty string, so a wrong index fails a comparison and does not
// crash. The cast is unchecked: the list must hold QVStringItem entries.
std::string TextAt(QVListView* list, int32 index)
{
  auto* item = static_cast<QVStringItem*>(list->ItemAt(index));
  return item != nullptr && item->String() != nullptr ? item->String() : "";
}

int32 IndexOfText(QVListView* list, const char* text)
{
  for (int32 i = 0; i < list->CountItems(); i++)
    if (TextAt(list, i) == text) return i;
  return -1;
}

// Drives the picker the way its gadgets do, by posting their command codes to it. Gadgets and font
// are touched under the window's lock only, and Settle then lets the messages that follow be
// handled.
class QVFontPickerTest : public WindowFixture {
protected:
  QVFontPickerTest() : WindowFixture("font-picker", "font catcher", 'PICK') {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    // The styles file lives here, and writing it creates the file but not its folder.
    fScratch.MakeFolders("/boot/home/config/settings");
  }

  void TearDown() override
  {
    // Closing the picker only hides it, so it has to be quit here. That comes before the base
    // TearDown, because the picker may still target the fixture's catcher.
    if (fPicker != nullptr) QuitWindowAndWait(fPicker);
    WindowFixture::TearDown();
  }

  void MakePicker()
  {
    // The constructor reads the default styles file, so a test that needs certain styles must
    // write them before this call.
    fPicker = new QVFontPicker("picker test font", 0);
    fPicker->Show();
    ASSERT_TRUE(SyncLooper(fPicker));
  }

  // Posts a command to the picker and waits until it and whatever its
  // gadgets posted meanwhile were handled.
  void Command(uint32 code)
  {
    BMessage message(code);
    Post(&message);
  }
  void Post(BMessage* message)
  {
    ASSERT_EQ(B_OK, BMessenger(fPicker).SendMessage(message));
    Settle();
  }
  void Settle()
  {
    // One pass handles what was queued before it, but a handled message can make a gadget post
    // another, which lands behind. Several passes let such chains run out.
    for (int i = 0; i < 4; i++) ASSERT_TRUE(SyncLooper(fPicker));
  }
  // Runs `function` with the picker locked, then lets it handle what the
  // function made its gadgets send.
  void Locked(const std::function<void()>& function)
  {
    ASSERT_TRUE(fPicker->Lock());
    function();
    fPicker->Unlock();
    Settle();
  }
  BFont Font()
  {
    EXPECT_TRUE(fPicker->Lock());
    // Copied under the lock, so the result stays good when the picker changes its font later.
    BFont font(*fPicker->Value());
    fPicker->Unlock();
    return font;
  }
  void SetFont(const BFont& font)
  {
    Locked([&] { fPicker->SetValue(&font); });
  }
  size_t Sent()
  {
    SyncLooper(fLooper);
    return fCatcher.Messages().size();
  }
  // Gives the real path inside the scratch folder, for the standard streams that know nothing of
  // the platform's paths.
  std::string StylesFile() { return fScratch.Real(QVFontPicker::kStylesFile); }
  void WriteStylesFile(const std::string& contents)
  {
    // The temporary stream closes at the end of the statement, so the contents are in the file
    // before the picker reads it.
    std::ofstream(StylesFile(), std::ios::binary) << contents;
  }
  std::string ReadStylesFile()
  {
    std::ifstream in(StylesFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  QVFontPicker* fPicker = nullptr;
};

}  // namespace

TEST_F(QVFontPickerTest, BuildsSortedFamiliesPresetSizesAndShowsThePlainFont)
{
  MakePicker();
  QVListView* families = fPicker->FamilyList();
  ASSERT_EQ(count_font_families(), families->CountItems());
  // The order ignores case, and comparing neighbours is enough to prove the whole list sorted.
  for (int32 i = 1; i < families->CountItems(); i++)
    EXPECT_LE(strcasecmp(TextAt(families, i - 1).c_str(), TextAt(families, i).c_str()), 0) << i;

  const char* sizes[] = {"6", "8", "10", "12", "14", "16", "18", "24", "36", "48", "72"};
  ASSERT_EQ(11, fPicker->SizeList()->CountItems());
  for (int32 i = 0; i < 11; i++) EXPECT_EQ(sizes[i], TextAt(fPicker->SizeList(), i));

  // The plain font is chosen in every list.
  EXPECT_EQ("Swis721 BT", TextAt(families, families->CurrentSelection()));
  EXPECT_EQ("Roman", TextAt(fPicker->StyleList(), fPicker->StyleList()->CurrentSelection()));
  // Index 2 in the presets is 10, the size of the plain font.
  EXPECT_EQ(2, fPicker->SizeList()->CurrentSelection());
  EXPECT_FLOAT_EQ(10.0f, fPicker->SizeBox()->Value());
  EXPECT_TRUE(fPicker->AntiAliasingBox()->Value());
  EXPECT_TRUE(Font() == *be_plain_font);

  // Sections: the preview shown, the styles and extras hidden, as marked.
  EXPECT_FALSE(fPicker->PreviewSection()->IsHidden());
  EXPECT_TRUE(fPicker->StylesSection()->IsHidden());
  EXPECT_TRUE(fPicker->ExtrasSection()->IsHidden());
  EXPECT_TRUE(fPicker->PreviewMenuItem()->IsMarked());
  EXPECT_FALSE(fPicker->StylesMenuItem()->IsMarked());
  EXPECT_FALSE(fPicker->ExtrasMenuItem()->IsMarked());
}

TEST_F(QVFontPickerTest, ChoosingAFamilyListsItsStylesAndTakesTheFirst)
{
  MakePicker();
  // Bold at 14 points shows what a change of family keeps: the size stays, while the style gives
  // way to the new family's first.
  SetFont(MakeFont("Swis721 BT", "Bold", 14.0f));
  QVListView* families = fPicker->FamilyList();
  // Looked up by name, since its place in the list depends on the fonts installed.
  const int32 serif = IndexOfText(families, "Dutch801 Rm BT");
  ASSERT_GE(serif, 0);
  Locked([&] { families->Select(serif, true); });

  font_family name = "Dutch801 Rm BT";
  QVListView* styles = fPicker->StyleList();
  ASSERT_EQ(count_font_styles(name), styles->CountItems());
  for (int32 i = 0; i < styles->CountItems(); i++) {
    font_style style;
    ASSERT_EQ(B_OK, get_font_style(name, i, &style));
    EXPECT_EQ(style, TextAt(styles, i));
  }
  EXPECT_EQ(0, styles->CurrentSelection());
  const BFont font = Font();
  EXPECT_EQ("Dutch801 Rm BT", FamilyOf(font));
  EXPECT_EQ(TextAt(styles, 0), StyleOf(font));
  EXPECT_FLOAT_EQ(14.0f, font.Size());

  // Another style of the family.
  Locked([&] { styles->Select(1, true); });
  EXPECT_EQ(TextAt(styles, 1), StyleOf(Font()));
}

TEST_F(QVFontPickerTest, SizeListAndSizeBoxFollowEachOther)
{
  MakePicker();
  QVListView* sizes = fPicker->SizeList();
  // A preset chosen in the list goes into the font and the box.
  Locked([&] { sizes->Select(7, true); });
  // Index 7 of the presets is 24.
  EXPECT_FLOAT_EQ(24.0f, Font().Size());
  EXPECT_FLOAT_EQ(24.0f, fPicker->SizeBox()->Value());

  // A preset typed in the box is chosen in the list.
  Locked([&] { fPicker->SizeBox()->SetValue(12.0f); });
  // The value was set by code, so the command is posted by hand to make the picker read the box.
  Command('FONX');
  EXPECT_EQ(3, sizes->CurrentSelection());
  EXPECT_FLOAT_EQ(12.0f, Font().Size());

  // A size between the presets leaves the list as it was.
  Locked([&] { fPicker->SizeBox()->SetValue(13.0f); });
  Command('FONX');
  // Still on the 12 chosen before, although the font now has 13 points.
  EXPECT_EQ(3, sizes->CurrentSelection());
  EXPECT_FLOAT_EQ(13.0f, Font().Size());

  // So does a font of such a size set from outside.
  SetFont(MakeFont("Courier10 BT", "Roman", 13.0f));
  EXPECT_EQ(3, sizes->CurrentSelection());
  EXPECT_FLOAT_EQ(13.0f, fPicker->SizeBox()->Value());
  EXPECT_EQ("Courier10 BT", TextAt(fPicker->FamilyList(), fPicker->FamilyList()->CurrentSelection()));
}

TEST_F(QVFontPickerTest, ExtrasSetShearRotationAndOnlyTheAntiAliasingFlag)
{
  MakePicker();
  BFont odd(*be_plain_font);
  // One bit more than the anti-aliasing flags, to see what becomes of it when the box is used.
  odd.SetFlags(B_FORCE_ANTIALIASING | 0x100);
  SetFont(odd);
  EXPECT_TRUE(fPicker->AntiAliasingBox()->Value());

  Locked([&] { fPicker->AntiAliasingBox()->SetValue(false); });
  Command('FOAN');
  // The flags are compared whole: switching the box off leaves this one flag, and switching it on
  // leaves 0, so the extra bit set above is gone.
  EXPECT_EQ(uint32(B_DISABLE_ANTIALIASING), Font().Flags());
  Locked([&] { fPicker->AntiAliasingBox()->SetValue(true); });
  Command('FOAN');
  EXPECT_EQ(0u, Font().Flags());

  Locked([&] {
    fPicker->ShearBox()->SetValue(120.0f);
    fPicker->RotationBox()->SetValue(45.0f);
  });
  // Both boxes are already set, but each command is needed to bring its own value into the font.
  Command('FOSH');
  Command('FORO');
  EXPECT_FLOAT_EQ(120.0f, Font().Shear());
  EXPECT_FLOAT_EQ(45.0f, Font().Rotation());

  // A font set from outside shows in the boxes.
  BFont turned(*be_plain_font);
  turned.SetShear(60.0f);
  turned.SetRotation(90.0f);
  turned.SetFlags(B_DISABLE_ANTIALIASING);
  SetFont(turned);
  EXPECT_FLOAT_EQ(60.0f, fPicker->ShearBox()->Value());
  EXPECT_FLOAT_EQ(90.0f, fPicker->RotationBox()->Value());
  EXPECT_FALSE(fPicker->AntiAliasingBox()->Value());
}

TEST_F(QVFontPickerTest, OkSendsToTheTargetAndHidesCancelKeepsTheEditsRevertRestores)
{
  MakePicker();
  // Without a target OK sends nothing and hides the window.
  Command('OKAY');
  EXPECT_TRUE(fPicker->IsHidden());
  EXPECT_EQ(0u, Sent());

  // The message is a copy: changing the caller's afterwards changes nothing.
  BMessage message('PICK');
  // Marks the message, so the one that arrives can be told from the caller's changed one.
  message.AddInt32("tag", 7);
  Locked([&] {
    fPicker->SetTarget(&fCatcher, fLooper);
    fPicker->SetMessage(&message);
    fPicker->Show();
  });
  message.ReplaceInt32("tag", 8);
  // The font before the first edit. Revert must not go back this far, which the comparison after
  // it checks.
  const BFont before = Font();
  SetFont(MakeFont("Courier10 BT", "Bold", 18.0f));
  Command('CANC');
  EXPECT_TRUE(fPicker->IsHidden());
  EXPECT_EQ(0u, Sent());
  // Cancel sends nothing, but the edit stays in the font.
  EXPECT_EQ("Courier10 BT", FamilyOf(Font()));

  // The next Show keeps the edited font for Revert.
  Locked([&] { fPicker->Show(); });
  SetFont(MakeFont("Dutch801 Rm BT", "Italic", 36.0f));
  // The point to return to is the font at the latest Show, Courier10 BT Bold 18, and not the one
  // the picker started with.
  Command('REVE');
  EXPECT_EQ("Courier10 BT", FamilyOf(Font()));
  EXPECT_EQ("Bold", StyleOf(Font()));
  EXPECT_FLOAT_EQ(18.0f, Font().Size());
  EXPECT_FALSE(Font() == before);

  Command('OKAY');
  EXPECT_TRUE(fPicker->IsHidden());
  ASSERT_TRUE(WaitForCondition([&] { return fCatcher.Messages().size() == 1; }));
  BMessage sent = fCatcher.Messages()[0];
  int32 tag = 0;
  EXPECT_EQ(B_OK, sent.FindInt32("tag", &tag));
  EXPECT_EQ(7, tag);
  // The picker adds its own address to the message, so a target with several pickers can tell them
  // apart.
  void* source = nullptr;
  EXPECT_EQ(B_OK, sent.FindPointer("Source", &source));
  EXPECT_EQ(static_cast<void*>(fPicker), source);
}

TEST_F(QVFontPickerTest, ClosingOnlyHidesAndOptionsToggleTheirSections)
{
  MakePicker();
  ASSERT_TRUE(fPicker->Lock());
  // Called directly and not by the window's loop, so the lock is held by hand. It returns false to
  // keep the window alive. Hide calls nest, so the second request must not hide again, or the
  // single Show below would not bring the window back.
  EXPECT_FALSE(fPicker->QuitRequested());
  EXPECT_TRUE(fPicker->IsHidden());
  EXPECT_FALSE(fPicker->QuitRequested());
  EXPECT_TRUE(fPicker->IsHidden());
  fPicker->Show();
  fPicker->Unlock();

  // The same command shows and hides a section, and the menu mark must follow it both ways.
  Command('SEXT');
  EXPECT_TRUE(fPicker->ExtrasMenuItem()->IsMarked());
  EXPECT_FALSE(fPicker->ExtrasSection()->IsHidden());
  Command('SEXT');
  EXPECT_FALSE(fPicker->ExtrasMenuItem()->IsMarked());
  EXPECT_TRUE(fPicker->ExtrasSection()->IsHidden());
  Command('SPRV');
  EXPECT_FALSE(fPicker->PreviewMenuItem()->IsMarked());
  EXPECT_TRUE(fPicker->PreviewSection()->IsHidden());
}

TEST_F(QVFontPickerTest, PublishesSizeCodeAndSlantToItsSharedValue)
{
  MakePicker();
  SharedFont peer("picker test font");
  // 24.5 is exact in a float, so it can be compared as a double after the way through the shared
  // value.
  BFont font = MakeFont("Dutch801 Rm BT", "Bold", 24.5f);
  font.SetShear(100.0f);
  font.SetRotation(30.0f);
  SetFont(font);
  Command('OKAY');
  // The kinds are compared as an exact set: a missing one fails, and so would an extra one such as
  // a string.
  EXPECT_EQ(uint32(DS_INTEGER_DATA | DS_FLOAT_DATA | DS_MESSAGE_DATA), peer.fTouched);
  EXPECT_DOUBLE_EQ(24.5, peer.DS_FloatData());
  EXPECT_EQ(int64(font.FamilyAndStyle()), peer.DS_IntegerData());
  // Shear and rotation travel together in one message, beside the size as the float and the family
  // and style code as the integer.
  BMessage slant;
  ASSERT_EQ(0, peer.DS_MessageData(&slant));
  float shear = 0, rotation = 0;
  EXPECT_EQ(B_OK, slant.FindFloat("shear", &shear));
  EXPECT_EQ(B_OK, slant.FindFloat("rotation", &rotation));
  EXPECT_FLOAT_EQ(100.0f, shear);
  EXPECT_FLOAT_EQ(30.0f, rotation);
}

TEST_F(QVFontPickerTest, OpeningTwiceMakesOneWindow)
{
  // The global must start out null, or the call below would show an existing window and prove
  // nothing about making one.
  ASSERT_EQ(nullptr, qv_font_picker);
  qv_open_font_picker();
  QVFontPicker* first = qv_font_picker;
  ASSERT_NE(nullptr, first);
  // Handed to the fixture, whose TearDown then quits the window.
  fPicker = first;
  ASSERT_TRUE(SyncLooper(first));
  EXPECT_FALSE(first->IsHidden());
  qv_open_font_picker();
  EXPECT_EQ(first, qv_font_picker);
  EXPECT_FALSE(first->IsHidden());
  // A hidden picker is shown again; nesting never leaves it hidden.
  Command('CANC');
  qv_open_font_picker();
  EXPECT_FALSE(first->IsHidden());
  // Cleared by hand, so the global does not point at a window that TearDown is about to end.
  qv_font_picker = nullptr;
}

// --- the styles file ----------------------------------------------------------------

TEST(FontStylesFileTest, ParsesSixFieldsRunsOfSeparatorsCountingAsOne)
{
  // Six fields are needed and later ones are ignored. An empty field between two separators
  // vanishes, so "A;;Swiss" reads as A and Swiss, and a line that starts with a separator has only
  // five fields left and is refused. Text in place of a number reads as 0.
  struct Case {
    const char* line;
    bool used;
    const char* name;
    const char* family;
    const char* style;
    double size, shear, rotation;
  };
  const Case cases[] = {
      {"Body;DejaVu Sans;Book;12;90;0", true, "Body", "DejaVu Sans", "Book", 12, 90, 0},
      {"A;;Swiss;Roman;12;90;0", true, "A", "Swiss", "Roman", 12, 90, 0},
      {"A;Swiss;Roman;12;90;0;extra", true, "A", "Swiss", "Roman", 12, 90, 0},
      {"A;Swiss;Roman;big;x;7.5", true, "A", "Swiss", "Roman", 0, 0, 7.5},
      {"A;Swiss;Roman;12;90", false, "", "", "", 0, 0, 0},
      {";DejaVu Sans;Book;12;90;0", false, "", "", "", 0, 0, 0},
      {"", false, "", "", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    FontStyleLine style;
    ASSERT_EQ(c.used, ParseStyleLine(c.line, &style)) << c.line;
    // A refused line has nothing more to compare.
    if (!c.used) continue;
    EXPECT_EQ(c.name, style.name) << c.line;
    EXPECT_EQ(c.family, style.family) << c.line;
    EXPECT_EQ(c.style, style.style) << c.line;
    EXPECT_DOUBLE_EQ(c.size, style.size) << c.line;
    EXPECT_DOUBLE_EQ(c.shear, style.shear) << c.line;
    EXPECT_DOUBLE_EQ(c.rotation, style.rotation) << c.line;
  }
}

TEST(FontStylesFileTest, LongLinesAndNamesAreReadWholeAndCutOnCharacters)
{
  // A line far longer than any fixed buffer is one line, not several.
  const std::string longName(5000, 'n');
  // The second line has no newline at its end and still has to count.
  const std::string contents = longName + ";Swiss;Roman;12;90;0\nB;Swiss;Roman;14;90;0";
  const std::vector<std::string> lines = SplitLines(contents);
  ASSERT_EQ(2u, lines.size());
  FontStyleLine style;
  ASSERT_TRUE(ParseStyleLine(lines[0], &style));
  EXPECT_EQ(longName, style.name);
  ASSERT_TRUE(ParseStyleLine(lines[1], &style));
  EXPECT_DOUBLE_EQ(14, style.size);

  // Family and style names are cut to 63 bytes, never inside a character.
  std::string wide;
  for (int i = 0; i < 40; i++) wide += "\xc3\xa9";  // 80 bytes
  // The 80 bytes are 40 characters of two bytes each. Byte 63 would fall inside the 32nd, so 31
  // characters or 62 bytes remain, while the plain letters of the style fill all 63.
  ASSERT_TRUE(ParseStyleLine("A;" + wide + ";" + std::string(100, 's') + ";12;90;0", &style));
  EXPECT_EQ(62u, style.family.size());
  EXPECT_EQ(wide.substr(0, 62), style.family);
  EXPECT_EQ(63u, style.style.size());
  // The last character takes three bytes, so the text has five. A limit of 4 would split it and
  // leaves "ab"; a limit of 5 keeps it whole.
  EXPECT_EQ("ab", CutUTF8("ab\xe2\x82\xac", 4));
  EXPECT_EQ("ab\xe2\x82\xac", CutUTF8("ab\xe2\x82\xac", 5));

  // Generated names stop at 127 bytes, also on a character.
  BFont font;
  font.SetSize(12.0f);
  EXPECT_EQ("Swis721 BT Roman 12", GeneratedStyleName(font));
  // Sizes are written as short as they go: half points keep their fraction, and whole ones lose
  // the point.
  EXPECT_EQ("12.5", SizeText(12.5f));
  EXPECT_EQ("72", SizeText(72.0f));
}

TEST_F(QVFontPickerTest, StylesRoundTripThroughTheFile)
{
  // Two styles go to the file as their lines, and come back the same.
  WriteStylesFile("");
  // Made after the empty file was written, so the styles list starts out empty.
  MakePicker();
  SetFont(MakeFont("Swis721 BT", "Roman", 12.0f));
  Command('SNEW');
  // A new style starts with a generated name. Text set by code has no effect on the list until the
  // command that follows takes it over.
  Locked([&] { fPicker->StyleNameField()->SetText("Body", false); });
  Command('SNAM');
  SetFont(MakeFont("Swis721 BT", "Roman", 24.5f));
  Command('SNEW');
  Locked([&] { fPicker->StyleNameField()->SetText("Title", false); });
  Command('SNAM');
  Command('SDEF');
  // Upright text has a shear of 90, hence the fifth field. The last line ends in a newline like
  // the others.
  EXPECT_EQ("Body;Swis721 BT;Roman;12;90;0\nTitle;Swis721 BT;Roman;24.5;90;0\n", ReadStylesFile());
  // A disk that fills up during a save leaves the old file whole.
  {
    // The first line alone has 29 characters, so a limit of 20 bytes stops the save partway. The
    // block ends the limit before the file is read back.
    FileSizeLimit full(20);
    Command('SDEF');
  }
  EXPECT_EQ("Body;Swis721 BT;Roman;12;90;0\nTitle;Swis721 BT;Roman;24.5;90;0\n", ReadStylesFile());

  // A file that cannot be opened leaves the list as it was, whereas an empty file, further down,
  // clears it.
  Locked([&] { fPicker->LoadStyles("/boot/no/such/file"); });
  EXPECT_EQ(2, fPicker->StylesList()->CountItems());
  // Loading replaces the list and does not add to it: two styles remain, not four.
  Locked([&] { fPicker->LoadStyles(QVFontPicker::kStylesFile); });
  QVListView* styles = fPicker->StylesList();
  ASSERT_EQ(2, styles->CountItems());
  EXPECT_EQ("Body", TextAt(styles, 0));
  EXPECT_EQ("Title", TextAt(styles, 1));
  auto* title = static_cast<QVFontPickerStyle*>(styles->ItemAt(1));
  EXPECT_FLOAT_EQ(24.5f, title->font.Size());
  EXPECT_EQ("Swis721 BT", FamilyOf(title->font));

  // Choosing a style applies its font and shows its name.
  Locked([&] { styles->Select(1, true); });
  EXPECT_FLOAT_EQ(24.5f, Font().Size());
  EXPECT_STREQ("Title", fPicker->StyleNameField()->Text());

  // An empty file empties the list.
  WriteStylesFile("");
  Locked([&] { fPicker->LoadStyles(QVFontPicker::kStylesFile); });
  EXPECT_EQ(0, styles->CountItems());
}

TEST_F(QVFontPickerTest, ANewPickerReadsTheDefaultStylesFileSkippingBadLines)
{
  // Of the five lines three are kept. The second has no name and the third only five fields; an
  // unknown family or a very long name is no reason to drop a line.
  WriteStylesFile(
      "Body;DejaVu Sans;Book;12;90;0\n"
      ";DejaVu Sans;Book;12;90;0\n"
      "Short;DejaVu Sans;Book;12;90\n"
      "Odd;No Such Family;Book;30;90;0\n" +
      std::string(3000, 'x') + ";" + std::string(3000, 'y') + ";Book;12;90;0\n");
  MakePicker();
  QVListView* styles = fPicker->StylesList();
  ASSERT_EQ(3, styles->CountItems());
  EXPECT_EQ("Body", TextAt(styles, 0));
  EXPECT_EQ("Odd", TextAt(styles, 1));
  // The name is kept at its full length, unlike family and style names, which are cut.
  EXPECT_EQ(std::string(3000, 'x'), TextAt(styles, 2));
  auto* body = static_cast<QVFontPickerStyle*>(styles->ItemAt(0));
  EXPECT_EQ("DejaVu Sans", FamilyOf(body->font));
  EXPECT_EQ("Book", StyleOf(body->font));
  // A family that is not installed keeps the default's.
  auto* odd = static_cast<QVFontPickerStyle*>(styles->ItemAt(1));
  EXPECT_EQ("Swis721 BT", FamilyOf(odd->font));
  // Only the family falls back; the size on the line still applies.
  EXPECT_FLOAT_EQ(30.0f, odd->font.Size());
  // Loading selects nothing, so opening the picker does not change the font through a style.
  EXPECT_EQ(-1, styles->CurrentSelection());
}

TEST_F(QVFontPickerTest, StylesAreAddedRemovedAndMoved)
{
  WriteStylesFile("A;Swis721 BT;Roman;10;90;0\nB;Swis721 BT;Bold;12;90;0\n"
                  "C;Courier10 BT;Roman;14;90;0\n");
  MakePicker();
  QVListView* styles = fPicker->StylesList();
  ASSERT_EQ(3, styles->CountItems());
  // Joins the names, which are one letter each at first, so an order reads as a word such as
  // "BAC".
  auto names = [&] {
    std::string all;
    for (int32 i = 0; i < styles->CountItems(); i++) all += TextAt(styles, i);
    return all;
  };

  // Moving the first up and the last down changes nothing.
  Locked([&] { styles->Select(0, true); });
  // The fourth character of this code is a space and belongs to it.
  Command('SUP ');
  EXPECT_EQ("ABC", names());
  EXPECT_EQ(0, styles->CurrentSelection());
  // Moves A from 0 to 1, and the selection goes along with the style, not with the position.
  Command('SDOW');
  EXPECT_EQ("BAC", names());
  EXPECT_EQ(1, styles->CurrentSelection());
  // The first of these two takes A to the end; the second finds it there and changes nothing.
  Command('SDOW');
  Command('SDOW');
  EXPECT_EQ("BCA", names());
  EXPECT_EQ(2, styles->CurrentSelection());
  Command('SUP ');
  EXPECT_EQ("BAC", names());
  EXPECT_EQ(1, styles->CurrentSelection());

  // Removing selects the one that followed and applies its font.
  Command('SREM');
  EXPECT_EQ("BC", names());
  EXPECT_EQ(1, styles->CurrentSelection());
  EXPECT_EQ("Courier10 BT", FamilyOf(Font()));
  EXPECT_STREQ("C", fPicker->StyleNameField()->Text());

  // New takes the font's description and the name field's focus.
  SetFont(MakeFont("Dutch801 Rm BT", "Bold", 12.0f));
  Command('SNEW');
  EXPECT_EQ("BCDutch801 Rm BT Bold 12", names());
  EXPECT_EQ(2, styles->CurrentSelection());
  EXPECT_STREQ("Dutch801 Rm BT Bold 12", fPicker->StyleNameField()->Text());
  EXPECT_TRUE(fPicker->StyleNameField()->IsFocus());
}

TEST_F(QVFontPickerTest, SavingAnEmptyListWarnsAndTouchesNoFile)
{
  WriteStylesFile("");
  MakePicker();
  // Written after the picker read the empty file, so its list is empty while the file is not. A
  // save that went ahead would lose this line.
  WriteStylesFile("keep\n");
  AlertScript alerts;
  // Set up before the command, because the alert comes up while the command is handled.
  alerts.Expect("Nothing to save");
  Command('SDEF');
  EXPECT_EQ("keep\n", ReadStylesFile());
}

TEST_F(QVFontPickerTest, ThePanelsReplyLoadsAndSavesByPath)
{
  WriteStylesFile("A;Swis721 BT;Roman;10;90;0\n");
  MakePicker();
  fScratch.MakeFolders("/boot/home/styles");
  BEntry folder("/boot/home/styles");
  entry_ref folderRef;
  ASSERT_EQ(B_OK, folder.GetRef(&folderRef));
  // Built by hand in the shape a save panel replies with: the folder as a ref and the file's name
  // as a string.
  BMessage save('SAVE');
  save.AddRef("directory", &folderRef);
  save.AddString("name", "mine");
  Post(&save);
  // The stream needs the real path, while BEntry takes the platform's one.
  std::ifstream in(fScratch.Real("/boot/home/styles/mine"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ("A;Swis721 BT;Roman;10;90;0", line);

  // Emptied first, so the one style found later can only come from the file in the message.
  WriteStylesFile("");
  Locked([&] { fPicker->LoadStyles(QVFontPicker::kStylesFile); });
  ASSERT_EQ(0, fPicker->StylesList()->CountItems());
  BEntry file("/boot/home/styles/mine");
  entry_ref fileRef;
  ASSERT_EQ(B_OK, file.GetRef(&fileRef));
  BMessage load('LOAD');
  load.AddRef("refs", &fileRef);
  Post(&load);
  EXPECT_EQ(1, fPicker->StylesList()->CountItems());
  // Replies without their fields do nothing.
  Command('LOAD');
  Command('SAVE');
  EXPECT_EQ(1, fPicker->StylesList()->CountItems());
}

// --- the sample card ---------------------------------------------------------------

TEST(FontSampleLayoutTest, CentresNarrowSamplesWithGuidesAndStartsWideOnesAtTheMargin)
{
  // The card is 320 by 82. Up to a width of 307 the sample is centred: 100 gives x = (320 - 100) /
  // 2 = 110, with the guides ending 4 before it, at 106, and starting again 3 after it, at 213.
  // From 308 on it starts at 4 without guides. The baseline is (82 - size) / 2 + ascent, cut to a
  // whole number: 35 + 11.3 gives 46, and -9 + 93 gives 84.
  struct Case {
    float width, size, ascent;
    int32 x, y;
    bool guides;
    int32 leftEnd, rightStart;
  };
  const Case cases[] = {
      {100, 12, 11.3f, 110, 46, true, 106, 213},
      {307, 12, 11.0f, 6, 46, true, 2, 316},
      {308, 12, 11.0f, 4, 46, false, 2, 317},
      {400, 12, 11.0f, 4, 46, false, -44, 363},
      {50, 100, 93.0f, 135, 84, true, 131, 188},
  };
  for (const Case& c : cases) {
    const QVFontSampleLayout layout = QVFontPickerPreview::LayoutSample(c.width, c.size, c.ascent);
    EXPECT_EQ(c.x, layout.x) << c.width;
    EXPECT_EQ(c.y, layout.y) << c.width;
    EXPECT_EQ(c.guides, layout.guides) << c.width;
    // Without guides their ends are not used, so they are not compared.
    if (c.guides) {
      EXPECT_EQ(c.leftEnd, layout.leftGuideEnd) << c.width;
      EXPECT_EQ(c.rightStart, layout.rightGuideStart) << c.width;
    }
  }
}

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kGrey = {127, 127, 127, 255};

// The limit lies below the 127 of the guides, so they do not count as ink.
bool IsInk(rgb_color c) { return c.green < 100; }

}  // namespace

TEST_F(QVFontPickerTest, TheCardShowsTheSampleFramedWithGuidesOnItsBaseline)
{
  MakePicker();
  BFont font = MakeFont("Swis721 BT", "Roman", 12.0f);
  // Without anti-aliasing the letters have no grey edges that could be taken for a guide.
  font.SetFlags(B_DISABLE_ANTIALIASING);
  SetFont(font);
  const BBitmap* card = fPicker->Preview()->Bitmap();
  const float width = font.StringWidth("Swis721 BT Roman");
  font_height height;
  font.GetHeight(&height);
  // Worked out from the same measurements as the card's own layout, so the test knows where to
  // look for the guides.
  const QVFontSampleLayout layout = QVFontPickerPreview::LayoutSample(width, 12.0f, height.ascent);
  ASSERT_TRUE(layout.guides);
  // The first and the last pixel of the card, both part of its black frame.
  EXPECT_TRUE(PixelProbe::SameColor(kBlack, PixelProbe::BitmapPixel(card, 0, 0)));
  EXPECT_TRUE(PixelProbe::SameColor(kBlack, PixelProbe::BitmapPixel(card, 319, 81)));
  EXPECT_TRUE(PixelProbe::SameColor(kWhite, PixelProbe::BitmapPixel(card, 2, 2)));
  // Both ends of each guide: they run from 4 to the left end and from the right start to 315,
  // these pixels included.
  for (int32 x : {4, layout.leftGuideEnd, layout.rightGuideStart, 315})
    EXPECT_TRUE(PixelProbe::SameColor(kGrey, PixelProbe::BitmapPixel(card, x, layout.y))) << x;
  EXPECT_TRUE(PixelProbe::SameColor(kWhite, PixelProbe::BitmapPixel(card, 316, layout.y)));
  // Ink only between the guides, and none below the descent.
  int32 ink = 0;
  // Starts inside the frame, whose black would otherwise count as ink.
  for (int32 y = 1; y < 81; y++)
    for (int32 x = 1; x < 319; x++) {
      if (!IsInk(PixelProbe::BitmapPixel(card, x, y))) continue;
      ink++;
      // One pixel of slack, since a letter may reach slightly left of its starting point.
      EXPECT_GE(x, layout.x - 1);
      EXPECT_LE(x, layout.rightGuideStart);
      EXPECT_LE(y, layout.y + int32(height.descent) + 1);
    }
  // The checks in the loop would also pass on a blank card; this shows that a sample was drawn.
  EXPECT_GT(ink, 50);

  // A wide sample starts at the margin, without guides.
  font.SetSize(48.0f);
  SetFont(font);
  EXPECT_GE(font.StringWidth("Swis721 BT Roman"), 308.0f);
  font.GetHeight(&height);
  // The width of 400 only has to be a wide one, because the baseline follows from size and ascent
  // alone.
  const int32 baseline = QVFontPickerPreview::LayoutSample(400, 48.0f, height.ascent).y;
  // Starts beyond the card, so a card without ink fails the upper limit on the left edge below.
  int32 grey = 0, left = 320;
  for (int32 y = 1; y < 81; y++)
    for (int32 x = 1; x < 319; x++) {
      const rgb_color c = PixelProbe::BitmapPixel(card, x, y);
      if (PixelProbe::SameColor(kGrey, c)) grey++;
      if (IsInk(c)) left = std::min(left, x);
    }
  EXPECT_EQ(0, grey);
  EXPECT_GE(left, 4);
  // The sample starts at 4, and the rest allows for the blank space in front of the first letter.
  EXPECT_LE(left, 10);
  EXPECT_GT(baseline, 0);
}

TEST_F(QVFontPickerTest, ATurnedFontDrawsATurnedSample)
{
  MakePicker();
  // Finds the smallest box around the ink. It starts inside out, right before left, so a card
  // without ink is caught by the two asserts that follow the drawing.
  auto inkBox = [&](QVRect<int32>* box) {
    const BBitmap* card = fPicker->Preview()->Bitmap();
    *box = QVRect<int32>(320, 82, -1, -1);
    for (int32 y = 1; y < 81; y++)
      for (int32 x = 1; x < 319; x++) {
        if (!IsInk(PixelProbe::BitmapPixel(card, x, y))) continue;
        box->left = std::min(box->left, x);
        box->right = std::max(box->right, x);
        box->top = std::min(box->top, y);
        box->bottom = std::max(box->bottom, y);
      }
  };
  BFont font = MakeFont("Swis721 BT", "Roman", 12.0f);
  font.SetFlags(B_DISABLE_ANTIALIASING);
  SetFont(font);
  QVRect<int32> flat;
  inkBox(&flat);
  // The same text turned by a quarter, so width and height should change places.
  font.SetRotation(90.0f);
  SetFont(font);
  QVRect<int32> turned;
  inkBox(&turned);
  ASSERT_GE(flat.right, flat.left);
  ASSERT_GE(turned.right, turned.left);
  // Lying flat, one line of text is far wider than tall. The factors are loose on purpose, so the
  // test does not depend on exact letter shapes.
  EXPECT_GT(flat.right - flat.left, 4 * (flat.bottom - flat.top));
  // The sample climbs from its baseline, clipped at the card's top.
  EXPECT_GT(turned.bottom - turned.top, 2 * (turned.right - turned.left));
  // Row 1 is the first one inside the frame: ink there means the text reaches the top edge and is
  // cut off by it.
  EXPECT_EQ(1, turned.top);
}
