// ParlecApp: the mail client's application. Its construction finds or makes
// every folder the client uses, loads the preferences and the global lists
// and builds the long-lived windows, the main window last; ReadyToRun
// selects the first folder and starts the first check and send when the
// preferences ask for them. MessageReceived routes the program's commands.
#ifndef PARLEC_APP_H
#define PARLEC_APP_H

#include <atomic>
#include <functional>

#include "Entry.h"
#include "OS.h"
#include "ParlecService.h"
#include "QVApplication.h"

class BDirectory;
class BMessage;
class BWindow;

// The version text printed at start and shown as the main window's title.
extern const char* const parlec_version;

class ParlecApp : public QVApplication {
public:
  ParlecApp();
  ~ParlecApp() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void ReadyToRun() override;
  // mailto: style arguments open a new composer with their fields; files
  // named there open as dropped files do, those without a type that read
  // as a mail message as mail files (the desktop opens message files with
  // the program so).
  void ArgvReceived(int32 argc, char** argv) override;
  // Opened or dropped files: mail files in a viewer (incoming) or their
  // composer, person files as the recipient of a new message, any other
  // files as the enclosures of one new message.
  void RefsReceived(BMessage* message) override;

  // Tells the main window (and, unless main_only, every search result
  // window) that message files changed: the caller's message gets the code
  // 'marc' and the bool "sort".
  static void maj_fenetre_mail(BMessage* message, bool main_only, bool sort);
  static void maj_fenetre_mail(entry_ref ref, int32 etat, bool main_only, bool sort);
  // The open composer or viewer of a file, or null.
  static BWindow* FindWindowWriter(entry_ref* ref);
  static BWindow* FindWindowViewer(entry_ref* ref);

  // The open composers: each posts 'adww' when built and calls
  // composer_closed from its destructor, in its own thread.
  std::atomic<int32> composer_count;
  // Made by a quit while it waits for the composers to close; -1 otherwise.
  // A composer that stays open deletes it, which refuses the quit.
  std::atomic<sem_id> quit_semaphore;
  // A composer has gone: the last one lets a waiting quit go on.
  void composer_closed();
  // Asks for a first account when there is none: the question of taking
  // the platform's POP account when it has one, else the notice to enter
  // one.
  void demande_compte();
  // Opens a viewer on every new message of every local folder with unread
  // mail ('opur'), except those whose "deskbar" property keeps them closed.
  void ouvre_non_lus();
  // Load the text and the enclosure add-ons of the add-ons folder into
  // their lists, with their menus and saved settings.
  void scan_text_addons();
  void scan_enclosure_addons();
  // The first start: the support contact in the main address book.
  void premiere_fois();
  // The tray icon: stale replicants removed, a new one added and its
  // feeding thread started; and the reverse, which waits for the thread.
  void ajout_icone_deskbar();
  void suppression_icone_deskbar();
  // The list files of the 1.0 form rewritten; messages whose download was
  // cut off made New again.
  void conversion_ancien_format();
  void gestion_message_perdus();
  // Rewrites `attribute` on every file below the folder so that the
  // attribute index holds them; the news folder's two attributes.
  static void reindex(BDirectory* folder, const char* attribute);
  static void reindex_news();
  // RefsReceived's work; with `untypedMessages` a file without a type that
  // reads as a mail message is taken as a mail file.
  void OpenFiles(BMessage* message, bool untypedMessages);

  // Set when start-up could not make the people or mail folder: the
  // program ends with -1 before running.
  bool failed;
  // Set when Parlec was running already and this start handed its
  // arguments over to it: the program only ends.
  bool handed_over;
};

extern ParlecApp* my_app;

// A composer's window thread records itself here as the composer's teardown
// starts; the views and the window itself are deleted after that, in the
// same thread. Whoever frees what composers use (the quit, a test) first
// waits for every recorded thread to end.
void parlec_composer_ending();
void parlec_wait_ended_composers();

// The address book model (the tree of books, the favourites and the contact
// index) belongs to a layer above this one: the program installs its start,
// run at "Loading Address book…", and its stop, run by the destructor after
// the file-type list goes. Unset, the start tells that the address book is
// missing and the program goes on without one.
struct ParlecAddressBookModel {
  ParlecService<void()> start{"address book"};
  ParlecService<void()> stop{"address book stop"};
  // Adds a person file to the contact index, in the book named.
  ParlecService<void(const entry_ref&, const char*)> add{"address book add"};
};
extern ParlecAddressBookModel parlec_addressbook_model;

#endif
