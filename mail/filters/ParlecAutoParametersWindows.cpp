/*
 * Builds and runs the three modal windows that set how a rule's automatic answer is made. The base
 * class holds the stationery controls, the delete box, the buttons and the rule copy; each
 * subclass constructor adds its own controls to `root` and ends with Finish, which starts the
 * window. set_rule must come before Show, because Show loads the controls from the copy through
 * mise_a_jour. OK runs the subclass's Write, which reads the controls back into the copy, and then
 * sends the settings to the editor.
 */
#include "ParlecAutoParametersWindows.h"

#include "Message.h"
#include "ParlecBroadcasts.h"
#include "ParlecGlobals.h"
#include "ParlecSignatures.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVSeparator.h"

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

QVControl* Spacer() { return new QVControl(nullptr, 0); }

ParlecGroup* Columns(int32 count)
{
  auto* group = new ParlecGroup(1);
  group->SetColumns(count);
  return group;
}

// Gives exactly 0 or 1. Loading relies on this: LoadStationery enables the menu for a use flag of
// 1, not for any other nonzero value.
int8 Flag(ParlecCheckBox* box) { return box->Value() ? 1 : 0; }

// Turns a null text into "", since a std::string must not be built from a null pointer.
std::string FieldText(FilterDestString* field)
{
  return field->Text() != nullptr ? field->Text() : "";
}

// The three recipient rows, each an address button beside its field.
void Recipients(ParlecGroup* group, FilterDestString** to, FilterDestString** cc,
                FilterDestString** bcc, FilterAddressButton** buttons)
{
  FilterDestString** fields[] = {to, cc, bcc};
  const struct {
    uint32 id;
    const char* text;
  } labels[] = {{2601, "To"}, {2602, "Cc"}, {2603, "Bcc"}};
  // The loop index is also the button's field number: 0 for To, 1 for Cc, 2 for Bcc. The chooser's
  // message brings it back and AddTo uses it as an index, so both places must keep the same order.
  for (int8 i = 0; i < 3; i++) {
    buttons[i] = new FilterAddressButton(S(labels[i].id, labels[i].text), i);
    group->AddChild(buttons[i], nullptr);
    *fields[i] = new FilterDestString();
    (*fields[i])->SetWeight(QVPoint<int32>(100, 100));
    group->AddChild(*fields[i], nullptr);
  }
}

// The recipient fields showing a rule's addresses.
void ShowRecipients(FilterDestString* to, FilterDestString* cc, FilterDestString* bcc,
                    const String& toText, const String& ccText, const String& bccText)
{
  FilterDestString* fields[] = {to, cc, bcc};
  const String* texts[] = {&toText, &ccText, &bccText};
  // A null text is shown as an empty field, which also clears what an earlier rule left there.
  for (int i = 0; i < 3; i++)
    fields[i]->SetText(texts[i]->Text() != nullptr ? texts[i]->Text() : "", true);
}

// Routes the chooser's answer to the field whose button was pressed. For example 'igps' with field
// 1 and "nom" holding "Clients" calls AddEntry("Clients", false) on the Cc field.
void AddTo(FilterDestString* to, FilterDestString* cc, FilterDestString* bcc, BMessage* message)
{
  int8 field = -1;
  const char* text = nullptr;
  const bool group = message->what == 'igps';
  if (message->FindInt8("field", &field) != B_OK ||
      message->FindString(group ? "nom" : "email", &text) != B_OK)
    return;
  FilterDestString* fields[] = {to, cc, bcc};
  // The number comes from a message, so one outside the three entries is dropped before it serves
  // as an index.
  if (field < 0 || field > 2)
    return;
  fields[field]->AddEntry(text, !group);
}

}  // namespace

// Copies setting by setting and leaves the other two actions in `into` as they were; an unknown
// kind copies nothing. A setting added to an action needs a line here as well as in its window's
// Write and mise_a_jour.
void copy_auto_parameters(int32 kind, const FilterAction& from, FilterAction* into)
{
  switch (kind) {
    case 0:
      into->autoreply_mode = from.autoreply_mode;
      into->autoreply_use_stationery = from.autoreply_use_stationery;
      into->autoreply_stationery = from.autoreply_stationery;
      into->autoreply_include = from.autoreply_include;
      into->autoreply_quote = from.autoreply_quote;
      into->autoreply_delete_reply = from.autoreply_delete_reply;
      break;
    case 1:
      into->autoforward_use_stationery = from.autoforward_use_stationery;
      into->autoforward_include_enclosures = from.autoforward_include_enclosures;
      into->autoforward_quote = from.autoforward_quote;
      into->autoforward_to = from.autoforward_to;
      into->autoforward_cc = from.autoforward_cc;
      into->autoforward_bcc = from.autoforward_bcc;
      into->autoforward_delete_reply = from.autoforward_delete_reply;
      into->autoforward_stationery = from.autoforward_stationery;
      break;
    case 2:
      into->autoredirect_use_stationery = from.autoredirect_use_stationery;
      into->autoredirect_to = from.autoredirect_to;
      into->autoredirect_cc = from.autoredirect_cc;
      into->autoredirect_bcc = from.autoredirect_bcc;
      into->autoredirect_delete_reply = from.autoredirect_delete_reply;
      into->autoredirect_stationery = from.autoredirect_stationery;
      break;
    default: break;
  }
}

// --- Shared ----------------------------------------------------------------

ParlecAutoParametersWindow::ParlecAutoParametersWindow(int32 kind, QVRect<int32> frame,
                                                       const char* title)
    : ParlecWindow(frame, title, B_MODAL_WINDOW_LOOK, B_NOT_MOVABLE),
      use_stationery(nullptr),
      stationery_menu(nullptr),
      delete_reply(nullptr),
      root(nullptr),
      cancel_button(nullptr),
      ok_button(nullptr),
      fKind(kind),
      fHasRule(false)
{
  // Made here so that the subclass constructors, which run after this one, have a group to fill.
  // It joins the window only in Finish.
  root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
}

ParlecAutoParametersWindow::~ParlecAutoParametersWindow()
{
  // RemoveItem returns false once the window is no longer listed, so the empty loop clears
  // duplicates too and the shared list keeps no pointer to a destroyed window.
  while (liste_fenetres.RemoveItem(this)) {
  }
}

void ParlecAutoParametersWindow::ButtonRow()
{
  auto* buttons = new QVControl(nullptr, 0);
  buttons->AddChild(Spacer(), nullptr);
  // Both buttons target this window and their codes are handled in the base MessageReceived, so a
  // subclass's override must pass on what it does not handle.
  cancel_button = new ParlecButton(S(2, "Cancel"), 'caad', this, true, true);
  ok_button = new ParlecButton(S(1, "OK"), 'okad', this, true, true);
  buttons->AddChild(cancel_button, nullptr);
  buttons->AddChild(ok_button, nullptr);
  root->AddChild(buttons, nullptr);
}

void ParlecAutoParametersWindow::AddStationery(ParlecGroup* grid, const char* label,
                                               const char* none, uint32 what)
{
  use_stationery = new ParlecCheckBox(label, what, this);
  grid->AddChild(use_stationery, nullptr);
  stationery_menu = new ParlecCycle(0, nullptr);
  // This placeholder is the menu's one entry until stationery is loaded, so a single entry is not
  // proof of a real stationery name.
  stationery_menu->AddLabel(none);
  grid->AddChild(stationery_menu, nullptr);
}

void ParlecAutoParametersWindow::AddDeleteReply(QVControl* settings, const char* label)
{
  settings->AddChild(new QVSeparator(nullptr, 0), nullptr);
  ParlecGroup* last = Columns(2);
  settings->AddChild(last, nullptr);
  delete_reply = new ParlecCheckBox(label, 0, nullptr);
  last->AddChild(delete_reply, nullptr);
  last->AddChild(Spacer(), nullptr);
}

// Has to run after LoadStationery, which may have enabled the menu; in the reverse order a window
// without a rule would offer it.
void ParlecAutoParametersWindow::ClearStationery()
{
  use_stationery->SetValue(false);
  stationery_menu->SetCurrentSelection(0);
  stationery_menu->SetEnabled(false, true);
}

void ParlecAutoParametersWindow::Finish(QVRect<int32> frame)
{
  // Added last, so that the buttons follow whatever the subclass put into `root`.
  ButtonRow();
  auto* container = new QVContainer(frame, "view");
  container->SetContent(root);
  AddChild(container);
  // From here on messages can reach the handlers, so the controls they use must exist by now. That
  // is why each subclass constructor calls Finish at its end.
  Run();
  if (!liste_fenetres.HasItem(this))
    liste_fenetres.AddItem(this);
}

void ParlecAutoParametersWindow::set_rule(const FilterDescription* rule, BMessenger editor)
{
  // The lock keeps the window's own thread from reading the rule while it is replaced. If it
  // cannot be had, the earlier rule and editor stay.
  if (!Lock())
    return;
  // For null the old copy stays in fRule but is out of use: rule() returns null and OK skips
  // Write.
  fHasRule = rule != nullptr;
  if (rule != nullptr)
    fRule = *rule;
  fEditor = editor;
  Unlock();
}

void ParlecAutoParametersWindow::Show()
{
  if (!Lock())
    return;
  ParlecWindow::Show();
  // Each showing reloads the controls, which discards edits left by a session that ended with
  // Cancel. The lock is still held, so no message is handled between showing and loading.
  mise_a_jour();
  Unlock();
}

bool ParlecAutoParametersWindow::QuitRequested()
{
  parlec_hand_cursor();
  // When the program quits, true lets the window be destroyed. Otherwise it is hidden and false
  // keeps the object, ready to be shown again.
  if (on_quitte)
    return true;
  Hide();
  return false;
}

void ParlecAutoParametersWindow::FillStationery()
{
  stationery_menu->ClearLabels();
  // Null entries are skipped, so a position in the menu need not equal an index in the stationery
  // list.
  for (int32 i = 0; i < count_stationery(); i++)
    if (StationeryData* one = get_stationery(i))
      stationery_menu->AddLabel(one->name);
  root->ResetLayout(true, false);
}

void ParlecAutoParametersWindow::LoadStationery(int8 use, const String& name)
{
  // With no stationery the menu is not refilled, as that would remove even the placeholder.
  const int32 count = count_stationery();
  if (count != 0)
    FillStationery();
  stationery_menu->SetEnabled(count > 0, true);
  if (!fHasRule)
    return;
  use_stationery->SetEnabled(count > 0);
  use_stationery->SetValue(use != 0);
  stationery_menu->SetEnabled(use == 1, true);
  // A name that is no longer in the menu selects nothing, so the first stationery is chosen
  // instead.
  if (!stationery_menu->SetCurrentSelection(name.Text() != nullptr ? name.Text() : "") && count > 0)
    stationery_menu->SetCurrentSelection(0);
}

void ParlecAutoParametersWindow::StoreStationery(String* name)
{
  // With one entry the name comes from the stationery list, because the menu may be showing only
  // the placeholder; a null result leaves the stored name alone. With several entries the menu's
  // current text is the name.
  const int32 entries = stationery_menu->CountLabels();
  if (entries == 1) {
    if (StationeryData* first = get_stationery(0))
      *name = first->name;
  } else if (entries > 1) {
    *name = cycle_text(stationery_menu).c_str();
  }
}

void ParlecAutoParametersWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'okad': {
      // Without a rule there is nothing to write into, and OK just hides the window.
      if (fHasRule) {
        Write();
        if (fEditor.IsValid()) {
          BMessage written(kParametersWritten);
          written.AddInt32("kind", fKind);
          // The archive holds an action's settings only while it is on.
          FilterAction settings = fRule.actions;
          // The flags are raised on a copy, so that sauve includes the settings even of an action
          // that is off while fRule keeps its real flags. A receiver therefore cannot learn from
          // this message which actions are on; "kind" tells it which settings were edited.
          settings.autoreply = settings.autoforward = settings.autoredirect = 1;
          settings.sauve(&written);
          fEditor.SendMessage(&written);
        }
      }
      Hide();
      break;
    }
    case 'caad': Hide(); break;
    case 'upst': FillStationery(); break;
    case 'ussr':
    case 'ussf':
      // The menu follows the window's own stationery box, but stays as it is when there is nothing
      // to choose from.
      if (count_stationery() > 0)
        stationery_menu->SetEnabled(use_stationery->Value(), true);
      break;
    default: ParlecWindow::MessageReceived(message); break;
  }
}

// --- Reply -----------------------------------------------------------------

ParlecAutoReplyParametersWindow::ParlecAutoReplyParametersWindow()
    : ParlecAutoParametersWindow(0, QVRect<int32>(200, 200, 400, 300),
                                 S(2500, "Auto-Reply Parameters"))
{
  set_receiver_test(kReceiverAutoReply, [](BWindow* window) {
    return dynamic_cast<ParlecAutoReplyParametersWindow*>(window) != nullptr;
  });
  auto* settings = new ParlecTitleGroup(S(2501, "Auto-Reply Settings"), 1);
  root->AddChild(settings, nullptr);
  ParlecGroup* grid = Columns(2);
  settings->AddChild(grid, nullptr);
  grid->AddChild(new ParlecLabel(S(2502, "Reply"), 1), nullptr);
  reply_mode = new ParlecCycle(0, nullptr);
  reply_mode->AddLabel(S(2503, "To Sender"));
  reply_mode->AddLabel(S(2504, "To All"));
  // Positions are the stored mode: 0 answers the sender, 1 answers all.
  reply_mode->SetCurrentSelection(1);
  grid->AddChild(reply_mode, nullptr);
  AddStationery(grid, S(2505, "Use Stationery"), S(2506, "nothing…"), 'ussr');
  include_original = new ParlecCheckBox(S(2507, "Include Original Message"), 'inor', this);
  include_original->SetValue(true);
  grid->AddChild(include_original, nullptr);
  quote_text = new ParlecCheckBox(S(2508, "Quote text"), 0, nullptr);
  quote_text->SetValue(true);
  grid->AddChild(quote_text, nullptr);
  AddDeleteReply(settings, S(2509, "Delete reply after sending"));
  Finish(QVRect<int32>(0, 0, 200, 200));
}

void ParlecAutoReplyParametersWindow::mise_a_jour()
{
  const FilterAction& a = fRule.actions;
  LoadStationery(a.autoreply_use_stationery, a.autoreply_stationery);
  if (fHasRule) {
    reply_mode->SetCurrentSelection(a.autoreply_mode);
    include_original->SetValue(a.autoreply_include != 0);
    quote_text->SetValue(a.autoreply_quote != 0);
    delete_reply->SetValue(a.autoreply_delete_reply == 1);
  } else {
    // Repeats the constructor's starting values for mode, inclusion and quoting, because the
    // controls may still show a rule from an earlier session.
    reply_mode->SetCurrentSelection(1);
    ClearStationery();
    include_original->SetValue(true);
    quote_text->SetValue(true);
    delete_reply->SetValue(false);
  }
  // Comes after both branches because both set the box it depends on: quoting is offered only when
  // the original is included.
  quote_text->SetEnabled(include_original->Value());
}

void ParlecAutoReplyParametersWindow::Write()
{
  FilterAction& a = fRule.actions;
  a.autoreply_mode = (int8)reply_mode->CurrentSelection();
  a.autoreply_use_stationery = Flag(use_stationery);
  StoreStationery(&a.autoreply_stationery);
  a.autoreply_include = Flag(include_original);
  // Stored even while the box is disabled: with inclusion off and quoting checked the rule holds 0
  // and 1, so the quoting choice is not lost.
  a.autoreply_quote = Flag(quote_text);
  a.autoreply_delete_reply = Flag(delete_reply);
}

void ParlecAutoReplyParametersWindow::MessageReceived(BMessage* message)
{
  if (message->what == 'inor') {
    quote_text->SetEnabled(include_original->Value());
    return;
  }
  ParlecAutoParametersWindow::MessageReceived(message);
}

// --- Forward ---------------------------------------------------------------

ParlecAutoForwardParametersWindow::ParlecAutoForwardParametersWindow()
    : ParlecAutoParametersWindow(1, QVRect<int32>(200, 200, 500, 300),
                                 S(2600, "Auto-Forward Parameters"))
{
  set_receiver_test(kReceiverAutoForward, [](BWindow* window) {
    return dynamic_cast<ParlecAutoForwardParametersWindow*>(window) != nullptr;
  });
  auto* settings = new ParlecTitleGroup(S(2604, "Auto-Forward Settings"), 1);
  root->AddChild(settings, nullptr);
  ParlecGroup* people = Columns(2);
  settings->AddChild(people, nullptr);
  Recipients(people, &to, &cc, &bcc, address_buttons);
  settings->AddChild(new QVSeparator(nullptr, 0), nullptr);
  ParlecGroup* grid = Columns(2);
  settings->AddChild(grid, nullptr);
  AddStationery(grid, S(2605, "Use Stationery"), S(2606, "nothing…"), 'ussf');
  include_enclosures = new ParlecCheckBox(S(2607, "Include Enclosures"), 0, nullptr);
  grid->AddChild(include_enclosures, nullptr);
  // Fills the second column, so that the quote box starts a row of its own.
  grid->AddChild(Spacer(), nullptr);
  quote_message = new ParlecCheckBox(S(2608, "Quote Message"), 0, nullptr);
  grid->AddChild(quote_message, nullptr);
  grid->AddChild(Spacer(), nullptr);
  AddDeleteReply(settings, S(2609, "Delete reply after sending"));
  Finish(QVRect<int32>(0, 0, 300, 200));
}

void ParlecAutoForwardParametersWindow::mise_a_jour()
{
  const FilterAction& a = fRule.actions;
  LoadStationery(a.autoforward_use_stationery, a.autoforward_stationery);
  if (fHasRule) {
    quote_message->SetValue(a.autoforward_quote != 0);
    include_enclosures->SetValue(a.autoforward_include_enclosures != 0);
    ShowRecipients(to, cc, bcc, a.autoforward_to, a.autoforward_cc, a.autoforward_bcc);
    delete_reply->SetValue(a.autoforward_delete_reply != 0);
  } else {
    // Without a rule every control is still set, since an earlier rule's values may be showing:
    // enclosures are on, the other boxes off and the recipients empty.
    ClearStationery();
    quote_message->SetValue(false);
    include_enclosures->SetValue(true);
    for (FilterDestString* field : {to, cc, bcc})
      field->SetText("", true);
    delete_reply->SetValue(false);
  }
}

void ParlecAutoForwardParametersWindow::Write()
{
  FilterAction& a = fRule.actions;
  a.autoforward_use_stationery = Flag(use_stationery);
  a.autoforward_include_enclosures = Flag(include_enclosures);
  a.autoforward_quote = Flag(quote_message);
  a.autoforward_to = FieldText(to).c_str();
  a.autoforward_cc = FieldText(cc).c_str();
  a.autoforward_bcc = FieldText(bcc).c_str();
  a.autoforward_delete_reply = Flag(delete_reply);
  StoreStationery(&a.autoforward_stationery);
}

// Changes only the field shown. The rule copy gets the address when OK runs Write, so Cancel still
// drops it.
void ParlecAutoForwardParametersWindow::traitement_popup(BMessage* message)
{
  AddTo(to, cc, bcc, message);
}

void ParlecAutoForwardParametersWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'iads':
    case 'ifas':
    case 'igps': traitement_popup(message); break;
    default: ParlecAutoParametersWindow::MessageReceived(message); break;
  }
}

// --- Redirect --------------------------------------------------------------

ParlecAutoRedirectParametersWindow::ParlecAutoRedirectParametersWindow()
    : ParlecAutoParametersWindow(2, QVRect<int32>(200, 200, 500, 300),
                                 S(2700, "Auto-Redirect Parameters"))
{
  set_receiver_test(kReceiverAutoRedirect, [](BWindow* window) {
    return dynamic_cast<ParlecAutoRedirectParametersWindow*>(window) != nullptr;
  });
  auto* settings = new ParlecTitleGroup(S(2704, "Auto-Redirect Settings"), 1);
  root->AddChild(settings, nullptr);
  ParlecGroup* people = Columns(2);
  settings->AddChild(people, nullptr);
  Recipients(people, &to, &cc, &bcc, address_buttons);
  settings->AddChild(new QVSeparator(nullptr, 0), nullptr);
  ParlecGroup* grid = Columns(2);
  settings->AddChild(grid, nullptr);
  // Sends the same code as the reply window's box; the base class treats both stationery codes
  // alike and acts on the window's own controls.
  AddStationery(grid, S(2705, "Use Stationery"), S(2706, "nothing…"), 'ussr');
  AddDeleteReply(settings, S(2707, "Delete reply after sending"));
  Finish(QVRect<int32>(0, 0, 300, 200));
}

void ParlecAutoRedirectParametersWindow::mise_a_jour()
{
  // A redirect has no quoting or enclosure choice, so only stationery, recipients and deletion are
  // loaded.
  const FilterAction& a = fRule.actions;
  LoadStationery(a.autoredirect_use_stationery, a.autoredirect_stationery);
  if (fHasRule) {
    ShowRecipients(to, cc, bcc, a.autoredirect_to, a.autoredirect_cc, a.autoredirect_bcc);
    delete_reply->SetValue(a.autoredirect_delete_reply != 0);
  } else {
    ClearStationery();
    for (FilterDestString* field : {to, cc, bcc})
      field->SetText("", true);
    delete_reply->SetValue(false);
  }
}

void ParlecAutoRedirectParametersWindow::Write()
{
  FilterAction& a = fRule.actions;
  a.autoredirect_use_stationery = Flag(use_stationery);
  a.autoredirect_to = FieldText(to).c_str();
  a.autoredirect_cc = FieldText(cc).c_str();
  a.autoredirect_bcc = FieldText(bcc).c_str();
  a.autoredirect_delete_reply = Flag(delete_reply);
  StoreStationery(&a.autoredirect_stationery);
}

void ParlecAutoRedirectParametersWindow::traitement_popup(BMessage* message)
{
  AddTo(to, cc, bcc, message);
}

void ParlecAutoRedirectParametersWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    // The base class does not know the three address codes, so they must be caught before the rest
    // is passed on.
    case 'iads':
    case 'ifas':
    case 'igps': traitement_popup(message); break;
    default: ParlecAutoParametersWindow::MessageReceived(message); break;
  }
}
