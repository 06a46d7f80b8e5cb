// BMimeType: a MIME type string ("supertype" or "supertype/subtype") checked
// for its form, and the type's entry in the layer's own type database (its
// descriptions, icons, file extensions and preferred program), kept as one
// file per type under the user's settings folder ("mime_db/supertype/subtype",
// lower case).
#ifndef PLATFORM_MIME_TYPE_H
#define PLATFORM_MIME_TYPE_H

#include "NodeInfo.h"
#include "StorageDefs.h"
#include "SupportDefs.h"
#include "Message.h"

// The verbs of a type's preferred application; only opening exists.
enum app_verb { B_OPEN = 0 };

class BBitmap;
class BMessage;
struct entry_ref;

class BMimeType {
public:
  BMimeType();
  explicit BMimeType(const char* type);
  virtual ~BMimeType();

  // B_BAD_VALUE (and no type) for a null, empty, too long or malformed text:
  // the supertype and the optional subtype are made of printable ASCII
  // characters other than spaces and the separators of RFC 2045, and the
  // type ends with its terminator within B_MIME_TYPE_LENGTH bytes.
  status_t SetTo(const char* type);
  void Unset();
  status_t InitCheck() const;

  bool IsValid() const;
  // The type as set, or null.
  const char* Type() const;

  static bool IsValid(const char* type);

  // The type database. Each needs a valid type (B_BAD_VALUE otherwise).
  // Install adds an empty entry (B_FILE_EXISTS when there is one already);
  // the setters install the type when it is missing. Descriptions hold at
  // most B_MIME_TYPE_LENGTH - 1 bytes and are cut there.
  bool IsInstalled() const;
  status_t Install();
  status_t Delete();
  // The file extensions of the type: a string array "extensions" in
  // `extensions` (emptied first). Get gives B_ENTRY_NOT_FOUND when the type
  // or its list is missing; Set replaces the list with the message's
  // strings (without them it removes the list) and installs the type.
  status_t GetFileExtensions(BMessage* extensions) const;
  status_t SetFileExtensions(const BMessage* extensions);
  // The signature of the program preferred for opening files of the type,
  // copied into a buffer of B_MIME_TYPE_LENGTH bytes; B_ENTRY_NOT_FOUND when
  // there is none. Set takes a valid signature, or null to remove it.
  status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
  status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);
  status_t SetShortDescription(const char* description);
  status_t SetLongDescription(const char* description);
  // Copies into a buffer of B_MIME_TYPE_LENGTH bytes; B_ENTRY_NOT_FOUND
  // when the type or its description is missing.
  status_t GetShortDescription(char* description) const;
  status_t GetLongDescription(char* description) const;
  // Icons are B_CMAP8 squares of the size's side (B_BAD_VALUE otherwise);
  // a null icon removes the type's icon of that size.
  status_t SetIcon(const BBitmap* icon, icon_size which);
  status_t GetIcon(BBitmap* icon, icon_size which) const;
  // The file of an application type: the one set here (kept as its path),
  // else the desktop entry whose id is the type (see GetSupportingApps);
  // B_ENTRY_NOT_FOUND without either or when the file is gone. A null
  // reference removes the one set here.
  status_t SetAppHint(const entry_ref* ref);
  status_t GetAppHint(entry_ref* ref) const;
  // The icon an application type gives files of another type (B_CMAP8
  // squares as for SetIcon); a null icon removes it.
  status_t SetIconForType(const char* type, const BBitmap* icon, icon_size which);
  status_t GetIconForType(const char* type, BBitmap* icon, icon_size which) const;

  // The desktop's side (MimeTypeApps.cpp). GetInstalledTypes adds to the
  // string field "types" every type of the layer's database (each supertype
  // before its types) and then those of the system's shared MIME database,
  // each once whatever its case. GetSupportingApps adds to "applications"
  // the signatures of the desktop's application entries that list this
  // type; an entry's signature is its id ("org.example.Viewer.desktop").
  static status_t GetInstalledTypes(BMessage* types);
  status_t GetSupportingApps(BMessage* signatures) const;

private:
  char fType[B_MIME_TYPE_LENGTH];
  status_t fStatus;
};

#endif
