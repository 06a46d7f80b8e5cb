// Moving person files between address books, and emptying the folder of a
// book that is being deleted (its person files deleted, or moved into the
// people folder). The walks keep the contact index in step; the single move
// leaves the index to its caller.
#ifndef PARLEC_ADDRESS_MOVES_H
#define PARLEC_ADDRESS_MOVES_H

#include "Directory.h"
#include "Entry.h"

// Moves `entry` into `folder` under a free name (Anna, Anna_2, ...), sets
// `moved` to its new reference and answers true; false when the move
// failed for another reason than a taken name (the file stays where it was).
bool deplace_adresse_unique(BEntry* entry, BDirectory* folder, entry_ref* moved);
// Deletes the person files below `folder` (dropping them from the index) and
// its sub-folders; links are left in place, and so is a folder that still
// holds something.
void efface_adresse_unique_recursif(BDirectory folder);
// Moves the person files below `folder` into `target` (the people folder),
// re-indexed in "Main Address Book", and deletes the emptied sub-folders.
void deplace_efface_adresse_unique_recursif_main(BDirectory folder, BDirectory* target);

#endif
