/*
 * Keeps one list of window and file pairs for viewers and another for composers, each behind its
 * own mutex.
 */
#include "ParlecOpenFiles.h"

#include <algorithm>

#include "Window.h"

void ParlecOpenFiles::Record(BWindow* window, const entry_ref* file)
{
  std::lock_guard<std::mutex> guard(lock);
  auto found = std::find_if(shown.begin(), shown.end(), [&](const auto& item) { return item.first == window; });
  if (file == nullptr) {
    if (found != shown.end())
      shown.erase(found);
  } else if (found != shown.end()) {
    found->second = *file;
  } else {
    shown.emplace_back(window, *file);
  }
}

void ParlecOpenFiles::Forget(BWindow* window)
{
  // No lock is taken here: Record takes it, and one thread must not lock a std::mutex twice.
  Record(window, nullptr);
}

BWindow* ParlecOpenFiles::Find(const entry_ref& file) const
{
  std::lock_guard<std::mutex> guard(lock);
  for (const auto& item : shown) {
    if (item.second == file)
      return item.first;
  }
  return nullptr;
}

void ParlecOpenFiles::Post(uint32 code) const
{
  std::lock_guard<std::mutex> guard(lock);
  // The mutex stays held while posting, so a window leaving through Forget waits until the loop is
  // done.
  for (const auto& item : shown)
    item.first->PostMessage(code);
}

ParlecOpenFiles& parlec_open_viewers()
{
  static ParlecOpenFiles viewers;
  return viewers;
}

ParlecOpenFiles& parlec_open_writers()
{
  static ParlecOpenFiles writers;
  return writers;
}
