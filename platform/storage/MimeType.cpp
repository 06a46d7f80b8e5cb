// BMimeType: the form check of a MIME type string, and the layer's type
// database: one flattened message per type under the settings folder.
#include "MimeType.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FindDirectory.h"
#include "Message.h"
#include "private/DesktopEntries.h"
#include "Path.h"
#include "TrackerIcons.h"

namespace {

// The first test also refuses the terminating zero, which strchr would otherwise find at the end
// of its list. Bytes above 127 fail either way: as negative values where char is signed, by the
// second test where it is not.
bool is_token_char(char c) {
  if (c <= ' ' || c >= 127) return false;
  return std::strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

}  // namespace

BMimeType::BMimeType() : fStatus(B_NO_INIT) { fType[0] = '\0'; }

// A refused string leaves B_BAD_VALUE, so InitCheck can tell it from an object never given a type,
// which has B_NO_INIT.
BMimeType::BMimeType(const char* type) : fStatus(B_NO_INIT) {
  fType[0] = '\0';
  SetTo(type);
}

BMimeType::~BMimeType() {}

// Takes a supertype alone ("image") or a full type ("image/png"). "/png" and "image/" fail for an
// empty part, and "a/b/c" fails because a slash is no token character.
bool BMimeType::IsValid(const char* type) {
  if (type == nullptr) return false;
  size_t length = std::strlen(type);
  if (length == 0 || length >= B_MIME_TYPE_LENGTH) return false;
  const char* slash = std::strchr(type, '/');
  // For "image/png" this is 5; without a slash the whole string is the supertype.
  size_t superLength = slash != nullptr ? size_t(slash - type) : length;
  if (superLength == 0) return false;
  for (size_t i = 0; i < superLength; i++)
    if (!is_token_char(type[i])) return false;
  if (slash == nullptr) return true;
  const char* sub = slash + 1;
  if (*sub == '\0') return false;
  for (; *sub != '\0'; sub++)
    if (!is_token_char(*sub)) return false;
  return true;
}

// The former type is dropped first, so a refused string leaves the object without a type instead
// of keeping the old one.
status_t BMimeType::SetTo(const char* type) {
  Unset();
  if (!IsValid(type)) {
    fStatus = B_BAD_VALUE;
    return fStatus;
  }
  // The copy has no bound of its own and relies on IsValid having refused anything of
  // B_MIME_TYPE_LENGTH bytes or more.
  std::strcpy(fType, type);
  fStatus = B_OK;
  return fStatus;
}

void BMimeType::Unset() {
  fType[0] = '\0';
  fStatus = B_NO_INIT;
}

status_t BMimeType::InitCheck() const { return fStatus; }

bool BMimeType::IsValid() const { return fStatus == B_OK; }

// The methods below hand this null on for an object without a valid type, and ReadEntry and
// UpdateEntry turn it into B_BAD_VALUE.
const char* BMimeType::Type() const { return fStatus == B_OK ? fType : nullptr; }

// --- the type database -------------------------------------------------------

namespace {

const char kDatabaseFolder[] = "mime_db";
const char kSuperFile[] = "_super";
const char kShortField[] = "short description";
const char kLongField[] = "long description";
const char kExtensionsField[] = "extensions";
const char kPreferredField[] = "preferred app";

const char* IconField(icon_size which) { return which == B_MINI_ICON ? "mini icon" : "large icon"; }

// The entry's file for a valid type: "mime_db/super/sub" in lower case, or
// "mime_db/super/_super" for a supertype (`create` makes the settings folder
// when missing; a lookup leaves it). A part "." or ".." would leave the
// database folder and is refused.
bool EntryPath(const char* type, std::string* folder, std::string* file, bool create)
{
  std::string lower(type);
  // File names may be case-sensitive while types are not: "Image/PNG" and "image/png" must reach
  // the same file, mime_db/image/png.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const size_t slash = lower.find('/');
  // Without a slash, find gives npos and substr takes the whole string.
  const std::string super = lower.substr(0, slash);
  const std::string sub = slash == std::string::npos ? kSuperFile : lower.substr(slash + 1);
  // The dot is a token character, so IsValid lets "image/.." through and it has to be caught here.
  for (const std::string& part : {super, sub})
    if (part == "." || part == "..") return false;
  BPath settings;
  if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, create) != B_OK) return false;
  *folder = std::string(settings.Path()) + "/" + kDatabaseFolder + "/" + super;
  *file = *folder + "/" + sub;
  return true;
}

// A missing file and one that does not unflatten both answer B_ENTRY_NOT_FOUND, so callers treat a
// damaged entry as a type not installed.
status_t ReadEntry(const char* type, BMessage* entry)
{
  std::string folder, path;
  // Looking a type up creates no folder.
  if (type == nullptr || !EntryPath(type, &folder, &path, false)) return B_BAD_VALUE;
  BFile file(path.c_str(), B_READ_ONLY);
  if (file.InitCheck() != B_OK) return B_ENTRY_NOT_FOUND;
  return entry->Unflatten(&file) == B_OK ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t WriteEntry(const char* type, const BMessage& entry)
{
  std::string folder, path;
  if (type == nullptr || !EntryPath(type, &folder, &path, true)) return B_BAD_VALUE;
  // The result is not looked at: if the folder could not be made, opening the file below fails and
  // its error is returned.
  create_directory(folder.c_str(), 0755);
  // Erasing matters when the new message is shorter than the old one, whose tail would otherwise
  // stay in the file.
  BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
  if (file.InitCheck() != B_OK) return file.InitCheck();
  return entry.Flatten(&file);
}

// Reads the entry (a fresh one when the type is not installed), lets
// `change` edit it and writes it back.
template <class Change>
status_t UpdateEntry(const char* type, Change change)
{
  if (type == nullptr) return B_BAD_VALUE;
  BMessage entry;
  // A failed Unflatten may have filled part of the message, so it is emptied before being edited.
  if (ReadEntry(type, &entry) != B_OK) entry.MakeEmpty();
  change(&entry);
  // The whole message goes back, which keeps the fields `change` did not touch. Writing also
  // creates the entry, so setting any field, or even removing one, installs a type that was not.
  return WriteEntry(type, entry);
}

status_t SetDescription(const char* type, const char* field, const char* text)
{
  if (text == nullptr) return B_BAD_VALUE;
  // Cut so that the text and its terminator fit the B_MIME_TYPE_LENGTH bytes that GetDescription
  // fills.
  const std::string cut(text, strnlen(text, B_MIME_TYPE_LENGTH - 1));
  return UpdateEntry(type, [&](BMessage* entry) {
    // AddString appends to the values a name already has, and FindString without an index gives
    // the first, so the old text would keep being returned if it stayed.
    entry->RemoveName(field);
    entry->AddString(field, cut.c_str());
  });
}

// `text` must have room for B_MIME_TYPE_LENGTH bytes however short the stored string is, since
// strncpy pads with zeros. On an error it is left untouched.
status_t GetDescription(const char* type, const char* field, char* text)
{
  if (type == nullptr || text == nullptr) return B_BAD_VALUE;
  BMessage entry;
  status_t status = ReadEntry(type, &entry);
  if (status != B_OK) return status;
  const char* stored = nullptr;
  if (entry.FindString(field, &stored) != B_OK) return B_ENTRY_NOT_FOUND;
  std::strncpy(text, stored, B_MIME_TYPE_LENGTH - 1);
  text[B_MIME_TYPE_LENGTH - 1] = '\0';
  return B_OK;
}

// The system's types of programs and of files of no known kind.
const char kProgramType[] = "application/x-be-executable";
const char kPlainFileType[] = "application/octet-stream";

bool IconFits(const BBitmap* icon, icon_size which)
{
  // A BRect's width is one less than its count of pixels: a 32-pixel icon has bounds 0 to 31, so
  // 31 + 1 is compared with B_LARGE_ICON, which is 32. The icon must not be null.
  const BRect bounds = icon->Bounds();
  return icon->ColorSpace() == B_CMAP8 && bounds.IntegerWidth() + 1 == int32(which) &&
         bounds.IntegerHeight() + 1 == int32(which);
}

}  // namespace

bool BMimeType::IsInstalled() const
{
  BMessage entry;
  return ReadEntry(Type(), &entry) == B_OK;
}

status_t BMimeType::Install()
{
  if (Type() == nullptr) return B_BAD_VALUE;
  if (IsInstalled()) return B_FILE_EXISTS;
  // An empty message is enough, as IsInstalled only asks whether the entry can be read.
  return WriteEntry(Type(), BMessage());
}

// Removes one file only: deleting "image" removes mime_db/image/_super and leaves the entries of
// its subtypes in place.
status_t BMimeType::Delete()
{
  std::string folder, path;
  if (Type() == nullptr || !EntryPath(Type(), &folder, &path, false)) return B_BAD_VALUE;
  BEntry entry(path.c_str());
  if (!entry.Exists()) return B_ENTRY_NOT_FOUND;
  return entry.Remove();
}

status_t BMimeType::SetShortDescription(const char* description)
{
  return SetDescription(Type(), kShortField, description);
}

status_t BMimeType::SetLongDescription(const char* description)
{
  return SetDescription(Type(), kLongField, description);
}

status_t BMimeType::GetShortDescription(char* description) const
{
  return GetDescription(Type(), kShortField, description);
}

status_t BMimeType::GetLongDescription(char* description) const
{
  return GetDescription(Type(), kLongField, description);
}

// A null icon removes the stored one. Only the raw bits are kept, without size or colour space, so
// IconFits has to hold both here and in GetIcon.
status_t BMimeType::SetIcon(const BBitmap* icon, icon_size which)
{
  if (icon != nullptr && !IconFits(icon, which)) return B_BAD_VALUE;
  return UpdateEntry(Type(), [&](BMessage* entry) {
    entry->RemoveName(IconField(which));
    if (icon != nullptr)
      entry->AddData(IconField(which), B_RAW_TYPE, icon->Bits(), icon->BitsLength());
  });
}

// A stored icon comes first, then the system's pictures for the two types below, then an error.
status_t BMimeType::GetIcon(BBitmap* icon, icon_size which) const
{
  if (icon == nullptr || !IconFits(icon, which)) return B_BAD_VALUE;
  BMessage entry;
  status_t status = ReadEntry(Type(), &entry);
  const void* data = nullptr;
  ssize_t size = 0;
  // Data of another length counts as no icon, since the copy below would otherwise run past one of
  // the two buffers or fill the bitmap in part.
  if (status == B_OK && entry.FindData(IconField(which), B_RAW_TYPE, &data, &size) == B_OK &&
      size == icon->BitsLength()) {
    std::memcpy(icon->Bits(), data, size_t(size));
    return B_OK;
  }
  // The system's own types of programs and of plain files come with their
  // pictures, as if installed with the system, unless one was set for them:
  // a program that falls back on them never draws an empty picture.
  if (Type() != nullptr && strcasecmp(Type(), kProgramType) == 0)
    return GetBeApplicationIcon(which == B_LARGE_ICON ? icon : nullptr,
                                which == B_MINI_ICON ? icon : nullptr);
  if (Type() != nullptr && strcasecmp(Type(), kPlainFileType) == 0)
    return GetGenericFileIcon(which == B_LARGE_ICON ? icon : nullptr,
                              which == B_MINI_ICON ? icon : nullptr);
  // The entry may have been read and merely lack the icon; B_OK must not be returned then, as the
  // bitmap was not filled.
  return status != B_OK ? status : B_ENTRY_NOT_FOUND;
}

namespace {

const char kHintField[] = "app hint";

// Gives, for instance, "mini icon for text/plain" for "Text/Plain". The lower case lets
// SetIconForType and GetIconForType meet on one field however the type was written.
std::string IconForTypeField(const char* type, icon_size which)
{
  std::string lower(type);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return std::string(IconField(which)) + " for " + lower;
}

}  // namespace

// Stored extensions win over the built-in ones. The built-in ones also answer for an installed
// entry without extensions, so storing an empty list for image/png brings "png" back. `extensions`
// is emptied only once there is an answer.
status_t BMimeType::GetFileExtensions(BMessage* extensions) const
{
  if (extensions == nullptr || Type() == nullptr) return B_BAD_VALUE;
  BMessage entry;
  status_t status = ReadEntry(Type(), &entry);
  const char* extension = nullptr;
  if (status != B_OK || entry.FindString(kExtensionsField, &extension) != B_OK) {
    // The image types the built-in translators write are known from the
    // start, as if installed with them.
    static const char* const kBuiltIn[][2] = {{"image/png", "png"}, {"image/jpeg", "jpg"},
                                              {"image/x-targa", "tga"}, {"image/bmp", "bmp"}};
    for (const auto& known : kBuiltIn) {
      if (strcasecmp(known[0], Type()) != 0) continue;
      extensions->MakeEmpty();
      extensions->AddString(kExtensionsField, known[1]);
      return B_OK;
    }
    return status != B_OK ? status : B_ENTRY_NOT_FOUND;
  }
  extensions->MakeEmpty();
  for (int32 i = 0; entry.FindString(kExtensionsField, i, &extension) == B_OK; i++)
    extensions->AddString(kExtensionsField, extension);
  return B_OK;
}

// Only the strings under the extensions field are taken from the message. A message without them
// clears the list, while a null pointer is an error, not a removal as in SetIcon.
status_t BMimeType::SetFileExtensions(const BMessage* extensions)
{
  if (extensions == nullptr) return B_BAD_VALUE;
  return UpdateEntry(Type(), [&](BMessage* entry) {
    entry->RemoveName(kExtensionsField);
    const char* extension = nullptr;
    for (int32 i = 0; extensions->FindString(kExtensionsField, i, &extension) == B_OK; i++)
      entry->AddString(kExtensionsField, extension);
  });
}

// The signature is copied by GetDescription, so the buffer needs B_MIME_TYPE_LENGTH bytes.
status_t BMimeType::GetPreferredApp(char* signature, app_verb verb) const
{
  if (signature == nullptr || verb != B_OPEN) return B_BAD_VALUE;
  return GetDescription(Type(), kPreferredField, signature);
}

status_t BMimeType::SetPreferredApp(const char* signature, app_verb verb)
{
  // A signature has the form of a MIME type, and the check also keeps it short enough for
  // GetPreferredApp to return it whole. Null removes the preference.
  if (verb != B_OPEN || (signature != nullptr && !IsValid(signature))) return B_BAD_VALUE;
  return UpdateEntry(Type(), [&](BMessage* entry) {
    entry->RemoveName(kPreferredField);
    if (signature != nullptr) entry->AddString(kPreferredField, signature);
  });
}

status_t BMimeType::SetAppHint(const entry_ref* ref)
{
  std::string path;
  if (ref != nullptr) {
    // The hint is stored as a path, from which GetAppHint makes a new entry_ref at each call.
    BPath at(ref);
    if (at.InitCheck() != B_OK) return B_BAD_VALUE;
    path = at.Path();
  }
  return UpdateEntry(Type(), [&](BMessage* entry) {
    entry->RemoveName(kHintField);
    if (ref != nullptr) entry->AddString(kHintField, path.c_str());
  });
}

// The desktop entries are asked only when no hint is stored. A stored hint whose file is gone
// answers B_ENTRY_NOT_FOUND without asking them.
status_t BMimeType::GetAppHint(entry_ref* ref) const
{
  if (ref == nullptr) return B_BAD_VALUE;
  BMessage entry;
  const char* path = nullptr;
  if (ReadEntry(Type(), &entry) != B_OK || entry.FindString(kHintField, &path) != B_OK
      || path == nullptr)
    return desktop_entries::AppHint(Type(), ref);
  BEntry file(path);
  if (!file.Exists()) return B_ENTRY_NOT_FOUND;
  return get_ref_for_path(path, ref);
}

status_t BMimeType::SetIconForType(const char* type, const BBitmap* icon, icon_size which)
{
  if (type == nullptr || !IsValid(type)) return B_BAD_VALUE;
  if (icon != nullptr && !IconFits(icon, which)) return B_BAD_VALUE;
  const std::string field = IconForTypeField(type, which);
  // The entry changed is that of this object's type; `type` only chooses the field in it, so one
  // entry can hold icons for many types.
  return UpdateEntry(Type(), [&](BMessage* entry) {
    entry->RemoveName(field.c_str());
    if (icon != nullptr) entry->AddData(field.c_str(), B_RAW_TYPE, icon->Bits(), icon->BitsLength());
  });
}

// Unlike GetIcon, this has no system pictures to fall back on: what was not stored is
// B_ENTRY_NOT_FOUND.
status_t BMimeType::GetIconForType(const char* type, BBitmap* icon, icon_size which) const
{
  if (type == nullptr || !IsValid(type) || icon == nullptr || !IconFits(icon, which))
    return B_BAD_VALUE;
  BMessage entry;
  status_t status = ReadEntry(Type(), &entry);
  if (status != B_OK) return status;
  const void* data = nullptr;
  ssize_t size = 0;
  if (entry.FindData(IconForTypeField(type, which).c_str(), B_RAW_TYPE, &data, &size) != B_OK ||
      size != icon->BitsLength())
    return B_ENTRY_NOT_FOUND;
  std::memcpy(icon->Bits(), data, size_t(size));
  return B_OK;
}
