// The preferences window on the headless display: its page list, its
// buttons, the value transfer between its gadgets, a Preferences object and
// the file ParlecPrefs, and the rules of its five pages.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AddressBookList.h"
#include "AlertScript.h"
#include "AppDefs.h"
#include "EventInjector.h"
#include "Application.h"
#include "Message.h"
#include "ParlecBroadcasts.h"
#include "ParlecCharsets.h"
#include "ParlecPrefsWindow.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVColorField.h"
#include "QVPopFont.h"
#include "QVRadioArea.h"
#include "QVSpinBox.h"
#include "ShellTest.h"
#include "Window.h"

namespace {

// Counts the 'brpf' notices the window posts to the application.
class CountingApp : public BApplication {
public:
  CountingApp() : BApplication("application/x-vnd.Test-ParlecPrefs") {}
  void MessageReceived(BMessage* message) override {
    if (message->what == 'brpf') {
      brpf++;
      return;
    }
    BApplication::MessageReceived(message);
  }
  // Atomic, since the application's thread counts while the test's thread reads.
  std::atomic<int> brpf{0};
};

// Stands for a filter editor: records the 'upla' broadcasts.
class LabelsWindow : public BWindow {
public:
  LabelsWindow()
      : BWindow(BRect(0, 0, 10, 10), "labels", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0) {
    // Starts the message loop without showing the window, so that it can receive broadcasts while
    // it stays hidden.
    Run();
  }
  void MessageReceived(BMessage* message) override {
    if (message->what == 'upla') {
      upla++;
      return;
    }
    BWindow::MessageReceived(message);
  }
  std::atomic<int> upla{0};
};

BFont MakeFont(const char* family, const char* style, float size) {
  BFont font;
  font.SetFamilyAndStyle(family, style);
  font.SetSize(size);
  return font;
}

// Gives family, style and size as one text, such as "Courier10 BT/Bold/13". The size is cut to a
// whole number and other font attributes do not take part in a comparison.
std::string Describe(const BFont& font) {
  font_family family;
  font_style style;
  font.GetFamilyAndStyle(&family, &style);
  return std::string(family) + "/" + style + "/" + std::to_string(int(font.Size()));
}

bool Same(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Every value of the five pages that goes through unchanged, as text.
std::vector<std::pair<std::string, std::string>> PageValues(const Preferences& p) {
  // The order is fixed, so two results can be compared entry by entry; the key names serve to tell
  // which one differed. A new key belongs here and in Populate: listed here alone, it would
  // compare one factory value with another and prove little.
  std::vector<std::pair<std::string, std::string>> v;
  auto n = [&v](const char* key, long value) { v.emplace_back(key, std::to_string(value)); };
  // Writes all four channels in one text, such as "10,20,30,255", so a lost alpha counts as a
  // difference too.
  auto c = [&v](const char* key, rgb_color k) {
    v.emplace_back(key, std::to_string(k.red) + "," + std::to_string(k.green) + "," +
                            std::to_string(k.blue) + "," + std::to_string(k.alpha));
  };
  n("Check startup", p.check_startup);
  n("Send startup", p.send_startup);
  n("Keep last position_size", p.keep_last_position_size);
  n("WorkSpace startup", p.workspace_startup);
  n("WorkSpace startup_v", p.workspace_startup_v);
  n("after sending mails", p.after_sending_mails);
  n("Check mail every", p.check_mail_every);
  n("Ask confirmation processing", p.ask_confirmation_processing);
  n("Ask confirmation processing_v", p.ask_confirmation_processing_v);
  n("Delete and go next", p.delete_and_go_next);
  n("Mark mail as read", p.mark_mail_as_read);
  n("Mark mail as read_v", p.mark_mail_as_read_v);
  n("toolbar mode", p.toolbar_mode);
  v.emplace_back("font_liste", Describe(p.font_liste));
  n("smart_sort", p.smart_sort);
  c("text color", p.text_color);
  c("background color", p.background_color);
  c("URL_http color", p.url_http_color);
  c("URL_ftp color", p.url_ftp_color);
  c("URL_mail color", p.url_mail_color);
  c("URL_file color", p.url_file_color);
  // The key is built in a temporary string. That is enough, as it lives until the call ends and
  // the lambda copies the text into the vector at once.
  for (int i = 0; i < 5; i++) c(("quoted color_" + std::to_string(i)).c_str(), p.quoted_color[i]);
  n("date_format", p.date_format);
  n("time_zone", p.time_zone);
  n("PrintingOptions:Headers", p.printingoptions_headers);
  v.emplace_back("quoting char", p.quoting_char.Text());
  n("colored text read", p.colored_text_read);
  n("line length", p.line_length);
  n("tab length", p.tab_length);
  n("text charset", p.text_charset);
  n("text encoding", long(p.text_encoding));
  n("text encoding 8bits headers", p.text_encoding_8bits_headers);
  n("enclosures encoding", long(p.enclosures_encoding));
  // Three entries for each slot: its charset code, its screen font and its printing font.
  for (int i = 0; i < Preferences::kCharsetSlots; i++) {
    n(("font:charset_" + std::to_string(i)).c_str(), long(p.font_charset[i]));
    v.emplace_back("font_" + std::to_string(i), Describe(p.font[i]));
    v.emplace_back("font_print_" + std::to_string(i), Describe(p.font_print[i]));
  }
  n("Address Field Format", p.address_field_format);
  n("DefaultStationery", p.defaultstationery);
  v.emplace_back("DefaultStationeryNom", p.defaultstationerynom.Text());
  n("no subject", p.no_subject);
  n("no body", p.no_body);
  n("deletion", p.deletion);
  n("wrong encoding", p.wrong_encoding);
  n("FieldDisplayedToMail", p.fielddisplayedtomail);
  n("FieldDisplayedCcMail", p.fielddisplayedccmail);
  n("FieldDisplayedBccMail", p.fielddisplayedbccmail);
  n("FieldDisplayedReplyToMail", p.fielddisplayedreplytomail);
  n("FieldDisplayedNewsgroupNews", p.fielddisplayednewsgroupnews);
  n("FieldDisplayedFollowUpToNews", p.fielddisplayedfollowuptonews);
  n("FieldDisplayedCcNews", p.fielddisplayedccnews);
  n("FieldDisplayedReplyToNews", p.fielddisplayedreplytonews);
  n("display formatting toolbar", p.display_formatting_toolbar);
  n("formatting:send_format", p.formatting_send_format);
  n("formatting:format", p.formatting_format);
  // Replying and Forwarding.
  n("include_headers_reply", p.include_headers_reply);
  v.emplace_back("reply phrase", p.reply_phrase.Text());
  n("alert reply sender/all", p.alert_reply_sender_all);
  n("alert reply sender/all_default", p.alert_reply_sender_all_default);
  n("add sender addressbook", p.add_sender_addressbook);
  v.emplace_back("add sender addressbook AB", p.add_sender_addressbook_ab.Text());
  n("close original message reply", p.close_original_message_reply);
  n("include sender message", p.include_sender_message);
  n("quote message", p.quote_message);
  n("quote empty lines", p.quote_empty_lines);
  n("include_headers_forward", p.include_headers_forward);
  v.emplace_back("forward phrase", p.forward_phrase.Text());
  n("close original message forward", p.close_original_message_forward);
  n("forward enclosures", p.forward_enclosures);
  n("quote message_forward", p.quote_message_forward);
  n("quote empty lines_forward", p.quote_empty_lines_forward);
  n("keep_priority", p.keep_priority);
  // Return Receipts and Labels.
  n("return_receipt:sending", p.return_receipt_sending);
  n("return_receipt:receiving_message", p.return_receipt_receiving_message);
  for (int i = 0; i < Preferences::kLabels; i++) {
    v.emplace_back("color label_" + std::to_string(i), p.color_label[i].Text());
    c(("color_" + std::to_string(i)).c_str(), p.color[i]);
  }
  // Disk Space.
  n("empty trash quitting", p.empty_trash_quitting);
  n("ask confirmation emptying", p.ask_confirmation_emptying);
  n("DiskSpace Move send mail", p.diskspace_move_send_mail);
  n("DiskSpace Move send mail Days", p.diskspace_move_send_mail_days);
  n("DiskSpace Newsgroup", p.diskspace_newsgroup);
  n("DiskSpace Newsgroup Days", p.diskspace_newsgroup_days);
  n("DiskSpace:delete_file", p.diskspace_delete_file);
  n("DiskSpace:delete_addon", p.diskspace_delete_addon);
  n("DiskSpace:delete_forward", p.diskspace_delete_forward);
  n("DiskSpace:delete_redirect", p.diskspace_delete_redirect);
  // Getting Attention.
  n("Notify Picture", p.notify_picture);
  v.emplace_back("Notify_Picture_file", p.notify_picture_file.Text());
  n("Notify Sound", p.notify_sound);
  v.emplace_back("Notify_Sound_file", p.notify_sound_file.Text());
  n("Notify Text", p.notify_text);
  v.emplace_back("Notify_Text_string", p.notify_text_string.Text());
  n("Notify Text_log", p.notify_text_log);
  v.emplace_back("Notify_Text_log_string", p.notify_text_log_string.Text());
  n("Notify Keyboard", p.notify_keyboard);
  n("Notify_deskbar", p.notify_deskbar);
  n("Attention:log_desactivate", p.attention_log_desactivate);
  n("Attention:log_redirect", p.attention_log_redirect);
  v.emplace_back("Attention:log_redirect_file", p.attention_log_redirect_file.Text());
  return v;
}

// Every key of the five pages set away from its factory value, within what
// the gadgets show unchanged.
void Populate(Preferences* p) {
  p->check_startup = 1;
  p->send_startup = 1;
  p->keep_last_position_size = 1;
  // The workspace number is stored only while this flag is on, so without it the 7 below would not
  // come through a transfer.
  p->workspace_startup = 1;
  p->workspace_startup_v = 7;
  p->after_sending_mails = 2;
  // The sign carries the check box: 25 means checking is on every 25, and -25 would mean that it
  // is off with 25 kept in the field.
  p->check_mail_every = 25;
  p->ask_confirmation_processing = 1;
  p->ask_confirmation_processing_v = 42;
  p->delete_and_go_next = 1;
  // Must be exactly 1, since a value such as 2 reads as off for this flag.
  p->mark_mail_as_read = 1;
  p->mark_mail_as_read_v = 9;
  p->toolbar_mode = 2;
  p->font_liste = MakeFont("Courier10 BT", "Bold", 13);
  p->smart_sort = 1;
  p->text_color = rgb_color{10, 20, 30, 255};
  p->background_color = rgb_color{240, 230, 220, 255};
  p->url_http_color = rgb_color{1, 2, 3, 255};
  p->url_ftp_color = rgb_color{4, 5, 6, 255};
  p->url_mail_color = rgb_color{7, 8, 9, 255};
  p->url_file_color = rgb_color{11, 12, 13, 255};
  // The channels change with the index, from 50,60,70 to 54,64,70, so two levels stored in each
  // other's place would be noticed.
  for (int i = 0; i < 5; i++) p->quoted_color[i] = rgb_color{uint8(50 + i), uint8(60 + i), 70, 255};
  p->date_format = 7;
  p->time_zone = 1;
  p->printingoptions_headers = 0;
  p->quoting_char = "| ";
  p->colored_text_read = 0;
  // Both lengths lie within what their fields accept. A line length of 85 would come back as 80,
  // and a tab length of 1 as 2.
  p->line_length = 72;
  p->tab_length = 6;
  // A charset that comes back from the file as it was stored. 'sjis' would not do here, as the
  // file gives it back as 'jis '.
  p->text_charset = 'koi8';
  p->text_encoding = 'coqp';
  p->text_encoding_8bits_headers = 1;
  p->enclosures_encoding = 'bhqx';
  // Sizes make the slots distinct: screen fonts grow from 9 and printing fonts shrink from 30.
  // Slot 0 gets Swis721 BT Bold 9 and Courier10 BT Italic 30, slot 1 Dutch801 Rm BT Roman 10 and
  // Courier10 BT Roman 29. The charset codes keep the values of the constructor.
  for (int i = 0; i < Preferences::kCharsetSlots; i++) {
    p->font[i] =
        MakeFont(i % 2 ? "Dutch801 Rm BT" : "Swis721 BT", i % 3 ? "Roman" : "Bold", float(9 + i));
    p->font_print[i] = MakeFont("Courier10 BT", i % 2 ? "Roman" : "Italic", float(30 - i));
  }
  p->address_field_format = 0;
  p->defaultstationery = 1;
  // Comes through a transfer if the pop-up offers a stationery of this name. With an empty pop-up
  // a store leaves the name in its target alone.
  p->defaultstationerynom = "Second";
  p->no_subject = 0;
  p->no_body = 0;
  p->deletion = 0;
  p->wrong_encoding = 0;
  p->fielddisplayedtomail = 0;
  p->fielddisplayedccmail = 0;
  p->fielddisplayedbccmail = 0;
  p->fielddisplayedreplytomail = 1;
  p->fielddisplayednewsgroupnews = 0;
  p->fielddisplayedfollowuptonews = 0;
  p->fielddisplayedccnews = 0;
  p->fielddisplayedreplytonews = 1;
  p->display_formatting_toolbar = 1;
  // One of the two sending choices that are enabled; 0 and 3 belong to disabled items. The format
  // 1 below is likewise an entry that can be chosen.
  p->formatting_send_format = 2;
  p->formatting_format = 1;
  p->include_headers_reply = 2;
  p->reply_phrase = "On %d, %n wrote:";
  p->alert_reply_sender_all = 1;
  p->alert_reply_sender_all_default = 0;
  p->add_sender_addressbook = 1;
  // The path of a book that SetUp adds. The picker ignores a name it does not know.
  p->add_sender_addressbook_ab = "Main Address Book/Friends";
  p->close_original_message_reply = 1;
  p->include_sender_message = 0;
  p->quote_message = 0;
  p->quote_empty_lines = 0;
  p->include_headers_forward = 1;
  p->forward_phrase = "Forwarded: %s";
  p->close_original_message_forward = 1;
  p->forward_enclosures = 0;
  p->quote_message_forward = 1;
  p->quote_empty_lines_forward = 0;
  p->keep_priority = 0;
  p->return_receipt_sending = 2;
  p->return_receipt_receiving_message = 1;
  // Label 3, for example, is "Label 21" with the colour 60,103,197, so a name or a colour stored
  // under the wrong index shows up.
  for (int i = 0; i < Preferences::kLabels; i++) {
    p->color_label[i] = ("Label " + std::to_string(i * 7)).c_str();
    p->color[i] = rgb_color{uint8(i * 20), uint8(100 + i), uint8(200 - i), 255};
  }
  p->empty_trash_quitting = 0;
  p->ask_confirmation_emptying = 0;
  p->diskspace_move_send_mail = 1;
  p->diskspace_move_send_mail_days = 45;
  p->diskspace_newsgroup = 1;
  p->diskspace_newsgroup_days = 12;
  p->diskspace_delete_file = 1;
  p->diskspace_delete_addon = 0;
  p->diskspace_delete_forward = 1;
  p->diskspace_delete_redirect = 1;
  // The notification flags are on because a text whose flag is off is stored empty.
  p->notify_picture = 1;
  p->notify_picture_file = "/boot/home/pictures/new mail.png";
  p->notify_sound = 1;
  p->notify_sound_file = "/boot/home/sounds/ding.wav";
  p->notify_text = 1;
  p->notify_text_string = "New mail!";
  p->notify_text_log = 1;
  p->notify_text_log_string = "mail came";
  p->notify_keyboard = 1;
  p->notify_deskbar = 1;
  p->attention_log_desactivate = 1;
  p->attention_log_redirect = 1;
  p->attention_log_redirect_file = "/boot/home/parlec.log";
}

// The size check comes first, as the loop indexes both lists by the length of the first. A
// difference is reported with the name of its key, and the loop goes on to show the others.
void ExpectSameValues(const Preferences& expected, const Preferences& actual) {
  auto a = PageValues(expected), b = PageValues(actual);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(a[i].second, b[i].second) << a[i].first;
}

// Gives each test a fresh window over fresh global lists, with a fixed clock and time zone. The
// base SetUp runs first and the base TearDown last, so the shell's own objects outlive what is
// built here.
class PrefsWindowTest : public ShellTest {
protected:
  BApplication* CreateApplication() override { return new CountingApp; }

  void SetUp() override {
    ShellTest::SetUp();
    // Pins the time zone, so the date samples do not depend on the machine that runs the tests.
    setenv("TZ", "UTC0", 1);
    tzset();
    // sample_clock is static and thus shared by every window; it is saved here and put back in
    // TearDown, so later tests get the real clock again. It has to be replaced before the window
    // is made, because the samples are built with the window.
    real_clock = ParlecPrefsWindow::sample_clock;
    ParlecPrefsWindow::sample_clock = []() -> time_t {
      return 1772636767;
    };  // 2026-03-04 15:06:07 UTC
    liste_stationery = new StationeryList;
    liste_addressbook = new AddressBookList;
    liste_addressbook->ajouter("Main Address Book", -1, 0, -1, false);
    liste_addressbook->ajouter("Friends", -1, 1, -1, false);
    on_quitte = false;
    preferences->demarrage();
    window = new ParlecPrefsWindow();
    // Has the window load its pages; the wait below makes sure that is done before the test's
    // first step.
    window->PostMessage('pval');
    ASSERT_TRUE(SyncLooper(window));
  }

  void TearDown() override {
    // Gives the folder its write permission back even if the test that removed it stopped halfway,
    // so that nothing after it meets a read-only folder.
    chmod(Real("/boot/home/config/settings/Vandoral/Parlec").c_str(), 0755);
    // Raised around the two Quit calls to mark that the application is ending, and lowered again
    // for the next test. Quit destroys its window, so neither needs an Unlock.
    on_quitte = true;
    if (window != nullptr && window->Lock()) window->Quit();
    if (labels != nullptr && labels->Lock()) labels->Quit();
    on_quitte = false;
    delete liste_stationery;
    liste_stationery = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    ParlecPrefsWindow::sample_clock = real_clock;
    unsetenv("TZ");
    tzset();
    ShellTest::TearDown();
  }

  // The cast holds because CreateApplication above makes a CountingApp.
  CountingApp* Counting() { return static_cast<CountingApp*>(App()); }

  // Runs `action` under the window's lock.
  void Gadgets(const std::function<void()>& action) {
    ASSERT_TRUE(window->Lock());
    action();
    window->Unlock();
  }

  // Posts a code as its gadget would and waits until it is handled.
  void Send(uint32 code) {
    window->PostMessage(code);
    // Waits for the posted code alone. Where the handler posts something further, as on closing,
    // the tests call SyncLooper once more.
    ASSERT_TRUE(SyncLooper(window));
  }

  // Changes the global list and nothing else; the pop-up learns of it when 'upst' arrives.
  void AddStationery(const char* name) {
    liste_stationery->AddItem(new StationeryData(name, nullptr));
  }

  // Makes the window and has the shell treat it, and no other, as a receiver of the
  // kReceiverSaisieFilter kind. Without the registration the 'upla' broadcasts would not be
  // counted.
  void WatchLabels() {
    labels = new LabelsWindow();
    set_receiver_test(kReceiverSaisieFilter,
                      [this](BWindow* w) { return w == static_cast<BWindow*>(labels); });
  }

  // What the file holds now.
  std::unique_ptr<Preferences> Stored() {
    // Reads into a fresh object, so the result tells what is on disk whatever the global
    // preferences hold.
    auto stored = std::make_unique<Preferences>();
    stored->lire();
    return stored;
  }

  ParlecPrefsWindow* window = nullptr;
  // Stays null unless a test calls WatchLabels; TearDown checks for that.
  LabelsWindow* labels = nullptr;
  time_t (*real_clock)() = nullptr;
};

TEST_F(PrefsWindowTest, PageListShowsOnePageAtATime) {
  const char* const entries[12] = {"General",    "Mail Display", "Read Mail",
                                   "Write Mail", "Formatting",   "Replying",
                                   "Forwarding", "MimeTypes",    "Return Receipts",
                                   "Labels",     "Disk Space",   "Getting Attention"};
  Gadgets([&] {
    PrefsListView* list = window->liste;
    ASSERT_EQ(12, list->CountItems());
    for (int32 i = 0; i < 12; i++) {
      auto* item = static_cast<PrefsListItem*>(list->ItemAt(i));
      EXPECT_STREQ(entries[i], item->label);
      // The height of the text plus 8, but at least 24: a text 12 high gives 20 and so 24, while
      // one 20 high gives 28.
      EXPECT_EQ(item->text_height + 8 < 24 ? 24 : int32(item->text_height + 8), item->Height());
      // Page 0 is the one visible at the start, in line with the selection checked further down.
      EXPECT_EQ(i != 0, list->pages[i]->IsHidden()) << i;
    }
    // The label of a page need not be its entry in the list: the entry reads "Read Mail", the page
    // "Read".
    EXPECT_STREQ("Read", list->pages[2]->Label());
    EXPECT_EQ(0, list->CurrentSelection());
    // Goes forward, to the last page and back again. All twelve pages are checked after each step,
    // so a page left visible by the previous one is caught.
    for (int32 page : {3, 11, 1}) {
      list->Select(page, true);
      for (int32 i = 0; i < 12; i++)
        EXPECT_EQ(i != page, list->pages[i]->IsHidden()) << page << " " << i;
    }
    EXPECT_FALSE(list->MouseMoved(QVPoint<int32>(10, 5), 0, nullptr));
    QVPoint<int32> min = list->MinSize(), max = list->MaxSize();
    EXPECT_GE(min.x, 100);
    EXPECT_GE(min.y, 300);
    // Equal least and greatest width keep the list from being stretched sideways; it can grow in
    // height.
    EXPECT_EQ(min.x, max.x);
    EXPECT_EQ(60000, max.y);
  });
}

TEST_F(PrefsWindowTest, EveryKeyRoundTripsThroughWindowObjectAndFile) {
  AddStationery("First");
  AddStationery("Second");
  // The pop-up must offer "Second" before the load, or the name set by Populate could not be
  // selected and stored back.
  Send('upst');
  Preferences source;
  Populate(&source);
  window->valeurs(true, &source, false);
  Preferences target;
  // The target starts with its constructor's values, and Populate chose others, so a key that the
  // transfer forgets stands out as a difference.
  window->valeurs(false, &target, false);
  ExpectSameValues(source, target);

  // window → global preferences → file → fresh object → window → object
  window->valeurs(true, &source, false);
  // A null object means the global preferences, which ecrire then writes to the file.
  window->valeurs(false, nullptr, false);
  ASSERT_EQ(B_OK, preferences->ecrire());
  std::unique_ptr<Preferences> read = Stored();
  ExpectSameValues(source, *read);
  window->valeurs(true, read.get(), false);
  // The last leg loads what was read from the file, so values that the file changes into something
  // the gadgets cannot show would be lost here.
  Preferences again;
  window->valeurs(false, &again, false);
  ExpectSameValues(source, again);
}

TEST_F(PrefsWindowTest, TransferNormalisesWhatTheGadgetsCannotShow) {
  // One row is one transfer: load goes into the gadgets, edit changes them, before prepares the
  // object stored into, and value picks the key to compare. All but value may be null. Values are
  // widened to long so that flags, numbers and four-character codes fit one column.
  struct Case {
    const char* what;
    std::function<void(Preferences*)> load;        // set in the object loaded
    std::function<void(ParlecPrefsWindow*)> edit;  // the user's edit, may be null
    std::function<void(Preferences*)> before;      // set in the object stored into
    std::function<long(const Preferences&)> value;
    long expected;
  };
  // Three rules recur. Numbers are held within their field's range, as 85 becomes 80. An unknown
  // choice mostly leaves the gadget as it was, so the expected value is the one from Populate. The
  // period joins box and number: -15 shows as off with 15, turning the box on stores 15, and 0
  // comes back as -1, off with 1.
  const Case cases[] = {
      {"period -15 shows off with 15 and stores -15",
       [](Preferences* p) { p->check_mail_every = -15; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.check_mail_every); }, -15},
      {"period -15 turned on stores 15", [](Preferences* p) { p->check_mail_every = -15; },
       [](ParlecPrefsWindow* w) { w->check_every_box->SetValue(true); }, nullptr,
       [](const Preferences& p) { return long(p.check_mail_every); }, 15},
      {"period off with 1 stores -1", [](Preferences* p) { p->check_mail_every = 1; },
       [](ParlecPrefsWindow* w) { w->check_every_box->SetValue(false); }, nullptr,
       [](const Preferences& p) { return long(p.check_mail_every); }, -1},
      {"period 0 comes back -1", [](Preferences* p) { p->check_mail_every = 0; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.check_mail_every); }, -1},
      {"workspace kept while its box is off",
       [](Preferences* p) { p->workspace_startup = 0, p->workspace_startup_v = 5; }, nullptr,
       [](Preferences* p) { p->workspace_startup_v = 9; },
       [](const Preferences& p) { return long(p.workspace_startup_v); }, 9},
      {"workspace 16 stored while on",
       [](Preferences* p) { p->workspace_startup = 1, p->workspace_startup_v = 16; }, nullptr,
       [](Preferences* p) { p->workspace_startup_v = 9; },
       [](const Preferences& p) { return long(p.workspace_startup_v); }, 16},
      {"a stored workspace 0 shows as 1",
       [](Preferences* p) { p->workspace_startup = 1, p->workspace_startup_v = 0; }, nullptr,
       nullptr, [](const Preferences& p) { return long(p.workspace_startup_v); }, 1},
      {"'==1' flag: 2 reads off", [](Preferences* p) { p->check_startup = 2; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.check_startup); }, 0},
      {"'==1' flag: mark read 2 reads off", [](Preferences* p) { p->mark_mail_as_read = 2; },
       nullptr, nullptr, [](const Preferences& p) { return long(p.mark_mail_as_read); }, 0},
      {"'!=0' flag: smart sort 2 reads on", [](Preferences* p) { p->smart_sort = 2; }, nullptr,
       nullptr, [](const Preferences& p) { return long(p.smart_sort); }, 1},
      {"'!=0' flag: workspace -3 reads on", [](Preferences* p) { p->workspace_startup = -3; },
       nullptr, nullptr, [](const Preferences& p) { return long(p.workspace_startup); }, 1},
      {"7.9 stored as 7", nullptr,
       [](ParlecPrefsWindow* w) { w->confirmation_value->SetValue(7.9f); }, nullptr,
       [](const Preferences& p) { return long(p.ask_confirmation_processing_v); }, 7},
      {"12.9 stored as 12", nullptr,
       [](ParlecPrefsWindow* w) { w->mark_read_value->SetValue(12.9f); }, nullptr,
       [](const Preferences& p) { return long(p.mark_mail_as_read_v); }, 12},
      {"line length 85 becomes 80", [](Preferences* p) { p->line_length = 85; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.line_length); }, 80},
      {"tab length 1 becomes 2", [](Preferences* p) { p->tab_length = 1; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.tab_length); }, 2},
      {"tool bar mode 3 keeps the previous choice", [](Preferences* p) { p->toolbar_mode = 3; },
       nullptr, nullptr, [](const Preferences& p) { return long(p.toolbar_mode); }, 2},
      {"date format 10 keeps the previous choice", [](Preferences* p) { p->date_format = 10; },
       nullptr, nullptr, [](const Preferences& p) { return long(p.date_format); }, 7},
      {"address format 3 keeps the previous choice",
       [](Preferences* p) { p->address_field_format = 3; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.address_field_format); }, 0},
      {"an unknown encoding keeps the previous choice",
       [](Preferences* p) { p->text_encoding = 'xxxx'; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.text_encoding); }, long('coqp')},
      {"an unknown charset shows the first entry", [](Preferences* p) { p->text_charset = 'zzzz'; },
       nullptr, nullptr, [](const Preferences& p) { return long(p.text_charset); }, long('usas')},
      {"'sjis' is stored back as 'sjis'", [](Preferences* p) { p->text_charset = 'sjis'; }, nullptr,
       nullptr, [](const Preferences& p) { return long(p.text_charset); }, long('sjis')},
      {"'jis ' is stored as 'sjis'", [](Preferences* p) { p->text_charset = 'jis '; }, nullptr,
       nullptr, [](const Preferences& p) { return long(p.text_charset); }, long('sjis')},
      {"headers 5 keeps the previous radio", [](Preferences* p) { p->printingoptions_headers = 5; },
       nullptr, nullptr, [](const Preferences& p) { return long(p.printingoptions_headers); }, 0},
      {"send format 0 shown on the disabled item",
       [](Preferences* p) { p->formatting_send_format = 0; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.formatting_send_format); }, 0},
      {"send format 3 shown on the disabled item",
       [](Preferences* p) { p->formatting_send_format = 3; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.formatting_send_format); }, 3},
      {"send format 9 keeps the previous item",
       [](Preferences* p) { p->formatting_send_format = 9; }, nullptr, nullptr,
       [](const Preferences& p) { return long(p.formatting_send_format); }, 2},
      {"markup 0 shown on the disabled entry", [](Preferences* p) { p->formatting_format = 0; },
       nullptr, nullptr, [](const Preferences& p) { return long(p.formatting_format); }, 0},
  };
  for (const Case& c : cases) {
    // The gadgets first show a populated object, so that "previous" is
    // known: tool bar 2, date format 7, address 0, encoding 'coqp', send 2.
    Preferences first;
    Populate(&first);
    window->valeurs(true, &first, false);
    Preferences loaded;
    // Starts from the same populated values, so the key set by the case is the one thing that
    // differs from the first load.
    Populate(&loaded);
    if (c.load) c.load(&loaded);
    window->valeurs(true, &loaded, false);
    // Edits touch live gadgets and so run under the window's lock. The transfers around them are
    // called without it.
    if (c.edit) Gadgets([&] { c.edit(window); });
    Preferences stored;
    // Needed where the store must leave a key alone: with the workspace box off, the 9 put here
    // has to survive, and the loaded 5 must not replace it.
    if (c.before) c.before(&stored);
    window->valeurs(false, &stored, false);
    EXPECT_EQ(c.expected, c.value(stored)) << c.what;
  }
}

TEST_F(PrefsWindowTest, JisEntryReadsBackFromTheFileAsJis) {
  Preferences loaded;
  // The gadget side knows this charset as 'sjis' and the file side as 'jis '. The test follows it
  // through both and expects the same menu entry, 8, each time.
  loaded.text_charset = 'sjis';
  window->valeurs(true, &loaded, false);
  Gadgets([&] { EXPECT_EQ(8, window->text_charset->CurrentSelection()); });
  window->valeurs(false, nullptr, false);
  ASSERT_EQ(B_OK, preferences->ecrire());
  // The store put 'sjis' into the object, and reading the file gives the other code.
  EXPECT_EQ(int32('jis '), Stored()->text_charset);
  std::unique_ptr<Preferences> read = Stored();
  window->valeurs(true, read.get(), false);
  Gadgets([&] { EXPECT_EQ(8, window->text_charset->CurrentSelection()); });
}

TEST_F(PrefsWindowTest, ASecondThreadWaitsForTheStore) {
  // While another thread holds the object, a store cannot change it.
  Gadgets([&] { window->smart_sort->SetValue(true); });
  // The test's thread takes the lock before posting, so the store that 'appy' starts has to wait
  // on the window's thread.
  preferences->Lock();
  window->PostMessage('appy');
  // Waits until the window's own thread holds the window's lock, which means it is busy with a
  // message. SyncLooper would not do here: it would wait for a handler that cannot end before the
  // Unlock below.
  ASSERT_TRUE(WaitForCondition([&] { return window->LockingThread() == window->Thread(); }));
  EXPECT_EQ(0, preferences->smart_sort);
  preferences->Unlock();
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(1, preferences->smart_sort);

  // And the store holds it for its whole run: a second thread taking the
  // lock in the middle sees either nothing or everything.
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      preferences->Lock();
      // Each round stores opposite values into these two keys, and the factory values 1 and 0 are
      // opposite as well. So no_subject is 0 exactly when the other is 1; anything else means the
      // reader saw half a store.
      if ((preferences->no_subject == 0) != (preferences->fielddisplayedreplytonews == 1)) torn++;
      preferences->Unlock();
    }
  });
  // flip changes from round to round, so every store alters both keys and the reader has something
  // to catch.
  for (int round = 0; round < 20; round++) {
    Gadgets([&] {
      bool flip = round % 2 == 0;
      window->no_subject->SetValue(!flip);
      window->news_reply_to->SetValue(flip);
    });
    window->valeurs(false, nullptr, false);
  }
  // Ends the reader's loop. The join before the check makes sure that its last look is counted.
  done = true;
  reader.join();
  EXPECT_EQ(0, torn.load());
}

TEST_F(PrefsWindowTest, ButtonsStoreOnlyOnApplyAndOk) {
  WatchLabels();
  // Factory settings change the gadgets only.
  Preferences populated;
  Populate(&populated);
  window->valeurs(true, &populated, false);
  // Puts the populated values into the global object, and the next step into the file, so a button
  // that stored by mistake would visibly change one of them.
  window->valeurs(false, nullptr, false);
  ASSERT_EQ(B_OK, preferences->ecrire());
  Send('fact');
  Gadgets([&] {
    EXPECT_FALSE(window->smart_sort->Value());
    // The populated value was 2, so 1 shows that the factory settings reached the gadgets.
    EXPECT_EQ(1, window->after_sending->CurrentSelection());
    EXPECT_FALSE(window->check_every_value->IsEnabled());
    EXPECT_EQ(Describe(MakeFont("Haru Tohaba", "Regular", 11)),
              Describe(*window->screen_font->Value()));
    for (const auto& entry : window->fonts)
      EXPECT_EQ(Describe(MakeFont("Haru Tohaba", "Regular", 11)), Describe(entry.screen));
  });
  // Memory and file are checked separately, since a store could reach one without the other.
  EXPECT_EQ(1, preferences->smart_sort);
  EXPECT_EQ(1, Stored()->smart_sort);

  // Cancel and the close box store nothing and hide the window.
  window->Show();
  Gadgets([&] { window->smart_sort->SetValue(false); });
  Send('caad');
  // Send waited for the button's code; this lets whatever its handler posted be handled too,
  // before the window is expected to be hidden.
  ASSERT_TRUE(SyncLooper(window));
  // Closing hides the window and does not destroy it, so the test can go on using the same
  // pointer.
  EXPECT_TRUE(window->IsHidden());
  EXPECT_EQ(1, preferences->smart_sort);
  window->Show();
  Gadgets([&] {
    EXPECT_TRUE(window->smart_sort->Value());  // showing again reloads
    // The flag tells a closing by OK from the others, and must still be down after Cancel.
    EXPECT_FALSE(window->ok);
    window->smart_sort->SetValue(false);
  });
  // The close box sends B_QUIT_REQUESTED, so this takes the same way as a click on it.
  Send(B_QUIT_REQUESTED);
  EXPECT_EQ(1, preferences->smart_sort);
  // Neither the factory settings, Cancel nor the close box may have announced a change.
  EXPECT_EQ(0, Counting()->brpf.load());

  // Apply twice writes twice, with two notices of each kind.
  window->Show();
  Gadgets([&] { window->smart_sort->SetValue(false); });
  Send('appy');
  EXPECT_EQ(0, Stored()->smart_sort);
  Gadgets([&] { window->line_length->SetValue(61); });
  Send('appy');
  EXPECT_EQ(61, Stored()->line_length);
  EXPECT_FALSE(window->IsHidden());
  // The notices are counted on two other threads, so the test waits for the numbers and does not
  // read them at once.
  ASSERT_TRUE(WaitForCondition([&] { return Counting()->brpf == 2 && labels->upla == 2; }));

  // OK stores when the window closes.
  Gadgets([&] { window->tab_length->SetValue(7); });
  Send('okad');
  // The store belongs to the closing, not to the button's code, so the closing must be over before
  // the values are checked.
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_TRUE(window->IsHidden());
  EXPECT_EQ(7, preferences->tab_length);
  EXPECT_EQ(7, Stored()->tab_length);
  ASSERT_TRUE(WaitForCondition([&] { return Counting()->brpf == 3 && labels->upla == 3; }));

  // While the application quits, the window agrees and stores nothing.
  window->Show();
  Gadgets([&] {
    window->tab_length->SetValue(3);
    // Sets the flag as OK would, and then the quitting state. QuitRequested must agree to close
    // and still ignore the flag, so the 3 in the gadget is never stored. Both are lowered again
    // before the lock is released.
    window->ok = true;
    on_quitte = true;
    EXPECT_TRUE(window->QuitRequested());
    on_quitte = false;
    window->ok = false;
  });
  EXPECT_EQ(7, preferences->tab_length);
  EXPECT_EQ(7, Stored()->tab_length);
}

TEST_F(PrefsWindowTest, AnUnwritableSettingsFolderIsToldAndTheValuesStayApplied) {
  // Writes a file with the present values first, so the end of the test has something to compare
  // with: ">" and 4.
  window->valeurs(false, nullptr, false);
  ASSERT_EQ(B_OK, preferences->ecrire());
  std::string folder = Real("/boot/home/config/settings/Vandoral/Parlec");
  // Without write permission on the folder no file can be created or replaced in it.
  ASSERT_EQ(0, chmod(folder.c_str(), 0555));
  AlertScript alerts;
  // Has to be in place before 'appy', as the failed write raises its alert while that message is
  // handled.
  alerts.Expect("ParlecPrefs", 0);
  Gadgets([&] {
    window->quoting_char->SetText("#");
    window->tab_length->SetValue(5);
  });
  Send('appy');
  // The notice goes out even though the file could not be written, because the values in memory
  // did change.
  ASSERT_TRUE(WaitForCondition([&] { return Counting()->brpf == 1; }));
  EXPECT_STREQ("#", preferences->quoting_char.Text());
  Gadgets([&] {
    EXPECT_STREQ("#", window->quoting_char->Text());
    EXPECT_EQ(5, int(window->tab_length->Value()));
  });
  // Permission comes back before the file is read. The file must still hold the old values, while
  // memory and gadgets keep "#" and 5.
  chmod(folder.c_str(), 0755);
  EXPECT_STREQ(">", Stored()->quoting_char.Text());
  EXPECT_EQ(4, Stored()->tab_length);
}

TEST_F(PrefsWindowTest, GeneralBoxesEnableTheirFields) {
  // Each row ties the code that a box sends to the box and to the field that it enables. Pointers
  // to members let one loop test all four pairs.
  struct Case {
    uint32 code;
    ParlecCheckBox* ParlecPrefsWindow::*box;
    QVSpinBox* ParlecPrefsWindow::*field;
  } const cases[] = {
      {'sewk', &ParlecPrefsWindow::workspace_box, &ParlecPrefsWindow::workspace_value},
      {'CHEV', &ParlecPrefsWindow::check_every_box, &ParlecPrefsWindow::check_every_value},
      {'ascp', &ParlecPrefsWindow::confirmation_box, &ParlecPrefsWindow::confirmation_value},
      {'maar', &ParlecPrefsWindow::mark_read_box, &ParlecPrefsWindow::mark_read_value},
  };
  // The factory settings: every field disabled, at its value.
  Gadgets([&] {
    EXPECT_EQ(1, int(window->workspace_value->Value()));
    EXPECT_EQ(1, int(window->check_every_value->Value()));
    EXPECT_EQ(10, int(window->confirmation_value->Value()));
    EXPECT_EQ(1, int(window->mark_read_value->Value()));
    EXPECT_EQ(0, window->toolbar_mode->CurrentSelection());
  });
  for (const Case& c : cases) {
    // Starts with on, because the fields are disabled in the factory settings, and comes back to
    // it to show that the rule works repeatedly.
    for (bool on : {true, false, true}) {
      Gadgets([&] {
        (window->*c.box)->SetValue(on);
        // The box has changed but its code has not been sent, so the field must still be in the
        // opposite state: disabled after switching on, enabled after switching off.
        EXPECT_EQ(!on, (window->*c.field)->IsEnabled());  // nothing until the box says so
      });
      Send(c.code);
      Gadgets([&] { EXPECT_EQ(on, (window->*c.field)->IsEnabled()); });
    }
  }
  // Loading applies the same rule.
  Preferences p;
  p.workspace_startup = 1;
  p.check_mail_every = 20;
  // This flag counts as on at exactly 1, so 2 leaves its field disabled while the other three are
  // enabled.
  p.ask_confirmation_processing = 2;
  p.mark_mail_as_read = 1;
  window->valeurs(true, &p, false);
  Gadgets([&] {
    EXPECT_TRUE(window->workspace_value->IsEnabled());
    EXPECT_TRUE(window->check_every_value->IsEnabled());
    EXPECT_FALSE(window->confirmation_value->IsEnabled());
    EXPECT_TRUE(window->mark_read_value->IsEnabled());
  });
}

TEST_F(PrefsWindowTest, MailDisplayShowsTenDateSamplesAndItsDefaults) {
  // The fixed clock is 15:06:07 UTC, and the samples show it an hour back, 14:06:07. In a TZ text
  // a positive number lies west of Greenwich: EST5 takes five hours off and gives 09:06:07, JST-9
  // adds nine and gives 23:06:07, still on the Wednesday.
  struct Case {
    const char* zone;
    const char* first;
    const char* fourth;
    const char* fifth;
  } const cases[] = {
      // The samples show the clock an hour back, in the zone's offset.
      {"UTC0", "Wednesday, March 04 2026, 14:06:07", "Mar 04 14:06", "Mar 04 14:06:07"},
      {"EST5", "Wednesday, March 04 2026, 09:06:07", "Mar 04 09:06", "Mar 04 09:06:07"},
      {"JST-9", "Wednesday, March 04 2026, 23:06:07", "Mar 04 23:06", "Mar 04 23:06:07"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    // The samples are made with the window, so the zone has to be set first and each case needs a
    // window of its own.
    ParlecPrefsWindow* other = new ParlecPrefsWindow();
    ASSERT_TRUE(other->Lock());
    ASSERT_EQ(10, other->date_format->CountLabels());
    char text[256];
    ASSERT_TRUE(other->date_format->GetLabel(0, text));
    EXPECT_STREQ(c.first, text) << c.zone;
    // Labels count from 0, so the members fourth and fifth stand for the labels 4 and 5.
    ASSERT_TRUE(other->date_format->GetLabel(4, text));
    EXPECT_STREQ(c.fourth, text) << c.zone;
    ASSERT_TRUE(other->date_format->GetLabel(5, text));
    EXPECT_STREQ(c.fifth, text) << c.zone;
    on_quitte = true;
    // Quit destroys this extra window while its lock is held, so there is no Unlock.
    other->Quit();
    on_quitte = false;
  }
  Gadgets([&] {
    EXPECT_EQ(Describe(MakeFont("Swis721 BT", "Roman", 11)), Describe(*window->list_font->Value()));
    EXPECT_FALSE(window->smart_sort->Value());
    EXPECT_TRUE(Same(rgb_color{0, 0, 0, 255}, window->text_color->Color().RGBColor()));
    EXPECT_TRUE(Same(rgb_color{255, 255, 255, 255}, window->background_color->Color().RGBColor()));
    for (QVColorField* link :
         {window->http_color, window->ftp_color, window->mail_color, window->file_color})
      EXPECT_TRUE(Same(rgb_color{255, 0, 0, 255}, link->Color().RGBColor()));
    for (QVColorField* quote : window->quoted_color)
      EXPECT_TRUE(Same(rgb_color{0, 0, 255, 255}, quote->Color().RGBColor()));
    EXPECT_EQ(0, window->date_format->CurrentSelection());
    EXPECT_EQ(0, window->time_zone->CurrentSelection());
    EXPECT_EQ(2, window->print_headers->Value(nullptr));
  });
  // Eleven colour fields, each to its own key.
  Preferences p;
  Populate(&p);
  window->valeurs(true, &p, false);
  Preferences stored;
  window->valeurs(false, &stored, false);
  EXPECT_TRUE(Same(p.url_ftp_color, stored.url_ftp_color));
  EXPECT_TRUE(Same(p.quoted_color[4], stored.quoted_color[4]));
  EXPECT_EQ(0, stored.printingoptions_headers);
}

TEST_F(PrefsWindowTest, ReadPageCharsetMenuAndEncodings) {
  Gadgets([&] {
    for (ParlecCycle* menu : {window->text_charset, window->font_charset}) {
      // The 35 entries are 24 charsets and 11 separators, and the 24 match the number of font
      // slots. The index of an entry is therefore not the index of its slot once a separator has
      // come before it.
      ASSERT_EQ(35, menu->CountLabels());
      int separators = 0;
      for (int32 i = 0; i < 35; i++) {
        char text[256];
        ASSERT_TRUE(menu->GetLabel(i, text));
        // The separators are the disabled entries, so a user cannot choose one; their text is
        // checked as well.
        if (menu->LabelDisabled(i)) {
          separators++;
          EXPECT_STREQ("--------------", text);
        }
      }
      EXPECT_EQ(11, separators);
      char text[256];
      menu->GetLabel(8, text);
      EXPECT_STREQ("Japanese (JIS)", text);
      menu->GetLabel(34, text);
      EXPECT_STREQ("DOS-866", text);
    }
  });
  // The two menus have their own order: 'ba64' is entry 2 for text and entry 1 for enclosures. The
  // three rows together cover entries 0 to 2 of both, in both directions.
  struct Case {
    uint32 text, enclosure;
    int32 text_index, enclosure_index;
  } const cases[] = {{'7bit', 'uuen', 0, 0}, {'coqp', 'ba64', 1, 1}, {'ba64', 'bhqx', 2, 2}};
  for (const Case& c : cases) {
    Preferences p;
    p.text_encoding = c.text;
    p.enclosures_encoding = c.enclosure;
    window->valeurs(true, &p, false);
    Gadgets([&] {
      EXPECT_EQ(c.text_index, window->text_encoding->CurrentSelection());
      EXPECT_EQ(c.enclosure_index, window->enclosures_encoding->CurrentSelection());
    });
    Preferences stored;
    window->valeurs(false, &stored, false);
    EXPECT_EQ(c.text, stored.text_encoding);
    EXPECT_EQ(c.enclosure, stored.enclosures_encoding);
  }
}

TEST_F(PrefsWindowTest, ReadPageFontEditorSavesOnACharsetChangeOnly) {
  const std::string plain = Describe(MakeFont("Haru Tohaba", "Regular", 11));
  // Differs from the default font in family, style and size, so a mix-up between slots cannot go
  // unnoticed.
  const BFont edited = MakeFont("Courier10 BT", "Bold", 15);
  // Loaded: the fonts of the text charset, and the pop-up names it.
  Gadgets([&] {
    // current_font_charset counts menu entries, separators included, and remembers whose fonts the
    // two font gadgets show.
    EXPECT_EQ(1, window->current_font_charset);
    EXPECT_EQ(1, window->font_charset->CurrentSelection());
    EXPECT_EQ(plain, Describe(*window->screen_font->Value()));
    window->screen_font->SetValue(&edited, true);
    // Moves the pop-up alone. The fonts change places when 'smcp' arrives: the handler keeps what
    // is shown in the slot of the old entry, then shows the fonts of the new one.
    window->font_charset->SetCurrentSelection(16);
  });
  Send('smcp');
  Gadgets([&] {
    EXPECT_EQ(16, window->current_font_charset);
    EXPECT_EQ(plain, Describe(*window->screen_font->Value()));
    EXPECT_EQ(Describe(edited), Describe(window->fonts[1].screen));
    window->font_charset->SetCurrentSelection(1);
  });
  Send('smcp');
  // Going back shows the edit again, so it was kept in the window although nothing has been stored
  // yet.
  Gadgets([&] { EXPECT_EQ(Describe(edited), Describe(*window->screen_font->Value())); });

  // The JIS entry edits the 'sjis' slot.
  Gadgets([&] { window->font_charset->SetCurrentSelection(8); });
  Send('smcp');
  Gadgets([&] {
    // The other tests of this editor change the screen font; this one proves that the printing
    // font is saved too.
    window->printer_font->SetValue(&edited, true);
    window->font_charset->SetCurrentSelection(0);
  });
  Send('smcp');
  // Entry 8 has two separators before it, which makes it slot 6.
  Gadgets([&] { EXPECT_EQ(Describe(edited), Describe(window->fonts[6].printer)); });

  // A reload drops the edits and saves nothing of what was shown.
  Gadgets([&] { window->screen_font->SetValue(&edited, true); });
  // Showing the window loads it from the preferences. The edit in the font gadget must not be
  // saved into a slot first, or it would survive the reload.
  window->Show();
  Gadgets([&] {
    for (const auto& entry : window->fonts) {
      EXPECT_EQ(plain, Describe(entry.screen));
      EXPECT_EQ(plain, Describe(entry.printer));
    }
    EXPECT_EQ(plain, Describe(*window->screen_font->Value()));
  });

  // A store keeps what is shown, then shows US-ASCII with the pop-up on it.
  Gadgets([&] { window->screen_font->SetValue(&edited, true); });
  Preferences stored;
  window->valeurs(false, &stored, false);
  // The edit was never followed by a charset change, so the store itself has to collect the fonts
  // on show. They belong to entry 1, and slot 0 must stay as it was.
  EXPECT_EQ(Describe(edited), Describe(stored.font[1]));
  EXPECT_EQ(plain, Describe(stored.font[0]));
  Gadgets([&] {
    // The gadget and the remembered entry move together. If one lagged behind, the next change of
    // charset would save the fonts into the wrong slot.
    EXPECT_EQ(0, window->current_font_charset);
    EXPECT_EQ(0, window->font_charset->CurrentSelection());
  });
  // With the defaults, OK without a touch leaves all 24 entries as stored.
  window->Show();
  Preferences untouched;
  window->valeurs(false, &untouched, false);
  for (int i = 0; i < 24; i++) {
    EXPECT_EQ(preferences->font_charset[i], untouched.font_charset[i]);
    EXPECT_EQ(Describe(preferences->font[i]), Describe(untouched.font[i]));
    EXPECT_EQ(Describe(preferences->font_print[i]), Describe(untouched.font_print[i]));
  }
}

TEST_F(PrefsWindowTest, StationeryPopUpFollowsTheBoxAndTheList) {
  // No stationery: disabled whatever the box says.
  Gadgets([&] { window->default_stationery->SetValue(true); });
  // Two conditions have to hold for the pop-up to be enabled: the box is on and there is a
  // stationery to choose. Here the second one fails.
  Send('sust');
  Gadgets([&] { EXPECT_FALSE(window->stationery->IsEnabled()); });
  Preferences p;
  p.defaultstationery = 1;
  p.defaultstationerynom = "Kept";
  window->valeurs(true, &p, false);
  Gadgets([&] { EXPECT_FALSE(window->stationery->IsEnabled()); });
  // An empty pop-up leaves the stored name alone.
  Preferences stored;
  // Filled in beforehand, so the check can tell a name left alone from one overwritten with an
  // empty text. The flag is stored regardless.
  stored.defaultstationerynom = "Kept";
  window->valeurs(false, &stored, false);
  EXPECT_STREQ("Kept", stored.defaultstationerynom.Text());
  EXPECT_EQ(1, stored.defaultstationery);

  // Stationery arrives: the pop-up lists it and follows the box.
  AddStationery("Alpha");
  AddStationery("Beta");
  AddStationery("Gamma");
  Send('upst');
  Gadgets([&] {
    EXPECT_EQ(3, window->stationery->CountLabels());
    // Enabled at once, because the load above had switched the box on.
    EXPECT_TRUE(window->stationery->IsEnabled());
    window->default_stationery->SetValue(false);
  });
  Send('sust');
  Gadgets([&] {
    EXPECT_FALSE(window->stationery->IsEnabled());
    window->default_stationery->SetValue(true);
  });
  Send('sust');
  Gadgets([&] {
    EXPECT_TRUE(window->stationery->IsEnabled());
    window->stationery->SetCurrentSelection("Gamma");
  });
  // A refill keeps the chosen name while it is there.
  delete static_cast<StationeryData*>(liste_stationery->RemoveItem(int32(0)));
  Send('upst');
  Gadgets([&] {
    char name[256];
    ASSERT_TRUE(window->stationery->GetLabel(window->stationery->CurrentSelection(), name));
    EXPECT_STREQ("Gamma", name);
  });
  // Loading a name selects it; the store writes it back with the flag.
  p.defaultstationerynom = "Beta";
  window->valeurs(true, &p, false);
  window->valeurs(false, &stored, false);
  EXPECT_STREQ("Beta", stored.defaultstationerynom.Text());
  // The last one goes: the pop-up is empty and disabled again.
  liste_stationery->MakeEmpty(true);
  Send('upst');
  Gadgets([&] {
    EXPECT_EQ(0, window->stationery->CountLabels());
    EXPECT_FALSE(window->stationery->IsEnabled());
  });
  window->valeurs(false, &stored, false);
  // "Beta" comes from the store before, and the empty pop-up must not erase it.
  EXPECT_STREQ("Beta", stored.defaultstationerynom.Text());
}

TEST_F(PrefsWindowTest, WriteMailDefaultsAndHiddenNewsBoxes) {
  Gadgets([&] {
    EXPECT_EQ(2, window->address_format->CurrentSelection());
    EXPECT_FALSE(window->default_stationery->Value());
    for (ParlecCheckBox* box :
         {window->no_subject, window->no_body, window->deletion, window->wrong_encoding,
          window->mail_to, window->mail_cc, window->mail_bcc})
      EXPECT_TRUE(box->Value());
    EXPECT_FALSE(window->mail_reply_to->Value());
    // The boxes for news have no direct handle to their group here, so it is reached through the
    // parent of one of them. The null check guards the use after it.
    auto* news = dynamic_cast<QVGroup*>(window->news_newsgroup->Parent());
    ASSERT_NE(nullptr, news);
    EXPECT_TRUE(news->IsHidden());
  });
  Preferences p;
  Populate(&p);
  p.defaultstationerynom = "";
  window->valeurs(true, &p, false);
  // The factory settings have to reach the hidden boxes too, since those are stored along with the
  // visible ones.
  Send('fact');
  Preferences stored;
  // Gives the four news keys 0, 0, 0 and 1, the opposite of what is expected below, so each check
  // proves that the store wrote its key.
  Populate(&stored);
  window->valeurs(false, &stored, false);
  EXPECT_EQ(1, stored.fielddisplayednewsgroupnews);
  EXPECT_EQ(1, stored.fielddisplayedfollowuptonews);
  EXPECT_EQ(1, stored.fielddisplayedccnews);
  EXPECT_EQ(0, stored.fielddisplayedreplytonews);
}

TEST_F(PrefsWindowTest, FormattingDisabledChoicesAreShownButNeverChosen) {
  Gadgets([&] {
    // A disabled choice can still be displayed when it was stored that way, as the factory format
    // 0 is here; the user just cannot pick it.
    EXPECT_TRUE(window->formatting_format->LabelDisabled(0));
    EXPECT_FALSE(window->formatting_format->LabelDisabled(1));
    EXPECT_FALSE(window->send_format[0]->IsEnabled());
    EXPECT_TRUE(window->send_format[1]->IsEnabled());
    EXPECT_TRUE(window->send_format[2]->IsEnabled());
    EXPECT_FALSE(window->send_format[3]->IsEnabled());
    // Factory settings: plain text, the tool bar off, "HTML" shown.
    EXPECT_TRUE(window->send_format[1]->Value());
    EXPECT_FALSE(window->formatting_toolbar->Value());
    EXPECT_EQ(0, window->formatting_format->CurrentSelection());
  });
}

TEST_F(PrefsWindowTest, ClicksChoosePagesBoxesAndOnlyOfferedChoices) {
  window->Show();
  ASSERT_TRUE(SyncLooper(window));
  EventInjector mouse(window);
  // Reads the frame under the lock and returns after releasing it, so that the window's thread is
  // free to handle the click.
  auto centre = [this](QVGroup* gadget) {
    BPoint at;
    Gadgets([&] {
      QVRect<int32> frame = gadget->Frame();
      at = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    });
    return at;
  };
  // Adds up the rows above the one wanted, after a margin of 2, and aims at the middle of it. With
  // rows 24 high, entry 4 lies 2 + 96 + 12 = 110 below the top of the list.
  auto entry = [this](int32 index) {
    BPoint at;
    Gadgets([&] {
      QVRect<int32> frame = window->liste->Frame();
      int32 top = frame.top + 2;
      for (int32 i = 0; i < index; i++) top += window->liste->ItemAt(i)->Height();
      at = BPoint(frame.left + 20, top + window->liste->ItemAt(index)->Height() / 2);
    });
    return at;
  };
  auto selected = [this] {
    int32 index = -1;
    Gadgets([&] { index = window->liste->CurrentSelection(); });
    return index;
  };

  // Another button than the first does not choose a page.
  ASSERT_EQ(B_OK, mouse.Click(entry(4), B_SECONDARY_MOUSE_BUTTON));
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(0, selected());
  // A click on the confirmation box enables its field at once.
  ASSERT_EQ(B_OK, mouse.Click(centre(window->confirmation_box)));
  ASSERT_TRUE(SyncLooper(window));
  // The first wait covers the click and the second the code that the box posts in answer, which is
  // what enables the field.
  ASSERT_TRUE(SyncLooper(window));
  Gadgets([&] {
    EXPECT_TRUE(window->confirmation_box->Value());
    EXPECT_TRUE(window->confirmation_value->IsEnabled());
  });
  // A click changes the gadgets alone; the preferences wait for Apply.
  EXPECT_EQ(0, preferences->ask_confirmation_processing);

  // Brings up the Formatting page, whose sending choices are clicked next and have to be visible
  // for that.
  ASSERT_EQ(B_OK, mouse.Click(entry(4)));
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(4, selected());
  Gadgets([&] { EXPECT_FALSE(window->liste->pages[4]->IsHidden()); });
  // The disabled sending choices cannot be chosen; the offered ones can.
  for (int32 item : {3, 0, 2}) {
    ASSERT_EQ(B_OK, mouse.Click(centre(window->send_format[item])));
    ASSERT_TRUE(SyncLooper(window));
  }
  Gadgets([&] {
    EXPECT_FALSE(window->send_format[0]->Value());
    EXPECT_FALSE(window->send_format[3]->Value());
    EXPECT_TRUE(window->send_format[2]->Value());
  });
  Send('appy');
  EXPECT_EQ(2, preferences->formatting_send_format);
  // The confirmation box is on a page that is hidden by now, so Apply stores all pages and not
  // just the one on show.
  EXPECT_EQ(1, preferences->ask_confirmation_processing);
}

TEST_F(PrefsWindowTest, DefaultFontFamiliesMatchInstalledFonts) {
  for (const char* family : {"Swis721 BT", "Haru Tohaba"}) {
    BFont font;
    // The two families name their upright style differently, Roman and Regular, hence the look at
    // the first letter. The other tests expect these fonts as defaults.
    EXPECT_EQ(B_OK, font.SetFamilyAndStyle(family, family[0] == 'S' ? "Roman" : "Regular"))
        << family;
    font_family name;
    font_style style;
    font.GetFamilyAndStyle(&name, &style);
    // The name is read back, so a font that silently stayed at another family would not pass.
    EXPECT_STREQ(family, name);
  }
}

TEST_F(PrefsWindowTest, ShellFactoryMakesThisWindow) {
  // Sets make_prefs_window, the hook through which the shell creates the window without naming its
  // class.
  install_prefs_window();
  ASSERT_NE(nullptr, make_prefs_window);
  BWindow* made = make_prefs_window();
  EXPECT_NE(nullptr, dynamic_cast<ParlecPrefsWindow*>(made));
  // A window made by the hook must be entered in liste_fenetres, and Quit has to take it out
  // again.
  EXPECT_TRUE(liste_fenetres.HasItem(made));
  on_quitte = true;
  ASSERT_TRUE(made->Lock());
  made->Quit();
  on_quitte = false;
  // Uses the address as a value to look for; the window itself no longer exists.
  EXPECT_FALSE(liste_fenetres.HasItem(made));
  // The hook is global, so it is cleared for the tests that follow.
  make_prefs_window = nullptr;
}

}  // namespace
