// Linked into a program, puts the accounts window in place of the
// start-up's hidden stand-in before the application is made.
#include "ParlecAccountWindow.h"

namespace {

struct Installer {
  Installer() { install_account_window(); }
} installer;

}  // namespace
