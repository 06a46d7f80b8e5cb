// Checkpoints of the attribute store's databases on a thread of their own.
#ifndef PLATFORM_STORAGE_CHECKPOINTER_H
#define PLATFORM_STORAGE_CHECKPOINTER_H

struct sqlite3;

namespace storage_detail {

// From now on, when a commit of `db` leaves its write-ahead log at the
// size where SQLite would copy the log back into the database (and wait for
// the disk's syncs on the committing thread), the copy is asked of the
// process's checkpoint thread instead. Should the log grow far beyond that
// size (the thread could not keep up, or could not start), the committing
// thread copies it itself, as SQLite would.
void CheckpointInBackground(sqlite3* db);

// Makes the checkpoint thread's state and installs its fork handlers, if
// not done yet (no thread starts). Whoever installs fork handlers that must
// run before these (fork handlers run last installed first) calls it first.
void SetUpCheckpointer();

}  // namespace storage_detail

#endif
