/*
 * Runs the stationery manager and the modal window that asks for a stationery's name. The manager
 * shows liste_stationery as rows holding their own name and file reference, and its buttons
 * delete, open or rename the selected file, then pass the change to the filters and the other
 * windows. The name window is used through Go(), which blocks the caller on a semaphore until OK,
 * Cancel or a quit request releases it. The installer at the end connects both windows to the
 * composer and the shared menus.
 */
#include "ParlecStationeryWindow.h"

#include <mutex>

#include "Entry.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "ParlecApp.h"
#include "ParlecBroadcasts.h"
#include "ParlecFiltersList.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecModalWait.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecWrappers.h"
#include "ParlecWriter_Window.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "Screen.h"

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

}  // namespace

// Returns a reference, so the hook can be replaced. Callers pass the old name, the new name and a
// flag: true for a rename, false with an empty new name for a deletion.
std::function<void(const char*, const char*, bool)>& parlec_stationery_filters()
{
  static std::function<void(const char*, const char*, bool)> hook = check_filters_stationery;
  return hook;
}

// --- Row ------------------------------------------------------------------------

ParlecListItemStationeryListItem::ParlecListItemStationeryListItem(StationeryData* data)
{
  if (data != nullptr) {
    // Name and reference are copied, so the row stays usable after the list is reloaded and its
    // entries are replaced.
    name = data->name;
    if (data->reference != nullptr)
      reference = *data->reference;
  }
}

void ParlecListItemStationeryListItem::RenderSetup(QVControl* target)
{
  int32 measured = 0;
  // A fixed sample word gives all rows the same height whatever their name. With a measured height
  // of 14 and an ascent of 11, the row is 20 high and DrawItem() places the text at cell.top + 13.
  QVPoint<int32> size = target->StringSize("Test", &measured, nullptr, -1, 0, true);
  ascent = measured;
  SetHeight(int32(size.y + 6));
}

void ParlecListItemStationeryListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                                QVListColumn* column, int32 flags)
{
  // The background must come first, or it would cover what the base class and DrawString() paint.
  DrawBackground(target, cell, origin, flags);
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(QV_PEN_TEXT);
  target->DrawString(name.c_str(), QVPoint<int32>(cell.left + 10, cell.top + ascent + 2), nullptr, -1, 0, true);
}

// --- List -----------------------------------------------------------------------

ParlecStationeryList::ParlecStationeryList() : ParlecManagerList('ssta', 'dsta', 'csta', "") {}

// --- Manager --------------------------------------------------------------------

ParlecStationeryWindow::ParlecStationeryWindow()
    : ParlecWindow(QVRect<int32>(150, 150, 350, 350), S(260, "Stationery"), B_TITLED_WINDOW_LOOK, B_NOT_ZOOMABLE)
{
  auto* group = new QVControl(nullptr, 0);
  group->SetOrientation(1);
  liste = new ParlecStationeryList();
  add = new ParlecButton(S(60, "Add"), 'adst', this, true, true);
  remove = new ParlecButton(S(61, "Delete"), 'dsta', this, false, true);
  modify = new ParlecButton(S(62, "Modify"), 'msta', this, false, true);
  rename = new ParlecButton(S(63, "Rename"), 'rest', this, false, true);
  liste->PlaceIn(this, group, {add, remove, modify, rename});

  if (liste_stationery == nullptr)
    liste_stationery = new StationeryList;
  // The list is loaded at each construction, even if it already existed, and before Run() lets
  // messages in.
  liste_stationery->charge_liste();

  Run();
  if (!liste_fenetres.HasItem(this))
    liste_fenetres.AddItem(this);
}

ParlecStationeryWindow::~ParlecStationeryWindow()
{
  while (liste_fenetres.RemoveItem(this)) {
  }
  if (fenetre_stationery == this)
    fenetre_stationery = nullptr;
}

void ParlecStationeryWindow::mise_a_jour()
{
  if (!Lock())
    return;
  liste->effacer_tout();
  if (liste_stationery != nullptr) {
    // The window's lock is taken before the list's; keep that order, since the opposite one could
    // block two threads. Empty entries get no row.
    std::lock_guard<StationeryList> hold(*liste_stationery);
    for (int32 i = 0; i < count_stationery(); i++)
      if (StationeryData* data = get_stationery(i))
        liste->AddItem(new ParlecListItemStationeryListItem(data), -1, false);
  }
  liste->RedrawSelf();
  Unlock();
  update_stationery(0);
}

void ParlecStationeryWindow::Show()
{
  // Refilling before showing brings in stationeries that changed while the window was hidden.
  mise_a_jour();
  ParlecWindow::Show();
  if (Lock()) {
    liste->MakeFocus(true);
    Unlock();
  }
}

bool ParlecStationeryWindow::QuitRequested()
{
  parlec_hand_cursor();
  if (on_quitte)
    return true;
  // Hiding and answering false keeps the window alive for its next showing.
  Hide();
  return false;
}

ParlecListItemStationeryListItem* ParlecStationeryWindow::Selected()
{
  const int32 selected = liste->CurrentSelection();
  return selected >= 0 ? liste->Row(selected) : nullptr;
}

void ParlecStationeryWindow::Selection(BMessage* message)
{
  // The -1 stands for no selection, also when the message lacks "Value".
  int32 value = -1;
  const bool on = message->FindInt32("Value", &value) == B_OK && value >= 0;
  for (ParlecButton* button : {remove, modify, rename})
    button->SetEnabled(on, true);
}

void ParlecStationeryWindow::Delete()
{
  ParlecListItemStationeryListItem* row = Selected();
  if (row == nullptr)
    return;
  // The order matters: the file goes first, then the list is reloaded, the filters learn the name
  // is gone, and the refill comes last because it discards the row.
  const std::string name = row->name;
  BEntry(&row->reference).Remove();
  if (liste_stationery != nullptr)
    liste_stationery->charge_liste();
  parlec_stationery_filters()(name.c_str(), "", false);
  mise_a_jour();
}

void ParlecStationeryWindow::Open(bool invoked)
{
  ParlecListItemStationeryListItem* row = Selected();
  if (row == nullptr)
    return;
  if (invoked) {
    remove->SetEnabled(false, true);
    modify->SetEnabled(false, true);
  }
  entry_ref ref = row->reference;
  // A stationery already open in a composer is brought to the front, so that the same file does
  // not get a second window.
  if (BWindow* open = ParlecApp::FindWindowWriter(&ref))
    open->Activate(true);
  else
    new ParlecWriter_Window(0, ref, true);
  if (invoked)
    liste->DeselectAll(true);
}

void ParlecStationeryWindow::Rename()
{
  ParlecListItemStationeryListItem* row = Selected();
  if (row == nullptr)
    return;
  // The question below can last long and the rows may be rebuilt meanwhile, so `row` is not used
  // after it; the copied ref finds the row again.
  const entry_ref ref = row->reference;
  String current;
  {
    // The inner block closes the mail before the user is asked. If it cannot be read, the proposed
    // name stays empty.
    ParlecMail mail(&ref);
    if (mail.erreur() == B_OK)
      mail.get_name(&current);
  }
  const std::string old_name = current.Text() != nullptr ? current.Text() : "";
  auto* entry_window = new ParlecSaisieStationeryWindow(old_name.c_str(), true);
  parlec_center_window(entry_window);
  String typed;
  const int32 answer = entry_window->Go(&typed);
  // 1 is a free name and 2 a confirmed replacement; 0, for Cancel or an unchanged name, changes
  // nothing.
  if (answer != 1 && answer != 2)
    return;
  const char* new_name = typed.Text() != nullptr ? typed.Text() : "";
  {
    ParlecMail mail(&ref);
    if (mail.erreur() == B_OK)
      mail.set_name(new_name);
  }
  // The entry in the list follows, by its file: the list may have been
  // reloaded meanwhile.
  if (liste_stationery != nullptr) {
    std::lock_guard<StationeryList> hold(*liste_stationery);
    for (int32 i = 0; i < count_stationery(); i++) {
      StationeryData* data = get_stationery(i);
      if (data != nullptr && data->reference != nullptr && *data->reference == ref)
        parlec_copy_utf8(data->name, sizeof(data->name), new_name);
    }
  }
  // The name is changed in place rather than by a refill, so the selection and the order of the
  // rows are kept.
  for (int32 i = 0; i < liste->CountItems(); i++)
    if (liste->Row(i)->reference == ref)
      liste->Row(i)->name = new_name;
  liste->RedrawSelf();
  // The filters need both names to follow the rename.
  parlec_stationery_filters()(old_name.c_str(), new_name, true);
  update_stationery(0);
}

void ParlecStationeryWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'adst': new ParlecWriter_Window(0, false); return;
    case 'dsta': Delete(); return;
    case 'msta': Open(false); return;
    case 'ssta': Open(true); return;
    case 'rest': Rename(); return;
    case 'csta': Selection(message); return;
    case 'rlta': mise_a_jour(); return;
    default: ParlecWindow::MessageReceived(message); return;
  }
}

// --- Name entry -----------------------------------------------------------------

ParlecSaisieStationeryWindow::ParlecSaisieStationeryWindow(const char* initial_name, bool prefill)
    : QVWindow(QVRect<int32>(0, 0, 300, 40), S(260, "Stationery"), B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
               B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      initial(initial_name != nullptr ? initial_name : ""),
      has_initial(initial_name != nullptr)
{
  auto* group = new ParlecGroup("", 1);
  group->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* name_row = new QVControl(nullptr, 0);
  name_row->AddChild(new ParlecLabel(S(7, "Name"), 1), nullptr);
  entry = new ParlecString("", 'okad', this);
  name_row->AddChild(entry, nullptr);
  group->AddChild(name_row, nullptr);
  auto* buttons = new QVControl(nullptr, 0);
  buttons->AddChild(new ParlecButton(S(1, "OK"), 'okad', this, true, true), nullptr);
  buttons->AddChild(new ParlecButton(S(2, "Cancel"), 'caad', this, true, true), nullptr);
  group->AddChild(buttons, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 200), "view");
  container->SetContent(group);
  AddChild(container);
  if (prefill)
    entry->SetText(initial.c_str(), false);
}

void ParlecSaisieStationeryWindow::Release()
{
  if (semaphore >= 0) {
    sem_id done = semaphore;
    // The field is reset before the release, so a second OK or the final quit request finds -1 and
    // does not release again.
    semaphore = -1;
    parlec_modal_release(done);
  }
}

void ParlecSaisieStationeryWindow::Decide()
{
  snooze(1000);
  const char* typed = entry->Text() != nullptr ? entry->Text() : "";
  // An unchanged name ends with the result 0 that 'okad' has just set, like Cancel. Started with
  // "Letter", typing "Letter" gives 0, a free "Memo" gives 1, and an existing "Memo" gives 2 after
  // Replace.
  if (has_initial && initial == typed) {
    Release();
    return;
  }
  if (recherche_stationery(typed) >= 0) {
    auto* alert = new QVAlert(S(261, "This stationery already exists!"), S(65, "Replace"), S(2, "Cancel"), nullptr,
                              nullptr, nullptr);
    if (alert->Go() == 0) {
      result = 2;
      Release();
    }
    // Declining the replacement releases nothing: the window stays open for another name.
    return;
  }
  result = 1;
  Release();
}

void ParlecSaisieStationeryWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'okad':
      result = 0;
      Decide();
      return;
    case 'caad':
      result = 0;
      Release();
      return;
    default: QVWindow::MessageReceived(message); return;
  }
}

bool ParlecSaisieStationeryWindow::QuitRequested()
{
  // Closed before an answer (the program quits): that is a Cancel.
  if (semaphore >= 0) {
    result = 0;
    Release();
  }
  return true;
}

int32 ParlecSaisieStationeryWindow::Go(String* name)
{
  // The count starts at 0, so the wait below blocks until Release() is called.
  sem_id waiting = create_sem(0, "StaSem");
  BWindow* caller = parlec_calling_window();
  if (Lock()) {
    // The semaphore is stored before the window shows, so that an early click finds it. The lock
    // must be given up before the wait, because the window's thread needs it to handle OK and
    // Cancel.
    semaphore = waiting;
    Show();
    entry->MakeFocus(true);
    entry->SelectAll();
    Unlock();
  }
  parlec_modal_wait(waiting, caller);
  int32 answer = 0;
  // If the window has gone, the lock fails and the answer stays 0 with `name` untouched. Otherwise
  // the text is handed back even after a Cancel, so callers must look at the answer first.
  if (Lock()) {
    entry->MakeFocus(false);
    if (name != nullptr)
      *name = entry->Text() != nullptr ? entry->Text() : "";
    answer = result;
    Unlock();
  }
  // The window deletes itself after this request, so the caller must not use it once Go() has
  // returned.
  PostMessage(B_QUIT_REQUESTED);
  return answer;
}

int32 ParlecSaisieStationeryWindow::Go(char* buffer, size_t size)
{
  String name;
  const int32 answer = Go(&name);
  parlec_copy_utf8(buffer, size, name.Text());
  return answer;
}

// --- Installation ---------------------------------------------------------------

void install_stationery_windows()
{
  make_stationery_window = []() -> BWindow* { return new ParlecStationeryWindow(); };
  // A composer that saves a stationery has added it to the list: the
  // manager, when it exists, redraws its rows.
  parlec_writer_stationery_saved() = [] {
    if (fenetre_stationery != nullptr)
      fenetre_stationery->PostMessage('rlta');
  };
  ParlecShellServices& services = shell_services();
  services.count_stationery = [] { return count_stationery(); };
  services.stationery_menu = [](BMenu* menu, uint32 code) {
    if (liste_stationery != nullptr)
      liste_stationery->update_menu(menu, code);
  };
  // A composer naming its stationery: the proposed name is only a start,
  // so it counts as typed (accepting it unchanged is not a cancel).
  parlec_writer_stationery_name() = [](BWindow*, const char* proposed, std::string* name) -> int32 {
    // The null initial name switches off the unchanged test in Decide(): a proposed "Letter"
    // accepted as it stands gives 1, or 2 if it exists and is replaced, but not 0.
    auto* entry_window = new ParlecSaisieStationeryWindow(nullptr, false);
    if (proposed != nullptr && *proposed != '\0')
      entry_window->entry->SetText(proposed, false);
    parlec_center_window(entry_window);
    String typed;
    const int32 answer = entry_window->Go(&typed);
    if (name != nullptr)
      *name = typed.Text() != nullptr ? typed.Text() : "";
    return answer;
  };
}
