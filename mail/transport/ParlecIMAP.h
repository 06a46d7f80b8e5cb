// ParlecIMAP: one IMAP session of one mail account, from login to logout.
// It connects, reads the greeting, asks for the capabilities, logs in, and
// then runs single commands on demand: LIST and LSUB into a folder tree,
// SUBSCRIBE, UNSUBSCRIBE, CREATE, RENAME, DELETE, SELECT and EXAMINE with
// their counts, FETCH of a message's size, flags, header or whole text,
// CLOSE, EXPUNGE and LOGOUT. Every command carries the tag "1"; it is sent
// and the caller's thread blocks until the tagged reply has been read (at
// most the account's receive time-out per read), the untagged lines that
// came meanwhile gathered in order into a ParlecIMAPAnswerList.
//
// Literals ({n} at the end of a line) are read by their byte count and kept
// as entries of their own, so a message line never ends a reply. Mailbox
// names and the login's arguments always go out as quoted strings with "\"
// and '"' escaped; a name or credential holding CR, LF or NUL is refused
// before anything is sent. No password reaches standard output or an error
// text.
#ifndef PARLEC_IMAP_H
#define PARLEC_IMAP_H

#include <functional>
#include <string>
#include <vector>

#include "CString.h"
#include "List.h"
#include "SupportDefs.h"

class ParlecIMAPFoldersList;
class ParlecMail;
class SocketIPS;

// The lines of one reply; owns them. A literal's bytes are an entry of
// their own, marked as such; the rest of the line after the literal is the
// next entry.
class ParlecIMAPAnswerList : public BList {
public:
  ParlecIMAPAnswerList() : BList(20) {}
  ~ParlecIMAPAnswerList() override;

  ParlecIMAPAnswerList(const ParlecIMAPAnswerList&) = delete;
  ParlecIMAPAnswerList& operator=(const ParlecIMAPAnswerList&) = delete;

  String* Line(int32 index) const { return static_cast<String*>(ItemAt(index)); }
  // Appends a line (owned from now on).
  void Append(String* line, bool literal = false);
  bool IsLiteral(int32 index) const;
  // Takes the line at index out and deletes it; nothing for a bad index.
  void remove(int32 index);
  // The first line containing text, or -1.
  int32 contient(const char* text) const;
  void PrintToStream() const;

private:
  std::vector<bool> fLiteral;
};

// Where a reply comes from: the session's socket, or a buffer in the
// reply parser's fuzz harness.
class ParlecIMAPReader {
public:
  virtual ~ParlecIMAPReader() = default;
  // One line without its line end.
  virtual bool Line(String* line) = 0;
  // Exactly `count` bytes appended to out.
  virtual bool Bytes(std::string* out, int64 count) = 0;
};

// Where the bytes of a literal streamed to a file go, piece by piece; false
// stops the reply (the file could not take them).
using ParlecIMAPLiteralSink = std::function<bool(const char* data, size_t size)>;
// Called before each streamed literal's bytes with the first line of the
// untagged answer it belongs to ("* 5 FETCH (RFC822 {2041}") and its size;
// false stops the reply.
using ParlecIMAPLiteralStart = std::function<bool(const String& answer, int64 size)>;

// The largest literal a reply may announce (1 GiB); a larger one ends the
// reply as a failure.
const int64 kParlecIMAPMaxLiteral = int64(1) << 30;
// The most a reply may hold in memory, its literals included (64 MiB): a
// message's text is streamed to its file instead, and a server that sends
// more in one reply is refused.
const int64 kParlecIMAPMaxReplyInMemory = int64(64) << 20;
// The deepest folder a LIST or LSUB answer may add (levels below the top).
const int32 kParlecIMAPMaxDepth = 64;

// What one FETCH over a range of messages gave for one message: its flags
// (as get_status), its size and its header block (as fetch_header).
struct ParlecIMAPSummary {
  int32 number = 0;
  int32 flags = 0;
  int64 size = 0;
  String header;
  bool has_status = false;
  bool has_header = false;
  // Its unique id in the mailbox (0 when the reply gave none), and the
  // attachments its body structure shows (-1 when the reply gave none).
  uint32 uid = 0;
  int32 attachments = -1;
};

class ParlecIMAP {
public:
  explicit ParlecIMAP(const char* account);
  ~ParlecIMAP();

  ParlecIMAP(const ParlecIMAP&) = delete;
  ParlecIMAP& operator=(const ParlecIMAP&) = delete;

  // Server, port, login, password, root and receive time-out of the mail
  // account of that name; nothing when it is unknown.
  void charge_parametres();
  // Connects and reads the greeting: state 2.
  bool start_connection();
  // State 2 only: CAPABILITY, state 3.
  bool capability();
  // State 3 only: LOGIN, state 4.
  bool login();

  // State 4 only, each; a refusal answers false and leaves the error as
  // it was.
  bool subscribe(const char* name);
  bool unsubscribe(const char* name);
  bool create_folder(const char* name);
  bool create_mailbox(const char* name);
  bool rename_mailbox(const char* old_name, const char* new_name);
  bool delete_mailbox(const char* name);
  // Fill the tree (emptied first) from the server's answer.
  bool lsub(ParlecIMAPFoldersList* folders);
  bool list(ParlecIMAPFoldersList* folders);
  // A second SELECT on a connection sends CLOSE first.
  bool select(const char* name, int32* exists, int32* recent, int32* unseen);
  bool examine(const char* name, int32* exists, int32* recent, int32* unseen);

  // Message number (1 to EXISTS) of the selected mailbox. Each answers
  // false when the reply could not be read or was refused.
  bool get_size(int32 number, int64* size);
  // Flags: 1 \Seen, 2 \Answered, 4 \Flagged, 8 \Deleted, 16 \Draft.
  bool get_status(int32 number, int32* flags, int64* size);
  // Appends the header block, each line ended by CR LF, without its
  // closing empty line.
  bool fetch_header(int32 number, String* header);
  // Appends exactly the message's text to the message's file.
  bool get_content(int32 number, ParlecMail* mail);
  // Messages first to last in one FETCH of RFC822, in the order the server
  // sends them: each message's text is appended to the file of the message
  // `open` gives for its number as it comes (null: the text is read and
  // dropped), and `finished` is told once its text ended (whole true), or
  // when the reply stopped inside it (whole false: the file holds a part).
  // False when the reply could not be read or was refused; the messages
  // finished before stay as they were told.
  bool get_contents(int32 first, int32 last, const std::function<ParlecMail*(int32 number)>& open,
                    const std::function<void(int32 number, ParlecMail* mail, bool whole)>& finished);
  // Messages first to last in one FETCH of FAST and RFC822.HEADER: what
  // get_status and fetch_header give for each, in the order of the reply;
  // a message the reply leaves out is not listed. False when the reply
  // could not be read or was refused.
  bool fetch_summaries(int32 first, int32 last, std::vector<ParlecIMAPSummary>* summaries);
  // By unique id in the selected mailbox, each answering whether the
  // server did it. The whole message into the message's file:
  bool uid_content(uint32 uid, ParlecMail* mail);
  // The messages of these unique ids in one UID FETCH of RFC822 per 1,000
  // of them, as get_contents does for numbers: each message's text is
  // appended to the file `open` gives as it comes (null: read and dropped),
  // and `finished` is told once the message's answer ended, with the id
  // the answer gave, whole or not. `open` is given the id when the answer
  // names it before the text, else 0 (the text is taken all the same and
  // `finished` told its id); a text of an id not asked for ends the reply,
  // and `finished` is told 0 for an answer that named none.
  bool uid_contents(const std::vector<uint32>& uids, const std::function<ParlecMail*(uint32 uid)>& open,
                    const std::function<void(uint32 uid, ParlecMail* mail, bool whole)>& finished);
  // Copies the messages into another mailbox (its server path).
  bool uid_copy(const std::vector<uint32>& uids, const char* mailbox);
  // Moves them: MOVE where the server offers it, else a copy and then a
  // deletion.
  bool uid_move(const std::vector<uint32>& uids, const char* mailbox);
  // Deletes them: marked \Deleted, then expunged (only those with UIDPLUS;
  // every message marked \Deleted of the mailbox without it).
  bool uid_delete(const std::vector<uint32>& uids);
  // True at once when no mailbox was ever selected on the connection.
  bool close();
  bool expunge();
  bool logout();

  int32 etat() const { return state; }
  // Copies the error text (room for 255 bytes) and answers its code.
  int32 erreur(char* text) const;
  SocketIPS* Socket() const { return socket; }

  // Waits for the reply tagged `tag`; false on a failed read or a reply
  // other than OK. A reply that passes a bound closes the connection with
  // an error that says so. `streamed`, `sink` and `start` as for ReadReply.
  bool attente(const char* tag, ParlecIMAPAnswerList* lines, bool statistics,
               const char* streamed = nullptr, const ParlecIMAPLiteralSink* sink = nullptr,
               const ParlecIMAPLiteralStart* start = nullptr);

  // Takes a LIST or LSUB line apart: *line becomes the leaf name, *parent
  // the parent path, *level the depth; answers whether the name is a
  // folder (listed with a trailing "/").
  static bool preparation_nom_dossier(String* line, String* parent, int32* level);
  // Makes *name a quoted string ("\" and '"' escaped); false, with *name
  // unchanged, when it holds CR, LF or NUL.
  static bool ajuste_nom_dossier(String* name);

  // The reply parser, apart from the socket. ReadReply reads up to the
  // line tagged `tag`: 0 the reply is OK, 1 it is not, 2 a read failed,
  // 3 the reply passed a bound (a literal over kParlecIMAPMaxLiteral, more
  // than kParlecIMAPMaxReplyInMemory in memory); *bytes counts what was
  // read. With a sink, the literal of the FETCH item `streamed` ("RFC822")
  // goes to the sink as it comes and is listed empty, `start` (when given)
  // told of it first.
  static int ReadReply(ParlecIMAPReader* reader, const char* tag, ParlecIMAPAnswerList* lines, int64* bytes,
                       const char* streamed = nullptr, const ParlecIMAPLiteralSink* sink = nullptr,
                       const ParlecIMAPLiteralStart* start = nullptr);
  // The counts of a SELECT or EXAMINE reply.
  static void ParseSelect(const ParlecIMAPAnswerList* lines, int32* exists, int32* recent, int32* unseen);
  // FLAGS and RFC822.SIZE of a FETCH reply; false when neither is there.
  static bool ParseFetchStatus(const ParlecIMAPAnswerList* lines, int32* flags, int64* size);
  // The literal of the FETCH item `item` ("RFC822.HEADER", "RFC822"); false
  // when the reply holds none.
  static bool FetchedLiteral(const ParlecIMAPAnswerList* lines, const char* item, const String** literal);
  // The header block of a literal, lines ended by CR LF, up to its empty
  // line.
  static void HeaderLines(const String* literal, String* header);
  // The messages of a FETCH reply over a range (fetch_summaries).
  static void ParseSummaries(const ParlecIMAPAnswerList* lines, std::vector<ParlecIMAPSummary>* summaries);
  // The folders of a LIST or LSUB reply, added to the tree.
  static void ParseListing(const ParlecIMAPAnswerList* lines, ParlecIMAPFoldersList* folders, bool subscribed);
  // The attachments a BODYSTRUCTURE shows, counted as the message reader
  // counts a whole message's: every single part that is not text, or text
  // with a file name; -1 when the text holds no BODYSTRUCTURE.
  static int32 CountAttachments(const std::string& fetched);
  // A set of unique ids as a command writes it ("3:5,9"), ascending.
  static std::string UidSet(std::vector<uint32> uids);

  // What the server said it offers after the login (CAPABILITY).
  bool has_move = false;
  bool has_uidplus = false;

  String host;
  String login_name;
  String password;
  int16 port = 143;
  String root;
  String account;
  String selected;
  int32 timeout = 180;

private:
  bool Send(const std::string& line, const char* trace);
  void SetError(int32 code, const char* text);
  // The mailbox argument: root "/" name (a "/" more for a folder), quoted.
  bool FullName(const char* name, bool folder, std::string* out) const;
  // A mailbox command that only needs OK.
  bool Simple(const char* word, const char* trace, const std::string& arguments);
  bool Listing(ParlecIMAPFoldersList* folders, bool subscribed);
  bool Open(const char* word, const char* name, int32* exists, int32* recent, int32* unseen);
  bool Fetch(int32 number, const char* item, ParlecIMAPAnswerList* lines, const char* trace);
  // Where StreamTexts puts the text of one answer, by the message's number
  // and unique id (0 while the answer named none): *mail, left null to
  // read and drop it; false ends the reply.
  using TextOpen = std::function<bool(int32 number, uint32 uid, ParlecMail** mail)>;
  using TextFinished = std::function<void(int32 number, uint32 uid, ParlecMail* mail, bool whole)>;
  // Sends `command`, a FETCH of RFC822 (its whole line), and streams the
  // text of each answer into its file; `finished` is told of each answer
  // once it ended (whole false: the reply stopped inside its text).
  bool StreamTexts(const std::string& command, const char* trace, const TextOpen& open,
                   const TextFinished& finished);
  // CLOSE or EXPUNGE: true at once when nothing was ever selected.
  bool OnSelected(const char* line, const char* trace);
  // A command on a set of unique ids of the selected mailbox that needs
  // only OK.
  bool UidCommand(const std::string& arguments, const char* trace);

  SocketIPS* socket = nullptr;
  int32 error_code = 0;
  int32 state = 0;
  char error_text[255];
};

#endif
