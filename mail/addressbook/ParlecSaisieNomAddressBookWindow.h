// The small modal window that asks for the name of an address book: a new
// book, a new sub-book, or the new name of a book. Go blocks the calling
// window's thread (which keeps redrawing) until the user answers.
#ifndef PARLEC_SAISIE_NOM_ADDRESS_BOOK_WINDOW_H
#define PARLEC_SAISIE_NOM_ADDRESS_BOOK_WINDOW_H

#include "OS.h"
#include "QVWindow.h"

class ParlecString;

class ParlecSaisieNomAddressBookWindow : public QVWindow {
public:
  // Hidden until Go; in rename mode the field starts with `nom_initial`.
  ParlecSaisieNomAddressBookWindow(const char* nom_initial, bool renommer);

  // Shows the prompt and waits for OK or Cancel; copies the field's text
  // into `nom` (at most `taille` bytes with the final zero) and answers
  // whether a name was accepted. The window then closes itself: the
  // caller does not touch it again. A prompt still up when the program
  // quits answers Cancel.
  bool Go(char* nom, size_t taille);

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  ParlecString* champ_nom;

private:
  void Answer(bool accepted);

  const char* nom_initial;
  sem_id semaphore;
  bool renommer;
  bool accepte;
};

#endif
