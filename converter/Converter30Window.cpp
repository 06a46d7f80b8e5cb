// The converter's window and its two worker threads. The workers update the
// status texts and bars from their own threads, each change under the
// window's lock, and talk to the window only by posting 'finc'; one
// semaphore lets one conversion phase run at a time.
#include "Converter30Window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AddressConverter.h"
#include "Application.h"
#include "ConverterGlobals.h"
#include "Directory.h"
#include "MailConverter.h"
#include "QVAlert.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLabel.h"
#include "QVProgressBar.h"
#include "QVSeparator.h"
#include "QVStatusText.h"
#include "ShownPath.h"

namespace {

// Builds the window and runs a conversion from Go to the closing notice. Start spawns a worker for
// each ticked box and posts a finished notice in place of each unticked one, plus one of its own,
// so Finished waits for three whatever was chosen. A worker opens its folder, counts the files to
// size its bar, converts them and posts its notice. The occupe flag blocks a second start and
// closing until then, and the destructor waits for the workers before it deletes the semaphore
// they use.
const char* const SIGNATURE_MAILER = "Vandoral Parlec 3.0";
const char* const kMailFolder = "/boot/home/mail";
const char* const kPeopleFolder = "/boot/home/people";
const char* const kStationeryFolder =
    "/boot/home/config/settings/Vandoral/Parlec/ParlecBox/Stationery";

void PostFinished()
{
  if (fenetre != nullptr)
    fenetre->PostMessage(kConverterFinished);
}

// Opens a folder of "/boot/home", creating it when it is missing.
bool OpenOrCreate(const char* path, const char* name, BDirectory* folder)
{
  if (folder->SetTo(path) == B_OK)
    return true;
  BDirectory home("/boot/home");
  home.CreateDirectory(name, nullptr);
  // Opening the path again is the test of success, so a failed creation shows up here.
  return folder->SetTo(path) == B_OK;
}

// One pass of the mail worker over a folder: count, then convert.
void ConvertMailFolder(const BDirectory& folder, const char* setting, const char* converting)
{
  show_status(status_texte, setting);
  converti_dossier_mail(folder, false);
  duree_mail = 0;
  show_status(status_texte, converting);
  // The counting pass adds to compteur_mail, which is not reset between folders: after 10 mail
  // files, 3 stationery files raise the maximum to 13 and index_mail goes on from 11.
  show_maximum(status_mail, (float)compteur_mail);
  converti_dossier_mail(folder, true);
}

QVControl* Group(int32 orientation, int32 alignment)
{
  auto* group = new QVControl(nullptr, 0);
  group->SetOrientation(orientation);
  group->SetAlignment(alignment);
  return group;
}

}  // namespace

bool unattended_arguments(int argc, char** argv)
{
  // strtol stops at the first character that is not a digit and gives 0 when there is no number:
  // "1" and "1x" are accepted, "10" and "x1" are not.
  return argc > 1 && argv[1] != nullptr && strtol(argv[1], nullptr, 10) == 1;
}

int32 thread_conversion_mail(void*)
{
  BDirectory folder(kMailFolder);
  // Held for the whole mail phase, so the address worker's texts cannot mix with these on the
  // shared status line.
  acquire_sem(semaphore);
  show_status(status_texte, "Setting mail directories...");
  if (folder.InitCheck() != B_OK && !OpenOrCreate(kMailFolder, "mail", &folder)) {
    fprintf(stderr, "Parlec30_Converter: the mail folder %s cannot be made\n",
            ShownPath(kMailFolder).c_str());
    // An early return must release the semaphore and still post the notice, or the other worker
    // would block and Finished would not count to three.
    release_sem(semaphore);
    PostFinished();
    return 0;
  }
  ConvertMailFolder(folder, "Setting mail directories...", "Converting Mail...");
  // Letting go between the two phases may give a waiting address worker its turn before the
  // stationery is converted.
  release_sem(semaphore);

  BDirectory stationery(kStationeryFolder);
  acquire_sem(semaphore);
  // Unlike the mail folder, a missing stationery folder is not created; its phase is skipped.
  if (stationery.InitCheck() == B_OK)
    ConvertMailFolder(stationery, "Setting stationery mail directories...",
                      "Converting Stationery Mail...");
  // The bar ends full; the status names what was left unconverted, if
  // anything.
  float done = compteur_mail > 0 ? (float)compteur_mail : 1.0f;
  show_maximum(status_mail, done);
  show_progress(status_mail, done);
  if (files_kept == 0) {
    show_status(status_texte, "idle");
  } else {
    std::string status = "Kept what could not be read in " + last_file_kept;
    // last_file_kept names one file, so the rest is one less: with 3 kept, the text says 2 more.
    if (files_kept > 1)
      status += " and " + std::to_string(files_kept - 1) + " more (see standard error)";
    show_status(status_texte, status.c_str());
  }
  PostFinished();
  release_sem(semaphore);
  return 0;
}

int32 thread_conversion_adresses(void*)
{
  BDirectory folder(kPeopleFolder);
  acquire_sem(semaphore);
  show_status(status_texte, "Setting directories...");
  if (folder.InitCheck() != B_OK && !OpenOrCreate(kPeopleFolder, "people", &folder)) {
    fprintf(stderr, "Parlec30_Converter: the people folder %s cannot be made\n",
            ShownPath(kPeopleFolder).c_str());
    release_sem(semaphore);
    PostFinished();
    return 0;
  }
  int32 files = compte_adresses(folder);
  // With no files the maximum is 1 and the closing show_progress also sets 1, so the bar still
  // ends full.
  show_maximum(status_adresses, (float)(files > 0 ? files : 1));
  index_adresses = 0;
  addresses_converter(folder);
  show_progress(status_adresses, files > 0 ? (float)files : 1.0f);
  show_status(status_texte, "idle");
  release_sem(semaphore);
  PostFinished();
  return 0;
}

// Builds the gadgets, then the semaphore and the counters, and shows the window only after them,
// since a worker may start as soon as Go can be handled. Thread ids of -1 mark workers that were
// not started, which the destructor does not wait for.
Converter30Window::Converter30Window()
    : QVWindow(QVRect<int32>(100, 100, 400, 200), "Parlec 3.0 Converter", B_TITLED_WINDOW_LOOK,
               B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      coche_adresses(nullptr),
      coche_mail(nullptr),
      bouton_go(nullptr),
      id_thread_adresses(-1),
      id_thread_mail(-1),
      compteur_fin(0),
      occupe(false)
{
  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 100), "view");
  auto* root = new QVControl(nullptr, 0);
  root->SetOrientation(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));

  QVControl* version = Group(0, 1);
  auto* versionFor = new QVLabel(nullptr, 0);
  versionFor->SetLabel("Version for :", false);
  version->AddChild(versionFor, nullptr);
  version->AddChild(new QVControl(nullptr, 0), nullptr);
  auto* mailer = new QVLabel(nullptr, 0);
  mailer->SetLabel(SIGNATURE_MAILER, false);
  version->AddChild(mailer, nullptr);
  root->AddChild(version, nullptr);
  root->AddChild(new QVSeparator(nullptr, 0), nullptr);

  QVControl* choices = Group(0, 1);
  choices->SetColumns(2);
  coche_adresses = new QVCheckBox(nullptr, 0);
  coche_adresses->SetLabel("Convert addresses", false);
  coche_adresses->SetBubbleHelp("Convert addresses");
  coche_mail = new QVCheckBox(nullptr, 0);
  coche_mail->SetLabel("Convert mail", false);
  coche_mail->SetBubbleHelp("Convert mail");
  status_adresses = new QVProgressBar(nullptr, 0);
  status_mail = new QVProgressBar(nullptr, 0);
  choices->AddChild(coche_adresses, nullptr);
  choices->AddChild(coche_mail, nullptr);
  choices->AddChild(status_adresses, nullptr);
  choices->AddChild(status_mail, nullptr);
  root->AddChild(choices, nullptr);
  root->AddChild(new QVSeparator(nullptr, 0), nullptr);

  QVControl* bottom = Group(1, 0);
  bouton_go = new QVButton(nullptr, 0);
  bouton_go->SetLabel("Go", false);
  bouton_go->SetTarget(this, nullptr);
  bouton_go->SetMessage(kConverterGo);
  // Each status line is as wide as the longest of the steps it names; a
  // longer text (a file name) widens the window when it is shown.
  status_texte = new FittedStatusText({"Setting stationery mail directories..."});
  status_texte->SetLabel("idle", false);
  status_estimation = new FittedStatusText({"Conversion finished in 9999 seconds"});
  status_estimation->SetLabel("", false);
  bottom->AddChild(bouton_go, nullptr);
  bottom->AddChild(status_texte, nullptr);
  bottom->AddChild(new QVSeparator(nullptr, 0), nullptr);
  bottom->AddChild(status_estimation, nullptr);
  root->AddChild(bottom, nullptr);
  container->SetContent(root);

  semaphore = create_sem(1, "Parlec conversion");
  compteur_mail = 0;
  index_mail = 0;
  taille_mail = 0;
  files_kept = 0;
  last_file_kept.clear();

  // Unattended, both boxes are ticked and disabled along with the button, and the message that Go
  // would send is posted below.
  if (dont_ask) {
    coche_mail->SetEnabled(false, true);
    coche_mail->SetValue(true);
    coche_adresses->SetEnabled(false, true);
    coche_adresses->SetValue(true);
    bouton_go->SetEnabled(false, true);
  }
  AddChild(container);
  Show();
  if (dont_ask)
    PostMessage(kConverterGo);
}

Converter30Window::~Converter30Window()
{
  // The workers post their notice before they end; wait for them so that
  // none still holds the semaphore or a gadget of this window.
  status_t result;
  if (id_thread_adresses >= 0)
    wait_for_thread(id_thread_adresses, &result);
  if (id_thread_mail >= 0)
    wait_for_thread(id_thread_mail, &result);
  // Deleted only after both waits, since a worker acquires and releases it until close to its end.
  delete_sem(semaphore);
  semaphore = -1;
  status_adresses = nullptr;
  status_mail = nullptr;
  status_texte = nullptr;
  status_estimation = nullptr;
  if (fenetre == this)
    fenetre = nullptr;
}

void Converter30Window::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kConverterGo:
      Start();
      break;
    case kConverterFinished:
      Finished();
      break;
    default:
      QVWindow::MessageReceived(message);
      break;
  }
}

void Converter30Window::Start()
{
  // A Go that arrives during a run is ignored, so the ids of the running threads are not
  // overwritten.
  if (occupe)
    return;
  occupe = true;
  bouton_go->SetEnabled(false, true);
  if (coche_adresses->Value()) {
    id_thread_adresses =
        spawn_thread(thread_conversion_adresses, "thread_adresses", B_NORMAL_PRIORITY, nullptr);
    resume_thread(id_thread_adresses);
  } else {
    PostMessage(kConverterFinished);
  }
  if (coche_mail->Value()) {
    id_thread_mail =
        spawn_thread(thread_conversion_mail, "mail_converter", B_NORMAL_PRIORITY, nullptr);
    resume_thread(id_thread_mail);
  } else {
    PostMessage(kConverterFinished);
  }
  // The third notice, for Start itself: with only mail ticked, one comes from the address branch,
  // one from here and one from the mail worker.
  PostMessage(kConverterFinished);
}

void Converter30Window::Finished()
{
  // This runs in the window's message loop, not in the workers, so the counter needs no lock
  // against them.
  if (++compteur_fin < 3)
    return;
  // Cleared before the quit message is posted, because QuitRequested refuses while it is set.
  occupe = false;
  // An unattended run ends by itself; otherwise the user confirms the end.
  if (dont_ask)
    printf("Done !\n");
  else
    (new QVAlert("Done !", "OK", nullptr, nullptr, nullptr, this))->Go();
  PostMessage(B_QUIT_REQUESTED);
}

bool Converter30Window::QuitRequested()
{
  if (occupe) {
    (new QVAlert("Please wait until the end of the process", "OK", nullptr, nullptr, nullptr,
                 this))
        ->Go();
    return false;
  }
  // Closing the window ends the whole application, which lets Run return in run_converter.
  be_app->PostMessage(B_QUIT_REQUESTED);
  return true;
}
