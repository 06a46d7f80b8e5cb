// The condition editor and the condition list on the headless display:
// which tests a field offers and which value editor a pair shows, the
// value texts both ways, drops of person files and contacts, the operator
// menus, adding and removing rows, the 10-row limit and drags between
// lists.
#include <gtest/gtest.h>

#include <sstream>

#include "FilterWindowsTest.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVSpinBox.h"

namespace {

// The table of value editors by field (rows) and test (columns), as the
// users' documentation of the filter windows gives it.
const char* const kTable = R"(
| 0 From | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 11 | 11 | 6 | 6 | 7 | 7 | 0 | 0 |
| 1 To | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 11 | 11 | 6 | 6 | 7 | 7 | 0 | 0 |
| 2 Cc | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 11 | 11 | 6 | 6 | 7 | 7 | 0 | 0 |
| 3 Reply-To | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 11 | 11 | 6 | 6 | 7 | 7 | 0 | 0 |
| 4 Subject | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 11 | 11 | 6 | 6 | 7 | 7 | 0 | 0 |
| 5 Message-body | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| 6 Account | 3 | 3 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| 7 Date | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 11 | 11 | 0 | 0 | 0 | 0 | 0 | 0 |
| 8 Priority | 2 | 2 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 11 | 11 | 0 | 0 | 0 | 0 | 0 | 0 |
| 9 Status | 4 | 4 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| 10 Label | 5 | 5 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| 11 Any header | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 1 | 1 | 6 | 6 | 7 | 7 | 0 | 0 |
| 12 Size | 8 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 8 | 8 |
| 13 Age | 9 | 9 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 9 | 9 |
| 14 Enclosures Count | 10 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 10 | 10 |
| 15 Bcc | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 11 | 11 | 6 | 6 | 7 | 7 | 0 | 0 |
| 16 Enclosures Type | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
)";

// The value editor a condition editor shows now (-1 when it shows two).
int32 Shown(ParlecFilterGenericView* editor)
{
  // Pairs each gadget with the number the table above uses for it, so a result can be compared
  // with a table cell directly.
  struct {
    QVControl* gadget;
    int32 kind;
  } editors[] = {{editor->value_text, 1},   {editor->priority_menu, 2}, {editor->account_menu, 3},
                 {editor->status_menu, 4},  {editor->label_menu, 5},    {editor->book_menu, 6},
                 {editor->group_menu, 7},   {editor->size_box, 8},      {editor->age_box, 9},
                 {editor->count_box, 10}};
  // 11 is the table's number for a pair that is offered but needs no value, such as "0 From" with
  // test 12, so it is the answer when no gadget is visible. A 0 in the table is different: that
  // test is not offered for the field.
  int32 shown = 11;
  int32 count = 0;
  for (auto& one : editors)
    if (!one.gadget->IsHidden()) {
      shown = one.kind;
      count++;
    }
  return count > 1 ? -1 : shown;
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ConditionEditorTest : public FilterWindowsTest {};

// Compares the text table with table_champ, the array the code uses, so a change to either one
// alone fails here with the field and test named.
TEST_F(ConditionEditorTest, TableMatchesTheDocumentedTableCellByCell)
{
  std::istringstream in(kTable);
  int32 rows = 0;
  for (std::string line; std::getline(in, line);) {
    // The raw string opens with a line break, so its first line is empty.
    if (line.empty())
      continue;
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '|');)
      cells.push_back(cell);
    // "", "0 From", then 20 cells.
    ASSERT_EQ(22u, cells.size()) << line;
    // stoi skips the leading space and stops at the first letter, so " 12 Size " gives 12.
    // Comparing it with the row counter makes sure that the fields come in order without gaps.
    const int32 field = std::stoi(cells[1]);
    ASSERT_EQ(rows, field);
    // Test t stands in cell t + 2, after the empty cell and the field name: for Size, test 18 is
    // cell 20, which holds 8.
    for (int32 test = 0; test < 20; test++)
      EXPECT_EQ(std::stoi(cells[2 + test]), table_champ[field][test])
          << "field " << field << " test " << test;
    rows++;
  }
  // Without this count a table cut short would pass, as the loop only checks the rows it finds.
  EXPECT_EQ(17, rows);
}

TEST_F(ConditionEditorTest, ANewRowShowsFromIsAnEmptyTextAndADisabledOperator)
{
  ExpertHost host;
  host.Locked([&] {
    host.List()->AddItemZov(new ParlecListItemExpert());
    ParlecFilterGenericView* editor = host.Editor(0);
    EXPECT_EQ(0, editor->field_menu->CurrentSelection());
    EXPECT_EQ(0, editor->test_menu->CurrentSelection());
    EXPECT_EQ(1, Shown(editor));
    EXPECT_STREQ("", editor->value_text->Text());
    EXPECT_FALSE(editor->operator_menu->IsEnabled());
    // These four are the zero cells in the table's From row; each other test has to be selectable.
    for (int32 test = 0; test < 20; test++)
      EXPECT_EQ(test == 10 || test == 11 || test == 18 || test == 19,
                editor->test_menu->LabelDisabled(test))
          << test;
  });
}

TEST_F(ConditionEditorTest, AFieldWithoutTheCurrentTestFallsBackToIs)
{
  ExpertHost host;
  host.Locked([&] {
    host.List()->AddItemZov(new ParlecListItemExpert());
    ParlecFilterGenericView* editor = host.Editor(0);
    // The tests set the menu and then call the gestion_ method themselves, with the same number,
    // to run the editor's response to the choice.
    editor->test_menu->SetCurrentSelection(kTestContains);
    editor->gestion_menu_type(kTestContains);
    editor->field_menu->SetCurrentSelection(kFilterAccount);
    editor->gestion_menu_field(kFilterAccount);
    // Account has zeros from test 2 on, so "contains" is lost with the field change. The menu and
    // current_test have to fall back together, or the editor would show one test and remember
    // another.
    EXPECT_EQ(kTestIs, editor->test_menu->CurrentSelection());
    EXPECT_EQ(kTestIs, editor->current_test);
    EXPECT_EQ(kValueAccount, Shown(editor));
    // Only tests 0 and 1 have a value editor in the Account row, so the other 18 are disabled.
    for (int32 test = 0; test < 20; test++)
      EXPECT_EQ(test > 1, editor->test_menu->LabelDisabled(test)) << test;
  });
}

// One editor goes through the pairs in turn, so each step also checks that the gadget of the pair
// before is hidden again.
TEST_F(ConditionEditorTest, EachPairShowsItsOneValueEditor)
{
  // Two pairs have a 0 in the table: Body with kTestAppears and Size with kTestIsNot. For these
  // the editor brought up by the field change, 1 and 8, is expected to stay.
  struct Case {
    int32 field, test, kind;
  } cases[] = {{kFilterSubject, kTestContains, 1},    {kFilterPriority, kTestIs, 2},
               {kFilterAccount, kTestIsNot, 3},       {kFilterStatus, kTestIs, 4},
               {kFilterLabel, kTestIsNot, 5},         {kFilterFrom, kTestInBook, 6},
               {kFilterTo, kTestNotInGroup, 7},       {kFilterSize, kTestGreater, 8},
               {kFilterAge, kTestLess, 9},            {kFilterEnclosuresCount, kTestIs, 10},
               {kFilterDate, kTestAppears, 11},       {kFilterDate, kTestBefore, 1},
               {kFilterAnyHeader, kTestAppears, 1},   {kFilterBody, kTestAppears, 1},
               {kFilterSize, kTestIsNot, 8}};
  ExpertHost host;
  host.Locked([&] {
    host.List()->AddItemZov(new ParlecListItemExpert());
    ParlecFilterGenericView* editor = host.Editor(0);
    for (const Case& one : cases) {
      editor->field_menu->SetCurrentSelection(one.field);
      editor->gestion_menu_field(one.field);
      editor->test_menu->SetCurrentSelection(one.test);
      editor->gestion_menu_type(one.test);
      // Shown looks at the visible gadgets and kind at what the editor has recorded; both have to
      // agree. Two visible gadgets give -1 and fail.
      EXPECT_EQ(one.kind, Shown(editor)) << one.field << "/" << one.test;
      EXPECT_EQ(one.kind, editor->kind) << one.field << "/" << one.test;
    }
  });
}

// Sends each condition through set_value and generate_filter and compares the result as text.
// Values the editor cannot hold come back in the form it can: size "12.9" as 12, count "abc" as 0.
TEST_F(ConditionEditorTest, ConditionsGoThroughTheEditorUnchanged)
{
  // The persons supply the book "Work" and the group "Team" that two of the cases select. They are
  // loaded before an editor exists, so that its menus can offer them.
  Person("", "Ann", "ann@example.org", "Friends");
  Person("Work", "Bob", "bob@example.org", "Team");
  LoadBook();
  struct Case {
    // The condition given to the editor; made is what should come out, written
    // field/test/operator/value. For example, "4/2/1/invoice" is kFilterSubject, kTestContains,
    // operator 1 and the text.
    Filter stored;
    std::string made;
    std::string shown;  // the current entry of the menu the pair shows
  } cases[] = {
      {Filter(kFilterSubject, kTestContains, 1, "invoice"), "4/2/1/invoice", ""},
      {Filter(kFilterStatus, kTestIs, 0, "4"), "9/0/0/4", "Draft"},
      {Filter(kFilterPriority, kTestIsNot, 0, "0"), "8/1/0/0", "1 (Highest)"},
      {Filter(kFilterLabel, kTestIs, 0, "7"), "10/0/0/7", ""},
      {Filter(kFilterSize, kTestGreater, 0, "12.9"), "12/18/0/12", ""},
      {Filter(kFilterAge, kTestLess, 0, "30"), "13/19/0/30", ""},
      {Filter(kFilterEnclosuresCount, kTestIs, 0, "abc"), "14/0/0/0", ""},
      {Filter(kFilterFrom, kTestInGroup, 0, "Team"), "0/16/0/Team", "Team"},
      {Filter(kFilterFrom, kTestInBook, 0, "Work"), "0/14/0/Work", "Work"},
      {Filter(kFilterDate, kTestBefore, 0, "12/24/2026"), "7/10/0/12/24/2026", ""},
      // A test the field does not offer shows, and makes, test 0.
      {Filter(kFilterAccount, kTestContains, 0, "none"), "6/0/0/", ""},
      // Numbers a damaged file may hold show field 0 and test 0.
      {Filter(20, 25, 0, "x"), "0/0/0/x", ""},
      {Filter(-3, -1, 0, "y"), "0/0/0/y", ""},
  };
  ExpertHost host;
  host.Locked([&] {
    for (const Case& one : cases) {
      // Each case starts with a new row, so a value left by the case before cannot make it pass.
      host.List()->effacer_tout();
      host.List()->AddItemZov(new ParlecListItemExpert());
      ParlecFilterGenericView* editor = host.Editor(0);
      editor->set_value(&one.stored);
      EXPECT_EQ(one.made, Line(editor->generate_filter())) << Line(one.stored);
      EXPECT_NE(-1, Shown(editor));
      if (!one.shown.empty()) {
        // Only menus that can be visible for a case with a shown text are listed. The -1 check
        // above has ruled out two visible gadgets, so at most one of them decides found.
        QVCycle* menus[] = {editor->status_menu, editor->priority_menu, editor->group_menu,
                            editor->book_menu};
        bool found = false;
        for (QVCycle* menu : menus)
          if (!menu->IsHidden())
            found = cycle_text(menu) == one.shown;
        EXPECT_TRUE(found) << Line(one.stored);
      }
      // The message form carries the same values.
      BMessage message;
      editor->generate_filter(&message);
      // Start values that no case expects: a field missing from the message then makes the
      // comparison below fail.
      int32 field = -1, test = -1, op = -1;
      const char* text = "?";
      message.FindInt32("field", &field);
      message.FindInt32("test", &test);
      message.FindInt32("operateur", &op);
      message.FindString("comparaison", &text);
      EXPECT_EQ(one.made, std::to_string(field) + "/" + std::to_string(test) + "/" +
                              std::to_string(op) + "/" + text);
    }
    // A new editor's priority is "3 (Normal)", stored as "2".
    host.List()->effacer_tout();
    // The stored number is the menu position and so one less than the number shown: "1 (Highest)"
    // is stored as "0", "3 (Normal)" as "2".
    host.List()->AddItemZov(new ParlecListItemExpert());
    ParlecFilterGenericView* editor = host.Editor(0);
    editor->field_menu->SetCurrentSelection(kFilterPriority);
    editor->gestion_menu_field(kFilterPriority);
    EXPECT_EQ("8/0/0/2", Line(editor->generate_filter()));
  });
}

// Covers the two kinds of drop the text takes, file references and 'daus' contacts, and what it
// does with entries it cannot use.
TEST_F(ConditionEditorTest, DroppedPersonsAndContactsBecomeAddresses)
{
  // Nobody is a person file without an address, beside a plain text file and a folder: three
  // different reasons for an entry to be passed over.
  Person("", "Ann", "ann@example.org");
  Person("", "Bob", "bob@example.org");
  Person("", "Nobody", "");
  WriteFile(std::string(kPeople) + "/notes.txt", "text");
  std::filesystem::create_directories(Real(std::string(kPeople) + "/folder"));
  const entry_ref ann = RefOf(std::string(kPeople) + "/Ann");
  const entry_ref bob = RefOf(std::string(kPeople) + "/Bob");
  const entry_ref nobody = RefOf(std::string(kPeople) + "/Nobody");
  const entry_ref notes = RefOf(std::string(kPeople) + "/notes.txt");
  const entry_ref folder = RefOf(std::string(kPeople) + "/folder");

  ExpertHost host;
  host.Locked([&] {
    host.List()->AddItemZov(new ParlecListItemExpert());
    ParlecFilterGenericString* text = host.Editor(0)->value_text;

    // Two person files on an empty text, then again after an address.
    BMessage persons(B_SIMPLE_DATA);
    // The addresses have to appear in the order of the references, so Ann is added before Bob.
    persons.AddRef("refs", &ann);
    persons.AddRef("refs", &bob);
    EXPECT_TRUE(text->MessageDropped(&persons, QVPoint<int32>(0, 0)));
    EXPECT_STREQ("ann@example.org,bob@example.org", text->Text());
    // Text already there is kept and a comma put before the new addresses; the empty text above
    // got no leading comma.
    text->SetText("carl@example.org", true);
    text->MessageDropped(&persons, QVPoint<int32>(0, 0));
    EXPECT_STREQ("carl@example.org,ann@example.org,bob@example.org", text->Text());

    // Whatever is not a person with an address is passed over.
    BMessage mixed(B_SIMPLE_DATA);
    for (const entry_ref* one : {&folder, &notes, &nobody, &bob})
      mixed.AddRef("refs", one);
    // The usable person comes last in this drop, so stopping at the first unusable entry would
    // leave the text empty.
    text->SetText("", true);
    text->MessageDropped(&mixed, QVPoint<int32>(0, 0));
    EXPECT_STREQ("bob@example.org", text->Text());

    // Contacts: a group, a person, a group, in that order.
    BMessage contacts('daus');
    // Each "type" says where its contact is found: 1 takes the next "group", 0 the next "refs".
    // Types 1, 0, 1 thus use groups 0 and 1 and reference 0; taking the entry's own index for all
    // fields would miss "Team", which is group 1 but contact 2.
    contacts.AddString("addressbook", "Main Address Book");
    contacts.AddInt32("type", 1);
    contacts.AddString("group", "Friends");
    contacts.AddInt32("type", 0);
    contacts.AddRef("refs", &ann);
    contacts.AddInt32("type", 1);
    contacts.AddString("group", "Team");
    text->SetText("", true);
    EXPECT_TRUE(text->MessageDropped(&contacts, QVPoint<int32>(0, 0)));
    EXPECT_STREQ("Friends,ann@example.org,Team", text->Text());

    // A file drop of another kind and drops without their fields change
    // nothing.
    BMessage other(B_SIMPLE_DATA);
    other.AddRef("refs", &notes);
    BMessage empty('daus');
    for (BMessage* drop : {&other, &empty}) {
      // The drop counts as handled even when it adds nothing, and the text stays as it was.
      EXPECT_TRUE(text->MessageDropped(drop, QVPoint<int32>(0, 0)));
      EXPECT_STREQ("Friends,ann@example.org,Team", text->Text());
    }
  });
}

TEST_F(ConditionEditorTest, OnlyRowsThatAnotherFollowsOfferAndOr)
{
  ExpertHost host;
  host.Locked([&] {
    // One digit per row from the top, 1 where the operator menu can be used, so "110" means that
    // only the last of three rows has it disabled.
    auto enabled = [&] {
      std::string states;
      for (int32 r = 0; r < host.List()->CountItems(); r++)
        states += host.Editor(r)->operator_menu->IsEnabled() ? "1" : "0";
      return states;
    };
    host.List()->AddItemZov(new ParlecListItemExpert());
    EXPECT_EQ("0", enabled());
    host.List()->AddItemZov(new ParlecListItemExpert());
    EXPECT_EQ("10", enabled());
    host.List()->AddItemZov(new ParlecListItemExpert());
    EXPECT_EQ("110", enabled());
    // RemoveItem hands the row back to the caller, who has to delete it. The row before it is now
    // the last and has to lose its operator.
    delete host.List()->RemoveItem(2, true);
    EXPECT_EQ("10", enabled());
  });
}

// Posts a message to the view as its buttons do and waits for it and for
// the selection notices it posts in turn.
void Send(ExpertHost& host, uint32 code)
{
  // Call this outside host.Locked: the window's thread needs the window's lock to deliver the
  // message.
  BMessage message(code);
  BMessenger(host.view, host.window).SendMessage(&message);
  SyncLooper(host.window);
  SyncLooper(host.window);
}

// Deletes three rows one at a time through the 'deli' message, from the middle row down to an
// empty list.
TEST_F(ConditionEditorTest, RemovingRowsKeepsASelectionWhereOneRemains)
{
  FilterDescription rule("three");
  for (const char* text : {"a", "b", "c"})
    rule.add_filter(Filter(kFilterSubject, kTestContains, 1, text));
  ExpertHost host;
  host.Locked([&] { host.view->set_filter(&rule); });
  // Puts the rows' texts, the selection and the state of the remove button into one string: "ac
  // sel=1 remove" is two rows, the second selected, with the button enabled.
  auto state = [&] {
    std::string seen;
    host.Locked([&] {
      for (int32 r = 0; r < host.List()->CountItems(); r++)
        seen += host.Editor(r)->value_text->Text();
      seen += " sel=" + std::to_string(host.List()->CurrentSelection());
      seen += host.List()->remove_button->IsEnabled() ? " remove" : "";
    });
    return seen;
  };
  EXPECT_EQ("abc sel=-1", state());
  // The middle row: the row after it moves up one row and is selected.
  int32 top = 0;
  host.Locked([&] {
    // The top of row 1 is noted before the removal, so that the later comparison proves "c" has
    // moved into the place of "b" and left no gap.
    top = host.Editor(1)->FrameLocal().top;
    host.List()->Select(1, true);
  });
  // Lets the window handle the selection's notice before the removal is sent.
  SyncLooper(host.window);
  Send(host, 'deli');
  EXPECT_EQ("ac sel=1 remove", state());
  host.Locked([&] {
    EXPECT_EQ(top, host.Editor(1)->FrameLocal().top);
    // "c" is the last row now, so its operator is disabled, while "a" still has a row after it.
    EXPECT_FALSE(host.Editor(1)->operator_menu->IsEnabled());
    EXPECT_TRUE(host.Editor(0)->operator_menu->IsEnabled());
  });
  // The last row: the row before it is selected.
  Send(host, 'deli');
  EXPECT_EQ("a sel=0 remove", state());
  // The only row: an empty list without "Remove Line".
  Send(host, 'deli');
  EXPECT_EQ(" sel=-1", state());
  // Nothing selected: nothing happens.
  Send(host, 'deli');
  EXPECT_EQ(" sel=-1", state());
}

// The limit binds what the user does, by button, Insert key or drop. A stored rule with more
// conditions is still shown whole, as the end of the test checks.
TEST_F(ConditionEditorTest, TheUserMakesTenRowsAtMost)
{
  ExpertHost host;
  // Two requests more than the limit, so the last two have to be ignored.
  for (int i = 0; i < 12; i++)
    Send(host, 'adli');
  auto rows = [&] {
    int32 count = 0;
    host.Locked([&] { count = host.List()->CountItems(); });
    return count;
  };
  EXPECT_EQ(10, rows());
  host.Locked([&] {
    EXPECT_FALSE(host.List()->add_button->IsEnabled());
    // An added row is selected, so after the tenth it is index 9; the 'deli' further down removes
    // that row.
    EXPECT_EQ(9, host.List()->CurrentSelection());
    // The Insert key and a drop from another list add nothing either.
    host.List()->KeyDown("\x05", 0, 0);
    // A complete condition whose pt_source is an address other than the list's own, so neither a
    // missing field nor a drop onto itself can be the reason for refusing it.
    BMessage drop('drcr');
    drop.AddInt32("field", 4);
    drop.AddInt32("test", 2);
    drop.AddInt32("operateur", 0);
    drop.AddString("comparaison", "x");
    drop.AddPointer("pt_source", &drop);
    // The drop is reported as handled although no row is added.
    EXPECT_TRUE(host.List()->MessageDropped(&drop, QVPoint<int32>(5, 5)));
  });
  SyncLooper(host.window);
  EXPECT_EQ(10, rows());
  Send(host, 'deli');
  EXPECT_EQ(9, rows());
  host.Locked([&] { EXPECT_TRUE(host.List()->add_button->IsEnabled()); });
  // Insert adds one again.
  host.Locked([&] { host.List()->KeyDown("\x05", 0, 0); });
  SyncLooper(host.window);
  EXPECT_EQ(10, rows());

  // A rule of 12 conditions shows them all, numbered in order.
  FilterDescription rule("twelve");
  // The values run from 0 to 11, so the check below detects a lost condition as well as a changed
  // order.
  for (int i = 0; i < 12; i++)
    rule.add_filter(Filter(kFilterTo, kTestIs, 0, std::to_string(i).c_str()));
  host.Locked([&] {
    host.view->set_filter(&rule);
    EXPECT_EQ(12, host.List()->CountItems());
    EXPECT_FALSE(host.List()->add_button->IsEnabled());
    FilterDescription back("back");
    host.view->get_filter(&back);
    // Stops before the loop indexes conditions that may not be there.
    ASSERT_EQ(12, back.CountItems());
    for (int i = 0; i < 12; i++)
      EXPECT_EQ("1/0/0/" + std::to_string(i),
                Line(back.conditions[(size_t)i]));
  });
}

TEST_F(ConditionEditorTest, GetFilterWritesExactlyTheShownRows)
{
  FilterDescription rule("rule");
  rule.add_filter(Filter(kFilterFrom, kTestContains, 1, "ann"));
  rule.add_filter(Filter(kFilterSize, kTestGreater, 0, "40"));
  rule.add_filter(Filter(kFilterStatus, kTestIsNot, 0, "3"));
  ExpertHost host;
  host.Locked([&] {
    host.view->set_filter(&rule);
    FilterDescription back("back");
    // A condition already in the target has to disappear: get_filter replaces, so 3 are expected
    // and not 4.
    back.add_filter(Filter(kFilterBody, kTestIs, 0, "old"));
    host.view->get_filter(&back);
    ASSERT_EQ(3, back.CountItems());
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(Line(rule.conditions[(size_t)i]), Line(back.conditions[(size_t)i]));
    // The rows show copies: the rule keeps its own conditions.
    host.Editor(0)->value_text->SetText("changed", true);
    EXPECT_EQ("0/2/1/ann", Line(rule.conditions[0]));
  });
}

// Two hosts stand for two lists in separate windows. They are locked one after the other, and the
// drag message carries the condition between them.
TEST_F(ConditionEditorTest, AConditionDraggedFromAnotherListIsAppended)
{
  FilterDescription rule("rule");
  rule.add_filter(Filter(kFilterSubject, kTestContains, 1, "one"));
  ExpertHost source;
  ExpertHost target;
  BMessage drag;
  source.Locked([&] {
    source.view->set_filter(&rule);
    source.List()->Select(0, true);
    // Fills the message as the start of a drag would; the MouseUp after it ends the press on the
    // source list.
    source.List()->DraggingRequested(QVPoint<int32>(5, 5), &drag);
    source.List()->MouseUp(QVPoint<int32>(5, 5));
  });
  // Without a condition drag the drops below would test nothing, so the test ends here if the code
  // is wrong.
  ASSERT_EQ(uint32('drcr'), drag.what);
  target.Locked([&] {
    // With two rows present, a drop near the top tells appending from inserting: the condition has
    // to arrive at index 2, not at the place of the drop.
    target.List()->AddItemZov(new ParlecListItemExpert());
    target.List()->AddItemZov(new ParlecListItemExpert());
    EXPECT_TRUE(target.List()->MessageDropped(&drag, QVPoint<int32>(5, 5)));
    ASSERT_EQ(3, target.List()->CountItems());
    EXPECT_EQ("4/2/1/one", Line(target.Editor(2)->generate_filter()));
  });
  // Onto its own list: ignored.
  source.Locked([&] {
    // The same message as before, but now the receiving list is its source. It is accepted as
    // handled, and the single row is not doubled.
    EXPECT_TRUE(source.List()->MessageDropped(&drag, QVPoint<int32>(5, 5)));
    EXPECT_EQ(1, source.List()->CountItems());
  });
}

TEST_F(ConditionEditorTest, OnlyThePrimaryButtonSelectsARow)
{
  ExpertHost host;
  host.Locked([&] {
    host.List()->AddItemZov(new ParlecListItemExpert());
    // The row takes the click, as the true result shows, but the selection stays at -1, which
    // means none.
    EXPECT_TRUE(host.List()->Row(0)->MouseDown(QVPoint<int32>(2, 2), B_SECONDARY_MOUSE_BUTTON, 1));
    EXPECT_EQ(-1, host.List()->CurrentSelection());
  });
}

}  // namespace
