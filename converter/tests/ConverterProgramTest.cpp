// The converter as a program of its own on a fixture root: an unattended
// run converts every mail and stationery file and cleans the contacts; runs
// killed with SIGKILL at random moments leave every file old or new, and
// the next run completes the conversion.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ConverterTestRoot.h"
#include "MailConverter.h"

namespace {

class ConverterProgramTest : public ConverterTestRoot {
protected:
  // Mail and stationery files at several depths, with part fields and
  // properties, and a few contacts.
  void MakeFixture()
  {
    fFiles.clear();
    fPeople.clear();
    const char* folders[] = {"/boot/home/mail/in", "/boot/home/mail/in/2026",
                             "/boot/home/mail/out", kStationery};
    int n = 0;
    for (const char* folder : folders) {
      for (int i = 0; i < 2; i++, n++) {
        std::string path = Put(folder + std::string("/m") + std::to_string(n), "Subject: x\r\n\r\nx\r\n");
        BMessage structure('mabl');
        for (int32 part = 0; part < 3; part++) {
          structure.AddInt32("befile", part);
          structure.AddInt32("debut_bloc", part * 10);
          structure.AddInt32("fin_bloc", part * 10 + 5);
          structure.AddString("nom_fichier", part == 1 ? "" : "f");
          structure.AddString("content_id", "");
        }
        SetStructure(path, structure);
        SetText(path, "Parlec_account", "account" + std::to_string(n));
        SetText(path, "Parlec_Message_ID", "<" + std::to_string(n) + "@x>");
        SetInt32(path, "Parlec_flags", n + 1);
        SetInt8(path, "Parlec_return_receipt", (int8)(n % 2));
        SetInt8(path, "Parlec_content_loaded", 0);
        SetText(path, "MAIL:from", "a@b");
        SetText(path, "MAIL:reply", "a@b");
        fFiles.push_back(path);
      }
    }
    for (int i = 0; i < 3; i++) {
      std::string person = Put(kPeople + std::string(i == 2 ? "/friends" : "") + "/p" +
                               std::to_string(i));
      SetRaw(person, "META:email", std::string(1, '\0'));
      SetText(person, "META:name", "Person");
      fPeople.push_back(person);
    }
  }

  // Runs the headless converter with the argument "1" on this root; kills
  // it after `killAfter` microseconds when that is not negative. Answers
  // whether it exited by itself with status 0.
  bool Run(bigtime_t killAfter, std::string* output = nullptr)
  {
    std::string log = fRoot + "/run.log";
    // The child's environment and output are made before the fork: the
    // child of a process with threads may only make system calls until it
    // executes the program (another thread may hold the allocator's lock).
    std::vector<std::string> settings = {"VANDORAL_ROOT=" + fRoot, "VANDORAL_DISPLAY=headless",
                                         "ASAN_OPTIONS=detect_leaks=0"};
    for (char** variable = environ; *variable != nullptr; variable++) {
      const std::string entry = *variable;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "VANDORAL_ROOT" && name != "VANDORAL_DISPLAY" && name != "ASAN_OPTIONS")
        settings.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& setting : settings)
      envp.push_back(&setting[0]);
    envp.push_back(nullptr);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t child = fork();
    if (child == 0) {
      if (out >= 0)
        dup2(out, 1);
      execle(CONVERTER_HEADLESS, CONVERTER_HEADLESS, "1", (char*)nullptr, envp.data());
      _exit(127);
    }
    if (out >= 0)
      close(out);
    if (child < 0)
      return false;
    if (killAfter >= 0) {
      // The moment of the kill is the point of the test, not a wait.
      snooze(killAfter);
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (output != nullptr) {
      std::ifstream in(log);
      output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The attribute names and bytes of every file before conversion, and the
  // packed structure a whole conversion gives it.
  void Remember()
  {
    for (const std::string& file : fFiles) {
      std::map<std::string, std::string> attributes;
      for (const std::string& name : Names(file))
        attributes[name] = Raw(file, name.c_str());
      fOld[file] = attributes;
    }
  }

  void ExpectOldOrNew(int round)
  {
    for (const std::string& file : fFiles) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + file);
      std::string packed = Raw(file, "Parlec_St");
      if (packed != "<missing>") {
        // New: the whole conversion, whatever old attributes remain.
        BMessage message = Unpacked(file);
        EXPECT_EQ(3, Count(message, "bf"));
        EXPECT_EQ(3, Count(message, "fn"));
        EXPECT_EQ(1, Count(message, "MID"));
        EXPECT_EQ(1, Count(message, "flags"));
        EXPECT_EQ(1, Count(message, "cl"));
        continue;
      }
      // Old: every old attribute there with its bytes (the equal reply
      // address may already be gone).
      for (const auto& [name, bytes] : fOld[file]) {
        if (name == "MAIL:reply")
          continue;
        EXPECT_EQ(bytes, Raw(file, name.c_str())) << name;
      }
    }
  }

  bool AllConverted()
  {
    for (const std::string& file : fFiles)
      if (Names(file).size() != 2)
        return false;
    return true;
  }

  void ExpectAllConverted()
  {
    for (const std::string& file : fFiles) {
      std::vector<std::string> expected = {"MAIL:from", "Parlec_St"};
      std::vector<std::string> names = Names(file);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(expected, names) << file;
      BMessage message = Unpacked(file);
      EXPECT_EQ(3, Count(message, "bb")) << file;
    }
    for (const std::string& person : fPeople)
      EXPECT_EQ(std::vector<std::string>{"META:name"}, Names(person)) << person;
  }

  std::vector<std::string> fFiles;
  std::vector<std::string> fPeople;
  std::map<std::string, std::map<std::string, std::string>> fOld;
};

TEST_F(ConverterProgramTest, UnattendedRunConvertsEverythingAndExits)
{
  MakeFixture();
  std::string output;
  ASSERT_TRUE(Run(-1, &output)) << output;
  // It ended by itself, without an alert to answer.
  EXPECT_EQ(std::string::npos, output.find("alert ")) << output;
  // The user reads only the end on the standard output: no debugging text.
  EXPECT_EQ("Done !\n", output);
  ExpectAllConverted();
}

TEST_F(ConverterProgramTest, KilledRunsLeaveFilesOldOrNewAndTheNextRunFinishes)
{
  // How long a whole run takes here, on a fixture of its own, decides the
  // range of the kill moments.
  char pattern[] = "/tmp/converter-timing-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string main = fRoot;
  fRoot = pattern;
  PathMapping::SetRootForTesting(fRoot.c_str());
  MakeFixture();
  bigtime_t start = system_time();
  EXPECT_TRUE(Run(-1));
  bigtime_t whole = system_time() - start;
  PathMapping::SetRootForTesting(main.c_str());
  std::filesystem::remove_all(fRoot);
  fRoot = main;

  MakeFixture();
  Remember();
  std::mt19937 random(36);
  const int kRounds = 50;
  for (int round = 0; round < kRounds; round++) {
    Run((bigtime_t)(random() % (uint32)(whole + 1)));
    ExpectOldOrNew(round);
    if (HasFailure())
      return;
    if (AllConverted()) {
      // Start again from old files so that every round can be stopped
      // in the middle of something.
      for (const std::string& file : fFiles)
        for (const std::string& name : Names(file))
          BNode(file.c_str()).RemoveAttr(name.c_str());
      MakeFixture();
    }
  }
  std::string output;
  ASSERT_TRUE(Run(-1, &output)) << output;
  ExpectAllConverted();
}

}  // namespace
