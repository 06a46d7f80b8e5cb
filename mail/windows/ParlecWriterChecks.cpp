// The composer's checks before it sends or saves: the text must fit its
// character set, and a message to send needs an account, recipients and,
// unless the user confirms, a body, a subject and an edit of a reply.
#include "ParlecCharsets.h"
#include "ParlecDestString.h"
#include "ParlecGlobals.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecWidgets.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"

namespace {

// Asks `text` with "Cancel" and "Send": true for Send.
bool Confirmed(uint32 id, const char* text, QVWindow* window)
{
  return (new QVAlert(qv_locale_string(id, text), qv_locale_string(2, "Cancel"), qv_locale_string(2104, "Send"),
                      nullptr, nullptr, window))
             ->Go() == 1;
}

void Refuse(uint32 id, const char* text, QVWindow* window)
{
  (new QVAlert(qv_locale_string(id, text), qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, window))->Go();
}

bool Selected(ParlecCycle* cycle)
{
  return cycle != nullptr && cycle->CountLabels() > 0 && cycle->CurrentSelection() >= 0;
}

}  // namespace

bool ParlecWriter_Window::test_encoding_message(bool sending)
{
  String text(text_view->Text(), uint32(text_view->TextLength()));
  if (!text.contient_UTF8_2bytes() && !text.contient_UTF8_3bytes())
    return true;
  const uint32 code = text_view->charset;
  // UTF-8 carries every text; any other set, Japanese and Latin-9
  // included, keeps the text when it converts without a loss.
  if (code == 'utf8' || text.test_best_Be_charset(uint32(be_charset(code))) < 0)
    return true;
  const uint32 best = parlec_charset(int32(text.best_Be_charset()));
  if (best == code)
    return true;
  if (preferences != nullptr && preferences->wrong_encoding == 0) {
    text_view->charset = best;
    text_view->change_font();
    return true;
  }
  String change(qv_locale_string(2099, "Change encoding to"));
  change += " : ";
  change += text_charset(best);
  const int32 answer =
      (new QVAlert(qv_locale_string(2096, "The text contains characters not matching with the selected encoding. "
                                          "What do you want to do ?"),
                   qv_locale_string(2, "Cancel"),
                   sending ? qv_locale_string(2097, "Send as is") : qv_locale_string(2098, "Save as is"),
                   change.Text(), nullptr, this))
          ->Go();
  if (answer == 0)
    return false;
  if (answer == 2) {
    text_view->charset = best;
    text_view->change_font();
  }
  return true;
}

bool ParlecWriter_Window::test_validite_message()
{
  // 1. Completion; a cancelled choice stops without a word.
  for (ParlecDestString* field : {to_field, cc_field, bcc_field})
    if (field != nullptr && field->Text()[0] != 0 && !field->auto_complete(false))
      return false;

  // 2. An account of the composer's kind: a news composer posts with its
  // news account.
  if (!Selected(kind == 1 ? news_account_cycle : mail_account_cycle)) {
    Refuse(2092, "No account specified", this);
    return false;
  }

  // 3. Recipients.
  const bool none = kind == 1 ? newsgroups_field == nullptr || newsgroups_field->Text()[0] == 0
                              : to_field->Text()[0] == 0 && cc_field->Text()[0] == 0 && bcc_field->Text()[0] == 0;
  if (none) {
    Refuse(2093, "No recipients specified", this);
    return false;
  }

  // 4 to 6. Questions; the first one asked decides.
  if (text_view->TextLength() == 0 && preferences != nullptr && preferences->no_body != 0)
    return Confirmed(2094, "The body is empty", this);
  if (subject_field->Text()[0] == 0 && preferences != nullptr && preferences->no_subject != 0)
    return Confirmed(2095, "The subject is empty", this);
  if (origin == PARLEC_ORIGIN_REPLY && !modified)
    return Confirmed(2100, "This message has not been modified", this);
  return true;
}
