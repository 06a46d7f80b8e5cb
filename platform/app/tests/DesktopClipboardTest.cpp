// The system clipboard shares its text with the desktop's clipboard on the
// SDL2 display: text another program (xclip) put there is found by Lock as
// "text/plain" and watchers hear of it; text committed here is what xclip
// then reads. Runs only on an X display with xclip (the desktop clipboard
// CTest runs it under a virtual X server); skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Clipboard.h"
#include "Display.h"
#include "Looper.h"
#include "Message.h"
#include "PlatformTest.h"
#include "TypeConstants.h"

namespace {

// Runs a shell-free command line of fixed words (no outside text in it) and
// answers what it printed; `input` goes to its standard input when given.
std::string RunCommand(const char* command, const char* input = nullptr) {
  FILE* pipe = popen(command, input != nullptr ? "w" : "r");
  if (pipe == nullptr) return "<failed>";
  std::string output;
  if (input != nullptr) {
    std::fputs(input, pipe);
  } else {
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
  }
  pclose(pipe);
  return output;
}

class DesktopClipboardTest : public PlatformTest {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0' || std::system("command -v xclip >/dev/null") != 0)
      GTEST_SKIP() << "needs an X display and xclip";
    setenv("VANDORAL_DISPLAY", "sdl", 1);
    PlatformTest::SetUp();
    ASSERT_NE(Display::Current(), nullptr);
    ASSERT_FALSE(Display::Current()->IsHeadless());
    fLooper = new BLooper("clipboard watcher");
    fLooper->AddHandler(&fCatcher);
    fLooper->Run();
    ASSERT_EQ(be_clipboard->StartWatching(BMessenger(&fCatcher, fLooper)), B_OK);
  }

  void TearDown() override {
    if (fLooper != nullptr && fLooper->Lock()) {
      fLooper->RemoveHandler(&fCatcher);
      fLooper->Quit();
    }
    PlatformTest::TearDown();
  }

  static std::string ClipboardText() {
    std::string text = "<none>";
    if (!be_clipboard->Lock()) return "<unlocked>";
    const void* data = nullptr;
    ssize_t size = 0;
    if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
      text.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    be_clipboard->Unlock();
    return text;
  }

  size_t Changes() {
    SyncLooper(fLooper);
    return fCatcher.Messages().size();
  }

  BLooper* fLooper = nullptr;
  MessageCatcher fCatcher{B_CLIPBOARD_CHANGED};
};

TEST_F(DesktopClipboardTest, TextGoesBothWaysWithTheDesktop) {
  // From the desktop to the program.
  RunCommand("xclip -selection clipboard -i", "put there by xclip");
  // xclip serves the text from a process of its own, which may take a
  // moment to own the clipboard on a busy machine.
  EXPECT_TRUE(WaitForCondition([&] { return ClipboardText() == "put there by xclip"; }, 10000000));
  EXPECT_EQ(Changes(), 1u);
  // Unchanged on the desktop: nothing new.
  EXPECT_EQ(ClipboardText(), "put there by xclip");
  EXPECT_EQ(Changes(), 1u);

  // From the program to the desktop.
  ASSERT_TRUE(be_clipboard->Lock());
  be_clipboard->Clear();
  const std::string text = "committed by the program";
  be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), text.size());
  ASSERT_EQ(be_clipboard->Commit(), B_OK);
  be_clipboard->Unlock();
  EXPECT_TRUE(WaitForCondition(
      [&] { return RunCommand("xclip -selection clipboard -o") == text; }, 10000000));
  EXPECT_EQ(Changes(), 2u);
  // What the program put there is not taken back as a change.
  EXPECT_EQ(ClipboardText(), text);
  EXPECT_EQ(Changes(), 2u);
}

}  // namespace
