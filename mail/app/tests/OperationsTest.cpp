// The tray icon's replicant without the application: its archive and the
// copy built from it, the unread state it is sent, its bubble's place and
// its removal of stale replicants; and the maintenance helpers (attribute
// descriptions, reindexing a folder tree).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Archivable.h"
#include "Bitmap.h"
#include "Deskbar.h"
#include "Directory.h"
#include "File.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Node.h"
#include "ParlecApp.h"
#include "ParlecDeskbar.h"
#include "ParlecGlobals.h"
#include "ParlecMaintenance.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "PopUpMenu.h"
#include "Query.h"
#include "TypeConstants.h"
#include "Volume.h"
#include "VolumeRoster.h"

namespace {

// The fixture maps the /boot paths onto a fresh temporary folder and makes the shared icon
// bitmaps, so that views, tray and files can be used without the real system's data. The replicant
// tests archive a view and rebuild it with instantiate_object, then inspect the copy or send it
// messages directly; two others put replicants in the tray and see them removed. The reindexing
// test uses the mapped folder for files with attributes. The bubble and Tracker field tests need
// none of this and stand outside the fixture.
class ParlecReplicantTest : public PlatformTest {
protected:
  void SetUp() override
  {
    // An array rather than a pointer to a literal, because mkdtemp writes the final name over the
    // X characters.
    char pattern[] = "/tmp/parlec-replicant-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    // Set before the base fixture starts, so that paths it opens already lead into the temporary
    // folder.
    PathMapping::SetRootForTesting(fFolder.c_str());
    PlatformTest::SetUp();
    // Bitmaps need the application object, so they are made after the base SetUp and freed before
    // the base TearDown.
    init_globals_bitmaps();
  }

  void TearDown() override
  {
    BDeskbar deskbar;
    // One call removes one replicant, and a test may leave several; the loop ends at the first
    // call that finds none.
    while (deskbar.RemoveItem("ParlecDeskbarView") == B_OK) {}
    clean_globals_bitmaps();
    PlatformTest::TearDown();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  static BMessage Archived(const ParlecDeskbarView& view)
  {
    BMessage archive(B_ARCHIVED_OBJECT);
    EXPECT_EQ(B_OK, view.Archive(&archive, true));
    return archive;
  }

  static std::unique_ptr<ParlecDeskbarView> Built(BMessage* archive)
  {
    // The result may be null or an object of another class. The cast gives null for both, the
    // stray object is deleted, and otherwise the caller owns the view.
    BArchivable* made = instantiate_object(archive);
    auto* view = dynamic_cast<ParlecDeskbarView*>(made);
    if (view == nullptr)
      delete made;
    return std::unique_ptr<ParlecDeskbarView>(view);
  }

  std::string fFolder;
};

TEST_F(ParlecReplicantTest, ArchiveAndInstantiateRoundTrip)
{
  ParlecDeskbarView original;
  // Only the copy built from an archive gets a menu, as checked further down.
  EXPECT_EQ(nullptr, original.menu);
  // The view that is only archived has nothing to show in a bubble.
  EXPECT_STREQ("", original.bubble_text);
  EXPECT_STREQ("ParlecDeskbarView", original.Name());

  BMessage archive = Archived(original);
  const char* text = nullptr;
  ASSERT_EQ(B_OK, archive.FindString("class", &text));
  EXPECT_STREQ("ParlecDeskbarView", text);
  // instantiate_object uses "class" to find the function that builds the object and "add_on", a
  // signature, to find the program holding its code.
  ASSERT_EQ(B_OK, archive.FindString("add_on", &text));
  EXPECT_STREQ("application/x-vnd.Vandoral-Parlec", text);
  int32 size = 0;
  ASSERT_EQ(B_OK, archive.FindInt32("bitmap_1_size", &size));
  // 16 by 16 pixels of four bytes each, 1024 in all.
  EXPECT_EQ(16 * 16 * 4, size);

  std::unique_ptr<ParlecDeskbarView> copy = Built(&archive);
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("ParlecDeskbarView", copy->Name());
  // BRect edges are inclusive, so 0 to 15 is 16 pixels.
  EXPECT_EQ(BRect(0, 0, 15, 15), copy->Frame());
  EXPECT_EQ(uint32(B_WILL_DRAW | B_PULSE_NEEDED), copy->Flags());
  ASSERT_NE(nullptr, copy->icone_sans);
  ASSERT_NE(nullptr, copy->icone_avec);
  // A new copy starts with the icon for no unread mail.
  EXPECT_EQ(copy->icone_sans, copy->icone_courante);
  // The opaque pixels of both icons came over as they were.
  for (auto [from, to] : {std::make_pair(original.icone_sans, copy->icone_sans),
                          std::make_pair(original.icone_avec, copy->icone_avec)}) {
    ASSERT_EQ(from->BitsLength(), to->BitsLength());
    const auto* a = static_cast<const uint8*>(from->Bits());
    const auto* b = static_cast<const uint8*>(to->Bits());
    // Steps one pixel at a time. The fourth byte is the alpha: where it is 0 the colour is
    // invisible and may differ, elsewhere the three colour bytes must match.
    for (int32 i = 0; i < from->BitsLength(); i += 4) {
      if (a[i + 3] != 0) {
        ASSERT_EQ(0, std::memcmp(a + i, b + i, 3)) << i;
      }
    }
  }
  // The menu in its order, with its two separators.
  ASSERT_NE(nullptr, copy->menu);
  std::vector<std::string> labels;
  // A separator has no label, and a std::string cannot be built from null, so it is listed as an
  // empty string.
  for (int32 i = 0; i < copy->menu->CountItems(); i++)
    labels.push_back(copy->menu->ItemAt(i)->Label() != nullptr ? copy->menu->ItemAt(i)->Label() : "");
  EXPECT_EQ((std::vector<std::string>{"Compose Mail", "", "Send & Receive Mail", "Receive Mail",
                                      "Send Mail", "", "Open unread mail"}),
            labels);
  EXPECT_STREQ("No unread message", copy->bubble_text);
  // Archives naming another class are not this view's.
  archive.ReplaceString("class", "BView");
  // Called directly, because instantiate_object would go by the changed class name and might never
  // reach this function's own check.
  EXPECT_EQ(nullptr, ParlecDeskbarView::Instantiate(&archive));
}

TEST_F(ParlecReplicantTest, PicturesOfAnotherSizeAreNotCopied)
{
  ParlecDeskbarView original;
  BMessage good = Archived(original);
  std::vector<uint8> big(2048, 0xAB);
  // The icon's bitmap holds 1024 bytes, and a picture is copied only if both its stated size and
  // its data length are 1024. With 2048 and 2048 the two agree but would overrun the bitmap; with
  // 1024 and 512 the copy would read past the data; with 512 and 512 half the icon would stay
  // unset.
  struct Case {
    const char* what;
    int32 size;
    size_t bytes;
    bool filled;
  } cases[] = {
      {"intact", 1024, 1024, true},
      {"oversized picture with a matching size", 2048, 2048, false},
      {"length differs from the size", 1024, 512, false},
      {"short picture with a matching size", 512, 512, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BMessage archive(good);
    // The old fields must go first: adding under an existing name appends a second value, and a
    // plain find would still return the first.
    archive.RemoveName("bitmap_0_size");
    archive.RemoveName("bitmap_0_bits");
    archive.AddInt32("bitmap_0_size", c.size);
    archive.AddData("bitmap_0_bits", 'RGBB', big.data(), ssize_t(c.bytes), true);
    std::unique_ptr<ParlecDeskbarView> copy = Built(&archive);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, copy->icone_sans);
    EXPECT_EQ(1024, copy->icone_sans->BitsLength());
    // 0xAB marks the test's picture, so the first byte tells whether it was copied. A refused
    // picture still leaves an icon of full size.
    EXPECT_EQ(c.filled, static_cast<const uint8*>(copy->icone_sans->Bits())[0] == 0xAB);
  }
  // Without a size there is no icon; without texts the labels are empty.
  BMessage bare(good);
  bare.RemoveName("bitmap_1_size");
  bare.RemoveName("No unread");
  std::unique_ptr<ParlecDeskbarView> copy = Built(&bare);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(nullptr, copy->icone_avec);
  EXPECT_STREQ("", copy->bubble_text);
}

TEST_F(ParlecReplicantTest, UnreadStateSwitchesTheIconAndTheBubble)
{
  ParlecDeskbarView original;
  BMessage archive = Archived(original);
  // One view goes through all the steps, so each starts from the state the last one left; the
  // final step depends on the count of 2 before it.
  std::unique_ptr<ParlecDeskbarView> view = Built(&archive);
  ASSERT_NE(nullptr, view);
  struct Step {
    const char* field;
    int32 count;
    bool unread_icon;
    const char* bubble;
  } steps[] = {
      {"non_lu", 1, true, "1 unread message"},
      {"non_lu", 3, true, "3 unread messages"},
      {"off", 0, false, "No unread message"},
      {"non_lu", 0, true, "No unread message"},
      {"non_lu", 2, true, "2 unread messages"},
      // Neither field: the count stays, the icon shows unread mail.
      {nullptr, 0, true, "2 unread messages"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bubble);
    BMessage desk('desk');
    if (step.field != nullptr && std::strcmp(step.field, "off") == 0)
      desk.AddBool("off", true);
    else if (step.field != nullptr)
      desk.AddInt32("non_lu", step.count);
    view->MessageReceived(&desk);
    // Only "off" brings back the icon for no unread mail. A "non_lu" of 0 changes the text to "No
    // unread message" but keeps the unread icon.
    EXPECT_EQ(step.unread_icon ? view->icone_avec : view->icone_sans, view->icone_courante);
    EXPECT_STREQ(step.bubble, view->bubble_text);
  }
}

TEST(ParlecDeskbarBubble, KeptOnTheScreen)
{
  // The bubble is 80 by 20 on a 1280 by 1024 screen and goes up and left of the pointer with a gap
  // of 2. From (500, 400) that gives (418, 378). From (10, 5) it would be (-72, -17), raised to
  // (0, 0). From (2000, 1500) it would be (1918, 1478), lowered to (1200, 1004), where the bubble
  // just fits.
  struct Case {
    BPoint pointer;
    BPoint expected;
  } cases[] = {
      {BPoint(500, 400), BPoint(500 - 80 - 2, 400 - 20 - 2)},
      {BPoint(10, 5), BPoint(0, 0)},
      // A screen narrower than where the bubble would end.
      {BPoint(2000, 1500), BPoint(1280 - 80, 1024 - 20)},
  };
  for (const Case& c : cases) {
    BPoint at = parlec_bubble_position(c.pointer, 80, 20, 1280, 1024);
    EXPECT_EQ(c.expected, at) << c.pointer.x << "," << c.pointer.y;
  }
}

TEST_F(ParlecReplicantTest, TheRemovalThreadRemovesEveryReplicantOfItsName)
{
  BDeskbar deskbar;
  ParlecDeskbarView original;
  ASSERT_EQ(B_OK, deskbar.AddItem(&original));
  // The tray keeps a copy built from the view's archive, so the same view can be added twice and
  // stays the test's own.
  ASSERT_EQ(B_OK, deskbar.AddItem(&original));
  EXPECT_EQ(2, deskbar.CountItems());
  // Run as a plain call in this thread, so the tray can be checked as soon as it returns.
  EXPECT_EQ(0, ParlecDeskbarView::thread(nullptr));
  EXPECT_FALSE(deskbar.HasItem("ParlecDeskbarView"));
  // Without a tray it ends at once.
  EXPECT_EQ(0, ParlecDeskbarView::thread(nullptr));
}

TEST_F(ParlecReplicantTest, TheLiveCopyRemovesItselfOnceTheApplicationHasGone)
{
  // This test's application is not Parlec: for the replicant Parlec has
  // gone, and its next pulse removes it.
  BDeskbar deskbar;
  ParlecDeskbarView original;
  ASSERT_EQ(B_OK, deskbar.AddItem(&original));
  EXPECT_TRUE(WaitForCondition([&] { return !deskbar.HasItem("ParlecDeskbarView"); }));
}

TEST(ParlecMaintenance, TrackerEntryFieldsInOrder)
{
  BMessage info;
  AddTrackerEntry(&info, "MAIL:subject", "Subject", B_STRING_TYPE, true, false, 200, 1);
  std::vector<std::string> names;
  char* name = nullptr;
  type_code type = 0;
  int32 count = 0;
  // GetInfo fails once the index passes the last field, which ends the loop. The name belongs to
  // the message; the vector keeps a copy.
  for (int32 i = 0; info.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
    names.push_back(name);
  EXPECT_EQ((std::vector<std::string>{"attr:name", "attr:public_name", "attr:type", "attr:viewable",
                                      "attr:editable", "attr:width", "attr:alignment"}),
            names);
  int32 width = 0;
  // Starts as the opposite of the expected value, so the check fails if FindBool writes nothing.
  bool editable = true;
  EXPECT_EQ(B_OK, info.FindInt32("attr:width", &width));
  EXPECT_EQ(B_OK, info.FindBool("attr:editable", &editable));
  EXPECT_EQ(200, width);
  EXPECT_FALSE(editable);
}

TEST_F(ParlecReplicantTest, ReindexRewritesTheAttributeAtEveryLevel)
{
  const char* files[] = {"/boot/home/news/a", "/boot/home/news/g1/b", "/boot/home/news/g1/g2/c"};
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/news/g1/g2"));
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/outside"));
  // The files get 1, 2 and 3 in turn, so a value written back to the wrong file would show.
  int32 number = 1;
  for (const char* path : files) {
    BFile file(path, B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(B_OK, file.InitCheck());
    file.WriteAttr("NEWS:number", B_INT32_TYPE, 0, &number, sizeof number);
    // The length of 10 counts the nine characters of "comp.test" and its closing zero, so the text
    // read back later is already terminated.
    file.WriteAttr("NEWS:newsgroup", B_STRING_TYPE, 0, "comp.test", 10);
    number++;
  }
  // A link to a folder outside is not walked.
  std::filesystem::create_directory_symlink(PathMapping::ToReal("/boot/home/outside"),
                                            PathMapping::ToReal("/boot/home/news/g1/out"));
  {
    // The block closes this file before the reindexing starts.
    BFile file("/boot/home/outside/d", B_READ_WRITE | B_CREATE_FILE);
    int32 value = 99;
    file.WriteAttr("NEWS:number", B_INT32_TYPE, 0, &value, sizeof value);
  }
  ParlecApp::reindex_news();
  number = 1;
  for (const char* path : files) {
    SCOPED_TRACE(path);
    BNode node(path);
    int32 value = 0;
    EXPECT_EQ(ssize_t(sizeof value), node.ReadAttr("NEWS:number", B_INT32_TYPE, 0, &value, sizeof value));
    // Counts up with the files again: 1 for a, 2 for b, 3 for c.
    EXPECT_EQ(number++, value);
    char group[16] = "";
    EXPECT_EQ(10, node.ReadAttr("NEWS:newsgroup", B_STRING_TYPE, 0, group, sizeof group));
    EXPECT_STREQ("comp.test", group);
  }
  // The query on the attribute finds every file of the tree.
  BVolume volume;
  BVolumeRoster().GetBootVolume(&volume);
  BQuery query;
  query.SetVolume(&volume);
  query.SetPredicate("NEWS:number > 0");
  // Fetch needs the volume and the predicate to be set already.
  ASSERT_EQ(B_OK, query.Fetch());
  std::set<std::string> found;
  entry_ref ref;
  while (query.GetNextRef(&ref) == B_OK)
    found.insert(ref.name);
  // The query covers the whole volume, not just the news folder, so it also finds d, whose number
  // is 99. A set is used because the order of the answers does not matter.
  EXPECT_EQ((std::set<std::string>{"a", "b", "c", "d"}), found);
}

}  // namespace
