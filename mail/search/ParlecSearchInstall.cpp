// Linked into a program, puts the search window, the result window and the
// find window behind the shell's hooks before the application is made.
#include "ParlecSearchResultWindow.h"

namespace {

struct Installer {
  Installer() { install_search_windows(); }
} installer;

}  // namespace
