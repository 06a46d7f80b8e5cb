// The gallery's "Buttons" page.
#include "GalleryPages.h"

QVControl* MakeButtonsPage()
{
  return nullptr;
}
