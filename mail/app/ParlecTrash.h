// Emptying Deleted Mail: the decision and question in the caller's thread,
// the deleting in a thread of its own behind a wait window, and the removal
// of a folder's entries that keeps the folder tree, the summaries, the
// unread counts and the database of fetched messages in step.
#ifndef PARLEC_TRASH_H
#define PARLEC_TRASH_H

#include "Directory.h"
#include "OS.h"

// Decides whether to empty Deleted Mail, asks at quit (when the
// preferences say so), moves old sent mail in first at quit and starts the
// emptying thread; true when the thread was started. `cancelled` is set
// only when the user chose "Cancel". A request while an emptying runs is
// refused (false).
bool parlec_vider_poubelle(bool quitting, bool* cancelled);

// The emptying thread; its argument is a heap-allocated bool (true at
// quit) that it owns.
int32 thread_vider_poubelle(void* quitting);

// Removes every entry of the folder: sub-folders first emptied and taken
// out of the folder tree, links removed without being followed, messages
// forgotten by their folder's summary and the database of fetched mail.
void efface_dossier(BDirectory folder, bool quitting);

// Waits for an emptying started by the command, which works on the main
// window: a quit calls it before it closes the windows. An emptying started
// by the quit itself goes on while the windows close.
void parlec_attendre_vidage_commande();

// The last emptying thread, -1 when none was started; the application's
// destructor waits for it.
extern thread_id thread_vider_poubelle_id;

#endif
