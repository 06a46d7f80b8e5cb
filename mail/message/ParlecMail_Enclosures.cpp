// The enclosure lists of a message being composed or sent (paths of files
// joined by "*" with a count beside each list) and the attached parts of a
// received message: naming, extracting, opening and cutting them out.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Entry.h"
#include "File.h"
#include "List.h"
#include "NodeInfo.h"
#include "ParlecCharsets.h"
#include "ParlecFile.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMimeTypesList.h"
#include "ParlecTempFiles.h"
#include "Path.h"
#include "PathMapping.h"
#include "binexstring.h"
#include "encode_decode.h"

namespace {

// Names of the two cache fields that belong together for one kind of list: the joined paths and
// the stored count. get_encl trusts the count as its upper limit for an index, so code that
// rewrites the list has to write the count too.
struct ListFields {
  const char* list;
  const char* count;
};

// The list and count fields of a kind; null for a kind without a list.
const ListFields* FieldsOf(int32 kind)
{
  // The kind is used directly as the index, so the empty slot at 2 keeps 3 and 4 in their places:
  // kind 3 gives "fe" and "nbfe". Kind 2 is refused just below, so its null names are never handed
  // out.
  static const ListFields kFields[] = {
      {"en", "nbe"}, {"ae", "nbae"}, {nullptr, nullptr}, {"fe", "nbfe"}, {"re", "nbre"}};
  if (kind < 0 || kind > 4 || kind == 2)
    return nullptr;
  return &kFields[kind];
}

// A path that can't be made into an entry counts as absent, the same as a file that is gone.
bool FileExists(const String& path)
{
  BEntry entry(path.Text());
  return entry.InitCheck() == B_OK && entry.Exists();
}

// The result of the removal isn't reported; a file that is already gone is no error for the
// callers.
void RemoveFile(const String& path)
{
  BEntry entry(path.Text());
  if (entry.InitCheck() == B_OK)
    entry.Remove();
}

}  // namespace

// Recipients

bool ParlecMail::get_group_to(String* text) { return lecture_chaine("gto", text) == B_OK && text->Length() > 0; }
// An empty field is treated like an absent one: the result is true only when the field was read
// and holds at least one byte.
bool ParlecMail::get_group_cc(String* text) { return lecture_chaine("gcc", text) == B_OK && text->Length() > 0; }
bool ParlecMail::get_group_bcc(String* text) { return lecture_chaine("gbcc", text) == B_OK && text->Length() > 0; }
// This getter and the ones after it differ in the number handed to get(): 1 to 3 for to, cc and
// bcc, 4 to 6 for their group forms, 7 for reply-to. The unnamed second parameter has no effect.
// The group forms fix the last argument at true instead of leaving it to the caller.
bool ParlecMail::get_to(BList* list, bool, bool keep_spaces) { return get(list, 1, keep_spaces); }
bool ParlecMail::get_cc(BList* list, bool, bool keep_spaces) { return get(list, 2, keep_spaces); }
bool ParlecMail::get_bcc(BList* list, bool, bool keep_spaces) { return get(list, 3, keep_spaces); }
bool ParlecMail::get_reply_to(BList* list, bool, bool keep_spaces) { return get(list, 7, keep_spaces); }
bool ParlecMail::get_group_to(BList* list) { return get(list, 4, true); }
bool ParlecMail::get_group_cc(BList* list) { return get(list, 5, true); }
bool ParlecMail::get_group_bcc(BList* list) { return get(list, 6, true); }

// Enclosure lists

void ParlecMail::SetList(int32 kind, const char* text, bool append)
{
  // The text is stored exactly as given, with no escaping here. A path that may hold '*' or '\'
  // has to pass through escape_enclosure_path first, or recherche_enclosures will split it or read
  // it differently.
  const ListFields* fields = FieldsOf(kind);
  if (fields == nullptr)
    return;
  int32 count = 1;
  if (append) {
    count = CacheCount(fields->count);
    String current;
    CacheString(fields->list, &current);
    String joined = current;
    // The separator goes only between entries, so appending to an empty list doesn't begin it with
    // a '*'.
    if (joined.Length() > 0)
      joined += "*";
    joined += text != nullptr ? text : "";
    SetCacheString(fields->list, joined.Text(), false);
  } else {
    SetCacheString(fields->list, text, false);
  }
  SetCacheCount(fields->count, count);
  fModified = true;
  // The add-on list (kind 1) is left out of what the message list shows, and there may be no
  // message list at all.
  if (kind != 1 && liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_enclosures(fRef, count);
}

void ParlecMail::set_enclosures(const char* text, bool append) { SetList(0, text, append); }
void ParlecMail::set_addon_enclosures(const char* text, bool append) { SetList(1, text, append); }
void ParlecMail::set_forward_enclosures(const char* text, bool append) { SetList(3, text, append); }
void ParlecMail::set_redirect_enclosures(const char* text, bool append) { SetList(4, text, append); }

// Reads one entry starting at position and returns the number of raw bytes it took in the list,
// not the length of the path. For "a\*b*c" at 0 the entry is "a*b" but the result is 4, and the
// caller adds 1 for the separator to reach "c" at 5. A result of 0 means an empty entry or a
// position outside the list.
int32 ParlecMail::recherche_enclosures(const String& list, int32 position, String* entry)
{
  *entry = "";
  if (position < 0 || (uint32)position >= list.Length())
    return 0;
  // '\' keeps the '*' or '\' after it in the path; before any other byte
  // (lists written before paths were escaped) it stays as it is.
  uint32 end = (uint32)position;
  while (end < list.Length() && list[end] != '*') {
    char c = list[end];
    if (c == '\\' && (list[end + 1] == '*' || list[end + 1] == '\\')) {
      *entry += list[end + 1];
      // Both bytes are passed over together; otherwise the escaped '*' would end the entry on the
      // next turn.
      end += 2;
      continue;
    }
    *entry += c;
    end++;
  }
  return (int32)(end - (uint32)position);
}

// The counterpart of recherche_enclosures: a path "a*b" is written as "a\*b" and comes back as
// "a*b". Every '\' is doubled as well, so that one standing before a '*' in a real name isn't
// mistaken for an escape. A null path gives an empty string.
String ParlecMail::escape_enclosure_path(const char* path)
{
  String escaped;
  for (const char* c = path; c != nullptr && *c != 0; c++) {
    if (*c == '*' || *c == '\\')
      escaped += '\\';
    escaped += *c;
  }
  return escaped;
}

// Walks the list from its start and gives the entry at index, counting only entries that aren't
// empty. The file need not exist: its path is still returned with an empty type, which is what
// lets verif_enclosures find the missing ones. The index is checked against the stored count
// before the list is read.
bool ParlecMail::get_encl(String* path, String* type, int32 index, int32 kind)
{
  const ListFields* fields = FieldsOf(kind);
  if (fields == nullptr || index < 0 || index >= CacheCount(fields->count))
    return false;
  String list;
  if (!CacheString(fields->list, &list))
    return false;
  int32 position = 0;
  int32 counted = 0;
  while ((uint32)position < list.Length()) {
    String entry;
    int32 length = recherche_enclosures(list, position, &entry);
    // The step comes before the test for an empty entry, so a doubled or leading '*' still moves
    // the position on and the loop can't stall.
    position += length + 1;
    if (length == 0)
      continue;
    if (counted++ == index) {
      *path = entry;
      *type = "";
      BNode node(entry.Text());
      char mime[B_MIME_TYPE_LENGTH] = "";
      if (node.InitCheck() == B_OK && BNodeInfo(&node).GetType(mime) == B_OK)
        *type = mime;
      return true;
    }
  }
  return false;
}

// Counts the entries whose files exist now, ignoring the stored count. The result is therefore no
// limit for get_encl's index: with three paths and the first file missing it is 2, yet the last
// path still has index 2.
int32 ParlecMail::compte_encl(int32 kind)
{
  const ListFields* fields = FieldsOf(kind);
  if (fields == nullptr)
    return 0;
  String list;
  if (!CacheString(fields->list, &list))
    return 0;
  int32 count = 0;
  int32 position = 0;
  while ((uint32)position < list.Length()) {
    String entry;
    int32 length = recherche_enclosures(list, position, &entry);
    position += length + 1;
    if (length > 0 && FileExists(entry))
      count++;
  }
  return count;
}

int64 ParlecMail::get_enclosures_size()
{
  if (fError != B_OK)
    return 0;
  int32 count = compte_enclosures();
  if (count < 1 || count > 65534)
    return 0;
  int64 total = 0;
  for (int32 i = 0; i < count; i++) {
    String path, type;
    if (!get_encl(&path, &type, i, 0))
      break;
    // A file that is missing or can't be measured adds nothing, and the sum goes on with the next.
    BEntry entry(path.Text());
    off_t size = 0;
    if (entry.InitCheck() == B_OK && entry.GetSize(&size) == B_OK)
      total += (int64)size;
  }
  return total;
}

// Rebuilds the lists of kinds 0 and 1 without the paths whose files have gone. A list with nothing
// dropped isn't written again, so the message isn't marked as modified for a mere check.
void ParlecMail::verif_enclosures()
{
  for (int32 kind : {0, 1}) {
    const ListFields* fields = FieldsOf(kind);
    int32 count = CacheCount(fields->count);
    String kept;
    int32 present = 0;
    bool dropped = false;
    for (int32 i = 0; i < count; i++) {
      String path, type;
      if (!get_encl(&path, &type, i, kind))
        break;
      if (!FileExists(path)) {
        dropped = true;
        continue;
      }
      if (present++ > 0)
        kept += "*";
      // get_encl returned the path without its escapes, so they must be put back before it is
      // joined again.
      kept += escape_enclosure_path(path.Text());
    }
    if (!dropped)
      continue;
    SetList(kind, kept.Text(), false);
    // Has to follow SetList, which writes a count of 1 for a replaced list whatever the number of
    // paths in it.
    SetCacheCount(fields->count, present);
    // With nothing left, the list field itself is removed, so no empty string stays behind in the
    // cache.
    if (present == 0) {
      preload_cache(nullptr);
      fCache.RemoveName(fields->list);
    }
    fModified = true;
  }
}

// Deletes the files but leaves the list alone. The indexes therefore stay valid through the loop,
// since get_encl doesn't ask whether a file exists.
void ParlecMail::remove_enclosures()
{
  int32 count = compte_enclosures();
  for (int32 i = 0; i < count; i++) {
    String path, type;
    if (get_encl(&path, &type, i, 0))
      RemoveFile(path);
  }
}

// An index of -1 deletes the files of the whole list and leaves the list as it stands; any other
// index deletes one file and takes its path out of the list. The kind must be one that has a list,
// because the fields are used without a null test.
void ParlecMail::RemoveListed(int32 kind, int32 index)
{
  const ListFields* fields = FieldsOf(kind);
  int32 count = CacheCount(fields->count);
  if (index == -1) {
    for (int32 i = 0; i < count; i++) {
      String path, type;
      if (get_encl(&path, &type, i, kind))
        RemoveFile(path);
    }
    return;
  }
  // The path is fetched before the list is rewritten; afterwards the same index would mean another
  // entry, or none.
  String dropped, type;
  if (!get_encl(&dropped, &type, index, kind))
    return;
  String rest;
  int32 kept = 0;
  for (int32 i = 0; i < count; i++) {
    String path;
    if (i == index || !get_encl(&path, &type, i, kind))
      continue;
    if (kept++ > 0)
      rest += "*";
    rest += escape_enclosure_path(path.Text());
  }
  SetList(kind, rest.Text(), false);
  RemoveFile(dropped);
}

void ParlecMail::remove_forward_enclosures(int32 index) { RemoveListed(3, index); }
void ParlecMail::remove_redirect_enclosures(int32 index) { RemoveListed(4, index); }
void ParlecMail::remove_addon_enclosures(int32 index) { RemoveListed(1, index); }

// Attached parts

bool ParlecMail::FindAttachedPart(int32 index, ParlecMailBloc* bloc)
{
  if (index < 0 || index >= compte_mail_enclosures())
    return false;
  int32 count = compte_content_bloc();
  int32 seen = 0;
  for (int32 i = 0; i < count; i++) {
    bloc->setup_bloc(&fCache, i);
    if (bloc->kind == kParlecEnclosureBloc && seen++ == index)
      return true;
  }
  return false;
}

bool ParlecMail::get_mail_enclosures(String* name, String* type, int64* size, int32 index)
{
  ParlecMailBloc bloc;
  if (!FindAttachedPart(index, &bloc))
    return false;
  *name = bloc.file_name;
  *type = bloc.content_type;
  *size = (int64)bloc.end - bloc.begin;
  return true;
}

bool ParlecMail::extract_mail_enclosures(entry_ref* folder, const char* name, String* path,
                                         int32 index)
{
  *path = "";
  ParlecMailBloc bloc;
  if (!FindAttachedPart(index, &bloc))
    return false;

  // The part's bytes, bounded by the file: the offsets come from the cache.
  int64 size = get_size();
  int64 begin = bloc.begin < 0 ? 0 : bloc.begin;
  // One byte more than the part is asked for, then cut to what the file holds. In a file of 100
  // bytes, a part from 40 to 60 reads 21 bytes, while one from 90 to 120 reads 10.
  int64 length = (int64)bloc.end - begin + 1;
  if (begin > size)
    length = 0;
  else if (length > size - begin)
    length = size - begin;
  if (length < 0)
    length = 0;
  std::string bytes((size_t)length, '\0');
  ssize_t read = length > 0 ? fFile->ReadAt(begin, &bytes[0], (size_t)length) : 0;
  // A short read leaves only the bytes really read, and a failed one leaves none, so no filler
  // zeros reach the decoders.
  bytes.resize(read > 0 ? (size_t)read : 0);

  std::string target_folder;
  if (folder != nullptr) {
    BEntry entry(folder);
    BPath folder_path;
    if (entry.InitCheck() != B_OK || entry.GetPath(&folder_path) != B_OK ||
        folder_path.Path() == nullptr) {
      return false;
    }
    target_folder = folder_path.Path();
  } else if (!parlec_private_temp_folder(&target_folder)) {
    return false;
  }

  // Each extraction has its own work file in the private folder.
  std::string temp_folder, work;
  if (!parlec_private_temp_folder(&temp_folder) ||
      !parlec_create_exclusive(temp_folder, "Parlec.temp", &work))
    return false;
  {
    BFile out(work.c_str(), B_WRITE_ONLY);
    // The decoders get their input with a closing line end. The branch for parts without one of
    // these encodings takes it off again before writing.
    bytes += '\n';
    out.Write(bytes.data(), bytes.size());
  }

  bool done = false;
  std::string target;
  uint32 encoding = bloc.encoding;
  // A BinHex part carries its own file name, which the decoder returns in restored; the name asked
  // for by the caller isn't used here.
  if (encoding == kCodingBinhex) {
    char restored[B_FILE_NAME_LENGTH] = "";
    done = parlec_binhexdecode(work.c_str(), target_folder.c_str(), restored, nullptr);
    if (done)
      target = target_folder + "/" + restored;
  } else if (parlec_create_exclusive(target_folder, name, &target)) {
    if (encoding == CODING_BASE64) {
      done = parlec_decode_base64(work.c_str(), target.c_str());
    } else if (encoding == CODING_QUOTED_PRINTABLE) {
      done = parlec_decode_qt(work.c_str(), target.c_str());
    } else if (encoding == kCodingUuencode) {
      done = parlec_decode_uu(work.c_str(), target.c_str());
    } else {
      bytes.pop_back();
      // A message keeps its bytes exactly: the one byte read past the
      // part's end (for the decoders) is the delimiter's line end.
      bool message = strcasecmp(bloc.content_type.Text(), "message/rfc822") == 0;
      // For a part from 40 to 60, 21 bytes were read and the message keeps 20. When the file ended
      // early there is no extra byte, and the size test leaves the data as it is.
      if (message && bloc.end >= begin && bytes.size() > (size_t)(bloc.end - begin))
        bytes.resize((size_t)(bloc.end - begin));
      if (!message) {
        std::string plain;
        plain.reserve(bytes.size());
        for (char c : bytes)
          if (c != '\r')
            plain += c;
        bytes.swap(plain);
      }
      BFile out(target.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
      done = out.InitCheck() == B_OK &&
             out.Write(bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    }
    // The target was already created before decoding, so a failed decoding would otherwise leave
    // an empty or partial file under the part's name.
    if (!done)
      BEntry(target.c_str()).Remove();
  }
  BEntry(work.c_str()).Remove();
  if (!done)
    return false;
  *path = target.c_str();
  parlec_clear_execute_bits(target.c_str());
  // For BinHex the declared type describes the wrapping rather than the restored file, so it isn't
  // put on the result.
  if (encoding != kCodingBinhex) {
    BNode node(target.c_str());
    BNodeInfo(&node).SetType(bloc.content_type.Text());
  }
  return true;
}

// Extracts the part into the private folder under its own file name, then hands it to the type
// list for opening. The reference is filled in before that, so the caller gets it even when there
// is no type list to open the file with.
void ParlecMail::open_mail_enclosures(int32 index, entry_ref* ref, const char* app_signature)
{
  ParlecMailBloc bloc;
  if (!FindAttachedPart(index, &bloc)) {
    return;
  }
  String path;
  if (!extract_mail_enclosures(nullptr, bloc.file_name.Text(), &path, index)) {
    return;
  }
  BEntry entry(path.Text());
  entry_ref found;
  if (entry.GetRef(&found) != B_OK)
    return;
  if (ref != nullptr)
    *ref = found;
  if (liste_mime != nullptr)
    liste_mime->ouvrir(&found, app_signature);  // refuses programs, scripts and desktop entries
}

void ParlecMail::remove_mail_enclosures(int32 index)
{
  // Every part to cut is found before the file changes: the offsets of the
  // parse cache hold for the file as it was, so all of them go in one
  // rewrite, from the last backwards.
  int32 before = compte_mail_enclosures();
  std::vector<std::pair<int64, int64>> cuts;
  for (int32 i = index == -1 ? 0 : index; i < (index == -1 ? before : index + 1); i++) {
    ParlecMailBloc bloc;
    if (!FindAttachedPart(i, &bloc))
      continue;
    cuts.emplace_back(bloc.begin, bloc.end);
  }
  if (cuts.empty())
    return;
  String whole;
  if (!get_content(&whole, true))
    return;
  std::string bytes(whole.Text(), whole.Length());
  int64 size = (int64)bytes.size();
  // Erasing moves only the bytes after the cut, so the offsets of the earlier parts still hold on
  // the next turn.
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    int64 begin = cut->first;
    int64 end = cut->second;
    if (begin < 1 || begin > size || end < begin - 1 || end > size)
      continue;
    // The part goes whole, from its boundary line on: a part left with its
    // headers would be found again, empty, when the file is read next.
    size_t from = (size_t)(begin - 1);
    size_t line = from;
    // Goes back line by line from just before the part's data until a line starts with "--". Each
    // turn sets line to the newline ahead of the line just tested, and the next search starts
    // before that newline. If no such line is found, the cut begins at the data itself.
    while (line > 0) {
      size_t start = bytes.rfind('\n', line - 1);
      start = start == std::string::npos ? 0 : start + 1;
      if (bytes.compare(start, 2, "--") == 0) {
        from = start;
        break;
      }
      if (start == 0)
        break;
      line = start - 1;
    }
    bytes.erase(from, (size_t)(end - (int64)from));
    size = (int64)bytes.size();
  }
  fFile->SetSize(0);
  fFile->WriteAt(0, bytes.data(), bytes.size());
  // A message that came in is read again from its header; any other keeps
  // its attributes and has only its parts found again.
  if (get_direction() == 1) {
    re_parse(false);
  } else {
    reset_parsing();
    parse();
  }
  set_nb_mail_enclosures(index == -1 ? 0 : before - (int32)cuts.size());
  fModified = true;
}
