// Add-on images: loadable modules opened by path at run time, their exported
// symbols looked up by name, and their release. Over the system's dynamic
// loader; paths are virtual paths of the storage kit.
#ifndef PLATFORM_IMAGE_H
#define PLATFORM_IMAGE_H

#include "SupportDefs.h"

typedef int32 image_id;

// Kinds of symbol for get_image_symbol.
enum {
  B_SYMBOL_TYPE_DATA = 0x1,
  B_SYMBOL_TYPE_TEXT = 0x2,
  B_SYMBOL_TYPE_ANY = 0x5
};

// Opens the module at `path` with every symbol bound at once, so a module
// that needs a symbol nobody provides is refused here and not at its first
// call. Answers the image's id (above 0), or a negative status: B_BAD_VALUE
// for no path, B_ENTRY_NOT_FOUND for a missing file, B_NOT_AN_EXECUTABLE when
// the loader refuses it. load_add_on_error() then tells why.
image_id load_add_on(const char* path);

// Closes an image that load_add_on opened; B_BAD_IMAGE_ID for an unknown id.
status_t unload_add_on(image_id image);

// Looks up the exported symbol `name` of the image; B_BAD_IMAGE_ID for an
// unknown id, B_BAD_VALUE for a null name or result, B_MISSING_SYMBOL when
// the image does not export it (load_add_on_error() then tells why).
status_t get_image_symbol(image_id image, const char* name, int32 symbolType,
  void** symbolLocation);

// The reason the calling thread's last failed load_add_on or
// get_image_symbol gave (the loader's own words); empty when none failed.
const char* load_add_on_error();

#endif
