/*
 * Edits one group in a window: its name in a field, its members as rows holding a copy of each
 * person file's ref. An opening message empties and refills the rows, drops add to them, and the
 * list sends selection changes and the delete keys back to the window as messages. The rows and
 * the key set `fichiers` must change together, since the set decides whether a contact is already
 * listed. `modifie` records unsaved member changes and makes closing ask first, so loading, Cancel
 * and OK each clear it. OK writes the group name into the members' files under the address book
 * lock.
 */
#include "ParlecSaisieGroupeWindow.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "AddressBookLock.h"
#include "AdressBookWindow.h"
#include "AdressesList.h"
#include "AppDefs.h"
#include "Bitmap.h"
#include "Message.h"
#include "ParlecAddress.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecGroupe.h"
#include "ParlecWrappers.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVString.h"
#include "QVStringItem.h"

namespace {

// A String may hand back a null pointer, which strcasecmp and the drawing calls below must not
// get.
const char* Text(const String& text) { return text.Text() != nullptr ? text.Text() : ""; }

int32 CompareTexts(const String& a, const String& b, bool ascending)
{
  // Case is ignored, so "bob" sorts after "Alice"; a descending sort only flips the sign, and
  // equal texts stay 0.
  int32 r = strcasecmp(Text(a), Text(b));
  return ascending ? r : -r;
}

}  // namespace

bool parlec_group_name_ok(const char* name)
{
  // The null and empty tests come first because strpbrk needs a real string. "Team" passes,
  // "Work/Team" and "a,b" do not.
  return name != nullptr && name[0] != 0 && std::strpbrk(name, "/,") == nullptr;
}

int32 compare_mail_nickname(const QVListItem* a, const QVListItem* b, bool ascending)
{
  // The cast is unchecked: these comparers may only sort lists whose rows are all
  // ParlecSaisieGroupeListItem.
  return CompareTexts(static_cast<const ParlecSaisieGroupeListItem*>(a)->surnom,
                      static_cast<const ParlecSaisieGroupeListItem*>(b)->surnom, ascending);
}

int32 compare_mail_email(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareTexts(static_cast<const ParlecSaisieGroupeListItem*>(a)->adresse_email,
                      static_cast<const ParlecSaisieGroupeListItem*>(b)->adresse_email, ascending);
}

// Rows

ParlecSaisieGroupeListItem::ParlecSaisieGroupeListItem(entry_ref* ref, const char* nickname, const char* email)
    : fichier(ref != nullptr ? new entry_ref(*ref) : nullptr),
      surnom(nickname != nullptr ? nickname : ""),
      adresse_email(email != nullptr ? email : ""),
      decalage_texte(0)
{
}

// Frees the row's own copy of the ref, made by the constructor; the caller's ref is untouched, and
// a row made without one holds null.
ParlecSaisieGroupeListItem::~ParlecSaisieGroupeListItem() { delete fichier; }

bool ParlecSaisieGroupeListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  // `buttons` is a bit mask compared whole, so the primary button pressed together with another (1
  // + 2 = 3) is swallowed too.
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

void ParlecSaisieGroupeListItem::MouseHold(QVPoint<int32>, uint32) {}

void ParlecSaisieGroupeListItem::RenderSetup(QVControl* target)
{
  // Every row measures the same text: a group of many members measures
  // it once per font.
  static BFont measured_font;
  // The measure is shared by all rows and taken again only when the target's font differs from the
  // last one measured.
  static bool measured = false;
  static int32 ascent = 0;
  BFont current(target->Font());
  if (!measured || !(current == measured_font)) {
    target->StringSize("Test", &ascent, nullptr, -1, 0, false);
    measured_font = current;
    measured = true;
  }
  decalage_texte = ascent;
  // The height is 20 whatever the font; only the text offset follows the measured ascent.
  SetHeight(15 + 5);
}

void ParlecSaisieGroupeListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                          QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  if (column == nullptr)
    return;
  target->SetHighPen(QVStringItem::TextPen(flags));
  const int32 room = cell.right - cell.left - 8;
  // A cell 8 pixels wide or less shows its background alone, without icon or text.
  if (room <= 0)
    return;
  BFont font(target->Font());
  qv_color color = target->HighColor();
  QVPoint<int32> at(cell.left + 5, cell.top + decalage_texte + 6);
  if (column->ID() == 0) {
    at.x = cell.left + 20;
    if (icone_person != nullptr)
      target->DrawBitmap(icone_person, QVPoint<int32>(cell.left + 2, cell.top + 2));
    if (surnom.Length() > 0)
      target->DrawStringFast(Text(surnom), at, &font, &color, room);
    return;
  }
  // The text starts 5 pixels in and may take the width less 8, which leaves 3 free on the right:
  // in a cell 200 wide it runs from 5 to 197 at most.
  if (column->ID() == 1 && adresse_email.Length() > 0)
    target->DrawStringFast(Text(adresse_email), at, &font, &color, room);
}

void ParlecSaisieGroupeListColumn::Sort()
{
  // A column that is not in a list yet has nothing to sort.
  if (ListView() == nullptr)
    return;
  if (ID() == 0)
    ListView()->SortItems(compare_mail_nickname, SortOrder(), false, true);
  else if (ID() == 1)
    ListView()->SortItems(compare_mail_email, SortOrder(), false, true);
}

// The member list

ParlecSaisieGroupeList::ParlecSaisieGroupeList() : QVListView(nullptr, 0), modifie(false)
{
  struct {
    uint32 id;
    const char* title;
    int32 width;
  } columns[2] = {{463, "Nickname", 100}, {464, "Address", 200}};
  for (int32 i = 0; i < 2; i++) {
    auto* column = new ParlecSaisieGroupeListColumn();
    column->SetLabel(qv_locale_string(columns[i].id, columns[i].title));
    // The ID is the place in the table, 0 for the nickname and 1 for the address; DrawItem and
    // Sort choose by it, so reordering the table means changing them too.
    column->SetID(uint32(i));
    column->SetWidth(columns[i].width);
    column->SetMinWidth(50);
    AddColumn(column, -1);
  }
  HideHideButton(true, false);
}

ParlecSaisieGroupeList::~ParlecSaisieGroupeList()
{
  effacer_tout();
  // The list view leaves its columns to their maker.
  while (QVListColumn* column = ColumnAt(0)) {
    // Taking the column out first brings the next one to place 0, which is how the loop advances
    // and ends.
    RemoveColumn(column);
    delete column;
  }
}

void ParlecSaisieGroupeList::effacer_tout()
{
  DeselectAll(false);
  delete MakeEmpty(false);
  // The keys go with the rows: one left behind would make ajouter refuse that contact as already
  // listed. `modifie` is left to the callers.
  fichiers.clear();
  RedrawSelf();
}

void ParlecSaisieGroupeList::ajouter(entry_ref* ref, int32 index)
{
  // A single insert both looks for the key and records it; `second` is false when the file was
  // already listed, and then neither the rows nor `modifie` change.
  if (ref == nullptr || !fichiers.insert(parlec_ref_key(*ref)).second)
    return;
  String nickname, email;
  {
    // One read of all the file's attributes: a group of many members is
    // loaded file after file.
    ParlecAddress file(ref, true);
    file.get_nickname(&nickname);
    file.get_email(&email);
  }
  AddItem(new ParlecSaisieGroupeListItem(ref, Text(nickname), Text(email)), index < 0 ? -1 : index, false);
  // Set for every added row, even while an existing group is being loaded, so the loader has to
  // clear it afterwards.
  modifie = true;
}

void ParlecSaisieGroupeList::enlever(int32 index)
{
  auto* row = static_cast<ParlecSaisieGroupeListItem*>(RemoveItem(index, false));
  // An index without a row removes nothing.
  if (row == nullptr)
    return;
  // The key is erased while the row still owns its ref, and lets the same contact be dropped again
  // later. Marking the list as changed is left to the caller.
  if (row->fichier != nullptr)
    fichiers.erase(parlec_ref_key(*row->fichier));
  delete row;
}

void ParlecSaisieGroupeList::SelectionChanged()
{
  BMessage message('clli');
  // The index is negative when no row is selected, which the window reads as "disable Delete".
  message.AddInt32("Value", CurrentSelection());
  Invoke(&message);
}

bool ParlecSaisieGroupeList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // 0x7F is the Delete key and 0x08 Backspace. With a row selected they send the same 'suad' as
  // the Delete button; otherwise the key goes on to the base list.
  if (bytes != nullptr && (bytes[0] == 0x7F || bytes[0] == 0x08) && CurrentSelection() >= 0) {
    BMessage message('suad');
    Invoke(&message);
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

bool ParlecSaisieGroupeList::MessageDropped(BMessage* message, QVPoint<int32>)
{
  if (message == nullptr || message->what != 'daus' || Window() == nullptr)
    return false;
  // The window gets the dragged contacts as a message of its own: a posted
  // copy of the dropped message would still read as a drop and come back
  // here.
  BMessage members('daus');
  entry_ref ref;
  // FindRef fails at the first index past the last ref, which ends the copy.
  for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
    members.AddRef("refs", &ref);
  Window()->PostMessage(&members);
  return false;
}

bool ParlecSaisieGroupeList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

// The window

ParlecSaisieGroupeWindow::ParlecSaisieGroupeWindow(AdressBookWindow* owner, const char* book)
    : ParlecWindow(QVRect<int32>(100, 100, 200, 200), qv_locale_string(460, "New Group"), B_TITLED_WINDOW_LOOK,
                   B_NOT_ZOOMABLE),
      champ_nom(nullptr),
      liste_membres(nullptr),
      bouton_supprimer(nullptr),
      mode_edition(0),
      nom_origine(""),
      nom_carnet(book != nullptr ? book : ""),
      fenetre_carnet(owner),
      bouton_ok(nullptr)
{
  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  champ_nom = new ParlecLabeledString(qv_locale_string(7, "Name"), "");
  // A group name is one name of a comma-joined list: neither "/" nor ","
  // can be typed.
  if (QVString* text = champ_nom->TextObject())
    text->SetForbiddenChars("/,");
  root->AddChild(champ_nom, nullptr);
  liste_membres = new ParlecSaisieGroupeList();
  // The list's own messages, 'clli' and 'suad', arrive in this window's MessageReceived.
  liste_membres->SetTarget(this, nullptr);
  root->AddChild(liste_membres, nullptr);
  auto* buttons = new ParlecGroup(0);
  root->AddChild(buttons, nullptr);
  bouton_supprimer = new ParlecButton(qv_locale_string(61, "Delete"), 'suad', this, false, true);
  buttons->AddChild(bouton_supprimer, nullptr);
  buttons->AddChild(new QVControl(nullptr, 0), nullptr);
  buttons->AddChild(new ParlecButton(qv_locale_string(2, "Cancel"), 'caad', this, true, true), nullptr);
  bouton_ok = new ParlecButton(qv_locale_string(1, "OK"), 'okad', this, true, true);
  buttons->AddChild(bouton_ok, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 350, 250), "view");
  container->SetContent(root);
  AddChild(container);
  // Members are dragged from the contact manager onto the list: the editor
  // floats over the manager that opened it, so that the click starting a
  // drag there leaves it in view, where the drop goes.
  SetFeel(B_FLOATING_SUBSET_WINDOW_FEEL);
  if (owner != nullptr)
    AddToSubset(owner);
  // Starts the message loop while the window is still hidden, so that the message which fills and
  // shows it can be received.
  Run();
}

// The global window list must not keep a pointer to a destroyed window.
ParlecSaisieGroupeWindow::~ParlecSaisieGroupeWindow() { liste_fenetres.RemoveItem(this); }

void ParlecSaisieGroupeWindow::nettoyer_interface()
{
  nom_origine = "";
  champ_nom->SetText("");
  liste_membres->effacer_tout();
}

bool ParlecSaisieGroupeWindow::QuitRequested()
{
  // Cancel and a finished OK clear `modifie` before posting the quit request, so they pass here
  // without the question.
  if (!liste_membres->modifie)
    return true;
  int32 answer = (new QVAlert(qv_locale_string(465, "The group has been modified, do you want to cancel the changes?"),
                              qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr, this))
                     ->Go();
  // The question is whether to drop the changes: Yes, the second button, is 1 and closes; No keeps
  // the window open.
  return answer == 1;
}

void ParlecSaisieGroupeWindow::ouvrir(bool edition, const char* titre)
{
  // valider reads this mode to choose between creating a group and rewriting an existing one.
  mode_edition = edition ? 1 : 0;
  SetTitle(titre);
  if (QVString* text = champ_nom->TextObject())
    text->MakeFocus(true);
  // Show and Hide calls are counted, so a window already on screen must not be shown a second
  // time.
  if (IsHidden())
    Show();
}

void ParlecSaisieGroupeWindow::MessageReceived(BMessage* message)
{
  parlec_hand_cursor();
  switch (message->what) {
    case 'ngro':
    case 'mkgr':
      liste_membres->modifie = false;
      nettoyer_interface();
      // The list has just been emptied, so 'ngro' disables OK. 'mkgr' leaves the button alone, as
      // the 'daus' that follows enables it.
      if (message->what == 'ngro')
        bouton_ok->SetEnabled(liste_membres->CountItems() > 0, true);
      ouvrir(false, qv_locale_string(460, "New Group"));
      return;
    case 'maad': {
      const char* group = nullptr;
      // Without a group name nothing is touched and the window stays as it was.
      if (message->FindString("groupe", &group) != B_OK)
        return;
      nettoyer_interface();
      // Kept apart from the field: the user may retype the name, and valider needs the old one to
      // find and replace it in the files.
      nom_origine = group;
      champ_nom->SetText(group);
      {
        ParlecGroupe members(group);
        for (int32 i = 0; i < members.CountItems(); i++)
          liste_membres->ajouter(static_cast<entry_ref*>(members.ItemAt(i)), -1);
      }
      liste_membres->RedrawSelf();
      // ajouter marked the list as changed for each loaded member, but loading is not an edit.
      liste_membres->modifie = false;
      bouton_ok->SetEnabled(liste_membres->CountItems() > 0, true);
      ouvrir(true, qv_locale_string(461, "Edit Group"));
      return;
    }
    case 'daus': {
      entry_ref ref;
      for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
        liste_membres->ajouter(&ref, -1);
      liste_membres->RedrawSelf();
      // A drop can only add rows, so it turns OK on and has no case for turning it off.
      if (liste_membres->CountItems() > 0)
        bouton_ok->SetEnabled(true, true);
      return;
    }
    case 'suad': supprimer(); return;
    case 'clli': {
      // A message without "Value" counts as no selection.
      int32 value = -1;
      bool on = message->FindInt32("Value", &value) == B_OK && value >= 0;
      bouton_supprimer->SetEnabled(on, true);
      return;
    }
    case 'caad':
      liste_membres->modifie = false;
      PostMessage(B_QUIT_REQUESTED);
      return;
    case 'okad': valider(); return;
    default: ParlecWindow::MessageReceived(message); return;
  }
}

void ParlecSaisieGroupeWindow::supprimer()
{
  const int32 current = liste_membres->CurrentSelection();
  if (current < 0)
    return;
  // The selected rows are found in one walk, then removed from the last
  // up, so that no index moves before it is used.
  std::vector<int32> chosen;
  int32 index = 0;
  // The current row is taken even when it is not marked as selected, so `chosen` is never empty
  // below.
  for (QVListItem* item = liste_membres->ItemAt(0); item != nullptr; item = item->NextItem(), index++)
    if (item->IsSelected() || index == current)
      chosen.push_back(index);
  liste_membres->DeselectAll(false);
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
    liste_membres->enlever(*it);
  // The row that followed the last removed one now stands where the last
  // removed row would be once the rows before it went.
  int32 last = chosen.back() - int32(chosen.size()) + 1;
  bouton_supprimer->SetEnabled(false, true);
  int32 count = liste_membres->CountItems();
  bouton_ok->SetEnabled(count > 0, true);
  // When the tail was removed nothing follows it: dropping 4 and 5 of six rows gives `last` 4 with
  // a count of 4, so row 3 is selected instead.
  if (count > 0)
    liste_membres->Select(last < count ? last : count - 1, true);
  liste_membres->modifie = true;
  liste_membres->RedrawSelf();
}

void ParlecSaisieGroupeWindow::valider()
{
  // A group exists only through its members, so an empty list cannot be stored.
  if (liste_membres->CountItems() == 0)
    return;
  const char* typed = champ_nom->Text();
  std::string name = typed != nullptr ? typed : "";
  // An empty name changes nothing; the edits stay marked as unsaved.
  if (name.empty())
    return;
  if (!parlec_group_name_ok(name.c_str())) {
    (new QVAlert(qv_locale_string(462, "Invalid group name"), qv_locale_string(1, "OK"), nullptr, nullptr,
                 nullptr, this))
        ->Go();
    return;
  }
  const bool edition = mode_edition != 0;
  const std::string old_name = Text(nom_origine);
  // Looked up before any file is rewritten, while the members still carry the old name. Only an
  // edit uses the result.
  ParlecGroupe former(edition ? old_name.c_str() : name.c_str());
  if (edition && former.erreur() != B_OK) {
    (new QVAlert(qv_locale_string(462, "Invalid group name"), qv_locale_string(1, "OK"), nullptr, nullptr,
                 nullptr, this))
        ->Go();
    return;
  }
  std::unordered_set<std::string> listed;
  std::vector<entry_ref> changed;
  {
    // Held over all the file rewrites and the index update, and released at the end of the block,
    // before the manager is notified.
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    for (QVListItem* item = liste_membres->ItemAt(0); item != nullptr; item = item->NextItem()) {
      auto* row = static_cast<ParlecSaisieGroupeListItem*>(item);
      if (row->fichier == nullptr)
        continue;
      listed.insert(parlec_ref_key(*row->fichier));
      {
        ParlecAddress file(row->fichier);
        String groups;
        file.get_group(&groups);
        // When "Team" becomes "Staff", a member already in "Team" has that name replaced, while a
        // contact just dropped in has "Staff" added. A new group takes the second way for every
        // row.
        if (edition && parlec_group_in_list(Text(groups), old_name.c_str()))
          file.set_group(name.c_str(), old_name.c_str());
        else
          file.set_group(name.c_str(), nullptr);
      }
      changed.push_back(*row->fichier);
    }
    if (edition) {
      for (int32 i = 0; i < former.CountItems(); i++) {
        auto* ref = static_cast<entry_ref*>(former.ItemAt(i));
        // Members still listed were rewritten above. With former members A, B, C and the list A,
        // C, D, only B gets here, and the empty new name takes the group off its file.
        if (ref == nullptr || listed.count(parlec_ref_key(*ref)) > 0)
          continue;
        {
          ParlecAddress file(ref);
          file.set_group("", old_name.c_str());
        }
        changed.push_back(*ref);
      }
    }
    // The index reloads the rewritten files in one pass.
    if (liste_adresse != nullptr)
      liste_adresse->modifier(changed);
  }
  liste_membres->modifie = false;
  if (fenetre_carnet != nullptr) {
    BMessage notice('maad');
    notice.AddString("ancien_nom", old_name.c_str());
    notice.AddString("nouveau_nom", name.c_str());
    // "etat" is 1 for a new group and 0 for an edited one.
    notice.AddInt32("etat", edition ? 0 : 1);
    fenetre_carnet->PostMessage(&notice);
  }
  PostMessage(B_QUIT_REQUESTED);
}
