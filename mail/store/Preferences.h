// Preferences: every setting of the mail client that is not tied to an
// account, one member per setting, named after its attribute key ("Check mail
// every" is check_mail_every). They persist as typed attributes of the file
// ParlecPrefs in the settings folder; a missing attribute keeps the factory
// value, so a missing or empty file gives factory settings. Flags whose
// dependent value ("WorkSpace startup_v", the window frames, the notification
// files...) is read and written only while the flag is set come first.
//
// One instance lives for the whole run (the global `preferences`). The
// preferences window stores into it and writes it under its lock; code on
// other threads copies the members it needs under the same lock.
#ifndef PARLEC_PREFERENCES_H
#define PARLEC_PREFERENCES_H

#include <mutex>
#include <string>

#include "CString.h"
#include "Font.h"
#include "GraphicsDefs.h"
#include "ParlecNode.h"
#include "Point.h"
#include "Rect.h"

class Preferences {
public:
  static const int32 kCharsetSlots = 24;
  static const int32 kLabels = 10;
  static const int32 kSearchColumns = 10;

  // The two groups of settings that ecrire and ecrire_position write.
  enum Group { kGeneral, kPosition };

  Preferences();

  // Factory values, then makes sure the file exists.
  void demarrage();
  // Reads every setting stored in the file over the current values.
  void lire();
  void reload() { lire(); }
  // Writes every setting but the window layout group: B_OK, or why the
  // file could not be written (it is missing, or it or its folder is
  // marked read-only, or the attribute store failed).
  status_t ecrire();
  // Writes the window layout group: frames, dividers, pane states and the
  // folder list's columns.
  void ecrire_position();
  // The bold and italic list fonts from the list font's family.
  void calcul_font_liste();
  // The display or printer font of a charset code ('jis ' shares the 'sjis'
  // slot); a code without a slot gives "Haru Tohaba" Regular 11 on screen
  // and `font_print_fallback` in print.
  BFont get_font(uint32 charset) const;
  BFont get_print_font(uint32 charset) const;
  void PrintToStream() {}

  // The path of the settings file, "" before the settings folder is known.
  std::string FilePath() const;

  // Recursive within one thread, so that a holder may call ecrire.
  void Lock() const { fLock.lock(); }
  void Unlock() const { fLock.unlock(); }

  int32 check_startup;
  int32 send_startup;
  int8 workspace_startup;
  int32 workspace_startup_v;
  int8 toolbar_hide_folders;
  int8 toolbar_hide_contact_manager;
  int8 toolbar_hide_viewer;
  int8 toolbar_hide_writer;
  int8 toolbar_mode;
  int32 keep_last_position_size;
  BRect frame_mail_window;
  BRect frame_writer_window;
  BRect frame_viewer_window;
  BRect frame_address_window;
  BRect frame_log_window;
  int8 mark_mail_as_read;
  int32 mark_mail_as_read_v;
  int32 ask_confirmation_processing;
  int32 ask_confirmation_processing_v;
  int32 make_previewed;
  int32 make_previewed_sec;
  int32 delete_and_go_next;
  int32 after_sending_mails;
  int32 check_mail_every;
  rgb_color text_color;
  rgb_color background_color;
  rgb_color url_http_color;
  rgb_color url_ftp_color;
  rgb_color url_mail_color;
  rgb_color url_file_color;
  int32 date_format;
  int32 time_zone;
  int32 smart_sort;
  int8 printingoptions_headers;
  int32 no_subject;
  int32 no_body;
  int32 deletion;
  int32 wrong_encoding;
  int32 colored_text_read;
  int32 text_charset;
  uint32 text_encoding;
  int8 text_encoding_8bits_headers;
  int8 line_length;
  int32 tab_length;
  String quoting_char;
  uint32 enclosures_encoding;
  int32 address_field_format;
  int8 fielddisplayedtomail;
  int8 fielddisplayedccmail;
  int8 fielddisplayedbccmail;
  int8 fielddisplayedreplytomail;
  int8 fielddisplayednewsgroupnews;
  int8 fielddisplayedfollowuptonews;
  int8 fielddisplayedccnews;
  int8 fielddisplayedreplytonews;
  int8 defaultstationery;
  String defaultstationerynom;
  int8 display_formatting_toolbar;
  int8 formatting_send_format;
  int8 formatting_format;
  int32 return_receipt_sending;
  int32 return_receipt_receiving_message;
  String reply_phrase;
  int32 include_headers_reply;
  int8 add_sender_addressbook;
  String add_sender_addressbook_ab;
  int8 alert_reply_sender_all;
  int8 alert_reply_sender_all_default;
  int32 close_original_message_reply;
  int32 include_sender_message;
  int32 quote_message;
  int32 quote_empty_lines;
  String forward_phrase;
  int32 include_headers_forward;
  int32 close_original_message_forward;
  int32 forward_enclosures;
  int32 quote_message_forward;
  int32 quote_empty_lines_forward;
  int32 keep_priority;
  int32 notify_sound;
  String notify_sound_file;
  int32 notify_picture;
  String notify_picture_file;
  int32 notify_text;
  String notify_text_string;
  int32 notify_text_log;
  String notify_text_log_string;
  int32 notify_deskbar;
  int32 notify_keyboard;
  int32 attention_log_desactivate;
  int32 attention_log_redirect;
  String attention_log_redirect_file;
  // The program whose output a signature may end with (a name looked up on
  // the PATH, or a path); it runs without a shell.
  String fortune_program;
  BPoint index_sep_file_g;
  BPoint index_sep_file_d;
  BPoint index_sep_preview_h;
  BPoint index_sep_preview_b;
  BPoint index_sep_address_g;
  BPoint index_sep_address_d;
  int32 index_sep_preview_p;
  BPoint index_sep_search_preview_h;
  BPoint index_sep_search_preview_b;
  int32 index_search_search_preview_p;
  int8 folders_cacher_unread;
  int8 folders_cacher_total;
  int32 folders_largeur_dossiers;
  int32 folders_largeur_unread;
  int32 folders_largeur_total;
  int32 folders_id_1;
  int32 folders_id_2;
  int8 news_offline;
  int32 empty_trash_quitting;
  int32 ask_confirmation_emptying;
  int32 diskspace_move_send_mail;
  int32 diskspace_move_send_mail_days;
  int32 diskspace_newsgroup;
  int32 diskspace_newsgroup_days;
  int8 diskspace_delete_forward;
  int8 diskspace_delete_redirect;
  int8 diskspace_delete_file;
  int8 diskspace_delete_addon;
  int8 premiere_fois;
  // The e-mail address of the support contact the first start writes.
  String support_address;
  // The password an FTP link without one logs in with ("FTP anonymous password").
  String ftp_anonymous_password;
  BRect search_taille_fenetre;
  int8 search_tri;
  bool search_reverse;

  // The list font ("font_liste_family", "font_liste_style",
  // "font_liste_taille") and its two derived fonts.
  BFont font_liste, font_liste_bold, font_liste_italic;
  // The viewer's raw header font ("font_header_family", "font_header_style",
  // "font_header_taille"); the platform's plain font until set.
  BFont font_header;
  rgb_color quoted_color[5];   // "quoted color" numbered 0 to 4
  String color_label[kLabels];  // "color label" numbered 0 to 9
  rgb_color color[kLabels];     // "color" numbered 0 to 9
  int16 search_largeur[kSearchColumns];  // "Search:largeur" numbered
  int8 search_cacher[kSearchColumns];    // "Search:cacher" numbered
  int8 search_id[kSearchColumns];        // "Search:id" numbered
  // Character-set slots: "font:family"/"font:style"/"font:taille",
  // "font_print:..." and "font:charset", each numbered 0 to 23.
  BFont font[kCharsetSlots];
  BFont font_print[kCharsetSlots];
  uint32 font_charset[kCharsetSlots];
  // The printing font of a character set without a slot
  // ("font_print_fallback:family", ":style", ":taille"); the platform's
  // plain font until the user sets one.
  BFont font_print_fallback;

private:
  // Sets every member to its factory value.
  void FactoryValues();
  bool OpenFile();
  status_t Write(Group group);

  ParlecNode fichier;  // positioned on ParlecPrefs during a read or write
  mutable std::recursive_mutex fLock;
};

#endif
