// What the transport asks of parts of the mail client that come later: the
// accounts window, which relays the check and send requests of the menus,
// and the composer windows, which keep the messages they have open from
// being sent. Until those parts exist each is a hook whose default does what
// the part will do and writes one line into a record that tests read.
#ifndef PARLEC_TRANSPORT_SERVICES_H
#define PARLEC_TRANSPORT_SERVICES_H

#include <functional>
#include <string>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "Message.h"

struct ParlecTransportServices {
  // The accounts window's relay of a message the scheduler forwards to it:
  // 'rmca' comes back as 'mexg' (with its "account_name"), 'rmct' as 'mext'.
  std::function<void(BMessage* message)> accounts_relay;
  // ParlecApp::FindWindowWriter: whether a composer window has this message
  // file open. By default none has.
  std::function<bool(const entry_ref* ref)> composer_has;
  // Asks the user for the password of an account whose server refused the
  // one it had, or that has none: the shell's password window, in the
  // middle of the screen, blocking the calling thread. False (and *answer
  // empty) when the user gave none.
  std::function<bool(const char* account, String* answer)> ask_password;
};

ParlecTransportServices& transport_services();
void reset_transport_services();

// What the default hooks were asked ("accounts_relay rmca", "composer_has
// NAME"), and a fresh record.
std::vector<std::string> transport_services_record();
void clear_transport_services_record();

#endif
