// The gallery's "Text entries" page.
#include "GalleryPages.h"

QVControl* MakeTextEntryPage()
{
  return nullptr;
}
