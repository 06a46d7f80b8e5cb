// ParlecWriter_Window: the window in which one outgoing item is written, a
// new mail message or news article, a reply, forward or redirect, a
// reopened message file or a stationery being edited. Its kind (0 mail,
// 1 news) and its origin (how it was opened) decide most commands. Every
// composer joins liste_fenetres_writer and the application's count of
// composers ('adww') until its destructor.
#ifndef PARLEC_WRITER_WINDOW_H
#define PARLEC_WRITER_WINDOW_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "ParlecMailWindow.h"
#include "ParlecService.h"

class BFilePanel;
class BMenu;
class ParlecAddressSelectorIcon;
class ParlecCheckBox;
class ParlecCycle;
class ParlecDestString;
class ParlecAddOnTextView;
class ParlecEnclosuresTabGroup;
class ParlecMail;
class ParlecNewsString;
class ParlecQVToolBarIcon;
class ParlecTitleGroup;
class ParlecWriterSubjectTextControl;
class ParlecWriterTextView;
class ParlecWriterViewEnclosures;
class QVBTextView;
class QVControl;
class QVOpenGroup;
class QVTabGroup;

// Values of `origin`.
enum : int8 {
  PARLEC_ORIGIN_NEW = 0,
  PARLEC_ORIGIN_REPLY = 1,
  PARLEC_ORIGIN_FORWARD = 2,
  PARLEC_ORIGIN_REDIRECT = 3,
  PARLEC_ORIGIN_FILE = 4,
  PARLEC_ORIGIN_UNFILLED = 98,
  PARLEC_ORIGIN_DONE = 99
};

class ParlecWriter_Window : public ParlecMailWindow {
public:
  // A new empty message (the default stationery laid over it unless
  // `stationery_save`).
  ParlecWriter_Window(signed char kind, bool stationery_save);
  // A new message from a chosen stationery.
  ParlecWriter_Window(signed char kind, entry_ref stationery);
  // A reply (mode 1), forward (2) or redirect (3) of `file`.
  ParlecWriter_Window(signed char kind, entry_ref file, long sel_start, long sel_end, signed char mode,
                      signed char reply_all, ParlecMail* redirected);
  // The same laid over a stationery.
  ParlecWriter_Window(signed char kind, entry_ref stationery, entry_ref file, long sel_start, long sel_end,
                      signed char mode, signed char reply_all, ParlecMail* redirected);
  // A message file reopened as it is (with `stationery_save`, a stationery
  // edited from the stationery window).
  ParlecWriter_Window(signed char kind, entry_ref file, bool stationery_save);
  ~ParlecWriter_Window() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void MenusBeginning() override;

  // Builds the menus and the gadgets.
  void construction(signed char kind);
  // Shows every address row that holds text.
  void verification_champs();
  // Refreshes the enclosure views.
  void reload();
  // Fills the window from a message file (or the defaults without one);
  // false when it could not be filled.
  bool affiche_message(entry_ref* ref, int8 mode, long sel_start, long sel_end, signed char reply_all);
  // Lays a stationery over the window.
  void affiche_message_stationery(entry_ref* stationery);
  // --- Filling from messages and stationery (ParlecWriterFill.cpp,
  // ParlecWriterPhrases.cpp).
  // One tab per enclosure row whose type a loaded add-on shows inside a
  // composer; then the tab group's layout.
  void reload_enclosures_tabs();
  // The reply (kind 1) or forward (2) phrase of the preferences with its
  // %-codes replaced from `mail`, followed by two line ends; `phrase` is
  // left as it is for another kind or an empty preference.
  void genere_phrase(ParlecMail* mail, long kind, String* phrase);

  // Gives the text body the keyboard focus, its frame lit.
  void FocusBody();
  // The file the window works on, or null.
  const entry_ref* File() const { return message_ref; }
  // Set when the constructor has finished; the window then enters the list
  // of open composers that the search for an open composer reads (until
  // then its thread may still be showing it).
  std::atomic<bool> built{false};
  void MarkBuilt();
  // The Undo item's label for a text view's undo state.
  static const char* undo_label(int32 state, bool redo);

  bool modified = false;
  int8 kind = 0;
  entry_ref* message_ref = nullptr;
  entry_ref* source_ref = nullptr;
  ParlecCycle* mail_account_cycle = nullptr;
  ParlecCycle* news_account_cycle = nullptr;
  ParlecCycle* priority_cycle = nullptr;
  ParlecCycle* signature_cycle = nullptr;
  ParlecCheckBox* return_receipt_box = nullptr;
  ParlecEnclosuresTabGroup* enclosures_tabs = nullptr;
  ParlecWriterTextView* text_view = nullptr;
  QVBTextView* text_scroll = nullptr;
  ParlecWriterViewEnclosures* enclosures_view = nullptr;
  ParlecDestString *to_field = nullptr, *cc_field = nullptr, *bcc_field = nullptr, *reply_to_field = nullptr;
  ParlecNewsString *newsgroups_field = nullptr, *followup_field = nullptr;
  ParlecAddressSelectorIcon *to_icon = nullptr, *cc_icon = nullptr, *bcc_icon = nullptr,
                            *reply_to_icon = nullptr, *newsgroups_icon = nullptr, *followup_icon = nullptr;
  ParlecQVToolBarIcon *send_now_button = nullptr, *send_later_button = nullptr, *save_draft_button = nullptr,
                      *delete_button = nullptr;
  ParlecTitleGroup* recipients_group = nullptr;
  ParlecTitleGroup* options_group = nullptr;
  QVOpenGroup* format_toolbar = nullptr;
  ParlecWriterSubjectTextControl* subject_field = nullptr;
  BFilePanel* save_panel = nullptr;
  String in_reply_to;
  String references;
  int8 origin = PARLEC_ORIGIN_NEW;
  bool stationery_save = false;
  BMenu* displayed_fields_menu = nullptr;
  BMenu* add_enclosure_tab_menu = nullptr;
  BMenu* remove_enclosure_tab_menu = nullptr;
  void* spell_client = nullptr;

  // --- Checks, save, send and post; spell check and scripting ----------------------------
  // True when the text fits the view's character set, or the user keeps
  // it or takes the set proposed; `sending` words the keep button.
  bool test_encoding_message(bool sending);
  // True when the recipients complete, an account is chosen, there is a
  // recipient, and the user sends an empty body or subject or an
  // unchanged reply.
  bool test_validite_message();
  // Writes what the window shows to its message file (a new one in "out"
  // or the stationery folder, else the file reopened). True when the file
  // was created, its MIME text written and its attributes set; on failure
  // the alert "The message could not be saved" is shown, a new file is
  // removed, and `origin`, `modified` and `message_ref` stay as they were.
  // A draft save that succeeded closes the window.
  bool sauve_message(bool draft, bool notify, const char* name, bool* has_mail_recipients,
                     bool* has_news_recipients);
  // Checks, saves as pending, posts a news article at once and hands mail
  // to the application (only when `now`), then closes the window. False
  // when a check or the save stopped it (the window stays).
  bool envoi_message(bool now);
  // Applies the chosen account's default domain and signature.
  void select_account();
  void StartBatchCheck(BMessage* request);
  void HandleCheckTermination();
  void WindowActivated(bool active) override;
  // Fills the fields from a scripting message ('scrp').
  void scripting(BMessage* request);
  // An address selector's choice ('iads', 'ifas', 'igps').
  void traitement_popup(BMessage* choice);

  // The modifier keys held when the message being handled arrived.
  bool shift_held = false;
  bool control_held = false;
  // Which group of commands took the last message ("message", "editing",
  // "fields", "ignored", or "shared" for the shared window's): a trace of
  // the dispatch until the commands are built.
  const char* last_route = "";

  // --- Editing, field, option and notice commands (ParlecWriterCommands.cpp) ---
  // Runs an editing or field command; false for a code handled elsewhere.
  bool run_command(BMessage* message);
  // Cut, Copy, Paste and Undo sent to the window are its own commands
  // (the platform would give them to the focused view straight away).
  void DispatchMessage(BMessage* message, BHandler* handler) override;
  // Fills the signature pop-up ("None", "Random", "--", then every stored
  // signature) and the Paste Signature submenu from the signature list, and
  // enables Stamp Signature when one is stored.
  void fill_signatures();
  // Quotes ('doqo') or unquotes ('udoq') the selected lines of the text.
  void quote_selection(bool quote);
  // Runs a text add-on on the body; `from_strip` keeps the selection and
  // marks the message modified.
  void run_text_addon(const char* name, bool from_strip);
  // The commands on the whole message ('send' … 'rmaw'); false for
  // another code (ParlecWriterMessage.cpp, with QuitRequested).
  bool message_command(BMessage* message);
  void save_stationery();
  void resend();
  void delete_message();
  // Ends the window's work: no question when it closes.
  void close_done();
  // Removes the forwarded or redirected copies that this program made for
  // the message (inside the enclosures or redirect folder only).
  void remove_temporary_messages();
  // 0 cancelled, 1 a new name, 2 an existing stationery to replace.
  int32 ask_stationery_name(const char* proposed, std::string* name);
  // A close refused: an application quit waiting for the composers stops.
  void refuse_quit();
  BMenu* paste_signature_menu = nullptr;
  QVControl* stamp_signature_button = nullptr;
  // The facades handed to text add-ons, kept while the window lives.
  std::vector<std::shared_ptr<ParlecAddOnTextView>> addon_facades;

private:
  ParlecWriter_Window(signed char kind, const entry_ref* stationery, entry_ref file, long sel_start,
                      long sel_end, signed char mode, signed char reply_all, ParlecMail* redirected);
  void Start(signed char kind, int8 origin, const entry_ref* file, bool reply_copy, bool stationery);
  // Shows the window, focuses To or Newsgroup (or the text at 0) and
  // announces it to the application.
  void ShowAndAnnounce(bool focus_text);
  void ToggleRow(int32 row);
  void AddressRow(int32 row, signed char kind);
  QVControl* FocusedField();
};

// Fills a composer from a message; the filling comes with its own commands
// and until then every message counts as filled. Tests replace it.
extern bool (*parlec_writer_fill)(ParlecWriter_Window* window, entry_ref* ref, int8 mode, long sel_start,
                                  long sel_end, signed char reply_all);

// The index of a signature drawn at random among `count`, each as likely;
// -1 when there is none.
int32 parlec_random_signature_index(int32 count);

// Told when a composer saved a new stationery (the stationery manager
// reloads its list); the stationery windows install it (unset, it is a
// missing service).
ParlecService<void()>& parlec_writer_stationery_saved();

// Asks for a stationery's name in the name entry, `proposed` shown first:
// 0 cancelled, 1 a new name, 2 an existing stationery to replace (the name
// in `name`). The stationery windows install it; unset, it is a missing
// service and no name is given.
ParlecService<int32(BWindow* composer, const char* proposed, std::string* name)>&
parlec_writer_stationery_name();

// Puts the composer in place of the program's stand-in.
void install_writer_window();

#endif
