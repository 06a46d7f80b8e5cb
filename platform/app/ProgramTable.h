// The table of installed programs: which executable runs the program of a
// signature. The build writes it as "vandoral-programs" beside the suite's
// executables, and the installation puts it in P/lib/vandoral; a program
// reads the one of its own files (AppFiles::LibFolder()). One program a
// line: the signature, a tab, and the executable, a plain file name beside
// the program's own executable or an absolute path, and
// for a program that runs once per start a tab and "multiple-launch" (the
// others run once: a launch while one runs goes to it). Empty lines and
// lines starting with '#' are skipped, and so is any line that does not
// have that form. Not for use outside platform/app.
#ifndef PLATFORM_APP_PROGRAM_TABLE_H
#define PLATFORM_APP_PROGRAM_TABLE_H

#include <string>
#include <vector>

namespace app_private {

extern const char* const kProgramTableName;

struct InstalledProgram {
  std::string signature;
  std::string executable;  // absolute
  bool multipleLaunch = false;
};

// The table's programs, in file order (a plain executable name is taken
// in `folder`).
std::vector<InstalledProgram> ParseProgramTable(const std::string& text, const std::string& folder);

// The executable of the program with that signature (compared without
// case; the first line wins), from the table the tests chose (names beside
// the table) or else the program's own (names beside its executable).
// False when no line names it.
bool FindInstalledProgram(const char* signature, InstalledProgram* program);

// Tests read another table instead (empty: back to the program's own).
void SetProgramTable(const std::string& path);

}  // namespace app_private

#endif
