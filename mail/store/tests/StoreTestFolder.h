// A fresh virtual root with the mail client's settings folder, for the tests
// of the store's list files, database, accounts and preferences.
#ifndef MAIL_STORE_TEST_FOLDER_H
#define MAIL_STORE_TEST_FOLDER_H

#include <string>

#include "MailTestFiles.h"
#include "ParlecGlobals.h"

class StoreTestFolder : public MailTestFolder {
protected:
  static constexpr const char* kSettings = "/boot/home/config/settings/Vandoral/Parlec";

  void SetUp() override {
    MailTestFolder::SetUp();
    ASSERT_EQ(B_OK, create_directory(kSettings, 0755));
    ASSERT_EQ(B_OK, dossier_settings.SetTo(kSettings));
  }

  void TearDown() override {
    dossier_settings = BDirectory();
    MailTestFolder::TearDown();
  }

  // The virtual path of a file of the settings folder.
  static std::string Settings(const std::string& name) { return std::string(kSettings) + "/" + name; }
};

#endif
