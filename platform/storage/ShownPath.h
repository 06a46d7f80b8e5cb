// A path as the user knows it on the disk, for the texts a program shows:
// the real path behind a path of the platform's name space, with the home
// folder written "~" ("/boot/home/work" shows as "~/work", the settings
// folder as "~/.config/vandoral", "/usr" as itself).
#ifndef PLATFORM_SHOWN_PATH_H
#define PLATFORM_SHOWN_PATH_H

#include <string>

std::string ShownPath(const std::string& virtualPath);

// Whether an entry listed in a virtual folder really lies in that folder on
// the disk: false for a folder the name space places there from elsewhere
// (the settings folder in the home folder).
bool ReallyInFolder(const std::string& virtualFolder, const std::string& name);

#endif
