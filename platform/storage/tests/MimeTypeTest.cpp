// BMimeType: which type strings it takes, and the type database.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "Bitmap.h"
#include "Entry.h"
#include "Message.h"
#include "MimeType.h"
#include "TemporaryRoot.h"
#include "TrackerIcons.h"

// These tests check which strings BMimeType accepts as types, and then what it keeps in the type
// database under the test's virtual root. The database tests set descriptions, icons, a preferred
// program, an application hint or file extensions, and read them back, often through a second
// object or a differently cased name, so the answer must come from the shared database. They also
// pin the error codes: B_BAD_VALUE for refused input, B_ENTRY_NOT_FOUND for something not set. The
// order of calls matters within a test, since later checks rely on what earlier ones stored or
// removed.
TEST(MimeType, FormOfTheTypeString)
{
  struct Case {
    const char* type;
    bool valid;
  };
  // The longest type allowed: "image/" is 6 characters, and with B_MIME_TYPE_LENGTH - 7 more it
  // comes to B_MIME_TYPE_LENGTH - 1, leaving one byte of a buffer that size for the closing zero.
  // One more character is too many.
  const std::string longest = "image/" + std::string(B_MIME_TYPE_LENGTH - 7, 'x');
  const std::string tooLong = longest + "x";
  // The table points into the two strings above, which must therefore outlive it and stay
  // unchanged.
  const Case cases[] = {
      {"image/png", true},
      {"image/x-tga", true},
      {"application/vnd.suite+zip", true},
      {"text", true},
      {longest.c_str(), true},
      {tooLong.c_str(), false},
      {nullptr, false},
      {"", false},
      {"/png", false},
      {"image/", false},
      {"image/p ng", false},
      {"image/png/x", false},
      {"image/pn\"g", false},
      {"im\x01ge/png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type != nullptr ? c.type : "(null)");
    // A fresh object per case, so a refused string cannot leave an earlier type showing.
    BMimeType type;
    EXPECT_EQ(type.SetTo(c.type), c.valid ? B_OK : B_BAD_VALUE);
    EXPECT_EQ(type.IsValid(), c.valid);
    EXPECT_EQ(BMimeType::IsValid(c.type), c.valid);
    // An accepted string comes back unchanged, a refused one leaves no type at all. A type without
    // a subtype, such as "text", is accepted.
    if (c.valid)
      EXPECT_STREQ(type.Type(), c.type);
    else
      EXPECT_EQ(type.Type(), nullptr);
  }
  // An object never given a type answers B_NO_INIT, not the B_BAD_VALUE of a refused string.
  BMimeType unset;
  EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
}

// The type database keeps each type's descriptions and icons under the
// settings folder of the virtual root.
class MimeTypeDatabase : public TemporaryRootTest {};

TEST_F(MimeTypeDatabase, InstallDescribeAndReadBack)
{
  // The mixed case is deliberate: the checks below find the type under another spelling and its
  // file under a lower-case name.
  BMimeType type("application/x-vnd.Test-Set");
  EXPECT_FALSE(type.IsInstalled());
  char text[B_MIME_TYPE_LENGTH];
  // Asked before Install, so a type that is not in the database has no description.
  EXPECT_EQ(B_ENTRY_NOT_FOUND, type.GetShortDescription(text));
  ASSERT_EQ(B_OK, type.Install());
  EXPECT_TRUE(type.IsInstalled());
  EXPECT_EQ(B_FILE_EXISTS, type.Install());
  // Types are the same whatever their case.
  EXPECT_TRUE(BMimeType("Application/X-VND.test-set").IsInstalled());

  ASSERT_EQ(B_OK, type.SetShortDescription("Test set"));
  // The three escaped bytes are one UTF-8 character, the trade mark sign; they must come back byte
  // for byte.
  ASSERT_EQ(B_OK, type.SetLongDescription("A set of things\xe2\x84\xa2"));
  ASSERT_EQ(B_OK, type.GetShortDescription(text));
  EXPECT_STREQ("Test set", text);
  ASSERT_EQ(B_OK, type.GetLongDescription(text));
  EXPECT_STREQ("A set of things\xe2\x84\xa2", text);
  // The entry is a real file: the part before the slash is the folder, the part after it the file
  // name, both in lower case.
  EXPECT_TRUE(std::ifstream(Real("/boot/home/config/settings/mime_db/application/x-vnd.test-set"))
                  .good());

  ASSERT_EQ(B_OK, type.Delete());
  EXPECT_FALSE(type.IsInstalled());
  EXPECT_EQ(B_BAD_VALUE, BMimeType().Install());
  // The type becomes a path, and ".." as the subtype would name a folder instead of an entry.
  EXPECT_EQ(B_BAD_VALUE, BMimeType("a/..").Install());
}

TEST_F(MimeTypeDatabase, IconsKeepTheirPixelsBySize)
{
  BMimeType type("application/x-vnd.Test-Icons");
  BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
  BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
  // BRect's edges are inclusive, so 0 to 31 is 32 pixels a side. At one byte a pixel that is 1024
  // bytes, and uint8 wraps at 256, so the values 0 to 255 repeat four times and a shifted row or
  // pixel shows.
  for (int32 i = 0; i < large.BitsLength(); i++) static_cast<uint8*>(large.Bits())[i] = uint8(i);
  std::memset(mini.Bits(), 7, size_t(mini.BitsLength()));
  // The bitmap must have the dimensions of the icon size named; 16 by 16 is refused as a large
  // icon.
  EXPECT_EQ(B_BAD_VALUE, type.SetIcon(&mini, B_LARGE_ICON));
  ASSERT_EQ(B_OK, type.SetIcon(&large, B_LARGE_ICON));
  ASSERT_EQ(B_OK, type.SetIcon(&mini, B_MINI_ICON));
  // Install was never called: setting an icon is enough to make the entry.
  EXPECT_TRUE(type.IsInstalled());

  BBitmap largeBack(BRect(0, 0, 31, 31), B_CMAP8);
  BBitmap miniBack(BRect(0, 0, 15, 15), B_CMAP8);
  ASSERT_EQ(B_OK, type.GetIcon(&largeBack, B_LARGE_ICON));
  ASSERT_EQ(B_OK, type.GetIcon(&miniBack, B_MINI_ICON));
  EXPECT_EQ(0, std::memcmp(large.Bits(), largeBack.Bits(), size_t(large.BitsLength())));
  EXPECT_EQ(0, std::memcmp(mini.Bits(), miniBack.Bits(), size_t(mini.BitsLength())));
  // A null bitmap removes the icon of that size, and asking for it then finds nothing.
  ASSERT_EQ(B_OK, type.SetIcon(nullptr, B_MINI_ICON));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, type.GetIcon(&miniBack, B_MINI_ICON));
}

// The system's types of programs and of plain files have pictures before
// any is set (the ones files of those kinds show), and a picture set for
// them is what they give from then on.
TEST_F(MimeTypeDatabase, SystemTypesComeWithTheirPictures)
{
  struct Case {
    const char* type;
    // Fills the large picture first and the mini one second, the order in which the call below
    // passes them.
    status_t (*builtIn)(BBitmap*, BBitmap*);
  } cases[] = {{"application/x-be-executable", GetBeApplicationIcon},
               {"application/octet-stream", GetGenericFileIcon}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BMimeType type(c.type);
    BBitmap large(BRect(0, 0, 31, 31), B_CMAP8), mini(BRect(0, 0, 15, 15), B_CMAP8);
    BBitmap wantLarge(BRect(0, 0, 31, 31), B_CMAP8), wantMini(BRect(0, 0, 15, 15), B_CMAP8);
    ASSERT_EQ(B_OK, c.builtIn(&wantLarge, &wantMini));
    ASSERT_EQ(B_OK, type.GetIcon(&large, B_LARGE_ICON));
    ASSERT_EQ(B_OK, type.GetIcon(&mini, B_MINI_ICON));
    EXPECT_EQ(0, std::memcmp(wantLarge.Bits(), large.Bits(), size_t(large.BitsLength())));
    EXPECT_EQ(0, std::memcmp(wantMini.Bits(), mini.Bits(), size_t(mini.BitsLength())));
    // Overwrites the picture just compared with a flat colour, so the read below can tell the set
    // icon from the built-in one.
    std::memset(mini.Bits(), 3, size_t(mini.BitsLength()));
    ASSERT_EQ(B_OK, type.SetIcon(&mini, B_MINI_ICON));
    BBitmap back(BRect(0, 0, 15, 15), B_CMAP8);
    ASSERT_EQ(B_OK, type.GetIcon(&back, B_MINI_ICON));
    // The whole icon was filled with 3, so its first pixel is enough to tell.
    EXPECT_EQ(3, static_cast<uint8*>(back.Bits())[0]);
  }
  BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
  // The built-in pictures belong to particular types; another type without an entry gets an error,
  // not a general picture.
  EXPECT_EQ(B_ENTRY_NOT_FOUND, BMimeType("application/x-vnd.Test-None").GetIcon(&mini, B_MINI_ICON));
}

TEST_F(MimeTypeDatabase, PreferredApplicationHintAndIconsForTypes)
{
  BMimeType document("text/x-test-note");
  char signature[B_MIME_TYPE_LENGTH];
  EXPECT_EQ(B_ENTRY_NOT_FOUND, document.GetPreferredApp(signature));
  // A preferred program is named by its signature, which must itself be a valid type.
  EXPECT_EQ(B_BAD_VALUE, document.SetPreferredApp("not a type"));
  ASSERT_EQ(B_OK, document.SetPreferredApp("application/x-vnd.Test-Editor"));
  // Set without a verb and read with B_OPEN: leaving the verb out means B_OPEN.
  ASSERT_EQ(B_OK, document.GetPreferredApp(signature, B_OPEN));
  EXPECT_STREQ("application/x-vnd.Test-Editor", signature);

  // The hint keeps the application file's path; a file gone answers none.
  BMimeType application("application/x-vnd.Test-Editor");
  entry_ref ref;
  EXPECT_EQ(B_ENTRY_NOT_FOUND, application.GetAppHint(&ref));
  // The temporary stream closes at the end of the statement, so the file exists before a ref to it
  // is made.
  std::ofstream(Real("/boot/home/Editor")) << "program";
  entry_ref file;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/Editor", &file));
  ASSERT_EQ(B_OK, application.SetAppHint(&file));
  ASSERT_EQ(B_OK, application.GetAppHint(&ref));
  EXPECT_EQ(file, ref);
  // Removes the real file and leaves the hint as it was; the next call has to notice that the file
  // is gone.
  std::remove(Real("/boot/home/Editor").c_str());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, application.GetAppHint(&ref));

  BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
  std::memset(mini.Bits(), 9, size_t(mini.BitsLength()));
  // The icon is kept with the application for documents of the given type. The type's case does
  // not matter, as the read below with "TEXT" shows.
  ASSERT_EQ(B_OK, application.SetIconForType("text/x-test-note", &mini, B_MINI_ICON));
  BBitmap back(BRect(0, 0, 15, 15), B_CMAP8);
  ASSERT_EQ(B_OK, application.GetIconForType("TEXT/x-test-note", &back, B_MINI_ICON));
  EXPECT_EQ(0, std::memcmp(mini.Bits(), back.Bits(), size_t(mini.BitsLength())));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, application.GetIconForType("text/plain", &back, B_MINI_ICON));
  // A mini bitmap asked to take a large icon gives B_BAD_VALUE, although there is no icon for
  // text/plain either: the wrong size is reported ahead of the missing icon.
  EXPECT_EQ(B_BAD_VALUE, application.GetIconForType("text/plain", &back, B_LARGE_ICON));
}

TEST_F(MimeTypeDatabase, FileExtensionsAndPreferredProgram)
{
  BMimeType type("image/x-vnd.Test-Picture");
  BMessage extensions;
  EXPECT_EQ(B_ENTRY_NOT_FOUND, type.GetFileExtensions(&extensions));
  char signature[B_MIME_TYPE_LENGTH];
  EXPECT_EQ(B_ENTRY_NOT_FOUND, type.GetPreferredApp(signature));

  // Two extensions in different case; the list must come back in this order and spelling.
  extensions.AddString("extensions", "tp");
  extensions.AddString("extensions", "TPIC");
  ASSERT_EQ(B_OK, type.SetFileExtensions(&extensions));
  EXPECT_TRUE(type.IsInstalled());
  ASSERT_EQ(B_OK, type.SetPreferredApp("application/x-vnd.Test-Viewer", B_OPEN));

  // A fresh object reads both back from the file, and an extension list
  // kept while the preferred program changes stays as it was.
  BMimeType again("image/x-vnd.test-picture");
  BMessage read;
  // A field put there beforehand shows that GetFileExtensions replaces the message's contents
  // rather than adding to them.
  read.AddString("stale", "x");
  ASSERT_EQ(B_OK, again.GetFileExtensions(&read));
  EXPECT_FALSE(read.HasString("stale"));
  // FindString hands out a pointer into the message, so it is good only while that message is
  // unchanged.
  const char* extension = nullptr;
  ASSERT_EQ(B_OK, read.FindString("extensions", 0, &extension));
  EXPECT_STREQ("tp", extension);
  ASSERT_EQ(B_OK, read.FindString("extensions", 1, &extension));
  EXPECT_STREQ("TPIC", extension);
  // Nothing at index 2: the list holds exactly the two that were set.
  EXPECT_NE(B_OK, read.FindString("extensions", 2, &extension));
  ASSERT_EQ(B_OK, again.GetPreferredApp(signature, B_OPEN));
  EXPECT_STREQ("application/x-vnd.Test-Viewer", signature);

  // Written through one object and read through the other, so type must not answer from a copy of
  // its own.
  ASSERT_EQ(B_OK, again.SetPreferredApp("application/x-vnd.Test-Editor"));
  ASSERT_EQ(B_OK, type.GetPreferredApp(signature));
  EXPECT_STREQ("application/x-vnd.Test-Editor", signature);
  ASSERT_EQ(B_OK, type.GetFileExtensions(&read));
  // The second extension is still there after the preferred program was changed.
  EXPECT_TRUE(read.HasString("extensions", 1));

  // Removing both, and what is refused.
  ASSERT_EQ(B_OK, type.SetPreferredApp(nullptr));
  // Setting a null signature took the preferred program away, so it reads as never set.
  EXPECT_EQ(B_ENTRY_NOT_FOUND, type.GetPreferredApp(signature));
  ASSERT_EQ(B_OK, type.SetFileExtensions(&extensions));
  BMessage none;
  // A message without extensions removes the list, whereas a null pointer is refused further down.
  ASSERT_EQ(B_OK, type.SetFileExtensions(&none));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, type.GetFileExtensions(&read));
  EXPECT_EQ(B_BAD_VALUE, type.SetPreferredApp("not a signature"));
  // An object without a type has no entry to write to or read from.
  EXPECT_EQ(B_BAD_VALUE, BMimeType().SetPreferredApp("application/x-vnd.Test-Editor"));
  EXPECT_EQ(B_BAD_VALUE, BMimeType().GetFileExtensions(&read));
  EXPECT_EQ(B_BAD_VALUE, type.SetFileExtensions(nullptr));
}

TEST_F(MimeTypeDatabase, BuiltInImageTypesKnowTheirExtension)
{
  // Known without an entry, in any case; an installed list wins.
  BMessage read;
  const char* extension = nullptr;
  // Nothing was installed for this type in the test, so the answer comes from what is built in.
  ASSERT_EQ(B_OK, BMimeType("image/PNG").GetFileExtensions(&read));
  ASSERT_EQ(B_OK, read.FindString("extensions", &extension));
  EXPECT_STREQ("png", extension);
  BMimeType jpeg("image/jpeg");
  BMessage mine;
  // Once set, the installed list is answered, so its first extension is the one found below.
  mine.AddString("extensions", "jpeg");
  ASSERT_EQ(B_OK, jpeg.SetFileExtensions(&mine));
  ASSERT_EQ(B_OK, jpeg.GetFileExtensions(&read));
  ASSERT_EQ(B_OK, read.FindString("extensions", &extension));
  EXPECT_STREQ("jpeg", extension);
  // An image type that is neither built in nor installed gets no extension guessed from its name.
  EXPECT_EQ(B_ENTRY_NOT_FOUND, BMimeType("image/x-unknown").GetFileExtensions(&read));
}
