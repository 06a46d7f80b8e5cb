// The default transport hooks and their record.
#include "ParlecTransportServices.h"

#include <mutex>

#include "ParlecConnectionsLooper.h"
#include "ParlecShellServices.h"
#include "ParlecSmallWindows.h"
#include "Screen.h"

namespace {

std::mutex sRecordLock;
std::vector<std::string> sRecord;

void Note(const std::string& line)
{
  std::lock_guard<std::mutex> hold(sRecordLock);
  sRecord.push_back(line);
}

bool AskPassword(const char* account, String* answer)
{
  *answer = "";
  auto* window = new ParlecPasswordWindow(answer);
  if (window->Lock()) {
    BRect screen = BScreen().Frame();
    BRect frame = window->Frame();
    window->MoveTo((screen.Width() - frame.Width()) * 0.5f, (screen.Height() - frame.Height()) * 0.5f);
    window->Unlock();
  }
  window->Go(account);
  return answer->Length() > 0;
}

ParlecTransportServices Defaults()
{
  ParlecTransportServices services;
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
  services.ask_password = AskPassword;
  return services;
}

ParlecTransportServices& Services()
{
  static ParlecTransportServices services = Defaults();
  return services;
}

}  // namespace

ParlecTransportServices& transport_services() { return Services(); }

void reset_transport_services() { Services() = Defaults(); }

std::vector<std::string> transport_services_record()
{
  std::lock_guard<std::mutex> hold(sRecordLock);
  return sRecord;
}

void clear_transport_services_record()
{
  std::lock_guard<std::mutex> hold(sRecordLock);
  sRecord.clear();
}
