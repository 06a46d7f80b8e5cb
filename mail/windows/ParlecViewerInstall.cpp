// Linked into a program, puts the viewer window and the signature and
// stationery managers in place of the start-up's hidden stand-ins before
// the application is made.
#include "ParlecSignaturesWindow.h"
#include "ParlecStartThreads.h"

namespace {

struct Installer {
  Installer()
  {
    install_viewer_window();
    install_signature_windows();
  }
} installer;

}  // namespace
