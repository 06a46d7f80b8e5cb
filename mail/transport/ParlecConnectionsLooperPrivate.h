// What the scheduler's files and its clients share beyond the public
// interface: the worker generations (under transfer_lock), the record of a
// stored message, and the serial numbers of the clients.
#ifndef PARLEC_CONNECTIONS_LOOPER_PRIVATE_H
#define PARLEC_CONNECTIONS_LOOPER_PRIVATE_H

#include "SupportDefs.h"

namespace connections_private {
extern int32 check_generation;
extern int32 send_generation;
// A new serial number for a protocol client (never 0).
int64 next_client_serial();
}  // namespace connections_private

// Records a fetched message in the database (its journal) and ends it as
// the message in flight, both at once under transfer_lock. False, errno
// telling why and nothing changed, when the record could not be written.
bool parlec_fetch_stored(const char* id, const char* uidl, const char* account);

#endif
