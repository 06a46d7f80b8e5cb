// The gallery's "Native" page.
#include "GalleryPages.h"

QVControl* MakeNativePage()
{
  return nullptr;
}
