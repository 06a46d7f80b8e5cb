// parlec-contacts run as a user runs it: without --root it reads and writes
// the user's own people folder (~/people of the home folder it is given),
// and a book that does not exist is refused with a non-zero status and the
// reason.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ContactsToolTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/contacts-tool-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    fs::create_directories(fFolder / "home");
  }
  void TearDown() override { fs::remove_all(fFolder); }

  // Runs the tool with `arguments` as a user whose home folder is the
  // scratch folder's "home" (the suite's own folders beside it); its exit
  // status, its standard output and error in *out and *err.
  int Run(const std::vector<std::string>& arguments, std::string* out, std::string* err)
  {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; variable++) {
      std::string text = *variable;
      for (const char* name : {"VANDORAL_ROOT=", "HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME="})
        if (text.compare(0, strlen(name), name) == 0)
          text.clear();
      if (!text.empty())
        environment.push_back(text);
    }
    environment.push_back("HOME=" + (fFolder / "home").string());
    environment.push_back("XDG_DATA_HOME=" + (fFolder / "data").string());
    environment.push_back("XDG_CONFIG_HOME=" + (fFolder / "config").string());
    std::vector<char*> envp;
    for (std::string& text : environment)
      envp.push_back(&text[0]);
    envp.push_back(nullptr);
    std::vector<std::string> words = {PARLEC_CONTACTS_TOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string out_path = (fFolder / "out").string(), err_path = (fFolder / "err").string();
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
      return -1;
    int status = 0;
    waitpid(child, &status, 0);
    *out = ReadFile(out_path);
    *err = ReadFile(err_path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path fFolder;
};

TEST_F(ContactsToolTest, WorksOnTheUsersOwnPeopleFolder)
{
  const fs::path cards = fFolder / "cards.vcf";
  std::ofstream(cards) << "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nEMAIL:ann@x.org\nEMAIL:ann@home.org\n"
                          "TEL;TYPE=cell:555\nEND:VCARD\n";
  std::string out, err;
  ASSERT_EQ(0, Run({"import", "--format", "10", cards.string(), "Main Address Book"}, &out, &err)) << err;
  EXPECT_NE(std::string::npos, out.find("1 records read, 1 contacts made")) << out;
  EXPECT_TRUE(fs::exists(fFolder / "home/people/Ann Lee"));

  // Exported again from the same folder: the contact with both addresses
  // and the mobile number.
  const fs::path back = fFolder / "back.vcf";
  ASSERT_EQ(0, Run({"export", "--format", "10", back.string(), "Main Address Book"}, &out, &err)) << err;
  EXPECT_NE(std::string::npos, out.find("1 contacts written")) << out;
  std::string text = ReadFile(back);
  EXPECT_NE(std::string::npos, text.find("FN:Ann Lee")) << text;
  EXPECT_NE(std::string::npos, text.find("ann@x.org")) << text;
  EXPECT_NE(std::string::npos, text.find("ann@home.org")) << text;
  EXPECT_NE(std::string::npos, text.find("555")) << text;

  // --root still works on a tree of its own, which the home folder never
  // sees.
  const fs::path root = fFolder / "root";
  ASSERT_EQ(0, Run({"import", "--format", "10", "--root", root.string(), cards.string(), "Main Address Book"},
                   &out, &err))
      << err;
  EXPECT_TRUE(fs::exists(root / "boot/home/people/Ann Lee"));
  EXPECT_FALSE(fs::exists(fFolder / "home/people/Ann Lee_2"));
}

TEST_F(ContactsToolTest, FailuresSayWhyAndExitNonZero)
{
  const fs::path cards = fFolder / "cards.vcf";
  std::ofstream(cards) << "BEGIN:VCARD\nFN:Bo\nEMAIL:bo@x.org\nEND:VCARD\n";
  std::string out, err;
  // A book that does not exist.
  EXPECT_EQ(1, Run({"import", "--format", "10", cards.string(), "Nowhere"}, &out, &err));
  EXPECT_NE(std::string::npos, err.find("there is no address book \"Nowhere\"")) << err;
  EXPECT_FALSE(fs::exists(fFolder / "home/people/Bo"));
  // A file that is not what the format reads.
  std::ofstream(fFolder / "plain.txt") << "not a card\n";
  EXPECT_EQ(1, Run({"import", "--format", "10", (fFolder / "plain.txt").string(), "Main Address Book"}, &out,
                   &err));
  EXPECT_NE(std::string::npos, err.find("is not a vCard file")) << err;
  // No such file, and a wrong command line.
  EXPECT_EQ(1, Run({"import", "--format", "10", (fFolder / "missing.vcf").string(), "Main Address Book"}, &out,
                   &err));
  EXPECT_NE(std::string::npos, err.find("no file")) << err;
  EXPECT_EQ(2, Run({"import", "--format", "99", cards.string(), "Main Address Book"}, &out, &err));
  EXPECT_NE(std::string::npos, err.find("usage:")) << err;
}

}  // namespace
