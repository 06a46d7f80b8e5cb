// The table of installed programs: which executable runs the program of a
// signature. The build writes it as "vandoral-programs" beside the suite's
// executables (and installs it with them); a program reads the one beside
// its own executable. One program a line: the signature, a tab, and the
// executable, a plain file name beside the table or an absolute path, and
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
// beside the table in `folder`).
std::vector<InstalledProgram> ParseProgramTable(const std::string& text, const std::string& folder);

// The executable of the program with that signature (compared without
// case; the first line wins), from the table the tests chose or else the
// one beside this program's executable. False when no line names it.
bool FindInstalledProgram(const char* signature, InstalledProgram* program);

// Tests read another table instead (empty: back to the one beside the
// executable).
void SetProgramTable(const std::string& path);

}  // namespace app_private

#endif
