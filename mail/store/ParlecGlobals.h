// Process-wide state of the mail client: its folders and paths, the window
// lists, the pointers through which loopers, lists and windows find each
// other, the shared icons, the date formats, and the functions that find the
// settings, add-ons and etc folders from the application's signature.
#ifndef PARLEC_GLOBALS_H
#define PARLEC_GLOBALS_H

#include "CString.h"
#include "Directory.h"
#include "List.h"
#include "Message.h"
#include "Messenger.h"
#include "SupportDefs.h"

class MailList;
class ParlecBitmap;
class ParlecMailAccountsList;
class ParlecNewsAccountsList;
class BPopUpMenu;
class Preferences;

// The mail client's own signature, from which its folders are named.
#define PARLEC_SIGNATURE "application/x-vnd.Vandoral-Parlec"

// Folders, paths and window lists (set by the application at start-up).
extern BDirectory dossier_stationery, dossier_redirect, dossier_enclosures, dossier_outbox,
    dossier_inbox, dossier_files, dossier_news, dossier_adresses, sent_mails, deleted_mails,
    addons, dossier_tmp, dossier_settings, dossier_imap;
extern String chemin_appli, chemin_mail, chemin_mail_etc;
extern BMessenger messenger_replicant;
extern BList liste_fenetres_writer, liste_fenetres;

// Pointers and flags shared by the loopers, lists and windows.
extern bool on_quitte;
extern uint32 start_workspace;
extern Preferences* preferences;
extern int32 DEFAULT_FONT_TAILLE, DEFAULT_FONT_LISTE_TAILLE;
extern MailList* liste_mails;
extern ParlecMailAccountsList* liste_mail_accounts;
extern ParlecNewsAccountsList* liste_news_accounts;
extern bool check_mail_en_cours, send_mail_en_cours, nntp_en_cours, forced_stop_pop3,
    forced_stop_smtp, forced_stop_nntp, thread_mail_notification_en_cours;

// strftime formats of dates in lists and reply phrases, chosen by the
// preference "date_format"; callers format into at most 255 characters.
extern const char* const formats_date[10];
// The number of entries of formats_date.
const int32 nb_date_formats = 10;

// Icon strips (top-down pixels) and the icons cut from them; null before
// init_globals_bitmaps.
extern uint8 *buffer_barre_mail, *buffer_mini_icones_liste, *buffer_mini_icones_mail,
    *buffer_barre_icones_mail, *buffer_barre_icones_mail2, *buffer_barre_icones_dossiers,
    *buffer_mini_icones_dossier, *buffer_barre_addons, *buffer_barre_boutons_cm,
    *buffer_mini_icones_cm, *buffer_barre_style, *buffer_barre_mail2;
extern ParlecBitmap *icone_URL, *coche_lecture, *coche_enclosures, *coche_envoi, *coche_draft,
    *coche_replied, *coche_forwarded, *coche_redirected, *message_in, *message_out, *icone_mail,
    *icone_mails, *icone_liste_mail_complet, *icone_liste_mail_incomplet, *icone_person,
    *icone_group, *icone_petit_dossier, *icone_petit_dossier_fonce, *icone_petit_dossier_bleu,
    *icone_petit_dossier_bleu_fonce, *icone_petit_dossier_imap, *icone_petit_dossier_imap_fonce,
    *icone_petit_serveur_imap, *icones_priority[5], *icone_petit_adressbook,
    *icone_petit_adressbook_fonce, *icones_barre_thread, *icones_barre_status,
    *icones_barre_enclosures, *icones_barre_priorite, *icones_barre_direction,
    *icones_barre_tri_domaine;

// The application's settings, add-ons and etc folders, named after the
// company and application of a signature of the form
// application/x-vnd.Company-Application (null: the running application's).
// Newly allocated for the caller, or null. Failures ask the user whether to
// keep the files beside the application instead.
BDirectory* setting_directory(const char* signature, bool create);
BDirectory* addons_directory(const char* signature, bool create);
BDirectory* etc_directory(const char* signature, bool create);

void init_globals();
void init_globals_bitmaps();
void clean_globals_bitmaps();

// The shared pop-up menu of all folders, from which a message is filed: no
// radio mode, no label renaming, items in a column. The folder tree fills it
// (contruit_popup_menu); each item's message holds the folder's slash path
// in "texte". Null until init_popup_fileto, which the application calls at
// start-up; clean_popup_fileto deletes it with its items at quit.
extern BPopUpMenu* popup_fileto;
void init_popup_fileto();
void clean_popup_fileto();

class BrowserLauncher {
public:
  // Opens the "URL" field of the message; a message without one does nothing.
  static status_t GoToWebPage(BMessage* message);
  // Opens a web or mail address (http, https, mailto) in the user's browser or
  // mailer through the platform; anything else is refused.
  static status_t GoToWebPage(const char* url);
};

#endif
