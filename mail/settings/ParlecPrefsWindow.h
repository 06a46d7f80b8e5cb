// ParlecPrefsWindow: the one window in which the user edits the mail
// client's general settings. A page list on the left chooses one of twelve
// pages on the right; "Factory Settings", "Cancel", "Apply" and "OK" sit
// below. The gadgets are the edit buffer: `valeurs` moves every value
// between them and a Preferences object, and only "Apply" and "OK" store
// them into the global preferences, write the file ParlecPrefs and tell the
// application ('brpf').
//
// The application makes the window once at start-up, hidden, and posts it
// 'pval'; the menu windows' preferences command calls Show. Closing hides
// it; it goes only when the application quits.
#ifndef PARLEC_PREFS_WINDOW_H
#define PARLEC_PREFS_WINDOW_H

#include <time.h>

#include <memory>
#include <string>

#include "Font.h"
#include "ParlecWindow.h"
#include "QVListItem.h"
#include "QVListView.h"

class ParlecAddressBookPicker;
class ParlecButton;
class ParlecCheckBox;
class ParlecCycle;
class ParlecLabel;
class ParlecLabeledString;
class ParlecPrefsMimeTypesList;
class ParlecRefFilter;
class ParlecRadioItem;
class ParlecTitleGroup;
class Preferences;
class QVColorField;
class QVPopFile;
class QVPopFont;
class QVRadioArea;
class QVSpinBox;
class QVString;

// An entry of the page list: a catalog text drawn 8 pixels from the left,
// centred in a row at least 24 pixels high.
class PrefsListItem : public QVListItem {
public:
  // Keeps the pointer: catalog texts live as long as the application.
  explicit PrefsListItem(const char* label);

  // Only the primary button selects; other clicks are taken by the item
  // (answer false), so an entry offers no menu.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;

  const char* label;
  float text_width;
  float text_height;
  int32 baseline;
};

// The page list: twelve entries, a fixed width of at least 100 pixels, and
// the twelve page groups it shows one at a time.
class PrefsListView : public QVListView {
public:
  static const int32 kPages = 12;

  PrefsListView();

  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  // Entries are not dragged.
  void DraggingRequested(QVPoint<int32> where, BMessage* message) override;
  // Shows the page of the selected entry and hides the others; with no
  // selection the page shown last stays.
  void SelectionChanged() override;

  ParlecTitleGroup* pages[kPages];
};

class ParlecPrefsWindow : public ParlecWindow {
public:
  static const int32 kCharsetSlots = 24;
  static const int32 kCharsetEntries = 35;

  // The screen and printer fonts of one character set, the window's working
  // copy of the preferences' table.
  struct CharsetFonts {
    uint32 code;
    BFont screen;
    BFont printer;
  };

  // Builds the whole window, starts its thread and leaves it hidden; it
  // joins the application's window list.
  ParlecPrefsWindow();
  ~ParlecPrefsWindow() override;

  void MessageReceived(BMessage* message) override;
  // True only while the application quits; otherwise stores after "OK",
  // hides the window and answers false.
  bool QuitRequested() override;
  // Shows the window and loads every gadget from the global preferences,
  // under the window's lock.
  void Show() override;
  using ParlecWindow::Show;

  // Loads the gadgets from `source` (toGadgets) or stores them into it; a
  // null source is the global preferences. Holds the window's lock and the
  // object's lock for the whole transfer. `rebuildMimeList` is for the
  // MimeTypes page.
  void valeurs(bool toGadgets, Preferences* source, bool rebuildMimeList);
  // Makes `index` of the character-set menu the current font character set
  // and shows its fonts; unless `noSave`, the fonts shown are first kept
  // for the character set current until then. The font character-set
  // pop-up follows, so it always names the set whose fonts are shown.
  void gestion_menu_charset_police(int32 index, bool noSave);

  // Stores every gadget into the global preferences, writes the file, posts
  // 'brpf' and broadcasts the labels; a file that could not be written is
  // told in an alert naming it. Answers the write's status.
  status_t store_settings();

  // Stores the gadgets of the MimeTypes page into the type shown (unless
  // `noStore`), then shows the type of row `index` of the type tree.
  void gestion_mimetypes(int32 index, bool noStore);
  // Fills the application choice with the leaf names of the files of the
  // applications that support the type.
  void init_mimetype_popup(const char* type);

  // The clock of the date samples (seconds since 1970); tests replace it.
  static time_t (*sample_clock)();

  // The index of each charset menu entry that is a separator.
  static bool charset_separator(int32 index);

  // Gadgets, page by page (the window's container owns them).
  PrefsListView* liste;
  ParlecButton *cancel_button, *apply_button;
  // General.
  ParlecCheckBox *check_startup, *send_startup, *keep_position, *workspace_box;
  QVSpinBox* workspace_value;
  ParlecCycle* after_sending;
  ParlecCheckBox* check_every_box;
  QVSpinBox* check_every_value;
  ParlecCheckBox* confirmation_box;
  QVSpinBox* confirmation_value;
  ParlecCheckBox* delete_go_next;
  ParlecCheckBox* mark_read_box;
  QVSpinBox* mark_read_value;
  ParlecCycle* toolbar_mode;
  // Mail Display.
  QVPopFont* list_font;
  ParlecCheckBox* smart_sort;
  QVColorField *text_color, *background_color, *http_color, *ftp_color, *mail_color, *file_color;
  QVColorField* quoted_color[5];
  ParlecCycle *date_format, *time_zone;
  QVRadioArea* print_headers;
  // Read.
  ParlecLabeledString* quoting_char;
  ParlecCheckBox* colored_text;
  QVSpinBox *line_length, *tab_length;
  ParlecCycle *text_charset, *text_encoding;
  ParlecCheckBox* headers_8bits;
  ParlecCycle *enclosures_encoding, *font_charset;
  QVPopFont *screen_font, *printer_font;
  // Write Mail.
  ParlecCycle* address_format;
  ParlecCheckBox* default_stationery;
  ParlecCycle* stationery;
  ParlecCheckBox *no_subject, *no_body, *deletion, *wrong_encoding;
  ParlecCheckBox *mail_to, *mail_cc, *mail_bcc, *mail_reply_to;
  ParlecCheckBox *news_newsgroup, *news_followup, *news_cc, *news_reply_to;
  // Formatting.
  ParlecCheckBox* formatting_toolbar;
  ParlecCycle* formatting_format;
  ParlecRadioItem* send_format[4];

  // Replying.
  ParlecCycle* reply_format;
  ParlecLabeledString* reply_phrase;
  QVRadioArea* reply_alert;
  ParlecCycle* reply_default;
  ParlecCheckBox* add_sender;
  ParlecAddressBookPicker* reply_book;
  ParlecCheckBox *close_reply, *include_text, *quote_reply, *quote_empty_reply;
  // Forwarding.
  ParlecCycle* forward_format;
  ParlecLabeledString* forward_phrase;
  ParlecCheckBox *close_forward, *forward_enclosures, *quote_forward, *quote_empty_forward;
  ParlecCheckBox* keep_priority;
  // MimeTypes.
  ParlecPrefsMimeTypesList* mime_tree;
  ParlecLabel* mime_name;
  ParlecRadioItem* mime_open[3];
  QVPopFile* mime_app_file;
  ParlecCycle *mime_app, *mime_addon;
  ParlecCheckBox* mime_use_addon;
  // A shown record whose application or add-on name the choice does not
  // offer keeps that name until the user picks an entry of the choice.
  bool mime_app_unmatched, mime_app_chosen, mime_addon_unmatched, mime_addon_chosen;
  // Return Receipts and Labels.
  QVRadioArea *receipt_sending, *receipt_receiving;
  ParlecLabeledString* label_name[10];
  QVColorField* label_color[10];
  // Disk Space (the newsgroup group stays hidden).
  ParlecCheckBox *empty_trash, *ask_emptying, *move_sent;
  QVSpinBox* move_sent_days;
  ParlecTitleGroup* newsgroup_group;
  QVRadioArea* news_keep;
  QVSpinBox* news_days;
  ParlecCheckBox *delete_file, *delete_addon, *delete_forward, *delete_redirect;
  // Getting Attention.
  ParlecCheckBox *notify_picture, *notify_sound, *notify_text, *notify_log;
  QVPopFile *picture_file, *sound_file, *log_file;
  QVString *alert_text, *log_text;
  ParlecCheckBox *notify_keyboard, *notify_deskbar, *log_desactivate, *log_redirect;
  // One filter per picture and sound field, made once and kept here: the
  // file panels only borrow them.
  std::unique_ptr<ParlecRefFilter> picture_filter, sound_filter;

  CharsetFonts fonts[kCharsetSlots];
  int32 current_font_charset;
  int32 current_mimetype;
  bool ok;

private:
  void BuildGeneral(ParlecTitleGroup* page);
  void BuildMailDisplay(ParlecTitleGroup* page);
  void BuildRead(ParlecTitleGroup* page);
  void BuildWriteMail(ParlecTitleGroup* page);
  void BuildFormatting(ParlecTitleGroup* page);
  // Empties the stationery pop-up and fills it from the stationery list,
  // keeping the chosen name when it is still there.
  void FillStationery();
  // The pop-up is enabled when the box is on and a stationery exists.
  void StationeryRule();
  void BuildReplying(ParlecTitleGroup* page);
  void BuildForwarding(ParlecTitleGroup* page);
  void BuildMimeTypes(ParlecTitleGroup* page);
  void BuildReceipts(ParlecTitleGroup* page);
  void BuildLabels(ParlecTitleGroup* page);
  void BuildDiskSpace(ParlecTitleGroup* page);
  void BuildAttention(ParlecTitleGroup* page);
  void LoadPages(Preferences* source);
  void StorePages(Preferences* target);
  // The pages from Replying on (ParlecPrefsPages.cpp).
  void LoadLaterPages(Preferences* source);
  void StoreLaterPages(Preferences* target);
  // Rebuilds the type tree from the settings list.
  void RebuildMimeTree();
  // Handles the codes of the pages from Replying on; false for others.
  bool LaterPagesMessage(BMessage* message);
  // Handles the MimeTypes page's codes; false for others.
  bool MimeTypesMessage(BMessage* message);
  // Stores the MimeTypes page's gadgets into the record of the type shown.
  void StoreMimeType();
  // Gives the picture and sound fields' panels their filters.
  void SetAttentionFilters();
};

// Puts the real preferences window in place of the start-up's stand-in:
// the application makes it through the shell's factory hook.
void install_prefs_window();

#endif
