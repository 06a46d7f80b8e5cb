// The attribute store survives a process killed at any moment. A child keeps
// creating message-like files, writing, rewriting and removing their
// attributes, renaming and moving them (whole folders too); the test kills it
// with SIGKILL after a random number of steps and then checks the store: the
// database is sound, every value is one that was written whole, queries see
// only files that exist, and every finished file kept its attributes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Query.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "VolumeRoster.h"
#include "private/AttributeStore.h"

namespace {

constexpr int kRounds = 200;
constexpr size_t kMaxFiles = 24;
const char* const kFolders[] = {"/boot/mail/a", "/boot/mail/b"};
const char* const kBoxes[] = {"box0", "box1"};

uint32_t Fnv(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

// A value that proves itself whole: "V", its payload's length and checksum
// in hex, then the payload.
std::string MakeValue(std::mt19937& random) {
  std::uniform_int_distribution<size_t> sizes(1, 9000);
  std::string payload(sizes(random), '\0');
  for (char& c : payload) c = static_cast<char>('a' + random() % 26);
  char header[32];
  snprintf(header, sizeof(header), "V%08zx%08x", payload.size(), Fnv(payload));
  return header + payload;
}

bool IsWhole(const std::string& value) {
  if (value.size() < 17 || value[0] != 'V') return false;
  size_t length = std::stoul(value.substr(1, 8), nullptr, 16);
  uint32_t sum = static_cast<uint32_t>(std::stoul(value.substr(9, 8), nullptr, 16));
  std::string payload = value.substr(17);
  return payload.size() == length && Fnv(payload) == sum;
}

// Reads a whole attribute; false when it is missing.
bool ReadAttribute(const BNode& node, const char* name, std::string* value) {
  value->assign(16384, '\0');
  ssize_t size = node.ReadAttr(name, B_ANY_TYPE, 0, &(*value)[0], value->size());
  if (size < 0) return false;
  value->resize(static_cast<size_t>(size));
  return true;
}

// The message files there are now, as virtual paths: in the two folders and
// in the boxes, wherever the boxes are.
std::vector<std::string> MessageFiles() {
  std::vector<std::string> files;
  std::vector<std::string> folders(std::begin(kFolders), std::end(kFolders));
  for (const char* folder : kFolders)
    for (const char* box : kBoxes) folders.push_back(std::string(folder) + "/" + box);
  for (const std::string& folder : folders) {
    BDirectory dir(folder.c_str());
    BEntry entry;
    while (dir.GetNextEntry(&entry) == B_OK) {
      BPath path;
      entry.GetPath(&path);
      if (entry.IsFile()) files.push_back(path.Path());
    }
  }
  return files;
}

// The file's id and whether its attributes were all written ('+' appended
// once they were).
bool ReadContents(const std::string& path, std::string* id, bool* finished) {
  BFile file(path.c_str(), B_READ_ONLY);
  if (file.InitCheck() != B_OK) return false;
  char buffer[64];
  ssize_t size = file.Read(buffer, sizeof(buffer));
  if (size < 0) return false;
  std::string contents(buffer, static_cast<size_t>(size));
  // A kill right after creating the file leaves it empty.
  *finished = !contents.empty() && contents.back() == '+';
  *id = *finished ? contents.substr(0, contents.size() - 1) : contents;
  return true;
}

[[noreturn]] void Fail(int code) { _exit(code); }

void WriteAll(BNode* node, const std::string& id, std::mt19937& random) {
  BNodeInfo info(node);
  if (info.SetType("text/x-email") != B_OK) Fail(11);
  if (node->WriteAttr("MSG:id", B_STRING_TYPE, 0, id.c_str(), id.size() + 1) < 0) Fail(20);
  std::string body = MakeValue(random);
  if (node->WriteAttr("MSG:body", B_RAW_TYPE, 0, body.data(), body.size()) < 0) Fail(21);
  int32 when = static_cast<int32>(random() % 1000000);
  if (node->WriteAttr("MAIL:when", B_TIME_TYPE, 0, &when, sizeof(when)) < 0) Fail(22);
}

// The child's endless work; reports each finished step with one byte.
[[noreturn]] void Work(unsigned seed, int reportFd) {
  std::mt19937 random(seed);
  for (;;) {
    std::vector<std::string> files = MessageFiles();
    unsigned op = random() % 10;
    if (files.empty() || (op < 2 && files.size() < kMaxFiles)) {
      char id[32];
      snprintf(id, sizeof(id), "m%08x", static_cast<unsigned>(random()));
      std::string path = std::string(kFolders[random() % 2]) + "/" + id;
      BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
      if (file.InitCheck() == B_OK) {
        if (file.Write(id, strlen(id)) != static_cast<ssize_t>(strlen(id))) Fail(10);
        WriteAll(&file, id, random);
        if (file.Write("+", 1) != 1) Fail(12);
      }
    } else {
      const std::string path = files[random() % files.size()];
      std::string id;
      bool finished = false;
      if (!ReadContents(path, &id, &finished)) Fail(13);
      BNode node(path.c_str());
      BEntry entry(path.c_str());
      if (node.InitCheck() != B_OK || entry.InitCheck() != B_OK) Fail(14);
      if (id.empty()) {
        entry.Remove();
      } else if (!finished) {
        // Finish a file whose writing an earlier kill interrupted.
        WriteAll(&node, id, random);
        BFile file(path.c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
        if (file.Write("+", 1) != 1) Fail(15);
      } else if (op == 2 || op == 3) {
        std::string body = MakeValue(random);
        if (node.WriteAttr("MSG:body", B_RAW_TYPE, 0, body.data(), body.size()) < 0) Fail(16);
      } else if (op == 4) {
        std::string flag = MakeValue(random);
        if (node.WriteAttr("MSG:flag", B_RAW_TYPE, 0, flag.data(), flag.size()) < 0) Fail(17);
      } else if (op == 5) {
        status_t status = node.RemoveAttr("MSG:flag");
        if (status != B_OK && status != B_ENTRY_NOT_FOUND) Fail(18);
      } else if (op == 6) {
        char name[48];
        snprintf(name, sizeof(name), "%s-%04x", id.c_str(), static_cast<unsigned>(random() % 65536));
        entry.Rename(name);
      } else if (op == 7) {
        std::string folder = kFolders[random() % 2];
        if (random() % 2) folder += std::string("/") + kBoxes[random() % 2];
        BDirectory target(folder.c_str());
        if (target.InitCheck() == B_OK) entry.MoveTo(&target);
      } else if (op == 8) {
        // A whole box moves to the other folder.
        const char* box = kBoxes[random() % 2];
        for (int from = 0; from < 2; from++) {
          BEntry boxEntry((std::string(kFolders[from]) + "/" + box).c_str());
          BDirectory target(kFolders[1 - from]);
          if (boxEntry.Exists()) {
            boxEntry.MoveTo(&target);
            break;
          }
        }
      } else if (files.size() > kMaxFiles / 2) {
        entry.Remove();
      }
    }
    char step = 1;
    if (write(reportFd, &step, 1) != 1) Fail(19);
  }
}

// Starts the writers. It is a small process forked before the test has
// grown: forking a sanitized test process that holds hundreds of megabytes
// costs far more than the work of a round. The writers are its children; it
// answers each launch with the writer's pid and, once the writer has ended,
// with its wait status.
class WriterLauncher {
public:
  ~WriterLauncher() { Stop(); }

  bool Start() {
    if (pipe(fCommands) != 0 || pipe(fReplies) != 0 || pipe(fReport) != 0) return false;
    fPid = fork();
    if (fPid < 0) return false;
    if (fPid == 0) {
      close(fCommands[1]);
      close(fReplies[0]);
      close(fReport[0]);
      Serve();
      _exit(0);
    }
    close(fCommands[0]);
    close(fReplies[1]);
    close(fReport[1]);
    return true;
  }

  pid_t Launch(unsigned seed) {
    pid_t pid = -1;
    if (write(fCommands[1], &seed, sizeof(seed)) != sizeof(seed) ||
        read(fReplies[0], &pid, sizeof(pid)) != sizeof(pid))
      return -1;
    return pid;
  }

  // Waits until the writer has reported `steps` steps (true) or has ended
  // by itself (false).
  bool AwaitSteps(int steps) {
    while (steps > 0) {
      struct pollfd fds[2] = {{fReport[0], POLLIN, 0}, {fReplies[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (fds[0].revents & POLLIN) {
        char buffer[64];
        ssize_t count = read(fReport[0], buffer, std::min<size_t>(sizeof(buffer), steps));
        if (count <= 0) return false;
        steps -= static_cast<int>(count);
      } else if (fds[1].revents) {
        return false;
      }
    }
    return true;
  }

  // The wait status of the writer that just ended; drops its unread reports.
  int Ended() {
    int status = -1;
    if (read(fReplies[0], &status, sizeof(status)) != sizeof(status)) return -1;
    int flags = fcntl(fReport[0], F_GETFL);
    fcntl(fReport[0], F_SETFL, flags | O_NONBLOCK);
    char buffer[256];
    while (read(fReport[0], buffer, sizeof(buffer)) > 0) {
    }
    fcntl(fReport[0], F_SETFL, flags);
    return status;
  }

  void Stop() {
    if (fPid <= 0) return;
    close(fCommands[1]);
    close(fReplies[0]);
    close(fReport[0]);
    waitpid(fPid, nullptr, 0);
    fPid = -1;
  }

private:
  void Serve() {
    unsigned seed;
    while (read(fCommands[0], &seed, sizeof(seed)) == sizeof(seed)) {
      pid_t pid = fork();
      if (pid == 0) {
        close(fCommands[0]);
        close(fReplies[1]);
        Work(seed, fReport[1]);
      }
      if (write(fReplies[1], &pid, sizeof(pid)) != sizeof(pid)) return;
      int status = -1;
      if (pid > 0) waitpid(pid, &status, 0);
      if (write(fReplies[1], &status, sizeof(status)) != sizeof(status)) return;
    }
  }

  pid_t fPid = -1;
  int fCommands[2] = {-1, -1};
  int fReplies[2] = {-1, -1};
  int fReport[2] = {-1, -1};
};

class AttributeCrashTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ASSERT_EQ(mkdir(Real("/boot").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/boot/mail").c_str(), 0755), 0);
    for (const char* folder : kFolders) ASSERT_EQ(mkdir(Real(folder).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/boot/mail/a/box0").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/boot/mail/b/box1").c_str(), 0755), 0);
  }

  // Checks the store after a kill; counts the finished files.
  void Check(int round, size_t* finishedFiles) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");

    std::set<std::string> finished;
    for (const std::string& path : MessageFiles()) {
      SCOPED_TRACE(path);
      std::string id;
      bool done = false;
      ASSERT_TRUE(ReadContents(path, &id, &done));
      BNode node(path.c_str());
      std::string value;
      if (ReadAttribute(node, "MSG:id", &value)) {
        EXPECT_EQ(value, id + std::string(1, '\0'));
      } else {
        EXPECT_FALSE(done) << "a finished file lost its attributes";
      }
      for (const char* name : {"MSG:body", "MSG:flag"}) {
        if (ReadAttribute(node, name, &value)) {
          EXPECT_TRUE(IsWhole(value)) << name;
        }
      }
      if (done) {
        EXPECT_TRUE(ReadAttribute(node, "MSG:body", &value));
        finished.insert(path);
      }
    }

    // Every finished file is found by a query, and nothing else that the
    // query finds is missing or somebody else's.
    BQuery query;
    BVolume volume;
    ASSERT_EQ(BVolumeRoster().GetBootVolume(&volume), B_OK);
    ASSERT_EQ(query.SetVolume(&volume), B_OK);
    ASSERT_EQ(query.SetPredicate("(BEOS:TYPE==\"text/x-email\") && (MSG:id==\"m*\")"), B_OK);
    ASSERT_EQ(query.Fetch(), B_OK);
    std::set<std::string> found;
    entry_ref ref;
    while (query.GetNextRef(&ref) == B_OK) {
      BPath path(&ref);
      BEntry entry(&ref);
      EXPECT_TRUE(entry.Exists()) << path.Path();
      std::string id, value;
      bool done = false;
      ASSERT_TRUE(ReadContents(path.Path(), &id, &done)) << path.Path();
      ASSERT_TRUE(ReadAttribute(BNode(&ref), "MSG:id", &value));
      EXPECT_EQ(value, id + std::string(1, '\0'));
      found.insert(path.Path());
    }
    for (const std::string& path : finished) EXPECT_EQ(found.count(path), 1u) << path;
    *finishedFiles = finished.size();
  }
};

TEST_F(AttributeCrashTest, KilledWriterLeavesEveryValueWhole) {
  std::mt19937 random(20261213);
  WriterLauncher launcher;
  ASSERT_TRUE(launcher.Start());
  size_t finished = 0;
  for (int round = 0; round < kRounds; round++) {
    pid_t child = launcher.Launch(static_cast<unsigned>(random()));
    ASSERT_GT(child, 0);
    // Let the writer finish a random number of steps, then kill it wherever
    // it is in the next one.
    bool running = launcher.AwaitSteps(1 + static_cast<int>(random() % 8));
    if (running) kill(child, SIGKILL);
    int status = launcher.Ended();
    ASSERT_TRUE(running && WIFSIGNALED(status))
        << "the writer stopped by itself with " << WEXITSTATUS(status);
    Check(round, &finished);
    if (HasFailure()) break;
  }
  // The run did real work.
  EXPECT_GT(finished, 5u);
}

}  // namespace
