// The name space of the platform layer. Programs use the original platform's
// absolute paths ("/boot/home/config/settings/...", "/boot/home/mail/..."),
// and the storage kit maps each one to a real path at each call, by a table
// that puts them where a Linux user expects them:
//
//   /boot/home          the user's home folder ($HOME)
//   /boot/home/config   the suite's settings: $XDG_CONFIG_HOME/vandoral
//                       (default ~/.config/vandoral)
//   the rest of /boot   the suite's own tree, Root() + "/boot"
//   any other path      itself: the real file system
//
// The suite's own tree, Root(), is $XDG_DATA_HOME/vandoral/root (default
// ~/.local/share/vandoral/root). With $VANDORAL_ROOT set, that folder is the
// tree and holds all of /boot, the home and settings folders included, so
// that tests and trial runs touch no real home; other paths stay real.
//
// A tree of the earlier layout, which kept /boot/home inside Root(), is moved
// once into the home and settings folders at the first use of the table.
// Code that must hand a path to the C library (fopen, chdir) maps it here
// first. Paths are folded lexically: ".." stops at "/", so callers that take
// names from outside (a server's listing, a message) check the names before
// joining them to a folder.
//
// Besides the table, a real folder can be mounted at a virtual folder; the
// folder that holds the running program is mounted at "/boot/apps/<its leaf
// name>" so that programs can find the files that sit beside them.
#ifndef PLATFORM_PATH_MAPPING_H
#define PLATFORM_PATH_MAPPING_H

#include <string>
#include <vector>

#include "SupportDefs.h"

class PathMapping {
public:
  // The real folder of the suite's own tree (created on first use). It holds
  // "boot" and the attribute store.
  static std::string Root();
  // The same into `root`, a text kept for these calls only (one per write), left as it is if current.
  static void Root(std::string* root);
  // The real folders behind "/boot/home" and "/boot/home/config".
  static std::string HomeFolder();
  static std::string ConfigFolder();

  // Normalises a path of the virtual system: makes it absolute, folds "//",
  // "." and "..", and drops a trailing "/". ".." at the top stays at "/". A
  // relative path is taken from CurrentFolder().
  static std::string Normalize(const std::string& virtualPath);

  // The real path of a virtual path; an empty path gives B_BAD_VALUE.
  static status_t ToReal(const char* virtualPath, std::string* realPath);
  static std::string ToReal(const std::string& virtualPath);

  // The virtual path of a real path, the shortest way back through the
  // table; false for a relative path, and for a real path that no virtual
  // path reaches (one below the real "/boot", whose name the suite's tree
  // takes).
  static bool ToVirtual(const std::string& realPath, std::string* virtualPath);

  // The leaf names of the folders the table or a mount places directly in
  // a virtual folder ("boot" in "/", "home" in "/boot", "config" in
  // "/boot/home"): listings show them although the real folder behind the
  // virtual one may hold no such entry.
  static std::vector<std::string> MappedNames(const std::string& virtualFolder);

  // Mounts a real folder at a virtual folder (which then shadows whatever the
  // table puts there). An empty realFolder removes the mount.
  static void Mount(const std::string& virtualFolder, const std::string& realFolder);

  // The process's current folder as a virtual path ("/" when no virtual path
  // reaches it).
  static std::string CurrentFolder();

  // The virtual folder that holds the running program ("/boot/apps/<leaf>").
  static std::string AppFolder();

  // Test hook: makes realRoot a self-contained tree as $VANDORAL_ROOT would
  // (nullptr goes back to the environment's choice, made at the next use)
  // and forgets every mount except the program's own.
  static void SetRootForTesting(const char* realRoot);
};

#endif
