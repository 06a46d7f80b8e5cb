/*
 * Fills a read-only text pane with a message's header, either as labelled fields with address
 * links or as the raw header text. change_mode picks the form and sets its font, and reload then
 * builds the text for the form that is set. Both work from the same flag, so the mode is changed
 * first and the message reloaded after it.
 */
#include "ParlecViewerHeaderTextView.h"

#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecPreviewTextView.h"
#include "Preferences.h"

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
  // The bounds of a scrolled view do not start at 0, so they are moved there before they serve as
  // the text rectangle.
  text.OffsetTo(0, 0);
  SetTextRect(text);
}

void ParlecViewerHeaderTextView::change_font()
{
  BFont font = preferences != nullptr ? preferences->get_font(charset) : BFont(*be_plain_font);
  // The spacing depends on whether the view is editable at the moment of the call.
  font.SetSpacing(IsEditable() ? B_CHAR_SPACING : B_STRING_SPACING);
  // A 12 point font becomes 11 and a 10 point one 9, while 9 stays 9.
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
  return parlec_header_lines(mail, {2039, 2040, 2041, 2042, 2043, 2044, true});
}

void ParlecViewerHeaderTextView::reload(entry_ref* ref)
{
  if (ref == nullptr)
    return;
  ParlecMail mail(ref);
  // The address links belong to the old text and go before it is replaced.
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
