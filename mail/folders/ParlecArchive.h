// ParlecArchive: moves and copies message files between mail folders and
// keeps the folders' unread counts and the message lists in step (one
// global instance, archiveur). Also the column layouts that lists keep as
// attributes of the folder they show.
#ifndef PARLEC_ARCHIVE_H
#define PARLEC_ARCHIVE_H

#include "Entry.h"
#include "ParlecService.h"
#include "SupportDefs.h"

class BMessage;
class ParlecNode;

// Adjusts the unread count of the message's folder: delta 1 counts a new
// message (status 1) once more; any other non-zero delta counts a new or
// read message once less, never below 0. The unread marks of the folder's
// branch follow; when the count changed and `redraw` is set, the redraw
// hook shows the marked folder rows again.
void update_dossier(entry_ref* ref, int32 delta, bool redraw);
// Redraws the marked rows of the main window's folder tree; the program
// installs it at its start (unset, it is a missing service).
extern ParlecService<void()> update_dossier_redraw;

// How the windows hear that a message file left (-1) or reached (1) its
// folder: the program installs it at its start, tests their own (unset, it
// is a missing service).
extern ParlecService<void(const entry_ref& ref, int32 etat)> maj_fenetre_mail;

class ParlecArchive {
public:
  // Moves the message into folder (a path below the mail folder; one the
  // folder tree does not know means "in"). Answers its new location, owned
  // by the caller, or null when nothing moved (already there, unreadable,
  // or a destination that cannot be opened: then no count or row changes).
  entry_ref* archive_vers(entry_ref ref, const char* folder, bool remove_row, bool add_row,
                          BMessage* batch, bool redraw, bool reception);
  // Copies the message, attributes included, into folder under a free
  // name from its subject; its own folder is allowed.
  entry_ref* copie_vers(entry_ref ref, const char* folder, bool remove_row, bool add_row,
                        BMessage* batch, bool redraw, bool reception);
};

extern ParlecArchive archiveur;

struct ParlecColonneInfo {
  ParlecColonneInfo() = default;
  void PrintToStream() const;

  int16 largeur = 180;
  int8 cacher = 0;
  int8 id = -1;
};

// The layout of column position n as attributes of a folder's node.
void ecrire_info_dossier(ParlecNode* node, int32 n, ParlecColonneInfo info);
// Every field -1 first; a missing attribute leaves -1. True when the
// column's id was read.
bool lire_info_dossier(ParlecNode* node, int32 n, ParlecColonneInfo* info);

#endif
