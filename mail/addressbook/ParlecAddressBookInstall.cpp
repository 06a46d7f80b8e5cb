// Linked into a program, puts the contact manager in place of the
// start-up's hidden stand-in before the application is made.
#include "AdressBookWindow.h"

namespace {

struct Installer {
  Installer() { install_addressbook_window(); }
} installer;

}  // namespace
