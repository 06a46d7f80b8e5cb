// Menu items with an icon or a colour, the folder and address book
// pickers, drag pictures, conversions and the icons of file types.
#include <gtest/gtest.h>

#include <cstring>

#include "AddressBookList.h"
#include "Bitmap.h"
#include "Font.h"
#include "Menu.h"
#include "MimeType.h"
#include "ParlecBitmap.h"
#include "ParlecFolderMenu.h"
#include "ParlecIconMenuItem.h"
#include "TrackerIcons.h"
#include "ViewsTest.h"

// Builds small inputs with known colours, paths or fill bytes, runs the menu and picture code on
// them, and reads the result back from messages, list rows or raw bitmap bits. The two pickers
// take their rows from global lists, which a test must fill before it calls init(). Bitmaps
// returned by the generating and converting functions belong to the caller, so the tests delete
// them. The file type test depends on its own order, since each type it sets up puts a better
// choice ahead of the last one.
class MenusAndPictures : public ViewsTest {};

namespace {

// A plain item whose content size the test may ask.
struct PlainItem : BMenuItem {
  using BMenuItem::BMenuItem;
  using BMenuItem::GetContentSize;
};

}  // namespace

TEST_F(MenusAndPictures, ColouredItemsCarryTheirColour)
{
  // The item writes its colour into this very message, so the test keeps the pointer and reads the
  // fields after the constructor has run. It does not delete the message, which belongs to the
  // item.
  BMessage* message = new BMessage('stco');
  ParlecColoredMenuItem red("Red", rgb_color{255, 0, 0, 0}, message);
  int8 value = 0;
  ASSERT_EQ(B_OK, message->FindInt8("color:red", &value));
  // The field is a signed byte, so 255 comes back as -1; both sides are cast to uint8 to compare
  // as 255.
  EXPECT_EQ(uint8(255), uint8(value));
  message->FindInt8("color:green", &value);
  EXPECT_EQ(0, value);
  message->FindInt8("color:blue", &value);
  EXPECT_EQ(0, value);
  // With no message there is nowhere to store the colour, and the constructor must neither fail
  // nor make a message of its own.
  ParlecColoredMenuItem plain("Plain", rgb_color{1, 2, 3, 0}, nullptr);
  EXPECT_EQ(nullptr, plain.Message());
}

TEST_F(MenusAndPictures, IconItemsAreSixteenHighAndWider)
{
  BMenu menu("menu");
  auto* item = new ParlecIconMenuItem("Label", nullptr);
  auto* bare = new PlainItem("Label", nullptr);
  // Both items go into the same menu before they are measured, so the same label is measured under
  // the same conditions and the difference in width is the icon's 16 alone.
  menu.AddItem(item);
  menu.AddItem(bare);
  float iw = 0, ih = 0, bw = 0, bh = 0;
  item->GetContentSize(&iw, &ih);
  bare->GetContentSize(&bw, &bh);
  EXPECT_EQ(16, ih);
  EXPECT_EQ(bw + 16, iw);
  // The copy of an 8-bit icon is its own.
  ParlecBitmap icon(BRect(0, 0, 15, 15), -1, B_CMAP8, false);
  // At one byte per pixel a 16 x 16 icon has 256 bytes, so finding 42 at index 255 below shows
  // that the copy reaches the last pixel.
  std::memset(icon.Bits(), 42, size_t(icon.BitsLength()));
  item->SetBitmap(&icon);
  ASSERT_NE(nullptr, item->bitmap);
  // The icon is declared after the menu and so is destroyed before it; an item sharing the icon's
  // bits would be left with a dangling pointer.
  EXPECT_NE(icon.Bits(), item->bitmap->Bits());
  EXPECT_EQ(42, static_cast<uint8*>(item->bitmap->Bits())[255]);
}

TEST_F(MenusAndPictures, FolderPickerFollowsTheTree)
{
  // in, Work (with Team, which has Core), Deleted Mail, then Other.
  delete liste_hierarchique;
  // The second argument of ajouter is the depth, and a row belongs to the nearest earlier row one
  // level up. Other, at depth 1 after Core at depth 2, therefore falls under Work. The rows are in
  // 0, Work 1, Team 2, Core 3, Other 4, Deleted Mail 5.
  liste_hierarchique = new ParlecHierarchieList;
  liste_hierarchique->ajouter("in", 0);
  liste_hierarchique->ajouter("Work", 0);
  liste_hierarchique->ajouter("Team", 1);
  liste_hierarchique->ajouter("Core", 2);
  liste_hierarchique->ajouter("Other", 1);
  liste_hierarchique->ajouter("Deleted Mail", 0);
  ParlecFolderMenu picker;
  picker.init();
  QVListView* list = picker.ListView();
  ASSERT_EQ(liste_hierarchique->CountItems(), list->FullCountItems());
  // Pointers are compared, not names: each picker row must refer to the tree's own folder object,
  // in the tree's order.
  for (int32 i = 0; i < list->FullCountItems(); i++)
    EXPECT_EQ(liste_hierarchique->Folder(i),
              static_cast<ParlecFolderMenuItem*>(list->FullItemAt(i))->folder) << i;
  String path;
  picker.current_folder(&path);
  EXPECT_STREQ("", path.Text());
  picker.mark("Work/Team/Core");
  EXPECT_EQ(3, list->FullCurrentSelection());
  picker.current_folder(&path);
  EXPECT_STREQ("Work/Team/Core", path.Text());
  // This form of mark takes a row index instead of a path; row 4 is Other, whose path is put
  // together through its parent Work.
  picker.mark(4);
  picker.current_folder(&path);
  EXPECT_STREQ("Work/Other", path.Text());
  // An unknown path must leave the mark where it was, not clear it.
  picker.mark("No/Such");
  picker.current_folder(&path);
  EXPECT_STREQ("Work/Other", path.Text());
  // A folder added while the picker is closed shows at the next opening.
  liste_hierarchique->ajouter("Later", 0);
  // A second init must rebuild the rows, not append to them: 7 are expected, where appending would
  // give 6 + 7 = 13.
  picker.init();
  EXPECT_EQ(liste_hierarchique->CountItems(), list->FullCountItems());
}

TEST_F(MenusAndPictures, AddressBookPickerGivesSlashPaths)
{
  liste_addressbook = new AddressBookList;
  // The third argument is the depth here, so Team at 1 lies under Work, which precedes it.
  liste_addressbook->ajouter("Main Address Book", -1, 0, -1, false);
  liste_addressbook->ajouter("Work", -1, 0, -1, false);
  liste_addressbook->ajouter("Team", -1, 1, -1, false);
  ParlecAddressBookMenu picker;
  picker.init();
  picker.mark("Work/Team");
  String path;
  picker.current_addressbook(&path);
  EXPECT_STREQ("Work/Team", path.Text());
  // The rows are cleared while the address books still exist; the picker itself is destroyed only
  // at the end of the test, after the list is gone.
  picker.effacer();
  EXPECT_EQ(0, picker.ListView()->FullCountItems());
  delete liste_addressbook;
  liste_addressbook = nullptr;
}

TEST_F(MenusAndPictures, DragPictures)
{
  BFont font;
  // The text is far wider than the picture may become, so the width is cut off. Bounds are
  // inclusive: a right edge of 268 means 269 columns.
  BBitmap* wide = generate_bitmap(nullptr, std::string(200, 'W').c_str(), &font);
  EXPECT_EQ(268, int32(wide->Bounds().right));
  delete wide;
  BBitmap* small = generate_bitmap(nullptr, "ab", nullptr);
  BFont plain;
  // A null font must measure like a default BFont. Short text stays under the limit, and the right
  // edge is its width plus 32.
  EXPECT_EQ(int32(plain.StringWidth("ab") + 32), int32(small->Bounds().right));
  EXPECT_GE(small->Bounds().bottom, 16);
  // The background is transparent; the text starts at x = 4 without an
  // icon and at x = 20 with one.
  auto first_ink = [](BBitmap* bitmap) {
    // Goes column by column from the left, so the first pixel with a non-zero alpha gives the
    // leftmost inked x. Offset 3 is alpha, as B_RGBA32 stores blue, green, red, alpha. A blank
    // picture gives -1, which fails the lower bounds below.
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    int32 w = int32(bitmap->Bounds().right) + 1, h = int32(bitmap->Bounds().bottom) + 1;
    for (int32 x = 0; x < w; x++)
      for (int32 y = 0; y < h; y++)
        if (bits[y * bitmap->BytesPerRow() + x * 4 + 3] != 0)
          return x;
    return -1;
  };
  EXPECT_EQ(0, static_cast<const uint8*>(small->Bits())[3]);
  int32 without = first_ink(small);
  EXPECT_GE(without, 4);
  // The range leaves room for the glyph's own left bearing, since ink need not begin exactly at
  // the pen position.
  EXPECT_LT(without, 8);
  delete small;
  ParlecBitmap icon(BRect(0, 0, 15, 15), -1, B_RGBA32, false);
  std::memset(icon.Bits(), 0, size_t(icon.BitsLength()));  // fully transparent
  BBitmap* with = generate_bitmap(&icon, "ab", nullptr);
  int32 after = first_ink(with);
  // The transparent icon adds no ink, so the scan still finds the text, moved by the icon's 16
  // pixels: 4 + 16 = 20.
  EXPECT_GE(after, 20);
  EXPECT_LT(after, 24);
  delete with;
}

TEST_F(MenusAndPictures, KeyColourAndDarkening)
{
  ParlecBitmap icon(BRect(0, 0, 3, 0), -1, B_RGBA32, false);
  uint8* bits = static_cast<uint8*>(icon.Bits());
  // Four pixels in blue, green, red, alpha order, with every alpha 0 at first. The first colour
  // appears twice, to show that the key applies beyond the first pixel.
  const uint8 pixels[] = {10, 20, 30, 0,  10, 20, 30, 0,  200, 100, 50, 0,  119, 116, 119, 0};
  std::memcpy(bits, pixels, sizeof pixels);
  icon.calcul_alpha();
  EXPECT_EQ(0, bits[3]);
  EXPECT_EQ(0, bits[7]);     // the key colour elsewhere too
  EXPECT_EQ(255, bits[11]);
  // Must follow calcul_alpha, because darkening goes by the alpha set there: the first pixel keeps
  // its 10 where halving would give 5, while 200, 100, 50 become 100, 50, 25.
  darken_bitmap32(&icon);
  EXPECT_EQ(10, bits[0]);    // transparent: unchanged
  EXPECT_EQ(100, bits[8]);   // halved
  EXPECT_EQ(50, bits[9]);
  EXPECT_EQ(25, bits[10]);
  EXPECT_EQ(119, bits[12]);  // the platform's transparent colour: unchanged
}

TEST_F(MenusAndPictures, ConversionsAreSixteenSquare)
{
  BBitmap source(BRect(0, 0, 31, 31), B_CMAP8);
  // Index 0 is an ordinary palette colour, not the transparent index, so the converted pixel must
  // have alpha 255.
  std::memset(source.Bits(), 0, size_t(source.BitsLength()));
  BBitmap* wide = convert_bitmap8to32(&source, false);
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(BRect(0, 0, 15, 15), wide->Bounds());
  EXPECT_EQ(B_RGBA32, wide->ColorSpace());
  EXPECT_EQ(255, static_cast<const uint8*>(wide->Bits())[3]);
  BBitmap* back = convert_bitmap32to8(wide);
  EXPECT_EQ(B_CMAP8, back->ColorSpace());
  EXPECT_EQ(BRect(0, 0, 15, 15), back->Bounds());
  delete back;
  delete wide;
  EXPECT_EQ(nullptr, convert_bitmap8to32(nullptr, true));
  EXPECT_EQ(nullptr, convert_bitmap32to8(nullptr));
}

TEST_F(MenusAndPictures, FileTypeIconsFallBackInTurn)
{
  // With no type set up at all, the last choice is the system's picture of
  // programs, never an undrawn (black) square.
  {
    // This has to run before any SetIcon below, which would supply a choice ahead of the one
    // tested here.
    ParlecBitmap* fresh = generate_mimetype_bitmap("application/pdf");
    BBitmap programs(BRect(0, 0, 15, 15), B_CMAP8);
    ASSERT_EQ(B_OK, GetBeApplicationIcon(nullptr, &programs));
    EXPECT_EQ(0, std::memcmp(programs.Bits(), fresh->Bits(), size_t(programs.BitsLength())));
    int32 black = 0;
    for (int32 i = 0; i < fresh->BitsLength(); i++)
      black += static_cast<uint8*>(fresh->Bits())[i] == 0;
    // Byte 0 is black in the palette, so fewer than 128 of the 256 pixels may be black.
    EXPECT_LT(black, fresh->BitsLength() / 2);
    delete fresh;
  }
  BBitmap executable(BRect(0, 0, 15, 15), B_CMAP8);
  std::memset(executable.Bits(), 5, size_t(executable.BitsLength()));
  // From here on the generic executable type has an icon, and it must win over the system's
  // picture of programs. The uniform fill of 5 lets one byte tell which icon was used.
  ASSERT_EQ(B_OK, BMimeType("application/x-be-executable").SetIcon(&executable, B_MINI_ICON));
  testing::internal::CaptureStdout();
  ParlecBitmap* icon = generate_mimetype_bitmap("text/x-nothing");
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ("", said);
  EXPECT_EQ(5, static_cast<uint8*>(icon->Bits())[0]);
  delete icon;

  // A preferred application whose file exists and gives the type an icon.
  WriteFile("/boot/home/Editor", "program");
  // The ref is taken after the file is written, as the application's hint must lead to an existing
  // file.
  entry_ref editor = RefOf("/boot/home/Editor");
  BMimeType application("application/x-vnd.Test-Editor");
  application.SetAppHint(&editor);
  BBitmap note(BRect(0, 0, 15, 15), B_CMAP8);
  std::memset(note.Bits(), 9, size_t(note.BitsLength()));
  application.SetIconForType("text/x-note", &note, B_MINI_ICON);
  // Closes the chain followed by the lookup: the type names its preferred application, and the
  // application holds the icon for that type. Its 9 must win over the executable icon's 5.
  BMimeType("text/x-note").SetPreferredApp("application/x-vnd.Test-Editor");
  testing::internal::CaptureStdout();
  icon = generate_mimetype_bitmap("text/x-note");
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(9, static_cast<uint8*>(icon->Bits())[0]);
  delete icon;
  testing::internal::CaptureStdout();
  BBitmap* wide = generate_mimetype_bitmap32("text/x-note");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(B_RGBA32, wide->ColorSpace());
  delete wide;
}
