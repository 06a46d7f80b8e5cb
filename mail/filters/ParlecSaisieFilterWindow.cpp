/*
 * Builds the window in which one filter rule is made or edited, and moves the rule between the
 * controls and the filters list. A rule comes in as blank defaults, as a copy handed over by edit,
 * or as conditions drawn from chosen mails; fRule holds the window's own working copy. Clicks on
 * the action boxes reach Companion through MessageReceived, and the auto-reply, forward and
 * redirect settings come back from separate parameter windows. Accept gathers the controls and
 * conditions into fRule and commits it to liste_filtres, while Cancel drops it. A null fRule makes
 * valeurs show the defaults, so creating it too early changes what is displayed.
 */
#include "ParlecSaisieFilterWindow.h"

#include <string>
#include <vector>

#include "AppDefs.h"
#include "Message.h"
#include "ParlecAccounts.h"
#include "ParlecAutoParametersWindows.h"
#include "ParlecBroadcasts.h"
#include "ParlecFilterGenericView.h"
#include "ParlecFilterWindow.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecViewExpertMode.h"
#include "ParlecWidgets.h"
#include "ParlecWindow.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVFilePanel.h"
#include "QVLocale.h"
#include "QVPopFile.h"
#include "QVString.h"
#include "QVTabGroup.h"
#include "StorageDefs.h"

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

QVControl* Spacer() { return new QVControl(nullptr, 0); }

// A code of 0 makes a box without a target: its state is only read when the rule is accepted. Any
// other code is sent to the target on a click and ends in Companion, which needs a row for it.
ParlecCheckBox* Box(uint32 id, const char* text, uint32 code, BHandler* target)
{
  auto* box = new ParlecCheckBox(S(id, text), code, code != 0 ? target : nullptr);
  box->SetWeight(QVPoint<int32>(1, 100));
  return box;
}

ParlecGroup* Page(uint32 id, const char* text)
{
  auto* page = new ParlecGroup(S(id, text), 1);
  page->SetColumns(3);
  return page;
}

// One row of a three-column page: the box, its companion (or a spacer)
// and a spacer.
void Row(ParlecGroup* page, QVControl* box, QVControl* companion)
{
  // The page has three columns, so a row adds exactly three cells, with spacers for the empty
  // ones; one cell fewer would shift the rows after it.
  page->AddChild(box, nullptr);
  page->AddChild(companion != nullptr ? companion : Spacer(), nullptr);
  page->AddChild(Spacer(), nullptr);
}

QVString* Text()
{
  auto* text = new QVString(nullptr, 0);
  text->SetWeight(QVPoint<int32>(100, 100));
  return text;
}

QVPopFile* File(BRefFilter* filter = nullptr, const char* button = nullptr)
{
  auto* file = new FilterFileField(filter, button);
  file->SetWeight(QVPoint<int32>(100, 100));
  return file;
}

// The answer points into the string itself, so it holds only while that string lives unchanged. A
// string without text reads as "".
const char* Or(const String& text) { return text.Text() != nullptr ? text.Text() : ""; }

// Brings the box's value down to the 0 or 1 that the rule's int8 flags hold.
int8 Flag(ParlecCheckBox* box) { return box->Value() ? 1 : 0; }

// Copies the text, with null turned into "", since a std::string must not be made from a null
// pointer.
std::string TextOf(QVString* text) { return text->Text() != nullptr ? text->Text() : ""; }
std::string TextOf(QVPopFile* file) { return file->Text() != nullptr ? file->Text() : ""; }

}  // namespace

ParlecSaisieFilterWindow::ParlecSaisieFilterWindow(bool new_rule)
    : QVWindow(QVRect<int32>(50, 30, 650, 435), S(1210, "New Filter"), B_TITLED_WINDOW_LOOK,
               B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      fEditPosition(-1),
      fEditing(false),
      fParameters{nullptr, nullptr, nullptr},
      fImages("image/"),
      fSounds("audio/")
{
  // Tells how to recognise this class of window for kReceiverSaisieFilter; the cast gives null for
  // a window of another class.
  set_receiver_test(kReceiverSaisieFilter, [](BWindow* window) {
    return dynamic_cast<ParlecSaisieFilterWindow*>(window) != nullptr;
  });
  Build();
  Show();
  // Once shown, the window handles messages in its own thread, so the controls may only be touched
  // from here under its lock.
  if (!Lock())
    return;
  // The image and sound filters and the folder panel's button label reach
  // the file panels when they are first shown.
  if (new_rule) {
    archiver_folder->init();
    copier_folder->init();
    initialise_menu_label();
    expert->initialize();
    // Runs while fRule is still null, which is what brings up the defaults. The rule is made just
    // after it and takes its name from the field that was filled here.
    valeurs(true);
    fRule = std::make_unique<FilterDescription>(name_field->Text());
    // A new rule starts with one blank condition, so the expert view is given a line to edit.
    fRule->add_filter(Filter(0, 0, 0, ""));
    expert->set_filter(fRule.get());
    name_field->TextObject()->MakeFocus(true);
  }
  Unlock();
}

ParlecSaisieFilterWindow::~ParlecSaisieFilterWindow() {}

void ParlecSaisieFilterWindow::Build()
{
  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));

  auto* criteria = new ParlecTitleGroup(S(1213, "Filter criteria"), 0);
  root->AddChild(criteria, nullptr);
  expert = new ParlecViewExpertMode();
  criteria->AddChild(expert, nullptr);

  auto* actions = new ParlecTitleGroup(S(1214, "Filter Actions"), 0);
  root->AddChild(actions, nullptr);
  auto* tabs = new QVTabGroup(nullptr, 0);
  tabs->ForceSameMinSize(true);
  actions->AddChild(tabs, nullptr);

  ParlecGroup* archive = Page(1256, "Archive Mail");
  archiver_box = Box(1215, "File to", 'farc', this);
  archiver_folder = new ParlecFilterFolderMenu();
  archiver_folder->SetUserMinSize(QVPoint<int32>(250, 10));
  Row(archive, archiver_box, archiver_folder);
  archiver_log = Box(1216, "Display File to Log", 0, this);
  // Spacers on both sides put the log box in the middle column, under the folder menu it belongs
  // to.
  archive->AddChild(Spacer(), nullptr);
  archive->AddChild(archiver_log, nullptr);
  archive->AddChild(Spacer(), nullptr);
  copier_box = Box(1217, "Copy to", 'fcop', this);
  copier_folder = new ParlecFilterFolderMenu();
  copier_folder->SetUserMinSize(QVPoint<int32>(250, 10));
  Row(archive, copier_box, copier_folder);
  tabs->AddChild(archive, nullptr);

  ParlecGroup* attributes = Page(1257, "Set Attributes");
  status_box = Box(1218, "Set status", 'fsta', this);
  status_menu = new ParlecCycle(0, nullptr);
  // The rule stores the position in this menu, not the status itself; filter_action_status turns a
  // position into its status. Changing the order or number of entries would change what saved
  // rules mean.
  for (int32 i = 0; i < 8; i++)
    status_menu->AddLabel(ch_status(filter_action_status(i)));
  Row(attributes, status_box, status_menu);
  priority_box = Box(1219, "Set priority", 'fpri', this);
  priority_menu = new ParlecCycle(0, nullptr);
  for (int8 i = 0; i < 5; i++)
    priority_menu->AddLabel(ch_priority(i));
  Row(attributes, priority_box, priority_menu);
  label_box = Box(1220, "Set label", 'flab', this);
  label_menu = new ParlecCycle(0, nullptr);
  for (int32 i = 0; i < Preferences::kLabels; i++)
    label_menu->AddLabel(filter_label_entry(i).c_str());
  Row(attributes, label_box, label_menu);
  signature_box = Box(1221, "Set signature", 'fsig', this);
  signature_menu = new ParlecCycle(0, nullptr);
  Row(attributes, signature_box, signature_menu);
  account_box = Box(1222, "Set account", 'facc', this);
  account_menu = new ParlecCycle(0, nullptr);
  Row(attributes, account_box, account_menu);
  subject_box = Box(1223, "Set subject", 'fsub', this);
  subject_text = Text();
  Row(attributes, subject_box, subject_text);
  tabs->AddChild(attributes, nullptr);
  FillSignatures();
  FillAccounts();

  ParlecGroup* automatic = Page(1258, "Auto-Filters");
  reply_box = Box(1227, "Auto-reply", 'fare', this);
  reply_details = new ParlecButton(S(1228, "Details"), 'paar', this, true, true);
  Row(automatic, reply_box, reply_details);
  forward_box = Box(1229, "Auto-forward", 'fafo', this);
  forward_details = new ParlecButton(S(1230, "Details"), 'paaf', this, true, true);
  Row(automatic, forward_box, forward_details);
  redirect_box = Box(1231, "Auto-redirect", 'fard', this);
  redirect_details = new ParlecButton(S(1232, "Details"), 'paad', this, true, true);
  Row(automatic, redirect_box, redirect_details);
  tabs->AddChild(automatic, nullptr);

  ParlecGroup* alerts = Page(1259, "Alerts");
  picture_box = Box(1233, "Screen alert", 'fapi', this);
  // The image and sound filters are members of the window, not locals of Build, because the file
  // field gets a pointer to them and uses it after Build has returned.
  picture_file = File(&fImages);
  Row(alerts, picture_box, picture_file);
  sound_box = Box(1234, "Sound alert", 'faso', this);
  sound_file = File(&fSounds);
  Row(alerts, sound_box, sound_file);
  text_box = Box(1235, "Text alert", 'fatx', this);
  alert_text = Text();
  Row(alerts, text_box, alert_text);
  text_log_box = Box(1236, "Text alert in Log Window", 'fatl', this);
  alert_log_text = Text();
  Row(alerts, text_log_box, alert_log_text);
  tabs->AddChild(alerts, nullptr);

  ParlecGroup* misc = Page(1260, "Misc");
  execute_box = Box(1224, "Execute", 'fexe', this);
  execute_file = File();
  Row(misc, execute_box, execute_file);
  print_box = Box(1225, "Print", 0, this);
  Row(misc, print_box, nullptr);
  open_box = Box(1226, "Open", 0, this);
  Row(misc, open_box, nullptr);
  server_box = Box(1237, "Change Server Status", 'fsst', this);
  server_menu = new ParlecCycle(0, nullptr);
  for (int8 i = 0; i < 4; i++)
    server_menu->AddLabel(ch_server_status(i));
  server_menu->SetUserMinSize(QVPoint<int32>(150, 10));
  Row(misc, server_box, server_menu);
  add_sender_box = Box(1242, "Add sender to address book", 'asab', this);
  book_menu = new ParlecFilterBookMenu();
  book_menu->SetUserMinSize(QVPoint<int32>(150, 10));
  book_menu->init();
  book_menu->mark(0);
  Row(misc, add_sender_box, book_menu);
  remove_sender_box = Box(1243, "Remove sender from address book", 0, this);
  Row(misc, remove_sender_box, nullptr);
  deskbar_box = Box(1244, "Disallow mail to be read from deskbar", 0, this);
  Row(misc, deskbar_box, nullptr);
  save_box = Box(1245, "Save enclosures", 'fsav', this);
  save_folder = File(nullptr, S(1246, "Select Directory"));
  save_folder->SetNodeFlavors(B_DIRECTORY_NODE);
  Row(misc, save_box, save_folder);
  tabs->AddChild(misc, nullptr);

  auto* parameters = new ParlecTitleGroup(S(1247, "Filter parameters"), 1);
  parameters->SetColumns(3);
  root->AddChild(parameters, nullptr);
  stop_box = Box(1248, "Ignore subsequent filters after action applied", 0, this);
  unread_box = Box(1249, "Filter unread mail only", 0, this);
  incoming_box = Box(1250, "Incoming mail", 0, this);
  manual_box = Box(1251, "Manual", 0, this);
  outgoing_box = Box(1252, "Outgoing mail", 0, this);
  // Nine cells make three rows of three: stop and unread, incoming and manual, then outgoing
  // alone, each filled up with spacers.
  for (QVControl* cell : std::vector<QVControl*>{stop_box, unread_box, Spacer(), incoming_box,
                                                 manual_box, Spacer(), outgoing_box, Spacer(),
                                                 Spacer()})
    parameters->AddChild(cell, nullptr);

  auto* bottom = new ParlecGroup(0);
  root->AddChild(bottom, nullptr);
  bottom->AddChild(Spacer(), nullptr);
  name_field = new ParlecLabeledString(S(1253, "Filter Name"), "name");
  name_field->SetWeight(QVPoint<int32>(500, 100));
  bottom->AddChild(name_field, nullptr);
  cancel_button = new ParlecButton(S(2, "Cancel"), 'caad', this, true, true);
  ok_button = new ParlecButton(S(1, "OK"), 'okad', this, true, true);
  bottom->AddChild(cancel_button, nullptr);
  bottom->AddChild(ok_button, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 600, 300), "view");
  container->SetContent(root);
  AddChild(container);
}

// Empties the menu before filling it, so it can run again when 'upsi' tells that the signatures
// changed. Without a list the menu stays empty.
void ParlecSaisieFilterWindow::FillSignatures()
{
  signature_menu->ClearLabels();
  if (liste_signatures == nullptr)
    return;
  // Filled under the list's lock: the signature windows change it meanwhile.
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  // A position without a signature is skipped, so menu positions need not match positions in the
  // list. valeurs therefore saves and selects the signature by its name.
  for (int32 i = 0; i < count_signatures(); i++)
    if (SignatureData* one = get_signature(i))
      signature_menu->AddLabel(Or(one->nom));
}

void ParlecSaisieFilterWindow::FillAccounts()
{
  account_menu->ClearLabels();
  for (int32 i = 0; i < count_mail_account(); i++) {
    String name;
    // An account whose name can't be read gets no entry, so here too the position in the menu is
    // not the account's number, and the rule keeps the name.
    if (get_account_name(i, &name))
      account_menu->AddLabel(Or(name));
  }
}

// Rebuilds the label menu and goes back to its first entry, so code that loads a rule must call it
// before valeurs(true), which then selects the rule's label. It takes the lock itself; callers
// that hold it already are fine, since a looper's lock nests in the same thread.
void ParlecSaisieFilterWindow::initialise_menu_label()
{
  if (!Lock())
    return;
  label_menu->ClearLabels();
  for (int32 i = 0; i < Preferences::kLabels; i++)
    label_menu->AddLabel(filter_label_entry(i).c_str());
  label_menu->QVCycle::SetCurrentSelection(0);
  Unlock();
}

// Copies between the controls and fRule: to the controls when to_controls is true, into the rule
// otherwise. The conditions are not part of it; they go through the expert view's set_filter and
// get_filter. Reading into the rule does nothing when there is no rule, so Accept makes one first.
void ParlecSaisieFilterWindow::valeurs(bool to_controls)
{
  if (!to_controls) {
    if (fRule == nullptr)
      return;
    FilterDescription& r = *fRule;
    FilterAction& a = r.actions;
    r.nom = name_field->Text();
    r.stop = Flag(stop_box);
    r.incoming = Flag(incoming_box);
    r.outgoing = Flag(outgoing_box);
    r.manual = Flag(manual_box);
    r.unread = Flag(unread_box);
    a.archiver = Flag(archiver_box);
    a.archiver_l = Flag(archiver_log);
    String path;
    archiver_folder->current_folder(&path);
    // An empty path does not overwrite the folder the rule already has.
    if (path.Length() > 0)
      a.archiver_d = path;
    a.copier = Flag(copier_box);
    copier_folder->current_folder(&path);
    if (path.Length() > 0)
      a.copier_d = path;
    a.status = Flag(status_box);
    a.status_v = (int8)status_menu->CurrentSelection();
    a.priority = Flag(priority_box);
    a.priority_v = (int8)priority_menu->CurrentSelection();
    a.label = Flag(label_box);
    a.label_v = (int8)label_menu->CurrentSelection();
    a.signature = Flag(signature_box);
    // Saved as the entry's text, because its position changes when signatures are added or
    // removed. The account below is kept the same way.
    a.signature_v = cycle_text(signature_menu).c_str();
    a.account = Flag(account_box);
    a.account_v = cycle_text(account_menu).c_str();
    a.subject = Flag(subject_box);
    a.subject_v = TextOf(subject_text).c_str();
    a.al_pict = Flag(picture_box);
    a.al_snd = Flag(sound_box);
    a.al_txt = Flag(text_box);
    a.al_txt_log = Flag(text_log_box);
    // Only the on or off state of the three automatic actions is read here. Their parameters are
    // already in fRule, written there when kParametersWritten arrived.
    a.autoreply = Flag(reply_box);
    a.autoforward = Flag(forward_box);
    a.autoredirect = Flag(redirect_box);
    a.print = Flag(print_box);
    a.open = Flag(open_box);
    a.delete_server = Flag(server_box);
    a.delete_server_value = (int8)server_menu->CurrentSelection();
    a.executer = Flag(execute_box);
    // The text and file fields are blank while their box is off, so accepting a rule with the box
    // off also stores an empty value.
    a.executer_v = TextOf(execute_file).c_str();
    a.save_enclosures = Flag(save_box);
    a.save_enclosures_v = TextOf(save_folder).c_str();
    a.al_snd_v = TextOf(sound_file).c_str();
    a.al_pict_v = TextOf(picture_file).c_str();
    a.al_txt_v = TextOf(alert_text).c_str();
    a.al_txt_log_v = TextOf(alert_log_text).c_str();
    a.add_sender_addressbook = Flag(add_sender_box);
    String book;
    book_menu->current_addressbook(&book);
    a.add_sender_addressbook_v = book;
    a.remove_sender_addressbook = Flag(remove_sender_box);
    a.disallow_opened_deskbar = Flag(deskbar_box);
    return;
  }

  // With no rule the controls show a new rule's defaults.
  const FilterDescription defaults("New Filter");
  const FilterDescription& r = fRule != nullptr ? *fRule : defaults;
  const FilterAction& a = r.actions;
  // Some starting values differ from those a FilterDescription is made with: the "in" folder, the
  // log box ticked and priority position 2, the middle of the five entries. They apply only when
  // there is no rule.
  const bool fresh = fRule == nullptr;
  name_field->SetText(Or(r.nom));
  stop_box->SetValue(r.stop != 0);
  incoming_box->SetValue(r.incoming != 0);
  outgoing_box->SetValue(r.outgoing != 0);
  manual_box->SetValue(r.manual != 0);
  unread_box->SetValue(r.unread != 0);

  archiver_box->SetValue(a.archiver != 0);
  archiver_folder->mark(fresh ? "in" : Or(a.archiver_d));
  archiver_folder->SetEnabled(a.archiver != 0, true);
  archiver_log->SetValue(fresh ? true : a.archiver_l != 0);
  // The log box depends on the "File to" box and not on its own value, as it also does in
  // Companion.
  archiver_log->SetEnabled(a.archiver != 0);
  copier_box->SetValue(a.copier != 0);
  copier_folder->mark(fresh ? "in" : Or(a.copier_d));
  copier_folder->SetEnabled(a.copier != 0, true);

  // One box with a menu whose choice is stored as a position. The menu keeps showing that position
  // when the flag is 0 and is just disabled.
  struct Menu {
    ParlecCheckBox* box;
    int8 flag;
    ParlecCycle* menu;
    int8 position;
  } menus[] = {{status_box, a.status, status_menu, a.status_v},
               {priority_box, a.priority, priority_menu, fresh ? (int8)2 : a.priority_v},
               {label_box, a.label, label_menu, a.label_v},
               {server_box, a.delete_server, server_menu, a.delete_server_value}};
  for (const Menu& one : menus) {
    one.box->SetValue(one.flag != 0);
    one.menu->SetCurrentSelection(one.position);
    one.menu->SetEnabled(one.flag != 0, true);
  }
  signature_box->SetValue(a.signature != 0);
  account_box->SetValue(a.account != 0);
  if (fresh) {
    signature_menu->SetCurrentSelection(0);
    account_menu->SetCurrentSelection(0);
  } else {
    // Selected by name, matching the text that was saved from this menu.
    signature_menu->SetCurrentSelection(Or(a.signature_v));
    account_menu->SetCurrentSelection(Or(a.account_v));
  }
  signature_menu->SetEnabled(a.signature != 0, true);
  account_menu->SetEnabled(a.account != 0, true);

  // One box with a field to type in or a file field. Exactly one of text and file is set in each
  // row, and the loop takes file whenever text is null, so a row with neither would crash.
  struct Field {
    ParlecCheckBox* box;
    int8 flag;
    QVString* text;
    QVPopFile* file;
    const String* value;
  } fields[] = {{subject_box, a.subject, subject_text, nullptr, &a.subject_v},
                {text_box, a.al_txt, alert_text, nullptr, &a.al_txt_v},
                {text_log_box, a.al_txt_log, alert_log_text, nullptr, &a.al_txt_log_v},
                {picture_box, a.al_pict, nullptr, picture_file, &a.al_pict_v},
                {sound_box, a.al_snd, nullptr, sound_file, &a.al_snd_v},
                {execute_box, a.executer, nullptr, execute_file, &a.executer_v},
                {save_box, a.save_enclosures, nullptr, save_folder, &a.save_enclosures_v}};
  for (const Field& one : fields) {
    // A value whose flag is 0 is not shown. A rule with subject 0 and subject_v "Hello" gives an
    // empty, disabled field, and accepting it then stores "" as the subject.
    const char* shown = one.flag != 0 ? Or(*one.value) : "";
    one.box->SetValue(one.flag != 0);
    QVControl* companion = one.text != nullptr ? static_cast<QVControl*>(one.text) : one.file;
    if (one.text != nullptr)
      one.text->SetText(shown, true);
    else
      one.file->SetText(shown, true);
    companion->SetEnabled(one.flag != 0, true);
  }

  // The button is enabled only with its box, so the parameters can be opened only for an action
  // that is switched on.
  struct Details {
    ParlecCheckBox* box;
    int8 flag;
    ParlecButton* button;
  } details[] = {{reply_box, a.autoreply, reply_details},
                 {forward_box, a.autoforward, forward_details},
                 {redirect_box, a.autoredirect, redirect_details}};
  for (const Details& one : details) {
    one.box->SetValue(one.flag != 0);
    one.button->SetEnabled(one.flag != 0, true);
  }
  print_box->SetValue(a.print != 0);
  open_box->SetValue(a.open != 0);
  add_sender_box->SetValue(a.add_sender_addressbook != 0);
  if (fresh)
    book_menu->mark(0);
  else
    book_menu->mark(Or(a.add_sender_addressbook_v));
  book_menu->SetEnabled(a.add_sender_addressbook != 0, true);
  remove_sender_box->SetValue(a.remove_sender_addressbook != 0);
  deskbar_box->SetValue(a.disallow_opened_deskbar != 0);
}

// Brings the control beside a box in line with the box after a click. Turning "Set subject" off
// disables its field and empties it, and turning it on again gives an empty field; turning "Set
// status" off only disables the menu, which keeps its entry.
void ParlecSaisieFilterWindow::Companion(uint32 code)
{
  // The companion is enabled or disabled. The same control is named again as text or file when it
  // must also be emptied, since that call needs its real type.
  struct Link {
    uint32 code;
    ParlecCheckBox* box;
    QVControl* companion;
    QVString* text;
    QVPopFile* file;
  } links[] = {{'farc', archiver_box, archiver_folder, nullptr, nullptr},
               {'fcop', copier_box, copier_folder, nullptr, nullptr},
               {'fsta', status_box, status_menu, nullptr, nullptr},
               {'fpri', priority_box, priority_menu, nullptr, nullptr},
               {'flab', label_box, label_menu, nullptr, nullptr},
               {'fsig', signature_box, signature_menu, nullptr, nullptr},
               {'facc', account_box, account_menu, nullptr, nullptr},
               {'fsub', subject_box, subject_text, subject_text, nullptr},
               {'fare', reply_box, reply_details, nullptr, nullptr},
               {'fafo', forward_box, forward_details, nullptr, nullptr},
               {'fard', redirect_box, redirect_details, nullptr, nullptr},
               {'fapi', picture_box, picture_file, nullptr, picture_file},
               {'faso', sound_box, sound_file, nullptr, sound_file},
               {'fatx', text_box, alert_text, alert_text, nullptr},
               {'fatl', text_log_box, alert_log_text, alert_log_text, nullptr},
               {'fexe', execute_box, execute_file, nullptr, execute_file},
               {'fsav', save_box, save_folder, nullptr, save_folder},
               {'fsst', server_box, server_menu, nullptr, nullptr},
               {'asab', add_sender_box, book_menu, nullptr, nullptr}};
  for (const Link& one : links) {
    if (one.code != code)
      continue;
    const bool on = one.box->Value();
    one.companion->SetEnabled(on, true);
    // The log box is a second companion of "File to", which the table has no place for.
    if (code == 'farc')
      archiver_log->SetEnabled(on);
    if (!on && one.text != nullptr)
      one.text->SetText("", true);
    if (!on && one.file != nullptr)
      one.file->SetText("", true);
    return;
  }
}

// Opens the parameter window of kind 0 reply, 1 forward or 2 redirect. The numbers index
// fParameters and fParameterMessengers and are the range accepted with kParametersWritten, so they
// must stay the same in all these places.
void ParlecSaisieFilterWindow::Details(int32 kind)
{
  if (fParameters[kind] == nullptr) {
    switch (kind) {
      case 0: fParameters[kind] = new ParlecAutoReplyParametersWindow(); break;
      case 1: fParameters[kind] = new ParlecAutoForwardParametersWindow(); break;
      default: fParameters[kind] = new ParlecAutoRedirectParametersWindow(); break;
    }
    // Kept beside the pointer because a pointer can't tell whether its window still exists;
    // QuitRequested asks the messenger before it touches the window.
    fParameterMessengers[kind] = BMessenger(fParameters[kind]);
  }
  // Given anew at each opening, since fRule may be another rule than last time. The messenger is
  // the parameter window's way back to this one.
  fParameters[kind]->set_rule(fRule.get(), BMessenger(this));
  fParameters[kind]->Show();
}

// Checks the name, gathers the rule, commits it and closes the window. The checks come before
// anything is written, so a refused name leaves the rule and the list as they were and the window
// open.
void ParlecSaisieFilterWindow::Accept()
{
  const std::string name = name_field->Text() != nullptr ? name_field->Text() : "";
  if (name.empty()) {
    (new QVAlert(S(1255, "The filter has no name"), "OK", nullptr, nullptr, nullptr, this))->Go();
    return;
  }
  // The identity lets an edited rule keep its own name: only a rule with another identity and the
  // same name counts as a duplicate.
  const uint64 own = fRule != nullptr ? fRule->identity : 0;
  if (liste_filtres != nullptr) {
    for (const FilterRule& other : liste_filtres->Snapshot()) {
      if (other->identity != own && other->nom == name.c_str()) {
        (new QVAlert(S(1254, "The filter already exists"), "OK", nullptr, nullptr, nullptr, this))
            ->Go();
        return;
      }
    }
  }
  // Needed before valeurs(false), which would return at once without a rule, and before the
  // conditions and the commit, which both use it.
  if (fRule == nullptr)
    fRule = std::make_unique<FilterDescription>(name.c_str());
  // The controls and then the conditions must be in the rule before Commit hands it to the list.
  valeurs(false);
  expert->get_filter(fRule.get());
  if (liste_filtres != nullptr) {
    liste_filtres->Commit(*fRule);
    // Looked up by identity after the commit, so it is the rule's place in the list as it now
    // stands, whatever position edit was given.
    fEditPosition = liste_filtres->IndexOf(fRule->identity);
  }
  fEditing = true;
  // The cast also gives null when no filter window is open, and then there is nothing to refresh.
  if (auto* filters = dynamic_cast<ParlecFilterWindow*>(fenetre_filtres))
    filters->mise_a_jour();
  // Dropped before the quit message is handled, so parameters still arriving from a parameter
  // window find no rule and are ignored.
  fRule.reset();
  PostMessage(B_QUIT_REQUESTED);
}

void ParlecSaisieFilterWindow::Cancel()
{
  // fRule is this window's own copy, so dropping it leaves the list untouched.
  fRule.reset();
  PostMessage(B_QUIT_REQUESTED);
}

// Hands a rule to the window from any thread. The rule waits in fPending under its own mutex, and
// only the position travels in the 'mfil' message; Load picks the rule up in the window's thread,
// where the controls may be changed.
void ParlecSaisieFilterWindow::edit(FilterRule rule, int32 position)
{
  {
    std::lock_guard<std::mutex> hold(fPendingLock);
    fPending = std::move(rule);
  }
  BMessage message('mfil');
  message.AddInt32("pointeur_int32", position);
  PostMessage(&message);
}

void ParlecSaisieFilterWindow::Load()
{
  FilterRule rule;
  {
    std::lock_guard<std::mutex> hold(fPendingLock);
    // Taken out under the mutex, which is let go before the slow work on the controls. If edit was
    // called twice before the first 'mfil' was handled, the first message loads the second rule
    // and the second finds nothing and returns below.
    rule = std::move(fPending);
    fPending.reset();
  }
  if (rule == nullptr)
    return;
  // The menus are rebuilt before valeurs(true), because the rule's folders and label can only be
  // marked in menus that are already filled.
  archiver_folder->init();
  copier_folder->init();
  initialise_menu_label();
  // A copy, so that changes stay in this window until Accept commits them.
  fRule = std::make_unique<FilterDescription>(*rule);
  fEditing = true;
  valeurs(true);
  expert->set_filter(fRule.get());
  SetTitle(S(1211, "Edit Filter"));
  name_field->TextObject()->MakeFocus(true);
}

// Starts a new rule from the mails described in the message, with "contains" conditions for the
// subject, the sender and the recipients. The actions start from the defaults.
void ParlecSaisieFilterWindow::FromMail(BMessage* message)
{
  archiver_folder->init();
  copier_folder->init();
  initialise_menu_label();
  fEditing = false;
  fEditPosition = -1;
  expert->initialize();
  // Without a rule valeurs(true) shows the defaults, even when the window was editing another rule
  // before.
  fRule.reset();
  valeurs(true);
  const char* title = S(1212, "Filter from mail list");
  SetTitle(title);

  FilterDescription made(title);
  // A subject or sender shared by every mail gives one condition; mails
  // that differ give none.
  auto common = [message](const char* key) {
    const char* first = nullptr;
    const char* value = nullptr;
    for (int32 i = 0; message->FindString(key, i, &value) == B_OK; i++) {
      if (i == 0)
        first = value;
      else if (std::string(value) != first)
        return std::string();
    }
    return std::string(first != nullptr ? first : "");
  };
  const std::string subject = common("subject");
  if (!subject.empty())
    made.add_filter(kFilterSubject, kTestContains, 0, subject.c_str());
  const std::string from = common("from");
  if (!from.empty())
    made.add_filter(kFilterFrom, kTestContains, 0, from.c_str());
  // Recipients are not compared as the subject and sender are: each "to" or "cc" string adds its
  // own condition, repeated ones included.
  for (const char* key : {"to", "cc"}) {
    const char* value = nullptr;
    for (int32 i = 0; message->FindString(key, i, &value) == B_OK; i++)
      made.add_filter(key[0] == 't' ? kFilterTo : kFilterCc, kTestContains, 0, value);
  }
  expert->set_filter(&made);
  // This rule holds only the name; the conditions were shown in the expert view, and Accept reads
  // them from there with get_filter.
  fRule = std::make_unique<FilterDescription>(name_field->Text());
  name_field->TextObject()->MakeFocus(true);
}

void ParlecSaisieFilterWindow::MessageReceived(BMessage* message)
{
  parlec_hand_cursor();
  switch (message->what) {
    case 'farc':
    case 'fcop':
    case 'fsta':
    case 'fpri':
    case 'flab':
    case 'fsig':
    case 'facc':
    case 'fsub':
    case 'fare':
    case 'fafo':
    case 'fard':
    case 'fapi':
    case 'faso':
    case 'fatx':
    case 'fatl':
    case 'fexe':
    case 'fsav':
    case 'fsst':
    case 'asab': Companion(message->what); break;
    case 'paar': Details(0); break;
    case 'paaf': Details(1); break;
    case 'paad': Details(2); break;
    case kParametersWritten: {
      int32 kind = -1;
      // Parameters without a rule to go into, or with a kind outside 0 to 2, are dropped.
      if (fRule == nullptr || message->FindInt32("kind", &kind) != B_OK || kind < 0 || kind > 2)
        break;
      // The message is read into a separate FilterAction, so the rule's other actions are not
      // loaded from it; the kind then tells which parameters to copy over.
      FilterAction written;
      written.charge(message);
      copy_auto_parameters(kind, written, &fRule->actions);
      break;
    }
    case 'okad': Accept(); break;
    case 'caad': Cancel(); break;
    case 'mfil': {
      // Stays -1, the value for no position, when the message carries none.
      int32 position = -1;
      message->FindInt32("pointeur_int32", &position);
      fEditPosition = position;
      Load();
      break;
    }
    case 'mkfi': FromMail(message); break;
    case 'upac':
      FillAccounts();
      account_menu->QVCycle::SetCurrentSelection(0);
      break;
    case 'upsi':
      FillSignatures();
      signature_menu->QVCycle::SetCurrentSelection(0);
      break;
    case 'upla': initialise_menu_label(); break;
    case 'upab': book_menu->init(); break;
    default: QVWindow::MessageReceived(message); break;
  }
}

// Closes the parameter windows along with this one, since they were given a pointer to fRule, and
// only then frees the rule.
bool ParlecSaisieFilterWindow::QuitRequested()
{
  // A parameter window the application's quit closed already is only
  // forgotten.
  for (int32 kind = 0; kind < 3; kind++) {
    ParlecAutoParametersWindow* window = fParameters[kind];
    // The order matters: the messenger is asked first because the pointer may be to a window
    // already gone, and Quit must be called with the window locked. Quit also ends the lock, so no
    // Unlock follows.
    if (window != nullptr && fParameterMessengers[kind].IsValid() && window->Lock())
      window->Quit();
    fParameters[kind] = nullptr;
  }
  fRule.reset();
  return true;
}
