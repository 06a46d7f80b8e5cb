// A fresh virtual root for writing mail: factory preferences, a fixed clock
// and time zone (so that written messages can be compared byte for byte), an
// account, and the folders "in" and "out" of the mail folder.
#ifndef MAIL_WRITER_TEST_FOLDER_H
#define MAIL_WRITER_TEST_FOLDER_H

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "File.h"
#include "MessageTestFolder.h"
#include "Path.h"
#include "ParlecAccounts.h"
#include "ParlecAppServices.h"
#include "ParlecGlobals.h"
#include "ParlecSignatures.h"
#include "ParlecTempFiles.h"
#include "Preferences.h"

class WriterTestFolder : public MessageTestFolder {
protected:
  static constexpr const char* kOut = "/boot/home/mail/out";
  // 2001-09-09 01:46:40 UTC, with 123456 microseconds.
  static constexpr bigtime_t kClock = 1000000000LL * 1000000 + 123456;

  void SetUp() override
  {
    MessageTestFolder::SetUp();
    std::filesystem::create_directories(Real(kOut));
    const char* zone = getenv("TZ");
    fZone = zone != nullptr ? zone : "";
    fHadZone = zone != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
    parlec_set_clock_for_testing(kClock);
    preferences = new Preferences;
    info_machine.platform_type = kPlatformIntel;
    info_machine.system.cpu_count = 1;
    liste_mail_accounts = new ParlecMailAccountsList;
    liste_signatures = nullptr;
    liste_stationery = nullptr;
  }

  void TearDown() override
  {
    delete liste_signatures;
    liste_signatures = nullptr;
    delete liste_stationery;
    liste_stationery = nullptr;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    delete preferences;
    preferences = nullptr;
    parlec_set_clock_for_testing(0);
    if (fHadZone)
      setenv("TZ", fZone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    MessageTestFolder::TearDown();
  }

  static ParlecMailAccountData* AddAccount(const char* name, const char* email,
                                           const char* reply_to, const char* full_name)
  {
    ParlecMailAccountData* account = new ParlecMailAccountData;
    account->account_name = name;
    account->email = email;
    account->reply_to = reply_to;
    account->name = full_name;
    liste_mail_accounts->AddItem(account);
    return account;
  }

  static BDirectory OutFolder() { return BDirectory(kOut); }

  // A new, empty message in "out".
  static std::unique_ptr<ParlecMail> NewMessage(const char* name)
  {
    return std::make_unique<ParlecMail>(OutFolder(), name);
  }

  // Writes the message's wire copy into a file of the root and answers it.
  static std::string Wire(ParlecMail* mail, const char* name = "wire.eml")
  {
    std::string path = Path(name);
    BFile out(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    mail->creer_MIME(&out, true);
    return Read(path);
  }

  // The message file's bytes.
  static std::string Bytes(ParlecMail* mail)
  {
    BPath path;
    mail->GetPath(&path);
    return Read(path.Path());
  }

  // Compares with the golden file data/writer/<name>; PARLEC_UPDATE_GOLDEN=1
  // rewrites the file instead.
  static void ExpectGolden(const std::string& name, const std::string& bytes)
  {
    std::string path = std::string(MAIL_TEST_DATA) + "/writer/" + name;
    if (getenv("PARLEC_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(std::string(MAIL_TEST_DATA) + "/writer");
      std::ofstream(path, std::ios::binary) << bytes;
    }
    EXPECT_EQ(ReadReal(path), bytes) << "golden file " << name;
  }

private:
  std::string fZone;
  bool fHadZone = false;
};

#endif
