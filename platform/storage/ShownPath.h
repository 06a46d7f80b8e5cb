// A path as the user knows it on the disk, for the texts a program shows:
// the real path behind a path of the platform's name space, with the home
// folder written "~" ("/boot/home/work" shows as "~/work", the settings
// folder as "~/.config/vandoral", "/usr" as itself). A text that is no
// absolute path comes back as it is.
#ifndef PLATFORM_SHOWN_PATH_H
#define PLATFORM_SHOWN_PATH_H

#include <string>
#include <vector>

std::string ShownPath(const std::string& virtualPath);

// The path of the name space that a shown path names, for a path the user
// typed or a program showed: "~" stands for the home folder and a real path
// goes back through the table ("~/work" gives "/boot/home/work"); a path of
// the name space comes back as it is, and so does a text that names no
// absolute path.
std::string PathFromShown(const std::string& shownPath);

// The folders a user knows from the one shown up to "/", each as a path of
// the name space: the real folders that hold it on the disk ("/boot/home/work"
// gives "/boot/home/work", "/boot/home", "/home", "/"), never the folders the
// name space alone places above it.
std::vector<std::string> ShownFolders(const std::string& virtualFolder);

// Whether an entry listed in a virtual folder really lies in that folder on
// the disk: false for a folder the name space places there from elsewhere
// (the settings folder in the home folder).
bool ReallyInFolder(const std::string& virtualFolder, const std::string& name);

#endif
