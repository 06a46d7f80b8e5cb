// The platform's mail settings: absent by default, read from their text file,
// and never longer than their fields.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "../../storage/tests/TemporaryRoot.h"
#include "Directory.h"
#include "MailSettings.h"

// Checks the mail settings calls first with no settings file, then with a small one that mixes
// line endings, an overlong name, a missing key and a line without a separator.
class MailSettingsTest : public TemporaryRootTest {};

TEST_F(MailSettingsTest, AbsentSettingsGiveNothing) {
  mail_pop_account account;
  // Junk in every byte, so that the empty pop_host below proves the account was cleared although
  // the call failed.
  memset(&account, 'x', sizeof account);
  EXPECT_EQ(B_ENTRY_NOT_FOUND, get_pop_account(&account, 0));
  EXPECT_STREQ("", account.pop_host);
  char host[B_MAX_HOST_NAME_LENGTH];
  EXPECT_EQ(B_ENTRY_NOT_FOUND, get_smtp_host(host));
  EXPECT_STREQ("", host);
  EXPECT_EQ(0, count_pop_accounts());
}

TEST_F(MailSettingsTest, ReadsTheAccountAndCutsLongValues) {
  ASSERT_EQ(B_OK, create_directory("/boot/home/config/settings/Mail", 0755));
  std::string longName(100, 'n');
  // The "\r" after the host must not end up in its value, and the 100 letters of the name must
  // shrink to 31.
  WriteReal("/boot/home/config/settings/Mail/mail_settings",
            "POP_HOST = pop.example.org\r\nPOP_USER = " + longName +
                "\nREAL_NAME = Joe\nSMTP_HOST = smtp.example.org\nunrelated line\n");
  mail_pop_account account;
  ASSERT_EQ(B_OK, get_pop_account(&account, 0));
  EXPECT_STREQ("pop.example.org", account.pop_host);
  EXPECT_EQ(size_t(B_MAX_USER_NAME_LENGTH - 1), strlen(account.pop_name));
  EXPECT_STREQ("Joe", account.real_name);
  // No POP_PASSWORD line was written, so the field stays as cleared.
  EXPECT_STREQ("", account.pop_password);
  EXPECT_EQ(B_BAD_INDEX, get_pop_account(&account, 1));
  char host[B_MAX_HOST_NAME_LENGTH];
  ASSERT_EQ(B_OK, get_smtp_host(host));
  EXPECT_STREQ("smtp.example.org", host);
  EXPECT_EQ(1, count_pop_accounts());
}
