/*
 * Asks for a book name and blocks the caller until there is an answer. Go runs in the caller's
 * thread and waits on a semaphore, while the window's own thread handles the buttons and ends the
 * wait by deleting that semaphore. `semaphore` and `accepte` are shared by both threads, so Go
 * touches them only with the window locked.
 */
#include "ParlecSaisieNomAddressBookWindow.h"

#include <cstring>

#include "AppDefs.h"
#include "Looper.h"
#include "Message.h"
#include "ParlecWrappers.h"
#include "QVContainer.h"
#include "QVLocale.h"

// Keeps the pointer `initial`, not a copy: the text must stay valid until the prompt is answered.
ParlecSaisieNomAddressBookWindow::ParlecSaisieNomAddressBookWindow(const char* initial, bool rename)
    : QVWindow(QVRect<int32>(0, 0, 300, 40), qv_locale_string(380, "Address Book"), B_MODAL_WINDOW_LOOK,
               B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE,
               B_CURRENT_WORKSPACE),
      champ_nom(nullptr),
      nom_initial(initial != nullptr ? initial : ""),
      semaphore(-1),
      renommer(rename),
      accepte(false)
{
  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* name_row = new QVControl(nullptr, 0);
  name_row->AddChild(new ParlecLabel(qv_locale_string(7, "Name"), 1), nullptr);
  champ_nom = new ParlecString("", 'okad', this);
  // A book name is one folder name: no path separator.
  champ_nom->SetForbiddenChars("/");
  if (renommer)
    champ_nom->SetText(nom_initial, false);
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

void ParlecSaisieNomAddressBookWindow::Answer(bool accepted)
{
  accepte = accepted;
  if (semaphore >= 0) {
    // The member is reset before the deletion, so a later answer or quit finds -1 and does not
    // delete twice.
    sem_id done = semaphore;
    semaphore = -1;
    delete_sem(done);
  }
}

void ParlecSaisieNomAddressBookWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'caad': Answer(false); return;
    case 'okad': {
      const char* text = champ_nom->Text();
      // Renaming "Work" to "Work" counts as a Cancel; outside rename mode OK always accepts.
      Answer(!(renommer && std::strcmp(text != nullptr ? text : "", nom_initial) == 0));
      return;
    }
    default: QVWindow::MessageReceived(message); return;
  }
}

bool ParlecSaisieNomAddressBookWindow::QuitRequested()
{
  // Closed before an answer (the program quits): that is a Cancel.
  if (semaphore >= 0)
    Answer(false);
  return true;
}

bool ParlecSaisieNomAddressBookWindow::Go(char* nom, size_t taille)
{
  sem_id waiting = create_sem(0, "AddressBookSem");
  if (Lock()) {
    semaphore = waiting;
    Unlock();
  }
  BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
  if (Lock()) {
    Show();
    champ_nom->MakeFocus(true);
    champ_nom->SelectAll();
    Unlock();
  }
  for (;;) {
    // A calling window cannot redraw while its thread waits here, so the wait wakes every 50 ms to
    // update it. Other threads simply block.
    status_t status = caller != nullptr ? acquire_sem_etc(waiting, 1, B_RELATIVE_TIMEOUT, 50000)
                                        : acquire_sem(waiting);
    // The deleted semaphore is the answer itself, not a failure.
    if (status == B_BAD_SEM_ID)
      break;
    if (status == B_INTERRUPTED)
      continue;
    if (caller != nullptr)
      caller->UpdateIfNeeded();
  }
  bool answer = false;
  if (Lock()) {
    champ_nom->MakeFocus(false);
    const char* text = champ_nom->Text();
    if (nom != nullptr && taille > 0) {
      // The text is copied after a Cancel too, so the result decides. With `taille` 8, "Addresses"
      // becomes "Address" and the final zero.
      std::strncpy(nom, text != nullptr ? text : "", taille - 1);
      nom[taille - 1] = 0;
    }
    answer = accepte;
    Unlock();
  }
  // The window may be gone once this is handled, so only the local `answer` is used after it.
  PostMessage(B_QUIT_REQUESTED);
  return answer;
}
