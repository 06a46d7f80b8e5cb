// The contact manager window on the headless display, over a scratch people
// folder: its size limits, its panes linked and filled, the menu rules as
// the menus open, and closing, which hides it unless the program quits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AddressBookList.h"
#include "AdressBookWindow.h"
#include "AdressesList.h"
#include "FavoriteList.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAdressBookList.h"
#include "ParlecAdressesList.h"
#include "ParlecGlobals.h"
#include "ParlecShellServices.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "Preferences.h"
#include "QVString.h"
#include "ParlecWrappers.h"

namespace {

class ContactWindowTest : public PlatformTest {
protected:
  void SetUp() override
  {
    PlatformTest::SetUp();
    char pattern[] = "/tmp/contacts-window-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    std::filesystem::create_directories(PathMapping::ToReal("/boot/home/people/Work"));
    dossier_adresses.SetTo("/boot/home/people");
    Person("/boot/home/people/Work/anna", "Anna");
    Person("/boot/home/people/ben", "Ben");
    preferences = new Preferences;
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
    // What the program's start installs for the window's menus: no add-on
    // lists here, so the Help menu leaves its add-on entry as it is.
    shell_services().addon_lists_exist = [] { return false; };
  }

  void TearDown() override
  {
    on_quitte = false;
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    delete preferences;
    preferences = nullptr;
    PlatformTest::TearDown();
    reset_shell_services();
    dossier_adresses.Unset();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  static void Person(const char* path, const char* nickname)
  {
    { std::ofstream(PathMapping::ToReal(path)) << ""; }
    BNode node(path);
    node.WriteAttr("META:nickname", B_STRING_TYPE, 0, nickname, strlen(nickname) + 1);
    BNodeInfo(&node).SetType("application/x-person");
  }

  std::string fFolder;
};

TEST_F(ContactWindowTest, BuildsHiddenWithLimitsAndHidesWhenClosedUnlessQuitting)
{
  auto* window = new AdressBookWindow(QVRect<int32>(50, 50, 650, 450));
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->IsHidden());
  float min_w = 0, max_w = 0, min_h = 0, max_h = 0;
  window->GetSizeLimits(&min_w, &max_w, &min_h, &max_h);
  EXPECT_EQ(475, min_w);
  EXPECT_EQ(800, max_w);
  EXPECT_EQ(200, min_h);
  EXPECT_EQ(800, max_h);
  EXPECT_STREQ("Address Book", window->Title());
  EXPECT_EQ(window->vue_contacts, window->vue_carnets->liste_contacts);
  EXPECT_EQ(window->vue_carnets, window->vue_contacts->liste_carnets);
  EXPECT_EQ(2, window->vue_carnets->CountItems());
  window->Unlock();

  window->Show();
  ASSERT_TRUE(window->Lock());
  EXPECT_FALSE(window->IsHidden());
  EXPECT_TRUE(window->saisie_recherche->TextObject()->IsFocus());

  // The window opens on the default book, the Main Address Book here.
  EXPECT_EQ(0, window->vue_carnets->CurrentSelection());
  // Nothing selected: the rows' items and the books' items are off.
  window->vue_carnets->DeselectAll(false);
  window->MenusBeginning();
  EXPECT_FALSE(window->menu_edition->ItemAt(1)->IsEnabled());
  EXPECT_FALSE(window->menu_carnets_adresses->ItemAt(5)->IsEnabled());
  EXPECT_FALSE(window->menu_fichier->ItemAt(1)->IsEnabled());
  // Work selected, with its contact: all on ("Export" never).
  window->vue_carnets->Select(1, false);
  BMessage clab('clab');
  window->vue_carnets->MessageReceived(&clab);
  ASSERT_EQ(1, window->vue_contacts->CountItems());
  window->vue_contacts->Select(0, false);
  window->MenusBeginning();
  for (int32 position : {1, 2, 5, 6, 7})
    EXPECT_TRUE(window->menu_edition->ItemAt(position)->IsEnabled()) << position;
  for (int32 position : {1, 2, 3, 5, 6})
    EXPECT_TRUE(window->menu_carnets_adresses->ItemAt(position)->IsEnabled()) << position;
  EXPECT_FALSE(window->menu_fichier->ItemAt(1)->IsEnabled());

  // Closing hides and keeps the state; quitting closes.
  EXPECT_FALSE(window->QuitRequested());
  EXPECT_TRUE(window->IsHidden());
  EXPECT_EQ(1, window->vue_carnets->CurrentSelection());
  on_quitte = true;
  EXPECT_TRUE(window->QuitRequested());
  window->Quit();
  // The shown book's layout went to its folder with the window.
  BNode work("/boot/home/people/Work");
  attr_info info;
  EXPECT_EQ(B_OK, work.GetAttrInfo("sort", &info));
}

}  // namespace
