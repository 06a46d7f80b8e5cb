// A composer filled from a message file: a reopened draft or sent message,
// a reply or news follow-up, a forward with its attachments, a redirect;
// then a stationery laid over it; and the composer's own enclosure tabs.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AddressBookLock.h"
#include "AdressesList.h"
#include "Entry.h"
#include "List.h"
#include "Message.h"
#include "ParlecAccounts.h"
#include "ParlecAddOn.h"
#include "ParlecAddress.h"
#include "ParlecAddressBookStart.h"
#include "ParlecDestString.h"
#include "ParlecEnclosureStringItem.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMailCodes.h"
#include "ParlecMimeTypesList.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecTempFiles.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "ParlecWriterFill.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "Path.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"

namespace {

// The entries of a recipient list, freed from the list.
std::vector<std::string> Take(BList* list)
{
  // The list owns heap-allocated String pointers. Each is copied into a std::string with its
  // stated length and deleted here, so callers hold plain values and must not touch the old items.
  std::vector<std::string> entries;
  for (int32 i = 0; i < list->CountItems(); i++) {
    auto* entry = static_cast<String*>(list->ItemAt(i));
    entries.emplace_back(entry->Text(), entry->Length());
    delete entry;
  }
  // BList does not free its items, so the pointers just deleted have to be dropped by hand. The
  // emptied list can then be handed to the next getter, as ReopenMail does six times with one
  // list.
  list->MakeEmpty();
  return entries;
}

// Adds the entries to the field and leaves the list empty in both cases. Without a field the
// entries are still taken, otherwise they would leak and turn up in the next field filled from the
// same list.
void AddAll(ParlecDestString* field, BList* list, bool use_book)
{
  if (field == nullptr) {
    Take(list);
    return;
  }
  for (const std::string& entry : Take(list))
    field->AddEntry(entry.c_str(), use_book);
}

// The "%s <%s>" of an account's name and reply address when both are set.
String DefaultReplyTo(const String& name, const String& address)
{
  // With name N and address A the result is "N <A>". If one of them is missing the result is
  // empty, and RestoreReplyTo then finds any non-empty Reply-To different from the default and
  // shows it.
  if (name.Length() == 0 || address.Length() == 0)
    return String();
  return name + " <" + address + ">";
}

// The label of the selected entry of a pop-up, "" without one.
String Selected(ParlecCycle* cycle)
{
  char label[512] = "";
  if (cycle != nullptr && cycle->CurrentSelection() >= 0)
    cycle->GetLabel(cycle->CurrentSelection(), label);
  return String(label);
}

// A null pop-up or an empty label leaves the current selection alone, so callers can pass on
// whatever the message gave them.
void SelectLabel(ParlecCycle* cycle, const String& label)
{
  if (cycle != nullptr && label.Length() > 0)
    cycle->SetCurrentSelection(label.Text());
}

// Takes a pointer to a member, so one null check serves every option read this way. Without
// preferences an option reads as 0, which the callers treat as off.
int32 Preference(int32 (Preferences::*field))
{
  return preferences != nullptr ? preferences->*field : 0;
}

// The answer to "reply to sender or all": 0 cancel, 1 sender, 2 all.
int32 AskSenderOrAll(ParlecWriter_Window* window, signed char reply_all, bool news)
{
  // The question is put when the preference is 0 or no preferences are loaded. The button order
  // matters, because Go() returns the button's index and callers read it as 0 cancel, 1 sender, 2
  // all.
  if (preferences == nullptr || preferences->alert_reply_sender_all == 0) {
    auto* alert = new QVAlert(qv_locale_string(2051, "Reply to sender or all recipients?"),
                              qv_locale_string(2, "Cancel"), qv_locale_string(2052, "Sender"),
                              qv_locale_string(2053, "All recipients"), nullptr, window);
    return alert->Go();
  }
  // No question from here on: reply_all decides. 0 gives the sender and 1 gives all; another
  // value, say 2, cancels a mail reply but means all for a news follow-up.
  if (reply_all == 0)
    return 1;
  if (reply_all == 1 || news)
    return 2;
  return 0;
}

// The font for the view's encoding on the whole text, not only on what is
// typed next.
void WholeFont(ParlecTextView* view)
{
  // The font change works through the selection, so the user's selection is saved, widened to the
  // whole text and put back afterwards.
  int32 start = 0, end = 0;
  view->GetSelection(&start, &end);
  view->Select(0, view->TextLength());
  view->change_font();
  view->Select(start, end);
}

}  // namespace

namespace parlec_fill {

// The steps of a filling that read the message; the window's members are
// public, so each step works on it directly.
struct Filler {
  // Both pointers are borrowed. affiche_message owns the mail and builds the Filler on its stack
  // for a single filling, so a Filler must not be kept beyond that call.
  ParlecWriter_Window* w;
  ParlecMail* mail;

  // The title is read back from the field rather than taken from the argument, so the two agree
  // even if the field alters the text.
  void SetSubject(const String& subject)
  {
    w->subject_field->SetText(subject.Text(), false);
    w->SetTitle(w->subject_field->Text());
  }

  // Used by replies and follow-ups. The original's message id becomes in_reply_to, and both
  // threading strings are cleared first so that a getter that finds nothing leaves no value from
  // before.
  void ThreadAndPriority()
  {
    String subject;
    mail->get_subject(&subject);
    SetSubject(parlec_prefixed_subject(subject.Text(), "Re:"));
    w->references = "";
    mail->get_references(&w->references);
    w->in_reply_to = "";
    mail->get_message_id(&w->in_reply_to);
    KeptPriority();
  }

  // Priority 2 is the default and also the fallback: a priority read from the message survives
  // only when keep_priority is on. A message with priority 4 gives 4 with the option on and 2 with
  // it off.
  void KeptPriority()
  {
    int8 priority = 2;
    if (!mail->get_priority(&priority) || Preference(&Preferences::keep_priority) == 0)
      priority = 2;
    w->priority_cycle->SetCurrentSelection(int32(priority));
  }

  // Selects the original's account in `cycle` when it names one.
  void KeptAccount(ParlecCycle* cycle)
  {
    String account;
    if (mail->get_account(&account))
      SelectLabel(cycle, account);
  }

  // The address a reply goes to: Reply-To, else From; bare, or with the
  // display name it came with.
  String ReplyAddress(bool bare)
  {
    String address;
    // An empty Reply-To counts as none. The string is cleared before From is read, so a failing
    // get_from yields an empty address, which callers test by length.
    if (!mail->get_reply_to(&address, bare) || address.Length() == 0) {
      address = "";
      mail->get_from(&address, bare);
    }
    return address;
  }

  // The user's own address for the message's account: a mail account's
  // reply address or e-mail, or for a follow-up the news account's.
  String OwnAddress(bool news)
  {
    // Stays empty when the message names no account; CopyRecipients then has no own address to
    // leave out.
    String account, own;
    mail->get_account(&account);
    if (account.Length() == 0)
      return own;
    if (news) {
      get_news_reply_to(account.Text(), &own);
      if (own.Length() == 0)
        if (ParlecNewsAccountData* data = get_news_account(account.Text()))
          own = data->email;
      return own;
    }
    get_reply_to(account.Text(), &own);
    if (own.Length() == 0)
      get_email(account.Text(), &own);
    return own;
  }

  // Copies To and Cc of the original, leaving out the user and whoever the
  // reply already goes to.
  void CopyRecipients(const String& reply_address, bool news)
  {
    // Example: the user is A, the reply goes to B, and the original's To lists A, B and C.
    // left_out holds A and B, so only C reaches the To field.
    std::vector<std::string> left_out;
    String own = OwnAddress(news);
    if (own.Length() > 0)
      left_out.emplace_back(own.Text());
    BList list;
    // With fewer than two Reply-To addresses the one reply address is enough. With several, the
    // whole list is fetched, so that none of them is copied in from To or Cc as well.
    if (mail->compte_reply_to() < 2) {
      left_out.emplace_back(reply_address.Text());
    } else {
      mail->get_reply_to(&list, false, true);
      for (const std::string& entry : Take(&list))
        left_out.push_back(entry);
    }
    // Each recipient keeps its display name; the bare addresses decide who
    // is left out.
    auto copy = [&](ParlecDestString* field, bool to) {
      // The second argument picks the header, 1 for To and 2 for Cc. Take empties the shared list,
      // so the Cc pass does not see the To entries again.
      mail->get_named(&list, to ? 1 : 2);
      for (const std::string& entry : Take(&list)) {
        String bare(entry.c_str());
        bare.coupure_email();
        bool skip = false;
        for (const std::string& out : left_out)
          skip = skip || bare == out.c_str();
        if (!skip && field != nullptr)
          field->AddEntry(entry.c_str(), true);
      }
    };
    copy(w->to_field, true);
    copy(w->cc_field, false);
  }

  // Returns false only when the choice is to cancel. Subject, threading, priority and account are
  // already set by then, so the caller has to give up the composer's filling rather than go on.
  bool MailReply(signed char reply_all)
  {
    ThreadAndPriority();
    KeptAccount(w->mail_account_cycle);
    // The bare form is needed for comparing in CopyRecipients; the form with the display name is
    // fetched separately when the entry is added to To.
    String address = ReplyAddress(true);
    int32 choice = 1;
    // The choice matters only if someone else received the message: two or more in To, or one in
    // Cc. Otherwise 1, the sender, stands without asking.
    if (mail->compte_to() > 1 || mail->compte_cc() >= 1)
      choice = AskSenderOrAll(w, reply_all, false);
    if (choice == 0)
      return false;
    if (choice == 2)
      CopyRecipients(address, false);
    if (address.Length() > 0)
      w->to_field->AddEntry(ReplyAddress(false).Text(), true);
    if (preferences != nullptr && preferences->add_sender_addressbook != 0)
      AddSenderToAddressBook();
    return true;
  }

  // The groups are the main destination here, so a single To or Cc recipient is enough to ask,
  // where MailReply needs a second To. Only answer 2 puts addresses into To and Cc.
  bool NewsFollowUp(signed char reply_all)
  {
    ThreadAndPriority();
    KeptAccount(w->news_account_cycle);
    String address = ReplyAddress(true);
    String groups;
    if (mail->get_newsgroup(&groups) && groups.Length() > 0)
      w->newsgroups_field->SetText(groups.Text(), false);
    String followup;
    if (mail->get_followup(&followup) && followup.Length() > 0)
      w->followup_field->SetText(followup.Text(), false);
    if (mail->compte_to() >= 1 || mail->compte_cc() >= 1) {
      int32 choice = AskSenderOrAll(w, reply_all, true);
      if (choice == 0)
        return false;
      if (choice == 2)
        CopyRecipients(address, true);
    }
    return true;
  }

  // A contact for each sender address the contact index lacks.
  void AddSenderToAddressBook()
  {
    String from, name, email;
    mail->get_from(&from, false);
    from.coupure_addresse(&name, &email, false);
    // With fewer than two Reply-To addresses the contact comes from From, even where the reply
    // itself goes to a Reply-To address.
    if (mail->compte_reply_to() < 2) {
      Contact(name, email);
      return;
    }
    BList list;
    mail->get_reply_to(&list, false, true);
    for (const std::string& entry : Take(&list)) {
      String entry_name, entry_email;
      String(entry.c_str()).coupure_addresse(&entry_name, &entry_email, false);
      // An entry with the address already in hand keeps the name in hand. If From is "N <A>" and
      // the Reply-To list is A and "M <B>", the contacts are N with A, then M with B.
      if (entry_email != email) {
        email = entry_email;
        if (entry_name.Length() > 0)
          name = entry_name;
      }
      Contact(name, email);
    }
  }

  // Reads preferences without a null check, so it may only be reached as MailReply does it, after
  // testing the pointer. An empty address makes no contact.
  void Contact(String name, const String& email)
  {
    if (email.Length() == 0)
      return;
    // The lock is held until the method returns, so the lookup and the addition are one step and
    // no other holder of the lock can add the same address in between. The list pointer is tested
    // under it too.
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    if (liste_adresse == nullptr)
      return;
    int32 index = 0;
    // -1 means the address was not found; any other result means a contact exists and nothing is
    // added.
    if (liste_adresse->recherche_email(email.Text(), &index, true) != -1)
      return;
    String book = preferences->add_sender_addressbook_ab;
    if (book.Length() == 0)
      book = kMainAddressBook;
    ParlecAddress person(name.Length() > 0 ? name.Text() : nullptr, book.Text());
    if (!person.Exists())
      return;
    // The address stands in for a missing name only now, after the constructor has been given null
    // in place of a name.
    if (name.Length() == 0)
      name = email;
    person.set_nickname(name.Text());
    person.set_name(name.Text());
    person.set_email(email.Text());
    parlec_addressbook_add(person.GetRef(), book.Text());
  }

  // Unlike a reply, a forward leaves references and in_reply_to alone, so it is not threaded under
  // the original.
  void ForwardFields()
  {
    String subject;
    mail->get_subject(&subject);
    SetSubject(parlec_prefixed_subject(subject.Text(), "Fwd:"));
    KeptAccount(w->mail_account_cycle);
    KeptPriority();
  }

  // Each attachment of the original, written into the attachments folder
  // under its name and a time stamp, as a forwarded row.
  void ForwardAttachments()
  {
    // Without a usable attachments folder the forward goes on with its text alone. Inside the loop
    // a failure likewise skips just that attachment.
    if (dossier_enclosures.InitCheck() != B_OK)
      return;
    entry_ref folder;
    if (BEntry(dossier_enclosures.VirtualPath().c_str()).GetRef(&folder) != B_OK)
      return;
    const int32 count = mail->compte_mail_enclosures();
    for (int32 i = 0; i < count; i++) {
      String name, type;
      int64 size = 0;
      if (!mail->get_mail_enclosures(&name, &type, &size, i))
        continue;
      // The clock is read anew for each attachment. Its high and low 32 bits are printed in hex,
      // each padded with blanks to eight places, so the stamp is 16 characters: a high half of 5
      // and a low half of 1 give seven blanks, 5, seven blanks, 1.
      const uint64 now = uint64(parlec_clock_usecs());
      char stamp[40];
      snprintf(stamp, sizeof stamp, "%8lx%8lx", (unsigned long)(now >> 32), (unsigned long)(now & 0xFFFFFFFFu));
      String path;
      if (!mail->extract_mail_enclosures(&folder, parlec_forward_name(name.Text(), stamp).Text(), &path, i))
        continue;
      entry_ref file;
      BEntry entry(path.Text());
      if (!entry.Exists() || entry.GetRef(&file) != B_OK)
        continue;
      BMessage inse('inse');
      inse.AddBool("forward", true);
      inse.AddRef("refs", &file);
      inse.AddInt8("select", 0);
      // A direct call, so the row is handled before the filling continues and before the caller
      // clears modified.
      w->enclosures_view->MessageReceived(&inse);
    }
  }

  // The last step for both kinds of reopened message. The subject goes in as it is, without the
  // prefix a reply or forward gets. The shared string is cleared between reads so that an earlier
  // header cannot pass the next length test.
  void CommonReopened()
  {
    String text;
    if (mail->get_newsgroup(&text) && text.Length() > 0)
      w->newsgroups_field->SetText(text.Text(), false);
    text = "";
    if (mail->get_followup(&text) && text.Length() > 0)
      w->followup_field->SetText(text.Text(), false);
    int8 priority;
    if (mail->get_priority(&priority))
      w->priority_cycle->SetCurrentSelection(int32(priority));
    text = "";
    if (mail->get_subject(&text) && text.Length() > 0)
      SetSubject(text);
  }

  // The message's Reply-To, unless it is the account's own default.
  void RestoreReplyTo(const String& account_default)
  {
    // If the account default is "N <A>", a message with that same Reply-To leaves the field
    // untouched, while "N <B>" is shown.
    String reply_to;
    if (mail->get_reply_to(&reply_to, false) && reply_to != account_default)
      w->reply_to_field->SetText(reply_to.Text(), false);
  }

  // One list serves all six headers because AddAll empties it each time. Groups are added with
  // use_book off, single addresses with it on.
  void ReopenMail()
  {
    BList list;
    mail->get_to(&list, true, false);
    AddAll(w->to_field, &list, true);
    mail->get_cc(&list, true, false);
    AddAll(w->cc_field, &list, true);
    mail->get_bcc(&list, true, false);
    AddAll(w->bcc_field, &list, true);
    mail->get_group_to(&list);
    AddAll(w->to_field, &list, false);
    mail->get_group_cc(&list);
    AddAll(w->cc_field, &list, false);
    mail->get_group_bcc(&list);
    AddAll(w->bcc_field, &list, false);
    int8 receipt;
    if (mail->get_return_receipt(&receipt))
      w->return_receipt_box->SetValue(receipt != 0);
    String account;
    if (mail->get_account(&account) && w->origin != PARLEC_ORIGIN_NEW)
      SelectLabel(w->mail_account_cycle, account);
    // Must follow the account selection above: the default Reply-To is built from the account now
    // showing in the pop-up, which need not be the message's own.
    if (w->mail_account_cycle->CurrentSelection() >= 0) {
      String selected = Selected(w->mail_account_cycle), name, address;
      get_name(selected.Text(), &name);
      get_reply_to(selected.Text(), &address);
      RestoreReplyTo(DefaultReplyTo(name, address));
    }
    CommonReopened();
  }

  void ReopenNews()
  {
    String account;
    if (mail->get_account(&account) && w->origin != PARLEC_ORIGIN_NEW)
      SelectLabel(w->news_account_cycle, account);
    // The Reply-To is restored only if the field is showing, so no value is set where the user
    // could not see it.
    if (w->news_account_cycle->CurrentSelection() >= 0 && !w->reply_to_field->IsHidden()) {
      String selected = Selected(w->news_account_cycle), name, address;
      get_news_name(selected.Text(), &name);
      get_news_reply_to(selected.Text(), &address);
      RestoreReplyTo(DefaultReplyTo(name, address));
    }
    CommonReopened();
  }

  // The search ignores case and finds the type inside a longer string, so parameters after it do
  // no harm. Without a structure the part counts as plain.
  bool EnrichedPart(int32 index)
  {
    BMessage* cache = mail->get_structure_pt();
    if (cache == nullptr)
      return false;
    ParlecMailBloc bloc;
    bloc.setup_bloc(cache, index);
    return strcasestr(bloc.content_type.Text(), "text/enriched") != nullptr;
  }

  // Mode 1 reopens, 2 replies and 3 forwards. Plain text goes into the view part by part, while
  // enriched text is gathered in `whole` and inserted at the end, since its markup has to be
  // parsed in one piece.
  void Body(int8 mode, long sel_start, long sel_end)
  {
    const bool reply = mode == 2, forward = mode == 3;
    const bool quoting = reply || forward;
    const int32 headers = reply     ? Preference(&Preferences::include_headers_reply)
                          : forward ? Preference(&Preferences::include_headers_forward)
                                    : 0;
    const bool include = Preference(&Preferences::include_sender_message) != 0;
    // A reply is quoted only if the original is included at all; a forward looks at its own
    // quoting option alone.
    const bool quote = reply ? include && Preference(&Preferences::quote_message) != 0
                             : forward && Preference(&Preferences::quote_message_forward) != 0;
    const bool quote_empty = reply ? Preference(&Preferences::quote_empty_lines) != 0
                                   : Preference(&Preferences::quote_empty_lines_forward) != 0;
    const int32 width = preferences != nullptr ? preferences->line_length : 72;
    ParlecWriterTextView* view = w->text_view;

    String phrase;
    if (headers == 2)
      w->genere_phrase(mail, reply ? 1 : 2, &phrase);
    uint32 charset;
    // Set before the phrase is inserted, so the phrase goes in under the message's encoding; each
    // part then sets its own.
    if (mail->get_encoding(&charset))
      view->charset = charset;
    const bool enriched = mail->is_enriched_text() >= 0;
    String whole = phrase;
    if (!enriched)
      view->Insert_bloc(phrase.Text());
    uint32 encoding = 0xFFFFFFFFu;
    const int32 count = mail->compte_content_bloc();
    for (int32 i = 0; i < count; i++) {
      String part;
      if (!mail->get_content_bloc(i, &part, &encoding, false))
        continue;
      view->charset = encoding;
      if (quoting) {
        // The order counts. The selection is cut first, while the offsets still fit the text as
        // read; markup goes next, so that cree_reply wraps and quotes without counting tags.
        parlec_keep_selection(&part, sel_start, sel_end);
        if (EnrichedPart(i))
          part.strip_enriched_text();
        if (quote)
          part.cree_reply(width, '>', true, quote_empty, int32(view->charset));
      }
      // With include_sender_message off, replies and forwards drop the text, but each part read
      // has already set the view's charset. A reopened message keeps its text regardless.
      if (!include && mode != 1)
        continue;
      // A line break separates parts but does not follow the last: three parts get two breaks, a
      // single part none.
      if (count >= 2 && i < count - 1)
        part += "\n";
      if (enriched)
        whole += part;
      else
        view->Insert_bloc(part.Text());
    }
    // The header block goes in front of what is already there. It never meets the phrase, which
    // needs the same option to be 2.
    if (headers == 1) {
      String block = parlec_header_block(mail);
      if (enriched)
        whole = block + whole;
      else
        view->Insert_bloc(block.Text(), 0);
    }
    WholeFont(view);
    if (enriched) {
      // Replies and forwards had their enriched markup stripped in the loop, so the text is
      // inserted as plain. The view was still without it when WholeFont ran above, hence the
      // second call. A reopened message is parsed to get its styles back.
      if (quoting) {
        view->Insert_bloc(whole.Text(), 0);
        WholeFont(view);
      } else {
        String out;
        view->parse_enriched_text(whole.Text(), &out);
      }
      if (w->format_toolbar != nullptr) {
        // The layout is run again because the toolbar now takes up room.
        w->format_toolbar->Hide(false);
        if (w->root != nullptr)
          w->root->ResetLayout(true, false);
      }
    }
    view->marque_reply();
  }
};

}  // namespace parlec_fill

// Returns false only when a reply is cancelled, unless the parlec_writer_fill hook is set: the
// hook replaces the whole filling and its result is passed on.
bool ParlecWriter_Window::affiche_message(entry_ref* ref, int8 mode, long sel_start, long sel_end,
                                          signed char reply_all)
{
  if (parlec_writer_fill != nullptr)
    return parlec_writer_fill(this, ref, mode, sel_start, sel_end, reply_all);
  if (kind != 0 && kind != 1) {
    modified = false;
    return true;
  }
  std::unique_ptr<ParlecMail> mail;
  if (ref != nullptr) {
    mail = std::make_unique<ParlecMail>(ref);
    if (mail->erreur() != B_OK)
      mail.reset();
  }
  // No reference and a message that fails to open end alike: an empty composer with the account
  // set up, reported as success.
  if (mail == nullptr) {
    select_account();
    text_view->change_font();
    modified = false;
    return true;
  }
  parlec_fill::Filler fill{this, mail.get()};
  switch (mode) {
    case 1: kind == 0 ? fill.ReopenMail() : fill.ReopenNews(); break;
    case 2:
      if (!(kind == 0 ? fill.MailReply(reply_all) : fill.NewsFollowUp(reply_all))) {
        modified = false;
        return false;
      }
      break;
    case 3:
      if (kind == 0)
        fill.ForwardFields();
      break;
    default: break;
  }
  // The message's own signature wins if the pop-up has it. select_account is the fallback when it
  // is missing, empty or no longer offered, and runs after the account pop-ups were set above.
  String signature;
  if (!mail->get_signature(&signature) || signature.Length() == 0 ||
      !signature_cycle->SetCurrentSelection(signature.Text()))
    select_account();
  // Comes after the signature choice because it overrides it: an account set not to sign replies
  // goes back to entry 0.
  if (kind == 0 && mode == 2) {
    String account;
    mail->get_account(&account);
    signed char signs = 1;
    if (get_sign_replying(account.Text(), &signs) && signs == 0)
      signature_cycle->SetCurrentSelection(0);
  }
  if (kind == 0 && mode == 3 && Preference(&Preferences::forward_enclosures) != 0)
    fill.ForwardAttachments();
  fill.Body(mode, sel_start, sel_end);
  // Filling changes the fields and the text, so the flag is cleared last; otherwise an untouched
  // composer would count as edited.
  modified = false;
  return true;
}

// Runs on a composer that may already be filled. Recipients are added to those present, while
// newsgroups, follow-up, priority and receipt are replaced, and only where the stationery has a
// value.
void ParlecWriter_Window::affiche_message_stationery(entry_ref* stationery_ref)
{
  if (stationery_ref == nullptr)
    return;
  ParlecMail stationery(stationery_ref);
  if (stationery.erreur() != B_OK)
    return;
  String subject;
  if (stationery.get_subject(&subject) && subject.Length() > 0) {
    subject_field->SetText(parlec_stationery_subject(subject.Text(), subject_field->Text()).Text(), false);
    SetTitle(subject_field->Text());
  }
  int8 value;
  if (stationery.get_return_receipt(&value))
    return_receipt_box->SetValue(value != 0);
  String account;
  if (stationery.get_account(&account))
    SelectLabel(mail_account_cycle, account);
  if (stationery.get_priority(&value))
    priority_cycle->SetCurrentSelection(int32(value));
  BList list;
  stationery.get_to(&list, true, false);
  AddAll(to_field, &list, true);
  stationery.get_group_to(&list);
  AddAll(to_field, &list, true);
  stationery.get_cc(&list, true, false);
  AddAll(cc_field, &list, true);
  stationery.get_group_cc(&list);
  AddAll(cc_field, &list, true);
  stationery.get_bcc(&list, true, false);
  AddAll(bcc_field, &list, true);
  stationery.get_group_bcc(&list);
  AddAll(bcc_field, &list, true);
  String text;
  if (stationery.get_reply_to(&text, false) && text.Length() > 0)
    reply_to_field->AddEntry(text.Text(), true);
  text = "";
  if (stationery.get_newsgroup(&text) && text.Length() > 0)
    newsgroups_field->SetText(text.Text(), false);
  text = "";
  if (stationery.get_followup(&text) && text.Length() > 0)
    followup_field->SetText(text.Text(), false);
  String signature;
  if (!stationery.get_signature(&signature) || signature.Length() == 0 ||
      !signature_cycle->SetCurrentSelection(signature.Text()))
    select_account();

  const int32 files = stationery.compte_enclosures();
  for (int32 i = 0; i < files; i++) {
    String path, name;
    if (!stationery.get_enclosures(&path, &name, i))
      continue;
    entry_ref file;
    if (BEntry(path.Text()).GetRef(&file) != B_OK)
      continue;
    BMessage inse('inse');
    inse.AddRef("refs", &file);
    inse.AddInt8("select", 0);
    // Posted to the window's queue, not handled on the spot as in ForwardAttachments, so the rows
    // appear once the window gets to these messages. PostMessage copies the message, which may
    // therefore live on the stack.
    PostMessage(&inse);
  }

  // The message the composer was opened on supplies the values for the codes in the stationery's
  // text. If there is none or it cannot be read, the codes stay as written.
  std::unique_ptr<ParlecMail> original;
  if (message_ref != nullptr) {
    original = std::make_unique<ParlecMail>(message_ref);
    if (original->erreur() != B_OK)
      original.reset();
  }
  bool any = false;
  const int32 count = stationery.compte_content_bloc();
  for (int32 i = 0; i < count; i++) {
    String part;
    if (!stationery.get_content_bloc(i, &part, &text_view->charset, false))
      continue;
    // One line break sets the stationery off from text already in the view. `any` is set right
    // after, so later parts get none, and an empty view gets none at all.
    if (!any && text_view->TextLength() > 0)
      part.Insert("\n", 0);
    any = true;
    if (original != nullptr)
      parlec_replace_codes(&part, original.get());
    text_view->Insert_bloc(part.Text());
  }
  if (any) {
    WholeFont(text_view);
    text_view->marque_reply();
  }
}

void ParlecWriter_Window::reload_enclosures_tabs()
{
  ParlecEnclosuresList* list = enclosures_view != nullptr ? enclosures_view->enclosures_list : nullptr;
  if (list == nullptr || enclosures_tabs == nullptr)
    return;
  for (int32 i = 0; i < list->CountItems(); i++) {
    // Rows without a file reference, enclosed mails and types no add-on shows inline get no tab.
    // The null tests come first because the type is read through the row.
    ParlecEnclosureStringItem* row = list->RowAt(i);
    // Shown inside a composer: the add-on offers itself there (bit 2).
    if (row == nullptr || row->kind == ENCLOSURE_MAIL || row->ref == nullptr ||
        parlec_inline_addon(row->type.Text(), 2) == nullptr)
      continue;
    enclosures_tabs->ajouter(nullptr, row->ref->name != nullptr ? row->ref->name : "", row);
  }
  // Laid out once after the loop, not for each tab added.
  enclosures_tabs->ResetLayout(true, false);
}
