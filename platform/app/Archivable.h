// BArchivable: an object that writes itself into a message and is rebuilt
// from one. An archive names its class under "class"; instantiate_object
// rebuilds only the classes that registered a maker, so that an archive
// from outside (a drop, the clipboard) can never name an arbitrary class.
#ifndef PLATFORM_ARCHIVABLE_H
#define PLATFORM_ARCHIVABLE_H

#include "SupportDefs.h"

class BMessage;
class BArchivable;

typedef BArchivable* (*instantiation_func)(BMessage* archive);

class BArchivable {
public:
  BArchivable();
  explicit BArchivable(BMessage* archive);
  virtual ~BArchivable();

  // Derived classes add "class" with their name and then their items.
  virtual status_t Archive(BMessage* into, bool deep = true) const;
  // The base class is not made from archives: always null.
  static BArchivable* Instantiate(BMessage* archive);
};

// Makes `func` the maker of archives whose "class" is `className`; the
// classes of this layer that can be archived register themselves.
status_t register_instantiation_func(const char* className, instantiation_func func);

// The object the archive describes, built by its class's maker; null when
// the archive names no class, a class without a maker, or when the maker
// refuses the archive.
BArchivable* instantiate_object(BMessage* archive);

// Whether the archive's "class" is `className`.
bool validate_instantiation(BMessage* archive, const char* className);

#endif
