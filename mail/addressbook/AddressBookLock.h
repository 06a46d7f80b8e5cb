// The one lock of the address book model. The contact index, the
// favourites and the tree of books are changed from window threads and from
// the filter and import loopers: every operation of the three takes this
// lock. A caller that uses records or positions handed out by a search
// holds it from the search to the end of that use (or copies what it needs
// before letting go); the lock is recursive, so the operations it calls
// meanwhile take it again. The start-up walk reads the person files inside
// an attribute batch taken under this lock: code that runs a batch of its
// own takes this lock before the batch, never inside it.
#ifndef PARLEC_ADDRESS_BOOK_LOCK_H
#define PARLEC_ADDRESS_BOOK_LOCK_H

#include <mutex>

std::recursive_mutex& parlec_addressbook_lock();

using ParlecAddressBookLocker = std::lock_guard<std::recursive_mutex>;

#endif
