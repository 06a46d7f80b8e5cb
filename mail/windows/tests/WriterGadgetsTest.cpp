// The composer's body, subject and enclosure pane in a plain window:
// what marks the message modified, wrapping, Return in the subject, the
// encoding pop-up and drops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "AppDefs.h"
#include "Entry.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecEnclosuresList.h"
#include "ParlecGlobals.h"
#include "ParlecWidgets.h"
#include "ParlecWriterGadgets.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVWindow.h"
#include "ShellTest.h"
#include "TypeConstants.h"

namespace {

// Stands in for the composer's window: it counts the 'modi' messages its views send and leaves
// other messages to QVWindow. The count is atomic because the window's thread raises it while the
// test reads it without the lock.
class Host : public QVWindow {
public:
  Host()
      : QVWindow(QVRect<int32>(50, 50, 650, 450), "host", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
                 B_CURRENT_WORKSPACE)
  {
  }
  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'modi')
      modified++;
    else
      QVWindow::MessageReceived(message);
  }
  std::atomic<int> modified{0};
};

// Builds the widgets under test by hand. Once SetUp shows the window, its thread runs, so the
// tests touch the views under the window lock through Locked, and call Sync before they read a
// count that depends on a posted message.
class WriterGadgetsTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fHost = new Host;
    auto* root = new QVControl(nullptr, 0);
    root->SetOrientation(1);
    fSubject = new ParlecWriterSubjectTextControl;
    fNext = new QVString(nullptr, 0);
    fPane = new ParlecWriterViewEnclosures;
    root->AddChild(fSubject, nullptr);
    root->AddChild(fNext, nullptr);
    root->AddChild(fPane, nullptr);
    auto* container = new QVContainer(QVRect<int32>(0, 0, 600, 200), "view");
    container->SetContent(root);
    fHost->AddChild(container);
    fText = new ParlecWriterTextView(BRect(0, 210, 599, 399));
    // The text view passes dropped files to this list, and the drop test counts them in the pane,
    // so both have to share it.
    fText->enclosure_list = fPane->enclosures_list;
    fHost->AddChild(fText);
    fHost->Show();
  }

  void TearDown() override
  {
    // Quit needs the lock and deletes the window with its views, so no Unlock follows.
    if (fHost->Lock())
      fHost->Quit();
    ShellTest::TearDown();
  }

  // Runs the step on the test's own thread while the window's thread is held off. If the lock
  // fails, the assertion leaves this helper without running the step, but the test itself goes on.
  void Locked(const std::function<void()>& step)
  {
    ASSERT_TRUE(fHost->Lock());
    step();
    fHost->Unlock();
  }

  // Waits until the window handled what was posted before.
  void Sync()
  {
    BMessage reply;
    // Sending with a reply blocks until the window answers, which it does after the messages
    // queued before this one. The rounds below add at least 40 ms in which the window's thread can
    // run.
    BMessenger(fHost).SendMessage(B_PULSE, &reply);
    for (int i = 0; i < 20; i++) {
      Locked([] {});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::string WriteFile(const char* name)
  {
    std::string path = std::string("/boot/home/") + name;
    std::ofstream(Real(path)) << "x";
    return path;
  }

  static entry_ref RefOf(const std::string& path)
  {
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  Host* fHost = nullptr;
  ParlecWriterSubjectTextControl* fSubject = nullptr;
  QVString* fNext = nullptr;
  ParlecWriterViewEnclosures* fPane = nullptr;
  ParlecWriterTextView* fText = nullptr;
};

TEST_F(WriterGadgetsTest, NavigationKeysLeaveTheMessageUnmodifiedAndLettersModifyIt)
{
  Locked([&] {
    fText->MakeFocus(true);
    for (const char* key : {"\x1c", "\x1d", "\x1e", "\x1f", "\x01", "\x04", "\x0b", "\x0c"})
      fText->KeyDown(key, 1);
  });
  // The count is changed by a posted message: without the wait, 0 would also be read while a wrong
  // 'modi' was still queued.
  Sync();
  EXPECT_EQ(0, fHost->modified.load());
  Locked([&] { fText->KeyDown("a", 1); });
  Sync();
  EXPECT_EQ(1, fHost->modified.load());
  std::string text;
  Locked([&] { text = fText->Text(); });
  EXPECT_EQ("a", text);
}

TEST_F(WriterGadgetsTest, WrapsAtTheLineLengthOrTheViewWidth)
{
  preferences->line_length = 72;
  int32 wrap = parlec_wrap_width(preferences->get_font(0), 72);
  ASSERT_GT(wrap, 100);
  EXPECT_EQ(0, parlec_wrap_width(preferences->get_font(0), 0));
  BRect rect;
  Locked([&] {
    fText->charset = 0;
    fText->ResizeTo(wrap + 200, 100);
    // FrameResized is called by hand so that the text rectangle is computed before the lock goes.
    // The smaller of wrap width and view width wins: a view of wrap + 200 gives wrap, one of 100
    // gives 100. With line_length 0 the view's full width counts.
    fText->FrameResized(wrap + 200, 100);
    rect = fText->TextRect();
  });
  EXPECT_EQ(wrap, int32(rect.right));
  Locked([&] {
    fText->ResizeTo(100, 100);
    fText->FrameResized(100, 100);
    rect = fText->TextRect();
  });
  EXPECT_EQ(100, int32(rect.right));
  preferences->line_length = 0;
  Locked([&] {
    fText->ResizeTo(wrap + 200, 100);
    fText->FrameResized(wrap + 200, 100);
    rect = fText->TextRect();
  });
  EXPECT_EQ(wrap + 200, int32(rect.right));
}

TEST_F(WriterGadgetsTest, ReturnInTheSubjectMovesTheFocusOn)
{
  Locked([&] {
    fSubject->MakeFocus(true);
    fSubject->SetText("hello", false);
    fSubject->SetSelection(1, 5, 5);
    fSubject->SetCursor(5);
    // The cursor stands after the last letter, so a Return taken as text would add a line end; the
    // text has to stay as it was.
    fSubject->KeyDown("\n", 0, 0);
    EXPECT_STREQ("hello", fSubject->Text());
    EXPECT_FALSE(fSubject->IsFocus());
    EXPECT_TRUE(fNext->IsFocus());
    fSubject->SetSelection(2, 1, 3);
    String selected;
    fSubject->GetSelectedText(&selected);
    EXPECT_STREQ("el", selected.Text());
  });
}

TEST_F(WriterGadgetsTest, EncodingLabelsAndCodesBothWays)
{
  struct Case {
    const char* label;
    uint32 code;
    int32 index;
  };
  for (const Case& c : {Case{"UUEncode", 'uuen', 0}, Case{"Base 64", 'ba64', 1}, Case{"Binhex", 'bhqx', 2}}) {
    EXPECT_EQ(c.code, parlec_encoding_code(c.label));
    EXPECT_EQ(c.index, parlec_encoding_index(c.code));
    Locked([&] {
      fPane->encoding->SetCurrentSelection(c.index);
      EXPECT_EQ(c.code, fPane->get_encoding());
    });
  }
  // The two ways differ for unknown input: a label falls back to 'bhqx', while a code gives -1.
  EXPECT_EQ(uint32('bhqx'), parlec_encoding_code("anything"));
  EXPECT_EQ(-1, parlec_encoding_index('abcd'));
}

TEST_F(WriterGadgetsTest, DroppedFilesBecomeEnclosuresAndADroppedContactAnAddress)
{
  std::string file = WriteFile("photo");
  BMessage drop(B_SIMPLE_DATA);
  entry_ref ref = RefOf(file);
  drop.AddRef("refs", &ref);
  Locked([&] { fText->MessageReceived(&drop); });
  Locked([&] { EXPECT_EQ(1, fPane->enclosures_list->CountItems()); });

  std::string person = WriteFile("ann");
  BNode node(person.c_str());
  // The length 10 is the nine characters of the address and the closing null. The address is
  // written before the message is handled, because it is looked up in the file.
  node.WriteAttr("META:email", B_STRING_TYPE, 0, "ann@a.org", 10);
  BNodeInfo(&node).SetType("application/x-person");
  BMessage contact('daus');
  entry_ref person_ref = RefOf(person);
  contact.AddInt32("type", 0);
  contact.AddRef("refs", &person_ref);
  std::string text;
  Locked([&] {
    fText->MessageReceived(&contact);
    text = fText->Text();
  });
  EXPECT_EQ("mailto:ann@a.org", text);
}

}  // namespace
