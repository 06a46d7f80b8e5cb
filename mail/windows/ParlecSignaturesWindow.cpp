/*
 * Runs the signature manager and the signature editor as two kinds of window that talk through
 * messages. Buttons and list events reach the manager's MessageReceived(), which deletes and
 * imports itself, or builds an editor and posts it 'adsi' for a blank signature or 'msig' with a
 * pointer to an existing one. The editor moves values between its gadgets and its saved_ fields
 * with valeurs(), and sauve_signature() carries those fields into the shared liste_signatures
 * under that list's lock. After a store, a deletion or an import, mise_a_jour() rebuilds the
 * manager's rows; an editor that finds no manager calls update_signatures() itself.
 */
#include "ParlecSignaturesWindow.h"

#include <mutex>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FilePanel.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecBroadcasts.h"
#include "ParlecGlobals.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecStationeryWindow.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVBTextView.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "TypeConstants.h"

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

}  // namespace

const char* ParlecSignaturesWindow::kImportFolder = "/boot/home/config/settings/bemail/signatures";

// --- Row ------------------------------------------------------------------------

ParlecListItemSignature::ParlecListItemSignature(SignatureData* data)
    : ParlecManagerRow<QVStringItem>(data != nullptr ? data->nom.Text() : ""), signature(data)
{
}

// --- List -----------------------------------------------------------------------

ParlecSignatureList::ParlecSignatureList() : ParlecManagerList('ssig', 'dsig', 'csig', qv_locale_string(7, "Name"))
{
}

// --- Manager --------------------------------------------------------------------

ParlecSignaturesWindow::ParlecSignaturesWindow()
    : ParlecWindow(QVRect<int32>(150, 150, 350, 350), S(250, "Signatures"), B_TITLED_WINDOW_LOOK,
                   B_NOT_ZOOMABLE)
{
  liste = new ParlecSignatureList();
  add = new ParlecButton(S(60, "Add"), 'adsi', this, true, true);
  // Delete and Modify act on a selected row, so Selection() switches them with the selection and
  // mise_a_jour() turns them off after a refill.
  remove = new ParlecButton(S(61, "Delete"), 'dsig', this, false, true);
  modify = new ParlecButton(S(62, "Modify"), 'msig', this, false, true);
  import = new ParlecButton(S(251, "Import"), 'isig', this, true, true);
  liste->PlaceIn(this, new ParlecGroup("", 1), {add, remove, modify, import});

  if (liste_signatures == nullptr)
    liste_signatures = new SignaturesList;

  // Run() starts the message thread, so the gadgets and the signatures list must exist before it.
  Run();
  if (!liste_fenetres.HasItem(this))
    liste_fenetres.AddItem(this);
}

ParlecSignaturesWindow::~ParlecSignaturesWindow()
{
  // The loop goes on until no entry is left, so the shared window list keeps no pointer to this
  // window even if it was added twice.
  while (liste_fenetres.RemoveItem(this)) {
  }
  // The window owns the import panel; deleting a null pointer does nothing.
  delete panel;
  // The global is cleared only if it still names this window; another manager stored there is left
  // alone.
  if (fenetre_signatures == this)
    fenetre_signatures = nullptr;
}

void ParlecSignaturesWindow::mise_a_jour()
{
  // The looper lock nests, so this works both from the window's own thread and from an editor's
  // thread after a store.
  if (!Lock())
    return;
  liste->effacer_tout();
  if (liste_signatures != nullptr) {
    // The order is the window's lock first, then the list's. Callers must not hold the list's lock
    // when they come here, or two threads could wait for each other.
    std::lock_guard<SignaturesList> hold(*liste_signatures);
    for (int32 i = 0; i < liste_signatures->CountItems(); i++)
      liste->AddItem(new ParlecListItemSignature(static_cast<SignatureData*>(liste_signatures->ItemAt(i))), -1,
                     false);
  }
  // The rows come back without a selection: nothing to delete or modify.
  liste->DeselectAll(false);
  remove->SetEnabled(false, true);
  modify->SetEnabled(false, true);
  liste->RedrawSelf();
  Unlock();
  update_signatures(0);
}

void ParlecSignaturesWindow::Show()
{
  // The rows are refilled before the window appears, so signatures changed while it was hidden are
  // up to date at once.
  mise_a_jour();
  ParlecWindow::Show();
  if (Lock()) {
    liste->MakeFocus(true);
    Unlock();
  }
}

bool ParlecSignaturesWindow::QuitRequested()
{
  if (!on_quitte && liste_signatures != nullptr)
    liste_signatures->sauve_liste();
  parlec_hand_cursor();
  if (on_quitte)
    return true;
  // Answering false stops the looper from deleting the window, so the pointer in
  // fenetre_signatures remains valid for the next Show().
  Hide();
  return false;
}

void ParlecSignaturesWindow::Selection(BMessage* message)
{
  // A missing "Value" leaves -1 and counts as no selection. Value 0, the first row, enables both
  // buttons; -1 disables them.
  int32 value = -1;
  const bool on = message->FindInt32("Value", &value) == B_OK && value >= 0;
  remove->SetEnabled(on, true);
  modify->SetEnabled(on, true);
}

// The flag tells a row that was invoked ('ssig') from the Modify button ('msig'). After an
// invocation the buttons go off and the selection is dropped; after Modify both stay as they are.
void ParlecSignaturesWindow::OpenEditor(bool invoked)
{
  const int32 selected = liste->CurrentSelection();
  ParlecListItemSignature* row = selected >= 0 ? liste->Row(selected) : nullptr;
  if (row == nullptr)
    return;
  if (invoked) {
    remove->SetEnabled(false, true);
    modify->SetEnabled(false, true);
  }
  BMessage message('msig');
  // The pointer is what identifies the signature: a deletion can shift the index before the editor
  // stores anything.
  message.AddPointer("pointeur", row->signature);
  message.AddInt32("pointeur_int32", selected);
  auto* editor = new Parlec_saisie_signature_Window();
  // PostMessage() copies the message, so the local one may go out of scope before the editor's
  // thread handles it.
  editor->PostMessage(&message);
  if (invoked)
    liste->DeselectAll(true);
}

void ParlecSignaturesWindow::import_signature(const entry_ref& ref)
{
  BFile file(&ref, B_READ_ONLY);
  // A file that cannot be opened adds nothing and leaves the rows as they are.
  if (file.InitCheck() != B_OK)
    return;
  std::string name;
  attr_info info;
  if (file.GetAttrInfo("_signature", &info) == B_OK && info.size > 0) {
    name.resize(size_t(info.size));
    // ReadAttr() answers the bytes read or a negative error. Five bytes holding "Work" and a NUL
    // give length 5, then 4 after the cut below; an error gives length 0, and the file name is
    // taken instead.
    ssize_t read = file.ReadAttr("_signature", B_STRING_TYPE, 0, &name[0], name.size());
    name.resize(read > 0 ? size_t(read) : 0);
    // The stored string may carry its terminating NUL.
    const size_t end = name.find('\0');
    if (end != std::string::npos)
      name.resize(end);
  }
  if (name.empty())
    name = ref.name != nullptr ? ref.name : "";
  std::string text;
  char buffer[4096];
  for (;;) {
    // A file of 10000 bytes arrives as 4096, 4096 and 1808 bytes, then 0 ends the loop. A read
    // error ends it too, and the text read so far is kept.
    ssize_t read = file.Read(buffer, sizeof(buffer));
    if (read <= 0)
      break;
    text.append(buffer, size_t(read));
  }
  // The last two arguments are the fortune flag and the random flag, in the order
  // sauve_signature() passes them: an import starts without a fortune and inside the random list.
  if (liste_signatures != nullptr)
    liste_signatures->ajouter(new SignatureData(name.c_str(), text.c_str(), 0, 1));
  mise_a_jour();
}

void ParlecSignaturesWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'adsi': {
      // The pointer is not kept: a window deletes itself once its QuitRequested() has answered
      // true.
      auto* editor = new Parlec_saisie_signature_Window();
      editor->PostMessage('adsi');
      return;
    }
    case 'dsig': {
      const int32 selected = liste->CurrentSelection();
      ParlecListItemSignature* row = selected >= 0 ? liste->Row(selected) : nullptr;
      if (row == nullptr)
        return;
      // The signature is taken from the row before mise_a_jour() clears the rows; the row must not
      // be used after that call.
      if (liste_signatures != nullptr)
        liste_signatures->retirer(row->signature);
      mise_a_jour();
      return;
    }
    case 'msig': OpenEditor(false); return;
    case 'ssig': OpenEditor(true); return;
    case 'csig': Selection(message); return;
    case 'isig': {
      // One panel exists at a time. A cancelled panel sends no 'isir', so it stays in `panel`
      // until the next Import or the destructor deletes it.
      delete panel;
      BMessenger messenger(this);
      BMessage reply('isir');
      entry_ref start;
      BEntry folder(kImportFolder);
      // Without the folder the panel gets no start directory and opens at its own default place.
      const bool exists = folder.Exists() && folder.IsDirectory() && folder.GetRef(&start) == B_OK;
      panel = new BFilePanel(B_OPEN_PANEL, messenger.IsValid() ? &messenger : nullptr, exists ? &start : nullptr,
                             B_FILE_NODE, false, &reply, nullptr, false, true);
      // The panel's window runs its own thread, so it must be locked while its title changes.
      if (panel->Window() != nullptr && panel->Window()->Lock()) {
        panel->Window()->SetTitle(S(252, "Select a signature"));
        panel->Window()->Unlock();
      }
      panel->Show();
      return;
    }
    case 'isir': {
      entry_ref ref;
      // The panel was built without multiple selection, so the first ref is the whole answer.
      if (message->FindRef("refs", &ref) == B_OK)
        import_signature(ref);
      delete panel;
      // Without the reset, the next Import or the destructor would delete the panel a second time.
      panel = nullptr;
      return;
    }
    default: ParlecWindow::MessageReceived(message); return;
  }
}

// --- Editor text ----------------------------------------------------------------

Parlec_saisie_signature_textview::Parlec_saisie_signature_textview(BRect frame)
    : ParlecTextView(frame, true, '0000')
{
  // The charset is set before change_font() runs; without preferences it keeps the value it had
  // from the base class.
  if (preferences != nullptr)
    charset = uint32(preferences->text_charset);
  change_font();
}

void Parlec_saisie_signature_textview::KeyDown(const char* bytes, int32 numBytes)
{
  // The base class handles the key first. Keys that leave the text alone, such as the arrows, also
  // reach this point and mark the signature as modified.
  ParlecTextView::KeyDown(bytes, numBytes);
  if (Window() != nullptr)
    Window()->PostMessage('mods');
}

// --- Editor ---------------------------------------------------------------------

Parlec_saisie_signature_Window::Parlec_saisie_signature_Window()
    : QVWindow(QVRect<int32>(100, 100, 576, 300), S(253, "New Signature"), B_TITLED_WINDOW_LOOK,
               B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE)
{
  auto* group = new ParlecGroup("", 1);
  group->SetBorder(QVRect<int32>(4, 4, 4, 4));

  text_view = new Parlec_saisie_signature_textview(BRect(0, 0, 476, 200));
  text_gadget = new QVBTextView(text_view, nullptr, 0);
  text_gadget->SetUserMinSize(QVPoint<int32>(476, 150));
  group->AddChild(text_gadget, nullptr);

  auto* boxes = new QVControl(nullptr, 0);
  fortune_box = new ParlecCheckBox(S(258, "Add fortune"), 'mods', this);
  random_box = new ParlecCheckBox(S(259, "Include in random list"), 'mods', this);
  fortune_box->SetValue(false);
  random_box->SetValue(true);
  boxes->AddChild(fortune_box, nullptr);
  boxes->AddChild(random_box, nullptr);
  group->AddChild(boxes, nullptr);

  auto* row = new QVControl(nullptr, 0);
  row->AddChild(new QVControl(nullptr, 0), nullptr);
  name_field = new ParlecLabeledString(S(255, "Signature Name"), "");
  name_field->SetName("name");
  name_field->SetWeight(QVPoint<int32>(200, 100));
  // Every key in the name tells the window that it changed.
  name_field->TextObject()->SetMessage('mods');
  name_field->TextObject()->SetTarget(this, nullptr);
  name_field->TextObject()->SetKeyInvoke(true);
  row->AddChild(name_field, nullptr);
  row->AddChild(new ParlecButton(S(2, "Cancel"), 'caad', this, true, true), nullptr);
  row->AddChild(new ParlecButton(S(1, "OK"), 'okad', this, true, true), nullptr);
  group->AddChild(row, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 200), "view");
  container->SetContent(group);
  AddChild(container);

  // AddShortcut() implies the Command key, so these are Command-A and Command-Shift-A. The window
  // takes over both messages.
  AddShortcut('A', 0, new BMessage('sela'), this);
  AddShortcut('A', B_SHIFT_KEY, new BMessage('dela'), this);

  // This runs after the gadgets are built because Show() here is this class's own version, which
  // uses name_field. The first showing also starts the window's thread.
  Show();
  liste_fenetres.AddItem(this);
}

Parlec_saisie_signature_Window::~Parlec_saisie_signature_Window()
{
  while (liste_fenetres.RemoveItem(this)) {
  }
}

void Parlec_saisie_signature_Window::Show()
{
  parlec_hand_cursor();
  // The constructor's call finds the window hidden and shows it; the later call from 'adsi' or
  // 'msig' then just brings it to the front.
  if (IsHidden())
    QVWindow::Show();
  else
    Activate(true);
  modified = false;
  name_field->TextObject()->MakeFocus(true);
}

void Parlec_saisie_signature_Window::Hide()
{
  // With the flag cleared, the next quit request passes QuitRequested() without a question, and
  // the hidden editor can go.
  modified = false;
  QVWindow::Hide();
}

void Parlec_saisie_signature_Window::valeurs(bool to_gadgets)
{
  if (to_gadgets) {
    // Only the name comes from a saved_ field here; the text and flags are read from `edited`.
    // Both saved_name and `edited` must therefore be set before the call. With no `edited` the
    // text is emptied and the random box is left alone.
    name_field->SetText(saved_name.Text());
    if (edited != nullptr) {
      std::lock_guard<SignaturesList> hold(*liste_signatures);
      fortune_box->SetValue(edited->fortune != 0);
      text_view->SetText(edited->signature.Text());
      random_box->SetValue(edited->include_random != 0);
    } else {
      fortune_box->SetValue(false);
      text_view->SetText("");
    }
    return;
  }
  saved_name = name_field->Text() != nullptr ? name_field->Text() : "";
  saved_text = text_view->Text() != nullptr ? text_view->Text() : "";
  saved_fortune = fortune_box->Value() ? 1 : 0;
  saved_random = random_box->Value() ? 1 : 0;
}

bool Parlec_saisie_signature_Window::sauve_signature()
{
  // This works on the saved_ fields, not on the gadgets, so valeurs(false) must have run just
  // before.
  if (saved_name.Length() == 0) {
    (new QVAlert(S(256, "The signature has no name"), S(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
    return false;
  }
  if (liste_signatures == nullptr)
    return false;
  bool clash = false;
  {
    std::lock_guard<SignaturesList> hold(*liste_signatures);
    for (int32 i = 0; i < liste_signatures->CountItems() && !clash; i++) {
      auto* other = static_cast<SignatureData*>(liste_signatures->ItemAt(i));
      // The edited signature is told by identity: deletions elsewhere may
      // have moved its index.
      clash = other->nom == saved_name.Text() && (!editing || other != edited);
    }
    if (!clash) {
      // An edited signature is changed in place and keeps its position; a new one is handed to the
      // list.
      if (editing && edited != nullptr) {
        edited->nom = saved_name;
        edited->signature = saved_text;
        edited->fortune = saved_fortune;
        edited->include_random = saved_random;
      } else {
        liste_signatures->ajouter(
            new SignatureData(saved_name.Text(), saved_text.Text(), saved_fortune, saved_random));
      }
    }
  }
  // The alert waits for the user, so it comes after the list's lock is released; otherwise other
  // windows would be blocked meanwhile.
  if (clash) {
    (new QVAlert(S(257, "The signature already exists"), S(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
    return false;
  }
  // The cast gives null when there is no manager or when another kind of window stands there. The
  // list's lock is already released, as mise_a_jour() takes the window's lock first.
  if (auto* manager = dynamic_cast<ParlecSignaturesWindow*>(fenetre_signatures))
    manager->mise_a_jour();
  else
    update_signatures(0);
  return true;
}

bool Parlec_saisie_signature_Window::QuitRequested()
{
  if (!modified)
    return true;
  auto* alert = new QVAlert(S(2021, "Do you want to save the changes in this signature?"), S(2, "Cancel"),
                            S(6, "Don't save"), S(5, "Save"), nullptr, this);
  // Go() answers the button's index: 0 Cancel, 1 Don't save, 2 Save. After a refused save, such as
  // a duplicate name, the editor stays open with its contents.
  switch (alert->Go()) {
    case 1: Hide(); break;
    case 2:
      valeurs(false);
      if (sauve_signature())
        Hide();
      break;
    default: break;
  }
  return false;
}

void Parlec_saisie_signature_Window::MessageReceived(BMessage* message)
{
  parlec_hand_cursor();
  switch (message->what) {
    case 'adsi':
      modified = false;
      editing = false;
      Show();
      // `edited` and saved_name must be set before valeurs(true), which reads them to fill the
      // gadgets.
      edited = nullptr;
      saved_name = "a_signature";
      saved_fortune = 0;
      valeurs(true);
      SetTitle(S(253, "New Signature"));
      return;
    case 'msig': {
      Show();
      void* pointer = nullptr;
      // If the message has no pointer, `edited` becomes null: the gadgets are emptied and a later
      // OK adds a new signature.
      message->FindPointer("pointeur", &pointer);
      message->FindInt32("pointeur_int32", &index);
      edited = static_cast<SignatureData*>(pointer);
      if (edited != nullptr) {
        std::lock_guard<SignaturesList> hold(*liste_signatures);
        saved_name = edited->nom;
      }
      valeurs(true);
      editing = true;
      modified = false;
      SetTitle(S(254, "Edit Signature"));
      return;
    }
    case 'mods': modified = true; return;
    case 'okad':
      valeurs(false);
      if (sauve_signature())
        Hide();
      return;
    // Cancel takes the same path as closing the window, so unsaved changes bring up the question
    // first.
    case 'caad': PostMessage(B_QUIT_REQUESTED); return;
    case 'sela':
      text_view->MakeFocus(true);
      text_view->SelectAll();
      return;
    case 'dela':
      text_view->MakeFocus(true);
      text_view->Select(-1, -1);
      return;
    default: QVWindow::MessageReceived(message); return;
  }
}

// --- Installation ---------------------------------------------------------------

void install_signature_windows()
{
  // This stores the maker only; the manager is built when the maker is called.
  make_signatures_window = []() -> BWindow* { return new ParlecSignaturesWindow(); };
  install_stationery_windows();
}
