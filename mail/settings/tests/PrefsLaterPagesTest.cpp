// The preferences pages from Replying on, on the headless display: their
// defaults, the rules that enable their dependent gadgets, the label
// colours through the file, the file fields' filters, and the MimeTypes
// page's tree and its editing of the per-file-type records.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AddressBookList.h"
#include "Application.h"
#include "EventInjector.h"
#include "FilePanel.h"
#include "Message.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecMimeTypesList.h"
#include "ParlecPrefsMimeTypes.h"
#include "ParlecPrefsWindow.h"
#include "ParlecRefFilter.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVColorField.h"
#include "QVFilePanel.h"
#include "QVPopFile.h"
#include "QVRadioArea.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "ShellTest.h"

namespace {

// The application object the fixture hands to the shell. It drops 'brpf', which the window posts
// to the application after a store, so the tests here can send 'appy' without BApplication's own
// handling of that message.
class QuietApp : public BApplication {
public:
  QuietApp() : BApplication("application/x-vnd.Test-ParlecPrefsPages") {}
  void MessageReceived(BMessage* message) override {
    if (message->what == 'brpf') return;
    BApplication::MessageReceived(message);
  }
};

// An attachment add-on that only answers its name and context mask.
class NamedAddOn : public ParlecEnclosureAddOn {
public:
  // Keeps the pointer and not a copy, so the name must outlive the add-on. The fixture passes
  // string literals, which do.
  NamedAddOn(const char* name, uint32 context) : fName(name), fContext(context) {}
  const char* Label() override { return fName; }
  const char* Name() override { return fName; }
  int32 Type() override { return 1; }
  // Decides whether the MimeTypes page offers the add-on. Of the masks 3, 2 and 1 given in SetUp,
  // the tests find 3 and 1 in the pop-up and not 2, so the bit of value 1 is what counts.
  uint32 Context() override { return fContext; }
  int32 Status() override { return 0; }
  bool CanHandleFile(entry_ref*) override { return true; }
  int8 SupportsType(const char*) override { return 1; }
  BBitmap* BitmapData(entry_ref*, BMessage*, int32) override { return nullptr; }
  void BitmapChanged() override {}
  BView* get_view_data(entry_ref*, BMessage*, int32) override { return nullptr; }
  void ViewChanged() override {}
  void ViewReleased() override {}
  QVControl* GadgetData(entry_ref*, BMessage*, int32) override { return nullptr; }
  void GadgetChanged() override {}
  void GadgetReleased() override {}
  status_t GenerateData(BDirectory*, entry_ref*, char*) override { return -1; }
  int32 SettingsKind() override { return 0; }
  BView* SettingsView() override { return nullptr; }
  QVControl* SettingsGadget() override { return nullptr; }
  void SettingsClosed() override {}
  void SaveSettings(BMessage*) override {}
  void LoadSettings(BMessage*) override {}

private:
  const char* fName;
  uint32 fContext;
};

// Collects the texts in index order. An entry for which GetLabel returns false is left out, so the
// result can be shorter than CountLabels(). Call it with the window locked, as it reads a live
// gadget.
std::vector<std::string> Labels(ParlecCycle* cycle) {
  std::vector<std::string> labels;
  char text[256];
  for (int32 i = 0; i < cycle->CountLabels(); i++)
    if (cycle->GetLabel(i, text)) labels.emplace_back(text);
  return labels;
}

// An empty cycle gives an empty string: the count is checked before the selection is used, and the
// buffer starts as "".
std::string Current(ParlecCycle* cycle) {
  char text[256] = "";
  if (cycle->CountLabels() > 0) cycle->GetLabel(cycle->CurrentSelection(), text);
  return text;
}

// Fills the global lists and the preferences first, then makes the window that shows them;
// TearDown goes the other way round.
class PrefsLaterPagesTest : public ShellTest {
protected:
  BApplication* CreateApplication() override { return new QuietApp; }

  void SetUp() override {
    ShellTest::SetUp();
    fXdg = Real("/boot/home/xdg-data");
    // Three entries support image/gif, and two of them share the leaf name viewer.desktop in
    // different folders, so the page's list must hold that name twice. The first alone also
    // supports text/plain, which leaves that type a single choice.
    Put(fXdg + "/applications/viewer.desktop",
        "[Desktop Entry]\nType=Application\nExec=viewer %f\nMimeType=image/gif;text/plain;\n");
    Put(fXdg + "/applications/a/viewer.desktop",
        "[Desktop Entry]\nType=Application\nExec=viewer2 %f\nMimeType=image/gif;\n");
    Put(fXdg + "/applications/paint.desktop",
        "[Desktop Entry]\nType=Application\nExec=paint %f\nMimeType=image/gif;\n");
    setenv("XDG_DATA_HOME", fXdg.c_str(), 1);
    // An unset or empty XDG_DATA_DIRS stands for the system's default folders, and the
    // applications installed there would join the choices. Naming a folder that the fixture does
    // not create keeps the list to the three entries above.
    setenv("XDG_DATA_DIRS", (fXdg + "-none").c_str(), 1);

    on_quitte = false;
    liste_addressbook = new AddressBookList;
    liste_addressbook->ajouter("Main Address Book", -1, 0, -1, false);
    // Given 1 where the main book has 0, this book appears in the picker under its parent, as
    // "Main Address Book/Friends".
    liste_addressbook->ajouter("Friends", -1, 1, -1, false);
    liste_enclosures_addons = new EnclosureAddOnList;
    // The three masks differ so that the filter of the add-on pop-up shows: "Maker" in the middle
    // must be left out, which makes "Sounds" entry 1 there.
    liste_enclosures_addons->ajouter(new NamedAddOn("Pictures", 3));
    liste_enclosures_addons->ajouter(new NamedAddOn("Maker", 2));
    liste_enclosures_addons->ajouter(new NamedAddOn("Sounds", 1));
    liste_mime = new ParlecMimeTypesList;
    // text/plain stands between the two image types on purpose: the tree must put jpeg under the
    // image row it already has instead of starting a second one. "bare" has no slash and so no
    // supertype.
    for (const char* type : {"image/gif", "text/plain", "image/jpeg", "bare"})
      liste_mime->ajouter(type);
    preferences->demarrage();
    window = new ParlecPrefsWindow();
    // 'pval' makes the window build the MimeTypes tree from liste_mime, so the list has to be full
    // by now. The wait below lets a test start with the rows in place.
    window->PostMessage('pval');
    ASSERT_TRUE(SyncLooper(window));
  }

  void TearDown() override {
    on_quitte = true;
    // Quit needs the window's lock and destroys the window, so no Unlock follows it. The window
    // goes before the lists that it shows are deleted. It is still null if SetUp stopped before
    // making it.
    if (window != nullptr && window->Lock()) window->Quit();
    on_quitte = false;
    delete liste_mime;
    liste_mime = nullptr;
    delete liste_enclosures_addons;
    liste_enclosures_addons = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    ShellTest::TearDown();
  }

  // Makes the parent folders first, since a stream does not create them. The stream is a
  // temporary, closed at the end of its statement, so the bytes are in the file when Put returns.
  static void Put(const std::string& real, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(real).parent_path());
    std::ofstream(real) << bytes;
  }

  // A failed lock leaves this helper without running the action. An ASSERT inside the action
  // leaves the lambda alone, so Unlock still runs.
  void Gadgets(const std::function<void()>& action) {
    ASSERT_TRUE(window->Lock());
    action();
    window->Unlock();
  }

  // Call it without holding the window's lock, or the window's thread could not handle the code
  // while the caller waits for it.
  void Send(uint32 code) {
    window->PostMessage(code);
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(SyncLooper(window));  // and what the handler posted
  }

  // Sends the message of a row selection directly. Rows are counted over the full tree, collapsed
  // children included: 1 is gif, 2 jpeg, 4 plain and 5 bare, while -1 stands for no selection.
  void Select(int32 row) {
    BMessage message('semt');
    message.AddInt32("index", row);
    window->PostMessage(&message);
    ASSERT_TRUE(SyncLooper(window));
  }

  // Gives the live record from the list, so a pointer kept by a test sees later stores. The type
  // must be in liste_mime, since the index found is used at once.
  ParlecMimeTypesListItem* Record(const char* type) {
    return liste_mime->Record(liste_mime->recherche_type(type));
  }

  ParlecPrefsWindow* window = nullptr;
  std::string fXdg;
};

TEST_F(PrefsLaterPagesTest, ReplyingDefaultsAndEnablingChains) {
  // Shows the factory values in the gadgets, so that the checks below do not depend on what was
  // loaded before.
  Send('fact');
  Gadgets([&] {
    EXPECT_EQ(0, window->reply_format->CurrentSelection());
    EXPECT_FALSE(window->reply_phrase->IsEnabled());
    EXPECT_STREQ("", window->reply_phrase->Text());
    EXPECT_EQ(0, window->reply_alert->Value(nullptr));
    EXPECT_EQ(1, window->reply_default->CurrentSelection());
    EXPECT_FALSE(window->reply_default->IsEnabled());
    EXPECT_FALSE(window->add_sender->Value());
    EXPECT_FALSE(window->reply_book->IsEnabled());
    EXPECT_EQ("Main Address Book", Current(window->reply_book));
    EXPECT_FALSE(window->close_reply->Value());
    EXPECT_TRUE(window->include_text->Value());
    EXPECT_TRUE(window->quote_reply->Value());
    EXPECT_TRUE(window->quote_empty_reply->Value());
    EXPECT_TRUE(window->quote_empty_reply->IsEnabled());
    EXPECT_EQ((std::vector<std::string>{"Main Address Book", "Main Address Book/Friends"}),
              Labels(window->reply_book));
  });

  // include → quote → quote empty lines: the marks stay when disabled.
  Gadgets([&] { window->include_text->SetValue(false); });
  // SetValue moves the mark alone. The dependent gadgets follow when the code of the box arrives,
  // so the tests send it after each change.
  Send('insm');
  Gadgets([&] {
    EXPECT_FALSE(window->quote_reply->IsEnabled());
    EXPECT_FALSE(window->quote_empty_reply->IsEnabled());
    EXPECT_TRUE(window->quote_reply->Value());
    EXPECT_TRUE(window->quote_empty_reply->Value());
    window->include_text->SetValue(true);
  });
  Send('insm');
  Gadgets([&] {
    EXPECT_TRUE(window->quote_reply->IsEnabled());
    EXPECT_TRUE(window->quote_empty_reply->IsEnabled());
    window->quote_reply->SetValue(false);
  });
  // Breaks the second link of the chain by itself: the text is included, yet the box for empty
  // lines goes off because quoting is off.
  Send('quor');
  Gadgets([&] { EXPECT_FALSE(window->quote_empty_reply->IsEnabled()); });

  // The header format governs the phrase, whose text stays and is stored.
  Gadgets([&] {
    // Choice 2 is the one that offers the phrase. Going to 1 further down disables the field
    // again, and 1 is also the mode found in the stored object at the end.
    window->reply_format->SetCurrentSelection(2);
    window->reply_phrase->SetText("%n wrote on %d:");
  });
  Send('sehr');
  Gadgets([&] {
    EXPECT_TRUE(window->reply_phrase->IsEnabled());
    window->reply_format->SetCurrentSelection(1);
  });
  Send('sehr');
  Gadgets([&] { EXPECT_FALSE(window->reply_phrase->IsEnabled()); });

  // "Disabled" in the alert area offers the default action.
  Gadgets([&] { window->reply_alert->SetValue(1); });
  Send('rpla');
  Gadgets([&] {
    EXPECT_TRUE(window->reply_default->IsEnabled());
    window->reply_alert->SetValue(0);
  });
  Send('rpla');
  Gadgets([&] { EXPECT_FALSE(window->reply_default->IsEnabled()); });

  // The book picker follows its box; its book is stored even disabled.
  Gadgets([&] { window->add_sender->SetValue(true); });
  Send('ascm');
  Gadgets([&] {
    EXPECT_TRUE(window->reply_book->IsEnabled());
    // Chosen while the picker is enabled, then the box is taken away again, so the store below has
    // to read a disabled gadget.
    window->reply_book->mark("Main Address Book/Friends");
    window->add_sender->SetValue(false);
  });
  Send('ascm');
  Preferences stored;
  // With false first, valeurs copies the gadgets into the object given; with true it loads the
  // gadgets from that object. A null object stands for the global preferences.
  window->valeurs(false, &stored, false);
  EXPECT_STREQ("Main Address Book/Friends", stored.add_sender_addressbook_ab.Text());
  EXPECT_STREQ("%n wrote on %d:", stored.reply_phrase.Text());
  EXPECT_EQ(1, stored.include_headers_reply);
  EXPECT_EQ(0, stored.add_sender_addressbook);

  // A new book tree refills the picker and keeps the chosen book.
  int32 fillings = 0;
  // The count is read before the message, so the check can demand exactly one refill for one
  // 'upab'.
  Gadgets([&] { fillings = window->reply_book->fillings; });
  liste_addressbook->ajouter("Work", -1, 0, -1, false);
  Send('upab');
  Gadgets([&] {
    EXPECT_EQ(fillings + 1, window->reply_book->fillings);
    EXPECT_EQ(3, window->reply_book->CountLabels());
    EXPECT_EQ("Main Address Book/Friends", Current(window->reply_book));
  });
  // An unknown book name leaves the choice alone.
  stored.add_sender_addressbook_ab = "Nobody";
  // The picker has no entry "Nobody", so loading must leave it on the book chosen before and not
  // fall back to the first one.
  window->valeurs(true, &stored, false);
  Gadgets([&] { EXPECT_EQ("Main Address Book/Friends", Current(window->reply_book)); });
}

TEST_F(PrefsLaterPagesTest, ForwardingDefaultsAndRules) {
  Send('fact');
  Gadgets([&] {
    EXPECT_EQ(0, window->forward_format->CurrentSelection());
    EXPECT_FALSE(window->forward_phrase->IsEnabled());
    EXPECT_FALSE(window->close_forward->Value());
    EXPECT_TRUE(window->forward_enclosures->Value());
    EXPECT_FALSE(window->quote_forward->Value());
    // Set but disabled, since quoting is off.
    EXPECT_TRUE(window->quote_empty_forward->Value());
    EXPECT_FALSE(window->quote_empty_forward->IsEnabled());
    EXPECT_TRUE(window->keep_priority->Value());
    window->quote_forward->SetValue(true);
    window->forward_format->SetCurrentSelection(2);
  });
  // One code for each rule: 'quof' ties the empty-line box to quoting, 'sehf' ties the phrase to
  // the header format.
  Send('quof');
  Send('sehf');
  Gadgets([&] {
    EXPECT_TRUE(window->quote_empty_forward->IsEnabled());
    EXPECT_TRUE(window->forward_phrase->IsEnabled());
  });
  // A stored mode beyond the choices keeps the cycle but still decides
  // whether the phrase is offered.
  Preferences odd;
  // The cycle stands at 2 from the step above and has no entry 5, so it stays there. The phrase
  // goes by the stored 5, which is not 2, and is disabled although the cycle still shows 2.
  odd.include_headers_forward = 5;
  window->valeurs(true, &odd, false);
  Gadgets([&] {
    EXPECT_EQ(2, window->forward_format->CurrentSelection());
    EXPECT_FALSE(window->forward_phrase->IsEnabled());
  });
}

TEST_F(PrefsLaterPagesTest, ReceiptsAndLabelsWithTheirColours) {
  Send('fact');
  Gadgets([&] {
    EXPECT_EQ(1, window->receipt_sending->Value(nullptr));
    EXPECT_EQ(0, window->receipt_receiving->Value(nullptr));
    for (int32 i = 0; i < 10; i++)
      EXPECT_EQ("label " + std::to_string(i), window->label_name[i]->Text());
    rgb_color four = window->label_color[4]->Color().RGBColor();
    EXPECT_EQ(255, four.red);
    EXPECT_EQ(102, four.green);
    EXPECT_EQ(255, four.blue);
    // The alpha of 100 tells the two stores apart: the file must give this colour back with 255.
    // Red, green and blue differ from one another, so mixed-up channels would show.
    window->label_color[3]->SetColor(qv_color(rgb_color{1, 2, 3, 100}), true, false);
    window->label_name[3]->SetText("");
  });
  // The colour is stored as the field gives it; the file gives it back
  // opaque, and an empty name stays empty.
  Send('appy');
  rgb_color stored = preferences->color[3];
  EXPECT_EQ(1, stored.red);
  EXPECT_EQ(3, stored.blue);
  Preferences read;
  // A fresh object read from disk, so the checks that follow cannot be met by values that are
  // merely still in memory.
  read.lire();
  EXPECT_EQ(1, read.color[3].red);
  EXPECT_EQ(2, read.color[3].green);
  EXPECT_EQ(255, read.color[3].alpha);
  EXPECT_STREQ("", read.color_label[3].Text());
}

TEST_F(PrefsLaterPagesTest, DiskSpaceRulesAndTheHiddenNewsSettings) {
  Send('fact');
  Gadgets([&] {
    EXPECT_TRUE(window->empty_trash->Value());
    EXPECT_TRUE(window->ask_emptying->Value());
    EXPECT_TRUE(window->ask_emptying->IsEnabled());
    EXPECT_FALSE(window->move_sent->Value());
    EXPECT_EQ(30, int(window->move_sent_days->Value()));
    EXPECT_FALSE(window->move_sent_days->IsEnabled());
    EXPECT_FALSE(window->delete_file->Value());
    EXPECT_TRUE(window->delete_addon->Value());
    EXPECT_FALSE(window->delete_forward->Value());
    EXPECT_FALSE(window->delete_redirect->Value());
    // The group is hidden, but its gadgets still take part in loading and storing, which is why
    // the test can set news_keep and find it stored.
    EXPECT_TRUE(window->newsgroup_group->IsHidden());
    window->empty_trash->SetValue(false);
    window->move_sent->SetValue(true);
    window->news_keep->SetValue(1);
  });
  Send('emtr');
  Send('dmms');
  Send('dnke');
  Gadgets([&] {
    EXPECT_FALSE(window->ask_emptying->IsEnabled());
    EXPECT_TRUE(window->ask_emptying->Value());
    EXPECT_TRUE(window->move_sent_days->IsEnabled());
    EXPECT_TRUE(window->news_days->IsEnabled());
    // A fraction above one half tells cutting from rounding: 12.7 must be stored as 12, where
    // rounding would give 13.
    window->move_sent_days->SetValue(12.7f);
    window->move_sent->SetValue(false);
  });
  Send('dmms');
  Preferences stored;
  window->valeurs(false, &stored, false);
  EXPECT_EQ(12, stored.diskspace_move_send_mail_days);  // stored while disabled, cut down
  EXPECT_EQ(1, stored.ask_confirmation_emptying);
  EXPECT_EQ(1, stored.diskspace_newsgroup);
  // Factory settings then Apply put the hidden news settings back.
  preferences->diskspace_newsgroup = 1;
  // Puts values other than the factory ones, 0 and 30, into the global object. 'fact' changes the
  // gadgets alone, so it takes the 'appy' after it to bring 0 and 30 back here.
  preferences->diskspace_newsgroup_days = 7;
  Send('fact');
  Send('appy');
  EXPECT_EQ(0, preferences->diskspace_newsgroup);
  EXPECT_EQ(30, preferences->diskspace_newsgroup_days);
}

TEST_F(PrefsLaterPagesTest, AttentionFieldsFollowTheirBoxesAndFilterTheirPanels) {
  // One row for each box and the field that it governs. The functions hide whether the field is a
  // QVPopFile or a QVString, so one loop can test both kinds.
  struct Case {
    uint32 code;
    ParlecCheckBox* ParlecPrefsWindow::*box;
    std::function<QVControl*()> field;
    std::function<std::string()> text;
    std::function<void(const char*)> set;
  };
  // Leaves code and box empty; the loop below fills them in. The lambdas copy the member pointer
  // f, because the parameter is gone by the time they run.
  auto pop = [this](QVPopFile* ParlecPrefsWindow::*f) {
    return Case{0, nullptr, [this, f] { return static_cast<QVControl*>(window->*f); },
                [this, f] { return std::string((window->*f)->Text()); },
                [this, f](const char* t) { (window->*f)->SetText(t, true); }};
  };
  auto line = [this](QVString* ParlecPrefsWindow::*f) {
    return Case{0, nullptr, [this, f] { return static_cast<QVControl*>(window->*f); },
                [this, f] { return std::string((window->*f)->Text()); },
                [this, f](const char* t) { (window->*f)->SetText(t, true); }};
  };
  std::vector<Case> cases = {pop(&ParlecPrefsWindow::picture_file),
                             pop(&ParlecPrefsWindow::sound_file),
                             line(&ParlecPrefsWindow::alert_text),
                             line(&ParlecPrefsWindow::log_text),
                             pop(&ParlecPrefsWindow::log_file)};
  // cases, codes and boxes run in parallel: the same index must name the same pair, as 0 does with
  // picture_file, 'nopi' and notify_picture. A new field needs its entry at the same place in all
  // three.
  const uint32 codes[] = {'nopi', 'noso', 'notx', 'notl', 'atrf'};
  ParlecCheckBox* ParlecPrefsWindow::*boxes[] = {
      &ParlecPrefsWindow::notify_picture, &ParlecPrefsWindow::notify_sound,
      &ParlecPrefsWindow::notify_text, &ParlecPrefsWindow::notify_log,
      &ParlecPrefsWindow::log_redirect};
  for (size_t i = 0; i < cases.size(); i++) {
    cases[i].code = codes[i];
    cases[i].box = boxes[i];
  }
  for (const Case& c : cases) {
    Gadgets([&] {
      (window->*c.box)->SetValue(true);
    });
    // The loop goes on, off and on again. The text is set while the field is enabled; switching
    // off must empty it, and the third step shows that it was not kept aside.
    Send(c.code);
    Gadgets([&] {
      EXPECT_TRUE(c.field()->IsEnabled());
      c.set("/boot/home/some thing");
      (window->*c.box)->SetValue(false);
    });
    Send(c.code);
    Gadgets([&] {
      EXPECT_FALSE(c.field()->IsEnabled());
      EXPECT_EQ("", c.text());
      (window->*c.box)->SetValue(true);
    });
    Send(c.code);
    Gadgets([&] {
      EXPECT_TRUE(c.field()->IsEnabled());
      EXPECT_EQ("", c.text());  // the emptied text does not come back
    });
  }

  // A stored text with its flag off is not shown and is stored empty; the
  // picture field alone wants its flag to be exactly 1.
  Preferences p;
  p.notify_sound = 0;
  p.notify_sound_file = "/boot/home/ding.wav";
  p.notify_picture = 2;
  p.notify_picture_file = "/boot/home/p.png";
  window->valeurs(true, &p, false);
  Gadgets([&] {
    EXPECT_FALSE(window->sound_file->IsEnabled());
    EXPECT_STREQ("", window->sound_file->Text());
    EXPECT_FALSE(window->notify_picture->Value());
    EXPECT_FALSE(window->picture_file->IsEnabled());
    // A picture flag of 2 reads as off, yet its text is loaded. With the sound flag at 0 the sound
    // text is dropped at loading.
    EXPECT_STREQ("/boot/home/p.png", window->picture_file->Text());
  });
  Preferences stored;
  // Starts with a text, so the empty result proves that the store overwrote the key and did not
  // skip it.
  stored.notify_sound_file = "old";
  window->valeurs(false, &stored, false);
  EXPECT_STREQ("", stored.notify_sound_file.Text());

  window->Show();
  ASSERT_TRUE(SyncLooper(window));
  Gadgets([&] {
    // dynamic_cast gives null for no filter as well as for one of another class, so the ASSERT_NE
    // checks catch both before type is read.
    auto filter = [](QVPopFile* field) {
      return dynamic_cast<ParlecRefFilter*>(field->FilePanel()->RealPanel()->RefFilter());
    };
    ASSERT_NE(nullptr, filter(window->picture_file));
    EXPECT_STREQ("image/", filter(window->picture_file)->type);
    ASSERT_NE(nullptr, filter(window->sound_file));
    EXPECT_STREQ("audio/", filter(window->sound_file)->type);
    EXPECT_EQ(nullptr, window->log_file->FilePanel()->RealPanel()->RefFilter());
  });
  // Showing again hands the same filters over.
  window->Hide();
  window->Show();
  ASSERT_TRUE(SyncLooper(window));
  Gadgets([&] {
    // Compares addresses: after the second showing the panel must hold the very filter that the
    // window owns.
    EXPECT_EQ(window->picture_filter.get(),
              window->picture_file->FilePanel()->RealPanel()->RefFilter());
  });
}

TEST_F(PrefsLaterPagesTest, MimeTypesTreeGroupsTypesUnderTheirSupertypes) {
  Gadgets([&] {
    // Five of the six rows come from the types with a slash, two supertypes and three children.
    // Collapsed, the tree counts image, text and bare, which makes 3.
    ParlecPrefsMimeTypesList* tree = window->mime_tree;
    // image {gif, jpeg}, text {plain}, and the bare type as its own row.
    ASSERT_EQ(6, tree->FullCountItems());
    EXPECT_EQ(3, tree->CountItems());  // collapsed
    const char* const texts[6] = {"image", "gif", "jpeg", "text", "plain", "bare"};
    for (int32 i = 0; i < 6; i++) EXPECT_STREQ(texts[i], tree->Row(i)->Text().Text()) << i;
    EXPECT_TRUE(tree->Row(0)->Collapsed());
    EXPECT_TRUE(tree->Row(3)->Collapsed());
    // A supertype row is a heading without a record to edit. The bare type is a row at top level
    // without children.
    EXPECT_EQ(nullptr, tree->Row(0)->record);
    EXPECT_FALSE(tree->Row(5)->ChildItemPresent());
    EXPECT_EQ(3, tree->recherche_supertype("text"));
    // The search respects case and answers -1 when no row matches; a match gives the row in the
    // full tree, such as 3 for text.
    EXPECT_EQ(-1, tree->recherche_supertype("Text"));
    int32 ascent = 0;
    QVPoint<int32> size = tree->StringSize("Test", &ascent, nullptr, -1, 0, true);
    // The height of the text plus 4, but at least 18: a text 12 high gives 16 and so 18, while one
    // 20 high gives 24.
    EXPECT_EQ(std::max<int32>(size.y + 4, 18), tree->Row(0)->Height());
    EXPECT_GE(tree->MinSize().x, 175);
    // Least and greatest width are equal, so the tree keeps its width and grows in height alone.
    EXPECT_EQ(tree->MinSize().x, tree->MaxSize().x);
    EXPECT_EQ(60000, tree->MaxSize().y);
    EXPECT_FALSE(tree->Row(1)->MouseDown(QVPoint<int32>(5, 5), 2, 1));
    // Only add-ons that can show an attachment are offered.
    EXPECT_EQ((std::vector<std::string>{"Pictures", "Sounds"}), Labels(window->mime_addon));
    for (ParlecRadioItem* radio : window->mime_open) EXPECT_FALSE(radio->IsEnabled());
  });

  // A type row fills the area; a supertype row clears and disables it.
  Select(1);
  Gadgets([&] {
    EXPECT_STREQ("image/gif", window->mime_name->Label());
    for (ParlecRadioItem* radio : window->mime_open) EXPECT_TRUE(radio->IsEnabled());
    EXPECT_TRUE(window->mime_use_addon->IsEnabled());
    EXPECT_TRUE(window->mime_open[0]->Value());
    // The supporting entries' leaf names, a name twice allowed.
    EXPECT_EQ((std::vector<std::string>{"viewer.desktop", "paint.desktop", "viewer.desktop"}),
              Labels(window->mime_app));
  });
  Select(-1);
  Gadgets([&] {
    EXPECT_STREQ("", window->mime_name->Label());
    EXPECT_EQ(-1, window->current_mimetype);
    for (ParlecRadioItem* radio : window->mime_open) EXPECT_FALSE(radio->IsEnabled());
    EXPECT_FALSE(window->mime_use_addon->IsEnabled());
    EXPECT_EQ(0, window->mime_app->CountLabels());
  });
  BMessage nothing('semt');
  // A 'semt' without "index" must be tolerated. The check is that the window still answers
  // afterwards.
  window->PostMessage(&nothing);
  ASSERT_TRUE(SyncLooper(window));

  // The tree is built again from the list on 'pval' only.
  liste_mime->ajouter("audio/x-wav");
  // The new type adds two rows, the supertype audio and its child. Loading the values leaves the
  // tree at 6; 'pval' takes it to 8.
  window->valeurs(true, nullptr, false);
  Gadgets([&] { EXPECT_EQ(6, window->mime_tree->FullCountItems()); });
  Send('pval');
  Gadgets([&] { EXPECT_EQ(8, window->mime_tree->FullCountItems()); });
}

TEST_F(PrefsLaterPagesTest, MimeTypesStoresOnSelectionAndApplyWithoutRewritingOnView) {
  // Choose an application path for gif, then move on: gif keeps it.
  Select(1);
  Gadgets([&] {
    window->mime_open[1]->SetValue(true);
    window->mime_app_file->SetText("/boot/apps/Viewer", true);
  });
  // Leaving a row stores what its area showed into the record of that row, before the area is
  // filled for the new one. The stored mode is the index of the marked radio button.
  Select(2);
  EXPECT_EQ(1, Record("image/gif")->open_mode);
  EXPECT_STREQ("/boot/apps/Viewer", Record("image/gif")->open_app_path.Text());
  Select(1);
  Gadgets([&] {
    EXPECT_TRUE(window->mime_open[1]->Value());
    EXPECT_TRUE(window->mime_app_file->IsEnabled());
    EXPECT_STREQ("/boot/apps/Viewer", window->mime_app_file->Text());
    EXPECT_FALSE(window->mime_app->IsEnabled());
  });

  // Apply stores the type shown and keeps it current, also the next time.
  Gadgets([&] { window->mime_open[2]->SetValue(true); });
  Send('appy');
  EXPECT_EQ(2, Record("image/gif")->open_mode);
  // The pop-up was not touched, so its first entry gives the name.
  EXPECT_STREQ("viewer.desktop", Record("image/gif")->open_app_signature.Text());
  Gadgets([&] {
    EXPECT_EQ(1, window->current_mimetype);
    window->mime_app->SetCurrentSelection(1);
    window->mime_use_addon->SetValue(true);
    // Entry 1 is "Sounds", since the pop-up leaves "Maker" out.
    window->mime_addon->SetCurrentSelection(1);
  });
  Send('appy');
  EXPECT_STREQ("paint.desktop", Record("image/gif")->open_app_signature.Text());
  EXPECT_EQ(1, Record("image/gif")->display_mode);
  EXPECT_STREQ("Sounds", Record("image/gif")->display_addon.Text());

  // A stored application and add-on the choices do not offer survive a
  // look, until the user picks another entry.
  ParlecMimeTypesListItem* plain = Record("text/plain");
  // The record is changed behind the page's back while gif is shown, so storing gif on the next
  // selection does not touch it.
  plain->open_mode = 2;
  plain->open_app_signature = "gone.desktop";
  plain->display_mode = 1;
  plain->display_addon = "Gone";
  Select(4);
  Gadgets([&] {
    EXPECT_TRUE(window->mime_open[2]->Value());
    // "gone.desktop" is not among the choices, so the pop-up shows its one entry. Leaving the row
    // must not store that entry, as the user did not pick it.
    EXPECT_EQ("viewer.desktop", Current(window->mime_app));
    EXPECT_TRUE(window->mime_use_addon->Value());
  });
  Select(1);
  EXPECT_STREQ("gone.desktop", plain->open_app_signature.Text());
  EXPECT_STREQ("Gone", plain->display_addon.Text());
  Select(4);
  // 'smtc' reports a pick in the application pop-up. From then on the entry shown counts as
  // chosen, so leaving the row stores "viewer.desktop". No pick was reported for the add-on, so
  // "Gone" stays.
  Send('smtc');
  Select(1);
  EXPECT_STREQ("viewer.desktop", plain->open_app_signature.Text());
  EXPECT_STREQ("Gone", plain->display_addon.Text());

  // Unchecking the add-on stores display mode 0 and keeps the name.
  Select(4);
  Gadgets([&] { window->mime_use_addon->SetValue(false); });
  Send('smtd');
  Gadgets([&] { EXPECT_FALSE(window->mime_addon->IsEnabled()); });
  // Moving to another row triggers the store of text/plain, which now has its add-on box off.
  Select(5);
  EXPECT_EQ(0, plain->display_mode);
  EXPECT_STREQ("Gone", plain->display_addon.Text());
  // Factory settings leave the records alone.
  Send('fact');
  EXPECT_EQ(2, plain->open_mode);
}

}  // namespace
