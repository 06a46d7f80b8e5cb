/*
 * Collects the program's log lines and shows them in a window. add_log runs on the caller's
 * thread: it joins event and text, hands the line to the echo function if one is set, posts it to
 * the window as 'alog' and, when the preferences ask for it, appends it to a file. The window's
 * own thread turns the message into a row, so the list is changed there and a line's time is the
 * time of its arrival. Closing hides the window, which goes on collecting lines until the
 * application quits. The add_syslog functions are separate and write to the system logger.
 */
#include "ParlecLogWindow.h"

#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecService.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVBView.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "ShownPath.h"
#include "SysLog.h"

// Stays null until other code stores a window here; the constructor does not do it. add_log then
// skips the window part and still echoes and writes to the file.
ParlecLogWindow* fenetre_log = nullptr;

namespace {
time_t RealTime() { return ::time(nullptr); }
}  // namespace

// Called on the window's thread, once for each 'alog' message that carries a line.
time_t (*parlec_log_clock)() = RealTime;
void (*parlec_log_echo)(const char* line, int32 type) = nullptr;

// --- A line -------------------------------------------------------------------

ParlecListItemLog::ParlecListItemLog(const char* text_, const char* time_, int32 type)
    : text(text_ != nullptr ? text_ : ""),
      time(time_ != nullptr ? time_ : ""),
      log_type(type),
      text_offset(0) {}

// An unknown type returns before last_pen is stored, so it borrows the colour of the row drawn
// before it and leaves that colour for the next one. After a row of type 3, a row of type 9 is
// drawn with QV_PEN_MARK too.
qv_pen ParlecListItemLog::Pen() {
  auto* list = dynamic_cast<ParlecListLog*>(ListView());
  qv_pen pen;
  switch (log_type) {
    case 0: pen = QV_PEN_TEXT; break;
    case 1: pen = QV_PEN_PAINT; break;
    case 2: pen = QV_PEN_PAINTDARK; break;
    case 3: pen = QV_PEN_MARK; break;
    default: return list != nullptr ? list->last_pen : QV_PEN_TEXT;
  }
  if (list != nullptr) list->last_pen = pen;
  return pen;
}

// Called for one column at a time. The base class draws first, so that the text lands on top of
// what it paints. The pen is set before the test for a null column, so last_pen is updated by that
// call as well.
void ParlecListItemLog::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                 QVListColumn* column, int32 flags) {
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(Pen());
  if (column == nullptr) return;
  const char* shown = nullptr;
  if (column->ID() == 0)
    shown = text.Text();
  else if (column->ID() == 1)
    shown = time.Text();
  if (shown == nullptr) return;
  // Plain text: a line may hold anything, tag characters included.
  target->DrawString(shown, QVPoint<int32>(cell.left + 5, cell.top + text_offset + 2), nullptr,
                     -1, 0, false);
}

// Measures a fixed word instead of the line itself, so every row gets the same height whatever it
// holds. With a measured height of 12 the row is 16 high: the 2 pixels that DrawItem leaves above
// the text and 2 below. DrawItem needs the baseline stored here.
void ParlecListItemLog::RenderSetup(QVControl* target) {
  int32 baseline = 0;
  QVPoint<int32> size = target->StringSize("Test", &baseline, nullptr, -1, 0, false);
  text_offset = baseline;
  SetHeight(size.y + 4);
}

// Single clicks select as usual; the second click of a double click is reported as handled and
// goes no further.
bool ParlecListItemLog::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) {
  if (clicks == 1) return QVListItem::MouseDown(where, buttons, clicks);
  return true;
}

void ParlecListItemLog::MouseHold(QVPoint<int32>, uint32) {}

// --- The list -----------------------------------------------------------------

ParlecListLog::ParlecListLog() : QVListView(nullptr, 0) {
  HideHideButton(true, false);
  SetListMode(0);
  SetPersonalMode(1);
  auto* event = new QVListColumn();
  event->SetLabel(qv_locale_string(241, "Event"));
  event->SetWidth(250);
  // DrawItem picks the text by this ID, not by the column's place: 0 is the event, 1 the time.
  event->SetID(0);
  event->SetMaxWidth(500);
  event->Moveable(false);
  event->Hideable(false);
  event->Sortable(false);
  AddColumn(event, -1);
  auto* when = new QVListColumn();
  when->SetLabel(qv_locale_string(242, "When"));
  when->SetWidth(150);
  when->SetID(1);
  when->SetMaxWidth(500);
  when->Hideable(false);
  when->Sortable(false);
  AddColumn(when, -1);
}

ParlecListLog::~ParlecListLog() {
  // The list does not own the columns it was given.
  while (QVListColumn* column = ColumnAt(0)) {
    // Taken out before it is deleted, so the list holds no pointer to a freed column and
    // ColumnAt(0) gives the next one, until none is left and the loop ends.
    RemoveColumn(column);
    delete column;
  }
}

void ParlecListLog::effacer_tout() {
  // The first detached row deletes the rows linked after it.
  delete MakeEmpty(true);
  RedrawSelf();
}

bool ParlecListLog::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

// --- The window ---------------------------------------------------------------

ParlecLogWindow::ParlecLogWindow(QVRect<int32> frame)
    : ParlecWindow(frame, qv_locale_string(240, "Log"), B_TITLED_WINDOW_LOOK,
                   B_NOT_ZOOMABLE | B_AVOID_FRONT | B_NO_WORKSPACE_ACTIVATION),
      liste(nullptr) {
  parlec_hand_cursor();
  SetSizeLimits(200, 900, 200, 800);

  auto* root = new QVControl(nullptr, 0);
  root->SetOrientation(1);
  auto* bar = new QVMenuBar(nullptr, 0);
  BMenu* menu = new BMenu(qv_locale_string(243, "Log"));
  // Clear reaches MessageReceived as 'clog', so the rows are removed on the window's thread, like
  // those that 'alog' adds.
  menu->AddItem(new BMenuItem(qv_locale_string(244, "Clear"), new BMessage('clog')));
  bar->MenuBar()->AddItem(menu);
  root->AddChild(bar, nullptr);
  auto* group = new QVControl(nullptr, 0);
  group->SetOrientation(1);
  group->SetBorder(QVRect<int32>(4, 4, 4, 4));
  liste = new ParlecListLog();
  group->AddChild(liste, nullptr);
  root->AddChild(group, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 500, 100), "view");
  container->SetContent(root);
  AddChild(container);
  // Starts the message loop without showing the window, so lines are taken in while it is hidden.
  // The list must exist by now, because MessageReceived uses it without a test.
  Run();
  liste_fenetres.AddItem(this);
  // A service that no part installed is told here too.
  parlec_set_missing_service_log([](const char* line) { add_log("Parlec", line, 2); });
}

ParlecLogWindow::~ParlecLogWindow() {
  // Unhooked first, so that a missing service is no longer reported through add_log while the
  // window is being taken down.
  parlec_set_missing_service_log(nullptr);
  if (liste != nullptr) liste->effacer_tout();
  liste_fenetres.RemoveItem(this);
}

void ParlecLogWindow::MessageReceived(BMessage* message) {
  switch (message->what) {
    case 'alog': {
      const char* line = nullptr;
      if (message->FindString("log", &line) != B_OK || line == nullptr) return;
      // A message without "type" keeps 0 and is drawn with the plain text pen.
      int32 type = 0;
      message->FindInt32("type", &type);
      time_t now = parlec_log_clock();
      char when[64] = "";
      ctime_r(&now, when);
      liste->AddItem(new ParlecListItemLog(line, when, type), -1, true);
      liste->JumpToSelected();
      // The list draws the new line at once; the screen gets it now, not
      // at the next update of the window.
      Flush();
      // Without preferences the window is shown. A window the user has closed therefore comes back
      // with the next line, unless the preference is set.
      if (preferences == nullptr || preferences->attention_log_desactivate == 0) Show(false);
      return;
    }
    case 'clog': liste->effacer_tout(); return;
    default: ParlecWindow::MessageReceived(message); return;
  }
}

// The frame is stored both when the window is hidden and when the application quits. Returning
// false keeps the looper, and with it the rows, alive.
bool ParlecLogWindow::QuitRequested() {
  if (preferences != nullptr && preferences->keep_last_position_size != 0)
    preferences->frame_log_window = Frame();
  parlec_hand_cursor();
  if (on_quitte) return true;
  Hide();
  return false;
}

// --- Logging ------------------------------------------------------------------

void add_log(const char* event, const char* text, int32 type) {
  if (text == nullptr || text[0] == 0) return;
  std::string line = std::string(event != nullptr ? event : "") + " : " + text;
  if (parlec_log_echo != nullptr) parlec_log_echo(line.c_str(), type);
  // Posting lets any thread log without taking the window's lock or touching its list.
  if (ParlecLogWindow* window = fenetre_log) {
    BMessage message('alog');
    message.AddString("log", line.c_str());
    message.AddInt32("type", type);
    window->PostMessage(&message);
  }
  if (preferences == nullptr || preferences->attention_log_redirect == 0) return;
  const char* path = preferences->attention_log_redirect_file.Text();
  std::string real;
  // The log holds what the connections do: it is readable by its owner only.
  int fd = -1;
  if (path != nullptr && PathMapping::ToReal(path, &real) == B_OK)
    fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  // Reported on standard error and not through add_log, which would come back here and fail again.
  if (fd < 0) {
    fprintf(stderr, "Parlec: the log file %s cannot be written\n",
            path != nullptr ? ShownPath(path).c_str() : "");
    return;
  }
  // The newline is joined to the line first, so both go out in one write on a file opened with
  // O_APPEND. The file is opened and closed for each line, so a changed path counts from the next
  // one.
  line += "\n";
  ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

namespace {
// Hexadecimal shows the 32 bits unsigned: 255 gives "ff" and -1 gives "ffffffff". The longest
// result, "-2147483648", takes 12 bytes with its end, so 16 are enough.
std::string Number(int32 n, bool hex) {
  char buffer[16];
  if (hex)
    snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(static_cast<uint32>(n)));
  else
    snprintf(buffer, sizeof buffer, "%d", static_cast<int>(n));
  return buffer;
}
}  // namespace

void add_syslog(const char* text) {
  if (text == nullptr) return;
  log_syslog(B_LOG_ERR, text);
}

void add_syslog2(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return;
  log_syslog(B_LOG_ERR, (std::string(a) + " : " + b).c_str());
}

void add_syslog3(const char* a, int32 n, bool hex) {
  if (a == nullptr) return;
  log_syslog(B_LOG_ERR, (std::string(a) + " : " + Number(n, hex)).c_str());
}

void add_syslog4(const char* a, const char* b, int32 n, bool hex) {
  if (a == nullptr || b == nullptr) return;
  log_syslog(B_LOG_ERR, (std::string(a) + " : " + b + " : " + Number(n, hex)).c_str());
}

// The log keeps the process id on each line; nothing goes to standard error,
// which is kept for what the user reads.
void open_ParlecLogger() { open_syslog("Parlec", B_LOG_PID, B_LOG_USER); }

void close_ParlecLogger() { close_syslog(); }
