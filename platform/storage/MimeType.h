// BMimeType: a MIME type string ("supertype" or "supertype/subtype") checked
// for its form. The layer keeps no MIME database, so a type is valid when its
// text is well formed.
#ifndef PLATFORM_MIME_TYPE_H
#define PLATFORM_MIME_TYPE_H

#include "StorageDefs.h"
#include "SupportDefs.h"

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

private:
  char fType[B_MIME_TYPE_LENGTH];
  status_t fStatus;
};

#endif
