/*
 * Shows the address books as a tree beside the contacts of the chosen book, and turns menu,
 * toolbar and search messages into work on them. The constructor builds both panes, links them to
 * each other and to their buttons, and starts the window's thread last. Commands arrive in
 * MessageReceived: those about books go on to the tree pane, the others act on the selected rows
 * or open an editor window. Changes to contacts and groups come back as 'maad' messages, which
 * notice() applies to the rows. Closing the window only hides it until the application quits.
 */
#include "AdressBookWindow.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AddressBookFilePanel.h"
#include "AddressBookList.h"
#include "AdressesList.h"
#include "ParlecAddress.h"
#include "ParlecGroupe.h"
#include "ParlecImportExportAddressLooper.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ParlecSaisieGroupeWindow.h"
#include "QVAlert.h"
#include "AddressBookLock.h"
#include "Application.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecAdressBookList.h"
#include "ParlecAdressesList.h"
#include "ParlecGlobals.h"
#include "ParlecBroadcasts.h"
#include "ParlecShellServices.h"
#include "ParlecWindow.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVBalance.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "QVStatusText.h"
#include "QVString.h"
#include "Screen.h"

// 'prse' and 'prin' in MessageReceived call these two. `impression` gets the path of the chosen
// book, or null when no book is chosen.
ParlecService<void(const char*)> AdressBookWindow::mise_en_page{"contacts page setup"};
ParlecService<void(const char*)> AdressBookWindow::impression{"print contacts"};

namespace {

// Returns the item so that the caller can go on to change it; the menu owns the item, and the item
// its message.
BMenuItem* Item(BMenu* menu, uint32 id, const char* text, uint32 code, char shortcut = 0,
                uint32 modifiers = 0)
{
  auto* item = new BMenuItem(qv_locale_string(id, text), new BMessage(code), shortcut, modifiers);
  menu->AddItem(item);
  return item;
}

// One toolbar button. `disabled` is the picture for the disabled state, with -1 for none. `tree`
// sends the button's message straight to the tree pane instead of the window, and `enabled` is the
// state it starts in.
struct ButtonSpec {
  uint32 label_id;
  const char* label;
  uint32 code;
  long strip;
  long disabled;
  bool tree;
  bool enabled;
};

// The order is fixed by the code that uses `boutons` by index: 0 to 3 are handed to the tree pane,
// 4 to 8 to the contact list, and boutons_contacts switches 6, 7 and 8.
const ButtonSpec kButtons[9] = {
    {1161, "Add Address Book…", 'adst', 910, -1, true, true},
    {1162, "Add Sub-Address Book…", 'adss', 912, 913, true, false},
    {1163, "Make Default", 'mdab', 916, 917, true, false},
    {1164, "Delete Address Book", 'dsta', 914, 915, true, false},
    {1159, "Add Contact", 'nuse', 900, -1, false, true},
    {1160, "Add Group", 'ngro', 902, -1, false, true},
    {1165, "Edit", 'euse', 904, 905, false, false},
    {1166, "Delete", 'duse', 906, 907, false, false},
    {1167, "Mail To…", 'muse', 908, 909, false, false},
};

}  // namespace

// The indexes are positions in the two menus, separators included, so edit[3] and books[4] are
// left false. Row 0 is the main book, which can be neither renamed nor deleted: with book_row 0,
// books 0, 5 and 6 are on and 1 to 3 are off. With -1 only books[0] is on.
ParlecAddressBookMenuState parlec_addressbook_menu_state(int32 contacts_selected, int32 book_row)
{
  ParlecAddressBookMenuState state{};
  const bool rows = contacts_selected > 0;
  state.edit[0] = true;
  state.edit[1] = state.edit[2] = rows;
  state.edit[4] = true;
  state.edit[5] = state.edit[6] = state.edit[7] = rows;
  state.books[0] = true;
  state.books[1] = state.books[2] = state.books[3] = book_row > 0;
  state.books[5] = state.books[6] = book_row >= 0;
  return state;
}

bool parlec_addressbook_weights(BPoint left, BPoint right, QVPoint<int32>* tree, QVPoint<int32>* column)
{
  if ((left.x == -1 && left.y == -1) || (right.x == -1 && right.y == -1))
    return false;
  *tree = QVPoint<int32>(int32(std::trunc(left.x)), int32(std::trunc(left.y)));
  *column = QVPoint<int32>(int32(std::trunc(right.x)), int32(std::trunc(right.y)));
  return true;
}

AdressBookWindow::AdressBookWindow(QVRect<int32> frame)
    : ParlecMailWindow(frame, qv_locale_string(380, "Contact Manager"), false, true, B_TITLED_WINDOW_LOOK,
                       0, B_CURRENT_WORKSPACE),
      vue_contacts(nullptr),
      vue_carnets(nullptr),
      colonne_droite(nullptr),
      menu_fichier(nullptr),
      menu_edition(nullptr),
      menu_carnets_adresses(nullptr),
      saisie_recherche(nullptr),
      boutons{},
      panneau_fichier(nullptr),
      dossier_import(nullptr),
      dossier_export(nullptr),
      looper_import_export(nullptr)
{
  SetSizeLimits(475, 800, 200, 800);
  SetTitle(qv_locale_string(380, "Address Book"));

  menu_fichier = new BMenu(qv_locale_string(381, "File"));
  Item(menu_fichier, 382, "Import Address Book…", 'imad');
  Item(menu_fichier, 383, "Export Address Book…", 'eadm')->SetEnabled(false);
  menu_fichier->AddSeparatorItem();
  Item(menu_fichier, 384, "Page Setup…", 'prse', 'P', B_SHIFT_KEY);
  Item(menu_fichier, 385, "Print…", 'prin', 'P');
  // Item positions here must match the `edit` array of parlec_addressbook_menu_state. The contact
  // and group entries share 'duse' and 'euse', because the handlers look at the type of each
  // selected row.
  menu_edition = new BMenu(qv_locale_string(386, "Edit"));
  Item(menu_edition, 387, "Add Contact…", 'nuse', 'N');
  Item(menu_edition, 388, "Delete Contact", 'duse', 'T');
  Item(menu_edition, 389, "Edit Contact…", 'euse');
  menu_edition->AddSeparatorItem();
  Item(menu_edition, 390, "Add Group…", 'ngro');
  Item(menu_edition, 391, "Delete Group", 'duse', 'T');
  Item(menu_edition, 392, "Edit Group…", 'euse');
  Item(menu_edition, 393, "Make Group…", 'mkgr');
  // Positions must match the `books` array in the same way: an item inserted here shifts the
  // numbers used there and in MenusBeginning.
  menu_carnets_adresses = new BMenu(qv_locale_string(394, "Address Books"));
  Item(menu_carnets_adresses, 395, "Add Address Book…", 'adst');
  Item(menu_carnets_adresses, 396, "Add Sub-Address Book…", 'adss');
  Item(menu_carnets_adresses, 398, "Rename Address Book", 'rest');
  Item(menu_carnets_adresses, 399, "Delete Address Book", 'dsta');
  menu_carnets_adresses->AddSeparatorItem();
  Item(menu_carnets_adresses, 397, "Make Default", 'mdab');
  Item(menu_carnets_adresses, 1030, "Copy settings to all folders", 'casa');
  menu_bar->AddItem(menu_fichier);
  menu_bar->AddItem(menu_edition);
  menu_bar->AddItem(menu_carnets_adresses);
  add_menu_view();
  add_menu_window();
  add_menu_help();
  // The items are reached by position in the menu that add_menu_view built, so each step is tested
  // for null.
  if (menu_view != nullptr) {
    if (BMenuItem* show = menu_view->ItemAt(0))
      if (BMenu* sub = show->Submenu())
        if (BMenuItem* preview = sub->ItemAt(1))
          preview->SetEnabled(false);
    for (int32 position : {2, 3, 5})
      if (BMenuItem* item = menu_view->ItemAt(position))
        item->SetEnabled(false);
  }

  // Both panes are made before the toolbar because the first four buttons need the tree pane as
  // their target.
  vue_carnets = new ParlecAdressBookList();
  vue_contacts = new ParlecAdressesList();
  auto* column = new ParlecGroup(1);
  content->AddChild(column, nullptr);

  qv_toolbaricon_mode mode =
      preferences != nullptr ? qv_toolbaricon_mode(preferences->toolbar_mode) : QV_TOOLBARICON_PICTURE;
  toolbar = new QVOpenGroup("toolbar", 0);
  column->AddChild(toolbar, nullptr);
  toolbar->SetOrientation(0);
  for (int32 i = 0; i < 9; i++) {
    const ButtonSpec& spec = kButtons[i];
    BHandler* target = spec.tree ? static_cast<BHandler*>(vue_carnets) : static_cast<BHandler*>(this);
    const char* label = qv_locale_string(spec.label_id, spec.label);
    // A button without a disabled picture uses the constructor that takes only one picture number.
    if (spec.disabled < 0)
      boutons[i] = new ParlecQVToolBarIcon(label, QVRect<int32>(0, 0, 31, 31), spec.strip, spec.code, target,
                                           spec.enabled, false, mode);
    else
      boutons[i] = new ParlecQVToolBarIcon(label, QVRect<int32>(0, 0, 31, 31), spec.strip, spec.disabled,
                                           spec.code, target, spec.enabled, false, mode);
    // A gap of 15 separates the four book buttons from the contact buttons.
    if (i == 4)
      toolbar->AddChild(new ParlecSpacer(QVPoint<int32>(15, 0), false), nullptr);
    toolbar->AddChild(boutons[i], nullptr);
  }
  toolbar->AddChild(new QVControl(nullptr, 0), nullptr);
  // Each pane gets pointers to the buttons that concern it, so it can reach them without going
  // through the window.
  vue_carnets->bouton_ajouter = boutons[0];
  vue_carnets->bouton_sous_carnet = boutons[1];
  vue_carnets->bouton_defaut = boutons[2];
  vue_carnets->bouton_supprimer = boutons[3];
  vue_contacts->bouton_ajouter_contact = boutons[4];
  vue_contacts->bouton_ajouter_groupe = boutons[5];
  vue_contacts->bouton_editer = boutons[6];
  vue_contacts->bouton_effacer = boutons[7];
  vue_contacts->bouton_ecrire = boutons[8];
  if (preferences != nullptr && preferences->toolbar_hide_contact_manager != 0)
    toolbar->Hide(true);

  auto* row = new ParlecGroup(0);
  column->AddChild(row, nullptr);
  row->AddChild(vue_carnets, nullptr);
  // The tree handles its own messages, while those of the contact list come to this window.
  vue_carnets->SetTarget(vue_carnets, nullptr);
  row->AddChild(new QVBalance("separateur", 0), nullptr);
  colonne_droite = new ParlecGroup(1);
  row->AddChild(colonne_droite, nullptr);
  colonne_droite->AddChild(vue_contacts, nullptr);
  vue_contacts->SetTarget(this, nullptr);
  // The panes hold plain pointers to each other; the destructor clears both before the gadgets go.
  vue_carnets->liste_contacts = vue_contacts;
  vue_contacts->liste_carnets = vue_carnets;

  auto* status = new QVOpenGroup("status", 0);
  colonne_droite->AddChild(status, nullptr);
  auto* count = new ParlecStatusText();
  count->SetWeight(QVPoint<int32>(50, 200));
  status->AddChild(count, nullptr);
  vue_contacts->label_nb_items = count;
  saisie_recherche = new ParlecLabeledString(qv_locale_string(402, "Search :"), "");
  status->AddChild(saisie_recherche, nullptr);
  // The search field reports to this window with 'admj', which passes the text on to the contact
  // list.
  if (QVString* text = saisie_recherche->TextObject()) {
    text->SetKeyInvoke(true);
    text->SetMessage('admj');
    text->SetTarget(this, nullptr);
  }

  // Comes after the panes, buttons and count label are linked, because choosing a book also fills
  // the contact list.
  vue_carnets->init();
  // The default book is shown from the start: its contacts are listed in
  // its layout, and a contact added at once goes there.
  vue_carnets->selectionne_carnet(liste_addressbook != nullptr ? liste_addressbook->DefaultPath().Text()
                                                               : kMainAddressBook);

  static const struct {
    uint32 key;
    uint32 modifiers;
    uint32 code;
  } kShortcuts[] = {{B_UP_ARROW, B_OPTION_KEY, 'prab'},  {B_DOWN_ARROW, B_OPTION_KEY, 'nxab'},
                    {B_HOME, B_OPTION_KEY, 'toab'},      {B_END, B_OPTION_KEY, 'boab'},
                    {B_RIGHT_ARROW, B_OPTION_KEY, 'exab'}, {B_LEFT_ARROW, B_OPTION_KEY, 'coab'}};
  // Select-all goes to the window, which passes it to the contact list; the Option shortcuts go
  // directly to the tree.
  AddShortcut('A', 0, new BMessage('sela'), this);
  for (const auto& shortcut : kShortcuts)
    AddShortcut(shortcut.key, shortcut.modifiers, new BMessage(shortcut.code), vue_carnets);

  // Saved weights replace the default division only when both halves were stored.
  QVPoint<int32> tree, right;
  if (preferences != nullptr &&
      parlec_addressbook_weights(preferences->index_sep_address_g, preferences->index_sep_address_d, &tree,
                                 &right)) {
    vue_carnets->SetWeight(tree);
    colonne_droite->SetWeight(right);
  }
  if (QVString* text = saisie_recherche->TextObject())
    text->MakeFocus(true);
  // Starts the message loop, so it must stay last: from here on messages can arrive that use the
  // gadgets built above.
  Run();
}

AdressBookWindow::~AdressBookWindow()
{
  // The shown book keeps its layout; then neither pane reaches the other
  // while the gadgets go.
  if (vue_carnets != nullptr) {
    // An empty path means that no book is shown and there is no layout to save. The path is
    // cleared afterwards, so the tree no longer counts a book as shown.
    if (vue_carnets->chemin_courant.Length() > 0)
      vue_carnets->sauve_parametres(vue_carnets->chemin_courant.Text());
    vue_carnets->chemin_courant = "";
    vue_carnets->liste_contacts = nullptr;
  }
  if (vue_contacts != nullptr)
    vue_contacts->liste_carnets = nullptr;
  delete panneau_fichier;
  panneau_fichier = nullptr;
  delete dossier_import;
  delete dossier_export;
  // The looper runs in a thread of its own, so it is asked to quit and not deleted like the
  // objects above.
  if (looper_import_export != nullptr)
    looper_import_export->safe_quit();
  liste_fenetres.RemoveItem(this);
  // The global pointer is cleared only if it names this window; another one may have taken its
  // place.
  if (fenetre_addressbook == this)
    fenetre_addressbook = nullptr;
}

// Returning false keeps the window and its thread alive, so the selection, search text and layout
// are still there at the next Show. Only while the application is quitting (on_quitte) may the
// window really go.
bool AdressBookWindow::QuitRequested()
{
  parlec_hand_cursor();
  if (on_quitte)
    return true;
  Hide();
  return false;
}

// The base class shows the window first. The rest runs under the window lock, since Show may be
// called from another thread.
void AdressBookWindow::Show()
{
  ParlecMailWindow::Show();
  if (Lock()) {
    if (!IsActive())
      Activate(true);
    if (saisie_recherche != nullptr && saisie_recherche->TextObject() != nullptr)
      saisie_recherche->TextObject()->MakeFocus(true);
    Unlock();
  }
}

// Refreshes the item states just before a menu opens, so nothing has to update them when the
// selection changes. Without panes the counts fall back to 0 and -1, which turns off all items set
// here.
void AdressBookWindow::MenusBeginning()
{
  ParlecMailWindow::MenusBeginning();
  ParlecAddressBookMenuState state = parlec_addressbook_menu_state(
      vue_contacts != nullptr ? vue_contacts->CountSelectedItems() : 0,
      vue_carnets != nullptr ? vue_carnets->CurrentSelection() : -1);
  // The lists of positions leave out the separators and the "Add" items, which stay enabled.
  for (int32 position : {1, 2, 5, 6, 7})
    if (BMenuItem* item = menu_edition->ItemAt(position))
      item->SetEnabled(state.edit[position]);
  for (int32 position : {1, 2, 3, 5, 6})
    if (BMenuItem* item = menu_carnets_adresses->ItemAt(position))
      item->SetEnabled(state.books[position]);
}

// A null entry in `boutons` is passed over, so this can also be called while a button is missing.
void AdressBookWindow::boutons_contacts(bool editer, bool effacer, bool ecrire)
{
  if (boutons[6] != nullptr)
    boutons[6]->active(editer);
  if (boutons[7] != nullptr)
    boutons[7]->active(effacer);
  if (boutons[8] != nullptr)
    boutons[8]->active(ecrire);
}

// The result holds pointers to live rows in display order. They are good only until the list is
// next changed, so use them before the contact list is updated.
std::vector<ParlecListItemAddress*> AdressBookWindow::selection() const
{
  // The rows are walked along their chain, once; the current row counts
  // as selected whatever its own mark says.
  std::vector<ParlecListItemAddress*> rows;
  // Without a current row this is -1, which no index equals.
  const int32 current = vue_contacts->CurrentSelection();
  int32 index = 0;
  for (QVListItem* item = vue_contacts->ItemAt(0); item != nullptr; item = item->NextItem(), index++)
    if (item->IsSelected() || index == current)
      rows.push_back(static_cast<ParlecListItemAddress*>(item));
  return rows;
}

// The pointer belongs to nom_carnet and is valid only until the list shows another book. It is
// never null.
const char* AdressBookWindow::carnet_courant() const
{
  return vue_contacts != nullptr && vue_contacts->nom_carnet.Text() != nullptr ? vue_contacts->nom_carnet.Text()
                                                                              : "";
}

// Row 0, the main book, counts as a choice; only a negative row means none.
bool AdressBookWindow::carnet_choisi() const
{
  return vue_carnets != nullptr && vue_carnets->CurrentSelection() >= 0;
}

// `invocation` is true for 'sead' and false for 'euse'. It matters only when there is nothing to
// edit: an invocation turns all three buttons off, while the Edit command leaves the mail button
// as it was.
void AdressBookWindow::editer_courant(bool invocation)
{
  int32 current = vue_contacts->CurrentSelection();
  ParlecListItemAddress* row = current >= 0 ? vue_contacts->Row(current) : nullptr;
  if (row == nullptr || !carnet_choisi()) {
    boutons_contacts(false, false, invocation ? false : boutons[8] != nullptr && boutons[8]->IsEnabled());
    vue_contacts->DeselectAll(true);
    return;
  }
  // Type 0 is a contact, known by its file; other rows are groups, known by name. The editor is a
  // window with a thread of its own, so what to load is posted to it and not set from here.
  if (row->type == 0) {
    if (row->adresse == nullptr || row->adresse->ref == nullptr)
      return;
    BMessage load('maad');
    load.AddRef("ref", row->adresse->ref);
    (new ParlecSaisieAdresseWindow(carnet_courant()))->PostMessage(&load);
  } else {
    BMessage load('maad');
    load.AddString("groupe", row->nom.Text() != nullptr ? row->nom.Text() : "");
    (new ParlecSaisieGroupeWindow(this, carnet_courant()))->PostMessage(&load);
  }
}

// Deletes contacts by removing their files and groups by changing the files of their members. The
// rows themselves are not touched here: 'maad' messages posted to this window have notice() remove
// them after this method has returned, so the pointers from selection() stay good throughout.
void AdressBookWindow::supprimer_selection()
{
  if (vue_contacts->CountSelectedItems() <= 0)
    return;
  int32 answer = (new QVAlert(qv_locale_string(406, "Are you sure you want to delete this entry?"),
                              qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr, this))
                     ->Go();
  // "No" is button 0 and "Yes" is button 1, so every other answer leaves the entries alone.
  if (answer != 1)
    return;
  // All deleted contacts share one message, with "ref", "etat" and "type" added in step. Three
  // contacts give indexes 0 to 2 in each field, and notice() can then remove them in one pass.
  BMessage removed('maad');
  bool any = false;
  std::vector<std::string> groups;
  for (ParlecListItemAddress* row : selection()) {
    if (row->type == 0) {
      if (row->adresse == nullptr || row->adresse->ref == nullptr)
        continue;
      // A copy, so that the later steps do not depend on the row's record.
      entry_ref ref = *row->adresse->ref;
      removed.AddRef("ref", &ref);
      removed.AddInt32("etat", -1);
      removed.AddInt32("type", 0);
      any = true;
      BEntry(&ref).Remove();
    } else {
      // Only the name is kept; the groups are dealt with after the contact files are gone.
      groups.emplace_back(row->nom.Text() != nullptr ? row->nom.Text() : "");
    }
  }
  // A group has no file of its own to remove. Each member's file is changed through set_group, and
  // a group whose members cannot be read is skipped.
  for (const std::string& group : groups) {
    ParlecGroupe members(group.c_str());
    if (members.erreur() != B_OK)
      continue;
    // The changed files are collected so that the contact index is updated once for each group and
    // not once for each member.
    std::vector<entry_ref> changed;
    for (int32 i = 0; i < members.CountItems(); i++) {
      auto* ref = static_cast<entry_ref*>(members.ItemAt(i));
      ParlecAddress file(ref);
      file.set_group("", group.c_str());
      changed.push_back(*ref);
    }
    if (liste_adresse != nullptr)
      liste_adresse->modifier(changed);
    // An empty new name together with state -1 reports the group as gone. Each group gets its own
    // message, because this form carries a single pair of names.
    BMessage gone('maad');
    gone.AddString("ancien_nom", group.c_str());
    gone.AddString("nouveau_nom", "");
    gone.AddInt32("etat", -1);
    PostMessage(&gone);
  }
  if (any)
    PostMessage(&removed);
  vue_contacts->RedrawSelf();
}

// Applies a reported change to the rows. A message with "ref" is about contacts, one with "group"
// is about a group whose name stays the same, and otherwise the old and new names describe a group
// that was added, renamed or deleted.
void AdressBookWindow::notice(BMessage* message)
{
  entry_ref ref;
  if (message->FindRef("ref", &ref) == B_OK) {
    int32 first_state = 0;
    message->FindInt32("etat", 0, &first_state);
    std::vector<entry_ref> refs;
    std::vector<int32> states;
    int32 type = 0;
    bool all_removed = true;
    // The "type" entries set the number of rounds: a ref without a type at the same index is not
    // applied. A missing "etat" counts as 0.
    for (int32 i = 0; message->FindInt32("type", i, &type) == B_OK; i++) {
      int32 state = 0;
      if (message->FindRef("ref", i, &ref) != B_OK)
        break;
      message->FindInt32("etat", i, &state);
      refs.push_back(ref);
      states.push_back(state);
      all_removed = all_removed && state == -1;
    }
    int32 last = -1;
    if (all_removed && refs.size() > 1) {
      // Many contacts deleted at once go in one pass over the rows and the
      // index, not one pass each.
      last = vue_contacts->enlever(refs);
    } else {
      for (size_t i = 0; i < refs.size(); i++)
        last = vue_contacts->mise_a_jour(&refs[i], states[i]);
    }
    // After a deletion the row that moved into the gap is selected, so repeated deleting works
    // down the list. If the last of five rows goes, position 4 is beyond the remaining four and
    // becomes 3; if the only row goes, it becomes -1 and nothing is selected.
    if (first_state == -1 && last != -1) {
      int32 count = vue_contacts->CountItems();
      if (last >= count)
        last = count - 1;
      if (last >= 0)
        vue_contacts->Select(last, true);
    }
    return;
  }
  // Names missing from the message stay empty strings, so mise_a_jour never gets null.
  const char* old_name = "";
  const char* new_name = "";
  int32 etat = 0;
  // A group named alone ("group", with type 1) has changed: its row is
  // drawn again.
  const char* group = nullptr;
  if (message->FindString("group", &group) == B_OK) {
    vue_contacts->mise_a_jour(group, group, 0);
    return;
  }
  message->FindString("ancien_nom", &old_name);
  message->FindString("nouveau_nom", &new_name);
  message->FindInt32("etat", &etat);
  vue_contacts->mise_a_jour(old_name, new_name, etat);
}

void AdressBookWindow::MessageReceived(BMessage* message)
{
  // Until both panes exist, the messages go to the base class, as the cases below use the panes
  // without testing them.
  if (vue_contacts == nullptr || vue_carnets == nullptr) {
    ParlecMailWindow::MessageReceived(message);
    return;
  }
  switch (message->what) {
    case 'adst':
    case 'adss':
    case 'rest':
    case 'dsta':
    case 'mdab':
    case 'casa':
    case 'clab':
      // Menu items send to the window, so the book commands are passed on here; the toolbar
      // buttons reach the tree directly.
      PostMessage(message, vue_carnets);
      return;
    case 'shtb':
      // The base class must act first, since the preference is then read from the toolbar's new
      // state.
      ParlecMailWindow::MessageReceived(message);
      if (preferences != nullptr && toolbar != nullptr)
        preferences->toolbar_hide_contact_manager = toolbar->IsHidden() ? 1 : 0;
      return;
    // Applies the current preferences to an open window: the button mode first, then the layout
    // and contents of the contact list.
    case 'brpf': {
      qv_toolbaricon_mode mode =
          preferences != nullptr ? qv_toolbaricon_mode(preferences->toolbar_mode) : QV_TOOLBARICON_PICTURE;
      for (ParlecQVToolBarIcon* button : boutons)
        if (button != nullptr)
          button->SetMode(mode);
      vue_contacts->ResetLayout(true, true);
      vue_contacts->mise_a_jour();
      return;
    }
    case 'sela':
      if (vue_contacts->CountItems() > 0)
        vue_contacts->SelectAll(true);
      return;
    case 'admj': {
      const char* text = saisie_recherche != nullptr ? saisie_recherche->Text() : nullptr;
      if (text == nullptr)
        text = "";
      // The contact list is rebuilt only when the text differs from the one it already shows.
      if (vue_contacts->texte_recherche == text)
        return;
      vue_contacts->texte_recherche = text;
      vue_contacts->mise_a_jour();
      return;
    }
    case 'read': vue_contacts->mise_a_jour(); return;
    case 'reoa': vue_contacts->Sort(-1); return;
    case 'nuse': (new ParlecSaisieAdresseWindow(carnet_courant()))->PostMessage(message); return;
    // Opens an editor for a given address. Only the address is copied into the new message;
    // without one, no window is opened.
    case 'nufm': {
      const char* address = nullptr;
      if (message->FindString("adresse", &address) != B_OK)
        return;
      BMessage start('nufm');
      start.AddString("adresse", address);
      (new ParlecSaisieAdresseWindow(carnet_courant()))->PostMessage(&start);
      return;
    }
    case 'ngro': (new ParlecSaisieGroupeWindow(this, carnet_courant()))->PostMessage(message); return;
    case 'mkgr': {
      if (!carnet_choisi())
        return;
      auto* editor = new ParlecSaisieGroupeWindow(this, carnet_courant());
      // The editor gets the command first and the members after it, and handles them in that
      // order. Groups in the selection are left out, and with no contacts selected the second
      // message is not sent.
      editor->PostMessage(message);
      BMessage members('daus');
      for (ParlecListItemAddress* row : selection())
        if (row->type == 0 && row->adresse != nullptr && row->adresse->ref != nullptr)
          members.AddRef("refs", row->adresse->ref);
      if (!members.IsEmpty())
        editor->PostMessage(&members);
      return;
    }
    case 'euse': editer_courant(false); return;
    case 'sead': editer_courant(true); return;
    // Editing needs a single row, while deleting and writing work on any number: with three rows
    // selected, Edit is off and the other two are on.
    case 'clad': {
      if (vue_contacts->CurrentSelection() >= 0 && carnet_choisi())
        boutons_contacts(vue_contacts->CountSelectedItems() <= 1, true, true);
      else
        boutons_contacts(false, false, false);
      return;
    }
    case 'duse': supprimer_selection(); return;
    // Groups go in by name under "Parlec:gto" and contacts by address under "Parlec:to". Contacts
    // without an address are skipped, and if nothing remains the application gets no message.
    case 'muse': {
      BMessage script('scrp');
      bool any = false;
      for (ParlecListItemAddress* row : selection()) {
        if (row->type == 1) {
          script.AddString("Parlec:gto", row->nom.Text() != nullptr ? row->nom.Text() : "");
          any = true;
        } else if (row->adresse != nullptr) {
          if (const char* address = row->adresse->email(-1)) {
            script.AddString("Parlec:to", address);
            any = true;
          }
        }
      }
      if (any && be_app != nullptr)
        be_app->PostMessage(&script);
      return;
    }
    case 'maad': notice(message); return;
    case 'prse':
      mise_en_page("address book");
      return;
    case 'prin': {
      // A nested book is printed under its whole path, the name its
      // contacts carry.
      String path;
      // If the path cannot be found, null is passed, just as when no book is chosen.
      bool book = carnet_choisi() && vue_carnets->chemin(vue_carnets->CurrentSelection(), &path);
      impression(book ? path.Text() : nullptr);
      return;
    }
    case 'imad':
    case 'eadm': {
      const bool export_panel = message->what == 'eadm';
      // Only one panel exists at a time; a panel still open from an earlier command is replaced.
      delete panneau_fichier;
      BMessage reply(export_panel ? 'eadr' : 'iadr');
      panneau_fichier =
          new AddressBookFilePanel(export_panel ? B_SAVE_PANEL : B_OPEN_PANEL, nullptr,
                                   export_panel ? dossier_export : dossier_import, 0, false, &reply, nullptr,
                                   false, true);
      if (export_panel)
        panneau_fichier->SetSaveText("parlec_addressbook");
      // The pop-ups are added before the panel becomes visible. The constructor was given no
      // target, so the reply is directed to this window here.
      panneau_fichier->init(export_panel);
      panneau_fichier->SetTarget(BMessenger(this));
      panneau_fichier->Show();
      return;
    }
    case 'iadr':
    case 'eadr': {
      const bool export_reply = message->what == 'eadr';
      entry_ref ref;
      const char* name = nullptr;
      // Export is answered with a directory and a name, import with the chosen file. An incomplete
      // reply starts no job but still closes the panel.
      bool complete = export_reply ? message->FindRef("directory", &ref) == B_OK &&
                                         message->FindString("name", &name) == B_OK
                                   : message->FindRef("refs", &ref) == B_OK;
      if (complete) {
        // The choices must be read before the panel is deleted below, since they exist only in its
        // menus.
        int32 format = panneau_fichier != nullptr ? panneau_fichier->format() : 0;
        BMessage job(export_reply ? 'exad' : 'imad');
        job.AddInt32("type", format);
        if (export_reply) {
          job.AddInt32("plateforme", panneau_fichier != nullptr ? panneau_fichier->plateforme() : 0);
          delete dossier_export;
          // The folder is kept so that the next panel opens there. Export gets the folder itself,
          // while import gets a file and keeps the file's parent.
          dossier_export = new entry_ref(ref);
        } else {
          BEntry parent;
          entry_ref folder;
          if (BEntry(&ref).GetParent(&parent) == B_OK && parent.GetRef(&folder) == B_OK) {
            delete dossier_import;
            dossier_import = new entry_ref(folder);
          }
        }
        job.AddRef("ref", &ref);
        if (export_reply)
          job.AddString("name", name);
        job.AddString("addressbook", carnet_courant());
        // The looper is made for the first job and then reused. Jobs run in its thread, so the
        // window stays responsive.
        if (looper_import_export == nullptr)
          looper_import_export = new ParlecImportExportAddressLooper();
        looper_import_export->PostMessage(&job);
      }
      delete panneau_fichier;
      panneau_fichier = nullptr;
      return;
    }
    default: ParlecMailWindow::MessageReceived(message); return;
  }
}

// A saved frame replaces the default of 600 by 400 only if it is valid; fractions of its
// coordinates are cut off.
BWindow* parlec_make_addressbook_window()
{
  QVRect<int32> frame(100, 100, 700, 500);
  if (preferences != nullptr && preferences->frame_address_window.IsValid()) {
    BRect f = preferences->frame_address_window;
    frame = QVRect<int32>(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
  }
  return new AdressBookWindow(frame);
}

// Registers the factory, so that other code can open this window without knowing its class, and
// the test that picks out contact editors among the open windows.
void install_addressbook_window()
{
  make_addressbook_window = parlec_make_addressbook_window;
  // The contact editors hear of changed address books ('upab').
  set_receiver_test(kReceiverSaisieAdresse,
                    [](BWindow* window) { return dynamic_cast<ParlecSaisieAdresseWindow*>(window) != nullptr; });
}
