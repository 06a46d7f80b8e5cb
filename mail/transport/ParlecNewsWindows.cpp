/*
 * Puts up the windows of a news server entry, which show the server's help text, one newsgroup's
 * figures and clean-up, and the list for subscribing. A method of the entry creates the window and
 * calls its Go, which blocks the caller on a semaphore until a button's message releases it and
 * then has the window quit. Slow work runs beside the window, in a thread or looper that takes the
 * window's lock to touch controls or sends its result as a message. Before a session or window
 * goes, its worker must have ended: a stop flag is set, the socket is closed to break a pending
 * read, and the worker is waited for. The lists on screen only borrow the group records, which
 * belong to the server entry's own list.
 */
#include "ParlecNewsWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "ParlecBitmap.h"
#include "Directory.h"
#include "Entry.h"
#include "Font.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecModalWait.h"
#include "ParlecNNTP.h"
#include "ParlecNewsList.h"
#include "ParlecShellServices.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVBTextView.h"
#include "QVBusyView.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVProgressBarSmall.h"
#include "QVRadioArea.h"
#include "QVSeparator.h"
#include "QVStringItem.h"
#include "QVTabGroup.h"
#include "SocketIPS.h"

namespace {

// Waits for a window's lock while `stop` stays unset; false when stopped.
bool LockUnlessStopped(BLooper* window, const std::atomic<bool>& stop)
{
  // The flag is read again after each failed try, so a stop is noticed within about 50 ms. This
  // matters because the thread that stops a worker may itself hold the window's lock while it
  // waits for that worker: a plain Lock here would then never return. On true the caller holds the
  // lock and has to unlock it.
  while (!stop.load()) {
    if (window->LockWithTimeout(50000) == B_OK)
      return true;
  }
  return false;
}

// Ends a read of another thread on the session: its socket is closed.
void CloseSocket(ParlecNNTP* connection)
{
  if (connection != nullptr && connection->Socket() != nullptr)
    connection->Socket()->Close();
}

// The records of `source` whose name starts with (or holds) `text`, all
// for null, put after those of `dest`. They go over in blocks: a list
// grows by a fixed step, so that adding a long list one record at a time
// would copy it over and over.
void AppendMatching(ParlecNewsGroupList* source, ParlecNewsGroupList* dest, const char* text, bool starts)
{
  // A null and an empty text both give length 0, which lets all the records through. An emptied
  // filter field therefore brings back the full list.
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  BList block(1024);
  for (int32 i = 0; i < source->CountItems(); i++) {
    ParlecNewsGroupListItem* group = source->Group(i);
    const char* name = group->nom.Text() != nullptr ? group->nom.Text() : "";
    // The comparison is by bytes, so case counts. With the text "comp", `starts` keeps
    // "comp.lang.c" but not "alt.comp"; without `starts` both are kept.
    if (length > 0 && (starts ? std::strncmp(name, text, length) != 0 : std::strstr(name, text) == nullptr))
      continue;
    block.AddItem(group);
    if (block.CountItems() == 1024) {
      dest->AddList(&block);
      block.MakeEmpty();
    }
  }
  // Hands over the last, partly filled block: of 2500 matches, two blocks of 1024 went over in the
  // loop and 452 are left for here.
  dest->AddList(&block);
}

// Shows the window and waits until its semaphore goes. The semaphore is made
// with the window, before anything can show it: an answer given before this
// call (a window its constructor shows can be answered at once) has deleted
// it already, and the wait ends at once instead of waiting for an answer
// that came.
void ShowAndWait(BWindow* window, const sem_id* field)
{
  BWindow* caller = parlec_calling_window();
  sem_id waiting = -1;
  if (window->Lock()) {
    // Copied under the window's lock because Release sets the field to -1. Once the lock is given
    // back the field may change at any time, so the wait uses the copy. If the lock can't be had
    // the window is gone, and the copy stays at -1 so that nothing is waited for.
    waiting = *field;
    window->Show();
    window->Unlock();
  }
  if (waiting >= 0)
    parlec_modal_wait(waiting, caller);
}

// Asks the window to quit and waits for its answer, so that what its
// QuitRequested ends (a thread, a looper) has ended when this returns and
// the caller may free what the window showed.
void QuitAndWait(const BMessenger& window)
{
  // Passing a reply message makes the send synchronous: it returns when the window has answered,
  // or with an error when the window no longer exists. A window that is already gone thus does no
  // harm here.
  BMessage reply;
  window.SendMessage(B_QUIT_REQUESTED, &reply);
}

void ReleaseSemaphore(sem_id* semaphore)
{
  // Several paths may release the same wait: a button, QuitRequested and the destructor. The field
  // is set to -1 before the semaphore is released, so a second call finds nothing left to do.
  if (*semaphore < 0)
    return;
  sem_id done = *semaphore;
  *semaphore = -1;
  parlec_modal_release(done);
}

}  // namespace

// The argument is the name of the server entry, the same text the windows below hand to their
// ParlecNNTP sessions.
ParlecService<void(const char* account)> parlec_news_account_editor{"news_account_editor"};

// --- The news server entry's windows --------------------------------------------------------

int32 ParlecNewsListItem::subscribe_folders()
{
  // The window is not deleted here: a BWindow deletes itself when it quits, and Go ends by making
  // it quit. The pointer must not be used after Go.
  auto* window = new ParlecNewsSubscribeWindow(this);
  return window->Go();
}

// Returns 1 once the window has closed, or -1 without opening one when the name is null or not in
// the server's list. `removed` must not be null, since it is written before anything is tested.
int32 ParlecNewsListItem::group_info(const char* name, bool* removed)
{
  *removed = false;
  if (name == nullptr)
    return -1;
  int32 index = groups->recherche_full(name);
  if (index < 0) {
    return -1;
  }
  ParlecNewsGroupListItem* group = groups->Group(index);
  auto* window = new ParlecNewsGroupInfoWindow(this, group);
  window->Go(removed);
  if (*removed) {
    // The summaries go only now, once the window is closed: the caller's
    // message rows point at them until it unlinks them, and it keeps
    // drawing them while it waits.
    group->MakeEmpty(true);
    group->sauve_cache(nom.Text(), true);
  }
  return 1;
}

void ParlecNewsListItem::server_info()
{
  (new ParlecNewsServerInfoWindow(this))->Go();
}

void ParlecNewsListItem::server_settings()
{
  parlec_news_account_editor(nom.Text());
}

// --- Server information ---------------------------------------------------------------------

ParlecNewsServerInfoTextView::ParlecNewsServerInfoTextView(BRect frame)
    : BTextView(frame, "ParlecNewsServerInfoTextView", frame, B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
  MakeEditable(false);
  SetWordWrap(true);
}

void ParlecNewsServerInfoTextView::FrameResized(float width, float height)
{
  if (width <= 0 && height <= 0)
    return;
  BTextView::FrameResized(width, height);
  // Bounds carries the scroll position, so it is moved back to the origin before it becomes the
  // text rectangle. A view 500 by 200 scrolled down by 300 has the bounds (0, 300, 500, 500),
  // which become (0, 0, 500, 200).
  BRect text = Bounds();
  text.OffsetTo(0, 0);
  SetTextRect(text);
}

ParlecNewsServerInfoWindow::ParlecNewsServerInfoWindow(ParlecNewsListItem* server)
    : ParlecWindow(QVRect<int32>(50, 50, 450, 350), qv_locale_string(9000, "Newsgroup Servers Info"),
                   B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE | B_NO_WORKSPACE_ACTIVATION),
      connection(new ParlecNNTP(server->nom.Text())),
      server(server)
{
  fSemaphore = create_sem(0, "ParlecNewsServerInfoWindowSem");
  SetSizeLimits(300, 500, 200, 800);
  // Has to come before the labels are built, because they read the server's name and port from the
  // connection.
  connection->charge_parametres();
  parlec_hand_cursor();

  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* infos = new ParlecTitleGroup(qv_locale_string(9001, "Server Infos"), 1);
  // Each row takes four cells: an empty control, the label, its value and another empty control. A
  // line added here needs all four, or the cells after it shift.
  infos->SetColumns(4);
  // Taken as a signed number, a port above 32767 would read as negative: 40000 is held as -25536,
  // and the conversion to uint16 gives 40000 back. The longest value has five digits, so the
  // buffer is large enough.
  char port[16];
  // The port is kept in 16 bits: read them unsigned.
  std::snprintf(port, sizeof port, "%d", int(uint16(connection->port)));
  infos->AddChild(new QVControl(nullptr, 0), nullptr);
  infos->AddChild(new ParlecLabel(qv_locale_string(9002, "Server : "), 1), nullptr);
  infos->AddChild(new ParlecLabel(connection->server.Text(), 1), nullptr);
  infos->AddChild(new QVControl(nullptr, 0), nullptr);
  infos->AddChild(new QVControl(nullptr, 0), nullptr);
  infos->AddChild(new ParlecLabel(qv_locale_string(9003, "Port : "), 1), nullptr);
  infos->AddChild(new ParlecLabel(port, 1), nullptr);
  infos->AddChild(new QVControl(nullptr, 0), nullptr);
  root->AddChild(infos, nullptr);

  auto* text_part = new ParlecTitleGroup(qv_locale_string(9004, "Server"), 1);
  texte = new ParlecNewsServerInfoTextView(BRect(0, 0, 400, 300));
  auto* gadget = new QVBTextView(texte, nullptr, 0);
  gadget->SetUserMinSize(QVPoint<int32>(300, 150));
  gadget->SetUserMaxSize(QVPoint<int32>(600, 500));
  text_part->AddChild(gadget, nullptr);
  root->AddChild(text_part, nullptr);

  // OK starts disabled, and help_thread enables it at its end whether or not the server answered.
  // As the window is B_NOT_CLOSABLE, a path that skipped this step would leave the user no button
  // to close it with.
  ok = new ParlecButton(qv_locale_string(1, "OK"), 'okad', this, false, true);
  root->AddChild(ok, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 300), "view");
  container->SetContent(root);
  AddChild(container);

  // Started last, because the thread uses the connection, the text view and the OK button, which
  // must all exist by then.
  fThread = spawn_thread(help_thread, "help_thread", 10, this);
  resume_thread(fThread);
}

// The thread has to end before the connection is deleted, since it may be in the middle of a call
// on it. After a normal QuitRequested both StopThread and Release find nothing left to do.
ParlecNewsServerInfoWindow::~ParlecNewsServerInfoWindow()
{
  StopThread();
  Release();
  delete connection;
}

// The network calls run without the window's lock, so the window keeps drawing while the server is
// slow. The lock is held only for the short steps that touch the controls, and once a stop is
// asked for those steps are skipped.
int32 ParlecNewsServerInfoWindow::help_thread(void* data)
{
  auto* window = static_cast<ParlecNewsServerInfoWindow*>(data);
  if (!window->fStop.load() && window->connection->start_connection()) {
    String text;
    if (window->connection->help(&text, true) && LockUnlessStopped(window, window->fStop)) {
      window->texte->SetText(text.Text() != nullptr ? text.Text() : "");
      // The text wraps to the width the layout gave the view.
      BRect bounds = window->texte->Bounds();
      bounds.OffsetTo(0, 0);
      window->texte->SetTextRect(bounds);
      window->Unlock();
    }
    window->connection->logout();
  }
  if (LockUnlessStopped(window, window->fStop)) {
    window->ok->SetEnabled(true, true);
    window->Unlock();
  }
  return 0;
}

void ParlecNewsServerInfoWindow::StopThread()
{
  if (fThread < 0)
    return;
  // The flag is set before the socket is closed, so that a read broken off by the closing finds it
  // set and the thread does not go on to wait for the window. QuitRequested comes here holding the
  // window's lock, and a thread that insisted on that lock would never finish.
  fStop = true;
  CloseSocket(connection);
  status_t ignored;
  wait_for_thread(fThread, &ignored);
  fThread = -1;
}

void ParlecNewsServerInfoWindow::Release()
{
  ReleaseSemaphore(&fSemaphore);
}

bool ParlecNewsServerInfoWindow::Go()
{
  // Taken before the wait, since the window may have quit and deleted itself by the time the wait
  // ends. A messenger can still be used then, while `this` can't.
  BMessenger self(this);
  ShowAndWait(this, &fSemaphore);
  QuitAndWait(self);
  return true;
}

void ParlecNewsServerInfoWindow::MessageReceived(BMessage* message)
{
  // OK only ends the wait. The window is closed by the thread that called Go, through QuitAndWait.
  if (message->what == 'okad') {
    Release();
    return;
  }
  ParlecWindow::MessageReceived(message);
}

bool ParlecNewsServerInfoWindow::QuitRequested()
{
  // The thread stops before the waiter is let go: the waiter may free the server entry as soon as
  // it runs again.
  StopThread();
  Release();
  return true;
}

// --- Newsgroup information ------------------------------------------------------------------

ParlecNewsQuery::ParlecNewsQuery(ParlecNewsListItem* server, ParlecNewsGroupListItem* group)
{
  // Collects one entry_ref for each directory entry, owned by this list until its destructor. The
  // names are gathered first so that a request which removes files doesn't walk a directory that
  // changes under it. A directory that can't be opened gives an empty list, which reads as no
  // articles and no bytes.
  String path;
  server->chemin_newsgroup(group, &path);
  BDirectory dir(&dossier_news, path.Text());
  if (dir.InitCheck() != B_OK)
    return;
  BEntry entry;
  dir.Rewind();
  while (dir.GetNextEntry(&entry) == B_OK) {
    auto* ref = new entry_ref;
    if (entry.GetRef(ref) == B_OK)
      AddItem(ref);
    else
      delete ref;
  }
}

ParlecNewsQuery::~ParlecNewsQuery()
{
  for (int32 i = 0; i < CountItems(); i++)
    delete Ref(i);
}

// One looper takes the window's requests one after the other in the order they were posted. The OK
// handshake with 'mfin' relies on that order.
ParlecNewsGroupInfoLooper::ParlecNewsGroupInfoLooper(ParlecNewsGroupInfoWindow* window)
    : BLooper("ParlecNewsGroupInfoLooper", 10, 100), window(window)
{
  Run();
}

void ParlecNewsGroupInfoLooper::MessageReceived(BMessage* message)
{
  uint32 code = message->what;
  if (code == 'mfin') {
    // Every request posted before OK is done.
    BMessenger(window).SendMessage('mokd');
    return;
  }
  // Other codes leave before the query is made, so that the directory is read only for the four
  // requests that need it.
  if (code != 'mcpt' && code != 'mrmb' && code != 'mraa' && code != 'minn') {
    BLooper::MessageReceived(message);
    return;
  }
  // Made anew for each request: the count that follows a removal must see the files that are left,
  // not those of an earlier listing.
  ParlecNewsQuery query(window->server, window->group);
  BMessage reply;
  switch (code) {
    // An entry whose size can't be read still counts as one item but adds no bytes. Two files of
    // 1000 and 2000 bytes and one unreadable entry give "nb" 3 and "size" 3000.
    case 'mcpt': {
      int64 size = 0;
      for (int32 i = 0; i < query.CountItems(); i++) {
        off_t bytes = 0;
        if (BEntry(query.Ref(i)).GetSize(&bytes) == B_OK)
          size += bytes;
      }
      reply.what = 'mrcp';
      reply.AddInt32("nb", query.CountItems());
      reply.AddInt64("size", size);
      break;
    }
    case 'mrmb':
      for (int32 i = 0; i < query.CountItems(); i++) {
        entry_ref* ref = query.Ref(i);
        // The summary file is no article, and a file without a stored
        // header length would be cut to nothing.
        if (ref->name == nullptr || std::strcmp(ref->name, kParlecSummaryFile) == 0)
          continue;
        BEntry entry(ref);
        if (!entry.IsFile())
          continue;
        ParlecMail mail(ref);
        int32 header = 0;
        if (mail.erreur() != B_OK || !mail.get_header(&header) || header <= 0)
          continue;
        mail.remove_body(true);
      }
      reply.what = 'mrrm';
      break;
    case 'mraa':
      for (int32 i = 0; i < query.CountItems(); i++)
        BEntry(query.Ref(i)).Remove();
      // Set before the answer is sent. Go reads the flag only after its wait, and a wait ended by
      // OK ends behind every request posted earlier, so a removal asked for before OK is always
      // reported.
      window->changed = true;
      reply.what = 'mrra';
      break;
    case 'minn':
      for (int32 i = 0; i < query.CountItems(); i++)
        BEntry(query.Ref(i)).Remove();
      window->group->index_first = 0;
      window->group->index_last = 0;
      window->group->article_max = 0;
      reply.what = 'mrin';
      break;
  }
  // Sent without asking for a reply. The window's thread may be in StopLooper waiting for this
  // looper's lock, and a looper waiting for the window's answer would block both.
  BMessenger(window).SendMessage(&reply);
}

namespace {

// The buttons count from 0, so 1 is "Yes". Any other result counts as a refusal, and nothing is
// removed.
bool ConfirmWithAlert(BWindow* parent, const char* question)
{
  auto* alert = new QVAlert(question, qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr,
                            dynamic_cast<QVWindow*>(parent));
  return alert->Go() == 1;
}

}  // namespace

// MessageReceived asks through this pointer, so the question can be answered without an alert.
// Whatever is put here must return true only when the removal is to go ahead.
bool (*ParlecNewsGroupInfoWindow::confirm)(BWindow* parent, const char* question) = ConfirmWithAlert;

ParlecNewsGroupInfoWindow::ParlecNewsGroupInfoWindow(ParlecNewsListItem* server, ParlecNewsGroupListItem* group)
    : ParlecWindow(QVRect<int32>(50, 50, 450, 350), qv_locale_string(9010, "Newsgroup Info"), B_TITLED_WINDOW_LOOK,
                   B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE | B_NO_WORKSPACE_ACTIVATION),
      group(group),
      server(server)
{
  // Made before the window shows, so that an OK clicked before Go is not
  // lost (see ShowAndWait).
  fSemaphore = create_sem(0, "ParlecNewsGroupInfoWindowSem");
  looper = new ParlecNewsGroupInfoLooper(this);
  parlec_hand_cursor();
  SetSizeLimits(300, 500, 200, 800);

  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* tabs = new QVTabGroup(nullptr, 0);
  auto* page1 = new ParlecGroup(qv_locale_string(9011, "Newsgroup Management"), 1);
  auto* figures = new ParlecGroup(1);
  figures->SetColumns(3);
  figures->AddChild(new ParlecLabel(qv_locale_string(9012, "Number of articles : "), 1), nullptr);
  // This label and the one for the size stay empty until the first 'mrcp' brings the figures.
  label_nb = new ParlecLabel("", 1);
  figures->AddChild(label_nb, nullptr);
  figures->AddChild(new QVControl(nullptr, 0), nullptr);
  figures->AddChild(new ParlecLabel(qv_locale_string(9014, "Disk Space : "), 1), nullptr);
  label_size = new ParlecLabel("", 1);
  figures->AddChild(label_size, nullptr);
  figures->AddChild(new QVControl(nullptr, 0), nullptr);
  page1->AddChild(figures, nullptr);
  page1->AddChild(new QVSeparator(nullptr, 0), nullptr);
  // The three buttons send the same codes the looper takes as requests, which lets MessageReceived
  // pass the code on unchanged. A code changed here must be changed in the looper too.
  bouton_body = new ParlecButton(qv_locale_string(9018, "Remove articles body"), 'mrmb', this, true, true);
  bouton_all = new ParlecButton(qv_locale_string(9020, "Remove all articles"), 'mraa', this, true, true);
  bouton_init = new ParlecButton(qv_locale_string(9022, "Initialize newsgroup"), 'minn', this, true, true);
  page1->AddChild(bouton_body, nullptr);
  page1->AddChild(bouton_all, nullptr);
  page1->AddChild(bouton_init, nullptr);
  tabs->AddChild(page1, nullptr);

  auto* page2 = new ParlecGroup(qv_locale_string(9024, "Synchonization Options"), 1);
  // The position of an item is the value stored in options_synchro: 0 for none, 1 for headers, 2
  // for headers and body. Items must keep this order, or stored choices would change their
  // meaning.
  synchro = new QVRadioArea(nullptr, 0);
  synchro->AddChild(new ParlecRadioItem(qv_locale_string(9025, "Do not synchonize this newsgroup"), 0, nullptr),
                    nullptr);
  synchro->AddChild(new ParlecRadioItem(qv_locale_string(9026, "Synchronize headers only"), 0, nullptr), nullptr);
  synchro->AddChild(new ParlecRadioItem(qv_locale_string(9027, "Synchronize headers and body"), 0, nullptr),
                    nullptr);
  page2->AddChild(synchro, nullptr);
  tabs->AddChild(page2, nullptr);
  root->AddChild(tabs, nullptr);

  auto* bottom = new ParlecGroup(0);
  busy = new QVBusyView(nullptr, 0);
  bottom->AddChild(busy, nullptr);
  auto* ok = new ParlecButton(qv_locale_string(1, "OK"), 'okad', this, true, true);
  ok->SetWeight(QVPoint<int32>(1, 100));
  bottom->AddChild(ok, nullptr);
  root->AddChild(bottom, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 20, 20), "view");
  container->SetContent(root);
  AddChild(container);
  ResizeTo(400, 300);

  // Show starts the window's thread, so from here on messages may arrive and the controls may be
  // touched only under the lock.
  Show();
  if (Lock()) {
    busy->Start();
    synchro->SetValue(group->options_synchro);
    std::string title = std::string(qv_locale_string(9010, "Newsgroup Info : ")) + group->nom.Text();
    SetTitle(title.c_str());
    Unlock();
  }
  looper->PostMessage('mcpt');
}

ParlecNewsGroupInfoWindow::~ParlecNewsGroupInfoWindow()
{
  busy->Stop();
  StopLooper();
  Release();
}

// The looper ends before the window lets its waiter go (a count asked after
// the last removal may still be on its way, and it reads the server and the
// group): whoever waits for the window may free them as soon as it is
// released. Locking the looper waits for the request it is working on.
void ParlecNewsGroupInfoWindow::StopLooper()
{
  // Quit is called with the lock held, and it ends and deletes the looper before it returns. The
  // pointer is cleared after it, which makes a second call from the destructor harmless.
  if (looper != nullptr && looper->Lock())
    looper->Quit();
  looper = nullptr;
}

void ParlecNewsGroupInfoWindow::Texts(int32 count, int64 size, std::string* count_text, std::string* size_text)
{
  char text[80];
  std::snprintf(text, sizeof text, "%ld %s", long(count), qv_locale_string(9013, "items"));
  *count_text = text;
  // Below 2 KB the figure stays in bytes, so that 1500 bytes read as
  // such rather than as "1 KB".
  int64 kb = size / 1024;
  // Both divisions drop the remainder: 2047 bytes are still shown in bytes, 2048 become "2 KB",
  // 1048575 give "1023 KB", and 1900000 give 1855 KB and so "1 MB".
  if (kb < 2)
    std::snprintf(text, sizeof text, "%lld %s", (long long)size, qv_locale_string(9015, "bytes"));
  else if (kb / 1024 == 0)
    std::snprintf(text, sizeof text, "%lld %s", (long long)kb, qv_locale_string(9016, "KB"));
  else
    std::snprintf(text, sizeof text, "%lld %s", (long long)(kb / 1024), qv_locale_string(9017, "MB"));
  *size_text = text;
}

void ParlecNewsGroupInfoWindow::Release()
{
  ReleaseSemaphore(&fSemaphore);
}

// Blocks until the window is released, then reports whether all articles were removed. The flag
// has to be read between the wait and QuitAndWait, because the window deletes itself when it
// quits. `was_changed` must not be null.
bool ParlecNewsGroupInfoWindow::Go(bool* was_changed)
{
  *was_changed = false;
  BMessenger self(this);
  ShowAndWait(this, &fSemaphore);
  // A window made to quit another way than by OK may be gone by now.
  if (self.LockTarget()) {
    *was_changed = changed.load();
    Unlock();
  }
  QuitAndWait(self);
  return true;
}

bool ParlecNewsGroupInfoWindow::QuitRequested()
{
  StopLooper();
  Release();
  return true;
}

void ParlecNewsGroupInfoWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'mrmb':
    case 'mraa':
    case 'minn': {
      const char* question =
          message->what == 'mrmb' ? qv_locale_string(9019, "Are you sure you want to remove the body of the articles?")
          : message->what == 'mraa' ? qv_locale_string(9021, "Are you sure you want to remove all articles?")
                                    : qv_locale_string(9023, "Are you sure you want to initialize the newsgroup?");
      // A refusal returns before anything is started, so the button stays enabled and no request
      // is posted.
      if (!confirm(this, question))
        return;
      busy->Start();
      ParlecButton* button = message->what == 'mrmb' ? bouton_body : message->what == 'mraa' ? bouton_all : bouton_init;
      // Stays disabled until the matching answer ('mrrm', 'mrra' or 'mrin') comes back, which
      // keeps the same request from being posted twice.
      button->SetEnabled(false, true);
      looper->PostMessage(message->what);
      return;
    }
    case 'mrcp': {
      int32 count = 0;
      int64 size = 0;
      if (message->FindInt32("nb", &count) == B_OK && message->FindInt64("size", &size) == B_OK) {
        std::string count_text, size_text;
        Texts(count, size, &count_text, &size_text);
        label_nb->SetLabel(count_text.c_str(), true);
        label_size->SetLabel(size_text.c_str(), true);
      }
      busy->Stop();
      return;
    }
    case 'mrrm':
    case 'mrra':
    case 'mrin': {
      ParlecButton* button = message->what == 'mrrm' ? bouton_body : message->what == 'mrra' ? bouton_all : bouton_init;
      button->SetEnabled(true, true);
      // Each removal is followed by a new count, since the answer itself carries no figures. The
      // labels change when the 'mrcp' for this count arrives.
      looper->PostMessage('mcpt');
      busy->Stop();
      return;
    }
    case 'okad':
      // The choice is kept now; the window closes once the looper has done
      // what was asked of it before.
      group->options_synchro = int8(synchro->Value(nullptr));
      // The rest of the way is: the looper answers 'mokd', the window releases the semaphore, and
      // Go wakes up in the caller's thread and makes the window quit.
      looper->PostMessage('mfin');
      return;
    case 'mokd':
      Release();
      return;
    default:
      return;
  }
}

// --- Subscription: rows, columns and lists --------------------------------------------------

ParlecNewsSubscribeLooper* looper_subscribe = nullptr;

bool ParlecNewsSubscribeListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  // `buttons` is a set of bits, so this also turns away the primary button pressed together with
  // another. Such presses do not reach the list's own handling of clicks.
  if (buttons != B_PRIMARY_MOUSE_BUTTON)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

void ParlecNewsSubscribeListItem::RenderSetup(QVControl* target)
{
  // Every row has the height of the list font: the list keeps the measure
  // of its first row until its fonts change.
  auto* list = dynamic_cast<ParlecNewsSubscribeList*>(target);
  if (list != nullptr && list->row_height > 0) {
    baseline = list->row_baseline;
    SetHeight(list->row_height);
    return;
  }
  // Reached by the first row after the measure was reset, and by a row whose control is no
  // ParlecNewsSubscribeList. The result is kept in the list, so that a list of many thousand
  // groups measures its font once.
  int32 ascent = 0;
  qv_text_style style{};
  style.pen = QV_PEN_TEXT;
  if (preferences != nullptr)
    style.fontObject = &preferences->font_liste;
  QVPoint<int32> size = target->StringSize("Test", &ascent, preferences != nullptr ? &style : nullptr, -1, 0, false);
  baseline = ascent;
  // Four pixels are added to the text's height, with 18 as the least: a text 12 high gives 16 and
  // so 18, a text 15 high gives 19.
  SetHeight(size.y + 4 < 18 ? 18 : size.y + 4);
  if (list != nullptr) {
    list->row_height = Height();
    list->row_baseline = ascent;
  }
}

void ParlecNewsSubscribeListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                           QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  QVListItem::DrawItem(target, cell, origin, column, flags);
  if (group == nullptr || column == nullptr)
    return;
  BFont font = BFont(target->Font());
  if (preferences != nullptr)
    font = group->subscribed != 0 ? preferences->font_liste_bold : preferences->font_liste;
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  // The name starts 20 to the right of the icon's left edge x0. With the cell at 10, a left offset
  // of 4 and an indent of 12, x0 is 10 + 4 + 2 = 16 and the text begins at 36.
  const int32 x0 = cell.left + GetLeftOffset() + (16 - IndentWidth()) / 2;
  const int32 room = cell.right - cell.left - 8;
  QVPoint<int32> at(x0 + 20, cell.top + baseline + 3);
  if (column->ID() == 0) {
    if (room > 20)
      target->DrawStringFast(group->nom.Text(), at, &font, &color, room - 20);
    if (icone_petit_dossier_imap != nullptr) {
      // The icon is centred with the height of the blue folder when there is one, and with its own
      // otherwise. In a row 18 high, an icon height of 15 puts it 1 below the top.
      int32 h = icone_petit_dossier_bleu != nullptr ? int32(icone_petit_dossier_bleu->Bounds().Height())
                                                    : int32(icone_petit_dossier_imap->Bounds().Height());
      target->DrawBitmap(icone_petit_dossier_imap, QVPoint<int32>(x0, cell.top + int32((Height() - h) * 0.5)));
    }
  } else if (column->ID() == 1) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", long(group->index_last - group->index_first));
    if (room > 20)
      target->DrawStringFast(text, at, &font, &color, room - 20);
  }
}

ParlecNewsSubscribeList::ParlecNewsSubscribeList(QVProgressBarSmall* progress, ParlecStatusText* count_line)
    : QVListView(nullptr, 0), progress(progress), count_line(count_line)
{
  const struct {
    uint32 id;
    const char* label;
    int32 width, minimum, maximum;
  } columns[] = {{9049, "Name", 150, 100, 300}, {9050, "Items", 75, 50, 100}};
  for (uint32 i = 0; i < 2; i++) {
    auto* column = new ParlecNewsSubscribeListColumn;
    // The ID is the position in the table above, and DrawItem draws the name for 0 and the figure
    // for 1. Changing the order of the table means changing DrawItem as well.
    column->SetID(i);
    column->SetLabel(qv_locale_string(columns[i].id, columns[i].label));
    column->SetWidth(columns[i].width);
    column->SetMinWidth(columns[i].minimum);
    column->SetMaxWidth(columns[i].maximum);
    AddColumn(column, -1);
  }
  SetListMode(0);
  SetMessage('ncff');
}

ParlecNewsSubscribeList::~ParlecNewsSubscribeList()
{
  delete MakeEmpty(false);
  // Spares were taken out of the view by init, so emptying the view does not reach them.
  for (ParlecNewsSubscribeListItem* row : fSpare)
    delete row;
  fSpare.clear();
  // Only the pointers are dropped: the records belong to the server's list, which outlives this
  // one.
  groups.MakeEmpty(false);
  // The list does not own its columns.
  while (CountColumns() > 0) {
    QVListColumn* column = ColumnAt(0);
    RemoveColumn(column);
    delete column;
  }
}

// Clears the rows only. The list's `groups` stay as they are, and a caller that wants them gone
// empties them itself, as refresh_list does.
void ParlecNewsSubscribeList::effacer_tout()
{
  delete MakeEmpty(false);
  RedrawSelf();
}

void ParlecNewsSubscribeList::RenderSetup(bool refresh)
{
  // The fonts may have changed: the rows are measured again.
  row_height = -1;
  QVListView::RenderSetup(refresh);
}

// Rebuilds the rows from `groups`, using old rows again before making new ones. With 500 rows
// shown and 300 groups to show, no row is allocated and 200 are left as spares. The caller must
// hold the window's lock, since drawing walks the same rows.
void ParlecNewsSubscribeList::init(bool)
{
  // The rows shown so far become spares (the list holds no children).
  QVListItem* shown = MakeEmpty(false);
  while (shown != nullptr) {
    QVListItem* next = shown->NextItem();
    // A spare must carry nothing over from its old place: left as they were, its links would lead
    // to former neighbours, and a reused row could show as selected for a group nobody chose.
    shown->SetNextItem(nullptr);
    shown->SetPreviousItem(nullptr);
    shown->SetSelect(false);
    fSpare.push_back(static_cast<ParlecNewsSubscribeListItem*>(shown));
    shown = next;
  }
  if (progress != nullptr) {
    progress->SetMaxValue(float(groups.CountItems()));
    progress->SetValue(0);
  }
  QVList<QVListItem*> rows(nullptr, 1024);
  for (int32 i = 0; i < groups.CountItems(); i++) {
    ParlecNewsSubscribeListItem* row = nullptr;
    if (!fSpare.empty()) {
      row = fSpare.back();
      fSpare.pop_back();
      row->group = groups.Group(i);
    } else {
      row = new ParlecNewsSubscribeListItem(groups.Group(i));
    }
    rows.AddItem(row);
  }
  AddListFast(&rows, false);
  if (progress != nullptr)
    progress->SetValue(0);
  affiche_nb_newsgroup();
  RedrawSelf();
}

void ParlecNewsSubscribeList::affiche_nb_newsgroup()
{
  // The full list is made without a count line and the search list with one, so this returns at
  // once for the full list.
  if (count_line == nullptr)
    return;
  char text[80];
  int32 count = CountItems();
  std::snprintf(text, sizeof text, "%ld %s", long(count),
                count < 2 ? qv_locale_string(9051, "newsgroup") : qv_locale_string(9052, "newsgroups"));
  count_line->SetLabel(text);
}

// The message is only a notice to the window, which reads the current selection again in
// SetButtons instead of using the index sent here.
void ParlecNewsSubscribeList::SelectionChanged()
{
  QVListView::SelectionChanged();
  BMessage message('ncff');
  message.AddInt32("index", CurrentSelection());
  Invoke(&message);
}

// --- Subscription: the looper ---------------------------------------------------------------

ParlecNewsSubscribeLooper::ParlecNewsSubscribeLooper(ParlecNewsSubscribeWindow* window)
    : BLooper("ParlecNewsSubscribeLooper", 10, 100), window(window)
{
  Run();
}

void ParlecNewsSubscribeLooper::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'nrfo': refresh_list(true); return;
    case 'nref': refresh_list(false); return;
    default: BLooper::MessageReceived(message); return;
  }
}

void ParlecNewsSubscribeLooper::StopCount()
{
  if (count_thread < 0)
    return;
  // The flag goes up before the socket is closed, so that the thread takes its failed GROUP for a
  // stop and not for one bad group to skip. It is cleared again at the end, or the next count
  // would stop as soon as it began.
  stop = true;
  // A GROUP waiting for its reply ends with its socket.
  CloseSocket(window->connection);
  status_t ignored;
  wait_for_thread(count_thread, &ignored);
  count_thread = -1;
  stop = false;
}

void ParlecNewsSubscribeLooper::safe_quit()
{
  // The looper may be deep in refresh_list, holding its own lock while it reads from the server.
  // The flag and the closed socket make that call end early; without them Lock would wait for the
  // whole list to load.
  quitting = true;
  CloseSocket(window->connection);
  if (!Lock())
    return;
  StopCount();
  QuitRequested();
  Quit();
}

namespace {

// The display of a long load goes at most every 100 ms.
const bigtime_t kDisplayStep = 100000;

}  // namespace

// Fills the full list, either from the records in memory or after fetching the server's list and
// merging it into them. It runs in the looper's thread and takes the window's lock in short steps,
// so the window stays responsive.
void ParlecNewsSubscribeLooper::refresh_list(bool from_memory)
{
  // The count thread uses the same session and walks the same list of groups, so it must be gone
  // before either is touched.
  StopCount();
  ParlecNewsSubscribeWindow* w = window;
  ParlecNewsGroupList* groups = w->server->groups;
  // Fails only when the looper is quitting. Each step that shows something is then left out, and
  // the work runs to its end without the window.
  auto lock = [this, w]() { return LockUnlessStopped(w, quitting); };
  auto set_status = [w, &lock](const char* text) {
    if (lock()) {
      w->SetStatus(text);
      w->Unlock();
    }
  };
  if (lock()) {
    w->progress->SetValue(0);
    w->progress->SetMaxValue(10);
    w->liste_full->FullDeselectAll(false);
    w->liste_full->effacer_tout();
    w->liste_search->effacer_tout();
    w->liste_full->groups.MakeEmpty(false);
    w->liste_search->groups.MakeEmpty(false);
    w->Unlock();
  }
  // The lists shown and the server's list are read by the window's thread
  // (filter, search, drawing): they change only under the window's lock;
  // the sorting is done beside them.
  // in_order: the server's list was sorted by name just before, so its
  // copy needs no sort of its own.
  auto finish = [&](bool in_order) {
    ParlecNewsGroupList sorted;
    sorted.AddList(groups);
    set_status(qv_locale_string(9056, "Sorting Newsgroups List"));
    if (!in_order)
      sorted.trier();
    set_status(qv_locale_string(9057, "Displaying Newsgroups List"));
    if (lock()) {
      w->liste_full->groups.MakeEmpty(false);
      w->liste_full->groups.AddList(&sorted);
      w->busy->Stop();
      w->liste_full->init(false);
      w->liste_full->RedrawSelf();
      w->bouton_refresh->SetEnabled(true, true);
      w->SetStatus(qv_locale_string(9058, "idle"));
      w->Unlock();
    }
    // Drops the copied pointers and leaves the records, which belong to the server's list.
    sorted.MakeEmpty(false);
  };

  if (from_memory) {
    finish(false);
    // Numbers are asked for only after the list from memory is shown. A list just fetched brings
    // its own, which the merge below stores. Offline, no thread is started.
    if (preferences == nullptr || preferences->news_offline == 0) {
      count_thread = spawn_thread(thread_update_count, "thread_update_count", 10, this);
      resume_thread(count_thread);
    }
    return;
  }

  auto failed = [&]() {
    // Nothing is shown but the window stays usable: Refresh may be tried
    // again.
    if (lock()) {
      w->busy->Stop();
      w->bouton_refresh->SetEnabled(true, true);
      w->SetStatus(qv_locale_string(9058, "idle"));
      w->Unlock();
    }
  };
  ParlecNNTP* connection = w->connection;
  if (!connection->start_connection()) {
    failed();
    return;
  }
  set_status(qv_locale_string(9053, "Loading Newsgroups List"));
  // The server's answer goes into a list of its own: the records in
  // memory are updated from it, never replaced, since the folder tree's
  // rows, the message list and the news exchange may hold them.
  ParlecNewsGroupList fresh;
  bool done = false;
  connection->start_timer();
  ParlecNewsGroupList block;
  bool ok = connection->list(&block, 10, &done);
  int32 n = 0;
  bigtime_t shown = system_time();
  while (ok && !done && !quitting.load()) {
    // The end of the progress scale grows with the number loaded: from 10 groups on it is 100,
    // from 100 on 1000, from 1000 on 10000 and from 10000 on 100000. Below 10 it stays 0, which
    // keeps the maximum of 10 set at the start.
    float maximum = 0;
    if (n > 9999)
      maximum = 100000;
    else if (n > 999)
      maximum = 10000;
    else if (n > 99)
      maximum = 1000;
    else if (n > 9)
      maximum = 100;
    ok = connection->list_continue(&block, 10, &done);
    n += 10;
    if (block.CountItems() >= 1000) {
      fresh.AddList(&block);
      block.MakeEmpty(false);
    }
    // `done` lets the last step through even within the 100 ms, so the final number is shown.
    if (system_time() - shown >= kDisplayStep || done) {
      shown = system_time();
      char text[160];
      std::snprintf(text, sizeof text, "%s : %ld %s", qv_locale_string(9053, "Loading Newsgroups List"), long(n),
                    qv_locale_string(9054, "groups loaded"));
      if (lock()) {
        if (maximum > 0)
          w->progress->SetMaxValue(maximum);
        w->progress->SetValue(float(n));
        w->SetStatus(text);
        w->Unlock();
      }
    }
  }
  // The rest of the block goes over before the result is looked at, so that on failure emptying
  // `fresh` frees every record read so far.
  fresh.AddList(&block);
  block.MakeEmpty(false);
  connection->stop_timer();
  connection->logout();
  // The loop also ends without `done` when the looper is quitting. A list cut short is thrown away
  // like a failed one and never merged.
  if (!ok || !done) {
    fresh.MakeEmpty(true);
    failed();
    return;
  }

  set_status(qv_locale_string(9055, "Synchronizing Newsgroups List"));
  // The answer's lines in the byte order of their names, and of equal
  // names in the answer's order; sorted before the window is locked.
  auto name_of = [](ParlecNewsGroupListItem* record) {
    return std::string_view(record->nom.Text() != nullptr ? record->nom.Text() : "");
  };
  // Positions are sorted, not records, so that `fresh` keeps the order of the answer. New records
  // are added in that order further down.
  std::vector<int32> lines(size_t(fresh.CountItems()));
  for (int32 i = 0; i < fresh.CountItems(); i++)
    lines[size_t(i)] = i;
  std::stable_sort(lines.begin(), lines.end(),
                   [&](int32 a, int32 b) { return name_of(fresh.Group(a)) < name_of(fresh.Group(b)); });
  bool in_order = false;
  if (lock()) {
    std::vector<ParlecNewsGroupListItem*> known(size_t(groups->CountItems()));
    for (int32 i = 0; i < groups->CountItems(); i++)
      known[size_t(i)] = groups->Group(i);
    std::stable_sort(known.begin(), known.end(),
                     [&](ParlecNewsGroupListItem* a, ParlecNewsGroupListItem* b) { return name_of(a) < name_of(b); });
    const int32 before = groups->CountItems();
    // Walks both name orders at once. A name already in memory updates
    // its (first) record; a new name keeps the first line that has it as
    // a new record, which the later lines of that name update.
    std::vector<char> kept(lines.size(), 0);
    // With a and c in memory and the lines a, b, b, c: a updates its record, the first b becomes a
    // new record, the second b updates that one, and c updates its record. Of the four lines one
    // is kept and three are deleted.
    size_t k = 0;
    for (size_t i = 0; i < lines.size();) {
      const std::string_view name = name_of(fresh.Group(lines[i]));
      while (k < known.size() && name_of(known[k]) < name)
        k++;
      ParlecNewsGroupListItem* record = nullptr;
      if (k < known.size() && name_of(known[k]) == name) {
        record = known[k];
      } else {
        record = fresh.Group(lines[i]);
        // Marked by its place in the answer, not in the sorted order, because the loop that sorts
        // out the lines walks `fresh` itself.
        kept[size_t(lines[i])] = 1;
        // Steps past the line that has just become the record. For a known name it is not needed:
        // the loop below then takes at least the current line, so the walk moves on either way.
        i++;
      }
      for (; i < lines.size() && name_of(fresh.Group(lines[i])) == name; i++) {
        // A subscribed group keeps its article numbers; every record
        // keeps its settings and summaries.
        ParlecNewsGroupListItem* line = fresh.Group(lines[i]);
        if (record->subscribed == 0) {
          record->index_first = line->index_first;
          record->index_last = line->index_last;
        }
      }
    }
    // The new records in the answer's order, the other lines deleted.
    ParlecNewsGroupList added;
    // The lines are deleted only after the walk, since the names compared there point into their
    // text.
    for (int32 i = 0; i < fresh.CountItems(); i++) {
      if (kept[size_t(i)] != 0)
        added.AddItem(fresh.Group(i));
      else
        delete fresh.Group(i);
    }
    groups->AddList(&added);
    added.MakeEmpty(false);
    fresh.MakeEmpty(false);
    // Without new names the server's list is not sorted here, and its order is unknown. in_order
    // then stays false and `finish` sorts its own copy.
    if (groups->CountItems() > before) {
      groups->trier();
      in_order = true;
    }
    w->Unlock();
  } else {
    // No lock means the looper is quitting. Nothing has been merged, so `fresh` still owns all its
    // records and frees them.
    fresh.MakeEmpty(true);
  }
  finish(in_order);
}

// Asks the server for the article numbers of one group after another. It shares the looper's
// session, so it must be ended with StopCount before that session is used for anything else.
int32 ParlecNewsSubscribeLooper::thread_update_count(void* data)
{
  auto* looper = static_cast<ParlecNewsSubscribeLooper*>(data);
  ParlecNewsSubscribeWindow* w = looper->window;
  if (preferences != nullptr && preferences->news_offline != 0)
    return 0;
  if (looper->stop.load() || !w->connection->start_connection())
    return 0;
  ParlecNewsGroupList* groups = w->server->groups;
  int32 last_redraw = 0;
  for (int32 i = 0; i < groups->CountItems(); i++) {
    if (looper->stop.load() || looper->quitting.load())
      break;
    ParlecNewsGroupListItem* record = groups->Group(i);
    int32 count = 0, first = 0, last = 0;
    if (!w->connection->group(record->nom.Text(), &count, &first, &last)) {
      // A failure caused by a stop ends the loop. Any other failure costs just this group, which
      // keeps its old numbers.
      if (looper->stop.load())
        break;
      continue;
    }
    record->index_first = first;
    record->index_last = last;
    // A subscribed group keeps the last article it fetched.
    if (record->subscribed == 0)
      record->article_max = 0;
    // Redraws about once for every ten groups. Should the group at 10 fail and be skipped, 11 / 10
    // is still above 0 and the redraw comes there; the next is due at 20.
    if (i / 10 > last_redraw) {
      last_redraw = i / 10;
      if (LockUnlessStopped(w, looper->stop)) {
        w->liste_full->RedrawSelf();
        w->liste_search->RedrawSelf();
        w->Unlock();
      }
    }
  }
  // After a stop the socket has been closed by StopCount, so there is no session left to log out
  // of.
  if (!looper->stop.load())
    w->connection->logout();
  return 0;
}

// --- Subscription: the window ---------------------------------------------------------------

namespace {

bool AskRetrieveWithAlert(BWindow* parent)
{
  auto* alert = new QVAlert(qv_locale_string(9048, "Would you like to retrieve the newsgroups list from the server?"),
                            qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr,
                            dynamic_cast<QVWindow*>(parent));
  return alert->Go() == 1;
}

}  // namespace

// Go asks through this pointer when no groups are in memory. On false the window stays open with
// an empty list, and the Refresh button can still fetch it.
bool (*ParlecNewsSubscribeWindow::ask_retrieve)(BWindow* parent) = AskRetrieveWithAlert;

ParlecNewsSubscribeWindow::ParlecNewsSubscribeWindow(ParlecNewsListItem* server)
    : ParlecWindow(QVRect<int32>(50, 50, 450, 350), qv_locale_string(9040, "News"), B_TITLED_WINDOW_LOOK,
                   B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NO_WORKSPACE_ACTIVATION),
      connection(new ParlecNNTP(server->nom.Text())),
      server(server)
{
  connection->charge_parametres();
  // Made after the connection, which its methods use through the window. It stays idle until Go or
  // a button posts it a request.
  looper_subscribe = new ParlecNewsSubscribeLooper(this);
  parlec_hand_cursor();
  SetSizeLimits(300, 500, 200, 800);

  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* top = new ParlecGroup(0);
  tabs = new QVTabGroup(nullptr, 0);
  tabs->SetMessage('nsts');
  tabs->SetTarget(this, nullptr);

  auto* full_page = new ParlecGroup(qv_locale_string(9041, "Full List"), 1);
  champ_filter = new ParlecLabeledString(qv_locale_string(9042, "Filter :"), "");
  champ_filter->TextObject()->SetKeyInvoke(true);
  champ_filter->TextObject()->SetMessage('nsfu');
  champ_filter->TextObject()->SetTarget(this, nullptr);
  full_page->AddChild(champ_filter, nullptr);
  status = new ParlecStatusText;
  progress = new QVProgressBarSmall(nullptr, 0);
  liste_full = new ParlecNewsSubscribeList(progress, nullptr);
  liste_full->SetTarget(this, nullptr);
  full_page->AddChild(liste_full, nullptr);
  status->SetLabel("Idle");
  full_page->AddChild(status, nullptr);
  full_page->AddChild(progress, nullptr);
  tabs->AddChild(full_page, nullptr);

  auto* search_page = new ParlecGroup(qv_locale_string(9043, "Search"), 1);
  champ_search = new ParlecLabeledString(qv_locale_string(9044, "Search :"), "");
  champ_search->SetMessage('nsea');
  champ_search->SetTarget(this, nullptr);
  champ_search->TextObject()->SetMessage('nsea');
  champ_search->TextObject()->SetTarget(this, nullptr);
  search_page->AddChild(champ_search, nullptr);
  search_count = new ParlecStatusText;
  liste_search = new ParlecNewsSubscribeList(nullptr, search_count);
  liste_search->SetTarget(this, nullptr);
  search_page->AddChild(liste_search, nullptr);
  search_page->AddChild(search_count, nullptr);
  tabs->AddChild(search_page, nullptr);
  top->AddChild(tabs, nullptr);

  auto* buttons = new ParlecTitleGroup("", 1);
  buttons->SetWeight(QVPoint<int32>(1, 100));
  buttons->AddChild(new ParlecGroup(0), nullptr);
  buttons->AddChild(new ParlecGroup(0), nullptr);
  // Both buttons start disabled, as no row is selected yet; SetButtons enables the one that fits
  // the selected group.
  bouton_subscribe = new ParlecButton(qv_locale_string(9045, "Subscribe"), 'nsuf', this, false, true);
  bouton_unsubscribe = new ParlecButton(qv_locale_string(9046, "Unsubscribe"), 'nusf', this, false, true);
  bouton_refresh = new ParlecButton(qv_locale_string(9047, "Refresh"), 'nref', this, true, true);
  buttons->AddChild(bouton_subscribe, nullptr);
  buttons->AddChild(bouton_unsubscribe, nullptr);
  buttons->AddChild(bouton_refresh, nullptr);
  buttons->AddChild(new ParlecGroup(0), nullptr);
  top->AddChild(buttons, nullptr);
  root->AddChild(top, nullptr);

  auto* bottom = new ParlecTitleGroup("", 0);
  busy = new QVBusyView(nullptr, 0);
  bottom->AddChild(busy, nullptr);
  auto* cancel = new ParlecButton(qv_locale_string(2, "Cancel"), 'caad', this, true, true);
  cancel->SetWeight(QVPoint<int32>(1, 100));
  auto* ok = new ParlecButton(qv_locale_string(1, "OK"), 'okad', this, true, true);
  ok->SetWeight(QVPoint<int32>(1, 100));
  bottom->AddChild(cancel, nullptr);
  bottom->AddChild(ok, nullptr);
  root->AddChild(bottom, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 300), "view");
  container->SetContent(root);
  AddChild(container);
}

ParlecNewsSubscribeWindow::~ParlecNewsSubscribeWindow()
{
  busy->Stop();
  Release();
  // The looper is a global, so it is ended only if it belongs to this window. After a normal Go it
  // is null already.
  if (looper_subscribe != nullptr && looper_subscribe->window == this) {
    looper_subscribe->safe_quit();
    looper_subscribe = nullptr;
  }
  // Deleted last: the looper and its count thread may use the connection until safe_quit returns.
  delete connection;
}

void ParlecNewsSubscribeWindow::SetStatus(const char* text)
{
  status->SetLabel(text);
}

ParlecNewsSubscribeList* ParlecNewsSubscribeWindow::ListShown()
{
  // Tab 0 is the full list because its page is added first in the constructor. A page put before
  // it would turn this test round.
  return tabs->CurrentSelection() == 0 ? liste_full : liste_search;
}

// At most one of the two buttons is enabled. With no row selected both are off; otherwise the
// group's flag decides which of them makes sense.
void ParlecNewsSubscribeWindow::SetButtons()
{
  ParlecNewsSubscribeList* list = ListShown();
  auto* row = dynamic_cast<ParlecNewsSubscribeListItem*>(list->ItemAt(list->CurrentSelection()));
  bool subscribed = row != nullptr && row->group->subscribed != 0;
  bouton_subscribe->SetEnabled(row != nullptr && !subscribed, true);
  bouton_unsubscribe->SetEnabled(row != nullptr && subscribed, true);
}

void ParlecNewsSubscribeWindow::Release()
{
  ReleaseSemaphore(&fSemaphore);
}

int32 ParlecNewsSubscribeWindow::Go()
{
  // The wait below uses this local copy because Release sets the field to -1. The field is filled
  // under the lock before Show, so that no button can be pressed before there is something to
  // release.
  sem_id waiting = create_sem(0, "ParlecNewsSubscribeWindowSem");
  BWindow* caller = parlec_calling_window();
  BMessenger self(this);
  if (Lock()) {
    fSemaphore = waiting;
    Show();
    Unlock();
  }
  if (server->groups->CountItems() == 0) {
    if (ask_retrieve(this))
      PostMessage('nref');
  } else {
    if (Lock()) {
      // Stopped again by the looper in `finish`, once the rows are in place.
      busy->Start();
      Unlock();
    }
    looper_subscribe->PostMessage('nrfo');
  }
  parlec_modal_wait(waiting, caller);
  // The looper stops first, from this thread, while the window can still
  // take the lock it may be waiting for.
  if (looper_subscribe != nullptr && looper_subscribe->window == this) {
    looper_subscribe->safe_quit();
    looper_subscribe = nullptr;
  }
  QuitAndWait(self);
  return 1;
}

bool ParlecNewsSubscribeWindow::QuitRequested()
{
  Release();
  return true;
}

void ParlecNewsSubscribeWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'nsts':
      // The selection is dropped on both pages, since the buttons act on the page shown and a row
      // left selected on the hidden page would no longer match them.
      liste_full->DeselectAll(true);
      liste_search->DeselectAll(true);
      bouton_subscribe->SetEnabled(false, true);
      bouton_unsubscribe->SetEnabled(false, true);
      return;
    case 'nsfu': {
      const char* text = champ_filter->Text();
      liste_full->groups.MakeEmpty(false);
      AppendMatching(server->groups, &liste_full->groups, text, true);
      liste_full->init(false);
      // The rows were rebuilt and none is selected, so this switches both buttons off.
      SetButtons();
      return;
    }
    case 'nsea': {
      // An empty search shows nothing.
      const char* text = champ_search->Text();
      liste_search->groups.MakeEmpty(false);
      if (text != nullptr && text[0] != 0)
        AppendMatching(server->groups, &liste_search->groups, text, false);
      liste_search->init(false);
      SetButtons();
      return;
    }
    case 'ncff': SetButtons(); return;
    case 'nsuf':
    case 'nusf': {
      ParlecNewsSubscribeList* list = ListShown();
      int32 index = list->CurrentSelection();
      auto* row = dynamic_cast<ParlecNewsSubscribeListItem*>(list->ItemAt(index));
      if (row == nullptr)
        return;
      row->group->subscribed = message->what == 'nsuf' ? 1 : 0;
      // The row is drawn again because DrawItem chooses the bold font by the flag just changed.
      list->DrawItem(index);
      SetButtons();
      return;
    }
    case 'nref':
      busy->Start();
      bouton_subscribe->SetEnabled(false, true);
      bouton_unsubscribe->SetEnabled(false, true);
      // Kept off while the list loads, so that no second load is queued behind the first. The
      // looper enables it again both after a success and after a failure.
      bouton_refresh->SetEnabled(false, true);
      looper_subscribe->PostMessage('nref');
      return;
    case 'caad': Release(); return;
    case 'okad':
      // Done before the release, so that it has finished by the time Go returns to its caller.
      server->creer_hierarchie();
      Release();
      return;
    default: ParlecWindow::MessageReceived(message); return;
  }
}
