// The mail text view in a running window on the headless display: keys,
// quote colouring, links and their opening, find, paste as a quotation,
// enriched text in the view, the add-on loopers, the address header links
// with scripted clicks, and the text-services scripting of a session.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Clipboard.h"
#include "Deskbar.h"
#include "Looper.h"
#include "Messenger.h"
#include "Node.h"
#include "PlatformTest.h"
#include "Region.h"
#include "NodeInfo.h"
#include "ParlecHyperLink.h"
#include "ParlecTextRules.h"
#include "ParlecTextView.h"
#include "Roster.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ShellTest.h"
#include "TypeConstants.h"
#include "Window.h"
#include "WSTextView.h"

extern char** environ;

namespace {

// An application that keeps the messages posted to it.
class RecordingApp : public BApplication {
public:
  RecordingApp() : BApplication("application/x-vnd.parlec-text-test") {}
  void MessageReceived(BMessage* message) override
  {
    {
      std::lock_guard<std::mutex> hold(lock);
      received.push_back(*message);
    }
    BApplication::MessageReceived(message);
  }
  std::mutex lock;
  std::vector<BMessage> received;
};

// A window that keeps the codes posted to it.
class RecordingWindow : public BWindow {
public:
  RecordingWindow() : BWindow(BRect(0, 0, 299, 119), "text", B_TITLED_WINDOW, 0) {}
  void MessageReceived(BMessage* message) override
  {
    codes.push_back(message->what);
    BWindow::MessageReceived(message);
  }
  std::vector<uint32> codes;
};

// The view with the keyboard's modifiers and the pointer scripted.
class ScriptedTextView : public ParlecTextView {
public:
  ScriptedTextView(BRect frame, bool editable, uint32 end) : ParlecTextView(frame, editable, end) {}
  uint32 mods = 0;
  // Pointer samples read after the press; the last one repeats.
  std::vector<std::pair<BPoint, uint32>> samples;
  std::vector<int32> dragged;
  int32 menus = 0;

protected:
  uint32 KeyModifiers() override { return mods; }
  void ReadMouse(BPoint* where, uint32* buttons) override
  {
    if (samples.empty()) {
      *buttons = 0;
      return;
    }
    *where = samples.front().first;
    *buttons = samples.front().second;
    if (samples.size() > 1)
      samples.erase(samples.begin());
  }
  void ShowLinkMenu(BPoint) override { menus++; }
  void DragLink(int32 index) override { dragged.push_back(index); }
};

bool Same(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class TextViewTest : public ShellTest {
protected:
  BApplication* CreateApplication() override { return fApp = new RecordingApp; }

  void SetUp() override
  {
    ShellTest::SetUp();
    fProgramEditor = parlec_open_contact_editor;
    parlec_open_contact_editor = [this](const char* book, const BMessage& message) {
      fEditorBooks.push_back(book);
      fEditorMessages.push_back(message);
    };
    Make(false, 'nxum');
  }

  void TearDown() override
  {
    Close();
    parlec_open_contact_editor = fProgramEditor;
    ShellTest::TearDown();
  }

  void Make(bool editable, uint32 end)
  {
    Close();
    fWindow = new RecordingWindow;
    fView = new ScriptedTextView(BRect(0, 0, 299, 119), editable, end);
    fWindow->AddChild(fView);
    fWindow->Run();
  }

  void Close()
  {
    if (fWindow != nullptr && fWindow->Lock())
      fWindow->Quit();
    fWindow = nullptr;
    fView = nullptr;
  }

  void Key(const char* bytes, uint32 mods = 0)
  {
    fView->mods = mods;
    fView->KeyDown(bytes, int32(strlen(bytes)));
  }

  std::string Lines(int count)
  {
    std::string text;
    for (int i = 0; i < count; i++)
      text += "line " + std::to_string(i) + "\n";
    return text;
  }

  rgb_color ColourAt(int32 offset)
  {
    BFont font;
    rgb_color colour;
    fView->GetFontAndColor(offset, &font, &colour);
    return colour;
  }

  RecordingApp* fApp = nullptr;
  RecordingWindow* fWindow = nullptr;
  ScriptedTextView* fView = nullptr;
  std::vector<std::string> fEditorBooks;
  std::vector<BMessage> fEditorMessages;
  // The contact editor the program opens, put back after each test.
  std::function<void(const char*, const BMessage&)> fProgramEditor;
};

}  // namespace

TEST_F(TextViewTest, SpaceAtTheEndPostsTheEndMessageOnlyWhenThereIsOne)
{
  fWindow->Lock();
  fView->SetText("short");
  Key(" ");
  fWindow->Unlock();
  ASSERT_TRUE(SyncLooper(fWindow));
  fWindow->Lock();
  EXPECT_EQ(1u, std::count(fWindow->codes.begin(), fWindow->codes.end(), uint32('nxum')));
  fWindow->Unlock();

  Make(false, '0000');
  fWindow->Lock();
  fView->SetText("short");
  Key(" ");
  fWindow->Unlock();
  ASSERT_TRUE(SyncLooper(fWindow));
  fWindow->Lock();
  EXPECT_EQ(0u, std::count(fWindow->codes.begin(), fWindow->codes.end(), uint32('0000')));
  fWindow->Unlock();
}

TEST_F(TextViewTest, PagingAndLineScrollingInAReadOnlyText)
{
  fWindow->Lock();
  fView->SetText(Lines(100).c_str());
  const float height = fView->TextRect().bottom - fView->TextRect().top;
  // At the top Page Up and Up do nothing.
  Key("\x0b");
  Key("\x1e");
  EXPECT_EQ(0, fView->Bounds().top);
  Key("\x1f");
  EXPECT_EQ(fView->LineHeight(0), fView->Bounds().top);
  Key("\x1e");
  EXPECT_EQ(0, fView->Bounds().top);
  // Space pages down and puts the caret under the new top.
  Key(" ");
  const float page = float(int32(fView->Bounds().bottom - fView->Bounds().top));
  EXPECT_EQ(page, fView->Bounds().top);
  int32 start = 0, end = 0;
  fView->GetSelection(&start, &end);
  EXPECT_EQ(fView->OffsetAt(BPoint(0, fView->Bounds().top + 10)), start);
  // Shift+Page Down selects from the old selection start.
  Key("\x0c", B_SHIFT_KEY);
  int32 from = 0, to = 0;
  fView->GetSelection(&from, &to);
  EXPECT_EQ(start, from);
  EXPECT_GT(to, from);
  // Page Down never passes the text's height; at the end it does nothing.
  for (int i = 0; i < 50; i++)
    Key("\x0c");
  EXPECT_LE(fView->Bounds().top, height);
  // Page Up never goes above 0.
  for (int i = 0; i < 50; i++)
    Key("\x0b");
  EXPECT_EQ(0, fView->Bounds().top);
  fWindow->Unlock();
}

TEST_F(TextViewTest, HomeEndAndWordMoves)
{
  Make(true, '0000');
  fWindow->Lock();
  fView->SetText("one two\nthree four\nlast word");
  fView->Select(10, 10);
  Key("\x01");
  int32 start = 0, end = 0;
  fView->GetSelection(&start, &end);
  EXPECT_EQ(8, start);
  fView->Select(10, 12);
  Key("\x04", B_SHIFT_KEY);
  fView->GetSelection(&start, &end);
  EXPECT_EQ(10, start);
  EXPECT_EQ(18, end);  // before the line break
  fView->Select(10, 12);
  Key("\x01", B_CONTROL_KEY | B_SHIFT_KEY);
  fView->GetSelection(&start, &end);
  EXPECT_EQ(0, start);
  EXPECT_EQ(10, end);
  Key("\x04", B_CONTROL_KEY);
  fView->GetSelection(&start, &end);
  EXPECT_EQ(fView->TextLength(), start);
  // Control+Left at a line start goes before its line break.
  fView->Select(8, 8);
  Key("\x1c", B_CONTROL_KEY);
  fView->GetSelection(&start, &end);
  EXPECT_EQ(7, start);
  // Control+Shift+Right in the last word: the caret at the end, no selection.
  fView->Select(fView->TextLength() - 2, fView->TextLength() - 2);
  Key("\x1d", B_CONTROL_KEY | B_SHIFT_KEY);
  fView->GetSelection(&start, &end);
  EXPECT_EQ(fView->TextLength(), start);
  EXPECT_EQ(start, end);
  fWindow->Unlock();
}

TEST_F(TextViewTest, TabInsertsTheTabLengthAndTypingReMarks)
{
  Make(true, '0000');
  fWindow->Lock();
  for (int32 length : {8, 2}) {
    preferences->tab_length = length;
    fView->SetText("");
    Key("\t");
    EXPECT_EQ(std::string(size_t(length), ' '), fView->Text());
  }
  // Typing an ordinary key colours the quoted line; Space does not.
  fView->SetText("> quoted");
  fView->Select(8, 8);
  Key(" ");
  EXPECT_FALSE(Same(ColourAt(1), preferences->quoted_color[0]));
  Key("x");
  EXPECT_TRUE(Same(ColourAt(1), preferences->quoted_color[0]));
  fWindow->Unlock();
  // Read-only Tab without a host gadget does nothing.
  Make(false, 'nxum');
  fWindow->Lock();
  fView->SetText("abc");
  Key("\t");
  EXPECT_STREQ("abc", fView->Text());
  fWindow->Unlock();
}

TEST_F(TextViewTest, ClearLoopersQuitsEveryLooperStillRunning)
{
  std::vector<BLooper*> loopers;
  for (int i = 0; i < 3; i++) {
    loopers.push_back(new BLooper("addon"));
    loopers.back()->Run();
  }
  std::vector<BMessenger> messengers;
  for (BLooper* looper : loopers)
    messengers.emplace_back(nullptr, looper);
  fWindow->Lock();
  for (BLooper* looper : loopers)
    fView->AddLooper(looper);
  fWindow->Unlock();
  // One of them goes first, on its own.
  loopers[1]->Lock();
  loopers[1]->Quit();
  fWindow->Lock();
  fView->clear_loopers();
  EXPECT_EQ(0, fView->CountLoopers());
  fWindow->Unlock();
  for (const BMessenger& messenger : messengers)
    EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
}

TEST_F(TextViewTest, QuoteColouringLinksAndFind)
{
  fWindow->Lock();
  const char* text = "plain\n> one\n>> two\n>>>>>>> seven\nsee http://a.org. and mailto:x@y.org\ncat cathedral cat";
  fView->SetText(text);
  fView->marque_reply();
  EXPECT_TRUE(Same(ColourAt(0), preferences->text_color));
  EXPECT_TRUE(Same(ColourAt(8), preferences->quoted_color[0]));
  EXPECT_TRUE(Same(ColourAt(14), preferences->quoted_color[1]));
  EXPECT_TRUE(Same(ColourAt(22), preferences->quoted_color[4]));
  fView->parse_hyper_links();
  ASSERT_EQ(2, fView->hyper_links.CountItems());
  ParlecHyperLink* web = fView->hyper_links.LinkAt(0);
  EXPECT_EQ(web->end - web->start, int32(strlen("http://a.org")));
  EXPECT_TRUE(Same(ColourAt(web->start), preferences->url_http_color));
  EXPECT_FALSE(fView->verifier_conflit(web->start + 1, -1));

  // Links of every kind take their colours, inside quoted lines too.
  fView->SetText(">>> fetch ftp://anon@ftp.example.com/pub/a.txt\n>> file:///boot/home/a.txt\nwww.b.org");
  preferences->url_ftp_color = rgb_color{1, 2, 3, 255};
  preferences->url_file_color = rgb_color{4, 5, 6, 255};
  fView->marque_reply();
  fView->parse_hyper_links();
  ASSERT_EQ(3, fView->hyper_links.CountItems());
  EXPECT_TRUE(Same(ColourAt(fView->hyper_links.LinkAt(0)->start + 1), preferences->url_ftp_color));
  EXPECT_TRUE(Same(ColourAt(fView->hyper_links.LinkAt(1)->start + 1), preferences->url_file_color));
  fView->SetText(text);
  fView->parse_hyper_links();

  BMessage options('find');
  options.AddString("texte", "cat");
  options.AddInt8("entire_word", 1);
  fView->recherche(&options);
  int32 start = 0, end = 0;
  fView->GetSelection(&start, &end);
  const int32 first = int32(strstr(text, "cat cathedral") - text);
  EXPECT_EQ(first, start);
  fView->recherche(nullptr);
  fView->GetSelection(&start, &end);
  EXPECT_EQ(int32(strlen(text)) - 3, start);
  fView->recherche(nullptr);  // wraps once
  fView->GetSelection(&start, &end);
  EXPECT_EQ(first, start);
  options.ReplaceString("texte", "absent");
  fView->recherche(&options);
  fView->GetSelection(&start, &end);
  EXPECT_EQ(start, end);
  fWindow->Unlock();
}

TEST_F(TextViewTest, PasteAsQuotationInsertsAtTheSelectionStartAndPostsModi)
{
  Make(true, '0000');
  ASSERT_TRUE(be_clipboard->Lock());
  be_clipboard->Clear();
  be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "quoted words", 12);
  be_clipboard->Commit();
  be_clipboard->Unlock();
  fWindow->Lock();
  fView->SetText("AB");
  fView->Select(1, 2);
  fView->Paste(be_clipboard, true);
  std::string shown = fView->Text();
  EXPECT_EQ(0u, shown.find("A>"));
  EXPECT_NE(std::string::npos, shown.find("quoted words"));
  EXPECT_EQ('B', shown.back());
  // No lone quote line: the text after the insertion is not quoted.
  EXPECT_EQ("A>quoted wordsB", shown);
  fWindow->Unlock();
  ASSERT_TRUE(SyncLooper(fWindow));
  fWindow->Lock();
  EXPECT_EQ(1u, std::count(fWindow->codes.begin(), fWindow->codes.end(), uint32('modi')));
  fWindow->Unlock();
}

TEST_F(TextViewTest, EnrichedTextInTheViewAndBack)
{
  Make(true, '0000');
  fWindow->Lock();
  fView->change_font();
  String plain;
  fView->parse_enriched_text("a <color><param>red</param>hot</color> <bigger><bigger>big</bigger></bigger> z",
                             &plain);
  EXPECT_STREQ("a hot big z\n", fView->Text());
  EXPECT_TRUE(Same(ColourAt(2), rgb_color{255, 0, 0, 0}));
  BFont base, big;
  fView->GetFontAndColor(0, &base);
  fView->GetFontAndColor(6, &big);
  EXPECT_EQ(base.Size() + 4, big.Size());
  EXPECT_TRUE(fView->contient_enriched_text());
  String source;
  fView->encode_enriched_text(&source);
  EXPECT_NE(nullptr, strstr(source.Text(), "<color><param>red</param>hot</color>"));
  EXPECT_NE(nullptr, strstr(source.Text(), "<bigger><bigger>big</bigger></bigger>"));
  fView->SetText("no styles\n");
  fView->change_font();
  fView->SelectAll();
  fView->change_font();
  fView->Select(0, 0);
  fWindow->Unlock();
}

TEST_F(TextViewTest, TextHelpers)
{
  Make(true, '0000');
  fWindow->Lock();
  fView->SetText("hello world");
  String selected;
  fView->GetSelectedText(&selected);
  EXPECT_STREQ("", selected.Text());
  EXPECT_EQ(0, fView->GetSelectedTextLength());
  fView->Select(6, 11);
  fView->Insert_bloc("big ", 6);
  fView->GetSelectedText(&selected);
  EXPECT_STREQ("hello big world", fView->Text());
  fView->Insert_bloc("!");
  EXPECT_STREQ("hello big world!", fView->Text());
  // The region of a range: empty for none, one line's piece, or the rest of
  // the first line down to the start of the last.
  BRegion region;
  fView->GetTextRegion(3, 3, &region);
  EXPECT_FALSE(region.Frame().IsValid());
  fView->GetTextRegion(0, 5, &region);
  EXPECT_EQ(fView->PointAt(0).x, region.Frame().left);
  EXPECT_EQ(fView->PointAt(5).x - 1, region.Frame().right);
  fView->SetText("one\ntwo\nthree");
  float height = 0;
  fView->PointAt(0, &height);
  fView->GetTextRegion(1, 10, &region);
  EXPECT_EQ(fView->PointAt(1).y, region.Frame().top);
  EXPECT_EQ(fView->PointAt(10).y + height - 1, region.Frame().bottom);
  fView->SetText("hello big world!");
  fView->FrameResized(0, 0);
  fView->ResizeTo(500, 100);
  fView->FrameResized(500, 100);
  EXPECT_EQ(fView->Bounds().Width(), fView->TextRect().Width());
  fWindow->Unlock();
}

TEST(HyperLinkParameters, Table)
{
  struct {
    int32 kind;
    const char* text;
    std::vector<std::pair<const char*, const char*>> fields;
    int32 end;
  } cases[] = {
      {1, "www.a.org.", {{"Hyperlink_string_URL", "www.a.org"}, {"Hyperlink_URL", "www.a.org"}}, 9},
      {3,
       "ftp://bob:pw@ftp.a.org/pub/dir/file.txt",
       {{"Hyperlink_URL", "ftp.a.org"},
        {"Hyperlink_login", "bob"},
        {"Hyperlink_password", "pw"},
        {"Hyperlink_path", "/pub/dir/"}},
       39},
      {3, "ftp.a.org", {{"Hyperlink_URL", "ftp.a.org"}}, 9},
      {3, "ftp://al@h.org/", {{"Hyperlink_login", "al"}, {"Hyperlink_path", "/"}}, 15},
      {4,
       "mailto:x@y.org?subject=Hi%20there&body=a%20b",
       {{"Hyperlink_URL", "x@y.org"}, {"Hyperlink_subject", "Hi there"}, {"Hyperlink_other", "body=a b"}},
       44},
      {4, "mailto:x@y.org?subject=s&", {{"Hyperlink_URL", "x@y.org"}}, 25},
  };
  for (const auto& c : cases) {
    ParlecHyperLink link(0, int32(strlen(c.text)), c.kind, c.text);
    EXPECT_EQ(c.end, link.end) << c.text;
    for (const auto& field : c.fields) {
      const char* value = nullptr;
      ASSERT_EQ(B_OK, link.parameters.FindString(field.first, &value)) << c.text << " " << field.first;
      EXPECT_STREQ(field.second, value) << c.text;
    }
  }
  ParlecHyperLink no_path(0, 9, 3, "ftp.a.org");
  const char* value = nullptr;
  EXPECT_NE(B_OK, no_path.parameters.FindString("Hyperlink_path", &value));
  ParlecHyperLink trailing(0, 25, 4, "mailto:x@y.org?subject=s&");
  EXPECT_NE(B_OK, trailing.parameters.FindString("Hyperlink_subject", &value));
}

TEST_F(TextViewTest, OpeningLinks)
{
  roster_start_recording();
  ParlecHyperLink www(0, 9, 1, "www.a.org");
  www.Open();
  ParlecHyperLink secure(0, 13, 2, "https://a.org");
  secure.Open();
  ParlecHyperLink ftp(0, 30, 3, "ftp://bob@ftp.a.org/pub/x.txt");
  ftp.Open();
  ParlecHyperLink anonymous(0, 9, 3, "ftp.a.org");
  anonymous.Open();
  ParlecHyperLink ported(0, 25, 3, "ftp://127.0.0.1:2121/pub/");
  ported.Open();

  std::filesystem::create_directories(Real("/boot/home/docs"));
  std::ofstream(Real("/boot/home/docs/my file.txt")) << "text";
  std::ofstream(Real("/boot/home/docs/run.sh")) << "#!/bin/sh\necho hi\n";
  ParlecHyperLink file(0, 40, 5, "file:///boot/home/docs/my%20file.txt");
  file.Open();
  ParlecHyperLink program(0, 40, 5, "file:///boot/home/docs/run.sh");
  program.Open();
  auto requests = roster_recorded_requests();
  roster_start_recording();
  ASSERT_EQ(6u, requests.size());
  const char* value = nullptr;
  // A port in the address goes to its own field; without one there is none.
  BMessage portedOpen = requests[4].message;
  requests.erase(requests.begin() + 4);
  portedOpen.FindString("Server", &value);
  EXPECT_STREQ("127.0.0.1", value);
  portedOpen.FindString("FTPPort", &value);
  EXPECT_STREQ("2121", value);
  EXPECT_NE(B_OK, requests[2].message.FindString("FTPPort", &value));
  EXPECT_EQ(std::vector<std::string>{"http://www.a.org"}, requests[0].args);
  EXPECT_EQ(std::vector<std::string>{"https://a.org"}, requests[1].args);
  EXPECT_EQ("application/x-Vandoral-Drovi", requests[2].type);
  ASSERT_EQ(B_OK, requests[2].message.FindString("Server", &value));
  EXPECT_STREQ("ftp.a.org", value);
  requests[2].message.FindString("Login", &value);
  EXPECT_STREQ("bob", value);
  requests[2].message.FindString("HostDirectory", &value);
  EXPECT_STREQ("/pub/", value);
  requests[3].message.FindString("Login", &value);
  EXPECT_STREQ("anonymous", value);
  requests[3].message.FindString("Password", &value);
  EXPECT_STREQ(preferences->ftp_anonymous_password.Text(), value);
  EXPECT_NE(nullptr, strstr(value, "@example."));
  // The file link opens the folder that holds the file; the program's
  // link opened nothing.
  EXPECT_EQ("open", requests[4].kind);
  ASSERT_EQ(1u, requests[4].args.size());
  EXPECT_EQ("file://" + Real("/boot/home/docs"), requests[4].args[0]);

  // A mail link posts 'scrp' to the application.
  ParlecHyperLink mail(0, 40, 4, "mailto:x@y.org?subject=Hi&body=b");
  mail.Open();
  ASSERT_TRUE(SyncLooper(fApp));
  std::lock_guard<std::mutex> hold(fApp->lock);
  ASSERT_FALSE(fApp->received.empty());
  const BMessage& scrp = fApp->received.back();
  EXPECT_EQ(uint32('scrp'), scrp.what);
  scrp.FindString("Parlec:to", &value);
  EXPECT_STREQ("x@y.org", value);
  scrp.FindString("Parlec:subject", &value);
  EXPECT_STREQ("Hi", value);
  scrp.FindString("Parlec:text", &value);
  EXPECT_STREQ("body=b", value);
}

TEST_F(TextViewTest, BookmarksClipboardAndMaskedPassword)
{
  std::filesystem::create_directories(Real("/boot/home/marks"));
  entry_ref folder;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/marks", &folder));
  ParlecHyperLink web(0, 16, 1, "http://a.org/x?y");
  std::string path;
  web.Save(&folder, nullptr, &path);
  ASSERT_FALSE(path.empty());
  BNode node(path.c_str());
  char buffer[256] = {0};
  ASSERT_GT(node.ReadAttr("META:url", B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1), 0);
  EXPECT_STREQ("http://a.org/x?y", buffer);
  BNodeInfo info(&node);
  char type[256] = {0};
  info.GetType(type);
  EXPECT_STREQ("application/x-vnd.Be-bookmark", type);
  // A name that cleans to "..", or to nothing, never names the folder.
  for (const char* name : {"..", "", "."}) {
    std::string written;
    web.Save(&folder, name, &written);
    ASSERT_FALSE(written.empty());
    EXPECT_NE(std::string::npos, written.find("/boot/home/marks/"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Real(written)));
  }

  web.CopyToClipboard();
  ASSERT_TRUE(be_clipboard->Lock());
  const void* data = nullptr;
  ssize_t size = 0;
  ASSERT_EQ(B_OK, be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size));
  EXPECT_EQ("http://a.org/x?y", std::string(static_cast<const char*>(data), size_t(size)));
  be_clipboard->Unlock();

  ParlecHyperLink ftp(0, 30, 3, "ftp://bob:secret@ftp.a.org/");
  testing::internal::CaptureStdout();
  ftp.PrintToStream();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string::npos, printed.find("secret"));
  EXPECT_NE(std::string::npos, printed.find("****"));
}

// The test's own vsftpd in a process of its own (drovi-test-ftpd), which
// logs the commands it receives; stopped when the object goes.
class FtpServerProcess {
public:
  ~FtpServerProcess()
  {
    if (fPid > 0) {
      kill(fPid, SIGTERM);
      int status;
      waitpid(fPid, &status, 0);
    }
    if (fOutput >= 0)
      close(fOutput);
  }

  // Starts `program` and reads its "port", "root" and "log" lines; false when they
  // did not come within 20 s.
  bool Start(const char* program)
  {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>("--log-commands"), nullptr};
    int result = posix_spawn(&fPid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    fOutput = fds[0];
    if (result != 0) {
      fPid = -1;
      return false;
    }
    std::string text;
    bigtime_t deadline = system_time() + 20000000;
    while ((port.empty() || root.empty() || log.empty()) && system_time() < deadline) {
      pollfd p = {fOutput, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0)
        continue;
      char buffer[256];
      ssize_t got = read(fOutput, buffer, sizeof buffer);
      if (got <= 0)
        return false;
      text.append(buffer, size_t(got));
      for (std::string* value : {&port, &root, &log}) {
        std::string key = value == &port ? "port " : value == &root ? "root " : "log ";
        size_t at = text.find(key);
        size_t end = at == std::string::npos ? at : text.find('\n', at);
        if (end != std::string::npos)
          *value = text.substr(at + key.size(), end - at - key.size());
      }
    }
    return !port.empty() && !root.empty() && !log.empty();
  }

  std::string Log() const
  {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string port;
  std::string root;  // the server's root folder, which it names by its real path
  std::string log;

private:
  pid_t fPid = -1;
  int fOutput = -1;
};

// A click on an FTP link of the mail starts the real Drovi, which the
// roster finds in the table of installed programs and hands the link's
// fields to: it logs in to the test's server on the link's port, enters the
// link's folder and lists it.
TEST_F(TextViewTest, FtpLinkClickOpensDroviOnTheServer)
{
#ifndef DROVI_TEST_FTPD
  GTEST_SKIP() << "built without Drovi";
#else
  const char* const kDrovi = "application/x-Vandoral-Drovi";
  FtpServerProcess server;
  ASSERT_TRUE(server.Start(DROVI_TEST_FTPD));
  ASSERT_FALSE(be_roster->IsRunning(kDrovi));
  // Drovi draws headless and keeps its settings in this test's root.
  setenv("VANDORAL_DISPLAY", "headless", 1);
  setenv("VANDORAL_ROOT", fFolder.c_str(), 1);
  roster_stop_recording();

  fWindow->Lock();
  std::string folder = server.root + "/pub/";
  std::string text = "The files: ftp://127.0.0.1:" + server.port + folder + " as agreed.";
  fView->SetText(text.c_str());
  fView->parse_hyper_links();
  ASSERT_EQ(1, fView->hyper_links.CountItems());
  BPoint on = fView->PointAt(int32(text.find("ftp://")) + 3);
  on.y += 2;
  fView->samples = {{on, 0}};
  fView->MouseDown(on);
  fWindow->Unlock();
  roster_start_recording();
  unsetenv("VANDORAL_DISPLAY");
  unsetenv("VANDORAL_ROOT");

  team_id drovi = be_roster->TeamFor(kDrovi);
  EXPECT_GT(drovi, 0);
  bool listed = WaitForCondition([&] {
    std::string log = server.Log();
    size_t cwd = log.find("\"CWD " + folder + "\"");
    return log.find("\"230 Login successful.\"") != std::string::npos && cwd != std::string::npos &&
           log.find("\"250 ", cwd) != std::string::npos && log.find("\"LIST\"", cwd) != std::string::npos;
  }, 60000000);
  EXPECT_TRUE(listed) << server.Log();
  if (drovi > 0) {
    BMessenger(kDrovi, drovi).SendMessage(B_QUIT_REQUESTED);
    if (!WaitForCondition([&] { return !be_roster->IsRunning(kDrovi); }, 30000000))
      kill(drovi, SIGKILL);
  }
#endif
}

TEST_F(TextViewTest, LinkMouseHandling)
{
  fWindow->Lock();
  fView->SetText("see http://a.org now");
  fView->parse_hyper_links();
  BPoint on = fView->PointAt(6);
  on.y += 2;
  // A press held past the double-click interval drags the link.
  fView->samples = {{on, 1}};
  fView->MouseDown(on);
  EXPECT_EQ(std::vector<int32>{0}, fView->dragged);
  // Moving away drags as well.
  fView->samples = {{BPoint(on.x + 10, on.y), 1}};
  fView->MouseDown(on);
  EXPECT_EQ(2u, fView->dragged.size());
  fWindow->Unlock();
}

TEST_F(TextViewTest, AddressHeaderLinksAndClicks)
{
  fWindow->Lock();
  std::string header = "From        : Ann Bee <Ann@Example.org>\n"
                       "To          : c@example.org\n"
                       "              d@example.org\n"
                       "__________________________________________\n"
                       "From        : below@example.org\n";
  fView->SetText(header.c_str());
  fView->parse_addresses();
  ASSERT_EQ(3, fView->CountAddressLinks());
  ParlecHyperLink* from = fView->AddressLink(0);
  EXPECT_EQ(int32(header.find("Ann Bee")), from->start);
  EXPECT_EQ('>', header[size_t(from->end)]);
  EXPECT_TRUE(Same(ColourAt(from->start), preferences->url_mail_color));
  // A click released in place opens the editor with the address in lower case.
  BPoint on = fView->PointAt(from->start + 2);
  on.y += 2;
  fView->samples = {{on, 0}};
  fView->MouseDown(on);
  ASSERT_EQ(1u, fEditorMessages.size());
  EXPECT_EQ(uint32('nusa'), fEditorMessages[0].what);
  const char* value = nullptr;
  fEditorMessages[0].FindString("email", &value);
  EXPECT_STREQ("ann@example.org", value);
  fEditorMessages[0].FindString("nom", &value);
  EXPECT_STREQ("Ann Bee", value);
  // Held: nothing.
  fView->samples = {{on, 1}};
  fView->MouseDown(on);
  EXPECT_EQ(1u, fEditorMessages.size());
  fView->clear_links();
  EXPECT_EQ(0, fView->CountAddressLinks());
  fWindow->Unlock();
}

// The program's own answer to a click on an address: the address book's
// contact editor on a new contact with that address, where nothing opened.
TEST_F(TextViewTest, AnAddressClickedOpensTheAddressBooksContactEditor)
{
  parlec_open_contact_editor = fProgramEditor;
  fWindow->Lock();
  fView->SetText("From        : Ann Bee <Ann@Example.org>\n");
  fView->parse_addresses();
  ASSERT_EQ(1, fView->CountAddressLinks());
  BPoint on = fView->PointAt(fView->AddressLink(0)->start + 2);
  on.y += 2;
  fView->samples = {{on, 0}};
  fView->MouseDown(on);
  fWindow->Unlock();
  ParlecSaisieAdresseWindow* editor = nullptr;
  ASSERT_TRUE(WaitForCondition([&] {
    editor = FindWindowOf<ParlecSaisieAdresseWindow>();
    return editor != nullptr;
  }));
  ASSERT_TRUE(SyncLooper(editor));
  ASSERT_TRUE(editor->Lock());
  EXPECT_STREQ("New Contact", editor->Title());
  EXPECT_EQ(1, editor->liste_email->CountItems());
  editor->Quit();
}

TEST_F(TextViewTest, ServiceSessionScripting)
{
  Make(true, '0000');
  fWindow->Lock();
  fView->SetText("hello world");
  fView->Select(6, 11);
  SelectionClient* client = new SelectionClient(fView, new BMessenger());
  BMessenger handler(client->GetHandler());
  fWindow->Unlock();

  auto send = [&](BMessage request) {
    BMessage reply;
    EXPECT_EQ(B_OK, handler.SendMessage(&request, &reply));
    return reply;
  };
  BMessage size(kScriptGet);
  add_specifier(&size, "Size");
  BMessage reply = send(size);
  int32 result = 0;
  reply.FindInt32("result", &result);
  EXPECT_EQ(5, result);

  BMessage get(kScriptGet);
  add_range_specifier(&get, "Text", 0, 3);
  reply = send(get);
  const char* text = nullptr;
  reply.FindString("result", &text);
  EXPECT_STREQ("wor", text);

  // Outside the session's range, or negative: refused, text untouched.
  for (auto range : std::vector<std::pair<int32, int32>>{{-1, 2}, {0, 6}, {2, -1}, {4, 3}}) {
    BMessage bad(kScriptGet);
    add_range_specifier(&bad, "Text", range.first, range.second);
    reply = send(bad);
    int32 error = 0;
    reply.FindInt32("error", &error);
    EXPECT_EQ(B_BAD_VALUE, error) << range.first << " " << range.second;
  }
  BMessage bad_set(kScriptSet);
  add_range_specifier(&bad_set, "Text", 8, 2, true);
  reply = send(bad_set);
  int32 error = 0;
  reply.FindInt32("error", &error);
  EXPECT_EQ(B_BAD_VALUE, error);

  BMessage erase(kScriptSet);
  add_range_specifier(&erase, "Text", 5, 5, true);
  send(erase);
  BMessage insert(kScriptSet);
  add_range_specifier(&insert, "Text", 0, 4, true);
  insert.AddString("data", "moon");
  send(insert);
  fWindow->Lock();
  EXPECT_STREQ("hello moon", fView->Text());
  fWindow->Unlock();

  BMessage hilite(kScriptSet);
  add_range_specifier(&hilite, "BackgroundHilite", 4, 4, true);
  hilite.AddBool("data", true);
  reply = send(hilite);
  fWindow->Lock();
  EXPECT_TRUE(fView->IsBackgroundHilite());
  int32 start = 0, end = 0;
  fView->GetSelection(&start, &end);
  EXPECT_EQ(6, start);
  EXPECT_EQ(10, end);
  fView->WindowActivated(true);
  EXPECT_FALSE(fView->IsBackgroundHilite());
  delete client;
  fWindow->Unlock();

  // The view itself answers Size with the whole text.
  BMessenger view(fView);
  BMessage whole(kScriptGet);
  add_specifier(&whole, "Size");
  reply = BMessage();
  ASSERT_EQ(B_OK, view.SendMessage(&whole, &reply));
  reply.FindInt32("result", &result);
  EXPECT_EQ(10, result);
}

TEST_F(TextViewTest, ServicesMenuFromServerFiles)
{
  std::filesystem::create_directories(Real("/boot/home/services"));
  std::ofstream(Real("/boot/home/services/speller")) << "server";
  BNode node("/boot/home/services/speller");
  int32 one = 1, two = 2;
  node.WriteAttr("WordServicesServer", B_INT32_TYPE, 0, &one, sizeof(one));
  node.WriteAttr("Menu String Count", B_INT32_TYPE, 0, &two, sizeof(two));
  node.WriteAttr("Menu String 0", B_STRING_TYPE, 0, "Check Spelling", 15);
  char icon[256];
  memset(icon, 3, sizeof(icon));
  node.WriteAttr("BEOS:M:STD_ICON", 'MICN', 0, icon, sizeof(icon));
  EXPECT_EQ(1, count_WordServices());
  BHandler target("target");
  ServicePopupMenu menu(&target);
  // The second label is missing: one item.
  ASSERT_EQ(1, menu.CountItems());
  IconMenuItem* item = dynamic_cast<IconMenuItem*>(menu.ItemAt(0));
  ASSERT_NE(nullptr, item);
  EXPECT_STREQ("Check Spelling", item->Label());
  EXPECT_NE(nullptr, item->Icon());
  int32 index = -1;
  item->Message()->FindInt32("Index", &index);
  EXPECT_EQ(0, index);
  // A short icon attribute gives no icon.
  node.WriteAttr("BEOS:M:STD_ICON", 'MICN', 0, icon, 100);
  node.RemoveAttr("BEOS:M:STD_ICON");
  node.WriteAttr("BEOS:M:STD_ICON", 'MICN', 0, icon, 100);
  ServiceMenu sub(&target);
  ASSERT_EQ(1, sub.CountItems());
  EXPECT_EQ(nullptr, static_cast<IconMenuItem*>(sub.ItemAt(0))->Icon());
}

#ifdef WS_TEST_SERVER
TEST_F(TextViewTest, ServiceSessionWithAServerInItsOwnProcess)
{
  const char* signature = "application/x-vnd.Vandoral-ParlecWordServicesTestServer";
  std::filesystem::create_directories(Real("/boot/apps"));
  std::filesystem::copy_file(WS_TEST_SERVER, Real("/boot/apps/WordServer"));
  {
    BNode node("/boot/apps/WordServer");
    int32 one = 1;
    node.WriteAttr("WordServicesServer", B_INT32_TYPE, 0, &one, sizeof(one));
    node.WriteAttr("Menu String Count", B_INT32_TYPE, 0, &one, sizeof(one));
    node.WriteAttr("Menu String 0", B_STRING_TYPE, 0, "Fix Words", 10);
    char icon[256];
    memset(icon, 5, sizeof(icon));
    node.WriteAttr("BEOS:M:STD_ICON", 'MICN', 0, icon, sizeof(icon));
  }
  BHandler target("target");
  ServicePopupMenu menu(&target);
  ASSERT_EQ(1, menu.CountItems());
  EXPECT_NE(nullptr, static_cast<IconMenuItem*>(menu.ItemAt(0))->Icon());
  entry_ref server;
  ASSERT_EQ(B_OK, menu.ItemAt(0)->Message()->FindRef("Server", &server));

  const std::string log = fFolder + "/services.log";
  setenv("PARLEC_WS_TEST_LOG", log.c_str(), 1);
  // The copy finds the build's libraries where the original does.
  const std::string libraries = std::filesystem::path(WS_TEST_SERVER).parent_path().parent_path() / "lib";
  const char* old_libraries = getenv("LD_LIBRARY_PATH");
  const std::string kept = old_libraries != nullptr ? old_libraries : "";
  setenv("LD_LIBRARY_PATH", (libraries + (kept.empty() ? "" : ":" + kept)).c_str(), 1);
  // The fixture records launches; this one really starts the server.
  roster_stop_recording();
  status_t launched = be_roster->Launch(&server);
  roster_start_recording();
  ASSERT_EQ(B_OK, launched);
  ASSERT_TRUE(WaitForCondition([&] { return be_roster->IsRunning(&server); }));
  app_info info;
  EXPECT_EQ(B_OK, be_roster->GetAppInfo(&server, &info));
  EXPECT_GT(info.team, 0);
  ASSERT_TRUE(WaitForCondition([&] { return BMessenger(signature).IsValid(); }));

  Make(true, '0000');
  fWindow->Lock();
  fView->SetText("helo wrld");
  SelectionClient* client = new SelectionClient(fView, new BMessenger(signature));
  BMessenger handler(client->GetHandler());
  fWindow->Unlock();
  BMessage batch('Btch');
  batch.AddMessenger("Target", handler);
  batch.AddInt32("Index", 0);
  ASSERT_EQ(B_OK, client->GetServerMessenger()->SendMessage(&batch, BMessenger(fWindow)));
  auto stopped = [&] {
    fWindow->Lock();
    bool seen = std::count(fWindow->codes.begin(), fWindow->codes.end(), uint32('WStp')) > 0;
    fWindow->Unlock();
    return seen;
  };
  EXPECT_TRUE(WaitForCondition(stopped));
  fWindow->Lock();
  EXPECT_STREQ("hello world", fView->Text());
  fWindow->Unlock();
  auto logged = [&](const std::string& line) {
    std::ifstream in(log);
    std::string read;
    while (std::getline(in, read))
      if (read == line)
        return true;
    return false;
  };
  EXPECT_TRUE(logged("helo -> hello 0"));
  EXPECT_TRUE(logged("wrld -> world 0"));
  EXPECT_TRUE(logged("outside " + std::to_string(B_BAD_VALUE)));

  // The client window activated again: the session is aborted.
  client->GetServerMessenger()->SendMessage(kWordServiceAbort);
  EXPECT_TRUE(WaitForCondition([&] { return logged("WSAb"); }));
  fWindow->Lock();
  delete client;
  fWindow->Unlock();

  BMessenger(signature).SendMessage(B_QUIT_REQUESTED);
  EXPECT_TRUE(WaitForCondition([&] { return !be_roster->IsRunning(&server); }));
  unsetenv("PARLEC_WS_TEST_LOG");
  if (kept.empty())
    unsetenv("LD_LIBRARY_PATH");
  else
    setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
}
#endif
