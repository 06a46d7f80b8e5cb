// BArchivable and the table of classes that can be rebuilt from archives.
#include "Archivable.h"

#include <map>
#include <mutex>
#include <string>

#include "Message.h"

namespace {

// Maps class names to the functions that rebuild objects from archives.
// register_instantiation_func fills the map and instantiate_object looks up an archive's "class"
// string in it, both under the lock.
struct MakerTable {
  std::mutex lock;
  std::map<std::string, instantiation_func> makers;
};

MakerTable& Table() {
  // Built on first use, so static initialisers in other files can register whatever the
  // initialisation order.
  static MakerTable table;
  return table;
}

}  // namespace

BArchivable::BArchivable() {}

BArchivable::BArchivable(BMessage*) {}

BArchivable::~BArchivable() {}

// Adds nothing to the archive, not even the "class" string that instantiate_object needs.
status_t BArchivable::Archive(BMessage* into, bool) const {
  if (into == nullptr) return B_BAD_VALUE;
  return B_OK;
}

BArchivable* BArchivable::Instantiate(BMessage*) { return nullptr; }

status_t register_instantiation_func(const char* className, instantiation_func func) {
  if (className == nullptr || func == nullptr) return B_BAD_VALUE;
  MakerTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  // A later registration of the same name replaces the earlier one.
  table.makers[className] = func;
  return B_OK;
}

bool validate_instantiation(BMessage* archive, const char* className) {
  const char* name = nullptr;
  return archive != nullptr && className != nullptr &&
         archive->FindString("class", &name) == B_OK && name != nullptr &&
         std::string(name) == className;
}

BArchivable* instantiate_object(BMessage* archive) {
  const char* name = nullptr;
  if (archive == nullptr || archive->FindString("class", &name) != B_OK || name == nullptr)
    return nullptr;
  instantiation_func func = nullptr;
  {
    MakerTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.makers.find(name);
    if (found == table.makers.end()) return nullptr;
    // Copied out so that the maker runs unlocked: it may rebuild nested objects through
    // instantiate_object, which would deadlock on this non-recursive mutex.
    func = found->second;
  }
  return func(archive);
}
