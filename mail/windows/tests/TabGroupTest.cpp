// The enclosure tab group: the order of its tabs for a message with an
// HTML part and inline pictures, what clearing tells the add-ons, lazily
// built tabs and their change notices, drags over the list tab, and the
// main window's preview pane it becomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NodeInfo.h"
#include "ParlecAddOnLists.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecMail.h"
#include "ParlecMimeTypesList.h"
#include "QVBTextView.h"
#include "QVContainer.h"
#include "QVWindow.h"
#include "ShellTest.h"
#include "TestEnclosureAddOn.h"
#include "TextView.h"

namespace {

// A text part, an HTML part and two pictures.
const char kPictures[] =
    "Subject: pictures\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
    "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>body</p>\r\n"
    "--b\r\nContent-Type: image/png; name=\"one.png\"\r\n"
    "Content-Disposition: attachment; filename=\"one.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nQUFB\r\n"
    "--b\r\nContent-Type: image/png; name=\"two.png\"\r\n"
    "Content-Disposition: attachment; filename=\"two.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nQkJC\r\n"
    "--b--\r\n";

}  // namespace

class TabGroupTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    std::filesystem::create_directories(Real("/boot/home/mail/in"));
    liste_enclosures_addons = new EnclosureAddOnList;
    liste_mime = new ParlecMimeTypesList;
    fWindow = new QVWindow(QVRect<int32>(0, 0, 499, 299), "tabs", B_TITLED_WINDOW_LOOK,
                           B_NORMAL_WINDOW_FEEL, 0, 0);
    auto* container = new QVContainer(QVRect<int32>(0, 0, 499, 299), "view");
    fGroup = new ParlecEnclosuresTabGroup;
    container->SetContent(fGroup);
    fWindow->AddChild(container);
    fText = new QVBTextView(new BTextView(BRect(0, 0, 99, 99), "text", BRect(0, 0, 99, 99), 0, 0), nullptr, 0);
    fText->SetLabel("Text Body", false);
    fGroup->AddChild(fText, nullptr);
    fList = new ParlecEnclosuresList(4, false, nullptr);
    fGroup->AddChild(fList, nullptr);
    fGroup->text_tab = fText;
    fGroup->enclosure_list = fList;
    fWindow->Run();
  }

  void TearDown() override
  {
    if (fWindow->Lock())
      fWindow->Quit();
    delete liste_mime;
    liste_mime = nullptr;
    delete liste_enclosures_addons;
    liste_enclosures_addons = nullptr;
    ShellTest::TearDown();
  }

  TestAddOn* Add(const char* name, int32 type)
  {
    auto* addon = new TestAddOn(name, type, 0);
    liste_enclosures_addons->ajouter(addon);
    return addon;
  }

  void Inline(const char* type, const char* addon)
  {
    liste_mime->ajouter(type);
    ParlecMimeTypesListItem* record = liste_mime->Record(liste_mime->recherche_type(type));
    record->display_mode = 1;
    record->display_addon = addon;
  }

  static entry_ref Put(const char* bytes, const char* name)
  {
    std::string path = std::string("/boot/home/mail/in/") + name;
    std::ofstream(Real(path), std::ios::binary) << bytes;
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    return ref;
  }

  template <class Work>
  void Locked(Work work)
  {
    ASSERT_TRUE(fWindow->Lock());
    work();
    fWindow->Unlock();
  }

  std::vector<std::string> Labels()
  {
    std::vector<std::string> labels;
    for (int32 i = 0; i < fGroup->CountChilds(); i++)
      labels.push_back(i == 1 ? "<list>" : fGroup->ChildAt(i)->Label() != nullptr ? fGroup->ChildAt(i)->Label() : "");
    return labels;
  }

  QVWindow* fWindow = nullptr;
  ParlecEnclosuresTabGroup* fGroup = nullptr;
  QVBTextView* fText = nullptr;
  ParlecEnclosuresList* fList = nullptr;
};

TEST_F(TabGroupTest, TabsComeAsTextListHtmlThenThePicturesAndAnotherMessageReplacesThem)
{
  Add("HTML", 2);
  Add("pictures", 1);
  Inline("image/png", "pictures");
  entry_ref pictures = Put(kPictures, "pictures");
  Locked([&] {
    fGroup->reload(&pictures, uint32(-1), false);
    EXPECT_EQ((std::vector<std::string>{"Text Body", "<list>", "HTML", "one.png", "two.png"}), Labels());
    EXPECT_EQ(ParlecMail(&pictures).is_html(), fGroup->Tab(2)->part_index);
    EXPECT_GE(fGroup->Tab(2)->part_index, 0);
    EXPECT_EQ(-1, fGroup->Tab(3)->part_index);
    // A second reload rebuilds the tabs instead of adding more.
    fGroup->reload(&pictures, uint32(-1), false);
    EXPECT_EQ(5, fGroup->CountChilds());
  });

  // Without an add-on named "HTML" there is no HTML tab; a type shown by
  // its application gets no tab.
  EnclosureAddOnItem* html = liste_enclosures_addons->recherche_item("HTML");
  liste_enclosures_addons->RemoveItem(html);
  delete html;
  liste_mime->Record(liste_mime->recherche_type("image/png"))->display_mode = 0;
  Locked([&] {
    fGroup->reload(&pictures, uint32(-1), false);
    EXPECT_EQ((std::vector<std::string>{"Text Body", "<list>"}), Labels());
    EXPECT_EQ(0, fGroup->CurrentSelection());
  });
}

TEST_F(TabGroupTest, ClearingTellsTheAddOnsAndOnlyDestroyRemovesTheTabs)
{
  TestAddOn* html = Add("HTML", 2);
  TestAddOn* pictures = Add("pictures", 1);
  Inline("image/png", "pictures");
  entry_ref message = Put(kPictures, "pictures");
  Locked([&] {
    fGroup->reload(&message, uint32(-1), false);
    ASSERT_EQ(5, fGroup->CountChilds());
    EXPECT_FALSE(fGroup->data_loaded(2));
    EXPECT_FALSE(fGroup->data_loaded(5));
    EXPECT_FALSE(fGroup->load_data(7));
    ASSERT_TRUE(fGroup->load_data(2));
    ASSERT_TRUE(fGroup->load_data(3));
    EXPECT_TRUE(fGroup->data_loaded(3));
    EXPECT_EQ(std::vector<std::string>{"one.png"}, pictures->shown);

    // Leaving a loaded tab sends its add-on's change notice; an unloaded
    // tab, the list and missing tabs send none.
    fGroup->notify_change(2);
    fGroup->notify_change(3);
    fGroup->notify_change(4);
    fGroup->notify_change(1);
    fGroup->notify_change(9);
    EXPECT_EQ(1, html->changed);
    EXPECT_EQ(1, pictures->changed);

    fGroup->clear(false);
    EXPECT_EQ(5, fGroup->CountChilds());
    EXPECT_EQ(1, html->released);
    EXPECT_EQ(0, pictures->released);
    EXPECT_EQ(0, fList->CountItems());
    // The released view is gone from its tab, which builds again.
    EXPECT_FALSE(fGroup->data_loaded(2));
    EXPECT_TRUE(fGroup->load_data(2));

    fGroup->clear(true);
    EXPECT_EQ(2, fGroup->CountChilds());
    EXPECT_EQ(2, html->released);
  });
}

TEST_F(TabGroupTest, SelectingAnInlineTabBuildsItOnceAndNotifiesTheTabLeft)
{
  Add("HTML", 2);
  TestAddOn* pictures = Add("pictures", 1);
  Inline("image/png", "pictures");
  entry_ref message = Put(kPictures, "pictures");
  Locked([&] {
    fGroup->reload(&message, uint32(-1), false);
    EXPECT_TRUE(fGroup->select_inline(3, 0));
    EXPECT_TRUE(fGroup->select_inline(4, 3));
    EXPECT_TRUE(fGroup->select_inline(3, 4));
    EXPECT_EQ((std::vector<std::string>{"one.png", "two.png"}), pictures->shown);
    EXPECT_EQ(2, pictures->changed);
    // The body and the list are never built.
    EXPECT_TRUE(fGroup->select_inline(0, 3));
    EXPECT_TRUE(fGroup->select_inline(1, 0));
  });
}

TEST_F(TabGroupTest, OnlyFilesDraggedOverAComposersListTabShowIt)
{
  BMessage files(B_SIMPLE_DATA);
  entry_ref file;
  get_ref_for_path("/boot/home", &file);
  files.AddRef("refs", &file);
  BMessage text(B_SIMPLE_DATA);
  text.AddString("text/plain", "words");
  BMessage other('abcd');
  other.AddRef("refs", &file);

  struct Case {
    bool writer;
    bool list;
    int32 tab;
    const BMessage* drag;
    bool answer;
  } cases[] = {
      {true, true, 1, &files, true},   {true, true, 1, &text, false}, {true, true, 1, &other, false},
      {true, true, 0, &files, false},  {true, false, 1, &files, false}, {false, true, 1, &files, false},
  };
  for (const Case& c : cases) {
    fList->writer_mode = c.writer;
    fGroup->enclosure_list = c.list ? fList : nullptr;
    EXPECT_EQ(c.answer, fGroup->RollOverTab(c.tab, c.drag))
        << "writer " << c.writer << " list " << c.list << " tab " << c.tab;
  }
}

TEST_F(TabGroupTest, TheMainWindowsPreviewPaneIsATabGroupAroundItsText)
{
  auto saved = parlec_make_preview_pane;
  parlec_enclosures_tab_group_install();
  auto* text = new QVBTextView(new BTextView(BRect(0, 0, 99, 99), "text", BRect(0, 0, 99, 99), 0, 0), nullptr, 0);
  // The first tab is the page holding the text gadget.
  auto* page = new QVControl("Text Body", 0);
  page->AddChild(text, nullptr);
  ParlecPreviewPane* pane = parlec_make_preview_pane(nullptr, text, page);
  parlec_make_preview_pane = saved;
  auto* group = dynamic_cast<ParlecEnclosuresTabGroup*>(pane);
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(static_cast<QVControl*>(group), pane->gadget());
  EXPECT_EQ(text, group->text_tab);
  ASSERT_EQ(2, group->CountChilds());
  EXPECT_EQ(page, group->ChildAt(0));
  ASSERT_NE(nullptr, group->enclosure_list);
  EXPECT_FALSE(group->enclosure_list->writer_mode);
  delete group;
}
