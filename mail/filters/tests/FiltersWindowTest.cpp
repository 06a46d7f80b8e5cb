// The filters window on the headless display: its buttons by selection,
// switching rules on and off, deleting with the question, moving rules
// with the buttons and by dragging, the keys, the File menu, closing, and
// a rule built through the windows that the engine then applies.
#include <gtest/gtest.h>

#include "AlertScript.h"
#include "FilterWindowsTest.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecFilterWindow.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecWrappers.h"
#include "PlatformTest.h"

namespace {

class FiltersWindowTest : public FilterWindowsTest {
protected:
  void TearDown() override
  {
    if (fWindow != nullptr && fWindow->Lock())
      fWindow->Quit();
    fWindow = nullptr;
    fenetre_filtres = nullptr;
    FilterWindowsTest::TearDown();
  }

  void Make(std::vector<const char*> names)
  {
    for (const char* name : names) {
      FilterDescription rule(name);
      rule.add_filter(Filter(kFilterSubject, kTestContains, 0, name));
      liste_filtres->AddItem(rule);
    }
    fWindow = new ParlecFilterWindow();
    fenetre_filtres = fWindow;
    fWindow->Show();
    SyncLooper(fWindow);
  }

  void Locked(const std::function<void()>& step)
  {
    ASSERT_TRUE(fWindow->Lock());
    step();
    fWindow->Unlock();
  }

  void Post(BMessage* message)
  {
    fWindow->PostMessage(message);
    SyncLooper(fWindow);
    SyncLooper(fWindow);
  }
  void Post(uint32 code)
  {
    BMessage message(code);
    Post(&message);
  }

  void Select(int32 row)
  {
    Locked([&] { fWindow->liste->Select(row, true); });
    SyncLooper(fWindow);
  }

  static std::string Order()
  {
    std::string names;
    for (const FilterRule& rule : liste_filtres->Snapshot())
      names += rule->nom.Text();
    return names;
  }

  // The rows' names and the selected row.
  std::string Rows()
  {
    std::string shown;
    Locked([&] {
      for (int32 i = 0; i < fWindow->liste->CountItems(); i++)
        shown += fWindow->liste->Row(i)->rule->nom.Text();
      shown += " " + std::to_string(fWindow->liste->CurrentSelection());
    });
    return shown;
  }

  std::string Buttons()
  {
    std::string states;
    Locked([&] {
      for (ParlecButton* button : {fWindow->add_button, fWindow->delete_button,
                                   fWindow->modify_button, fWindow->up_button, fWindow->down_button})
        states += button->IsEnabled() ? "1" : "0";
    });
    return states;
  }

  ParlecFilterWindow* fWindow = nullptr;
};

TEST_F(FiltersWindowTest, TheButtonsFollowTheSelection)
{
  Make({"A", "B", "C", "D"});
  EXPECT_EQ("10000", Buttons());
  struct Case {
    int32 value;
    const char* states;
  } cases[] = {{0, "11101"}, {1, "11111"}, {3, "11110"}, {-1, "10000"}};
  for (const Case& one : cases) {
    BMessage message('cfil');
    message.AddInt32("Value", one.value);
    Post(&message);
    EXPECT_EQ(one.states, Buttons()) << one.value;
  }
  // Selecting a row sends 'cfil' itself.
  Select(2);
  EXPECT_EQ("11111", Buttons());
}

TEST_F(FiltersWindowTest, ACheckBoxSwitchesItsRuleAtOnce)
{
  Make({"A", "B"});
  FilterRule held = liste_filtres->ItemAt(1);
  BMessage flip('acfi');
  flip.AddInt32("index", 1);
  Post(&flip);
  EXPECT_EQ(0, liste_filtres->ItemAt(1)->active);
  EXPECT_EQ(1, held->active);  // a snapshot keeps the rule it had
  Locked([&] { EXPECT_FALSE(fWindow->liste->Row(1)->box->Value()); });
  Post(&flip);
  EXPECT_EQ(1, liste_filtres->ItemAt(1)->active);
  BMessage negative('acfi');
  negative.AddInt32("index", -1);
  Post(&negative);
  EXPECT_EQ(1, liste_filtres->ItemAt(0)->active);
  // Only a save writes the file.
  EXPECT_FALSE(Exists(Settings("ParlecFilters")));
}

TEST_F(FiltersWindowTest, DeleteAsksAndSavesTheList)
{
  Make({"A", "B", "C"});
  AlertScript alerts;
  Select(1);
  alerts.Expect("filter? B ?", 0);
  Post('dfil');
  EXPECT_EQ("ABC", Order());
  EXPECT_FALSE(Exists(Settings("ParlecFilters")));
  alerts.Expect("filter? B ?", 1);
  Post('dfil');
  EXPECT_EQ("AC", Order());
  EXPECT_EQ("AC -1", Rows());
  EXPECT_TRUE(Exists(Settings("ParlecFilters")));
  // The keys ask the same question; without a selection nothing happens.
  Post('dfil');
  Select(0);
  for (const char* key : {"\x7f", "\x08"}) {
    alerts.Expect("filter? A ?", 0);
    Locked([&] { EXPECT_TRUE(fWindow->liste->KeyDown(key, 0, 0)); });
    SyncLooper(fWindow);
    SyncLooper(fWindow);
  }
  EXPECT_EQ("AC", Order());
  EXPECT_EQ(4u, alerts.Shown().size());
}

TEST_F(FiltersWindowTest, DroppedRowsLandWhereTheMarkWas)
{
  struct Case {
    int32 from, to;
    const char* order;
  } cases[] = {{0, 3, "BCAD"}, {1, 1, "ABCD"}, {1, 2, "ABCD"}, {0, 4, "BCDA"},
               {3, 0, "DABC"}, {2, 1, "ACBD"}};
  for (const Case& one : cases) {
    liste_filtres->MakeEmpty();
    if (fWindow != nullptr && fWindow->Lock())
      fWindow->Quit();
    fWindow = nullptr;
    Make({"A", "B", "C", "D"});
    Select(one.from);
    BMessage drag('drfi');
    Locked([&] {
      fWindow->liste->MarkItem(one.to, &drag);
      fWindow->liste->MessageDropped(&drag, QVPoint<int32>(10, 10));
      EXPECT_EQ(-1, fWindow->liste->MarkedItem());
    });
    EXPECT_EQ(one.order, Order()) << one.from << " to " << one.to;
  }
  // Another kind of drop is ignored.
  BMessage other('DATA');
  Locked([&] {
    fWindow->liste->MarkItem(0, &other);
    EXPECT_EQ(-1, fWindow->liste->MarkedItem());
    EXPECT_TRUE(fWindow->liste->MessageDropped(&other, QVPoint<int32>(10, 10)));
  });
  EXPECT_EQ("ACBD", Order());
}

TEST_F(FiltersWindowTest, UpAndDownStopAtTheEnds)
{
  Make({"A", "B", "C"});
  Select(0);
  Post('upfi');
  EXPECT_EQ("ABC", Order());
  Post('dofi');
  EXPECT_EQ("BAC", Order());
  EXPECT_EQ("BAC 1", Rows());
  Post('dofi');
  Post('dofi');
  EXPECT_EQ("BCA", Order());
  EXPECT_EQ("BCA 2", Rows());
  Post('upfi');
  EXPECT_EQ("BAC", Order());
}

TEST_F(FiltersWindowTest, TheFileMenuNeedsRowsAndClosingSavesAndHides)
{
  Make({});
  Locked([&] {
    fWindow->MenusBeginning();
    EXPECT_FALSE(fWindow->print_item->IsEnabled());
    EXPECT_FALSE(fWindow->page_setup_item->IsEnabled());
  });
  FilterDescription rule("Late");
  liste_filtres->AddItem(rule);
  fWindow->Show();
  SyncLooper(fWindow);
  Locked([&] {
    fWindow->MenusBeginning();
    EXPECT_TRUE(fWindow->print_item->IsEnabled());
    EXPECT_TRUE(fWindow->page_setup_item->IsEnabled());
  });
  Post('prin');
  Post('prse');
  std::vector<std::string> printing;
  for (const std::string& line : filter_parts_record())
    if (line.find("print") != std::string::npos || line.find("page") != std::string::npos)
      printing.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"print_filters", "page_setup filters"}), printing);

  // Closing saves and hides while the program runs.
  Post(B_QUIT_REQUESTED);
  Locked([&] { EXPECT_TRUE(fWindow->IsHidden()); });
  EXPECT_TRUE(Exists(Settings("ParlecFilters")));
  std::filesystem::remove(Real(Settings("ParlecFilters")));
  Locked([&] {
    on_quitte = true;
    EXPECT_TRUE(fWindow->QuitRequested());
    on_quitte = false;
  });
  EXPECT_FALSE(Exists(Settings("ParlecFilters")));
}

// Finds the filter editor the filters window opened.
ParlecSaisieFilterWindow* Editor()
{
  ParlecSaisieFilterWindow* found = nullptr;
  WaitForCondition([&] { return (found = FindWindowOf<ParlecSaisieFilterWindow>()) != nullptr; });
  return found;
}

TEST_F(FiltersWindowTest, ARuleMadeInTheWindowsFilesTheMailItNames)
{
  Make({});
  Post('afil');
  ParlecSaisieFilterWindow* editor = Editor();
  ASSERT_NE(nullptr, editor);
  BMessenger alive(editor);
  SyncLooper(editor);
  ASSERT_TRUE(editor->Lock());
  ParlecFilterGenericView* condition = editor->expert->liste->Row(0)->editor;
  condition->field_menu->SetCurrentSelection(kFilterSubject);
  condition->gestion_menu_field(kFilterSubject);
  condition->test_menu->SetCurrentSelection(kTestContains);
  condition->gestion_menu_type(kTestContains);
  condition->value_text->SetText("invoice", true);
  editor->archiver_box->SetValue(true);
  editor->archiver_folder->mark("Work");
  editor->name_field->SetText("Invoices");
  editor->Unlock();
  editor->PostMessage('farc');
  editor->PostMessage('okad');
  ASSERT_TRUE(WaitForCondition([&] { return !alive.IsValid(); }));
  EXPECT_EQ("Invoices -1", Rows());

  // Closing the window saves; a new list read from the file has the rule.
  Post(B_QUIT_REQUESTED);
  delete liste_filtres;
  liste_filtres = new ParlecFiltersList;
  ASSERT_EQ(1, liste_filtres->CountItems());

  std::vector<entry_ref> refs;
  refs.push_back(Message("in", "one", "From: a@example.org\r\nSubject: Lunch\r\n\r\nHi\r\n"));
  refs.push_back(Message("in", "two", "From: b@example.org\r\nSubject: Invoice 7\r\n\r\nPay\r\n"));
  refs.push_back(Message("in", "three", "From: c@example.org\r\nSubject: Notes\r\n\r\nx\r\n"));
  auto* engine = new ParlecFiltersLooper();
  BMessage batch('mare');
  for (const entry_ref& ref : refs)
    batch.AddRef("ref", &ref);
  batch.AddInt32("affiche", 0);
  batch.AddInt32("manual", 0);
  BMessenger(engine).SendMessage(&batch);
  ASSERT_TRUE(SyncLooper(engine, 60000000));
  engine->safe_quit();
  EXPECT_EQ((std::vector<std::string>{"two"}), Names(std::string(kMail) + "/Work"));
  EXPECT_EQ((std::vector<std::string>{"one", "three"}), [] {
    std::vector<std::string> left;
    for (const std::string& name : Names(std::string(kMail) + "/in"))
      if (name != "Parlec.cache")
        left.push_back(name);
    return left;
  }());
}

}  // namespace
