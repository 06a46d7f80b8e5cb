// ParlecViewer_Window: the window in which the user reads one stored
// message, with its header pane, a tab group holding the body text and the
// read-only enclosure list, and the commands that walk the list it was
// opened from. The body is filled by a loader thread: it decodes the
// message outside the window's lock and posts the text to the window,
// which inserts it only when it still shows that message.
#ifndef PARLEC_VIEWER_WINDOW_H
#define PARLEC_VIEWER_WINDOW_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Entry.h"
#include "Messenger.h"
#include "OS.h"
#include "ParlecMailWindow.h"

class BFilePanel;
class ParlecAddOnTextView;
class ParlecButton;
class ParlecEnclosuresList;
class ParlecEnclosuresTabGroup;
class ParlecGroupeNNTPStatus;
class ParlecMultiList;
class ParlecNNTP;
class ParlecPrint;
class ParlecQVToolBarIcon;
class ParlecTextView;
class ParlecViewerHeaderTextView;
class ParlecViewer_Window;
class QVBTextView;

// The window's news client, shared with its loaders: the loader holds
// `lock` while it uses the client, so that the client is freed only when
// no loader uses it (`drop` asks the loader to free it when it is done);
// the last owner logs out.
struct ParlecViewerNews {
  ~ParlecViewerNews();
  std::mutex lock;
  ParlecNNTP* client = nullptr;
  std::atomic<bool> drop{false};
};

// What one loader thread is handed; the thread frees it. `generation` is
// the window's load count when the load was asked for: a load whose count
// the window has passed is dropped.
struct Chargeur_param {
  ParlecViewer_Window* window;  // never dereferenced by the loader
  // Made in the window's thread: the loader reaches the window only
  // through it, so a closed window is simply not reached.
  BMessenger target;
  sem_id sem;
  entry_ref ref;
  uint32 charset;
  int32 generation;
  std::shared_ptr<ParlecViewerNews> news;
  // The Control key was held: a news article is downloaded again.
  bool control;
};

// The message a loader posts with the decoded body.
enum : uint32 { PARLEC_VIEWER_BODY = 'vbdy' };
// The message a loader posts about a news download: bool "show" (show the
// window and its progress bar), string "text", float "max" and "value" of
// the progress bar.
enum : uint32 { PARLEC_VIEWER_NEWS = 'vnws' };

class ParlecViewer_Window : public ParlecMailWindow {
public:
  ParlecViewer_Window(entry_ref ref, ParlecMultiList* list);
  ~ParlecViewer_Window() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void MenusBeginning() override;

  // Shows `ref` (or the same message again in another character set when
  // `force`).
  void reload(entry_ref ref, long charset, bool force);
  // Title, read mark and header of the current message, then a loader.
  void affiche_message(long charset);
  void reload_enclosures_tabs();

  // The message shown.
  const entry_ref* File() const { return ref; }
  // The loads asked for so far; a body posted for an older one is dropped.
  int32 Generation() const { return generation; }
  // The body decoded from a message: its text parts joined by "\n"; the
  // set of the first part in `charset` when it is -1; whether the message
  // has a text/enriched part in `enriched` when given.
  static std::string body_text(const entry_ref& ref, uint32* charset, bool* enriched = nullptr);
  // The window's title for a message: "From - Subject - date", or
  // "From - Subject" without a date.
  static std::string title_of(const entry_ref& ref);

  ParlecViewerHeaderTextView* header_view = nullptr;
  QVBTextView* body_scroll = nullptr;
  QVBTextView* header_scroll = nullptr;
  ParlecMultiList* source_list = nullptr;
  entry_ref* ref = nullptr;
  ParlecButton* html_button = nullptr;
  ParlecTextView* body_view = nullptr;
  sem_id loader_sem = -1;
  ParlecEnclosuresList* enclosures_list = nullptr;
  ParlecEnclosuresTabGroup* enclosures_tabs = nullptr;
  ParlecQVToolBarIcon *icon_reply = nullptr, *icon_forward = nullptr, *icon_redirect = nullptr,
                      *icon_file = nullptr, *icon_save = nullptr, *icon_delete = nullptr,
                      *icon_previous = nullptr, *icon_next = nullptr;
  ParlecGroupeNNTPStatus* nntp_status = nullptr;
  std::shared_ptr<ParlecViewerNews> news;
  BFilePanel* save_panel = nullptr;

private:
  static int32 Chargeur(void* param);
  // Downloads a news article into its message file (through a temporary
  // file: the file changes only when the whole article came).
  static void DownloadArticle(Chargeur_param* param);
  void NewsProgress(BMessage* message);
  void DropNews();
  void InsertBody(BMessage* message);
  // Moves through the source list: `next` finds the message to show.
  void Show_other(entry_ref* next);
  entry_ref* Neighbour(uint32 code);
  void MoveToTrash();
  void ChangeMark(uint32 code);
  void ServerStatus(int8 status);
  void SelectionRange(int32* start, int32* end);
  void Answer(uint32 code);

  void ApplyPreferences();
  void SaveMessage(BMessage* message);
  void RunTextAddOn(BMessage* message);
  void MakeFilter();
  void Print(uint32 code);

  int32 generation = 0;
  bool closing = false;
  ParlecPrint* printer = nullptr;
  // The text add-ons' facades on the body, kept until it shows another
  // message.
  std::vector<std::unique_ptr<ParlecAddOnTextView>> facades;
};

#endif
