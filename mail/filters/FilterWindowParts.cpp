/*
 * Provides the controls a filter window is built from: pickers for mail folders and address books,
 * a file field, an address button and a recipient field, plus a log of noted events. The pickers
 * keep fChosen beside the selection of the cycle, because a cycle can show a label nobody picked;
 * their current_ methods give a path only once mark or Invoke has set it. init rebuilds the labels
 * and clears that flag, so a choice has to be marked again afterwards.
 */
#include "FilterWindowParts.h"

#include <mutex>

#include "AddressBookList.h"
#include "Autolock.h"
#include "FilePanel.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMenu.h"

namespace {

// Guards `record`; the three functions below hold it for their whole body.
std::mutex record_lock;
std::vector<std::string> record;

}  // namespace

void filter_parts_note(const std::string& line)
{
  std::lock_guard<std::mutex> hold(record_lock);
  record.push_back(line);
}

// Returns a copy, made while the lock is still held, so the caller can go through it while other
// threads add lines.
std::vector<std::string> filter_parts_record()
{
  std::lock_guard<std::mutex> hold(record_lock);
  return record;
}

void clear_filter_parts_record()
{
  std::lock_guard<std::mutex> hold(record_lock);
  record.clear();
}

ParlecFilterPrinting& filter_printing()
{
  static ParlecFilterPrinting printing;
  return printing;
}

// Gives an empty text for a null cycle or an index outside the labels, which also covers a cycle
// with no selection when that is a negative index.
std::string cycle_text(QVCycle* cycle, int32 index)
{
  if (cycle == nullptr || index < 0 || index >= cycle->CountLabels())
    return "";
  return cycle->Labels().ItemAt(index)->text;
}

std::string cycle_text(QVCycle* cycle)
{
  return cycle != nullptr ? cycle_text(cycle, cycle->CurrentSelection()) : "";
}

// --- Folder picker ---------------------------------------------------------

FilterFolderPicker::FilterFolderPicker() : ParlecCycle(0, nullptr) {}

void FilterFolderPicker::init()
{
  filter_parts_note("folder_menu init");
  ClearLabels();
  fChosen = false;
  if (liste_hierarchique == nullptr)
    return;
  // Held during the whole walk, so that the count and the paths belong to the same state of the
  // list.
  BAutolock hold(liste_hierarchique->Locker());
  for (int32 i = 0; i < liste_hierarchique->CountItems(); i++) {
    String path;
    liste_hierarchique->chemin_inverse(i, &path);
    if (path.Length() > 0)
      AddLabel(path.Text());
  }
}

// Rebuilds the labels while keeping the selection by its path, since positions move when folders
// come or go.
void FilterFolderPicker::refresh()
{
  const bool chosen = fChosen;
  // Copied before init, which clears the labels it comes from.
  const std::string path = cycle_text(this);
  init();
  if (chosen || !path.empty()) {
    mark(path.c_str());
    // mark sets fChosen, so it is put back here: a label that was merely shown stays unchosen, and
    // a chosen folder that has vanished no longer counts.
    fChosen = chosen && FindLabel(path.c_str()) >= 0;
  }
}

bool FilterFolderPicker::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  // Refreshed before the base class handles the click, so it works with the current folders.
  if (IsEnabled())
    refresh();
  return ParlecCycle::MouseDown(point, buttons, clicks);
}

bool FilterFolderPicker::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (IsEnabled())
    refresh();
  return ParlecCycle::KeyDown(bytes, modifiers, key);
}

// A path not in the list changes nothing, neither the selection nor fChosen.
void FilterFolderPicker::mark(const char* path)
{
  if (path == nullptr)
    return;
  int32 index = FindLabel(path);
  if (index < 0)
    return;
  ParlecCycle::SetCurrentSelection(index);
  fChosen = true;
}

void FilterFolderPicker::current_folder(String* path)
{
  *path = fChosen ? cycle_text(this).c_str() : "";
}

status_t FilterFolderPicker::Invoke(BMessage* message)
{
  // Invoking counts as a choice even if the selection did not move, but not when there is nothing
  // to choose.
  fChosen = CountLabels() > 0;
  return ParlecCycle::Invoke(message);
}

// --- Address book picker ---------------------------------------------------

FilterBookPicker::FilterBookPicker() : ParlecCycle(0, nullptr) {}

void FilterBookPicker::init()
{
  filter_parts_note("book_menu init");
  ClearLabels();
  fChosen = false;
  if (liste_addressbook == nullptr)
    return;
  for (int32 i = 0; i < liste_addressbook->CountItems(); i++) {
    String path = liste_addressbook->Path(i);
    if (path.Length() > 0)
      AddLabel(path.Text());
  }
}

void FilterBookPicker::mark(const char* name)
{
  if (name == nullptr)
    return;
  int32 index = FindLabel(name);
  if (index >= 0)
    mark(index);
}

// Sets the choice by position; the overload by name ends here too, so both obey the same bounds.
void FilterBookPicker::mark(int32 index)
{
  if (index < 0 || index >= CountLabels())
    return;
  ParlecCycle::SetCurrentSelection(index);
  fChosen = true;
}

void FilterBookPicker::current_addressbook(String* name)
{
  *name = fChosen ? cycle_text(this).c_str() : "";
}

status_t FilterBookPicker::Invoke(BMessage* message)
{
  fChosen = CountLabels() > 0;
  return ParlecCycle::Invoke(message);
}

// --- File field --------------------------------------------------------------

FilterFileField::FilterFileField(BRefFilter* filter, const char* button)
    : QVPopFile(nullptr, 0), fFilter(filter), fButton(button != nullptr ? button : "")
{
}

QVFilePanel* FilterFileField::Panel()
{
  QVFilePanel* panel = FilePanel();
  // The ref filter and button label are applied on the first call only.
  if (!fReady) {
    fReady = true;
    if (fFilter != nullptr)
      panel->SetRefFilter(fFilter);
    if (!fButton.empty())
      if (BFilePanel* real = panel->RealPanel())
        real->SetButtonLabel(B_DEFAULT_BUTTON, fButton.c_str());
  }
  return panel;
}

void FilterFileField::MessageReceived(BMessage* message)
{
  // Prepares the panel before the base class acts on the button message.
  if (message->what == kButton)
    Panel();
  QVPopFile::MessageReceived(message);
}

// --- Address button and recipient field ------------------------------------

FilterAddressButton::FilterAddressButton(const char* label, int8 index)
    : ParlecButton(label, 0, nullptr, true, false), field(index), popup(new ParlecPopUpMenu(""))
{
}

FilterAddressButton::~FilterAddressButton()
{
  delete popup;
}

// Hands the button itself to the chooser service in place of sending a message; the argument is
// ignored.
status_t FilterAddressButton::Invoke(BMessage*)
{
  filter_address_chooser()(this);
  return B_OK;
}

ParlecService<void(FilterAddressButton* button)>& filter_address_chooser()
{
  static ParlecService<void(FilterAddressButton*)> chooser("address book chooser");
  return chooser;
}

FilterDestString::FilterDestString() : ParlecString("", 0, nullptr) {}

// Appends to the list with a comma: "ann" then "bob" gives "ann,bob". Empty entries are dropped,
// so they leave no stray comma.
void FilterDestString::AddEntry(const char* text, bool)
{
  if (text == nullptr || *text == '\0')
    return;
  std::string value = Text() != nullptr ? Text() : "";
  if (!value.empty())
    value += ",";
  value += text;
  SetText(value.c_str(), true);
}
