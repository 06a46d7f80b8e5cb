// Start and end of the address book model within the program: the tree of
// books, the favourites and the contact index, made in that order and
// filled from the people folder, and destroyed in the reverse order (the
// tree last, writing the books' default flags). Starting also hands the
// favourites to the shared menus; stopping gives the menus back what they
// had.
#ifndef PARLEC_ADDRESS_BOOK_START_H
#define PARLEC_ADDRESS_BOOK_START_H

#include "Entry.h"

void parlec_addressbook_start();
void parlec_addressbook_stop();
// Adds the person file `ref` to the index, in `book`, once started.
void parlec_addressbook_add(const entry_ref& ref, const char* book);

#endif
