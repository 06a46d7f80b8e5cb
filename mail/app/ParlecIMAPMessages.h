// The message commands of an IMAP folder's list, acted on the server (see
// ParlecIMAPMessages.cpp).
#ifndef PARLEC_IMAP_MESSAGES_H
#define PARLEC_IMAP_MESSAGES_H

#include <vector>

#include "Entry.h"
#include "SupportDefs.h"

class BMessage;
class ParlecArchivesList;
class ParlecIMAPListItem;
class ParlecMultiList;
class ParlecStringItemIMAPFolder;

// A message of an IMAP folder's list: its unique id in the mailbox, the
// mirror file its row shows and its status.
struct ParlecIMAPMessage {
  uint32 uid = 0;
  entry_ref ref;
  int32 status = 0;
};

// Delete ('dmai'), File ('fiai') and Copy ('coai', into the local folder
// `destination`) of the selected messages of the IMAP folder the list
// shows; false when the list shows no IMAP folder or the code is another.
bool parlec_imap_messages(ParlecMultiList* list, uint32 code, const char* destination);
// The selected messages dropped on another folder of the same account:
// copied there, or moved. False when the list shows no IMAP folder.
bool parlec_imap_drop(ParlecArchivesList* list, ParlecStringItemIMAPFolder* target, bool copy);
// What File and Copy do for each message of the mailbox selected on the
// account's session: the whole message into a new file of the local
// folder `destination` (its path under the mail folder), named by its
// subject once whole; the folder's count follows, and each copy is added
// to `notice` for the windows. Answers the unique ids of those copied; a
// message that could not be copied is written to the log.
std::vector<uint32> parlec_imap_copy_to_local(ParlecIMAPListItem* account,
                                              const std::vector<ParlecIMAPMessage>& messages,
                                              const char* destination, BMessage* notice);
// Removes the copies a kill left unfinished anywhere under the mail folder
// (the hidden files parlec_imap_copy_to_local writes a message into until
// it is whole). Run at the start, before any copy of this run can begin;
// answers how many were removed.
int32 parlec_imap_remove_unfinished_copies();

#endif
