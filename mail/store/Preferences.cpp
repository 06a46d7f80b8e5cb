// The preferences and their file of typed attributes.
#include "Preferences.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "AttributeBatch.h"
#include "File.h"
#include "ParlecGlobals.h"
#include "PathMapping.h"

namespace {

// Keeps the mail client's settings in memory and moves them to and from typed attributes of one
// file, ParlecPrefs in the settings folder. Single values are described by a static table that
// lire and Write both walk, while fonts, label colours and search columns use numbered keys.
// Factory values come first, demarrage creates the file, lire lays stored values over the
// defaults, and Write saves one group at a time. lire and Write share the fichier node under
// fLock. Fonts are found by charset: font_charset, font and font_print use the same slot index.
const uint32 kSlotCharsets[Preferences::kCharsetSlots] = {
    'usas', 'iso1', 'is15', 'macr', 'w252', 'iso2', 'sjis', 'BIG5', 'GB23', 'euck', 'iso5', 'w251',
    'koi8', 'iso7', 'iso9', 'iso8', 'iso6', 'utf7', 'utf8', 'iso3', 'iso4', 'is10', 'd866', 'euc '};

// Index i is the starting colour of the label named "label i", in red, green, blue, alpha order,
// so label 3 starts as 0, 255, 0, 255. Alpha is 255 throughout, which agrees with lire forcing it
// to 255 after each read.
const rgb_color couleur_default[Preferences::kLabels] = {
    {0, 0, 0, 255},       {0, 0, 255, 255},    {255, 0, 0, 255},     {0, 255, 0, 255},
    {255, 102, 255, 255}, {255, 152, 0, 255},  {152, 102, 102, 255}, {255, 203, 102, 255},
    {51, 203, 255, 255},  {0, 178, 0, 255}};

// Taken by column index in FactoryValues: columns 0 to 3 start at 30, 4 to 7 at 190, 8 and 9 at
// 100.
const int16 kSearchWidths[Preferences::kSearchColumns] = {30,  30,  30,  30,  190,
                                                          190, 190, 190, 100, 100};

// A numbered key: the base key, "_" and the number ("quoted color_3").
std::string numbered(const char* key, int32 n) {
  // A key longer than 255 characters would be cut at its end, where the number stands, so base
  // keys have to stay well below that or different numbers would share one attribute.
  char text[256];
  snprintf(text, sizeof text, "%s_%ld", key, long(n));
  return text;
}

BFont make_font(const char* family, const char* style, float size) {
  BFont font;
  font.SetFamilyAndStyle(family, style);
  font.SetSize(size);
  return font;
}

// One stored setting: its key, the member it fills, its group and the
// condition (a flag) under which it is read and written.
typedef bool (*Condition)(const Preferences&);

// A tagged record: kind tells which one of the eight member pointers is filled, and the others
// stay null. Pointers to members rather than addresses let one constant table serve whichever
// Preferences object lire or Write is called on. A new value type needs an enumerator, a pointer
// field, an assign overload and a case in both read_setting and write_setting.
struct Setting {
  enum Kind { Int8, Int32, UInt32, Bool, Text, Rect, Point, Colour };
  // The attribute's name in the file. After a change of key, lire no longer finds the value in
  // existing files and keeps the one in memory.
  const char* key;
  Kind kind;
  int8 Preferences::*i8;
  int32 Preferences::*i32;
  uint32 Preferences::*u32;
  bool Preferences::*b;
  String Preferences::*text;
  BRect Preferences::*rect;
  BPoint Preferences::*point;
  rgb_color Preferences::*colour;
  int group;
  Condition read_if;   // null: always
  Condition write_if;  // null: always (the read condition when not given)
};

// The member's type picks the overload, so kind and the filled pointer cannot disagree: an int8
// member gives Int8 and i8. A member of a type without an overload does not compile.
void assign(Setting* s, int8 Preferences::*m) { s->kind = Setting::Int8, s->i8 = m; }
void assign(Setting* s, int32 Preferences::*m) { s->kind = Setting::Int32, s->i32 = m; }
void assign(Setting* s, uint32 Preferences::*m) { s->kind = Setting::UInt32, s->u32 = m; }
void assign(Setting* s, bool Preferences::*m) { s->kind = Setting::Bool, s->b = m; }
void assign(Setting* s, String Preferences::*m) { s->kind = Setting::Text, s->text = m; }
void assign(Setting* s, BRect Preferences::*m) { s->kind = Setting::Rect, s->rect = m; }
void assign(Setting* s, BPoint Preferences::*m) { s->kind = Setting::Point, s->point = m; }
void assign(Setting* s, rgb_color Preferences::*m) { s->kind = Setting::Colour, s->colour = m; }

template <class T>
Setting setting(const char* key, T Preferences::*member, int group, Condition read_if = nullptr,
                Condition write_if = nullptr) {
  Setting s = {};
  s.key = key;
  s.group = group;
  s.read_if = read_if;
  // A write condition given alone makes a setting that is always read but written conditionally:
  // Make_Previewed_Sec passes null for reading and tests make_previewed for writing. With just a
  // read condition, as for WorkSpace startup_v, the same test guards both directions.
  s.write_if = write_if != nullptr ? write_if : read_if;
  assign(&s, member);
  return s;
}


// Every single setting in the order it is read; flags come before the values
// that depend on them.
const Setting* settings_table(size_t* count) {
  // Built once, on the first call, and shared from then on. The order matters while reading,
  // because a condition looks at values already loaded: if WorkSpace startup_v came before
  // WorkSpace startup, its test would see the old flag in memory instead of the stored one.
  static const Setting table[] = {
      setting("Check startup", &Preferences::check_startup, Preferences::kGeneral),
      setting("Send startup", &Preferences::send_startup, Preferences::kGeneral),
      setting("WorkSpace startup", &Preferences::workspace_startup, Preferences::kGeneral),
      setting("WorkSpace startup_v", &Preferences::workspace_startup_v, Preferences::kGeneral,
              [](const Preferences& p) { return p.workspace_startup != 0; }),
      setting("Toolbar:Hide_Folders", &Preferences::toolbar_hide_folders, Preferences::kGeneral),
      setting("Toolbar:Hide_Contact_Manager", &Preferences::toolbar_hide_contact_manager, Preferences::kGeneral),
      setting("Toolbar:Hide_Viewer", &Preferences::toolbar_hide_viewer, Preferences::kGeneral),
      setting("Toolbar:Hide_Writer", &Preferences::toolbar_hide_writer, Preferences::kGeneral),
      setting("toolbar mode", &Preferences::toolbar_mode, Preferences::kGeneral),
      setting("Keep last position_size", &Preferences::keep_last_position_size, Preferences::kGeneral),
      setting("frame mail window", &Preferences::frame_mail_window, Preferences::kPosition,
              [](const Preferences& p) { return p.keep_last_position_size != 0; }),
      setting("frame writer window", &Preferences::frame_writer_window, Preferences::kPosition,
              [](const Preferences& p) { return p.keep_last_position_size != 0; }),
      setting("frame viewer window", &Preferences::frame_viewer_window, Preferences::kPosition,
              [](const Preferences& p) { return p.keep_last_position_size != 0; }),
      setting("frame address window", &Preferences::frame_address_window, Preferences::kPosition,
              [](const Preferences& p) { return p.keep_last_position_size != 0; }),
      setting("frame log window", &Preferences::frame_log_window, Preferences::kPosition,
              [](const Preferences& p) { return p.keep_last_position_size != 0; }),
      setting("Mark mail as read", &Preferences::mark_mail_as_read, Preferences::kGeneral),
      setting("Mark mail as read_v", &Preferences::mark_mail_as_read_v, Preferences::kGeneral,
              [](const Preferences& p) { return p.mark_mail_as_read != 0; },
              [](const Preferences& p) { return p.mark_mail_as_read_v != 0; }),
      setting("Ask confirmation processing", &Preferences::ask_confirmation_processing, Preferences::kGeneral),
      setting("Ask confirmation processing_v", &Preferences::ask_confirmation_processing_v, Preferences::kGeneral,
              [](const Preferences& p) { return p.ask_confirmation_processing != 0; }),
      setting("Make_Previewed", &Preferences::make_previewed, Preferences::kGeneral),
      setting("Make_Previewed_Sec", &Preferences::make_previewed_sec, Preferences::kGeneral,
              nullptr,
              [](const Preferences& p) { return p.make_previewed != 0; }),
      setting("Delete and go next", &Preferences::delete_and_go_next, Preferences::kGeneral),
      setting("after sending mails", &Preferences::after_sending_mails, Preferences::kGeneral),
      setting("Check mail every", &Preferences::check_mail_every, Preferences::kGeneral),
      setting("text color", &Preferences::text_color, Preferences::kGeneral),
      setting("background color", &Preferences::background_color, Preferences::kGeneral),
      setting("URL_http color", &Preferences::url_http_color, Preferences::kGeneral),
      setting("URL_ftp color", &Preferences::url_ftp_color, Preferences::kGeneral),
      setting("URL_mail color", &Preferences::url_mail_color, Preferences::kGeneral),
      setting("URL_file color", &Preferences::url_file_color, Preferences::kGeneral),
      setting("date_format", &Preferences::date_format, Preferences::kGeneral),
      setting("time_zone", &Preferences::time_zone, Preferences::kGeneral),
      setting("smart_sort", &Preferences::smart_sort, Preferences::kGeneral),
      setting("PrintingOptions:Headers", &Preferences::printingoptions_headers, Preferences::kGeneral),
      setting("no subject", &Preferences::no_subject, Preferences::kGeneral),
      setting("no body", &Preferences::no_body, Preferences::kGeneral),
      setting("deletion", &Preferences::deletion, Preferences::kGeneral),
      setting("wrong encoding", &Preferences::wrong_encoding, Preferences::kGeneral),
      setting("colored text read", &Preferences::colored_text_read, Preferences::kGeneral),
      setting("text charset", &Preferences::text_charset, Preferences::kGeneral),
      setting("text encoding", &Preferences::text_encoding, Preferences::kGeneral),
      setting("text encoding 8bits headers", &Preferences::text_encoding_8bits_headers, Preferences::kGeneral),
      setting("line length", &Preferences::line_length, Preferences::kGeneral),
      setting("tab length", &Preferences::tab_length, Preferences::kGeneral),
      setting("quoting char", &Preferences::quoting_char, Preferences::kGeneral),
      setting("FTP anonymous password", &Preferences::ftp_anonymous_password, Preferences::kGeneral),
      setting("enclosures encoding", &Preferences::enclosures_encoding, Preferences::kGeneral),
      setting("Address Field Format", &Preferences::address_field_format, Preferences::kGeneral),
      setting("FieldDisplayedToMail", &Preferences::fielddisplayedtomail, Preferences::kGeneral),
      setting("FieldDisplayedCcMail", &Preferences::fielddisplayedccmail, Preferences::kGeneral),
      setting("FieldDisplayedBccMail", &Preferences::fielddisplayedbccmail, Preferences::kGeneral),
      setting("FieldDisplayedReplyToMail", &Preferences::fielddisplayedreplytomail, Preferences::kGeneral),
      setting("FieldDisplayedNewsgroupNews", &Preferences::fielddisplayednewsgroupnews, Preferences::kGeneral),
      setting("FieldDisplayedFollowUpToNews", &Preferences::fielddisplayedfollowuptonews, Preferences::kGeneral),
      setting("FieldDisplayedCcNews", &Preferences::fielddisplayedccnews, Preferences::kGeneral),
      setting("FieldDisplayedReplyToNews", &Preferences::fielddisplayedreplytonews, Preferences::kGeneral),
      setting("DefaultStationery", &Preferences::defaultstationery, Preferences::kGeneral),
      setting("DefaultStationeryNom", &Preferences::defaultstationerynom, Preferences::kGeneral,
              [](const Preferences& p) { return p.defaultstationery != 0; }),
      setting("display formatting toolbar", &Preferences::display_formatting_toolbar, Preferences::kGeneral),
      setting("formatting:send_format", &Preferences::formatting_send_format, Preferences::kGeneral),
      setting("formatting:format", &Preferences::formatting_format, Preferences::kGeneral),
      setting("return_receipt:sending", &Preferences::return_receipt_sending, Preferences::kGeneral),
      setting("return_receipt:receiving_message", &Preferences::return_receipt_receiving_message, Preferences::kGeneral),
      setting("reply phrase", &Preferences::reply_phrase, Preferences::kGeneral),
      setting("include_headers_reply", &Preferences::include_headers_reply, Preferences::kGeneral),
      setting("add sender addressbook", &Preferences::add_sender_addressbook, Preferences::kGeneral),
      setting("add sender addressbook AB", &Preferences::add_sender_addressbook_ab, Preferences::kGeneral,
              [](const Preferences& p) { return p.add_sender_addressbook != 0; }),
      setting("alert reply sender/all", &Preferences::alert_reply_sender_all, Preferences::kGeneral),
      setting("alert reply sender/all_default", &Preferences::alert_reply_sender_all_default, Preferences::kGeneral),
      setting("close original message reply", &Preferences::close_original_message_reply, Preferences::kGeneral),
      setting("include sender message", &Preferences::include_sender_message, Preferences::kGeneral),
      setting("quote message", &Preferences::quote_message, Preferences::kGeneral),
      setting("quote empty lines", &Preferences::quote_empty_lines, Preferences::kGeneral),
      setting("forward phrase", &Preferences::forward_phrase, Preferences::kGeneral),
      setting("include_headers_forward", &Preferences::include_headers_forward, Preferences::kGeneral),
      setting("close original message forward", &Preferences::close_original_message_forward, Preferences::kGeneral),
      setting("forward enclosures", &Preferences::forward_enclosures, Preferences::kGeneral),
      setting("quote message_forward", &Preferences::quote_message_forward, Preferences::kGeneral),
      setting("quote empty lines_forward", &Preferences::quote_empty_lines_forward, Preferences::kGeneral),
      setting("keep_priority", &Preferences::keep_priority, Preferences::kGeneral),
      setting("Notify Sound", &Preferences::notify_sound, Preferences::kGeneral),
      setting("Notify_Sound_file", &Preferences::notify_sound_file, Preferences::kGeneral,
              [](const Preferences& p) { return p.notify_sound != 0; }),
      setting("Notify Picture", &Preferences::notify_picture, Preferences::kGeneral),
      setting("Notify_Picture_file", &Preferences::notify_picture_file, Preferences::kGeneral,
              [](const Preferences& p) { return p.notify_picture != 0; }),
      setting("Notify Text", &Preferences::notify_text, Preferences::kGeneral),
      setting("Notify_Text_string", &Preferences::notify_text_string, Preferences::kGeneral,
              [](const Preferences& p) { return p.notify_text != 0; }),
      setting("Notify Text_log", &Preferences::notify_text_log, Preferences::kGeneral),
      setting("Notify_Text_log_string", &Preferences::notify_text_log_string, Preferences::kGeneral,
              [](const Preferences& p) { return p.notify_text_log != 0; }),
      setting("Notify_deskbar", &Preferences::notify_deskbar, Preferences::kGeneral),
      setting("Notify Keyboard", &Preferences::notify_keyboard, Preferences::kGeneral),
      setting("Attention:log_desactivate", &Preferences::attention_log_desactivate, Preferences::kGeneral),
      setting("Attention:log_redirect", &Preferences::attention_log_redirect, Preferences::kGeneral),
      setting("Attention:log_redirect_file", &Preferences::attention_log_redirect_file, Preferences::kGeneral,
              [](const Preferences& p) { return p.attention_log_redirect != 0; }),
      setting("fortune program", &Preferences::fortune_program, Preferences::kGeneral),
      setting("index-sep-file_g", &Preferences::index_sep_file_g, Preferences::kPosition),
      setting("index-sep-file_d", &Preferences::index_sep_file_d, Preferences::kPosition),
      setting("index-sep-preview-h", &Preferences::index_sep_preview_h, Preferences::kPosition),
      setting("index-sep-preview-b", &Preferences::index_sep_preview_b, Preferences::kPosition),
      setting("index-sep-address_g", &Preferences::index_sep_address_g, Preferences::kPosition),
      setting("index-sep-address_d", &Preferences::index_sep_address_d, Preferences::kPosition),
      setting("index-sep-preview-p", &Preferences::index_sep_preview_p, Preferences::kPosition),
      setting("index-sep-search-preview-h", &Preferences::index_sep_search_preview_h, Preferences::kPosition),
      setting("index-sep-search-preview-b", &Preferences::index_sep_search_preview_b, Preferences::kPosition),
      setting("index-search-search-preview-p", &Preferences::index_search_search_preview_p, Preferences::kPosition),
      setting("folders:cacher_unread", &Preferences::folders_cacher_unread, Preferences::kPosition),
      setting("folders:cacher_total", &Preferences::folders_cacher_total, Preferences::kPosition),
      setting("folders:largeur_dossiers", &Preferences::folders_largeur_dossiers, Preferences::kPosition),
      setting("folders:largeur_unread", &Preferences::folders_largeur_unread, Preferences::kPosition),
      setting("folders:largeur_total", &Preferences::folders_largeur_total, Preferences::kPosition),
      setting("folders:ID_1", &Preferences::folders_id_1, Preferences::kPosition),
      setting("folders:ID_2", &Preferences::folders_id_2, Preferences::kPosition),
      setting("News:Offline", &Preferences::news_offline, Preferences::kGeneral),
      setting("empty trash quitting", &Preferences::empty_trash_quitting, Preferences::kGeneral),
      setting("ask confirmation emptying", &Preferences::ask_confirmation_emptying, Preferences::kGeneral),
      setting("DiskSpace Move send mail", &Preferences::diskspace_move_send_mail, Preferences::kGeneral),
      setting("DiskSpace Move send mail Days", &Preferences::diskspace_move_send_mail_days, Preferences::kGeneral,
              [](const Preferences& p) { return p.diskspace_move_send_mail != 0; }),
      setting("DiskSpace Newsgroup", &Preferences::diskspace_newsgroup, Preferences::kGeneral),
      setting("DiskSpace Newsgroup Days", &Preferences::diskspace_newsgroup_days, Preferences::kGeneral,
              [](const Preferences& p) { return p.diskspace_newsgroup != 0; }),
      setting("DiskSpace:delete_forward", &Preferences::diskspace_delete_forward, Preferences::kGeneral),
      setting("DiskSpace:delete_redirect", &Preferences::diskspace_delete_redirect, Preferences::kGeneral),
      setting("DiskSpace:delete_file", &Preferences::diskspace_delete_file, Preferences::kGeneral),
      setting("DiskSpace:delete_addon", &Preferences::diskspace_delete_addon, Preferences::kGeneral),
      setting("premiere fois", &Preferences::premiere_fois, Preferences::kGeneral),
      setting("support address", &Preferences::support_address, Preferences::kGeneral),
      setting("Search:taille_fenetre", &Preferences::search_taille_fenetre, Preferences::kGeneral),
      setting("Search:tri", &Preferences::search_tri, Preferences::kGeneral),
      setting("Search:reverse", &Preferences::search_reverse, Preferences::kGeneral),
  };
  *count = sizeof table / sizeof table[0];
  return table;
}

// A missing attribute leaves the member as it was, so whatever the object held before serves as
// the default. An attribute with no bytes gets that value written into it, so even loading can
// change the file.
void read_setting(ParlecNode* node, const Setting& s, Preferences* p) {
  switch (s.kind) {
    case Setting::Int8: node->lire_attr(s.key, &(p->*s.i8)); break;
    case Setting::Int32: node->lire_attr(s.key, &(p->*s.i32)); break;
    case Setting::UInt32: node->lire_attr(s.key, &(p->*s.u32)); break;
    case Setting::Bool: node->lire_attr(s.key, &(p->*s.b)); break;
    case Setting::Text: node->lire_attr(s.key, &(p->*s.text)); break;
    case Setting::Rect: node->lire_attr(s.key, &(p->*s.rect)); break;
    case Setting::Point: node->lire_attr(s.key, &(p->*s.point)); break;
    case Setting::Colour: node->lire_attr(s.key, &(p->*s.colour)); break;
  }
}

ssize_t write_setting(ParlecNode* node, const Setting& s, const Preferences& p) {
  switch (s.kind) {
    case Setting::Int8: return node->ecrire_attr(s.key, p.*s.i8);
    case Setting::Int32: return node->ecrire_attr(s.key, p.*s.i32);
    case Setting::UInt32: return node->ecrire_attr(s.key, p.*s.u32);
    case Setting::Bool: return node->ecrire_attr(s.key, p.*s.b);
    // Passed as a C string, so the stored text ends at the first NUL even when the String is
    // longer.
    case Setting::Text: return node->ecrire_attr(s.key, (p.*s.text).Text());
    case Setting::Rect: return node->ecrire_attr(s.key, p.*s.rect);
    case Setting::Point: return node->ecrire_attr(s.key, p.*s.point);
    case Setting::Colour: return node->ecrire_attr(s.key, p.*s.colour);
  }
  return B_OK;
}

// Whether a real path may be written: it exists, carries a write
// permission bit and the process may write it. The bit is tested on its
// own so that a file or folder the user marked read-only is respected
// also by a process that could override the mark.
status_t writable(const std::string& real) {
  struct stat info;
  if (stat(real.c_str(), &info) != 0) return B_ENTRY_NOT_FOUND;
  // Both tests are needed. Mode 0444 has none of the three write bits, so it is refused even for a
  // process that access would let through; mode 0644 owned by another user has a bit set, and for
  // an ordinary process access is what refuses it.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(real.c_str(), W_OK) != 0)
    return B_PERMISSION_DENIED;
  return B_OK;
}

}  // namespace


// The object holds usable defaults at once, before demarrage or lire. The bold and italic list
// fonts are not derived here; demarrage and lire do that through calcul_font_liste.
Preferences::Preferences() { FactoryValues(); }

// Sets members and touches no file. lire relies on these values, because single settings that are
// missing or skipped by their condition leave them standing. Called again from demarrage, it
// replaces changes made in memory since construction. A new setting needs its default here as well
// as its row in settings_table.
void Preferences::FactoryValues() {
  check_startup = 0;
  send_startup = 0;
  workspace_startup = 0;
  workspace_startup_v = 0;
  toolbar_hide_folders = 0;
  toolbar_hide_contact_manager = 0;
  toolbar_hide_viewer = 0;
  toolbar_hide_writer = 0;
  toolbar_mode = 0;
  keep_last_position_size = 0;
  frame_mail_window = BRect(100, 50, 700, 300);
  frame_writer_window = BRect(100, 50, 685, 450);
  frame_viewer_window = BRect(100, 50, 685, 450);
  frame_address_window = BRect(100, 340, 600, 540);
  frame_log_window = BRect(150, 150, 550, 250);
  mark_mail_as_read = 0;
  // A value behind a switch gets a usable default even while the switch is off: lire skips it when
  // mark_mail_as_read is 0, so this 1 is in place once the switch is turned on.
  mark_mail_as_read_v = 1;
  ask_confirmation_processing = 0;
  ask_confirmation_processing_v = 10;
  make_previewed = 0;
  make_previewed_sec = 5;
  delete_and_go_next = 0;
  after_sending_mails = 1;
  check_mail_every = -1;
  text_color = rgb_color{0, 0, 0, 255};
  background_color = rgb_color{255, 255, 255, 255};
  url_http_color = rgb_color{255, 0, 0, 255};
  url_ftp_color = rgb_color{255, 0, 0, 255};
  url_mail_color = rgb_color{255, 0, 0, 255};
  url_file_color = rgb_color{255, 0, 0, 255};
  date_format = 0;
  time_zone = 0;
  smart_sort = 0;
  printingoptions_headers = 2;
  no_subject = 1;
  no_body = 1;
  deletion = 1;
  wrong_encoding = 1;
  colored_text_read = 1;
  text_charset = 'iso1';
  text_encoding = '7bit';
  text_encoding_8bits_headers = 0;
  line_length = 78;
  tab_length = 4;
  quoting_char = ">";
  ftp_anonymous_password = "guest@example.com";
  enclosures_encoding = 'ba64';
  address_field_format = 2;
  fielddisplayedtomail = 1;
  fielddisplayedccmail = 1;
  fielddisplayedbccmail = 1;
  fielddisplayedreplytomail = 0;
  fielddisplayednewsgroupnews = 1;
  fielddisplayedfollowuptonews = 1;
  fielddisplayedccnews = 1;
  fielddisplayedreplytonews = 0;
  defaultstationery = 0;
  defaultstationerynom = "";
  display_formatting_toolbar = 0;
  formatting_send_format = 1;
  formatting_format = 0;
  return_receipt_sending = 1;
  return_receipt_receiving_message = 0;
  reply_phrase = "";
  include_headers_reply = 0;
  add_sender_addressbook = 0;
  add_sender_addressbook_ab = "Main Address Book";
  alert_reply_sender_all = 0;
  alert_reply_sender_all_default = 1;
  close_original_message_reply = 0;
  include_sender_message = 1;
  quote_message = 1;
  quote_empty_lines = 1;
  forward_phrase = "";
  include_headers_forward = 0;
  close_original_message_forward = 0;
  forward_enclosures = 1;
  quote_message_forward = 0;
  quote_empty_lines_forward = 1;
  keep_priority = 1;
  notify_sound = 0;
  notify_sound_file = "";
  notify_picture = 0;
  notify_picture_file = "";
  notify_text = 0;
  notify_text_string = "";
  notify_text_log = 0;
  notify_text_log_string = "";
  notify_deskbar = 0;
  notify_keyboard = 0;
  attention_log_desactivate = 0;
  attention_log_redirect = 0;
  attention_log_redirect_file = "";
  fortune_program = "fortune";
  index_sep_file_g = BPoint(-1, -1);
  index_sep_file_d = BPoint(-1, -1);
  index_sep_preview_h = BPoint(-1, -1);
  index_sep_preview_b = BPoint(-1, -1);
  index_sep_address_g = BPoint(-1, -1);
  index_sep_address_d = BPoint(-1, -1);
  index_sep_preview_p = 1;
  index_sep_search_preview_h = BPoint(-1, -1);
  index_sep_search_preview_b = BPoint(-1, -1);
  index_search_search_preview_p = 1;
  folders_cacher_unread = 0;
  folders_cacher_total = 0;
  // The folder tree's three columns fit the main window's default pane
  // (the two counts take about 70 pixels each at the default fonts).
  folders_largeur_dossiers = 120;
  folders_largeur_unread = 50;
  folders_largeur_total = 50;
  folders_id_1 = 1;
  folders_id_2 = 2;
  news_offline = 0;
  empty_trash_quitting = 1;
  ask_confirmation_emptying = 1;
  diskspace_move_send_mail = 0;
  diskspace_move_send_mail_days = 30;
  diskspace_newsgroup = 0;
  diskspace_newsgroup_days = 30;
  diskspace_delete_forward = 0;
  diskspace_delete_redirect = 0;
  diskspace_delete_file = 0;
  diskspace_delete_addon = 1;
  premiere_fois = 0;
  support_address = "support@example.com";
  search_taille_fenetre = BRect(50, 100, 620, 425);
  search_tri = 6;
  search_reverse = false;
  // The bold and italic companions are copies of this font, so calcul_font_liste has to run after
  // it changes.
  font_liste = make_font("Swis721 BT", "Roman", float(DEFAULT_FONT_LISTE_TAILLE));
  if (be_plain_font != nullptr) font_header = *be_plain_font;
  for (rgb_color& quoted : quoted_color) quoted = rgb_color{0, 0, 255, 255};
  for (int32 i = 0; i < kLabels; i++) {
    color_label[i] = String("label ") + String(i);
    color[i] = couleur_default[i];
  }
  for (int32 i = 0; i < kSearchColumns; i++) {
    search_largeur[i] = kSearchWidths[i];
    search_cacher[i] = 0;
    // Every column starts as its own id, so column 4 has id 4 and width 190.
    search_id[i] = int8(i);
  }
  // The three arrays describe one slot per index and must be filled together, since slot_font
  // searches font_charset and returns the same index of one of the others. Printing starts with a
  // copy of the screen font, so changing one later leaves the other alone.
  for (int32 i = 0; i < kCharsetSlots; i++) {
    font_charset[i] = kSlotCharsets[i];
    font[i] = make_font("Haru Tohaba", "Regular", float(DEFAULT_FONT_TAILLE));
    font_print[i] = font[i];
  }
  font_print_fallback = *be_plain_font;
}

// Brings the object to its defaults and sees to it that the file exists. Stored values are not
// read here; lire has to follow, and as it opens the file without creating it, a first run depends
// on this call.
void Preferences::demarrage() {
  FactoryValues();
  calcul_font_liste();
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty()) return;
  // B_CREATE_FILE without B_ERASE_FILE creates a missing file and keeps the content of an existing
  // one. The BFile closes when the method returns; lire and Write open the file again through
  // fichier.
  BFile file((folder + "/ParlecPrefs").c_str(), B_CREATE_FILE | B_READ_WRITE);
}

// Empty when the settings folder is not known; OpenFile and Write test for that before using the
// path. demarrage builds the same path by itself, so the file name must be changed in both places.
std::string Preferences::FilePath() const {
  const std::string& folder = dossier_settings.VirtualPath();
  return folder.empty() ? std::string() : folder + "/ParlecPrefs";
}

// Points the shared fichier node at the file without creating it. The caller must hold fLock and
// call fichier.Unset when done, as lire and Write do.
bool Preferences::OpenFile() {
  std::string path = FilePath();
  return !path.empty() && fichier.SetTo(path.c_str()) == B_OK;
}

// Lays the stored values over those in memory, table first and arrays after it. When the file
// cannot be opened it returns with nothing changed. The lock covers the whole read, since fichier
// is shared with Write and a half-loaded set must not be saved.
void Preferences::lire() {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!OpenFile()) return;
  size_t count;
  const Setting* table = settings_table(&count);
  // Conditions are tested on the object being filled, row by row. With WorkSpace startup stored as
  // 0, the next row is skipped and workspace_startup_v keeps its value; with 1 it is read.
  for (size_t i = 0; i < count; i++) {
    if (table[i].read_if == nullptr || table[i].read_if(*this))
      read_setting(&fichier, table[i], this);
  }
  // 'jis ' shares the 'sjis' slot; 0 and 1 are codes of an older form.
  if (text_charset == int32('sjis')) text_charset = 'jis ';

  fichier.lire_attr("font_liste_family", "font_liste_style", "font_liste_taille", &font_liste);
  // Only now is the stored list font known; companions derived before this would belong to the old
  // family.
  calcul_font_liste();
  fichier.lire_attr("font_header_family", "font_header_style", "font_header_taille", &font_header);

  // Keys quoted color_0 to quoted color_4. Write uses the same bound, and both must change
  // together.
  for (int32 i = 0; i < 5; i++) fichier.lire_attr(numbered("quoted color", i).c_str(), &quoted_color[i]);
  for (int32 n = 0; n < kCharsetSlots; n++) {
    // The stored charset replaces the slot's built-in one, so after reading, slot n need not match
    // position n of kSlotCharsets; lookups go through font_charset.
    fichier.lire_attr(numbered("font:charset", n).c_str(), &font_charset[n]);
    fichier.lire_attr(numbered("font:family", n).c_str(), numbered("font:style", n).c_str(),
                      numbered("font:taille", n).c_str(), &font[n]);
    fichier.lire_attr(numbered("font_print:family", n).c_str(),
                      numbered("font_print:style", n).c_str(),
                      numbered("font_print:taille", n).c_str(), &font_print[n]);
    // A size above 100 points is not a size anyone chose.
    if (font[n].Size() > 100) font[n].SetSize(float(DEFAULT_FONT_TAILLE));
    // Screen and print sizes are checked separately: 100 is kept, 101 becomes DEFAULT_FONT_TAILLE.
    // The family and style just read stay.
    if (font_print[n].Size() > 100) font_print[n].SetSize(float(DEFAULT_FONT_TAILLE));
  }
  fichier.lire_attr("font_print_fallback:family", "font_print_fallback:style",
                    "font_print_fallback:taille", &font_print_fallback);
  // The fallback takes the system plain font's size instead, as FactoryValues copied the whole
  // font from there.
  if (font_print_fallback.Size() > 100) font_print_fallback.SetSize(be_plain_font->Size());
  for (int32 i = 0; i < kLabels; i++) {
    fichier.lire_attr(numbered("color label", i).c_str(), &color_label[i]);
    fichier.lire_attr(numbered("color", i).c_str(), &color[i]);
    // A stored alpha is overridden, so a label colour read as 10, 20, 30, 0 becomes 10, 20, 30,
    // 255.
    color[i].alpha = 255;
  }
  for (int32 i = 0; i < kSearchColumns; i++) {
    fichier.lire_attr(numbered("Search:largeur", i).c_str(), &search_largeur[i]);
    fichier.lire_attr(numbered("Search:cacher", i).c_str(), &search_cacher[i]);
    fichier.lire_attr(numbered("Search:id", i).c_str(), &search_id[i]);
  }
  // Runs after the table so that text_charset already holds the stored value. The change is made
  // in memory; the file keeps the old number until the next ecrire.
  if (text_charset == 0) text_charset = 'usas';
  if (text_charset == 1) text_charset = 'iso1';
  fichier.Unset();
}

// Saves one group and answers B_OK or the first problem met. Checks come before writing: an
// unknown settings folder gives B_NO_INIT, a path that does not map gives B_BAD_VALUE, and a
// missing or read-only file or folder stops it with nothing written. Once writing has begun, a
// failed attribute does not stop the rest.
status_t Preferences::Write(Group group) {
  std::lock_guard<std::recursive_mutex> hold(fLock);
  std::string path = FilePath();
  if (path.empty()) return B_NO_INIT;
  std::string real;
  if (PathMapping::ToReal(path.c_str(), &real) != B_OK) return B_BAD_VALUE;
  status_t status = writable(real);
  // The folder is the path up to its last slash: /a/b/ParlecPrefs gives /a/b. A read-only folder
  // blocks saving even when the file itself is writable; the file is tested first, so its error is
  // the one reported when both fail.
  if (status == B_OK) status = writable(real.substr(0, real.rfind('/')));
  if (status != B_OK) return status;
  if (!OpenFile()) return B_ENTRY_NOT_FOUND;
  // One transaction for the whole file; the first failed write is the answer.
  AttributeBatch batch;
  // Byte counts leave status alone. If two writes fail, the first one's error stays, since the
  // second finds status already different from B_OK.
  auto note = [&status](ssize_t written) {
    if (written < 0 && status == B_OK) status = status_t(written);
  };
  size_t count;
  const Setting* table = settings_table(&count);
  for (size_t i = 0; i < count; i++) {
    // A setting whose condition fails is left as it stands in the file, not removed: with
    // workspace_startup at 0, an earlier WorkSpace startup_v stays stored and lire ignores it.
    if (table[i].group == group && (table[i].write_if == nullptr || table[i].write_if(*this)))
      note(write_setting(&fichier, table[i], *this));
  }
  // The fonts and arrays below belong to the general group and have no table rows, so saving
  // positions skips them. Their keys have to match those in lire letter for letter.
  if (group == kGeneral) {
    note(fichier.ecrire_attr("font_liste_family", "font_liste_style", "font_liste_taille",
                             &font_liste));
    note(fichier.ecrire_attr("font_header_family", "font_header_style", "font_header_taille",
                             &font_header));
    for (int32 i = 0; i < 5; i++)
      note(fichier.ecrire_attr(numbered("quoted color", i).c_str(), quoted_color[i]));
    // Everything of a slot is written under the same number, so slot 2 uses font:charset_2,
    // font:family_2, font_print:family_2 and so on.
    for (int32 n = 0; n < kCharsetSlots; n++) {
      note(fichier.ecrire_attr(numbered("font:charset", n).c_str(), font_charset[n]));
      note(fichier.ecrire_attr(numbered("font:family", n).c_str(),
                               numbered("font:style", n).c_str(),
                               numbered("font:taille", n).c_str(), &font[n]));
      note(fichier.ecrire_attr(numbered("font_print:family", n).c_str(),
                               numbered("font_print:style", n).c_str(),
                               numbered("font_print:taille", n).c_str(), &font_print[n]));
    }
    note(fichier.ecrire_attr("font_print_fallback:family", "font_print_fallback:style",
                             "font_print_fallback:taille", &font_print_fallback));
    for (int32 i = 0; i < kLabels; i++) {
      note(fichier.ecrire_attr(numbered("color label", i).c_str(), color_label[i].Text()));
      note(fichier.ecrire_attr(numbered("color", i).c_str(), color[i]));
    }
    for (int32 i = 0; i < kSearchColumns; i++) {
      note(fichier.ecrire_attr(numbered("Search:largeur", i).c_str(), search_largeur[i]));
      note(fichier.ecrire_attr(numbered("Search:cacher", i).c_str(), search_cacher[i]));
      note(fichier.ecrire_attr(numbered("Search:id", i).c_str(), search_id[i]));
    }
  }
  fichier.Unset();
  // Commit runs even when a write failed, so the attributes that did succeed are still submitted.
  // Its own failure shows as B_IO_ERROR only when no earlier error is recorded.
  if (batch.Commit() != B_OK && status == B_OK) status = B_IO_ERROR;
  return status;
}

status_t Preferences::ecrire() { return Write(kGeneral); }

// Saves the kPosition rows alone, so storing where windows stand does not also store general
// settings changed in memory. The status is not passed on.
void Preferences::ecrire_position() { Write(kPosition); }

// Derives the bold and italic list fonts from font_liste by looking through the styles of its
// family. It must run after each change of font_liste, as in demarrage and lire, or the companions
// keep the old family and size.
void Preferences::calcul_font_liste() {
  // Copying first carries over the size, because SetFamilyAndStyle below replaces just the family
  // and style.
  font_liste_bold = font_liste;
  font_liste_italic = font_liste;
  font_family family;
  font_style unused;
  font_liste.GetFamilyAndStyle(&family, &unused);
  bool bold = false, italic = false;
  int32 styles = count_font_styles(family);
  for (int32 i = 0; i < styles && !(bold && italic); i++) {
    font_style style;
    if (get_font_style(family, i, &style) != B_OK) continue;
    // The comparison is exact, so "Bold Italic" or "bold" passes neither test.
    if (strcmp(style, "Bold") == 0) {
      font_liste_bold.SetFamilyAndStyle(family, style);
      bold = true;
    } else if (strcmp(style, "Italic") == 0) {
      font_liste_italic.SetFamilyAndStyle(family, style);
      italic = true;
    }
  }
  if (bold && italic) return;
  font_style first = "";
  // Index 0 is the family's first style. In a family with just "Roman", both companions end up as
  // "Roman".
  get_font_style(family, 0, &first);
  if (!bold) font_liste_bold.SetFamilyAndStyle(family, first);
  if (!italic) {
    // With bold found and italic missing, the italic font becomes a copy of the bold one; with
    // neither, both use the first style.
    if (bold)
      font_liste_italic = font_liste_bold;
    else
      font_liste_italic.SetFamilyAndStyle(family, first);
  }
}

// Finds the index of a charset in charsets and returns the font at the same index of fonts, so one
// search serves both screen and print. Null means that no slot has the charset, and the first
// match wins if two slots hold the same code. The pointer aims into the caller's array; both
// callers copy the font at once.
static const BFont* slot_font(const uint32* charsets, const BFont* fonts, uint32 charset) {
  // lire turns a stored 'sjis' text charset into 'jis ', yet the built-in slot is listed as
  // 'sjis', so the code is mapped back here; without this, 'jis ' would miss that slot.
  if (charset == 'jis ') charset = 'sjis';
  for (int32 i = 0; i < Preferences::kCharsetSlots; i++)
    if (charsets[i] == charset) return &fonts[i];
  return nullptr;
}

// Returns a copy, so later changes to the slot do not reach the caller. A charset without a slot
// gets a fixed font at 11 points.
BFont Preferences::get_font(uint32 charset) const {
  const BFont* found = slot_font(font_charset, font, charset);
  return found != nullptr ? *found : make_font("Haru Tohaba", "Regular", 11);
}

// Print fonts are found by the same font_charset array as screen fonts. A charset without a slot
// gets font_print_fallback, which is itself a stored setting, unlike the fixed font of get_font.
BFont Preferences::get_print_font(uint32 charset) const {
  const BFont* found = slot_font(font_charset, font_print, charset);
  return found != nullptr ? *found : font_print_fallback;
}
