// Parlec's tray icon. The application builds a ParlecDeskbarView and hands
// it to the tray, which keeps a copy built from its archive: that copy is the
// live one. It shows one of two 16×16 icons (no unread mail, unread mail),
// opens a menu of five mail commands sent to the application, shows a bubble
// with the unread count when the pointer rests on it, and removes every
// replicant of its name once the application no longer runs. The
// application's thread `thread_deskbar` sends it the unread total every 5
// seconds.
#ifndef PARLEC_DESKBAR_H
#define PARLEC_DESKBAR_H

#include <atomic>

#include "Archivable.h"
#include "OS.h"
#include "String.h"
#include "View.h"
#include "Window.h"

class BBitmap;
class BPopUpMenu;

class ParlecDeskbarView : public BView, public BArchivable {
public:
  // The view the application archives: both icons from the icon strip, no
  // menu, no texts.
  ParlecDeskbarView();
  // The live copy, from an archive.
  explicit ParlecDeskbarView(BMessage* archive);
  ~ParlecDeskbarView() override;

  status_t Archive(BMessage* archive, bool deep = true) const override;
  void MessageReceived(BMessage* message) override;
  void AttachedToWindow() override;
  void Draw(BRect update) override;
  void MouseDown(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;
  void Pulse() override;

  static BArchivable* Instantiate(BMessage* archive);
  // The removal thread: deletes every replicant of this name from the tray.
  static int32 thread(void* data);
  static int32 ParlecDeskbarBubbleCaller(ParlecDeskbarView* view);
  void ParlecDeskbarBubbleOpener();
  void ParlecDeskbarBreakBubbleWait();
  // The bubble text from the unread count.
  void compose_chaine();

  BBitmap* icone_courante;
  BBitmap* icone_sans;
  BBitmap* icone_avec;
  BPopUpMenu* menu;
  std::atomic<sem_id> bubble_sem;
  std::atomic<thread_id> bubble_thread;
  char bubble_text[4096];
  int32 non_lu;
  BString texte_sans;
  BString texte_singulier;
  BString texte_pluriel;

private:
  ParlecDeskbarView(BMessage* archive, bool);
};

// The text of the bubble.
class ParlecDeskbarLabel : public BView {
public:
  explicit ParlecDeskbarLabel(BRect frame);
  void AttachedToWindow() override;
  void Draw(BRect update) override;
  void SetLabel(const char* text);

  BString texte;
  font_height hauteur;
};

// The bubble: built by the waiter thread, shown near the pointer, its
// constructor returns once it has closed again.
class ParlecDeskbarWindow : public BWindow {
public:
  ParlecDeskbarWindow(const char* text, sem_id semaphore);
  bool QuitRequested() override;
  void Closer();

  std::atomic<bool> fermeture;
  sem_id semaphore;
  ParlecDeskbarLabel* label;
};

// Where the bubble goes: its lower right corner 2 pixels above and left of
// the pointer, kept on a screen `screen_width` by `screen_height`.
BPoint parlec_bubble_position(BPoint pointer, float width, float height, float screen_width,
                              float screen_height);

// The application's side.
extern std::atomic<bool> stop_thread_deskbar;
extern std::atomic<thread_id> thread_deskbar_id;
extern ParlecDeskbarView* replicant_deskbar;
// The feeding thread: every 5 seconds 'desk' with the unread total of every
// folder but Deleted Mail ("non_lu"), or "off" when none has unread mail.
int32 thread_deskbar(void*);
// One feeding step: the message thread_deskbar sends.
BMessage parlec_deskbar_state();
// How often thread_deskbar sends, in microseconds (5 seconds; tests
// shorten it).
extern bigtime_t parlec_deskbar_period;

#endif
