// Add-on images over dlopen. Ids are handed out from 1 up and mapped to the
// loader's handles under one lock; the reason of a refusal is kept per thread.
#include "image.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "Errors.h"
#include "PathMapping.h"

namespace {

// Guards the map and the id counter only. dlopen and dlclose run outside it, so an add-on's
// initializers and finalizers can call these functions without deadlock.
std::mutex gImagesLock;
std::map<image_id, void*> gImages;
// Ids are not reused: load, unload and load again gives 1, then 2, so the stale 1 is refused.
image_id gNextImage = 1;

thread_local std::string tLastError;

void KeepError(const char* reason)
{
  // Copies the text, since a later loader call may overwrite dlerror's buffer.
  tLastError = reason != nullptr ? reason : "";
}

}  // namespace

image_id load_add_on(const char* path)
{
  if (path == nullptr || path[0] == '\0') {
    KeepError("no path given");
    return B_BAD_VALUE;
  }
  std::string real = PathMapping::ToReal(std::string(path));
  struct stat st;
  // Checked first so that a missing file is told apart from one dlopen refuses, for instance over
  // an unresolved symbol.
  if (stat(real.c_str(), &st) != 0) {
    KeepError((std::string(path) + ": no such file").c_str());
    return B_ENTRY_NOT_FOUND;
  }
  void* handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    KeepError(dlerror());
    return B_NOT_AN_EXECUTABLE;
  }
  std::lock_guard<std::mutex> guard(gImagesLock);
  image_id id = gNextImage++;
  gImages[id] = handle;
  KeepError(nullptr);
  return id;
}

status_t unload_add_on(image_id image)
{
  void* handle;
  {
    std::lock_guard<std::mutex> guard(gImagesLock);
    auto found = gImages.find(image);
    if (found == gImages.end())
      return B_BAD_IMAGE_ID;
    handle = found->second;
    // Erasing under the lock lets just one of two concurrent unloads reach dlclose; the id is gone
    // even if that fails.
    gImages.erase(found);
  }
  return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType,
  void** symbolLocation)
{
  if (name == nullptr || symbolLocation == nullptr) {
    KeepError("no symbol name or result given");
    return B_BAD_VALUE;
  }
  void* handle;
  {
    std::lock_guard<std::mutex> guard(gImagesLock);
    auto found = gImages.find(image);
    if (found == gImages.end()) {
      KeepError("no such image");
      return B_BAD_IMAGE_ID;
    }
    handle = found->second;
  }
  // The loader does not tell functions from data; every kind is looked up
  // alike.
  (void)symbolType;
  // Discards any older error, so the dlerror after dlsym speaks for this lookup alone.
  dlerror();
  void* symbol = dlsym(handle, name);
  const char* reason = dlerror();
  if (reason != nullptr || symbol == nullptr) {
    KeepError(reason != nullptr ? reason : "symbol is null");
    return B_MISSING_SYMBOL;
  }
  *symbolLocation = symbol;
  return B_OK;
}

// The pointer holds until this thread's next KeepError. A successful load empties the text; a
// successful symbol lookup leaves it.
const char* load_add_on_error()
{
  return tLastError.c_str();
}
