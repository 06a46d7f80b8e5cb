// The machine information, window notification and person files.
#include "ParlecAppServices.h"

#include <cstring>
#include <string>

#include "Node.h"
#include "TypeConstants.h"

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

void update_mail(entry_ref*, entry_ref*, int32) {}

ParlecAddress::ParlecAddress(entry_ref* person) : fRef(person != nullptr ? *person : entry_ref()) {}

bool ParlecAddress::get_email(String* email)
{
  *email = "";
  BNode node(&fRef);
  attr_info info;
  if (node.InitCheck() != B_OK || node.GetAttrInfo("META:email", &info) != B_OK || info.size <= 0)
    return false;
  std::string bytes((size_t)info.size, '\0');
  ssize_t read = node.ReadAttr("META:email", B_STRING_TYPE, 0, &bytes[0], bytes.size());
  if (read <= 0)
    return false;
  bytes.resize(strnlen(bytes.data(), (size_t)read));
  *email = bytes.c_str();
  return email->Length() > 0;
}
