// The mail client used as a person uses it, with its viewer and composer:
// mail in raw UTF-8 read and answered, an attachment's menu and a message's
// HTML part, from the main window's list and preview.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FolderData.h"
#include "MailJourney.h"
#include "MenuItem.h"
#include "MenuPrivate.h"
#include "ParlecDestString.h"
#include "ParlecEnclosureStringItem.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecDataCache.h"
#include "ParlecMail.h"
#include "ParlecMultiListItem.h"
#include "ParlecStartThreads.h"
#include "ParlecWriter_Window.h"
#include "PixelProbe.h"
#include "Preferences.h"
#include "Roster.h"
#include "TextView.h"

namespace {

// A message of today's mail: its sender, recipients and subject in raw
// UTF-8 (no encoded words), and one whose text comes as plain text and
// HTML beside a PDF attachment.
class MailJourneyTest : public MailJourney {
protected:
  void SetUp() override
  {
    // The viewer, the composer and the preview's tabs, as the program
    // installs them.
    install_viewer_window();
    MailJourney::SetUp();
  }

  // Writes a message file with its header fields as attributes, as a
  // fetch stores them.
  static void Put(const std::string& name, const std::string& text)
  {
    const std::string path = "/boot/home/mail/Work/" + name;
    std::ofstream(PathMapping::ToReal(path)) << text;
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    ParlecMail mail(&ref);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos && end > start; start = end + 1)
      mail.parse_header(text.substr(start, end - start).c_str(), 0);
  }

  // The platform's mail account, which the first start offers to copy
  // (Enter takes it), and the folder "Work" with the two messages.
  void PrepareRoot() override
  {
    const std::string settings = Real("/boot/home/config/settings/Mail");
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/mail_settings")
        << "POP_USER = ann\nPOP_HOST = pop.example.org\nREPLY_TO = ann@example.org\n"
           "SMTP_HOST = smtp.example.org\n";
    std::filesystem::create_directories(Real("/boot/home/mail/Work"));
    Put("greetings", std::string("From: J\xC3\xB6rg M\xC3\xBCller <joerg@example.org>\n") +
                                 "To: D\xC3\xB6rte Sch\xC3\xA4" "fer <doerte@example.org>\n" +
                                 "Subject: " + kSubject + "\n" +
                                 "Message-Id: <g1@example.org>\nMime-Version: 1.0\n" +
                                 "Content-Type: text/plain; charset=utf-8\n\n" +
                                 "Viele Gr\xC3\xBC\xC3\x9F" "e.\n");
    Put("report",
        "From: Ann <ann@example.org>\nSubject: Report\nMime-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"m\"\n\n"
        "--m\nContent-Type: multipart/alternative; boundary=\"a\"\n\n"
        "--a\nContent-Type: text/plain\n\nthe plain report\n"
        "--a\nContent-Type: text/html; charset=utf-8\n\n<p>the <b>rich</b> report</p>\n"
        "--a--\n"
        "--m\nContent-Type: application/pdf; name=\"r.pdf\"\nContent-Transfer-Encoding: base64\n\n"
        "JVBERi0xLjQK\n--m--\n");
  }

  // A click on "Work" in the tree, until the list shows its `rows`
  // messages, which come in the folder loader's time.
  ::testing::AssertionResult OpenWork(ParlecMailsWindow* window, int32 rows)
  {
    Journey& user = *fJourney;
    ParlecFolderList* folders = window->view->liste_dossiers;
    const int32 work = RowWhere(window, folders, [](QVListItem* item) {
      auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(item);
      return row != nullptr && row->folder != nullptr && std::string(row->folder->nom.Text()) == "Work";
    });
    ::testing::AssertionResult clicked = ClickRow(window, folders, work);
    if (!clicked) return clicked;
    ParlecMultiList* messages = window->view->liste_archives;
    return user.WaitFor(
        [&] { return user.Read(window, [&] { return messages->CountItems() == rows; }); },
        "the folder's messages in the list");
  }

  // The row of the message list showing the file `name`, -1 for none.
  int32 MessageRow(ParlecMailsWindow* window, const char* name)
  {
    return RowWhere(window, window->view->liste_archives, [&](QVListItem* item) {
      auto* row = dynamic_cast<ParlecMultiListItem*>(item);
      return row != nullptr && row->cache != nullptr && row->cache->ref != nullptr &&
             std::string(row->cache->ref->name) == name;
    });
  }

  static constexpr const char* kSubject =
      "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
};

}  // namespace

// A message sent in raw UTF-8 shows its sender's name in the list; with
// "Mark mail as Read after 1 seconds" it becomes read a second after it is
// shown; View ▸ Previous names its key; a reply takes the sender's name as
// UTF-8 and keeps it with the address, is titled by the subject whole and
// goes out with the name encoded.
TEST_F(MailJourneyTest, AUtf8MessageIsReadMarkedAndAnsweredWithItsNames)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(OpenWork(window, 2));
  ParlecMultiList* messages = window->view->liste_archives;
  entry_ref ref;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/mail/Work/greetings", &ref));
  ParlecMail(&ref).set_status(1);
  auto status = [&] {
    int32 value = 0;
    ParlecMail(&ref).get_status(&value);
    return value;
  };
  ASSERT_EQ(1, status());
  // As set in the preferences' Reading page.
  user.Read(window, [] {
    preferences->mark_mail_as_read = 1;
    preferences->mark_mail_as_read_v = 1;
    return true;
  });

  const std::string name = "J\xC3\xB6rg M\xC3\xBCller";
  const int32 row = MessageRow(window, "greetings");
  ASSERT_GE(row, 0);
  // The list's From column.
  EXPECT_EQ(name, user.Read(window, [&] {
              auto* item = dynamic_cast<ParlecMultiListItem*>(messages->ItemAt(row));
              return std::string(item != nullptr ? item->adresse.Text() : "");
            }));
  ASSERT_TRUE(ClickRow(window, messages, row));
  ASSERT_TRUE(user.WaitFor(
      [&] {
        return user.Read(window, [&] {
          return std::string(window->view->preview_text->Text()).find("Viele Gr\xC3\xBC\xC3\x9F" "e.") !=
                 std::string::npos;
        });
      },
      "the message's text in the preview"));
  EXPECT_TRUE(user.WaitFor([&] { return status() == 2; }, "the read mark after one second"));

  // The menu shows Ctrl and the arrow's name beside Previous ▸ Message.
  ASSERT_TRUE(user.OpenMenu(window, {"View", "Previous"}));
  BMenuItem* previous = user.MenuItem(window, {"View", "Previous", "Message"});
  ASSERT_NE(nullptr, previous);
  EXPECT_EQ("Ctrl+Up", user.Read(window, [&] {
              uint32 modifiers = 0;
              char key = previous->Shortcut(&modifiers);
              return interface_private::MenuShortcutText(key, modifiers);
            }));
  ASSERT_TRUE(user.CloseMenus());

  ASSERT_TRUE(user.ChooseMenu(window, {"Mail", "Reply to\xE2\x80\xA6"}));
  const std::string title = std::string("Re: ") + kSubject;
  auto* reply = dynamic_cast<ParlecWriter_Window*>(user.Window(title));
  ASSERT_NE(nullptr, reply) << "no composer titled " << title;
  EXPECT_EQ(name + " <joerg@example.org>",
            user.Read(reply, [&] { return std::string(reply->to_field->Text()); }));
  ASSERT_TRUE(user.ChooseMenu(reply, {"File", "Send Later"}));
  ASSERT_TRUE(user.WindowGone(title));
  // The pending message in "out" carries the name as encoded words.
  std::string header;
  ASSERT_TRUE(user.WaitFor(
      [&] {
        for (const auto& file : std::filesystem::directory_iterator(PathMapping::ToReal("/boot/home/mail/out"))) {
          std::ifstream in(file.path());
          for (std::string line; std::getline(in, line);)
            if (line.rfind("To: ", 0) == 0) header = line;
        }
        return !header.empty();
      },
      "the reply pending in out"));
  EXPECT_NE(std::string::npos, header.find("=?")) << header;
  EXPECT_NE(std::string::npos, header.find("<joerg@example.org>")) << header;
  EXPECT_EQ(std::string::npos, header.find("\xC3")) << header;
}

// A secondary click on an attachment of the preview opens its menu under
// the pointer; the HTML part, offered beside the attachment, opens in the
// desktop's browser as a page written for it.
TEST_F(MailJourneyTest, AttachmentMenuUnderThePointerAndHtmlInTheBrowser)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(OpenWork(window, 2));
  ParlecMultiList* messages = window->view->liste_archives;
  const int32 row = MessageRow(window, "report");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(ClickRow(window, messages, row));
  auto* tabs = dynamic_cast<ParlecEnclosuresTabGroup*>(window->view->pane);
  ASSERT_NE(nullptr, tabs);
  ParlecEnclosuresList* list = tabs->enclosure_list;
  ASSERT_TRUE(user.WaitFor(
      [&] { return user.Read(window, [&] { return list->CountItems() == 2; }); },
      "the attachment and the HTML part listed"));

  // The list's tab, right of the text's.
  ASSERT_TRUE(ClickTab(tabs, 1));
  ASSERT_EQ(1, user.Read(window, [&] { return tabs->CurrentSelection(); }));

  auto rowPoint = [&](int32 index) {
    return user.Read(window, [&] {
      const QVRect<int32> rect = list->ItemRect(index);
      const QVPoint<int32> at = list->ConvertToListView(QVPoint<int32>(rect.left + 30, (rect.top + rect.bottom) / 2));
      return BPoint(at.x, at.y);
    });
  };
  int32 html = -1;
  user.Read(window, [&] {
    for (int32 i = 0; i < list->CountItems(); i++)
      if (list->RowAt(i)->kind == ENCLOSURE_HTML) html = i;
    return true;
  });
  ASSERT_GE(html, 0);
  const int32 pdf = 1 - html;

  // Each row shows a picture of its file's kind left of its name: a type no
  // program claims falls back on the programs' picture, never on an
  // undrawn black square.
  {
    std::unique_ptr<BBitmap> shown = user.Shown(window);
    ASSERT_NE(nullptr, shown);
    const BRect frame = user.ScreenFrame(window);
    const BPoint corner = user.Read(window, [&] {
      const QVRect<int32> rect = list->ItemRect(pdf);
      const QVPoint<int32> at = list->ConvertToListView(QVPoint<int32>(rect.left + 2, rect.top + 1));
      return list->Container()->ConvertToScreen(BPoint(at.x, at.y));
    });
    int32 black = 0;
    for (int32 y = 0; y < 16; y++)
      for (int32 x = 0; x < 16; x++) {
        const rgb_color c = PixelProbe::BitmapPixel(shown.get(), int32(corner.x - frame.left) + x,
                                                    int32(corner.y - frame.top) + y);
        black += c.red < 24 && c.green < 24 && c.blue < 24;
      }
    EXPECT_LT(black, 128) << "the PDF row's picture is " << black << " black pixels of 256";
  }

  const BPoint click = rowPoint(pdf);
  BPoint expected;
  user.Read(window, [&] {
    expected = list->Container()->ConvertToScreen(click);
    return true;
  });
  const BRect screen = user.ScreenFrame(window);
  // The window waits in the menu's Go until the menu closes.
  ASSERT_TRUE(user.Click(list->Container(), click, 0, B_SECONDARY_MOUSE_BUTTON));
  BWindow* menu = user.Window("popup");
  ASSERT_NE(nullptr, menu);
  const BPoint opened = user.ScreenFrame(menu).LeftTop();
  EXPECT_NEAR(expected.x, opened.x, 2) << "window at " << screen.left << "," << screen.top;
  EXPECT_NEAR(expected.y, opened.y, 2) << "window at " << screen.left << "," << screen.top;
  ASSERT_TRUE(user.Press(B_ESCAPE));
  ASSERT_TRUE(user.WindowGone("popup"));

  // A double click on the HTML part hands its page to the browser.
  roster_start_recording();
  ASSERT_TRUE(user.DoubleClick(list->Container(), rowPoint(html)));
  std::vector<roster_request> requests;
  EXPECT_TRUE(user.WaitFor(
      [&] {
        requests = roster_recorded_requests();
        return !requests.empty();
      },
      "the page handed to the browser"));
  roster_stop_recording();
  ASSERT_EQ(1u, requests.size());
  ASSERT_EQ(1u, requests[0].args.size());
  ASSERT_EQ(0u, requests[0].args[0].rfind("file://", 0)) << requests[0].args[0];
  std::ifstream in(requests[0].args[0].substr(strlen("file://")));
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, page.find("<p>the <b>rich</b> report</p>")) << page;
}

namespace {

// A home copied to a new one as a user backs up or moves a home with
// `rsync -aX ~/people ~/mail`: the messages were written, marked and
// labelled in an earlier home (with its own attribute index, left behind),
// and the new home starts with no index and no folder summaries.
class MailNewHomeJourneyTest : public MailJourneyTest {
protected:
  void PrepareRoot() override
  {
    const std::string home = fFolder;
    const std::string earlier = fFolder + "-earlier";
    std::filesystem::create_directories(earlier + "/boot");
    PathMapping::SetRootForTesting(earlier.c_str());
    MailJourneyTest::PrepareRoot();
    // A message far down a long thread, with the photos of a trip: its
    // References name every message before it (as mail programs make them,
    // in letters a compressor cannot shorten) and its parts are many, which
    // makes its parse cache the largest of its values.
    std::string references = "References:";
    uint64 state = 88172645463325252ull;
    auto letter = [&] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_"[state % 64];
    };
    for (int i = 0; i < 90; i++) {
      references += " <CA";
      for (int k = 0; k < 44; k++)
        references += letter();
      references += "@mail.example.com>";
    }
    std::string thread = "From: Ann <ann@example.org>\nSubject: Re: the trip\n" + references +
                         "\nMessage-Id: <last@example.org>\nMime-Version: 1.0\n"
                         "Content-Type: multipart/mixed; boundary=\"p\"\n\n"
                         "--p\nContent-Type: text/plain\n\nthe photos\n";
    for (int i = 0; i < 40; i++)
      thread += "--p\nContent-Type: image/jpeg; name=\"IMG_20261218_" + std::to_string(140000 + i * 37) +
                ".jpg\"\nContent-Transfer-Encoding: base64\n\n/9j/4AAQSkZJRgABAQ==\n";
    thread += "--p--\n";
    Put("thread", thread);
    // As the user marked them: a label, a priority, an account, a status.
    for (const Mark& mark : kMarks) {
      entry_ref ref;
      ASSERT_EQ(B_OK, get_ref_for_path(("/boot/home/mail/Work/" + std::string(mark.name)).c_str(), &ref));
      ParlecMail mail(&ref);
      mail.compte_content_bloc();
      mail.set_label(mark.label);
      mail.set_priority(mark.priority);
      mail.set_account(mark.account);
      mail.set_status(mark.status);
      mail.flush_cache();
    }
    PathMapping::SetRootForTesting(home.c_str());
    std::filesystem::create_directories(home + "/boot/home/config/settings");
    ASSERT_EQ(0, system(("cp -a '" + earlier + "/boot/home/config/settings/Mail' '" + home +
                         "/boot/home/config/settings/'")
                            .c_str()));
    ASSERT_EQ(0, system(("rsync -aX '" + earlier + "/boot/home/mail' '" + home + "/boot/home/'").c_str()));
    std::filesystem::remove_all(earlier);
  }

  struct Mark {
    const char* name;
    int8 label;
    int8 priority;
    const char* account;
    int32 status;
  };
  static constexpr Mark kMarks[] = {
      {"greetings", 3, 1, "Work", 2},
      {"report", 5, 4, "Home", 1},
      {"thread", 2, 1, "Lists", 2},
  };
};

}  // namespace

// The folders of an earlier home copied with rsync -aX: the message list
// shows each message with its label, priority, account and read state as
// they were marked there, and each message file still holds them.
TEST_F(MailNewHomeJourneyTest, MessagesCopiedToANewHomeKeepTheirMarks)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(OpenWork(window, 3));
  ParlecMultiList* messages = window->view->liste_archives;
  for (const Mark& mark : kMarks) {
    SCOPED_TRACE(mark.name);
    const int32 row = MessageRow(window, mark.name);
    ASSERT_GE(row, 0);
    struct Shown {
      int8 label = -1, priority = -1;
      std::string account;
      int32 status = -1;
    };
    Shown shown = user.Read(window, [&] {
      Shown seen;
      auto* item = dynamic_cast<ParlecMultiListItem*>(messages->ItemAt(row));
      if (item != nullptr && item->cache != nullptr) {
        seen.label = item->cache->label;
        seen.priority = item->cache->priority;
        seen.account = item->cache->account.Text();
        seen.status = item->cache->status;
      }
      return seen;
    });
    EXPECT_EQ(mark.label, shown.label);
    EXPECT_EQ(mark.priority, shown.priority);
    EXPECT_EQ(mark.account, shown.account);
    EXPECT_EQ(mark.status, shown.status);

    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(("/boot/home/mail/Work/" + std::string(mark.name)).c_str(), &ref));
    ParlecMail mail(&ref);
    int8 label = -1;
    String account;
    EXPECT_TRUE(mail.get_label(&label));
    EXPECT_EQ(mark.label, label);
    EXPECT_TRUE(mail.get_account(&account));
    EXPECT_STREQ(mark.account, account.Text());
  }
}
