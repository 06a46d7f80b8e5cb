// Temporary files left by a kill: what a run that ended in the middle of its
// writes left goes at the program's next start; a run that still lives
// keeps its files, and only temporary files of this program's lists are
// ever removed. (The settings' and the documents' own tests kill their
// writers at random points.)
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "TemporaryFiles.h"
#include "TemporaryRoot.h"

namespace {

using platform_detail::CreateTemporary;
using platform_detail::IsTemporaryName;
using platform_detail::RemoveStaleTemporariesNow;

std::vector<std::string> Names(const std::string& folder)
{
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// A child of this test program (so the same program by name) that runs
// `work` after telling the parent through a pipe, then ends.
class Child {
public:
  template <class Work>
  explicit Child(Work work)
  {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      return;
    fPid = fork();
    if (fPid == 0) {
      close(fds[0]);
      work(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    fReady = fds[0];
  }

  ~Child()
  {
    Kill();
    if (fReady >= 0)
      close(fReady);
  }

  // Waits for the child's first byte (it has begun its work).
  bool Started()
  {
    char byte;
    return fPid > 0 && read(fReady, &byte, 1) == 1;
  }

  void Kill()
  {
    if (fPid <= 0)
      return;
    kill(fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
    fPid = -1;
  }

private:
  pid_t fPid = -1;
  int fReady = -1;
};

class TemporaryFilesTest : public TemporaryRootTest {
protected:
  std::vector<std::string> Temporaries(const std::string& folder)
  {
    std::vector<std::string> found;
    for (const std::string& name : Names(folder))
      if (IsTemporaryName(name))
        found.push_back(name);
    return found;
  }
};

TEST_F(TemporaryFilesTest, WhatADeadRunLeftGoesAtTheNextStart)
{
  const std::string folder = Real("/data");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  // This process has made its start's walk; the runs below are forked from
  // it, so each is a run killed after its start, and none removes what an
  // earlier one left.
  platform_detail::RemoveStaleTemporaries();
  // Runs that end in the middle of their writes (as a kill would end them:
  // nothing of theirs runs after), one with two files in flight.
  for (int files : {1, 2}) {
    Child run([&](int ready) {
      for (int i = 0; i < files; i++) {
        std::string path;
        int fd = CreateTemporary(folder + "/settings", &path);
        (void)!write(fd, "half", 4);
      }
      (void)!write(ready, "r", 1);
      _exit(0);
    });
    ASSERT_TRUE(run.Started());
  }
  EXPECT_EQ(3u, Temporaries(folder).size());

  // The program's next start.
  RemoveStaleTemporariesNow();
  EXPECT_EQ(std::vector<std::string>(), Temporaries(folder));
  // The lists of the dead runs went with their files.
  EXPECT_EQ(std::vector<std::string>(), Names(Real("/boot/var/tmp/in-flight")));
}

TEST_F(TemporaryFilesTest, ARunThatStillLivesKeepsItsTemporaryFiles)
{
  const std::string target = Real("/document.vx");
  int fds[2];
  ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
  Child holder([&](int ready) {
    std::string path;
    int fd = CreateTemporary(target, &path);
    (void)!write(ready, path.c_str(), path.size());
    close(fd);
    // Waits for the parent to end it.
    char byte;
    (void)!read(fds[0], &byte, 1);
  });
  close(fds[0]);
  ASSERT_TRUE(holder.Started());
  std::vector<std::string> before = Temporaries(fRealRoot);
  ASSERT_EQ(1u, before.size());

  RemoveStaleTemporariesNow();
  EXPECT_EQ(before, Temporaries(fRealRoot));

  holder.Kill();
  close(fds[1]);
  RemoveStaleTemporariesNow();
  EXPECT_EQ(std::vector<std::string>(), Temporaries(fRealRoot));
}

TEST_F(TemporaryFilesTest, OnlyTheProgramsOwnTemporaryFilesAreRemoved)
{
  const std::string lists = Real("/boot/var/tmp/in-flight");
  ASSERT_EQ(0, system(("mkdir -p '" + lists + "'").c_str()));
  const std::string folder = Real("/files");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  auto make = [&](const std::string& name) {
    std::ofstream(folder + "/" + name) << "kept";
    return folder + "/" + name;
  };
  ASSERT_EQ(0, mkdir((folder + "/tree.AbCd12").c_str(), 0700));
  ASSERT_EQ(0, symlink(make("target").c_str(), (folder + "/link.AbCd12").c_str()));
  // A list of a dead run of this program that names things that are not its
  // temporary files, and a list of another program.
  std::ofstream(lists + "/" + program_invocation_short_name + ".999999999")
      << make("notes.txt") << "\n"
      << make("short.AbC12") << "\n"
      << make("wide.AbC-12") << "\n"
      << folder + "/tree.AbCd12\n"
      << folder + "/link.AbCd12\n"
      << "relative.AbCd12\n"
      << make("own.Zz9Yy8") << "\n";
  std::ofstream(lists + "/OtherProgram.999999999") << make("other.Qq1Ww2") << "\n";

  RemoveStaleTemporariesNow();

  std::vector<std::string> names = Names(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"link.AbCd12", "notes.txt", "other.Qq1Ww2", "short.AbC12",
                                      "target", "tree.AbCd12", "wide.AbC-12"}),
            names);
  EXPECT_EQ(std::vector<std::string>{"OtherProgram.999999999"}, Names(lists));
}

}  // namespace
