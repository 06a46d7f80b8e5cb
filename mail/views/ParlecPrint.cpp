// Printing: the hidden print window, the header block of a printed mail, the
// texts of contacts, filters and accounts, and the pages of whole lines.
#include "ParlecPrint.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "AdressesList.h"
#include "Adresse.h"
#include "Font.h"
#include "List.h"
#include "Message.h"
#include "ParlecAccounts.h"
#include "ParlecDate.h"
#include "ParlecFiltersList.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecTextView.h"
#include "Preferences.h"
#include "PrintJob.h"
#include "QVLocale.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "View.h"
#include "Window.h"

ParlecPrint printer;

namespace {

// The two line feeds at the end leave a blank line between the underscores and the body that
// follows.
const char* const kSeparator = "__________________________________________\n\n";
// The last page number a print job reports when the whole text is asked for; imprime compares
// LastPage() with it to tell that case from a chosen range.
const int32 kAllPages = 0x7FFFFFFF;

// "label       : value\n": the label padded to 12 bytes (a longer one stays
// whole).
void HeaderLine(std::string* out, uint32 id, const char* def, const char* value)
{
  // Padding counts bytes, not characters, so a translated label with multi-byte letters takes
  // fewer columns than an ASCII one. "Cc" gets 10 spaces, which puts its value at column 14, where
  // AddressLines indents the further addresses.
  std::string label = qv_locale_string(id, def);
  if (label.size() < 12)
    label.append(12 - label.size(), ' ');
  *out += label + ": " + value + "\n";
}

// One line per address of the list, the first labelled, the others
// indented by 14 spaces.
void AddressLines(std::string* out, uint32 id, const char* def, BList* list)
{
  for (int32 i = 0; i < list->CountItems(); i++) {
    String* address = static_cast<String*>(list->ItemAt(i));
    if (i == 0)
      HeaderLine(out, id, def, address->Text());
    else
      *out += std::string(14, ' ') + address->Text() + "\n";
  }
  // A BList does not own its items, so the strings handed over by the mail are freed here.
  // Emptying the list as well lets CommonHeaders pass the same one for the next field without old
  // pointers in it.
  for (int32 i = 0; i < list->CountItems(); i++)
    delete static_cast<String*>(list->ItemAt(i));
  list->MakeEmpty();
}

// Answers an empty string when the mail has no date or the time cannot be broken down, and
// CommonHeaders then leaves the Date line out. A missing zone offset counts as 0.
std::string DateText(ParlecMail* mail)
{
  uint32 when = 0;
  if (!mail->get_when(&when))
    return std::string();
  int32 offset = 0;
  if (!mail->get_timezoneoffset(&offset))
    offset = 0;
  int32 zone = 0;
  int32 format = 0;
  // The preferences are copied under their lock and used after it is released, so the lock is not
  // held during the date work.
  if (preferences != nullptr) {
    preferences->Lock();
    zone = preferences->time_zone;
    format = preferences->date_format;
    preferences->Unlock();
  }
  // The format number comes from the preferences and indexes formats_date, so a value outside the
  // table falls back to the first format.
  if (format < 0 || format >= nb_date_formats)
    format = 0;
  // Sets the global `timezone` used below; localtime_r is not bound to do that itself.
  tzset();
  time_t shown = time_t(when);
  if (zone == 0) {
    shown += time_t(offset) - time_t(timezone);
    if (!timezone_hiver())
      shown += 3600;
  }
  struct tm broken;
  if (localtime_r(&shown, &broken) == nullptr)
    return std::string();
  char text[256];
  // strftime answers 0 and leaves the buffer undefined when the text does not fit, so the string
  // is built from the returned length rather than up to a zero byte.
  size_t length = strftime(text, sizeof(text), formats_date[format], &broken);
  std::string result(text, length);
  if (zone == 1) {
    char zone_text[8];
    timezone_string(zone_text, offset);
    result += zone_text;
  }
  return result;
}

// The common header lines of a mail, then the separator.
std::string CommonHeaders(ParlecMail* mail)
{
  std::string out;
  String value;
  if (mail->get_subject(&value))
    HeaderLine(&out, 1855, "Subject", value.Text());
  if (mail->get_newsgroup(&value))
    HeaderLine(&out, 1857, "Newsgroup", value.Text());
  if (mail->get_followup(&value))
    HeaderLine(&out, 1858, "FollowUp-To", value.Text());
  if (mail->get_from(&value, false))
    HeaderLine(&out, 1856, "From", value.Text());
  if (mail->get_reply_to(&value, false))
    HeaderLine(&out, 1861, "Reply-To", value.Text());
  // One list serves the four address fields in turn. Groups go through their own AddressLines
  // call, so the first group gets a "To" or "Cc" label again even after single addresses.
  BList list;
  if (mail->compte_to() > 0 && mail->get_to(&list, false, true))
    AddressLines(&out, 1859, "To", &list);
  if (mail->compte_group_to() > 0 && mail->get_group_to(&list))
    AddressLines(&out, 1859, "To", &list);
  if (mail->compte_cc() > 0 && mail->get_cc(&list, false, true))
    AddressLines(&out, 1860, "Cc", &list);
  if (mail->compte_group_cc() > 0 && mail->get_group_cc(&list))
    AddressLines(&out, 1860, "Cc", &list);
  std::string date = DateText(mail);
  if (!date.empty())
    HeaderLine(&out, 1862, "Date", date.c_str());
  return out + kSeparator;
}

// The charset code for printouts that are not a mail and so bring none of their own; 0 without
// preferences.
uint32 TextCharset()
{
  if (preferences == nullptr)
    return 0;
  preferences->Lock();
  uint32 charset = uint32(preferences->text_charset);
  preferences->Unlock();
  return charset;
}

// The text of every account of the list, each followed by a blank line;
// false when there is no account (nothing to print).
template <class Accounts>
bool AccountsText(Accounts* accounts, std::string* text)
{
  // A template because the mail and news lists are separate globals that are used in the same way.
  // The list stays locked from the first record to the final count, so the answer fits the text
  // composed.
  if (accounts == nullptr)
    return false;
  accounts->Lock();
  for (int32 i = 0; i < accounts->CountItems(); i++) {
    String account;
    accounts->Record(i)->Compose(&account);
    text->append(account.Text(), account.Length());
    *text += "\n";
  }
  const bool any = accounts->CountItems() > 0;
  accounts->Unlock();
  return any;
}

}  // namespace

ParlecPrint::ParlecPrint() : settings(nullptr), view(nullptr), window(nullptr), fLastPages(0) {}

ParlecPrint::~ParlecPrint()
{
  // Only the settings are freed here; a window has to end through Quit(), which _QuitWindow does
  // at the end of each printout.
  delete settings;
}

// Overwrites `window` and `view`, so the window of the printout before must already have gone
// through _QuitWindow. The window is run but never shown. The lock is recursive, which lets the
// Print methods call this while holding it.
void ParlecPrint::initialisation(uint32 charset)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  window = new BWindow(BRect(50, 50, 550, 550), "Printer", B_DOCUMENT_WINDOW_LOOK,
                       B_NORMAL_WINDOW_FEEL, 0);
  BView* plain = new BView(BRect(0, 0, 500, 500), "Printer", B_FOLLOW_ALL, B_WILL_DRAW);
  view = new ParlecTextView(BRect(0, 0, 500, 500), true, '0000');
  BScrollView* scroll = new BScrollView("", view, B_FOLLOW_ALL, 0, false, true, B_FANCY_BORDER);
  plain->AddChild(scroll);
  window->AddChild(plain);

  window->Lock();
  BFont font = *be_plain_font;
  int32 length = 72;
  if (preferences != nullptr) {
    preferences->Lock();
    font = preferences->get_print_font(charset);
    length = preferences->line_length;
    preferences->Unlock();
  }
  // A zero or negative line length would give the text rectangle no width, so it falls back to 72
  // characters.
  if (length <= 0)
    length = 72;
  font.SetEncoding(B_UNICODE_UTF8);
  // Kept because _PrintText applies the font again to the whole text once it is set. The UTF-8
  // encoding is put on the font before the copy, so both uses have it.
  fFont = font;
  view->SetFont(&font);
  view->SetFontAndColor(&font, B_FONT_ALL);
  BRect text = view->TextRect();
  // The wrapping width is measured with the fixed font, whatever the print font: if its "m" is 6
  // units wide, 72 characters give a rectangle of 432 units.
  text.right = text.left + be_fixed_font->StringWidth("m") * float(length);
  view->SetTextRect(text);
  window->Run();
  window->Unlock();

  // The scroll view was built with a vertical bar alone, hence the null test. Without a target the
  // bar no longer scrolls the view.
  for (orientation direction : {B_VERTICAL, B_HORIZONTAL}) {
    if (BScrollBar* bar = view->ScrollBar(direction))
      bar->SetTarget(static_cast<BView*>(nullptr));
  }
}

void ParlecPrint::PageSetup(const char* name)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  BPrintJob job(name);
  // The job takes over the message it is given, so it gets a copy and `settings` stays owned by
  // this object.
  if (settings != nullptr)
    job.SetSettings(new BMessage(*settings));
  if (job.ConfigPage() == B_OK) {
    // The old settings go only after a confirmation; a cancelled dialog leaves them in place.
    delete settings;
    settings = job.Settings();
  }
}

void ParlecPrint::_QuitWindow()
{
  // Quit() needs the window locked and destroys it with its child views, so `view` is only
  // cleared, never deleted.
  if (window != nullptr && window->Lock())
    window->Quit();
  window = nullptr;
  view = nullptr;
}

void ParlecPrint::_PrintText(const std::string& text)
{
  if (window == nullptr || !window->Lock()) {
    _QuitWindow();
    return;
  }
  view->MakeEditable(true);
  view->SetText(text.c_str(), int32(text.size()));
  // Font first, then the marks: the three calls below work on the text already in the view, so
  // they have to follow SetText.
  view->SetFontAndColor(0, view->TextLength(), &fFont, B_FONT_ALL);
  view->marque_reply();
  view->parse_hyper_links();
  view->parse_addresses();
  view->MakeEditable(false);
  // Unlocked before imprime, which opens its dialogs first and takes the window's lock only once
  // they are confirmed.
  window->Unlock();
  // Recorded before the dialogs, so after a cancelled printout LastText() holds the new text while
  // LastPages() is 0.
  fLastText = text;
  imprime();
  _QuitWindow();
}

void ParlecPrint::PrintMail(const entry_ref* ref, const char*, uint32 charset)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  // Cleared before the first early return, so a printout that stops here does not report the pages
  // of the one before.
  fLastPages = 0;
  if (ref == nullptr)
    return;
  std::unique_ptr<ParlecMail> mail(new ParlecMail(ref));
  // A mail that cannot be read prints nothing rather than a blank page.
  if (mail->erreur() != B_OK) {
    add_log("Print", ref->name != nullptr ? ref->name : "", 2);
    return;
  }
  initialisation(charset);
  // 1 prints the raw header, 2 the labelled lines; with other values, or without preferences, the
  // body stands alone. An empty raw header brings no separator either.
  int8 headers = 0;
  if (preferences != nullptr) {
    preferences->Lock();
    headers = preferences->printingoptions_headers;
    preferences->Unlock();
  }
  std::string text;
  if (headers == 1) {
    String header;
    if (mail->get_header(&header) && header.Length() > 0)
      text = std::string(header.Text(), header.Length()) + kSeparator;
  } else if (headers == 2) {
    text = CommonHeaders(mail.get());
  }
  const int32 parts = mail->compte_content_bloc();
  for (int32 i = 0; i < parts; i++) {
    String part;
    // Set again for each part, because get_content_bloc receives its address and a change made for
    // one part must not carry over to the next.
    uint32 part_charset = charset;
    if (mail->get_content_bloc(i, &part, &part_charset, false))
      text.append(part.Text(), part.Length());
  }
  _PrintText(text);
}

void ParlecPrint::PrintMail(const char* text, const char*, uint32 charset)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fLastPages = 0;
  initialisation(charset);
  // A null text is printed as an empty one, and imprime still counts one page for it.
  _PrintText(text != nullptr ? text : "");
}

void ParlecPrint::PrintAddressBook(const char* book)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fLastPages = 0;
  std::string text;
  bool matched = false;
  if (liste_adresse != nullptr) {
    for (int32 i = 0; i < liste_adresse->CountItems(); i++) {
      Adresse* contact = liste_adresse->Item(i);
      if (contact == nullptr)
        continue;
      // The book name has to match exactly, case included; a null `book` skips the test.
      if (book != nullptr && strcmp(contact->addressbook.Text(), book) != 0)
        continue;
      String card;
      contact->Compose(&card);
      text.append(card.Text(), card.Length());
      text += "\n";
      matched = true;
    }
  }
  // No contact of that book: no window, no dialog.
  if (!matched)
    return;
  initialisation(TextCharset());
  _PrintText(text);
}

void ParlecPrint::PrintFilters()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fLastPages = 0;
  std::string text;
  if (liste_filtres != nullptr) {
    for (int32 i = 0; i < liste_filtres->CountItems(); i++) {
      FilterRule rule = liste_filtres->ItemAt(i);
      if (!rule)
        continue;
      String description;
      rule->FilterString(&description);
      text.append(description.Text(), description.Length());
    }
  }
  // Reached even without a rule: unlike contacts and accounts, an empty list of filters still
  // opens the window and the dialogs.
  initialisation(TextCharset());
  _PrintText(text);
}

void ParlecPrint::PrintMailAccount()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fLastPages = 0;
  std::string text;
  if (AccountsText(liste_mail_accounts, &text)) {
    initialisation(TextCharset());
    _PrintText(text);
  }
}

void ParlecPrint::PrintNewsAccount()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fLastPages = 0;
  std::string text;
  if (AccountsText(liste_news_accounts, &text)) {
    initialisation(TextCharset());
    _PrintText(text);
  }
}

void ParlecPrint::imprime()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  fLastPages = 0;
  BPrintJob job("mail");
  // Without kept settings the page set-up comes first, because the print dialog works on a job
  // that already has settings. Cancelling either dialog ends the printout with 0 pages.
  if (settings == nullptr) {
    if (job.ConfigPage() != B_OK)
      return;
    settings = job.Settings();
  }
  job.SetSettings(new BMessage(*settings));
  if (job.ConfigJob() != B_OK)
    return;
  // The confirmed dialog's settings replace the kept ones, so the next printout starts from them.
  delete settings;
  settings = job.Settings();

  // The window stays locked from the measuring to the commit, since its view is read and drawn all
  // that time.
  if (window == nullptr || view == nullptr || !window->Lock())
    return;
  const BRect printable = job.PrintableRect();
  const int32 line_height = int32(view->LineHeight(0));
  const int32 text_height = int32(view->TextHeight(0, view->CountLines() - 1));
  const int32 printable_height = int32(printable.bottom - printable.top);
  // Rounds the page down to whole lines so that none is cut at the bottom: with lines of 14 units,
  // a printable height of 705 gives 50 lines, or 700 units.
  const int32 page_height =
      line_height >= 1 ? (printable_height / line_height) * line_height : 0;
  // A line taller than the printable area leaves no whole line to a page:
  // nothing sensible can be printed.
  if (page_height <= 0) {
    add_log("Print", "a line is taller than the printable area of the page: nothing printed", 2);
    fprintf(stderr, "Print: a line of %d units does not fit a printable height of %d\n",
            int(line_height), int(printable_height));
    window->Unlock();
    return;
  }
  // Whole pages for the whole text, at least one: no blank last page.
  const int32 pages = std::max<int32>(1, (text_height + page_height - 1) / page_height);

  int32 first = job.FirstPage();
  int32 last = job.LastPage();
  BRect driver_rect;
  bool flag = false;
  // Settings that hold "EPST_page_rect" but no "EPST_VANDORAL" are taken to number their pages
  // from 0, all others from 1.
  const bool from_zero = settings->FindRect("EPST_page_rect", &driver_rect) == B_OK &&
                         settings->FindBool("EPST_VANDORAL", &flag) != B_OK;
  bool counts_from_one = !from_zero;
  if (last == kAllPages) {
    first = 0;
    last = pages - 1;
    counts_from_one = false;
  } else if (counts_from_one) {
    // With 3 pages of 700 units, the range 2 to 3 counted from 1 starts at 2 * 700 - 700 = 700.
    // Counted from 0, page 2 starts at 1400 and is the last one allowed.
    last = std::min(last, pages);
  } else {
    // Pages counted from 0 end at pages - 1: none past the text.
    last = std::min(last, pages - 1);
  }

  if (job.BeginJob() == B_OK) {
    const float frame_width = view->Frame().Width();
    const float printable_width = printable.Width();
    for (int32 p = first; p <= last; p++) {
      BRect source(0, 0, frame_width, float(page_height));
      if (frame_width < printable_width)
        source.right = printable_width - 1;
      float top = float(p) * float(page_height);
      if (counts_from_one)
        top -= float(page_height);
      source.top = top;
      // Rectangle edges are inclusive, hence the -1: page 0 runs from 0 to 699. The last page
      // stops at the end of the text instead of the full page height.
      source.bottom = std::min(top + float(page_height), float(text_height)) - 1;
      if (!job.CanContinue())
        break;
      // With no text left for the page there is nothing to draw, but the page is still spooled.
      if (source.bottom >= source.top)
        job.DrawView(view, source, printable.LeftTop());
      job.SpoolPage();
    }
    // Pages are reported only after a successful commit; otherwise fLastPages keeps the 0 set at
    // the start.
    if (job.CommitJob() == B_OK)
      fLastPages = job.SpooledPages();
  }
  window->Unlock();
}

void ParlecPrint::Cleanup()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  // With no settings kept, the next printout opens the page set-up dialog again.
  delete settings;
  settings = nullptr;
}
