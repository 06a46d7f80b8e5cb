// Start-up without the running application: the workspace from the command
// line and the folders found or made in a fresh virtual root.
#include <gtest/gtest.h>

#include <filesystem>

#include "ParlecGlobals.h"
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
  EXPECT_EQ("impossible to create /boot/home/mail\n", setup.fatal);
}
