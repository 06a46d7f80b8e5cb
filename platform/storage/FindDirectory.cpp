// The platform's well-known folders in the virtual system. The common
// folders share the user's config folder, as on a single-user system.
#include "FindDirectory.h"

#include <cstring>
#include <string>

#include "Directory.h"
#include "Path.h"
#include "PathMapping.h"

namespace {

// Gives one of three answers: a fixed path, an empty text for the one folder whose path is worked
// out at run time, or null for a value without a case. FindFolder tells the last two apart, so a
// new enum value needs its own case here or it ends as B_BAD_VALUE.
const char* FolderFor(directory_which which) {
  switch (which) {
    case B_DESKTOP_DIRECTORY: return "/boot/home/Desktop";
    case B_TRASH_DIRECTORY: return "/boot/home/Desktop/Trash";

    case B_BEOS_DIRECTORY: return "/boot/beos";
    case B_BEOS_SYSTEM_DIRECTORY: return "/boot/beos/system";
    case B_BEOS_ADDONS_DIRECTORY: return "/boot/beos/system/add-ons";
    case B_BEOS_BOOT_DIRECTORY: return "/boot/beos/system/boot";
    case B_BEOS_FONTS_DIRECTORY: return "/boot/beos/etc/fonts";
    case B_BEOS_LIB_DIRECTORY: return "/boot/beos/system/lib";
    case B_BEOS_SERVERS_DIRECTORY: return "/boot/beos/system/servers";
    case B_BEOS_APPS_DIRECTORY: return "/boot/beos/apps";
    case B_BEOS_BIN_DIRECTORY: return "/boot/beos/bin";
    case B_BEOS_ETC_DIRECTORY: return "/boot/beos/etc";
    case B_BEOS_DOCUMENTATION_DIRECTORY: return "/boot/beos/documentation";
    case B_BEOS_PREFERENCES_DIRECTORY: return "/boot/beos/preferences";

    case B_COMMON_DIRECTORY: return "/boot/home";
    case B_COMMON_SYSTEM_DIRECTORY: return "/boot/home/config";
    case B_COMMON_ADDONS_DIRECTORY: return "/boot/home/config/add-ons";
    case B_COMMON_BOOT_DIRECTORY: return "/boot/home/config/boot";
    case B_COMMON_FONTS_DIRECTORY: return "/boot/home/config/fonts";
    case B_COMMON_LIB_DIRECTORY: return "/boot/home/config/lib";
    case B_COMMON_SERVERS_DIRECTORY: return "/boot/home/config/servers";
    case B_COMMON_BIN_DIRECTORY: return "/boot/home/config/bin";
    case B_COMMON_ETC_DIRECTORY: return "/boot/home/config/etc";
    case B_COMMON_DOCUMENTATION_DIRECTORY: return "/boot/home/config/documentation";
    case B_COMMON_SETTINGS_DIRECTORY: return "/boot/home/config/settings";
    // These five lie outside the home folder, unlike the common folders above, and have no user
    // counterpart below.
    case B_COMMON_DEVELOP_DIRECTORY: return "/boot/develop";
    case B_COMMON_LOG_DIRECTORY: return "/boot/var/log";
    case B_COMMON_SPOOL_DIRECTORY: return "/boot/var/spool";
    case B_COMMON_TEMP_DIRECTORY: return "/boot/var/tmp";
    case B_COMMON_VAR_DIRECTORY: return "/boot/var";

    case B_USER_DIRECTORY: return "/boot/home";
    case B_USER_CONFIG_DIRECTORY: return "/boot/home/config";
    case B_USER_ADDONS_DIRECTORY: return "/boot/home/config/add-ons";
    case B_USER_BOOT_DIRECTORY: return "/boot/home/config/boot";
    case B_USER_FONTS_DIRECTORY: return "/boot/home/config/fonts";
    case B_USER_LIB_DIRECTORY: return "/boot/home/config/lib";
    case B_USER_SETTINGS_DIRECTORY: return "/boot/home/config/settings";
    case B_USER_DESKBAR_DIRECTORY: return "/boot/home/config/be";

    case B_APPS_DIRECTORY: return "/boot/apps";
    case B_PREFERENCES_DIRECTORY: return "/boot/preferences";
    case B_UTILITIES_DIRECTORY: return "/boot/utilities";

    case B_APP_FOLDER_DIRECTORY: return "";  // computed below
  }
  // Reached for numbers in the gaps between the enum's groups, such as 2 or 1500.
  return nullptr;
}

// Both find_directory overloads get their path here. On failure they return the status and leave
// `folder` unused, though it may already be filled in when making the folder fails.
status_t FindFolder(directory_which which, bool createIt, std::string* folder) {
  const char* fixed = FolderFor(which);
  // Must come before the std::string is built from `fixed`, which may not be null. The empty text
  // of B_APP_FOLDER_DIRECTORY passes.
  if (fixed == nullptr) return B_BAD_VALUE;
  *folder = which == B_APP_FOLDER_DIRECTORY ? PathMapping::AppFolder() : std::string(fixed);
  // Without `createIt` nothing checks that the folder exists: B_OK then means only that the path
  // is known.
  if (createIt) {
    status_t status = create_directory(folder->c_str(), 0755);
    if (status != B_OK) return status;
  }
  return B_OK;
}

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume*) {
  if (path == nullptr) return B_BAD_VALUE;
  std::string folder;
  status_t status = FindFolder(which, createIt, &folder);
  if (status != B_OK) return status;
  return path->SetTo(folder.c_str());
}

status_t find_directory(directory_which which, dev_t, bool createIt, char* returnedPath,
                        int32 length) {
  // A negative length has to be turned away here, since the cast to size_t below would make it a
  // huge size that any path fits.
  if (returnedPath == nullptr || length <= 0) return B_BAD_VALUE;
  std::string folder;
  status_t status = FindFolder(which, createIt, &folder);
  if (status != B_OK) return status;
  // The extra byte is the closing zero: "/boot/home" has 10 characters, so a length of 11 is
  // enough and 10 gives B_BUFFER_OVERFLOW. The buffer is then left untouched, but with `createIt`
  // the folder has already been made.
  if (folder.size() + 1 > static_cast<size_t>(length)) return B_BUFFER_OVERFLOW;
  memcpy(returnedPath, folder.c_str(), folder.size() + 1);
  return B_OK;
}
