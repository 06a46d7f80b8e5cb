// The shared menu bar and the Mail menu: every menu item by item (position,
// catalog id, default text, code, shortcut, enabled state, submenu), read
// once with a catalog that answers each id with its number and once without
// a catalog; the window shortcuts; the refresh before the bar opens; and
// the commands the shared window handles itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "AppDefs.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "ParlecAccounts.h"
#include "ParlecGeneral.h"
#include "ParlecLogWindow.h"
#include "ParlecMailWindow.h"
#include "ParlecMenu.h"
#include "Application.h"
#include "PlatformTest.h"
#include "QVOpenGroup.h"
#include "Roster.h"
#include "ShellTest.h"

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";  // the one ellipsis character

// What one menu item should be. With a catalog the label comes from id, without one from text; the
// other fields are the same in both cases.
struct Row {
  uint32 id;         // 0: a separator
  std::string text;  // the default text
  const char* code;  // "" none
  std::string key;   // "", "P", "Shift-P", "Up", "Shift-Down"
  bool enabled;
  bool submenu;
};

Row Sep() { return {0, "", "", "", false, false}; }

// Only Shift is told; other modifiers are left out of the text. Arrow keys are control characters,
// so they are spelled as words: B_UP_ARROW with Shift gives "Shift-Up", a plain P gives "P".
std::string KeyText(BMenuItem* item) {
  uint32 modifiers = 0;
  char key = item->Shortcut(&modifiers);
  if (key == 0) return "";
  std::string text = (modifiers & B_SHIFT_KEY) != 0 ? "Shift-" : "";
  if (key == B_UP_ARROW) return text + "Up";
  if (key == B_DOWN_ARROW) return text + "Down";
  return text + key;
}

// The separator test comes first, because a separator is a BMenuItem too. An item without a
// message gets an empty code. The Quit item, for example, becomes "Quit | oqmi | Q | on".
std::string DescribeMenuItem(BMenuItem* item) {
  if (dynamic_cast<BSeparatorItem*>(item) != nullptr) return "---";
  std::string code = item->Message() != nullptr ? parlec_code_text(item->Message()->what) : "";
  return std::string(item->Label()) + " | " + code + " | " + KeyText(item) + " | " +
         (item->IsEnabled() ? "on" : "off") + (item->Submenu() != nullptr ? " | sub" : "");
}

// Has to lay out its text exactly as DescribeMenuItem does, or every row fails. For Quit it gives
// "Quit | oqmi | Q | on", and with the catalog of numbers "[1010] | oqmi | Q | on".
std::string Expected(const Row& row, bool catalog) {
  if (row.id == 0) return "---";
  std::string label = catalog ? "[" + std::to_string(row.id) + "]" : row.text;
  return label + " | " + row.code + " | " + row.key + " | " + (row.enabled ? "on" : "off") +
         (row.submenu ? " | sub" : "");
}

// One menu of the bar, or a submenu, with all its items in order. The name also becomes part of
// the test's name.
struct MenuCase {
  const char* name;
  std::vector<int32> path;  // top-level menu, then submenu positions
  uint32 title_id;
  std::string title;
  std::vector<Row> rows;
};

// A case prints as its menu's name in the test's messages.
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

// Separators count as positions, so an item added to or taken from a menu moves the paths that
// lead through it. Mail Status is {4, 19}: the fifth menu of the bar, then the twentieth entry of
// Mail, three separators included. Other tests below use the same positions as plain numbers, and
// they must be changed along with the table.
std::vector<MenuCase> Cases() {
  std::string s = kEllipsis;
  return {
      {"File", {0}, 1000, "File",
       {{1001, "New", "", "", true, true}, Sep(),
        {1004, "Import Mailbox" + s, "imma", "", false, false}, Sep(),
        {1006, "Empty Deleted Mail Folder", "empy", "", true, false}, Sep(),
        {1007, "Page Setup" + s, "prse", "Shift-P", true, false},
        {1008, "Print" + s, "prin", "P", true, false}, Sep(),
        {1010, "Quit", "oqmi", "Q", true, false}}},
      {"FileNew", {0, 0}, 1001, "New", {{1002, "Mail Message" + s, "amai", "", true, false}}},
      {"Edit", {1}, 1012, "Edit",
       {{1014, "Cut", "", "X", false, false}, {1015, "Copy", "COPY", "C", false, false},
        {1016, "Paste", "", "V", false, false}, Sep(),
        {1017, "Select All", "sela", "A", true, false},
        {1018, "Deselect All", "dela", "Shift-A", true, false}, Sep(),
        {1019, "Find" + s, "find", "F", true, false}, {1020, "Find Next", "fiwn", "G", true, false},
        {1021, "Find Selection", "fiws", "H", true, false}, Sep(),
        {1022, "Search Message" + s, "seme", "Shift-F", true, false}, Sep(),
        {2030, "Add-ons", "", "", false, true}}},
      {"Connections", {2}, 5000, "Connections",
       {{5001, "Send and Receive Mail", "rmca", "", true, true},
        {5002, "Receive Mail", "rmgm", "", true, true},
        {5003, "Send Mail", "rmsm", "", true, true}, Sep(),
        {5004, "Send and Receive News", "rnca", "", true, true},
        {5005, "Receive News", "rngm", "", true, true},
        {5006, "Send News", "rnsm", "", true, true}}},
      {"Folders", {3}, 1025, "Folders",
       {{1026, "Add Folder" + s, "alfo", "", true, false},
        {1027, "Add Sub-Folder" + s, "aslf", "", true, false},
        {1028, "Delete Folder", "dflf", "", true, false}, Sep(),
        {1029, "Recreate Cache", "rifo", "", true, false},
        {1030, "Copy settings to all folders", "csfo", "", true, false},
        {1031, "Mark folder as read", "mfar", "", true, false},
        {1032, "Properties" + s, "pofo", "", false, false}}},
      {"Mail", {4}, 1040, "Mail",
       {{1042, "Compose Message" + s, "amai", "N", true, false},
        {1043, "Reply to" + s, "rmai", "R", true, false},
        {1045, "Forward" + s, "fmai", "D", true, false},
        {1046, "Redirect" + s, "rdma", "Shift-D", true, false},
        {1047, "Resend" + s, "smaa", "", true, false},
        {1048, "File", "", "", true, true},
        {1049, "Copy", "", "", true, true},
        {1050, "Save" + s, "savm", "S", true, false},
        {1051, "Delete", "dmai", "T", true, false}, Sep(),
        {1052, "Compose Message to" + s, "", "", true, true},
        {1053, "Forward to" + s, "", "", true, true},
        {1054, "Redirect to" + s, "", "", true, true}, Sep(),
        {1055, "Compose Message with" + s, "", "", true, true},
        {1056, "Reply to with" + s, "", "", true, true},
        {1058, "Forward with" + s, "", "", true, true},
        {1059, "Redirect with" + s, "", "", true, true}, Sep(),
        {1060, "Mail Status", "", "", true, true},
        {1062, "Mail Priority", "", "", true, true},
        {1065, "Label Mail", "", "", true, true},
        {1066, "Mail Account", "", "", true, true}, Sep(),
        {1067, "Server Status", "", "", true, true}, Sep(),
        {1068, "Filter Mail", "exfi", "", true, false},
        {1069, "Create Filter" + s, "mkfi", "", true, false}}},
      {"MailStatus", {4, 19}, 1060, "Mail Status",
       {{11011, "New", "sta0", "", true, false}, {11012, "Read", "sta1", "", true, false},
        {11019, "Replied", "sta:", "", true, false},
        {11020, "Forwarded", "sta;", "", true, false},
        {11021, "Redirected", "sta<", "", true, false}, Sep(),
        {11013, "Pending", "sta2", "", true, false}, {11014, "Sent", "sta3", "", true, false},
        {11017, "Draft", "sta6", "", true, false}, Sep(),
        {1061, "Mark thread as Read", "sta=", "", true, false}}},
      {"MailPriority", {4, 20}, 1062, "Mail Priority",
       {{11000, "1 (Highest)", "pri0", "", true, false}, {11001, "2 (High)", "pri1", "", true, false},
        {11002, "3 (Normal)", "pri2", "", true, false}, {11003, "4 (Low)", "pri3", "", true, false},
        {11004, "5 (Lowest)", "pri4", "", true, false}, Sep(),
        {1063, "Raise", "prip", "]", true, false}, {1064, "Lower", "prim", "[", true, false}}},
      {"ServerStatus", {4, 24}, 1067, "Server Status",
       {{11030, "Do nothing", "css0", "", true, false},
        {11031, "Delete from server", "css1", "", true, false},
        {11032, "Retrieve", "css2", "", true, false},
        {11033, "Retrieve and Delete from server", "css3", "", true, false}}},
      {"View", {5}, 1090, "View",
       {{1091, "Show", "", "", true, true}, Sep(), {1095, "Previous", "", "", true, true},
        {1100, "Next", "", "", true, true}, Sep(), {2350, "Encoding", "", "", true, true}}},
      {"ViewShow", {5, 0}, 1091, "Show",
       {{1092, "Toolbar", "shtb", "", true, false}, {1093, "Preview Pane", "shpp", "", true, false},
        {1094, "Formatting Toolbar", "shft", "", false, false}}},
      {"ViewPrevious", {5, 2}, 1095, "Previous",
       {{1096, "Message", "prme", "Up", true, false},
        {1097, "Unread Message", "prum", "Shift-Up", true, false}, Sep(),
        {1098, "Thread", "prth", "", true, false}, {1099, "Unread Thread", "prut", "", true, false}}},
      {"ViewNext", {5, 3}, 1100, "Next",
       {{1101, "Message", "nxme", "Down", true, false},
        {1102, "Unread Message", "nxum", "Shift-Down", true, false}, Sep(),
        {1103, "Thread", "nxth", "", true, false}, {1104, "Unread Thread", "nxut", "", true, false}}},
      {"Window", {6}, 1110, "Window",
       {{1111, "Maintain Address Books" + s, "fadd", "B", true, false},
        {1113, "Filters" + s, "ffil", "", true, false},
        {1114, "Preferences" + s, "pref", "", true, false},
        {1115, "Signatures" + s, "fsig", "", true, false},
        {1116, "Stationery" + s, "fsta", "", true, false},
        {1117, "Accounts" + s, "acco", "", true, false},
        {1118, "Log" + s, "flog", "L", true, false}, Sep()}},
      {"Help", {7}, 1130, "Help",
       {{1131, "On Line Help" + s, "help", "", true, false},
        {1132, "Parlec Tips & Tricks Web Page" + s, "tips", "", true, false}, Sep(),
        {1133, "About Parlec" + s, "abou", "", true, false},
        {1134, "About Add-ons" + s, "abad", "", true, false}}},
  };
}

class MailMenusTest : public ShellTest {
protected:
  // Windows go first, while the surroundings that ShellTest set up are still there. Quit is called
  // under the window's lock and destroys the window, so the two globals that tests point at such
  // windows are emptied afterwards.
  void TearDown() override {
    for (BWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    fenetre_account = nullptr;
    fenetre_addon = nullptr;
    ShellTest::TearDown();
  }

  // The window is built with its full menu bar but not shown; a test that posts messages to it
  // calls Show first to start its thread. The fixture keeps the pointer and quits the window, so
  // the caller must not.
  ParlecMailWindow* MainWindow(const char* title = "Parlec") {
    auto* window = new ParlecMailWindow(QVRect<int32>(100, 100, 600, 400), title, true, true,
                                        B_TITLED_WINDOW_LOOK, B_NO_WORKSPACE_ACTIVATION, 0);
    fWindows.push_back(window);
    return window;
  }

  // The first position is taken in the bar, each further one in the submenu reached so far. An
  // item without a submenu gives null; a position beyond the end is not caught, so the path must
  // name items that exist.
  static BMenu* MenuAt(ParlecMailWindow* window, const std::vector<int32>& path) {
    BMenu* menu = window->menu_bar->ItemAt(path[0])->Submenu();
    for (size_t i = 1; i < path.size() && menu != nullptr; i++)
      menu = menu->ItemAt(path[i])->Submenu();
    return menu;
  }

  // One text for each item, separators included, so that a failed comparison shows the whole menu
  // and an item out of place.
  static std::vector<std::string> Lines(BMenu* menu) {
    std::vector<std::string> lines;
    for (int32 i = 0; i < menu->CountItems(); i++) lines.push_back(DescribeMenuItem(menu->ItemAt(i)));
    return lines;
  }

  // The windows that TearDown quits. A window that a test quits itself must stay out of this list,
  // or it would be used after its end.
  std::vector<BWindow*> fWindows;
};

class MenuTableTest : public MailMenusTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTableTest, ItemsWithAndWithoutCatalog) {
  const MenuCase& c = GetParam();
  // The pass without a catalog has to come first: once installed, the numbers stay for the rest of
  // the test.
  for (bool catalog : {false, true}) {
    SCOPED_TRACE(catalog ? "catalog of numbers" : "no catalog");
    // The highest id in the table is 11033, so 12000 numbers cover every row.
    if (catalog) InstallNumberCatalog(12000);
    // Each pass has its own window, so that its menus are built under the catalog of that pass.
    ParlecMailWindow* window = MainWindow();
    BMenu* menu = MenuAt(window, c.path);
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(catalog ? "[" + std::to_string(c.title_id) + "]" : c.title, std::string(menu->Name()));
    std::vector<std::string> wanted;
    for (const Row& row : c.rows) wanted.push_back(Expected(row, catalog));
    EXPECT_EQ(wanted, Lines(menu));
  }
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuTableTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                           // Google Test takes only letters, digits and underscores here, and each
                           // name once; hence "FileNew" and not "File New".
                           return std::string(info.param.name);
                         });

TEST_F(MailMenusTest, WindowsTakeTheirMenusInOrder) {
  ParlecMailWindow* main = MainWindow();
  std::vector<std::string> titles;
  for (int32 i = 0; i < main->menu_bar->CountItems(); i++)
    titles.push_back(main->menu_bar->ItemAt(i)->Label());
  EXPECT_EQ((std::vector<std::string>{"File", "Edit", "Connections", "Folders", "Mail", "View",
                                      "Window", "Help"}),
            titles);
  EXPECT_FALSE(main->no_menu_file || main->no_menu_edit || main->no_menu_connection ||
               main->no_menu_folders || main->no_menu_mail || main->no_menu_view ||
               main->no_menu_window || main->no_menu_help);

  // A search result window: File, its own, then the shared ones but Edit.
  auto* search = new ParlecMailWindow(QVRect<int32>(0, 0, 300, 200), "Search Result", false, true,
                                      B_TITLED_WINDOW_LOOK, 0, 0);
  // Handed to the fixture at once, so the window is also quit when a check below fails.
  fWindows.push_back(search);
  // Each call adds its menu at the end of the bar, so the order of the calls is the order on the
  // screen. This is how "Own" comes to stand at position 1, between File and Connections.
  search->add_menu_file();
  search->menu_bar->AddItem(new BMenu("Own"));
  search->add_menu_connection();
  search->add_menu_folders();
  search->add_menu_mail();
  // File, Own, Connections, Folders and Mail.
  EXPECT_EQ(5, search->menu_bar->CountItems());
  EXPECT_TRUE(search->no_menu_edit);
  EXPECT_EQ(std::string("Own"), search->menu_bar->ItemAt(1)->Label());

  // Without menu arguments there is no bar at all.
  auto* bare = new ParlecMailWindow(QVRect<int32>(0, 0, 300, 200), "Bare", false, false,
                                    B_TITLED_WINDOW_LOOK, 0, 0);
  fWindows.push_back(bare);
  EXPECT_EQ(nullptr, bare->menu_bar);
  EXPECT_EQ(1, bare->root->CountChilds());
}

// The fourth character is '0' plus the status less one, and it runs on past '9' in ASCII order:
// status 11 gives '0' + 10, which is ':', and 14 gives '='. The Mail Status rows of the table hold
// the same codes.
TEST_F(MailMenusTest, StatusCodesFollowTheStatusNumber) {
  const struct {
    int32 status;
    const char* code;
  } cases[] = {{1, "sta0"}, {2, "sta1"}, {4, "sta3"}, {11, "sta:"}, {13, "sta<"}, {14, "sta="}};
  for (const auto& c : cases) EXPECT_EQ(c.code, parlec_code_text(parlec_status_code(c.status)));
}

TEST_F(MailMenusTest, ReplyRuleHasFourRows) {
  // Shift turns round what the preferences ask for: "Reply to all" appears when exactly one of
  // both and shift is true. The shortcut's Shift follows the key alone, so with Shift held the
  // item shown is the one that Shift-R picks.
  const struct {
    bool both, shift;
    const char *label, *code, *with_label, *with_code;
    uint32 modifiers;
  } rows[] = {
      {false, false, "Reply to\xE2\x80\xA6", "rmai", "Reply to with\xE2\x80\xA6", "rmaw", 0},
      {false, true, "Reply to all\xE2\x80\xA6", "rmaa", "Reply to all with\xE2\x80\xA6", "rmwa",
       B_SHIFT_KEY},
      {true, false, "Reply to all\xE2\x80\xA6", "rmaa", "Reply to all with\xE2\x80\xA6", "rmwa", 0},
      {true, true, "Reply to\xE2\x80\xA6", "rmai", "Reply to with\xE2\x80\xA6", "rmaw", B_SHIFT_KEY},
  };
  install_recording_shell_services();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.both ? "both set" : "not both") + (row.shift ? ", Shift" : ""));
    preferences->alert_reply_sender_all = row.both ? 1 : 0;
    // Kept at 1 through the loop, so that the other preference alone decides whether both are set;
    // the case with this one at 0 follows after the loop.
    preferences->alert_reply_sender_all_default = 1;
    ParlecMailWindow* window = MainWindow();
    window->refresh_menus(row.shift);
    BMenuItem* reply = window->menu_mail->ItemAt(1);
    EXPECT_EQ(std::string(row.label), reply->Label());
    EXPECT_EQ(row.code, parlec_code_text(reply->Message()->what));
    uint32 modifiers = 0;
    EXPECT_EQ('R', reply->Shortcut(&modifiers));
    // Only the Shift bit is compared; a shortcut can carry other modifiers as well.
    EXPECT_EQ(row.modifiers, modifiers & B_SHIFT_KEY);
    EXPECT_EQ(std::string(row.with_label), window->menu_mail->ItemAt(15)->Label());
  }
  // Only "alert reply sender/all" set is not both: the plain reply stays.
  preferences->alert_reply_sender_all = 1;
  preferences->alert_reply_sender_all_default = 0;
  ParlecMailWindow* window = MainWindow();
  window->refresh_menus(false);
  EXPECT_EQ("rmai", parlec_code_text(window->menu_mail->ItemAt(1)->Message()->what));
}

TEST_F(MailMenusTest, RefreshEnablesFavouriteAndStationeryItemsByTheirCounts) {
  ParlecMailWindow* window = MainWindow();
  // Empty lists: the three favourite and four stationery items go off.
  window->refresh_menus(false);
  // Positions in the Mail menu: 10 to 12 are the three "to" items filled from the favourites, 14
  // to 17 the four "with" items filled from the stationery. 13 is the separator between them.
  for (int32 position : {10, 11, 12, 14, 15, 16, 17})
    EXPECT_FALSE(window->menu_mail->ItemAt(position)->IsEnabled()) << position;
  // Even with counts of zero the refresh asks for each submenu to be filled, with the code that
  // its items will send.
  std::vector<std::string> record = shell_services_record();
  for (const char* line : {"favorites_menu nmto", "favorites_menu fmat", "favorites_menu rdmt",
                           "stationery_menu nmwi", "stationery_menu rmaw", "stationery_menu fmaw",
                           "stationery_menu rdmw", "folder_menu fiai", "folder_menu coai"})
    EXPECT_NE(record.end(), std::find(record.begin(), record.end(), line)) << line;

  // One favourite and two stationery: items on, submenus filled.
  shell_services().count_favorites = [] { return int32(1); };
  // The menu is emptied before it is filled because a refresh can come again on the same menu;
  // otherwise the friend would be listed once for each refresh. RemoveItem gives the item back to
  // the caller, who has to delete it.
  shell_services().favorites_menu = [](BMenu* menu, uint32 code) {
    while (BMenuItem* item = menu->RemoveItem(int32(0))) delete item;
    menu->AddItem(new BMenuItem("friend@example.org", new BMessage(code)));
  };
  shell_services().count_stationery = [] { return int32(2); };
  // Shift is held this time, so "Reply to" has become "Reply to all" and its stationery submenu is
  // asked for with rmwa instead of rmaw.
  window->refresh_menus(true);
  for (int32 position : {10, 11, 12, 14, 15, 16, 17})
    EXPECT_TRUE(window->menu_mail->ItemAt(position)->IsEnabled()) << position;
  BMenu* forward_to = window->menu_mail->ItemAt(11)->Submenu();
  ASSERT_EQ(1, forward_to->CountItems());
  // The code given to favorites_menu is the one that the chosen address sends.
  EXPECT_EQ("fmat", parlec_code_text(forward_to->ItemAt(0)->Message()->what));
  record = shell_services_record();
  EXPECT_NE(record.end(), std::find(record.begin(), record.end(), "stationery_menu rmwa"));
}

TEST_F(MailMenusTest, LabelAndAccountSubmenusFollowTheData) {
  // One label of ten gets a name of its own; its item keeps position 3 and the code lab3, whose
  // digit is that position.
  preferences->color_label[3] = "Urgent";
  liste_mail_accounts = new ParlecMailAccountsList;
  for (const char* name : {"Home", "Work"}) {
    auto* account = new ParlecMailAccountData;
    account->account_name = name;
    // Home is active and Work is not, which lets the two kinds of account menu be told apart: Mail
    // shows two entries, Receive Mail one.
    account->active = name[0] == 'H' ? 1 : 0;
    liste_mail_accounts->AddItem(account);
  }
  ParlecMailWindow* window = MainWindow();
  window->refresh_menus(false);
  ASSERT_EQ(10, window->menu_label->CountItems());
  EXPECT_EQ(std::string("Urgent"), window->menu_label->ItemAt(3)->Label());
  EXPECT_EQ("lab3", parlec_code_text(window->menu_label->ItemAt(3)->Message()->what));
  // The Mail menu lists every account, active or not.
  ASSERT_EQ(2, window->menu_account->CountItems());
  const char* name = nullptr;
  // The item's message carries the account's name as a string, and this is what tells the receiver
  // which account was chosen.
  window->menu_account->ItemAt(1)->Message()->FindString("account", &name);
  EXPECT_STREQ("Work", name);
  // The connection submenus list the active accounts.
  BMenu* receive = window->menu_connection->ItemAt(1)->Submenu();
  ASSERT_EQ(1, receive->CountItems());
  EXPECT_EQ(std::string("Home"), receive->ItemAt(0)->Label());
  delete liste_mail_accounts;
  // Emptied along with the delete, so that neither the window's end nor the next test finds a list
  // that is gone.
  liste_mail_accounts = nullptr;
}

TEST_F(MailMenusTest, AboutAddOnsFollowsTheLoadedAddOns) {
  ParlecMailWindow* window = MainWindow();
  // The lists are said to exist, so the count alone decides: 0 turns the item off, 2 turns it on
  // again in the same window.
  shell_services().addon_lists_exist = [] { return true; };
  shell_services().count_addons = [] { return int32(0); };
  window->refresh_menus(false);
  EXPECT_FALSE(window->menu_help->ItemAt(4)->IsEnabled());
  shell_services().count_addons = [] { return int32(2); };
  window->refresh_menus(false);
  EXPECT_TRUE(window->menu_help->ItemAt(4)->IsEnabled());
}

TEST_F(MailMenusTest, WindowMenuListsEachVisibleWindowOnceAndMarksTheFrontOne) {
  ParlecMailWindow* main = MainWindow("Main");
  ParlecMailWindow* other = MainWindow("Other");
  // Built but not shown, so its title must be missing from the menu.
  ParlecMailWindow* hidden = MainWindow("Hidden");
  (void)hidden;
  main->Show();
  other->Show();
  ASSERT_TRUE(SyncLooper(main));
  ASSERT_TRUE(SyncLooper(other));
  other->Activate(true);
  // Becoming the active window takes effect some time after Activate returns, and the mark depends
  // on it.
  ASSERT_TRUE(WaitForCondition([&] { return other->IsActive(); }));
  std::vector<std::string> labels;
  // The second refresh has to replace the window entries of the first. If it only added them, the
  // list would hold "Main" and "Other" twice.
  for (int pass = 0; pass < 2; pass++) {
    ASSERT_TRUE(main->Lock());
    main->refresh_menus(false);
    labels.clear();
    // The first eight entries, 0 to 7, are the seven fixed commands and their separator; the
    // windows come after them.
    for (int32 i = 8; i < main->menu_window->CountItems(); i++) {
      BMenuItem* item = main->menu_window->ItemAt(i);
      labels.push_back(std::string(item->Label()) + (item->IsMarked() ? " *" : ""));
      EXPECT_EQ("shwi", parlec_code_text(item->Message()->what));
    }
    main->Unlock();
  }
  // The order of the windows in the menu is not part of what is tested, so it is taken out before
  // the comparison.
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ((std::vector<std::string>{"Main", "Other *"}), labels);
}

TEST_F(MailMenusTest, ShowWindowReachesOnlyAWindowThatStillExists) {
  ParlecMailWindow* main = MainWindow("Main");
  // Not given to fWindows, because the test quits this window itself halfway through.
  auto* gone = new BWindow(BRect(0, 0, 50, 50), "Gone", B_TITLED_WINDOW, 0);
  gone->Show();
  ASSERT_TRUE(SyncLooper(gone));
  main->Show();
  ASSERT_TRUE(main->Lock());
  main->refresh_menus(false);
  // A copy, since the message has to outlast both the menu item and the window that it names.
  BMessage stale;
  for (int32 i = 8; i < main->menu_window->CountItems(); i++)
    if (std::string(main->menu_window->ItemAt(i)->Label()) == "Gone")
      stale = *main->menu_window->ItemAt(i)->Message();
  main->Unlock();
  // Tells that the entry was found: an untouched BMessage has another code, and posting it would
  // prove nothing below.
  ASSERT_EQ(uint32('shwi'), stale.what);
  // While the window lives, 'shwi' brings it forward.
  main->Activate(true);
  // Another window has to be in front first, or the activation of "Gone" could not be seen.
  ASSERT_TRUE(WaitForCondition([&] { return main->IsActive(); }));
  main->PostMessage(&stale);
  EXPECT_TRUE(WaitForCondition([&] { return gone->IsActive(); }));
  ASSERT_TRUE(gone->Lock());
  gone->Quit();
  // The window is gone: 'shwi' does nothing and the shared window goes on.
  main->PostMessage(&stale);
  // Only a window whose thread still runs answers this, so it shows that the stale message was
  // handled without harm.
  EXPECT_TRUE(SyncLooper(main));
}

TEST_F(MailMenusTest, ConnectionShortcutsAndCommandsGoToTheAccountsWindowUnchanged) {
  // Stands in for the accounts window and keeps what it receives. Messages arrive on this window's
  // own thread while the test reads the list, so both sides take the mutex.
  class Accounts : public BWindow {
  public:
    Accounts() : BWindow(BRect(0, 0, 50, 50), "Accounts", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override {
      std::lock_guard<std::mutex> hold(lock);
      // The looper deletes the message after the handler returns, so a copy is kept.
      BMessage copy(*message);
      received.push_back(copy);
    }
    std::mutex lock;
    std::vector<BMessage> received;
  };
  auto* accounts = new Accounts;
  // Starts the message loop without showing the window; received messages are all that is needed
  // from it.
  accounts->Run();
  fWindows.push_back(accounts);
  // The shared window sends its connection commands to whatever this global points at.
  fenetre_account = accounts;

  ParlecMailWindow* window = MainWindow();
  window->Show();
  EventInjector input(window);
  ASSERT_TRUE(input.Sync());
  // The news items are disabled, their shortcuts still send.
  input.PressKey("k", B_COMMAND_KEY | B_SHIFT_KEY);
  input.PressKey("m", B_COMMAND_KEY);
  ASSERT_TRUE(input.Sync());
  BMessage chosen('rmgm');
  chosen.AddString("account_name", "Home");
  window->PostMessage(&chosen);
  ASSERT_TRUE(input.Sync());
  // The commands pass through two threads: the shared window handles them, then the accounts
  // window receives them. Synchronizing with the first does not mean that the second is done,
  // hence the wait for all three.
  ASSERT_TRUE(WaitForCondition([&] {
    std::lock_guard<std::mutex> hold(accounts->lock);
    return accounts->received.size() >= 3;
  }));
  std::lock_guard<std::mutex> hold(accounts->lock);
  // In the order sent: Shift-K asks for rngm, M for rmca, and the posted rmgm arrives with its
  // account name still inside.
  EXPECT_EQ("rngm", parlec_code_text(accounts->received[0].what));
  EXPECT_EQ("rmca", parlec_code_text(accounts->received[1].what));
  EXPECT_EQ("rmgm", parlec_code_text(accounts->received[2].what));
  const char* name = nullptr;
  accounts->received[2].FindString("account_name", &name);
  EXPECT_STREQ("Home", name);
}

TEST_F(MailMenusTest, HomeAndEndShortcutsReachTheWindow) {
  ParlecMailWindow* window = MainWindow();
  EXPECT_TRUE(window->HasShortcut(B_HOME, 0));
  EXPECT_TRUE(window->HasShortcut(B_END, 0));
  EXPECT_TRUE(window->HasShortcut('K', B_SHIFT_KEY));
  // The modifiers are part of the match: K is known with Shift but not with Option.
  EXPECT_FALSE(window->HasShortcut('K', B_OPTION_KEY));
}

TEST_F(MailMenusTest, AddOnWindowIsBuiltOnce) {
  int built = 0;
  auto* addons = new BWindow(BRect(0, 0, 50, 50), "Add-ons", B_TITLED_WINDOW, 0);
  fWindows.push_back(addons);
  // The service counts its calls and gives out the same window each time. It refers to variables
  // of this test, so it must not be called after the test ends.
  shell_services().open_addon_window = [&]() -> BWindow* {
    built++;
    return addons;
  };
  ParlecMailWindow* window = MainWindow();
  window->Show();
  window->PostMessage('abad');
  window->PostMessage('abad');
  ASSERT_TRUE(SyncLooper(window));
  // Both commands have been handled by now. The first built the window and kept it in
  // fenetre_addon, the second found it there.
  EXPECT_EQ(1, built);
  EXPECT_EQ(addons, fenetre_addon);
  EXPECT_TRUE(WaitForCondition([&] { return !addons->IsHidden(); }));
}

TEST_F(MailMenusTest, HelpPageGoesAsOneArgumentAndAFailedLaunchShowsTheAlert) {
  // The space in the folder name is the point of the test: it has to come through in the address,
  // neither splitting it nor being escaped.
  chemin_appli = "/boot/apps/Parlec folder/";
  std::vector<std::string> asked;
  shell_services().open_web_page = [&](const char* address) {
    asked.push_back(address);
    // A failed launch, which is what brings up the alert.
    return status_t(B_ERROR);
  };
  ParlecMailWindow* window = MainWindow();
  window->Show();
  {
    AlertScript script;
    script.Expect("There is no installed handler for 'text/html'.", 0);
    window->PostMessage('help');
    // Waits inside the block, so that the alert comes up while the script is still there to answer
    // it.
    ASSERT_TRUE(SyncLooper(window));
  }
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("file:///boot/apps/Parlec folder/index.html", asked[0]);

  // The roster gets the address as the one argument of "text/html".
  install_recording_shell_services();
  // From here a launch is written down with its type and arguments. The recording services,
  // installed again above, have replaced the one that always failed.
  roster_start_recording();
  window->PostMessage('tips');
  ASSERT_TRUE(SyncLooper(window));
  std::vector<roster_request> requests = roster_recorded_requests();
  // Stopped before the checks, so a fatal failure among them does not leave the recording on for
  // later tests.
  roster_stop_recording();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("text/html", requests[0].type);
  EXPECT_EQ(std::vector<std::string>{parlec_tips_address}, requests[0].args);
  // A global that other tests read, so it goes back to empty.
  chemin_appli = "";
}

TEST_F(MailMenusTest, ToolbarCommandHidesAndShowsTheToolbar) {
  ParlecMailWindow* window = MainWindow();
  // The test gives the window a toolbar of its own, so that 'shtb' has something to hide.
  window->toolbar = new QVOpenGroup(nullptr, 0);
  window->content->AddChild(window->toolbar, nullptr);
  window->Show();
  ASSERT_TRUE(SyncLooper(window));
  window->PostMessage('shtb');
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->toolbar->IsHidden());
  // The check mark is brought up to date by the refresh, not by the command, so refresh_menus has
  // to run before the item is read.
  window->refresh_menus(false);
  EXPECT_FALSE(window->menu_view->ItemAt(0)->Submenu()->ItemAt(0)->IsMarked());
  window->Unlock();
  window->PostMessage('shtb');
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  window->refresh_menus(false);
  EXPECT_TRUE(window->menu_view->ItemAt(0)->Submenu()->ItemAt(0)->IsMarked());
  window->Unlock();
}

TEST_F(MailMenusTest, ToolWindowCommandsShowTheirWindowsAndAboutOpensTheAboutBox) {
  auto* log = new ParlecLogWindow(QVRect<int32>(10, 10, 300, 300));
  fWindows.push_back(log);
  // The 'flog' command finds the log window through this global.
  fenetre_log = log;
  ParlecMailWindow* window = MainWindow();
  window->Show();
  // The other tool windows do not exist here: their commands do nothing.
  for (uint32 code : {'acco', 'fadd', 'ffil', 'fsig', 'fsta', 'pref', 'flog', 'abou'})
    window->PostMessage(code);
  ASSERT_TRUE(SyncLooper(window));
  // The log window may be shown a little later than the commands are handled, so its state is
  // polled, each time under its lock.
  EXPECT_TRUE(WaitForCondition([&] {
    if (!log->Lock()) return false;
    bool shown = !log->IsHidden();
    log->Unlock();
    return shown;
  }));
  BWindow* about = nullptr;
  ASSERT_TRUE(WaitForCondition([&] {
    // The command gives no pointer to the window that it opens, so the box is looked up by its
    // title.
    about = FindWindowOf<BWindow>([](BWindow* window) { return std::string(window->Title()) == "Vandoral Parlec 3.0"; });
    return about != nullptr;
  }));
  // The about box is not in fWindows and has to be quit here, or it would outlive the test.
  if (about->Lock()) about->Quit();
  // Emptied before TearDown quits the log window, so that the global does not point at a window
  // that is gone.
  fenetre_log = nullptr;
}

}  // namespace
