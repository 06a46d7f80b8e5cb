// The mail text view's commands: select all, the style commands of the
// composer's tool bar and the colour picker they open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Entry.h"
#include "FilePanelScript.h"
#include "Font.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "Node.h"
#include "MenuItem.h"
#include "ParlecMenu.h"
#include "ParlecMenuToolBarIcon.h"
#include "ParlecTextView.h"
#include "Preferences.h"
#include "QVColorPicker.h"
#include "ShellTest.h"
#include "Window.h"

namespace {

class TextWindow : public BWindow {
public:
  TextWindow() : BWindow(BRect(0, 0, 299, 119), "text", B_TITLED_WINDOW, 0) {}
};

}  // namespace

class TextCommands : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fWindow = new TextWindow;
    fView = new ParlecTextView(BRect(0, 0, 299, 119), true, '0000');
    fWindow->AddChild(fView);
    fWindow->Run();
    fWindow->Lock();
    fView->SetText("0123456789abcdefghij");
    fWindow->Unlock();
  }

  void TearDown() override
  {
    if (fWindow->Lock())
      fWindow->Quit();
    ShellTest::TearDown();
  }

  // Gives [from, to) the size, then sends the command on [0, 20).
  float SizeAfter(uint32 code, float size, int32 from = 0, int32 to = 20)
  {
    fWindow->Lock();
    BFont font;
    fView->GetFontAndColor(0, &font);
    font.SetSize(size);
    fView->SetFontAndColor(from, to, &font, B_FONT_SIZE);
    fView->Select(0, 20);
    BMessage command(code);
    fView->MessageReceived(&command);
    fView->GetFontAndColor(19, &font);
    fWindow->Unlock();
    return font.Size();
  }

  std::string StyleAt(int32 offset)
  {
    BFont font;
    fView->GetFontAndColor(offset, &font);
    font_family family;
    font_style style;
    font.GetFamilyAndStyle(&family, &style);
    return style;
  }

  TextWindow* fWindow = nullptr;
  ParlecTextView* fView = nullptr;
};

TEST_F(TextCommands, SizesApplyBelowAndAboveTheirLimits)
{
  EXPECT_EQ(51, SizeAfter('sttp', 49));
  EXPECT_EQ(50, SizeAfter('sttp', 50));
  EXPECT_EQ(4, SizeAfter('sttm', 6));
  EXPECT_EQ(5, SizeAfter('sttm', 5));
  // Two runs become one: the first run's size, changed, everywhere.
  fWindow->Lock();
  BFont font;
  fView->GetFontAndColor(0, &font);
  font.SetSize(20);
  fView->SetFontAndColor(10, 20, &font, B_FONT_SIZE);
  fWindow->Unlock();
  EXPECT_EQ(14, SizeAfter('sttp', 12, 0, 10));
}

TEST_F(TextCommands, BoldAndItalicWalksClearAndSelectAll)
{
  fWindow->Lock();
  BFont font;
  fView->GetFontAndColor(0, &font);
  font_family family;
  font_style style;
  font.GetFamilyAndStyle(&family, &style);
  bool has_bold_italic = false;
  for (int32 i = 0; i < count_font_styles(family); i++) {
    font_style name;
    uint32 flags = 0;
    if (get_font_style(family, i, &name, &flags) == B_OK && std::string(name) == "Bold Italic")
      has_bold_italic = true;
  }
  fView->Select(0, 20);
  BMessage italic('stit');
  fView->MessageReceived(&italic);
  const std::string first = StyleAt(5);
  BMessage bold('stgr');
  fView->MessageReceived(&bold);
  const std::string second = StyleAt(5);
  BMessage clear('stcl');
  fView->MessageReceived(&clear);
  rgb_color colour;
  fView->GetFontAndColor(5, &font, &colour);
  const BFont preferred = preferences->get_font(fView->charset);
  BMessage all('sela');
  fView->Select(3, 4);
  fView->MessageReceived(&all);
  int32 from = -1;
  int32 to = -1;
  fView->GetSelection(&from, &to);
  fWindow->Unlock();
  if (has_bold_italic) {
    EXPECT_EQ("Italic", first);
    EXPECT_EQ("Bold Italic", second);
  }
  EXPECT_EQ(0, colour.red + colour.green + colour.blue);
  EXPECT_EQ(preferred.Size(), font.Size());
  EXPECT_EQ(0, from);
  EXPECT_EQ(20, to);
}

TEST_F(TextCommands, ColoursAndThePicker)
{
  fWindow->Lock();
  fView->Select(2, 6);
  BMessage yellow('stco');
  yellow.AddInt8("color:red", int8(255));
  yellow.AddInt8("color:green", int8(255));
  yellow.AddInt8("color:blue", int8(100));
  fView->MessageReceived(&yellow);
  BFont font;
  rgb_color colour;
  fView->GetFontAndColor(3, &font, &colour);
  EXPECT_EQ(255, colour.red);
  EXPECT_EQ(255, colour.green);
  EXPECT_EQ(100, colour.blue);

  // "Other…" opens no picker without a selection, then one picker only.
  BMessage other('stco');
  other.AddBool("color:other", true);
  fView->Select(4, 4);
  fView->MessageReceived(&other);
  EXPECT_EQ(nullptr, fView->color_picker);
  fView->Select(0, 3);
  fView->MessageReceived(&other);
  QVColorPicker* picker = fView->color_picker;
  ASSERT_NE(nullptr, picker);
  fView->MessageReceived(&other);
  EXPECT_EQ(picker, fView->color_picker);

  // 'stcs' colours the selection of its arrival with the picker's colour.
  fWindow->Unlock();
  picker->Lock();
  picker->SetColor(qv_color(10, 20, 30, 255));
  const rgb_color chosen = picker->Color().RGBColor();
  picker->Unlock();
  fWindow->Lock();
  fView->Select(10, 12);
  BMessage accepted('stcs');
  fView->MessageReceived(&accepted);
  fView->GetFontAndColor(11, &font, &colour);
  EXPECT_EQ(chosen.red, colour.red);
  EXPECT_EQ(chosen.blue, colour.blue);
  fView->GetFontAndColor(4, &font, &colour);
  EXPECT_EQ(100, colour.blue);  // the earlier colouring outside it stays
  fWindow->Unlock();
}

TEST_F(TextCommands, ColourButtonPopUp)
{
  ParlecMenuToolBarIcon button("Color", QVRect<int32>(0, 0, 13, 13), 1504, 'stco', fView, true,
                               false);
  ASSERT_NE(nullptr, button.popup);
  ASSERT_EQ(10, button.popup->CountItems());
  const char* labels[] = {"Black", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "White"};
  for (int32 i = 0; i < 8; i++)
    EXPECT_STREQ(labels[i], button.popup->ItemAt(i)->Label());
  BMessage* yellow = button.popup->ItemAt(6)->Message();
  ASSERT_NE(nullptr, yellow);
  EXPECT_EQ(uint32('stco'), yellow->what);
  int8 red = 0;
  int8 green = 0;
  int8 blue = 0;
  yellow->FindInt8("color:red", &red);
  yellow->FindInt8("color:green", &green);
  yellow->FindInt8("color:blue", &blue);
  EXPECT_EQ(255, uint8(red));
  EXPECT_EQ(255, uint8(green));
  EXPECT_EQ(100, uint8(blue));
  BMessage* other = button.popup->ItemAt(9)->Message();
  ASSERT_NE(nullptr, other);
  EXPECT_STREQ("Other…", button.popup->ItemAt(9)->Label());
  bool flag = false;
  EXPECT_EQ(B_OK, other->FindBool("color:other", &flag));
  EXPECT_TRUE(flag);
  other->FindInt8("color:red", &red);
  EXPECT_EQ(0, red);
}

namespace {

// A drop target asked for its folder: answers 'PGET' with `folder` as
// "result", or keeps the request unanswered until the test ends.
class DropTarget : public BLooper {
public:
  explicit DropTarget(const char* folder) : BLooper("drop target"), fFolder(folder ? folder : "") {}

  void MessageReceived(BMessage* message) override
  {
    if (message->what != 'PGET') {
      BLooper::MessageReceived(message);
      return;
    }
    fAsked++;
    if (fFolder.empty()) {
      fKept.reset(DetachCurrentMessage());  // never answered
      return;
    }
    BMessage reply(B_REPLY);
    entry_ref ref;
    get_ref_for_path(fFolder.c_str(), &ref);
    reply.AddRef("result", &ref);
    message->SendReply(&reply);
  }

  std::atomic<int32> fAsked{0};

private:
  std::string fFolder;
  std::unique_ptr<BMessage> fKept;
};

}  // namespace

// The names of the files of a virtual folder.
static std::vector<std::string> FilesOf(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PathMapping::ToReal(folder)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

static std::string UrlOf(const std::string& path)
{
  BNode node(path.c_str());
  char buffer[256] = {0};
  node.ReadAttr("META:url", B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
  return buffer;
}

TEST_F(TextCommands, SavingALinkThroughThePanel)
{
  std::filesystem::create_directories(Real("/boot/home/marks"));
  fWindow->Lock();
  fView->SetText("see http://a.org/one and http://b.org/two");
  fView->parse_hyper_links();
  ASSERT_EQ(2, fView->hyper_links.CountItems());
  fWindow->Unlock();
  {
    FilePanelScript script;
    script.Save("/boot/home/marks", "second");
    script.Cancel();
    BMessage save('surl');
    save.AddInt32("index_url", 1);
    fWindow->PostMessage(&save, fView);
    // The file is made first, then its attributes are written.
    ASSERT_TRUE(WaitForCondition([] { return UrlOf("/boot/home/marks/second") == "http://b.org/two"; }));
    // The next panel opens in the folder chosen last; a cancel saves nothing.
    fWindow->PostMessage(&save, fView);
    ASSERT_TRUE(WaitForCondition([&script] { return script.Shown().size() == 2; }));
    ASSERT_TRUE(SyncLooper(fWindow));
    EXPECT_EQ("save /boot/home/marks", script.Shown()[1]);
  }
  EXPECT_EQ((std::vector<std::string>{"second"}), FilesOf("/boot/home/marks"));
}

TEST_F(TextCommands, SavingALinkDroppedOnAFolder)
{
  std::filesystem::create_directories(Real("/boot/home/marks"));
  fWindow->Lock();
  fView->SetText("see http://a.org/one now");
  fView->parse_hyper_links();
  fWindow->Unlock();
  // The reply to a link drag: the drop target's messenger and the drag.
  auto drop = [this](DropTarget* target) {
    BMessage drag('DATA');
    drag.AddInt32("index_url", 0);
    std::string flat(size_t(drag.FlattenedSize()), '\0');
    drag.Flatten(&flat[0], flat.size());
    BMessage reply('RPLY');
    reply.AddMessenger("result", BMessenger(target));
    reply.AddData("_previous_", 'RAWT', flat.data(), flat.size());
    fWindow->PostMessage(&reply, fView);
  };
  struct Case {
    const char* folder;
    bool saved;
  };
  for (const Case& c : {Case{"/", false}, Case{"/boot/home/marks", true}}) {
    auto* target = new DropTarget(c.folder);
    target->Run();
    drop(target);
    ASSERT_TRUE(WaitForCondition([target] { return target->fAsked.load() == 1; })) << c.folder;
    ASSERT_TRUE(SyncLooper(fWindow));
    EXPECT_EQ(c.saved ? 1u : 0u, FilesOf("/boot/home/marks").size()) << c.folder;
    target->Lock();
    target->Quit();
  }
  EXPECT_EQ("http://a.org/one", UrlOf("/boot/home/marks/" + FilesOf("/boot/home/marks")[0]));

  // A target that never answers: nothing saved, and the window handles
  // messages again once the reply time-out has passed.
  auto* silent = new DropTarget(nullptr);
  silent->Run();
  drop(silent);
  ASSERT_TRUE(WaitForCondition([silent] { return silent->fAsked.load() == 1; }));
  ASSERT_TRUE(SyncLooper(fWindow, 20000000));
  EXPECT_EQ(1u, FilesOf("/boot/home/marks").size());
  silent->Lock();
  silent->Quit();
}
