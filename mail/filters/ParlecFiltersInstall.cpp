// Linked into a program, puts the filters window in place of the
// start-up's hidden stand-in before the application is made.
#include "ParlecFilterWindow.h"

namespace {

struct Installer {
  Installer() { install_filters_window(); }
} installer;

}  // namespace
