// What a test's views and handlers hear, recorded in order as text, and a
// point written as text for such records.
#ifndef PLATFORM_TESTING_TEXT_LOG_H
#define PLATFORM_TESTING_TEXT_LOG_H

#include <mutex>
#include <string>
#include <vector>

#include "Point.h"

// Entries are added from any thread and read back from the test's.
class TextLog {
public:
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> guard(fLock);
    fEntries.push_back(entry);
  }
  std::vector<std::string> Entries() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fEntries;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(fLock);
    fEntries.clear();
  }

private:
  mutable std::mutex fLock;
  std::vector<std::string> fEntries;
};

// "x,y" with both coordinates truncated to whole numbers.
inline std::string PointText(BPoint p) {
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

#endif
