#include "ParlecViewerHeaderTextView.h"

#include <vector>

#include "List.h"
#include "QVLocale.h"
#include "ParlecMail.h"
#include "ParlecMultiListItem.h"
#include "ParlecGlobals.h"
#include "Preferences.h"

namespace {

void Lines(std::string* out, const char* label, const std::vector<std::string>& values)
{
  std::string head = label;
  head.resize(std::max<size_t>(head.size(), 12), ' ');
  for (size_t i = 0; i < values.size(); i++)
    *out += (i == 0 ? head + ": " : std::string(14, ' ')) + values[i] + "\n";
}

// The entries of a recipient list as the message reads them (the list's
// strings freed here); none when it cannot be read.
std::vector<std::string> Entries(bool read, BList* list)
{
  std::vector<std::string> entries;
  for (int32 i = 0; i < list->CountItems(); i++) {
    String* entry = static_cast<String*>(list->ItemAt(i));
    if (read && entry != nullptr)
      entries.push_back(entry->Text());
    delete entry;
  }
  list->MakeEmpty();
  return entries;
}

}  // namespace

ParlecViewerHeaderTextView::ParlecViewerHeaderTextView(BRect frame) : ParlecTextView(frame, false, '0000')
{
  BFont font(*be_plain_font);
  font.SetSpacing(B_FIXED_SPACING);
  font.SetEncoding(B_UNICODE_UTF8);
  SetFontAndColor(&font, B_FONT_ALL, nullptr);
  if (preferences != nullptr) {
    SetLowColor(preferences->background_color);
    SetViewColor(preferences->background_color);
  }
}

void ParlecViewerHeaderTextView::AttachedToWindow()
{
  ParlecTextView::AttachedToWindow();
  change_font();
  MakeEditable(false);
  MakeSelectable(true);
}

void ParlecViewerHeaderTextView::FrameResized(float width, float height)
{
  ParlecTextView::FrameResized(width, height);
  BRect text = Bounds();
  text.OffsetTo(0, 0);
  SetTextRect(text);
}

void ParlecViewerHeaderTextView::change_font()
{
  BFont font = preferences != nullptr ? preferences->get_font(charset) : BFont(*be_plain_font);
  font.SetSpacing(IsEditable() ? B_CHAR_SPACING : B_STRING_SPACING);
  if (font.Size() >= 10)
    font.SetSize(font.Size() - 1);
  font.SetEncoding(B_UNICODE_UTF8);
  SetFontAndColor(&font, B_FONT_ALL, nullptr);
}

void ParlecViewerHeaderTextView::change_mode(bool shown_formatted)
{
  formatted = shown_formatted;
  if (formatted) {
    change_font();
    return;
  }
  BFont font = preferences != nullptr ? preferences->font_header : BFont(*be_plain_font);
  font.SetSpacing(B_FIXED_SPACING);
  font.SetEncoding(B_UNICODE_UTF8);
  SetFontAndColor(&font, B_FONT_ALL, nullptr);
}

std::string ParlecViewerHeaderTextView::header_lines(ParlecMail* mail)
{
  std::string out;
  String value;
  if (mail->get_subject(&value))
    Lines(&out, qv_locale_string(2039, "Subject"), {value.Text()});
  if (mail->get_newsgroup(&value))
    Lines(&out, qv_locale_string(1857, "Newsgroup"), {value.Text()});
  if (mail->get_followup(&value))
    Lines(&out, qv_locale_string(1858, "FollowUp-To"), {value.Text()});
  if (mail->get_from(&value, false))
    Lines(&out, qv_locale_string(2040, "From"), {value.Text()});
  BList list;
  if (mail->compte_reply_to() > 0) {
    std::vector<std::string> replies = Entries(mail->get_reply_to(&list, false, false), &list);
    if (!replies.empty())
      Lines(&out, qv_locale_string(2041, "Reply-To"), {replies.front()});
  }
  if (mail->compte_to() > 0)
    Lines(&out, qv_locale_string(2042, "To"), Entries(mail->get_to(&list, false, true), &list));
  if (mail->compte_group_to() > 0)
    Lines(&out, qv_locale_string(2042, "To"), Entries(mail->get_group_to(&list), &list));
  if (mail->compte_cc() > 0)
    Lines(&out, qv_locale_string(2043, "Cc"), Entries(mail->get_cc(&list, false, true), &list));
  if (mail->compte_group_cc() > 0)
    Lines(&out, qv_locale_string(2043, "Cc"), Entries(mail->get_group_cc(&list), &list));
  uint32 date = 0;
  if (mail->get_when(&date)) {
    int32 offset = 0;
    if (!mail->get_timezoneoffset(&offset))
      offset = 0;
    String text = parlec_date_text(date, offset, parlec_sort_date(date, offset));
    Lines(&out, qv_locale_string(2044, "Date"), {text.Text()});
  }
  return out;
}

void ParlecViewerHeaderTextView::reload(entry_ref* ref)
{
  if (ref == nullptr)
    return;
  ParlecMail mail(ref);
  clear_links();
  if (formatted) {
    std::string text = mail.erreur() == B_OK ? header_lines(&mail) : std::string();
    change_font();
    SetText(text.c_str());
    parse_addresses();
    return;
  }
  clear_hyper_links();
  String raw;
  if (mail.erreur() == B_OK && mail.get_header(&raw)) {
    raw.nettoyage_crlf();
    SetText(raw.Text());
    parse_hyper_links();
  } else {
    SetText("");
  }
}
