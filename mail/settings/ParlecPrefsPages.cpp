// The preferences pages from Replying on: Replying, Forwarding, Return
// Receipts, Labels, Disk Space and Getting Attention, their value transfer
// and the rules that keep their dependent gadgets enabled.
#include <stdio.h>

#include <initializer_list>

#include "Message.h"
#include "ParlecPrefsMimeTypes.h"
#include "ParlecPrefsWindow.h"
#include "ParlecRefFilter.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVColorField.h"
#include "QVFilePanel.h"
#include "QVLocale.h"
#include "QVPopFile.h"
#include "QVRadioArea.h"
#include "QVSpinBox.h"
#include "QVString.h"

namespace {

// The alignment passed to each ParlecLabel of these pages. The window's own file keeps a copy of
// its own, because both sit in unnamed namespaces.
const int32 kLeft = 1;

// The number is looked up in the message catalogue and the text is the default that goes with it,
// so a call site shows the English wording beside its number.
const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

// Takes one cell of a column grid. The grids below are filled strictly in the order of AddChild,
// so a spacer added or left out moves every later gadget of that group into another column.
QVControl* Spacer() { return new QVControl(nullptr, 0); }

// The position of a label is the value that the load and store methods exchange with the settings,
// so labels may not be reordered without changing the meaning of stored files. Code 0 with a null
// target is used for menus on which no other gadget depends.
ParlecCycle* Cycle(uint32 code, BHandler* target, std::initializer_list<const char*> labels) {
  auto* cycle = new ParlecCycle(code, target);
  for (const char* label : labels) cycle->AddLabel(label);
  return cycle;
}

// A vertical radio area of wrapper items without messages.
QVRadioArea* RadioArea(uint32 code, BHandler* target, std::initializer_list<const char*> labels) {
  // Like the menus, the area works by index: the first label is value 0. The items themselves get
  // code 0 and no target; if a message is wanted, the area sends it.
  auto* area = new QVRadioArea(nullptr, 0);
  area->SetOrientation(1);
  // Areas without dependent gadgets pass 0 and are read only when the page is stored.
  if (code != 0) {
    area->SetMessage(code);
    area->SetTarget(target, nullptr);
  }
  for (const char* label : labels) area->AddChild(new ParlecRadioItem(label, 0, nullptr), nullptr);
  return area;
}

// Chooses the item of a stored index; other values leave the area alone.
void Choose(QVRadioArea* area, int32 index, int32 count) {
  // With count 2, a stored 0 or 1 is selected, while 2 or -1 changes nothing and the area keeps
  // the item it had.
  if (index >= 0 && index < count) area->SetValue(index);
}

int32 Whole(QVSpinBox* spin) { return int32(spin->Value()); }

// For the settings fields that are eight bits wide; Flag below does the same for the 32-bit ones.
// Both write exactly 0 or 1, so any other value read from a file is normalised at the next store.
int8 Flag8(ParlecCheckBox* box) { return int8(box->Value() ? 1 : 0); }
int32 Flag(ParlecCheckBox* box) { return box->Value() ? 1 : 0; }

// A phrases group: "Format" and the header cycle, then the phrase field.
ParlecTitleGroup* Phrases(ParlecTitleGroup* page, uint32 title, uint32 format,
                          ParlecCycle* cycle, ParlecLabeledString* phrase) {
  // The caller creates the cycle and the phrase field first and keeps the pointers, since loading,
  // storing and the message rules need them; here they are only placed.
  auto* group = new ParlecTitleGroup(
      S(title, "Phrases (%n name, %e email, %t dest address, %d date, %s subject)"), 1);
  // Three columns and six children make two rows: "Format", cycle, filler, then blank label,
  // phrase, filler.
  group->SetColumns(3);
  page->AddChild(group, nullptr);
  group->AddChild(new ParlecLabel(S(format, "Format"), kLeft), nullptr);
  cycle->SetWeight(QVPoint<int32>(1, 20));
  group->AddChild(cycle, nullptr);
  group->AddChild(Spacer(), nullptr);
  // A blank label holds the cell below "Format", which puts the phrase field in the same column as
  // the cycle above it.
  group->AddChild(new ParlecLabel(" ", kLeft), nullptr);
  group->AddChild(phrase, nullptr);
  group->AddChild(Spacer(), nullptr);
  return group;
}

// A check box and its companion field: the field follows the box; an
// unchecked box empties its field.
template <class Field>
void Companion(ParlecCheckBox* box, Field* field) {
  // A template, because the companions are file pop-ups on some rows and plain text fields on
  // others; the field type only has to offer SetEnabled and SetText. The emptied text is not
  // remembered: ticking the box again enables an empty field. As StoreLaterPages copies the field
  // as it stands, unticking a box and applying stores an empty text.
  bool on = box->Value();
  field->SetEnabled(on, true);
  if (!on) field->SetText("", true);
}

}  // namespace

// Replying: the header block above a reply, the reply-to-all question,
// adding the sender to an address book, closing the answered message and
// quoting.
void ParlecPrefsWindow::BuildReplying(ParlecTitleGroup* page) {
  // Index 0 is no headers, 1 complete and 2 customized. The phrase is used with index 2, so 'sehr'
  // makes the window recheck that on each change.
  reply_format = Cycle('sehr', this,
                       {S(2259, "No headers"), S(2260, "Complete headers"),
                        S(2261, "Customized headers")});
  reply_phrase = new ParlecLabeledString(S(2262, "Reply phrase"), "");
  Phrases(page, 2257, 2258, reply_format, reply_phrase);

  // The alert group lays its two parts side by side: the radio area on the left and a three-column
  // grid with the default action on the right.
  auto* alert = new ParlecTitleGroup(S(2263, "Reply to sender / Reply to all Alert"), 0);
  page->AddChild(alert, nullptr);
  // Value 0 is "Enabled" and 1 is "Disabled". The default action becomes available at 1, when the
  // question is no longer asked.
  reply_alert = RadioArea('rpla', this, {S(2264, "Enabled"), S(2265, "Disabled")});
  alert->AddChild(reply_alert, nullptr);
  auto* right = new ParlecGroup(1);
  right->SetColumns(3);
  alert->AddChild(right, nullptr);
  // One empty grid row, which moves "Default action" down beside the second radio item, the one
  // that makes it available.
  for (int i = 0; i < 3; i++) right->AddChild(Spacer(), nullptr);
  right->AddChild(new ParlecLabel(S(2266, "Default action"), kLeft), nullptr);
  // No message here: nothing depends on the default action, and its index is read when the
  // settings are stored.
  reply_default =
      Cycle(0, nullptr, {S(2267, "Reply to sender"), S(2268, "Reply to all recipients")});
  reply_default->SetWeight(QVPoint<int32>(1, 20));
  right->AddChild(reply_default, nullptr);
  right->AddChild(Spacer(), nullptr);

  auto* other = new ParlecTitleGroup(S(2269, "Other Options"), 1);
  other->SetColumns(3);
  page->AddChild(other, nullptr);
  // Its message 'ascm' enables or disables the address book picker next to it.
  add_sender = new ParlecCheckBox(S(2270, "Add sender address to contact manager"), 'ascm', this);
  reply_book = new ParlecAddressBookPicker();
  reply_book->SetWeight(QVPoint<int32>(1, 20));
  close_reply = new ParlecCheckBox(S(2271, "Close original message"), 0, nullptr);
  // The first link of a chain of three: the quote box needs this one ticked, and the box for empty
  // lines needs both. 'insm' and 'quor' below work the chain through.
  include_text = new ParlecCheckBox(S(2272, "Include original message text"), 'insm', this);
  quote_reply = new ParlecCheckBox(S(2273, "Quote message"), 'quor', this);
  quote_empty_reply = new ParlecCheckBox(S(2274, "Quote empty lines"), 0, nullptr);
  // Twelve gadgets in three columns give four rows: sender and book, closing, including the text,
  // and the two quote boxes.
  for (QVControl* gadget : std::initializer_list<QVControl*>{
           add_sender, reply_book, Spacer(), close_reply, Spacer(), Spacer(), include_text,
           Spacer(), Spacer(), quote_reply, quote_empty_reply, Spacer()})
    other->AddChild(gadget, nullptr);
  // The picker is filled before any settings are loaded, because LoadLaterPages chooses the stored
  // book by its path and can only find one that is already listed.
  reply_book->init();
  // Disabled until loading or 'ascm' says otherwise, matching the box beside it.
  reply_book->SetEnabled(false, false);
  page->AddChild(Spacer(), nullptr);
}

// Forwarding: the header block above a forwarded message and what travels
// with it.
void ParlecPrefsWindow::BuildForwarding(ParlecTitleGroup* page) {
  // The same three choices as for replies, with a message of its own so that each phrase field
  // follows its own menu.
  forward_format = Cycle('sehf', this,
                         {S(2277, "No headers"), S(2278, "Complete headers"),
                          S(2279, "Customized headers")});
  forward_phrase = new ParlecLabeledString(S(2280, "Forward phrase"), "");
  Phrases(page, 2275, 2276, forward_format, forward_phrase);

  auto* options = new ParlecTitleGroup(S(2281, "Forwarding Options"), 1);
  options->SetColumns(3);
  page->AddChild(options, nullptr);
  // No dependents, hence no message; the same goes for the enclosure, empty line and priority
  // boxes below.
  close_forward = new ParlecCheckBox(S(2282, "Close original message"), 0, nullptr);
  forward_enclosures = new ParlecCheckBox(S(2283, "Forward enclosures"), 0, nullptr);
  quote_forward = new ParlecCheckBox(S(2284, "Quote message"), 'quof', this);
  quote_empty_forward = new ParlecCheckBox(S(2285, "Quote empty lines"), 0, nullptr);
  keep_priority = new ParlecCheckBox(S(2286, "Retain priority"), 0, nullptr);
  // Nine gadgets, three rows of three: closing and enclosures, the two quote boxes, then priority.
  for (QVControl* gadget : std::initializer_list<QVControl*>{
           close_forward, forward_enclosures, Spacer(), quote_forward, quote_empty_forward,
           Spacer(), keep_priority, Spacer(), Spacer()})
    options->AddChild(gadget, nullptr);
  page->AddChild(Spacer(), nullptr);
}

// Return Receipts: how receipts are asked for and answered.
void ParlecPrefsWindow::BuildReceipts(ParlecTitleGroup* page) {
  auto* sending = new ParlecTitleGroup(S(2295, "Sending a return receipt"), 0);
  page->AddChild(sending, nullptr);
  // The stored value is the item's index: 0 for MDN, 1 for DSN, 2 for both. Nothing else on the
  // page follows it, so no message is asked for.
  receipt_sending = RadioArea(0, nullptr,
                              {S(2296, "Use Message Delivery Notification (MDN)"),
                               S(2297, "Use Delivery Status Notification (DSN)"),
                               S(2298, "Use both")});
  sending->AddChild(receipt_sending, nullptr);
  auto* receiving =
      new ParlecTitleGroup(S(2299, "Receiving a message containing a return receipt"), 0);
  page->AddChild(receiving, nullptr);
  // Stored as 0 for never, 1 for asking and 2 for answering automatically.
  receipt_receiving = RadioArea(0, nullptr,
                                {S(2300, "Never return a receipt"), S(2301, "Ask"),
                                 S(2302, "Automatically return receipt")});
  receiving->AddChild(receipt_receiving, nullptr);
  receiving->AddChild(Spacer(), nullptr);
  page->AddChild(Spacer(), nullptr);
}

// Labels: the names and colours of the ten message labels.
void ParlecPrefsWindow::BuildLabels(ParlecTitleGroup* page) {
  // Two columns, so each label is one row: its name field, then its colour.
  page->SetColumns(2);
  for (int32 i = 0; i < 10; i++) {
    char name[32];
    // The index is a single digit, so the longest default is "label 9", far below the 32 bytes.
    // LoadLaterPages later replaces these names with the stored ones.
    snprintf(name, sizeof name, "label %ld", long(i));
    label_name[i] = new ParlecLabeledString("", name);
    // Room for a name longer than the default one.
    label_name[i]->SetUserMinSize(QVPoint<int32>(180, 0));
    page->AddChild(label_name[i], nullptr);
    label_color[i] = new QVColorField(nullptr, 0);
    page->AddChild(label_color[i], nullptr);
  }
  // Two spacers, one for each column, close the grid with a complete row.
  page->AddChild(Spacer(), nullptr);
  page->AddChild(Spacer(), nullptr);
}

// Disk Space: emptying Deleted Mail, moving old sent mail, what goes with
// a deleted message; the newsgroup settings are kept but not shown.
void ParlecPrefsWindow::BuildDiskSpace(ParlecTitleGroup* page) {
  // Both day counts of this page, sent mail and newsgroups, share these limits, so neither can be
  // set to zero days.
  auto days = []() {
    auto* spin = new QVSpinBox(nullptr, 0);
    spin->SetMinValue(1);
    spin->SetMaxValue(9999);
    spin->SetWeight(QVPoint<int32>(1, 100));
    return spin;
  };
  auto* mail = new ParlecTitleGroup(S(2303, "Mail"), 1);
  page->AddChild(mail, nullptr);
  empty_trash = new ParlecCheckBox(S(2304, "Empty Deleted Mail folder when quitting"), 'emtr', this);
  mail->AddChild(empty_trash, nullptr);
  auto* indent = new ParlecGroup(0);
  mail->AddChild(indent, nullptr);
  // A fixed 30 wide spacer sets the question in from the left, below the box it depends on.
  indent->AddChild(new ParlecSpacer(QVPoint<int32>(30, 0), true), nullptr);
  ask_emptying = new ParlecCheckBox(S(2305, "Ask before emptying Deleted Mail folder"), 0, nullptr);
  indent->AddChild(ask_emptying, nullptr);
  auto* sent = new ParlecGroup(0);
  mail->AddChild(sent, nullptr);
  move_sent = new ParlecCheckBox(
      S(2306, "Move sent mail to Deleted Mail folder\nwhen older than"), 'dmms', this);
  sent->AddChild(move_sent, nullptr);
  move_sent_days = days();
  sent->AddChild(move_sent_days, nullptr);
  sent->AddChild(new ParlecLabel(S(2307, "days"), kLeft), nullptr);
  sent->AddChild(Spacer(), nullptr);

  // The group is built in full although it is hidden at the end: loading and storing go through
  // its gadgets, which carries the stored values through unchanged by the user.
  newsgroup_group = new ParlecTitleGroup(S(2308, "Newsgroup"), 0);
  page->AddChild(newsgroup_group, nullptr);
  // Value 0 keeps everything and 1 keeps the newer messages; the day count is enabled at 1.
  news_keep = RadioArea('dnke', this,
                        {S(2309, "Keep all messages"), S(2310, "Keep messages newer than")});
  newsgroup_group->AddChild(news_keep, nullptr);
  auto* grid = new ParlecGroup(1);
  grid->SetColumns(3);
  newsgroup_group->AddChild(grid, nullptr);
  // An empty first row again, so that the day count stands beside the second radio item.
  for (int i = 0; i < 3; i++) grid->AddChild(Spacer(), nullptr);
  news_days = days();
  grid->AddChild(news_days, nullptr);
  grid->AddChild(new ParlecLabel(S(2311, "days"), kLeft), nullptr);
  grid->AddChild(Spacer(), nullptr);
  // News retention is applied by the news loader; the group is not offered.
  newsgroup_group->Hide(true);

  auto* deleting = new ParlecTitleGroup(S(2312, "When deleting a message..."), 1);
  page->AddChild(deleting, nullptr);
  delete_file = new ParlecCheckBox(S(2313, "Delete attached files"), 0, nullptr);
  delete_addon = new ParlecCheckBox(S(2314, "Delete attached add-on generated files"), 0, nullptr);
  delete_forward = new ParlecCheckBox(S(2315, "Delete forwarded enclosures"), 0, nullptr);
  delete_redirect = new ParlecCheckBox(S(2316, "Delete redirected messages"), 0, nullptr);
  for (ParlecCheckBox* box : {delete_file, delete_addon, delete_forward, delete_redirect})
    deleting->AddChild(box, nullptr);
  page->AddChild(Spacer(), nullptr);
}

// Getting Attention: how new mail is announced, and the log window.
void ParlecPrefsWindow::BuildAttention(ParlecTitleGroup* page) {
  auto* notification = new ParlecTitleGroup(S(2317, "Mail Notification"), 1);
  notification->SetColumns(2);
  page->AddChild(notification, nullptr);
  // Each of the four boxes with a message owns the field to its right; the window answers the
  // message with Companion. The keyboard and Deskbar boxes have no field, so a spacer fills their
  // second cell.
  notify_picture = new ParlecCheckBox(S(2318, "Picture Alert"), 'nopi', this);
  picture_file = new QVPopFile(nullptr, 0);
  notify_sound = new ParlecCheckBox(S(2319, "Sound Alert"), 'noso', this);
  sound_file = new QVPopFile(nullptr, 0);
  notify_text = new ParlecCheckBox(S(2320, "Text Alert"), 'notx', this);
  alert_text = new QVString(nullptr, 0);
  notify_log = new ParlecCheckBox(S(2321, "Text Alert in Log Window"), 'notl', this);
  log_text = new QVString(nullptr, 0);
  notify_keyboard = new ParlecCheckBox(S(2322, "Keyboard Animation"), 0, nullptr);
  notify_deskbar = new ParlecCheckBox(S(2323, "Use the Deskbar"), 0, nullptr);
  for (QVControl* gadget : std::initializer_list<QVControl*>{
           notify_picture, picture_file, notify_sound, sound_file, notify_text, alert_text,
           notify_log, log_text, notify_keyboard, Spacer(), notify_deskbar, Spacer()})
    notification->AddChild(gadget, nullptr);

  auto* log = new ParlecTitleGroup(S(2324, "Log Window options"), 1);
  log->SetColumns(2);
  page->AddChild(log, nullptr);
  log_desactivate = new ParlecCheckBox(S(2325, "Desactivate window"), 0, nullptr);
  // The same pairing of box and field as in the notification group, with 'atrf' as its message.
  log_redirect = new ParlecCheckBox(S(2326, "Redirect log to file"), 'atrf', this);
  log_file = new QVPopFile(nullptr, 0);
  for (QVControl* gadget :
       std::initializer_list<QVControl*>{log_desactivate, Spacer(), log_redirect, log_file})
    log->AddChild(gadget, nullptr);
  page->AddChild(Spacer(), nullptr);

  // The paths and texts get room of their own.
  for (QVControl* field : std::initializer_list<QVControl*>{picture_file, sound_file, alert_text,
                                                            log_text, log_file})
    field->SetUserMinSize(QVPoint<int32>(220, 0));
  // The window owns both filters through unique pointers, while the panels receive plain pointers
  // in SetAttentionFilters. They must therefore stay alive for as long as a panel may use them.
  picture_filter = std::make_unique<ParlecRefFilter>("image/");
  sound_filter = std::make_unique<ParlecRefFilter>("audio/");
}

// Called from Show under the window's lock rather than while the page is built. A pop-up that has
// no panel to offer is skipped, and the next showing tries again.
void ParlecPrefsWindow::SetAttentionFilters() {
  if (QVFilePanel* panel = picture_file->FilePanel()) panel->SetRefFilter(picture_filter.get());
  if (QVFilePanel* panel = sound_file->FilePanel()) panel->SetRefFilter(sound_filter.get());
}

// Called by valeurs with the window and the settings both locked. Besides the values it sets each
// dependent gadget's enabled state itself, using the conditions that LaterPagesMessage applies to
// later clicks; a rule changed in one place has to change in the other.
void ParlecPrefsWindow::LoadLaterPages(Preferences* p) {
  // Replying, in the order that lets each enabled state follow the values
  // just set.
  reply_format->SetCurrentSelection(p->include_headers_reply);
  // Only index 2, customized headers, makes the phrase editable; the text is loaded either way so
  // that it is there when the user switches.
  reply_phrase->SetEnabled(p->include_headers_reply == 2);
  reply_phrase->SetText(p->reply_phrase.Text());
  include_text->SetValue(p->include_sender_message == 1);
  // Reads the box that was set one line earlier, which is why the order matters here.
  quote_reply->SetEnabled(include_text->Value());
  quote_reply->SetValue(p->quote_message == 1);
  quote_empty_reply->SetValue(p->quote_empty_lines == 1);
  // Both conditions count. With the text included and quoting on the box is enabled; with the text
  // left out it is disabled even if quoting is 1, yet its tick still shows the stored value.
  quote_empty_reply->SetEnabled(include_text->Value() && p->quote_message == 1);
  Choose(reply_alert, p->alert_reply_sender_all, 2);
  reply_default->SetEnabled(p->alert_reply_sender_all == 1, true);
  reply_default->SetCurrentSelection(int32(p->alert_reply_sender_all_default));
  add_sender->SetValue(p->add_sender_addressbook != 0);
  reply_book->SetEnabled(p->add_sender_addressbook == 1, true);
  // Works by path, so the choice survives a change in the order of the books. A path that is not
  // listed leaves the picker's current choice.
  reply_book->mark(p->add_sender_addressbook_ab.Text());
  close_reply->SetValue(p->close_original_message_reply != 0);

  // Forwarding.
  forward_format->SetCurrentSelection(p->include_headers_forward);
  forward_phrase->SetEnabled(p->include_headers_forward == 2);
  forward_phrase->SetText(p->forward_phrase.Text());
  forward_enclosures->SetValue(p->forward_enclosures == 1);
  keep_priority->SetValue(p->keep_priority == 1);
  quote_forward->SetValue(p->quote_message_forward == 1);
  quote_empty_forward->SetValue(p->quote_empty_lines_forward == 1);
  quote_empty_forward->SetEnabled(p->quote_message_forward == 1);
  close_forward->SetValue(p->close_original_message_forward != 0);

  // Return Receipts and Labels.
  Choose(receipt_sending, p->return_receipt_sending, 3);
  Choose(receipt_receiving, p->return_receipt_receiving_message, 3);
  // Ten slots, the same number that BuildLabels creates; the settings arrays are read by the same
  // index.
  for (int32 i = 0; i < 10; i++) {
    label_name[i]->SetText(p->color_label[i].Text());
    label_color[i]->SetColor(qv_color(p->color[i]), true, false);
  }

  // Disk Space.
  empty_trash->SetValue(p->empty_trash_quitting == 1);
  // The question about emptying makes sense only with automatic emptying on. Its tick is loaded
  // regardless, so switching the first box off and on does not lose it.
  ask_emptying->SetEnabled(p->empty_trash_quitting == 1);
  ask_emptying->SetValue(p->ask_confirmation_emptying == 1);
  move_sent->SetValue(p->diskspace_move_send_mail != 0);
  move_sent_days->SetValue(float(p->diskspace_move_send_mail_days));
  move_sent_days->SetEnabled(p->diskspace_move_send_mail != 0, true);
  // The hidden newsgroup group is loaded like the others, so that the next store writes back what
  // was read.
  Choose(news_keep, p->diskspace_newsgroup, 2);
  news_days->SetValue(float(p->diskspace_newsgroup_days));
  news_days->SetEnabled(p->diskspace_newsgroup == 1, true);
  delete_file->SetValue(p->diskspace_delete_file != 0);
  delete_addon->SetValue(p->diskspace_delete_addon != 0);
  delete_forward->SetValue(p->diskspace_delete_forward != 0);
  delete_redirect->SetValue(p->diskspace_delete_redirect != 0);

  // Getting Attention: a field shows its text only while its flag is on.
  auto pair = [](ParlecCheckBox* box, auto* field, int32 flag, const String& text, bool onlyOne) {
    // The box is ticked for a flag of exactly 1, while the text is shown for any flag other than
    // 0.
    box->SetValue(flag == 1);
    // The two forms differ for flags other than 0 and 1. With a flag of 2, the picture field
    // (onlyOne true) is disabled and the other fields are enabled; with 0 both forms disable the
    // field.
    field->SetEnabled(onlyOne ? flag == 1 : flag != 0, true);
    field->SetText(flag != 0 ? text.Text() : "", true);
  };
  pair(notify_picture, picture_file, p->notify_picture, p->notify_picture_file, true);
  pair(notify_sound, sound_file, p->notify_sound, p->notify_sound_file, false);
  pair(notify_text, alert_text, p->notify_text, p->notify_text_string, false);
  pair(notify_log, log_text, p->notify_text_log, p->notify_text_log_string, false);
  pair(log_redirect, log_file, p->attention_log_redirect, p->attention_log_redirect_file, false);
  notify_keyboard->SetValue(p->notify_keyboard == 1);
  notify_deskbar->SetValue(p->notify_deskbar == 1);
  log_desactivate->SetValue(p->attention_log_desactivate == 1);
}

// The reverse of LoadLaterPages, run by valeurs under the same locks. It fills the settings object
// in memory; writing the file is left to store_settings.
void ParlecPrefsWindow::StoreLaterPages(Preferences* p) {
  // Replying.
  p->include_sender_message = Flag(include_text);
  // Disabled boxes are stored too: a quote tick is kept while the text is left out, and returns
  // when it is included again.
  p->quote_message = Flag(quote_reply);
  p->quote_empty_lines = Flag(quote_empty_reply);
  p->close_original_message_reply = Flag(close_reply);
  p->reply_phrase = reply_phrase->Text();
  p->include_headers_reply = reply_format->CurrentSelection();
  p->add_sender_addressbook = Flag8(add_sender);
  // Fills the settings string directly; with no book chosen the string becomes empty.
  reply_book->current_addressbook(&p->add_sender_addressbook_ab);
  // Indices of two-entry choices, so the narrowing to eight bits loses nothing.
  p->alert_reply_sender_all = int8(reply_alert->Value(nullptr));
  p->alert_reply_sender_all_default = int8(reply_default->CurrentSelection());

  // Forwarding.
  p->close_original_message_forward = Flag(close_forward);
  p->forward_enclosures = Flag(forward_enclosures);
  p->quote_message_forward = Flag(quote_forward);
  p->quote_empty_lines_forward = Flag(quote_empty_forward);
  p->keep_priority = Flag(keep_priority);
  p->include_headers_forward = forward_format->CurrentSelection();
  p->forward_phrase = forward_phrase->Text();

  // Return Receipts and Labels.
  p->return_receipt_sending = receipt_sending->Value(nullptr);
  p->return_receipt_receiving_message = receipt_receiving->Value(nullptr);
  for (int32 i = 0; i < 10; i++) {
    p->color_label[i] = label_name[i]->Text();
    // The field holds a qv_color; the settings keep the platform's rgb_color, so it is converted
    // back.
    p->color[i] = label_color[i]->Color().RGBColor();
  }

  // Disk Space.
  p->empty_trash_quitting = Flag(empty_trash);
  p->ask_confirmation_emptying = Flag(ask_emptying);
  p->diskspace_move_send_mail = Flag(move_sent);
  // The number of days is stored even while its box is unticked, so the old count is still there
  // when the option is switched on again.
  p->diskspace_move_send_mail_days = Whole(move_sent_days);
  p->diskspace_newsgroup = news_keep->Value(nullptr);
  p->diskspace_newsgroup_days = Whole(news_days);
  p->diskspace_delete_file = Flag8(delete_file);
  p->diskspace_delete_addon = Flag8(delete_addon);
  p->diskspace_delete_forward = Flag8(delete_forward);
  p->diskspace_delete_redirect = Flag8(delete_redirect);

  // Getting Attention: the texts are stored whatever their boxes say.
  p->notify_picture = Flag(notify_picture);
  p->notify_picture_file = picture_file->Text();
  p->notify_sound = Flag(notify_sound);
  p->notify_sound_file = sound_file->Text();
  p->notify_text = Flag(notify_text);
  p->notify_text_string = alert_text->Text();
  p->notify_text_log = Flag(notify_log);
  p->notify_text_log_string = log_text->Text();
  p->notify_keyboard = Flag(notify_keyboard);
  p->notify_deskbar = Flag(notify_deskbar);
  p->attention_log_desactivate = Flag(log_desactivate);
  p->attention_log_redirect = Flag(log_redirect);
  p->attention_log_redirect_file = log_file->Text();

  // MimeTypes: the type shown goes into its record; the row stays current.
  gestion_mimetypes(current_mimetype, false);
}

// Answers true when the message was one of these pages' own. Anything else goes to
// MimeTypesMessage, and if that answers false too, MessageReceived hands the message to the base
// window. The codes are the ones given to the gadgets in the Build methods.
bool ParlecPrefsWindow::LaterPagesMessage(BMessage* message) {
  switch (message->what) {
    case 'sehr': reply_phrase->SetEnabled(reply_format->CurrentSelection() == 2); return true;
    // Value 1 is "Disabled", the state in which the default action has to be chosen in advance.
    case 'rpla': reply_default->SetEnabled(reply_alert->Value(nullptr) == 1, true); return true;
    case 'ascm': reply_book->SetEnabled(add_sender->Value(), true); return true;
    case 'insm':
      quote_reply->SetEnabled(include_text->Value());
      // With the text included, the last box also depends on the quote tick, so the decision is
      // left to the 'quor' case through the message queue. Without it the answer is already known
      // and the box is disabled at once.
      if (include_text->Value())
        PostMessage('quor');
      else
        quote_empty_reply->SetEnabled(false);
      return true;
    case 'quor':
      // Also posted by 'insm': with the text left out the quote boxes stay
      // disabled.
      quote_empty_reply->SetEnabled(include_text->Value() && quote_reply->Value());
      return true;
    // Sent when the address books have to be listed anew. init keeps the chosen book if it is
    // still there.
    case 'upab': reply_book->init(); return true;
    case 'sehf':
      forward_phrase->SetEnabled(forward_format->CurrentSelection() == 2);
      return true;
    case 'quof': quote_empty_forward->SetEnabled(quote_forward->Value()); return true;
    case 'emtr': ask_emptying->SetEnabled(empty_trash->Value()); return true;
    case 'dmms': move_sent_days->SetEnabled(move_sent->Value(), true); return true;
    case 'dnke': news_days->SetEnabled(news_keep->Value(nullptr) == 1, true); return true;
    // These five cases differ only in the pair they pass. Unlike the cases above, they also change
    // a value, since Companion empties the field of an unticked box.
    case 'nopi': Companion(notify_picture, picture_file); return true;
    case 'noso': Companion(notify_sound, sound_file); return true;
    case 'notx': Companion(notify_text, alert_text); return true;
    case 'notl': Companion(notify_log, log_text); return true;
    case 'atrf': Companion(log_redirect, log_file); return true;
    default: return MimeTypesMessage(message);
  }
}
