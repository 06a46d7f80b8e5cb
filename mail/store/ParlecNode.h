// ParlecNode: typed attributes of a file or folder, one attribute per value,
// stored as the value's bytes in the machine's order. A reader leaves the
// caller's value (its default) when the attribute is missing, and fills an
// attribute that exists but is empty with that default. Fonts take three
// attributes: family, style and size in whole points.
#ifndef PARLEC_NODE_H
#define PARLEC_NODE_H

#include <stddef.h>
#include <sys/types.h>

#include "CString.h"
#include "Font.h"
#include "GraphicsDefs.h"
#include "Node.h"
#include "Point.h"
#include "Rect.h"

class ParlecNode : public BNode {
public:
  ParlecNode() = default;
  explicit ParlecNode(BEntry* entry) : BNode(entry) {}
  ParlecNode(BDirectory* dir, const char* name) : BNode(dir, name) {}

  bool exists(const char* name) const;

  bool lire_attr(const char* name, BRect* value);
  bool lire_attr(const char* name, BPoint* value);
  bool lire_attr(const char* name, rgb_color* value);
  bool lire_attr(const char* name, uint32* value);
  bool lire_attr(const char* name, int32* value);
  bool lire_attr(const char* name, int16* value);
  bool lire_attr(const char* name, int8* value);
  bool lire_attr(const char* name, bool* value);
  // A text ends at the attribute's size or its first NUL.
  bool lire_attr(const char* name, String* value);
  // Into a buffer of `size` bytes; a longer text is cut to fit.
  bool lire_attr(const char* name, char* value, size_t size);
  // A missing size gives 11 points. Always true.
  bool lire_attr(const char* family_name, const char* style_name, const char* size_name,
                 BFont* font);

  // Each replaces the attribute; the result is the platform's (bytes written
  // or an error).
  ssize_t ecrire_attr(const char* name, BRect value);
  ssize_t ecrire_attr(const char* name, BPoint value);
  ssize_t ecrire_attr(const char* name, rgb_color value);
  ssize_t ecrire_attr(const char* name, const char* value);
  ssize_t ecrire_attr(const char* name, uint32 value);
  ssize_t ecrire_attr(const char* name, int32 value);
  ssize_t ecrire_attr(const char* name, int16 value);
  ssize_t ecrire_attr(const char* name, int8 value);
  ssize_t ecrire_attr(const char* name, bool value);
  ssize_t ecrire_attr(const char* family_name, const char* style_name, const char* size_name,
                      const BFont* font);

private:
  // Reads up to `size` bytes over `value`; an empty attribute is written
  // from `value`.
  bool ReadValue(const char* name, type_code type, void* value, size_t size);
  ssize_t Replace(const char* name, type_code type, const void* value, size_t size);
  // The whole text of an attribute; false when it is missing.
  bool ReadText(const char* name, std::string* text, ssize_t* read);
};

#endif
