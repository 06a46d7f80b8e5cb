// What the message object asks of the application around it: the machine it
// runs on and the person files of the address book (ParlecAddress.h).
#ifndef PARLEC_APP_SERVICES_H
#define PARLEC_APP_SERVICES_H

#include "CString.h"
#include "Entry.h"
#include "OS.h"
#include "ParlecAddress.h"

// Platform types as the X-Mailer lines name them.
enum { kPlatformBeBox = 0, kPlatformPowerMac = 1, kPlatformIntel = 2, kPlatformOther = 3 };

struct ParlecMachineInfo {
  int32 platform_type = kPlatformOther;
  system_info system = {};
};

// The system information, filled once by init_info_machine (and on first
// use).
extern ParlecMachineInfo info_machine;
void init_info_machine();

#endif
