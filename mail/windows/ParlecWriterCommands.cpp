// The composer's editing commands (clipboard, quoting, signatures, text
// add-ons, services, links) and its field, option and notice commands
// (address rows, tool bars, account, priority, character set, recipients
// sent or dropped, enclosure tabs and the application's broadcasts).
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "AppDefs.h"
#include "Clipboard.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAccounts.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddOnTextView.h"
#include "ParlecCharsets.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGlobals.h"
#include "ParlecOpenFiles.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "PopUpMenu.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "QVTabGroup.h"
#include "WSTextView.h"

namespace {

// The screen point under the mouse, where the side strip's pop-ups open.
BPoint MouseOnScreen(QVControl* root)
{
  // The origin of the screen is the answer when the root has no container to ask.
  BPoint where(0, 0);
  if (root == nullptr || root->Container() == nullptr)
    return where;
  uint32 buttons = 0;
  // GetMouse gives the point in the container's own coordinates, hence the conversion below. The
  // false argument asks for the mouse as it is now and leaves queued mouse messages alone.
  root->Container()->GetMouse(&where, &buttons, false);
  return root->Container()->ConvertToScreen(where);
}

bool ClipboardHoldsData()
{
  // The clipboard's data may be read only between Lock and Unlock, so the answer is put in a local
  // before the lock goes. A clipboard that can't be locked counts as empty.
  if (be_clipboard == nullptr || !be_clipboard->Lock())
    return false;
  BMessage* data = be_clipboard->Data();
  const bool held = data != nullptr && !data->IsEmpty();
  be_clipboard->Unlock();
  return held;
}

// An edit command carried out by a single-line field as the key that
// stands for it with the Command modifier. Deselect All has no key: it
// leaves the cursor at the end of the selection.
void FieldEdit(QVString* field, uint32 code)
{
  char key = 0;
  switch (code) {
    case 'PSTE':
    // A single line has no quoted paste, so a paste as quotation becomes a plain paste here.
    case 'paqu': key = 'v'; break;
    case 'CCUT': key = 'x'; break;
    case 'COPY': key = 'c'; break;
    case 'sela': key = 'a'; break;
    // Start and end of the selection are both set to the old end, which leaves an empty selection
    // there. The field is redrawn by hand because this path returns before the KeyDown that serves
    // the other commands.
    case 'dela': {
      const int32 end = field->SelectionEnd();
      field->SetSelection(1, end, end);
      field->SetCursor(end);
      field->RedrawSelf();
      return;
    }
    default: return;
  }
  // KeyDown takes the key as a C string, so the single character gets a closing zero.
  const char bytes[2] = {key, 0};
  field->KeyDown(bytes, B_COMMAND_KEY, 0);
}

// Sets the default domain of the four address fields.
void SetDomain(ParlecWriter_Window* window, const char* domain)
{
  for (ParlecDestString* field : {window->to_field, window->cc_field, window->bcc_field, window->reply_to_field})
    if (field != nullptr)
      field->SetDomainString(domain);
}

// The domain of a mail account's outgoing server, or "" for a name that is
// not a mail account.
std::string AccountDomain(const char* account)
{
  // The answer is "" in three cases: no account name, a failed lookup, or a domain string that
  // holds no text.
  String domain;
  if (account == nullptr || !get_SMTP_domain(account, &domain) || domain.Text() == nullptr)
    return "";
  return domain.Text();
}

std::string Label(ParlecCycle* cycle)
{
  // The buffer starts zeroed, so a null cycle gives "" and callers can test the result with
  // empty().
  char label[256] = {0};
  if (cycle != nullptr)
    cycle->GetLabel(cycle->CurrentSelection(), label);
  return label;
}

// The recipient field of the modifiers held: Shift Cc, Control Bcc, else To.
ParlecDestString* ChosenField(ParlecWriter_Window* window)
{
  // Shift is tested first: with Shift and Control both held, the entry goes to Cc.
  if (window->shift_held)
    return window->cc_field;
  if (window->control_held)
    return window->bcc_field;
  return window->to_field;
}

}  // namespace

// Draws evenly from 0 to count - 1, so a count of 3 gives 0, 1 or 2. A count of zero or less gives
// -1, which callers must reject before they use it as an index.
int32 parlec_random_signature_index(int32 count)
{
  if (count <= 0)
    return -1;
  // One generator, seeded once at the first call, serves every caller. A draw changes the
  // generator's state, which is why the lock is held for the whole draw.
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> guard(lock);
  return std::uniform_int_distribution<int32>(0, count - 1)(generator);
}

// The signatures' names and texts, copied under the list's lock: a
// pop-up may wait on the user meanwhile without holding the lock, and
// what is chosen is what was shown even if the list changes.
static std::vector<std::pair<std::string, std::string>> signatures_snapshot()
{
  std::vector<std::pair<std::string, std::string>> copies;
  if (liste_signatures == nullptr)
    return copies;
  // The lock must cover the count as well as the loop, or the list could shrink between them. Null
  // entries are skipped, so a position in the copy is not necessarily the same position in the
  // list.
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  const int32 count = count_signatures();
  for (int32 i = 0; i < count; i++)
    if (SignatureData* signature = get_signature(i))
      copies.emplace_back(signature->nom.Text() != nullptr ? signature->nom.Text() : "",
                          signature->signature.Text() != nullptr ? signature->signature.Text() : "");
  return copies;
}

// Rebuilds the signature cycle and the paste menu from one snapshot, so that both show the same
// names in the same order. Either widget may be absent. The cycle's selection is not restored
// here: a caller that wants to keep it reads the label first, as 'upsi' does.
void ParlecWriter_Window::fill_signatures()
{
  const auto signatures = signatures_snapshot();
  const int32 count = int32(signatures.size());
  // Three fixed labels come before the names, so the first signature has label index 3.
  if (signature_cycle != nullptr) {
    signature_cycle->ClearLabels();
    for (const char* label : {"None", "Random", "--"})
      signature_cycle->AddLabel(label);
  }
  // RemoveItem hands the item back without freeing it, so each one is deleted here. The cast picks
  // the overload that takes an index, since a bare 0 could also be read as a null pointer.
  if (paste_signature_menu != nullptr)
    while (BMenuItem* item = paste_signature_menu->RemoveItem(int32(0)))
      delete item;
  for (const auto& signature : signatures) {
    const char* name = signature.first.c_str();
    if (signature_cycle != nullptr)
      signature_cycle->AddLabel(name);
    // The menu item carries only the signature's name. 'pasi' looks the text up when the item is
    // chosen, and so inserts the text as it stands then. The item owns its message, and the menu
    // owns the item.
    if (paste_signature_menu != nullptr) {
      auto* paste = new BMessage('pasi');
      paste->AddString("name", name);
      paste_signature_menu->AddItem(new BMenuItem(name, paste));
    }
  }
  if (stamp_signature_button != nullptr)
    stamp_signature_button->SetEnabled(count > 0, true);
}

// Adds a quote level to the selected text, or takes one off when `quote` is false. The work is
// done on a copy of the selection, which then replaces the original in the view. An empty
// selection does nothing.
void ParlecWriter_Window::quote_selection(bool quote)
{
  int32 start = 0, end = 0;
  text_view->GetSelection(&start, &end);
  if (start >= end)
    return;
  String text;
  text_view->GetSelectedText(&text);
  const int32 width = preferences != nullptr ? preferences->line_length : 78;
  const bool empty_lines = preferences != nullptr && preferences->quote_empty_lines != 0;
  int32 changed = 0;
  if (quote) {
    changed = parlec_quote_lines(&text, width, empty_lines, int32(text_view->charset));
  } else {
    changed = text.cree_reply(width, '>', false, empty_lines, int32(text_view->charset));
  }
  modified = true;
  // With no line unquoted, the view is left alone and the user's selection stays as it was.
  if (changed == 0 && !quote)
    return;
  // The new text goes in where the old one began, and the empty selection at that point makes the
  // view scroll to its start. The final selection is measured from the new length: if bytes 10 to
  // 30 were replaced by 34 bytes, 10 to 44 ends up selected.
  text_view->Delete(start, end);
  text_view->Insert_bloc(text.Text(), start);
  text_view->Select(start, start);
  text_view->ScrollToSelection();
  text_view->marque_reply();
  // The new text is selected whole (wrapping may have added line ends).
  text_view->Select(start, start + int32(text.Length()));
}

// Runs the text add-on called `name` on the body through a facade. An unknown name, or an item
// with no add-on loaded, does nothing. `from_strip` tells a choice in the side strip's pop-up from
// a 'sead' message.
void ParlecWriter_Window::run_text_addon(const char* name, bool from_strip)
{
  TextAddOnItem* item =
      liste_text_addons != nullptr && name != nullptr ? liste_text_addons->recherche_item(name) : nullptr;
  if (item == nullptr || item->addon == nullptr)
    return;
  int32 start = 0, end = 0;
  // Read before the add-on runs, because the selection is moved to the start of the text
  // afterwards.
  text_view->GetSelection(&start, &end);
  const uint32 charset = preferences != nullptr ? uint32(preferences->text_charset) : 0;
  // The window keeps a share of the facade, so it outlives this call. Process gets only a bare
  // pointer and may return a looper that is still at work after it.
  auto facade = std::make_shared<ParlecAddOnTextView>(item, text_view, charset, message_ref);
  addon_facades.push_back(facade);
  if (BLooper* looper = item->addon->Process(facade.get(), &item->settings))
    text_view->AddLooper(looper);
  text_view->Select(0, 0);
  text_view->marque_reply();
  if (from_strip) {
    text_view->Select(start, end);
    modified = true;
  }
}

// The system's cut, copy, paste and undo codes are the same values as 'CCUT', 'COPY', 'PSTE' and
// 'UNDO' in run_command. When aimed at the window, they go there to be routed by focus. The
// handler test matters: run_command posts the same codes on to a text view, and catching those
// again would send them round in a loop.
void ParlecWriter_Window::DispatchMessage(BMessage* message, BHandler* handler)
{
  const uint32 code = message->what;
  if ((handler == this || handler == nullptr) &&
      (code == B_CUT || code == B_COPY || code == B_PASTE || code == B_UNDO)) {
    MessageReceived(message);
    return;
  }
  ParlecMailWindow::DispatchMessage(message, handler);
}

// Carries out one command and returns true when the code is known here, even if a missing field or
// widget meant there was nothing to do. Codes not listed go to message_command, whose answer is
// returned.
bool ParlecWriter_Window::run_command(BMessage* message)
{
  const uint32 code = message->what;
  switch (code) {
    // --- Editing ---
    case 'UNDO':
      // Undo goes to whichever text view has the focus; with the focus elsewhere it is dropped.
      if (auto* view = dynamic_cast<BTextView*>(CurrentFocus()))
        PostMessage(message, view);
      return true;
    case 'CCUT':
    case 'COPY':
    case 'PSTE':
    case 'paqu':
    case 'sela':
    case 'dela': {
      if (code == 'CCUT' || code == 'PSTE' || code == 'paqu')
        modified = true;
      if (code == 'PSTE' && !ClipboardHoldsData())
        return true;
      if (subject_field->IsFocus()) {
        // Quoting makes no sense on one line: the subject pastes plain text.
        FieldEdit(subject_field, code == 'paqu' ? 'PSTE' : code);
        return true;
      }
      // The body gets the message itself, not a key, so it can still tell 'paqu' from 'PSTE'.
      if (text_view->IsFocus()) {
        PostMessage(message, text_view);
        return true;
      }
      for (ParlecDestString* field : {to_field, cc_field, bcc_field})
        if (field != nullptr && field->IsFocus()) {
          FieldEdit(field, code);
          return true;
        }
      return true;
    }
    case 'TSEL':
      if (text_view->IsSelectable()) {
        FocusBody();
        text_view->SelectAll();
      }
      return true;
    case 'find':
      shell_services().open_finder_window(this);
      return true;
    case 'finw':
    case 'fiwn':
    case 'fiws': PostMessage(message, text_view); return true;
    case 'doqo': quote_selection(true); return true;
    case 'udoq': quote_selection(false); return true;
    case 'pasi': {
      const char* name = nullptr;
      // The name comes from a menu that may be older than the list, so a signature that has since
      // gone is simply not pasted.
      if (message->FindString("name", &name) != B_OK || name == nullptr)
        return true;
      std::string text;
      {
        if (liste_signatures == nullptr)
          return true;
        // The pointer is good only while the list is locked. The text is copied out in this block,
        // and the insertion happens after the lock is released.
        std::lock_guard<SignaturesList> hold(*liste_signatures);
        SignatureData* signature = retourne_signature(name);
        if (signature == nullptr)
          return true;
        text = signature->signature.Text() != nullptr ? signature->signature.Text() : "";
      }
      modified = true;
      text_view->Insert("\n");
      text_view->Insert(text.c_str());
      return true;
    }
    case 'stsi': {
      // The mouse is read first, so the pop-up opens where the click was.
      const BPoint where = MouseOnScreen(root);
      const auto signatures = signatures_snapshot();
      const int32 count = int32(signatures.size());
      if (count <= 0)
        return true;
      BPopUpMenu menu("popup signature", true, false);
      menu.AddItem(new BMenuItem("Random", nullptr));
      menu.AddSeparatorItem();
      for (const auto& signature : signatures)
        menu.AddItem(new BMenuItem(signature.first.c_str(), nullptr));
      // Go waits for the user and returns the chosen item, or null when the menu is dismissed. The
      // items belong to the menu, which frees them on leaving this case.
      BMenuItem* chosen = menu.Go(where, true, true);
      if (chosen == nullptr)
        return true;
      const int32 position = menu.IndexOf(chosen);
      // Position 0 is "Random" and 1 is the separator, so signatures start at 2: position 4 is
      // signature 2 of the snapshot. The check below also turns away the separator, whose index
      // would be -1.
      const int32 index = position == 0 ? parlec_random_signature_index(count) : position - 2;
      if (index < 0 || index >= count)
        return true;
      text_view->Insert(signatures[size_t(index)].second.c_str());
      modified = true;
      return true;
    }
    case 'adte': {
      if (liste_text_addons == nullptr)
        return true;
      const BPoint where = MouseOnScreen(root);
      liste_text_addons->construit_menu(uint32(2));
      BPopUpMenu* menu = liste_text_addons->popup_menu;
      // The menu belongs to the add-on list, not to this window, so it is not deleted here. The
      // label is copied before the add-on runs, so the name no longer depends on the menu item.
      BMenuItem* chosen = menu != nullptr && menu->CountItems() > 0 ? menu->Go(where, true, true) : nullptr;
      if (chosen != nullptr && chosen->Label() != nullptr)
        run_text_addon(std::string(chosen->Label()).c_str(), true);
      return true;
    }
    case 'sead': {
      const char* name = nullptr;
      if (message->FindString("name", &name) == B_OK)
        run_text_addon(name, false);
      return true;
    }
    case 'pows': {
      const BPoint where = MouseOnScreen(root);
      ServicePopupMenu menu(this);
      if (menu.CountItems() > 0)
        menu.Go(where, true, true);
      return true;
    }
    case 'oURL': BrowserLauncher::GoToWebPage(message); return true;
    case 'WsBC': StartBatchCheck(message); return true;
    case 'WStp': HandleCheckTermination(); return true;
    case 'scrp':
      scripting(message);
      verification_champs();
      return true;
    case 'ifas':
    case 'iads':
    case 'igps': traitement_popup(message); return true;

    // --- Fields, options and notices ---
    case 'modi': modified = true; return true;
    case 'mosu':
    case 'adds': {
      const char* subject = subject_field->Text();
      SetTitle(subject[0] != 0 ? subject : qv_locale_string(2050, "New Message"));
      modified = true;
      return true;
    }
    case 'chdt': ToggleRow(0); return true;
    case 'chdc': ToggleRow(1); return true;
    case 'chdb': ToggleRow(2); return true;
    case 'chdr': ToggleRow(3); return true;
    case 'chdn': ToggleRow(4); return true;
    case 'chdf': ToggleRow(5); return true;
    case 'shtb': {
      // `hide` is the state being switched to, the opposite of the present one.
      const bool hide = !toolbar->IsHidden();
      toolbar->Hide(hide);
      toolbar->ResetLayout(true, false);
      // Later composers open the same way.
      if (preferences != nullptr)
        preferences->toolbar_hide_writer = hide ? 1 : 0;
      return true;
    }
    case 'shft':
      if (format_toolbar != nullptr) {
        format_toolbar->Hide(!format_toolbar->IsHidden());
        format_toolbar->ResetLayout(true, false);
      }
      return true;
    case 'chac': {
      const char* account = nullptr;
      if (message->FindString("account", &account) != B_OK || account == nullptr)
        return true;
      if (kind == 1) {
        // A news composer chooses among news accounts; its address fields
        // keep their domain.
        if (news_account_cycle != nullptr && news_account_cycle->SetCurrentSelection(account))
          select_account();
        return true;
      }
      mail_account_cycle->SetCurrentSelection(account);
      SetDomain(this, AccountDomain(account).c_str());
      return true;
    }
    case 'seam':
    case 'sean': select_account(); return true;
    case 'pri0':
    case 'pri1':
    case 'pri2':
    case 'pri3':
    case 'pri4':
    case 'prip':
    case 'prim': {
      const int32 current = priority_cycle->CurrentSelection();
      // Priorities run from 0 to 4. 'prip' steps down and 'prim' steps up, each stopping at its
      // end. The other codes carry the priority as their last character: the low byte of 'pri3' is
      // '3', and less '0' that gives 3.
      int32 wanted = current;
      if (code == 'prip')
        wanted = current > 0 ? current - 1 : 0;
      else if (code == 'prim')
        wanted = current < 4 ? current + 1 : 4;
      else
        wanted = int32(code & 0xff) - '0';
      if (wanted != current) {
        priority_cycle->SetCurrentSelection(wanted);
        // As a choice in the pop-up does, the change asks to be saved.
        modified = true;
      }
      return true;
    }
    case 'chen': {
      int32 index = -1;
      if (message->FindInt32("index", &index) != B_OK)
        return true;
      text_view->charset = text_charset_v2(index);
      text_view->change_font();
      return true;
    }
    case 'upsi': {
      // Read before fill_signatures, which clears the labels and the selection with them.
      const std::string chosen = Label(signature_cycle);
      fill_signatures();
      // The signature chosen stays while it exists; else the account's
      // default signature is taken.
      if (chosen.empty() || !signature_cycle->SetCurrentSelection(chosen.c_str())) {
        signature_cycle->SetCurrentSelection(0);
        select_account();
      }
      root->ResetLayout(true, false);
      return true;
    }
    case 'upac': {
      const std::string chosen = Label(mail_account_cycle);
      mail_account_cycle->ClearLabels();
      const int32 count = count_mail_account();
      for (int32 i = 0; i < count; i++) {
        // Only active accounts are listed, so an account that was switched off counts as gone and
        // leads to the fallback below.
        String name;
        signed char active = 0;
        if (get_account_name(i, &name) && name.Text() != nullptr && get_active(name.Text(), &active) && active != 0)
          mail_account_cycle->AddLabel(name.Text());
      }
      // The account chosen stays while it exists; else the default account
      // (or the first) is chosen and applied: a composer never changes
      // account unseen.
      if (chosen.empty() || !mail_account_cycle->SetCurrentSelection(chosen.c_str())) {
        String fallback;
        if (!get_default_mail_account(&fallback) || fallback.Text() == nullptr ||
            !mail_account_cycle->SetCurrentSelection(fallback.Text()))
          mail_account_cycle->SetCurrentSelection(0);
        // A news composer picks its account from another cycle, which this case doesn't touch, so
        // there is nothing to apply for it.
        if (kind == 0)
          select_account();
      }
      root->ResetLayout(true, false);
      return true;
    }
    case 'upma': {
      // A message file has moved: the window's own references must follow it, or later comparisons
      // with the old one would fail. A composer opened from a file tracks message_ref; an answer
      // tracks the message it was made from in source_ref.
      entry_ref old_ref, new_ref;
      if (message->FindRef("ref_ancienne", &old_ref) != B_OK || message->FindRef("ref_nouvelle", &new_ref) != B_OK)
        return true;
      if (origin == PARLEC_ORIGIN_FILE && message_ref != nullptr && *message_ref == old_ref) {
        delete message_ref;
        message_ref = new entry_ref(new_ref);
        // The table of open composers is updated only once the window is built.
        if (built)
          parlec_open_writers().Record(this, message_ref);
      }
      // The range test relies on the origins from reply to redirect being consecutive values.
      if (source_ref != nullptr && origin >= PARLEC_ORIGIN_REPLY && origin <= PARLEC_ORIGIN_REDIRECT &&
          *source_ref == old_ref) {
        delete source_ref;
        source_ref = new entry_ref(new_ref);
      }
      return true;
    }
    case 'brpf': {
      text_view->change_font();
      const qv_toolbaricon_mode mode =
          preferences != nullptr ? qv_toolbaricon_mode(preferences->toolbar_mode) : QV_TOOLBARICON_PICTURE;
      for (ParlecQVToolBarIcon* button : {send_now_button, send_later_button, save_draft_button, delete_button})
        if (button != nullptr)
          button->SetMode(mode);
      root->ResetLayout(true, false);
      return true;
    }
    case 'ajod': {
      const char* email = nullptr;
      ParlecDestString* field = ChosenField(this);
      if (message->FindString("email", &email) == B_OK && email != nullptr && field != nullptr)
        field->AddEntry(email, true);
      return true;
    }
    case 'daus': {
      ParlecDestString* field = ChosenField(this);
      if (field == nullptr)
        return true;
      entry_ref person;
      // Both loops count up until the Find call fails, which marks the end of the entries of that
      // name.
      for (int32 i = 0; message->FindRef("refs", i, &person) == B_OK; i++) {
        field->AddEntry(&person);
        modified = true;
      }
      const char* group = nullptr;
      for (int32 i = 0; message->FindString("group", i, &group) == B_OK; i++) {
        if (group != nullptr)
          field->AddEntry(group, false);
        modified = true;
      }
      return true;
    }
    case 'DATA':
    case '_RRC': {
      // Dropped or opened files. The type of the first one picks the route: a person file becomes
      // a recipient, and otherwise the whole message goes to the enclosures.
      entry_ref first;
      if (message->FindRef("refs", &first) != B_OK)
        return true;
      char type[B_MIME_TYPE_LENGTH] = {0};
      // The node must be declared before its info object, which uses it: locals are destroyed in
      // reverse order, so the node goes last.
      BNode node(&first);
      BNodeInfo info(&node);
      if (node.InitCheck() == B_OK && info.GetType(type) == B_OK && strcmp(type, "application/x-person") == 0) {
        if (ParlecDestString* field = ChosenField(this))
          field->AddEntry(&first);
        return true;
      }
      enclosures_view->MessageReceived(message);
      return true;
    }
    case 'seta': {
      int32 index = -1;
      auto* tabs = dynamic_cast<ParlecEnclosuresTabGroup*>(enclosures_tabs);
      // Tabs 0 and 1 are not add-on tabs and have no data to load. The same offset of 2 appears in
      // 'reet'.
      if (message->FindInt32("index", &index) != B_OK || index < 2 || tabs == nullptr)
        return true;
      // The tab being left is told of the change before the new one loads.
      const int32 left = tabs->OldSelection();
      if (left > 1)
        tabs->notify_change(left);
      // A tab's data is loaded the first time the tab is shown, and the layout is redone only when
      // that load succeeds.
      if (!tabs->data_loaded(index) && tabs->load_data(index))
        tabs->ResetLayout(true, false);
      return true;
    }
    case 'adet': {
      const char* name = nullptr;
      int32 index = 0;
      auto* tabs = dynamic_cast<ParlecEnclosuresTabGroup*>(enclosures_tabs);
      if (message->FindString("name", &name) != B_OK || message->FindInt32("index", &index) != B_OK ||
          name == nullptr || tabs == nullptr || liste_enclosures_addons == nullptr)
        return true;
      const EnclosureAddOnItem* item = liste_enclosures_addons->recherche_item(name);
      if (item == nullptr)
        return true;
      if (ParlecEnclosuresOnlineGroup* tab = tabs->ajouter(item)) {
        tab->load_outgoing_data(name);
        tabs->ResetLayout(true, false);
      }
      return true;
    }
    case 'reet': {
      int32 index = -1;
      auto* tabs = dynamic_cast<ParlecEnclosuresTabGroup*>(enclosures_tabs);
      if (message->FindInt32("index", &index) != B_OK || index < 0 || tabs == nullptr)
        return true;
      // Here the index counts add-on tabs alone. With five tabs in all, index 2 removes tab 4,
      // while index 3 would mean tab 5 and is ignored.
      if (index + 2 < tabs->CountTabs()) {
        tabs->supprimer(index + 2);
        tabs->ResetLayout(true, false);
      }
      return true;
    }
    case 'adde':
    case 'aden':
    case 'inse': enclosures_view->MessageReceived(message); return true;
    // These two go straight to the list inside the enclosures view, unlike the codes above, which
    // the view handles itself.
    case 'reme':
    case 'slen': enclosures_view->enclosures_list->MessageReceived(message); return true;
    default: return message_command(message);
  }
}
