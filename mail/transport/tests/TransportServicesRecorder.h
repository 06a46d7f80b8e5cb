// Recording stand-ins of the transport's services, for tests that run the
// transport without the accounts window or the composers: the relay of the
// accounts window answers as that window does ('rmca' comes back as 'mexg'
// with its account, 'rmct' as 'mext') and no composer has a message open;
// each request leaves a line ("accounts_relay rmca", "composer_has NAME") in
// a record the test reads.
#ifndef MAIL_TRANSPORT_TESTS_TRANSPORT_SERVICES_RECORDER_H
#define MAIL_TRANSPORT_TESTS_TRANSPORT_SERVICES_RECORDER_H

#include <mutex>
#include <string>
#include <vector>

#include "ParlecConnectionsLooper.h"
#include "ParlecShellServices.h"
#include "ParlecTransportServices.h"

namespace transport_recorder_detail {

struct Record {
  std::mutex lock;
  std::vector<std::string> lines;
};

inline Record& TheRecord()
{
  static Record record;
  return record;
}

inline void Note(const std::string& line)
{
  Record& record = TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.lines.push_back(line);
}

}  // namespace transport_recorder_detail

inline std::vector<std::string> transport_services_record()
{
  transport_recorder_detail::Record& record = transport_recorder_detail::TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  return record.lines;
}

inline void clear_transport_services_record()
{
  transport_recorder_detail::Record& record = transport_recorder_detail::TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.lines.clear();
}

// Puts the recording stand-ins in place of the accounts relay and the
// composers' answer, keeps the password window, and starts a fresh record.
inline void install_recording_transport_services()
{
  using transport_recorder_detail::Note;
  reset_transport_services();
  clear_transport_services_record();
  ParlecTransportServices& services = transport_services();
  services.accounts_relay = [](BMessage* message) {
    Note("accounts_relay " + parlec_code_text(message->what));
    BMessage answer(message->what == 'rmca' ? 'mexg' : 'mext');
    const char* account;
    if (message->what == 'rmca' && message->FindString("account_name", &account) == B_OK)
      answer.AddString("account_name", account);
    if (message->what == 'rmca' || message->what == 'rmct')
      if (ParlecConnectionsLooper* looper = looper_connection)
        looper->PostMessage(&answer);
  };
  services.composer_has = [](const entry_ref* ref) {
    Note(std::string("composer_has ") + (ref != nullptr && ref->name != nullptr ? ref->name : ""));
    return false;
  };
}

#endif
