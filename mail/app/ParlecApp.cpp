#include "ParlecApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "AdressBookWindow.h"
#include "AppFiles.h"
#include "Autolock.h"
#include "Directory.h"
#include "File.h"
#include "FilterWindowParts.h"
#include "FolderData.h"
#include "MailList.h"
#include "MessageFilter.h"
#include "NodeInfo.h"
#include "PathMapping.h"
#include "ParlecCommandLine.h"
#include "ParlecMailLooper.h"
#include "ParlecPOP3.h"
#include "ParlecMail.h"
#include "ParlecMaintenance.h"
#include "ParlecAppServices.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVGroupExpander.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "Roster.h"
#include "MailSettings.h"
#include "ParlecArchive.h"
#include "ParlecBroadcasts.h"
#include "Messenger.h"
#include "ParlecAccountWindow.h"
#include "ParlecAccounts.h"
#include "ParlecAddressSelectorIcon.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecDeskbar.h"
#include "ParlecFiltersLooper.h"
#include "ParlecFolderViews.h"
#include "ParlecGeneral.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecLogWindow.h"
#include "ParlecMailsWindow.h"
#include "ParlecMenu.h"
#include "ParlecMenuToolBarIcon.h"
#include "ParlecMainLists.h"
#include "ParlecOpenFiles.h"
#include "ParlecPrint.h"
#include "ParlecMimeTypesList.h"
#include "ParlecSearchResultWindow.h"
#include "ParlecNewsList.h"
#include "ParlecIMAPList.h"
#include "ParlecIMAPMessages.h"
#include "ParlecService.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecTempFiles.h"
#include "ParlecTrash.h"
#include "ParlecTransportServices.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddonWindow.h"
#include "Path.h"
#include "image.h"
#include "ParlecSplash.h"
#include "ParlecMessageOpeners.h"
#include "ParlecStartup.h"
#include "ParlecView_file.h"
#include "Preferences.h"
#include "Window.h"

const char* const parlec_version = "Vandoral Parlec 3.0";
ParlecApp* my_app = nullptr;
ParlecAddressBookModel parlec_addressbook_model;

namespace {

QVRect<int32> FrameOf(const BRect& frame)
{
  // Truncated toward zero.
  return QVRect<int32>(int32(frame.left), int32(frame.top), int32(frame.right), int32(frame.bottom));
}

void Banner()
{
  std::string line(78, '_');
  std::printf("%s\n\n", line.c_str());
  std::printf("Welcome to Parlec !!!\n\n");
  std::printf("Software Version                 : %s \n", parlec_version);
  std::printf("\n");
  std::printf("%s\n\n", line.c_str());
  std::fflush(stdout);
}

// The real folder of the program's own files (its help page), with a
// trailing "/": beside the executable in the build tree, P/share/vandoral
// once installed.
std::string FilesFolder()
{
  return PathMapping::ToReal(AppFiles::DataFolder()) + "/";
}

// The viewers, through their list of open files.
void PostToViewers(uint32 code)
{
  parlec_open_viewers().Post(code);
}

// The window `make` makes, or null when the program has no maker: that
// absence is told (the log and an alert naming the hook).
BWindow* MakeToolWindow(BWindow* (*make)(), const char* hook)
{
  BWindow* window = make != nullptr ? make() : nullptr;
  if (window == nullptr)
    parlec_missing_service(hook);
  return window;
}

}  // namespace

ParlecApp::ParlecApp()
    : QVApplication(PARLEC_SIGNATURE, "Parlec.catalog", B_SINGLE_LAUNCH, nullptr),
      composer_count(0),
      quit_semaphore(-1),
      failed(false),
      handed_over(InitCheck() == B_ALREADY_RUNNING)
{
  // Parlec runs once per user: a second start has handed its arguments to
  // the running one and only ends.
  if (handed_over)
    return;
  my_app = this;
  Banner();
  parlec_install_list_openers();
  // The folder layer tells the windows of moved, filed and fetched mail
  // through the application.
  ::maj_fenetre_mail = [](const entry_ref& ref, int32 etat) {
    ParlecApp::maj_fenetre_mail(ref, etat, false, false);
  };
  maj_fenetre_mail_rapport = [](BMessage* report) {
    ParlecApp::maj_fenetre_mail(report, false, false);
  };
  parlec_message_moved = [](const entry_ref& old_ref, const entry_ref& new_ref, int8 status) {
    update_mail(old_ref, new_ref, status);
  };
  update_dossier_redraw = [] {
    auto* window = dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec);
    if (window != nullptr && window->Lock()) {
      window->view->liste_dossiers->RedrawSelectif();
      window->Unlock();
    }
  };
  chemin_appli = FilesFolder().c_str();
  if (BDirectory* found = addons_directory(PARLEC_SIGNATURE, true)) {
    addons = *found;
    delete found;
  }
  if (BDirectory* found = setting_directory(PARLEC_SIGNATURE, true)) {
    dossier_settings = *found;
    delete found;
  }
  init_globals();
  preferences = new Preferences;
  preferences->demarrage();
  preferences->lire();
  conversion_ancien_format();
  if (start_workspace == 0 && preferences->workspace_startup != 0)
    start_workspace = parlec_workspace_bit(preferences->workspace_startup_v);

  splash_screen = new ParlecSplashWindow();
  update_status_splashscreen("Creating folders…");
  ParlecFolderSetup setup = parlec_setup_folders();
  if (!setup.fatal.empty()) {
    // Why the program ends is for the user too: the standard error has it
    // beside the system log.
    add_syslog(setup.fatal.c_str());
    fputs(setup.fatal.c_str(), stderr);
    failed = true;
    return;
  }
  update_status_splashscreen("Checking message/news mimetype…");
  on_quitte = false;
  composer_count = 0;
  init_popup_fileto();

  // The IMAP accounts and the news servers have their lists with the parts
  // that bring them.
  update_status_splashscreen("Scanning Text Add-ons…");
  scan_text_addons();
  update_status_splashscreen("Scanning Enclosures Add-ons…");
  scan_enclosure_addons();
  // The per-type settings ask the list of attachment add-ons whether one of
  // a name is loaded.
  ParlecMimeTypesList::addon_loaded = [](const char* name) {
    return liste_enclosures_addons != nullptr && liste_enclosures_addons->recherche(name) != nullptr;
  };

  // The shared menus offer the add-ons, and 'abad' opens their window.
  ParlecShellServices& services = shell_services();
  services.addon_lists_exist = [] {
    return liste_text_addons != nullptr && liste_enclosures_addons != nullptr;
  };
  services.count_addons = [] {
    return (liste_text_addons != nullptr ? liste_text_addons->CountItems() : 0) +
           (liste_enclosures_addons != nullptr ? liste_enclosures_addons->CountItems() : 0);
  };
  services.text_addons_menu = [](BMenu* menu) {
    return liste_text_addons != nullptr ? liste_text_addons->construit_menu(menu, 'sead', 1) : 0;
  };
  services.open_addon_window = []() -> BWindow* { return new ParlecAddonWindow(); };
  // The File and Copy submenus of every mail window and of the message
  // pop-up: the folder tree, a submenu per folder with sub-folders.
  services.folder_menu = [](ParlecMenu* menu, uint32 code) {
    if (menu == nullptr || liste_hierarchique == nullptr)
      return;
    BAutolock lock(liste_hierarchique->Locker());
    ParlecHierarchieList::nettoie_menu(menu);
    int32 index = 0;
    const int32 top = liste_hierarchique->compte_level(0);
    for (int32 i = 0; i < top; i++)
      liste_hierarchique->ajout_popup_menu(&index, menu, code);
  };
  // "Search Message…", "Find…" and the search engine's result windows.
  install_search_windows();
  // The filter actions Open and Print reach the viewer and the printer.
  ParlecFiltersServices& filters = filters_services();
  filters.start_viewer = [](const entry_ref& ref) { parlec_start_viewer(ref); };
  filters.print_mail = [](const entry_ref& ref) {
    printer.PrintMail(&ref, "ParlecFiltersLooper : Print", 0);
  };
  // The filters window prints its rules and sets its pages up on the printer.
  filter_printing().print_filters = [] { printer.PrintFilters(); };
  filter_printing().page_setup = [](const char* job) { printer.PageSetup(job); };
  // The accounts window prints the page shown, and the contact manager a
  // book (every contact without one).
  ParlecAccountPrinting& accounts = account_printing();
  accounts.page_setup = [](const char* job) { printer.PageSetup(job); };
  accounts.print_mail_accounts = [] { printer.PrintMailAccount(); };
  accounts.print_news_accounts = [] { printer.PrintNewsAccount(); };
  AdressBookWindow::mise_en_page = [](const char* job) { printer.PageSetup(job); };
  AdressBookWindow::impression = [](const char* book) { printer.PrintAddressBook(book); };
  // The address buttons of the automatic forward and redirect windows open
  // the address book's chooser at the pointer.
  filter_address_chooser() = [](FilterAddressButton* button) {
    QVContainer* container = button->Container();
    if (container == nullptr)
      return;
    parlec_fill_address_popup(button->popup, button->field, container->Window());
    parlec_popup_at_pointer(button->popup, container);
  };
  // A message open in a composer is neither sent nor posted.
  transport_services().composer_has = [](const entry_ref* ref) {
    if (ref == nullptr)
      return false;
    entry_ref file(*ref);
    return FindWindowWriter(&file) != nullptr;
  };

  update_status_splashscreen("Loading Hierarchical list…");
  liste_hierarchique = new ParlecHierarchieList;
  liste_hierarchique->charge_liste();
  liste_hierarchique->init();
  update_status_splashscreen("Loading IMAP list…");
  update_status_splashscreen("Loading News list…");

  update_status_splashscreen("Loading Account Window…");
  liste_mail_accounts = new ParlecMailAccountsList;
  // The news accounts give the news servers their entries, which the news
  // cache file then fills with their groups and subscriptions.
  liste_news_accounts = new ParlecNewsAccountsList;
  parlec_news_start();
  // Each IMAP account gets its entry and mirror folder.
  parlec_imap_start();
  // The accounts window checks and sends: without it nothing would, so its
  // absence is told at once.
  fenetre_account = MakeToolWindow(make_account_window, "make_account_window");

  update_status_splashscreen("Loading Log Window…");
  fenetre_log = new ParlecLogWindow(FrameOf(preferences->frame_log_window));

  update_status_splashscreen("Loading Address book…");
  parlec_addressbook_model.start();

  update_status_splashscreen("Loading ParlecGeneral…");
  general = new ParlecGeneral();
  general->update_popup();

  update_status_splashscreen("Loading MimeTypes List…");
  liste_mime = new ParlecMimeTypesList();
  liste_mime->charge_liste();
  liste_mime->init();
  liste_mime->verif_addons();

  update_status_splashscreen("Loading Bitmaps…");
  init_globals_bitmaps();

  // The tool windows come from the layers the program links; one that is
  // missing is told at once and its menu item finds no window.
  update_status_splashscreen("Loading Filter Window…");
  fenetre_filtres = MakeToolWindow(make_filters_window, "make_filters_window");
  update_status_splashscreen("Loading Signatures Window…");
  fenetre_signatures = MakeToolWindow(make_signatures_window, "make_signatures_window");
  update_status_splashscreen("Loading Stationery Window…");
  if (liste_stationery == nullptr)
    liste_stationery = new StationeryList;
  fenetre_stationery = MakeToolWindow(make_stationery_window, "make_stationery_window");
  update_status_splashscreen("Loading Prefs Window…");
  prefs = MakeToolWindow(make_prefs_window, "make_prefs_window");
  update_status_splashscreen("Loading Address book Window…");
  fenetre_addressbook = MakeToolWindow(make_addressbook_window, "make_addressbook_window");
  if (fenetre_addressbook != nullptr)
    liste_fenetres.AddItem(fenetre_addressbook);

  update_status_splashscreen("Loading MailList…");
  liste_mails = new MailList;
  liste_mails->charge_liste();
  // What a check killed on the way left in "in" is removed or finished
  // before the unfinished messages are looked for.
  parlec_recover_fetched_messages();
  // So are the copies from an IMAP server a kill cut off, which would
  // otherwise be given the status New below and listed half made.
  parlec_imap_remove_unfinished_copies();
  gestion_message_perdus();

  update_status_splashscreen("Loading ParlecMailsWindow…");
  auto* window = new ParlecMailsWindow(FrameOf(preferences->frame_mail_window));
  liste_fenetres.AddItem(window);
  if (prefs != nullptr) {
    if (!liste_fenetres.HasItem(prefs))
      liste_fenetres.AddItem(prefs);
    prefs->PostMessage('pval');
  }
}

namespace {

// Loads every file of the add-ons folder and keeps the objects its factory
// makes that answer a status of 0; every other image is unloaded, after the
// object it made (if any) is deleted.
template <typename AddOn, typename List>
void ScanAddOns(List* list, const char* symbol)
{
  BDirectory folder(addons);
  if (folder.InitCheck() != B_OK)
    return;
  folder.Rewind();
  BEntry entry;
  while (folder.GetNextEntry(&entry, false) == B_OK) {
    BPath path;
    if (entry.GetPath(&path) != B_OK)
      continue;
    image_id image = load_add_on(path.Path());
    if (image < 0)
      continue;
    void* function = nullptr;
    AddOn* addon = nullptr;
    if (get_image_symbol(image, symbol, B_SYMBOL_TYPE_TEXT, &function) == B_OK && function != nullptr)
      addon = reinterpret_cast<AddOn* (*)(image_id)>(function)(image);
    if (addon != nullptr && addon->Status() == 0) {
      list->ajouter(addon);
      continue;
    }
    delete addon;
    unload_add_on(image);
  }
}

}  // namespace

void ParlecApp::scan_text_addons()
{
  liste_text_addons = new TextAddOnList;
  ScanAddOns<ParlecTextAddOn>(liste_text_addons, "instantiate_parlec_text_addon");
  liste_text_addons->construit_menu(PARLEC_ADDON_COMPOSING);
  liste_text_addons->charge_liste();
}

void ParlecApp::scan_enclosure_addons()
{
  liste_enclosures_addons = new EnclosureAddOnList;
  ScanAddOns<ParlecEnclosureAddOn>(liste_enclosures_addons, "instantiate_parlec_enclosure_addon");
  liste_enclosures_addons->construit_menu();
  liste_enclosures_addons->charge_liste();
}

ParlecApp::~ParlecApp()
{
  // The folder layer's hooks stay installed: the emptying of Deleted Mail
  // waited for below still changes unread counts, and the hooks find no
  // window once the windows are gone.
  // The tray icon and its feeding thread go first.
  suppression_icone_deskbar();
  // Windows still open when the program ends without a quit go next, while
  // what they show still exists.
  QuitEveryWindow();
  // The emptying of Deleted Mail started by the quit ends first: it saves
  // the database of fetched messages.
  if (thread_vider_poubelle_id != -1) {
    status_t result;
    wait_for_thread(thread_vider_poubelle_id, &result);
    thread_vider_poubelle_id = -1;
  }
  // The shared filing menu, then the account lists: the news cache file is
  // saved while the server entries still exist.
  clean_popup_fileto();
  parlec_imap_quit();
  delete liste_mail_accounts;
  liste_mail_accounts = nullptr;
  parlec_news_quit();
  delete liste_news_accounts;
  liste_news_accounts = nullptr;
  // Written by the quit already; written here when the program ends
  // without one.
  if (preferences != nullptr) {
    preferences->ecrire();
    delete preferences;
    preferences = nullptr;
  }
  delete liste_mime;
  liste_mime = nullptr;
  // The signatures file is written as the list goes.
  delete liste_signatures;
  liste_signatures = nullptr;
  delete liste_stationery;
  liste_stationery = nullptr;
  // A model that never started (its absence was told then) has nothing
  // to stop.
  if (parlec_addressbook_model.stop.installed())
    parlec_addressbook_model.stop();
  // The add-ons' settings are saved, then the add-on objects deleted; their
  // images stay loaded until the program ends.
  if (liste_text_addons != nullptr) {
    liste_text_addons->sauve_liste();
    delete liste_text_addons;
    liste_text_addons = nullptr;
  }
  if (liste_enclosures_addons != nullptr) {
    liste_enclosures_addons->sauve_liste();
    delete liste_enclosures_addons;
    liste_enclosures_addons = nullptr;
  }
  clean_globals_bitmaps();
  if (liste_mails != nullptr) {
    liste_mails->sauve_liste(true);
    delete liste_mails;
    liste_mails = nullptr;
  }
  delete general;
  general = nullptr;
  if (liste_hierarchique != nullptr) {
    liste_hierarchique->sauve_liste();
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
  }
  if (my_app == this)
    my_app = nullptr;
}

void ParlecApp::ArgvReceived(int32 argc, char** argv)
{
  // Message files the desktop opens with the program come as arguments:
  // they open as dropped files do.
  BMessage refs(B_REFS_RECEIVED);
  for (const std::string& path : parlec_argument_files(argc, argv)) {
    entry_ref ref;
    if (get_ref_for_path(path.c_str(), &ref) == B_OK)
      refs.AddRef("refs", &ref);
  }
  if (!refs.IsEmpty())
    OpenFiles(&refs, true);
  BMessage script('scrp');
  if (parlec_script_message(argc, argv, &script))
    PostMessage(&script);
}

void ParlecApp::RefsReceived(BMessage* message)
{
  OpenFiles(message, false);
}

void ParlecApp::OpenFiles(BMessage* message, bool untypedMessages)
{
  BMessage enclosures('inse');
  entry_ref ref;
  for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
    BFile file(&ref, B_READ_ONLY);
    struct stat st;
    if (file.InitCheck() != B_OK || file.GetStat(&st) != B_OK || !S_ISREG(st.st_mode))
      continue;
    char type[B_MIME_TYPE_LENGTH] = "";
    BNodeInfo(&file).GetType(type);
    ParlecDroppedKind kind = parlec_dropped_kind(type);
    if (untypedMessages && type[0] == '\0' && parlec_looks_like_message(ref))
      kind = ParlecDroppedKind::Mail;
    switch (kind) {
      case ParlecDroppedKind::Mail: {
        ParlecMail mail(&ref);
        if (!mail.IsValid()) {
          mail.re_parse(true);
          mail.set_status(2);
        }
        if (mail.get_direction() == 1) {
          parlec_start_viewer(ref);
        } else if (BWindow* composer = FindWindowWriter(&ref)) {
          composer->Activate(true);
        } else {
          parlec_open_writer(0, &ref);
        }
        break;
      }
      case ParlecDroppedKind::Person: {
        BWindow* composer = parlec_open_writer(0, nullptr);
        if (composer == nullptr)
          break;
        BMessage recipient('daus');
        recipient.AddInt32("type", 0);
        recipient.AddRef("refs", &ref);
        composer->PostMessage(&recipient);
        break;
      }
      case ParlecDroppedKind::Other: enclosures.AddRef("refs", &ref); break;
    }
  }
  entry_ref first;
  if (enclosures.FindRef("refs", &first) == B_OK) {
    if (BWindow* composer = parlec_open_writer(0, nullptr))
      composer->PostMessage(&enclosures);
  }
}

void ParlecApp::ReadyToRun()
{
  if (failed || handed_over) {
    PostMessage(B_QUIT_REQUESTED);
    return;
  }
  init_info_machine();
  if (count_mail_account() == 0)
    demande_compte();
  auto* window = dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec);
  if (window != nullptr && window->Lock()) {
    ParlecFolderList* tree = window->view->liste_dossiers;
    if (tree->CountItems() > 0) {
      tree->Select(0, true);
      tree->SelectionChanged();
    }
    window->Unlock();
  }
  if (preferences->premiere_fois == 0)
    premiere_fois();
  if (preferences->notify_deskbar != 0)
    ajout_icone_deskbar();
  start_workspace = 0;
  if (fenetre_account != nullptr) {
    if (preferences->check_startup != 0)
      fenetre_account->PostMessage('rmgm');
    if (preferences->send_startup != 0)
      fenetre_account->PostMessage('rmsm');
  }
}

namespace {

std::mutex ending_composers_lock;
std::vector<thread_id> ending_composers;

}  // namespace

void parlec_composer_ending()
{
  thread_id self = find_thread(nullptr);
  std::lock_guard<std::mutex> guard(ending_composers_lock);
  ending_composers.push_back(self);
}

void parlec_wait_ended_composers()
{
  std::vector<thread_id> threads;
  {
    std::lock_guard<std::mutex> guard(ending_composers_lock);
    threads.swap(ending_composers);
  }
  // Polled with a bound rather than joined: a view that waited on the
  // caller's looper while it went would otherwise hold the quit for good.
  thread_id self = find_thread(nullptr);
  const bigtime_t deadline = system_time() + 10000000;
  for (thread_id thread : threads) {
    thread_info info;
    while (thread != self && get_thread_info(thread, &info) == B_OK && system_time() < deadline)
      snooze(2000);
  }
}

void ParlecApp::composer_closed()
{
  if (composer_count.fetch_sub(1) == 1) {
    sem_id waiting = quit_semaphore.load();
    if (waiting != -1)
      release_sem(waiting);
  }
}

namespace {

// Whether the window is still one of the application's: a window that has
// gone since its pointer was taken is not locked.
bool StillOpen(BApplication* app, BWindow* window)
{
  for (int32 i = 0; i < app->CountWindows(); i++)
    if (app->WindowAt(i) == window)
      return true;
  return false;
}

}  // namespace

bool ParlecApp::QuitRequested()
{
  auto* window = dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec);
  // The check timer stays quiet from here on; a refused quit puts it back
  // as it was, so that automatic checking goes on.
  bool timer_was = dont_call_timer;
  if (!on_quitte && (window == nullptr || !window->trash_handled)) {
    dont_call_timer = true;
    bool cancelled = false;
    ParlecMailsWindow::vider_poubelle(true, &cancelled);
    if (cancelled) {
      dont_call_timer = timer_was;
      return false;
    }
  }
  dont_call_timer = true;

  // The layout of the main window and its folder tree.
  if (window != nullptr && preferences != nullptr && window->Lock()) {
    preferences->frame_mail_window = window->Frame();
    if (window->view != nullptr && window->view->expander != nullptr)
      preferences->index_sep_preview_p = window->view->expander->Value() != 0 ? 1 : 0;
    // The folder tree's columns: the folders' width, then for the two
    // count columns whether hidden, the width and the column shown there.
    ParlecFolderList* tree = window->view != nullptr ? window->view->liste_dossiers : nullptr;
    if (tree != nullptr && tree->CountColumns() >= 3) {
      preferences->folders_largeur_dossiers = tree->largeur_dossiers();
      QVListColumn* unread = tree->ColumnAt(1);
      preferences->folders_cacher_unread = unread->IsHidden() ? 1 : 0;
      preferences->folders_largeur_unread = unread->Width();
      preferences->folders_id_1 = int32(unread->ID());
      QVListColumn* total = tree->ColumnAt(2);
      preferences->folders_cacher_total = total->IsHidden() ? 1 : 0;
      preferences->folders_largeur_total = total->Width();
      preferences->folders_id_2 = int32(total->ID());
    }
    window->Unlock();
  }
  if (liste_hierarchique != nullptr)
    liste_hierarchique->sauve_etat();
  if (preferences != nullptr) {
    preferences->ecrire_position();
    preferences->ecrire();
  }

  // Every composer is asked to close; the last one to go releases the
  // semaphore, and one that stays open deletes it, refusing the quit.
  sem_id waiting = create_sem(1, "Parlec");
  bool all_closed = false;
  if (waiting >= 0 && acquire_sem(waiting) == B_OK) {
    quit_semaphore = waiting;
    if (composer_count.load() > 0) {
      BList writers(liste_fenetres_writer);
      for (int32 i = 0; i < writers.CountItems(); i++) {
        auto* writer = static_cast<BWindow*>(writers.ItemAt(i));
        if (StillOpen(this, writer))
          writer->PostMessage(B_QUIT_REQUESTED);
      }
    } else {
      release_sem(waiting);
    }
    all_closed = acquire_sem(waiting) == B_OK;
    quit_semaphore = -1;
    if (all_closed)
      delete_sem(waiting);
  }
  if (!all_closed) {
    dont_call_timer = timer_was;
    return false;
  }
  // The composers' threads are still deleting their windows' views.
  parlec_wait_ended_composers();

  // An emptying of Deleted Mail started from the menu works on the main
  // window: it ends before the windows go.
  parlec_attendre_vidage_commande();

  // The long-lived windows close in their order, from a copy of the list
  // that their destructors change; a window that refuses stays open.
  BList windows(liste_fenetres);
  on_quitte = true;
  for (int32 i = 0; i < windows.CountItems(); i++) {
    auto* open = static_cast<BWindow*>(windows.ItemAt(i));
    if (!StillOpen(this, open) || !open->Lock())
      continue;
    if (open->QuitRequested())
      open->Quit();
    else
      open->Unlock();
  }
  // Then every other window, before the lists they show go.
  QuitEveryWindow();
  fenetre_account = fenetre_addressbook = fenetre_filtres = fenetre_signatures = nullptr;
  fenetre_stationery = prefs = nullptr;
  fenetre_log = nullptr;
  // The pages written for the browser from HTML parts go with the program.
  parlec_remove_html_pages();
  return QVApplication::QuitRequested();
}

void ParlecApp::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case B_PRINTER_CHANGED:
      // The kept print settings belong to the printer that was the default;
      // printing keeps none yet, so there is nothing to drop.
      return;
    case 'adww': composer_count++; return;
    case 'amai':
    case 'rmca':
    case 'rmgm':
    case 'rmsm':
    case 'relo':
      if (fenetre_Parlec != nullptr)
        fenetre_Parlec->PostMessage(message);
      return;
    case 'chek':
    case 'mexg':
    case 'sepm':
    case 'send':
      if (looper_connection != nullptr)
        looper_connection->PostMessage(message);
      return;
    case 'maad':
      if (fenetre_addressbook != nullptr)
        fenetre_addressbook->PostMessage(message);
      return;
    case 'mere': {
      BMessenger messenger;
      if (message->FindMessenger("parlec_messenger", &messenger) == B_OK)
        messenger_replicant = messenger;
      return;
    }
    case 'wolf': {
      preferences->news_offline = int8(1 - preferences->news_offline);
      preferences->ecrire();
      auto* window = dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec);
      if (window != nullptr)
        window->PostMessage('wolf', window->view);
      PostToViewers('brof');
      return;
    }
    case 'opur': ouvre_non_lus(); return;
    case 'scrp': {
      // A new, empty composer takes the scripted fields.
      if (BWindow* composer = parlec_open_writer(0, nullptr))
        composer->PostMessage(message);
      return;
    }
    case 'brpf': {
      // New preferences: the shared pop-ups, the main window's tree and
      // lists, the connections looper's timer.
      if (general != nullptr)
        general->update_popup();
      auto* window = dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec);
      if (window != nullptr && window->Lock()) {
        window->view->ResetLayout(true, false);
        // The tree is filled again; the folder shown stays selected.
        ParlecFolderList* tree = window->view->liste_dossiers;
        int32 selected = tree->CurrentSelection();
        tree->init();
        if (selected >= 0 && selected < tree->CountItems())
          tree->Select(selected, false);
        tree->RedrawSelf();
        window->Unlock();
      }
      PostToViewers('brpf');
      broadcast_code(kReceiverWriter, 'brpf');
      if (fenetre_addressbook != nullptr)
        fenetre_addressbook->PostMessage('brpf');
      if (window != nullptr) {
        BMessage reload('relo');
        reload.AddBool("redraw_only", true);
        window->PostMessage(&reload);
      }
      if (looper_connection != nullptr)
        looper_connection->PostMessage('brpf');
      if (window != nullptr)
        window->PostMessage('brpf');
      // The tray icon follows "Notify_deskbar".
      suppression_icone_deskbar();
      if (preferences->notify_deskbar != 0)
        ajout_icone_deskbar();
      return;
    }
    default: QVApplication::MessageReceived(message); return;
  }
}

void ParlecApp::maj_fenetre_mail(BMessage* message, bool main_only, bool sort)
{
  message->RemoveName("sort");
  message->AddBool("sort", sort);
  message->what = 'marc';
  if (fenetre_Parlec != nullptr)
    BMessenger(fenetre_Parlec).SendMessage(message);
  if (main_only || be_app == nullptr)
    return;
  broadcast_message(kReceiverSearchResult, *message);
}

void ParlecApp::maj_fenetre_mail(entry_ref ref, int32 etat, bool main_only, bool sort)
{
  BMessage message('marc');
  message.AddBool("sort", sort);
  message.AddRef("refs", &ref);
  message.AddInt32("etat", etat);
  maj_fenetre_mail(&message, main_only, sort);
}

BWindow* ParlecApp::FindWindowWriter(entry_ref* ref)
{
  return ref != nullptr ? parlec_open_writers().Find(*ref) : nullptr;
}

BWindow* ParlecApp::FindWindowViewer(entry_ref* ref)
{
  return ref != nullptr ? parlec_open_viewers().Find(*ref) : nullptr;
}

void ParlecApp::ouvre_non_lus()
{
  if (liste_hierarchique == nullptr)
    return;
  for (int32 i = 0; i < liste_hierarchique->CountItems(); i++) {
    FolderData* folder = liste_hierarchique->Folder(i);
    if (folder == nullptr || folder->non_lu <= 0)
      continue;
    String path;
    liste_hierarchique->chemin_inverse(folder, &path);
    BDirectory directory(&dossier_files, path.Text() != nullptr ? path.Text() : "");
    if (directory.InitCheck() != B_NO_ERROR) {
      continue;
    }
    // Only the folder's own files: a sub-folder is reached through its
    // own entry of the tree.
    BEntry entry;
    while (directory.GetNextEntry(&entry) == B_OK) {
      entry_ref ref;
      if (!entry.IsFile() || entry.GetRef(&ref) != B_OK || std::strcmp(ref.name, "Parlec.cache") == 0)
        continue;
      ParlecMail mail(&ref);
      int32 status = 0;
      int8 kept_closed = 0;
      if (mail.erreur() != B_OK || !mail.get_status(&status) || status != 1)
        continue;
      if (mail.get_disallow_opened_deskbar(&kept_closed) && kept_closed != 0)
        continue;
      parlec_start_viewer(ref);
    }
  }
}

namespace {

// An alert of the first start, centred on the main window, which the start
// has shown by then; the window is locked while the alert reads its frame,
// since its own thread may be moving it. Centred on the screen when there is
// no main window.
QVAlert* first_start_alert(const char* text, const char* button1, const char* button2)
{
  QVWindow* main = fenetre_Parlec;
  if (main != nullptr && main->Lock()) {
    auto* alert = new QVAlert(text, button1, button2, nullptr, nullptr,
                              main->IsHidden() ? nullptr : main);
    main->Unlock();
    return alert;
  }
  return new QVAlert(text, button1, button2, nullptr, nullptr, nullptr);
}

}  // namespace

void ParlecApp::demande_compte()
{
  if (count_pop_accounts() != 0) {
    auto* alert = first_start_alert(qv_locale_string(2009, "Would you like to copy your email account "
                                                           "information from BeOS Email preferences?"),
                                    qv_locale_string(4, "No"), qv_locale_string(3, "Yes"));
    if (alert->Go() == 1 && liste_mail_accounts != nullptr) {
      // The accounts window takes the platform's account.
      liste_mail_accounts->init_from_BeOSMail();
      liste_mail_accounts->sauve_liste();
    }
    return;
  }
  auto* alert = first_start_alert(qv_locale_string(2008, "There is no e-mail account specified. Please "
                                                         "enter account information now."),
                                  qv_locale_string(1, "OK"), nullptr);
  alert->Go();
}

void ParlecApp::premiere_fois()
{
  preferences->premiere_fois = 1;
  entry_ref ref;
  if (!premiere_fois_contact(&ref))
    return;
  // Without a model (its absence was told at the start) the file stays
  // in the people folder only.
  if (parlec_addressbook_model.add.installed())
    parlec_addressbook_model.add(ref, "Main Address Book");
  if (fenetre_addressbook != nullptr) {
    BMessage notice('maad');
    notice.AddRef("ref", &ref);
    notice.AddInt32("etat", 1);
    notice.AddInt32("type", 0);
    fenetre_addressbook->PostMessage(&notice);
  }
}
