// The log window, where the connections, filters and new-mail notices
// report what they do (one line per event with the time it arrived; the
// lines may also be appended to a log file), and the calls that write
// lines to it and to the system logger.
#ifndef PARLEC_LOG_WINDOW_H
#define PARLEC_LOG_WINDOW_H

#include <time.h>

#include "CString.h"
#include "ParlecWindow.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVPreferences.h"

// One line of the log.
class ParlecListItemLog : public QVListItem {
public:
  ParlecListItemLog(const char* text, const char* time, int32 type);

  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;

  // The pen the line is drawn with: by its type (0 text, 1 paint, 2 dark
  // paint, 3 mark), or for any other type the pen the list last set.
  qv_pen Pen();

  String text;
  String time;
  int32 log_type;
  int32 text_offset;
};

class ParlecListLog : public QVListView {
public:
  ParlecListLog();
  ~ParlecListLog() override;

  // Removes and deletes every line and redraws.
  void effacer_tout();
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;

  qv_pen last_pen = QV_PEN_TEXT;
};

class ParlecLogWindow : public ParlecWindow {
public:
  // Built hidden; its thread runs and it joins the application's window
  // list.
  explicit ParlecLogWindow(QVRect<int32> frame);
  ~ParlecLogWindow() override;

  // 'alog' appends a line ("log", "type") and shows the window without
  // taking the focus unless "Attention:log_desactivate" is set; 'clog'
  // clears the list.
  void MessageReceived(BMessage* message) override;
  // Keeps the frame when asked to, and only hides the window unless the
  // application is quitting.
  bool QuitRequested() override;

  ParlecListLog* liste;
};

// The log window of the application, or none.
extern ParlecLogWindow* fenetre_log;
// The clock of the lines' times (the real-time clock; a demo that shows
// the same picture every run sets its own).
extern time_t (*parlec_log_clock)();

// Logs "event : text" with its type to the log window, and appends the
// line to the log file when "Attention:log_redirect" is set. An empty text
// logs nothing. Any thread.
void add_log(const char* event, const char* text, int32 type);
// When set, add_log also hands each line it logs ("event : text") and its
// type to this function: a program without a log window (the command-line
// transport) shows the lines itself. Called on the logging thread.
extern void (*parlec_log_echo)(const char* line, int32 type);

// Lines for the system logger, at the error level: the text, "a : b",
// "a : n" and "a : b : n" (n in hexadecimal with `hex`). A null text part
// writes nothing.
void add_syslog(const char* text);
void add_syslog2(const char* a, const char* b);
void add_syslog3(const char* a, int32 n, bool hex);
void add_syslog4(const char* a, const char* b, int32 n, bool hex);
// Opens the system logger as "Parlec", with the process id on each line,
// for the user facility (no copy on standard error); and closes it.
void open_ParlecLogger();
void close_ParlecLogger();

#endif
