// ParlecMail: one mail or news message bound to its message file. The file
// holds the message text; its attributes hold the header fields that queries
// read, and "Parlec_St" holds the parse cache: a zlib-compressed flattened
// message ('mabl') with the message's identifiers, flags and the descriptors
// of its MIME parts, so that a message is parsed once and read many times.
// One object is used by one thread at a time; it takes no lock.
#ifndef PARLEC_MAIL_H
#define PARLEC_MAIL_H

#include <string>
#include <vector>

#include "CString.h"
#include "Directory.h"
#include "Entry.h"
#include "Message.h"
#include "Node.h"
#include "ParlecMailBloc.h"
#include "ParlecService.h"
#include "ShownPath.h"
#include "SupportDefs.h"

class BFile;
class BList;
class BPath;
class BPositionIO;
class ParlecDataCache;
class ParlecFile;
class ParlecMailHeader;

// The what code of the parse cache and the name of its attribute.
const uint32 kParlecCacheWhat = 'mabl';
extern const char* const kParlecCacheAttribute;

// Multiparts nested deeper than this are read as one enclosure.
const int32 kParlecMaxMimeDepth = 32;

class ParlecMail {
public:
  // Creates a new, empty message file in folder (name may be null) and opens it.
  ParlecMail(BDirectory folder, const char* name);
  // Opens an existing message file for reading and writing.
  explicit ParlecMail(const entry_ref* ref);
  ~ParlecMail();

  ParlecMail(const ParlecMail&) = delete;
  ParlecMail& operator=(const ParlecMail&) = delete;

  entry_ref GetRef() const;
  status_t GetPath(BPath* path) const;
  BFile* get_bfile() const;
  status_t erreur() const { return fError; }
  // The first attribute write of this object that did not reach the file
  // (the disk full among others), B_OK while every one did. A message
  // whose fields are not all written must not be taken as stored whole.
  status_t write_error() const { return fWriteError; }
  // Writes the parse cache now, when it changed (the destructor does it
  // otherwise); its write counts in write_error().
  void flush_cache();
  int64 get_size() const;
  // The size the message lists show: the server's for a message of which
  // only the header is here (IMAP), else the file's.
  int64 get_listed_size();
  void MakeEmpty();

  // Moving files. Names taken lead to the next numbered name; a failure no
  // new name can cure ends the attempts, with the error in erreur().
  bool rename(const char* name);
  bool duplicate(ParlecMail* source, bool update);

  // The file name tried at attempt n (1, 2, ...) for base: with "_n" from the
  // second attempt on, made valid as a Linux file name of at most 255 bytes.
  static String candidate_name(const char* base, int32 attempt);
  // The name of a file while it is being made: `prefix` (a hidden name,
  // ".fetching-") and sixteen random hex digits. A kill leaves such a file,
  // which the next start removes or finishes by its name:
  // is_temporary_name tells whether a leaf is `prefix` and sixteen
  // lowercase hex digits, nothing else.
  static String temporary_name(const char* prefix);
  static bool is_temporary_name(const char* leaf, const char* prefix);

  // Content of the file. With offset 0 the file is emptied and the whole
  // NUL-terminated text written; else length bytes at offset. Answers true
  // when a write failed or came short (the device full among others).
  bool set_content(const char* text, int32 length, int32 offset);
  // Replaces the body (or appends) up to the text's first zero byte; true
  // when every byte was written.
  bool set_content(const String* text, bool append);
  void set_header(int32 length);
  bool get_header(int32* length);
  bool get_header(String* text);
  void remove_body(bool reparse);
  // The whole file, or the body after the header; false when the file is
  // shorter than its header.
  bool get_content(String* text, bool whole);

  // Attributes (a null file means the message file).
  void ecriture_chaine(const char* name, const char* value, bool append, BFile* file = nullptr);
  status_t supprime_attributs(const char* name, BFile* file = nullptr);
  status_t lecture_chaine(const char* name, String* value, BFile* file = nullptr);
  int32 lecture_chaine(const char* name, char* buffer, int32 size, BFile* file = nullptr);
  void set(const char* name, int8 value, BFile* file = nullptr);
  void set(const char* name, int32 value, BFile* file = nullptr);
  void set(const char* name, uint32 value, BFile* file = nullptr);
  bool get(const char* name, uint32* value);
  bool get(const char* name, int32* value);
  bool get(const char* name, int8* value);
  bool get(const char* name, String* value);

  // Header attributes.
  void set_subject(const char* subject, bool append = false);
  bool get_subject(String* subject);
  void set_name(const char* name);
  bool get_name(String* name);
  void set_when();
  void set_when(uint32 date);
  bool get_when(uint32* date);
  void set_status(int32 status);
  void set_status(const char* text);
  void set_mozilla_status(const char* text);
  bool get_status(int32* status);
  void set_priority(int8 priority);
  bool get_priority(int8* priority);
  int32 get_direction();

  // Senders and recipients.
  void set_from(const char* text, bool append = false);
  bool get_from(String* text, bool bare);
  void set_reply_to(const char* text, bool append = false);
  bool get_reply_to(String* text, bool bare);
  bool get_to(String* text, bool clean);
  bool get_cc(String* text, bool clean);
  bool get_bcc(String* text, bool clean);
  void set_to(const char* value, bool append, bool separate);
  void set_cc(const char* value, bool append, bool separate);
  void set_bcc(const char* value, bool append);
  void set_group_to(const char* value, bool append);
  void set_group_cc(const char* value, bool append);
  void set_group_bcc(const char* value, bool append);
  // Recipient fields by number: 1 To, 2 Cc, 3 Bcc, 4 to 6 their groups,
  // 7 Reply-To.
  void set(int32 field, const char* value, bool append);
  bool get(BList* list, int32 field, bool keep_spaces);
  int32 compte(int32 field);
  int32 compte_global(int32 field);
  int32 compte_to() { return compte(1); }
  int32 compte_cc() { return compte(2); }
  int32 compte_bcc() { return compte(3); }
  int32 compte_group_to() { return compte(4); }
  int32 compte_group_cc() { return compte(5); }
  int32 compte_group_bcc() { return compte(6); }
  int32 compte_global_to() { return compte_global(1); }
  int32 compte_global_cc() { return compte_global(2); }
  int32 compte_global_bcc() { return compte_global(3); }

  // A news article's header from an overview record (the body follows
  // later); `written`, when given, receives the text written.
  void set_header(const char* newsgroup, ParlecMailHeader* header, String* written = nullptr);
  // The header text set_header writes for an overview record.
  static String news_header_text(const char* newsgroup, const ParlecMailHeader* header);
  // Fills `record` as remplit_cache would from the file of a news article
  // made with set_header and the loader's fields (location on the server,
  // content not loaded, status new, the article's number and the account),
  // from the overview record alone. A group lists its articles this way
  // without one file each; an article gets its file when it is first
  // opened or changed (see parlec_set_absent_message_maker). `name` is the
  // file's name to be.
  static void summarise_news_header(const char* newsgroup, const char* name, const ParlecMailHeader* header,
                                    const char* account, ParlecDataCache* record);
  // The message as plain text: its header, then the text of its parts.
  bool save(BFile* out);
  bool save(entry_ref folder, const char* name);

  // Fills a folder summary record from this message.
  bool remplit_cache(ParlecDataCache* record);

  // Parse cache.
  bool preload_cache(BMessage* into = nullptr);
  void save_cache(BMessage* message = nullptr);
  BMessage* get_structure_pt();
  bool IsValid();
  bool need_reparsing();
  void reset_parsing();
  int32 compte_content_bloc();

  void set_references(const char* text, bool append = false);
  bool get_references(String* text);
  void set_message_id(const char* text, bool append = false);
  bool get_message_id(String* text);
  void set_in_reply_to(const char* text, bool append = false);
  bool get_in_reply_to(String* text);
  void set_newsgroup(const char* text, bool append = false);
  bool get_newsgroup(String* text);
  void set_followup(const char* text, bool append = false);
  bool get_followup(String* text);
  void set_UIDL(const char* text);
  bool get_UIDL(String* text);
  void set_signature(const char* text);
  bool get_signature(String* text);
  void set_account(const char* text);
  bool get_account(String* text);
  void set_optional_headers(const char* text);
  bool get_optional_headers(String* text);
  void set_organization(const char* text);
  bool get_organization(String* text);
  void set_return_receipt_email(const char* text);
  bool get_return_receipt_email(String* text);
  void set_number(int32 value);
  bool get_number(int32* value);
  void set_timezoneoffset(int32 value);
  bool get_timezoneoffset(int32* value);
  void set_encoding(uint32 value);
  bool get_encoding(uint32* value);
  void set_enclosures_encoding(uint32 value);
  bool get_enclosures_encoding(uint32* value);
  void set_type(int32 value);
  bool get_type(int32* value);
  void set_flags(uint32 value);
  bool get_flags(uint32* value);
  void set_server_size(int32 value);
  bool get_server_size(int32* value);
  void set_label(int8 value);
  bool get_label(int8* value);
  void set_location(int8 value);
  int8 get_location();
  void set_content_loaded(int8 value);
  bool get_content_loaded(int8* value);
  void set_return_receipt(int8 value);
  bool get_return_receipt(int8* value);
  void set_disallow_opened_deskbar(int8 value);
  bool get_disallow_opened_deskbar(int8* value);
  void set_parlec_html(int8 value);
  bool get_parlec_html(int8* value);
  void set_nb_enclosures(int32 value);
  void set_nb_addon_enclosures(int32 value);
  void set_nb_forward_enclosures(int32 value);
  void set_nb_redirect_enclosures(int32 value);
  void set_nb_mail_enclosures(int32 value);
  int32 compte_enclosures();
  int32 compte_addon_enclosures();
  int32 compte_forward_enclosures();
  int32 compte_redirect_enclosures();
  int32 compte_mail_enclosures();
  bool get_enclosures(String* list);
  bool get_addon_enclosures(String* list);
  bool get_forward_enclosures(String* list);
  bool get_redirect_enclosures(String* list);

  // Parts.
  bool get_bloc(int32 index, ParlecMailBloc* bloc);
  bool get_text_bloc(int32 index, ParlecMailBloc* bloc);
  bool get_enclosure_bloc(int32 index, ParlecMailBloc* bloc);
  bool get_content_bloc(int32 index, String* text, uint32* charset, bool allow_html);
  void reload_bloc();
  void add_content_bloc(const char* data, uint32 length, uint32 kind, const char* content_type,
                        int32 charset);
  ParlecMailListBloc* get_list_bloc() { return &fParts; }

  static void coupure(const char* path, char* name, bool cut);
  // value holds 256 bytes.
  static bool get_parameter(const char* text, const char* parameter, char* value);
  static const char* find_boundary(const char* text, const char* boundary, int32 length);
  static int32 linelen(const char* text, int32 length, bool fold);
  static bool recherche_champ(String line, const char* field, String* value);
  static bool calibre_chaine(String* list, const char* address, int32 index, int32 count,
                             int32 line);
  static void time_string(char* buffer);

  // Recipient lists and counts, by field.
  bool get_group_to(String* text);
  bool get_group_cc(String* text);
  bool get_group_bcc(String* text);
  bool get_to(BList* list, bool unused, bool keep_spaces);
  bool get_cc(BList* list, bool unused, bool keep_spaces);
  bool get_bcc(BList* list, bool unused, bool keep_spaces);
  bool get_reply_to(BList* list, bool unused, bool keep_spaces);
  // The entries of an address field (1 To, 2 Cc, 3 Bcc, 7 Reply-To) as
  // they are stored, display names included: the list is cut at the commas
  // outside quotes, each entry loses its blanks at both ends, and empty
  // entries are left out. False when the field holds no entry.
  bool get_named(BList* list, int32 field);
  bool get_group_to(BList* list);
  bool get_group_cc(BList* list);
  bool get_group_bcc(BList* list);
  int32 compte_reply_to() { return compte(7); }

  // Enclosure lists: "*"-separated paths (escaped by escape_enclosure_path)
  // with a count beside each list.
  // Kinds: 0 files, 1 add-on files, 3 forwarded messages, 4 redirected
  // message.
  void set_enclosures(const char* text, bool append);
  void set_addon_enclosures(const char* text, bool append);
  void set_forward_enclosures(const char* text, bool append);
  void set_redirect_enclosures(const char* text, bool append);
  bool get_encl(String* path, String* type, int32 index, int32 kind);
  bool get_enclosures(String* path, String* type, int32 index) { return get_encl(path, type, index, 0); }
  bool get_addon_enclosures(String* path, String* type, int32 index) { return get_encl(path, type, index, 1); }
  bool get_forward_enclosures(String* path, String* type, int32 index) { return get_encl(path, type, index, 3); }
  bool get_redirect_enclosures(String* path, String* type, int32 index) { return get_encl(path, type, index, 4); }
  // Reads the entry that starts at `position` of a list into `entry`
  // (unescaped) and answers how many bytes of the list it takes, up to the
  // next unescaped '*'.
  static int32 recherche_enclosures(const String& list, int32 position, String* entry);
  // A path as it goes into a list: '*' and '\' get a '\' in front.
  static String escape_enclosure_path(const char* path);
  int32 compte_encl(int32 kind);
  int64 get_enclosures_size();
  void verif_enclosures();
  void remove_enclosures();
  void remove_forward_enclosures(int32 index);
  void remove_redirect_enclosures(int32 index);
  void remove_addon_enclosures(int32 index);

  // Attached parts of the message text.
  bool get_mail_enclosures(String* name, String* type, int64* size, int32 index);
  // Decodes the part into a new file of folder (null: the private temporary
  // folder); never replaces a file, a taken name gets a numbered suffix.
  bool extract_mail_enclosures(entry_ref* folder, const char* name, String* path, int32 index);
  // Extracts the part and opens it through the per-type settings, or with
  // the application of `app_signature` when that is not null.
  void open_mail_enclosures(int32 index, entry_ref* ref, const char* app_signature);
  void remove_mail_enclosures(int32 index);

  // MIME writer.
  // Writes the message's text into out; answers whether all of it reached
  // the file (a full disk leaves it short) with every enclosure read whole.
  bool creer_MIME(BFile* out, bool with_enclosures);
  // Writes one enclosure's part; answers the length of its header, or -1
  // when the enclosure's file could not be read whole (unread_enclosure
  // then names it).
  int32 encode_enclosure(BPositionIO* out, int32 index, int32 kind);
  // The path of the enclosure the last creer_MIME could not read, empty
  // when it read every one.
  const String& unread_enclosure() const { return fUnreadEnclosure; }
  // The user's sentence for it, its path as the user knows it, followed by
  // `then` ("The enclosure "~/a.pdf" could not be read; the message was not
  // sent").
  std::string unread_enclosure_text(const char* then) const
  {
    return std::string("The enclosure \"") + ShownPath(fUnreadEnclosure.Text()) + "\" could not be read; " + then;
  }
  // Whether the enclosure goes as a message/rfc822 part of its own bytes.
  bool IsMessagePart(int32 index, int32 kind);
  void ajouter_signature(String* text);

  // HTML and enriched text parts.
  int32 is_enriched_text();
  int32 is_html();
  bool export_as_html(int32 index, entry_ref* file, uint32* charset);
  bool view_as_html(int32 index);

  // Messages derived by the filters and the viewer, written into this new
  // message.
  void auto_reply(ParlecMail* source, int8 mode, int8 use_stationery, const char* stationery,
                  int8 include, int8 quote);
  void auto_forward(ParlecMail* source, const char* to, const char* cc, const char* bcc,
                    int8 use_stationery, const char* stationery, int8 include_enclosures,
                    int8 quote);
  void auto_redirect(ParlecMail* source, const char* to, const char* cc, const char* bcc,
                     int8 use_stationery, const char* stationery);
  void redirect(entry_ref* source_file);
  void return_receipt(ParlecMail* source);

  // MIME reader.
  void parse();
  int32 parse_mail(char* base, char* start, int64 length, char* boundary, int64* consumed,
                   bool lf_only);
  void parse_header(const char* line, signed char skip_status);
  void re_parse(bool force);
  // For a message file this object has just made and written: reads the
  // header fields from `text`, the header as written (`length` bytes), and
  // then the parts, as re_parse(true) would, without reading the header
  // back or removing the fields of an earlier parse, which a new file does
  // not have.
  void parse_new_header(const char* text, size_t length);
  void nettoyage();
  int32 compte_mail_enclosures_structure();

private:
  void Init();
  BFile* FileOf(BFile* file) const;
  // Notes an attribute write that did not take all of its `size` bytes.
  void Wrote(ssize_t result, size_t size);
  // Reads of the message file's own attributes: from the snapshot while
  // one is held, from the file otherwise (and always for another file).
  ssize_t ReadOwnAttr(BFile* target, const char* name, type_code type, void* buffer, size_t size);
  status_t OwnAttrInfo(BFile* target, const char* name, attr_info* info);
  // Holds every attribute of the message file, read at once, for a run of
  // reads that writes nothing; released with EndSnapshot.
  void BeginSnapshot();
  void EndSnapshot();
  // The file is there and holds nothing. An empty file is written without
  // truncating it first: on ext4 a truncation to nothing makes the close
  // write the file's data out at once, which a new message file need not
  // wait for.
  bool EmptyFile() const;
  // remplit_cache's work, inside its snapshot.
  bool FillRecord(ParlecDataCache* record);
  // Reads the string field; false when absent or empty.
  bool CacheString(const char* name, String* text);
  void SetCacheString(const char* name, const char* text, bool append);
  void SetCacheInt32(const char* name, int32 value);
  void SetCacheInt8(const char* name, int8 value);
  // Stores a count; removes the field below 1.
  void SetCacheCount(const char* name, int32 value);
  int32 CacheCount(const char* name);
  bool CacheInt32(const char* name, int32* value);
  bool CacheInt8(const char* name, int8* value);
  // The recipient field's attribute name, or null.
  static const char* FieldAttribute(int32 field);
  bool GetAddresses(const char* attribute, String* text, bool clean, int32 field);
  // Header fields read over several lines keep their raw text, so that a
  // continuation is decoded together with the line before it.
  void SetDecodedField(int32 number, bool continuation, const String& raw);
  // Stores an enclosure list (and its provisional count).
  void SetList(int32 kind, const char* text, bool append);
  void RemoveListed(int32 kind, int32 index);
  // Finds attached part index (kind 5); false when there is none.
  bool FindAttachedPart(int32 index, ParlecMailBloc* bloc);
  // Writes the HTML of part index into a new file of the private temporary
  // folder; false (and no file) when the part or the file fails.
  bool WriteHtml(int32 index, const char* base, bool whole, const char* caller, BPath* path,
                 uint32* charset);
  // The shared steps of the derived messages: stationery, subject, account,
  // recipients, text, writing and filing.
  struct Derivation;
  void Derive(ParlecMail* source, Derivation* how);
  // The file's bytes up to and including the line feed of its first empty
  // line (the whole file when it has none, or when that is as cheap).
  bool HeaderBytes(String* text);
  // Reads the header lines of `data` (up to its first empty line) into the
  // header fields; answers the header's length, its empty line included.
  int32 ReadHeaderLines(const char* data, size_t length);
  int32 WalkRegion(char* base, char* start, int64 length, const char* boundary, int64* consumed,
                   bool lf_only, int32 depth);

  ParlecFile* fFile;
  entry_ref* fRef;
  ParlecMailListBloc fParts;
  int32 fHeaderField = 0;
  status_t fError = B_OK;
  status_t fWriteError = B_OK;
  bool fModified = false;
  int32 fStatus = -1;
  String fUnreadEnclosure;
  BMessage fCache;
  // The packed cache as this object last read or wrote it: saving the same
  // bytes again is skipped.
  std::vector<uint8> fStoredCache;
  bool fStoredCacheKnown = false;
  // The field being read over folded lines: its raw value so far and what
  // the attribute held before the field began.
  String fRawField;
  String fFieldBase;
  std::vector<BNode::Attribute> fSnapshot;
  bool fSnapshotHeld = false;
};

// Moves a message file into folder under a free name; with update moves its
// summary record between the folders' summary lists and tells the open
// windows (parlec_message_moved).
bool deplace_mail_unique(BEntry* entry, BDirectory* folder, entry_ref* new_ref, bool update);

// Tells the open viewers and composers that a message file moved from
// old_ref to new_ref (status 0 for a move): the program installs its
// broadcast ('upma').
extern ParlecService<void(const entry_ref& old_ref, const entry_ref& new_ref, int8 status)> parlec_message_moved;

// Makes the file of a message that is listed before it has one (a news
// article known from its group's overview) at `ref`; true when the file is
// there afterwards. Opening a message (ParlecMail(ref)) and moving one
// (deplace_mail_unique) ask it when the file is missing. The part that
// lists such messages installs it; without it a missing file fails to open
// as any missing file does.
typedef bool (*ParlecAbsentMessageMaker)(const entry_ref* ref);
void parlec_set_absent_message_maker(ParlecAbsentMessageMaker maker);

const char* bemail_status(int32 status, bool pattern);
const char* bemail_priority(int8 priority, bool pattern);
const char* ch_status(int32 status);
const char* ch_priority(int8 priority);
const char* ch_server_status(int8 status);

#endif
