// ParlecNNTP: one NNTP session of one news account. It connects, checks the
// greeting, reads HELP to learn whether the server offers overviews and
// AUTHINFO, logs in when the account asks for it, and then runs single
// commands on demand: LIST, GROUP, STAT, NEXT, LAST, ARTICLE, BODY, HEAD,
// XOVER, HELP, POST and QUIT. A command is sent and the caller's thread
// blocks until the reply has been read; a read gives up after the account's
// time-out, as if the connection were lost.
//
// Replies are judged by the code at the start of their first line. Every
// operation holds the session's lock for its whole exchange (command, reply
// and storing), and a caller that chains commands which belong together
// (LIST then its continuations, GROUP then STAT) takes Lock() around them,
// so that two threads sharing a server's session never mix their replies.
#ifndef PARLEC_NNTP_H
#define PARLEC_NNTP_H

#include <functional>
#include <mutex>

#include "CString.h"
#include "List.h"
#include "SupportDefs.h"

class BFile;
class ParlecGroupeNNTPStatus;
class ParlecMail;
struct entry_ref;
class ParlecMailHeader;
class ParlecNewsGroupList;
class SocketIPS;

// The lines of a multi-line reply; owns them.
class ParlecNNTPAnswerList : public BList {
public:
  ParlecNNTPAnswerList() : BList(20) {}
  ~ParlecNNTPAnswerList() override;
  String* Line(int32 index) const { return static_cast<String*>(ItemAt(index)); }
};

// The records of an XOVER reply; owns them.
class ParlecNNTPXoverResultList : public BList {
public:
  ParlecNNTPXoverResultList() : BList(20) {}
  ~ParlecNNTPXoverResultList() override;
  ParlecMailHeader* Record(int32 index) const { return static_cast<ParlecMailHeader*>(ItemAt(index)); }
};

class ParlecNNTP {
public:
  explicit ParlecNNTP(const char* account);
  ~ParlecNNTP();

  ParlecNNTP(const ParlecNNTP&) = delete;
  ParlecNNTP& operator=(const ParlecNNTP&) = delete;

  // Server, port and time-out from the news account; nothing when the
  // account is unknown.
  void charge_parametres();
  // Connects (closing and deleting the socket of an earlier connection),
  // checks the greeting (200 or 201), reads HELP and logs in.
  bool start_connection();
  void analyse_help();
  bool authentification();
  bool logout();

  // LIST: adds up to max newsgroups (-1: all) to groups; done tells whether
  // the end of the reply was read. A reply other than 215 answers false.
  bool list(ParlecNewsGroupList* groups, int32 max, bool* done);
  bool list_continue(ParlecNewsGroupList* groups, int32 max, bool* done);

  bool group(const char* name, int32* count, int32* first, int32* last);
  bool last(int32* number, String* id);
  bool next(int32* number, String* id);
  // STAT of article n, or of the current article when n is -1.
  bool stat(int32* number, String* id, int32 n);

  // ARTICLE or BODY into the message's file (which it replaces); -1 is the
  // current article. The progress variants move the bar every 1024 bytes.
  bool article(ParlecMail* mail, int32 number);
  bool article(ParlecMail* mail, const char* id);
  bool article_progress(ParlecMail* mail, ParlecGroupeNNTPStatus* status, int32 size, int32 number);
  bool article_progress(ParlecMail* mail, ParlecGroupeNNTPStatus* status, int32 size, const char* id);
  bool body(ParlecMail* mail, int32 number);
  bool body(ParlecMail* mail, const char* id);
  // ARTICLE by id into a plain file, from its start (the article loader
  // fetches into a temporary file and keeps the message until it succeeded).
  bool article(BFile* file, const char* id);

  // HEAD into header (emptied first), each line ended by CR LF and its
  // doubled leading dot undone; false when the server did not give the
  // header whole.
  bool head(String* header, const char* id);
  bool head(String* header, int32 number);
  // HELP appended to text, each line ended by LF; the greeting in front
  // with with_greeting.
  bool help(String* text, bool with_greeting);

  // Posts every message file of refs (entry_ref items); each posted one
  // gets status 4 (sent).
  bool post(BList* refs);
  // POST of an article file: its lines go out with CR LF ends and a
  // leading "." doubled (unless the file is a wire copy of the MIME writer,
  // stuffed already), exactly one line end, then the terminating line.
  bool post(BFile* file, bool stuff_dots = true);

  bool xover(int32 number, ParlecMailHeader* header);
  bool xover(int32 first, int32 last, ParlecNNTPXoverResultList* records, int32 max, bool* done);
  bool xover_continue(ParlecNNTPXoverResultList* records, int32 max, bool* done);
  bool is_xover_supported() const { return xover_supported; }

  // Copies the error text into text (room for 255 bytes) and answers the code.
  int32 erreur(char* text);
  SocketIPS* Socket() const { return socket; }
  // The session's lock (recursive): every operation holds it.
  std::recursive_mutex& Lock() { return fLock; }

  void start_timer();
  void stop_timer();

  // A multi-line reply: the status line must begin with code; the lines up
  // to "." are appended to lines as read.
  bool attente(ParlecNNTPAnswerList* lines, const char* code, bool statistics);
  // Stores an article that follows its status line.
  bool receive_buffer(ParlecMail* mail, ParlecGroupeNNTPStatus* status, int32 size);

  // Whether a reply line begins with the code: three digits followed by a
  // blank or the line's end, or two digits followed by a third digit.
  static bool HasCode(const char* line, const char* code);
  // The id in angle brackets (an empty id gives "<>").
  static String Bracketed(const char* id);

  int64 bytes_count = 0;
  int64 start_time = 0;
  bool counting = false;
  String account;
  String server;
  int16 port = 119;
  int32 timeout = 180;
  String greeting;
  SocketIPS* socket = nullptr;
  int32 error_code = 0;
  char error_text[255];
  bool xover_supported = false;
  bool authinfo = false;

private:
  using LineSink = std::function<bool(const char* text, int32 length, int64 offset, bool in_header)>;

  bool Send(const char* command, const char* trace);
  bool Receive(String* line);
  // Receive, reporting a failure in the session's error (`trace` names the
  // step for the reader of the code).
  bool ReceiveLine(String* line, const char* trace);
  void SetError(int32 code, const char* text);
  bool ReadGroups(ParlecNewsGroupList* groups, int32 max, bool* done, const char* trace);
  bool ReadOverviews(ParlecNNTPXoverResultList* records, int32 max, bool* done, const char* trace);
  bool Position(const char* command, const char* trace, int32* number, String* id);
  bool Retrieve(const char* command, const char* trace, ParlecMail* mail, ParlecGroupeNNTPStatus* status,
                int32 size);
  bool Store(const LineSink& sink, ParlecGroupeNNTPStatus* status, int32 size);
  bool Head(const char* command, String* header);
  void DiskFull();

  std::recursive_mutex fLock;
};

// An article the server took: its status becomes 4 (sent) and it goes to
// the filters as sent mail does, which file it out of "out" ("Sent Mail" or
// "Deleted Mail", as the preferences say).
void parlec_news_article_posted(const entry_ref* ref);

#endif
