// BEntryList has nothing of its own but its virtual destructor.
#include "EntryList.h"

BEntryList::BEntryList() = default;
BEntryList::~BEntryList() = default;
