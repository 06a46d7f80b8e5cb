// The scratch pad: its default palette, selection by keys and clicks, pages,
// drops, and colour-set files: round trips, the golden file, and empty,
// foreign, truncated and damaged files that must leave the pad as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "ColourTestHelpers.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "MimeType.h"
#include "NodeInfo.h"
#include "QVColorScratchPad.h"
#include "WindowFixture.h"

namespace {

using Bytes = std::vector<char>;

// Each test gets its own pad. Save and Load drive it through MessageReceived, and Palette copies
// its cells, so a test can compare the pad before and after a file operation.
class QVColorScratchPadTest : public WindowFixture {
protected:
  QVColorScratchPadTest() : WindowFixture("scratch-pad", "pad catcher") {}

  void SetUp() override
  {
    // The base goes first here and last in TearDown, so the pad lives wholly inside the window
    // fixture's lifetime. The folder must exist before Save looks up its ref.
    WindowFixture::SetUp();
    fScratch.MakeFolders("/boot/home");
    fPad = new InvokeCounter<QVColorScratchPad>(nullptr, 0);
  }
  void TearDown() override
  {
    delete fPad;
    WindowFixture::TearDown();
  }

  static entry_ref Ref(const char* path)
  {
    entry_ref ref;
    EXPECT_EQ(B_OK, BEntry(path).GetRef(&ref));
    return ref;
  }
  void Save(const char* name)
  {
    BMessage save('PSAV');
    const entry_ref folder = Ref("/boot/home");
    save.AddRef("directory", &folder);
    save.AddString("name", name);
    fPad->MessageReceived(&save);
  }
  void Load(const char* path)
  {
    BMessage load('PLOA');
    const entry_ref file = Ref(path);
    load.AddRef("refs", &file);
    fPad->MessageReceived(&load);
  }
  void Write(const char* path, const Bytes& bytes)
  {
    // B_ERASE_FILE drops the old contents, so a shorter write leaves no tail from an earlier one.
    // Empty input still creates a file of zero length.
    BFile file(path, B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(B_OK, file.InitCheck());
    if (!bytes.empty()) file.Write(bytes.data(), bytes.size());
  }
  Bytes Read(const char* path)
  {
    // The standard stream needs the real path behind the scratch one. A file that cannot be opened
    // reads as empty.
    std::ifstream in(fScratch.Real(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<qv_color> Palette()
  {
    std::vector<qv_color> colors;
    for (int32 i = 0; i < 1024; i++) colors.push_back(fPad->ColorAt(i));
    return colors;
  }
  static Bytes Golden()
  {
    // The path is relative, so the tests must run from the folder that holds tests/. Otherwise the
    // result is empty, which callers assert against first.
    std::ifstream in("tests/data/Default.colorset", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  InvokeCounter<QVColorScratchPad>* fPad = nullptr;
};

TEST_F(QVColorScratchPadTest, FreshPadHoldsTheDefaultPalette)
{
  EXPECT_EQ(qv_color(0xCC, 0xCC, 0xCC, 255), fPad->ColorAt(0));
  EXPECT_EQ(qv_color(0xFF, 0x00, 0xFF, 255), fPad->ColorAt(255));
  EXPECT_EQ(qv_color(0xEE, 0xEE, 0x00, 255), fPad->ColorAt(64 + 1));
  // The default palette ends at cell 255. Comparing raw bytes covers the ink bytes as well as red,
  // green, blue and alpha.
  const qv_color blank = fPad->ColorAt(256);
  const uint8* bytes = reinterpret_cast<const uint8*>(&blank);
  for (int i = 0; i < 8; i++) EXPECT_EQ(127, bytes[i]) << i;
  // Page 0 shows the current cell outlined in white.
  EXPECT_EQ(0xFFFFFFu, RGBOf(BitmapWord(fPad->Bitmap(), 0, 5)));
  // This point is on a grid line beyond the outline of cell 0, where the line stays black.
  EXPECT_EQ(0u, RGBOf(BitmapWord(fPad->Bitmap(), 10, 15)));
}

TEST_F(QVColorScratchPadTest, ArrowKeysWrapAcrossPages)
{
  const char right[] = {29, 0}, up[] = {30, 0}, left[] = {28, 0};
  // Left from cell 0 wraps to 1023, and at 128 cells a page 1023 / 128 gives page 7.
  fPad->KeyDown(left, 0, 0);
  EXPECT_EQ(1023u, fPad->CurrentIndex());
  EXPECT_EQ(7u, fPad->CurrentPage());
  fPad->KeyDown(right, 0, 0);
  EXPECT_EQ(0u, fPad->CurrentIndex());
  EXPECT_EQ(0u, fPad->CurrentPage());
  for (int i = 0; i < 5; i++) fPad->KeyDown(right, 0, 0);
  // Up moves back one row of 16 cells: 5 - 16 = -11, which wraps to 1013 on page 7.
  fPad->KeyDown(up, 0, 0);
  EXPECT_EQ(1013u, fPad->CurrentIndex());
  EXPECT_EQ(7u, fPad->CurrentPage());
  // One left, six rights and one up: each key press invokes once, wrapped or not.
  EXPECT_EQ(8, fPad->fInvokes);
  // With a modifier the arrows are not the pad's.
  EXPECT_FALSE(fPad->KeyDown(up, 0x2, 0));

  // Paging down from page 7 wraps to page 0 and leaves the selection at 1013.
  BMessage down('SCDN');
  fPad->MessageReceived(&down);
  EXPECT_EQ(0u, fPad->CurrentPage());
  EXPECT_EQ(1013u, fPad->CurrentIndex());
  // No white outline while the current cell is on another page.
  EXPECT_EQ(0xCCCCCCu, RGBOf(BitmapWord(fPad->Bitmap(), 5, 5)));
}

TEST_F(QVColorScratchPadTest, ColourDropsTakeTheCellUnderThePoint)
{
  // The grid starts 2 pixels in and has 16 columns and 8 rows, 10 pixels apart. The drop below
  // gives column 160 / 10 = 16 and row 80 / 10 = 8, held to 15 and 7, so the cell is 7 x 16 + 15 =
  // 127.
  fPad->SetFrame(QVRect<int32>(0, 0, 164, 84));
  const rgb_color red = {255, 0, 0, 255};
  BMessage drop('PSTE');
  drop.AddData("RGBColor", B_RGB_COLOR_TYPE, &red, sizeof(red));
  // The closing right and bottom lines count as the last column and row.
  EXPECT_TRUE(fPad->MessageDropped(&drop, QVPoint<int32>(2 + 160, 2 + 80)));
  EXPECT_EQ(127u, fPad->CurrentIndex());
  EXPECT_EQ(qv_color(red), fPad->ColorAt(127));
  // On the frame, outside the grid, the drop is refused.
  EXPECT_FALSE(fPad->MessageDropped(&drop, QVPoint<int32>(0, 0)));
  EXPECT_EQ(1, fPad->fInvokes);
}

TEST_F(QVColorScratchPadTest, SetsRoundTripThroughFiles)
{
  fPad->SetColor(qv_color(1, 2, 3, 4));
  const std::vector<qv_color> saved = Palette();
  Save("set");
  EXPECT_TRUE(BMimeType("application/x-vnd.Vandoral-ColorSet").IsInstalled());
  BFile file("/boot/home/set", B_READ_ONLY);
  char type[B_MIME_TYPE_LENGTH];
  ASSERT_EQ(B_OK, BNodeInfo(&file).GetType(type));
  EXPECT_STREQ("application/x-vnd.Vandoral-ColorSet", type);

  // Changing the pad first makes a load that does nothing fail the comparison.
  fPad->SetColor(qv_color(9, 9, 9, 9));
  Load("/boot/home/set");
  EXPECT_EQ(saved, Palette());
  EXPECT_EQ(1, fPad->fInvokes);

  // Saved over a longer file, the tail stays and the set still loads.
  Bytes longer(20000, 'x');
  Write("/boot/home/long", longer);
  Save("long");
  // The size is unchanged because saving overwrites from the start without truncating, so the
  // reader has to ignore bytes after the set.
  EXPECT_EQ(20000u, Read("/boot/home/long").size());
  fPad->SetColor(qv_color(7, 7, 7, 7));
  Load("/boot/home/long");
  EXPECT_EQ(saved, Palette());
}

TEST_F(QVColorScratchPadTest, GoldenFileReadsBackAndIsWhatTheWriterMakes)
{
  const Bytes golden = Golden();
  ASSERT_FALSE(golden.empty());
  Write("/boot/home/golden", golden);
  fPad->SetColor(qv_color(1, 1, 1, 1));
  Load("/boot/home/golden");
  EXPECT_EQ(qv_color(0xCC, 0xCC, 0xCC, 255), fPad->ColorAt(0));

  // The writer is checked byte for byte from an untouched pad. The old pad is deleted here because
  // TearDown frees only the one fPad points to.
  delete fPad;
  fPad = new InvokeCounter<QVColorScratchPad>(nullptr, 0);
  Save("fresh");
  EXPECT_EQ(golden, Read("/boot/home/fresh"));
}

TEST_F(QVColorScratchPadTest, BrokenFilesLeaveThePadAsItWas)
{
  const Bytes golden = Golden();
  ASSERT_FALSE(golden.empty());
  // This marks the pad as different from the golden palette, so a wrongly accepted file shows up.
  fPad->SetColor(qv_color(5, 6, 7, 8));
  const std::vector<qv_color> before = Palette();

  // Every truncation of a good file.
  for (size_t length = 1; length < golden.size(); length += (length < 64 ? 1 : 97)) {
    // Lengths 1 to 64 are tried one by one, later ones 97 bytes apart. Zero is left out because an
    // empty file raises an alert, tested at the end.
    Write("/boot/home/cut", Bytes(golden.begin(), golden.begin() + long(length)));
    Load("/boot/home/cut");
    ASSERT_EQ(before, Palette()) << length;
  }
  // Damaged bytes before the colours: refused, or read as a whole set.
  std::vector<qv_color> defaults;
  {
    InvokeCounter<QVColorScratchPad> fresh(nullptr, 0);
    for (int32 i = 0; i < 1024; i++) defaults.push_back(fresh.ColorAt(i));
  }
  // The colours are the last 1024 x 8 = 8192 bytes of the file.
  const size_t header = golden.size() - 8192;
  for (size_t at = 0; at < header; at++) {
    Bytes damaged = golden;
    damaged[at] = char(damaged[at] ^ 0x5A);
    Write("/boot/home/damaged", damaged);
    Load("/boot/home/damaged");
    const std::vector<qv_color> now = Palette();
    // Damage the reader does not notice leaves the colours intact, so the golden set, equal to the
    // defaults, may load. A mixture of old and new cells fails.
    ASSERT_TRUE(now == before || now == defaults) << at;
    // An accepted load replaced the marked colour, so it is put back for the next round.
    if (now == defaults) fPad->SetColor(qv_color(5, 6, 7, 8));
  }
  // A set written under the picker's item name, and a foreign file.
  const int invokes = fPad->fInvokes;
  BMessage other;
  const Bytes colours(8192, 1);
  // The data has the right size for a set, so only the item's name and contents set it apart.
  other.AddData("reservoir", B_RAW_TYPE, colours.data(), ssize_t(colours.size()), true, 1);
  Bytes flat(size_t(other.FlattenedSize()));
  other.Flatten(flat.data(), ssize_t(flat.size()));
  Write("/boot/home/picker", flat);
  Load("/boot/home/picker");
  Write("/boot/home/text", Bytes{'h', 'e', 'l', 'l', 'o'});
  Load("/boot/home/text");
  EXPECT_EQ(before, Palette());

  AlertScript alerts;
  alerts.Expect("File is empty!");
  Write("/boot/home/empty", Bytes());
  Load("/boot/home/empty");
  EXPECT_EQ(before, Palette());
  // Neither the foreign files nor the empty one may invoke the pad.
  EXPECT_EQ(invokes, fPad->fInvokes);
}

}  // namespace
