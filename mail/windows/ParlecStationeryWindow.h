// The stationery windows: the manager lists the stationery by name and
// adds (a new composer), deletes, opens (a composer on the file) and renames
// it; the name entry is the small modal window that asks for a stationery
// name, here to rename and in the composer to name a new stationery.
//
// The start-up builds the manager once, hidden, and keeps it in
// `fenetre_stationery`; the shared 'fsta' shows it and closing hides it.
// The rows keep their own copies of the name and file of their stationery,
// so that a reload of the list by another window leaves them valid.
#ifndef PARLEC_STATIONERY_WINDOW_H
#define PARLEC_STATIONERY_WINDOW_H

#include <functional>
#include <string>

#include "CString.h"
#include "Entry.h"
#include "OS.h"
#include "ParlecWindow.h"
#include "QVListItem.h"
#include "ParlecManagerList.h"

class ParlecButton;
class ParlecString;
class StationeryData;

class ParlecListItemStationeryListItem : public ParlecManagerRow<QVListItem> {
public:
  explicit ParlecListItemStationeryListItem(StationeryData* data);

  // The name at 10 pixels from the left, on the baseline top + ascent + 2.
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Height: the height of "Test" plus 6.
  void RenderSetup(QVControl* target) override;

  std::string name;
  entry_ref reference;
  int32 ascent = 0;
};

// A row invoked sends 'ssta', Delete and Backspace 'dsta', a selection
// change 'csta'.
class ParlecStationeryList : public ParlecManagerList {
public:
  ParlecStationeryList();

  ParlecListItemStationeryListItem* Row(int32 index)
  {
    return static_cast<ParlecListItemStationeryListItem*>(ItemAt(index));
  }
};

class ParlecStationeryWindow : public ParlecWindow {
public:
  // Builds the window hidden, loads the stationery list (made when there
  // is none), starts the thread and registers the window.
  ParlecStationeryWindow();
  ~ParlecStationeryWindow() override;

  void MessageReceived(BMessage* message) override;
  // Hides and answers false unless the application quits.
  bool QuitRequested() override;
  void Show() override;
  using ParlecWindow::Show;

  // Refills the rows with the window locked, then tells the other windows
  // ('upst').
  void mise_a_jour();

  ParlecStationeryList* liste;
  ParlecButton *add, *remove, *modify, *rename;

private:
  ParlecListItemStationeryListItem* Selected();
  void Delete();
  void Open(bool invoked);
  void Rename();
  void Selection(BMessage* message);
};

class ParlecSaisieStationeryWindow : public QVWindow {
public:
  // Hidden until Go; with `prefill` the field starts with `initial`, which
  // then also counts as the unchanged name.
  ParlecSaisieStationeryWindow(const char* initial, bool prefill);

  // Shows the entry and waits until the user decides; copies the typed
  // name into `name` (also on Cancel) and answers 0 (cancelled or
  // unchanged), 1 (a free name) or 2 (the name of an existing stationery,
  // to be replaced). The window then quits itself.
  int32 Go(String* name);
  // The same into a caller's buffer of `size` bytes, cut at a character
  // start.
  int32 Go(char* buffer, size_t size);

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  ParlecString* entry;

private:
  void Decide();
  void Release();

  std::string initial;
  bool has_initial;
  sem_id semaphore = -1;
  int32 result = 0;
};

// What a rename or a deletion tells the filters (the old name, the new
// one, whether renamed); by default the filters' own update.
std::function<void(const char*, const char*, bool)>& parlec_stationery_filters();

// Puts the stationery manager in place of the start-up's stand-in and the
// stationery list into the shared menus and the pop-up, and has composers
// that save a stationery tell the manager.
void install_stationery_windows();

#endif
