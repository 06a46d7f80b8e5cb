/*
 * Edits one condition of a filter rule with a field menu, a test menu, ten value editors and an
 * operator menu. The chosen field and test pick an entry of table_champ, and switch_container
 * shows the matching editor and hides the others. set_value loads a stored condition into the
 * controls; comparaison turns the controls back into the text that both generate_filter methods
 * hand out. Menu positions are themselves the stored field, test and operator numbers, so the
 * order of the entries is part of what a condition means.
 */
#include "ParlecFilterGenericView.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "AppDefs.h"
#include "Entry.h"
#include "Message.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAccounts.h"
#include "ParlecAddress.h"
#include "ParlecGlobals.h"
#include "ParlecGroupeList.h"
#include "ParlecMail.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVLocale.h"
#include "QVSpinBox.h"

// Which value editor each field (row) shows for each test (column); 0 where
// the field does not offer the test.
const int32 table_champ[17][20] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 11, 11, 6, 6, 7, 7, 0, 0},    // From
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 11, 11, 6, 6, 7, 7, 0, 0},    // To
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 11, 11, 6, 6, 7, 7, 0, 0},    // Cc
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 11, 11, 6, 6, 7, 7, 0, 0},    // Reply-To
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 11, 11, 6, 6, 7, 7, 0, 0},    // Subject
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // Message-body
    {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // Account
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 11, 11, 0, 0, 0, 0, 0, 0},    // Date
    {2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 11, 0, 0, 0, 0, 0, 0},    // Priority
    {4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // Status
    {5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // Label
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 6, 6, 7, 7, 0, 0},      // Any header
    {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8},      // Size
    {9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9},      // Age
    {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10},   // Enclosures Count
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 11, 11, 6, 6, 7, 7, 0, 0},    // Bcc
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // Enclosures Type
};

namespace {

// These two must match the dimensions of table_champ, because the range checks below use them to
// guard its indexes.
const int32 kFields = 17;
const int32 kTests = 20;

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

struct Entry {
  uint32 id;
  const char* text;
};

// Listed in the order of the table's rows: position 6, "Account", is row 6. Moving a name without
// its row would give the field another field's tests.
const Entry kFieldNames[kFields] = {
    {1781, "From"},    {1782, "To"},          {1783, "Cc"},          {1784, "Reply-To"},
    {1785, "Subject"}, {1786, "Message-body"}, {1787, "Account"},    {1788, "Date"},
    {1789, "Priority"}, {1790, "Status"},     {1791, "Label"},       {1792, "Any header"},
    {1793, "Size"},    {1794, "Age"},         {1795, "Enclosures Count"}, {1796, "Bcc"},
    {1797, "Enclosures Type"}};

// Listed in the order of the table's columns. The first entry, "is", is the one test every row
// offers, which Offered relies on.
const Entry kTestNames[kTests] = {
    {1798, "is"},
    {1799, "is not"},
    {1800, "contains"},
    {1801, "does not contain"},
    {1802, "starts with"},
    {1803, "does not start with"},
    {1804, "ends with"},
    {1805, "does not end with"},
    {1806, "matches regexp"},
    {1807, "does not match regexp"},
    {1808, "before"},
    {1809, "after"},
    {1810, "appears"},
    {1811, "does not appear"},
    {1812, "matches addressbook"},
    {1813, "does not match addressbook"},
    {1814, "matches group"},
    {1815, "does not match group"},
    {1816, "greater than"},
    {1817, "less than"}};

void Weigh(QVControl* control) { control->SetWeight(QVPoint<int32>(1, 100)); }

QVSpinBox* Number()
{
  auto* number = new QVSpinBox(nullptr, 0);
  number->SetMaxValue(100000);
  Weigh(number);
  return number;
}

// The decimal integer at the start of a text, as strtol reads base 10.
int32 Decimal(const char* text) { return text != nullptr ? (int32)strtol(text, nullptr, 10) : 0; }

}  // namespace

// Makes a menu text from a colour tag and the label's name: red 255, green 128, blue 0 and the
// name "Work" give "<COLOR=FFff8000>Work". An index out of range, or preferences not yet there,
// gives "".
std::string filter_label_entry(int32 index)
{
  if (preferences == nullptr || index < 0 || index >= Preferences::kLabels)
    return "";
  const rgb_color colour = preferences->color[index];
  // The tag takes 16 characters and its terminator, so it fits.
  char tag[32];
  snprintf(tag, sizeof(tag), "<COLOR=FF%02x%02x%02x>", colour.red, colour.green, colour.blue);
  const char* name = preferences->color_label[index].Text();
  return std::string(tag) + (name != nullptr ? name : "");
}

// --- Value text ------------------------------------------------------------

ParlecFilterGenericString::ParlecFilterGenericString() : QVString(nullptr, 0) {}

// Adds to a comma-separated list: "a" followed by "b" becomes "a,b", while an empty field gets no
// leading comma.
void ParlecFilterGenericString::Append(const char* text)
{
  std::string value = Text() != nullptr ? Text() : "";
  if (!value.empty())
    value += ",";
  value += text;
  SetText(value.c_str(), true);
}

// Reads an email address from a person file. It returns false for anything that is not a plain
// file with exactly the person type, so that other files in a drop are passed over.
bool ParlecFilterGenericString::PersonAddress(const entry_ref& ref, String* address)
{
  BEntry entry(&ref);
  if (!entry.IsFile())
    return false;
  BNode node(&ref);
  if (node.InitCheck() != B_OK)
    return false;
  char type[B_MIME_TYPE_LENGTH] = "";
  if (BNodeInfo(&node).GetType(type) != B_OK || std::string(type) != "application/x-person")
    return false;
  // The reader is given a pointer to this copy, as `ref` itself is const.
  entry_ref person = ref;
  ParlecAddress reader(&person, true);
  return reader.get_email(address);
}

// Handles two kinds of drop itself, files and address book entries, and leaves the rest to the
// base class. A true result means the drop was dealt with, even if nothing in it yielded an
// address.
bool ParlecFilterGenericString::MessageDropped(BMessage* message, QVPoint<int32> where)
{
  if (message == nullptr)
    return true;
  // A field not marked as taking addresses keeps the ordinary text drop.
  if (!takes_addresses)
    return QVString::MessageDropped(message, where);
  if (message->what == B_SIMPLE_DATA) {
    entry_ref ref;
    // FindRef fails at the first index past the end, which ends the loop.
    for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
      String address;
      if (PersonAddress(ref, &address))
        Append(address.Text());
    }
    return true;
  }
  if (message->what == 'daus') {
    int32 type = 0;
    // "type" lists the entries in order, while persons and groups sit in two separate arrays, each
    // with its own counter. Types 0, 1, 0 read refs 0, group 0 and refs 1.
    int32 persons = 0;
    int32 groups = 0;
    for (int32 i = 0; message->FindInt32("type", i, &type) == B_OK; i++) {
      if (type == 0) {
        entry_ref ref;
        // The counter moves on even when the lookup fails, so later persons stay matched with
        // their refs.
        if (message->FindRef("refs", persons++, &ref) != B_OK)
          continue;
        String address;
        if (PersonAddress(ref, &address))
          Append(address.Text());
      } else if (type == 1) {
        const char* group = nullptr;
        if (message->FindString("group", groups++, &group) == B_OK && group != nullptr)
          Append(group);
      }
    }
    return true;
  }
  return QVString::MessageDropped(message, where);
}

// --- Condition editor -------------------------------------------------------

ParlecFilterGenericView::ParlecFilterGenericView(int32 where)
    : ParlecFilterGenericView(where, ParlecConditionTexts())
{
}

ParlecFilterGenericView::ParlecFilterGenericView(int32 where, const ParlecConditionTexts& texts)
    : QVControl(nullptr, 0), kind(kValueText), current_field(0), current_test(0), position(where)
{
  SetBorder(QVRect<int32>(2, 2, 2, 2));
  SetFrameType(7);
  auto* row = new ParlecGroup(0);
  AddChild(row, nullptr);
  row->AddChild(new ParlecLabel(S(texts.if_label, "If :"), 1), nullptr);

  // The two menus report to this view, where 'mfie' and 'mtyp' lead to the steps that choose the
  // value editor.
  field_menu = new ParlecCycle('mfie', this);
  for (int32 i = 0; i < kFields; i++)
    field_menu->AddLabel(S(texts.first_field + i, kFieldNames[i].text));
  row->AddChild(field_menu, nullptr);
  test_menu = new ParlecCycle('mtyp', this);
  for (int32 i = 0; i < kTests; i++)
    test_menu->AddLabel(S(texts.first_test + i, kTestNames[i].text));
  row->AddChild(test_menu, nullptr);

  // All value editors share this group, and switch_container decides which of them is visible.
  auto* values = new ParlecGroup(0);
  values->SetWeight(QVPoint<int32>(100, 100));
  row->AddChild(values, nullptr);

  operator_menu = new ParlecCycle(0, nullptr);
  operator_menu->AddLabel(S(texts.and_label, "and"));
  operator_menu->AddLabel(S(texts.or_label, "or"));
  Weigh(operator_menu);
  // Disabled until gestion_operateur or set_value finds that the operator applies.
  operator_menu->SetEnabled(false, true);
  row->AddChild(operator_menu, nullptr);
  row->AddChild(new QVControl(nullptr, 0), nullptr);
  row->AddChild(new QVControl(nullptr, 0), nullptr);

  value_text = new ParlecFilterGenericString();
  value_text->SetWeight(QVPoint<int32>(10, 100));
  value_text->SetTarget(this, nullptr);
  values->AddChild(value_text, nullptr);

  label_menu = new ParlecCycle(0, nullptr);
  for (int32 i = 0; i < Preferences::kLabels; i++)
    label_menu->AddLabel(filter_label_entry(i).c_str());
  Weigh(label_menu);
  label_menu->Hide(true);
  values->AddChild(label_menu, nullptr);

  // The position in this menu is what gets stored, and filter_condition_status maps it to the
  // status whose name is shown.
  status_menu = new ParlecCycle(0, nullptr);
  for (int32 i = 0; i < 5; i++)
    status_menu->AddLabel(ch_status(filter_condition_status(i)));
  Weigh(status_menu);
  status_menu->Hide(true);
  values->AddChild(status_menu, nullptr);

  account_menu = new ParlecCycle(0, nullptr);
  // Accounts are stored by name rather than by position. Without an account list the menu stays
  // empty.
  if (liste_mail_accounts != nullptr)
    liste_mail_accounts->construit_popup(account_menu, false);
  account_menu->SetCurrentSelection(0);
  Weigh(account_menu);
  account_menu->Hide(true);
  values->AddChild(account_menu, nullptr);

  priority_menu = new ParlecCycle(0, nullptr);
  for (int8 i = 0; i < 5; i++)
    priority_menu->AddLabel(ch_priority(i));
  priority_menu->SetCurrentSelection(2);
  Weigh(priority_menu);
  priority_menu->Hide(true);
  values->AddChild(priority_menu, nullptr);

  book_menu = new ParlecFilterBookMenu();
  Weigh(book_menu);
  book_menu->SetUserMinSize(QVPoint<int32>(125, 10));
  book_menu->Hide(true);
  // Filled before it is marked, because marking picks among the entries already there. The literal
  // 0 selects the overload that takes an index.
  book_menu->init();
  book_menu->mark(0);
  values->AddChild(book_menu, nullptr);

  group_menu = new ParlecCycle(0, nullptr);
  {
    ParlecGroupeList groups(nullptr);
    for (int32 i = 0; i < groups.CountItems(); i++)
      group_menu->AddLabel(groups.retourne(i));
  }
  Weigh(group_menu);
  group_menu->Hide(true);
  values->AddChild(group_menu, nullptr);

  size_box = new QVControl(nullptr, 0);
  Weigh(size_box);
  size_number = Number();
  size_box->AddChild(size_number, nullptr);
  size_box->AddChild(new ParlecLabel(S(texts.kb, "KB"), 1), nullptr);
  values->AddChild(size_box, nullptr);

  age_box = new QVControl(nullptr, 0);
  Weigh(age_box);
  age_number = Number();
  age_box->AddChild(age_number, nullptr);
  // A zero id means the caller has no translated text for the unit, so the English word is used.
  age_box->AddChild(new ParlecLabel(texts.days != 0 ? S(texts.days, "Days") : "Days", 1), nullptr);
  values->AddChild(age_box, nullptr);

  count_box = new QVControl(nullptr, 0);
  Weigh(count_box);
  count_number = Number();
  count_box->AddChild(count_number, nullptr);
  values->AddChild(count_box, nullptr);

  auto* filler = new QVControl(nullptr, 0);
  Weigh(filler);
  values->AddChild(filler, nullptr);
}

void ParlecFilterGenericView::SelfAdded()
{
  QVControl::SelfAdded();
  // The parent's background can be taken over only once the view has a parent, hence here and not
  // in the constructor.
  SetBackgroundFromParent();
}

void ParlecFilterGenericView::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'mfie': gestion_menu_field(field_menu->CurrentSelection()); break;
    case 'mtyp': gestion_menu_type(test_menu->CurrentSelection()); break;
    default: BHandler::MessageReceived(message); break;
  }
}

void ParlecFilterGenericView::switch_container(int32 which)
{
  // The two arrays are parallel: editor i is shown for kind i. A new editor needs an entry in both
  // and a higher loop bound. A kind missing from the list hides all ten.
  QVControl* editors[] = {priority_menu, account_menu, status_menu, label_menu, book_menu,
                          group_menu,    value_text,   size_box,    age_box,    count_box};
  const int32 kinds[] = {kValuePriority, kValueAccount, kValueStatus, kValueLabel, kValueBook,
                         kValueGroup,    kValueText,    kValueSize,   kValueAge,   kValueCount};
  bool changed = false;
  for (int32 i = 0; i < 10; i++) {
    const bool hide = kinds[i] != which;
    if (editors[i]->IsHidden() != hide) {
      editors[i]->Hide(hide);
      changed = true;
    }
  }
  // The list gives the editor its frame: only the row is laid out again,
  // and only when another value editor shows.
  if (changed && Container() != nullptr) {
    // Minimum sizes come first, since the layout depends on them. A view not yet in a container
    // has no frame to lay out and skips this step.
    CalcMinSizes(false);
    CalcFullLayout(FrameLocal(), false);
    RedrawSelf();
  }
}

// Returns the editor for a field and test, falling back to "is" when the field does not offer the
// test. Account (row 6) with "contains" (column 2) finds 0, so the test becomes 0 and the result
// is the row's first entry, 3. Both arguments must be in range, which the callers see to.
int32 ParlecFilterGenericView::Offered(int32 field, int32 test)
{
  int32 which = table_champ[field][test];
  if (which == kValueNone) {
    which = table_champ[field][0];
    test_menu->SetCurrentSelection(0);
    current_test = 0;
  }
  return which;
}

void ParlecFilterGenericView::gestion_menu_field(int32 field)
{
  if (field < 0 || field >= kFields)
    field = 0;
  // Tests the field lacks are greyed out, so the user can pick only those with a value editor.
  for (int32 t = 0; t < kTests; t++)
    test_menu->DisableLabel(t, table_champ[field][t] == kValueNone);
  current_field = field;
  if (current_test < 0 || current_test >= kTests)
    current_test = 0;
  // The current test is kept if the new field has it: "contains" survives a change from From to
  // Subject, but a change to Size turns it into "is".
  kind = Offered(field, current_test);
  switch_container(kind);
}

void ParlecFilterGenericView::gestion_menu_type(int32 test)
{
  if (test < 0 || test >= kTests)
    test = 0;
  // Set before Offered, which may put it back to 0.
  current_test = test;
  kind = Offered(current_field, test);
  switch_container(kind);
}

void ParlecFilterGenericView::gestion_operateur(int32 where, int32 count)
{
  position = where;
  // The operator joins a condition to the next one, so the last has none: of three conditions, 0
  // and 1 have it enabled and 2 does not.
  operator_menu->SetEnabled(count >= 2 && where < count - 1, true);
}

// Loads a stored condition into the controls. Null only disables the operator and leaves the rest
// as it was.
void ParlecFilterGenericView::set_value(const Filter* condition)
{
  if (condition == nullptr) {
    operator_menu->SetEnabled(false, true);
    return;
  }
  // A damaged file may hold any number: such a condition shows as the
  // first field and test rather than reading outside the table.
  int32 field = condition->champ;
  int32 test = condition->test;
  // Either number out of range resets both, since a test has a meaning only together with its
  // field.
  if (field < 0 || field >= kFields || test < 0 || test >= kTests) {
    field = 0;
    test = 0;
  }
  field_menu->SetCurrentSelection(field);
  test_menu->SetCurrentSelection(test);
  if (condition->operateur >= 0)
    operator_menu->SetCurrentSelection(condition->operateur);
  // Enabled whatever the row's place in the list; a later gestion_operateur call settles it by
  // position.
  operator_menu->SetEnabled(true, true);

  const char* text = condition->comparaison.Text() != nullptr ? condition->comparaison.Text() : "";
  switch (field) {
    case kFilterAccount:
      // An account that is no longer in the menu shows as the first one, if there is any.
      if (!account_menu->SetCurrentSelection(text) && account_menu->CountLabels() > 0)
        account_menu->SetCurrentSelection(0);
      break;
    // These fields keep a number as text: "3" selects the fourth entry, and text without a leading
    // number reads as 0.
    case kFilterPriority: priority_menu->SetCurrentSelection(Decimal(text)); break;
    case kFilterStatus: status_menu->SetCurrentSelection(Decimal(text)); break;
    case kFilterLabel: label_menu->SetCurrentSelection(Decimal(text)); break;
    case kFilterSize: size_number->SetValue((float)Decimal(text)); break;
    case kFilterAge: age_number->SetValue((float)Decimal(text)); break;
    case kFilterEnclosuresCount: count_number->SetValue((float)Decimal(text)); break;
    default: value_text->SetText(text, true); break;
  }
  // For these tests the text names a book or a group, so it is also selected in the matching menu.
  if (test == kTestInBook || test == kTestNotInBook)
    book_menu->mark(text);
  else if (test == kTestInGroup || test == kTestNotInGroup)
    group_menu->SetCurrentSelection(text);

  // Both must be set before gestion_menu_field, which reads current_test to pick the editor and
  // replaces a test the field does not offer.
  current_field = field;
  current_test = test;
  gestion_menu_field(field);
}

// The reverse of set_value: positions and numbers become decimal text, so the third priority gives
// "2" and a size of 12 gives "12". Accounts, books and groups give their names.
std::string ParlecFilterGenericView::comparaison()
{
  std::string text;
  const int32 field = field_menu->CurrentSelection();
  switch (field) {
    case kFilterAccount: text = cycle_text(account_menu); break;
    case kFilterPriority: text = std::to_string(priority_menu->CurrentSelection()); break;
    case kFilterStatus: text = std::to_string(status_menu->CurrentSelection()); break;
    case kFilterLabel: text = std::to_string(label_menu->CurrentSelection()); break;
    case kFilterSize: text = std::to_string((long)size_number->Value()); break;
    case kFilterAge: text = std::to_string((long)age_number->Value()); break;
    case kFilterEnclosuresCount: text = std::to_string((long)count_number->Value()); break;
    default: text = value_text->Text() != nullptr ? value_text->Text() : ""; break;
  }
  const int32 test = test_menu->CurrentSelection();
  // Checked after the field, because a book or group test replaces the field's own text. With no
  // groups to choose from, the value field's text stays.
  if (test == kTestInBook || test == kTestNotInBook) {
    String book;
    book_menu->current_addressbook(&book);
    text = book.Text() != nullptr ? book.Text() : "";
  } else if ((test == kTestInGroup || test == kTestNotInGroup) && group_menu->CountLabels() > 0) {
    text = cycle_text(group_menu);
  }
  return text;
}

Filter ParlecFilterGenericView::generate_filter()
{
  // The casts to int8 lose nothing, as there are only 17 fields and 20 tests.
  return Filter((int8)field_menu->CurrentSelection(), (int8)test_menu->CurrentSelection(),
                (int8)operator_menu->CurrentSelection(), comparaison().c_str());
}

void ParlecFilterGenericView::generate_filter(BMessage* message)
{
  if (message == nullptr)
    return;
  std::string text = comparaison();
  // Adds to the message rather than replacing, so one that already has these names would end up
  // with a second value under each.
  message->AddInt32("field", field_menu->CurrentSelection());
  message->AddInt32("test", test_menu->CurrentSelection());
  message->AddInt32("operateur", operator_menu->CurrentSelection());
  message->AddString("comparaison", text.c_str());
}
