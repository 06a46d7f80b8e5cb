// The pieces the filter windows borrow from parts of the client that come
// later, in the form those parts will give them: the folder and address
// book pickers, the address selector button, the recipient field of the
// parameter windows and printing. Until they come these are small working
// versions kept to this library, each noting what it is asked in a record
// that tests read; the windows name them only through the aliases below,
// so that the real pieces take their place by changing one line each.
#ifndef PARLEC_FILTER_WINDOW_PARTS_H
#define PARLEC_FILTER_WINDOW_PARTS_H

#include <functional>
#include <string>
#include <vector>

#include "CString.h"
#include "ParlecService.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVFilePanel.h"
#include "QVPopFile.h"

// A drop-down choice of every mail folder by its full path ("in",
// "Work/Clients"); nothing is chosen until `mark` or the user chooses.
class BRefFilter;

class FilterFolderPicker : public ParlecCycle {
public:
  FilterFolderPicker();
  // Empties the picker and fills it with the folder tree, nothing chosen.
  void init();
  // Chooses the folder of that path; unchanged when there is none.
  void mark(const char* path);
  // The chosen folder's path, "" when none is chosen.
  void current_folder(String* path);
  status_t Invoke(BMessage* message) override;

private:
  bool fChosen = false;
};

// A drop-down choice of the address books by their path in the tree.
class FilterBookPicker : public ParlecCycle {
public:
  FilterBookPicker();
  void init();
  void mark(const char* name);
  void mark(int32 index);
  void current_addressbook(String* name);
  status_t Invoke(BMessage* message) override;

private:
  bool fChosen = false;
};

// The button beside a recipient field that will offer the address books,
// favourites and groups: it notes the field it belongs to when pressed.
class FilterAddressButton : public ParlecButton {
public:
  FilterAddressButton(const char* label, int8 field);
  status_t Invoke(BMessage* message) override;
  int8 field;
};

// A recipient field: AddEntry appends a text after a comma when the field
// is not empty.
class FilterDestString : public ParlecString {
public:
  FilterDestString();
  void AddEntry(const char* text, bool lookup);
};

// A file field whose file panel is made only when its button is first
// pressed, then with its type filter and default button label: an editor
// opens without making three panels it may never show.
class FilterFileField : public QVPopFile {
public:
  // `filter` (may be null) stays the caller's; `button` may be null.
  FilterFileField(BRefFilter* filter, const char* button);
  void MessageReceived(BMessage* message) override;
  // Makes the panel now, set up as it will be shown.
  QVFilePanel* Panel();

private:
  BRefFilter* fFilter;
  std::string fButton;
  bool fReady = false;
};

typedef FilterFolderPicker ParlecFilterFolderMenu;
typedef FilterBookPicker ParlecFilterBookMenu;

// Printing of the rules and its page setup, which the program installs
// from the printer at its start.
struct ParlecFilterPrinting {
  ParlecService<void()> print_filters{"print filters"};
  ParlecService<void(const char* job)> page_setup{"filters page setup"};
};
ParlecFilterPrinting& filter_printing();

// What the borrowed pieces were asked ("folder_menu init", "page_setup
// filters", "address_button 1", ...).
std::vector<std::string> filter_parts_record();
void clear_filter_parts_record();
void filter_parts_note(const std::string& line);

// The text of a choice's current entry ("" when it has none), and of any
// entry, without a length limit of its own.
std::string cycle_text(QVCycle* cycle);
std::string cycle_text(QVCycle* cycle, int32 index);

#endif
