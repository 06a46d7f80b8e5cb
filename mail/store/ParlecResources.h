// The mail client's own pictures, compiled into the program as 'CLRB' data
// (zlib-packed Targa files) while the platform has no resources in program
// files. Looked up by resource id.
#ifndef PARLEC_RESOURCES_H
#define PARLEC_RESOURCES_H

#include <stddef.h>

struct parlec_resource {
  int id;
  const char* name;
  const unsigned char* data;
  size_t size;
};

extern const parlec_resource kParlecResources[];
extern const size_t kParlecResourceCount;

// The packed bytes of resource `id`, or null.
const parlec_resource* parlec_find_resource(long id);

#endif
