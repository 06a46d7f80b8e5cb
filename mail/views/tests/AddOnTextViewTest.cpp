// The text facade of text add-ons over a text view in a running window:
// reading, the locked changes, the message header, handing a looper back,
// and a facade whose view has gone.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Looper.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddOnTextView.h"
#include "ParlecMail.h"
#include "ShellTest.h"
#include "Window.h"

namespace {

// Records the settings it is told its run ended with.
class RecordingAddOn : public ParlecTextAddOn {
public:
  const char* Label() override { return "Recording"; }
  const char* Name() override { return "Recording"; }
  uint32 Context() override { return 3; }
  int32 Status() override { return 0; }
  BLooper* Process(ParlecAddOnTextView*, BMessage*) override { return nullptr; }
  // The value is copied into the vector, so the record does not depend on how long the settings
  // message lives. Null settings, or settings without "mode", still add an entry, an empty string,
  // so the size of the list counts the runs that ended.
  void ProcessEnded(BMessage* settings) override
  {
    const char* value = nullptr;
    ended.push_back(settings != nullptr && settings->FindString("mode", &value) == B_OK ? value : "");
  }
  int32 SettingsKind() override { return 0; }
  BView* SettingsView() override { return nullptr; }
  QVControl* SettingsGadget() override { return nullptr; }
  void SettingsClosed() override {}
  void SaveSettings(BMessage*) override {}
  void LoadSettings(BMessage*) override {}

  std::vector<std::string> ended;
};

// One view in a running window, and one add-on item whose settings carry the mode "strict", the
// value a finished run is expected to report.
class AddOnTextViewTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fWindow = new BWindow(BRect(0, 0, 300, 200), "text", B_TITLED_WINDOW, 0);
    fView = new ParlecTextView(BRect(0, 0, 300, 200), true, '0000');
    fWindow->AddChild(fView);
    // From here the window has its own thread, so the tests take its lock before they touch the
    // view directly.
    fWindow->Run();
    fAddOn = new RecordingAddOn;
    fItem = new TextAddOnItem(fAddOn);
    fItem->settings.AddString("mode", "strict");
  }

  void TearDown() override
  {
    // The window and its view go first, while the item a facade was built with still exists.
    CloseWindow();
    delete fItem;
    ShellTest::TearDown();
  }

  // Quit needs the lock and deletes the window with its view, so there is no Unlock after it.
  // Clearing the pointer lets a test close the window early and TearDown call this again without
  // effect.
  void CloseWindow()
  {
    if (fWindow != nullptr && fWindow->Lock())
      fWindow->Quit();
    fWindow = nullptr;
  }

  // Copies the text while the lock is held, since Text() points into the view's own buffer.
  std::string Shown()
  {
    fWindow->Lock();
    std::string text = fView->Text();
    fWindow->Unlock();
    return text;
  }

  BWindow* fWindow = nullptr;
  ParlecTextView* fView = nullptr;
  RecordingAddOn* fAddOn = nullptr;
  TextAddOnItem* fItem = nullptr;
};

// The facade is called without the window's lock, so it has to take the lock itself for each
// change.
TEST_F(AddOnTextViewTest, EditsReachTheViewUnderItsWindowsLock)
{
  ParlecAddOnTextView facade(fItem, fView, 0, nullptr);
  // No message: no header.
  EXPECT_EQ(nullptr, facade.Header());
  EXPECT_EQ(0, facade.HeaderLength());

  facade.Insert("world");
  facade.Insert(0, "hello ", 6);
  // The length wins over the string: one of the three marks goes in, giving 6 + 5 + 1 = 12 bytes.
  facade.Insert("!!!", 1);
  EXPECT_EQ("hello world!", Shown());
  EXPECT_EQ(12, facade.TextLength());
  EXPECT_STREQ("hello world!", facade.Text());
  EXPECT_EQ('w', facade.ByteAt(6));
  char buffer[6] = {};
  facade.GetText(0, 5, buffer);
  EXPECT_STREQ("hello", buffer);

  facade.Select(0, 6);
  int32 start = -1, end = -1;
  facade.GetSelection(&start, &end);
  EXPECT_EQ(0, start);
  EXPECT_EQ(6, end);
  facade.Delete();
  EXPECT_EQ("world!", Shown());
  // The end offset is exclusive, so 5 to 6 removes just the "!".
  facade.Delete(5, 6);
  EXPECT_EQ("world", Shown());

  // A style run handed in is not applied: the text takes the view's own.
  text_run_array runs;
  runs.count = 1;
  runs.runs[0].offset = 0;
  runs.runs[0].font = be_bold_font;
  runs.runs[0].color = {255, 0, 0, 255};
  // With everything selected the insert replaces "world" instead of adding to it.
  facade.SelectAll();
  facade.Insert("one\ntwo\nthree", &runs);
  EXPECT_EQ("one\ntwo\nthree", Shown());
  EXPECT_EQ(3, facade.CountLines());
  facade.GoToLine(1);
  EXPECT_EQ(1, facade.CurrentLine());
  facade.DeselectAll();
  facade.ScrollToSelection();
  fWindow->Lock();
  BFont font;
  rgb_color colour;
  // Offset 2 is the "e" of "one", inside the run that starts at 0, so a red of 255 here would mean
  // the run had been applied.
  fView->GetFontAndColor(2, &font, &colour);
  fWindow->Unlock();
  EXPECT_NE(255, colour.red);
}

TEST_F(AddOnTextViewTest, HeaderWithoutCarriageReturns)
{
  std::string path = "/boot/home/message";
  // The temporary stream closes at the end of the statement, so the whole message is on disk
  // before it is parsed.
  std::ofstream(Real(path), std::ios::binary) << "Subject: Hi\r\nFrom: ann@example.org\r\n\r\nbody\r\n";
  entry_ref ref;
  ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
  ParlecMail(&ref).re_parse(true);
  ParlecAddOnTextView facade(fItem, fView, 0, &ref);
  const char* header = facade.Header();
  ASSERT_NE(nullptr, header);
  EXPECT_EQ(nullptr, strchr(header, '\r'));
  EXPECT_NE(nullptr, strstr(header, "Subject: Hi\nFrom: ann@example.org"));
  // The length must be that of the text without carriage returns, not of the header as stored.
  EXPECT_EQ(int32(strlen(header)), facade.HeaderLength());
  // A copy keeps the view and the entry, not the message.
  ParlecAddOnTextView copy(facade);
  EXPECT_EQ(nullptr, copy.Header());
  EXPECT_EQ(fItem, copy.addon_item);
}

TEST_F(AddOnTextViewTest, LoopersAreHandedBackOrQuitWithTheView)
{
  ParlecAddOnTextView facade(fItem, fView, 0, nullptr);
  // A looper never attached: the add-on still hears that its run ended.
  BLooper stray;
  // This looper lives on the stack and was never run, so handing it back must not delete it.
  facade.RemoveLooper(&stray);
  EXPECT_EQ(std::vector<std::string>{"strict"}, fAddOn->ended);

  auto* kept = new BLooper("kept");
  kept->Run();
  auto* handed = new BLooper("handed");
  handed->Run();
  fView->AddLooper(kept);
  fView->AddLooper(handed);
  facade.RemoveLooper(handed);
  EXPECT_EQ(1, fView->CountLoopers());
  EXPECT_EQ(2u, fAddOn->ended.size());
  // The messenger tells when the looper has gone without using its pointer, which dangles after
  // the quit.
  BMessenger keptMessenger(kept);

  // The view goes: its looper is quit and the facade answers nothing.
  CloseWindow();
  EXPECT_TRUE(WaitForCondition([&] { return !keptMessenger.IsValid(); }));
  EXPECT_EQ(nullptr, facade.Text());
  EXPECT_EQ(0, facade.TextLength());
  EXPECT_EQ(0, facade.CountLines());
  facade.Insert("lost");
  facade.SelectAll();
  int32 start = -7, end = -7;
  // The two -7 values must survive: without a view GetSelection leaves its arguments alone.
  facade.GetSelection(&start, &end);
  EXPECT_EQ(-7, start);
  // The view no longer held this looper when it went, so the test has to quit it.
  if (handed->Lock())
    handed->Quit();
}

}  // namespace
