// ParlecFilterGenericView: the gadget that edits one condition of a filter
// rule in one row: "If :", the field, the test, the one value editor that
// the pair needs (a text, a number with its unit, a menu or the address
// book picker; none for tests without a value) and the "and" / "or" menu.
// Which tests a field offers and which value editor each pair shows come
// from table_champ. ParlecFilterGenericString is its value text, which also
// takes dropped person files and address-book drags as addresses.
#ifndef PARLEC_FILTER_GENERIC_VIEW_H
#define PARLEC_FILTER_GENERIC_VIEW_H

#include <string>

#include "FilterDescription.h"
#include "FilterWindowParts.h"
#include "QVControl.h"
#include "QVString.h"

class ParlecCycle;
class QVSpinBox;

// The value editor kinds of table_champ.
enum {
  kValueNone = 0,  // the test is not offered for the field
  kValueText = 1,
  kValuePriority = 2,
  kValueAccount = 3,
  kValueStatus = 4,
  kValueLabel = 5,
  kValueBook = 6,
  kValueGroup = 7,
  kValueSize = 8,
  kValueAge = 9,
  kValueCount = 10,
  kValueNoValue = 11  // the test needs no value
};

// Fields 0 to 16 by tests 0 to 19.
extern const int32 table_champ[17][20];

// A message label as a menu entry: its name after the colour tag of its
// colour ("<COLOR=FFrrggbb>Name"); "" outside labels 0 to 9.
std::string filter_label_entry(int32 index);

class ParlecFilterGenericString : public QVString {
public:
  ParlecFilterGenericString();
  // Person files ('DATA' or B_REFS_RECEIVED with "refs") and contact drags
  // ('daus', persons and groups in their order) append addresses and group
  // names, each after a ","; other drops are the text field's.
  bool MessageDropped(BMessage* message, QVPoint<int32> where) override;

  // False: every drop is the text field's (no addresses are added).
  bool takes_addresses = true;

private:
  void Append(const char* text);
  static bool PersonAddress(const entry_ref& ref, String* address);
};

// The catalog ids of an editor's texts: the condition editor's by default.
// Field n is `first_field` + n, test n `first_test` + n; `days` 0 keeps the
// fixed text "Days".
struct ParlecConditionTexts {
  uint32 if_label = 1780;
  uint32 first_field = 1781;
  uint32 first_test = 1798;
  uint32 kb = 1818;
  uint32 days = 1819;
  uint32 and_label = 1820;
  uint32 or_label = 1821;
};

class ParlecFilterGenericView : public QVControl {
public:
  explicit ParlecFilterGenericView(int32 position);
  ParlecFilterGenericView(int32 position, const ParlecConditionTexts& texts);

  void MessageReceived(BMessage* message) override;
  void SelfAdded() override;

  // Shows a condition; with none, only disables the operator menu. A field
  // or test outside the tables shows field 0 and test 0.
  void set_value(const Filter* condition);
  // A new condition made from the gadgets.
  Filter generate_filter();
  // Adds "field", "test", "operateur" and "comparaison" to the message.
  void generate_filter(BMessage* message);
  void gestion_operateur(int32 position, int32 count);
  void gestion_menu_field(int32 field);
  void gestion_menu_type(int32 test);
  void switch_container(int32 kind);

  // The condition's text as the shown gadgets give it.
  std::string comparaison();

  int32 kind;
  ParlecCycle* field_menu;
  ParlecCycle* test_menu;
  ParlecCycle* operator_menu;
  ParlecCycle* priority_menu;
  ParlecCycle* account_menu;
  ParlecCycle* status_menu;
  ParlecCycle* label_menu;
  ParlecFilterBookMenu* book_menu;
  ParlecCycle* group_menu;
  QVControl* size_box;
  QVSpinBox* size_number;
  QVControl* age_box;
  QVSpinBox* age_number;
  QVControl* count_box;
  QVSpinBox* count_number;
  ParlecFilterGenericString* value_text;
  int32 current_field;
  int32 current_test;
  int32 position;

private:
  // The editor kind of a pair, falling back to test 0 when the test is not
  // offered; moves the test menu and current_test along.
  int32 Offered(int32 field, int32 test);
};

#endif
