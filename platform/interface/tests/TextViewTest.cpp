// The text view: editing by keys and mouse in a window on the headless
// display, the clipboard, undo, the byte limit, style runs, line layout
// kept in step with edits, and input that must never break it (offsets
// out of range, NUL bytes and malformed UTF-8).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Clipboard.h"
#include "EventInjector.h"
#include "PlatformTest.h"
#include "ShownWindowTest.h"
#include "TextView.h"
#include "Window.h"

namespace {

class TextViewTest : public ShownWindowTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fWindow = new BWindow(BRect(100, 100, 399, 299), "Text", B_TITLED_WINDOW, 0);
    fView = new BTextView(BRect(0, 0, 299, 199), "text", BRect(4, 4, 295, 195), B_FOLLOW_ALL,
                          B_WILL_DRAW | B_NAVIGABLE);
    fWindow->AddChild(fView);
    fView->MakeFocus(true);
    ASSERT_TRUE(ShowWindow());
  }


  // Runs `action` with the window locked, once it has handled the events
  // posted so far.
  template <typename F>
  void Locked(F action) {
    ASSERT_TRUE(fInput == nullptr || fInput->Sync());
    ASSERT_TRUE(fWindow->Lock());
    action();
    fWindow->Unlock();
  }

  void Set(const std::string& text, int32 start, int32 end) {
    Locked([&] {
      fView->SetText(text.c_str());
      fView->Select(start, end);
    });
  }

  std::string Text() {
    EXPECT_TRUE(fInput->Sync());
    std::string text;
    Locked([&] { text = fView->Text(); });
    return text;
  }

  std::pair<int32, int32> Selection() {
    EXPECT_TRUE(fInput->Sync());
    int32 start = -1, end = -1;
    Locked([&] { fView->GetSelection(&start, &end); });
    return {start, end};
  }

  // Where a click lands on the character at `offset`.
  BPoint At(int32 offset) {
    BPoint point;
    Locked([&] {
      float height = 0;
      point = fView->PointAt(offset, &height);
      point.y += height / 2;
      point.x += 1;
    });
    return point;
  }

  BTextView* fView = nullptr;
};

struct Key {
  std::string bytes;
  uint32 modifiers;
};

struct EditCase {
  const char* name;
  const char* text;
  int32 start, end;
  std::vector<Key> keys;
  const char* expected;
  int32 expectedStart, expectedEnd;
};

const std::string kLeft(1, B_LEFT_ARROW), kRight(1, B_RIGHT_ARROW), kHome(1, B_HOME),
    kEnd(1, B_END), kBack(1, B_BACKSPACE), kDel(1, B_DELETE), kDown(1, B_DOWN_ARROW),
    kUp(1, B_UP_ARROW);

TEST_F(TextViewTest, KeysEditTheText) {
  const EditCase cases[] = {
      {"typing replaces the selection", "hello world", 0, 5, {{"H", 0}, {"i", 0}}, "Hi world", 2, 2},
      {"backspace removes a whole character", "caf\xc3\xa9!", 5, 5, {{kBack, 0}}, "caf!", 3, 3},
      {"delete removes the next character", "abc", 0, 0, {{kDel, 0}}, "bc", 0, 0},
      {"backspace at the start does nothing", "abc", 0, 0, {{kBack, 0}}, "abc", 0, 0},
      {"delete removes the selection", "abcdef", 1, 4, {{kDel, 0}}, "aef", 1, 1},
      {"shift extends by characters", "abcdef", 2, 2,
       {{kRight, B_SHIFT_KEY}, {kRight, B_SHIFT_KEY}}, "abcdef", 2, 4},
      {"shift extends backwards", "abcdef", 4, 4, {{kLeft, B_SHIFT_KEY}, {kLeft, B_SHIFT_KEY}},
       "abcdef", 2, 4},
      {"left collapses a selection to its start", "abcdef", 2, 4, {{kLeft, 0}}, "abcdef", 2, 2},
      {"arrows step over multi-byte characters", "a\xe2\x82\xac" "b", 1, 1, {{kRight, 0}},
       "a\xe2\x82\xac" "b", 4, 4},
      {"home and end go to the line's ends", "one\ntwo three\nfour", 6, 6, {{kEnd, 0}},
       "one\ntwo three\nfour", 13, 13},
      {"shift home selects to the line start", "one\ntwo three\nfour", 9, 9,
       {{kHome, B_SHIFT_KEY}}, "one\ntwo three\nfour", 4, 9},
      {"command end goes to the end of the text", "one\ntwo", 0, 0, {{kEnd, B_COMMAND_KEY}},
       "one\ntwo", 7, 7},
      {"control arrows jump by words", "alpha beta gamma", 0, 0,
       {{kRight, B_CONTROL_KEY}, {kRight, B_CONTROL_KEY}}, "alpha beta gamma", 10, 10},
      {"down keeps the column", "abcdef\nxyzuvw", 2, 2, {{kDown, 0}}, "abcdef\nxyzuvw", 9, 9},
      {"up on the first line goes to the start", "abc\ndef", 2, 2, {{kUp, 0}}, "abc\ndef", 0, 0},
      {"enter and tab are typed", "ab", 1, 1, {{"\n", 0}, {"\t", 0}}, "a\n\tb", 3, 3},
      {"select all", "some text", 3, 3, {{"a", B_COMMAND_KEY}}, "some text", 0, 9},
      {"control keys type nothing", "ab", 1, 1, {{"\x02", 0}, {std::string(1, B_ESCAPE), 0}},
       "ab", 1, 1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Set(c.text, c.start, c.end);
    for (const Key& key : c.keys) fInput->PressKey(key.bytes, key.modifiers);
    EXPECT_EQ(Text(), c.expected);
    EXPECT_EQ(Selection(), std::make_pair(c.expectedStart, c.expectedEnd));
  }
}

TEST_F(TextViewTest, MouseSelectsCharactersWordsAndLines) {
  Set("first line here\nsecond line", 0, 0);
  // One click places the caret; a second click with Shift extends to it.
  fInput->Click(At(6));
  EXPECT_EQ(Selection(), std::make_pair(6, 6));
  fInput->Click(At(12), B_PRIMARY_MOUSE_BUTTON, 1, B_SHIFT_KEY);
  EXPECT_EQ(Selection(), std::make_pair(6, 12));
  // Double click: the word; triple click: the line with its newline.
  fInput->Click(At(8), B_PRIMARY_MOUSE_BUTTON, 2);
  EXPECT_EQ(Selection(), std::make_pair(6, 10));
  fInput->Click(At(2), B_PRIMARY_MOUSE_BUTTON, 3);
  EXPECT_EQ(Selection(), std::make_pair(0, 16));
  // A drag selects from the press to the pointer, in either direction.
  fInput->MouseDown(At(17));
  fInput->MouseMoved(At(20), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseUp(At(20));
  EXPECT_EQ(Selection(), std::make_pair(17, 20));
  fInput->MouseDown(At(8), B_PRIMARY_MOUSE_BUTTON, 2);
  fInput->MouseMoved(At(1), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseUp(At(1));
  EXPECT_EQ(Selection(), std::make_pair(0, 10));
}

TEST_F(TextViewTest, ClipboardRoundTripAndUndo) {
  Set("copy me please", 5, 7);
  fInput->PressKey("c", B_COMMAND_KEY);
  fInput->PressKey(kEnd, B_COMMAND_KEY);
  fInput->PressKey("v", B_COMMAND_KEY);
  EXPECT_EQ(Text(), "copy me pleaseme");
  // The copy is on the shared clipboard as plain text.
  ASSERT_TRUE(be_clipboard->Lock());
  const void* data = nullptr;
  ssize_t size = 0;
  ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "me");
  be_clipboard->Unlock();

  // Undo takes the paste back, undo again redoes it.
  fInput->PressKey("z", B_COMMAND_KEY);
  EXPECT_EQ(Text(), "copy me please");
  fInput->PressKey("z", B_CONTROL_KEY);
  EXPECT_EQ(Text(), "copy me pleaseme");

  // Cut, then typing (with a correction) undoes as one edit.
  Locked([&] { fView->Select(0, 5); });
  fInput->PressKey("x", B_COMMAND_KEY);
  EXPECT_EQ(Text(), "me pleaseme");
  fInput->Type("you");
  fInput->PressKey(kBack);
  fInput->Type("!");
  EXPECT_EQ(Text(), "yo!me pleaseme");
  fInput->PressKey("z", B_COMMAND_KEY);
  EXPECT_EQ(Text(), "me pleaseme");
  bool redo = false;
  Locked([&] { EXPECT_EQ(fView->UndoState(&redo), B_UNDO_TYPING); });
  EXPECT_TRUE(redo);

  // Pasted text with NUL bytes and malformed UTF-8 comes in cleaned.
  const char dirty[] = {'a', '\0', 'b', '\xff', 'c', '\xe2', '\x82'};
  ASSERT_TRUE(be_clipboard->Lock());
  be_clipboard->Clear();
  be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, dirty, sizeof(dirty));
  be_clipboard->Commit();
  be_clipboard->Unlock();
  Set("", 0, 0);
  fInput->PressKey("v", B_COMMAND_KEY);
  EXPECT_EQ(Text(), "ab\xef\xbf\xbd" "c\xef\xbf\xbd\xef\xbf\xbd");
  // Editing commands sent to the window (as an Edit menu sends them) reach
  // the focus view.
  fWindow->PostMessage(B_SELECT_ALL);
  EXPECT_EQ(Selection(), std::make_pair(0, 12));
}

TEST_F(TextViewTest, MaxBytesRefusesTextOnACharacterBoundary) {
  Locked([&] {
    fView->SetText("ab");
    fView->SetMaxBytes(5);
    fView->Select(2, 2);
  });
  // "c" fits, the two-byte "é" fits, the three-byte "€" does not.
  fInput->Type("c\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(Text(), "abc\xc3\xa9");
  // A paste is cut at the last whole character that fits.
  Locked([&] {
    fView->SetText("");
    fView->Insert("x\xe2\x82\xacyz");
  });
  EXPECT_EQ(Text(), "x\xe2\x82\xacy");
  Locked([&] {
    fView->SetMaxBytes(2);
  });
  EXPECT_EQ(Text(), "x");
}

TEST_F(TextViewTest, OffsetsOutsideTheTextAreClamped) {
  Locked([&] {
    fView->SetText("h\xc3\xa9llo\nworld");
    fView->Select(-10, 1000);
    int32 start, end;
    fView->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 12);
    // An offset inside a character moves back to its start.
    fView->Select(2, 2);
    fView->GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    fView->Insert(99999, "!", 1);
    fView->Insert(-5, "<", 1);
    EXPECT_STREQ(fView->Text(), "<h\xc3\xa9llo\nworld!");
    fView->Delete(-4, 2);
    fView->Delete(10, 5000);
    EXPECT_STREQ(fView->Text(), "\xc3\xa9llo\nworl");
    char buffer[8];
    fView->GetText(7, 100, buffer);
    EXPECT_STREQ(buffer, "orl");
    EXPECT_EQ(fView->ByteAt(-1), 0);
    EXPECT_EQ(fView->ByteAt(500), 0);
    EXPECT_EQ(fView->LineAt(-3), 0);
    EXPECT_EQ(fView->LineAt(1000), 1);
    EXPECT_EQ(fView->OffsetAt(BPoint(-50, -50)), 0);
    EXPECT_EQ(fView->OffsetAt(BPoint(5000, 5000)), fView->TextLength());
    EXPECT_EQ(fView->OffsetAt(int32(77)), fView->TextLength());
    fView->SetFontAndColor(-100, 100, be_bold_font);
    text_run_array* runs = fView->RunArray(-5, 5000);
    ASSERT_NE(runs, nullptr);
    EXPECT_GE(runs->count, 1);
    BTextView::FreeRunArray(runs);
    // Text handed in with NUL bytes and malformed sequences is cleaned.
    fView->SetText("a\0b\xc0\xaf", 5);
    EXPECT_STREQ(fView->Text(), "ab\xef\xbf\xbd\xef\xbf\xbd");
  });
}

TEST_F(TextViewTest, StyleRunsFollowEdits) {
  const rgb_color red = {200, 0, 0, 255}, blue = {0, 0, 200, 255};
  Locked([&] {
    fView->SetStylable(true);
    fView->SetText("plain bold plain");
    fView->SetFontAndColor(6, 10, be_bold_font, B_FONT_ALL, &red);
    BFont font;
    rgb_color color;
    fView->GetFontAndColor(7, &font, &color);
    EXPECT_EQ(font, *be_bold_font);
    EXPECT_EQ(color.red, 200);
    fView->GetFontAndColor(11, &font, &color);
    EXPECT_EQ(font, *be_plain_font);

    // Text inserted inside the run takes its style; text after the run keeps its own.
    fView->Insert(8, "XX", 2);
    fView->GetFontAndColor(9, &font, &color);
    EXPECT_EQ(color.red, 200);
    fView->GetFontAndColor(13, &font, &color);
    EXPECT_EQ(color.red, 0);

    // Runs round-trip through RunArray and SetText.
    int32 size = 0;
    text_run_array* runs = fView->RunArray(0, fView->TextLength(), &size);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->count, 3);
    std::string text = fView->Text();
    fView->SetText("");
    fView->SetText(text.c_str(), runs);
    BTextView::FreeRunArray(runs);
    fView->GetFontAndColor(7, &font, &color);
    EXPECT_EQ(color.red, 200);

    // Deleting across a run boundary leaves the style of the text after it.
    fView->Delete(4, 11);
    EXPECT_STREQ(fView->Text(), "plaid plain");
    fView->GetFontAndColor(4, &font, &color);
    EXPECT_EQ(color.red, 200);
    fView->GetFontAndColor(5, &font, &color);
    EXPECT_EQ(color.red, 0);

    // With nothing selected the style waits for the typed text.
    fView->Select(0, 0);
    fView->SetFontAndColor(nullptr, 0, &blue);
  });
  fInput->Type("n");
  Locked([&] {
    BFont font;
    rgb_color color;
    fView->GetFontAndColor(0, &font, &color);
    EXPECT_EQ(color.blue, 200);
    fView->GetFontAndColor(1, &font, &color);
    EXPECT_EQ(color.blue, 0);
    // Undo of a cut brings the styles back with the text.
    fView->Select(1, 6);
  });
  fInput->PressKey("x", B_COMMAND_KEY);
  fInput->PressKey("z", B_COMMAND_KEY);
  Locked([&] {
    BFont font;
    rgb_color color;
    fView->GetFontAndColor(5, &font, &color);
    EXPECT_EQ(color.red, 200);
    EXPECT_STREQ(fView->Text(), "nplaid plain");
  });
}

// Runs changed where an edit falls, in a text of many runs, give each byte
// the colour a byte-by-byte model gives it, and stay tidy: sorted, from 0,
// inside the text, never two alike in a row.
TEST_F(TextViewTest, RunsOfManyEditsMatchAByteModel) {
  std::mt19937 random(11);
  const rgb_color palette[4] = {{0, 0, 0, 255}, {200, 0, 0, 255}, {0, 150, 0, 255}, {0, 0, 200, 255}};
  std::string text;
  for (int i = 0; i < 300; i++) text += (i % 7 == 6) ? '\n' : static_cast<char>('a' + i % 26);
  std::vector<int> model(text.size(), 0);  // palette index per byte
  auto colourOf = [&](rgb_color c) {
    for (int k = 0; k < 4; k++)
      if (c.red == palette[k].red && c.green == palette[k].green && c.blue == palette[k].blue) return k;
    return -1;
  };
  Locked([&] {
    fView->SetStylable(true);
    fView->SetText(text.c_str());
    fView->SetFontAndColor(0, fView->TextLength(), nullptr, 0, &palette[0]);
    for (int edit = 0; edit < 400; edit++) {
      int32 length = fView->TextLength();
      int32 at = static_cast<int32>(random() % (length + 1));
      int kind = static_cast<int>(random() % 4);
      if (edit % 20 == 0) {
        // Deleting at the start of the text.
        at = 0;
        kind = 3;
      }
      if (kind <= 1 || length == 0) {
        // A colour over a range (often a single byte or up to the end).
        int32 to = std::min<int32>(length, at + static_cast<int32>(random() % 12));
        if (edit % 9 == 0) to = length;
        int colour = static_cast<int>(random() % 4);
        fView->SetFontAndColor(at, to, nullptr, 0, &palette[colour]);
        for (int32 i = at; i < to; i++) model[i] = colour;
      } else if (kind == 2) {
        // Typed text takes the colour of the byte before it (of the first
        // byte at the start).
        std::string piece(1 + random() % 3, 'x');
        fView->Insert(at, piece.c_str(), static_cast<int32>(piece.size()));
        int colour = model.empty() ? 0 : model[at > 0 ? at - 1 : 0];
        model.insert(model.begin() + at, piece.size(), colour);
      } else {
        int32 to = std::min<int32>(length, at + static_cast<int32>(random() % 6));
        fView->Delete(at, to);
        model.erase(model.begin() + at, model.begin() + to);
      }
      int32 size = 0;
      text_run_array* runs = fView->RunArray(0, fView->TextLength(), &size);
      ASSERT_NE(runs, nullptr);
      ASSERT_EQ(runs->runs[0].offset, 0) << "edit " << edit;
      for (int32 r = 1; r < runs->count; r++) {
        ASSERT_LT(runs->runs[r - 1].offset, runs->runs[r].offset) << "edit " << edit;
        ASSERT_LT(runs->runs[r].offset, fView->TextLength()) << "edit " << edit;
        ASSERT_FALSE(runs->runs[r - 1].font == runs->runs[r].font &&
                     colourOf(runs->runs[r - 1].color) == colourOf(runs->runs[r].color))
            << "two alike in a row at run " << r << ", edit " << edit;
      }
      BTextView::FreeRunArray(runs);
      ASSERT_EQ(static_cast<int32>(model.size()), fView->TextLength());
      for (int32 i = 0; i < fView->TextLength(); i++) {
        rgb_color colour;
        fView->GetFontAndColor(i, nullptr, &colour);
        ASSERT_EQ(colourOf(colour), model[i]) << "byte " << i << ", edit " << edit;
      }
    }
  });
}

// The lines kept in step edit by edit match the lines of the same text laid
// out from scratch.
TEST_F(TextViewTest, LinesFollowEditsAsAFreshLayoutWould) {
  std::mt19937 random(7);
  const char* words[] = {"a", "word", "longer-word", "\n", "x", "wrapping", " ", "\xc3\xa9t\xc3\xa9"};
  std::string text;
  for (int i = 0; i < 400; i++) text += std::string(words[random() % 8]) + " ";
  Locked([&] {
    fView->SetStylable(true);
    fView->SetText(text.c_str());
    BTextView fresh(BRect(0, 0, 299, 199), "fresh", BRect(4, 4, 295, 195), B_FOLLOW_NONE, 0);
    fresh.SetStylable(true);
    for (int edit = 0; edit < 90; edit++) {
      int32 at = static_cast<int32>(random() % (fView->TextLength() + 1));
      if (edit % 5 == 4) at = fView->TextLength();
      if (edit % 3 == 0) {
        fView->Delete(at, at + static_cast<int32>(random() % 30));
      } else if (edit % 3 == 1 && edit % 2 == 0) {
        // A larger or smaller font over a range: its lines and those after
        // it are laid out again.
        BFont font(be_plain_font);
        font.SetSize(static_cast<float>(6 + random() % 20));
        fView->SetFontAndColor(at, at + static_cast<int32>(random() % 80), &font, B_FONT_SIZE);
      } else {
        std::string piece = words[random() % 8];
        piece += words[random() % 8];
        fView->Insert(at, piece.c_str(), static_cast<int32>(piece.size()));
      }
      text_run_array* runs = fView->RunArray(0, fView->TextLength());
      fresh.SetText(fView->Text(), runs);
      BTextView::FreeRunArray(runs);
      ASSERT_EQ(fView->CountLines(), fresh.CountLines()) << "edit " << edit;
      for (int32 line = 0; line < fresh.CountLines(); line++) {
        ASSERT_EQ(fView->OffsetAt(line), fresh.OffsetAt(line)) << "edit " << edit;
        ASSERT_EQ(fView->PointAt(fresh.OffsetAt(line)).y, fresh.PointAt(fresh.OffsetAt(line)).y);
      }
    }
    // Wrapped lines fit the text rectangle; a point maps back to its offset.
    for (int32 line = 0; line < fView->CountLines(); line++)
      EXPECT_LE(fView->LineWidth(line), 292.0f);
    int32 probe = fView->OffsetAt(fView->CountLines() / 2) + 1;
    EXPECT_EQ(fView->OffsetAt(fView->PointAt(probe) + BPoint(1, 1)), probe);
    EXPECT_EQ(fView->LineAt(fView->PointAt(probe)), fView->LineAt(probe));

    // Typing into an empty text keeps one line.
    fView->SetText("");
    fView->Insert("a");
    fView->Insert("b");
    EXPECT_EQ(fView->CountLines(), 1);
    EXPECT_EQ(fView->TextHeight(0, 0), fView->LineHeight(0));
    // Without word wrap only newlines break lines.
    fView->SetText("one\ntwo\n");
    EXPECT_EQ(fView->CountLines(), 3);
    fView->SetWordWrap(false);
    std::string wide(500, 'w');
    fView->SetText(wide.c_str());
    EXPECT_EQ(fView->CountLines(), 1);
    fView->SetWordWrap(true);
    EXPECT_GT(fView->CountLines(), 1);
  });
}

TEST_F(TextViewTest, InputMethodComposesAndDropsInsertCleanText) {
  Set("ab", 1, 1);
  fInput->InputMethodStarted();
  fInput->InputMethodChanged("\xe3\x81\x8b", false);
  EXPECT_EQ(Text(), "a\xe3\x81\x8b" "b");
  fInput->InputMethodChanged("\xe6\xbc\xa2", true);
  fInput->InputMethodStopped();
  EXPECT_EQ(Text(), "a\xe6\xbc\xa2" "b");
  EXPECT_EQ(Selection(), std::make_pair(4, 4));

  BMessage drop(B_MIME_DATA);
  const char dropped[] = {'x', '\0', '\xfe', 'y'};
  drop.AddData("text/plain", B_MIME_TYPE, dropped, sizeof(dropped));
  fInput->Drop(drop, At(0));
  EXPECT_EQ(Text(), "x\xef\xbf\xbdya\xe6\xbc\xa2" "b");
  EXPECT_EQ(Selection(), std::make_pair(0, 5));
}

TEST_F(TextViewTest, ReadOnlyViewSelectsButDoesNotEdit) {
  Locked([&] {
    fView->SetText("fixed text");
    fView->MakeEditable(false);
    fView->Select(0, 5);
  });
  fInput->Type("zz");
  fInput->PressKey(kBack);
  fInput->PressKey("x", B_COMMAND_KEY);
  fInput->PressKey("v", B_COMMAND_KEY);
  EXPECT_EQ(Text(), "fixed text");
  fInput->PressKey(kRight, B_SHIFT_KEY);
  EXPECT_EQ(Selection(), std::make_pair(0, 6));
}

}  // namespace
