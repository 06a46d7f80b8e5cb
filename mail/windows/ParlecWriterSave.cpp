// The composer's save, send and post: what the window shows becomes one
// message file (header fields as attributes, the MIME text without encoded
// enclosures), which is then filed in "out", posted to the news server at
// once and handed to the application for sending.
#include <cstdio>
#include <memory>
#include <string>

#include "Application.h"
#include "Entry.h"
#include "File.h"
#include "FolderData.h"
#include "ParlecAccounts.h"
#include "ParlecApp.h"
#include "ParlecDataCache.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecNNTP.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecOpenFiles.h"
#include "ParlecWrappers.h"
#include "ParlecSignatures.h"
#include "ParlecTempFiles.h"
#include "ParlecWidgets.h"
#include "ParlecWriterGadgets.h"
#include "ParlecLogWindow.h"
#include "ParlecWriter_Window.h"
#include "Path.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"

// Made on first use, so that it exists whenever the stationery windows
// install it.
ParlecService<void()>& parlec_writer_stationery_saved()
{
  static ParlecService<void()> service{"parlec_writer_stationery_saved"};
  return service;
}

namespace {

// The label chosen in a pop-up; false when none is chosen.
bool Chosen(ParlecCycle* cycle, String* label)
{
  if (cycle == nullptr || cycle->CurrentSelection() < 0 || cycle->CountLabels() == 0)
    return false;
  char text[256];
  if (!cycle->GetLabel(cycle->CurrentSelection(), text) || text[0] == 0)
    return false;
  *label = text;
  return true;
}

String NameAndAddress(const String& name, const String& address)
{
  if (name.Length() == 0)
    return address;
  return name + " <" + address + ">";
}

std::string WithoutLineEnds(const char* text)
{
  std::string out;
  for (const char* c = text; *c != 0; c++)
    if (*c != '\r' && *c != '\n')
      out += *c;
  return out;
}

// "<hhhhhhhhllllllll_tag@host>" from the clock's microseconds.
String MessageId(const char* tag, const String& host)
{
  uint64 now = uint64(parlec_clock_usecs());
  char text[64];
  snprintf(text, sizeof(text), "<%08lx%08lx_%s@", (unsigned long)(now >> 32), (unsigned long)(now & 0xFFFFFFFFu),
           tag);
  return String(text) + host + ">";
}

bool Shown(QVControl* field)
{
  return field != nullptr && !field->IsHidden();
}

// Files the message's summary record in the folder "out".
void FileInOut(ParlecMail* mail, int32 recipients)
{
  if (liste_hierarchique == nullptr)
    return;
  auto* out = static_cast<FolderData*>(liste_hierarchique->recherche_item_full("out"));
  if (out == nullptr) {
    return;
  }
  auto* record = new ParlecDataCache;
  mail->remplit_cache(record);
  record->comptage_dest = recipients;
  if (out->ajouter(record))
    out->modifie = true;
  else
    delete record;
}

// True when the file holds the MIME text and the status just written.
bool Written(ParlecMail* mail, int32 status)
{
  if (mail->erreur() != B_OK)
    return false;
  off_t size = 0;
  if (mail->get_bfile() == nullptr || mail->get_bfile()->GetSize(&size) != B_OK || size <= 0)
    return false;
  int32 header = 0;
  if (!mail->get_header(&header) || header <= 0 || off_t(header) > size)
    return false;
  String stored;
  return mail->lecture_chaine("MAIL:status", &stored) == B_OK &&
         stored == String(bemail_status(status, false));
}

// What a message file held before it was saved again: its text and, when
// they could be read, every attribute (the header fields, the header length
// and parse cache, the status).
struct FormerFile {
  bool taken = false;
  std::string text;
  bool fields_taken = false;
  std::vector<BNode::Attribute> fields;
};

FormerFile Take(BFile* file)
{
  FormerFile former;
  if (file == nullptr)
    return former;
  former.text = parlec_read_whole(file);
  former.taken = true;
  former.fields_taken = file->ReadAttrs(&former.fields) == B_OK;
  return former;
}

// Puts back what a message file held before a save that failed (a full
// disk): the space its old text took was freed for the new one, and the
// save had already written its header fields. The text always goes back;
// the fields when they were read. Run once the message object of the save
// is gone, since it writes its cache as it goes. The folder's summary
// record takes the file's fields again; the window still shows the message
// as it is to be saved.
void Restore(const entry_ref& ref, const FormerFile& former)
{
  BFile file(&ref, B_READ_WRITE);
  if (file.InitCheck() != B_OK || file.SetSize(0) != B_OK)
    return;
  if (!former.text.empty() &&
      file.WriteAt(0, former.text.data(), former.text.size()) != (ssize_t)former.text.size())
    return;
  // Each old field is written over the current one in place, so that a
  // write that fails (the disk still full) leaves the field the save wrote
  // rather than none; only the fields the old file lacked are removed.
  // In the log window, as the save's other failures are.
  auto lost = [&](const BNode::Attribute& field, const char* what) {
    std::string line = std::string("The field \"") + field.name + "\" of \"" + ref.name + "\" could not be " +
                       what + " after a failed save.";
    add_log("Save", line.c_str(), 0);
  };
  auto put_back = [&] {
    if (!former.fields_taken)
      return;
    for (const BNode::Attribute& field : former.fields)
      if (file.WriteAttr(field.name.c_str(), field.type, 0, field.value.data(), field.value.size()) !=
          (ssize_t)field.value.size())
        lost(field, "put back");
    std::vector<BNode::Attribute> now;
    if (file.ReadAttrs(&now) != B_OK)
      return;
    for (const BNode::Attribute& field : now) {
      bool kept = false;
      for (const BNode::Attribute& old : former.fields)
        kept = kept || old.name == field.name;
      if (!kept && file.RemoveAttr(field.name.c_str()) != B_OK)
        lost(field, "removed");
    }
  };
  put_back();
  if (liste_hierarchique == nullptr)
    return;
  entry_ref at = ref;
  {
    ParlecMail mail(&ref);
    int32 status = 0;
    int8 priority = 2;
    uint32 when = 0;
    if (mail.get_status(&status))
      liste_hierarchique->update_cache_status(&at, status);
    if (mail.get_priority(&priority))
      liste_hierarchique->update_cache_priority(&at, priority);
    if (mail.get_when(&when))
      liste_hierarchique->update_cache_date(&at, when);
  }
  liste_hierarchique->update_cache_size(&at, (int64)former.text.size());
  // Reading the fields back rewrote the file's parse cache.
  put_back();
}

}  // namespace

bool ParlecWriter_Window::sauve_message(bool draft, bool notify, const char* name, bool* has_mail_recipients,
                                        bool* has_news_recipients)
{
  const bool fresh = origin < PARLEC_ORIGIN_FILE;
  const int32 status = draft ? 7 : 3;
  String subject(subject_field->Text());

  // 1. The message object.
  std::unique_ptr<ParlecMail> mail;
  if (!fresh) {
    if (message_ref != nullptr)
      mail = std::make_unique<ParlecMail>(message_ref);
  } else if (stationery_save) {
    mail = std::make_unique<ParlecMail>(dossier_stationery, name != nullptr ? name : "");
    if (mail->erreur() == B_OK)
      mail->set_name(name != nullptr ? name : "");
  } else {
    // A provisional name: the subject's name is given below, so that a
    // file never takes a numbered name because of itself.
    mail = std::make_unique<ParlecMail>(dossier_outbox, nullptr);
  }
  bool ok = mail != nullptr && mail->erreur() == B_OK;
  entry_ref saved;
  // A message saved before keeps its text and fields until the new ones
  // are whole.
  FormerFile former;
  if (ok && !fresh)
    former = Take(mail->get_bfile());
  if (ok) {
    saved = mail->GetRef();
    // 2. Subject and file name.
    mail->set_subject(subject.Text());
    if (fresh) {
      String file_name = subject.Length() > 0 ? subject : String("no subject");
      if (subject.Length() > 0)
        file_name.nettoyage_nom_fichier();
      if (ParlecMail::candidate_name(file_name.Text(), 1) != String(saved.name))
        ok = mail->rename(file_name.Text());
      saved = mail->GetRef();
    }
  }
  int32 recipients = 0;
  if (ok) {
    // 3. Options.
    mail->set_encoding(text_view->charset);
    mail->set_priority(int8(priority_cycle->CurrentSelection()));
    mail->set_return_receipt(int8(return_receipt_box->Value() != 0 ? 1 : 0));

    String account, signature;
    const bool has_signature = Chosen(signature_cycle, &signature);
    String reply_to_text;
    int32 ignored = 0;
    if (Shown(reply_to_field) && reply_to_field->Text()[0] != 0)
      reply_to_field->chaine_dest(&reply_to_text, &ignored, true);
    if (kind == 0 && Chosen(mail_account_cycle, &account)) {
      // 4. Mail: the account's fields.
      mail->set_account(account.Text());
      if (has_signature)
        mail->set_signature(signature.Text());
      String email, real_name, reply_to, value;
      if (get_email(account.Text(), &email) && get_name(account.Text(), &real_name))
        mail->set_from(NameAndAddress(real_name, email).Text());
      if (reply_to_text.Length() > 0)
        mail->set_reply_to(reply_to_text.Text());
      else if (get_reply_to(account.Text(), &reply_to) && get_name(account.Text(), &real_name) &&
               reply_to.Length() > 0 && real_name.Length() > 0)
        mail->set_reply_to(NameAndAddress(real_name, reply_to).Text());
      String server;
      get_SMTP_server(account.Text(), &server);
      mail->set_message_id(MessageId("parlec", server).Text());
      if (get_organization(account.Text(), &value) && value.Length() > 0)
        mail->set_organization(value.Text());
      if (get_optional_headers(account.Text(), &value) && value.Length() > 0)
        mail->set_optional_headers(value.Text());
    } else if (kind == 1 && Chosen(news_account_cycle, &account)) {
      // 5. News: the news account's record.
      mail->set_account(account.Text());
      if (has_signature)
        mail->set_signature(signature.Text());
      if (ParlecNewsAccountData* record = get_news_account(account.Text())) {
        if (record->email.Length() > 0)
          mail->set_from(NameAndAddress(record->name, record->email).Text());
        if (reply_to_text.Length() > 0)
          mail->set_reply_to(reply_to_text.Text());
        else if (record->name.Length() > 0 && record->reply_to.Length() > 0)
          mail->set_reply_to(NameAndAddress(record->name, record->reply_to).Text());
        mail->set_message_id(MessageId("fornaxil", record->NNTP_server).Text());
        if (record->organization.Length() > 0)
          mail->set_organization(record->organization.Text());
        if (record->optional_header.Length() > 0)
          mail->set_optional_headers(record->optional_header.Text());
      }
    }

    // 6. Thread headers.
    if (in_reply_to.Length() > 0) {
      std::string id = WithoutLineEnds(in_reply_to.Text());
      mail->set_in_reply_to(id.c_str());
      std::string chain = references.Length() > 0 ? WithoutLineEnds(references.Text()) + " " + id : id;
      mail->set_references(chain.c_str());
    }

    // 7. Newsgroups.
    if (Shown(newsgroups_field) && newsgroups_field->Text()[0] != 0) {
      if (has_news_recipients != nullptr)
        *has_news_recipients = true;
      mail->set_newsgroup(newsgroups_field->Text());
    }
    if (Shown(followup_field) && followup_field->Text()[0] != 0) {
      if (has_news_recipients != nullptr)
        *has_news_recipients = true;
      mail->set_followup(followup_field->Text());
    }

    // 8. Location and date.
    mail->set_location(int8(kind == 1 ? 2 : 0));
    mail->set_when(parlec_clock_seconds());

    // 9. Recipients: addresses, then groups.
    ParlecDestString* fields[3] = {to_field, cc_field, bcc_field};
    for (bool addresses : {true, false})
      for (int32 i = 0; i < 3; i++) {
        String list;
        int32 count = 0;
        if (fields[i] != nullptr)
          fields[i]->chaine_dest(&list, &count, addresses);
        recipients += count;
        if (list.Length() == 0)
          continue;
        if (has_mail_recipients != nullptr)
          *has_mail_recipients = true;
        if (addresses && i == 0)
          mail->set_to(list.Text(), false, false);
        else if (addresses && i == 1)
          mail->set_cc(list.Text(), false, false);
        else if (addresses)
          mail->set_bcc(list.Text(), false);
        else if (i == 0)
          mail->set_group_to(list.Text(), false);
        else if (i == 1)
          mail->set_group_cc(list.Text(), false);
        else
          mail->set_group_bcc(list.Text(), false);
      }

    // 10. The body: plain, or styled text as HTML (still plain text) or
    // text/enriched.
    mail->MakeEmpty();
    mail->reset_parsing();
    String body;
    const char* type = "text/plain";
    if (!text_view->contient_enriched_text()) {
      body = String(text_view->Text(), uint32(text_view->TextLength()));
    } else if (preferences == nullptr || preferences->formatting_format == 0) {
      // The HTML encoding keeps the text as it stands, without markup: the
      // part says it is plain text, or a reader would fold its lines.
      text_view->encode_html_text(&body);
      if (fresh)
        mail->set_parlec_html(1);
    } else {
      text_view->encode_enriched_text(&body);
      type = "text/enriched";
      if (fresh)
        mail->set_parlec_html(0);
    }
    mail->add_content_bloc(body.Text(), body.Length(), kParlecTextBloc, type, int32(text_view->charset));

    // 11. Enclosures: listed by path, encoded only when sent.
    ParlecEnclosuresList* list = enclosures_view->enclosures_list;
    String paths;
    list->chaine_file(&paths);
    mail->set_enclosures(paths.Text(), false);
    mail->set_nb_enclosures(list->compte_file());
    paths = "";
    list->chaine_forward(&paths);
    mail->set_forward_enclosures(paths.Text(), false);
    mail->set_nb_forward_enclosures(list->compte_forward());
    paths = "";
    list->chaine_redirect(&paths);
    mail->set_redirect_enclosures(paths.Text(), false);
    mail->set_nb_redirect_enclosures(list->compte_redirect());
    // Each inline tab's add-on writes its content to a file of its own,
    // listed once however often the message is saved.
    if (enclosures_tabs != nullptr)
      for (int32 index = 2; index < enclosures_tabs->CountChilds(); index++) {
        entry_ref written;
        if (enclosures_tabs->generate_data(index, &written))
          list->AddRefAddOn(&written, ENCLOSURE_ADDON, true);
      }
    paths = "";
    list->chaine_addon(&paths);
    mail->set_addon_enclosures(paths.Text(), false);
    mail->set_nb_addon_enclosures(list->compte_addon());
    mail->set_enclosures_encoding(enclosures_view->get_encoding());

    // 12 and 13. Status, then the MIME text, read back.
    mail->set_status(status);
    // A text that did not all reach the file (a full disk) is a failed
    // save, however much of it did.
    const bool whole = mail->creer_MIME(mail->get_bfile(), false);
    mail->MakeEmpty();
    mail->reset_parsing();
    ok = whole && Written(mail.get(), status);
  }

  if (!ok) {
    // Nothing half-written stays: a new file goes, the window keeps its
    // state and the user is told.
    mail.reset();
    if (fresh && saved.name != nullptr && saved.name[0] != 0)
      BEntry(&saved).Remove();
    else if (!fresh && former.taken)
      Restore(saved, former);
    (new QVAlert(qv_locale_string(2105, "The message could not be saved"), qv_locale_string(1, "OK"), nullptr,
                 nullptr, nullptr, this))
        ->Go();
    return false;
  }

  // 14. The window's file, the folder summary or the stationery list.
  if (fresh) {
    delete message_ref;
    message_ref = new entry_ref(saved);
    if (built)
      parlec_open_writers().Record(this, message_ref);
  }
  if (!stationery_save) {
    FileInOut(mail.get(), recipients);
  } else {
    if (liste_stationery != nullptr)
      liste_stationery->AddItem(new StationeryData(name != nullptr ? name : "", &saved));
    parlec_writer_stationery_saved()();
  }

  // 15. The application, then the answered message.
  mail.reset();
  if (notify) {
    ParlecApp::maj_fenetre_mail(saved, fresh ? 1 : 0, false, false);
    if (source_ref != nullptr && origin >= PARLEC_ORIGIN_REPLY && origin <= PARLEC_ORIGIN_REDIRECT) {
      ParlecMail answered(source_ref);
      if (answered.erreur() == B_OK)
        answered.set_status(10 + origin);
    }
  }

  // 16. The recipient count of the summary record.
  if (liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_comptage_dest(&saved, recipients);

  // 17. A draft closes the window.
  if (draft) {
    modified = false;
    origin = PARLEC_ORIGIN_DONE;
    PostMessage(B_QUIT_REQUESTED);
  }
  return true;
}

namespace {

// Posts the saved article to its news account's server at once; its
// status becomes 4 (sent) only when the server took it. The article's wire
// text goes through a file of the user's private temporary folder, made
// for this post alone and removed on every path.
void PostArticle(const entry_ref& file, bool also_mail)
{
  ParlecMail mail(&file);
  if (mail.erreur() != B_OK)
    return;
  String account;
  mail.get_account(&account);
  ParlecNNTP nntp(account.Text());
  nntp.charge_parametres();
  bool posted = false;
  std::string unread;
  if (nntp.start_connection()) {
    std::string folder, path;
    if (parlec_private_temp_folder(&folder) && parlec_create_exclusive(folder, "Parlec_news.tmp", &path)) {
      BFile article(path.c_str(), B_READ_WRITE);
      // The writer's wire copy has its dots stuffed already; a text that
      // did not all reach the file (a full disk) is not posted, as the
      // server would take the short text for the article.
      if (article.InitCheck() == B_OK && mail.creer_MIME(&article, true)) {
        article.Seek(0, SEEK_SET);
        posted = nntp.post(&article, false);
      } else if (mail.unread_enclosure().Length() > 0) {
        unread = mail.unread_enclosure_text("the article stays pending");
      }
      article.Unset();
      BEntry(path.c_str()).Remove();
    }
    nntp.logout();
  }
  if (posted) {
    // Also mail: it leaves "out" once sent as mail.
    if (also_mail)
      mail.set_status(4);
    else
      parlec_news_article_posted(&file);
    return;
  }
  // In the log window, as the transports' own failures are.
  std::string line = std::string("The article \"") + file.name + "\" was not posted to its news server; " +
                     (unread.empty() ? std::string("it stays pending.") : unread + ".");
  add_log(account.Text(), line.c_str(), 0);
}

}  // namespace

bool ParlecWriter_Window::envoi_message(bool now)
{
  if (!test_encoding_message(true) || !test_validite_message())
    return false;
  bool has_mail = false, has_news = false;
  if (!sauve_message(false, true, nullptr, &has_mail, &has_news))
    return false;
  const entry_ref saved = *message_ref;
  if (has_news && now)
    PostArticle(saved, has_mail);
  if (has_mail && now) {
    BMessage send('send');
    send.AddRef("ref", &saved);
    be_app_messenger.SendMessage(&send);
  }
  origin = PARLEC_ORIGIN_DONE;
  PostMessage(B_QUIT_REQUESTED);
  return true;
}

void ParlecWriter_Window::select_account()
{
  String account, signature;
  bool found = false;
  if (kind == 0) {
    if (!Chosen(mail_account_cycle, &account)) {
      signature_cycle->SetCurrentSelection(int32(0));
      return;
    }
    String domain;
    if (!get_SMTP_domain(account.Text(), &domain))
      domain = "";
    for (ParlecDestString* field : {to_field, cc_field, bcc_field, reply_to_field})
      if (field != nullptr)
        field->SetDomainString(domain.Text());
    found = get_signature(account.Text(), &signature);
  } else if (kind == 1) {
    if (!Chosen(news_account_cycle, &account)) {
      signature_cycle->SetCurrentSelection(int32(0));
      return;
    }
    found = get_news_signature(account.Text(), &signature);
  } else {
    return;
  }
  if (found && signature.Length() > 0 && signature_cycle->SetCurrentSelection(signature.Text()))
    return;
  signature_cycle->SetCurrentSelection(int32(0));
}
