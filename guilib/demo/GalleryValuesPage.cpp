// The gallery's "Values" page.
#include "GalleryPages.h"

QVControl* MakeValuesPage()
{
  return nullptr;
}
