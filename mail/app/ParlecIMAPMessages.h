// The message commands of an IMAP folder's list, acted on the server (see
// ParlecIMAPMessages.cpp).
#ifndef PARLEC_IMAP_MESSAGES_H
#define PARLEC_IMAP_MESSAGES_H

#include "SupportDefs.h"

class ParlecArchivesList;
class ParlecMultiList;
class ParlecStringItemIMAPFolder;

// Delete ('dmai'), File ('fiai') and Copy ('coai', into the local folder
// `destination`) of the selected messages of the IMAP folder the list
// shows; false when the list shows no IMAP folder or the code is another.
bool parlec_imap_messages(ParlecMultiList* list, uint32 code, const char* destination);
// The selected messages dropped on another folder of the same account:
// copied there, or moved. False when the list shows no IMAP folder.
bool parlec_imap_drop(ParlecArchivesList* list, ParlecStringItemIMAPFolder* target, bool copy);

#endif
