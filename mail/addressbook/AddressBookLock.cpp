/*
 * A function-local static is built on first use, whatever the start-up order.
 */
#include "AddressBookLock.h"

std::recursive_mutex& parlec_addressbook_lock()
{
  static std::recursive_mutex lock;
  return lock;
}
