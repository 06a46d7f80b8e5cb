// The composer window: what each constructor leaves (origin, modified,
// focus, the application's list of composers), its menus, which address
// rows show, the menu state before a menu opens, and where each command
// code is routed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Clipboard.h"
#include "CloseComposers.h"
#include "HeldView.h"
#include "Menu.h"
#include "MenuItem.h"
#include "MenuBar.h"
#include "ParlecAccounts.h"
#include "ParlecAddressSelectorIcon.h"
#include "ParlecApp.h"
#include "ParlecDestString.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "ParlecGlobals.h"
#include "ParlecListOpeners.h"
#include "ParlecMailWindow.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecMessageOpeners.h"
#include "QVBTextView.h"
#include "ParlecStartThreads.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "Preferences.h"
#include "QVOpenGroup.h"
#include "QVTabGroup.h"
#include "ShellTest.h"
#include "TypeConstants.h"
#include "WaitFor.h"

namespace {

// Opens real composer windows and checks what their constructors, menus and message handling leave
// behind. Composers are made with new and never deleted here: they close themselves, or TearDown
// closes them through CloseComposers. Each window runs a thread of its own, so the tests read and
// change its members inside Locked, and call MessageReceived or MenusBeginning directly there to
// see the result at once. The list of composers, the fill hook, the preferences, the news accounts
// and the clipboard are global, so what a test sets up has to be in place before the window that
// reads it is made.
class WriterWindowTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    // An ofstream makes no directories: without this folder Put would write nothing, and fail
    // silently.
    std::filesystem::create_directories(Real("/boot/home/mail/in"));
    install_writer_window();
  }

  void TearDown() override
  {
    // A composer thread may still be held in a HeldView when a test stops early. It is let go
    // first, because CloseComposers waits for that thread.
    HeldView::Release();
    CloseComposers();
    // The hook is global, so it is cleared here to keep one test's filling out of the next. That
    // happens after the composers have closed, when none can still call it.
    parlec_writer_fill = nullptr;
    ShellTest::TearDown();
  }

  // Writes a minimal message under that name and answers its reference. A second call with the
  // same name overwrites the file.
  static entry_ref Put(const char* name)
  {
    std::string path = std::string("/boot/home/mail/in/") + name;
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is looked up below.
    std::ofstream(Real(path)) << "Subject: s\r\n\r\nbody\r\n";
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // An ASSERT that fails inside the step leaves only the step, so the window is still unlocked. If
  // the lock fails, the step is skipped and the test itself goes on, with the failure recorded.
  static void Locked(BWindow* window, const std::function<void()>& step)
  {
    ASSERT_TRUE(window->Lock());
    step();
    window->Unlock();
  }

  // Turns each item into one line of text: label, code in quotes, shortcut, number of submenu
  // items, then "(off)". A disabled Send with code 'send' and key E becomes "Send 'send' E (off)",
  // and a submenu of one item under New gives "New >1".
  static std::vector<std::string> Table(BMenu* menu)
  {
    std::vector<std::string> rows;
    for (int32 i = 0; i < menu->CountItems(); i++) {
      BMenuItem* item = menu->ItemAt(i);
      // Separators have no label text, and are told from other items by that alone.
      if (item->Label() == nullptr || item->Label()[0] == 0) {
        rows.push_back("-");
        continue;
      }
      uint32 modifiers = 0;
      char key = item->Shortcut(&modifiers);
      std::string row = item->Label();
      if (item->Message() != nullptr) {
        uint32 code = item->Message()->what;
        // A code holds its four characters from the highest byte down, so shifting by 24, 16, 8
        // and 0 spells it in reading order.
        row += " '" + std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)} + "'";
      }
      // Only Shift is written out. Other modifiers of a shortcut do not show in the row, so a
      // table cannot tell them apart.
      if (key != 0)
        row += std::string(" ") + ((modifiers & B_SHIFT_KEY) ? "Shift " : "") + key;
      if (item->Submenu() != nullptr)
        row += " >" + std::to_string(item->Submenu()->CountItems());
      if (!item->IsEnabled())
        row += " (off)";
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(WriterWindowTest, ConstructorsSetOriginModifiedAndFocus)
{
  entry_ref file = Put("draft");
  entry_ref answered = Put("answered");
  auto* mail = new ParlecWriter_Window(0, false);
  auto* news = new ParlecWriter_Window(1, false);
  // The file constructors differ only in the last argument: with the bool the message is reopened,
  // without it the file is taken as a stationery. Both composers here use the same file.
  auto* reopened = new ParlecWriter_Window(0, file, false);
  auto* reply = new ParlecWriter_Window(0, answered, -1, -1, 1, 0, nullptr);
  auto* stationery = new ParlecWriter_Window(0, file);
  struct Case {
    ParlecWriter_Window* window;
    int8 origin;
    bool modified;
    const char* focus;  // "to", "news", "text"
  };
  // Only the reply and the composer made from a stationery start out modified. The stationery one
  // still has origin 0, like a new message.
  const Case cases[] = {{mail, 0, false, "to"},       {news, 0, false, "news"}, {reopened, 4, false, "to"},
                        {reply, 1, true, "text"},     {stationery, 0, true, "to"}};
  for (const Case& c : cases) {
    Locked(c.window, [&] {
      // The origin is an int8, which a failed check prints as a character. That is why the
      // messages further down add it as an int.
      EXPECT_EQ(c.origin, c.window->origin);
      EXPECT_EQ(c.modified, c.window->modified);
      EXPECT_FALSE(c.window->IsHidden());
      std::string focus = c.window->to_field->IsFocus()           ? "to"
                          : c.window->newsgroups_field->IsFocus() ? "news"
                          : c.window->text_view->IsFocus()        ? "text"
                                                                  : "none";
      EXPECT_EQ(c.focus, focus) << int(c.origin);
      // The text body's frame shows the focus it holds, as after a click or
      // a Tab into it.
      const bool framed = (c.window->text_scroll->FrameState() & QV_STATE_FOCUSED) != 0;
      // The check works both ways: the frame must be lit when the text has the focus, and dark
      // when an address field has it.
      EXPECT_EQ(focus == "text", framed) << int(c.origin);
    });
  }
  EXPECT_EQ(5, liste_fenetres_writer.CountItems());
  // The reply keeps the file answered and a second copy of it.
  Locked(reply, [&] {
    ASSERT_NE(nullptr, reply->message_ref);
    ASSERT_NE(nullptr, reply->source_ref);
    // The two pointers must differ, as each is an entry_ref of its own. The next check compares
    // the contents instead.
    EXPECT_NE(reply->message_ref, reply->source_ref);
    EXPECT_EQ(answered, *reply->source_ref);
  });
  // Two open composers came from this file. The search must answer the reopened one, not the one
  // that used it as a stationery.
  EXPECT_EQ(reopened, ParlecApp::FindWindowWriter(&file));
}

TEST_F(WriterWindowTest, AReplyThatCannotBeFilledClosesUnseen)
{
  // Fails for any composer that is given a file to answer, and succeeds for one without.
  parlec_writer_fill = [](ParlecWriter_Window*, entry_ref* ref, int8, long, long, signed char) {
    return ref == nullptr;
  };
  entry_ref answered = Put("answered");
  auto* reply = new ParlecWriter_Window(0, answered, -1, -1, 1, 0, nullptr);
  (void)reply;
  // The composer closes on its own thread and may already be deleted, so the test watches the list
  // and never touches the pointer again.
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
}

// The composer's thread goes on deleting the window's views after the
// composer has left the list: closing the composers waits for that thread
// too, so that nothing the views use is taken from under it.
TEST_F(WriterWindowTest, ClosingComposersWaitsForTheThreadOfOneThatClosedItself)
{
  HeldView::Reset();
  parlec_writer_fill = [](ParlecWriter_Window* window, entry_ref* ref, int8, long, long, signed char) {
    if (window->Lock()) {
      // As a child, the held view is deleted along with the window, which stops the composer's
      // thread in the middle of its clean-up.
      window->AddChild(new HeldView);
      window->Unlock();
    }
    return ref == nullptr;
  };
  entry_ref answered = Put("answered");
  new ParlecWriter_Window(0, answered, -1, -1, 1, 0, nullptr);
  // Holding answers a thread only once one is caught in the view; until then it is negative. From
  // here on the composer is known to be half deleted.
  ASSERT_TRUE(WaitFor([] { return HeldView::Holding() >= 0; }));
  const thread_id composer = HeldView::Holding();
  thread_info info;
  // This is the gap under test: the list is already empty while the thread still lives, so an
  // empty list does not mean that the composer is gone.
  EXPECT_EQ(0, liste_fenetres_writer.CountItems());
  EXPECT_EQ(B_OK, get_thread_info(composer, &info));

  // The thread has to be let go before CloseComposers, which would otherwise wait for a thread
  // that cannot end.
  HeldView::Release();
  EXPECT_TRUE(CloseComposers());
  // Checked once, without WaitFor: the thread must already have ended when CloseComposers returns.
  EXPECT_EQ(B_BAD_THREAD_ID, get_thread_info(composer, &info));
}

TEST_F(WriterWindowTest, FileAndEditMenus)
{
  // The second argument true opens the composer to edit a stationery, which is why the sending
  // items and Save as Draft are off below.
  auto* window = new ParlecWriter_Window(0, true);
  Locked(window, [&] {
    // The three escaped bytes are the UTF-8 form of the ellipsis character that ends a label.
    std::vector<std::string> file = {
        "New >1", "-", "Send 'send' E (off)", "Send Later 'senl' Shift E (off)", "Save as Draft 'sadr' (off)",
        "Save as Stationery\xe2\x80\xa6 'sast'", "-", "Page Setup\xe2\x80\xa6 'prse' Shift P",
        "Print\xe2\x80\xa6 'prin' P", "-", "Add Enclosure\xe2\x80\xa6 'adde'", "Add Enclosure Tab >0",
        "Remove Enclosure Tab >0", "-", "Close '_QRQ' W"};
    EXPECT_EQ(file, Table(window->menu_file));
    std::vector<std::string> edit = Table(window->menu_edit);
    // The size is asserted before the rows are indexed, the last of them being 20. A shorter menu
    // ends the step here instead of reading past the vector.
    ASSERT_EQ(21u, edit.size());
    EXPECT_EQ("Undo 'UNDO' Z", edit[0]);
    // The apostrophe at the end is the shortcut key itself, not a stray quote.
    EXPECT_EQ("Paste Quoted 'paqu' '", edit[5]);
    EXPECT_EQ("Paste Signature >0", edit[6]);
    EXPECT_EQ("Deselect All 'dela' Shift A", edit[9]);
    EXPECT_EQ("Search Message\xe2\x80\xa6 'seme' Shift F", edit[15]);
    EXPECT_EQ("Add-ons >0 (off)", edit[17]);
    EXPECT_EQ("Displayed Fields >4", edit[20]);
    // The menu bar: File, Edit and the shared menus.
    EXPECT_EQ(7, window->menu_bar->CountItems());
    // Previous, Next and Preview Pane make no sense here.
    EXPECT_FALSE(window->menu_view->ItemAt(2)->IsEnabled());
    EXPECT_FALSE(window->menu_view->ItemAt(3)->IsEnabled());
    EXPECT_FALSE(window->menu_view->SubmenuAt(0)->ItemAt(1)->IsEnabled());
    // A stationery edited: the three sending buttons are off too.
    EXPECT_FALSE(window->send_now_button->IsEnabled());
    EXPECT_TRUE(window->delete_button->IsEnabled());
  });
}

TEST_F(WriterWindowTest, RowsShowByKindAndPreferencesAndWhenFilled)
{
  preferences->fielddisplayedccmail = 0;
  preferences->fielddisplayedbccmail = 0;
  preferences->toolbar_hide_writer = 1;
  preferences->display_formatting_toolbar = 1;
  auto* mail = new ParlecWriter_Window(0, false);
  // The toolbar preference changes between the two constructions. The mail composer, made while it
  // was 1, must still hide its toolbar when it is checked afterwards.
  preferences->toolbar_hide_writer = 0;
  auto* news = new ParlecWriter_Window(1, false);
  Locked(mail, [&] {
    EXPECT_FALSE(mail->to_field->IsHidden());
    EXPECT_TRUE(mail->cc_field->IsHidden());
    EXPECT_TRUE(mail->cc_icon->IsHidden());
    EXPECT_TRUE(mail->newsgroups_field->IsHidden());
    EXPECT_FALSE(mail->options_group->IsHidden());
    EXPECT_TRUE(mail->toolbar->IsHidden());
    EXPECT_FALSE(mail->format_toolbar->IsHidden());
    // A filled row shows.
    mail->cc_field->SetText("ann@a.org", false);
    // Setting the text does not show the row by itself; this call looks at the fields again. Cc
    // appears although its preference is still 0.
    mail->verification_champs();
    EXPECT_FALSE(mail->cc_field->IsHidden());
    EXPECT_FALSE(mail->cc_icon->IsHidden());
    // Displayed Fields toggles Bcc.
    BMessage toggle('chdb');
    // Bcc starts hidden because its preference is 0, so one toggle must show it.
    mail->MessageReceived(&toggle);
    EXPECT_FALSE(mail->bcc_field->IsHidden());
    EXPECT_EQ(3, mail->signature_cycle->CountLabels());
  });
  Locked(news, [&] {
    EXPECT_TRUE(news->to_field->IsHidden());
    EXPECT_TRUE(news->bcc_field->IsHidden());
    EXPECT_FALSE(news->newsgroups_field->IsHidden());
    EXPECT_TRUE(news->options_group->IsHidden());
    EXPECT_TRUE(news->mail_account_cycle->IsHidden());
    EXPECT_FALSE(news->news_account_cycle->IsHidden());
    // The Newsgroup row comes first.
    EXPECT_EQ(static_cast<QVControl*>(news->newsgroups_field), news->recipients_group->ChildAt(1));
  });
  // A reply never shows the formatting bar.
  entry_ref answered = Put("answered");
  // The formatting bar preference is still 1 here, so a hidden bar can only come from this being a
  // reply.
  auto* reply = new ParlecWriter_Window(0, answered, -1, -1, 1, 0, nullptr);
  Locked(reply, [&] { EXPECT_TRUE(reply->format_toolbar->IsHidden()); });
}

// "New Message" in a newsgroup's list: the composer goes to that group,
// through the group's news account.
TEST_F(WriterWindowTest, ANewArticleFromANewsgroupGoesToThatGroup)
{
  // The list is global: it is replaced for this test and put back at the end.
  ParlecNewsAccountsList* before = liste_news_accounts;
  liste_news_accounts = new ParlecNewsAccountsList;
  // The wanted account is the second one, so a composer that simply kept the first entry would
  // fail.
  for (const char* name : {"Other", "Usenet"}) {
    auto* account = new ParlecNewsAccountData;
    account->account_name = name;
    liste_news_accounts->AddItem(account);
  }
  ParlecComposerRequest request;
  request.type = 1;
  request.newsgroup = "alt.test";
  request.news_account = "Usenet";
  auto* writer = dynamic_cast<ParlecWriter_Window*>(parlec_writer_open(request));
  ASSERT_NE(nullptr, writer);
  Locked(writer, [&] {
    EXPECT_STREQ("alt.test", writer->newsgroups_field->Text());
    char label[256];
    ASSERT_TRUE(writer->news_account_cycle->GetLabel(writer->news_account_cycle->CurrentSelection(), label));
    EXPECT_STREQ("Usenet", label);
  });
  // The composer is closed before the account list it was filled from is deleted.
  CloseComposers();
  delete liste_news_accounts;
  liste_news_accounts = before;
}

TEST_F(WriterWindowTest, MenusBeginningFollowsFocusClipboardAndKind)
{
  entry_ref file = Put("draft");
  auto* fresh = new ParlecWriter_Window(0, false);
  auto* reopened = new ParlecWriter_Window(0, file, false);
  auto* news = new ParlecWriter_Window(1, false);
  ASSERT_TRUE(be_clipboard->Lock());
  be_clipboard->Clear();
  // One byte of plain text, counted without a terminator, is enough for the clipboard to have
  // something to paste.
  be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "x", 1);
  be_clipboard->Commit();
  be_clipboard->Unlock();
  Locked(fresh, [&] {
    fresh->subject_field->MakeFocus(true);
    fresh->MenusBeginning();
    // The subject has the focus but is empty, so item 2 is off. Item 4 depends on the clipboard
    // and is on already.
    EXPECT_FALSE(fresh->menu_edit->ItemAt(2)->IsEnabled());
    EXPECT_TRUE(fresh->menu_edit->ItemAt(4)->IsEnabled());
    fresh->subject_field->SetText("hello", false);
    fresh->MenusBeginning();
    EXPECT_TRUE(fresh->menu_edit->ItemAt(2)->IsEnabled());
    EXPECT_TRUE(fresh->menu_edit->ItemAt(3)->IsEnabled());
    // Undo outside a text view.
    EXPECT_STREQ("Can't Undo", fresh->menu_edit->ItemAt(0)->Label());
    EXPECT_FALSE(fresh->menu_edit->ItemAt(0)->IsEnabled());
    // Without a message file, Resend, File and Copy are off.
    EXPECT_FALSE(fresh->menu_mail->ItemAt(4)->IsEnabled());
    EXPECT_FALSE(fresh->menu_mail->ItemAt(1)->IsEnabled());
    EXPECT_FALSE(fresh->menu_file->ItemAt(12)->IsEnabled());
    BMenu* fields = fresh->displayed_fields_menu;
    EXPECT_TRUE(fields->ItemAt(0)->IsEnabled());
    EXPECT_TRUE(fields->ItemAt(0)->IsMarked());
  });
  Locked(reopened, [&] {
    reopened->MenusBeginning();
    // This composer was opened from a file, so the item that was off for the fresh one is now on.
    EXPECT_TRUE(reopened->menu_mail->ItemAt(4)->IsEnabled());
    EXPECT_TRUE(reopened->menu_mail->ItemAt(5)->IsEnabled());
  });
  Locked(news, [&] {
    news->MenusBeginning();
    BMenu* fields = news->displayed_fields_menu;
    // For an article items 0 and 2 are off while 1 and 3 stay on; item 0 was on for the mail
    // composer above.
    EXPECT_FALSE(fields->ItemAt(0)->IsEnabled());
    EXPECT_TRUE(fields->ItemAt(1)->IsEnabled());
    EXPECT_FALSE(fields->ItemAt(2)->IsEnabled());
    EXPECT_TRUE(fields->ItemAt(3)->IsEnabled());
  });
  ASSERT_TRUE(be_clipboard->Lock());
  be_clipboard->Clear();
  be_clipboard->Commit();
  be_clipboard->Unlock();
  Locked(fresh, [&] {
    // The test has changed nothing but the clipboard since the last look at this window, so item 4
    // going off comes from that.
    fresh->MenusBeginning();
    EXPECT_FALSE(fresh->menu_edit->ItemAt(4)->IsEnabled());
  });
  // Undo and redo must read differently in each of the six states. The labels are compared as
  // strings, because comparing the pointers would say nothing about the text.
  for (int32 state = 0; state <= 5; state++)
    EXPECT_NE(std::string(ParlecWriter_Window::undo_label(state, false)),
              std::string(ParlecWriter_Window::undo_label(state, true)));
  EXPECT_STREQ("Undo Paste", ParlecWriter_Window::undo_label(3, false));
  EXPECT_STREQ("Redo Drop", ParlecWriter_Window::undo_label(5, true));
}

TEST_F(WriterWindowTest, EveryCommandCodeIsRouted)
{
  // Save as Stationery asks for a name, which is not given; Make Filter
  // opens no filter editor.
  parlec_writer_stationery_name() = [](BWindow*, const char*, std::string*) { return int32(0); };
  parlec_list_openers.open_filter_editor = []() -> BWindow* { return nullptr; };
  auto* window = new ParlecWriter_Window(0, false);
  struct Group {
    const char* route;
    std::vector<uint32> codes;
  };
  // Each code is listed under the name its handler leaves in last_route. The unknown 'zzzz'
  // belongs to "shared": what the composer does not know itself ends there.
  const Group groups[] = {
      {"message", {'send', 'senl', 'sadr', 'sast', 'smaa', 'dmai', 'savm', 'rsma', 'prse', 'prin', 'mkfi', 'amai',
                   'nmto', 'nmwi', 'fmat', 'fmaw', 'rdmt', 'rdmw', 'rmaw'}},
      {"editing", {'UNDO', 'CCUT', 'COPY', 'PSTE', 'paqu', 'sela', 'dela', 'TSEL', 'find', 'finw', 'fiwn', 'fiws',
                   'doqo', 'udoq', 'pasi', 'stsi', 'adte', 'sead', 'pows', 'WsBC', 'WStp', 'oURL', 'scrp', 'ifas',
                   'iads', 'igps'}},
      {"fields", {'chdt', 'chdc', 'chdb', 'chdr', 'chdn', 'chdf', 'shtb', 'shft', 'chac', 'seam', 'sean', 'pri0',
                  'pri1', 'pri2', 'pri3', 'pri4', 'prip', 'prim', 'modi', 'mosu', 'adds', 'chen', 'upsi', 'upac',
                  'upma', 'brpf', 'ajod', 'daus', 'DATA', '_RRC', 'seta', 'adet', 'reet', 'aden', 'slen'}},
      {"ignored", {'bhqx', 'ba64', 'uuen'}},
      {"shared", {'zzzz', 'seme'}},
  };
  for (const Group& group : groups) {
    for (uint32 code : group.codes) {
      BMessage message(code);
      Locked(window, [&] {
        // The route is cleared before each code. Neighbours in a group share a route, so a code
        // that set none would otherwise pass on the previous one's.
        window->last_route = "";
        window->MessageReceived(&message);
        EXPECT_STREQ(group.route, window->last_route) << std::string{char(code >> 24), char(code >> 16),
                                                                     char(code >> 8), char(code)};
      });
    }
  }
  Locked(window, [&] {
    // 'modi' marks the message; the subject titles the window.
    EXPECT_TRUE(window->modified);
    // 'mosu' was already sent in the loop, before this text was set. It is sent again so that the
    // title has a subject to take.
    window->subject_field->SetText("Hello", false);
    BMessage subject('mosu');
    window->MessageReceived(&subject);
    EXPECT_STREQ("Hello", window->Title());
  });
  // Both hooks are global and are taken back, so that later tests do not get these answers.
  parlec_writer_stationery_name().reset();
  parlec_list_openers.open_filter_editor.reset();
}

}  // namespace
