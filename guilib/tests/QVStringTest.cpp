// The text entry: its characters and their UTF-8 form, construction and
// focus, content, character sets and numeric values, the shared value, the
// run lists and the scroll rule, keyboard editing and the clipboard, undo,
// mouse selection, drag and drop, and the input-method composition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Clipboard.h"
#include "Message.h"
#include "Messenger.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVDataSubscriber.h"
#include "QVString.h"
#include "QVUTFString.h"
#include "QVValueString.h"
#include "WindowFixture.h"

namespace {

// The entry sends this code when it is invoked, and the fixture hands the same code to the
// catcher, so the messages a test counts in fCatcher are the entry's invocations.
constexpr uint32 kInvoked = 'sINV';

// A heap block of exactly these bytes, without a NUL, so that a read past
// them is caught.
std::unique_ptr<char[]> Exact(const std::string& bytes)
{
  std::unique_ptr<char[]> block(new char[bytes.size()]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  return block;
}

// Keys in the form KeyDown takes them, as NUL-terminated bytes. The entry has one line, so without
// modifiers Up acts like Home and Down like End; the KeyTables test pins this. With Shift the two
// pairs differ, as ShiftSelections shows.
const char kLeft[] = "\x1C";
const char kRight[] = "\x1D";
const char kHome[] = "\x01";
const char kEnd[] = "\x04";
const char kUp[] = "\x1E";
const char kDown[] = "\x1F";

// One entry in an open window, with its invocations sent to fCatcher on another looper. The
// helpers enter the window themselves through InWindow and hand back copies, so a test can press a
// key, then compare text and selection without holding the window. Messages to the catcher arrive
// later, so a test syncs fLooper before it counts them.
class QVStringTest : public WindowFixture {
protected:
  QVStringTest() : WindowFixture("string", "catcher", kInvoked) {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    // An ASSERT that fails in the base SetUp ends only that function. Without this check the code
    // below would go on with a fixture that is half built.
    if (HasFatalFailure()) return;
    fRoot = new QVControl("root", 0);
    fRoot->SetOrientation(1);
    fEntry = new QVString(nullptr, 0);
    fEntry->SetMessage(kInvoked);
    fEntry->SetTarget(&fCatcher, fLooper);
    fRoot->AddChild(fEntry, nullptr);
    OpenWindow(QVRect<int32>(100, 100, 399, 159), "string", fRoot);
    // Gives the entry its frame. PointAt and the scroll tests measure against it, so this has to
    // come before a test asks for a text area or an offset.
    InWindow([&] { fContainer->ResetLayout(nullptr, false); });
    // The clipboard belongs to the whole system and outlives a test. Clearing it keeps text of an
    // earlier test or another program from being pasted here; the change needs the lock and takes
    // effect with Commit.
    if (be_clipboard->Lock()) {
      be_clipboard->Clear();
      be_clipboard->Commit();
      be_clipboard->Unlock();
    }
  }

  // Focus with the cursor at `cursor` of `text`.
  void Start(const char* text, int32 cursor)
  {
    // The order matters. Taking the focus selects the whole text (mode 2), so the plain cursor of
    // mode 1 is set after it, and the cursor position comes last because SetText moves the cursor
    // as well.
    InWindow([&] {
      fEntry->SetText(text, true);
      fEntry->MakeFocus(true);
      fEntry->SetSelection(1, 0, 0);
      fEntry->SetCursor(cursor);
    });
  }

  // Calls KeyDown directly instead of posting a key event, so the result is there on return. True
  // means that the entry took the key, not that the text changed: typing in mode 0 is taken and
  // inserts nothing.
  bool Key(const char* bytes, uint32 modifiers = 0)
  {
    bool taken = false;
    InWindow([&] { taken = fEntry->KeyDown(bytes, modifiers, 0); });
    return taken;
  }

  std::string Text()
  {
    std::string text;
    // Copied while in the window, so the caller's comparison does not depend on a pointer into an
    // entry that the next key may change.
    InWindow([&] { text = fEntry->Text(); });
    return text;
  }

  // Selection as (mode, start, end).
  std::vector<int32> Selection()
  {
    std::vector<int32> s;
    InWindow([&] { s = {fEntry->SelectionMode(), fEntry->SelectionStart(), fEntry->SelectionEnd()}; });
    return s;
  }

  // The bytes go in with their exact size and no NUL, so a paste has to respect the size it is
  // given. Another field name makes a clipboard that holds data but no plain text.
  void PutOnClipboard(const std::string& bytes, const char* field = "text/plain")
  {
    ASSERT_TRUE(be_clipboard->Lock());
    be_clipboard->Clear();
    be_clipboard->Data()->AddData(field, B_MIME_TYPE, bytes.data(), ssize_t(bytes.size()));
    be_clipboard->Commit();
    be_clipboard->Unlock();
  }

  // The clipboard's text, or "<none>".
  std::string Clipboard()
  {
    // Stands for a failed lock or a clipboard without plain text, and so keeps both apart from a
    // clipboard that holds an empty text.
    std::string text = "<none>";
    if (!be_clipboard->Lock()) return text;
    // FindData gives a pointer into the clipboard's own message. The bytes are therefore copied
    // into the string before Unlock, after which another program may replace them.
    const void* data = nullptr;
    ssize_t size = 0;
    if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
      text.assign(static_cast<const char*>(data), size_t(size));
    be_clipboard->Unlock();
    return text;
  }

  // A point inside character `index` of the entry, on its text line.
  QVPoint<int32> PointAt(int32 index)
  {
    // Takes the middle between the widths of the text before and after the character, then
    // subtracts the scroll offset to get from text to screen. With widths 10 and 17 and no
    // scrolling, x is 14, the rounded-up 13.5. Set the text first, as the point depends on it.
    // Tests also pass the text's length to get a point behind the last character.
    QVPoint<int32> point;
    InWindow([&] {
      QVRect<int32> area = fEntry->TextArea();
      float left = fEntry->PrefixWidth(index);
      float right = fEntry->PrefixWidth(index + 1);
      int32 x = int32(std::ceil((left + right) / 2)) - fEntry->ScrollOffset();
      point = QVPoint<int32>(area.left + 2 + x, (area.top + area.bottom) / 2);
    });
    return point;
  }

  // Both are part of the open window once SetUp is done, so tests touch them inside InWindow.
  QVControl* fRoot = nullptr;
  QVString* fEntry = nullptr;
};

// ---------------------------------------------------------------- characters

TEST(QVUTFStringTest, CountsCharactersAndBuildsUTF8)
{
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the A would become part of the escape before it.
  QVUTFString text("\xC3\xA9" "A");
  ASSERT_EQ(2, text.CountChars());
  // The bytes are packed with the first one lowest: C3 then A9 gives 0xA9C3. Code that reads the
  // number as a code point or in writing order gets a different character.
  EXPECT_EQ(0xA9C3u, text.CharAt(0).bytes);
  EXPECT_EQ(0x41u, text.CharAt(1).bytes);
  const char* utf8 = text.UTF8();
  // Four bytes are compared for three bytes of text, so the closing NUL is checked too.
  EXPECT_EQ(0, std::memcmp(utf8, "\xC3\xA9\x41\x00", 4));
  // Outside the string: the empty, unmeasured character.
  EXPECT_EQ(0u, text.CharAt(2).bytes);
  EXPECT_EQ(-1.0f, text.CharAt(-1).width);
  // A stray continuation byte is a character of its own.
  EXPECT_EQ(3, QVUTFString("\xA9xy").CountChars());
}

TEST(QVUTFStringTest, CutSequencesAreNeverReadPast)
{
  // One sequence each of two, three and four bytes. Cutting them at every inner place gives 1 + 2
  // + 3 = 6 cases, each a lead byte that announces more bytes than follow.
  const std::string sequences[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (const std::string& whole : sequences) {
    for (size_t cut = 1; cut < whole.size(); cut++) {
      SCOPED_TRACE(testing::Message() << whole.size() << " bytes cut to " << cut);
      std::string bytes = "a" + whole.substr(0, cut);
      auto block = Exact(bytes);
      QVUTFString text(block.get(), int32(bytes.size()));
      // The "a" and the cut rest make two characters. For E2 82, cut from three bytes, the second
      // character is two bytes long, and the text comes back with the same bytes: nothing is
      // dropped, padded or replaced.
      ASSERT_EQ(2, text.CountChars());
      EXPECT_EQ(int32(cut), text.CharAt(1).ByteLength());
      EXPECT_EQ(bytes, std::string(text.UTF8()));
      // Cut before a NUL-terminated end as well.
      QVUTFString terminated(bytes.c_str());
      EXPECT_EQ(bytes, std::string(terminated.UTF8()));
    }
  }
}

// ---------------------------------------------------------------- model

TEST_F(QVStringTest, NewEntryDefaults)
{
  InWindow([&] {
    // Made on the stack and never given a parent or a window, so the values below are what the
    // constructor alone sets.
    QVString entry(nullptr, 0);
    EXPECT_STREQ("", entry.Text());
    EXPECT_EQ(0, entry.SelectionMode());
    EXPECT_EQ(0, entry.Cursor());
    EXPECT_EQ(256, entry.MaxChars());
    EXPECT_TRUE(entry.Editable());
    EXPECT_FALSE(entry.PasswordMode());
    EXPECT_TRUE(entry.Navigable());
    EXPECT_EQ(QV_FRAME_FIELD, entry.FrameType());
    EXPECT_EQ(QV_PEN_BG_EDIT, entry.BackgroundPen());
    EXPECT_STREQ("String", entry.GadgetType());
  });
}

TEST_F(QVStringTest, FindPositionGivesCharacterUnderPixel)
{
  InWindow([&] {
    fEntry->SetText("hello", false);
    // Pixels count from the start of the text. Left of it the answer is -1, and at or behind the
    // end it is the text's length, 5 here, so a caller has to expect an index that names no
    // character.
    EXPECT_EQ(-1, fEntry->FindPosition(-1));
    EXPECT_EQ(0, fEntry->FindPosition(0));
    // The width of the first two characters is the left edge of the third, and it may be a
    // fraction. Rounding up and adding one puts the pixel clearly inside index 2.
    int32 insideThird = int32(std::ceil(fEntry->PrefixWidth(2))) + 1;
    EXPECT_EQ(2, fEntry->FindPosition(insideThird));
    EXPECT_EQ(5, fEntry->FindPosition(int32(std::ceil(fEntry->PrefixWidth(5)))));
    EXPECT_EQ(5, fEntry->FindPosition(10000));
  });
}

TEST_F(QVStringTest, PasswordModeMeasuresAsterisks)
{
  InWindow([&] {
    fEntry->SetText("iiiWWW", false);
    float plain = fEntry->PrefixWidth(6);
    fEntry->SetPasswordMode(true);
    // The escapement is relative to the font size, so it is multiplied by the size to get pixels.
    // Narrow and wide letters are mixed in the text so that its plain width differs from six
    // asterisks; the text itself stays as it was, only the measuring changes.
    float star = QVUTFString::AsteriskEscapement(&qv_preferences->Font(0))
                 * qv_preferences->Font(0).Size();
    EXPECT_FLOAT_EQ(6 * star, fEntry->PrefixWidth(6));
    EXPECT_NE(plain, fEntry->PrefixWidth(6));
    EXPECT_STREQ("iiiWWW", fEntry->Text());
  });
}

TEST_F(QVStringTest, FocusSelectsFromKeyboardAndInvokesOnLossAfterEdit)
{
  InWindow([&] {
    fEntry->SetText("abc", false);
    fEntry->MakeFocus(true);
  });
  // Focus that does not come from the mouse selects everything: mode 2 from 0 to 3. Losing it goes
  // back to mode 0 with both ends at -1.
  EXPECT_EQ((std::vector<int32>{2, 0, 3}), Selection());
  // SetText set the modified flag: losing the focus invokes once.
  InWindow([&] { fEntry->MakeFocus(false); });
  EXPECT_EQ((std::vector<int32>{0, -1, -1}), Selection());
  // A second round without an edit. The first loss of focus cleared the modified flag, so this one
  // sends nothing and the count below stays at one.
  InWindow([&] {
    fEntry->MakeFocus(true);
    fEntry->MakeFocus(false);
  });
  // Waits until the catcher's looper has handled what was posted to it; counting earlier could
  // miss a message, or miss one too many.
  ASSERT_TRUE(SyncLooper(fLooper));
  EXPECT_EQ(1u, fCatcher.Messages().size());
}

// ---------------------------------------------------------------- content and values

TEST_F(QVStringTest, SetTextPlacesCursorBySelectionMode)
{
  Start("ab", 2);
  // What SetText does with the cursor depends on the mode it finds. In mode 1 the cursor goes to
  // the end, 5 for "hello"; in mode 2 the new text is selected whole, even if the old selection
  // was empty.
  InWindow([&] { fEntry->SetText("hello", true); });
  InWindow([&] { EXPECT_EQ(5, fEntry->Cursor()); });
  InWindow([&] {
    fEntry->SetSelection(2, 1, 1);
    fEntry->SetText("hello", true);
  });
  EXPECT_EQ((std::vector<int32>{2, 0, 5}), Selection());
  InWindow([&] {
    // Values that do not fit the new text: cursor 7 in a text of five characters and a leftover
    // selection start. In mode 0 they come out as 5 and 0, so nothing points past the text.
    fEntry->SetSelection(0, 3, 4);
    fEntry->SetCursor(7);
    fEntry->SetText("hello", false);
    EXPECT_EQ(5, fEntry->Cursor());
    EXPECT_EQ(0, fEntry->SelectionStart());
    // A null text counts as an empty one, and like any other SetText it marks the entry as
    // modified.
    fEntry->SetText(nullptr, false);
    EXPECT_STREQ("", fEntry->Text());
    EXPECT_TRUE(fEntry->Modified());
  });
}

TEST_F(QVStringTest, NumericValues)
{
  struct Case {
    float value;
    const char* shown;
  };
  // Numbers are shown with at most two decimals, rounded, and without trailing zeros: 1.256
  // becomes "1.26" and 3.0 becomes "3". The zero of 10 stands before the decimal point and has to
  // stay.
  for (Case c : {Case{2.5f, "2.5"}, Case{3.0f, "3"}, Case{1.256f, "1.26"}, Case{10.0f, "10"},
                 Case{0.05f, "0.05"}}) {
    InWindow([&] {
      fEntry->SetFloatValue(c.value);
      EXPECT_STREQ(c.shown, fEntry->Text());
    });
  }
  InWindow([&] {
    // The text is evaluated as an expression, brackets first: 2*(3+4) is 14. An empty text counts
    // as 0.
    fEntry->SetText("2*(3+4)", false);
    EXPECT_FLOAT_EQ(14.0f, fEntry->FloatValue());
    fEntry->SetText("", false);
    EXPECT_FLOAT_EQ(0.0f, fEntry->FloatValue());
    fEntry->SetText("-2.9", false);
    // The fraction is cut off towards zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(-2, fEntry->IntegerValue());
    fEntry->SetIntegerValue(-7);
    EXPECT_STREQ("-7", fEntry->Text());
    // The same value again changes nothing, not even the modified flag.
    fEntry->InvokeString(false);
    // InvokeString just cleared the modified flag left by the changes above, so a flag set now
    // could only come from this second -7.
    fEntry->SetIntegerValue(-7);
    EXPECT_FALSE(fEntry->Modified());
  });
}

TEST_F(QVStringTest, NumberEntryStartsAtZeroAndTakesOnlyExpressionCharacters)
{
  QVValueString* number = nullptr;
  InWindow([&] {
    number = new QVValueString(nullptr, 0);
    fRoot->AddChild(number, nullptr);
    fContainer->ResetLayout(nullptr, false);
    EXPECT_STREQ("0", number->Text());
    EXPECT_FLOAT_EQ(0.0f, number->Value());
    number->MakeFocus(true);
    // Focus selected the "0". The plain cursor behind it makes the refused "a" a test of the
    // character rule alone, with no selection that could be replaced.
    number->SetSelection(1, 0, 0);
    number->SetCursor(1);
    EXPECT_FALSE(number->KeyDown("a", 0, 0));
    EXPECT_STREQ("0", number->Text());
    number->SetText("", false);
    for (const char* c : {"2", "*", "(", "3", "+", "4", ")"}) EXPECT_TRUE(number->KeyDown(c, 0, 0));
    EXPECT_STREQ("2*(3+4)", number->Text());
    EXPECT_FLOAT_EQ(14.0f, number->Value());
  });
}

TEST_F(QVStringTest, SetFloatValuePublishesTheNewNumber)
{
  QVString* bound = nullptr;
  // Subscribes to the same name as the entry and so sees what the entry publishes. The float and
  // the integer are kept apart: publishing the integer 9 last leaves the float at 2.5.
  QVDataSubscriber peer("shared-number", 0);
  InWindow([&] {
    bound = new QVString("shared-number", 0);
    fRoot->AddChild(bound, nullptr);
    bound->SetText("1", false);
    bound->SetFloatValue(2.5f);
    bound->SetIntegerValue(9);
  });
  EXPECT_DOUBLE_EQ(2.5, peer.DS_FloatData());
  EXPECT_EQ(9, peer.DS_IntegerData());
}

// An entry that notes whether its window was locked whenever its text is
// set.
class LockCheckingString : public QVString {
public:
  LockCheckingString(const char* name) : QVString(name, 0) {}
  void SetText(const char* text, bool redraw) override
  {
    // IsLocked tells whether the calling thread holds the lock, which is the question here. Before
    // the entry is in a window there is nothing to lock, so such a set is not counted as unlocked.
    // This counter is raised before sets, so whoever sees the set counted also sees its verdict.
    if (Looper() != nullptr && !Looper()->IsLocked()) unlockedSets++;
    sets++;
    QVString::SetText(text, redraw);
  }
  // Atomic because the test thread polls them while another thread may be setting the text.
  std::atomic<int> sets{0};
  std::atomic<int> unlockedSets{0};
};

TEST_F(QVStringTest, SharedValueFromAnotherWindowChangesEntryUnderItsOwnLock)
{
  // A second window whose entry shares the attribute with one in the first.
  auto* other = new LockCheckingString("shared-text");
  QVWindow* window = new QVWindow(QVRect<int32>(100, 300, 299, 339), "other", B_TITLED_WINDOW_LOOK,
                                  B_NORMAL_WINDOW_FEEL, 0, 0);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 199, 39), "container");
  container->SetContent(other);
  window->AddChild(container);
  ASSERT_NO_FATAL_FAILURE(ShowWindow(window, false));
  QVString* bound = nullptr;
  InWindow([&] {
    bound = new QVString("shared-text", 0);
    fRoot->AddChild(bound, nullptr);
    bound->SetText("from the first window", true);
  });
  EXPECT_TRUE(WaitForCondition([&] { return other->sets.load() >= 1; }));
  // The set is counted before QVString::SetText runs, so seeing the count does not mean the text
  // is in place. Syncing the looper and then taking the lock lets the change finish before the
  // text is read.
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(0, other->unlockedSets.load());
  ASSERT_TRUE(window->Lock());
  EXPECT_STREQ("from the first window", other->Text());
  window->Unlock();
  QuitWindowAndWait(window);
}

// ---------------------------------------------------------------- runs and scrolling

TEST_F(QVStringTest, RunListsByMode)
{
  using Runs = std::vector<QVStringRunArray>;
  // Runs cover the text from start up to, but not including, end: {1, 3} in "abcd" is "bc". Modes
  // 2 and 3 mark the selection alike. An empty selection at 2 leaves one plain run and shows the
  // cursor, while a start of -1 is no selection at all and shows neither mark nor cursor.
  struct Case {
    int32 mode, start, end, cursor;
    bool drop;
    Runs runs;
    bool withCursor;
  };
  const int32 BG = QV_PEN_BG_EDIT;
  const int32 MK = QV_PEN_TEXT_BG_MARKED;
  std::vector<Case> cases = {
      {1, 0, 0, 3, false, {{0, 4, BG, 0}}, true},
      {0, 0, 0, 0, false, {{0, 4, BG, 0}}, false},
      {2, 1, 3, 0, false, {{0, 1, BG, 0}, {1, 3, MK, 0}, {3, 4, BG, 0}}, false},
      {2, 2, 2, 0, false, {{0, 4, BG, 0}}, true},
      {2, -1, 3, 0, false, {{0, 4, BG, 0}}, false},
      {3, 1, 3, 3, false, {{0, 1, BG, 0}, {1, 3, MK, 0}, {3, 4, BG, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.start << "-" << c.end);
    InWindow([&] {
      fEntry->SetText("abcd", false);
      fEntry->SetSelection(c.mode, c.start, c.end);
      fEntry->SetCursor(c.cursor);
      Runs runs;
      bool cursor = false;
      fEntry->BuildRuns(&runs, &cursor);
      EXPECT_EQ(c.runs, runs);
      EXPECT_EQ(c.withCursor, cursor);
    });
  }
}

TEST_F(QVStringTest, CompositionRunsWithAndWithoutClauses)
{
  using Runs = std::vector<QVStringRunArray>;
  const int32 BG = QV_PEN_BG_EDIT;
  const int32 MK = QV_PEN_TEXT_BG_MARKED;
  const int32 PT = QV_PEN_PAINT;
  InWindow([&] {
    fEntry->SetText("ab", false);
    fEntry->MakeFocus(true);
    fEntry->SetSelection(1, 0, 0);
    fEntry->SetCursor(2);
    fEntry->InitInputMethod();

    // Selection offsets in the message are bytes of the composition, while the entry counts
    // characters of its text. Two characters of three bytes make 6 bytes, so offset 6 is character
    // 2, and with the composition starting at 2 the cursor lands on 4. Equal ends mean a cursor,
    // not a selection. The run behind the composition is there even when it is empty.
    BMessage plain(B_INPUT_METHOD_EVENT);
    plain.AddString("be:string", "\xE3\x81\x82\xE3\x81\x84");
    plain.AddInt32("be:selection", 6);
    plain.AddInt32("be:selection", 6);
    Runs runs;
    bool cursor = false;
    ASSERT_TRUE(fEntry->BuildCompositionRuns(&plain, &runs, &cursor));
    EXPECT_EQ((Runs{{0, 2, BG, 0}, {2, 4, PT, 0}, {4, 4, BG, 0}}), runs);
    EXPECT_TRUE(cursor);
    EXPECT_EQ(4, fEntry->Cursor());
    EXPECT_EQ(4, fEntry->SelectionStart());
    EXPECT_EQ(4, fEntry->SelectionEnd());

    // Replaces the first composition instead of adding to it, so the text still has four
    // characters. The selection from byte 3 to the end is character 3 to 4, and the clause that it
    // covers gets the marked pen while the other keeps the paint pen.
    BMessage clauses(B_INPUT_METHOD_EVENT);
    clauses.AddString("be:string", "\xE3\x81\x82\xE3\x81\x84");
    clauses.AddInt32("be:selection", 3);
    clauses.AddInt32("be:clause_start", 0);
    clauses.AddInt32("be:clause_end", 3);
    clauses.AddInt32("be:clause_start", 3);
    clauses.AddInt32("be:clause_end", 6);
    ASSERT_TRUE(fEntry->BuildCompositionRuns(&clauses, &runs, &cursor));
    EXPECT_EQ((Runs{{0, 2, BG, 0}, {2, 3, PT, 1}, {3, 4, MK, 1}, {4, 4, BG, 0}}), runs);
    EXPECT_FALSE(cursor);

    // Offsets beyond the composition are kept inside it; a missing
    // selection end is the end of the composition; a clause without an end
    // runs to it.
    BMessage wild(B_INPUT_METHOD_EVENT);
    // A whole character and a lone lead byte: four bytes, two characters. The offset 1000 is held
    // to 4 bytes and so ends at 2 + 2 = 4, and the clause start of -5 becomes 0.
    wild.AddString("be:string", "\xE3\x81\x82\xE3");
    wild.AddInt32("be:selection", 1000);
    wild.AddInt32("be:clause_start", -5);
    ASSERT_TRUE(fEntry->BuildCompositionRuns(&wild, &runs, &cursor));
    EXPECT_EQ(2, fEntry->SelectionStart() - 2);
    EXPECT_EQ(4, fEntry->SelectionEnd());
    EXPECT_EQ((Runs{{0, 2, BG, 0}, {2, 4, PT, 1}, {4, 4, BG, 0}}), runs);

    // Without a string there is no composition to build, and the call says so with false.
    BMessage none(B_INPUT_METHOD_EVENT);
    EXPECT_FALSE(fEntry->BuildCompositionRuns(&none, &runs, &cursor));
  });
}

// A field sized for its sample (the colour pickers' number fields take
// "255") shows any text of that width whole, the cursor at its end too: it
// used to scroll by the cursor's margin and show "200" as "00".
TEST_F(QVStringTest, AFieldSizedForItsSampleShowsItWhole)
{
  InWindow([&] {
    fEntry->SetFixString("255");
    fContainer->ResetLayout(nullptr, false);
  });
  InWindow([&] {
    QVPoint<int32> min = fEntry->MinSize();
    // Frames include their right edge, hence the + 1. This shows that the layout gave the field
    // exactly its smallest width, without which the offsets below would prove nothing.
    EXPECT_EQ(min.x, fEntry->Frame().right - fEntry->Frame().left + 1);
  });
  for (const char* text : {"200", "255", "8"}) {
    Start(text, 0);
    ASSERT_TRUE(Key(kEnd));
    InWindow([&] { EXPECT_EQ(0, fEntry->ScrollOffset()) << text; });
  }
  // A longer text still scrolls to show the cursor.
  Start("123456789", 0);
  ASSERT_TRUE(Key(kEnd));
  InWindow([&] { EXPECT_GT(fEntry->ScrollOffset(), 0); });
}

// A field scrolled to show its cursor at the end of a text too long for it
// shows the text whole from its start once its window makes it wide
// enough: the offset kept from the narrow field showed a short text as an
// empty field (a new article's composer, its Newsgroup field filled before
// the window was laid out, looked as if no group was set). Made narrow
// again, it scrolls to show the cursor.
TEST_F(QVStringTest, AFieldWidenedToHoldItsTextShowsItFromTheStart)
{
  Start("a text much longer than the narrow field can show at once", 0);
  ASSERT_TRUE(Key(kEnd));
  // The field has to be scrolled before it grows; otherwise an offset of 0 afterwards would say
  // nothing about the widening.
  InWindow([&] { ASSERT_GT(fEntry->ScrollOffset(), 0); });
  InWindow([&] {
    fWindow->ResizeTo(1199, 59);
    fContainer->ResizeTo(1199, 59);
  });
  ASSERT_TRUE(SyncLooper(fWindow));
  InWindow([&] {
    const QVRect<int32> frame = fEntry->Frame();
    // Guards the check below: it has to run on a field that really grew.
    ASSERT_GT(frame.right - frame.left, 900) << "the field did not grow with its window";
    EXPECT_EQ(0, fEntry->ScrollOffset());
  });
  InWindow([&] {
    fWindow->ResizeTo(199, 59);
    fContainer->ResizeTo(199, 59);
  });
  ASSERT_TRUE(SyncLooper(fWindow));
  InWindow([&] { EXPECT_GT(fEntry->ScrollOffset(), 0); });
}

TEST(QVStringScrollTest, ScrollRuleForHundredPixelInterior)
{
  bool changed = false;
  // The arguments are the cursor's position in the text, the present offset and the inner width.
  // At 120 the cursor is outside 100 pixels, and the new offset of 70 puts it at 50, the middle.
  // At 72 with offset 70 it is two pixels from the left edge, and the text goes back to its start.
  // At 40 nothing needs to move.
  EXPECT_EQ(70, QVString::ScrollFor(120, 0, 100, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(0, QVString::ScrollFor(72, 70, 100, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(0, QVString::ScrollFor(40, 0, 100, &changed));
  EXPECT_FALSE(changed);
  // At offset 0 the left rule still fires for position 0.
  EXPECT_EQ(0, QVString::ScrollFor(0, 0, 100, &changed));
  // The flag says that a rule fired, not that the offset is a new one: it is 0 before and after.
  EXPECT_TRUE(changed);
}

// ---------------------------------------------------------------- keys

TEST(QVStringKeyTest, KeyTables)
{
  struct Case {
    const char* bytes;
    uint32 modifiers;
    QVStringKey action;
  };
  // Control is looked at before Shift, so Control with Shift and Left still goes to the start.
  // Letters with Command count in either case, except that Shift turns z from undo into redo. Pass
  // means the entry has no use for the key, as with Tab and Escape.
  const Case cases[] = {
      {"\x1C", 0, QVStringKey::Left},
      {"\x1D", 0, QVStringKey::Right},
      {"\x01", 0, QVStringKey::ToStart},
      {"\x1E", 0, QVStringKey::ToStart},
      {"\x04", 0, QVStringKey::ToEnd},
      {"\x1F", 0, QVStringKey::ToEnd},
      {"\x08", 0, QVStringKey::Backspace},
      {"\x7F", 0, QVStringKey::Delete},
      {"\x0A", 0, QVStringKey::Enter},
      {"\x09", 0, QVStringKey::Pass},
      {"\x1B", 0, QVStringKey::Pass},
      {"\x10", 0, QVStringKey::Pass},
      {"a", 0, QVStringKey::Type},
      {"\xC3\xA9", 0, QVStringKey::Type},
      {"\x1C", B_CONTROL_KEY, QVStringKey::ToStart},
      {"\x1C", B_CONTROL_KEY | B_SHIFT_KEY, QVStringKey::ToStart},
      {"\x1D", B_CONTROL_KEY, QVStringKey::ToEnd},
      {"a", B_CONTROL_KEY, QVStringKey::Pass},
      {"\xC3\xA9", B_COMMAND_KEY, QVStringKey::Pass},
      {"a", B_COMMAND_KEY, QVStringKey::SelectAll},
      {"A", B_COMMAND_KEY | B_SHIFT_KEY, QVStringKey::SelectAll},
      {"c", B_COMMAND_KEY, QVStringKey::Copy},
      {"x", B_COMMAND_KEY, QVStringKey::Cut},
      {"v", B_COMMAND_KEY, QVStringKey::Paste},
      {"z", B_COMMAND_KEY, QVStringKey::Undo},
      {"Z", B_COMMAND_KEY | B_SHIFT_KEY, QVStringKey::Redo},
      {"q", B_COMMAND_KEY, QVStringKey::Pass},
      {"\x1C", B_SHIFT_KEY, QVStringKey::ShiftLeft},
      {"\x01", B_SHIFT_KEY, QVStringKey::ShiftHome},
      {"\x1F", B_SHIFT_KEY, QVStringKey::ShiftDown},
      {"\x09", B_SHIFT_KEY, QVStringKey::Pass},
      {"B", B_SHIFT_KEY, QVStringKey::Type},
  };
  for (const Case& c : cases) {
    // Going through uint8 keeps bytes such as C3 from showing as negative where char is signed,
    // and int prints a number instead of a character.
    SCOPED_TRACE(testing::Message() << "byte " << int(uint8(c.bytes[0])) << " mods " << c.modifiers);
    EXPECT_EQ(c.action, QVString::ClassifyKey(c.bytes, c.modifiers));
  }
}

TEST_F(QVStringTest, ShiftSelections)
{
  struct Case {
    int32 cursor;
    std::vector<const char*> keys;
    std::vector<int32> selection;
  };
  // The cursor is the anchor and stays put while the selection changes around it. From cursor 3,
  // two Lefts select 1 to 3. End then moves the right end and gives 1 to 6, but Down selects
  // afresh from the anchor, 3 to 6. Home and Up differ in the same way: 0 to 4 against 0 to 2. At
  // 0, Left changes nothing, while Home leaves an empty selection.
  const Case cases[] = {
      {3, {kLeft, kLeft}, {2, 1, 3}},
      {3, {kLeft, kLeft, kEnd}, {2, 1, 6}},
      {3, {kLeft, kLeft, kDown}, {2, 3, 6}},
      {2, {kRight, kRight}, {2, 2, 4}},
      {2, {kRight, kRight, kUp}, {2, 0, 2}},
      {2, {kRight, kRight, kHome}, {2, 0, 4}},
      {0, {kLeft}, {1, 0, 0}},
      {0, {kHome}, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << ", " << c.keys.size() << " keys");
    Start("abcdef", c.cursor);
    for (const char* key : c.keys) EXPECT_TRUE(Key(key, B_SHIFT_KEY));
    EXPECT_EQ(c.selection, Selection());
    InWindow([&] { EXPECT_EQ(c.cursor, fEntry->Cursor()); });
  }
  // Shift keys in a pressed selection do nothing.
  InWindow([&] { fEntry->SetSelection(3, 1, 2); });
  EXPECT_TRUE(Key(kRight, B_SHIFT_KEY));
  EXPECT_EQ((std::vector<int32>{3, 1, 2}), Selection());
}

TEST_F(QVStringTest, CursorKeys)
{
  Start("abcdef", 3);
  EXPECT_TRUE(Key(kLeft, B_CONTROL_KEY));
  InWindow([&] { EXPECT_EQ(0, fEntry->Cursor()); });
  EXPECT_TRUE(Key(kLeft));
  InWindow([&] { EXPECT_EQ(0, fEntry->Cursor()); });
  EXPECT_TRUE(Key(kEnd));
  InWindow([&] { EXPECT_EQ(6, fEntry->Cursor()); });
  // With a selection, left and right go to its ends, Home only drops it.
  InWindow([&] { fEntry->SetSelection(2, 2, 4); });
  EXPECT_TRUE(Key(kLeft));
  InWindow([&] { EXPECT_EQ(2, fEntry->Cursor()); });
  InWindow([&] { fEntry->SetSelection(2, 2, 4); });
  EXPECT_TRUE(Key(kRight));
  InWindow([&] { EXPECT_EQ(4, fEntry->Cursor()); });
  InWindow([&] { fEntry->SetSelection(2, 1, 3); });
  EXPECT_TRUE(Key(kHome));
  InWindow([&] {
    EXPECT_EQ(1, fEntry->SelectionMode());
    // The 4 is where the Right above left the cursor: Home dropped the selection 1 to 3 without
    // moving it.
    EXPECT_EQ(4, fEntry->Cursor());
  });
}

TEST_F(QVStringTest, TypingDeletingAndEditableSwitch)
{
  Start("ace", 1);
  EXPECT_TRUE(Key("b"));
  EXPECT_TRUE(Key("\xC3\xA9"));
  EXPECT_EQ("ab\xC3\xA9" "ce", Text());
  // Backspace takes the two-byte character as one and leaves "abce" with the cursor at 2; Delete
  // then removes the "c" behind the cursor.
  EXPECT_TRUE(Key("\x08"));
  EXPECT_TRUE(Key("\x7F"));
  EXPECT_EQ("abe", Text());
  // Typing over a selection records the text before it.
  InWindow([&] { fEntry->SetSelection(2, 0, 2); });
  EXPECT_TRUE(Key("z"));
  EXPECT_EQ("ze", Text());
  InWindow([&] {
    // One step after two typed characters, two deletions and a replacement: plain typing and
    // deleting at a cursor record nothing, replacing a selection does.
    EXPECT_EQ(1, fEntry->UndoCount());
    EXPECT_EQ("abe", fEntry->UndoEntry(0));
    fEntry->SetEditable(false);
  });
  // An entry that is not editable refuses the key instead of swallowing it, so it can go
  // elsewhere.
  EXPECT_FALSE(Key("q"));
  EXPECT_FALSE(Key("\x7F"));
  EXPECT_EQ("ze", Text());
  // Typing in mode 0 inserts nothing but takes the key.
  InWindow([&] {
    fEntry->SetEditable(true);
    fEntry->SetSelection(0, 0, 0);
  });
  EXPECT_TRUE(Key("q"));
  EXPECT_EQ("ze", Text());
}

TEST_F(QVStringTest, ForbiddenAndAllowedCharacters)
{
  Start("", 0);
  InWindow([&] { fEntry->SetForbiddenChars("\xC3\xA9x"); });
  EXPECT_FALSE(Key("\xC3\xA9"));
  EXPECT_FALSE(Key("x"));
  EXPECT_TRUE(Key("e"));
  // A paste drops forbidden characters whole, multi-byte ones included,
  // and the allowed set does not apply to it.
  InWindow([&] { fEntry->SetAllowedChars("0123456789"); });
  EXPECT_FALSE(Key("a"));
  // The last character shares its lead byte C3 with the forbidden one before it. It survives
  // because whole characters are compared, and "a" survives because only typing is held to the
  // digits allowed above.
  PutOnClipboard("a\xC3\xA9x\xC3\xA8");
  EXPECT_TRUE(Key("v", B_COMMAND_KEY));
  EXPECT_EQ("ea\xC3\xA8", Text());
  InWindow([&] {
    fEntry->SetAllowedChars("\xC3\xA4\xC3\xB6\xC3\xBC");
    EXPECT_STREQ("\xC3\xA4\xC3\xB6\xC3\xBC", fEntry->AllowedChars());
  });
  EXPECT_TRUE(Key("\xC3\xB6"));
  // C3 is the first byte of all three allowed characters but is none of them, so on its own it is
  // refused.
  EXPECT_FALSE(Key("\xC3"));
}

TEST_F(QVStringTest, PasteTurnsLineFeedsIntoSpacesAndKeepsCarriageReturns)
{
  Start("", 0);
  PutOnClipboard("a\nb\rc");
  EXPECT_TRUE(Key("v", B_COMMAND_KEY));
  EXPECT_EQ("a b\rc", Text());
  // Paste over an empty selection records an undo step and inserts there.
  InWindow([&] { fEntry->SetSelection(2, 1, 1); });
  PutOnClipboard("XY");
  EXPECT_TRUE(Key("v", B_COMMAND_KEY));
  // The empty selection at 1 is the place of insertion, whatever the cursor was. The first paste
  // recorded a step as well, which makes two.
  EXPECT_EQ("aXY b\rc", Text());
  InWindow([&] { EXPECT_EQ(2, fEntry->UndoCount()); });
  // Nothing on the clipboard: nothing inserted, no undo step.
  PutOnClipboard("zz", "text/html");
  EXPECT_TRUE(Key("v", B_COMMAND_KEY));
  InWindow([&] { EXPECT_EQ(2, fEntry->UndoCount()); });
  // An array and not a literal, because the function takes text it can write to. Carriage returns
  // stay here too.
  char text[] = "a\nb\r\n";
  EXPECT_STREQ("a b\r ", QVString::NewlinesToSpaces(text));
}

TEST_F(QVStringTest, CopyAndCut)
{
  // One character is copied like any other.
  Start("x", 1);
  EXPECT_TRUE(Key("c", B_COMMAND_KEY));
  EXPECT_EQ("x", Clipboard());
  // Copy in mode 1 takes the whole text; with a selection only that.
  Start("hello", 2);
  EXPECT_TRUE(Key("c", B_COMMAND_KEY));
  EXPECT_EQ("hello", Clipboard());
  InWindow([&] { fEntry->SetSelection(2, 1, 3); });
  EXPECT_TRUE(Key("x", B_COMMAND_KEY));
  EXPECT_EQ("el", Clipboard());
  EXPECT_EQ("hlo", Text());
  InWindow([&] { EXPECT_EQ(1, fEntry->Cursor()); });
  // Nothing to copy (inactive, empty selection, empty text, password)
  // leaves what is on the clipboard.
  PutOnClipboard("other program");
  InWindow([&] { fEntry->SetSelection(0, -1, -1); });
  // The key is taken although nothing is copied, so the shortcut does not travel on to something
  // else that might act on it.
  EXPECT_TRUE(Key("c", B_COMMAND_KEY));
  InWindow([&] { fEntry->SetSelection(2, 1, 1); });
  EXPECT_TRUE(Key("x", B_COMMAND_KEY));
  InWindow([&] {
    fEntry->SetSelection(1, 0, 0);
    // In mode 1 a copy would take the whole text; password mode has to keep it off the clipboard.
    fEntry->SetPasswordMode(true);
  });
  EXPECT_TRUE(Key("c", B_COMMAND_KEY));
  EXPECT_EQ("other program", Clipboard());
  EXPECT_EQ("hlo", Text());
  InWindow([&] {
    fEntry->SetPasswordMode(false);
    fEntry->SetText("", false);
  });
  EXPECT_TRUE(Key("x", B_COMMAND_KEY));
  EXPECT_EQ("other program", Clipboard());
  // Cut at a plain cursor empties the entry.
  Start("gone", 2);
  EXPECT_TRUE(Key("x", B_COMMAND_KEY));
  EXPECT_EQ("gone", Clipboard());
  EXPECT_EQ("", Text());
}

TEST_F(QVStringTest, EnterSelectsAllAndInvokes)
{
  Start("abc", 1);
  EXPECT_TRUE(Key("\x0A"));
  EXPECT_EQ((std::vector<int32>{2, 0, 3}), Selection());
  EXPECT_TRUE(Key("\x0A"));
  ASSERT_TRUE(SyncLooper(fLooper));
  auto messages = fCatcher.Messages();
  ASSERT_EQ(2u, messages.size());
  // One "Source" field, however often the message went out.
  type_code type = 0;
  int32 count = 0;
  // Looks at the second message, as a field added again on each invocation would first show there,
  // with a count of 2.
  EXPECT_EQ(B_OK, messages[1].GetInfo("Source", &type, &count));
  EXPECT_EQ(1, count);
  InWindow([&] {
    // Each Enter records the text, even though it did not change between the two. Entry 0 is the
    // newest, so entry 1 is from the first Enter.
    EXPECT_EQ(2, fEntry->UndoCount());
    EXPECT_EQ("abc", fEntry->UndoEntry(1));
  });
}

// ---------------------------------------------------------------- undo

TEST_F(QVStringTest, UndoAndRedoStayInsideHistory)
{
  Start("typed", 5);
  // Nothing recorded: undo keeps the text, redo too.
  EXPECT_TRUE(Key("z", B_COMMAND_KEY));
  EXPECT_EQ("typed", Text());
  EXPECT_TRUE(Key("Z", B_COMMAND_KEY | B_SHIFT_KEY));
  EXPECT_EQ("typed", Text());

  // Snapshots taken before edits: first undo restores entry 0.
  InWindow([&] {
    fEntry->PushUndo();  // "typed"
    fEntry->SetText("one", false);
    fEntry->PushUndo();  // "one"
    fEntry->SetText("two", false);
  });
  // The history now holds "one" at 0 and "typed" at 1, while the text is "two". Undo walks to 0,
  // then to 1, and stays there. Redo walks back to 0 and stops: "two" was never recorded, so it
  // cannot come back.
  EXPECT_TRUE(Key("z", B_COMMAND_KEY));
  EXPECT_EQ("one", Text());
  EXPECT_TRUE(Key("z", B_COMMAND_KEY));
  EXPECT_EQ("typed", Text());
  EXPECT_TRUE(Key("z", B_COMMAND_KEY));
  EXPECT_EQ("typed", Text());
  EXPECT_TRUE(Key("Z", B_COMMAND_KEY | B_SHIFT_KEY));
  EXPECT_EQ("one", Text());
  EXPECT_TRUE(Key("Z", B_COMMAND_KEY | B_SHIFT_KEY));
  EXPECT_EQ("one", Text());

  // A snapshot taken at an invocation holds the text as it stands: the
  // first undo goes one further back.
  InWindow([&] {
    // The history becomes "three", "one", "typed". Restoring entry 0 would change nothing that the
    // user can see, so undo starts at "one".
    fEntry->SetText("three", false);
    fEntry->InvokeString(true);
  });
  EXPECT_TRUE(Key("z", B_COMMAND_KEY));
  EXPECT_EQ("one", Text());
}

TEST_F(QVStringTest, HistoryKeepsNewestTwoHundredFiftySix)
{
  InWindow([&] {
    // One more than the history holds. "0", the oldest, falls out, which leaves "256" at the front
    // and "1" at the last place.
    for (int i = 0; i < 257; i++) {
      fEntry->SetText(std::to_string(i).c_str(), false);
      fEntry->PushUndo();
    }
    EXPECT_EQ(256, fEntry->UndoCount());
    EXPECT_EQ("256", fEntry->UndoEntry(0));
    EXPECT_EQ("1", fEntry->UndoEntry(255));
    EXPECT_EQ(0, fEntry->UndoIndex());
  });
}

// ---------------------------------------------------------------- mouse

TEST_F(QVStringTest, SixPressesGiveCursorWordAllTwice)
{
  InWindow([&] { fEntry->SetText("foo bar", false); });
  QVPoint<int32> point = PointAt(5);
  std::vector<std::vector<int32>> seen;
  // The click count goes on past three, and the fourth press acts like the first again. Index 5 is
  // the "a" of "bar", so the word is 4 to 7 and the whole text 0 to 7.
  for (int32 clicks = 1; clicks <= 6; clicks++) {
    InWindow([&] {
      fEntry->MouseDown(point, B_PRIMARY_MOUSE_BUTTON, clicks);
      fEntry->MouseUp(point);
    });
    seen.push_back(Selection());
  }
  std::vector<std::vector<int32>> expected = {{1, 5, 5}, {2, 4, 7}, {2, 0, 7},
                                              {1, 5, 5}, {2, 4, 7}, {2, 0, 7}};
  EXPECT_EQ(expected, seen);
}

TEST_F(QVStringTest, DoublePressWordRule)
{
  struct Case {
    const char* text;
    int32 index;
    std::vector<int32> selection;
  };
  // A full stop is a word of its own and ends the one before it. Behind the last character the
  // word that ends there is taken, but after a trailing space there is none, and the selection is
  // empty at 4.
  const Case cases[] = {
      {"foo.bar", 3, {2, 3, 4}},
      {"foo.bar", 1, {2, 0, 3}},
      {"foo.bar", 2, {2, 0, 3}},
      {"abc", 3, {2, 0, 3}},
      {"abc ", 4, {2, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.index);
    InWindow([&] {
      fEntry->SetText(c.text, false);
      fEntry->SetSelection(1, 0, 0);
    });
    // Asked for after the text is set, because the point comes from that text's widths.
    QVPoint<int32> point = PointAt(c.index);
    InWindow([&] {
      fEntry->MouseDown(point, B_PRIMARY_MOUSE_BUTTON, 1);
      fEntry->MouseUp(point);
      fEntry->MouseDown(point, B_PRIMARY_MOUSE_BUTTON, 2);
      fEntry->MouseUp(point);
    });
    EXPECT_EQ(c.selection, Selection());
  }
  // On white space nothing changes, and the press is taken.
  InWindow([&] {
    fEntry->SetText("a b", false);
    fEntry->SetSelection(1, 0, 0);
  });
  QVPoint<int32> space = PointAt(1);
  InWindow([&] {
    fEntry->MouseDown(space, B_PRIMARY_MOUSE_BUTTON, 1);
    EXPECT_TRUE(fEntry->MouseDown(space, B_PRIMARY_MOUSE_BUTTON, 2));
    EXPECT_EQ(1, fEntry->SelectionMode());
  });
}

TEST_F(QVStringTest, DraggingSelectionBehindTheEndMovesIt)
{
  InWindow([&] { fEntry->SetText("abcdef", false); });
  QVPoint<int32> b = PointAt(1);
  QVPoint<int32> behind = PointAt(6);
  InWindow([&] {
    fEntry->MakeFocus(true);
    fEntry->SetSelection(2, 0, 3);
    // A press inside the selection arms a drag; the first sample that moves
    // by at most a pixel starts it.
    EXPECT_TRUE(fEntry->MouseDown(b, B_PRIMARY_MOUSE_BUTTON, 1));
    EXPECT_EQ(3, fEntry->SelectionMode());
  });
  // The drag message the entry would send.
  BMessage drag('DATA');
  drag.AddData("text/plain", B_MIME_TYPE, "abc", 3);
  drag.AddString("be:clip_name", "Text Snippet");
  InWindow([&] {
    // The entry finds itself as the source, which makes the drop a move: the dragged text is taken
    // out as well as put in.
    drag.AddPointer("Source", fEntry);
    fEntry->MouseUp(b);
    EXPECT_TRUE(fEntry->MessageDropped(&drag, behind));
    // The drop is at 6 in the old text. Taking out "abc" in front of it leaves "def" and shifts
    // the place to 6 - 3 = 3; inserting three characters there puts the cursor at 6. Taking out
    // and putting in each record a step, so undoing the move takes two.
    EXPECT_STREQ("defabc", fEntry->Text());
    EXPECT_EQ(6, fEntry->Cursor());
    EXPECT_EQ(2, fEntry->UndoCount());
    EXPECT_EQ("abcdef", fEntry->UndoEntry(1));
    EXPECT_EQ("def", fEntry->UndoEntry(0));
  });
}

TEST_F(QVStringTest, DropsFilterTextAndRefuseWhatTheyCannotTake)
{
  InWindow([&] {
    fEntry->SetText("", false);
    fEntry->SetForbiddenChars("x\xC3\xA9");
  });
  // Measured on the empty text. It stays good for the loop because each case empties the entry
  // before its drop.
  QVPoint<int32> at = PointAt(0);
  struct Case {
    std::string bytes;
    const char* result;
  };
  for (const Case& c : {Case{"a\nb", "a b"}, Case{"axb", "ab"}, Case{"\xC3\xA9z", "z"}}) {
    InWindow([&] {
      fEntry->SetText("", false);
      BMessage drop('DATA');
      drop.AddData("text/plain", B_MIME_TYPE, c.bytes.data(), ssize_t(c.bytes.size()));
      EXPECT_TRUE(fEntry->MessageDropped(&drop, at));
      EXPECT_STREQ(c.result, fEntry->Text());
    });
  }
  InWindow([&] {
    BMessage other('DATA');
    other.AddData("text/html", B_MIME_TYPE, "a", 1);
    // A drop without plain text is refused, and so is any text while the entry is not editable.
    // False tells the caller that the message was not used.
    EXPECT_FALSE(fEntry->MessageDropped(&other, at));
    fEntry->SetEditable(false);
    BMessage drop('DATA');
    drop.AddData("text/plain", B_MIME_TYPE, "a", 1);
    EXPECT_FALSE(fEntry->MessageDropped(&drop, at));
  });
}

TEST_F(QVStringTest, CutSequencesThroughEveryPathRunClean)
{
  const std::string sequences[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  QVPoint<int32> at = PointAt(0);
  for (const std::string& whole : sequences) {
    for (size_t cut = 1; cut < whole.size(); cut++) {
      // The same cut text goes in by paste, drop, SetText and composition, and the cut character
      // alone as a key. The first three have to give the bytes back unchanged, incomplete
      // character included.
      std::string bytes = "a" + whole.substr(0, cut);
      SCOPED_TRACE(testing::Message() << whole.size() << " bytes cut to " << cut);
      PutOnClipboard(bytes);
      Start("", 0);
      EXPECT_TRUE(Key("v", B_COMMAND_KEY));
      EXPECT_EQ(bytes, Text());
      InWindow([&] {
        BMessage drop('DATA');
        drop.AddData("text/plain", B_MIME_TYPE, bytes.data(), ssize_t(bytes.size()));
        fEntry->SetText("", false);
        EXPECT_TRUE(fEntry->MessageDropped(&drop, at));
        EXPECT_EQ(bytes, std::string(fEntry->Text()));
        fEntry->SetText(bytes.c_str(), true);
        EXPECT_EQ(bytes, std::string(fEntry->Text()));
        EXPECT_TRUE(fEntry->KeyDown(whole.substr(0, cut).c_str(), 0, 0));

        fEntry->SetSelection(1, 0, 0);
        fEntry->SetCursor(0);
        fEntry->InitInputMethod();
        BMessage change(B_INPUT_METHOD_EVENT);
        change.AddString("be:string", bytes.c_str());
        change.AddInt32("be:selection", int32(bytes.size()));
        // The clause begins behind the "a" and ends three bytes past the composition. With E2 82
        // the composition has 3 bytes and the clause claims to reach 6, so its end has to be held
        // to the text.
        change.AddInt32("be:clause_start", 1);
        change.AddInt32("be:clause_end", int32(bytes.size()) + 3);
        std::vector<QVStringRunArray> runs;
        bool cursor = false;
        EXPECT_TRUE(fEntry->BuildCompositionRuns(&change, &runs, &cursor));
        // Counted in characters, not bytes: the "a" and the cut sequence, however long that is.
        EXPECT_EQ(2, fEntry->InputLength());
        fEntry->UpdateString();
      });
    }
  }
}

}  // namespace
