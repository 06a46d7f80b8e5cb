/*
 * Keeps one table, behind one mutex, that maps signatures to looper tokens; it stores tokens
 * rather than pointers, so an entry never refers to a looper's memory.
 */
#include "LocalSignatures.h"

#include <strings.h>

#include <mutex>
#include <string>
#include <vector>

namespace app_private {

namespace {

struct LocalSignature {
  std::string signature;
  int32 token;
};

// Made on first use, so that it is ready even for calls during static initialization.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<LocalSignature>& Table() {
  static std::vector<LocalSignature> table;
  return table;
}

}  // namespace

void SetLocalSignature(const char* signature, int32 looperToken) {
  if (signature == nullptr) return;
  std::lock_guard<std::mutex> hold(Lock());
  std::vector<LocalSignature>& table = Table();
  for (auto it = table.begin(); it != table.end(); ++it) {
    // A signature has at most one entry, whatever its case: setting "App/X" to 5 and then "app/x"
    // to 7 leaves one entry with 7.
    if (strcasecmp(it->signature.c_str(), signature) != 0) continue;
    if (looperToken < 0)
      table.erase(it);
    else
      it->token = looperToken;
    return;
  }
  if (looperToken >= 0) table.push_back({signature, looperToken});
}

int32 LocalSignatureLooper(const char* signature) {
  if (signature == nullptr) return -1;
  std::lock_guard<std::mutex> hold(Lock());
  for (const LocalSignature& entry : Table())
    if (strcasecmp(entry.signature.c_str(), signature) == 0) return entry.token;
  return -1;
}

}  // namespace app_private
