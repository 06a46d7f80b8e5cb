// Start-up without the running application: the workspace from the command
// line and the folders found or made in a fresh virtual root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileSizeLimit.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecMaintenance.h"
#include "ParlecStartup.h"
#include "ShellTest.h"

TEST(ParlecWorkspace, BitOfEveryNumberIsDefined)
{
  const struct {
    int64 n;
    uint32 bit;
  } cases[] = {{1, 1u}, {3, 4u}, {32, 1u << 31}, {0, 1u << 31}, {33, 1u},
               {-1, 1u << 30}, {-31, 1u}, {INT64_MIN, 1u << 31}, {INT64_MAX, 1u << 30}};
  for (const auto& c : cases)
    EXPECT_EQ(c.bit, parlec_workspace_bit(c.n)) << c.n;
}

TEST(ParlecWorkspace, ArgumentsChooseOrLeaveTheChoice)
{
  const char* three[] = {"Parlec", "--workspace", "3"};
  EXPECT_EQ(4u, parlec_workspace_argument(3, three));
  const char* zero[] = {"Parlec", "--workspace", "0"};
  EXPECT_EQ(1u << 31, parlec_workspace_argument(3, zero));
  // A mail address after the option leaves it to the argument handling.
  const char* mailto[] = {"Parlec", "--workspace", "mailto:someone@example.org"};
  EXPECT_EQ(0u, parlec_workspace_argument(3, mailto));
  const char* at[] = {"Parlec", "--workspace", "someone@example.org"};
  EXPECT_EQ(0u, parlec_workspace_argument(3, at));
  const char* alone[] = {"Parlec", "--workspace"};
  EXPECT_EQ(0u, parlec_workspace_argument(2, alone));
  const char* other[] = {"Parlec", "--workspaces", "3"};
  EXPECT_EQ(0u, parlec_workspace_argument(3, other));
}

class ParlecFoldersTest : public ShellTest {
protected:
  void TearDown() override
  {
    for (BDirectory* d : {&dossier_adresses, &dossier_files, &dossier_inbox, &dossier_outbox,
                          &sent_mails, &deleted_mails, &dossier_stationery, &dossier_redirect,
                          &dossier_imap, &dossier_enclosures, &dossier_tmp, &dossier_news})
      *d = BDirectory();
    ShellTest::TearDown();
  }
};

TEST_F(ParlecFoldersTest, FirstStartMakesEverythingSecondNothing)
{
  ParlecFolderSetup first = parlec_setup_folders();
  EXPECT_TRUE(first.fatal.empty());
  const std::string box = "/boot/home/config/settings/Vandoral/Parlec/ParlecBox";
  std::vector<std::string> wanted = {"/boot/home/people", "/boot/home/mail", box};
  for (const char* name : {"Enclosures", "Stationery", "Redirected Mail", "IMAP mail", "Tmp", "news"})
    wanted.push_back(box + "/" + name);
  for (const char* name : {"in", "out", "Deleted Mail", "Sent Mail"})
    wanted.push_back(std::string("/boot/home/mail/") + name);
  EXPECT_EQ(wanted, first.created);
  for (const std::string& path : wanted)
    EXPECT_TRUE(std::filesystem::is_directory(Real(path))) << path;
  EXPECT_STREQ("/boot/home/mail/", chemin_mail.Text());
  EXPECT_EQ(B_OK, dossier_inbox.InitCheck());
  EXPECT_EQ(B_OK, dossier_news.InitCheck());

  ParlecFolderSetup second = parlec_setup_folders();
  EXPECT_TRUE(second.created.empty());
  EXPECT_TRUE(second.fatal.empty());

  std::filesystem::remove(Real(box + "/news"));
  ParlecFolderSetup third = parlec_setup_folders();
  EXPECT_EQ(std::vector<std::string>{box + "/news"}, third.created);
  EXPECT_EQ(B_OK, dossier_news.InitCheck());
}

TEST_F(ParlecFoldersTest, UncreatableMailFolderIsFatal)
{
  // A file in the way of the mail folder.
  std::filesystem::create_directories(Real("/boot/home"));
  { std::ofstream(Real("/boot/home/mail")) << "not a folder"; }
  ParlecFolderSetup setup = parlec_setup_folders();
  // The folder is named where it is on the disk.
  EXPECT_EQ("impossible to create ~/mail\n", setup.fatal);
}

namespace {

// A list file of the 1.0 form: the signature with its zero, the count's
// four bytes as given, then the records.
std::string OldForm(const char* signature, uint32 count_bytes, const std::string& records)
{
  std::string bytes(signature);
  bytes.push_back('\0');
  bytes.append(reinterpret_cast<const char*>(&count_bytes), 4);
  return bytes + records;
}

}  // namespace

TEST_F(ParlecFoldersTest, OldListFilesAreRewrittenInTheCurrentForm)
{
  const std::string folder = "/boot/home/config/settings/Vandoral/Parlec";
  std::filesystem::create_directories(Real(folder));
  const std::string records = "RECORDS\x01\x02";
  const struct {
    uint32 stored;  // the count's bytes in host order
    int32 read;     // the count the header gets
  } cases[] = {
      {3, 3},
      // The other byte order with a small value reads positive: kept.
      {0x03000000u, 0x03000000},
      // A count that reads negative had its bytes swapped.
      {0xFF000000u, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string path = Real(folder + "/ParlecMultiAccounts");
    std::filesystem::remove(path + ".old_format");
    { std::ofstream(path, std::ios::binary) << OldForm("PARLEC1.0F1-A", c.stored, records); }
    EXPECT_EQ(1, convert_format(folder.c_str(), "ParlecMultiAccounts", "PARLEC1.0F1-A", 'ACCE',
                                "ACCE:signature", "ACCE:nb", true));
    std::ifstream in(path, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BMessage header;
    ASSERT_EQ(B_OK, header.Unflatten(now.data(), ssize_t(now.size())));
    EXPECT_EQ(uint32('ACCE'), header.what);
    const char* signature = "";
    int32 count = -1;
    header.FindString("ACCE:signature", &signature);
    header.FindInt32("ACCE:nb", &count);
    EXPECT_STREQ("PARLEC1.0F1-A", signature);
    EXPECT_EQ(c.read, count);
    // The records follow the header byte for byte.
    EXPECT_EQ(records, now.substr(now.size() - records.size()));
    EXPECT_EQ(ssize_t(now.size() - records.size()), header.FlattenedSize());
    // The accounts hold passwords: both files are the user's alone.
    for (const std::string& file : {path, path + ".old_format"}) {
      auto permissions = std::filesystem::status(file).permissions();
      EXPECT_EQ(std::filesystem::perms::none,
                permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all))
          << file;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".converting"));
    // A second start finds it current and leaves both files alone.
    EXPECT_EQ(0, convert_format(folder.c_str(), "ParlecMultiAccounts", "PARLEC1.0F1-A", 'ACCE',
                                "ACCE:signature", "ACCE:nb", true));
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(now, std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()));
  }
  EXPECT_EQ(0, convert_format(folder.c_str(), "ParlecFilters", "PARLEC1.0F1-F", 'FILE',
                              "FILE:signature", "FILE:nb", false));
  // A file too short to hold a count is left as it is.
  { std::ofstream(Real(folder + "/ParlecSignatures"), std::ios::binary) << "PARL"; }
  EXPECT_EQ(-1, convert_format(folder.c_str(), "ParlecSignatures", "PARLEC1.0F1-S", 'SIGE',
                               "SIGE:signature", "SIGE:nb", false));
  EXPECT_FALSE(std::filesystem::exists(Real(folder + "/ParlecSignatures.old_format")));

  // A write that fails halfway (a full disk) leaves the 1.0 file as it was
  // and no file of the new form or copy beside it.
  const std::string many(64 * 1024, 'R');
  const std::string old = OldForm("PARLEC1.0F1-F", 7, many);
  const std::string filters = Real(folder + "/ParlecFilters");
  { std::ofstream(filters, std::ios::binary) << old; }
  {
    FileSizeLimit limit(16 * 1024);
    EXPECT_EQ(-1, convert_format(folder.c_str(), "ParlecFilters", "PARLEC1.0F1-F", 'FILE',
                                 "FILE:signature", "FILE:nb", false));
  }
  std::ifstream kept(filters, std::ios::binary);
  EXPECT_EQ(old, std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()));
  EXPECT_FALSE(std::filesystem::exists(filters + ".old_format"));
  EXPECT_FALSE(std::filesystem::exists(filters + ".converting"));
}
