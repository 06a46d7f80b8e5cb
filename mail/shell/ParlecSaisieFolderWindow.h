// The small modal window that asks for the name of a mail folder, to create
// or to rename one: the proposed name shown selected, OK (or Enter) and
// Cancel. Go blocks the calling thread (a calling window keeps redrawing)
// until the user answers, copies the field's text into the caller's buffer
// in every case and closes the window. "/" can't be typed; a name that is
// ".", ".." or longer than 255 bytes is refused in place (OK does nothing
// but say so). A window made to quit another way answers Cancel.
#ifndef PARLEC_SAISIE_FOLDER_WINDOW_H
#define PARLEC_SAISIE_FOLDER_WINDOW_H

#include <string>

#include "OS.h"
#include "QVWindow.h"

class ParlecLabel;
class ParlecString;

// The size of a caller's name buffer.
const int32 kParlecFolderNameSize = 256;

class Parlec_saisie_folder_Window : public QVWindow {
public:
  // Builds the window (shown by Go) with the proposed name.
  explicit Parlec_saisie_folder_Window(const char* initial);
  // A window that goes while Go waits answers Cancel.
  ~Parlec_saisie_folder_Window() override;

  // 1 for OK, 0 for Cancel; `name` (kParlecFolderNameSize bytes) gets the
  // field's text. The window is gone afterwards.
  int8 Go(char* name);

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  // Whether a name may name a folder: not ".", "..", nor over 255 bytes.
  static bool AcceptableName(const char* name);

  ParlecString* champ_nom;
  ParlecLabel* label;

private:
  void Answer(int8 result);

  sem_id semaphore = -1;
  std::string* fText = nullptr;
  int8* fResult = nullptr;
};

// Asks for a folder name: the window, or what a test installs. Answers 1
// for OK with the name in `name` (kParlecFolderNameSize bytes).
extern int8 (*parlec_ask_folder_name)(const char* initial, char* name);

#endif
