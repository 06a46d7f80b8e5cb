// The platform's own mail settings: the user's POP account and SMTP host, which
// mail programs may offer to import. They are read from the text file
// "/boot/home/config/settings/Mail/mail_settings" (absent by default), one
// "KEY = value" per line: POP_USER, POP_PASSWORD, POP_HOST, REAL_NAME,
// REPLY_TO and SMTP_HOST. Values longer than their field are cut.
#ifndef PLATFORM_MAIL_SETTINGS_H
#define PLATFORM_MAIL_SETTINGS_H

#include "SupportDefs.h"

#define B_MAX_USER_NAME_LENGTH 32
#define B_MAX_HOST_NAME_LENGTH 64

typedef struct {
  char pop_name[B_MAX_USER_NAME_LENGTH];
  char pop_password[B_MAX_USER_NAME_LENGTH];
  char pop_host[B_MAX_HOST_NAME_LENGTH];
  char real_name[128];
  char reply_to[128];
} mail_pop_account;

// The POP account of that index (only 0 exists); B_BAD_INDEX otherwise and
// B_ENTRY_NOT_FOUND when there are no settings. The account is cleared first.
status_t get_pop_account(mail_pop_account* account, int32 index = 0);
// The SMTP host into a buffer of B_MAX_HOST_NAME_LENGTH bytes (cleared first).
status_t get_smtp_host(char* buffer);
// Number of POP accounts: 0 or 1.
int32 count_pop_accounts(void);

#endif
