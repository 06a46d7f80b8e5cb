// The gallery's "Files and text" page.
#include "GalleryPages.h"

QVControl* MakeFilesAndTextPage()
{
  return nullptr;
}
