// Opening viewers and composers from any thread: the caller hands a record
// to a new thread, which brings an open window on the same message to the
// front or builds a new one, and returns at once.
#ifndef PARLEC_START_THREADS_H
#define PARLEC_START_THREADS_H

#include "Entry.h"
#include "OS.h"
#include "SupportDefs.h"

class ParlecMail;
class ParlecMultiList;

struct ParamParlecViewerThread {
  ParamParlecViewerThread(const entry_ref* message, ParlecMultiList* list);
  ~ParamParlecViewerThread();
  ParamParlecViewerThread(const ParamParlecViewerThread&) = delete;
  ParamParlecViewerThread& operator=(const ParamParlecViewerThread&) = delete;

  entry_ref* message;
  ParlecMultiList* list;
};

struct ParamParlecWriterThread {
  ParamParlecWriterThread(const entry_ref* stationery, const entry_ref* message, signed char kind,
                          long sel_start, long sel_end, signed char mode, signed char reply_all,
                          ParlecMail* redirected);
  ~ParamParlecWriterThread();
  ParamParlecWriterThread(const ParamParlecWriterThread&) = delete;
  ParamParlecWriterThread& operator=(const ParamParlecWriterThread&) = delete;

  entry_ref* message;
  entry_ref* stationery;
  int8 kind;
  int32 sel_start;
  int32 sel_end;
  int8 mode;
  int8 reply_all;
  ParlecMail* redirected;
};

void start_viewer(const entry_ref* message, ParlecMultiList* list);
void start_writer(signed char kind, const entry_ref* stationery, const entry_ref* message,
                  long sel_start, long sel_end, signed char mode, signed char reply_all,
                  ParlecMail* redirected);
void start_writer(signed char kind, const entry_ref* message, long sel_start, long sel_end,
                  signed char mode, signed char reply_all, ParlecMail* redirected);
int32 thread_start_viewer(void* record);
int32 thread_start_writer(void* record);

// The thread maker the two starts use; tests make it fail.
extern thread_id (*parlec_start_spawn)(thread_func func, const char* name, int32 priority,
                                        void* data);

// Puts the viewer in place of the program's stand-in: the application's
// openers and its search for an open viewer reach the real window.
void install_viewer_window();

#endif
