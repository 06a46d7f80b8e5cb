// What the gallery's "Lists" page tells the programs that check it.
#ifndef TESSALINE_GALLERY_LISTS_PAGE_H
#define TESSALINE_GALLERY_LISTS_PAGE_H

#include "SupportDefs.h"

class QVListView;

// Counts the rows of the page's big tree, every chain of it walked, when
// each chain is in the order of the list's sort column (its compare and
// direction); -1 when some chain is not, or `list` has no sort column.
int32 GalleryTreeRowsInOrder(QVListView* list);

#endif
