// Linked into a program, puts the viewer window in place of the start-up's
// hidden stand-in before the application is made.
#include "ParlecStartThreads.h"

namespace {

struct Installer {
  Installer() { install_viewer_window(); }
} installer;

}  // namespace
