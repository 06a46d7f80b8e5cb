// The parts of Parlec's start-up that do not need the running application:
// the workspace of the main window from the command line, and the folders
// the client finds or makes before anything else (people, mail with its four
// folders, ParlecBox with its six).
#ifndef PARLEC_STARTUP_H
#define PARLEC_STARTUP_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// The workspace mask bit of workspace n (1-based). Computed on 64 bits with
// (n - 1) mod 32 made non-negative, so that every number gives a defined
// bit: 1 gives bit 0, 32 and 0 give bit 31, -1 gives bit 30.
uint32 parlec_workspace_bit(int64 n);

// "--workspace N" as the first two arguments, N holding neither an at sign
// nor "mailto": the mask of workspace N; otherwise 0 (the arguments are then
// left to the application's argument handling).
uint32 parlec_workspace_argument(int argc, const char* const* argv);

// What the folder set-up did: the folders it made (virtual paths, in order)
// and, when the people or mail folder could be neither found nor made, the
// line for the system log (the program then ends with -1).
struct ParlecFolderSetup {
  std::vector<std::string> created;
  std::string fatal;
};

// Finds or makes the people and mail folders, ParlecBox in the settings
// folder with "Stationery", "Redirected Mail", "IMAP mail", "Enclosures",
// "Tmp" and "news", and the mail folders "in", "out", "Sent Mail" and
// "Deleted Mail"; points the global directories at them and sets
// chemin_mail and chemin_mail_etc.
ParlecFolderSetup parlec_setup_folders();

#endif
