// Conversion of mail and stationery attributes: the walk over a folder tree
// (counting and converting passes), the field-by-field conversion of one
// file and the time estimate shown while converting.
#include "MailConverter.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConverterGlobals.h"
#include "Entry.h"
#include "Message.h"
#include "OS.h"
#include "Path.h"
#include "ShownPath.h"
#include "TypeConstants.h"

namespace {

const char* const kStructureAttribute = "Parlec_Structure";
const char* const kPackedAttribute = "Parlec_St";

// Part fields of the old structure message and their new names. Every
// value moves, empty texts included: the mail client reads the nine fields
// as parallel arrays, one value per part.
const char* const kPartFields[][2] = {
    {"befile", "bf"}, {"debut_bloc", "bb"}, {"fin_bloc", "eb"},
    {"type", "t"},    {"charset", "c"},     {"encoding", "e"},
    {"content_type", "ct"}, {"nom_fichier", "fn"}, {"content_id", "ci"},
};

enum class Kind { Text, Int32, Int8 };

enum class When { NotEmpty, Always, NotZero, NotOne };

struct Property {
  const char* source;
  const char* field;
  Kind kind;
  When when;
};

// The property attributes in the order their fields are added.
const Property kProperties[] = {
    {"Parlec_References", "Ref", Kind::Text, When::NotEmpty},
    {"Parlec_In_Reply_To", "IRT", Kind::Text, When::NotEmpty},
    {"Parlec_UIDL", "UIDL", Kind::Text, When::NotEmpty},
    {"Parlec_Message_ID", "MID", Kind::Text, When::NotEmpty},
    {"NEWS:newsgroup", "NEWS:newsgroup", Kind::Text, When::NotEmpty},
    {"NEWS:followup", "NEWS:followup", Kind::Text, When::NotEmpty},
    {"NEWS:number", "NEWS:number", Kind::Int32, When::NotZero},
    {"Parlec_Encoding", "Enc", Kind::Int32, When::Always},
    {"Parlec_flags", "flags", Kind::Int32, When::NotZero},
    {"Parlec_parlec_html", "html", Kind::Int8, When::NotZero},
    {"Parlec_Disallow_deskbar", "deskbar", Kind::Int8, When::NotZero},
    {"Parlec_label", "l", Kind::Int8, When::NotZero},
    {"Parlec_account", "a", Kind::Text, When::Always},
    {"Parlec_organization", "o", Kind::Text, When::NotEmpty},
    {"Parlec_signature", "s", Kind::Text, When::NotEmpty},
    {"Parlec_Optional_Headers", "OH", Kind::Text, When::NotEmpty},
    {"Parlec_server_size", "ss", Kind::Int32, When::NotZero},
    {"Parlec_timezoneoffset", "tz", Kind::Int32, When::NotZero},
    {"Parlec_multipart_type", "mt", Kind::Int32, When::NotZero},
    {"Parlec_Location", "Loc", Kind::Int8, When::NotZero},
    {"Parlec_content_loaded", "cl", Kind::Int8, When::NotOne},
    // The mail client takes rr 1 as "a receipt was asked for", so the flag
    // follows the rule of the other int8 flags: kept when it is set.
    {"Parlec_return_receipt", "rr", Kind::Int8, When::NotZero},
    {"Parlec_return_receipt_email", "rre", Kind::Text, When::Always},
    {"Parlec_nb_enclosures", "nbe", Kind::Int32, When::NotZero},
    {"Parlec_nb_mail_enclosures", "nbme", Kind::Int32, When::NotZero},
    {"Parlec_nb_addon_enclosures", "nbae", Kind::Int32, When::NotZero},
    {"Parlec_nb_forward_enclosures", "nbfe", Kind::Int32, When::NotZero},
    {"Parlec_nb_redirect_enclosures", "nbre", Kind::Int32, When::NotZero},
    {"Parlec_enclosures_encoding", "ee", Kind::Int32, When::Always},
    {"Parlec_enclosures", "en", Kind::Text, When::NotEmpty},
    {"Parlec_addon_enclosures", "ae", Kind::Text, When::NotEmpty},
    {"Parlec_forward_enclosures", "fe", Kind::Text, When::NotEmpty},
    {"Parlec_redirect_enclosures", "re", Kind::Text, When::NotEmpty},
};

// The whole value of an attribute; false when it is missing or unreadable.
bool ReadWhole(BNode* node, const char* name, std::vector<char>* bytes)
{
  attr_info info;
  if (node->GetAttrInfo(name, &info) != B_OK || info.size < 0)
    return false;
  bytes->assign((size_t)info.size, '\0');
  if (info.size == 0)
    return true;
  ssize_t read = node->ReadAttr(name, info.type, 0, bytes->data(), bytes->size());
  if (read < 0)
    return false;
  bytes->resize((size_t)read);
  return true;
}

// An attribute's text: up to its first NUL, or its whole size without one.
std::string TextOf(const std::vector<char>& bytes)
{
  size_t length = strnlen(bytes.data(), bytes.size());
  return std::string(bytes.data(), length);
}

// Moves every value of the old field to the end of the new one.
void RenameField(BMessage* message, const char* from, const char* to)
{
  type_code type;
  int32 count = 0;
  if (message->GetInfo(from, &type, &count) != B_OK)
    return;
  bool fixedSize = true;
  message->GetInfo(from, &type, &fixedSize);
  for (int32 i = 0; i < count; i++) {
    const void* data = nullptr;
    ssize_t size = 0;
    if (message->FindData(from, type, i, &data, &size) == B_OK)
      message->AddData(to, type, data, size, fixedSize);
  }
  message->RemoveName(from);
}

// Reads the old attributes into the new message and lists the ones that a
// completed conversion removes. An attribute that cannot be read (a
// structure that is not a message, a number shorter than its type, a read
// that fails) is neither converted nor listed: it stays on the file as it
// is, and its name goes into `unread`.
void Gather(BNode* node, BMessage* message, std::vector<const char*>* consumed,
            std::vector<const char*>* unread)
{
  std::vector<char> bytes;
  attr_info info;
  message->MakeEmpty();
  if (node->GetAttrInfo(kStructureAttribute, &info) == B_OK) {
    bool read = ReadWhole(node, kStructureAttribute, &bytes);
    if (read && !bytes.empty() &&
        message->Unflatten(bytes.data(), (ssize_t)bytes.size()) == B_OK) {
      type_code type;
      int32 count = 0;
      if (message->GetInfo("befile", &type, &count) == B_OK && count > 0) {
        for (const auto& field : kPartFields)
          RenameField(message, field[0], field[1]);
      }
      consumed->push_back(kStructureAttribute);
    } else if (read && bytes.empty()) {
      // An empty structure holds nothing to keep.
      consumed->push_back(kStructureAttribute);
    } else {
      message->MakeEmpty();
      unread->push_back(kStructureAttribute);
    }
  }

  for (const Property& property : kProperties) {
    if (node->GetAttrInfo(property.source, &info) != B_OK)
      continue;
    if (property.kind == Kind::Text) {
      if (!ReadWhole(node, property.source, &bytes)) {
        unread->push_back(property.source);
        continue;
      }
      if (bytes.empty())
        continue;
      consumed->push_back(property.source);
      std::string text = TextOf(bytes);
      if (property.when == When::Always || !text.empty())
        message->AddString(property.field, text.c_str());
      continue;
    }
    if (property.kind == Kind::Int32) {
      uint8 raw[4] = {0, 0, 0, 0};
      if (node->ReadAttr(property.source, info.type, 0, raw, sizeof(raw)) != (ssize_t)sizeof(raw)) {
        unread->push_back(property.source);
        continue;
      }
      consumed->push_back(property.source);
      int32 value = (int32)((uint32)raw[0] | (uint32)raw[1] << 8 | (uint32)raw[2] << 16 |
                            (uint32)raw[3] << 24);
      if (property.when == When::Always || value != 0)
        message->AddInt32(property.field, value);
    } else {
      int8 value = 0;
      if (node->ReadAttr(property.source, info.type, 0, &value, 1) != 1) {
        unread->push_back(property.source);
        continue;
      }
      consumed->push_back(property.source);
      bool keep = property.when == When::NotOne ? value != 1 : value != 0;
      if (keep)
        message->AddInt8(property.field, value);
    }
  }
}

// Whether the file already holds a packed structure that inflates to a
// message: then old attributes beside it are what an interrupted run left.
bool HasPackedStructure(BNode* node)
{
  std::vector<char> packed;
  if (!ReadWhole(node, kPackedAttribute, &packed) || packed.empty())
    return false;
  std::vector<char> flat(packed.size() * 4 + 256);
  for (;;) {
    uLongf size = flat.size();
    int result = uncompress(reinterpret_cast<Bytef*>(flat.data()), &size,
                            reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    if (result == Z_OK) {
      BMessage message;
      return message.Unflatten(flat.data(), (ssize_t)size) == B_OK;
    }
    if (result != Z_BUF_ERROR || flat.size() >= (256u << 20))
      return false;
    flat.resize(flat.size() * 2);
  }
}

void RemoveAll(BNode* node, const std::vector<const char*>& names)
{
  for (const char* name : names)
    node->RemoveAttr(name);
}

}  // namespace

bool converti_dossier(BNode* node, std::vector<std::string>* unread)
{
  node->RewindAttrs();
  std::vector<char> from;
  std::vector<char> reply;
  if (ReadWhole(node, "MAIL:from", &from) && ReadWhole(node, "MAIL:reply", &reply) &&
      TextOf(from) == TextOf(reply))
    node->RemoveAttr("MAIL:reply");

  BMessage message;
  std::vector<const char*> consumed;
  std::vector<const char*> kept;
  Gather(node, &message, &consumed, &kept);
  if (unread != nullptr)
    unread->assign(kept.begin(), kept.end());
  bool whole = kept.empty();
  if (consumed.empty() && message.IsEmpty())
    return whole;

  if (HasPackedStructure(node)) {
    // A run stopped after writing the new attribute: it already holds what
    // these old attributes said, even when what is left of them says
    // nothing (a zero flag, an empty text).
    RemoveAll(node, consumed);
    return whole;
  }
  if (message.IsEmpty())
    return whole;

  ssize_t flatSize = message.FlattenedSize();
  std::vector<char> flat(flatSize > 0 ? (size_t)flatSize : 0);
  if (flatSize <= 0 || message.Flatten(flat.data(), flatSize) != B_OK) {
    fprintf(stderr, "Parlec30_Converter: conversion failed: the structure could not be flattened\n");
    return whole;
  }
  // zlib's worst-case bound: data that do not shrink still fit.
  uLongf packedSize = compressBound((uLong)flat.size());
  std::vector<uint8> packed(packedSize, 0);
  if (compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(flat.data()),
               (uLong)flat.size()) != Z_OK) {
    fprintf(stderr, "Parlec30_Converter: conversion failed: the structure could not be compressed\n");
    return whole;
  }
  packed.resize(packedSize);

  ssize_t written = node->WriteAttr(kPackedAttribute, B_ANY_TYPE, 0, packed.data(), packed.size());
  std::vector<char> check;
  bool same = written == (ssize_t)packed.size() && ReadWhole(node, kPackedAttribute, &check) &&
              check.size() == packed.size() &&
              memcmp(check.data(), packed.data(), packed.size()) == 0;
  if (!same) {
    fprintf(stderr, "Parlec30_Converter: conversion failed: \"%s\" could not be written\n", kPackedAttribute);
    node->RemoveAttr(kPackedAttribute);
    return whole;
  }
  RemoveAll(node, consumed);
  return whole;
}

namespace {

// Tells on standard error and in the window's status that a file kept
// attributes the conversion could not read, and counts it.
void ReportKept(const BEntry& entry, const char* name, const std::vector<std::string>& unread)
{
  BPath path;
  std::string where = entry.GetPath(&path) == B_OK && path.Path() != nullptr ? ShownPath(path.Path()) : name;
  std::string names;
  for (const std::string& attribute : unread)
    names += (names.empty() ? "\"" : ", \"") + attribute + "\"";
  fprintf(stderr, "Parlec30_Converter: %s: kept %s, which could not be read\n", where.c_str(),
          names.c_str());
  files_kept++;
  last_file_kept = name;
  std::string status = "Kept what could not be read in " + std::string(name);
  show_status(status_texte, status.c_str());
}

}  // namespace

int64 conversion_estimate(int32 remaining, bigtime_t duration)
{
  if (remaining <= 0 || duration <= 0)
    return 0;
  return (int64)remaining * duration / 1000000;
}

void converti_dossier_mail(BDirectory folder, bool convert)
{
  if (folder.InitCheck() != B_OK)
    return;
  folder.Rewind();
  BEntry entry;
  for (;;) {
    status_t status = folder.GetNextEntry(&entry, false);
    if (status == B_ENTRY_NOT_FOUND)
      break;
    if (status != B_OK || entry.InitCheck() != B_OK)
      continue;
    if (entry.IsDirectory()) {
      converti_dossier_mail(BDirectory(&entry), convert);
      continue;
    }
    if (!convert) {
      off_t size = 0;
      entry.GetSize(&size);
      compteur_mail++;
      taille_mail += size;
      continue;
    }
    index_mail++;
    bigtime_t start = real_time_clock_usecs();
    show_progress(status_mail, (float)index_mail);
    char name[B_FILE_NAME_LENGTH];
    name[0] = '\0';
    entry.GetName(name);
    BNode node(&entry);
    std::vector<std::string> unread;
    if (node.InitCheck() != B_OK)
      fprintf(stderr, "Parlec30_Converter: %s cannot be opened\n", name);
    else if (!converti_dossier(&node, &unread))
      ReportKept(entry, name, unread);
    bigtime_t duration = real_time_clock_usecs() - start;
    duree_mail += duration;
    if (status_estimation != nullptr) {
      char text[64];
      snprintf(text, sizeof(text), "Conversion finished in %ld seconds",
               (long)conversion_estimate(compteur_mail - index_mail, duration));
      show_status(status_estimation, text);
    }
  }
}
