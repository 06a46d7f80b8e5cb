// Program-wide state of the converter: the conversion lock, the unattended
// flag, the mail counters written by the mail worker and the gadgets that
// the workers update from their own threads.
#ifndef CONVERTER_CONVERTER_GLOBALS_H
#define CONVERTER_CONVERTER_GLOBALS_H

#include <string>
#include <vector>

#include "OS.h"
#include "QVStatusText.h"
#include "SupportDefs.h"

class Converter30App;
class Converter30Window;
class QVProgressBar;

// A status text as wide as the widest of the texts it is made for and of
// the text it shows, at its font: the window is laid out to hold them.
class FittedStatusText : public QVStatusText {
public:
  explicit FittedStatusText(std::vector<std::string> longest);

  QVPoint<int32> MinSize() override;
  // The width the gadget needs to show `text` whole.
  int32 WidthFor(const char* text);

private:
  std::vector<std::string> fLongest;
};

extern Converter30App* my_app;
extern Converter30Window* fenetre;
extern sem_id semaphore;
extern bool dont_ask;

// Written only by the mail worker (or a test calling the walk directly).
extern int32 compteur_mail;
extern int32 index_mail;
extern int64 taille_mail;
extern int64 duree_mail;
// Files that kept attributes the conversion could not read, and the name
// of the last one; written only by the mail worker.
extern int32 files_kept;
extern std::string last_file_kept;
// Contact files cleaned so far, written only by the address worker.
extern int32 index_adresses;

// Null until the window exists; the conversion code skips the ones that
// are missing, so it also runs without a window.
extern QVProgressBar* status_adresses;
extern QVProgressBar* status_mail;
extern QVStatusText* status_texte;
extern QVStatusText* status_estimation;

// Gadget changes made from the workers' threads, each under the gadget's
// window lock; a missing gadget (no window) or a lock that cannot be had
// leaves the display as it was. A status text too narrow for its new text
// has its window laid out again, which widens it.
void show_status(QVStatusText* status, const char* text);
void show_progress(QVProgressBar* bar, float value);
void show_maximum(QVProgressBar* bar, float maximum);

#endif
