// How the program opens viewers and composers, which the windows layer
// installs (unset, opening one says that it is missing), and the message
// list's openers that the start-up gives the lists.
#ifndef PARLEC_MESSAGE_OPENERS_H
#define PARLEC_MESSAGE_OPENERS_H

#include "Entry.h"
#include "SupportDefs.h"

class BWindow;

// Opens a viewer on a message file: the viewer's library installs it; unset,
// it says the viewer is missing.
extern void (*parlec_start_viewer)(const entry_ref& ref);
// Set by the viewer window's library: the opener of a viewer that walks a
// message list.
class ParlecMultiList;
extern void (*parlec_viewer_with_list)(const entry_ref& ref, ParlecMultiList* list);

// Set by the composer's library: the opener of a composer. Unset, opening
// a composer says it is missing and opens none.
struct ParlecComposerRequest;
extern BWindow* (*parlec_writer_open)(const ParlecComposerRequest& request);
// Opens a composer of `kind` on the message file `file`, or a new message
// without one; null when no composer could open.
BWindow* parlec_open_writer(int8 kind, const entry_ref* file);

// Gives the message list's commands the viewer, composer and filter editor
// windows and the IMAP session or newsgroup row of the folder shown.
void parlec_install_list_openers();

#endif
