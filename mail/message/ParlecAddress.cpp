// Person files: creating them under a free name, opening and typing them,
// their typed attributes and their group list.
#include "ParlecAddress.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "NodeInfo.h"
#include "OS.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "TypeConstants.h"

// Keeps each person as a file whose data sits in typed attributes, and finds the address book
// folder that holds it. An object works in one of two ways: reading from the open file on each
// call, or from a snapshot of the attributes taken at construction. Writes go to the file in both
// cases, and Remember keeps the snapshot in step with them. Setters remove the old attribute
// before writing the new one and report errors through Failed. Groups are one comma-separated
// string, which Pieces splits for reading, counting and replacing.
const char* const kMainAddressBook = "Main Address Book";
const char* const kPersonType = "application/x-person";

namespace {

// Enough attempts for any folder a person could fill by hand; only a taken
// name moves on, so the bound matters only for a folder of that many Annas.
const int32 kNameAttempts = 100000;

// The pieces of a group list: start offset and length of each piece that
// is not blank once its spaces are removed, in stored order.
struct Piece {
  // Counted from the start of the stored list, so that set_group can cut the piece out in place.
  uint32 offset;
  // Includes spaces around the name: blank pieces are dropped, but the others are not trimmed.
  uint32 length;
};

std::vector<Piece> Pieces(const String& list)
{
  std::vector<Piece> pieces;
  const char* text = list.Text();
  uint32 length = list.Length();
  uint32 start = 0;
  // Runs one step past the text so that its end closes the last piece as a comma would. "Family,
  // ,Work" gives the pieces (0, 6) and (9, 4); the blank one between them is skipped.
  for (uint32 i = 0; i <= length; i++) {
    if (i < length && text[i] != ',')
      continue;
    bool blank = true;
    for (uint32 j = start; j < i && blank; j++)
      blank = text[j] == ' ';
    if (!blank)
      pieces.push_back({start, i - start});
    start = i + 1;
  }
  return pieces;
}

}  // namespace

// Accepts the main book's name or a relative path such as "Work/Clients", walked one directory at
// a time. The result is written on success only, so a caller's folder keeps its value after an
// error.
status_t parlec_book_folder(const char* book, BDirectory* folder)
{
  if (book == nullptr || folder == nullptr || book[0] == 0 || book[0] == '/')
    return B_BAD_VALUE;
  if (dossier_adresses.InitCheck() != B_OK)
    return B_NO_INIT;
  if (strcmp(book, kMainAddressBook) == 0) {
    *folder = dossier_adresses;
    return B_OK;
  }
  std::vector<std::string> parts;
  std::string path(book);
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // The whole path is checked before a directory is opened. An empty part comes from a doubled
    // or trailing slash, and ".." could lead out of the address folder.
    if (part.empty() || part == "." || part == "..")
      return B_BAD_VALUE;
    parts.push_back(part);
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  BDirectory current(dossier_adresses);
  for (const std::string& part : parts) {
    // The false argument keeps a symbolic link from being followed. The link itself is examined
    // and is refused below as not a directory.
    BEntry entry(&current, part.c_str(), false);
    struct stat st;
    if (entry.InitCheck() != B_OK || entry.GetStat(&st) != B_OK)
      return B_ENTRY_NOT_FOUND;
    if (!S_ISDIR(st.st_mode))
      return B_NOT_A_DIRECTORY;
    BDirectory next(&entry);
    if (next.InitCheck() != B_OK)
      return next.InitCheck();
    current = next;
  }
  *folder = current;
  return B_OK;
}

// Creates a new person file under a free name. When the book is not found or no file can be made,
// fRef stays null and the file stays unset, which later setters report through Failed.
ParlecAddress::ParlecAddress(const char* name, const char* book)
{
  String base;
  if (name != nullptr) {
    base = name;
  } else {
    // Without a name the clock serves as one: its two 32-bit halves in hexadecimal, each padded to
    // eight places.
    uint64 clock = (uint64)real_time_clock_usecs();
    char text[40];
    snprintf(text, sizeof(text), "%8lx%8lx", (unsigned long)(uint32)(clock >> 32),
             (unsigned long)(uint32)clock);
    base = text;
  }
  BDirectory folder;
  if (parlec_book_folder(book, &folder) != B_OK)
    return;
  // Starts as "exists" so that the loop runs at least once.
  status_t status = B_FILE_EXISTS;
  String taken;
  // Only a taken name leads to another attempt; success or a different error ends the loop.
  // CreateFile is told to fail on an existing file, so another person is not overwritten.
  for (int32 attempt = 1; attempt <= kNameAttempts && status == B_FILE_EXISTS; attempt++) {
    taken = ParlecMail::candidate_name(base.Text(), attempt);
    status = folder.CreateFile(taken.Text(), &fFile, true);
  }
  if (status != B_OK) {
    fFile.Unset();
    return;
  }
  BEntry entry(&folder, taken.Text());
  fRef = new entry_ref;
  entry.GetRef(fRef);
  make_person();
}

// Opens without a snapshot and gives the file the person type if it has another. The two-argument
// constructor leaves the type alone.
ParlecAddress::ParlecAddress(entry_ref* ref) : ParlecAddress(ref, false) { make_person(); }

ParlecAddress::ParlecAddress(entry_ref* ref, bool read_all)
{
  if (ref == nullptr)
    return;
  fRef = new entry_ref(*ref);
  // When the file does not open, fReadAll stays false and reads fail on the file's InitCheck
  // instead of finding an empty snapshot.
  if (fFile.SetTo(ref, B_READ_WRITE) != B_OK || !read_all)
    return;
  fReadAll = true;
  std::vector<BNode::Attribute> attributes;
  fFile.ReadAttrs(&attributes);
  fSnapshot.reserve(attributes.size());
  for (BNode::Attribute& attribute : attributes)
    fSnapshot.emplace_back(std::move(attribute.name), std::move(attribute.value));
}

// Builds a person from attributes already read, with no file behind it. Getters answer from the
// snapshot; setters fail because fFile was not opened.
ParlecAddress::ParlecAddress(std::vector<BNode::Attribute> attributes)
{
  fReadAll = true;
  fSnapshot.reserve(attributes.size());
  for (BNode::Attribute& attribute : attributes)
    fSnapshot.emplace_back(std::move(attribute.name), std::move(attribute.value));
}

ParlecAddress::~ParlecAddress() { delete fRef; }

// The pointer leads into fSnapshot and holds until the next Remember, which may move or erase
// entries.
const std::string* ParlecAddress::Snapshot(const char* attribute) const
{
  // A record reads some twenty fields, each among every attribute the
  // person has: the name's length is measured once, and only names of that
  // length are compared.
  const size_t length = strlen(attribute);
  for (const auto& entry : fSnapshot)
    if (entry.first.size() == length && memcmp(entry.first.data(), attribute, length) == 0)
      return &entry.second;
  return nullptr;
}

// Removes the old entry before adding the new, so a name occurs once. Null bytes mean the
// attribute was deleted. Without a snapshot there is nothing to keep in step.
void ParlecAddress::Remember(const char* attribute, const void* bytes, size_t size)
{
  if (!fReadAll)
    return;
  for (auto it = fSnapshot.begin(); it != fSnapshot.end(); ++it) {
    if (it->first == attribute) {
      fSnapshot.erase(it);
      break;
    }
  }
  if (bytes != nullptr)
    fSnapshot.emplace_back(attribute, std::string(static_cast<const char*>(bytes), size));
}

std::string ParlecAddress::opened_type() const
{
  const std::string* type = Snapshot("BEOS:TYPE");
  // Going through c_str ends the type at its first zero, as the stored bytes include the
  // terminator.
  return type != nullptr ? std::string(type->c_str()) : std::string();
}

void ParlecAddress::make_person()
{
  if (fFile.InitCheck() != B_OK)
    return;
  // The snapshot already tells the type, so a file that is a person needs no further access.
  if (fReadAll) {
    if (opened_type() == kPersonType)
      return;
    Remember("BEOS:TYPE", kPersonType, strlen(kPersonType) + 1);
  }
  BNodeInfo info(&fFile);
  char type[256] = "";
  // With a snapshot the type is known to differ at this point, so GetType is not called.
  if (fReadAll || info.GetType(type) != B_OK || strcmp(type, kPersonType) != 0)
    info.SetType(kPersonType);
}

entry_ref ParlecAddress::GetRef() const { return fRef != nullptr ? *fRef : entry_ref(); }

// Asks the file system at each call, as the file may have been removed since it was opened.
bool ParlecAddress::Exists() const
{
  if (fRef == nullptr)
    return false;
  BEntry entry(fRef);
  return entry.InitCheck() == B_OK && entry.Exists();
}

bool ParlecAddress::lecture_chaine(const char* attribute, String* value)
{
  *value = "";
  if (fReadAll) {
    const std::string* bytes = Snapshot(attribute);
    // One byte can be no more than the terminating zero, so text needs at least two. "Anna" is
    // stored as five bytes and read back as four characters.
    if (bytes == nullptr || bytes->size() < 2)
      return false;
    value->Set(bytes->data(), (uint32)strnlen(bytes->data(), bytes->size() - 1));
    return value->Length() > 0;
  }
  attr_info info;
  if (fFile.InitCheck() != B_OK || fFile.GetAttrInfo(attribute, &info) != B_OK || info.size < 2)
    return false;
  std::string bytes((size_t)info.size, '\0');
  ssize_t read = fFile.ReadAttr(attribute, B_STRING_TYPE, 0, &bytes[0], bytes.size());
  // A short read counts as a failure and leaves the value empty instead of giving part of the
  // text.
  if (read != (ssize_t)info.size)
    return false;
  // The stored text less its terminating zero; a zero inside ends it.
  value->Set(bytes.data(), (uint32)strnlen(bytes.data(), bytes.size() - 1));
  return value->Length() > 0;
}

void ParlecAddress::ecriture_chaine(const char* attribute, const char* value)
{
  // An empty value leaves the stored attribute as it is. Clearing one takes supprime_attributs, as
  // set_group does when the last group goes.
  if (value == nullptr || value[0] == 0)
    return;
  if (fFile.InitCheck() != B_OK) {
    Failed(fFile.InitCheck());
    return;
  }
  // This also drops the snapshot entry, so after a failed write the snapshot does not show a value
  // the file has lost.
  supprime_attributs(attribute);
  // The terminating zero is stored too; lecture_chaine counts on it when it leaves out the last
  // byte.
  ssize_t written = fFile.WriteAttr(attribute, B_STRING_TYPE, 0, value, strlen(value) + 1);
  if (written >= 0)
    Remember(attribute, value, strlen(value) + 1);
  else
    Failed(status_t(written));
}

void ParlecAddress::set(const char* attribute, signed char value)
{
  if (fFile.InitCheck() != B_OK) {
    Failed(fFile.InitCheck());
    return;
  }
  supprime_attributs(attribute);
  ssize_t written = fFile.WriteAttr(attribute, B_INT8_TYPE, 0, &value, 1);
  if (written >= 0)
    Remember(attribute, &value, 1);
  else
    Failed(status_t(written));
}

void ParlecAddress::set(const char* attribute, int32 value)
{
  if (fFile.InitCheck() != B_OK) {
    Failed(fFile.InitCheck());
    return;
  }
  supprime_attributs(attribute);
  ssize_t written = fFile.WriteAttr(attribute, B_INT32_TYPE, 0, &value, 4);
  if (written >= 0)
    Remember(attribute, &value, 4);
  else
    Failed(status_t(written));
}

// The value is 0 when the attribute is missing. True requires a size of exactly one byte; a longer
// attribute still gives its first byte, but with false.
bool ParlecAddress::get(const char* attribute, signed char* value)
{
  *value = 0;
  if (fReadAll) {
    const std::string* bytes = Snapshot(attribute);
    if (bytes == nullptr)
      return false;
    if (!bytes->empty())
      *value = (signed char)(*bytes)[0];
    return bytes->size() == 1;
  }
  attr_info info;
  if (fFile.InitCheck() != B_OK || fFile.GetAttrInfo(attribute, &info) != B_OK)
    return false;
  ssize_t read = fFile.ReadAttr(attribute, B_INT8_TYPE, 0, value, 1);
  return info.size == 1 && read == 1;
}

bool ParlecAddress::get(const char* attribute, int32* value)
{
  *value = 0;
  if (fReadAll) {
    const std::string* bytes = Snapshot(attribute);
    if (bytes == nullptr)
      return false;
    // Copies at most four bytes. A two-byte attribute fills two over the zero set above, and the
    // size test then returns false.
    memcpy(value, bytes->data(), bytes->size() < 4 ? bytes->size() : 4);
    return bytes->size() == 4;
  }
  attr_info info;
  if (fFile.InitCheck() != B_OK || fFile.GetAttrInfo(attribute, &info) != B_OK)
    return false;
  ssize_t read = fFile.ReadAttr(attribute, B_INT32_TYPE, 0, value, 4);
  return info.size == 4 && read == 4;
}

status_t ParlecAddress::supprime_attributs(const char* attribute)
{
  if (fFile.InitCheck() != B_OK)
    return fFile.InitCheck();
  attr_info info;
  status_t status = fFile.GetAttrInfo(attribute, &info);
  // An attribute that is not there is returned as a status without calling Failed, so setters can
  // call this before a first write.
  if (status != B_OK)
    return status;
  Remember(attribute, nullptr, 0);
  status = fFile.RemoveAttr(attribute);
  if (status != B_OK)
    Failed(status);
  return status;
}

// Copies field by field through one reused String, leaving the file name and reference of this
// person as they are.
void ParlecAddress::duplicate(ParlecAddress* other)
{
  if (other == nullptr)
    return;
  String v;
  other->get_nickname(&v);
  set_nickname(v.Text());
  other->get_name(&v);
  set_name(v.Text());
  other->get_email(&v);
  set_email(v.Text());
  other->get_company(&v);
  set_company(v.Text());
  other->get_address(&v);
  set_address(v.Text());
  other->get_city(&v);
  set_city(v.Text());
  other->get_state(&v);
  set_state(v.Text());
  other->get_zip_code(&v);
  set_zip_code(v.Text());
  other->get_country(&v);
  set_country(v.Text());
  other->get_hphone(&v);
  set_hphone(v.Text());
  other->get_wphone(&v);
  set_wphone(v.Text());
  other->get_fax(&v);
  set_fax(v.Text());
  other->get_url(&v);
  set_url(v.Text());
  // Adds to the groups this person already has: "Family" with "Work,Chess" becomes
  // "Family,Work,Chess". The test avoids appending a bare comma when the other has none.
  if (other->get_group(&v))
    set_group(v.Text(), nullptr);
  other->get_comments(&v);
  set_comments(v.Text());
  other->get_cphone(&v);
  set_cphone(v.Text());
  other->get_company_title(&v);
  set_company_title(v.Text());
  other->get_pager(&v);
  set_pager(v.Text());
  other->get_birthday(&v);
  set_birthday(v.Text());
  other->get_pgp_key(&v);
  set_pgp_key(v.Text());
  signed char flag = 0;
  other->get_allow_HTML(&flag);
  set_allow_HTML(flag);
  other->get_favorite_list(&flag);
  set_favorite_list(flag);
  int32 encoding = 0;
  other->get_encoding(&encoding);
  set_encoding(encoding);
}

// Groups

bool ParlecAddress::get_group(String* group, int32 index)
{
  int32 offset = 0;
  return get_group(group, index, &offset);
}

// Gives the piece at an index, counted without the blank ones, and its offset in the stored list.
// When it returns false the offset is 0.
bool ParlecAddress::get_group(String* group, int32 index, int32* offset)
{
  *offset = 0;
  String list;
  if (!get_group(&list))
    return false;
  std::vector<Piece> pieces = Pieces(list);
  if (index < 0 || index >= (int32)pieces.size())
    return false;
  group->Set(list.Text() + pieces[index].offset, pieces[index].length);
  *offset = (int32)pieces[index].offset;
  return true;
}

// Splits the list as get_group does, so indexes from 0 to one less than this count are valid
// there.
int32 ParlecAddress::compte_groupes()
{
  String list;
  if (!get_group(&list))
    return 0;
  return (int32)Pieces(list).size();
}

// With old null the group is appended. Otherwise old is cut out and group goes to the end of the
// list, or is left out when empty. If old is not in the list, nothing changes.
void ParlecAddress::set_group(const char* group, const char* old)
{
  if (group == nullptr)
    group = "";
  String list;
  get_group(&list);
  if (old == nullptr) {
    if (list.Length() > 0) {
      list += ",";
      list += group;
    } else {
      list = group;
    }
    ecriture_chaine("META:group", list.Text());
    return;
  }
  if (list.Length() == 0)
    return;
  int32 count = compte_groupes();
  int32 offset = -1;
  String piece;
  for (int32 i = 0; i < count; i++) {
    int32 at = 0;
    // The comparison is exact, spaces included, and the first match is taken.
    if (get_group(&piece, i, &at) && piece == old) {
      offset = at;
      break;
    }
  }
  if (offset < 0)
    return;
  String copy(list);
  uint32 length = (uint32)strlen(old);
  // Both bounds belong to the piece. In "Family,Work,Chess" the old group "Work" lies at 7 to 10,
  // and cutting it leaves "Family,,Chess".
  if (length > 0)
    copy.Reduce((uint32)offset, (uint32)offset + length - 1);
  if (copy.Length() > 0) {
    // One comma has to go with the piece. In "Family,,Chess" it is the one now at offset 7. After
    // cutting "Chess" from the end, the offset equals the length and the comma before it is
    // removed.
    if ((uint32)offset < copy.Length() && copy[(uint32)offset] == ',')
      copy.Remove((uint32)offset);
    else if ((uint32)offset == copy.Length() && offset > 0)
      copy.Remove((uint32)offset - 1);
  }
  if (group[0] != 0) {
    if (copy.Length() > 0)
      copy += ",";
    copy += group;
  }
  // ecriture_chaine ignores empty text, so an emptied list needs the attribute itself removed.
  if (copy.Length() == 0) {
    supprime_attributs("META:group");
    return;
  }
  supprime_attributs("META:group");
  ecriture_chaine("META:group", copy.Text());
}
