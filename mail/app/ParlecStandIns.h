// The windows of the parts of the client that come later (accounts,
// preferences, filters, signatures, stationery, address book): hidden
// windows that run their loops from their construction as those windows
// will, and record what they are sent. The accounts window already relays
// the check and send requests to the connections looper, so that checking
// and sending work.
#ifndef PARLEC_STAND_INS_H
#define PARLEC_STAND_INS_H

#include <mutex>
#include <string>
#include <vector>

#include "Window.h"

class ParlecStandInWindow : public BWindow {
public:
  explicit ParlecStandInWindow(const char* name);
  // Leaves the list of windows that the quit closes.
  ~ParlecStandInWindow() override;

  void MessageReceived(BMessage* message) override;
  // Hides unless the client is quitting.
  bool QuitRequested() override;

  // The codes received, in order ("rmgm", ...).
  std::vector<std::string> Received();

protected:
  void Note(uint32 code);

private:
  std::mutex fLock;
  std::vector<std::string> fReceived;
};

class ParlecAccountsStandIn : public ParlecStandInWindow {
public:
  ParlecAccountsStandIn();
  void MessageReceived(BMessage* message) override;
};

#endif
