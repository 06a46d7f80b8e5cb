// Linked into a program, puts the preferences window in place of the
// start-up's hidden stand-in before the application is made.
#include "ParlecPrefsWindow.h"

namespace {

struct Installer {
  Installer() { install_prefs_window(); }
} installer;

}  // namespace
