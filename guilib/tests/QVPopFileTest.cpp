// The file field: typed paths (empty, decorated, missing), choices from its
// panel answered by script, drops that change only the text, the message
// and its one reference, and the raw value that carries a choice to another
// field as a copy of its own.
#include <gtest/gtest.h>

#include <string>

#include "BeepRecorder.h"
#include "Entry.h"
#include "EventInjector.h"
#include "FilePanelScript.h"
#include "Message.h"
#include "Path.h"
#include "QVFilePanel.h"
#include "QVPopFile.h"
#include "QVString.h"
#include "QVSymbol.h"
#include "WindowFixture.h"

namespace {

// The field sends its choices under this code, and the fixture's constructor is given the same
// one.
constexpr uint32 kChosen = 'file';

class QVPopFileTest : public WindowFixture {
protected:
  QVPopFileTest() : WindowFixture("pop-file", "catcher", kChosen) {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // field would be built on a fixture that failed to start.
    if (HasFatalFailure()) return;
    fScratch.MakeFolders("/boot/home/docs/inner");
    fScratch.WriteFile("/boot/home/docs/letter.txt", "dear");
    auto* root = new QVControl(nullptr, 0);
    root->SetOrientation(1);
    // The name matters: subscribers and fields made under "pop file" in the tests below share this
    // field's value.
    fField = new QVPopFile("pop file", 0);
    fField->SetMessage(kChosen);
    fField->SetTarget(&fCatcher, fLooper);
    root->AddChild(fField, nullptr);
    OpenWindow(QVRect<int32>(40, 40, 339, 99), "file field", root);
  }

  // The text entry commits `text` as the user's Enter would.
  void Commit(const char* text)
  {
    // Setting the text alone is not the commit; the kString message handed to the field afterwards
    // is. The handler is called directly, so it has run before InWindow's work ends.
    InWindow([&] {
      fField->SetText(text, true);
      BMessage commit(QVPopFile::kString);
      fField->MessageReceived(&commit);
    });
  }

  std::string Text()
  {
    std::string text;
    InWindow([&] { text = fField->Text(); });
    return text;
  }

  std::string StoredPath()
  {
    std::string path;
    // An unset BPath answers a null pointer, which std::string cannot be built from, so no path
    // reads as an empty string.
    InWindow([&] { path = fField->Path()->Path() != nullptr ? fField->Path()->Path() : ""; });
    return path;
  }

  std::vector<BMessage> Sent()
  {
    // The order counts: the window's looper is drained first because the field sends from there,
    // then the looper that the catcher receives on. Swapped, a message could still be on its way
    // when the list is read.
    SyncLooper(fWindow);
    SyncLooper(fLooper);
    return fCatcher.Messages();
  }

  static std::vector<std::string> RefPaths(const BMessage& message)
  {
    std::vector<std::string> paths;
    entry_ref ref;
    // FindRef fails at the first index past the last reference, which ends the loop; a message
    // without "refs" gives an empty list.
    for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++) paths.push_back(BPath(&ref).Path());
    return paths;
  }

  QVPopFile* fField = nullptr;
};

TEST_F(QVPopFileTest, EmptyOrMissingTextBeepsAndSendsNothing)
{
  BeepRecorder beeps;
  Commit("");
  EXPECT_EQ(1, beeps.Count());
  EXPECT_TRUE(Sent().empty());
  Commit("/boot/home/no/such/folder/file");
  // The count runs on from the empty commit, so 2 means one more beep. The refused path stays in
  // the entry as typed.
  EXPECT_EQ(2, beeps.Count());
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ("/boot/home/no/such/folder/file", Text());
}

TEST_F(QVPopFileTest, ADecoratedPathIsNormalisedAndSentAsOneReference)
{
  Commit("/boot/home/docs/inner/../letter.txt");
  // A doubled slash, a "." and a trailing slash all go: the result is /boot/home/docs/inner.
  Commit("/boot/home//docs/./inner/");
  EXPECT_EQ("/boot/home/docs/inner", Text());
  EXPECT_EQ("/boot/home/docs/inner", StoredPath());
  const std::vector<BMessage> sent = Sent();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(std::vector<std::string>{"/boot/home/docs/letter.txt"}, RefPaths(sent[0]));
  EXPECT_EQ(std::vector<std::string>{"/boot/home/docs/inner"}, RefPaths(sent[1]));
  // No "Source" item: the field's message carries only its choice.
  EXPECT_FALSE(sent[1].HasPointer("Source"));
  // This subscriber joins after both commits and still reads the last path, so the value outlives
  // the event that set it.
  QVDataSubscriber peer("pop file", 0);
  char text[256];
  ASSERT_EQ(0, peer.DS_StringData(text, 255));
  EXPECT_STREQ("/boot/home/docs/inner", text);
}

TEST_F(QVPopFileTest, ThePanelIsMadeOnceAndItsChoiceIsAccepted)
{
  FilePanelScript script;
  script.Open("/boot/home/docs", {"letter.txt"});
  QVRect<int32> button;
  InWindow([&] { button = fField->Button()->Frame(); });
  EventInjector input(fWindow);
  ASSERT_EQ(B_OK, input.Click(BPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2)));
  ASSERT_TRUE(input.Sync());
  // The panel's answer may come after the click is handled, so the test polls instead of reading
  // the messages once.
  ASSERT_TRUE(WaitForCondition([&] { return Sent().size() == 1; }));
  EXPECT_EQ("/boot/home/docs/letter.txt", Text());
  EXPECT_EQ(std::vector<std::string>{"/boot/home/docs/letter.txt"}, RefPaths(Sent()[0]));
  QVFilePanel* first = nullptr;
  QVFilePanel* second = nullptr;
  InWindow([&] {
    first = fField->FilePanel();
    second = fField->FilePanel();
  });
  EXPECT_EQ(first, second);
  // The next opening starts in the chosen file's folder.
  script.Cancel();
  ASSERT_EQ(B_OK, input.Click(BPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2)));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(WaitForCondition([&] { return script.Shown().size() == 2; }));
  // Index 0 is the opening that chose letter.txt; index 1 is the cancelled one, which starts in
  // that file's parent folder.
  EXPECT_EQ("open /boot/home/docs", script.Shown()[1]);
}

TEST_F(QVPopFileTest, AChoiceWithoutReferencesBeeps)
{
  BeepRecorder beeps;
  InWindow([&] {
    BMessage empty(QVPopFile::kChoice);
    fField->MessageReceived(&empty);
  });
  EXPECT_EQ(1, beeps.Count());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(QVPopFileTest, ADropChangesOnlyTheText)
{
  Commit("/boot/home/docs/inner");
  BMessage drop(B_SIMPLE_DATA);
  entry_ref ref;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/docs/letter.txt", &ref));
  drop.AddRef("refs", &ref);
  bool taken = false;
  InWindow([&] { taken = fField->MessageDropped(&drop, QVPoint<int32>(5, 5)); });
  EXPECT_TRUE(taken);
  EXPECT_EQ("/boot/home/docs/letter.txt", Text());
  EXPECT_EQ("/boot/home/docs/inner", StoredPath());
  // The one message comes from the Commit above; the drop adds none.
  EXPECT_EQ(1u, Sent().size());
  BMessage plain(B_SIMPLE_DATA);
  // A message without references is refused, which turns `taken` from true back to false.
  InWindow([&] { taken = fField->MessageDropped(&plain, QVPoint<int32>(5, 5)); });
  EXPECT_FALSE(taken);
}

TEST_F(QVPopFileTest, AnotherFieldTakesTheChoiceFromTheRawValue)
{
  QVPopFile* other = nullptr;
  InWindow([&] {
    other = new QVPopFile("pop file", 0);
    fField->Parent()->AddChild(other, nullptr);
  });
  Commit("/boot/home/docs/letter.txt");
  std::string path;
  BEntry mine;
  BEntry theirs;
  InWindow([&] {
    path = other->Path()->Path();
    // The entries are copied out while the window is held, so they can be compared afterwards
    // without it.
    mine = *fField->Entry();
    theirs = *other->Entry();
  });
  EXPECT_EQ("/boot/home/docs/letter.txt", path);
  EXPECT_TRUE(mine == theirs);
}

TEST(QVPopFileRawValue, RoundTripsAndRefusesMalformedBytes)
{
  entry_ref ref(3, 77, "letter.txt");
  ref.folder = "/boot/home/docs";
  const std::string raw = QVPopFile::FlattenRef(ref);
  entry_ref back;
  ASSERT_TRUE(QVPopFile::UnflattenRef(raw.data(), raw.size(), &back));
  EXPECT_TRUE(back == ref);
  EXPECT_STREQ("letter.txt", back.name);
  EXPECT_EQ("/boot/home/docs", back.folder);
  // Every proper prefix is tried, from no bytes to one byte short.
  for (size_t cut = 0; cut < raw.size(); cut++)
    EXPECT_FALSE(QVPopFile::UnflattenRef(raw.data(), cut, &back)) << cut;
  EXPECT_FALSE(QVPopFile::UnflattenRef((raw + "x").data(), raw.size() + 1, &back));
  std::string slashed = raw;
  // One byte changes and the length does not, so the refusal must come from the content.
  slashed[slashed.size() - 4] = '/';
  EXPECT_FALSE(QVPopFile::UnflattenRef(slashed.data(), slashed.size(), &back));
  EXPECT_FALSE(QVPopFile::UnflattenRef(nullptr, 10, &back));
}

}  // namespace
