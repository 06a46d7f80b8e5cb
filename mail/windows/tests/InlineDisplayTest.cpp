// Inline enclosure tabs: which enclosure add-on shows a file (the type's
// setting, then one made for the type, then a second choice), types without
// a setting, the HTML tab's settings, and a composer work area that stays
// empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "NodeInfo.h"
#include "QVBView.h"
#include "QVView.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecMail.h"
#include "ParlecMimeTypesList.h"
#include "QVScrollPicture.h"
#include "ShellTest.h"
#include "TestEnclosureAddOn.h"


// The tests fill two global lists, one of enclosure add-ons and one of type settings, and then let
// a ParlecEnclosuresOnlineGroup load a file, a message's HTML part or an outgoing work area. The
// results are read from the tab's fields and from what the test add-ons recorded. Add-ons and
// settings have to be in the lists before a tab loads, since the tab's choice depends on them.
class InlineDisplayTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    liste_enclosures_addons = new EnclosureAddOnList;
    liste_mime = new ParlecMimeTypesList;
    std::filesystem::create_directories(Real("/boot/home/files"));
  }

  void TearDown() override
  {
    // Tabs are locals of the test bodies, so they are already destroyed when the lists go.
    // Clearing the pointers keeps later code from reaching freed lists.
    delete liste_mime;
    liste_mime = nullptr;
    delete liste_enclosures_addons;
    liste_enclosures_addons = nullptr;
    ShellTest::TearDown();
  }

  // The tests pass type 1 for add-ons that show files, 2 for the HTML tab and 3 for work areas.
  // For files, supports is 1 for an add-on made for the type, -1 for a second choice and 0 for
  // neither. With gives false the add-on supplies no work area.
  TestAddOn* Add(const char* name, int32 type, int8 supports, bool gives = true)
  {
    TestAddOn* addon = new TestAddOn(name, type, supports, gives);
    liste_enclosures_addons->ajouter(addon);
    return addon;
  }

  // A type setting that shows files of `type` with the named add-on.
  void Setting(const char* type, const char* addon)
  {
    liste_mime->ajouter(type);
    ParlecMimeTypesListItem* record = liste_mime->Record(liste_mime->recherche_type(type));
    record->display_mode = 1;
    record->display_addon = addon;
  }

  // The content is no real picture; the tests rely on the type stored with the file, which is set
  // before the ref is handed out.
  static entry_ref File(const std::string& name, const char* type)
  {
    std::string path = "/boot/home/files/" + name;
    std::ofstream(Real(path)) << "data";
    BNode node(path.c_str());
    BNodeInfo(&node).SetType(type);
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }
};

TEST_F(InlineDisplayTest, TheSettingsAddOnFirstThenOneMadeForTheTypeThenASecondChoice)
{
  // The second choice is registered before the add-on made for the type, so simply taking the
  // first usable entry would fail the test. "named" reports 0 and can win only through the
  // setting.
  TestAddOn* second = Add("second", 1, -1);
  TestAddOn* made_for = Add("made for", 1, 1);
  TestAddOn* unrelated = Add("unrelated", 1, 0);
  TestAddOn* named = Add("named", 1, 0);
  entry_ref jpeg = File("p.jpg", "image/jpeg");

  Setting("image/jpeg", "named");
  {
    ParlecEnclosuresOnlineGroup tab("p.jpg");
    ASSERT_TRUE(tab.charger_fichier(&jpeg));
    EXPECT_TRUE(tab.loaded);
    EXPECT_EQ(named, tab.addon);
    ASSERT_NE(nullptr, tab.picture);
    EXPECT_NE(nullptr, tab.picture->picture_area->Bitmap());
  }

  // The setting names an add-on that is not loaded.
  liste_mime->Record(liste_mime->recherche_type("image/jpeg"))->display_addon = "missing";
  {
    ParlecEnclosuresOnlineGroup tab("p.jpg");
    ASSERT_TRUE(tab.charger_fichier(&jpeg));
    EXPECT_EQ(made_for, tab.addon);
  }
  // The tab that used this add-on has left its scope. The item is taken out of the list before it
  // is deleted, so the list keeps no dangling pointer, and made_for is not used again.
  EnclosureAddOnItem* gone = liste_enclosures_addons->recherche_item("made for");
  liste_enclosures_addons->RemoveItem(gone);
  delete gone;
  {
    ParlecEnclosuresOnlineGroup tab("p.jpg");
    ASSERT_TRUE(tab.charger_fichier(&jpeg));
    EXPECT_EQ(second, tab.addon);
  }
  EXPECT_TRUE(unrelated->shown.empty());
}

TEST_F(InlineDisplayTest, ATypeWithoutSettingIsNeverShownInline)
{
  // This add-on reports 1 for the type, so the refusal below comes from the missing setting alone.
  TestAddOn* willing = Add("willing", 1, 1);
  entry_ref png = File("p.png", "image/png");
  ParlecEnclosuresOnlineGroup tab("p.png");
  EXPECT_FALSE(tab.charger_fichier(&png));
  EXPECT_FALSE(tab.loaded);
  EXPECT_TRUE(willing->shown.empty());
}

TEST_F(InlineDisplayTest, TheHtmlTabKeepsOneEncodingValue)
{
  TestAddOn* html = Add("HTML", 2, 0);
  std::filesystem::create_directories(Real("/boot/home/mail/in"));
  const char kHtml[] =
      "Subject: page\r\nMime-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
      "<p>hello</p>\r\n";
  std::vector<entry_ref> messages;
  // Two identical messages make the second tab meet the settings that the first one left in the
  // add-on's item.
  for (const char* name : {"one", "two"}) {
    std::string path = std::string("/boot/home/mail/in/") + name;
    std::ofstream(Real(path), std::ios::binary) << kHtml;
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    messages.push_back(ref);
  }
  for (const entry_ref& message : messages) {
    int32 part;
    {
      ParlecMail mail(&message);
      part = mail.is_html();
    }
    // A negative part number would mean that no HTML part was found, leaving the tab nothing to
    // load.
    ASSERT_GE(part, 0);
    ParlecEnclosuresOnlineGroup tab(&message, "HTML", part);
    ASSERT_TRUE(tab.load_data_html());
    EXPECT_NE(nullptr, tab.view_holder);
    tab.view_holder->SetView(nullptr);
  }
  EXPECT_EQ((std::vector<int32>{258, 258}), html->encodings);
  BMessage* settings = &liste_enclosures_addons->recherche_item("HTML")->settings;
  int32 count = 0;
  type_code type;
  ASSERT_EQ(B_OK, settings->GetInfo("encoding", &type, &count));
  // A BMessage can hold several values under one name. Adding the encoding on each load instead of
  // replacing it would give a count of 2 after the two tabs.
  EXPECT_EQ(1, count);
}

TEST_F(InlineDisplayTest, AWorkAreaThatIsNotGivenLeavesTheTabEmpty)
{
  Add("sketch", 3, 0, false);
  Add("notes", 3, 0, true);
  // Three cases: an add-on that gives no view, one that does, and a name matching no add-on. Only
  // the second may report success and gain a child.
  ParlecEnclosuresOnlineGroup empty("sketch");
  EXPECT_FALSE(empty.load_outgoing_data("sketch"));
  EXPECT_FALSE(empty.loaded);
  EXPECT_EQ(0, empty.CountChilds());
  ParlecEnclosuresOnlineGroup filled("notes");
  EXPECT_TRUE(filled.load_outgoing_data("notes"));
  EXPECT_TRUE(filled.loaded);
  EXPECT_EQ(1, filled.CountChilds());
  ParlecEnclosuresOnlineGroup none("none");
  EXPECT_FALSE(none.load_outgoing_data("no such add-on"));
}
