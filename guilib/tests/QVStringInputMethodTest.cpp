// The text entry and the input method, through its window's container: a
// composition shows inside the text and leaves it there, location requests
// get one point per composed character, nothing is recorded for undo, and
// an entry that leaves its window while composing asks the input method
// to stop.
#include <gtest/gtest.h>

#include <string>

#include "AppDefs.h"
#include "Message.h"
#include "Messenger.h"
#include "QVContainer.h"
#include "QVString.h"
#include "WindowFixture.h"

namespace {

class QVStringInputMethodTest : public WindowFixture {
protected:
  QVStringInputMethodTest() : WindowFixture("string-ime", "input method", B_INPUT_METHOD_EVENT) {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    fRoot = new QVControl("root", 0);
    fEntry = new QVString(nullptr, 0);
    fRoot->AddChild(fEntry, nullptr);
    OpenWindow(QVRect<int32>(100, 100, 299, 139), "string ime", fRoot);
    InWindow([&] {
      fContainer->ResetLayout(nullptr, false);
      fContainer->MakeFocus(true);
      fEntry->SetText("abcd", false);
      fEntry->MakeFocus(true);
      fEntry->SetSelection(1, 0, 0);
      fEntry->SetCursor(2);
    });
  }

  // An input-method event; the server's replies go to the catcher.
  void Send(int32 opcode, const char* composition = nullptr, int32 selection = -1)
  {
    BMessage message(B_INPUT_METHOD_EVENT);
    message.AddInt32("be:opcode", opcode);
    if (opcode == B_INPUT_METHOD_STARTED) message.AddMessenger("be:reply_to", BMessenger(&fCatcher, fLooper));
    if (composition != nullptr) {
      message.AddString("be:string", composition);
      message.AddInt32("be:selection", selection);
      message.AddInt32("be:selection", selection);
    }
    ASSERT_EQ(B_OK, fWindow->PostMessage(&message));
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  // The opcodes of the messages the "server" got so far.
  std::vector<int32> Replies()
  {
    SyncLooper(fLooper);
    std::vector<int32> opcodes;
    for (const BMessage& m : fCatcher.Messages()) {
      int32 opcode = -1;
      m.FindInt32("be:opcode", &opcode);
      opcodes.push_back(opcode);
    }
    return opcodes;
  }

  QVControl* fRoot = nullptr;
  QVString* fEntry = nullptr;
};

TEST_F(QVStringInputMethodTest, CompositionGoesIntoTextAtCursorAndStays)
{
  Send(B_INPUT_METHOD_STARTED);
  Send(B_INPUT_METHOD_CHANGED, "X", 1);
  InWindow([&] {
    EXPECT_STREQ("abXcd", fEntry->Text());
    EXPECT_EQ(3, fEntry->Cursor());
    EXPECT_EQ(4, fEntry->SelectionMode());
    EXPECT_EQ(1, fEntry->InputLength());
    // Keys are not taken while composing.
    EXPECT_FALSE(fEntry->KeyDown("q", 0, 0));
  });
  Send(B_INPUT_METHOD_LOCATION_REQUEST);
  ASSERT_TRUE(WaitForCondition([&] { return !fCatcher.Messages().empty(); }));
  auto messages = fCatcher.Messages();
  ASSERT_EQ(1u, messages.size());
  type_code type = 0;
  int32 points = 0;
  ASSERT_EQ(B_OK, messages[0].GetInfo("be:location_reply", &type, &points));
  EXPECT_EQ(1, points);

  Send(B_INPUT_METHOD_STOPPED);
  InWindow([&] {
    EXPECT_STREQ("abXcd", fEntry->Text());
    EXPECT_EQ(1, fEntry->SelectionMode());
    EXPECT_EQ(3, fEntry->Cursor());
    EXPECT_EQ(0, fEntry->UndoCount());
  });
}

TEST_F(QVStringInputMethodTest, SelectionIsReplacedAndStartInModeZeroAppends)
{
  InWindow([&] { fEntry->SetSelection(2, 1, 3); });
  Send(B_INPUT_METHOD_STARTED);
  Send(B_INPUT_METHOD_CHANGED, "\xE6\xBC\xA2\xE5\xAD\x97", 6);
  InWindow([&] {
    EXPECT_STREQ("a\xE6\xBC\xA2\xE5\xAD\x97" "d", fEntry->Text());
    EXPECT_EQ(3, fEntry->Cursor());
  });
  Send(B_INPUT_METHOD_STOPPED);
  InWindow([&] {
    fEntry->SetSelection(0, 0, 0);
    fEntry->InitInputMethod();
    fEntry->SetSelection(4, 0, 0);
    BMessage change(B_INPUT_METHOD_EVENT);
    change.AddString("be:string", "Z");
    std::vector<QVStringRunArray> runs;
    bool cursor = false;
    ASSERT_TRUE(fEntry->BuildCompositionRuns(&change, &runs, &cursor));
    EXPECT_STREQ("a\xE6\xBC\xA2\xE5\xAD\x97" "dZ", fEntry->Text());
  });
}

TEST_F(QVStringInputMethodTest, EntryLeavingWindowWhileComposingStopsInputMethod)
{
  Send(B_INPUT_METHOD_STARTED);
  Send(B_INPUT_METHOD_CHANGED, "X", 1);
  InWindow([&] { fRoot->RemoveChild(fEntry); });
  ASSERT_TRUE(WaitForCondition([&] { return !Replies().empty(); }));
  EXPECT_EQ(std::vector<int32>{B_INPUT_METHOD_STOPPED}, Replies());
  // Later events find no target.
  Send(B_INPUT_METHOD_CHANGED, "Y", 1);
  InWindow([&] { EXPECT_STREQ("abXcd", fEntry->Text()); });
  delete fEntry;
}

}  // namespace
