// The machine information.
#include "ParlecAppServices.h"

#include <cstring>
#include <string>

#include "Node.h"
#include "TypeConstants.h"

// Holds one machine record for the whole program; init_info_machine fills its system data at run
// time, while the platform type follows the processor compiled for.
ParlecMachineInfo info_machine;

void init_info_machine()
{
  get_system_info(&info_machine.system);
#if defined(__i386__) || defined(__x86_64__)
  info_machine.platform_type = kPlatformIntel;
#elif defined(__powerpc__) || defined(__powerpc64__)
  info_machine.platform_type = kPlatformPowerMac;
#else
  info_machine.platform_type = kPlatformOther;
#endif
}
