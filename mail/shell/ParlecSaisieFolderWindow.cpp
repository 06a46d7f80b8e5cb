/*
 * Asks for a folder name in a modal window and holds the asking thread until the answer comes. Go
 * lends the window pointers to its own local text and result, shows it and waits on a semaphore.
 * The window fills both through Answer and deletes the semaphore, which ends the wait. Cancel, OK
 * and quitting all go through Answer.
 */
#include "ParlecSaisieFolderWindow.h"

#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Looper.h"
#include "Messenger.h"
#include "Message.h"
#include "ParlecWrappers.h"
#include "QVContainer.h"
#include "QVLocale.h"

namespace {

int8 AskWithWindow(const char* initial, char* name)
{
  return (new Parlec_saisie_folder_Window(initial))->Go(name);
}

}  // namespace

int8 (*parlec_ask_folder_name)(const char* initial, char* name) = AskWithWindow;

Parlec_saisie_folder_Window::Parlec_saisie_folder_Window(const char* initial)
    : QVWindow(QVRect<int32>(100, 100, 400, 180), qv_locale_string(16, "New Folder"), B_MODAL_WINDOW_LOOK,
               B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE)
{
  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* name_row = new QVControl(nullptr, 0);
  label = new ParlecLabel(qv_locale_string(28, "Name"), 1);
  name_row->AddChild(label, nullptr);
  champ_nom = new ParlecString(initial != nullptr ? initial : "", 'okad', this);
  // The folder path separator can't be typed.
  champ_nom->SetForbiddenChars("/");
  name_row->AddChild(champ_nom, nullptr);
  root->AddChild(name_row, nullptr);
  auto* buttons = new QVControl(nullptr, 0);
  buttons->AddChild(new ParlecButton(qv_locale_string(2, "Cancel"), 'caad', this, true, true), nullptr);
  buttons->AddChild(new ParlecButton(qv_locale_string(1, "OK"), 'okad', this, true, true), nullptr);
  root->AddChild(buttons, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 80), "view");
  container->SetContent(root);
  AddChild(container);
}

Parlec_saisie_folder_Window::~Parlec_saisie_folder_Window()
{
  Answer(0);
}

bool Parlec_saisie_folder_Window::AcceptableName(const char* name)
{
  // The length leaves out the closing null: 255 bytes pass, 256 are refused, so an accepted name
  // fits the caller's buffer whole.
  return name != nullptr && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
         std::strlen(name) < static_cast<size_t>(kParlecFolderNameSize);
}

void Parlec_saisie_folder_Window::Answer(int8 answer)
{
  // Only the first answer counts. The text and result are handed over
  // before the semaphore goes: Go reads them after its wait, when this
  // window may be gone already.
  if (semaphore < 0)
    return;
  *fResult = answer;
  const char* text = champ_nom->Text();
  *fText = text != nullptr ? text : "";
  // The field becomes -1 before the deletion wakes Go, so a later call returns at the top instead
  // of writing through pointers to Go's ended locals.
  sem_id done = semaphore;
  semaphore = -1;
  delete_sem(done);
}

void Parlec_saisie_folder_Window::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'caad':
      Answer(0);
      return;
    case 'okad':
      if (!AcceptableName(champ_nom->Text())) {
        // The semaphore stays, so Go keeps waiting while the user corrects the name.
        label->SetLabel(qv_locale_string(29, "Not a folder name"), true);
        return;
      }
      Answer(1);
      return;
    default:
      QVWindow::MessageReceived(message);
  }
}

bool Parlec_saisie_folder_Window::QuitRequested()
{
  // Closed before an answer (the program quits): that is a Cancel.
  if (semaphore >= 0)
    Answer(0);
  return true;
}

int8 Parlec_saisie_folder_Window::Go(char* name)
{
  sem_id waiting = create_sem(0, "FolderSem");
  BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
  std::string text;
  int8 answer = 0;
  // Taken now because this may be gone after the wait, when only locals can be used.
  BMessenger window(this);
  if (Lock()) {
    semaphore = waiting;
    fText = &text;
    fResult = &answer;
    Show();
    champ_nom->MakeFocus(true);
    champ_nom->SelectAll();
    Unlock();
  }
  for (;;) {
    status_t status = caller != nullptr ? acquire_sem_etc(waiting, 1, B_RELATIVE_TIMEOUT, 50000) : acquire_sem(waiting);
    if (status == B_BAD_SEM_ID)
      break;
    if (status == B_INTERRUPTED)
      continue;
    if (caller != nullptr)
      caller->UpdateIfNeeded();
  }
  if (name != nullptr) {
    // A cancelled text is copied unchecked: 300 bytes are cut to 255, and strncpy then adds no
    // null, hence the next line.
    std::strncpy(name, text.c_str(), kParlecFolderNameSize - 1);
    name[kParlecFolderNameSize - 1] = 0;
  }
  // Answer has already set semaphore to -1, so QuitRequested just agrees and leaves the result
  // alone.
  window.SendMessage(B_QUIT_REQUESTED);
  return answer;
}
