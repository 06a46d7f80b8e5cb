// The pieces the filter windows share: the folder and address book
// pickers, the address button with the address book's chooser and the
// recipient field of the parameter windows, and printing. The chooser and
// printing come from later parts of the client, which the program installs
// at its start; the pickers note what they are asked in a record that
// tests read.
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

class ParlecPopUpMenu;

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
  // The folders are read again each time the user opens or steps the
  // picker, so that a folder made or renamed meanwhile is offered; the
  // chosen one stays chosen.
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  void refresh();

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

// The button beside a recipient field: a click opens the address book's
// chooser over it, whose choice posts 'iads' or 'ifas' ("email") or 'igps'
// ("nom") with the button's field ("field") to its window.
class FilterAddressButton : public ParlecButton {
public:
  FilterAddressButton(const char* label, int8 field);
  ~FilterAddressButton() override;
  status_t Invoke(BMessage* message) override;
  int8 field;
  // The chooser's pop-up, filled afresh at each click.
  ParlecPopUpMenu* popup;
};

// The address book's chooser, which the program installs at its start:
// fills the button's pop-up for its field, aimed at its window, and opens
// it at the pointer.
ParlecService<void(FilterAddressButton* button)>& filter_address_chooser();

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
