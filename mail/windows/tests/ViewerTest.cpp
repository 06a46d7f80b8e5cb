// The viewer window on message files of a scratch virtual root: what it
// shows once its loader ran, loads that arrive late or after it closed,
// its commands, and the threads that open viewers and composers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AlertScript.h"
#include "FilePanelScript.h"
#include "MailList.h"
#include "ParlecAddOnLists.h"
#include "ParlecCharsets.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecListOpeners.h"
#include "ParlecMimeTypesList.h"
#include "PlatformTest.h"
#include "TestEnclosureAddOn.h"
#include "Messenger.h"
#include "ParlecApp.h"
#include "ParlecArchive.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecHyperLink.h"
#include "ParlecMail.h"
#include "ParlecMessageOpeners.h"
#include "StandInWindows.h"
#include "ParlecStartThreads.h"
#include "ParlecTextView.h"
#include "ParlecViewer_Window.h"
#include "ParlecWriter_Window.h"
#include "ParlecWrappers.h"
#include "QVOpenGroup.h"
#include "Roster.h"
#include "ShellTest.h"
#include "WaitFor.h"

namespace {

const char kTwoParts[] =
    "From: Ann <ann@example.com>\r\nSubject: two parts\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nfirst part\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nsecond part\r\n"
    "--b--\r\n";

class ViewerTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    for (const char* folder : {"in", "Deleted Mail", "Work"})
      std::filesystem::create_directories(Real(std::string("/boot/home/mail/") + folder));
    liste_hierarchique = new ParlecHierarchieList;
    for (const char* folder : {"in", "Deleted Mail", "Work"})
      liste_hierarchique->ajouter(folder, 0);
    install_viewer_window();
    maj_fenetre_mail = [this](const entry_ref& ref, int32 etat) {
      std::lock_guard<std::mutex> hold(fLock);
      fNotices.push_back(std::string(ref.name) + "/" + std::to_string(etat));
    };
  }
  void TearDown() override
  {
    // By address: a viewer that closes itself (a message moved or
    // deleted) may have gone since the walk.
    for (BWindow* window : Windows())
      QuitWindow(window);
    maj_fenetre_mail = nullptr;
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    parlec_start_spawn = spawn_thread;
    ShellTest::TearDown();
  }

  static entry_ref Put(const std::string& bytes, const char* name, int32 status = 2)
  {
    std::string path = std::string("/boot/home/mail/in/") + name;
    std::ofstream(Real(path), std::ios::binary) << bytes;
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    mail.set_status(status);
    return ref;
  }

  static std::vector<BWindow*> Windows()
  {
    std::vector<BWindow*> found;
    ForEachWindow([&](BWindow* window) {
      if (dynamic_cast<ParlecViewer_Window*>(window) != nullptr ||
          dynamic_cast<ParlecWriterStandIn*>(window) != nullptr ||
          dynamic_cast<ParlecWriter_Window*>(window) != nullptr)
        found.push_back(window);
      return false;
    });
    return found;
  }

  static void Close(BWindow* window)
  {
    if (window->Lock())
      window->Quit();
  }

  // Runs `step` under the window's lock, in the test's thread.
  static void Locked(BWindow* window, const std::function<void()>& step)
  {
    ASSERT_TRUE(window->Lock());
    step();
    window->Unlock();
  }

  static std::string Body(ParlecViewer_Window* viewer)
  {
    std::string text;
    if (viewer->Lock()) {
      text = viewer->body_view->Text();
      viewer->Unlock();
    }
    return text;
  }

  std::vector<std::string> Notices()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fNotices;
  }

  std::mutex fLock;
  std::vector<std::string> fNotices;
};

TEST_F(ViewerTest, ShowsTheMessageOnceItsLoaderRanAndMarksItReadOnce)
{
  entry_ref ref = Put(kTwoParts, "m1", 1);
  preferences->toolbar_hide_viewer = 1;
  preferences->alert_reply_sender_all = 1;
  preferences->alert_reply_sender_all_default = 1;
  auto* viewer = new ParlecViewer_Window(ref, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Body(viewer) == "first part\nsecond part"; }))
      << testing::PrintToString(Body(viewer));
  Locked(viewer, [&] {
    EXPECT_FALSE(viewer->IsHidden());
    EXPECT_EQ(0u, std::string(viewer->Title()).find("Ann <ann@example.com> - two parts"))
        << viewer->Title();
    EXPECT_TRUE(viewer->toolbar->IsHidden());
    EXPECT_EQ(uint32('rmaa'), viewer->icon_reply->Command());
  });
  int32 status = 0;
  ParlecMail(&ref).get_status(&status);
  EXPECT_EQ(2, status);
  EXPECT_EQ(std::vector<std::string>{"m1/0"}, Notices());

  // The layout keeps the window between 480 x 300 and 800 x 800.
  Locked(viewer, [&] {
    float min_width = 0, max_width = 0, min_height = 0, max_height = 0;
    viewer->GetSizeLimits(&min_width, &max_width, &min_height, &max_height);
    EXPECT_EQ(480, min_width);
    EXPECT_EQ(800, max_width);
    EXPECT_EQ(300, min_height);
    EXPECT_EQ(800, max_height);
  });

  // Shown again: already read, no second notice.
  Locked(viewer, [&] { viewer->reload(ref, -1, true); });
  ASSERT_TRUE(WaitFor([&] { return Body(viewer) == "first part\nsecond part"; }));
  EXPECT_EQ(1u, Notices().size());
}

// A message whose text is HTML alone shows the page's text; Show as HTML
// opens the page in the browser, for it and for a message with a plain
// alternative alike.
TEST_F(ViewerTest, HtmlMessagesShowTheirTextAndOpenInTheBrowser)
{
  const char kHtmlOnly[] =
      "From: Ann <ann@example.com>\r\nSubject: page\r\nMime-Version: 1.0\r\n"
      "Content-Type: text/html; charset=utf-8\r\n\r\n"
      "<html><head><style>p{}</style></head><body><p>Hello <b>there</b></p><p>caf&eacute;</p></body></html>\r\n";
  const char kAlternative[] =
      "From: Ann <ann@example.com>\r\nSubject: both\r\nMime-Version: 1.0\r\n"
      "Content-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
      "--a\r\nContent-Type: text/plain\r\n\r\nplain words\r\n"
      "--a\r\nContent-Type: text/html\r\n\r\n<p>rich words</p>\r\n--a--\r\n";
  struct {
    const char* name;
    const char* bytes;
    const char* body;
  } cases[] = {{"page", kHtmlOnly, "Hello there\n\ncaf\xC3\xA9"}, {"both", kAlternative, "plain words"}};
  for (const auto& c : cases) {
    entry_ref ref = Put(c.bytes, c.name);
    auto* viewer = new ParlecViewer_Window(ref, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Body(viewer) == c.body; })) << testing::PrintToString(Body(viewer));
    Locked(viewer, [&] { EXPECT_TRUE(viewer->html_button->IsEnabled()) << c.name; });
    roster_start_recording();
    viewer->PostMessage('shtm');
    ASSERT_TRUE(SyncLooper(viewer));
    std::vector<roster_request> requests = roster_recorded_requests();
    roster_stop_recording();
    ASSERT_EQ(1u, requests.size()) << c.name;
    EXPECT_EQ(0u, requests[0].args[0].find("file://")) << requests[0].args[0];
    Close(viewer);
  }
}

TEST_F(ViewerTest, AStaleLoadNeverShowsAnotherMessagesText)
{
  entry_ref first = Put("Subject: one\r\n\r\nfirst body\r\n", "m1");
  entry_ref second = Put("Subject: two\r\n\r\nsecond body\r\n", "m2");
  auto* viewer = new ParlecViewer_Window(first, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Body(viewer).find("first body") == 0; }));

  // Two quick moves: only the last message's body stays.
  Locked(viewer, [&] {
    viewer->reload(second, -1, false);
    viewer->reload(first, -1, false);
    viewer->reload(second, -1, false);
  });
  ASSERT_TRUE(WaitFor([&] { return Body(viewer).find("second body") == 0; })) << Body(viewer);

  // A body posted for an earlier load (or for the right load but another
  // message) arrives late: it is dropped.
  int32 generation = 0;
  Locked(viewer, [&] { generation = viewer->Generation(); });
  for (const auto& [count, message] : {std::pair<int32, entry_ref>{generation - 1, second},
                                       std::pair<int32, entry_ref>{generation, first}}) {
    BMessage late(PARLEC_VIEWER_BODY);
    late.AddInt32("generation", count);
    late.AddRef("ref", &message);
    late.AddString("body", "stale text");
    BMessenger(viewer).SendMessage(&late);
  }
  // Once the window has handled the two late bodies.
  ASSERT_TRUE(SyncLooper(viewer));
  EXPECT_EQ(0u, Body(viewer).find("second body")) << Body(viewer);
}

TEST_F(ViewerTest, TheBodyShowsItsQuotesAndLinksAndEnrichedTextStyled)
{
  // A plain body: the quoted line takes the first quote colour, the link is
  // found and opens its address.
  entry_ref plain = Put("Subject: links\r\n\r\nsee www.example.org/page today\r\n> quoted\r\nend\r\n",
                        "plain");
  auto* viewer = new ParlecViewer_Window(plain, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Body(viewer).find("end") != std::string::npos; })) << Body(viewer);
  Locked(viewer, [&] {
    ParlecTextView* body = viewer->body_view;
    ASSERT_EQ(1, body->hyper_links.CountItems());
    ParlecHyperLink* link = body->hyper_links.LinkAt(0);
    String url;
    link->URL(&url);
    EXPECT_STREQ("www.example.org/page", url.Text());
    EXPECT_EQ(int32(std::string(body->Text()).find("www")), link->start);
    const int32 quote = int32(std::string(body->Text()).find("> quoted"));
    BFont font;
    rgb_color quoted{}, other{};
    body->GetFontAndColor(quote + 2, &font, &quoted);
    body->GetFontAndColor(0, &font, &other);
    const rgb_color& wanted = preferences->quoted_color[0];
    EXPECT_TRUE(quoted.red == wanted.red && quoted.green == wanted.green && quoted.blue == wanted.blue);
    EXPECT_FALSE(other.red == wanted.red && other.green == wanted.green && other.blue == wanted.blue);
  });

  // A text/enriched body shows its text without the commands; moving on
  // drops the links of the message before.
  entry_ref enriched = Put("Subject: rich\r\nMime-Version: 1.0\r\nContent-Type: text/enriched\r\n\r\n"
                           "<bold>strong</bold> words\r\n",
                           "rich");
  Locked(viewer, [&] { viewer->reload(enriched, -1, false); });
  ASSERT_TRUE(WaitFor([&] { return Body(viewer).find("strong words") != std::string::npos; }))
      << Body(viewer);
  Locked(viewer, [&] {
    EXPECT_EQ(std::string::npos, std::string(viewer->body_view->Text()).find("<bold>"));
    EXPECT_EQ(0, viewer->body_view->hyper_links.CountItems());
  });
  Close(viewer);
}

TEST_F(ViewerTest, ClosingWhileLoadsRunFreesNothingInUse)
{
  std::string big = "Subject: big\r\n\r\n";
  for (int i = 0; i < 2000; i++)
    big += "a line of the body of a rather long message\r\n";
  entry_ref a = Put(big, "big");
  entry_ref b = Put("Subject: small\r\n\r\nsmall\r\n", "small");
  for (int round = 0; round < 100; round++) {
    auto* viewer = new ParlecViewer_Window(a, nullptr);
    Locked(viewer, [&] {
      viewer->reload(b, -1, false);
      viewer->reload(a, -1, false);
    });
    Close(viewer);
  }
  // The loaders still running end without a window.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(Windows().empty());
}

TEST_F(ViewerTest, PriorityAndLabelChangesNotifyOnlyWhenTheyChangeSomething)
{
  entry_ref ref = Put("Subject: p\r\n\r\nbody\r\n", "p");
  auto* viewer = new ParlecViewer_Window(ref, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !Body(viewer).empty(); }));
  struct Case {
    int8 before;
    uint32 code;
    int8 after;
    bool notice;
  } cases[] = {
      {4, 'prim', 4, false}, {0, 'prip', 0, false}, {2, 'pri2', 2, false},
      {2, 'prim', 3, true},  {2, 'prip', 1, true},  {0, 'pri4', 4, true},
  };
  for (const Case& c : cases) {
    ParlecMail(&ref).set_priority(c.before);
    const size_t before = Notices().size();
    Locked(viewer, [&] { BMessage command(c.code);
      viewer->MessageReceived(&command); });
    int8 priority = -1;
    ParlecMail(&ref).get_priority(&priority);
    EXPECT_EQ(c.after, priority) << c.code;
    EXPECT_EQ(c.notice, Notices().size() > before) << c.code;
  }
  Locked(viewer, [&] { BMessage command('lab3');
      viewer->MessageReceived(&command); });
  int8 label = 0;
  ParlecMail(&ref).get_label(&label);
  EXPECT_EQ(3, label);
}

TEST_F(ViewerTest, ServerStatusTakesTheRecordOfTheMessagesOwnAccount)
{
  liste_mails = new MailList;
  liste_mails->ajouter("<id@x>", "U1", "other", 0);
  liste_mails->ajouter("<id@x>", "U1", "home", 0);
  entry_ref ref = Put("Subject: s\r\nMessage-ID: <id@x>\r\n\r\nbody\r\n", "s");
  {
    ParlecMail mail(&ref);
    mail.set_account("home");
    mail.set_UIDL("U1");
  }
  auto* viewer = new ParlecViewer_Window(ref, nullptr);
  Locked(viewer, [&] { BMessage command('css1');
      viewer->MessageReceived(&command); });
  EXPECT_EQ(0, liste_mails->retourne(0)->dele);
  EXPECT_EQ(1, liste_mails->retourne(1)->dele);
  Close(viewer);
  delete liste_mails;
  liste_mails = nullptr;
}

TEST_F(ViewerTest, CopyKeepsTheMessageInItsListAndDeleteWithoutAListCloses)
{
  entry_ref ref = Put("Subject: c\r\n\r\nbody\r\n", "c");
  auto* viewer = new ParlecViewer_Window(ref, nullptr);
  BMessenger messenger(viewer);
  BMessage copy('coai');
  copy.AddString("texte", "Work");
  messenger.SendMessage(&copy);
  ASSERT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/mail/in/c")));
  EXPECT_FALSE(std::filesystem::is_empty(Real("/boot/home/mail/Work")));
  for (const std::string& notice : Notices())
    EXPECT_NE("c/-1", notice);
  const size_t after_copy = Notices().size();

  // Moves without a list do nothing; delete moves the message and closes.
  viewer = new ParlecViewer_Window(ref, nullptr);
  BMessenger second(viewer);
  second.SendMessage('nxme');
  second.SendMessage('prtr');
  ASSERT_TRUE(WaitFor([&] { return !Body(viewer).empty(); }));
  EXPECT_TRUE(second.IsValid());
  second.SendMessage('dmai');
  ASSERT_TRUE(WaitFor([&] { return !second.IsValid(); }));
  EXPECT_FALSE(std::filesystem::exists(Real("/boot/home/mail/in/c")));
  ASSERT_LT(after_copy, Notices().size());
  EXPECT_EQ("c/-1", Notices()[after_copy]);
}

TEST_F(ViewerTest, OpeningThreadsReuseAnOpenWindow)
{
  entry_ref ref = Put("Subject: t\r\n\r\nbody\r\n", "t");
  {
    entry_ref caller(ref);
    start_viewer(&caller, nullptr);
    caller = entry_ref();  // the caller's copy is its own
  }
  ASSERT_TRUE(WaitFor([&] { return ParlecApp::FindWindowViewer(&ref) != nullptr; }));
  start_viewer(&ref, nullptr);
  // Two replies make one composer.
  start_writer(0, &ref, -1, -1, 1, 0, nullptr);
  start_writer(0, &ref, -1, -1, 1, 0, nullptr);
  ASSERT_TRUE(WaitFor([&] { return ParlecApp::FindWindowWriter(&ref) != nullptr; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int viewers = 0, writers = 0;
  for (BWindow* window : Windows())
    (dynamic_cast<ParlecViewer_Window*>(window) != nullptr ? viewers : writers)++;
  EXPECT_EQ(1, viewers);
  EXPECT_EQ(1, writers);

  // A thread that cannot be made frees its record (the leak check of the
  // sanitizers sees any left) and opens nothing.
  parlec_start_spawn = [](thread_func, const char*, int32, void*) -> thread_id { return B_NO_MEMORY; };
  entry_ref other = Put("Subject: u\r\n\r\nbody\r\n", "u");
  start_viewer(&other, nullptr);
  start_writer(0, &other, &other, -1, -1, 2, -1, nullptr);
  EXPECT_EQ(nullptr, ParlecApp::FindWindowViewer(&other));
}

const char kPictures[] =
    "Subject: pictures\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
    "--b\r\nContent-Type: image/png; name=\"one.png\"\r\n"
    "Content-Disposition: attachment; filename=\"one.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nQUFB\r\n"
    "--b\r\nContent-Type: image/gif; name=\"two.gif\"\r\n"
    "Content-Disposition: attachment; filename=\"two.gif\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nQkJC\r\n"
    "--b--\r\n";

TEST_F(ViewerTest, InlineTabsFollowTheShownMessageAndAreBuiltWhenChosen)
{
  liste_enclosures_addons = new EnclosureAddOnList;
  liste_mime = new ParlecMimeTypesList;
  auto* pictures = new TestAddOn("pictures", 1, 0);
  auto* asleep = new TestAddOn("asleep", 1, 0);
  asleep->context = 2;
  liste_enclosures_addons->ajouter(pictures);
  liste_enclosures_addons->ajouter(asleep);
  // PNG pictures by an add-on offered where messages are read; GIF ones by
  // one offered only in the composer.
  for (const auto& [type, addon] : {std::pair<const char*, const char*>{"image/png", "pictures"},
                                    std::pair<const char*, const char*>{"image/gif", "asleep"}}) {
    liste_mime->ajouter(type);
    ParlecMimeTypesListItem* record = liste_mime->Record(liste_mime->recherche_type(type));
    record->display_mode = 1;
    record->display_addon = addon;
  }
  entry_ref shown = Put(kPictures, "pictures");
  entry_ref plain = Put("Subject: plain\r\n\r\nbody\r\n", "plain");
  auto* viewer = new ParlecViewer_Window(shown, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !Body(viewer).empty(); }));
  Locked(viewer, [&] {
    EXPECT_EQ(2, viewer->enclosures_list->CountItems());
    ASSERT_EQ(3, viewer->enclosures_tabs->CountChilds());
    EXPECT_STREQ("one.png", viewer->enclosures_tabs->ChildAt(2)->Label());
    EXPECT_FALSE(viewer->enclosures_tabs->data_loaded(2));
  });
  // Choosing the body or the list builds nothing; choosing the picture
  // builds it once.
  for (int32 index : {0, 1, 2, 2}) {
    BMessage choose('seta');
    choose.AddInt32("index", index);
    BMessenger(viewer).SendMessage(&choose);
  }
  ASSERT_TRUE(WaitFor([&] {
    bool loaded = false;
    Locked(viewer, [&] { loaded = viewer->enclosures_tabs->data_loaded(2); });
    return loaded;
  }));
  // Once the window has handled every choice sent.
  ASSERT_TRUE(SyncLooper(viewer));
  EXPECT_EQ(std::vector<std::string>{"one.png"}, pictures->shown);

  Locked(viewer, [&] { viewer->reload(plain, -1, false); });
  Locked(viewer, [&] {
    EXPECT_EQ(2, viewer->enclosures_tabs->CountChilds());
    EXPECT_EQ(0, viewer->enclosures_list->CountItems());
  });
  Close(viewer);
  delete liste_mime;
  liste_mime = nullptr;
  delete liste_enclosures_addons;
  liste_enclosures_addons = nullptr;
}

// A filter editor in the filter window's place: it keeps the 'mkfi' it is
// sent.
class FilterEditor : public BWindow {
public:
  FilterEditor() : BWindow(BRect(0, 0, 99, 99), "filter", B_TITLED_WINDOW, 0) { Run(); }
  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'mkfi') {
      std::lock_guard<std::mutex> hold(lock);
      fields = *message;
      got = true;
    }
  }
  std::mutex lock;
  BMessage fields;
  std::atomic<bool> got{false};
};

TEST_F(ViewerTest, SaveCharacterSetFilterAndPreferenceCommands)
{
  std::filesystem::create_directories(Real("/boot/home/saved"));
  entry_ref ref = Put("From: Ann <ann@example.com>\r\nTo: bob@example.com, cy@example.com\r\n"
                      "Subject: a/b report\r\n\r\nthe body\r\n",
                      "cmd");
  auto* viewer = new ParlecViewer_Window(ref, nullptr);
  BMessenger messenger(viewer);
  ASSERT_TRUE(WaitFor([&] { return !Body(viewer).empty(); }));

  // Save: the panel proposes the subject made a file name and the answer
  // writes the message as text there.
  {
    FilePanelScript panels;
    panels.Save("/boot/home/saved", "kept");
    messenger.SendMessage('savm');
    ASSERT_TRUE(WaitFor([&] {
      std::ifstream saved(Real("/boot/home/saved/kept"));
      std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
      return text.find("the body") != std::string::npos;
    }));
  }
  Locked(viewer, [&] { EXPECT_EQ(nullptr, viewer->save_panel); });

  // Another character set shows the message again in it.
  const int32 index = 3;
  BMessage encoding('chen');
  encoding.AddInt32("index", index);
  messenger.SendMessage(&encoding);
  ASSERT_TRUE(WaitFor([&] {
    uint32 set = 0;
    Locked(viewer, [&] { set = viewer->body_view->charset; });
    return set == text_charset_v2(index);
  }));

  // Create Filter hands the sender, subject and recipients to a new editor.
  FilterEditor* editor = nullptr;
  parlec_list_openers.open_filter_editor = [&]() -> BWindow* { return editor = new FilterEditor; };
  messenger.SendMessage('mkfi');
  ASSERT_TRUE(WaitFor([&] { return editor != nullptr && editor->got; }));
  {
    std::lock_guard<std::mutex> hold(editor->lock);
    const char* subject = nullptr;
    const char* from = nullptr;
    editor->fields.FindString("subject", &subject);
    editor->fields.FindString("from", &from);
    EXPECT_STREQ("a/b report", subject);
    EXPECT_NE(std::string::npos, std::string(from != nullptr ? from : "").find("ann@example.com"));
    int32 count = 0;
    type_code type;
    editor->fields.GetInfo("to", &type, &count);
    EXPECT_EQ(2, count);
  }
  parlec_list_openers.open_filter_editor = nullptr;
  if (editor->Lock())
    editor->Quit();

  // New preferences: the reply icon follows the reply alerts.
  preferences->alert_reply_sender_all = 1;
  preferences->alert_reply_sender_all_default = 1;
  messenger.SendMessage('brpf');
  ASSERT_TRUE(WaitFor([&] {
    uint32 command = 0;
    Locked(viewer, [&] { command = viewer->icon_reply->Command(); });
    return command == 'rmaa';
  }));
}

TEST_F(ViewerTest, AReturnReceiptIsAnsweredAsThePreferenceSays)
{
  std::filesystem::create_directories(Real("/boot/home/mail/out"));
  dossier_outbox.SetTo("/boot/home/mail/out");
  struct Case {
    int32 preference;
    int32 answer;  // -1: no question
    bool made;
    bool cleared;
  } cases[] = {{0, -1, false, false}, {1, 0, false, true}, {1, 1, true, true}, {2, -1, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    entry_ref ref = Put("From: ann@example.com\r\nSubject: rr\r\n\r\nbody\r\n",
                        ("rr" + std::to_string(n++)).c_str());
    ParlecMail(&ref).set_return_receipt(1);
    std::filesystem::remove_all(Real("/boot/home/mail/out"));
    std::filesystem::create_directories(Real("/boot/home/mail/out"));
    preferences->return_receipt_receiving_message = c.preference;
    {
      AlertScript alerts;
      if (c.answer >= 0)
        alerts.Expect("receipt to be returned", c.answer);
      auto* viewer = new ParlecViewer_Window(ref, nullptr);
      ASSERT_TRUE(WaitFor([&] { return !Body(viewer).empty(); }));
      // The loader answers after the body is shown: wait for it to end.
      ASSERT_TRUE(WaitFor([&] {
        int8 asked = 1;
        ParlecMail(&ref).get_return_receipt(&asked);
        return c.cleared ? asked == 0 : true;
      }));
      // The loader holds the window's semaphore until it has answered.
      ASSERT_EQ(B_OK, acquire_sem_etc(viewer->loader_sem, 1, B_RELATIVE_TIMEOUT, 30000000));
      release_sem(viewer->loader_sem);
      Close(viewer);
    }
    EXPECT_EQ(c.made, !std::filesystem::is_empty(Real("/boot/home/mail/out")));
    int8 asked = 0;
    ParlecMail(&ref).get_return_receipt(&asked);
    EXPECT_EQ(c.cleared ? 0 : 1, asked);
  }
  dossier_outbox = BDirectory();
}

}  // namespace
