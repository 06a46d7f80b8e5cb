/*
 * Fills the preview pane with one message: the header lines first, then the body, then the reply
 * marks, links and addresses found in the finished text. The pane keeps its own copy of the
 * message's ref, the character set in use, and the add-on loopers and facades working on the
 * current text. Those are released before another text replaces it, loopers first because they use
 * the facades. Building the header lines and answering a receipt request are free functions, which
 * the pane calls with its own labels and its own question.
 */
#include "ParlecPreviewTextView.h"

#include <cstdio>

#include "Directory.h"
#include "File.h"
#include "List.h"
#include "Looper.h"
#include "ParlecAddOnTextView.h"
#include "ParlecArchive.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecMultiListItem.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"

namespace {

// Closes the header lines, and stands alone as the header when the message cannot be read.
const char kSeparator[] = "__________________________________________\n\n";

// One labelled line per value: the label padded to 12 characters and ": "
// on the first, 14 spaces before each further one.
void AddLines(std::string* out, const char* label, const std::vector<std::string>& values)
{
  // "To" is padded with ten spaces and followed by ": ", 14 characters in all, so further values
  // line up under the first. A label longer than 12 is not cut, and its further lines still start
  // at 14. No values means no line.
  bool first = true;
  for (const std::string& value : values) {
    if (first) {
      std::string head = label;
      if (head.size() < 12)
        head.append(12 - head.size(), ' ');
      *out += head + ": ";
      first = false;
    } else {
      out->append(14, ' ');
    }
    *out += value + "\n";
  }
}

// The texts of a recipient list read by the message; the list's strings
// are freed here.
std::vector<std::string> Take(BList* list, bool read)
{
  std::vector<std::string> values;
  for (int32 i = 0; i < list->CountItems(); i++) {
    auto* text = static_cast<String*>(list->ItemAt(i));
    // After a failed read the result is empty, so AddLines writes nothing, yet the strings are
    // still freed.
    if (read && text != nullptr)
      values.push_back(text->Text());
    delete text;
  }
  list->MakeEmpty();
  return values;
}

}  // namespace

ParlecPreviewTextView::ParlecPreviewTextView(uint32 end)
    : ParlecTextView(BRect(0, 0, 100, 100), false, end)
{
  // The text follows the pane's size: the host gadget resizes the view.
  SetFlags(Flags() | B_FRAME_EVENTS | B_NAVIGABLE);
}

ParlecPreviewTextView::~ParlecPreviewTextView()
{
  // The loopers must be quit before the facades are freed, since they may still be using them.
  // reload, reload_error and clear keep the same order.
  clear_loopers();
  FreeFacades();
  delete fRef;
}

void ParlecPreviewTextView::keep_facade(ParlecAddOnTextView* facade)
{
  if (facade != nullptr)
    fKept.push_back(facade);
}

void ParlecPreviewTextView::FreeFacades()
{
  // The loopers that used them were quit first.
  for (ParlecAddOnTextView* facade : fKept)
    delete facade;
  fKept.clear();
}

// Appends a line for each header the mail has and skips the others. The one list serves all the
// recipient kinds because Take empties it after each use.
std::string parlec_header_lines(ParlecMail* mail, const ParlecHeaderLabels& labels)
{
  std::string out;
  String value;
  if (mail->get_subject(&value))
    AddLines(&out, qv_locale_string(labels.subject, "Subject"), {value.Text()});
  if (mail->get_newsgroup(&value))
    AddLines(&out, qv_locale_string(1857, "Newsgroup"), {value.Text()});
  if (mail->get_followup(&value))
    AddLines(&out, qv_locale_string(1858, "FollowUp-To"), {value.Text()});
  if (mail->get_from(&value, false))
    AddLines(&out, qv_locale_string(labels.from, "From"), {value.Text()});
  BList list;
  if (mail->compte_reply_to() > 0) {
    bool read = mail->get_reply_to(&list, false, !labels.first_reply_to_only);
    std::vector<std::string> replies = Take(&list, read);
    // The list is cut here as well as limited in the call, so three addresses still give a single
    // line when only the first is wanted.
    if (labels.first_reply_to_only && replies.size() > 1)
      replies.resize(1);
    AddLines(&out, qv_locale_string(labels.reply_to, "Reply-To"), replies);
  }
  if (mail->compte_to() > 0) {
    bool read = mail->get_to(&list, false, true);
    AddLines(&out, qv_locale_string(labels.to, "To"), Take(&list, read));
  }
  // Groups reuse the "To" label but start a labelled line of their own, so a mail with both kinds
  // shows "To" twice. "Cc" works the same way.
  if (mail->compte_group_to() > 0) {
    bool read = mail->get_group_to(&list);
    AddLines(&out, qv_locale_string(labels.to, "To"), Take(&list, read));
  }
  if (mail->compte_cc() > 0) {
    bool read = mail->get_cc(&list, false, true);
    AddLines(&out, qv_locale_string(labels.cc, "Cc"), Take(&list, read));
  }
  if (mail->compte_group_cc() > 0) {
    bool read = mail->get_group_cc(&list);
    AddLines(&out, qv_locale_string(labels.cc, "Cc"), Take(&list, read));
  }
  uint32 date = 0;
  if (mail->get_when(&date)) {
    // Without a time zone in the mail the date is shown with offset 0.
    int32 offset = 0;
    if (!mail->get_timezoneoffset(&offset))
      offset = 0;
    String text = parlec_date_text(date, offset, parlec_sort_date(date, offset));
    AddLines(&out, qv_locale_string(labels.date, "Date"), {text.Text()});
  }
  return out;
}

std::string ParlecPreviewTextView::header_text(ParlecMail* mail)
{
  // The closing false is first_reply_to_only, so the pane lists every Reply-To address.
  return parlec_header_lines(mail, {1855, 1856, 1861, 1859, 1860, 1862, false}) + kSeparator;
}

void ParlecPreviewTextView::reload(const entry_ref* message, uint32 set, int8 full_header)
{
  charset = set;
  delete fRef;
  fRef = message != nullptr ? new entry_ref(*message) : nullptr;
  clear_links();
  clear_hyper_links();
  clear_loopers();
  FreeFacades();

  ParlecMail* mail = fRef != nullptr ? new ParlecMail(fRef) : nullptr;
  const bool readable = mail != nullptr && mail->erreur() == B_OK;
  MakeEditable(true);

  std::string header;
  if (readable && full_header) {
    String raw;
    mail->get_header(&raw);
    raw.nettoyage_crlf();
    header = std::string(raw.Text()) + "\n";
  } else if (readable) {
    header = header_text(mail);
  } else {
    header = kSeparator;
  }
  // This is the length in bytes of the header lines with their separator. It is 0 when the full
  // raw header is shown.
  displayed_header_length = full_header ? 0 : int32(header.size());

  std::string body;
  bool enriched = false;
  if (readable) {
    enriched = mail->is_enriched_text() >= 0;
    // A mail that does not tell whether its content is loaded counts as loaded. Only location 0
    // with content marked as not loaded takes the stored text below instead of the parts.
    int8 loaded = 1;
    if (!mail->get_content_loaded(&loaded))
      loaded = 1;
    if (mail->get_location() != 0 || loaded != 0) {
      const int32 parts = mail->compte_content_bloc();
      for (int32 i = 0; i < parts; i++) {
        String text;
        uint32 part_set = set;
        if (!mail->get_content_bloc(i, &text, &part_set, false))
          continue;
        body += text.Text();
        // The line break goes between parts, not after the last: three parts get one after the
        // first and the second. A part that cannot be read adds neither text nor break.
        if (parts > 1 && i < parts - 1)
          body += "\n";
        // With -1 asked for, charset takes the set reported by each part read, so the last one
        // read decides. Any other value stays as given.
        if (set == uint32(-1))
          charset = part_set;
      }
    } else {
      String stored;
      mail->get_content(&stored, false);
      body = stored.Text();
    }
  }

  change_font();
  SetText(header.c_str());
  body += "\n";
  // An enriched body goes through parse_enriched_text instead of being inserted as it is, and gets
  // no reply marks here.
  if (enriched) {
    String plain;
    parse_enriched_text(body.c_str(), &plain);
  } else {
    Insert(TextLength(), body.c_str(), int32(body.size()));
    marque_reply();
  }
  // Links and addresses are searched once header and body are both in place.
  parse_hyper_links();
  parse_addresses();
  MakeEditable(false);
  Select(0, 0);

  // Done before the mail is deleted, because the receipt is made from it.
  if (readable && mail->get_direction() == 1)
    ReturnReceipt(mail);
  delete mail;
}

bool parlec_ask_receipt()
{
  QVAlert* alert = new QVAlert(
      qv_locale_string(1950, "The sender of this message request a receipt to be returned. Do "
                             "you wish to send one?"),
      qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr, nullptr);
  // Buttons are numbered from 0, so 1 is "Yes".
  return alert->Go() == 1;
}

bool ParlecPreviewTextView::AskReceipt() { return parlec_ask_receipt(); }

void ParlecPreviewTextView::ReturnReceipt(ParlecMail* mail)
{
  parlec_return_receipt(mail, [this] { return AskReceipt(); });
}

// Mode 0 does nothing and leaves the request in the mail, mode 1 asks first, and any other mode
// sends without asking. A refusal clears the request, so the question does not come back for that
// mail.
void parlec_return_receipt(ParlecMail* mail, const std::function<bool()>& ask)
{
  int8 asked = 0;
  if (!mail->get_return_receipt(&asked) || asked == 0)
    return;
  const int32 mode = preferences != nullptr ? preferences->return_receipt_receiving_message : 0;
  if (mode == 0)
    return;
  if (mode == 1 && !ask()) {
    mail->set_return_receipt(0);
    return;
  }
  String subject;
  mail->get_subject(&subject);
  std::string name = std::string(subject.Text() != nullptr ? subject.Text() : "") + ":return_receipt";
  // The request is cleared only once the receipt was written, so that a
  // receipt that could not be made is asked for again next time.
  bool written = false;
  entry_ref made;
  {
    ParlecMail receipt(dossier_outbox, name.c_str());
    if (receipt.erreur() == B_OK) {
      receipt.return_receipt(mail);
      off_t size = 0;
      BFile* file = receipt.get_bfile();
      // A receipt counts as written only if it has no error and its file is larger than zero
      // bytes.
      written = receipt.erreur() == B_OK && file != nullptr && file->GetSize(&size) == B_OK &&
                size > 0;
      // The ref is copied out because the receipt object is destroyed at the end of this block,
      // before the windows are told of the new mail.
      made = receipt.GetRef();
    }
  }
  if (!written) {
    add_log("Return receipt", "the receipt could not be written in the out folder", 1);
    return;
  }
  mail->set_return_receipt(0);
  maj_fenetre_mail(made, 1);
}

// Shows a notice in place of an article that could not be fetched, after the same release of
// links, loopers and facades as reload.
void ParlecPreviewTextView::reload_error()
{
  clear_hyper_links();
  clear_links();
  clear_loopers();
  FreeFacades();
  delete fRef;
  fRef = nullptr;
  MakeEditable(true);
  displayed_header_length = 0;
  change_font();
  SetText(qv_locale_string(2028, "This article seems to be removed from the server (article expired ?)"));
  MakeEditable(false);
}

void ParlecPreviewTextView::clear()
{
  clear_loopers();
  FreeFacades();
  const int32 length = TextLength();
  // The whole text is first given the font found at its start and the preferred text colour, or
  // black without preferences.
  if (length > 1) {
    BFont font;
    rgb_color colour;
    GetFontAndColor(0, &font, &colour);
    const rgb_color text = preferences != nullptr ? preferences->text_color : rgb_color{0, 0, 0, 255};
    SetFontAndColor(0, length, &font, B_FONT_ALL, &text);
  }
  delete fRef;
  fRef = nullptr;
  BLooper* looper = Looper();
  // Without a looper the view is in no window and needs no lock. Otherwise the text is emptied
  // only once the lock is held.
  if (looper == nullptr) {
    SetText("");
  } else if (looper->Lock()) {
    SetText("");
    looper->Unlock();
  }
}
