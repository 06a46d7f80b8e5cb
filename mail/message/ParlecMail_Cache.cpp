// The parse cache of a message: loading it from the attribute "Parlec_St"
// (a zlib stream of the flattened 'mabl' message), saving it, and its field
// accessors. A loaded cache is never reloaded: the in-memory state wins over
// the file until it is saved.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "File.h"
#include "ParlecHierarchieList.h"
#include "ParlecFile.h"
#include "ParlecMail.h"
#include "TypeConstants.h"

namespace {

// A flattened cache larger than this is refused rather than inflated: no
// message's structure comes near it, and a hostile stream could otherwise
// make us allocate without bound.
const size_t kMaxFlatCache = 256u << 20;

bool Inflate(const std::vector<uint8>& packed, std::vector<char>* flat)
{
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (inflateInit(&stream) != Z_OK)
    return false;
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = (uInt)packed.size();
  flat->resize(packed.size() * 4 + 256);
  size_t produced = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (produced == flat->size()) {
      if (flat->size() >= kMaxFlatCache)
        break;
      flat->resize(std::min(flat->size() * 2, kMaxFlatCache));
    }
    stream.next_out = reinterpret_cast<Bytef*>(flat->data() + produced);
    stream.avail_out = (uInt)(flat->size() - produced);
    result = inflate(&stream, Z_NO_FLUSH);
    produced = flat->size() - stream.avail_out;
    if (result == Z_BUF_ERROR && stream.avail_in == 0)
      break;
    if (result == Z_BUF_ERROR)
      result = Z_OK;
  }
  inflateEnd(&stream);
  flat->resize(produced);
  return result == Z_STREAM_END;
}

// Compresses as compress() does, with one deflate state per thread made
// once: making a state per message (a quarter of a megabyte allocated and
// given back each time) cost more than compressing a message's small cache.
bool Deflate(const std::vector<char>& flat, std::vector<uint8>* packed)
{
  struct Stream {
    Stream()
    {
      memset(&z, 0, sizeof(z));
      ready = deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK;
    }
    ~Stream()
    {
      if (ready)
        deflateEnd(&z);
    }
    z_stream z;
    bool ready;
  };
  thread_local Stream stream;
  if (!stream.ready || deflateReset(&stream.z) != Z_OK)
    return false;
  packed->resize(deflateBound(&stream.z, (uLong)flat.size()));
  stream.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(flat.data()));
  stream.z.avail_in = (uInt)flat.size();
  stream.z.next_out = packed->data();
  stream.z.avail_out = (uInt)packed->size();
  if (deflate(&stream.z, Z_FINISH) != Z_STREAM_END)
    return false;
  packed->resize(stream.z.total_out);
  return true;
}

// The message's fields that no parse of its text gives back (its label,
// account, flags, unique-id, location and the like) are also kept apart,
// in an attribute of their own, once the cache grows past this size. A
// file system keeps only so much beside a file (ext4 about 4 KB for all of
// a file's attributes); beyond it the storage layer keeps the largest
// values in its index alone, and those do not travel with copies of the
// file. The fields apart stay small and travel, so a copy whose cache was
// left behind keeps the user's marks and only parses its text again.
const char* const kMarksAttribute = "Parlec_Mk";
const size_t kMarksApartAbove = 1024;

// References longer than this (a long thread's) stay out of the fields
// kept apart, which would otherwise grow as large as the cache.
const ssize_t kLongestReferencesApart = 1024;

// Whether a cache field (of `bytes` bytes) stays out of the fields kept
// apart: the part descriptors, which a parse of the message gives back,
// and References when a long thread makes them long.
bool LeftOutOfMarks(const char* name, ssize_t bytes)
{
  if (strcmp(name, "Ref") == 0)
    return bytes > kLongestReferencesApart;
  int32 count;
  const char* const* fields = parlec_part_fields(&count);
  for (int32 i = 0; i < count; i++)
    if (strcmp(name, fields[i]) == 0)
      return true;
  return false;
}

}  // namespace

bool ParlecMail::preload_cache(BMessage* into)
{
  BMessage* target = into != nullptr ? into : &fCache;
  if (!target->IsEmpty())
    return true;
  target->MakeEmpty();
  attr_info info;
  if (OwnAttrInfo(fFile, kParlecCacheAttribute, &info) != B_OK) {
    // No cache on this file (a copy that left it behind, or a new file):
    // the fields kept apart, when there are some, are what is known; the
    // caller parses the text for the rest.
    if (OwnAttrInfo(fFile, kMarksAttribute, &info) == B_OK) {
      std::vector<uint8> marks((size_t)info.size);
      std::vector<char> flat;
      ssize_t read = ReadOwnAttr(fFile, kMarksAttribute, info.type, marks.data(), marks.size());
      if (read < 0 || (size_t)read < marks.size() || !Inflate(marks, &flat) ||
          target->Unflatten(flat.data(), (ssize_t)flat.size()) != B_OK)
        target->MakeEmpty();
      target->what = kParlecCacheWhat;
    }
    return false;
  }
  std::vector<uint8> packed((size_t)info.size);
  ssize_t read = ReadOwnAttr(fFile, kParlecCacheAttribute, info.type, packed.data(), packed.size());
  if (read < 0 || (size_t)read < packed.size()) {
    fError = -1;
    return false;
  }
  fStoredCache = packed;
  fStoredCacheKnown = true;
  std::vector<char> flat;
  if (!Inflate(packed, &flat) ||
      target->Unflatten(flat.data(), (ssize_t)flat.size()) != B_OK) {
    // Whatever a damaged stream gave is dropped; the cache reads as empty
    // and a later save replaces the damaged attribute.
    target->MakeEmpty();
  }
  target->what = kParlecCacheWhat;
  return true;
}

void ParlecMail::save_cache(BMessage* message)
{
  BMessage* source = message != nullptr ? message : &fCache;
  fModified = false;
  if (source->IsEmpty() || fError != B_OK)
    return;
  uint32 what = source->what;
  source->what = kParlecCacheWhat;
  ssize_t size = source->FlattenedSize();
  std::vector<char> flat(size > 0 ? (size_t)size : 0);
  status_t status = size > 0 ? source->Flatten(flat.data(), size) : B_ERROR;
  source->what = what;
  if (status != B_OK)
    return;
  std::vector<uint8> packed;
  if (!Deflate(flat, &packed))
    return;
  uLongf packedSize = (uLongf)packed.size();
  if (fStoredCacheKnown && packed == fStoredCache)
    return;
  // One write at offset 0 replaces the old stream as a whole, so a process
  // killed meanwhile leaves the old cache or the new one, never none.
  bool written = fFile->WriteAttr(kParlecCacheAttribute, B_ANY_TYPE, 0, packed.data(), packedSize) ==
                 (ssize_t)packedSize;
  if (written && packedSize > kMarksApartAbove) {
    // The same fields again, without those a parse gives back, written
    // after the cache so that both say the same once both are written.
    BMessage marks(kParlecCacheWhat);
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; source->GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
      for (int32 j = 0; j < count; j++) {
        const void* data;
        ssize_t bytes;
        if (source->FindData(name, type, j, &data, &bytes) == B_OK && !LeftOutOfMarks(name, bytes))
          marks.AddData(name, type, data, bytes, false);
      }
    }
    std::vector<char> flatMarks((size_t)std::max<ssize_t>(marks.FlattenedSize(), 0));
    std::vector<uint8> packedMarks;
    written = !flatMarks.empty() && marks.Flatten(flatMarks.data(), (ssize_t)flatMarks.size()) == B_OK &&
              Deflate(flatMarks, &packedMarks) &&
              fFile->WriteAttr(kMarksAttribute, B_ANY_TYPE, 0, packedMarks.data(), packedMarks.size()) ==
                  (ssize_t)packedMarks.size();
  }
  if (written) {
    fStoredCache = std::move(packed);
    fStoredCacheKnown = true;
  } else {
    fStoredCacheKnown = false;
    if (fWriteError == B_OK)
      fWriteError = B_DEVICE_FULL;
  }
}

void ParlecMail::flush_cache()
{
  if (fModified && fError == B_OK)
    save_cache(nullptr);
}

BMessage* ParlecMail::get_structure_pt() { return fCache.IsEmpty() ? nullptr : &fCache; }

bool ParlecMail::IsValid()
{
  attr_info info;
  return fFile->GetAttrInfo(kParlecCacheAttribute, &info) == B_OK;
}

bool ParlecMail::need_reparsing()
{
  // The part fields live inside the parse cache, not beside it.
  preload_cache(nullptr);
  type_code type;
  int32 count = 0;
  return fCache.GetInfo("bb", &type, &count) != B_OK || count == 0;
}

void ParlecMail::reset_parsing()
{
  int32 count;
  const char* const* fields = parlec_part_fields(&count);
  for (int32 i = 0; i < count; i++)
    fCache.RemoveName(fields[i]);
  save_cache(nullptr);
}

int32 ParlecMail::compte_content_bloc()
{
  if (fError != B_OK)
    return 0;
  if (!preload_cache(nullptr) || need_reparsing()) {
    parse();
    preload_cache(nullptr);
  }
  if (fError != B_OK)
    return 0;
  type_code type;
  int32 count = 0;
  if (fCache.GetInfo("bb", &type, &count) != B_OK)
    return 0;
  return count;
}

// Field helpers

bool ParlecMail::CacheString(const char* name, String* text)
{
  preload_cache(nullptr);
  const char* value;
  if (fCache.FindString(name, &value) != B_OK)
    return false;
  *text = value;
  return value[0] != 0;
}

void ParlecMail::SetCacheString(const char* name, const char* text, bool append)
{
  preload_cache(nullptr);
  String value(text != nullptr ? text : "");
  const char* old;
  if (fCache.FindString(name, &old) == B_OK) {
    if (append) {
      String joined(old);
      joined += value;
      value = joined;
    }
    fCache.ReplaceString(name, value.Text());
  } else {
    fCache.AddString(name, value.Text());
  }
  fModified = true;
}

void ParlecMail::SetCacheInt32(const char* name, int32 value)
{
  preload_cache(nullptr);
  if (fCache.ReplaceInt32(name, value) != B_OK) {
    fCache.RemoveName(name);
    fCache.AddInt32(name, value);
  }
  fModified = true;
}

void ParlecMail::SetCacheInt8(const char* name, int8 value)
{
  preload_cache(nullptr);
  if (fCache.ReplaceInt8(name, value) != B_OK) {
    fCache.RemoveName(name);
    fCache.AddInt8(name, value);
  }
  fModified = true;
}

void ParlecMail::SetCacheCount(const char* name, int32 value)
{
  if (value < 1) {
    preload_cache(nullptr);
    fCache.RemoveName(name);
    fModified = true;
  } else {
    SetCacheInt32(name, value);
  }
}

int32 ParlecMail::CacheCount(const char* name)
{
  int32 value = 0;
  CacheInt32(name, &value);
  return value;
}

bool ParlecMail::CacheInt32(const char* name, int32* value)
{
  preload_cache(nullptr);
  return fCache.FindInt32(name, value) == B_OK;
}

bool ParlecMail::CacheInt8(const char* name, int8* value)
{
  preload_cache(nullptr);
  return fCache.FindInt8(name, value) == B_OK;
}

// Accessors

void ParlecMail::set_references(const char* text, bool append) { SetCacheString("Ref", text, append); }
bool ParlecMail::get_references(String* text) { return CacheString("Ref", text); }
void ParlecMail::set_message_id(const char* text, bool append) { SetCacheString("MID", text, append); }
bool ParlecMail::get_message_id(String* text) { return CacheString("MID", text); }
void ParlecMail::set_in_reply_to(const char* text, bool append) { SetCacheString("IRT", text, append); }
bool ParlecMail::get_in_reply_to(String* text) { return CacheString("IRT", text); }
void ParlecMail::set_newsgroup(const char* text, bool append)
{
  SetCacheString("NEWS:newsgroup", text, append);
}
bool ParlecMail::get_newsgroup(String* text) { return CacheString("NEWS:newsgroup", text); }
void ParlecMail::set_followup(const char* text, bool append)
{
  SetCacheString("NEWS:followup", text, append);
}
bool ParlecMail::get_followup(String* text) { return CacheString("NEWS:followup", text); }
void ParlecMail::set_UIDL(const char* text) { SetCacheString("UIDL", text, false); }
bool ParlecMail::get_UIDL(String* text) { return CacheString("UIDL", text); }
void ParlecMail::set_signature(const char* text) { SetCacheString("s", text, false); }
bool ParlecMail::get_signature(String* text) { return CacheString("s", text); }
void ParlecMail::set_account(const char* text) { SetCacheString("a", text, false); }
bool ParlecMail::get_account(String* text) { return CacheString("a", text); }
void ParlecMail::set_optional_headers(const char* text) { SetCacheString("OH", text, false); }
bool ParlecMail::get_optional_headers(String* text) { return CacheString("OH", text); }
void ParlecMail::set_organization(const char* text) { SetCacheString("o", text, false); }
bool ParlecMail::get_organization(String* text) { return CacheString("o", text); }
void ParlecMail::set_return_receipt_email(const char* text) { SetCacheString("rre", text, false); }
bool ParlecMail::get_return_receipt_email(String* text) { return CacheString("rre", text); }

void ParlecMail::set_number(int32 value) { SetCacheInt32("NEWS:number", value); }
bool ParlecMail::get_number(int32* value)
{
  *value = 0;
  return CacheInt32("NEWS:number", value);
}

void ParlecMail::set_timezoneoffset(int32 value)
{
  if (liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_timezoneoffset(fRef, value);
  SetCacheInt32("tz", value);
}
bool ParlecMail::get_timezoneoffset(int32* value)
{
  *value = 0;
  return CacheInt32("tz", value);
}

void ParlecMail::set_encoding(uint32 value) { SetCacheInt32("Enc", (int32)value); }
bool ParlecMail::get_encoding(uint32* value)
{
  *value = 'iso1';
  int32 stored;
  if (!CacheInt32("Enc", &stored))
    return false;
  *value = (uint32)stored;
  return true;
}

void ParlecMail::set_enclosures_encoding(uint32 value) { SetCacheInt32("ee", (int32)value); }
bool ParlecMail::get_enclosures_encoding(uint32* value)
{
  *value = 0;
  int32 stored;
  if (!CacheInt32("ee", &stored))
    return false;
  *value = (uint32)stored;
  return true;
}

void ParlecMail::set_type(int32 value) { SetCacheInt32("mt", value); }
bool ParlecMail::get_type(int32* value)
{
  *value = 0;
  return CacheInt32("mt", value);
}

void ParlecMail::set_flags(uint32 value) { SetCacheInt32("flags", (int32)value); }
bool ParlecMail::get_flags(uint32* value)
{
  *value = 0;
  int32 stored;
  if (!CacheInt32("flags", &stored))
    return false;
  *value = (uint32)stored;
  return true;
}

void ParlecMail::set_server_size(int32 value) { SetCacheInt32("ss", value); }
bool ParlecMail::get_server_size(int32* value)
{
  if (!CacheInt32("ss", value))
    *value = (int32)(uint32)(get_size() & 0xFFFFFFFF);
  return true;
}

void ParlecMail::set_label(int8 value)
{
  SetCacheInt8("l", value);
  if (liste_hierarchique != nullptr)
    liste_hierarchique->update_cache_label(fRef, value);
}
bool ParlecMail::get_label(int8* value)
{
  *value = 0;
  return CacheInt8("l", value);
}

void ParlecMail::set_location(int8 value) { SetCacheInt8("Loc", value); }
int8 ParlecMail::get_location()
{
  int8 value = 0;
  CacheInt8("Loc", &value);
  return value;
}

void ParlecMail::set_content_loaded(int8 value) { SetCacheInt8("cl", value); }
bool ParlecMail::get_content_loaded(int8* value)
{
  *value = 1;
  return CacheInt8("cl", value);
}

void ParlecMail::set_return_receipt(int8 value) { SetCacheInt8("rr", value); }
bool ParlecMail::get_return_receipt(int8* value) { return CacheInt8("rr", value); }

void ParlecMail::set_disallow_opened_deskbar(int8 value) { SetCacheInt8("deskbar", value); }
bool ParlecMail::get_disallow_opened_deskbar(int8* value)
{
  *value = 0;
  return CacheInt8("deskbar", value);
}

void ParlecMail::set_parlec_html(int8 value)
{
  if (value < 1) {
    preload_cache(nullptr);
    fCache.RemoveName("html");
    fModified = true;
  } else {
    SetCacheInt8("html", value);
  }
}
bool ParlecMail::get_parlec_html(int8* value)
{
  *value = 0;
  return CacheInt8("html", value);
}

void ParlecMail::set_nb_enclosures(int32 value) { SetCacheCount("nbe", value); }
void ParlecMail::set_nb_addon_enclosures(int32 value) { SetCacheCount("nbae", value); }
void ParlecMail::set_nb_forward_enclosures(int32 value) { SetCacheCount("nbfe", value); }
void ParlecMail::set_nb_redirect_enclosures(int32 value) { SetCacheCount("nbre", value); }
void ParlecMail::set_nb_mail_enclosures(int32 value) { SetCacheCount("nbme", value); }
int32 ParlecMail::compte_enclosures() { return CacheCount("nbe"); }
int32 ParlecMail::compte_addon_enclosures() { return CacheCount("nbae"); }
int32 ParlecMail::compte_forward_enclosures() { return CacheCount("nbfe"); }
int32 ParlecMail::compte_redirect_enclosures() { return CacheCount("nbre"); }
int32 ParlecMail::compte_mail_enclosures() { return CacheCount("nbme"); }

bool ParlecMail::get_enclosures(String* list) { return CacheString("en", list); }
bool ParlecMail::get_addon_enclosures(String* list) { return CacheString("ae", list); }
bool ParlecMail::get_forward_enclosures(String* list) { return CacheString("fe", list); }
bool ParlecMail::get_redirect_enclosures(String* list) { return CacheString("re", list); }
