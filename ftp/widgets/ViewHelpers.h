// Small chores the FTP client's views share: emptying a list together with
// its rows, redrawing a view from any thread, and the history menus of the
// status lines.
#ifndef DROVI_VIEW_HELPERS_H
#define DROVI_VIEW_HELPERS_H

#include "SupportDefs.h"

class BListView;
class BMenu;
class BView;

// Empties the list and deletes the rows it held (the list itself never
// deletes its items). Nothing for a null list. The caller holds the lock of
// the list's window when it has one.
void DeleteAllRows(BListView* list);

// Invalidates the view under its window's lock, when it is in a window.
void InvalidateLocked(BView* view);

// Adds label to menu as an item sending `what` with the label in the string
// field `field`, unless an item of that label is there already. Takes
// ownership of label (from malloc or strdup) and frees it; nothing for a
// null label.
void AddUniqueMenuEntry(BMenu* menu, char* label, uint32 what, const char* field);

#endif
