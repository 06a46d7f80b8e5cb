// The message files shown in viewer windows and edited in composer windows,
// so that opening a file that already has its window brings that window to
// the front instead of opening a second one. A window enters once it is
// fully built and leaves before its teardown starts, and it records each
// change of its file here; the list is read from any thread, so no reader
// ever looks into a window that is still being built or already going.
#ifndef PARLEC_OPEN_FILES_H
#define PARLEC_OPEN_FILES_H

#include <mutex>
#include <utility>
#include <vector>

#include "Entry.h"
#include "SupportDefs.h"

class BWindow;

class ParlecOpenFiles {
public:
  // Records that `window` shows `file` (replacing what it showed); a null
  // file takes the window out.
  void Record(BWindow* window, const entry_ref* file);
  void Forget(BWindow* window);
  // The window showing `file`, or null.
  BWindow* Find(const entry_ref& file) const;
  // Posts `code` to every window of the list.
  void Post(uint32 code) const;

private:
  mutable std::mutex lock;
  std::vector<std::pair<BWindow*, entry_ref>> shown;
};

// The viewers' and the composers' files.
ParlecOpenFiles& parlec_open_viewers();
ParlecOpenFiles& parlec_open_writers();

#endif
