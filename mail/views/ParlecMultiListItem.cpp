// Message rows: their texts, drawn cells and the secondary-click menu.
#include "ParlecMultiListItem.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <mutex>
#include <string>

#include "AdressesList.h"
#include "Autolock.h"
#include "QVListColumn.h"
#include "Adresse.h"
#include "ParlecDataCache.h"
#include "ParlecDate.h"
#include "ParlecGeneral.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMenu.h"
#include "ParlecMultiList.h"
#include "PopUpMenu.h"
#include "MenuItem.h"
#include "Preferences.h"
#include "QVListView.h"
#include "QVLocale.h"
#include "QVContainer.h"
#include "Window.h"

namespace {

void DefaultOpenPopup(BPopUpMenu* menu, BPoint where, BRect area)
{
  // The last argument makes the menu asynchronous: Go returns before a choice is made, so the menu
  // must outlive this call.
  menu->Go(where, true, true, area, true);
}

const char* TextOf(const String& text) { return text.Text() != nullptr ? text.Text() : ""; }

bool IsReceivedStatus(int32 status)
{
  // mise_a_jour_cache and mise_a_jour derive the direction from this: these statuses give `sens`
  // 1, the others, such as 4 or 7, give 0.
  return status == 1 || status == 2 || status == 11 || status == 12 || status == 13;
}

// The text between the first "<" and the first ">" after it, when both are
// there; the text unchanged otherwise.
String InsideBrackets(const String& text)
{
  std::string value = TextOf(text);
  size_t open = value.find('<');
  size_t close = value.find('>');
  // For "<abc>" the positions are 0 and 4, so three characters from position 1 are taken: "abc".
  if (open != std::string::npos && close != std::string::npos && close > open)
    return String(value.substr(open + 1, close - open - 1).c_str());
  return text;
}

// The text colour of a label, black without preferences.
qv_color LabelColor(int8 label)
{
  // The label comes from a record and may be negative or too large, so it is checked before it
  // indexes the colours.
  if (preferences == nullptr || label < 0 || label >= Preferences::kLabels)
    return qv_color(0, 0, 0, 255);
  rgb_color color = preferences->color[label];
  // The text is drawn opaque whatever alpha the preference holds.
  color.alpha = 255;
  return qv_color(color);
}

// The Address text: the sender's display name (or its cleaned address) of a
// received message; the first recipient's nickname or text of a sent one,
// with "…" when there are more recipients.
String AddressText(const ParlecDataCache& record)
{
  if (record.sens == 1) {
    String name, email;
    record.adresse_from.coupure_addresse(&name, &email, false);
    if (name.Length() > 0)
      return name;
    // Cleaning works on a copy, so the record keeps the sender as it was read.
    String cleaned(record.adresse_from);
    cleaned.nettoyage_adresse(false);
    return cleaned;
  }
  std::string first = TextOf(record.adresse_to);
  // Only the part before the first comma is looked up and shown: "a@x, b@y" becomes "a@x".
  size_t comma = first.find(',');
  if (comma != std::string::npos)
    first.erase(comma);
  String text(first.c_str());
  String name, email;
  text.coupure_addresse(&name, &email, false);
  // The lower-case address serves only the lookup; without a matching contact, the text shown
  // keeps its own case.
  email.ToLower();
  if (liste_adresse != nullptr && email.Length() > 0) {
    int32 index = -1;
    // Both the result and the index must be valid. Starting `index` at -1 rejects a lookup that
    // leaves it unset.
    if (liste_adresse->recherche_email(email.Text(), &index, true) >= 0 && index >= 0) {
      Adresse* contact = liste_adresse->Item(index);
      if (contact != nullptr)
        text = contact->nickname;
    }
  }
  // mise_a_jour counts To, Cc and Bcc together, so one To and one Cc recipient already bring the
  // ellipsis.
  if (record.comptage_dest > 1)
    text += "\xe2\x80\xa6";
  return text;
}

}  // namespace

void (*ParlecMultiListItem::open_popup)(BPopUpMenu*, BPoint, BRect) = DefaultOpenPopup;

String parlec_size_text_cache(int64 size)
{
  char buffer[64];
  // The limit is 999 * 1024: 1022976 bytes still give "999 KB", and one byte more gives " 1.0 MB".
  // The division in the KB branch rounds down, so 2047 bytes give "1 KB".
  if (size > 1022976)
    snprintf(buffer, sizeof buffer, "%4.1f %s", double(size) / 1048576.0,
             qv_locale_string(1930, "MB"));
  else if (size > 1023)
    snprintf(buffer, sizeof buffer, "%lld %s", (long long)(size / 1024),
             qv_locale_string(1931, "KB"));
  else
    snprintf(buffer, sizeof buffer, "%s", qv_locale_string(1932, "< 1 KB"));
  return String(buffer);
}

String parlec_size_text_mail(int64 size)
{
  char buffer[64];
  // The branch is chosen by whole kilobytes, but the number shown is computed from the bytes:
  // 12636 gives "12.34 KB". MB starts at k = 1025, so 1048576 bytes give "1024.00 KB".
  int64 k = size / 1024;
  if (k == 0)
    snprintf(buffer, sizeof buffer, "< 1 %s", qv_locale_string(1917, "KB"));
  else if (k > 1024)
    snprintf(buffer, sizeof buffer, "%4.2f %s", double(size) / 1048576.0,
             qv_locale_string(1918, "MB"));
  else
    snprintf(buffer, sizeof buffer, "%4.2f %s", double(size) / 1024.0,
             qv_locale_string(1917, "KB"));
  return String(buffer);
}

namespace {

// tzset looks at the zone file on every call; a folder of a hundred
// thousand rows asks for the zone once per row. The zone is read again
// when TZ changes and at most once a second otherwise, and whether daylight
// saving time is off now with it. Answers that.
bool RefreshZone()
{
  static std::mutex lock;
  static std::string last_tz;
  static bool had_tz = false;
  static std::chrono::steady_clock::time_point last;
  static bool done = false;
  static bool winter = true;
  // The statics are shared by all callers, so the check and the refresh happen under one lock.
  std::lock_guard<std::mutex> hold(lock);
  const char* tz = getenv("TZ");
  auto now = std::chrono::steady_clock::now();
  // `had_tz` records whether TZ was set at all, which `last_tz` cannot express. The steady clock
  // keeps the one-second limit right when the system time is changed.
  if (done && (tz != nullptr) == had_tz && (tz == nullptr || last_tz == tz) &&
      now - last < std::chrono::seconds(1))
    return winter;
  // tzset fills the global `timezone` that parlec_sort_date reads, so it must run before the zone
  // is used.
  tzset();
  winter = timezone_hiver();
  done = true;
  had_tz = tz != nullptr;
  last_tz = tz != nullptr ? tz : "";
  last = now;
  return winter;
}

}  // namespace

int32 parlec_sort_date(uint32 date, int32 offset)
{
  // Must come before the next line, which reads the `timezone` that this call refreshes.
  const bool winter = RefreshZone();
  // Both offsets are in seconds and cancel when equal. Date 1000000 with offset 18000 and
  // `timezone` 0 gives 1018000, and 1021600 when daylight saving time is on. The 64-bit signed sum
  // keeps a negative difference from wrapping.
  int64 shifted = int64(date) + (int64(offset) - int64(timezone));
  if (!winter)
    shifted += 3600;
  return int32(shifted);
}

String parlec_date_text(uint32 date, int32 offset, int32 sort_date)
{
  int32 zone = preferences != nullptr ? preferences->time_zone : 0;
  int32 format = preferences != nullptr ? preferences->date_format : 0;
  // Keeps the index into formats_date within 0 to 9; any other value uses the first format.
  if (format < 0 || format >= 10)
    format = 0;
  // Setting 0 shows the shifted sort date, any other the record's own date. Going through uint32
  // undoes the sign that parlec_sort_date's narrowing gives to values above 2147483647.
  time_t shown = zone == 0 ? time_t(uint32(sort_date)) : time_t(date);
  struct tm parts;
  char buffer[256] = "";
  // The buffer starts empty, so a date that cannot be broken down yields an empty text instead of
  // stray bytes.
  if (localtime_r(&shown, &parts) != nullptr)
    strftime(buffer, sizeof buffer, formats_date[format], &parts);
  String text(buffer);
  if (zone == 1) {
    char zone_text[64] = "";
    timezone_string(zone_text, offset);
    text += zone_text;
  }
  return text;
}

ParlecMultiListItem::ParlecMultiListItem() : couleur(0, 0, 0, 255) {}

ParlecMultiListItem::ParlecMultiListItem(entry_ref* file) : couleur(0, 0, 0, 255)
{
  if (file != nullptr) {
    // The row and the record get separate copies, because the destructor deletes the row's while
    // the record may live on. With a null `file` the row stays without a record.
    ref = new entry_ref(*file);
    cache = new ParlecDataCache;
    cache->ref = new entry_ref(*file);
  }
}

// `cache` is left alone, even when the constructor above made it, so whoever makes such a row must
// see to the record.
ParlecMultiListItem::~ParlecMultiListItem() { delete ref; }

QVListItem* ParlecMultiListItem::ChildItem() { return QVListItem::ChildItem(); }

void ParlecMultiListItem::mise_a_jour_cache()
{
  if (cache == nullptr)
    return;
  // Must precede AddressText, which chooses between sender and recipients by `sens`.
  cache->sens = IsReceivedStatus(cache->status) ? 1 : 0;
  // The text made is the row's own: moved in, not copied (a folder's rows
  // are made a hundred thousand at a time).
  adresse = AddressText(*cache);
  RefreshFromRecord();
}

void ParlecMultiListItem::update_cache(const char* address)
{
  if (cache == nullptr)
    return;
  adresse = address != nullptr ? address : "";
  RefreshFromRecord();
}

void ParlecMultiListItem::RefreshFromRecord()
{
  // The sort key is made at once, since sorting reads it directly and MakeTexts builds the When
  // text from it. The texts are only marked as due.
  date_tri = parlec_sort_date(cache->date, cache->timezoneoffset);
  fTextsDue = true;
  couleur = LabelColor(cache->label);
  content_loaded = cache->content_loaded;
}

void ParlecMultiListItem::MakeTexts()
{
  if (!fTextsDue)
    return;
  // Cleared before the record is tested, so a row without one is not tried again until its next
  // refresh.
  fTextsDue = false;
  if (cache == nullptr)
    return;
  taille = parlec_size_text_cache(cache->size);
  date = parlec_date_text(cache->date, cache->timezoneoffset, date_tri);
}

const String& ParlecMultiListItem::size_text()
{
  // The reference returned is to the row's own member: it ends with the row, and its text changes
  // when the row is refreshed.
  MakeTexts();
  return taille;
}

const String& ParlecMultiListItem::date_text()
{
  MakeTexts();
  return date;
}

void ParlecMultiListItem::mise_a_jour(ParlecMail* mail, int32 what)
{
  if (cache == nullptr)
    return;
  bool own = false;
  if (mail == nullptr) {
    if (cache->ref == nullptr)
      return;
    // Without a message from the caller, one is opened here, and `own` has it deleted at the end.
    // A caller's message is never deleted.
    mail = new ParlecMail(cache->ref);
    own = true;
  }
  entry_ref file = mail->GetRef();
  if (file.name != nullptr)
    cache->fichier = file.name;

  // The values start from the record, so the fields that `what` does not select reach update()
  // unchanged.
  int32 status = cache->status;
  int32 direction = cache->sens;
  if (what == 1 || what == -1) {
    status = 0;
    mail->get_status(&status);
    direction = IsReceivedStatus(status) ? 1 : 0;
  }
  int64 size = mail->get_listed_size() + mail->get_enclosures_size();
  String subject = cache->sujet;
  String address = adresse;
  if (what == -1) {
    subject = "";
    mail->get_subject(&subject);
    // AddressText needs the new direction, but the record's `sens` changes only in update(). This
    // temporary record therefore carries just what AddressText reads: direction, one address and
    // the recipient count.
    ParlecDataCache probe;
    probe.sens = direction;
    if (direction == 1) {
      cache->adresse_from = "";
      mail->get_from(&cache->adresse_from, false);
      cache->comptage_dest = 0;
      probe.adresse_from = cache->adresse_from;
    } else {
      cache->adresse_to = "";
      mail->get_to(&cache->adresse_to, false);
      cache->comptage_dest = mail->compte_to() + mail->compte_cc() + mail->compte_bcc();
      probe.adresse_to = cache->adresse_to;
    }
    probe.comptage_dest = cache->comptage_dest;
    address = AddressText(probe);
  }
  String account = cache->account;
  if (what == 4 || what == -1) {
    account = "";
    mail->get_account(&account);
  }
  int8 priority = cache->priority;
  if (what == 3 || what == -1) {
    // Priority 2 stands when the message gives none; it is also the one for which DrawItem shows
    // no mark.
    priority = 2;
    mail->get_priority(&priority);
  }
  int8 label = cache->label;
  if (what == 2 || what == -1) {
    label = 0;
    mail->get_label(&label);
  }
  int32 attachments = cache->enclosures;
  uint32 when = cache->date;
  int32 offset = cache->timezoneoffset;
  if (what == -1) {
    int8 loaded = 1;
    content_loaded = mail->get_content_loaded(&loaded) ? loaded : 1;
    String in_reply_to, message_id, references;
    mail->get_in_reply_to(&in_reply_to);
    mail->get_message_id(&message_id);
    mail->get_references(&references);
    cache->in_reply_to = InsideBrackets(in_reply_to);
    cache->message_id = InsideBrackets(message_id);
    cache->references = references;
    // Without References, the In-Reply-To text takes their place, as read and with its brackets,
    // unlike the stored `in_reply_to`.
    if (references.Length() == 0 && in_reply_to.Length() > 0)
      cache->references = in_reply_to;
    int32 value = 0;
    if (mail->get_number(&value))
      cache->number = value;
    attachments = mail->compte_addon_enclosures() + mail->compte_redirect_enclosures() +
                  mail->compte_enclosures() + mail->compte_mail_enclosures();
    // A message without a date is listed under the current time.
    if (!mail->get_when(&when))
      when = uint32(time(nullptr));
    if (!mail->get_timezoneoffset(&offset)) {
      // Without an offset in the message the local one is used, and tzset must fill `timezone`
      // before it is read.
      tzset();
      offset = int32(timezone);
    }
  } else {
    content_loaded = 1;
  }
  // The texts passed belong to local copies, not to the record or row, so update() can assign to
  // those fields without reading from a string it is overwriting.
  update(direction, status, attachments, TextOf(subject), TextOf(address), TextOf(account), when,
         offset, priority, label, size, content_loaded, what);
  if (own)
    delete mail;
}

void ParlecMultiListItem::update(int32 direction, int32 status, int32 attachments,
                                 const char* subject, const char* address, const char* account,
                                 uint32 when, int32 tz, int8 priority, int8 label, int64 size,
                                 int8 loaded, int32 what)
{
  if (cache == nullptr)
    return;
  // A status change also stores the direction that follows from it, but the Address text is remade
  // only with -1.
  if (what == 1 || what == -1) {
    cache->sens = direction;
    cache->status = status;
    if (what == -1)
      cache->enclosures = attachments;
  }
  if (what == 3 || what == -1)
    cache->priority = priority;
  if (what == 2 || what == -1) {
    cache->label = label;
    if (what == -1) {
      cache->size = size;
      cache->date = when;
      cache->timezoneoffset = tz;
      cache->content_loaded = loaded;
      taille = parlec_size_text_mail(size);
      cache->sujet = subject != nullptr ? subject : "";
      adresse = address != nullptr ? address : "";
      date_tri = parlec_sort_date(when, tz);
      date = parlec_date_text(when, tz, date_tri);
      // Both texts were just made, the size in its two-decimal form. Were they still due,
      // MakeTexts would replace that with the short form at the next drawing.
      fTextsDue = false;
    }
    couleur = LabelColor(label);
  }
  if (what == 4 || what == -1)
    cache->account = account != nullptr ? account : "";
}

void ParlecMultiListItem::ajouter_dessous(ParlecMultiListItem* child)
{
  // A row that is in no list inserts nothing, and the child then stays with the caller.
  if (ListView() != nullptr)
    ListView()->AddItemUnder(this, child, -1, false);
}

void ParlecMultiListItem::RenderSetup(QVControl* ctl)
{
  // Every row of a list has the height of the list font: the list keeps
  // the measure of its first row until its fonts change.
  auto* list = dynamic_cast<ParlecMultiList*>(ctl);
  // A height of 0 means not measured yet, so a font change must set `row_height` back to 0 for the
  // rows to be measured again.
  if (list != nullptr && list->row_height > 0) {
    baseline = list->row_baseline;
    SetHeight(list->row_height);
    return;
  }
  BFont font = preferences != nullptr ? preferences->font_liste : BFont();
  qv_text_style style{};
  style.pen = QV_PEN_TEXT;
  style.fontObject = &font;
  int32 ascent = 0;
  QVPoint<int32> size = ctl->StringSize("Test", &ascent, &style, -1, 0, false);
  baseline = ascent;
  // Six pixels of spacing, with a minimum of 17: a text height of 10 gives 16 and is raised to 17,
  // while 14 gives 20.
  int32 height = size.y + 6;
  if (height < 17)
    height = 17;
  SetHeight(height);
  if (list != nullptr) {
    list->row_height = height;
    list->row_baseline = ascent;
  }
}

namespace {

// Draws `bitmap` in the cell, centred vertically in the row; x is absolute.
void DrawMark(QVControl* ctl, const BBitmap* bitmap, int32 x, const QVRect<int32>& frame,
              int32 row_height)
{
  // DrawItem passes null for a status that has no mark, so this is an ordinary case and draws
  // nothing.
  if (bitmap == nullptr)
    return;
  BRect bounds = bitmap->Bounds();
  // With a row height of 20 and a bitmap whose bounds run from 0 to 11, the mark starts (20 - 11)
  // / 2 = 4 pixels below the top of the row.
  int32 y = frame.top + int32((row_height - int32(bounds.bottom - bounds.top)) / 2);
  ctl->DrawBitmap(bitmap, QVPoint<int32>(x, y));
}

// The horizontal offset that centres a status-sized mark in a column.
int32 Centred(const QVRect<int32>& frame)
{
  // Bounds count from the first pixel to the last, so the width needs the added 1. With width 12,
  // a frame from 100 to 139 puts the mark at 100 + (40 - 12) / 2 = 114.
  int32 width = coche_envoi != nullptr ? int32(coche_envoi->Bounds().Width()) + 1 : 12;
  return frame.left + int32((frame.right - frame.left + 1 - width) / 2);
}

}  // namespace

void ParlecMultiListItem::DrawItem(QVControl* ctl, QVRect<int32> frame, QVPoint<int32> where,
                                   QVListColumn* column, int32 flags)
{
  DrawBackground(ctl, frame, where, flags);
  if (column == nullptr)
    return;
  const uint32 id = column->ID();
  // The base class draws the subject cell first, so the icon and the text below land on top of it.
  if (id == 4)
    QVListItem::DrawItem(ctl, frame, where, column, flags);
  ctl->SetHighPen(QV_PEN_TEXT);
  // Columns above 8, and rows without a record, get nothing beyond the background.
  if (cache == nullptr || id > 8)
    return;
  // The 8 pixels are the 5 before the text, as in `at`, and 3 after it. A very narrow column makes
  // `w` zero or negative, and its text is skipped.
  const int32 w = frame.right - frame.left + 1 - 8;
  const int32 height = Height();
  QVPoint<int32> at(frame.left + 5, frame.top + baseline + 2);
  BFont font;
  // Messages of status 1 are drawn in bold.
  if (preferences != nullptr)
    font = cache->status == 1 ? preferences->font_liste_bold : preferences->font_liste;
  qv_color color = couleur;
  // Shifts the subject icon by half the difference between 16 and the indent width: an indent of
  // 20 moves it 2 pixels left.
  const int32 left = GetLeftOffset() + (16 - IndentWidth()) / 2;
  switch (id) {
    case 0: {
      ParlecBitmap* mark = nullptr;
      switch (cache->status) {
        case 2: case 4: mark = coche_envoi; break;
        case 7: mark = coche_draft; break;
        case 11: mark = coche_replied; break;
        case 12: mark = coche_forwarded; break;
        case 13: mark = coche_redirected; break;
        default: break;
      }
      DrawMark(ctl, mark, Centred(frame), frame, height);
      break;
    }
    case 1:
      if (cache->enclosures > 0)
        DrawMark(ctl, coche_enclosures, Centred(frame), frame, height);
      break;
    case 2:
      // The range check protects the index into the five priority icons.
      if (cache->priority != 2 && cache->priority >= 0 && cache->priority <= 4)
        DrawMark(ctl, icones_priority[cache->priority], frame.left + 9, frame, height);
      break;
    case 3:
      DrawMark(ctl, cache->sens == 1 ? message_in : message_out, Centred(frame), frame, height);
      break;
    case 4:
      if (w > 0) {
        ParlecBitmap* mark =
            content_loaded == 1 ? icone_liste_mail_complet : icone_liste_mail_incomplet;
        if (mark != nullptr) {
          // Both icons are placed by the height of the complete one, so they start at the same
          // height in the row whichever is drawn.
          int32 mark_height = icone_liste_mail_complet != nullptr
                                  ? int32(icone_liste_mail_complet->Bounds().bottom -
                                          icone_liste_mail_complet->Bounds().top)
                                  : 14;
          ctl->DrawBitmap(mark, QVPoint<int32>(frame.left + left + 2,
                                               frame.top + (height - mark_height) / 2));
        }
        QVPoint<int32> subject_at(frame.left + left + 22, at.y);
        // The indentation takes from the text's width, so a deeply nested row can have no room
        // left even when `w` is positive.
        int32 room = frame.right - subject_at.x - 3;
        if (room > 0)
          ctl->DrawStringFast(TextOf(cache->sujet), subject_at, &font, &color, room);
      }
      break;
    case 5:
      if (w > 0)
        ctl->DrawStringFast(TextOf(adresse), at, &font, &color, w);
      break;
    case 6:
      // date_text() makes the text here if it is still due, so rows that are never drawn do not
      // pay for it.
      if (w > 0)
        ctl->DrawStringFast(TextOf(date_text()), at, &font, &color, w);
      break;
    case 7:
      if (w > 0)
        ctl->DrawStringFast(TextOf(cache->account), at, &font, &color, w);
      break;
    case 8:
      if (w > 0)
        ctl->DrawStringFast(TextOf(size_text()), at, &font, &color, w);
      break;
    default: break;
  }
}

bool ParlecMultiListItem::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  QVListView* list = ListView();
  // With nothing selected in the list, a secondary click goes to the toolkit unchanged and opens
  // no menu.
  if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0 && list != nullptr &&
      list->CurrentSelection() >= 0) {
    // Passed on as a primary click so that the toolkit selects the row; this comes before the menu
    // is brought up to date below.
    bool result = QVListItem::MouseDown(point, B_PRIMARY_MOUSE_BUTTON, clicks);
    if (general == nullptr || list->Container() == nullptr)
      return result;
    BPoint mouse;
    uint32 pressed = 0;
    list->Container()->GetMouse(&mouse, &pressed, true);
    BPoint screen = list->Container()->ConvertToScreen(mouse);
    // A rectangle 16 wide and 10 high, starting 4 pixels below the pointer, which DefaultOpenPopup
    // hands to Go as its click-to-open area.
    BRect area(screen.x, screen.y + 4, screen.x + 16, screen.y + 14);
    // The menu is shared, so its target and items are set and it is opened under one lock. The
    // lock is held while open_popup runs; the default returns at once, but a replacement that
    // waited would keep it.
    BAutolock hold(&general->lock);
    general->popup->target = list->Window();
    general->update_menu_to_with();
    general->update_menu_label(general->menu_label);
    general->update_menu_file_to(list->Window());
    if (auto* messages = dynamic_cast<ParlecMultiList*>(list))
      messages->enable_thread_item(general->popup);
    open_popup(general->popup, screen, area);
    return result;
  }
  return QVListItem::MouseDown(point, buttons, clicks);
}

void ParlecMultiListItem::MouseHold(QVPoint<int32> point, uint32 buttons)
{
  // Tested for equality, not as a bit, so holding a second button along with the primary one
  // starts no drag.
  if (buttons == B_PRIMARY_MOUSE_BUTTON)
    QVListItem::MouseHold(point, B_PRIMARY_MOUSE_BUTTON);
}
