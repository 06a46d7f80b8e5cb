// The folder menus filled from the folder tree (the shared file-to menu and
// other folder menus), and how the mail client's menus hand their target
// down to nested items.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Font.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageTestFolder.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMenu.h"
#include "PlatformTest.h"
#include "PopUpMenu.h"
#include "Window.h"

namespace {

class FolderMenusTest : public MessageTestFolder {
protected:
  void SetUp() override
  {
    MessageTestFolder::SetUp();
    std::filesystem::create_directories(Real("/boot/home/config/settings/Vandoral/Parlec/ParlecBox"));
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
    for (const char* folder : {"in", "out", "Sent Mail", "Deleted Mail", "Work", "Work/2023", "Work/2023/Q1"})
      std::filesystem::create_directories(Real(std::string("/boot/home/mail/") + folder));
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->charge_liste();
    liste_hierarchique->init();
    liste_hierarchique->trier_arbre();
    init_popup_fileto();
  }

  void TearDown() override
  {
    clean_popup_fileto();
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    dossier_settings = BDirectory();
    MessageTestFolder::TearDown();
  }

  // One line per item, indented by depth: "label" for a plain item with
  // "-> what path" when it carries a message, "[label]" for a sub-menu.
  static void Describe(BMenu* menu, int depth, std::vector<std::string>* lines)
  {
    for (int32 i = 0; i < menu->CountItems(); i++) {
      BMenuItem* item = menu->ItemAt(i);
      std::string line(depth * 2, ' ');
      if (item->Submenu() != nullptr)
        line += "[" + std::string(item->Label()) + "]";
      else
        line += item->Label();
      if (BMessage* message = item->Message()) {
        const char* path = "<none>";
        message->FindString("texte", &path);
        char what[5] = {char(message->what >> 24), char(message->what >> 16), char(message->what >> 8),
                        char(message->what), 0};
        line += std::string(" -> ") + what + " " + path;
      }
      lines->push_back(line);
      if (item->Submenu() != nullptr)
        Describe(item->Submenu(), depth + 1, lines);
    }
  }

  static std::vector<std::string> Describe(BMenu* menu)
  {
    std::vector<std::string> lines;
    Describe(menu, 0, &lines);
    return lines;
  }
};

TEST_F(FolderMenusTest, FileToMenuFollowsTheTree)
{
  liste_hierarchique->contruit_popup_menu(nullptr, 'fiai');
  std::vector<std::string> expected = {
      "in -> fiai in",
      "out -> fiai out",
      "Sent Mail -> fiai Sent Mail",
      "Deleted Mail -> fiai Deleted Mail",
      "[Work]",
      "  Work -> fiai Work",
      "  [2023]",
      "    2023 -> fiai Work/2023",
      "    Q1 -> fiai Work/2023/Q1",
  };
  EXPECT_EQ(expected, Describe(popup_fileto));

  // Another folder menu gets its own code; the file-to menu is untouched.
  BPopUpMenu copy("", false, false);
  liste_hierarchique->contruit_popup_menu(&copy, 'coai');
  std::vector<std::string> lines = Describe(&copy);
  ASSERT_EQ(expected.size(), lines.size());
  EXPECT_EQ("    Q1 -> coai Work/2023/Q1", lines.back());
  EXPECT_EQ(expected, Describe(popup_fileto));
}

TEST_F(FolderMenusTest, RebuildingReplacesTheOldItems)
{
  liste_hierarchique->contruit_popup_menu(nullptr, 'fiai');
  BMenu* old_work = popup_fileto->SubmenuAt(4);
  ASSERT_NE(nullptr, old_work);

  // A new sub-folder of a leaf turns the leaf into a sub-menu; the old items
  // and sub-menus are deleted (the sanitizers report any that leak).
  ASSERT_NE(nullptr, liste_hierarchique->ajouter("Drafts", "out", 1));
  liste_hierarchique->contruit_popup_menu(nullptr, 'fiai');
  std::vector<std::string> expected = {
      "in -> fiai in",
      "[out]",
      "  out -> fiai out",
      "  Drafts -> fiai out/Drafts",
      "Sent Mail -> fiai Sent Mail",
      "Deleted Mail -> fiai Deleted Mail",
      "[Work]",
      "  Work -> fiai Work",
      "  [2023]",
      "    2023 -> fiai Work/2023",
      "    Q1 -> fiai Work/2023/Q1",
  };
  EXPECT_EQ(expected, Describe(popup_fileto));

  // Emptying a menu by hand goes through the nested menus as well.
  ParlecHierarchieList::nettoie_menu(popup_fileto);
  EXPECT_EQ(0, popup_fileto->CountItems());

  // Without a file-to menu, filling "it" does nothing.
  clean_popup_fileto();
  liste_hierarchique->contruit_popup_menu(nullptr, 'fiai');
  EXPECT_EQ(nullptr, popup_fileto);
}

TEST_F(FolderMenusTest, FontsOfTheMenus)
{
  // The filled menu ends in the plain font whatever it had before.
  popup_fileto->SetFont(be_bold_font);
  liste_hierarchique->contruit_popup_menu(nullptr, 'fiai');
  BFont font;
  popup_fileto->GetFont(&font);
  EXPECT_EQ(*be_plain_font, font);

  // Sub-menus of the file-to menu are plain-font menus; deeper ones take
  // the setting of the menu they hang from, and every sub-menu its parent's
  // font.
  auto* work = dynamic_cast<ParlecMenu*>(popup_fileto->SubmenuAt(4));
  ASSERT_NE(nullptr, work);
  EXPECT_TRUE(work->plain_font);

  ParlecMenu parent("Folders", false);
  BFont large(be_plain_font);
  large.SetSize(23);
  parent.SetFont(&large);
  int32 index = liste_hierarchique->recherche_full("Work");
  liste_hierarchique->ajout_popup_menu(&index, &parent, 'coai');
  EXPECT_EQ(liste_hierarchique->CountItems(), index);
  auto* nested = dynamic_cast<ParlecMenu*>(parent.SubmenuAt(0));
  ASSERT_NE(nullptr, nested);
  EXPECT_FALSE(nested->plain_font);
  nested->GetFont(&font);
  EXPECT_EQ(23, font.Size());
  auto* deeper = dynamic_cast<ParlecMenu*>(nested->SubmenuAt(1));
  ASSERT_NE(nullptr, deeper);
  EXPECT_FALSE(deeper->plain_font);
  deeper->GetFont(&font);
  EXPECT_EQ(23, font.Size());
}

TEST_F(FolderMenusTest, FolderListRefillsTheFileToMenu)
{
  ParlecLoaderFolderList folders;
  ASSERT_EQ(5, popup_fileto->CountItems());
  liste_hierarchique->supprimer(liste_hierarchique->recherche_full("Work/2023/Q1"));
  folders.init();
  std::vector<std::string> lines = Describe(popup_fileto);
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ("  2023 -> fiai Work/2023", lines.back());
}

// A window that its menus target.
class MenuTargetTest : public PlatformTest {
protected:
  void SetUp() override
  {
    PlatformTest::SetUp();
    fWindow = new BWindow(BRect(10, 10, 209, 109), "Menus", B_TITLED_WINDOW, 0);
  }

  void TearDown() override
  {
    if (fWindow->Lock())
      fWindow->Quit();
    PlatformTest::TearDown();
  }

  BWindow* fWindow = nullptr;
};

TEST_F(MenuTargetTest, PopUpMenuHandsItsTargetDown)
{
  auto* popup = new ParlecPopUpMenu("");
  popup->AddItem(new BMenuItem("top", new BMessage('fiai')));
  auto* sub = new ParlecMenu("Work", false);
  sub->AddItem(new BMenuItem("Work", new BMessage('fiai')));
  auto* deeper = new ParlecMenu("2023", false);
  deeper->AddItem(new BMenuItem("Q1", new BMessage('fiai')));
  sub->AddItem(deeper);
  popup->AddItem(sub);
  auto* other = new BMenu("Plain");
  other->AddItem(new BMenuItem("x", new BMessage('fiai')));
  popup->AddItem(other);
  popup->target = fWindow;
  popup->SetFont(be_bold_font);

  ASSERT_TRUE(fWindow->Lock());
  fWindow->AddChild(popup);
  BFont font;
  popup->GetFont(&font);
  EXPECT_EQ(*be_plain_font, font);
  EXPECT_EQ(fWindow, popup->ItemAt(0)->Target());
  EXPECT_EQ(fWindow, sub->target);
  EXPECT_EQ(fWindow, sub->ItemAt(0)->Target());
  EXPECT_EQ(fWindow, other->ItemAt(0)->Target());
  // The third level still has no target: it gets one when its parent menu
  // is attached, as it is when the user opens it.
  EXPECT_EQ(nullptr, deeper->target);
  EXPECT_EQ(nullptr, deeper->ItemAt(0)->Target());
  sub->AttachedToWindow();
  EXPECT_EQ(fWindow, deeper->target);
  EXPECT_EQ(fWindow, deeper->ItemAt(0)->Target());
  fWindow->Unlock();
}

TEST_F(MenuTargetTest, MenuWithoutTargetLeavesItsItems)
{
  ASSERT_TRUE(fWindow->Lock());
  auto* menu = new ParlecMenu("Folders", true);
  auto* item = new BMenuItem("in", new BMessage('fiai'));
  item->SetTarget(fWindow);
  menu->AddItem(item);
  auto* sub = new ParlecMenu("Work", false);
  sub->AddItem(new BMenuItem("Work", new BMessage('fiai')));
  menu->AddItem(sub);
  menu->SetFont(be_bold_font);
  fWindow->AddChild(menu);
  BFont font;
  menu->GetFont(&font);
  EXPECT_EQ(*be_plain_font, font);
  EXPECT_EQ(fWindow, item->Target());
  EXPECT_EQ(nullptr, sub->target);

  // Once it has a target, attaching hands it to the sub-menus and items.
  menu->target = fWindow;
  menu->AttachedToWindow();
  EXPECT_EQ(fWindow, sub->target);
  EXPECT_EQ(fWindow, sub->ItemAt(0)->Target());
  fWindow->Unlock();
}

}  // namespace
