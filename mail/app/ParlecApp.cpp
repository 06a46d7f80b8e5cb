#include "ParlecApp.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Autolock.h"
#include "FolderData.h"
#include "MailList.h"
#include "MessageFilter.h"
#include "ParlecMailLooper.h"
#include "ParlecArchive.h"
#include "Messenger.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFolderViews.h"
#include "ParlecGeneral.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecLogWindow.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
#include "ParlecMimeTypesList.h"
#include "ParlecShellServices.h"
#include "ParlecSplash.h"
#include "ParlecStandIns.h"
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

// The folder of the running program, with a trailing "/".
std::string ProgramFolder()
{
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0)
    return "./";
  path[length] = '\0';
  std::string whole(path);
  size_t slash = whole.rfind('/');
  return slash == std::string::npos ? "./" : whole.substr(0, slash + 1);
}

}  // namespace

ParlecApp::ParlecApp()
    : QVApplication(PARLEC_SIGNATURE, "Parlec.catalog"),
      composer_count(0),
      quit_semaphore(-1),
      failed(false)
{
  my_app = this;
  Banner();
  // The folder layer tells the windows of moved, filed and fetched mail
  // through the application.
  ::maj_fenetre_mail = [](const entry_ref& ref, int32 etat) {
    ParlecApp::maj_fenetre_mail(ref, etat, false, false);
  };
  maj_fenetre_mail_rapport = [](BMessage* report) {
    ParlecApp::maj_fenetre_mail(report, false, false);
  };
  chemin_appli = ProgramFolder().c_str();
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
  if (start_workspace == 0 && preferences->workspace_startup != 0)
    start_workspace = parlec_workspace_bit(preferences->workspace_startup_v);

  splash_screen = new ParlecSplashWindow();
  update_status_splashscreen("Creating folders…");
  ParlecFolderSetup setup = parlec_setup_folders();
  if (!setup.fatal.empty()) {
    add_syslog(setup.fatal.c_str());
    failed = true;
    return;
  }
  update_status_splashscreen("Checking message/news mimetype…");
  on_quitte = false;
  composer_count = 0;
  init_popup_fileto();

  update_status_splashscreen("Loading Hierarchical list…");
  liste_hierarchique = new ParlecHierarchieList;
  liste_hierarchique->charge_liste();
  liste_hierarchique->init();

  update_status_splashscreen("Loading Account Window…");
  liste_mail_accounts = new ParlecMailAccountsList;
  fenetre_account = new ParlecAccountsStandIn();

  update_status_splashscreen("Loading Log Window…");
  fenetre_log = new ParlecLogWindow(FrameOf(preferences->frame_log_window));

  update_status_splashscreen("Loading Address book…");
  if (parlec_addressbook_model.start)
    parlec_addressbook_model.start();

  update_status_splashscreen("Loading ParlecGeneral…");
  general = new ParlecGeneral();
  general->update_popup();

  update_status_splashscreen("Loading MimeTypes List…");
  liste_mime = new ParlecMimeTypesList();

  update_status_splashscreen("Loading Bitmaps…");
  init_globals_bitmaps();

  update_status_splashscreen("Loading Filter Window…");
  fenetre_filtres = new ParlecStandInWindow("Filters");
  update_status_splashscreen("Loading Signatures Window…");
  fenetre_signatures = new ParlecStandInWindow("Signatures");
  update_status_splashscreen("Loading Stationery Window…");
  fenetre_stationery = new ParlecStandInWindow("Stationery");
  update_status_splashscreen("Loading Prefs Window…");
  prefs = make_prefs_window != nullptr ? make_prefs_window() : new ParlecStandInWindow("Preferences");
  update_status_splashscreen("Loading Address book Window…");
  fenetre_addressbook = new ParlecStandInWindow("Address book");
  liste_fenetres.AddItem(fenetre_addressbook);

  update_status_splashscreen("Loading MailList…");
  liste_mails = new MailList;
  liste_mails->charge_liste();

  update_status_splashscreen("Loading ParlecMailsWindow…");
  auto* window = new ParlecMailsWindow(FrameOf(preferences->frame_mail_window));
  liste_fenetres.AddItem(window);
  if (!liste_fenetres.HasItem(prefs))
    liste_fenetres.AddItem(prefs);
  prefs->PostMessage('pval');
}

ParlecApp::~ParlecApp()
{
  ::maj_fenetre_mail = nullptr;
  maj_fenetre_mail_rapport = nullptr;
  if (liste_mails != nullptr) {
    liste_mails->sauve_liste(true);
    delete liste_mails;
    liste_mails = nullptr;
  }
  if (liste_hierarchique != nullptr) {
    liste_hierarchique->sauve_liste();
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
  }
  delete general;
  general = nullptr;
  delete liste_mime;
  liste_mime = nullptr;
  if (parlec_addressbook_model.stop)
    parlec_addressbook_model.stop();
  delete liste_mail_accounts;
  liste_mail_accounts = nullptr;
  clean_popup_fileto();
  clean_globals_bitmaps();
  if (preferences != nullptr) {
    preferences->ecrire();
    delete preferences;
    preferences = nullptr;
  }
  if (my_app == this)
    my_app = nullptr;
}

void ParlecApp::ReadyToRun()
{
  if (failed) {
    PostMessage(B_QUIT_REQUESTED);
    return;
  }
  auto* window = dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec);
  if (window != nullptr && window->Lock()) {
    ParlecFolderTreeView* tree = window->view->liste_dossiers;
    if (tree->CountItems() > 0) {
      tree->Select(0, true);
      tree->SelectionChanged();
    }
    window->Unlock();
  }
  start_workspace = 0;
  if (fenetre_account != nullptr) {
    if (preferences->check_startup != 0)
      fenetre_account->PostMessage('rmgm');
    if (preferences->send_startup != 0)
      fenetre_account->PostMessage('rmsm');
  }
}

bool ParlecApp::QuitRequested()
{
  on_quitte = true;
  dont_call_timer = true;
  if (liste_hierarchique != nullptr)
    liste_hierarchique->sauve_etat();
  // Every window closes before the lists they show go: the main window
  // takes the connection status bar and its loopers with it.
  for (int32 tries = 0; CountWindows() > 0 && tries < 1000; tries++) {
    BWindow* window = WindowAt(0);
    if (window != nullptr && window->Lock())
      window->Quit();
    else
      snooze(1000);
  }
  fenetre_account = fenetre_addressbook = fenetre_filtres = fenetre_signatures = nullptr;
  fenetre_stationery = prefs = nullptr;
  fenetre_log = nullptr;
  return QVApplication::QuitRequested();
}

void ParlecApp::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'adww': composer_count++; return;
    case 'reww':
      if (composer_count == 1 && quit_semaphore != -1)
        release_sem(quit_semaphore);
      if (composer_count > 0)
        composer_count--;
      return;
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
      // 'brof' goes to the viewer windows, which come with the viewer.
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
        ParlecFolderTreeView* tree = window->view->liste_dossiers;
        int32 selected = tree->CurrentSelection();
        tree->init();
        if (selected >= 0 && selected < tree->CountItems())
          tree->Select(selected, false);
        tree->RedrawSelf();
        window->Unlock();
      }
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
      return;
    }
    default: QVApplication::MessageReceived(message); return;
  }
}

void ParlecApp::maj_fenetre_mail(BMessage* message, bool main_only, bool sort)
{
  (void)main_only;  // the search result windows come with the search
  message->RemoveName("sort");
  message->AddBool("sort", sort);
  message->what = 'marc';
  if (fenetre_Parlec != nullptr)
    BMessenger(fenetre_Parlec).SendMessage(message);
}

void ParlecApp::maj_fenetre_mail(entry_ref ref, int32 etat, bool main_only, bool sort)
{
  BMessage message('marc');
  message.AddBool("sort", sort);
  message.AddRef("refs", &ref);
  message.AddInt32("etat", etat);
  maj_fenetre_mail(&message, main_only, sort);
}

BWindow* ParlecApp::FindWindowWriter(entry_ref*)
{
  // The composer windows come with the composer.
  return nullptr;
}

BWindow* ParlecApp::FindWindowViewer(entry_ref*)
{
  // The viewer windows come with the viewer.
  return nullptr;
}
