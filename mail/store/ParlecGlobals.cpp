// The mail client's process-wide state, its icons and its web launcher.
#include "ParlecGlobals.h"

#include <string.h>
#include <strings.h>

#include "ParlecBitmap.h"
#include "PopUpMenu.h"
#include "Roster.h"

// Defines the state shared across the mail client and the functions that fill and empty it.
// init_globals opens the settings folder, while init_globals_bitmaps unpacks the icon strips and
// then cuts the global icons from them; clean_globals_bitmaps frees both. Until they are loaded,
// the strip and icon pointers are null. The web launcher at the end uses none of this state: it
// checks a link's scheme and passes the link to the browser through the roster.
BDirectory dossier_stationery, dossier_redirect, dossier_enclosures, dossier_outbox, dossier_inbox,
    dossier_files, dossier_news, dossier_adresses, sent_mails, deleted_mails, addons, dossier_tmp,
    dossier_settings, dossier_imap;
String chemin_appli, chemin_mail, chemin_mail_etc;
BMessenger messenger_replicant;
BList liste_fenetres_writer(20), liste_fenetres(20);

bool on_quitte = false;
uint32 start_workspace = 0;
Preferences* preferences = nullptr;
int32 DEFAULT_FONT_TAILLE = 11, DEFAULT_FONT_LISTE_TAILLE = 11;
MailList* liste_mails = nullptr;
ParlecMailAccountsList* liste_mail_accounts = nullptr;
ParlecNewsAccountsList* liste_news_accounts = nullptr;
bool check_mail_en_cours = false, send_mail_en_cours = false, nntp_en_cours = false,
     forced_stop_pop3 = false, forced_stop_smtp = false, forced_stop_nntp = false,
     thread_mail_notification_en_cours = false;

const char* const formats_date[10] = {
    "%A, %B %d %Y, %H:%M:%S", "%A, %B %d %Y, %I:%M:%S %p", "%a, %b %d, %H:%M:%S",
    "%a, %b %d, %I:%M:%S %p", "%b %d %H:%M",              "%b %d %H:%M:%S",
    "%m/%d/%y %I:%M:%S %p",   "%d/%m/%y %H:%M:%S",        "%b %d, %Y, %H:%M",
    "%b %d, %Y, %I:%M %p",
};

// The ParlecBitmap constructor reads these through its own strip table. While one is null, an icon
// cut from that strip stays a cleared, white bitmap.
uint8 *buffer_barre_mail = nullptr, *buffer_mini_icones_liste = nullptr,
      *buffer_mini_icones_mail = nullptr, *buffer_barre_icones_mail = nullptr,
      *buffer_barre_icones_mail2 = nullptr, *buffer_barre_icones_dossiers = nullptr,
      *buffer_mini_icones_dossier = nullptr, *buffer_barre_addons = nullptr,
      *buffer_barre_boutons_cm = nullptr, *buffer_mini_icones_cm = nullptr,
      *buffer_barre_style = nullptr, *buffer_barre_mail2 = nullptr;
ParlecBitmap *icone_URL = nullptr, *coche_lecture = nullptr, *coche_enclosures = nullptr,
             *coche_envoi = nullptr, *coche_draft = nullptr, *coche_replied = nullptr,
             *coche_forwarded = nullptr, *coche_redirected = nullptr, *message_in = nullptr,
             *message_out = nullptr, *icone_mail = nullptr, *icone_mails = nullptr,
             *icone_liste_mail_complet = nullptr, *icone_liste_mail_incomplet = nullptr,
             *icone_person = nullptr, *icone_group = nullptr, *icone_petit_dossier = nullptr,
             *icone_petit_dossier_fonce = nullptr, *icone_petit_dossier_bleu = nullptr,
             *icone_petit_dossier_bleu_fonce = nullptr, *icone_petit_dossier_imap = nullptr,
             *icone_petit_dossier_imap_fonce = nullptr, *icone_petit_serveur_imap = nullptr,
             *icones_priority[5] = {}, *icone_petit_adressbook = nullptr,
             *icone_petit_adressbook_fonce = nullptr, *icones_barre_thread = nullptr,
             *icones_barre_status = nullptr, *icones_barre_enclosures = nullptr,
             *icones_barre_priorite = nullptr, *icones_barre_direction = nullptr,
             *icones_barre_tri_domaine = nullptr;

BPopUpMenu* popup_fileto = nullptr;

void init_popup_fileto() {
  // Repeated calls keep the existing menu and its items.
  if (popup_fileto == nullptr) popup_fileto = new BPopUpMenu("", false, false, B_ITEMS_IN_COLUMN);
}

void clean_popup_fileto() {
  // The menu owns its items, and each item its sub-menu.
  delete popup_fileto;
  // Emptied so that init_popup_fileto can build a new menu and a second clean does nothing.
  popup_fileto = nullptr;
}

void init_globals() {
  // Creates the folder if needed. The result is null when the user cancels, and dossier_settings
  // then stays unset.
  BDirectory* settings = setting_directory(PARLEC_SIGNATURE, true);
  if (settings != nullptr) {
    // The global takes its own copy because the returned directory belongs to this function and is
    // deleted next.
    dossier_settings = *settings;
    delete settings;
  }
}

namespace {

struct StripGlobal {
  uint8** buffer;
  long id;
};

// Each id is the first cell of a strip, and its buffer must be the one the strip table in
// ParlecBitmap.cpp names for that range. Otherwise icons would be cut from the wrong picture or
// with the wrong cell size.
const StripGlobal kStripGlobals[] = {
    {&buffer_barre_mail, 100},          {&buffer_mini_icones_liste, 200},
    {&buffer_mini_icones_mail, 300},    {&buffer_barre_icones_mail, 400},
    {&buffer_barre_icones_mail2, 500},  {&buffer_barre_icones_dossiers, 600},
    {&buffer_mini_icones_dossier, 700}, {&buffer_barre_addons, 800},
    {&buffer_barre_boutons_cm, 900},    {&buffer_mini_icones_cm, 1000},
    {&buffer_barre_style, 1500},        {&buffer_barre_mail2, 1600},
};

struct IconGlobal {
  ParlecBitmap** icon;
  float width;
  float height;
  long id;
};

// Width and height may not exceed the strip's cell size, or the constructor leaves the icon white.
// Id 1601 is cell 1 of the strip at 1600, so its pixels start 1 * 18 * 15 * 4 = 1080 bytes in. Two
// globals may show the same cell, as with 207, but each has its own bitmap because each is deleted
// separately.
const IconGlobal kIconGlobals[] = {
    {&coche_lecture, 12, 12, 207},
    {&coche_enclosures, 12, 12, 200},
    {&coche_envoi, 12, 12, 207},
    {&coche_draft, 12, 12, 208},
    {&coche_replied, 12, 12, 209},
    {&coche_forwarded, 12, 12, 210},
    {&coche_redirected, 12, 12, 211},
    {&message_in, 12, 12, 212},
    {&message_out, 12, 12, 213},
    {&icone_mail, 16, 16, 102},
    {&icone_mails, 16, 16, 103},
    {&icone_liste_mail_complet, 18, 15, 1600},
    {&icone_liste_mail_incomplet, 18, 15, 1601},
    {&icone_person, 16, 16, 1002},
    {&icone_group, 16, 16, 1003},
    {&icone_petit_dossier, 16, 16, 700},
    {&icone_petit_dossier_fonce, 16, 16, 701},
    {&icone_petit_dossier_bleu, 16, 16, 702},
    {&icone_petit_dossier_bleu_fonce, 16, 16, 703},
    {&icone_petit_dossier_imap, 16, 16, 704},
    {&icone_petit_dossier_imap_fonce, 16, 16, 705},
    {&icone_petit_serveur_imap, 16, 16, 706},
    {&icones_priority[0], 12, 12, 202},
    {&icones_priority[1], 12, 12, 203},
    {&icones_priority[2], 12, 12, 204},
    {&icones_priority[3], 12, 12, 205},
    {&icones_priority[4], 12, 12, 206},
    {&icone_petit_adressbook, 16, 16, 1000},
    {&icone_petit_adressbook_fonce, 16, 16, 1001},
    {&icones_barre_thread, 12, 12, 300},
    {&icones_barre_status, 12, 12, 301},
    {&icones_barre_enclosures, 12, 12, 302},
    {&icones_barre_priorite, 12, 12, 303},
    {&icones_barre_direction, 12, 12, 304},
    {&icones_barre_tri_domaine, 12, 12, 305},
};

// The picture of web links: a built-in 16 x 16 picture until the platform
// gives the small icons of file types.
ParlecBitmap* make_url_icon() {
  // Id -1 gives a cleared bitmap to fill by hand. Strip 1700 has no global buffer, so the
  // constructor could not cut this cell itself.
  ParlecBitmap* icon = new ParlecBitmap(BRect(0, 0, 15, 15), -1, B_RGBA32, false);
  uint8* pixels = charge_bitmap_buffer(1700);
  if (icon->Bits() != nullptr) {
    // A picture row is 16 pixels of 4 bytes, 64 in all. Rows are copied singly because the
    // bitmap's own row length may differ.
    for (int32 row = 0; row < 16; row++)
      memcpy(static_cast<uint8*>(icon->Bits()) + row * icon->BytesPerRow(), pixels + row * 64, 64);
    // Must follow the copy, since it takes the top-left pixel as the transparent colour. If the
    // resource is missing, the buffer is all zero, every pixel matches and the icon is fully
    // transparent.
    icon->calcul_alpha();
  }
  delete[] pixels;
  return icon;
}

}  // namespace

void init_globals_bitmaps() {
  // The strips must come before the icons, whose constructor reads them. The pointers are
  // overwritten without being freed, so clean_globals_bitmaps has to run before a second call.
  for (const StripGlobal& strip : kStripGlobals) *strip.buffer = charge_bitmap_buffer(strip.id);
  icone_URL = make_url_icon();
  for (const IconGlobal& icon : kIconGlobals)
    *icon.icon =
        new ParlecBitmap(BRect(0, 0, icon.width - 1, icon.height - 1), icon.id, B_RGBA32, false);
}

void clean_globals_bitmaps() {
  // The globals are emptied as well: icons made later (a tray icon, the next
  // start of a test) must not cut cells from freed strips.
  delete icone_URL;
  icone_URL = nullptr;
  for (const IconGlobal& icon : kIconGlobals) {
    delete *icon.icon;
    *icon.icon = nullptr;
  }
  // The icons hold copies of their pixels, so freeing the strips does not affect bitmaps that were
  // already cut.
  for (const StripGlobal& strip : kStripGlobals) {
    delete[] * strip.buffer;
    *strip.buffer = nullptr;
  }
}

status_t BrowserLauncher::GoToWebPage(BMessage* message) {
  const char* url = nullptr;
  // A message without a "URL" string is refused here, before the overload below checks the scheme.
  if (message == nullptr || message->FindString("URL", &url) != B_OK || url == nullptr)
    return B_BAD_VALUE;
  return GoToWebPage(url);
}

status_t BrowserLauncher::GoToWebPage(const char* url) {
  if (url == nullptr) return B_BAD_VALUE;
  static const char* const kSchemes[] = {"http://", "https://", "ftp://", "mailto:", "news:"};
  bool accepted = false;
  for (const char* scheme : kSchemes)
    if (strncasecmp(url, scheme, strlen(scheme)) == 0) accepted = true;
  if (!accepted) return B_BAD_VALUE;
  const char* args[] = {url};
  // The browser is chosen by its signature and receives the link unchanged as its single argument.
  return be_roster->Launch("application/x-vnd.Be-NPOS", 1, args);
}
