// The stat-based questions every node and entry answers: kind, size, times.
#ifndef PLATFORM_STATABLE_H
#define PLATFORM_STATABLE_H

#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>

#include "SupportDefs.h"

struct node_ref {
  node_ref() : device(-1), node(-1) {}
  node_ref(dev_t dev, ino_t ino) : device(dev), node(ino) {}
  bool operator==(const node_ref& other) const {
    return device == other.device && node == other.node;
  }
  bool operator!=(const node_ref& other) const { return !(*this == other); }

  dev_t device;
  ino_t node;
};

class BStatable {
public:
  virtual ~BStatable();

  virtual status_t GetStat(struct stat* st) const = 0;

  bool IsFile() const;
  bool IsDirectory() const;
  bool IsSymLink() const;

  status_t GetNodeRef(node_ref* ref) const;
  virtual status_t GetSize(off_t* size) const;
  status_t GetModificationTime(time_t* mtime) const;
  status_t GetCreationTime(time_t* ctime) const;
  status_t GetPermissions(mode_t* permissions) const;

  // Sets the modification time (the access time is left alone).
  status_t SetModificationTime(time_t mtime);

protected:
  // Sets access and modification times as utimensat(2) takes them.
  virtual status_t SetTimes(const struct timespec times[2]);
};

#endif
