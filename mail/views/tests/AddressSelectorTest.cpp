// The recipient field's address pop-up: the address books in tree order
// with their contacts' default addresses, favourites and groups, what a
// choice posts to the window, and the empty news pop-up.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AddressBookList.h"
#include "AdressesList.h"
#include "Directory.h"
#include "FavoriteList.h"
#include "MenuItem.h"
#include "Message.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAddressSelectorIcon.h"
#include "ParlecMenu.h"
#include "PopUpScript.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "ShellTest.h"
#include "TypeConstants.h"
#include "Window.h"

namespace {

// Keeps what the pop-up's choices post: code, address or group, field.
class ComposerWindow : public BWindow {
public:
  ComposerWindow() : BWindow(BRect(0, 0, 199, 99), "composer", B_TITLED_WINDOW, 0) {}

  void MessageReceived(BMessage* message) override
  {
    if (message->what != 'iads' && message->what != 'ifas' && message->what != 'igps') {
      BWindow::MessageReceived(message);
      return;
    }
    const char* text = nullptr;
    // A group comes under "nom", the two other kinds under "email"; a missing string is recorded
    // as "?" and a missing field as -1, so that a malformed message shows up in the comparison.
    if (message->FindString(message->what == 'igps' ? "nom" : "email", &text) != B_OK)
      text = "?";
    int8 field = -1;
    message->FindInt8("field", &field);
    // The four characters of the code are unpacked from the highest byte down, which gives them in
    // reading order.
    char code[5] = {char(message->what >> 24), char(message->what >> 16), char(message->what >> 8),
                    char(message->what), 0};
    std::lock_guard<std::mutex> hold(fLock);
    fChoices.push_back(std::string(code) + " " + text + " " + std::to_string(field));
  }

  // Returns a copy made under the lock, because the window's thread may be adding a choice while
  // the test reads.
  std::vector<std::string> Choices()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fChoices;
  }

private:
  std::mutex fLock;
  std::vector<std::string> fChoices;
};

// Joins the labels with bars. An item with an empty label, such as a separator, shows as two bars
// in a row; a null label is not allowed, since a string is built from it.
std::string Labels(BMenu* menu)
{
  std::string text;
  for (int32 i = 0; i < menu->CountItems(); i++)
    text += (i > 0 ? "|" : "") + std::string(menu->ItemAt(i)->Label());
  return text;
}

}  // namespace

// A test writes its person files, calls Load, then makes buttons and either prepares or clicks
// them. The address lists are globals, so each test builds its own and TearDown removes them.
class AddressSelector : public ShellTest {
protected:
  static constexpr const char* kPeople = "/boot/home/people";

  void SetUp() override
  {
    ShellTest::SetUp();
    std::filesystem::create_directories(Real(kPeople));
    dossier_adresses.SetTo(kPeople);
    fWindow = new ComposerWindow;
    fContainer = new QVContainer(QVRect<int32>(0, 0, 199, 99), "container");
    fWindow->AddChild(fContainer);
    fRoot = new QVControl("root", 0);
    fContainer->SetContent(fRoot);
    fWindow->Run();
  }

  void TearDown() override
  {
    // The window goes before the lists, as it holds the buttons that were used with them. The
    // lists are then deleted in the reverse of the order Load creates them, and the pointers are
    // reset for the next test.
    if (fWindow->Lock())
      fWindow->Quit();
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    dossier_adresses.Unset();
    ShellTest::TearDown();
  }

  // A person file below the people folder with string fields ("name" for
  // "META:name"); `favourite` sets its favourite flag.
  static void Person(const std::string& relative, const std::vector<std::pair<std::string, std::string>>& fields,
                     bool favourite = false)
  {
    const std::string path = std::string(kPeople) + "/" + relative;
    // Missing parent folders are made on the way, so "Work/Team/dora" creates both the book Work
    // and the book Team nested in it.
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    { std::ofstream(Real(path)) << ""; }
    BNode node(path.c_str());
    for (const auto& field : fields) {
      const std::string name = "META:" + field.first;
      // The stored size includes the terminating null: "ann" takes 4 bytes.
      node.WriteAttr(name.c_str(), B_STRING_TYPE, 0, field.second.c_str(), field.second.size() + 1);
    }
    const int8 flag = favourite ? 1 : 0;
    node.WriteAttr("META:favorite", B_INT8_TYPE, 0, &flag, 1);
    BNodeInfo(&node).SetType("application/x-person");
  }

  // Called after the person files are written. All three globals are set before initialisation
  // runs.
  static void Load()
  {
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
  }

  // The window is already running, so the button is added to the root under its lock.
  ParlecAddressSelectorIcon* Button(const char* name, signed char field)
  {
    fWindow->Lock();
    auto* button = new ParlecAddressSelectorIcon(name, QVRect<int32>(0, 0, 15, 15), 1003, true,
                                                 false, field);
    fRoot->AddChild(button, nullptr);
    fWindow->Unlock();
    return button;
  }

  // Calls MouseDown directly with the window locked; the script that answers the pop-up must be
  // set up before. The window cannot handle a posted choice until the lock is released, so its
  // result has to be waited for.
  void Click(ParlecAddressSelectorIcon* button)
  {
    fWindow->Lock();
    EXPECT_FALSE(button->MouseDown(QVPoint<int32>(3, 3), 1, 1));
    fWindow->Unlock();
  }

  ComposerWindow* fWindow = nullptr;
  QVContainer* fContainer = nullptr;
  QVControl* fRoot = nullptr;
};

TEST_F(AddressSelector, BooksInTreeOrderWithContactsBeforeNestedBooks)
{
  Person("ann", {{"name", "Ann Lee"}, {"nickname", "ann"}, {"email", "ann@example.org"}, {"group", "team"}}, true);
  Person("noaddress", {{"name", "No Address"}});
  Person("Work/carl", {{"name", "Carl"}, {"email", "carl@example.net,c2@example.net"}});
  Person("Work/Team/dora", {{"name", "Dora"}, {"email", "dora@example.com"}, {"group", "board"}});
  std::filesystem::create_directories(Real(std::string(kPeople) + "/Empty"));
  Load();
  ParlecAddressSelectorIcon* button = Button("Cc", 1);
  fWindow->Lock();
  // Builds the menus without opening the pop-up, so they can be read under the lock.
  button->prepare();
  EXPECT_EQ("People|Favorites||Groups", Labels(button->popup));
  // Team is missing here because it lies inside Work and appears in that book's submenu.
  EXPECT_EQ("Main Address Book|Empty|Work", Labels(button->people_menu));
  BMenu* main = button->people_menu->SubmenuAt(0);
  ASSERT_NE(nullptr, main);
  // The contact without an address is left out.
  EXPECT_EQ("Ann Lee (ann@example.org)", Labels(main));
  BMenu* work = button->people_menu->SubmenuAt(2);
  ASSERT_NE(nullptr, work);
  EXPECT_EQ("Carl (carl@example.net)|Team", Labels(work));
  ASSERT_NE(nullptr, work->SubmenuAt(1));
  EXPECT_EQ("Dora (dora@example.com)", Labels(work->SubmenuAt(1)));
  // A book without contacts is still listed, with an empty submenu.
  EXPECT_EQ("", Labels(button->people_menu->SubmenuAt(1)));
  // Favourites go by nickname, not by name and address as in the books.
  EXPECT_EQ("ann", Labels(button->favorites_menu));
  // The groups come from contacts at different depths, and their order is not fixed, so both
  // orders pass.
  const std::string groups = Labels(button->groups_menu);
  EXPECT_TRUE(groups == "team|board" || groups == "board|team") << groups;
  // A second opening rebuilds the same menus, nothing doubled.
  button->prepare();
  EXPECT_EQ("People|Favorites||Groups", Labels(button->popup));
  // The submenu is fetched again, because the second prepare may have replaced the one held in
  // work.
  EXPECT_EQ("Carl (carl@example.net)|Team", Labels(button->people_menu->SubmenuAt(2)));
  EXPECT_EQ(groups, Labels(button->groups_menu));
  fWindow->Unlock();
}

TEST_F(AddressSelector, ChoicesPostTheAddressOrGroupWithTheButtonsField)
{
  Person("ann", {{"name", "Ann Lee"}, {"nickname", "ann"}, {"email", "ann@example.org"}, {"group", "team"}}, true);
  Person("Work/Team/dora", {{"name", "Dora"}, {"email", "dora@example.com"}});
  Load();
  ParlecAddressSelectorIcon* cc = Button("Cc", 1);
  ParlecAddressSelectorIcon* bcc = Button("Bcc", 2);
  {
    // The three answers are used in the order given, one for each click: Dora for Cc, then ann and
    // team for Bcc.
    PopUpScript script;
    script.Choose("Dora (dora@example.com)");
    script.Choose("ann");
    script.Choose("team");
    Click(cc);
    Click(bcc);
    Click(bcc);
  }
  ASSERT_TRUE(WaitForCondition([this] { return fWindow->Choices().size() == 3; }));
  // The field is that of the clicked button, 1 for Cc and 2 for Bcc, and the order is that of the
  // clicks, since the window takes its messages from one queue.
  EXPECT_EQ((std::vector<std::string>{"iads dora@example.com 1", "ifas ann 2", "igps team 2"}),
            fWindow->Choices());
}

TEST_F(AddressSelector, NewsFieldsShowOnlyAnEmptyNewsgroupsMenu)
{
  Person("ann", {{"name", "Ann Lee"}, {"nickname", "ann"}, {"email", "ann@example.org"}}, true);
  Load();
  // Fields 4 and 5 get the news pop-up, whereas 1 and 2 in the other tests get the address menus.
  for (signed char field : {4, 5}) {
    ParlecAddressSelectorIcon* button = Button("Newsgroup", field);
    PopUpScript script;
    script.Dismiss();
    Click(button);
    EXPECT_EQ((std::vector<std::string>{"Newsgroups"}), script.Shown()) << int(field);
    fWindow->Lock();
    EXPECT_EQ(0, button->newsgroups_menu->CountItems());
    // The people menu stays empty although a contact is loaded, so the address menus are not
    // filled for a news field.
    EXPECT_EQ(0, button->people_menu->CountItems());
    fWindow->Unlock();
  }
  EXPECT_TRUE(fWindow->Choices().empty());
}
