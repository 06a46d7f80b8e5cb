// The transport's services: the password window is its own, the rest are
// installed by the parts that provide them.
#include "ParlecTransportServices.h"

#include "ParlecSmallWindows.h"
#include "Screen.h"

namespace {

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
