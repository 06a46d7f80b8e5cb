// Where the running program finds the files it ships with. A program run
// from its build tree finds them beside its executable, in the program's
// folder (PathMapping::AppFolder()). An installed program, whose executable
// lies in P/bin, finds them in its installed tree: the pictures, palettes and
// help pages in P/share/vandoral, the add-ons and the table of installed
// programs in P/lib/vandoral, beside the shared libraries its run path names.
#ifndef PLATFORM_APP_FILES_H
#define PLATFORM_APP_FILES_H

#include <string>

class AppFiles {
public:
  // The virtual folder of the program's pictures, palettes and help pages.
  static std::string DataFolder();
  // The virtual folder of the program's "add-ons" and of the table of
  // installed programs.
  static std::string LibFolder();

  // The real folder of the running executable; empty when unknown.
  static std::string ExecutableFolder();

  // The real folders for an executable in the real folder `programFolder`:
  // true, with P/share/vandoral and P/lib/vandoral, when that folder is
  // P/bin of an installed tree (named "bin", with P/lib/vandoral a folder);
  // false, leaving both alone, otherwise.
  static bool InstalledFolders(const std::string& programFolder, std::string* dataFolder,
                               std::string* libFolder);
};

#endif
