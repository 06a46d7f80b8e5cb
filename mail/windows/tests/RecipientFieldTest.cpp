// The recipient field on a small contact index: completion and its
// chooser answered from another thread, the key table, paste, drops,
// the stored lists and the offer to add an entry to the address book.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "AddressBookList.h"
#include "AlertScript.h"
#include "AdressesList.h"
#include "Clipboard.h"
#include "Entry.h"
#include "FavoriteList.h"
#include "InterfaceDefs.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecDestString.h"
#include "ParlecDestWindow.h"
#include "ParlecGlobals.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVWindow.h"
#include "ShellTest.h"
#include "TypeConstants.h"
#include "WaitingChooser.h"

// Checks a recipient field in a real window against eight contacts, stored as files with
// attributes and indexed in liste_adresse. Complete starts a thread that answers the expected
// choosers, then runs auto_complete under the window's lock and joins the thread, so the recorded
// rows and titles can be read afterwards. Other tests call the key, paste, drop and list functions
// directly, again with the window locked. The hook declared here is called when a contact is to be
// added to the address book; the last test replaces it, and TearDown puts the saved one back.
extern std::function<void(const char*, const char*, const char*)> parlec_dest_new_contact;

namespace {

// One line of the chooser in a form that can be compared. complete is the flag of the list item:
// for "jo" it is set on the row of jo's first address and unset on joanna's, whose nickname only
// begins that way.
struct Row {
  std::string nickname, email;
  bool complete;
  bool operator==(const Row& o) const { return nickname == o.nickname && email == o.email && complete == o.complete; }
};

// Lets gtest print rows when a comparison fails; it is found because it stands in the same
// namespace as Row.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
  return out << row.nickname << "|" << row.email << "|" << row.complete;
}

// What the user does in the chooser.
enum class Answer { OkRow, EnterFirst, Escape, CloseBox, OkNothing };

class RecipientFieldTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    // The folder has to exist before dossier_adresses is set to it and the contacts are written
    // there. Real gives the path for the standard library, while the platform's classes take the
    // /boot path itself.
    std::filesystem::create_directories(Real("/boot/home/people"));
    dossier_adresses.SetTo("/boot/home/people");
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    // Has to exist before the first Person call, which adds to it.
    liste_adresse = new AdressesList;
    // A contact whose address only begins like jo's, listed first.
    Person("jau", {{"nickname", "jau"}, {"email", "jo@ex.com.au"}});
    // One attribute holds both addresses, separated by a comma; the tests tell them apart as index
    // 0 and 1.
    Person("jo", {{"nickname", "jo"}, {"email", "jo@ex.com,jo2@other.org"}});
    Person("joanna", {{"nickname", "joanna"}, {"email", "joanna@ex.com"}, {"group", "friends"}});
    Person("bob", {{"nickname", "bob"}, {"email", "bob@b.org,bob@work.com"}, {"group", "friends"}});
    Person("nomail", {{"nickname", "nomail"}});
    // ë takes two bytes in UTF-8, so byte offsets and character positions differ in this nickname.
    Person("zoe", {{"nickname", "Zoë"}, {"email", "zoe@z.org"}});
    Person("dorte", {{"nickname", "Dörte"}, {"name", "Dörte Schäfer"}, {"email", "d@example.de"}});
    Person("lee", {{"nickname", "lee"}, {"name", "Lee, Ann"}, {"email", "ann@lee.org"}});
    fWindow = new QVWindow(QVRect<int32>(100, 100, 500, 140), "field", B_TITLED_WINDOW_LOOK,
                           B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    fField = new ParlecDestString(2);
    auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 40), "view");
    container->SetContent(fField);
    fWindow->AddChild(container);
    fWindow->Show();
  }

  void TearDown() override
  {
    // The window and its field go first, before the lists that the field searches are deleted.
    // Quit needs the lock and ends the window, so there is no Unlock.
    if (fWindow->Lock())
      fWindow->Quit();
    parlec_dest_new_contact_restore();
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    dossier_adresses.Unset();
    ShellTest::TearDown();
  }

  void parlec_dest_new_contact_restore()
  {
    if (fSavedHook)
      parlec_dest_new_contact = fSavedHook;
  }

  // Writes a contact as an empty file whose data sits in attributes: the field "email" becomes
  // META:email. With index false the file exists but liste_adresse does not know it, as the drop
  // test needs.
  static entry_ref Person(const std::string& name, const std::map<std::string, std::string>& fields,
                          const char* type = "application/x-person", bool index = true)
  {
    std::string path = "/boot/home/people/" + name;
    { std::ofstream(Real(path)) << ""; }
    BNode node(path.c_str());
    for (const auto& field : fields) {
      std::string attr = "META:" + field.first;
      // The extra byte stores the terminating null with the string.
      node.WriteAttr(attr.c_str(), B_STRING_TYPE, 0, field.second.c_str(), field.second.size() + 1);
    }
    BNodeInfo(&node).SetType(type);
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    // Done last, when the attributes and the type are already in place.
    if (index)
      liste_adresse->ajouter(&ref, "");
    return ref;
  }

  void Locked(const std::function<void()>& step)
  {
    // A failed assertion leaves just this helper: step is not run, and the caller goes on with its
    // initial values and a recorded failure.
    ASSERT_TRUE(fWindow->Lock());
    step();
    fWindow->Unlock();
  }

  void SetText(const std::string& text, int32 format = 2)
  {
    Locked([&] {
      fField->address_format = format;
      fField->SetText(text.c_str(), false);
      // Cleared after the new text is set, so that the next auto_complete does its work instead of
      // returning at once.
      fField->completed = false;
    });
  }

  std::string FieldText()
  {
    std::string text;
    Locked([&] { text = fField->Text(); });
    return text;
  }

  // Polls for up to 2000 turns of 5 ms, 10 seconds, and returns null after that. The chooser comes
  // back unlocked, so the caller has to lock it before touching its list.
  ParlecDestWindow* WaitChooser()
  {
    for (int i = 0; i < 2000; i++) {
      if (ParlecDestWindow* chooser = LockWaitingChooser<ParlecDestWindow>(fWindow)) {
        chooser->Unlock();
        return chooser;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
  }

  // Answers every chooser that opens, in turn, with `answers`; records
  // their rows and titles.
  void Answerer(std::vector<std::pair<Answer, int32>> answers)
  {
    // The answers are copied into the thread, because the parameter is gone once this method
    // returns. With an empty list the thread ends at once and can still be joined.
    fAnswerer = std::thread([this, answers] {
      for (const auto& answer : answers) {
        ParlecDestWindow* chooser = WaitChooser();
        if (chooser == nullptr)
          return;
        chooser->Lock();
        std::vector<Row> rows;
        for (int32 i = 0; i < chooser->list_view->CountItems(); i++) {
          auto* row = static_cast<ParlecDestListViewItem*>(chooser->list_view->ItemAt(i));
          rows.push_back({row->ColumnText(0), row->ColumnText(1), row->complete});
        }
        fRows.push_back(rows);
        fTitles.push_back(chooser->Title());
        // Read before the answer below changes the selection.
        fFirstSelected.push_back(chooser->list_view->CurrentSelection() == 0);
        // The number in an answer counts just for OkRow. The posted messages are handled by the
        // chooser's thread after the Unlock, while the keys act directly in this call.
        switch (answer.first) {
          case Answer::OkRow:
            chooser->list_view->Select(answer.second, false);
            chooser->PostMessage('okad');
            break;
          case Answer::EnterFirst: chooser->list_view->KeyDown("\n", 0, 0); break;
          case Answer::Escape: chooser->list_view->KeyDown("\x1b", 0, 0); break;
          case Answer::CloseBox: chooser->PostMessage(B_QUIT_REQUESTED); break;
          case Answer::OkNothing:
            // The chooser opens with a row selected, so it has to be deselected for OK to mean no
            // choice.
            chooser->list_view->DeselectAll(false);
            chooser->PostMessage('okad');
            break;
        }
        chooser->Unlock();
        // The next chooser must be a new one.
        for (int i = 0; i < 400 && chooser == WaitChooserSame(chooser); i++)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }

  // Returns at once: it looks for the pointer among the application's windows. It compares
  // addresses without following them, so it can be called when the chooser is already gone.
  // Answerer repeats it for up to 2 seconds, so that its next answer does not go to the same
  // window.
  static ParlecDestWindow* WaitChooserSame(ParlecDestWindow* chooser)
  {
    for (int32 w = 0; w < be_app->CountWindows(); w++)
      if (be_app->WindowAt(w) == chooser)
        return chooser;
    return nullptr;
  }

  // The answering thread has to run before auto_complete, which waits for the choice. Give as many
  // answers as choosers will open: one too many costs the 10 seconds of WaitChooser, and one too
  // few leaves a chooser waiting.
  bool Complete(const std::string& text, std::vector<std::pair<Answer, int32>> answers = {},
                const char* domain = "")
  {
    SetText(text);
    Answerer(answers);
    bool ok = false;
    Locked([&] {
      fField->SetDomainString(domain);
      ok = fField->auto_complete(false);
    });
    fAnswerer.join();
    return ok;
  }

  // Places the caret, counted in characters, with an empty selection, then sends the key straight
  // to the field. A negative cursor leaves the caret where it is.
  bool Key(const char* bytes, int32 cursor, uint32 modifiers = 0)
  {
    bool taken = false;
    Locked([&] {
      if (cursor >= 0) {
        fField->SetCursor(cursor);
        fField->SetSelection(1, cursor, cursor);
      }
      taken = fField->KeyDown(bytes, modifiers, 0);
    });
    return taken;
  }

  QVWindow* fWindow = nullptr;
  ParlecDestString* fField = nullptr;
  std::thread fAnswerer;
  // This and the next two vectors grow together, one element for an answered chooser, over several
  // Complete calls in a test. Index 1 is thus the second chooser of the test.
  std::vector<std::vector<Row>> fRows;
  std::vector<std::string> fTitles;
  std::vector<bool> fFirstSelected;
  // Copied when the fixture is constructed, before a test body can replace the hook.
  std::function<void(const char*, const char*, const char*)> fSavedHook = parlec_dest_new_contact;
};

TEST_F(RecipientFieldTest, CompletionDecidesByTheNumberOfCandidates)
{
  struct Case {
    const char* typed;
    const char* domain;
    const char* completed;
  };
  const Case cases[] = {
      // One candidate: found by address, then refused again as a duplicate.
      {"bob@b.org", "", "bob <bob@b.org>"},
      {"BOB@B.ORG", "", "bob <bob@b.org>"},
      // The group, equal and by its beginning, is one candidate.
      {"friends", "", "friends"},
      {"friend", "", "friends"},
      // Nothing: the domain completes a bare name only.
      {"zed", "corp.com", "zed@corp.com"},
      {"zed", "", "zed"},
      {"a@b.org", "corp.com", "a@b.org"},
      // A contact without an address is no candidate.
      {"nomail", "", "nomail"},
      // Blanks after the commas go; the rewrite joins with bare commas.
      {"bob@b.org , friends,  zed", "", "bob <bob@b.org>,friends, zed"},
  };
  for (const Case& c : cases) {
    // Having no candidate is a success too: "zed" without a domain stays as it is and gives true.
    EXPECT_TRUE(Complete(c.typed, {}, c.domain)) << c.typed;
    EXPECT_EQ(c.completed, FieldText()) << c.typed;
  }
  EXPECT_TRUE(fRows.empty());
}

TEST_F(RecipientFieldTest, SeveralCandidatesOpenTheChooserWithRedAndBlueRows)
{
  // jo equals one nickname and begins another, and begins jo's second address.
  EXPECT_TRUE(Complete("jo", {{Answer::OkRow, 2}}));
  // An assertion that stops the test, because fRows[0] below would not exist without a chooser.
  ASSERT_EQ(1u, fRows.size());
  // Sorted by nickname; jo's two addresses are two rows.
  std::vector<Row> expected = {{"jau", "jo@ex.com.au", false},
                               {"jo", "jo@ex.com", true},
                               {"jo", "jo2@other.org", false},
                               {"joanna", "joanna@ex.com", false}};
  EXPECT_EQ(expected, fRows[0]);
  EXPECT_EQ("Matching \"jo\"", fTitles[0]);
  EXPECT_TRUE(fFirstSelected[0]);
  // The answer took row 2, counted from 0, which is jo's second address.
  EXPECT_EQ("jo <jo2@other.org>", FieldText());

  // bob by nickname (index 0) and by his second address (index 1).
  EXPECT_TRUE(Complete("bob", {{Answer::EnterFirst, 0}}));
  ASSERT_EQ(2u, fRows.size());
  EXPECT_EQ((std::vector<Row>{{"bob", "bob@b.org", true}, {"bob", "bob@work.com", false}}), fRows[1]);
  EXPECT_EQ("bob <bob@b.org>", FieldText());

  // A second completion without an edit changes nothing and asks nothing.
  bool again = false;
  // No thread is answering here, so this call has to return without opening a chooser.
  Locked([&] { again = fField->auto_complete(false); });
  EXPECT_TRUE(again);
  EXPECT_EQ("bob <bob@b.org>", FieldText());
  EXPECT_EQ(2u, fRows.size());
}

TEST_F(RecipientFieldTest, GivingUpDropsTheEntryAndKeepsItsSeparator)
{
  for (Answer answer : {Answer::Escape, Answer::CloseBox, Answer::OkNothing}) {
    EXPECT_FALSE(Complete("bob@b.org,jo,zed", {{answer, 0}})) << int(answer);
    // Just the entry given up is lost: bob before it is still rewritten, zed after it stays, and
    // the two commas remain around the gap.
    EXPECT_EQ("bob <bob@b.org>,,zed", FieldText()) << int(answer);
    bool completed = true;
    Locked([&] { completed = fField->completed; });
    EXPECT_FALSE(completed);
  }
  // Every chooser quit by itself.
  for (int i = 0; i < 200 && be_app->CountWindows() > 1; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The one left is the field's own window; the loop above gives the choosers up to a second to
  // go.
  EXPECT_EQ(1, be_app->CountWindows());
}

TEST_F(RecipientFieldTest, AChooserOpenedFromAWindowThreadIsAnsweredFromItsOwnThread)
{
  SetText("jo");
  std::atomic<bool> answered{false};
  std::thread user([&] {
    ParlecDestWindow* chooser = WaitChooser();
    ASSERT_NE(nullptr, chooser);
    // The field's window waits in steps: its lock is free in between
    // only for its own thread, so the chooser answers from here.
    chooser->PostMessage('okad');
    answered = true;
  });
  // From the window's own thread.
  BMessage run('cmpl');
  // Gets auto_complete called on the window's own thread: the handler belongs to the window, so
  // the message sent to it is handled there.
  struct Runner : BHandler {
    ParlecDestString* field;
    bool result = false;
    explicit Runner(ParlecDestString* f) : BHandler("runner"), field(f) {}
    void MessageReceived(BMessage*) override { result = field->auto_complete(false); }
  };
  auto* runner = new Runner(fField);
  Locked([&] { fWindow->AddHandler(runner); });
  BMessenger(runner, fWindow).SendMessage(&run);
  user.join();
  // The join shows just that the OK was posted. The window's thread may still be writing the
  // result, so the text is polled for up to 2 seconds.
  for (int i = 0; i < 400 && FieldText() == "jo"; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(answered);
  // No row was selected by the test, so OK takes the preselected first one, which is jau.
  EXPECT_EQ("jau <jo@ex.com.au>", FieldText());
  // Detached and deleted under the lock, when the window's thread cannot be inside the handler.
  Locked([&] {
    fWindow->RemoveHandler(runner);
    delete runner;
  });
}

TEST_F(RecipientFieldTest, FitsTheChooserToTheScreen)
{
  const QVRect<int32> screen(0, 0, 1280, 1024);
  // Few rows: the height of the rows and 10 pixels.
  ParlecChooserFit few = parlec_chooser_fit(QVRect<int32>(100, 100, 475, 200), 180, screen);
  // 180 + 10 = 190. From the top at 100 that ends at 290, far above the limit of 1014, and the
  // right edge at 475 is well inside the screen.
  EXPECT_EQ(190, few.height);
  EXPECT_FALSE(few.move);
  // Many rows: down to 10 pixels above the screen's bottom.
  ParlecChooserFit many = parlec_chooser_fit(QVRect<int32>(100, 300, 475, 400), 2000, screen);
  // 714 pixels, so that the window starting at 300 ends at 1014 instead of growing to the 2000 of
  // its rows.
  EXPECT_EQ(1024 - 10 - 300, many.height);
  // Past the right edge: moved left to end 10 pixels before it.
  ParlecChooserFit right = parlec_chooser_fit(QVRect<int32>(1100, 100, 1475, 200), 40, screen);
  EXPECT_TRUE(right.move);
  // The width of 375 is kept: 895 + 375 = 1270, 10 pixels before the edge at 1280.
  EXPECT_EQ(1280 - 375 - 10, right.left);
  // The size limits keep at least 150 pixels.
  EXPECT_EQ(150, right.height);
}

TEST_F(RecipientFieldTest, ChooserDropsDuplicateRows)
{
  auto* chooser = new ParlecDestWindow;
  Adresse* bob = liste_adresse->retourne(liste_adresse->recherche_people("bob", true));
  chooser->AddEntry(bob, 0, 0, true);
  chooser->AddEntry(bob, 0, 0, true);
  chooser->AddEntry(bob, 0, 1, false);
  chooser->AddEntry("friends", "", 1, false);
  chooser->AddEntry("friends", "", 1, false);
  // Of the five calls one adds no row.
  EXPECT_EQ(4, chooser->list_view->CountItems());
  // Quit needs the lock and disposes of the window, which was not shown here; hence no delete.
  chooser->Lock();
  chooser->Quit();

  ParlecDestList candidates;
  candidates.ajouter(bob, "bob", "bob@b.org", "", 0, 0, true);
  candidates.ajouter(bob, "bob", "bob@b.org", "", 0, 0, false);
  candidates.ajouter(bob, "bob", "bob@b.org", "", 0, 1, false);
  candidates.ajouter(nullptr, "nomail", "", "", 0, 0, true);
  EXPECT_EQ(2, candidates.CountItems());
}

TEST_F(RecipientFieldTest, StoredListsOfNicknamesGroupsAndAddresses)
{
  // Contacts keep their names (the nickname without one), quoted when they
  // hold a comma; addresses typed with a name keep it, a quoted comma
  // included.
  SetText("bob,friends,x@y.z,Dörte,lee,Carol <c@x.org>, \"Lee, Ann\" <a@l.org>");
  String out;
  int32 count = 0;
  // The last argument picks the part of the text: true gives the single recipients, with a
  // nickname replaced by the contact's name and first address, and false gives the groups.
  Locked([&] { fField->chaine_dest(&out, &count, true); });
  EXPECT_STREQ("bob <bob@b.org>,x@y.z,Dörte Schäfer <d@example.de>,\"Lee, Ann\" <ann@lee.org>,"
               "Carol <c@x.org>,\"Lee, Ann\" <a@l.org>",
               out.Text());
  EXPECT_EQ(7, count);
  Locked([&] { fField->chaine_dest(&out, &count, false); });
  EXPECT_STREQ("friends", out.Text());
  EXPECT_EQ(1, count);
}

TEST_F(RecipientFieldTest, FindsTheEntryUnderAByteOffset)
{
  SetText("Zoë, ñu,,z");
  // end is one past the last byte, so " ñu" with its leading blank covers bytes 5 to 8 and ends at
  // 9. Offsets 4 and 10 fall on commas and belong to no entry.
  struct Case {
    uint32 cursor;
    bool found;
    const char* entry;
    int32 start, end;
  };
  // "Zoë" is 4 bytes, " ñu" 4 more after the comma.
  const Case cases[] = {{0, true, "Zoë", 0, 4}, {3, true, "Zoë", 0, 4}, {4, false, "", 0, 0},
                        {5, true, " ñu", 5, 9}, {10, false, "", 0, 0},  {11, true, "z", 11, 12}};
  for (const Case& c : cases) {
    String entry;
    int32 start = 0, end = 0;
    bool found = false;
    Locked([&] { found = fField->recherche_index(c.cursor, nullptr, &entry, &start, &end); });
    EXPECT_EQ(c.found, found) << c.cursor;
    if (found) {
      EXPECT_STREQ(c.entry, entry.Text()) << c.cursor;
      EXPECT_EQ(c.start, start);
      EXPECT_EQ(c.end, end);
    }
  }
  // The two functions are inverse here: three characters are four bytes, and four bytes are three
  // characters.
  EXPECT_EQ(4, parlec_utf8_offset("Zoë,", 3));
  EXPECT_EQ(3, parlec_utf8_chars("Zoë,", 4));
}

TEST_F(RecipientFieldTest, BackspaceAndDeleteTakeAWholeContactEntry)
{
  struct Case {
    const char* text;
    int32 cursor;  // characters
    const char* key;
    const char* after;
  };
  // With the caret inside a nickname the whole entry goes, together with the comma after it; a
  // last entry leaves the comma before it. In "jo,bob,joanna" position 4 is inside bob, but 6 is
  // just behind it, where the backspace takes one character.
  const Case cases[] = {
      {"jo,bob,joanna", 1, "\b", "bob,joanna"},    // first
      {"jo,bob,joanna", 4, "\b", "jo,joanna"},     // middle
      {"jo,bob,joanna", 8, "\x7f", "jo,bob,"},     // last
      {"jo,bob", 4, "\b", "jo,"},                  // last of two
      {"jo,bob,joanna", 6, "\b", "jo,bo,joanna"},  // at an entry's end: one character
      {"xyz,bob", 2, "\b", "xz,bob"},              // not a nickname: one character
      {"Zoë,bob", 2, "\b", "bob"},                 // multi-byte nickname
      {"bob,Zoë", 6, "\b", "bob,"},
  };
  for (const Case& c : cases) {
    SetText(c.text, 0);
    EXPECT_TRUE(Key(c.key, c.cursor)) << c.text << " @" << c.cursor;
    EXPECT_EQ(c.after, FieldText()) << c.text << " @" << c.cursor;
  }
}

TEST_F(RecipientFieldTest, KeysSetAndClearTheCompletionFlags)
{
  SetText("bob@b.org");
  Locked([&] { fField->MakeFocus(true); });
  EXPECT_TRUE(Key("\n", -1));
  // Both start with the opposite of the expected value, so that neither check can pass by default.
  bool completed = false, no_blur = true;
  Locked([&] {
    completed = fField->completed;
    no_blur = fField->no_blur_completion;
  });
  EXPECT_EQ("bob <bob@b.org>", FieldText());
  EXPECT_TRUE(completed);
  EXPECT_FALSE(no_blur);
  // Navigation keeps the flag; a letter clears it.
  for (const char* key : {"\x1c", "\x1d", "\x01", "\x04"}) {
    // The keys are the left and right arrow, Home and End.
    Key(key, -1);
    Locked([&] { completed = fField->completed; });
    EXPECT_TRUE(completed);
  }
  Key("x", -1);
  Locked([&] { completed = fField->completed; });
  EXPECT_FALSE(completed);
}

TEST_F(RecipientFieldTest, PasteStripsMailtoAndLeavesTheShortTextOnTheClipboard)
{
  struct Case {
    const char* clip;
    const char* pasted;
  };
  // The prefix is matched by case: "MAILTO:" is pasted as it stands and the clipboard keeps it.
  for (const Case& c : {Case{"mailto:ann@a.org", "ann@a.org"}, Case{"MAILTO:ann@a.org", "MAILTO:ann@a.org"}}) {
    ASSERT_TRUE(be_clipboard->Lock());
    be_clipboard->Clear();
    be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, c.clip, ssize_t(strlen(c.clip)));
    be_clipboard->Commit();
    be_clipboard->Unlock();
    SetText("");
    Key("v", 0, B_COMMAND_KEY);
    EXPECT_EQ(c.pasted, FieldText());
    ASSERT_TRUE(be_clipboard->Lock());
    const void* data = nullptr;
    ssize_t length = 0;
    be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &length);
    // Built from the length, as the data was put there without a terminating null.
    EXPECT_EQ(c.pasted, std::string(static_cast<const char*>(data), size_t(length)));
    be_clipboard->Unlock();
  }
}

TEST_F(RecipientFieldTest, AddEntryMatchesAnAddressWholeAndAPartByItsBeginning)
{
  struct Case {
    const char* added;
    const char* text;
  };
  // "bob@w" begins bob's second address but stays as typed, since a text with an @ has to match
  // whole. "joan" has none, so the beginning of the nickname joanna is enough.
  const Case cases[] = {
      // Never the contact of jo@ex.com.au, listed first.
      {"jo@ex.com", "jo <jo@ex.com>"},
      {"JO2@OTHER.ORG", "jo <jo2@other.org>"},
      {"bob@w", "bob@w"},
      {"joan", "joanna <joanna@ex.com>"},
      {"nobody@x.org", "nobody@x.org"},
  };
  for (const Case& c : cases) {
    // Emptied because AddEntry appends to what is there.
    SetText("");
    Locked([&] { fField->AddEntry(c.added, true); });
    EXPECT_EQ(c.text, FieldText()) << c.added;
  }
  Locked([&] { fField->AddEntry("jo@ex.com", false); });
  EXPECT_EQ("nobody@x.org,jo@ex.com", FieldText());
}

TEST_F(RecipientFieldTest, DropsOfTextPersonFilesAndAddressBookEntries)
{
  auto* catcher = new MessageCatcher('modi');
  // The catcher has to belong to the window before the field can send to it as its target.
  Locked([&] {
    fWindow->AddHandler(catcher);
    fField->SetTarget(catcher, fWindow);
  });
  SetText("");
  BMessage text('MIME');
  text.AddData("text/plain", B_MIME_TYPE, "bob@b.org", 9);
  bool taken = true;
  Locked([&] { taken = fField->MessageDropped(&text, QVPoint<int32>(5, 5)); });
  // The text is inserted and even completed, yet the method returns false.
  EXPECT_FALSE(taken);
  EXPECT_EQ("bob <bob@b.org>", FieldText());

  // A person file adds its address; a plain file is skipped.
  entry_ref outside = Person("outside", {{"email", "out@side.org"}}, "application/x-person", false);
  entry_ref plain = Person("plain", {{"email", "plain@x.org"}}, "text/plain", false);
  SetText("");
  BMessage files('DATA');
  // The plain file comes first, so skipping it must not end the walk through the refs.
  files.AddRef("refs", &plain);
  files.AddRef("refs", &outside);
  Locked([&] { taken = fField->MessageDropped(&files, QVPoint<int32>(5, 5)); });
  EXPECT_TRUE(taken);
  EXPECT_EQ("out@side.org", FieldText());

  // A group, then a contact, in one drag.
  SetText("");
  entry_ref joanna;
  BEntry("/boot/home/people/joanna").GetRef(&joanna);
  BMessage entries('daus');
  entries.AddString("addressbook", "");
  // The types give the order of the entries, while each kind is counted by itself: type 1 takes
  // the first group, and the type 0 after it takes the first ref.
  entries.AddInt32("type", 1);
  entries.AddString("group", "friends");
  entries.AddInt32("type", 0);
  entries.AddRef("refs", &joanna);
  Locked([&] { fField->MessageDropped(&entries, QVPoint<int32>(5, 5)); });
  EXPECT_EQ("friends,joanna <joanna@ex.com>", FieldText());

  // The notifications arrive through the window's thread, so they are awaited for up to a second
  // before the exact count is checked.
  for (int i = 0; i < 200 && catcher->Whats().size() < 2; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(2u, catcher->Whats().size());
  Locked([&] {
    // The target is cleared before the catcher is removed and deleted, so the field does not keep
    // pointing at it.
    fField->SetTarget(nullptr, nullptr);
    fWindow->RemoveHandler(catcher);
  });
  delete catcher;
}

TEST_F(RecipientFieldTest, OffersToAddAnEntryToTheAddressBook)
{
  std::vector<std::string> opened;
  // The lambda refers to a local of this test, so the hook must not stay in place after it;
  // TearDown restores the saved one. A null email is recorded as "-".
  parlec_dest_new_contact = [&](const char*, const char* nickname, const char* email) {
    opened.push_back(std::string(nickname) + "|" + (email != nullptr ? email : "-"));
  };
  auto poad = [&](const char* name) {
    BMessage message('poad');
    message.AddString("name", name);
    // Called directly instead of posted, so the outcome is known when the call returns.
    Locked([&] { fField->MessageReceived(&message); });
  };
  poad("newguy <new@guy.org>");
  {
    // The script lives just for this block, so its answer serves this one message.
    AlertScript alerts;
    alerts.Expect("Do you want to add it again", 0);  // No
    poad("bob");
  }
  {
    AlertScript alerts;
    alerts.Expect("Do you want to add it again", 1);  // Yes
    poad("Jo2@Other.org");
  }
  EXPECT_EQ((std::vector<std::string>{"newguy|new@guy.org", "jo|jo2@other.org"}), opened);
}

}  // namespace
