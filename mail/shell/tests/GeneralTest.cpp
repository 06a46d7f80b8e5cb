// The shared message pop-up menu and the fill operations the menus share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Menu.h"
#include "MenuItem.h"
#include "ParlecAccounts.h"
#include "ParlecGeneral.h"
#include "ParlecMenu.h"
#include "ShellTest.h"

namespace {

// The ellipsis character in UTF-8, which ends several of the menu labels.
const char* const E = "\xE2\x80\xA6";

// Writes an item as its label, its message code, the item count of its submenu in brackets and
// "off" when disabled, leaving out what does not apply: "Reply… rmai" has no submenu, "Copy [0]"
// has no message and an empty submenu. Separators are tested first, so their label is never read.
std::string Describe(BMenuItem* item) {
  if (dynamic_cast<BSeparatorItem*>(item) != nullptr) return "---";
  std::string line = item->Label();
  if (item->Message() != nullptr) line += " " + parlec_code_text(item->Message()->what);
  if (item->Submenu() != nullptr) line += " [" + std::to_string(item->Submenu()->CountItems()) + "]";
  if (!item->IsEnabled()) line += " off";
  return line;
}

std::vector<std::string> Lines(BMenu* menu) {
  std::vector<std::string> lines;
  for (int32 i = 0; i < menu->CountItems(); i++) lines.push_back(Describe(menu->ItemAt(i)));
  return lines;
}

class GeneralTest : public ShellTest {
protected:
  // Gives each test one active mail account, one inactive one and one inactive news account. The
  // lists must exist before AddMail, which adds to the global list.
  void SetUp() override {
    ShellTest::SetUp();
    liste_mail_accounts = new ParlecMailAccountsList;
    liste_news_accounts = new ParlecNewsAccountsList;
    AddMail("Home", 1);
    AddMail("Old", 0);
    auto* news = new ParlecNewsAccountData;
    news->account_name = "Groups";
    news->active = 0;
    liste_news_accounts->AddItem(news);
  }

  // The globals are cleared as well as deleted, so nothing that runs later finds a pointer to a
  // freed list.
  void TearDown() override {
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    delete liste_news_accounts;
    liste_news_accounts = nullptr;
    ShellTest::TearDown();
  }

  static void AddMail(const char* name, int8 active) {
    auto* account = new ParlecMailAccountData;
    account->account_name = name;
    account->active = active;
    liste_mail_accounts->AddItem(account);
  }
};

// Positions count from 0 and include the separators: "Change Status" is 13 and "Change Server
// Status" 18. Other tests here address items by these numbers, so a new or moved item changes them
// too.
TEST_F(GeneralTest, PopUpHasItsTwentyTwoPositions) {
  ParlecGeneral general;
  general.update_popup();
  std::string s = E;
  EXPECT_EQ((std::vector<std::string>{
                "Reply" + s + " rmai", "Forward" + s + " fmai", "Redirect" + s + " rdma", "File [0]",
                "Copy [0]", "---", "Forward to" + s + " [0]", "Redirect to" + s + " [0]", "---",
                "Reply to with" + s + " [0]", "Forward with" + s + " [0]",
                "Redirect with" + s + " [0]", "---", "Change Status [11]", "Change Priority [8]",
                "Change Label [10]", "Change Account [2]", "---", "Change Server Status [4]", "---",
                "Filter Mail exfi", "Create Filter" + s + " mkfi"}),
            Lines(general.popup));
  // The status submenu's thread item has its own id; the priority items
  // have no shortcuts in the pop-up.
  BMenu* priority = general.popup->ItemAt(14)->Submenu();
  EXPECT_EQ(0, priority->ItemAt(6)->Shortcut());
  EXPECT_EQ("sta=", parlec_code_text(general.popup->ItemAt(13)->Submenu()->ItemAt(10)->Message()->what));
  // Compares pointers: the member is the very submenu shown in the pop-up, so refilling it through
  // the member changes what the pop-up shows.
  EXPECT_EQ(general.menu_label, general.popup->ItemAt(15)->Submenu());
  EXPECT_EQ(general.menu_server_status, general.popup->ItemAt(18)->Submenu());

  // Rebuilding takes the accounts of the moment.
  AddMail("New", 1);
  // A second call replaces the items instead of appending, so the total stays 22 while the account
  // submenu goes from 2 to 3.
  general.update_popup();
  EXPECT_EQ(22, general.popup->CountItems());
  EXPECT_EQ(3, general.menu_account->CountItems());
}

// Positions 6 and 7 are the "to" submenus, 9 to 11 the "with" ones. update_popup alone leaves them
// enabled; update_menu_to_with sets their state from the counts. With 2 favorites the "to" pair
// comes on and 9 stays off, without the pop-up being rebuilt.
TEST_F(GeneralTest, ToWithSubmenusFollowTheCounts) {
  ParlecGeneral general;
  general.update_popup();
  general.update_menu_to_with();
  for (int32 position : {6, 7, 9, 10, 11})
    EXPECT_FALSE(general.popup->ItemAt(position)->IsEnabled()) << position;
  shell_services().count_favorites = [] { return int32(2); };
  general.update_menu_to_with();
  EXPECT_TRUE(general.popup->ItemAt(6)->IsEnabled());
  EXPECT_TRUE(general.popup->ItemAt(7)->IsEnabled());
  EXPECT_FALSE(general.popup->ItemAt(9)->IsEnabled());
}

TEST_F(GeneralTest, LabelMenuReplacesItsTenColouredItems) {
  preferences->color_label[0] = "Work";
  preferences->color[0] = {200, 10, 10, 255};
  BMenu menu("Labels");
  ParlecGeneral general;
  general.update_menu_label(&menu);
  // A foreign item behind the ten labels. The second update removes the ten and appends ten new
  // ones, so this item moves to position 0 and the labels take 1 to 10: 11 in all, where appending
  // alone would give 21.
  menu.AddItem(new BMenuItem("kept after the labels", new BMessage('keep')));
  preferences->color_label[0] = "Job";
  general.update_menu_label(&menu);
  ASSERT_EQ(11, menu.CountItems());
  EXPECT_EQ(std::string("kept after the labels"), menu.ItemAt(0)->Label());
  EXPECT_EQ(std::string("Job"), menu.ItemAt(1)->Label());
  EXPECT_EQ("lab9", parlec_code_text(menu.ItemAt(10)->Message()->what));
  const void* data = nullptr;
  ssize_t size = 0;
  // The colour travels in the message as raw rgb_color bytes. The pointer returned refers to the
  // message's own data and must not be freed.
  ASSERT_EQ(B_OK, menu.ItemAt(1)->Message()->FindData("color", B_RGB_COLOR_TYPE, &data, &size));
  EXPECT_EQ(200, static_cast<const rgb_color*>(data)->red);
}

// True lists inactive accounts too, false only active ones. One menu serves for all four calls, so
// each result also shows that the previous items were removed.
TEST_F(GeneralTest, AccountMenusListAllOrOnlyTheActiveAccounts) {
  ParlecGeneral general;
  BMenu menu("Accounts");
  general.update_menu_mail_account(&menu, true);
  EXPECT_EQ((std::vector<std::string>{"Home chac", "Old chac"}), Lines(&menu));
  general.update_menu_mail_account(&menu, false);
  EXPECT_EQ((std::vector<std::string>{"Home chac"}), Lines(&menu));
  const char* name = nullptr;
  menu.ItemAt(0)->Message()->FindString("account", &name);
  EXPECT_STREQ("Home", name);
  // The menu still holds "Home" here. The only news account is inactive, so a count of 0 shows
  // that the menu is emptied even when there is nothing to add.
  general.update_menu_news_account(&menu, false);
  EXPECT_EQ(0, menu.CountItems());
  general.update_menu_news_account(&menu, true);
  EXPECT_EQ((std::vector<std::string>{"Groups chac"}), Lines(&menu));
}

TEST_F(GeneralTest, FileToMenusAreTargeted) {
  ParlecGeneral general;
  general.update_popup();
  // Belongs to no looper, which is enough because only its address is compared and no message is
  // sent.
  BHandler target("list");
  general.update_menu_file_to(&target);
  EXPECT_EQ(&target, general.menu_file_to->target);
  EXPECT_EQ(&target, general.menu_copy_to->target);
}

}  // namespace
