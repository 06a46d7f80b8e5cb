// What the transport asks of parts of the mail client that come later: the
// accounts window, which relays the check and send requests of the menus,
// and the composer windows, which keep the messages they have open from
// being sent. Each is a service that its part installs when the program
// starts; one that nobody installed tells so when asked (a log line and an
// alert naming it) and answers the empty value. Tests install their own.
#ifndef PARLEC_TRANSPORT_SERVICES_H
#define PARLEC_TRANSPORT_SERVICES_H

#include "CString.h"
#include "Entry.h"
#include "Message.h"
#include "ParlecService.h"

struct ParlecTransportServices {
  // The accounts window's relay of a message the scheduler forwards to it:
  // 'rmca' comes back as 'mexg' (with its "account_name"), 'rmct' as 'mext'.
  ParlecService<void(BMessage* message)> accounts_relay{"accounts_relay"};
  // ParlecApp::FindWindowWriter: whether a composer window has this message
  // file open, so that it is neither sent nor posted.
  ParlecService<bool(const entry_ref* ref)> composer_has{"composer_has"};
  // Asks the user for the password of an account whose server refused the
  // one it had, or that has none: the shell's password window, in the
  // middle of the screen, blocking the calling thread. False (and *answer
  // empty) when the user gave none. Installed from the start.
  ParlecService<bool(const char* account, String* answer)> ask_password{"ask_password"};
};

// The services in use; reset_transport_services takes the accounts relay and
// the composers' answer away and puts the password window back.
ParlecTransportServices& transport_services();
void reset_transport_services();

#endif
