// The virtual file system of the platform layer. Programs see the original
// platform's absolute paths ("/boot/home/config/settings/..."); every one of
// them lives under one real folder, the virtual root, and the storage kit maps
// a virtual path to its real place at each call. Code that must hand a path
// to the C library (fopen, chdir) maps it here first.
//
// The root is $VANDORAL_ROOT, else $XDG_DATA_HOME/vandoral/root, else
// ~/.local/share/vandoral/root. A virtual path never leaves its root: ".."
// stops at "/", so "/boot/../../etc" is "/etc" inside the root.
//
// Besides the root, a real folder can be mounted at a virtual folder; the
// folder that holds the running program is mounted at "/boot/apps/<its leaf
// name>" so that programs can find the files that sit beside them.
#ifndef PLATFORM_PATH_MAPPING_H
#define PLATFORM_PATH_MAPPING_H

#include <string>

#include "SupportDefs.h"

class PathMapping {
public:
  // The real folder of the virtual root (created on first use).
  static std::string Root();

  // Normalises a path of the virtual system: makes it absolute, folds "//",
  // "." and "..", and drops a trailing "/". ".." at the top stays at "/". A
  // relative path is taken from CurrentFolder().
  static std::string Normalize(const std::string& virtualPath);

  // The real path of a virtual path; an empty path gives B_BAD_VALUE.
  static status_t ToReal(const char* virtualPath, std::string* realPath);
  static std::string ToReal(const std::string& virtualPath);

  // The virtual path of a real path inside the root or a mount; false for a
  // real path outside all of them.
  static bool ToVirtual(const std::string& realPath, std::string* virtualPath);

  // Mounts a real folder at a virtual folder (which then shadows whatever the
  // root holds there). An empty realFolder removes the mount.
  static void Mount(const std::string& virtualFolder, const std::string& realFolder);

  // The process's current folder as a virtual path: the real current folder
  // when it lies inside the root or a mount, else "/".
  static std::string CurrentFolder();

  // The virtual folder that holds the running program ("/boot/apps/<leaf>").
  static std::string AppFolder();

  // Test hook: uses realRoot as the root from now on (nullptr goes back to the
  // environment's choice) and forgets every mount except the program's own.
  static void SetRootForTesting(const char* realRoot);
};

#endif
